#pragma once

#include <string>
#include <vector>

#include "document_kind.h"
#include "figure_point.h"

namespace couteau {

// A figure's 68 % and 95 % intervals.
struct Band {
  double low68;
  double high68;
  double low95;
  double high95;
};

struct BandPoint {
  double xMm;
  Band band;
};

struct ZoneAberration {
  double labelMm;       // where the zone's label stands: its outer edge, or its radius
  double radiusMm;      // where its aberration is plotted
  double aberrationUm;  // transverse aberration
  double spreadUm;      // the readings' standard deviation as an aberration; 0 for none
  Band band;            // of the aberration
  bool labelled;        // many zones are labelled one in a few
};

// A reading against the target's expectation, in mm from where the best focus puts the paraxial
// centre of curvature.
struct ReadingMark {
  double radiusMm;
  double readingMm;
  bool inside;        // of a zone: inside its tolerance band
  std::string label;  // of an outlier: "z3 s2"; empty for the others
};

// The words the page draws beside its report, in the texts' language.
struct AnalysisFigureTexts {
  std::string radius;      // the x axes' unit: "rayon (mm)"
  std::string interval95;  // the bands' legend
  std::string interval68;
  std::string profileTitle;  // the wave profile's graph
  std::string profileLegend;
  std::string bestFocus;
  std::string bulletinLegend;
  std::string obstruction;
  std::string aberrationTitle;  // the transverse aberrations' graph
  std::string spreadBars;
  std::string toleranceTitle;  // the readings' graph
  std::string expectedLegend;
  std::string bandEdges;
  std::string marksLegend;
};

// One page: the report's lines, the wave profile across the whole diameter, the transverse
// aberrations of the zones and their readings against the target's tolerance band.
struct AnalysisFigure {
  std::string title;
  std::vector<std::string> report;
  AnalysisFigureTexts texts;
  std::vector<FigurePoint> profile;    // the wavefront at the best focus, nm, centre outwards
  std::vector<BandPoint> profileBand;  // its intervals at the same radii; none without scatter
  std::vector<FigurePoint> points;     // the profile where the zones are read
  std::vector<FigurePoint> bulletin;   // its profile less its parabola at the zone edges; or none
  double obstructionRadiusMm = 0;
  std::vector<ZoneAberration> zones;
  bool aberrationBands = false;    // the zones' bands are drawn: the readings scatter
  double diffractionRadiusUm = 0;  // p
  // The target's expected reading and the two edges of its tolerance band over the radius.
  std::vector<FigurePoint> expected;
  std::vector<FigurePoint> lowerEdge;
  std::vector<FigurePoint> upperEdge;
  std::vector<ReadingMark> zoneReadings;    // the zones' readings (mean or median)
  std::vector<ReadingMark> seriesReadings;  // each reading of every series, outliers labelled
};

// The figure as an A4 PDF, SVG or PNG; throws std::runtime_error when cairo fails.
std::string drawAnalysisFigure(const AnalysisFigure& figure, DocumentKind kind);

// drawAnalysisFigure in the plots module.
extern "C" void couteau_draw_analysis_figure(const AnalysisFigure& figure,
                                             DocumentKind kind,
                                             std::string& bytes);

}  // namespace couteau
