#include "results_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "language.h"
#include "mirror_record.h"
#include "runtime.h"

namespace couteau {

namespace {

// Readings that overflow the reduction leave values it could not work out (NaN, infinities); a
// line or point with such a coordinate has no place on the graph and is left out.
bool placed(std::initializer_list<float> coordinates) {
  return std::all_of(coordinates.begin(), coordinates.end(),
                     [](float c) { return std::isfinite(c); });
}

// Three rows of the tile: one lit pixel in eight along every third pixel row.
constexpr std::array<std::uint8_t, 3> kFillTile = {0x10, 0x00, 0x00};

void printTitles() {
  TextScreen& text = screen();
  text.locate(3, 58);
  text.printLine("        -*-");
  text.locate(5, 58);
  text.printLine(screenText("Demi Profil de l'onde"));
  text.locate(7, 59);
  text.printLine(screenText("hauteurs amplifiées "));
  text.locate(9, 59);
  text.printLine("       -*-");
  text.locate(19, 13);
  text.printLine(screenText("-* Aberrations transversales réduites *-"));
  text.locate(1, 8);
  text.print("0");
  text.locate(21, 5);
  text.print("+p");
  text.locate(23, 6);
  text.print("O");
  text.locate(24, 5);
  text.print("-p");
}

// The profile frame, and the aberration axis with an arrowhead at each end; the two axes leave
// pixel rows 141 to 151 free for the aberration title.
void drawAxes() {
  Graphics& draw = graphics();
  draw.line(50, 140, 450, 140);
  draw.line(450, 140, 450, 10);
  draw.line(50, 152, 50, 199);
  draw.line(50, 175, 450, 175);
  draw.line(50, 140, 50, 0);
  draw.line(40, 10, 450, 10);
  draw.line(50, 152, 45, 157);
  draw.line(50, 152, 55, 157);
  draw.line(50, 199, 45, 194);
  draw.line(50, 199, 55, 194);
}

// The scales of one drawing; every value is rounded to a float once computed.
struct GraphScales {
  float radiusScale = 0;  // pixels per mm of radius
  float heightTop = 0;    // nm
  float heightBottom = 0;
  // Pixels per nm; 0 when the heights leave no range to stretch (every height 0).
  float heightScale = 0;
  float largestAberration = 0;  // µm
  float aberrationScale = 0;    // pixels per µm

  float x(float radiusMm) const {
    return static_cast<float>(Extended{radiusMm} * radiusScale + 50);
  }
  // A profile with no height range lies on the frame bottom, where a lowest height of 0 stands.
  float y(Extended depthNm) const {
    if (heightScale == 0) {
      return 138;
    }
    return static_cast<float>(depthNm * heightScale + 12);
  }
  float heightY(float heightNm) const { return y(Extended{heightTop} - heightNm); }
  float aberrationY(Extended aberrationUm) const {
    return static_cast<float>(175 - aberrationUm * aberrationScale);
  }
};

GraphScales scalesOf(int zones, const ZoneColumn& parabolaHeight) {
  const ZoneTable& table = mirrorTest.zoneTable;
  GraphScales scales;
  for (int edge = 0; edge <= zones; ++edge) {
    const float profile = mirrorTest.profileHeight[edge];
    const float parabola = parabolaHeight[edge];
    if (profile > scales.heightTop) {
      scales.heightTop = profile;
    }
    if (parabola > scales.heightTop) {
      scales.heightTop = parabola;
    }
    if (profile < scales.heightBottom) {
      scales.heightBottom = profile;
    }
    if (parabola < scales.heightBottom) {
      scales.heightBottom = parabola;
    }
  }
  scales.radiusScale = static_cast<float>(400 / Extended{table.hx[zones]});
  if (scales.heightTop != scales.heightBottom) {
    const float heightScale =
        static_cast<float>(126 / std::fabs(Extended{scales.heightTop} - scales.heightBottom));
    // A range too small for a float factor is drawn as no range at all.
    scales.heightScale = std::isfinite(heightScale) ? heightScale : 0;
  }
  for (int zone = 1; zone <= zones; ++zone) {
    const float aberration = std::fabs(table.lbf[zone]);
    if (aberration > scales.largestAberration) {
      scales.largestAberration = aberration;
    }
  }
  const float p = mirrorTest.airyRadius;
  scales.aberrationScale = static_cast<float>(
      19 / Extended{scales.largestAberration > p ? scales.largestAberration : p});
  return scales;
}

void drawProfile(int zones, const GraphScales& scales) {
  const ZoneTable& table = mirrorTest.zoneTable;
  for (int i = 1; i <= zones; ++i) {
    const float x1 = scales.x(table.hx[i]), y1 = scales.heightY(mirrorTest.profileHeight[i]);
    const float x2 = scales.x(table.hx[i - 1]);
    const float y2 = scales.heightY(mirrorTest.profileHeight[i - 1]);
    if (placed({x1, y1, x2, y2})) {
      graphics().line(x1, y1, x2, y2);
    }
  }
  graphics().fill(55, 139, kFillTile);
}

// Dots 0.7 mm of radius apart from the centre to the outermost edge; past a rim of some metres
// they are spread out, so that the few hundred pixels of the radius axis never take more than
// kMostDots of them.
void drawParabola(int zones, int best, const GraphScales& scales) {
  constexpr Extended kMostDots = 4096;
  const Extended a = mirrorTest.parabolaA[best];
  const Extended b = mirrorTest.parabolaB[best];
  const float rimMm = mirrorTest.zoneTable.hx[zones];
  const float step = std::max(0.7f, static_cast<float>(rimMm / kMostDots));
  for (float r = 0; r <= rimMm;) {
    const Extended radius = r;
    const float depth = static_cast<float>(scales.heightTop - (a * (radius * radius) + b));
    const float x = scales.x(r), y = scales.y(depth);
    if (placed({x, y})) {
      graphics().point(x, y);
    }
    const float next = static_cast<float>(radius + step);
    // An infinite rim is never reached.
    if (next == r) {
      break;
    }
    r = next;
  }
}

// A tick on the radius axis and the label "H" and the zone's digit in the cell above it.
void drawZoneMarks(int zones, const GraphScales& scales) {
  for (int zone = 1; zone <= zones; ++zone) {
    const float x = scales.x(mirrorTest.zoneTable.hx[zone]);
    if (!placed({x})) {
      continue;
    }
    graphics().line(x, 10, x, 7);
    screen().locate(1, static_cast<int>(std::floor(x / 8)));
    screen().print("H");
    screen().printUsingLine("#", {static_cast<float>(zone)});
  }
}

// The zones' transverse aberrations from the first to the last, between the dotted lines at
// plus and minus the diffraction radius.
void drawAberrations(int zones, const GraphScales& scales) {
  const ZoneTable& table = mirrorTest.zoneTable;
  for (int i = 2; i <= zones; ++i) {
    const float x1 = scales.x(table.hm[i]), y1 = scales.aberrationY(table.lbf[i]);
    const float x2 = scales.x(table.hm[i - 1]), y2 = scales.aberrationY(table.lbf[i - 1]);
    if (placed({x1, y1, x2, y2})) {
      graphics().line(x1, y1, x2, y2);
    }
  }
  const Extended p = mirrorTest.airyRadius;
  for (const float y : {scales.aberrationY(-p), scales.aberrationY(p)}) {
    if (placed({y})) {
      graphics().dottedLine(50, y, 450, y, 0x5555);
    }
  }
}

// The mirror is good to λ over the ratio: above 1 the λ stands over a fraction bar with the
// ratio under it, otherwise the inverse is written as a multiple of λ.
void printLambdaFraction(float lambdaRatio) {
  Graphics& draw = graphics();
  TextScreen& text = screen();
  text.locate(20, 59);
  text.print(screenText("Miroir taillé à:"));
  if (lambdaRatio > 1) {
    draw.line(520, 174, 560, 174);
    draw.line(536, 172, 540, 168);
    draw.line(544, 172, 536, 164);
    text.locate(23, 66);
    text.printUsing("##.##", {lambdaRatio});
  } else if (lambdaRatio > 0) {
    draw.line(566, 174, 570, 170);
    draw.line(574, 174, 566, 166);
    text.locate(22, 63);
    text.printUsingLine("##.## x", {static_cast<float>(1 / Extended{lambdaRatio})});
  } else {
    text.locate(22, 63);
    text.printLine("-----");
  }
}

}  // namespace

void graphScreen() {
  const int zones = indexOf(mirrorTest.zoneCount);
  const int best = indexOf(mirrorTest.bestParabola);
  screen().clear();
  printTitles();
  drawAxes();
  const GraphScales scales = scalesOf(zones, mirrorTest.parabolaHeight[best]);
  drawProfile(zones, scales);
  drawParabola(zones, best, scales);
  drawZoneMarks(zones, scales);
  drawAberrations(zones, scales);
  screen().locate(15, 59);
  screen().print(screenText("Plus grand écart:"));
  screen().locate(17, 63);
  screen().printUsingLine("####.## nm", {mirrorTest.largestDeviation[best]});
  printLambdaFraction(mirrorTest.lambdaRatio[best]);
}

}  // namespace couteau
