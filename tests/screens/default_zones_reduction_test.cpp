/*
 * Checks properties of the zone reduction on generated mirrors instead of fixed results. A seed
 * determines one mirror, with zones from the program's default set or from random widths, and the
 * maker writes it into the shared record mirrorTest. The reduction works on that record in place,
 * so the test resets it before a seed, fills it, reduces it, checks it, then reduces again to see
 * that the numbers stay.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "entry.h"
#include "mirror_record.h"
#include "reduction.h"
#include "reduction_checks.h"

namespace couteau {
namespace {

using namespace testing;

// The edge radii of the entry's default zones for the diameter.
std::vector<float> defaultZones(float diameter) {
  mirrorTest.diameter = diameter;
  defaultZoneSet();
  const ZoneColumn& hx = mirrorTest.zoneTable.hx;
  // Zones start at row 1, so row 0 is skipped; the count is kept as a float and goes through
  // indexOf to serve as an offset.
  return {hx.begin() + 1, hx.begin() + 1 + indexOf(mirrorTest.zoneCount)};
}

// Random mirrors as typed by a maker: whole millimetres, radii to a tenth, readings to a
// hundredth around the paraboloid plus a constant and some noise.
class MirrorMaker {
 public:
  explicit MirrorMaker(std::uint32_t seed) : engine_(seed) {}

  void make() {
    const double diameter = std::round(uniform(80, 600));
    const double radius = std::round(2 * uniform(3, 12) * diameter * 10) / 10;
    std::vector<float> edges;
    if (engine_() % 2 == 0) {
      edges = defaultZones(static_cast<float>(diameter));
    } else {
      const std::size_t count = 1 + engine_() % 6;
      std::vector<double> widths;
      for (std::size_t i = 0; i < count; ++i) {
        widths.push_back(uniform(0.2, 1));
      }
      double total = 0;
      for (double width : widths) {
        total += width;
      }
      double edge = 0;
      for (double width : widths) {
        edge += width;
        // Scaled so that the last edge is half the diameter: widths 0.5, 1 and 0.5 on 200 mm give
        // 25, 75 and 100. The smallest share, 0.2 of 5.2 on 80 mm, is still about 1.5 mm, so
        // rounding to a tenth keeps the edges increasing.
        edges.push_back(static_cast<float>(std::round(edge / total * diameter / 2 * 10) / 10));
      }
    }
    setZones(static_cast<float>(diameter), static_cast<float>(radius), edges);
    const double constant = uniform(2, 30);
    const double noise = uniform(0.001, 0.05);
    ZoneTable& zones = mirrorTest.zoneTable;
    for (int i = 1; i <= std::ssize(edges); ++i) {
      const double onParaboloid = double{zones.hm[i]} * zones.hm[i] / radius + constant;
      zones.md1[i] = reading(onParaboloid + uniform(-noise, noise));
      zones.md2[i] = reading(onParaboloid + uniform(-noise, noise));
    }
  }

 private:
  double uniform(double low, double high) {
    // Dividing the engine's 32 bits by 2^32 gives 0 up to but not including 1. The standard
    // distributions may differ between libraries; this keeps a seed's mirror the same, which the
    // two near-tie seeds rely on.
    return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0);
  }
  static float reading(double mm) { return static_cast<float>(std::round(mm * 100) / 100); }

  std::mt19937 engine_;
};

// Seeds 1 to 3000, then two whose zones nearly tie so that no pair holds.
TEST_F(Reduction, GeneratedMirrorsKeepTheProperties) {
  std::vector<std::uint32_t> seeds(3000);
  std::iota(seeds.begin(), seeds.end(), 1);
  const std::vector<std::uint32_t> nearTies{27004, 28429};
  seeds.insert(seeds.end(), nearTies.begin(), nearTies.end());
  for (std::uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    mirrorTest = MirrorTest{};
    MirrorMaker(seed).make();
    reduceZones();
    if (std::find(nearTies.begin(), nearTies.end(), seed) != nearTies.end()) {
      EXPECT_EQ(mirrorTest.pairHolds, 0.0f);
    }
    const std::vector<float> first = numbers();
    expectBalancedAberrations();
    expectCandidatesOnOneSide();
    expectNoNaN();
    reduceZones();
    // Compared as bits because == takes 0 and -0 as equal.
    EXPECT_EQ(bitsOf(numbers()), bitsOf(first));
    if (HasFailure()) {
      break;
    }
  }
}

}  // namespace
}  // namespace couteau
