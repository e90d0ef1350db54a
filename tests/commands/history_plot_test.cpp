#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "history_plot.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

JournalTest workedExampleTest(int number, const std::string& date) {
  JournalTest test;
  test.number = number;
  test.date = date;
  const Measurement measured = measurementOfScreens(testing::workedExampleRecord());
  test.record = analyse(std::span(&measured, 1), {}).bulletin->reduced;
  return test;
}

// The worked example's correction is 100.05 % with the conic's standard error 0.00395 (worked
// out apart by Gauss-Newton): a bar of ±0.395 %; the analysis gives no interval of the RMS or
// of the precision yet, so those have none.
TEST(HistoryPlot, ThePointsBars) {
  const std::optional<HistoryPoint> point =
      historyPoint(workedExampleTest(3, "2026-12-31T15:13:00+01:00"));
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->number, 3);
  EXPECT_NEAR(point->dayNumber, 20818 + (15 * 60 + 13) / 1440.0, 1e-9);
  EXPECT_NEAR(point->precisionRatio, 110.6, 0.05);
  EXPECT_NEAR(point->correctionPercent, 100.053605, 1e-5);
  EXPECT_NEAR(point->correctionBar.low, 100.053605 - 0.395053, 1e-5);
  EXPECT_NEAR(point->correctionBar.high, 100.053605 + 0.395053, 1e-5);
  EXPECT_TRUE(std::isnan(point->rmsBar.low) && std::isnan(point->rmsBar.high));
  EXPECT_TRUE(std::isnan(point->precisionBar.low));
  EXPECT_FALSE(historyPoint(workedExampleTest(4, "yesterday")).has_value());
}

// Each panel draws a bar for every point that has one, and only for those: each bar is one
// stroke of the drawing, one path of its SVG. The bars stand inside the range of the points'
// figures, which so draws the same ticks.
TEST(HistoryPlot, BarsOnEveryPanel) {
  const auto paths = [](const std::vector<HistoryPoint>& points) {
    const std::string svg = drawHistoryFigure(historyFigure(200, 2000, points), DocumentKind::Svg);
    std::size_t count = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1)) {
      ++count;
    }
    return count;
  };
  std::vector<HistoryPoint> points;
  points.reserve(3);
  for (int i = 0; i < 3; ++i) {
    points.push_back(
        {i + 1, 20800.0 + i, 100.0 + 50 * i, {}, 300.0 + 50 * i, {}, 90.0 + 50 * i, {}});
  }
  const std::size_t bare = paths(points);
  const std::pair<double HistoryPoint::*, FigureBar HistoryPoint::*> panels[] = {
      {&HistoryPoint::precisionRatio, &HistoryPoint::precisionBar},
      {&HistoryPoint::rmsRatio, &HistoryPoint::rmsBar},
      {&HistoryPoint::correctionPercent, &HistoryPoint::correctionBar}};
  for (const auto& [value, bar] : panels) {
    std::vector<HistoryPoint> barred = points;
    barred[1].*bar = {barred[1].*value - 10, barred[1].*value + 20};
    // A bar of no width, or of a bound not worked out, is not drawn.
    barred[0].*bar = {barred[0].*value, barred[0].*value};
    barred[2].*bar = {NAN, barred[2].*value};
    EXPECT_EQ(paths(barred), bare + 1) << barred[1].*value;
  }
}

}  // namespace
}  // namespace couteau
