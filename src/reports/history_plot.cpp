#include "history_plot.h"

#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "comparison.h"
#include "language.h"
#include "number_text.h"

namespace couteau {

namespace {

// The bars of a test's figures: the 68 % intervals of its bootstrap. The bulletin's precision,
// whose reduction the resamples do not redo, is of its largest deviation from the best
// parabola, a peak-to-valley figure: its bar is of that deviation moved as the wavefront's
// peak-to-valley moves over the resamples. A bound of no deviation is an infinite Lambda/x, a
// bar not drawn.
void addBars(HistoryPoint& point, const Analysis& analysis, const BootstrapIntervals& intervals) {
  const double wavelengthNm = AnalysisOptions{}.wavelengthNm;
  const auto ratioOf = [&](double deviationNm) {
    return wavelengthNm / std::max(deviationNm, 0.0);
  };
  const Interval rms = intervals.disc.rmsNm.within68;
  point.rmsBar = {ratioOf(rms.high), ratioOf(rms.low)};
  if (std::isfinite(point.precisionRatio)) {
    const double deviationNm = wavelengthNm / point.precisionRatio;
    const Interval peakToValley = intervals.disc.peakToValleyNm.within68;
    const double peakToValleyNm = analysis.disc.peakToValleyNm;
    point.precisionBar = {ratioOf(deviationNm + peakToValley.high - peakToValleyNm),
                          ratioOf(deviationNm + peakToValley.low - peakToValleyNm)};
  }
  if (intervals.correctionPercent) {
    point.correctionBar = {intervals.correctionPercent->within68.low,
                           intervals.correctionPercent->within68.high};
  }
}

}  // namespace

bool recordAsRead(const JournalTest& test, const AnalysisOptions& options) {
  return test.leftOut.empty() && !options.median && !options.dropOutliers;
}

std::optional<HistoryPoint> historyPoint(const JournalTest& test, const AnalysisOptions& options) {
  const std::optional<double> day = localDayNumber(test.date);
  if (!day) {
    return std::nullopt;
  }
  HistoryPoint point{test.number, *day, NAN, {}, NAN, {}, NAN, {}};
  const auto shown = [](float precision) {
    return precision > 0 && std::isfinite(precision) ? double{precision} : NAN;
  };
  // A test file has the bulletin's precision when it is of the screens' shape, and so has a
  // test of the screens once readings are left out of it or taken otherwise.
  const bool ownPrecision = !test.measured && recordAsRead(test, options);
  if (ownPrecision) {
    point.precisionRatio = shown(precisionOf(test.record).lambdaRatio);
  }
  try {
    const Measurement measured = measurementOf(test);
    const Analysis analysis = analyse(std::span(&measured, 1), options);
    if (!ownPrecision && analysis.bulletin) {
      point.precisionRatio = shown(analysis.bulletin->precision.lambdaRatio);
    }
    point.rmsRatio = AnalysisOptions{}.wavelengthNm / analysis.disc.rmsNm;
    if (analysis.correctionPercent) {
      point.correctionPercent = *analysis.correctionPercent;
    }
    // A single series has no spread to resample.
    if (measured.readingsMm.size() > 1) {
      addBars(point, analysis, bootstrapIntervals(analysis, options));
    }
  } catch (const AnalysisError&) {
    // A test of one zone has a precision but no wavefront to analyse.
  }
  return point;
}

HistoryFigure historyFigure(float diameterMm, float radiusMm, std::vector<HistoryPoint> points) {
  HistoryFigure figure;
  // TRANSLATORS: the title of the history's plot; D is the diameter, R the radius of curvature.
  figure.title = translated("Historique du miroir D {diameter} mm, R {radius} mm",
                            {{"diameter", millimetresInSixFigures(diameterMm)},
                             {"radius", millimetresInSixFigures(radiusMm)}});
  // As many as `analyse` takes, so that the bars are its intervals.
  figure.resamples = BootstrapOptions{}.resamples;
  figure.points = std::move(points);
  // A clock set back between two tests leaves the journal's order; the graphs go by date.
  std::stable_sort(
      figure.points.begin(), figure.points.end(),
      [](const HistoryPoint& a, const HistoryPoint& b) { return a.dayNumber < b.dayNumber; });
  return figure;
}

DocumentKind documentKindOf(const std::string& path) {
  if (path.ends_with(".png") || path.ends_with(".PNG")) {
    return DocumentKind::Png;
  }
  if (path.ends_with(".svg") || path.ends_with(".SVG")) {
    return DocumentKind::Svg;
  }
  return DocumentKind::Pdf;
}

}  // namespace couteau
