#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "mirror_record.h"
#include "reduction.h"

namespace {

// Counts every allocation, to show that a reduction makes none.
std::size_t allocations = 0;

}  // namespace

// Kept out of line, the replacements are not mistaken for a mismatched malloc and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace couteau {
namespace {

// A 406 mm mirror at f/4.5 on its six default zones, readings to a hundredth of a millimetre.
void setSixZones() {
  constexpr std::array<float, 6> edges{70.7f, 108.4f, 136, 159, 182, 203};
  constexpr std::array<float, 6> md1{13.42f, 14.56f, 15.70f, 16.93f, 18.27f, 19.71f};
  constexpr std::array<float, 6> md2{13.44f, 14.55f, 15.73f, 16.95f, 18.24f, 19.74f};
  MirrorTest& test = mirrorTest;
  ZoneTable& zones = test.zoneTable;
  test.diameter = 406;
  test.radius = 3654;
  test.zoneCount = 6;
  std::copy(edges.begin(), edges.end(), zones.hx.begin() + 1);
  std::copy(md1.begin(), md1.end(), zones.md1.begin() + 1);
  std::copy(md2.begin(), md2.end(), zones.md2.begin() + 1);
  for (int i = 1; i <= 6; ++i) {
    zones.hm[i] =
        i == 1
            ? zones.hx[1] / 2
            : static_cast<float>((Extended{zones.hx[i]} - zones.hx[i - 1]) / 2 + zones.hx[i - 1]);
  }
}

void reduceSixZones(benchmark::State& state) {
  setSixZones();
  const std::size_t before = allocations;
  for (auto _ : state) {
    reduceZones();
    benchmark::DoNotOptimize(mirrorTest.bestParabola);
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] =
      static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(reduceSixZones);

}  // namespace
}  // namespace couteau
