#include "history_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "comparison.h"
#include "language.h"

namespace couteau {

std::optional<HistoryPoint> historyPoint(const JournalTest& test) {
  const std::optional<double> day = localDayNumber(test.date);
  if (!day) {
    return std::nullopt;
  }
  HistoryPoint point{test.number, *day, NAN, {}, NAN, {}, NAN, {}};
  // A test file has the bulletin's precision when it is of the screens' shape.
  float precision = test.measured ? NAN : precisionOf(test.record).lambdaRatio;
  try {
    const Measurement measured = measurementOf(test);
    const Analysis analysis = analyse(std::span(&measured, 1), {});
    if (test.measured && analysis.bulletin) {
      precision = analysis.bulletin->precision.lambdaRatio;
    }
    point.rmsRatio = AnalysisOptions{}.wavelengthNm / analysis.disc.rmsNm;
    if (analysis.correctionPercent) {
      point.correctionPercent = *analysis.correctionPercent;
      // The fit's standard error, the one interval of the correction the analysis gives.
      const double error = 100 * analysis.conic.standardError / std::fabs(measured.targetConic);
      point.correctionBar = {point.correctionPercent - error, point.correctionPercent + error};
    }
  } catch (const AnalysisError&) {
    // A test of one zone has a precision but no wavefront to analyse.
  }
  if (precision > 0 && std::isfinite(precision)) {
    point.precisionRatio = precision;
  }
  return point;
}

HistoryFigure historyFigure(float diameterMm, float radiusMm, std::vector<HistoryPoint> points) {
  HistoryFigure figure;
  const auto shown = [](float mm) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", double{mm});
    return std::string(text.data());
  };
  // TRANSLATORS: the title of the history's plot; D is the diameter, R the radius of curvature.
  figure.title = translated("Historique du miroir D {diameter} mm, R {radius} mm",
                            {{"diameter", shown(diameterMm)}, {"radius", shown(radiusMm)}});
  figure.points = std::move(points);
  // A clock set back between two tests leaves the journal's order; the graphs go by date.
  std::stable_sort(
      figure.points.begin(), figure.points.end(),
      [](const HistoryPoint& a, const HistoryPoint& b) { return a.dayNumber < b.dayNumber; });
  return figure;
}

DocumentKind documentKindOf(const std::string& path) {
  const auto endsWith = [&](const char* suffix) {
    const std::string end(suffix);
    return path.size() >= end.size() &&
           path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith(".png") || endsWith(".PNG")) {
    return DocumentKind::Png;
  }
  if (endsWith(".svg") || endsWith(".SVG")) {
    return DocumentKind::Svg;
  }
  return DocumentKind::Pdf;
}

}  // namespace couteau
