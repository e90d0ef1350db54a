// How often the bootstrap's intervals hold the truth, over every bench of synthetic tests: 2, 3,
// 5, 10 and 20 series, pins and edges, a fixed and a moving source. The suite's calibration
// test counts a few benches at fewer resamples; this counts them all, in minutes.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis.h"
#include "measurement.h"
#include "synthetic_readings.h"

namespace {

using couteau::BootstrapOptions;
using couteau::testing::Bench;
using couteau::testing::Coverage;
using couteau::testing::kFigureNames;
using couteau::testing::StrehlCalibration;
using couteau::testing::Surface;
using couteau::testing::Truth;

constexpr const char* kUsage =
    "usage: interval_coverage [--tests N] [--resamples N] [--threads N]\n"
    "\n"
    "Counts, over N synthetic tests of each bench (2, 3, 5, 10 and 20 series; pins and edges;\n"
    "a fixed and a moving source), how often the bootstrap's 68 % and 95 % intervals of the\n"
    "conic, the correction, the RMS, the P-V and the Strehl hold the truth, and how often the\n"
    "probability that the Strehl is at least 0.8 is right, in bins of what it states. A cell\n"
    "outside 63-73 % or 92-97 % is marked with *, and makes the exit status 1.\n"
    "\n"
    "  --tests N      tests of each bench (1200)\n"
    "  --resamples N  resamples of each test's bootstrap (2000, the bootstrap's own)\n"
    "  --threads N    tests run at once (6)\n";

struct Options {
  // A share of 300 tests spreads by 1.3 points about 95 %: of the grid's hundred 95 % cells some
  // five would fall outside 92-97 % by chance alone. Of 1,200, by 0.6 points.
  int tests = 1200;
  std::size_t resamples = BootstrapOptions{}.resamples;
  unsigned threads = 6;
};

template <typename Number>
bool parsed(const char* text, Number& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value > 0;
}

std::vector<Bench> everyBench() {
  std::vector<Bench> benches;
  for (const int series : {2, 3, 5, 10, 20}) {
    for (const couteau::ZoneForm form : {couteau::ZoneForm::Radii, couteau::ZoneForm::Edges}) {
      for (const couteau::Source source : {couteau::Source::Fixed, couteau::Source::Moving}) {
        benches.push_back({series, form, source});
      }
    }
  }
  return benches;
}

// job(i) for every i below `jobs`, on `threads` threads taking the next one as they finish.
template <typename Job>
void runJobs(std::size_t jobs, unsigned threads, const Job& job) {
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < jobs; i = next++) {
        job(i);
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
}

// The conic of a Strehl of 0.8 on the bench, between the paraboloid and a conic well off it.
double conicOfStrehl08(const Bench& bench) {
  double near = -1;
  double far = -0.5;
  for (int step = 0; step < 60; ++step) {
    const double middle = (near + far) / 2;
    (truthOf(Surface{couteau::testing::kBenchRadius, middle}, bench).strehl >= 0.8 ? near : far) =
        middle;
  }
  return (near + far) / 2;
}

// The mirrors of the probability's tests of the bench: conics spread evenly over three
// standard errors of the fitted conic on either side of the one of a Strehl of 0.8, so that
// every bench's tests state probabilities across the range.
std::vector<Surface> probabilityMirrors(const Bench& bench, int tests) {
  const double conic = conicOfStrehl08(bench);
  const Surface middle{couteau::testing::kBenchRadius, conic};
  const double spread = 3 * couteau::testing::syntheticTest(middle, bench, 0).conic.standardError;
  std::vector<Surface> mirrors;
  mirrors.reserve(static_cast<std::size_t>(tests));
  for (int t = 0; t < tests; ++t) {
    mirrors.push_back({middle.radiusMm, conic + spread * (2 * (t + 0.5) / tests - 1)});
  }
  return mirrors;
}

void printCoverage(const std::vector<Bench>& benches, const std::vector<Coverage>& coverage) {
  std::printf("%-25s", "bench (68 % and 95 %)");
  for (const char* figure : kFigureNames) {
    std::printf(" %-12s", figure);
  }
  std::printf("\n");
  for (std::size_t b = 0; b < benches.size(); ++b) {
    std::printf("%-25s", nameOf(benches[b]).c_str());
    for (std::size_t f = 0; f < kFigureNames.size(); ++f) {
      std::printf(" %.3f %.3f%c", coverage[b].share(f, 0), coverage[b].share(f, 1),
                  coverage[b].calibrated(f) ? ' ' : '*');
    }
    std::printf("\n");
  }
}

template <std::size_t kBins>
void printCalibration(const char* name, const StrehlCalibration<kBins>& calibration) {
  std::printf("%-10s", name);
  for (std::size_t bin = 0; bin < kBins; ++bin) {
    if (calibration.tests[bin] == 0) {
      std::printf("  %-21s", "-");
    } else {
      std::printf("  %4d %.3f %.3f", calibration.tests[bin], calibration.said(bin),
                  calibration.share(bin));
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int a = 1; a < argc; a += 2) {
    const std::string option = argv[a];
    const char* value = a + 1 < argc ? argv[a + 1] : "";
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option != "--tests" && option != "--resamples" && option != "--threads") {
      std::fprintf(stderr, "interval_coverage: %s: no such option (see --help)\n", option.c_str());
      return 2;
    }
    const bool good = option == "--tests"       ? parsed(value, options.tests)
                      : option == "--resamples" ? parsed(value, options.resamples)
                                                : parsed(value, options.threads);
    if (!good) {
      std::fprintf(stderr, "interval_coverage: %s \"%s\": not a count above 0\n", option.c_str(),
                   value);
      return 2;
    }
  }

  const std::vector<Bench> benches = everyBench();
  const auto tests = static_cast<std::size_t>(options.tests);
  BootstrapOptions bootstrap;
  bootstrap.resamples = options.resamples;
  bootstrap.threads = 1;  // the tests, not their resamples, spread over the threads

  std::vector<Truth> truths;
  std::vector<std::vector<Surface>> mirrors;
  for (const Bench& bench : benches) {
    truths.push_back(truthOf(couteau::testing::coverageMirror(), bench));
    mirrors.push_back(probabilityMirrors(bench, options.tests));
  }
  // Each test's own count, added up by bench once every thread is done.
  std::vector<Coverage> held(benches.size() * tests);
  std::vector<StrehlCalibration<5>> right(benches.size() * tests);
  runJobs(2 * held.size(), options.threads, [&](std::size_t job) {
    const std::size_t i = job % held.size();
    const std::size_t b = i / tests;
    const int t = static_cast<int>(i % tests);
    if (job < held.size()) {
      held[i] = coverageOfTest(benches[b], truths[b], t, bootstrap);
      return;
    }
    const Surface& mirror = mirrors[b][static_cast<std::size_t>(t)];
    const couteau::Analysis analysis = couteau::testing::syntheticTest(mirror, benches[b], t);
    right[i].count(
        couteau::bootstrapIntervals(analysis, {}, bootstrap).disc.strehlAtLeast08Probability,
        truthOf(mirror, benches[b]).strehl);
  });

  std::vector<Coverage> coverage(benches.size());
  std::vector<StrehlCalibration<5>> bySeries(benches.size() / 4);
  StrehlCalibration<5> overall;
  for (std::size_t i = 0; i < held.size(); ++i) {
    coverage[i / tests].add(held[i]);
    bySeries[i / tests / 4].add(right[i]);
    overall.add(right[i]);
  }
  std::printf("%d tests of each bench, %zu resamples each\n\n", options.tests, options.resamples);
  printCoverage(benches, coverage);
  std::printf(
      "\nStrehl >= 0.8: tests, stated probability and share right, in bins of the stated one\n");
  std::printf("%-10s", "series");
  for (const char* bin : {"0-0.2", "0.2-0.4", "0.4-0.6", "0.6-0.8", "0.8-1"}) {
    std::printf("  %-21s", bin);
  }
  std::printf("\n");
  for (std::size_t s = 0; s < bySeries.size(); ++s) {
    printCalibration(std::to_string(benches[4 * s].series).c_str(), bySeries[s]);
  }
  printCalibration("all", overall);
  const bool calibrated = std::all_of(coverage.begin(), coverage.end(), [](const Coverage& c) {
    for (std::size_t f = 0; f < kFigureNames.size(); ++f) {
      if (!c.calibrated(f)) {
        return false;
      }
    }
    return true;
  });
  return calibrated ? 0 : 1;
}
