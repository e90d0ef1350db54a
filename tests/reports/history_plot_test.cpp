#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis.h"
#include "analysis_report.h"
#include "history_plot.h"
#include "measured.h"
#include "traced_mirror.h"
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

// The worked example's two series give it bars, each about its own point.
TEST(HistoryPlot, ThePointsBars) {
  const std::optional<HistoryPoint> point =
      historyPoint(workedExampleTest(3, "2026-12-31T15:13:00+01:00"));
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->number, 3);
  EXPECT_NEAR(point->dayNumber, 20818 + (15 * 60 + 13) / 1440.0, 1e-9);
  EXPECT_NEAR(point->precisionRatio, 110.6, 0.05);
  EXPECT_NEAR(point->correctionPercent, 100.053605, 1e-5);
  for (const auto& [value, bar] : {std::pair{point->precisionRatio, point->precisionBar},
                                   {point->rmsRatio, point->rmsBar},
                                   {point->correctionPercent, point->correctionBar}}) {
    EXPECT_LT(bar.low, bar.high) << value;
  }
  EXPECT_FALSE(historyPoint(workedExampleTest(4, "yesterday")).has_value());
}

// A mirror of 200 mm at f/5 corrected to 80 % of the paraboloid (K = -0.8) traced exactly, read
// through four contiguous zones by series that each add the reading noise given, zone by zone:
// deviations of the amplitude's size, the same pattern whatever the amplitude, whose four
// series have a mean of zero, so that each zone's mean is then the traced reading.
JournalTest tracedTest(double noiseMm, std::size_t seriesCount) {
  const testing::Surface undercorrected{2000, -0.8};
  const std::vector<double> edges{0, 36, 66, 83, 100};
  constexpr double kPattern[4][4] = {
      {1, -1, 0.5, -0.5}, {-0.5, 1, -1, 0.5}, {0.5, -0.5, 1, -1}, {-1, 0.5, -0.5, 1}};
  std::vector<std::vector<double>> readings(seriesCount);
  for (std::size_t s = 0; s < seriesCount; ++s) {
    for (std::size_t z = 0; z < 4; ++z) {
      const double h = (edges[z] + edges[z + 1]) / 2;
      readings[s].push_back(10 + testing::readingOf(undercorrected, h, Source::Fixed) +
                            noiseMm * kPattern[s][z]);
    }
  }
  JournalTest test;
  test.number = 1;
  test.date = "2026-12-31T15:13:00+01:00";
  test.measured = testing::measured(200, 2000, ZoneForm::Edges, edges, std::move(readings));
  return test;
}

using PointBar = std::pair<double HistoryPoint::*, FigureBar HistoryPoint::*>;
const PointBar kPanels[] = {{&HistoryPoint::precisionRatio, &HistoryPoint::precisionBar},
                            {&HistoryPoint::rmsRatio, &HistoryPoint::rmsBar},
                            {&HistoryPoint::correctionPercent, &HistoryPoint::correctionBar}};

// Readings three times as noisy spread every figure's resamples wider; each bar holds its
// point. The precision is a test file's of the screens' shape, its bulletin's.
TEST(HistoryPlot, NoisierReadingsWiderBars) {
  const HistoryPoint quiet = *historyPoint(tracedTest(0.01, 4));
  const HistoryPoint noisy = *historyPoint(tracedTest(0.03, 4));
  EXPECT_NEAR(quiet.correctionPercent, 80, 0.01);
  for (const auto& [value, bar] : kPanels) {
    for (const HistoryPoint& point : {quiet, noisy}) {
      ASSERT_TRUE(std::isfinite(point.*value));
      EXPECT_LE((point.*bar).low, point.*value);
      EXPECT_GE((point.*bar).high, point.*value);
    }
    EXPECT_GT((quiet.*bar).high - (quiet.*bar).low, 0);
    EXPECT_GT((noisy.*bar).high - (noisy.*bar).low, 1.5 * ((quiet.*bar).high - (quiet.*bar).low))
        << quiet.*value;
  }
}

// Series that read alike resample to the test itself: bars of no width, at the point. A single
// series has nothing to resample: no bar.
TEST(HistoryPlot, BarsOfSeriesAlikeOrAlone) {
  const HistoryPoint alike = *historyPoint(tracedTest(0, 3));
  const HistoryPoint alone = *historyPoint(tracedTest(0.02, 1));
  for (const auto& [value, bar] : kPanels) {
    EXPECT_EQ((alike.*bar).low, (alike.*bar).high);
    EXPECT_DOUBLE_EQ((alike.*bar).low, alike.*value);
    ASSERT_TRUE(std::isfinite(alone.*value));
    EXPECT_TRUE(std::isnan((alone.*bar).low) && std::isnan((alone.*bar).high));
  }
}

// Four series of 0.01 mm of noise, one reading a turn of a 1 mm micrometer too far: kept, it
// moves the figures off the traced mirror's; left out, the point is the traced mirror's again,
// but for what the noise of the readings kept moves it. The zone's median passes over it in the
// wavefront, whose RMS is then near the clean test's; the conic is fitted through every reading.
TEST(HistoryPlot, ReadingsTakenAsTheOptionsSay) {
  JournalTest blundered = tracedTest(0.01, 4);
  blundered.measured->readingsMm[3][2] += 1;
  const HistoryPoint clean = *historyPoint(tracedTest(0.01, 4));
  const HistoryPoint kept = *historyPoint(blundered);
  AnalysisOptions dropped;
  dropped.dropOutliers = true;
  AnalysisOptions median;
  median.median = true;
  const HistoryPoint left = *historyPoint(blundered, dropped);
  const HistoryPoint passed = *historyPoint(blundered, median);
  EXPECT_GT(std::abs(kept.rmsRatio - clean.rmsRatio), 0.5);
  EXPECT_NEAR(left.rmsRatio, clean.rmsRatio, 0.05);
  EXPECT_NEAR(passed.rmsRatio, clean.rmsRatio, 0.05);
  EXPECT_GT(std::abs(kept.correctionPercent - 80), 1);
  EXPECT_NEAR(left.correctionPercent, 80, 0.05);
}

// The bars are the 68 % intervals `analyse --json` gives of the same test: the RMS's in nm
// turned into Lambda/x, the correction's as they are, and the precision's of the bulletin's
// largest deviation moved as far as the P-V's ends are from the P-V.
TEST(HistoryPlot, BarsAreTheAnalysesIntervals) {
  const JournalTest test = tracedTest(0.02, 3);
  const HistoryPoint point = *historyPoint(test);
  const Measurement& measured = *test.measured;
  const Analysis analysis = analyse(std::span(&measured, 1), {});
  const nlohmann::json json =
      analysisJson(analysis, bootstrapIntervals(analysis, {}), {}, std::span(&measured, 1), {});
  const nlohmann::json& rms = json["wavefront"]["rmsNmInterval68"];
  EXPECT_DOUBLE_EQ(point.rmsBar.low, 560 / rms[1].get<double>());
  EXPECT_DOUBLE_EQ(point.rmsBar.high, 560 / rms[0].get<double>());
  const nlohmann::json& correction = json["correction"]["percentInterval68"];
  EXPECT_DOUBLE_EQ(point.correctionBar.low, correction[0].get<double>());
  EXPECT_DOUBLE_EQ(point.correctionBar.high, correction[1].get<double>());
  const double deviationNm = json["bulletin"]["largestDeviationNm"].get<double>();
  const double peakToValleyNm = json["wavefront"]["peakToValleyNmAsRead"].get<double>();
  const nlohmann::json& peakToValley = json["wavefront"]["peakToValleyNmInterval68"];
  const auto ratioOf = [&](double endNm) { return 560 / (deviationNm + endNm - peakToValleyNm); };
  // The bulletin's deviation and precision are floats.
  EXPECT_NEAR(point.precisionBar.low / ratioOf(peakToValley[1].get<double>()), 1, 1e-6);
  EXPECT_NEAR(point.precisionBar.high / ratioOf(peakToValley[0].get<double>()), 1, 1e-6);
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

// The dots of the points: the shapes of the SVG's filled paths, drawn in the page's own
// coordinates, a panel's dots one path; each dot's first point is its left side. A move that
// draws nothing after it (cairo's after the path's last close) is no dot.
std::vector<std::pair<double, double>> dotsOf(const std::string& svg) {
  std::vector<std::pair<double, double>> dots;
  const std::string filled = "fill:rgb(0%,0%,0%);fill-opacity:1;\" d=\"";
  for (std::size_t at = svg.find(filled, svg.find("</defs>")); at != std::string::npos;
       at = svg.find(filled, at + 1)) {
    const std::size_t end = svg.find('"', at + filled.size());
    for (std::size_t move = svg.find('M', at + filled.size()); move < end;
         move = svg.find('M', move + 1)) {
      double x = 0;
      double y = 0;
      int read = 0;
      if (std::sscanf(svg.c_str() + move + 1, "%lf %lf %n", &x, &y, &read) == 2 &&
          svg[move + 1 + static_cast<std::size_t>(read)] == 'C') {
        dots.emplace_back(x, y);
      }
    }
  }
  return dots;
}

// A resampled figure may spread away from the test's own: a bar that misses its point still
// leaves the point on its panel, on the page.
TEST(HistoryPlot, BarBesideItsPoint) {
  std::vector<HistoryPoint> points;
  points.reserve(3);
  for (int i = 0; i < 3; ++i) {
    points.push_back({i + 1, 20800.0 + i, 100.0 + 10 * i, {}, 300.0, {}, 99.0, {}});
  }
  points[2].precisionRatio = 1000;
  points[2].precisionBar = {100, 120};
  const std::string svg = drawHistoryFigure(historyFigure(200, 2000, points), DocumentKind::Svg);
  const std::vector<std::pair<double, double>> dots = dotsOf(svg);
  ASSERT_EQ(dots.size(), 9u);
  const double pageHeightPt = 210 / 25.4 * 72;
  for (const auto& [x, y] : dots) {
    EXPECT_GT(y, 0) << x;
    EXPECT_LT(y, pageHeightPt) << x;
  }
}

// Tests of the same date apart by a day, their figures as given: a precision, an RMS and a
// correction, NaN where the test has none.
std::vector<HistoryPoint> pointsOf(const std::vector<std::array<double, 3>>& figures) {
  std::vector<HistoryPoint> points;
  for (const auto& [precision, rms, correction] : figures) {
    const int number = static_cast<int>(points.size()) + 1;
    points.push_back({number, 20800.0 + number, precision, {}, rms, {}, correction, {}});
  }
  return points;
}

// Tests added from test files not of the screens' shape have no bulletin: the plot has no
// panel of its precision, and its RMS and correction take the page. A pin test of seven zones
// of a 250 mm f/4.5 paraboloid, read three times.
TEST(HistoryPlot, NoPanelWithoutItsFigures) {
  const std::vector<double> radii{30, 55, 72.5, 87, 99.5, 110.5, 120};
  std::vector<std::vector<double>> readings(3);
  for (std::size_t s = 0; s < readings.size(); ++s) {
    for (const double h : radii) {
      readings[s].push_back(10 + testing::readingOf({2250, -1}, h, Source::Fixed) +
                            0.01 * static_cast<double>(s));
    }
  }
  JournalTest pins;
  pins.number = 1;
  pins.date = "2026-12-31T15:13:00+01:00";
  pins.measured = testing::measured(250, 2250, ZoneForm::Radii, radii, std::move(readings));
  const HistoryPoint point = *historyPoint(pins);
  ASSERT_TRUE(std::isnan(point.precisionRatio));
  const HistoryFigure files = historyFigure(200, 2000, {point, point});
  ASSERT_EQ(files.panels.size(), 2u);
  EXPECT_EQ(files.panels[0].value, &HistoryPoint::rmsRatio);
  EXPECT_EQ(files.panels[1].value, &HistoryPoint::correctionPercent);
  EXPECT_EQ(historyFigure(200, 2000, pointsOf({{40, 30, 95}})).panels.size(), 3u);
  EXPECT_TRUE(historyFigure(200, 2000, pointsOf({{NAN, NAN, NAN}})).panels.empty());
  // A plot of no figure at all is its title alone, drawn.
  EXPECT_FALSE(
      drawHistoryFigure(historyFigure(200, 2000, pointsOf({{NAN, NAN, NAN}})), DocumentKind::Svg)
          .empty());
}

// A Lambda/x goes on a logarithmic axis: λ/8 stands as far above λ/4 as λ/16 above it, in the
// figure and on the page.
TEST(HistoryPlot, LambdaRatiosOnALogarithmicAxis) {
  const HistoryFigure figure =
      historyFigure(200, 2000, pointsOf({{4, 4, 90}, {8, 8, 100}, {16, 16, 110}}));
  ASSERT_EQ(figure.panels.size(), 3u);
  for (const HistoryPanel& panel : {figure.panels[0], figure.panels[1]}) {
    EXPECT_TRUE(panel.logarithmic);
    EXPECT_NEAR(panel.heightOf(8) - panel.heightOf(4), panel.heightOf(16) - panel.heightOf(8),
                1e-12);
    EXPECT_GT(panel.heightOf(8), panel.heightOf(4));
  }
  EXPECT_FALSE(figure.panels[2].logarithmic);
  const std::vector<std::pair<double, double>> dots =
      dotsOf(drawHistoryFigure(figure, DocumentKind::Svg));
  ASSERT_EQ(dots.size(), 9u);
  for (std::size_t panel = 0; panel < 3; ++panel) {
    const double step = dots[3 * panel].second - dots[3 * panel + 1].second;
    const double next = dots[3 * panel + 1].second - dots[3 * panel + 2].second;
    // The correction's own steps are even on its linear axis too.
    // The SVG's coordinates are to 1/256 of a point.
    EXPECT_NEAR(step, next, 0.01) << panel;
  }
}

// One test far off the others, a hundred times better or worse: the others still spread over a
// fair part of the height, where a linear axis would press them into a few hundredths of it.
TEST(HistoryPlot, OneTestFarOffKeepsTheOthersSpread) {
  for (const double farOff : {0.3, 3000.0}) {
    const HistoryFigure figure = historyFigure(
        200, 2000, pointsOf({{20, 20, 100}, {25, 25, 100}, {30, 30, 100}, {farOff, farOff, 100}}));
    for (const HistoryPanel& panel : {figure.panels[0], figure.panels[1]}) {
      EXPECT_GT(panel.heightOf(30) - panel.heightOf(20), 0.05) << farOff;
      EXPECT_GE(panel.heightOf(std::min(farOff, 20.0)), 0) << farOff;
      EXPECT_LE(panel.heightOf(std::max(farOff, 30.0)), 1) << farOff;
    }
  }
}

}  // namespace
}  // namespace couteau
