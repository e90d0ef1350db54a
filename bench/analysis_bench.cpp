#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "measurement.h"
#include "measurement_toml.h"

namespace {

// The worked example's mirror, its readings shifted by `shiftMm`.
couteau::Measurement workedExample(double shiftMm) {
  couteau::Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 36, 66, 83, 100};
  const std::vector<double> md1{10.15, 11.30, 12.75, 14.19};
  for (const double offset : {0.0, 0.02}) {
    std::vector<double>& series = test.readingsMm.emplace_back();
    for (const double reading : md1) {
      series.push_back(reading + offset + shiftMm);
    }
  }
  return test;
}

// One test (three reductions for the bulletin: the test and each series alone) or an average
// of several (one).
void BM_Analyse(benchmark::State& state) {
  std::vector<couteau::Measurement> tests;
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

// A test file of 50 pins and 100 series of a 400 mm f/4 mirror, readings to 0.01 mm as a
// gauge gives them, a few zones left unread.
std::string largestTestFile() {
  std::string text = "diameter = 400.0\nradius = 3200.0\nradii = [";
  std::vector<double> radii;
  for (int z = 0; z < couteau::kMostZones; ++z) {
    radii.push_back(200 * std::sqrt((z + 0.5) / couteau::kMostZones));
    text += (z == 0 ? "" : ", ") + std::to_string(radii.back()).substr(0, 6);
  }
  text += "]\nreadings = [\n";
  for (int s = 0; s < couteau::kMostSeries; ++s) {
    text += "  [";
    for (int z = 0; z < couteau::kMostZones; ++z) {
      const double reading =
          5 + radii[static_cast<std::size_t>(z)] * radii[static_cast<std::size_t>(z)] / 3200 +
          0.01 * ((s * 7 + z * 3) % 5 - 2);
      char number[16];
      std::snprintf(number, sizeof number, "%.2f", reading);
      text += (z == 0 ? "" : ", ") + std::string((s + z) % 37 == 0 ? "nan" : number);
    }
    text += "],\n";
  }
  return text + "]\n";
}

// What `couteau analyse FILE` does for the largest test file: read it, analyse it, and lay out
// its report, given the intervals (whose resamples BM_BootstrapLargestTestFile counts).
void BM_LargestTestFile(benchmark::State& state) {
  const std::string text = largestTestFile();
  const couteau::AnalysisOptions options;
  const couteau::Measurement read = couteau::measurementFromToml(text, "largest.toml");
  const couteau::BootstrapIntervals intervals =
      couteau::bootstrapIntervals(couteau::analyse(std::span(&read, 1), options), options);
  for (auto _ : state) {
    const couteau::Measurement test = couteau::measurementFromToml(text, "largest.toml");
    const couteau::Analysis analysis = couteau::analyse(std::span(&test, 1), options);
    const couteau::TestHeading heading{0, "largest.toml", ""};
    benchmark::DoNotOptimize(
        couteau::analysisReport(analysis, intervals, std::span(&heading, 1), options));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LargestTestFile);

// A test of 20 zones of equal area and 5 series of a 300 mm f/4.5 paraboloid, read to 0.01 mm
// with a scatter of about as much.
couteau::Measurement twentyZonesFiveSeries() {
  couteau::Measurement test;
  test.diameterMm = 300;
  test.radiusMm = 2700;
  constexpr int kZones = 20;
  for (int k = 0; k <= kZones; ++k) {
    test.zonesMm.push_back(150 * std::sqrt(static_cast<double>(k) / kZones));
  }
  for (int s = 0; s < 5; ++s) {
    std::vector<double>& series = test.readingsMm.emplace_back();
    for (int z = 0; z < kZones; ++z) {
      const double h = test.zoneRadiusMm(z);
      const double reading = 6 + couteau::expectedReadingMm(h, test.radiusMm, -1, test.source) +
                             0.01 * ((s * 7 + z * 3) % 5 - 2);
      series.push_back(std::round(reading * 100) / 100);
    }
  }
  return test;
}

// The 2,000 resamples of a test's readings and their intervals, on one thread and on as many as
// the machine gives. Their instructions, which must stay under 200 M for the test of 20 zones
// and 5 series, are counted by valgrind --tool=callgrind --toggle-collect='*bootstrapIntervals*'
// running build/bench/analysis_bench --benchmark_filter=BM_Bootstrap/1 --benchmark_min_time=0.
void bootstrapOf(benchmark::State& state, const couteau::Measurement& test) {
  const couteau::AnalysisOptions options;
  const couteau::Analysis analysis = couteau::analyse(std::span(&test, 1), options);
  couteau::BootstrapOptions bootstrap;
  bootstrap.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::bootstrapIntervals(analysis, options, bootstrap));
  }
}

void BM_Bootstrap(benchmark::State& state) {
  bootstrapOf(state, twentyZonesFiveSeries());
}
BENCHMARK(BM_Bootstrap)->Arg(1)->Arg(0)->UseRealTime();

// The largest test file: 5,000 readings drawn for each resample.
void BM_BootstrapLargestTestFile(benchmark::State& state) {
  bootstrapOf(state, couteau::measurementFromToml(largestTestFile(), "largest.toml"));
}
BENCHMARK(BM_BootstrapLargestTestFile)->Arg(1)->Arg(0)->UseRealTime();

}  // namespace
