#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "measured.h"
#include "measurement.h"
#include "traced_mirror.h"

// Tests of mirrors of known conic read with known errors, and how often the bootstrap's figures
// hold their truth over many of them: the suite's calibration tests and the coverage table of
// bench/interval_coverage.cpp count alike.
namespace couteau::testing {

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

constexpr double kBenchRadius = 1600;
// Each reading's error: a tester's few hundredths of a millimetre.
constexpr double kReadingSigmaMm = 0.01;

inline std::vector<double> zonesOf(ZoneForm form) {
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
inline Measurement readOn(const Surface& mirror,
                          const Bench& bench,
                          double sigma,
                          ReadingNoise& noise) {
  Measurement test = measured(200, kBenchRadius, bench.form, zonesOf(bench.form), {});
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

inline Analysis analysed(const Measurement& test, const AnalysisOptions& options = {}) {
  return analyse(std::span(&test, 1), options);
}

// The t-th of a run of tests of the mirror on the bench, its errors drawn from its own seed.
inline Analysis syntheticTest(const Surface& mirror, const Bench& bench, int t) {
  ReadingNoise noise(static_cast<std::uint64_t>(t) + 1);
  return analysed(readOn(mirror, bench, kReadingSigmaMm, noise));
}

// The figures the analysis gives for the mirror read without error, which the intervals are
// of; the conic is the mirror's own.
struct Truth {
  double conic;
  double rmsNm;
  double peakToValleyNm;
  double strehl;
};

inline Truth truthOf(const Surface& mirror, const Bench& bench) {
  ReadingNoise none(0);
  const Analysis exact = analysed(readOn(mirror, {1, bench.form, bench.source}, 0, none));
  return {mirror.conic, exact.disc.rmsNm, exact.disc.peakToValleyNm, exact.disc.strehl};
}

constexpr std::array<const char*, 5> kFigureNames{"conic", "correction", "rms", "p-v", "strehl"};

// How many of the tests' 68 % and 95 % intervals of each figure held its truth.
struct Coverage {
  int tests = 0;
  std::array<std::array<int, 2>, kFigureNames.size()> held{};

  void count(const BootstrapIntervals& intervals, const Truth& truth) {
    const std::array<std::pair<const FigureIntervals*, double>, kFigureNames.size()> figures{{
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
  void add(const Coverage& other) {
    tests += other.tests;
    for (std::size_t f = 0; f < held.size(); ++f) {
      held[f][0] += other.held[f][0];
      held[f][1] += other.held[f][1];
    }
  }
  double share(std::size_t figure, std::size_t level) const {
    return static_cast<double>(held[figure][level]) / tests;
  }
  // 63 to 73 % of the tests for the 68 % interval, 92 to 97 % for the 95 % one: what a share
  // of some 300 tests can tell from the level it says.
  bool calibrated(std::size_t figure) const {
    const double share68 = share(figure, 0);
    const double share95 = share(figure, 1);
    return share68 >= 0.63 && share68 <= 0.73 && share95 >= 0.92 && share95 <= 0.97;
  }
};

// The mirror whose coverage is counted: well corrected, as most tested near the end are.
inline Surface coverageMirror() {
  return {kBenchRadius, -0.95};
}

// The test t of the coverage of the bench, its intervals from `resamples` resamples.
inline Coverage coverageOfTest(const Bench& bench,
                               const Truth& truth,
                               int t,
                               const BootstrapOptions& bootstrap) {
  Coverage coverage;
  const Analysis analysis = syntheticTest(coverageMirror(), bench, t);
  coverage.count(bootstrapIntervals(analysis, {}, bootstrap), truth);
  return coverage;
}

inline std::string nameOf(const Bench& bench) {
  return std::to_string(bench.series) + " series, " +
         (bench.form == ZoneForm::Radii ? "pins" : "edges") + ", " + sourceName(bench.source);
}

// The probability that the Strehl is at least 0.8 against the truth, in bins of the stated
// probability: the tests told p in a bin should have a Strehl of 0.8 or more in about a share p
// of them.
template <std::size_t kBins>
struct StrehlCalibration {
  std::array<int, kBins> tests{};
  std::array<double, kBins> stated{};
  std::array<int, kBins> right{};

  void count(double probability, double trueStrehl) {
    const auto bin = std::min(kBins - 1, static_cast<std::size_t>(probability * kBins));
    ++tests[bin];
    stated[bin] += probability;
    right[bin] += trueStrehl >= 0.8 ? 1 : 0;
  }
  void add(const StrehlCalibration& other) {
    for (std::size_t bin = 0; bin < kBins; ++bin) {
      tests[bin] += other.tests[bin];
      stated[bin] += other.stated[bin];
      right[bin] += other.right[bin];
    }
  }
  double said(std::size_t bin) const { return stated[bin] / tests[bin]; }
  double share(std::size_t bin) const { return static_cast<double>(right[bin]) / tests[bin]; }
};

}  // namespace couteau::testing
