/*
 * Draws a one-page figure with three stacked graphs: the wave profile, the zones' transverse
 * aberrations, and the readings against their tolerance band. couteau_draw_analysis_figure divides
 * the room the report leaves and calls one function per graph. Each finds the range of its values,
 * builds a Frame that maps them to millimetres on the page, paints from back to front because the
 * fills are opaque, then adds axes and legends. The profile, the zones, the expected curve and
 * both band edges must hold at least one point, because their last elements set the ranges.
 */
#include "analysis_figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "cairo_document.h"
#include "graph_frame.h"

namespace couteau {

namespace {

// The 95 % band in a light grey, the 68 % one darker over it: they print in black and white.
constexpr double kGrey95 = 0.86;
constexpr double kGrey68 = 0.72;

// The band's area between its low and high edges, in x order, mirrored across the centre when
// `across`.
void fillBand(cairo_t* cr,
              const Frame& frame,
              const std::vector<BandPoint>& band,
              bool across,
              double Band::*low,
              double Band::*high,
              double grey) {
  // One closed outline: out along the high edge, back along the low one. With points at 0 and 50
  // and `across`, the high edge runs through -50, 0, 0, 50 and the low edge through 50, 0, 0, -50.
  // The first cairo_line_to after cairo_new_path acts as a move.
  cairo_new_path(cr);
  const auto along = [&](double Band::*edge, bool outwards) {
    const auto at = [&](const BandPoint& point, double side) {
      cairo_line_to(cr, frame.x(side * point.xMm), frame.y(point.band.*edge));
    };
    if (outwards) {
      if (across) {
        std::for_each(band.rbegin(), band.rend(), [&](const BandPoint& p) { at(p, -1); });
      }
      std::for_each(band.begin(), band.end(), [&](const BandPoint& p) { at(p, 1); });
    } else {
      std::for_each(band.rbegin(), band.rend(), [&](const BandPoint& p) { at(p, 1); });
      if (across) {
        std::for_each(band.begin(), band.end(), [&](const BandPoint& p) { at(p, -1); });
      }
    }
  };
  along(high, true);
  along(low, false);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_fill(cr);
  // Back to black, so that what is drawn next does not inherit the grey.
  cairo_set_source_rgb(cr, 0, 0, 0);
}

void fillBands(cairo_t* cr, const Frame& frame, const std::vector<BandPoint>& band, bool across) {
  if (band.empty()) {
    return;
  }
  // The 95 % band goes first: the fills are opaque, and in the other order it would cover the 68 %
  // one.
  fillBand(cr, frame, band, across, &Band::low95, &Band::high95, kGrey95);
  fillBand(cr, frame, band, across, &Band::low68, &Band::high68, kGrey68);
}

// On the graph's title line, at its right.
void drawBandLegend(cairo_t* cr, const AnalysisFigureTexts& texts, double y) {
  // Starting 62 mm in from the right margin, with entries 36 mm apart, leaves 26 mm for the second
  // swatch and its text.
  double x = kPortraitWidthMm - kPortraitRightMm - 62;
  for (const auto& [grey, text] :
       {std::pair{kGrey95, &texts.interval95}, std::pair{kGrey68, &texts.interval68}}) {
    // The swatch reaches from 2.2 mm above the text's baseline to 0.4 mm below it.
    cairo_rectangle(cr, x, y - 2.2, 6, 2.6);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawText(cr, x + 8, y, kLabelMm, *text, -1);
    x += 36;
  }
}

void drawProfile(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  const double outer = figure.profile.back().xMm;
  // Starting both from 0 keeps the best-focus level in the range even when all the values have the
  // same sign.
  double low = 0;
  double high = 0;
  for (const std::vector<FigurePoint>* curve : {&figure.profile, &figure.bulletin}) {
    for (const FigurePoint& point : *curve) {
      low = std::min(low, point.y);
      high = std::max(high, point.y);
    }
  }
  for (const BandPoint& point : figure.profileBand) {
    low = std::min(low, point.band.low95);
    high = std::max(high, point.band.high95);
  }
  widen(low, high);
  // The x range is symmetric because the profile is stored from the centre outwards and drawn on
  // both sides.
  const Frame frame = portraitFrame(top, height, -outer, outer, low, high);
  const AnalysisFigureTexts& texts = figure.texts;
  drawGraphTitle(cr, top, texts.profileTitle);

  if (figure.obstructionRadiusMm > 0) {
    // Hatched, so that the shadow shows in black and white.
    cairo_save(cr);
    cairo_rectangle(cr, frame.x(-figure.obstructionRadiusMm), frame.top,
                    frame.x(figure.obstructionRadiusMm) - frame.x(-figure.obstructionRadiusMm),
                    frame.height);
    cairo_clip(cr);
    solid(cr, 0.15);
    // Each stroke climbs at 45°, moving right by the frame's height, so the first starts that far
    // left of the frame to cover its top left corner too; the clip trims them to the shadow.
    for (double x = frame.left - frame.height; x < frame.left + frame.width; x += 2) {
      cairo_move_to(cr, x, frame.top + frame.height);
      cairo_line_to(cr, x + frame.height, frame.top);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  clipTo(cr, frame);
  // The filled bands go under the curves, which they would otherwise hide.
  fillBands(cr, frame, figure.profileBand, true);
  // The best focus is the reference the residual is measured from.
  dashed(cr);
  drawLevel(cr, frame, 0);
  if (!figure.bulletin.empty()) {
    dotted(cr);
    drawAcross(cr, frame, figure.bulletin);
  }
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.profile);
  drawPointsAcross(cr, frame, figure.points);
  // Ends the clip, since the axis labels and the legends stand outside the frame.
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "nm");

  const double legendY = top + height + kLegendBelowMm;
  drawLegend(
      cr, kPortraitLeftMm, legendY, [](cairo_t* c) { solid(c, 0.5); }, texts.profileLegend.c_str());
  drawLegend(cr, kPortraitLeftMm + 95, legendY, dashed, texts.bestFocus.c_str());
  if (!figure.bulletin.empty()) {
    drawLegend(cr, kPortraitLeftMm, legendY + 4.5, dotted, texts.bulletinLegend.c_str());
  }
  if (figure.obstructionRadiusMm > 0) {
    drawText(cr, kPortraitLeftMm + 107, legendY + 4.5, kLabelMm, texts.obstruction, -1);
  }
  if (!figure.profileBand.empty()) {
    drawBandLegend(cr, texts, top - 6);
  }
}

void drawAberrations(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  const double p = figure.diffractionRadiusUm;
  // The limits p and -p are drawn whatever the zones give, so the scale starts at p. With p = 10
  // and one zone at -12 with a spread of 2 and no band, `largest` becomes 14, then 17.5 with the
  // margin: the axis runs from -17.5 to 17.5.
  double largest = p;
  std::vector<BandPoint> band;
  for (const ZoneAberration& zone : figure.zones) {
    largest = std::max(largest, std::fabs(zone.aberrationUm) + zone.spreadUm);
    if (figure.aberrationBands) {
      band.push_back({zone.radiusMm, zone.band});
      largest = std::max({largest, std::fabs(zone.band.low95), std::fabs(zone.band.high95)});
    }
  }
  largest *= 1.25;
  // The last zone's label may stand beyond the profile's last point, so the farther of the two
  // bounds the axis.
  const double outer = std::max(figure.zones.back().labelMm, figure.profile.back().xMm);
  const Frame frame = portraitFrame(top, height, 0, outer, -largest, largest);
  const AnalysisFigureTexts& texts = figure.texts;
  drawGraphTitle(cr, top, texts.aberrationTitle);
  // `band` stays empty unless aberrationBands is set, and fillBands then draws nothing.
  fillBands(cr, frame, band, false);
  solid(cr, 0.2);
  drawLevel(cr, frame, 0);
  dotted(cr);
  for (const double limit : {p, -p}) {
    drawLevel(cr, frame, limit);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, frame.left + frame.width + 1, frame.y(p) + 1, kLabelMm, "+p", -1);
  drawText(cr, frame.left + frame.width + 1, frame.y(-p) + 1, kLabelMm, "-p", -1);

  solid(cr, 0.5);
  cairo_new_path(cr);
  for (const ZoneAberration& zone : figure.zones) {
    cairo_line_to(cr, frame.x(zone.radiusMm), frame.y(zone.aberrationUm));
  }
  cairo_stroke(cr);
  solid(cr, 0.3);
  for (std::size_t i = 0; i < figure.zones.size(); ++i) {
    const ZoneAberration& zone = figure.zones[i];
    const double x = frame.x(zone.radiusMm);
    cairo_rectangle(cr, x - 0.8, frame.y(zone.aberrationUm) - 0.8, 1.6, 1.6);
    cairo_fill(cr);
    // A spread of 0 has no bar; otherwise two caps, one spread below and one above the value, are
    // joined by a vertical line.
    if (zone.spreadUm > 0) {
      for (const double end :
           {zone.aberrationUm - zone.spreadUm, zone.aberrationUm + zone.spreadUm}) {
        cairo_move_to(cr, x - 1.2, frame.y(end));
        cairo_line_to(cr, x + 1.2, frame.y(end));
      }
      cairo_move_to(cr, x, frame.y(zone.aberrationUm - zone.spreadUm));
      cairo_line_to(cr, x, frame.y(zone.aberrationUm + zone.spreadUm));
      cairo_stroke(cr);
    }
    // The tick stands at labelMm, not at the plotted radius, and unlabelled zones get one too. The
    // number is the zone's place in the list, so with only the first and fifth labelled the texts
    // are H1 and H5.
    const double edge = frame.x(zone.labelMm);
    cairo_move_to(cr, edge, frame.top);
    cairo_line_to(cr, edge, frame.top + kTickMm);
    cairo_stroke(cr);
    if (zone.labelled) {
      drawText(cr, edge, frame.top - 1, kLabelMm, std::string("H").append(std::to_string(i + 1)));
    }
  }
  drawAxes(cr, frame, texts.radius.c_str(), "µm");
  if (std::any_of(figure.zones.begin(), figure.zones.end(),
                  [](const ZoneAberration& zone) { return zone.spreadUm > 0; })) {
    drawText(cr, kPortraitLeftMm, top + height + kLegendBelowMm, kLabelMm, texts.spreadBars, -1);
  }
  if (!band.empty()) {
    drawBandLegend(cr, texts, top - 6);
  }
}

// Joins the points once, without mirroring, in the pen the caller has set.
void drawCurve(cairo_t* cr, const Frame& frame, const std::vector<FigurePoint>& curve) {
  cairo_new_path(cr);
  for (const FigurePoint& point : curve) {
    cairo_line_to(cr, frame.x(point.xMm), frame.y(point.y));
  }
  cairo_stroke(cr);
}

// The readings against the target's expectation and its tolerance band over the radius.
void drawTolerance(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  // The first value taken replaces both infinities, so 0 is in the range only if the data reach
  // it.
  double low = INFINITY;
  double high = -INFINITY;
  const auto take = [&](double y) {
    low = std::min(low, y);
    high = std::max(high, y);
  };
  for (const FigurePoint& point : figure.expected) {
    take(point.y);
  }
  for (const std::vector<ReadingMark>* marks : {&figure.zoneReadings, &figure.seriesReadings}) {
    for (const ReadingMark& mark : *marks) {
      take(mark.readingMm);
    }
  }
  // The band is narrowest at the edge: it shows there whatever the range.
  take(figure.lowerEdge.back().y);
  take(figure.upperEdge.back().y);
  // Only the last point of each edge is counted, so elsewhere the band may leave the frame, where
  // the clip cuts it. An expectation from 0 to 5 with end edges at 4.8 and 5.4, and no reading
  // beyond them, gives 0 to 5.4 before widening.
  widen(low, high);
  const Frame frame = portraitFrame(top, height, 0, figure.expected.back().xMm, low, high);
  const AnalysisFigureTexts& texts = figure.texts;
  drawGraphTitle(cr, top, texts.toleranceTitle);
  clipTo(cr, frame);
  solid(cr, 0.3);
  drawCurve(cr, frame, figure.expected);
  dashed(cr);
  drawCurve(cr, frame, figure.lowerEdge);
  drawCurve(cr, frame, figure.upperEdge);
  for (const ReadingMark& mark : figure.seriesReadings) {
    const double x = frame.x(mark.radiusMm);
    const double y = frame.y(mark.readingMm);
    // An empty label means an ordinary reading, drawn as a dot; an outlier gets a cross and its
    // label.
    if (mark.label.empty()) {
      // Without a new sub-path, cairo_arc would add a line from the current point to the start of
      // the circle.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, 0.35, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      continue;
    }
    solid(cr, 0.3);
    cairo_move_to(cr, x - 1.2, y - 1.2);
    cairo_line_to(cr, x + 1.2, y + 1.2);
    cairo_move_to(cr, x - 1.2, y + 1.2);
    cairo_line_to(cr, x + 1.2, y - 1.2);
    cairo_stroke(cr);
    drawText(cr, x + 1.8, y + 1, kLabelMm, mark.label, -1);
  }
  // Set again here: with no outlier drawn, the edges' dashes would still be in force and would
  // break up the open circles.
  solid(cr, 0.3);
  for (const ReadingMark& mark : figure.zoneReadings) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, frame.x(mark.radiusMm), frame.y(mark.readingMm), 1, 0, 2 * std::numbers::pi);
    // A filled circle is inside the tolerance band, an open one outside.
    if (mark.inside) {
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "mm");
  const double legendY = top + height + kLegendBelowMm;
  drawLegend(
      cr, kPortraitLeftMm, legendY, [](cairo_t* c) { solid(c, 0.3); },
      texts.expectedLegend.c_str());
  drawLegend(cr, kPortraitLeftMm + 70, legendY, dashed, texts.bandEdges.c_str());
  drawText(cr, kPortraitLeftMm, legendY + 4.5, kLabelMm, texts.marksLegend, -1);
}

}  // namespace

extern "C" void couteau_draw_analysis_figure(const AnalysisFigure& figure,
                                             DocumentKind kind,
                                             std::string& bytes) {
  bytes =
      drawPortraitPage(kind, figure.title, figure.report, [&](cairo_t* cr, const GraphsRoom& room) {
        // The three graphs share what the report leaves, the profile taking the larger part.
        constexpr double kGraphGapMm = 27;
        // The two gaps are taken out first and the rest is split 0.4, 0.3 and 0.3. A room of 254
        // mm leaves 200: graphs of 80, 60 and 60 mm, starting 0, 107 and 194 mm below its top.
        const double graphs = room.heightMm - 2 * kGraphGapMm;
        const double profileHeight = graphs * 0.4;
        const double aberrationTop = room.topMm + profileHeight + kGraphGapMm;
        const double aberrationHeight = graphs * 0.3;
        drawProfile(cr, figure, room.topMm, profileHeight);
        drawAberrations(cr, figure, aberrationTop, aberrationHeight);
        drawTolerance(cr, figure, aberrationTop + aberrationHeight + kGraphGapMm, graphs * 0.3);
      });
}

}  // namespace couteau
