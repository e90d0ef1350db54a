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

struct HistoryFigure {
  std::string title;
  std::size_t resamples = 0;         // of each test's bootstrap, whose 68 % intervals are the bars
  std::vector<HistoryPoint> points;  // oldest first
};

// Precision, RMS and correction against the date, one graph above the other, each point with its
// bar where it has one, on A4 landscape.
std::string drawHistoryFigure(const HistoryFigure& figure, DocumentKind kind);

// drawHistoryFigure in the plots module.
extern "C" void couteau_draw_history_figure(const HistoryFigure& figure,
                                            DocumentKind kind,
                                            std::string& bytes);

}  // namespace couteau
