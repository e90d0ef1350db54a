/*
 * Draws two curves over a mirror in one graph and their difference in a second graph below. The
 * entry point passes drawPortraitPage a callback, which runs once the title and report are on the
 * page and receives the room they left. Both graphs keep one order: fit the frame to the data,
 * clip to it, draw the curves, lift the clip, then add axes and legend, which reach outside the
 * frame.
 */
#include "comparison_figure.h"

#include <algorithm>

#include "cairo_document.h"
#include "graph_frame.h"

namespace couteau {

namespace {

// The frame across the whole diameter of the mirror, from -outer to outer, holding 0 and the
// curves.
Frame acrossFrame(const std::vector<const std::vector<FigurePoint>*>& curves,
                  double outer,
                  double top,
                  double height) {
  // Starting from 0 keeps the zero line in view when a curve stays on one side of it: values from
  // 3 to 8 give 0 to 8, then -0.8 to 8.8 once widened.
  double low = 0;
  double high = 0;
  for (const std::vector<FigurePoint>* curve : curves) {
    for (const FigurePoint& point : *curve) {
      low = std::min(low, point.y);
      high = std::max(high, point.y);
    }
  }
  widen(low, high);
  return portraitFrame(top, height, -outer, outer, low, high);
}

void drawZero(cairo_t* cr, const Frame& frame) {
  dotted(cr);
  drawLevel(cr, frame, 0);
}

void drawProfiles(cairo_t* cr, const ComparisonFigure& figure, double top, double height) {
  // back() needs both curves non-empty, and it is the outermost radius only if they run outwards.
  const double outer = std::max(figure.first.back().xMm, figure.second.back().xMm);
  const Frame frame = acrossFrame({&figure.first, &figure.second}, outer, top, height);
  const ComparisonFigureTexts& texts = figure.texts;
  drawGraphTitle(cr, top, texts.profilesTitle);
  clipTo(cr, frame);
  drawZero(cr, frame);
  dashed(cr);
  drawAcross(cr, frame, figure.first);
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.second);
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "nm");
  const double legendY = top + height + kLegendBelowMm;
  drawLegend(cr, kPortraitLeftMm, legendY, dashed, texts.firstLegend.c_str());
  drawLegend(
      cr, kPortraitLeftMm + 60, legendY, [](cairo_t* c) { solid(c, 0.5); },
      texts.secondLegend.c_str());
}

void drawDifference(cairo_t* cr, const ComparisonFigure& figure, double top, double height) {
  // The radius comes from the two profiles, not from the difference, so both graphs share one x
  // scale even where the difference stops short.
  const double outer = std::max(figure.first.back().xMm, figure.second.back().xMm);
  const Frame frame = acrossFrame({&figure.difference}, outer, top, height);
  const ComparisonFigureTexts& texts = figure.texts;
  drawGraphTitle(cr, top, texts.differenceTitle);
  clipTo(cr, frame);
  drawZero(cr, frame);
  solid(cr, 0.5);
  drawAcross(cr, frame, figure.difference);
  drawPointsAcross(cr, frame, figure.points);
  cairo_restore(cr);
  drawAxes(cr, frame, texts.radius.c_str(), "nm");
  drawText(cr, kPortraitLeftMm, top + height + kLegendBelowMm, kLabelMm, texts.differenceLegend,
           -1);
}

}  // namespace

extern "C" void couteau_draw_comparison_figure(const ComparisonFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes) {
  bytes =
      drawPortraitPage(kind, figure.title, figure.report, [&](cairo_t* cr, const GraphsRoom& room) {
        // The two graphs share what the report leaves alike.
        drawProfiles(cr, figure, room.topMm, room.heightMm / 2);
        // The heights add up so that the second frame's foot falls at 269 mm however long the
        // report is, with its legend at 281 of the page's 297.
        drawDifference(cr, figure, room.topMm + room.heightMm / 2 + 30, room.heightMm / 2);
      });
}

}  // namespace couteau
