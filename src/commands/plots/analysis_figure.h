#pragma once

#include <string>
#include <vector>

#include "document_kind.h"

namespace couteau {

struct FigurePoint {
  double xMm;
  double y;  // nm or µm, as the graph says
};

struct ZoneAberration {
  double edgeMm;        // the zone's outer edge, where its label stands
  double meanRadiusMm;  // where its aberration is plotted
  double aberrationUm;  // transverse aberration
  double spreadUm;      // the readings' standard deviation as an aberration; 0 for none
};

// One page: the report's lines, the wave profile across the whole diameter and the transverse
// aberrations of the zones.
struct AnalysisFigure {
  std::string title;
  std::vector<std::string> report;
  std::vector<FigurePoint> profile;  // nm at the zone edges, centre outwards
  double focusNm = 0;                // best focus a + b r²
  double focusNmPerMm2 = 0;
  double referenceNm = 0;  // the bulletin's parabola B + A r²
  double referenceNmPerMm2 = 0;
  double obstructionRadiusMm = 0;
  std::vector<ZoneAberration> zones;
  double diffractionRadiusUm = 0;  // p
};

// The figure as an A4 PDF, SVG or PNG; throws std::runtime_error when cairo fails.
std::string drawAnalysisFigure(const AnalysisFigure& figure, DocumentKind kind);

// drawAnalysisFigure in the plots module.
extern "C" void couteau_draw_analysis_figure(const AnalysisFigure& figure,
                                             DocumentKind kind,
                                             std::string& bytes);

}  // namespace couteau
