#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis.h"
#include "history_plot.h"
#include "journal_entry.h"

namespace {

// A mirror's history of 50 test files of a 200 mm f/5 mirror, four series over four zones read
// to 0.01 mm with a scatter of one to three hundredths, its correction wandering about 100 %.
std::vector<couteau::JournalTest> fiftyTests() {
  std::mt19937 draws(7);
  const std::vector<double> edges{0, 36, 66, 83, 100};
  std::vector<couteau::JournalTest> tests;
  for (int t = 0; t < 50; ++t) {
    std::normal_distribution<double> scatter(0, 0.01 + 0.002 * (t % 10));
    couteau::Measurement test;
    test.diameterMm = 200;
    test.radiusMm = 2000;
    test.zonesMm = edges;
    for (int s = 0; s < 4; ++s) {
      std::vector<double>& series = test.readingsMm.emplace_back();
      for (int z = 0; z < 4; ++z) {
        const double h = test.zoneRadiusMm(z);
        const double reading =
            10 + couteau::expectedReadingMm(h, 2000, -1 + 0.01 * (t % 7), test.source);
        series.push_back(std::round((reading + scatter(draws)) * 100) / 100);
      }
    }
    couteau::JournalTest entry;
    entry.number = t + 1;
    entry.date = "2026-12-31T20:00:00+01:00";
    entry.measured = test;
    tests.push_back(entry);
  }
  return tests;
}

// The points of the history's plot, each with the bars of its 2,000 resamples. Its
// instructions are counted by valgrind --tool=callgrind running
// build/bench/history_bench --benchmark_min_time=0.
void BM_HistoryPoints(benchmark::State& state) {
  const std::vector<couteau::JournalTest> tests = fiftyTests();
  for (auto _ : state) {
    for (const couteau::JournalTest& test : tests) {
      benchmark::DoNotOptimize(couteau::historyPoint(test));
    }
  }
}
BENCHMARK(BM_HistoryPoints);

}  // namespace
