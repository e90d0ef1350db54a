#include <benchmark/benchmark.h>

#include <vector>

#include "analysis.h"
#include "mirror_record.h"

namespace {

// The worked example's mirror, its readings shifted by `shiftMm`.
couteau::MirrorTest workedExample(double shiftMm) {
  couteau::MirrorTest test;
  test.diameter = 200;
  test.radius = 2000;
  test.zoneCount = 4;
  const float edges[] = {36, 66, 83, 100};
  const double md1[] = {10.15, 11.30, 12.75, 14.19};
  for (int i = 1; i <= 4; ++i) {
    test.zoneTable.hx[i] = edges[i - 1];
    test.zoneTable.hm[i] = (test.zoneTable.hx[i] + test.zoneTable.hx[i - 1]) / 2;
    test.zoneTable.md1[i] = static_cast<float>(md1[i - 1] + shiftMm);
    test.zoneTable.md2[i] = static_cast<float>(md1[i - 1] + 0.02 + shiftMm);
  }
  return test;
}

// One test (three reductions: the test and each series alone) or an average of several (one).
void BM_Analyse(benchmark::State& state) {
  std::vector<couteau::MirrorTest> tests;
  tests.reserve(static_cast<std::size_t>(state.range(0)));
  for (int t = 0; t < state.range(0); ++t) {
    tests.push_back(workedExample(0.001 * t));
  }
  couteau::AnalysisOptions options;
  options.obstructionMm = 50;
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::analyse(tests, options));
  }
}
BENCHMARK(BM_Analyse)->Arg(1)->Arg(3)->Arg(30);

// A finely sampled profile: the figures' cost grows with its points.
void BM_WavefrontFigures(benchmark::State& state) {
  std::vector<couteau::ProfilePoint> profile;
  const auto points = static_cast<int>(state.range(0));
  for (int k = 0; k <= points; ++k) {
    const double r = 100.0 * k / points;
    profile.push_back({r, 1e-7 * r * r * r * r});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::wavefrontFigures(profile, 25, 560));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WavefrontFigures)->Arg(6)->Arg(4000);

}  // namespace
