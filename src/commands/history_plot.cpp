#include "history_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "analysis.h"

namespace couteau {

namespace {

// Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
long daysFromCivil(long year, long month, long day) {
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The local date and time of an ISO 8601 text as a day number, the time as its fraction (a
// date alone, of a test file, at its start); NaN when it does not read.
double dayNumberOf(const std::string& iso) {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  const int fields =
      std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute);
  if (fields != 5 && !(fields == 3 && iso.size() == 10)) {
    return NAN;
  }
  return static_cast<double>(daysFromCivil(year, month, day)) + (hour * 60 + minute) / 1440.0;
}

}  // namespace

std::optional<HistoryPoint> historyPoint(const JournalTest& test) {
  HistoryPoint point{test.number, dayNumberOf(test.date), NAN, NAN, NAN, NAN};
  if (!std::isfinite(point.dayNumber)) {
    return std::nullopt;
  }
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
      point.correctionErrorPercent =
          100 * analysis.conic.standardError / std::fabs(measured.targetConic);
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
  std::array<char, 128> title{};
  std::snprintf(title.data(), title.size(), "Historique du miroir D %g mm, R %g mm",
                double{diameterMm}, double{radiusMm});
  figure.title = title.data();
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
