#include <benchmark/benchmark.h>

#include <span>

#include "analysis.h"
#include "headless.h"
#include "measurement.h"
#include "simulation_figure.h"
#include "simulation_report.h"

namespace couteau {
namespace {

// The worked example's mirror, with its small errors.
MeasuredMirror workedExample() {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 36, 66, 83, 100};
  test.readingsMm = {{10.15, 11.30, 12.75, 14.19}, {10.17, 11.32, 12.77, 14.21}};
  return measuredMirror(analyse(std::span(&test, 1), {}));
}

// A picture of each mirror at 512 px, side by side, from the simulation to the PNG's bytes.
void simulationToPng(benchmark::State& state, SimulationKind kind) {
  const MeasuredMirror mirror = workedExample();
  SimulationRequest request;
  request.kind = kind;
  request.heading = "Test 1";
  request.measuredName = "Miroir mesuré";
  request.foucault.sizePx = 512;
  request.ronchi = {100 / 25.4, -10.2, 512};
  request.linesPerInch = 100;
  request.star.sizePx = 512;
  for (auto _ : state) {
    const Simulation simulation = simulate(mirror, request);
    benchmark::DoNotOptimize(encodeGreyPng(rasterOfSimulationFigure(simulation.figure)));
  }
}

void foucaultPicture(benchmark::State& state) {
  simulationToPng(state, SimulationKind::Foucault);
}
BENCHMARK(foucaultPicture)->Unit(benchmark::kMillisecond);

void ronchiPicture(benchmark::State& state) {
  simulationToPng(state, SimulationKind::Ronchi);
}
BENCHMARK(ronchiPicture)->Unit(benchmark::kMillisecond);

// The focused image and the rings 4 waves inside and outside focus, with the figures.
void starTestWithItsRings(benchmark::State& state) {
  simulationToPng(state, SimulationKind::Star);
}
BENCHMARK(starTestWithItsRings)->Unit(benchmark::kMillisecond);

void spotDiagramPicture(benchmark::State& state) {
  simulationToPng(state, SimulationKind::Spot);
}
BENCHMARK(spotDiagramPicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace couteau
