#pragma once

#include <string>
#include <vector>

#include "document_kind.h"
#include "figure_point.h"

namespace couteau {

struct ZoneAberration {
  double labelMm;       // where the zone's label stands: its outer edge, or its radius
  double radiusMm;      // where its aberration is plotted
  double aberrationUm;  // transverse aberration
  double spreadUm;      // the readings' standard deviation as an aberration; 0 for none
  bool labelled;        // many zones are labelled one in a few
};

// One page: the report's lines, the wave profile across the whole diameter and the transverse
// aberrations of the zones.
struct AnalysisFigure {
  std::string title;
  std::vector<std::string> report;
  std::vector<FigurePoint> profile;   // the wavefront at the best focus, nm, centre outwards
  std::vector<FigurePoint> points;    // the profile where the zones are read
  std::vector<FigurePoint> bulletin;  // its profile less its parabola at the zone edges; or none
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
