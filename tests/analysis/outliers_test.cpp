#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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

// Zone 3's readings over the series, the others as in series 1 and 2 by turns, or as in series 1
// alone.
Measurement withZone3(const std::vector<double>& zone3, bool othersAlike = false) {
  std::vector<std::vector<double>> readings;
  for (std::size_t s = 0; s < zone3.size(); ++s) {
    readings.push_back(s % 2 == 0 || othersAlike ? kMd1 : kMd2);
    readings.back()[2] = zone3[s];
  }
  return workedExample(readings);
}

// A gauge of 0.01 mm. Three readings or more: further than 5 times the scale of the other zones
// from the zone's median, never less than 5 steps of the gauge. The scale is the pooled standard
// deviation of the other zones' readings about their means.
TEST(Outliers, FarFromTheZonesMedian) {
  const struct {
    std::vector<double> zone3;
    bool othersAlike;
    int series;  // flagged, or -1
    double limitMm;
  } cases[] = {
      // Each other zone read by turns 0.02 mm apart, 2 readings to 1 (or 2 to 2): its squares
      // add to 2/3 (or 1) × 0.02² over 2 (or 3) degrees of freedom, a scale of 0.02 / √3.
      {{12.75, 12.76, 13.76}, false, 2, 5 * 0.02 / std::sqrt(3)},
      {{12.75, 12.76, 12.74}, false, -1, 5 * 0.02 / std::sqrt(3)},
      {{12.75, 12.75, 12.77}, false, -1, 5 * 0.02 / std::sqrt(3)},
      // Four readings that agree but one: their own scale is of 0.0005 mm, the others' is not.
      {{12.750, 12.750, 12.751, 12.760}, false, -1, 5 * 0.02 / std::sqrt(3)},
      // Other zones that read alike: the gauge's step, 0.05 mm.
      {{12.75, 12.75, 12.75, 12.75, 12.81}, true, 4, 0.05},
      {{12.75, 12.75, 12.75, 12.75, 12.79}, true, -1, 0.05},
      // A whole turn of the micrometer among many: six readings 0.01 mm from their zone's mean
      // over 5 degrees of freedom.
      {{12.75, 12.76, 12.74, 11.75, 12.75, 12.77}, false, 3, 5 * 0.01 * std::sqrt(6.0 / 5)},
  };
  for (const auto& c : cases) {
    const std::vector<Outlier> outliers = findOutliers(withZone3(c.zone3, c.othersAlike));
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
      // The others' differences of 0.02 mm: a scale of 0.02 / √2, a difference's √2 times
      // that, times 5.
      EXPECT_NEAR(outliers[0].limitMm, 5 * 0.02, 1e-12);
    }
  }
  // Series that agree to the gauge's step but in one zone: its difference against 5 × √2 steps.
  const std::vector<double> nearly{10.15, 11.30, 12.76, 14.19};
  EXPECT_TRUE(findOutliers(workedExample({kMd1, nearly})).empty());
  const std::vector<double> slipped{10.15, 11.30, 12.83, 14.19};
  ASSERT_EQ(findOutliers(workedExample({kMd1, slipped})).size(), 1u);
  EXPECT_NEAR(findOutliers(workedExample({kMd1, slipped}))[0].limitMm, 5 * 0.01 * std::sqrt(2),
              1e-12);
  // Of two zones read twice, the median of two differences is carried by either: no rule; of
  // three, a blunder is one of them.
  Measurement two = workedExample({{10.15, 11.30}, {10.17, 12.32}});
  two.zonesMm = {0, 36, 66};
  EXPECT_TRUE(findOutliers(two).empty());
  Measurement three = workedExample({{10.15, 11.30, 13.75}, {10.17, 11.32, 12.77}});
  three.zonesMm = {0, 36, 66, 83};
  ASSERT_EQ(findOutliers(three).size(), 1u);
  EXPECT_EQ(findOutliers(three)[0].zone, 2);
  EXPECT_EQ(findOutliers(three)[0].series, 0);
}

// Ten synthetic tests of a 200 mm f/4 paraboloid read in 10 zones, each reading off by a normal
// error of 5 µm and kept to the micron, one of them (its zone and series drawn too) 0.3 mm off.
// Each zone's own three or four readings give too wild a scale: it flagged some 25 good readings
// beside the ten bad ones. Against the pooled scale, the bad reading is found in every test and
// at most one good one in all, of 2, 3 or 4 series alike; of two series, the bad reading is the
// one the conic of the other zones tells. The draws come from fixed seeds: the same every run.
TEST(Outliers, OneBlunderAmongScatteredReadings) {
  constexpr int kTests = 10;
  constexpr int kZones = 10;
  const Surface paraboloid{1600, -1};
  std::vector<double> edges;
  for (int k = 0; k <= kZones; ++k) {
    edges.push_back(100 * std::sqrt(static_cast<double>(k) / kZones));
  }
  for (const int seriesCount : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(seriesCount) + " series");
    int found = 0;
    int good = 0;
    for (int t = 0; t < kTests; ++t) {
      std::mt19937_64 draws(static_cast<std::uint64_t>(100 * seriesCount + t));
      std::normal_distribution<double> error(0, 0.005);
      Measurement test =
          workedExample(std::vector<std::vector<double>>(static_cast<std::size_t>(seriesCount)));
      test.radiusMm = 1600;
      test.zonesMm = edges;
      for (std::vector<double>& series : test.readingsMm) {
        for (int z = 0; z < kZones; ++z) {
          const double reading =
              6 + readingOf(paraboloid, test.zoneRadiusMm(z), Source::Fixed) + error(draws);
          series.push_back(std::round(reading * 1000) / 1000);
        }
      }
      const int zone = static_cast<int>(draws() % kZones);
      const int series = static_cast<int>(draws() % static_cast<std::uint64_t>(seriesCount));
      test.readingsMm[static_cast<std::size_t>(series)][static_cast<std::size_t>(zone)] += 0.3;
      for (const Outlier& outlier : findOutliers(test)) {
        if (outlier.zone == zone && outlier.series == series) {
          ++found;
        } else {
          ++good;
        }
      }
    }
    EXPECT_EQ(found, kTests);
    EXPECT_LE(good, 1);
  }
}

// The pooled scale of normal readings is near their own, of any number of series, and one
// blunder among them moves it little; it needs two deviations to be pooled.
TEST(Outliers, PooledScale) {
  EXPECT_FALSE(readingScaleMm(workedExample({kMd1})).has_value());
  Measurement two = workedExample({{10.15, 11.30}, {10.17, 12.32}});
  two.zonesMm = {0, 36, 66};
  EXPECT_TRUE(readingScaleMm(two).has_value());
  EXPECT_FALSE(readingScaleMm(two, 0).has_value());
  // Zone 3 read thrice, the others once: two deviations of 0.01 mm, none once it is left out.
  const Measurement thrice =
      workedExample({kMd1, {kNan, kNan, 12.74, kNan}, {kNan, kNan, 12.76, kNan}});
  EXPECT_NEAR(*readingScaleMm(thrice), 0.01, 1e-12);
  EXPECT_FALSE(readingScaleMm(thrice, 2).has_value());
  EXPECT_TRUE(findOutliers(thrice).empty());
  // Differences of 0.02 mm, one of them 1.02 mm: its two readings are left out, each of the
  // others 0.01 mm from its zone's mean.
  std::vector<double> slipped = kMd2;
  slipped[1] += 1;
  EXPECT_NEAR(*readingScaleMm(workedExample({kMd1, slipped})), 0.02 / std::sqrt(2), 1e-12);
  for (const int seriesCount : {2, 3, 4, 6}) {
    std::mt19937_64 draws(static_cast<std::uint64_t>(seriesCount));
    std::normal_distribution<double> error(0, 0.005);
    Measurement test =
        workedExample(std::vector<std::vector<double>>(static_cast<std::size_t>(seriesCount)));
    test.zonesMm.clear();
    for (int k = 0; k <= 200; ++k) {
      test.zonesMm.push_back(k * 0.5);
    }
    for (std::vector<double>& series : test.readingsMm) {
      for (int z = 0; z < test.zoneCount(); ++z) {
        series.push_back(10 + error(draws));
      }
    }
    EXPECT_NEAR(*readingScaleMm(test), 0.005, 0.0005) << seriesCount << " series";
    test.readingsMm[0][7] += 0.3;
    EXPECT_NEAR(*readingScaleMm(test), 0.005, 0.0005) << seriesCount << " series";
  }
}

// Zones read thrice, most of whose readings agree to 2 µm, so that the first scale is of
// 1.4826 × 0.002 mm: readings 0.013 to 0.026 mm from their zone's median are genuine, as the
// zones that hold them show, and the scale pools them all. Cut at 5 times the first scale, those
// beyond 0.0148 mm were left out, and the pooled deviation of the readings left flagged a
// reading 0.026 mm off in a zone of its own; the cut at 7 first scales holds those of 0.020 mm,
// and 5 times the pooled deviation then those of 0.026 mm.
TEST(Outliers, ScaleOfReadingsBeyondTheFirstCut) {
  const std::vector<double> agree{0, 0.002, -0.002};
  const std::vector<double> above{0, 0.002, 0.015};
  const std::vector<double> below{0, -0.002, -0.015};
  const std::vector<double> further{0, 0.002, 0.022};
  const std::vector<double> farther{0, 0.002, 0.028};
  const std::vector<double> judged{0, 0.001, 0.027};
  // The squares about the zone's mean: of agree 8e-6, of above and below 2.29e-4 - 0.017² / 3,
  // of further 4.88e-4 - 0.024² / 3, of farther 7.88e-4 - 0.03² / 3, each over 2 degrees of
  // freedom.
  const double agreeSquares = 8e-6;
  const double aboveSquares = 2.29e-4 - 0.017 * 0.017 / 3;
  const double furtherSquares = 4.88e-4 - 0.024 * 0.024 / 3;
  const double fartherSquares = 7.88e-4 - 0.03 * 0.03 / 3;
  const struct {
    std::vector<std::vector<double>> zones;  // the judged zone last
    double scaleMm;                          // of the others
  } cases[] = {
      {{agree, agree, agree, above, below, judged},
       std::sqrt((3 * agreeSquares + 2 * aboveSquares) / 10)},
      {{agree, agree, agree, above, below, further, judged},
       std::sqrt((3 * agreeSquares + 2 * aboveSquares + furtherSquares) / 12)},
      {{agree, agree, agree, above, below, further, farther, judged},
       std::sqrt((3 * agreeSquares + 2 * aboveSquares + furtherSquares + fartherSquares) / 14)},
  };
  for (const auto& c : cases) {
    Measurement test = workedExample(std::vector<std::vector<double>>(3));
    test.zonesMm.clear();
    for (std::size_t z = 0; z <= c.zones.size(); ++z) {
      test.zonesMm.push_back(10 * static_cast<double>(z));
    }
    for (std::size_t z = 0; z < c.zones.size(); ++z) {
      for (std::size_t s = 0; s < 3; ++s) {
        test.readingsMm[s].push_back(10 + static_cast<double>(z) + c.zones[z][s]);
      }
    }
    const int judgedZone = test.zoneCount() - 1;
    SCOPED_TRACE(judgedZone);
    EXPECT_NEAR(*readingScaleMm(test, judgedZone), c.scaleMm, 1e-9);
    EXPECT_TRUE(findOutliers(test).empty());
  }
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
