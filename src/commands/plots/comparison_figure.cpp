/*
 * Draws one page that compares two wave profiles: both curves on an upper graph, their difference
 * on a lower one, under the report's lines. The entry point takes the room left by drawPageHead
 * and halves it between drawProfiles and drawDifference. Both get their scales from acrossFrame,
 * draw their curves clipped to the frame, and add the axes and legends once the clip is lifted.
 * The two profiles must each hold at least one point.
 */
#include "comparison_figure.h"

#include <algorithm>

#include "cairo_document.h"
#include "graph_frame.h"

namespace couteau {

namespace {

constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kLeftMm = 25;
constexpr double kRightMm = 15;

// The frame across the whole diameter of the mirror, from -outer to outer, holding 0 and the
// curves.
Frame acrossFrame(const std::vector<const std::vector<FigurePoint>*>& curves,
                  double outer,
                  double top,
                  double height) {
  // A difference between 3 and 12 nm gives 0 to 12 before the widening, so the line of drawZero
  // stays in sight.
  double low = 0;
  double high = 0;
  for (const std::vector<FigurePoint>* curve : curves) {
    for (const FigurePoint& point : *curve) {
      low = std::min(low, point.y);
      high = std::max(high, point.y);
    }
  }
  widen(low, high);
  return {kLeftMm, top, kPageWidthMm - kLeftMm - kRightMm, height, -outer, outer, low, high};
}

void drawZero(cairo_t* cr, const Frame& frame) {
  dotted(cr);
  cairo_move_to(cr, frame.left, frame.y(0));
  cairo_line_to(cr, frame.left + frame.width, frame.y(0));
  cairo_stroke(cr);
}

void drawProfiles(cairo_t* cr, const ComparisonFigure& figure, double top, double height) {
  // The wider profile sets the scale: with last radii of 98 and 100 mm the frame runs from -100 to
  // 100, and the first curve stops short of its sides.
  const double outer = std::max(figure.first.back().xMm, figure.second.back().xMm);
  const Frame frame = acrossFrame({&figure.first, &figure.second}, outer, top, height);
  const ComparisonFigureTexts& texts = figure.texts;
  drawText(cr, kLeftMm, top - 6, 3.4, texts.profilesTitle, -1);
  // The clip holds the curves within the frame; it must be undone before the axes, whose texts
  // stand outside.
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
  drawZero(cr, frame);
  // The dash pattern tells the curves apart without colour, and the legends below repeat the same
  // pens.
  dashed(cr);
  drawAcross(cr, frame, figure.first);
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.second);
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "nm");
  const double legendY = top + height + 12;
  drawLegend(cr, kLeftMm, legendY, dashed, texts.firstLegend.c_str());
  drawLegend(
      cr, kLeftMm + 60, legendY, [](cairo_t* c) { solid(c, 0.5); }, texts.secondLegend.c_str());
}

void drawDifference(cairo_t* cr, const ComparisonFigure& figure, double top, double height) {
  // Taken from the two profiles, not from the difference itself, so that a radius falls at the
  // same place across the page in both graphs.
  const double outer = std::max(figure.first.back().xMm, figure.second.back().xMm);
  const Frame frame = acrossFrame({&figure.difference}, outer, top, height);
  const ComparisonFigureTexts& texts = figure.texts;
  drawText(cr, kLeftMm, top - 6, 3.4, texts.differenceTitle, -1);
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
  drawZero(cr, frame);
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.difference);
  drawPointsAcross(cr, frame, figure.points);
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "nm");
  drawText(cr, kLeftMm, top + height + 12, kLabelMm, texts.differenceLegend, -1);
}

}  // namespace

// bytes is assigned after finish() has succeeded, and keeps what it held when the drawing throws.
extern "C" void couteau_draw_comparison_figure(const ComparisonFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  const GraphsRoom room = drawPageHead(cr, kLeftMm - 5, kPageHeightMm, figure.title, figure.report);
  // The two graphs share what the report leaves alike.
  drawProfiles(cr, figure, room.topMm, room.heightMm / 2);
  // The 30 mm hold the upper graph's legend and the lower one's title. With 160 mm of room each
  // graph is 80 high, and the second starts 110 below the first one's top.
  drawDifference(cr, figure, room.topMm + room.heightMm / 2 + 30, room.heightMm / 2);
  bytes = document.finish();
}

}  // namespace couteau
