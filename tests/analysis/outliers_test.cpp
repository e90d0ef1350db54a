#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis.h"
#include "measurement.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

using testing::readingOf;
using testing::Surface;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

Measurement workedExample(std::vector<std::vector<double>> readings) {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 36, 66, 83, 100};
  test.readingsMm = std::move(readings);
  return test;
}

const std::vector<double> kMd1{10.15, 11.30, 12.75, 14.19};
const std::vector<double> kMd2{10.17, 11.32, 12.77, 14.21};

// Zone 3's readings over the series, the others as in series 1 and 2 by turns.
Measurement withZone3(const std::vector<double>& zone3) {
  std::vector<std::vector<double>> readings;
  for (std::size_t s = 0; s < zone3.size(); ++s) {
    readings.push_back(s % 2 == 0 ? kMd1 : kMd2);
    readings.back()[2] = zone3[s];
  }
  return workedExample(readings);
}

// A gauge of 0.01 mm. Three readings or more: further than 3.5 times 1.4826 MAD from the
// median, never less than 3.5 steps of the gauge.
TEST(Outliers, FarFromTheZonesMedian) {
  const struct {
    std::vector<double> zone3;
    int series;  // flagged, or -1
    double limitMm;
  } cases[] = {
      // MAD 0.01: limit 3.5 × 0.014826.
      {{12.75, 12.76, 13.76}, 2, 0.051891},
      {{12.75, 12.76, 12.74}, -1, 0.051891},
      // MAD 0: the gauge's step, 0.035 mm.
      {{12.75, 12.75, 12.77}, -1, 0.035},
      {{12.75, 12.75, 12.75, 12.75, 12.79}, 4, 0.035},
      {{12.75, 12.75, 12.75, 12.75, 12.76}, -1, 0.035},
      // A whole turn of the micrometer among many.
      {{12.75, 12.76, 12.74, 11.75, 12.75, 12.77}, 3, 3.5 * 1.4826 * 0.01},
  };
  for (const auto& c : cases) {
    const std::vector<Outlier> outliers = findOutliers(withZone3(c.zone3));
    SCOPED_TRACE(::testing::PrintToString(c.zone3));
    if (c.series < 0) {
      EXPECT_TRUE(outliers.empty());
      continue;
    }
    ASSERT_EQ(outliers.size(), 1u);
    const Outlier& outlier = outliers.front();
    EXPECT_EQ(outlier.zone, 2);
    EXPECT_EQ(outlier.series, c.series);
    EXPECT_EQ(outlier.rule, OutlierRule::Spread);
    EXPECT_EQ(outlier.readingMm, c.zone3[static_cast<std::size_t>(c.series)]);
    EXPECT_NEAR(outlier.limitMm, c.limitMm, 1e-6);
    EXPECT_FALSE(outlier.dropped);
  }
}

// Two series: a zone whose two readings differ by more than four times the median difference
// of the others, the one of the two that the conic through the other zones does not expect.
TEST(Outliers, TwoSeriesThatDisagree) {
  EXPECT_TRUE(findOutliers(workedExample({kMd1, kMd2})).empty());
  for (const Gauge gauge : {Gauge::Outward, Gauge::Inward}) {
    for (const int series : {0, 1}) {
      SCOPED_TRACE(std::to_string(series) + (gauge == Gauge::Inward ? " inward" : " outward"));
      std::vector<std::vector<double>> readings{kMd1, kMd2};
      // A turn of the micrometer too far, either way.
      readings[static_cast<std::size_t>(series)][2] += series == 0 ? -1 : 1;
      Measurement test = workedExample(readings);
      if (gauge == Gauge::Inward) {
        test.gauge = gauge;
        for (std::vector<double>& row : test.readingsMm) {
          for (double& reading : row) {
            reading = 30 - reading;
          }
        }
      }
      const std::vector<Outlier> outliers = findOutliers(test);
      ASSERT_EQ(outliers.size(), 1u);
      EXPECT_EQ(outliers[0].zone, 2);
      EXPECT_EQ(outliers[0].series, series);
      EXPECT_EQ(outliers[0].rule, OutlierRule::Pair);
      EXPECT_NEAR(outliers[0].deviationMm, 1.02, 1e-9);
      // Four times the others' 0.02 mm.
      EXPECT_NEAR(outliers[0].limitMm, 0.08, 1e-12);
    }
  }
  // Series that agree to the gauge's step but in one zone: its difference against 4 steps.
  const std::vector<double> nearly{10.15, 11.30, 12.76, 14.19};
  EXPECT_TRUE(findOutliers(workedExample({kMd1, nearly})).empty());
  const std::vector<double> slipped{10.15, 11.30, 12.80, 14.19};
  ASSERT_EQ(findOutliers(workedExample({kMd1, slipped})).size(), 1u);
  EXPECT_NEAR(findOutliers(workedExample({kMd1, slipped}))[0].limitMm, 0.04, 1e-12);
  // Of two zones read twice, each has only one other to be judged by: no rule; of three, two.
  Measurement two = workedExample({{10.15, 11.30}, {10.17, 12.32}});
  two.zonesMm = {0, 36, 66};
  EXPECT_TRUE(findOutliers(two).empty());
  Measurement three = workedExample({{10.15, 11.30, 13.75}, {10.17, 11.32, 12.77}});
  three.zonesMm = {0, 36, 66, 83};
  ASSERT_EQ(findOutliers(three).size(), 1u);
  EXPECT_EQ(findOutliers(three)[0].zone, 2);
  EXPECT_EQ(findOutliers(three)[0].series, 0);
}

// The step the readings are whole multiples of, in the test's own unit.
TEST(Outliers, GaugeStep) {
  const struct {
    std::vector<double> readings;
    LengthUnit unit;
    double stepMm;
  } cases[] = {
      {{10.15, 11.3, 12.75}, LengthUnit::Millimetre, 0.01},
      {{10.153, 11.3}, LengthUnit::Millimetre, 0.001},
      {{5, 6, kNan}, LengthUnit::Millimetre, 0.01},
      {{0.253 * 25.4, 0.272 * 25.4}, LengthUnit::Inch, 0.0254},
      {{0.2531 * 25.4}, LengthUnit::Inch, 0.00254},
      {{3.14159265358979}, LengthUnit::Millimetre, 0},
  };
  for (const auto& c : cases) {
    Measurement test = workedExample({c.readings});
    test.unit = c.unit;
    EXPECT_NEAR(gaugeStepMm(test), c.stepMm, 1e-12) << ::testing::PrintToString(c.readings);
  }
}

// Readings traced from a perfect paraboloid, one of them a turn of the micrometer too far: the
// figures carry it, unless it is dropped, when the paraboloid comes back.
TEST(Outliers, DroppedOutOfTheFigures) {
  const Surface paraboloid{1500, -1};
  const std::vector<double> edges{0, 39, 71.5, 92.5, 110, 125};
  std::vector<double> readings;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    readings.push_back(5 + readingOf(paraboloid, (edges[i] + edges[i - 1]) / 2, Source::Fixed));
  }
  Measurement test = workedExample({readings, readings, readings, readings});
  test.diameterMm = 250;
  test.radiusMm = 1500;
  test.zonesMm = edges;
  test.readingsMm[2][3] += 1;
  AnalysisOptions drop;
  drop.dropOutliers = true;
  const Analysis kept = analyse(std::span(&test, 1), {});
  const Analysis dropped = analyse(std::span(&test, 1), drop);
  ASSERT_EQ(kept.outliers.size(), 1u);
  EXPECT_FALSE(kept.outliers[0].dropped);
  EXPECT_GT(kept.disc.rmsNm, 10);
  ASSERT_EQ(dropped.outliers.size(), 1u);
  EXPECT_TRUE(dropped.outliers[0].dropped);
  EXPECT_EQ(dropped.outliers[0].series, 2);
  EXPECT_EQ(dropped.zones[3].readings, 3u);
  EXPECT_TRUE(std::isnan(dropped.test.readingsMm[2][3]));
  EXPECT_NEAR(dropped.disc.rmsNm, 0, 1e-6);
  EXPECT_NEAR(dropped.conic.conic, -1, 1e-9);
  // What is left is the paraboloid's own readings: no scatter, intervals of no width.
  const BootstrapIntervals intervals = bootstrapIntervals(dropped, drop);
  EXPECT_FALSE(intervals.scatter);

  // A zone every reading of which is flagged keeps them.
  Measurement pair = workedExample({kMd1, kMd2});
  std::vector<Outlier> both{{2, 0, 12.75, 1, 0.08, OutlierRule::Pair, false},
                            {2, 1, 12.77, 1, 0.08, OutlierRule::Pair, false}};
  dropOutliers(both, pair);
  EXPECT_FALSE(both[0].dropped);
  EXPECT_FALSE(both[1].dropped);
  EXPECT_EQ(pair.readingsMm[0][2], 12.75);
}

// A 0, often an Enter typed after "o" at the validation, and readings that do not grow where
// the target says they must, in the sense of the gauge.
TEST(ReadingWarnings, ZerosAndReadingsThatDoNotGrow) {
  EXPECT_TRUE(readingWarnings(workedExample({kMd1, kMd2})).empty());

  std::vector<std::vector<double>> typed{kMd1, kMd2};
  typed[1][1] = 0;
  typed[0][2] = 11.25;
  const std::vector<ReadingWarning> warnings = readingWarnings(workedExample(typed));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].kind, WarningKind::NotGrowing);
  EXPECT_EQ(warnings[0].series, 0);
  EXPECT_EQ(warnings[0].zone, 2);
  EXPECT_EQ(warnings[0].previousZone, 1);
  EXPECT_EQ(warnings[0].readingMm, 11.25);
  EXPECT_EQ(warnings[0].previousMm, 11.30);
  // The 0 is told, and zone 3 of that series is compared with zone 1.
  EXPECT_EQ(warnings[1].kind, WarningKind::Zero);
  EXPECT_EQ(warnings[1].series, 1);
  EXPECT_EQ(warnings[1].zone, 1);

  // A zone not read is passed over.
  const std::vector<ReadingWarning> skipped =
      readingWarnings(workedExample({{10.15, kNan, 11.20, 14.19}}));
  ASSERT_EQ(skipped.size(), 0u);
  const std::vector<ReadingWarning> fell =
      readingWarnings(workedExample({{10.15, kNan, 10.10, 14.19}}));
  ASSERT_EQ(fell.size(), 1u);
  EXPECT_EQ(fell[0].previousZone, 0);

  // An inward gauge reads less outwards.
  Measurement inward = workedExample({{20, 19, 18, 18}});
  inward.gauge = Gauge::Inward;
  const std::vector<ReadingWarning> level = readingWarnings(inward);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(level[0].zone, 3);

  // A sphere aimed at reads the same everywhere; against a paraboloid it does not grow.
  Measurement sphere = workedExample({{7.5, 7.5, 7.5, 7.5}});
  EXPECT_EQ(readingWarnings(sphere).size(), 3u);
  sphere.targetConic = 0;
  EXPECT_TRUE(readingWarnings(sphere).empty());
}

}  // namespace
}  // namespace couteau
