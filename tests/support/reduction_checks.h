#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mirror_record.h"
#include "reduction.h"

// What every reduction must hold, whatever the mirror: the checks of the reduction's own tests
// and of the entry's default zones reduced.
namespace couteau::testing {

inline constexpr float infinity = std::numeric_limits<float>::infinity();

// The typed fields as the entry leaves them: the edge radii as given, each mean radius half-way
// between two edges.
inline void setZones(float diameter, float radius, const std::vector<float>& edges) {
  MirrorTest& test = mirrorTest;
  ZoneTable& zones = test.zoneTable;
  test.diameter = diameter;
  test.radius = radius;
  test.zoneCount = static_cast<float>(edges.size());
  std::copy(edges.begin(), edges.end(), zones.hx.begin() + 1);
  for (int i = 1; i <= std::ssize(edges); ++i) {
    zones.hm[i] =
        i == 1
            ? static_cast<float>(Extended{zones.hx[1]} / 2)
            : static_cast<float>((Extended{zones.hx[i]} - zones.hx[i - 1]) / 2 + zones.hx[i - 1]);
  }
}

inline void setReadings(const std::vector<float>& md1, const std::vector<float>& md2) {
  std::copy(md1.begin(), md1.end(), mirrorTest.zoneTable.md1.begin() + 1);
  std::copy(md2.begin(), md2.end(), mirrorTest.zoneTable.md2.begin() + 1);
}

// "-0.002860" allows half a unit of its last digit; "0+-1e-7" states its tolerance.
inline void expectShown(float value, const std::string& shown) {
  const auto plusMinus = shown.find("+-");
  if (plusMinus != std::string::npos) {
    EXPECT_NEAR(value, std::stod(shown), std::stod(shown.substr(plusMinus + 2))) << shown;
    return;
  }
  const auto point = shown.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
  EXPECT_NEAR(value, std::stod(shown), 0.5 * std::pow(10.0, -decimals)) << shown;
}

// The zone table's columns, the arrays of the reduction and the heights of every candidate.
inline std::vector<const std::array<float, 7>*> arraysBySevenEdges(
    const MirrorTest& test = mirrorTest) {
  const ZoneTable& zones = test.zoneTable;
  std::vector<const std::array<float, 7>*> arrays{
      &zones.hx,           &zones.hm,           &zones.hm2R,     &zones.hm4f,
      &zones.md1,          &zones.md2,          &zones.md1d2,    &zones.mv,
      &zones.deltaC,       &zones.lbf,          &zones.lbfp,     &zones.u6,
      &test.readingExcess, &test.profileHeight, &test.deviation, &test.sortBuffer};
  for (const auto& heights : test.parabolaHeight) {
    arrays.push_back(&heights);
  }
  return arrays;
}

// Every number of the record, in a fixed order.
inline std::vector<float> numbers(const MirrorTest& test = mirrorTest) {
  std::vector<float> all{test.diameter,      test.radius,        test.zoneCount, test.focal,
                         test.focalRatio,    test.airyRadius,    test.vOffset,   test.bestParabola,
                         test.highestHeight, test.lowestHeight,  test.maxEdge,   test.minEdge,
                         test.candidateFits, test.pairDeviation, test.pairHolds};
  for (const auto* entries : arraysBySevenEdges(test)) {
    all.insert(all.end(), entries->begin(), entries->end());
  }
  for (const auto* entries :
       {&test.parabolaA, &test.parabolaB, &test.largestDeviation, &test.lambdaRatio}) {
    all.insert(all.end(), entries->begin(), entries->end());
  }
  return all;
}

// Every entry of the rows above n, in a fixed order.
inline std::vector<float> entriesAbove(int n) {
  std::vector<float> all;
  for (const auto* entries : arraysBySevenEdges()) {
    all.insert(all.end(), entries->begin() + n + 1, entries->end());
  }
  return all;
}

inline std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  bits.reserve(values.size());
  for (float value : values) {
    bits.push_back(std::bit_cast<std::uint32_t>(value));
  }
  return bits;
}

inline void expectNoNaN() {
  const std::vector<float> all = numbers();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(std::isnan(all[i])) << "number " << i;
  }
}

// The origin makes the largest transverse aberration smallest: the most positive and the most
// negative zone are as far out as each other, up to the rounding of the floats in between.
inline void expectBalancedAberrations() {
  const MirrorTest& test = mirrorTest;
  const ZoneTable& zones = test.zoneTable;
  const int n = indexOf(test.zoneCount);
  float highest = 0;
  float lowest = 0;
  float steepest = 0;
  float farthestReading = 0;
  for (int i = 1; i <= n; ++i) {
    highest = std::max(highest, zones.lbf[i]);
    lowest = std::min(lowest, zones.lbf[i]);
    steepest = std::max(steepest, zones.hm4f[i]);
    farthestReading = std::max(farthestReading, zones.md1d2[i]);
  }
  const double slack = 1000.0 * steepest * 8 * std::numeric_limits<float>::epsilon() *
                       std::max(farthestReading, test.vOffset);
  EXPECT_NEAR(highest, -lowest, slack) << "V " << test.vOffset;
}

// Each tried candidate stays on its side of the profile and meets it at its anchor and at one
// edge in its search direction; its deviation is the farthest profile point.
inline void expectCandidatesOnOneSide() {
  const MirrorTest& test = mirrorTest;
  const int n = indexOf(test.zoneCount);
  const int maxEdge = indexOf(test.maxEdge);
  const int minEdge = indexOf(test.minEdge);
  for (int i = 0; i <= n; ++i) {
    EXPECT_LE(test.profileHeight[i], test.profileHeight[maxEdge] + 0.00001f) << i;
    EXPECT_GE(test.profileHeight[i], test.profileHeight[minEdge] - 0.00001f) << i;
  }
  constexpr float touching = 0.001f;
  for (int t = 1; t <= 4; ++t) {
    SCOPED_TRACE("candidate " + std::to_string(t));
    const bool onHighest = t % 2 == 1;
    const int step = t == 1 || t == 4 ? 1 : -1;
    const int anchor = onHighest ? maxEdge : minEdge;
    if (anchor == (step > 0 ? n : 0)) {
      EXPECT_EQ(test.largestDeviation[t], 0.0f);
      EXPECT_EQ(test.lambdaRatio[t], 0.0f);
      continue;
    }
    bool partnerMet = false;
    float farthest = 0;
    for (int k = 0; k <= n; ++k) {
      const float deviation =
          static_cast<float>(Extended{test.profileHeight[k]} - test.parabolaHeight[t][k]);
      EXPECT_TRUE(onHighest ? deviation <= 0.001f : deviation >= -0.001f)
          << "edge " << k << " deviation " << deviation;
      if ((k - anchor) * step > 0 && std::fabs(deviation) <= touching) {
        partnerMet = true;
      }
      if (k == anchor) {
        EXPECT_LE(std::fabs(deviation), touching);
      }
      farthest = std::max(farthest, std::fabs(deviation));
    }
    EXPECT_TRUE(partnerMet);
    EXPECT_NEAR(test.largestDeviation[t], farthest, touching);
    if (test.largestDeviation[t] == 0) {
      EXPECT_EQ(test.lambdaRatio[t], infinity);
    } else {
      EXPECT_FLOAT_EQ(test.lambdaRatio[t], 560 / test.largestDeviation[t]);
    }
  }
  const int best = indexOf(test.bestParabola);
  ASSERT_TRUE(best >= 1 && best <= 4) << best;
  for (int t = 1; t <= 4; ++t) {
    EXPECT_TRUE(t < best ? test.lambdaRatio[t] < test.lambdaRatio[best]
                         : test.lambdaRatio[t] <= test.lambdaRatio[best])
        << "candidate " << t;
  }
}

class Reduction : public ::testing::Test {
 protected:
  void SetUp() override { mirrorTest = MirrorTest{}; }

  static void setWorkedExample() {
    setZones(200, 2000, {36, 66, 83, 100});
    setReadings({10.15f, 11.30f, 12.75f, 14.19f}, {10.17f, 11.32f, 12.77f, 14.21f});
  }
};

}  // namespace couteau::testing
