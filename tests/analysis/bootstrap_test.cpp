#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "analysis.h"
#include "measured.h"
#include "measurement.h"
#include "synthetic_readings.h"

namespace couteau {
namespace {

using testing::analysed;
using testing::Bench;
using testing::Coverage;
using testing::kBenchRadius;
using testing::kFigureNames;
using testing::measured;
using testing::nameOf;
using testing::StrehlCalibration;
using testing::Surface;
using testing::syntheticTest;
using testing::Truth;
using testing::truthOf;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

Measurement workedExample(std::vector<std::vector<double>> readings) {
  return measured(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100}, std::move(readings));
}

const std::vector<double> kMd1{10.15, 11.30, 12.75, 14.19};
const std::vector<double> kMd2{10.17, 11.32, 12.77, 14.21};
const std::vector<double> kMd3{10.14, 11.33, 12.75, 14.22};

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
    EXPECT_EQ(intervals.disc.debiasedRmsNm, analysis.disc.rmsNm);
    EXPECT_EQ(intervals.disc.debiasedPeakToValleyNm, analysis.disc.peakToValleyNm);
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

void expectSameIntervals(const FigureIntervals& kept,
                         const FigureIntervals& all,
                         const char* what) {
  EXPECT_EQ(kept.within68.low, all.within68.low) << what;
  EXPECT_EQ(kept.within68.high, all.within68.high) << what;
  EXPECT_EQ(kept.within95.low, all.within95.low) << what;
  EXPECT_EQ(kept.within95.high, all.within95.high) << what;
}

// The norms and the conic alone, as the history's plot draws them, are the same to the bit as
// among every figure: with scatter or without, an obstruction, the median, a sphere.
TEST(Bootstrap, NormsAndConicOnlyTheSame) {
  AnalysisOptions obstructed;
  obstructed.obstructionMm = 50;
  AnalysisOptions median;
  median.median = true;
  const Measurement sphere = measured(250, 1500, ZoneForm::Edges, {0, 39, 71.5, 92.5, 110, 125},
                                      {{5, 5.1, 5, 4.9, 5}, {5.05, 5, 5.02, 5, 5}});
  const std::vector<std::pair<Measurement, AnalysisOptions>> cases{
      {workedExample({kMd1, kMd2, kMd3}), {}},
      {workedExample({kMd1, kMd2, kMd3}), obstructed},
      {workedExample({kMd1, kMd2, kMd3, kMd2}), median},
      {workedExample({kMd1, kMd1}), obstructed},
      {sphere, {}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const Analysis analysis = analysed(cases[c].first, cases[c].second);
    BootstrapOptions only;
    only.normsAndConicOnly = true;
    const BootstrapIntervals kept = bootstrapIntervals(analysis, cases[c].second, only);
    const BootstrapIntervals all = bootstrapIntervals(analysis, cases[c].second);
    EXPECT_EQ(kept.scatter, c != 3);
    ASSERT_EQ(kept.samples.size(), all.samples.size());
    for (std::size_t r = 0; r < all.samples.size(); ++r) {
      ASSERT_EQ(kept.samples[r].rmsNm, all.samples[r].rmsNm) << r;
      ASSERT_EQ(kept.samples[r].peakToValleyNm, all.samples[r].peakToValleyNm) << r;
    }
    expectSameIntervals(kept.disc.rmsNm, all.disc.rmsNm, "rms");
    expectSameIntervals(kept.disc.peakToValleyNm, all.disc.peakToValleyNm, "p-v");
    EXPECT_EQ(kept.disc.debiasedRmsNm, all.disc.debiasedRmsNm);
    EXPECT_EQ(kept.disc.debiasedPeakToValleyNm, all.disc.debiasedPeakToValleyNm);
    ASSERT_EQ(kept.annulus.has_value(), all.annulus.has_value());
    if (all.annulus) {
      expectSameIntervals(kept.annulus->rmsNm, all.annulus->rmsNm, "annulus rms");
      expectSameIntervals(kept.annulus->peakToValleyNm, all.annulus->peakToValleyNm, "annulus p-v");
    }
    ASSERT_TRUE(kept.conic && all.conic && kept.correctionPercent && all.correctionPercent);
    expectSameIntervals(*kept.conic, *all.conic, "conic");
    expectSameIntervals(*kept.correctionPercent, *all.correctionPercent, "correction");
    // What was left out is told as none, not as a figure.
    EXPECT_TRUE(std::isnan(kept.disc.strehl.within68.low));
    EXPECT_TRUE(kept.disc.strehls.empty());
    EXPECT_TRUE(kept.zoneHeightNm.empty());
    EXPECT_TRUE(kept.profileHeightNm.empty());
  }
}

// Each interval holds its figure's truth as often as it says, from two series on: 63 to 73 % of
// the tests for the 68 % one, 92 to 97 % for the 95 % one, over 300 tests. 500 resamples a test
// keep the run to seconds; their percentiles move by less than a share of 300 tests can tell.
// bench/interval_coverage.cpp counts every bench so, at the bootstrap's own resamples.
TEST(Bootstrap, IntervalsHoldTheTruthAsOftenAsTheySay) {
  BootstrapOptions bootstrap;
  bootstrap.resamples = 500;
  for (const Bench& bench :
       {Bench{2, ZoneForm::Edges, Source::Fixed}, Bench{2, ZoneForm::Radii, Source::Moving},
        Bench{3, ZoneForm::Edges, Source::Moving}, Bench{5, ZoneForm::Radii, Source::Fixed},
        Bench{10, ZoneForm::Radii, Source::Fixed}}) {
    const Truth truth = truthOf(testing::coverageMirror(), bench);
    Coverage coverage;
    for (int t = 0; t < 300; ++t) {
      coverage.add(testing::coverageOfTest(bench, truth, t, bootstrap));
    }
    for (std::size_t f = 0; f < kFigureNames.size(); ++f) {
      EXPECT_TRUE(coverage.calibrated(f))
          << nameOf(bench) << ", " << kFigureNames[f] << ": 68 % " << coverage.share(f, 0)
          << ", 95 % " << coverage.share(f, 1);
    }
  }
}

// A perfect paraboloid read with errors: its RMS and P-V come out above 0, as every norm of
// noise does, and the 95 % intervals, which are of the mirror, reach down to its 0; the middle
// of the 68 % ones stays within about their half-width of it, and the figures less their bias
// stand on average no further above the 0 than that half-width.
TEST(Bootstrap, PerfectMirrorIntervalsReachZero) {
  constexpr int kTests = 300;
  const Surface mirror{kBenchRadius, -1};
  for (const Bench& bench :
       {Bench{2, ZoneForm::Edges, Source::Fixed}, Bench{5, ZoneForm::Radii, Source::Moving}}) {
    ASSERT_LT(truthOf(mirror, bench).rmsNm, 1e-6);
    BootstrapOptions bootstrap;
    bootstrap.resamples = 500;
    std::array<int, 2> reached{};
    std::array<double, 2> middle{};
    std::array<double, 2> halfWidth{};
    std::array<double, 2> measured{};
    std::array<double, 2> debiased{};
    for (int t = 0; t < kTests; ++t) {
      const Analysis analysis = syntheticTest(mirror, bench, t);
      const BootstrapIntervals intervals = bootstrapIntervals(analysis, {}, bootstrap);
      const std::array<const FigureIntervals*, 2> norms{&intervals.disc.rmsNm,
                                                        &intervals.disc.peakToValleyNm};
      const std::array<double, 2> figures{analysis.disc.rmsNm, analysis.disc.peakToValleyNm};
      const std::array<double, 2> unbiased{intervals.disc.debiasedRmsNm,
                                           intervals.disc.debiasedPeakToValleyNm};
      for (std::size_t f = 0; f < norms.size(); ++f) {
        const Interval& within68 = norms[f]->within68;
        reached[f] += norms[f]->within95.low == 0 ? 1 : 0;
        middle[f] += (within68.low + within68.high) / 2 / kTests;
        halfWidth[f] += (within68.high - within68.low) / 2 / kTests;
        measured[f] += figures[f] / kTests;
        debiased[f] += unbiased[f] / kTests;
      }
    }
    for (std::size_t f = 0; f < 2; ++f) {
      std::printf(
          "%s, %s: 95 %% reaches 0 in %d, middle %.3f, half-width %.3f, measured %.3f, less its "
          "bias %.3f\n",
          nameOf(bench).c_str(), f == 0 ? "rms" : "p-v", reached[f], middle[f], halfWidth[f],
          measured[f], debiased[f]);
      EXPECT_GE(reached[f], 0.95 * kTests) << nameOf(bench) << f;
      EXPECT_LE(middle[f], 1.1 * halfWidth[f]) << nameOf(bench) << f;
      EXPECT_LT(debiased[f], halfWidth[f]) << nameOf(bench) << f;
    }
  }
}

// A mirror well off its aim, K = -0.5 for a paraboloid, read with the same errors: what they add
// to its RMS and P-V is small beside them, and taking it back moves them by less than 1 %.
TEST(Bootstrap, AberratedMirrorBarelyDebiased) {
  const Surface mirror{kBenchRadius, -0.5};
  BootstrapOptions bootstrap;
  bootstrap.resamples = 500;
  for (const Bench& bench :
       {Bench{2, ZoneForm::Edges, Source::Fixed}, Bench{5, ZoneForm::Radii, Source::Moving}}) {
    for (int t = 0; t < 10; ++t) {
      const Analysis analysis = syntheticTest(mirror, bench, t);
      const BootstrapIntervals intervals = bootstrapIntervals(analysis, {}, bootstrap);
      ASSERT_TRUE(intervals.scatter);
      EXPECT_NEAR(intervals.disc.debiasedRmsNm, analysis.disc.rmsNm, 0.01 * analysis.disc.rmsNm)
          << nameOf(bench) << t;
      EXPECT_NEAR(intervals.disc.debiasedPeakToValleyNm, analysis.disc.peakToValleyNm,
                  0.01 * analysis.disc.peakToValleyNm)
          << nameOf(bench) << t;
    }
  }
}

// The probability that the Strehl is at least 0.8 is as often right as it says: over tests of
// mirrors whose conics spread about the one of a Strehl of 0.8, those told a probability p have
// a Strehl of 0.8 or more in about a share p of them, bin by bin.
TEST(Bootstrap, StrehlProbabilityCalibrated) {
  constexpr int kTests = 600;
  StrehlCalibration<5> calibration;
  BootstrapOptions bootstrap;
  bootstrap.resamples = 500;
  for (int t = 0; t < kTests; ++t) {
    const Bench bench{t % 2 == 0 ? 2 : 5, ZoneForm::Edges, Source::Fixed};
    const Surface mirror{kBenchRadius, -0.91 + 0.02 * (t + 0.5) / kTests};
    const Analysis analysis = syntheticTest(mirror, bench, t);
    calibration.count(bootstrapIntervals(analysis, {}, bootstrap).disc.strehlAtLeast08Probability,
                      truthOf(mirror, bench).strehl);
  }
  for (std::size_t bin = 0; bin < calibration.tests.size(); ++bin) {
    std::printf("bin %zu: %d tests, stated %.3f, right %.3f\n", bin, calibration.tests[bin],
                calibration.said(bin), calibration.share(bin));
    // A share of some twenty tests is known to within about 0.1.
    EXPECT_NEAR(calibration.share(bin), calibration.said(bin), 0.16) << bin;
  }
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
