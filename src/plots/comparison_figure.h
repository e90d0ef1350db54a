#pragma once

#include <string>
#include <vector>

#include "document_kind.h"
#include "figure_point.h"

namespace couteau {

// The words the page draws beside its report, in the texts' language.
struct ComparisonFigureTexts {
  std::string radius;         // the x axes' unit: "rayon (mm)"
  std::string profilesTitle;  // the two wavefronts' graph
  std::string firstLegend;
  std::string secondLegend;
  std::string differenceTitle;  // their difference's graph
  std::string differenceLegend;
};

// One page: the report's lines, the two tests' wavefronts across the whole diameter, and the
// second's less the first's.
struct ComparisonFigure {
  std::string title;
  std::vector<std::string> report;
  ComparisonFigureTexts texts;
  std::vector<FigurePoint> first;       // at its best focus, nm, from the centre outwards
  std::vector<FigurePoint> second;      // at its own
  std::vector<FigurePoint> difference;  // over the radii both cover
  std::vector<FigurePoint> points;      // the difference where a zone is read
};

// The figure as an A4 PDF, SVG or PNG; throws std::runtime_error when cairo fails.
std::string drawComparisonFigure(const ComparisonFigure& figure, DocumentKind kind);

// drawComparisonFigure in the plots module.
extern "C" void couteau_draw_comparison_figure(const ComparisonFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes);

}  // namespace couteau
