/*
 * Converts data values to millimetres on a page and draws frames, ticks, curves and legends there
 * with cairo. The drawing functions place values through a Frame, whose ranges must not be empty
 * because its conversions divide by them. Line styles stay set on the context until changed, so a
 * style is chosen before the curve or level it is meant for. drawPortraitPage holds the document,
 * writes the text at the top and lends its context to the caller's function for the graphs.
 */
#include "graph_frame.h"

#include <array>
#include <cmath>
#include <numbers>

#include "cairo_document.h"
#include "number_text.h"

namespace couteau {

Frame portraitFrame(double topMm,
                    double heightMm,
                    double xLow,
                    double xHigh,
                    double yLow,
                    double yHigh) {
  return {kPortraitLeftMm,
          topMm,
          kPortraitWidthMm - kPortraitLeftMm - kPortraitRightMm,
          heightMm,
          xLow,
          xHigh,
          yLow,
          yHigh};
}

double tickStep(double span) {
  const double rough = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      return factor * power;
    }
  }
  // Reached when the rough step is over 5 times the power: a span of 40 gives 8, so the step is
  // 10.
  return 10 * power;
}

std::string tickLabel(double value) {
  // Adding steps can leave a tiny remainder where 0 is meant, and std::ceil can give -0; both are
  // labelled as plain 0.
  return significant(std::fabs(value) < 1e-12 ? 0.0 : value, 6);
}

std::vector<AxisTick> linearTicks(double low, double high) {
  std::vector<AxisTick> ticks;
  const double step = tickStep(high - low);
  // Starts at the first multiple of the step at or above low: -3 to 9 has a step of 5 and ticks at
  // 0 and 5. The 1e-9 keeps a last tick that rounding has pushed just past high.
  for (double v = std::ceil(low / step) * step; v <= high + 1e-9; v += step) {
    ticks.push_back({v, tickLabel(v)});
  }
  return ticks;
}

// Equal ends are parted first, so that the margin is not 0: 4 and 4 become 3 and 5, then 2.8 and
// 5.2.
void widen(double& low, double& high) {
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  const double margin = (high - low) / 10;
  low -= margin;
  high += margin;
}

void drawAxes(cairo_t* cr,
              const Frame& frame,
              const char* xUnit,
              const char* yUnit,
              double xStep,
              const std::function<std::string(double)>& xLabel,
              const std::vector<AxisTick>& yTicks) {
  // Colour and line style are set here, whatever the curves left behind. A clip to the frame must
  // be lifted beforehand, or the labels would be cut away.
  cairo_set_source_rgb(cr, 0, 0, 0);
  solid(cr, 0.3);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_stroke(cr);
  for (double v = std::ceil(frame.xLow / xStep) * xStep; v <= frame.xHigh + 1e-9; v += xStep) {
    const double x = frame.x(v);
    cairo_move_to(cr, x, frame.top + frame.height);
    cairo_line_to(cr, x, frame.top + frame.height - kTickMm);
    cairo_stroke(cr);
    drawText(cr, x, frame.top + frame.height + 4, kLabelMm, xLabel(v));
  }
  drawText(cr, frame.left + frame.width, frame.top + frame.height + 8, kLabelMm, xUnit, 1);
  for (const AxisTick& tick : yTicks.empty() ? linearTicks(frame.yLow, frame.yHigh) : yTicks) {
    const double y = frame.y(tick.at);
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.left + kTickMm, y);
    cairo_stroke(cr);
    drawText(cr, frame.left - 1.5, y + 1, kLabelMm, tick.label, 1);
  }
  drawText(cr, frame.left - 1.5, frame.top - 2, kLabelMm, yUnit, 1);
}

void drawAxes(cairo_t* cr, const Frame& frame, const char* xUnit, const char* yUnit) {
  drawAxes(cr, frame, xUnit, yUnit, tickStep(frame.xHigh - frame.xLow), tickLabel);
}

void drawAcross(cairo_t* cr, const Frame& frame, const std::vector<FigurePoint>& curve) {
  // With no current point, the first cairo_line_to only moves there, so nothing joins the curve to
  // an earlier path.
  cairo_new_path(cr);
  // The left half is the curve read backwards with its radii negated, and the right half carries
  // on from the centre in the same path. Radii 0, 50, 100 are visited as -100, -50, 0, 0, 50, 100.
  for (auto point = curve.rbegin(); point != curve.rend(); ++point) {
    cairo_line_to(cr, frame.x(-point->xMm), frame.y(point->y));
  }
  for (const FigurePoint& point : curve) {
    cairo_line_to(cr, frame.x(point.xMm), frame.y(point.y));
  }
  cairo_stroke(cr);
}

void drawPointsAcross(cairo_t* cr, const Frame& frame, const std::vector<FigurePoint>& points) {
  for (const FigurePoint& point : points) {
    for (const double side : {-1.0, 1.0}) {
      // Without a new subpath, cairo_arc would draw a line from the previous dot to this one, and
      // the single fill below would take in the shapes between them.
      cairo_new_sub_path(cr);
      cairo_arc(cr, frame.x(side * point.xMm), frame.y(point.y), 0.8, 0, 2 * std::numbers::pi);
    }
  }
  cairo_fill(cr);
}

void drawLegend(cairo_t* cr, double x, double y, void (*style)(cairo_t*), const char* text) {
  style(cr);
  cairo_move_to(cr, x, y - 1);
  cairo_line_to(cr, x + 10, y - 1);
  cairo_stroke(cr);
  drawText(cr, x + 12, y, kLabelMm, text, -1);
}

void drawLevel(cairo_t* cr, const Frame& frame, double value) {
  cairo_move_to(cr, frame.left, frame.y(value));
  cairo_line_to(cr, frame.left + frame.width, frame.y(value));
  cairo_stroke(cr);
}

void clipTo(cairo_t* cr, const Frame& frame) {
  // The saved state includes the line style as well as the clip, so styles set inside the frame
  // are dropped by the matching cairo_restore.
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
  cairo_clip(cr);
}

void drawGraphTitle(cairo_t* cr, double frameTopMm, const std::string& title) {
  drawText(cr, kPortraitLeftMm, frameTopMm - 6, 3.4, title, -1);
}

std::string drawPortraitPage(DocumentKind kind,
                             const std::string& title,
                             const std::vector<std::string>& report,
                             const std::function<void(cairo_t*, const GraphsRoom&)>& drawGraphs) {
  constexpr double kHeadLeftMm = kPortraitLeftMm - 5;
  constexpr double kPitchMm = 4.4;
  CairoDocument document(kind, kPortraitWidthMm, kPortraitHeightMm, title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, kHeadLeftMm, 16, 4.2, title, -1);
  cairo_set_font_face(cr, monospaceFace());
  double y = 24;
  for (const std::string& line : report) {
    drawText(cr, kHeadLeftMm, y, 3, line, -1);
    y += kPitchMm;
  }
  // The graphs' titles and labels use whichever face is current, so the report's monospace face
  // must be replaced before they are drawn.
  cairo_set_font_face(cr, sansFace());
  // Ten report lines leave y at 68, so the graphs start at 80 mm and share 159 mm; each further
  // line takes 4.4 mm from them.
  drawGraphs(cr, {y + 12, kPortraitHeightMm - 12 - (y + 10) - 2 * 24});
  return document.finish();
}

void solid(cairo_t* cr, double widthMm) {
  // An empty dash list turns dashing off; otherwise the pattern of an earlier dashed or dotted
  // line would carry on.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, widthMm);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void dashed(cairo_t* cr) {
  constexpr std::array<double, 2> dashes{2.2, 1.2};
  cairo_set_dash(cr, dashes.data(), 2, 0);
  cairo_set_line_width(cr, 0.35);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void dotted(cairo_t* cr) {
  // Dashes of no length show only because of the round caps, which make each a dot as wide as the
  // line, 0.9 mm from the next.
  constexpr std::array<double, 2> dots{0, 0.9};
  cairo_set_dash(cr, dots.data(), 2, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

}  // namespace couteau
