#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis.h"
#include "measured.h"
#include "measurement.h"
#include "synthetic_readings.h"
#include "traced_mirror.h"
#include "verdict.h"

namespace couteau {
namespace {

using testing::measured;
using testing::ReadingNoise;
using testing::readingOf;
using testing::Surface;

// A 250 mm f/4.5 mirror aimed at a paraboloid, read with a fixed source through eight contiguous
// zones of equal area.
constexpr double kDiameter = 250;
constexpr double kRadius = 2250;

std::vector<double> equalAreas() {
  std::vector<double> edges;
  for (int k = 0; k <= 8; ++k) {
    edges.push_back(kDiameter / 2 * std::sqrt(k / 8.0));
  }
  return edges;
}

// `series` series traced on `mirror`, the outer zone on `edge`, each reading of zone z off by a
// normal error of sigma[z].
Measurement readOn(const Surface& mirror,
                   const Surface& edge,
                   int series,
                   const std::vector<double>& sigma,
                   std::uint64_t seed) {
  Measurement test = measured(kDiameter, kRadius, ZoneForm::Edges, equalAreas(), {});
  ReadingNoise noise(seed);
  for (int s = 0; s < series; ++s) {
    std::vector<double>& readings = test.readingsMm.emplace_back();
    for (int z = 0; z < test.zoneCount(); ++z) {
      const Surface& surface = z + 1 == test.zoneCount() ? edge : mirror;
      readings.push_back(10 + readingOf(surface, test.zoneRadiusMm(z), Source::Fixed) +
                         noise.next(sigma[static_cast<std::size_t>(z)]));
    }
  }
  return test;
}

struct Found {
  Analysis analysis;
  BootstrapIntervals intervals;
  Verdict verdict;
};

Found verdictFor(const Measurement& test, const AnalysisOptions& options = {}) {
  Found found;
  found.analysis = analyse(std::span(&test, 1), options);
  BootstrapOptions bootstrap;
  bootstrap.resamples = 1000;
  found.intervals = bootstrapIntervals(found.analysis, options, bootstrap);
  found.verdict = verdictOf(found.analysis, options, found.intervals);
  return found;
}

const std::vector<double> kSmall(8, 0.003);

// The RMS of the wavefront of a mirror of conic K aimed at a paraboloid, at its best focus: twice
// the surface's departure (1 + K) h⁴ / (8 R³) at the edge, a rho⁴ whose focus-balanced RMS is
// its edge value over 6 sqrt 5; the Strehl about exp(-(2 pi RMS / lambda)²).
double conicRmsNm(double conic) {
  const double edge = kDiameter / 2;
  return 2e6 * std::fabs(1 + conic) * std::pow(edge, 4) / (8 * std::pow(kRadius, 3)) /
         (6 * std::sqrt(5.0));
}

struct Case {
  const char* name;
  Measurement test;
  VerdictState state;
  VerdictReason reason;
  int zone;  // from 0; -1 for none
};

TEST(Verdict, EachStateOfSyntheticMirrors) {
  const Surface paraboloid{kRadius, -1};
  const Surface under{kRadius, -0.85};
  const Surface over{kRadius, -1.15};
  // The edge bent down 150 nm over its last few mm.
  const Surface turnedDown{kRadius, -1, -1.5e-4, kDiameter / 2, 6};
  // Zone 6 read with a scatter of 0.3 mm, the others of 0.003 mm, on a mirror whose Strehl is
  // near 0.8.
  std::vector<double> oneZone = kSmall;
  oneZone[5] = 0.3;
  const Surface nearTarget{kRadius, -0.895};
  for (const Case& c : std::vector<Case>{
           {"paraboloid", readOn(paraboloid, paraboloid, 3, kSmall, 1), VerdictState::Finished,
            VerdictReason::OnTarget, -1},
           {"K -0.85", readOn(under, under, 3, kSmall, 2), VerdictState::Work,
            VerdictReason::Undercorrected, -1},
           {"K -1.15", readOn(over, over, 3, kSmall, 3), VerdictState::Work,
            VerdictReason::Overcorrected, -1},
           {"K -0.85 in one series", readOn(under, under, 1, kSmall, 8), VerdictState::Work,
            VerdictReason::Undercorrected, -1},
           {"turned-down edge", readOn(paraboloid, turnedDown, 3, kSmall, 4), VerdictState::Work,
            VerdictReason::LowZone, 7},
           {"one zone scattered", readOn(nearTarget, nearTarget, 3, oneZone, 6),
            VerdictState::ReadAgain, VerdictReason::Scatter, 5},
       }) {
    const Found found = verdictFor(c.test);
    const Verdict& v = found.verdict;
    EXPECT_EQ(v.state, c.state) << c.name;
    EXPECT_EQ(v.reason, c.reason) << c.name;
    EXPECT_EQ(v.zone.value_or(-1), c.zone) << c.name;
    EXPECT_EQ(v.probability, found.intervals.disc.strehlAtLeast08Probability) << c.name;
    if (v.state == VerdictState::ReadAgain) {
      EXPECT_GT(v.probability, 0.05) << c.name;
      EXPECT_LT(v.probability, 0.95) << c.name;
      EXPECT_GE(v.readingsMore, 1U) << c.name;
      EXPECT_LE(v.readingsMore, 20U) << c.name;
    }
    if (v.reason == VerdictReason::LowZone) {
      EXPECT_LT(v.heightNm, -50) << c.name;
      EXPECT_NEAR(v.radiusMm, found.analysis.zones[7].radiusMm, 1e-9) << c.name;
    }
  }
}

// The conics 0.15 either side of a paraboloid have the Strehl of their RMS, near 0.64, and the
// correction named is the conic's own over the target's, inside its interval.
TEST(Verdict, CorrectionOfConicsEitherSide) {
  for (const double conic : {-0.85, -1.15}) {
    const Surface mirror{kRadius, conic};
    const Found found = verdictFor(readOn(mirror, mirror, 3, kSmall, 9));
    const Verdict& v = found.verdict;
    const double rmsNm = conicRmsNm(conic);
    EXPECT_NEAR(v.rmsNm, rmsNm, 0.05 * rmsNm) << conic;
    EXPECT_NEAR(v.strehl, std::exp(-std::pow(2 * std::numbers::pi * rmsNm / 560, 2)), 0.03)
        << conic;
    EXPECT_NEAR(v.strehl, 0.64, 0.02) << conic;
    EXPECT_NEAR(v.correctionPercent, -100 * conic, 0.5) << conic;
    EXPECT_LE(v.correction95.low, v.correctionPercent) << conic;
    EXPECT_GE(v.correction95.high, v.correctionPercent) << conic;
    EXPECT_LT(v.rmsAgainstFittedConicNm, 0.1 * v.rmsNm) << conic;
  }
}

// The target asked moves the verdict: a paraboloid read without scatter is finished for any
// Strehl below its own, and to be worked on for one above it; the probability is 0 or 1.
TEST(Verdict, TargetOfTheStrehl) {
  const Surface mirror{kRadius, -0.95};
  const Measurement test = readOn(mirror, mirror, 1, kSmall, 10);
  const Analysis analysis = analyse(std::span(&test, 1), {});
  const BootstrapIntervals intervals = bootstrapIntervals(analysis, {});
  ASSERT_FALSE(intervals.scatter);
  const double strehl = analysis.disc.strehl;
  for (const double target : {0.5, strehl - 1e-6, strehl, strehl + 1e-6, 0.999}) {
    AnalysisOptions options;
    options.strehlTarget = target;
    const Verdict v = verdictOf(analysis, options, intervals);
    const bool reached = strehl >= target;
    EXPECT_EQ(v.probability, reached ? 1 : 0) << target;
    EXPECT_EQ(v.state, reached ? VerdictState::Finished : VerdictState::Work) << target;
  }
}

// With an obstruction the figures are the annulus's: a mirror whose only fault lies under the
// obstruction is finished, and no zone under it is named.
TEST(Verdict, ObstructionHidesItsZones) {
  const Surface paraboloid{kRadius, -1};
  Measurement test = readOn(paraboloid, paraboloid, 3, kSmall, 11);
  for (std::vector<double>& series : test.readingsMm) {
    series[0] += 4;
  }
  const Found bare = verdictFor(test);
  EXPECT_EQ(bare.verdict.state, VerdictState::Work);
  EXPECT_EQ(bare.verdict.zone.value_or(-1), 0);
  AnalysisOptions options;
  options.obstructionMm = 2 * test.zonesMm[1] + 10;
  const Found obstructed = verdictFor(test, options);
  EXPECT_EQ(obstructed.verdict.state, VerdictState::Finished);
  EXPECT_EQ(obstructed.verdict.probability, strehlProbability(*obstructed.intervals.annulus, 0.8));
  EXPECT_NE(obstructed.verdict.zone.value_or(-1), 0);
}

}  // namespace
}  // namespace couteau
