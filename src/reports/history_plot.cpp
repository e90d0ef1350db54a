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

// The range of a panel's figures and bars on its scale, and of its level; tests that nearly agree
// are shown as such, not stretched over the whole height.
void rangeOf(HistoryPanel& panel, const std::vector<HistoryPoint>& points) {
  double low = panel.scaled(panel.level);
  double high = low;
  const auto take = [&](double figure) {
    // A bar's bound past every Lambda/x, or a Lambda/x of no deviation, is not drawn.
    if (std::isfinite(figure) && std::isfinite(panel.scaled(figure))) {
      low = std::isnan(low) ? panel.scaled(figure) : std::min(low, panel.scaled(figure));
      high = std::isnan(high) ? panel.scaled(figure) : std::max(high, panel.scaled(figure));
    }
  };
  for (const HistoryPoint& point : points) {
    const FigureBar& bar = point.*panel.bar;
    if (std::isfinite(point.*panel.value)) {
      take(point.*panel.value);
      // A resampled figure may spread away from the test's own, its bar then beside the point.
      if (bar.high > bar.low) {
        take(bar.low);
        take(bar.high);
      }
    }
  }
  // A tenth of the figure, or an octave's 0.14 (a factor of 1.1) of a Lambda/x.
  const double least =
      panel.logarithmic ? std::log2(1.1) : 0.1 * std::max({std::fabs(low), std::fabs(high), 1.0});
  if (high - low < least) {
    const double middle = (low + high) / 2;
    low = middle - least / 2;
    high = middle + least / 2;
  }
  const double margin = (high - low) / 10;
  panel.low = low - margin;
  panel.high = high + margin;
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
      // One thread a test: a history is many tests, whose threads would cost more than they
      // save; the draws are the same whatever the threads.
      BootstrapOptions bootstrap;
      bootstrap.threads = 1;
      bootstrap.normsAndConicOnly = true;
      addBars(point, analysis, bootstrapIntervals(analysis, options, bootstrap));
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
  figure.legend =
      // TRANSLATORS: the legend of the history's plot, under its title: the bars are the
      // intervals of a bootstrap of each test's readings, 2 in 3 of its resamples.
      translatedCount(
          "Chaque point est un test, avec son numéro ; sa barre montre où tombe son chiffre 2 fois "
          "sur 3 quand on refait ses lectures au hasard de leur dispersion ({count} tirage)",
          "Chaque point est un test, avec son numéro ; sa barre montre où tombe son chiffre 2 fois "
          "sur 3 quand on refait ses lectures au hasard de leur dispersion ({count} tirages)",
          figure.resamples);
  figure.points = std::move(points);
  // A clock set back between two tests leaves the journal's order; the graphs go by date.
  std::stable_sort(
      figure.points.begin(), figure.points.end(),
      [](const HistoryPoint& a, const HistoryPoint& b) { return a.dayNumber < b.dayNumber; });
  // TRANSLATORS: the axis of a Lambda/x figure of the history's plot, whose ticks read λ/2,
  // λ/4, λ/8... each a factor of two above the one below.
  const std::string ratios = translated("λ/x, échelle log.");
  const HistoryPanel panels[] = {
      {translated("Précision du bulletin, comparé à quatre paraboles (λ/x : plus x est grand, "
                  "mieux c'est)"),
       ratios, &HistoryPoint::precisionRatio, &HistoryPoint::precisionBar, NAN, true},
      {translated("Écart moyen (RMS) du front d'onde au meilleur foyer (λ/x : plus x est grand, "
                  "mieux c'est)"),
       ratios, &HistoryPoint::rmsRatio, &HistoryPoint::rmsBar, NAN, true},
      // xgettext:no-c-format
      {translated("Correction : 100 % est la parabole (pointillé) ; en dessous, sous-corrigé ; "
                  "au-dessus, surcorrigé"),
       "%", &HistoryPoint::correctionPercent, &HistoryPoint::correctionBar, 100, false}};
  for (HistoryPanel panel : panels) {
    if (std::ranges::any_of(figure.points, [&](const HistoryPoint& point) {
          return std::isfinite(point.*panel.value);
        })) {
      rangeOf(panel, figure.points);
      figure.panels.push_back(std::move(panel));
    }
  }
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
