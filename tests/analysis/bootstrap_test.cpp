#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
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

// A 200 mm f/4 mirror of the conic given, aimed at a paraboloid, read through eight contiguous
// zones of equal area or at six pins, with a fixed or a moving source.
struct Bench {
  int series;
  ZoneForm form;
  Source source;
};

constexpr double kRadius = 1600;

std::vector<double> zonesOf(ZoneForm form) {
  if (form == ZoneForm::Radii) {
    return {25, 45, 60, 72, 83, 93};
  }
  std::vector<double> edges;
  for (int k = 0; k <= 8; ++k) {
    edges.push_back(100 * std::sqrt(k / 8.0));
  }
  return edges;
}

// Every series traced on the mirror, each reading off by a normal error of sigma (none for 0).
Measurement readOn(const Surface& mirror, const Bench& bench, double sigma, ReadingNoise& noise) {
  Measurement test = measured(200, kRadius, bench.form, zonesOf(bench.form), {});
  test.source = bench.source;
  for (int s = 0; s < bench.series; ++s) {
    std::vector<double>& series = test.readingsMm.emplace_back();
    for (int z = 0; z < test.zoneCount(); ++z) {
      series.push_back(6 + readingOf(mirror, test.zoneRadiusMm(z), bench.source) +
                       noise.next(sigma));
    }
  }
  return test;
}

// The figures the analysis gives for the mirror read without error, which the intervals are
// of; the conic is the mirror's own.
struct Truth {
  double conic;
  double rmsNm;
  double peakToValleyNm;
  double strehl;
};

Truth truthOf(const Surface& mirror, const Bench& bench) {
  ReadingNoise none(0);
  const Analysis exact = analysed(readOn(mirror, {1, bench.form, bench.source}, 0, none));
  return {mirror.conic, exact.disc.rmsNm, exact.disc.peakToValleyNm, exact.disc.strehl};
}

// How many of the tests' 68 % and 95 % intervals of each figure held its truth.
struct Coverage {
  int tests = 0;
  std::array<std::array<int, 2>, 5> held{};  // conic, correction, RMS, P-V, Strehl

  void count(const BootstrapIntervals& intervals, const Truth& truth) {
    const std::array<std::pair<const FigureIntervals*, double>, 5> figures{{
        {&*intervals.conic, truth.conic},
        {&*intervals.correctionPercent, -100 * truth.conic},
        {&intervals.disc.rmsNm, truth.rmsNm},
        {&intervals.disc.peakToValleyNm, truth.peakToValleyNm},
        {&intervals.disc.strehl, truth.strehl},
    }};
    for (std::size_t f = 0; f < figures.size(); ++f) {
      const auto& [figure, value] = figures[f];
      held[f][0] += figure->within68.low <= value && value <= figure->within68.high ? 1 : 0;
      held[f][1] += figure->within95.low <= value && value <= figure->within95.high ? 1 : 0;
    }
    ++tests;
  }
  double share(std::size_t figure, std::size_t level) const {
    return static_cast<double>(held[figure][level]) / tests;
  }
};

constexpr std::array<const char*, 5> kFigureNames{"conic", "correction", "rms", "p-v", "strehl"};

// Over `tests` synthetic tests of a mirror of K = -0.95, each reading off by a normal error of
// 0.01 mm, the tests and their resamples drawn from fixed seeds.
Coverage coverageOf(const Bench& bench, int tests, std::size_t resamples) {
  const Surface mirror{kRadius, -0.95};
  const Truth truth = truthOf(mirror, bench);
  BootstrapOptions bootstrap;
  bootstrap.resamples = resamples;
  Coverage coverage;
  for (int t = 0; t < tests; ++t) {
    ReadingNoise noise(static_cast<std::uint64_t>(t) + 1);
    const Analysis analysis = analysed(readOn(mirror, bench, 0.01, noise));
    coverage.count(bootstrapIntervals(analysis, {}, bootstrap), truth);
  }
  return coverage;
}

std::string nameOf(const Bench& bench) {
  return std::to_string(bench.series) + " series, " +
         (bench.form == ZoneForm::Radii ? "pins" : "edges") + ", " + sourceName(bench.source);
}

// Each interval holds its figure's truth as often as it says, from two series on: 63 to 73 % of
// the tests for the 68 % one, 92 to 97 % for the 95 % one, over 300 tests. 500 resamples a test
// keep the run to seconds; their percentiles move by less than a share of 300 tests can tell.
void expectCalibrated(const std::vector<Bench>& benches, std::size_t resamples, bool told) {
  for (const Bench& bench : benches) {
    const Coverage coverage = coverageOf(bench, 300, resamples);
    for (std::size_t f = 0; f < kFigureNames.size(); ++f) {
      const double share68 = coverage.share(f, 0);
      const double share95 = coverage.share(f, 1);
      if (told) {
        std::printf("%s, %s: %.3f %.3f\n", nameOf(bench).c_str(), kFigureNames[f], share68,
                    share95);
      }
      EXPECT_TRUE(share68 >= 0.63 && share68 <= 0.73 && share95 >= 0.92 && share95 <= 0.97)
          << nameOf(bench) << ", " << kFigureNames[f] << ": 68 % " << share68 << ", 95 % "
          << share95;
    }
  }
}

TEST(Bootstrap, IntervalsHoldTheTruthAsOftenAsTheySay) {
  expectCalibrated({{2, ZoneForm::Edges, Source::Fixed},
                    {2, ZoneForm::Radii, Source::Moving},
                    {5, ZoneForm::Radii, Source::Fixed}},
                   500, false);
}

// Every count of series, both zone forms and both sources, at the bootstrap's own 2,000
// resamples: minutes, run by --gtest_also_run_disabled_tests.
TEST(Bootstrap, DISABLED_IntervalsHoldTheTruthOverEveryBench) {
  std::vector<Bench> benches;
  for (const int series : {2, 3, 5, 10, 20}) {
    for (const ZoneForm form : {ZoneForm::Radii, ZoneForm::Edges}) {
      for (const Source source : {Source::Fixed, Source::Moving}) {
        benches.push_back({series, form, source});
      }
    }
  }
  expectCalibrated(benches, BootstrapOptions{}.resamples, true);
}

// A perfect paraboloid read with errors: its RMS and P-V come out above 0, as every norm of
// noise does, and the 95 % intervals, which are of the mirror, reach down to its 0; the middle
// of the 68 % ones stays within about their half-width of it, and the figures less their bias
// stand on average no further above the 0 than that half-width.
TEST(Bootstrap, PerfectMirrorIntervalsReachZero) {
  constexpr int kTests = 300;
  const Surface mirror{kRadius, -1};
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
      ReadingNoise noise(static_cast<std::uint64_t>(t) + 1);
      const Analysis analysis = analysed(readOn(mirror, bench, 0.01, noise));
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
  const Surface mirror{kRadius, -0.5};
  BootstrapOptions bootstrap;
  bootstrap.resamples = 500;
  for (const Bench& bench :
       {Bench{2, ZoneForm::Edges, Source::Fixed}, Bench{5, ZoneForm::Radii, Source::Moving}}) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
      ReadingNoise noise(seed);
      const Analysis analysis = analysed(readOn(mirror, bench, 0.01, noise));
      const BootstrapIntervals intervals = bootstrapIntervals(analysis, {}, bootstrap);
      ASSERT_TRUE(intervals.scatter);
      EXPECT_NEAR(intervals.disc.debiasedRmsNm, analysis.disc.rmsNm, 0.01 * analysis.disc.rmsNm)
          << nameOf(bench) << seed;
      EXPECT_NEAR(intervals.disc.debiasedPeakToValleyNm, analysis.disc.peakToValleyNm,
                  0.01 * analysis.disc.peakToValleyNm)
          << nameOf(bench) << seed;
    }
  }
}

// The probability that the Strehl is at least 0.8 is as often right as it says: over tests of
// mirrors whose conics spread about the one of a Strehl of 0.8, those told a probability p have
// a Strehl of 0.8 or more in about a share p of them, bin by bin.
TEST(Bootstrap, StrehlProbabilityCalibrated) {
  constexpr int kTests = 600;
  constexpr int kBins = 5;
  std::array<int, kBins> tests{};
  std::array<double, kBins> stated{};
  std::array<int, kBins> right{};
  BootstrapOptions bootstrap;
  bootstrap.resamples = 500;
  for (int t = 0; t < kTests; ++t) {
    const Bench bench{t % 2 == 0 ? 2 : 5, ZoneForm::Edges, Source::Fixed};
    const Surface mirror{kRadius, -0.91 + 0.02 * (t + 0.5) / kTests};
    ReadingNoise noise(static_cast<std::uint64_t>(t) + 1);
    const Analysis analysis = analysed(readOn(mirror, bench, 0.01, noise));
    const double p = bootstrapIntervals(analysis, {}, bootstrap).disc.strehlAtLeast08Probability;
    const auto bin = static_cast<std::size_t>(std::min(kBins - 1, static_cast<int>(p * kBins)));
    ++tests[bin];
    stated[bin] += p;
    right[bin] += truthOf(mirror, bench).strehl >= 0.8 ? 1 : 0;
  }
  for (std::size_t bin = 0; bin < kBins; ++bin) {
    const double said = stated[bin] / tests[bin];
    const double share = static_cast<double>(right[bin]) / tests[bin];
    std::printf("bin %zu: %d tests, stated %.3f, right %.3f\n", bin, tests[bin], said, share);
    // A share of some twenty tests is known to within about 0.1.
    EXPECT_NEAR(share, said, 0.16) << bin;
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
