#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "analysis.h"
#include "measured.h"
#include "measurement.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

using testing::measured;
using testing::readingOf;
using testing::Surface;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

Measurement workedExample(std::vector<std::vector<double>> readings) {
  return measured(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100}, std::move(readings));
}

const std::vector<double> kMd1{10.15, 11.30, 12.75, 14.19};
const std::vector<double> kMd2{10.17, 11.32, 12.77, 14.21};
const std::vector<double> kMd3{10.14, 11.33, 12.75, 14.22};

Analysis analysed(const Measurement& test, const AnalysisOptions& options = {}) {
  return analyse(std::span(&test, 1), options);
}

void expectZeroWidth(const FigureIntervals& intervals, double value, const char* what) {
  EXPECT_EQ(intervals.within68.low, value) << what;
  EXPECT_EQ(intervals.within68.high, value) << what;
  EXPECT_EQ(intervals.within95.low, value) << what;
  EXPECT_EQ(intervals.within95.high, value) << what;
}

// One series, or series that read alike: every resample is the test itself, and every interval
// is the figure itself.
TEST(Bootstrap, NoScatterNoWidth) {
  AnalysisOptions obstructed;
  obstructed.obstructionMm = 50;
  for (const Measurement& test : {workedExample({kMd1}), workedExample({kMd1, kMd1, kMd1})}) {
    const Analysis analysis = analysed(test, obstructed);
    const BootstrapIntervals intervals = bootstrapIntervals(analysis, obstructed);
    EXPECT_FALSE(intervals.scatter);
    EXPECT_EQ(intervals.resamples, 2000u);
    EXPECT_EQ(intervals.samples.size(), 2000u);
    expectZeroWidth(intervals.disc.rmsNm, analysis.disc.rmsNm, "rms");
    expectZeroWidth(intervals.disc.peakToValleyNm, analysis.disc.peakToValleyNm, "p-v");
    expectZeroWidth(intervals.disc.strehl, analysis.disc.strehl, "strehl");
    ASSERT_TRUE(intervals.annulus.has_value());
    expectZeroWidth(intervals.annulus->rmsNm, analysis.annulus->rmsNm, "annulus rms");
    ASSERT_TRUE(intervals.conic.has_value());
    expectZeroWidth(*intervals.conic, analysis.conic.conic, "conic");
    expectZeroWidth(*intervals.correctionPercent, *analysis.correctionPercent, "correction");
    for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
      expectZeroWidth(intervals.zoneTransverseUm[z], analysis.zones[z].transverseUm, "aberration");
      expectZeroWidth(intervals.zoneHeightNm[z], analysis.zones[z].heightNm, "height");
    }
    ASSERT_EQ(intervals.profileRadiiMm.size(), 4u * kProfileSteps + 1);
    EXPECT_EQ(intervals.profileHeightNm.back().within95.high,
              analysis.residual.back().heightAt(100));
    EXPECT_EQ(intervals.disc.strehlAtLeast08Probability, 1);
  }
  // A sphere against the paraboloid is far from a Strehl of 0.8, surely.
  const Measurement sphere = measured(250, 1500, ZoneForm::Edges, {0, 39, 71.5, 92.5, 110, 125},
                                      {{5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}});
  const Analysis far = analysed(sphere);
  ASSERT_LT(far.disc.strehl, 0.8);
  EXPECT_EQ(bootstrapIntervals(far, {}).disc.strehlAtLeast08Probability, 0);
}

// The same test always draws the same resamples, however many threads draw them; another
// reading, other draws.
TEST(Bootstrap, SeededFromTheTest) {
  const Measurement test = workedExample({kMd1, kMd2, kMd3});
  const Analysis analysis = analysed(test);
  const auto drawn = [&](unsigned threads) {
    BootstrapOptions options;
    options.threads = threads;
    return bootstrapIntervals(analysis, {}, options);
  };
  const BootstrapIntervals one = drawn(1);
  EXPECT_TRUE(one.scatter);
  for (const unsigned threads : {2u, 7u, 0u}) {
    const BootstrapIntervals many = drawn(threads);
    EXPECT_EQ(many.seed, one.seed) << threads;
    ASSERT_EQ(many.samples.size(), one.samples.size());
    for (std::size_t r = 0; r < one.samples.size(); ++r) {
      ASSERT_EQ(many.samples[r].rmsNm, one.samples[r].rmsNm) << threads << " resample " << r;
      ASSERT_EQ(many.samples[r].conic, one.samples[r].conic) << threads << " resample " << r;
    }
    EXPECT_EQ(many.disc.rmsNm.within95.low, one.disc.rmsNm.within95.low) << threads;
    EXPECT_EQ(many.profileHeightNm[7].within68.high, one.profileHeightNm[7].within68.high);
  }
  Measurement other = test;
  other.readingsMm[2][1] = 11.34;
  const BootstrapIntervals moved = bootstrapIntervals(analysed(other), {});
  EXPECT_NE(moved.seed, one.seed);
  EXPECT_NE(moved.samples[0].rmsNm, one.samples[0].rmsNm);
  // The date, the reference and the note are not what the figures are made of.
  Measurement noted = test;
  noted.note = "after the second session";
  noted.date = "2026-12-01";
  EXPECT_EQ(bootstrapIntervals(analysed(noted), {}).seed, one.seed);
}

// Two pins, the inner read once, the outer twice, from conics of constants K1 and K2 at the
// outer pin: each resample of the outer pin's pair is K1's reading twice, K2's twice, or one of
// each, and the inner pin keeps its one reading. Each of the two first comes a quarter of the
// time, beyond both intervals' tails: the conic's intervals run from the conic of the one to
// that of the other, found here by bisection on this test's own trace.
TEST(Bootstrap, EachZoneDrawnFromItsOwnSeries) {
  const double radius = 1500;
  const double inner = 40;
  const double outer = 100;
  const double offset = 7.25;
  const auto read = [&](double h, double conic) {
    return offset + readingOf(Surface{radius, conic}, h, Source::Fixed);
  };
  const double innerReading = read(inner, -1);
  const double readingA = read(outer, -0.9);
  const double readingB = read(outer, -1.2);
  // The conic through the inner reading and an outer one: two zones, two unknowns.
  const auto conicThrough = [&](double outerReading) {
    double low = -3;
    double high = 1;
    for (int i = 0; i < 200; ++i) {
      const double middle = (low + high) / 2;
      const double gap = readingOf(Surface{radius, middle}, outer, Source::Fixed) -
                         readingOf(Surface{radius, middle}, inner, Source::Fixed);
      (gap > outerReading - innerReading ? low : high) = middle;
    }
    return (low + high) / 2;
  };
  const double conicA = conicThrough(readingA);
  const double conicB = conicThrough(readingB);
  const Measurement pins = measured(220, radius, ZoneForm::Radii, {inner, outer},
                                    {{innerReading, readingA}, {kNan, readingB}});
  const Analysis analysis = analysed(pins);
  ASSERT_TRUE(analysis.conic.given);
  EXPECT_NEAR(analysis.conic.conic, conicThrough((readingA + readingB) / 2), 1e-9);
  const BootstrapIntervals intervals = bootstrapIntervals(analysis, {});
  ASSERT_TRUE(intervals.conic.has_value());
  for (const Interval& interval : {intervals.conic->within68, intervals.conic->within95}) {
    EXPECT_NEAR(interval.low, std::min(conicA, conicB), 1e-9);
    EXPECT_NEAR(interval.high, std::max(conicA, conicB), 1e-9);
  }
  EXPECT_NEAR(intervals.correctionPercent->within95.low, -100 * std::max(conicA, conicB), 1e-7);
  std::set<double> conics;
  int timesA = 0;
  for (const ResampledFigures& sample : intervals.samples) {
    conics.insert(sample.conic);
    timesA += std::fabs(sample.conic - conicA) < 1e-9 ? 1 : 0;
  }
  EXPECT_EQ(conics.size(), 3u);
  // A quarter of 2,000, within five of its standard deviations (19).
  EXPECT_NEAR(timesA, 500, 100);
}

// Each resample's zone reading is its draws' median on asking: a zone read a, a and b gives a or
// b, and the conic two values; their mean gives four.
TEST(Bootstrap, MedianOfEachResample) {
  Measurement test = workedExample({kMd1, kMd1, kMd1});
  test.readingsMm[2][1] = 11.34;
  AnalysisOptions median;
  median.median = true;
  for (const bool ofMedians : {false, true}) {
    const AnalysisOptions& options = ofMedians ? median : AnalysisOptions{};
    const BootstrapIntervals intervals = bootstrapIntervals(analysed(test, options), options);
    std::set<double> rms;
    for (const ResampledFigures& sample : intervals.samples) {
      rms.insert(sample.rmsNm);
    }
    EXPECT_EQ(rms.size(), ofMedians ? 2u : 4u);
  }
}

// The readings as a tester takes them: a gauge's zero, each reading off by a normal error of
// sigma, drawn from the seed by Box and Muller's transform of a 64-bit Mersenne twister.
class ReadingNoise {
 public:
  explicit ReadingNoise(std::uint64_t seed) : draws_(seed) {}
  double next(double sigma) {
    const auto uniform = [&] { return (static_cast<double>(draws_() >> 11) + 0.5) * 0x1p-53; };
    const double u = uniform();
    const double v = uniform();
    return sigma * std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }

 private:
  std::mt19937_64 draws_;
};

// Over 300 synthetic tests of a 200 mm f/4 mirror of K = -0.95 read in 8 zones, 10 series, each
// reading off by a normal error of 0.01 mm, the intervals hold the true conic constant about as
// often as they say. Percentile intervals of n readings a zone run a little narrow: a resample's
// mean scatters by sqrt((n - 1) / n) of the readings' own spread, itself known from ten readings
// a zone, so that for n = 10 the 95 % interval holds the truth some 92 to 94 % of the time and
// the 68 % one 63 to 65 %. Each bound allows that and about three standard deviations of a share
// over 300 tests (1.6 and 2.8 %); the tests and their resamples are drawn from fixed seeds, so
// the shares are the same at every run.
TEST(Bootstrap, IntervalsHoldTheTrueConicAsOftenAsTheySay) {
  constexpr int kTests = 300;
  constexpr int kZones = 8;
  constexpr int kSeries = 10;
  const Surface mirror{1600, -0.95};
  std::vector<double> edges;
  for (int k = 0; k <= kZones; ++k) {
    edges.push_back(100 * std::sqrt(static_cast<double>(k) / kZones));
  }
  int within95 = 0;
  int within68 = 0;
  for (int t = 0; t < kTests; ++t) {
    ReadingNoise noise(static_cast<std::uint64_t>(t) + 1);
    std::vector<std::vector<double>> readings(kSeries);
    for (std::vector<double>& series : readings) {
      for (int z = 0; z < kZones; ++z) {
        const double h =
            (edges[static_cast<std::size_t>(z)] + edges[static_cast<std::size_t>(z + 1)]) / 2;
        series.push_back(6 + readingOf(mirror, h, Source::Fixed) + noise.next(0.01));
      }
    }
    const Analysis analysis = analysed(measured(200, 1600, ZoneForm::Edges, edges, readings));
    const BootstrapIntervals intervals = bootstrapIntervals(analysis, {});
    ASSERT_TRUE(intervals.conic.has_value());
    const auto holds = [&](const Interval& interval) {
      return interval.low <= mirror.conic && mirror.conic <= interval.high ? 1 : 0;
    };
    within95 += holds(intervals.conic->within95);
    within68 += holds(intervals.conic->within68);
  }
  const double share95 = static_cast<double>(within95) / kTests;
  const double share68 = static_cast<double>(within68) / kTests;
  EXPECT_GE(share95, 0.88);
  EXPECT_LE(share95, 0.98);
  EXPECT_GE(share68, 0.55);
  EXPECT_LE(share68, 0.74);
}

// The percentiles between the ordered values, the NaNs left out.
// Readings whose mean is a number but whose sum, in a resample, is not: the intervals are
// refused as the analysis would be, not given from infinities.
TEST(Bootstrap, ResamplesBeyondTheRangeOfNumbers) {
  Analysis analysis = analysed(workedExample({kMd1, kMd2, kMd3}));
  for (std::vector<double>& series : analysis.test.readingsMm) {
    series[0] = 1.7e308;
  }
  BootstrapOptions few;
  few.resamples = 20;
  try {
    bootstrapIntervals(analysis, {}, few);
    ADD_FAILURE() << "intervals given";
  } catch (const AnalysisError& error) {
    EXPECT_STREQ(error.what(), "the test's wavefront comes out beyond the range of numbers");
  }
}

TEST(Bootstrap, IntervalsOfValues) {
  std::vector<double> values;
  for (int k = 100; k >= 0; --k) {
    values.push_back(k);
  }
  values.push_back(kNan);
  const FigureIntervals intervals = intervalsOf(values);
  EXPECT_DOUBLE_EQ(intervals.within68.low, 16);
  EXPECT_DOUBLE_EQ(intervals.within68.high, 84);
  EXPECT_DOUBLE_EQ(intervals.within95.low, 2.5);
  EXPECT_DOUBLE_EQ(intervals.within95.high, 97.5);
  const std::vector<double> one{3};
  EXPECT_EQ(intervalsOf(one).within95.low, 3);
  EXPECT_EQ(intervalsOf(one).within95.high, 3);
  const std::vector<double> none{kNan};
  EXPECT_TRUE(std::isnan(intervalsOf(none).within68.low));
}

}  // namespace
}  // namespace couteau
