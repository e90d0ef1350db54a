#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "document_kind.h"
#include "figure_point.h"

namespace couteau {

constexpr double kTickMm = 1.5;
constexpr double kLabelMm = 2.8;

// The A4 portrait page of a test's figures, in mm: its graphs span it between the margins, each
// titled above its frame, its legend under the frame's labels.
constexpr double kPortraitWidthMm = 210;
constexpr double kPortraitHeightMm = 297;
constexpr double kPortraitLeftMm = 25;
constexpr double kPortraitRightMm = 15;
constexpr double kLegendBelowMm = 12;  // from the frame's foot to the legend's first baseline

// A graph's frame on the page, in mm, and the ranges it shows.
struct Frame {
  double left;
  double top;
  double width;
  double height;
  double xLow;
  double xHigh;
  double yLow;
  double yHigh;
  double x(double value) const { return left + (value - xLow) / (xHigh - xLow) * width; }
  double y(double value) const { return top + (yHigh - value) / (yHigh - yLow) * height; }
};

// A graph's frame across the portrait page between its margins.
Frame portraitFrame(double topMm,
                    double heightMm,
                    double xLow,
                    double xHigh,
                    double yLow,
                    double yHigh);

// A tick of an axis, at a value on its scale.
struct AxisTick {
  double at;
  std::string label;
};

// A step of 1, 2 or 5 times a power of ten giving about five ticks over the span.
double tickStep(double span);
std::string tickLabel(double value);
// The ticks every tickStep over the range, labelled by tickLabel.
std::vector<AxisTick> linearTicks(double low, double high);
// The range widened by a tenth each way, and never empty.
void widen(double& low, double& high);

// The frame, ticks and labels inside the frame on the left and below; the x ticks every
// xStep, labelled by xLabel, the y ticks yTicks, or linearTicks where none are given.
void drawAxes(cairo_t* cr,
              const Frame& frame,
              const char* xUnit,
              const char* yUnit,
              double xStep,
              const std::function<std::string(double)>& xLabel,
              const std::vector<AxisTick>& yTicks = {});
void drawAxes(cairo_t* cr, const Frame& frame, const char* xUnit, const char* yUnit);

// A curve given at radii from the centre outwards, drawn across the whole diameter.
void drawAcross(cairo_t* cr, const Frame& frame, const std::vector<FigurePoint>& curve);
// Dots at points given at radii from the centre outwards, on both sides of it.
void drawPointsAcross(cairo_t* cr, const Frame& frame, const std::vector<FigurePoint>& points);
// A short stretch of the line style, then the text.
void drawLegend(cairo_t* cr, double x, double y, void (*style)(cairo_t*), const char* text);
// A line across the frame at the value, in the current style.
void drawLevel(cairo_t* cr, const Frame& frame, double value);
// The context saved, then clipped to the frame until cairo_restore.
void clipTo(cairo_t* cr, const Frame& frame);
// A graph's title on the portrait page, above its frame, at the left margin.
void drawGraphTitle(cairo_t* cr, double frameTopMm, const std::string& title);

// Where a page's graphs go: from the top, sharing the height less the room of two graphs'
// titles and labels.
struct GraphsRoom {
  double topMm;
  double heightMm;
};
// A portrait page: its title and its report's lines in the monospace face at the top, then the
// graphs drawGraphs draws in the room they leave. The document's bytes; throws
// std::runtime_error when cairo failed.
std::string drawPortraitPage(DocumentKind kind,
                             const std::string& title,
                             const std::vector<std::string>& report,
                             const std::function<void(cairo_t*, const GraphsRoom&)>& drawGraphs);

// The line styles that tell the curves apart without colour.
void solid(cairo_t* cr, double widthMm);
void dashed(cairo_t* cr);
void dotted(cairo_t* cr);

}  // namespace couteau
