#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "document_kind.h"

namespace couteau {

// How far a figure may be trusted, drawn as an error bar from low to high; NaN where the
// analysis does not tell.
struct FigureBar {
  double low = NAN;
  double high = NAN;
};

// One test of the mirror; a figure that was not worked out is NaN.
struct HistoryPoint {
  int number;
  double dayNumber;       // days since 1970-01-01, the time of day as a fraction
  double precisionRatio;  // the bulletin's lambda / x
  FigureBar precisionBar;
  double rmsRatio;  // the wavefront RMS as lambda / x
  FigureBar rmsBar;
  double correctionPercent;
  FigureBar correctionBar;
};

// One graph of the history's plot: a figure of the tests against their dates, drawn where some
// test has it.
struct HistoryPanel {
  std::string title;
  std::string unit;  // over the figure's axis
  double HistoryPoint::*value;
  FigureBar HistoryPoint::*bar;
  double level = NAN;        // drawn dotted across the graph; NaN for none
  bool logarithmic = false;  // a Lambda/x, so that a factor is the same height at any x
  // The range shown on the axis's scale, log2 of the figure where logarithmic.
  double low = 0;
  double high = 1;

  double scaled(double figure) const { return logarithmic ? std::log2(figure) : figure; }
  // How high a figure stands in the graph: 0 at its foot, 1 at its top.
  double heightOf(double figure) const { return (scaled(figure) - low) / (high - low); }
};

struct HistoryFigure {
  std::string title;
  std::string legend;
  std::size_t resamples = 0;         // of each test's bootstrap, whose 68 % intervals are the bars
  std::vector<HistoryPoint> points;  // oldest first
  std::vector<HistoryPanel> panels;  // from the top
};

// The panels against the date, one graph above the other sharing the page's height, each point
// with its bar where it has one, on A4 landscape. Tests closer than a pixel of the PNG share
// their column's marks, so that the drawing costs what a few hundred tests do however many.
std::string drawHistoryFigure(const HistoryFigure& figure, DocumentKind kind);

// drawHistoryFigure in the plots module.
extern "C" void couteau_draw_history_figure(const HistoryFigure& figure,
                                            DocumentKind kind,
                                            std::string& bytes);

}  // namespace couteau
