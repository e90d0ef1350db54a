#include "history_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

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

bool drawn(const FigureBar& bar) {
  return std::isfinite(bar.low) && std::isfinite(bar.high) && bar.high > bar.low;
}

// The ticks of a Lambda/x axis on its log2 scale: at λ/2, λ/4, λ/8... where the range holds three
// of them, every other one or further where it holds many; else at the round values of the
// figures themselves. A Lambda/x under 1 reads as so many λ.
std::vector<AxisTick> ratioTicks(double low, double high) {
  const auto label = [](double ratio) {
    return ratio >= 1 ? "λ/" + tickLabel(ratio) : tickLabel(1 / ratio) + "λ";
  };
  std::vector<AxisTick> ticks;
  const double octaves = std::max(1.0, std::ceil((high - low) / 8));
  for (double k = std::ceil(low / octaves) * octaves; k <= high; k += octaves) {
    ticks.push_back({k, label(std::exp2(k))});
  }
  if (ticks.size() >= 3) {
    return ticks;
  }
  ticks.clear();
  for (const AxisTick& tick : linearTicks(std::exp2(low), std::exp2(high))) {
    if (tick.at > 0) {
      ticks.push_back({std::log2(tick.at), label(tick.at)});
    }
  }
  return ticks;
}

// The tests of one pixel column of a panel, drawn as one: a lone test as its dot, its bar and its
// number; a crowd as the dot stretched over its figures and one bar over all of theirs, and the
// line through the first, the lowest, the highest and the last of its figures, which is what
// the pixels of the column show of it. Each kind of mark is one path of the panel.
class ColumnMarks {
 public:
  ColumnMarks(const Frame& frame, const HistoryPanel& panel) : frame_(frame), panel_(panel) {}

  // The points in the order of their dates; only those that have the figure.
  void add(const HistoryPoint& point) {
    const double x = frame_.x(point.dayNumber);
    const double y = frame_.y(panel_.scaled(point.*panel_.value));
    const double pixel = std::floor(x * CairoDocument::kPngPixelsPerMm);
    if (columns_.empty() || pixel != pixel_) {
      pixel_ = pixel;
      columns_.push_back({x, y, y, y, y, INFINITY, -INFINITY, 0, point.number, point.number});
    }
    Column& column = columns_.back();
    ++column.count;
    column.last = y;
    column.lastNumber = point.number;
    column.top = std::min(column.top, y);
    column.bottom = std::max(column.bottom, y);
    if (const FigureBar& bar = point.*panel_.bar; drawn(bar)) {
      column.barTop = std::min(column.barTop, frame_.y(panel_.scaled(bar.high)));
      column.barBottom = std::max(column.barBottom, frame_.y(panel_.scaled(bar.low)));
    }
  }

  void draw(cairo_t* cr) const {
    solid(cr, 0.4);
    cairo_new_path(cr);
    for (const Column& column : columns_) {
      for (const double y : {column.first, column.top, column.bottom, column.last}) {
        cairo_line_to(cr, column.x, y);
      }
    }
    cairo_stroke(cr);
    solid(cr, 0.3);
    for (const Column& column : columns_) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, column.x, column.top, kDotMm, std::numbers::pi, 2 * std::numbers::pi);
      cairo_arc(cr, column.x, column.bottom, kDotMm, 0, std::numbers::pi);
      cairo_close_path(cr);
    }
    cairo_fill(cr);
    bool barred = false;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const Column& column = columns_[c];
      if (!column.barred()) {
        continue;
      }
      barred = true;
      cairo_move_to(cr, column.x, column.barBottom);
      cairo_line_to(cr, column.x, column.barTop);
      // A lone test's bar has its ends marked where they touch no neighbour's.
      const bool roomBefore = c == 0 || column.x - columns_[c - 1].x > 2.5 * kCapMm;
      const bool roomAfter =
          c + 1 == columns_.size() || columns_[c + 1].x - column.x > 2.5 * kCapMm;
      if (column.count == 1 && roomBefore && roomAfter) {
        for (const double y : {column.barBottom, column.barTop}) {
          cairo_move_to(cr, column.x - kCapMm, y);
          cairo_line_to(cr, column.x + kCapMm, y);
        }
      }
    }
    if (barred) {
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // A number is written where it does not run into the one before.
    double numbersEnd = -INFINITY;
    cairo_set_font_size(cr, kNumberMm);
    for (const Column& column : columns_) {
      // A crowd's numbers run from its first test's to its last's.
      const std::string text = column.count == 1 ? std::to_string(column.number)
                                                 : std::to_string(column.number) + "–" +
                                                       std::to_string(column.lastNumber);
      cairo_text_extents_t extents{};
      cairo_text_extents(cr, text.c_str(), &extents);
      if (column.x - extents.x_advance / 2 > numbersEnd) {
        drawText(cr, column.x,
                 (column.barred() ? std::min(column.barTop, column.top) : column.top) - 1.5,
                 kNumberMm, text);
        numbersEnd = column.x + extents.x_advance / 2 + 0.5;
      }
    }
  }

 private:
  static constexpr double kDotMm = 0.9;
  static constexpr double kNumberMm = 2.2;
  static constexpr double kCapMm = 1;
  // In mm on the page, y downwards.
  struct Column {
    double x;
    double first;
    double last;
    double top;
    double bottom;
    double barTop;
    double barBottom;
    std::size_t count;
    int number;      // of its first test
    int lastNumber;  // of its last
    bool barred() const { return barTop < barBottom; }
  };

  const Frame& frame_;
  const HistoryPanel& panel_;
  double pixel_ = 0;
  std::vector<Column> columns_;
};

void drawPanel(cairo_t* cr,
               const HistoryFigure& figure,
               const HistoryPanel& panel,
               double top,
               double height) {
  const auto& points = figure.points;
  double xLow = points.front().dayNumber;
  double xHigh = points.back().dayNumber;
  if (!(xHigh > xLow)) {
    xLow -= 1;
    xHigh += 1;
  }
  const double xMargin = (xHigh - xLow) / 20;
  const Frame frame{kLeftMm,
                    top,
                    kPageWidthMm - kLeftMm - kRightMm,
                    height,
                    xLow - xMargin,
                    xHigh + xMargin,
                    panel.low,
                    panel.high};
  drawText(cr, kLeftMm, top - 5, 3.4, panel.title, -1);
  if (!std::isnan(panel.level)) {
    dotted(cr);
    drawLevel(cr, frame, panel.scaled(panel.level));
  }
  ColumnMarks marks(frame, panel);
  for (const HistoryPoint& point : points) {
    if (std::isfinite(point.*panel.value)) {
      marks.add(point);
    }
  }
  marks.draw(cr);
  const double step = tickStep(frame.xHigh - frame.xLow);
  const bool withTime = step < 1;
  // TRANSLATORS: the date axis of the history's plot, its dates as 12-31 or 12-31 17:48.
  const std::string dates = withTime ? translated("date (mois-jour heure)") : translated("date");
  drawAxes(
      cr, frame, dates.c_str(), panel.unit.c_str(),
      withTime ? step : std::max(1.0, std::round(step)),
      [withTime](double day) { return dateOf(day, withTime); },
      panel.logarithmic ? ratioTicks(panel.low, panel.high) : std::vector<AxisTick>{});
}

}  // namespace

extern "C" void couteau_draw_history_figure(const HistoryFigure& figure,
                                            DocumentKind kind,
                                            std::string& bytes) {
  CairoDocument document(kind, kPageWidthMm, kPageHeightMm, figure.title);
  cairo_t* cr = document.context();
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, kLeftMm - 10, 14, 4.2, figure.title, -1);
  drawText(cr, kLeftMm - 10, 19.5, 2.8, figure.legend, -1);
  // The panels share the height under the legend, each titled above its frame and its dates
  // labelled below it.
  constexpr double kTopMm = 28;
  constexpr double kRoomMm = 189;
  constexpr double kBesideMm = 19;
  const double pitch =
      kRoomMm / static_cast<double>(std::max<std::size_t>(figure.panels.size(), 1));
  double top = kTopMm;
  for (const HistoryPanel& panel : figure.panels) {
    drawPanel(cr, figure, panel, top, pitch - kBesideMm);
    top += pitch;
  }
  bytes = document.finish();
}

}  // namespace couteau
