/*
 * Draws one page with the report's lines at its head, the wave profile across the mirror below
 * them and the zones' transverse aberrations at the foot. couteau_draw_analysis_figure opens the
 * document, lets drawPageHead set the title and report, and splits the room it returns between
 * drawProfile and drawAberrations. Both graphs build a Frame that maps their values to page
 * millimetres, and draw their axes after their curves. The figure must hold at least one profile
 * point and one zone, since the last of each is read without a test.
 */
#include "analysis_figure.h"

#include <algorithm>
#include <cmath>

#include "cairo_document.h"
#include "graph_frame.h"

namespace couteau {

namespace {

constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kLeftMm = 25;
constexpr double kRightMm = 15;

void drawProfile(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  // The points run from the centre outwards, so the last one holds the largest radius.
  const double outer = figure.profile.back().xMm;
  // Starting both at 0 keeps the best focus line in the frame: a curve from 5 to 40 nm gives 0 to
  // 40 before the widening.
  double low = 0;
  double high = 0;
  for (const std::vector<FigurePoint>* curve : {&figure.profile, &figure.bulletin}) {
    for (const FigurePoint& point : *curve) {
      low = std::min(low, point.y);
      high = std::max(high, point.y);
    }
  }
  // The frame takes its limits as they stand, so the widening comes before it is built.
  widen(low, high);
  const Frame frame{kLeftMm, top, kPageWidthMm - kLeftMm - kRightMm, height, -outer, outer,
                    low,     high};
  drawText(cr, kLeftMm, top - 6, 3.4, "Front d'onde sur tout le diamètre", -1);

  if (figure.obstructionRadiusMm > 0) {
    // Hatched, so that the shadow shows in black and white.
    cairo_save(cr);
    cairo_rectangle(cr, frame.x(-figure.obstructionRadiusMm), frame.top,
                    frame.x(figure.obstructionRadiusMm) - frame.x(-figure.obstructionRadiusMm),
                    frame.height);
    cairo_clip(cr);
    solid(cr, 0.15);
    // Each line climbs the frame's height while moving as far to the right, at 45 degrees.
    // Starting one height left of the frame lets the hatching reach its top left corner, and the
    // clip keeps just the part within the shadow.
    for (double x = frame.left - frame.height; x < frame.left + frame.width; x += 2) {
      cairo_move_to(cr, x, frame.top + frame.height);
      cairo_line_to(cr, x + frame.height, frame.top);
    }
    cairo_stroke(cr);
    // Cairo's clips only ever narrow, so without this restore the curves below would be confined
    // to the hatched band.
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
  // The best focus is the reference the residual is measured from.
  dashed(cr);
  cairo_move_to(cr, frame.left, frame.y(0));
  cairo_line_to(cr, frame.left + frame.width, frame.y(0));
  cairo_stroke(cr);
  if (!figure.bulletin.empty()) {
    dotted(cr);
    drawAcross(cr, frame, figure.bulletin);
  }
  // The measured profile comes after the bulletin's, so that it lies on top where they meet.
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.profile);
  drawPointsAcross(cr, frame, figure.points);
  cairo_restore(cr);
  drawAxes(cr, frame, "rayon (mm)", "nm");

  const double legendY = top + height + 12;
  // The legend takes a function that sets the pen; solid also needs a width, hence the lambda.
  drawLegend(
      cr, kLeftMm, legendY, [](cairo_t* c) { solid(c, 0.5); },
      "front d'onde contre la cible, points aux zones lues");
  drawLegend(cr, kLeftMm + 95, legendY, dashed, "meilleure mise au point");
  if (!figure.bulletin.empty()) {
    drawLegend(cr, kLeftMm, legendY + 4.5, dotted,
               "bulletin : profil moins sa parabole de référence");
  }
  // The place in the second row is fixed, whether or not the bulletin's legend stands to its left.
  if (figure.obstructionRadiusMm > 0) {
    drawText(cr, kLeftMm + 107, legendY + 4.5, kLabelMm, "hachures : ombre de l'obstruction", -1);
  }
}

void drawAberrations(cairo_t* cr, const AnalysisFigure& figure, double top, double height) {
  const double p = figure.diffractionRadiusUm;
  // Starting from p keeps both limit lines in the frame even when the zones lie well within them.
  // With p = 10 and a zone at -14 with a spread of 2, the largest is 16, and the margin of a
  // quarter makes the frame run from -20 to 20.
  double largest = p;
  for (const ZoneAberration& zone : figure.zones) {
    largest = std::max(largest, std::fabs(zone.aberrationUm) + zone.spreadUm);
  }
  largest *= 1.25;
  // A zone's label may stand at its outer edge, beyond the last profile point, so the wider of the
  // two sets the scale.
  const double outer = std::max(figure.zones.back().labelMm, figure.profile.back().xMm);
  const Frame frame{kLeftMm,  top,    kPageWidthMm - kLeftMm - kRightMm, height, 0, outer,
                    -largest, largest};
  drawText(cr, kLeftMm, top - 6, 3.4, "Aberrations transversales des zones, entre +p et -p", -1);
  solid(cr, 0.2);
  cairo_move_to(cr, frame.left, frame.y(0));
  cairo_line_to(cr, frame.left + frame.width, frame.y(0));
  cairo_stroke(cr);
  dotted(cr);
  for (const double limit : {p, -p}) {
    cairo_move_to(cr, frame.left, frame.y(limit));
    cairo_line_to(cr, frame.left + frame.width, frame.y(limit));
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, frame.left + frame.width + 1, frame.y(p) + 1, kLabelMm, "+p", -1);
  drawText(cr, frame.left + frame.width + 1, frame.y(-p) + 1, kLabelMm, "-p", -1);

  solid(cr, 0.5);
  // Showing text leaves a current point after its last letter, and the first cairo_line_to would
  // draw from there. With an empty path it acts as a move to the first zone instead.
  cairo_new_path(cr);
  for (const ZoneAberration& zone : figure.zones) {
    cairo_line_to(cr, frame.x(zone.radiusMm), frame.y(zone.aberrationUm));
  }
  cairo_stroke(cr);
  solid(cr, 0.3);
  for (std::size_t i = 0; i < figure.zones.size(); ++i) {
    const ZoneAberration& zone = figure.zones[i];
    const double x = frame.x(zone.radiusMm);
    // A square of 1.6 mm centred on the zone's value.
    cairo_rectangle(cr, x - 0.8, frame.y(zone.aberrationUm) - 0.8, 1.6, 1.6);
    cairo_fill(cr);
    // The bar reaches one standard deviation either way, with end strokes 2.4 mm wide; a spread of
    // 0 draws none.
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
    // The tick marks where the label belongs, which can differ from the radius the aberration is
    // plotted at. Zones without a label still get their tick.
    const double edge = frame.x(zone.labelMm);
    cairo_move_to(cr, edge, frame.top);
    cairo_line_to(cr, edge, frame.top + kTickMm);
    cairo_stroke(cr);
    if (zone.labelled) {
      // Zones are numbered from the centre starting at 1, so index 0 is H1.
      drawText(cr, edge, frame.top - 1, kLabelMm, std::string("H").append(std::to_string(i + 1)));
    }
  }
  drawAxes(cr, frame, "rayon (mm)", "µm");
  if (std::any_of(figure.zones.begin(), figure.zones.end(),
                  [](const ZoneAberration& zone) { return zone.spreadUm > 0; })) {
    drawText(cr, kLeftMm, top + height + 12, kLabelMm,
             "barres : écart type des lectures de la zone, en aberration", -1);
  }
}

}  // namespace

// The result goes out through bytes, which is assigned after finish() has succeeded; when it
// throws, bytes keeps what it held.
extern "C" void couteau_draw_analysis_figure(const AnalysisFigure& figure,
                                             DocumentKind kind,
                                             std::string& bytes) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  const GraphsRoom room = drawPageHead(cr, kLeftMm - 5, kPageHeightMm, figure.title, figure.report);
  // The two graphs share what the report leaves, the profile taking the larger part.
  const double profileHeight = room.heightMm * 0.55;
  drawProfile(cr, figure, room.topMm, profileHeight);
  // The 30 mm between the graphs hold the first one's legends, down to 16.5 mm below its frame,
  // and the second one's title, 6 mm above its own. With 100 mm of room the profile takes 55, and
  // the aberrations start 85 mm below its top and take 45.
  drawAberrations(cr, figure, room.topMm + profileHeight + 30, room.heightMm * 0.45);
  bytes = document.finish();
}

}  // namespace couteau
