#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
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

// The figure of N tests a tenth of a day apart, their figures wandering and each with its bar.
couteau::HistoryFigure figureOf(int count) {
  std::mt19937 draws(11);
  std::normal_distribution<double> wander(0, 1);
  std::vector<couteau::HistoryPoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int t = 0; t < count; ++t) {
    const double precision = 40 * std::exp(0.3 * wander(draws));
    const double rms = 25 * std::exp(0.3 * wander(draws));
    const double correction = 100 + 5 * wander(draws);
    points.push_back({t + 1,
                      20800 + 0.1 * t,
                      precision,
                      {0.8 * precision, 1.2 * precision},
                      rms,
                      {0.9 * rms, 1.1 * rms},
                      correction,
                      {correction - 3, correction + 3}});
  }
  return couteau::historyFigure(200, 2000, std::move(points));
}

// The history's plot of N tests drawn into a PDF, from its points to the document's bytes. Its
// instructions are counted by valgrind --tool=callgrind running
// build/bench/history_bench --benchmark_filter=BM_HistoryDrawing/1000 --benchmark_min_time=0,
// its peak memory by /usr/bin/time -v of the same at 100000.
void BM_HistoryDrawing(benchmark::State& state) {
  const couteau::HistoryFigure figure = figureOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::drawHistoryFigure(figure, couteau::DocumentKind::Pdf));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HistoryDrawing)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
