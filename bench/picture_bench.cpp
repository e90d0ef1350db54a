/*
 * Times text written over the screen, a fill and the encoding of a picture as PNG. Each benchmark
 * keeps one Display for all its iterations.
 */
#include <benchmark/benchmark.h>

#include "graphics.h"
#include "headless.h"

namespace couteau {
namespace {

constexpr std::uint8_t kSparseDots[] = {0x10, 0x00, 0x00};

void fullScreenOfText(benchmark::State& state) {
  Display display;
  for (auto _ : state) {
    display.setCursor(1, 1);
    for (int i = 0; i < Display::kRows * Display::kColumns - 1; ++i) {
      display.putChar(static_cast<std::uint8_t>('A' + i % 26));
    }
    benchmark::DoNotOptimize(display.version());
  }
}
BENCHMARK(fullScreenOfText);

void fillOfTheWholePicture(benchmark::State& state) {
  Display display;
  Graphics graphics(display);
  for (auto _ : state) {
    // Without the clearing, every fill after the first would start on dots already drawn.
    display.clear();
    graphics.fill(320, 100, kSparseDots);
    benchmark::DoNotOptimize(display.version());
  }
}
BENCHMARK(fillOfTheWholePicture);

void pngOfADrawnPicture(benchmark::State& state) {
  Display display;
  Graphics graphics(display);
  graphics.line(50, 140, 450, 140);
  graphics.line(50, 140, 50, 0);
  graphics.line(50, 67, 450, 12);
  // Starts just inside the corner where the first two lines meet at (50, 140): five dots across,
  // one up.
  graphics.fill(55, 139, kSparseDots);
  for (auto _ : state) {
    benchmark::DoNotOptimize(encodePng(display));
  }
}
BENCHMARK(pngOfADrawnPicture);

}  // namespace
}  // namespace couteau
