#include "history_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "cairo_document.h"
#include "graph_frame.h"
#include "language.h"

namespace couteau {

namespace {

constexpr double kPageWidthMm = 297;
constexpr double kPageHeightMm = 210;
constexpr double kLeftMm = 30;
constexpr double kRightMm = 15;

// The civil date of a day counted from 1970-01-01 (the proleptic Gregorian calendar).
std::string dateOf(double dayNumber, bool withTime) {
  const auto days = static_cast<long>(std::floor(dayNumber));
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long dayOfEra = z - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long shifted = (5 * dayOfYear + 2) / 153;
  const long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const long month = shifted < 10 ? shifted + 3 : shifted - 9;
  const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  std::array<char, 96> text{};
  if (withTime) {
    const auto minutes =
        static_cast<long>(std::lround((dayNumber - static_cast<double>(days)) * 1440));
    std::snprintf(text.data(), text.size(), "%02ld-%02ld %02ld:%02ld", month, day, minutes / 60,
                  minutes % 60);
  } else {
    std::snprintf(text.data(), text.size(), "%04ld-%02ld-%02ld", year, month, day);
  }
  return text.data();
}

using Figure = double HistoryPoint::*;
using Bar = FigureBar HistoryPoint::*;

bool drawn(const FigureBar& bar) {
  return std::isfinite(bar.low) && std::isfinite(bar.high) && bar.high > bar.low;
}

void drawPanel(cairo_t* cr,
               const HistoryFigure& figure,
               double top,
               double height,
               const std::string& title,
               const char* unit,
               Figure value,
               Bar bar,
               double target) {
  const auto& points = figure.points;
  double xLow = points.front().dayNumber;
  double xHigh = points.back().dayNumber;
  if (!(xHigh > xLow)) {
    xLow -= 1;
    xHigh += 1;
  }
  const double xMargin = (xHigh - xLow) / 20;
  double low = std::isnan(target) ? INFINITY : target;
  double high = std::isnan(target) ? -INFINITY : target;
  for (const HistoryPoint& point : points) {
    // A resampled figure may spread away from the test's own, its bar then beside the point.
    if (std::isfinite(point.*value)) {
      low = std::min(low,
                     drawn(point.*bar) ? std::min((point.*bar).low, point.*value) : point.*value);
      high = std::max(high,
                      drawn(point.*bar) ? std::max((point.*bar).high, point.*value) : point.*value);
    }
  }
  if (!std::isfinite(low)) {
    low = 0;
    high = 1;
  }
  // Tests that nearly agree are shown as such, not stretched over the whole height.
  const double least = 0.1 * std::max({std::fabs(low), std::fabs(high), 1.0});
  if (high - low < least) {
    const double middle = (low + high) / 2;
    low = middle - least / 2;
    high = middle + least / 2;
  }
  widen(low, high);
  const Frame frame{
      kLeftMm, top, kPageWidthMm - kLeftMm - kRightMm, height, xLow - xMargin, xHigh + xMargin,
      low,     high};
  drawText(cr, kLeftMm, top - 5, 3.4, title, -1);
  if (!std::isnan(target)) {
    dotted(cr);
    cairo_move_to(cr, frame.left, frame.y(target));
    cairo_line_to(cr, frame.left + frame.width, frame.y(target));
    cairo_stroke(cr);
  }
  solid(cr, 0.4);
  cairo_new_path(cr);
  for (const HistoryPoint& point : points) {
    if (std::isfinite(point.*value)) {
      cairo_line_to(cr, frame.x(point.dayNumber), frame.y(point.*value));
    }
  }
  cairo_stroke(cr);
  solid(cr, 0.3);
  for (const HistoryPoint& point : points) {
    if (!std::isfinite(point.*value)) {
      continue;
    }
    const double x = frame.x(point.dayNumber);
    const double y = frame.y(point.*value);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, 0.9, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    const FigureBar& around = point.*bar;
    if (drawn(around)) {
      const double lowY = frame.y(around.low);
      const double highY = frame.y(around.high);
      cairo_move_to(cr, x, lowY);
      cairo_line_to(cr, x, highY);
      cairo_move_to(cr, x - 1, lowY);
      cairo_line_to(cr, x + 1, lowY);
      cairo_move_to(cr, x - 1, highY);
      cairo_line_to(cr, x + 1, highY);
      cairo_stroke(cr);
    }
    const double top = drawn(around) ? std::max(around.high, point.*value) : point.*value;
    drawText(cr, x, frame.y(top) - 1.5, 2.2, std::to_string(point.number));
  }
  const double step = tickStep(frame.xHigh - frame.xLow);
  const bool withTime = step < 1;
  // TRANSLATORS: the date axis of the history's plot, its dates as 12-31 or 12-31 17:48.
  const std::string dates = withTime ? translated("date (mois-jour heure)") : translated("date");
  drawAxes(cr, frame, dates.c_str(), unit, withTime ? step : std::max(1.0, std::round(step)),
           [withTime](double day) { return dateOf(day, withTime); });
}

}  // namespace

extern "C" void couteau_draw_history_figure(const HistoryFigure& figure,
                                            DocumentKind kind,
                                            std::string& bytes) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, kLeftMm - 10, 14, 4.2, figure.title, -1);
  drawText(cr, kLeftMm - 10, 19.5, 2.8,
           // xgettext:no-c-format
           // TRANSLATORS: the legend of the history's plot, under its title.
           translatedCount("Barres : l'intervalle à 68 % de chaque test sur {count} tirage de "
                           "ses lectures (bootstrap), celui de la précision d'après le P-V",
                           "Barres : l'intervalle à 68 % de chaque test sur {count} tirages de "
                           "ses lectures (bootstrap), celui de la précision d'après le P-V",
                           figure.resamples),
           -1);
  constexpr double kPanelMm = 44;
  constexpr double kPitchMm = 63;
  drawPanel(cr, figure, 28, kPanelMm, translated("Précision du bulletin (quatre paraboles)"),
            "Lambda/x", &HistoryPoint::precisionRatio, &HistoryPoint::precisionBar, NAN);
  drawPanel(cr, figure, 28 + kPitchMm, kPanelMm,
            translated("RMS du front d'onde à la meilleure mise au point"), "Lambda/x",
            &HistoryPoint::rmsRatio, &HistoryPoint::rmsBar, NAN);
  drawPanel(cr, figure, 28 + 2 * kPitchMm, kPanelMm,
            translated("Correction (pointillé : la parabole, 100 %)"), "%",
            &HistoryPoint::correctionPercent, &HistoryPoint::correctionBar, 100);
  bytes = document.finish();
}

}  // namespace couteau
