/*
 * Checks the zone reduction and its sort through one global record, mirrorTest, which holds their
 * input and their results alike. A test writes the mirror and its zones, then the readings, calls
 * reduceZones() and looks at what the same record now holds. Columns keep zone or edge i in row i,
 * row 0 being the centre, so typed values start at row 1. Some tests compare with worked numbers,
 * down to the bit in one of them, while others check properties that hold for any sensible mirror,
 * including thousands of generated ones. As the record outlives a test, it is cleared before each
 * test and before each case of a loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "entry.h"
#include "mirror_test.h"
#include "reduction.h"

namespace couteau {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// The typed fields as the entry leaves them: the edge radii as given, each mean radius half-way
// between two edges.
void setZones(float diameter, float radius, const std::vector<float>& edges) {
  // Row 0 and the rows past the last edge are left as they are; tests that fill those rows
  // beforehand rely on it. The columns have seven rows, so at most six edges fit.
  MirrorTest& test = mirrorTest;
  ZoneTable& zones = test.zoneTable;
  test.diameter = diameter;
  test.radius = radius;
  test.zoneCount = static_cast<float>(edges.size());
  std::copy(edges.begin(), edges.end(), zones.hx.begin() + 1);
  // Zone 1 reaches from the centre to the first edge, so its mean radius is half that edge. Edges
  // 36, 66, 83 and 100 give 18, 51, 74.5 and 91.5; the second is (66 - 36) / 2 + 36. The sum is
  // carried out in Extended and rounded to a float once, as a second rounding could move the last
  // bit.
  for (int i = 1; i <= std::ssize(edges); ++i) {
    zones.hm[i] =
        i == 1
            ? static_cast<float>(Extended{zones.hx[1]} / 2)
            : static_cast<float>((Extended{zones.hx[i]} - zones.hx[i - 1]) / 2 + zones.hx[i - 1]);
  }
}

// Takes one reading per zone in each series and does not look at the zone count, so the lists must
// be as long as the edges given to setZones().
void setReadings(const std::vector<float>& md1, const std::vector<float>& md2) {
  std::copy(md1.begin(), md1.end(), mirrorTest.zoneTable.md1.begin() + 1);
  std::copy(md2.begin(), md2.end(), mirrorTest.zoneTable.md2.begin() + 1);
}

// The edge radii of the entry's default zones for the diameter.
std::vector<float> defaultZones(float diameter) {
  // Works through the record: the diameter goes in, defaultZoneSet() leaves the zone count and the
  // edges, and these are copied out. The vector owns its numbers, so setZones() can then write
  // them back into the same column.
  mirrorTest.diameter = diameter;
  defaultZoneSet();
  const ZoneColumn& hx = mirrorTest.zoneTable.hx;
  return {hx.begin() + 1, hx.begin() + 1 + indexOf(mirrorTest.zoneCount)};
}

// "-0.002860" allows half a unit of its last digit; "0+-1e-7" states its tolerance.
void expectShown(float value, const std::string& shown) {
  const auto plusMinus = shown.find("+-");
  if (plusMinus != std::string::npos) {
    // std::stod stops at the first character that cannot belong to the number, so "0+-1e-7" parses
    // as 0 here and the tolerance is read from behind the "+-".
    EXPECT_NEAR(value, std::stod(shown), std::stod(shown.substr(plusMinus + 2))) << shown;
    return;
  }
  const auto point = shown.find('.');
  // "-0.002860" has 9 characters with the point at index 2, hence 6 decimals and a tolerance of
  // 0.0000005. The trailing zero therefore counts. A text without a point, such as "0", allows a
  // whole 0.5.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
  EXPECT_NEAR(value, std::stod(shown), 0.5 * std::pow(10.0, -decimals)) << shown;
}

// The zone table's columns, the arrays of the reduction and the heights of every candidate.
std::vector<const std::array<float, 7>*> arraysBySevenEdges() {
  // The pointers lead into the global record, so what they show is its content at the time of
  // reading, not at the time of this call.
  const MirrorTest& test = mirrorTest;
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
std::vector<float> numbers() {
  // The order matters twice: two snapshots are compared position by position, and expectNoNaN()
  // reports a position. Numbers 0 to 14 are the scalars and 15 is hx[0], followed by seven numbers
  // an array, so "number 17" is hx[2].
  const MirrorTest& test = mirrorTest;
  std::vector<float> all{test.diameter,      test.radius,        test.zoneCount, test.focal,
                         test.focalRatio,    test.airyRadius,    test.vOffset,   test.bestParabola,
                         test.highestHeight, test.lowestHeight,  test.maxEdge,   test.minEdge,
                         test.candidateFits, test.pairDeviation, test.pairHolds};
  for (const auto* entries : arraysBySevenEdges()) {
    all.insert(all.end(), entries->begin(), entries->end());
  }
  // These hold one number per candidate, not one per edge, so their length differs from the arrays
  // above and they need a loop of their own.
  for (const auto* entries :
       {&test.parabolaA, &test.parabolaB, &test.largestDeviation, &test.lambdaRatio}) {
    all.insert(all.end(), entries->begin(), entries->end());
  }
  return all;
}

// Every entry of the rows above n, in a fixed order.
std::vector<float> entriesAbove(int n) {
  std::vector<float> all;
  for (const auto* entries : arraysBySevenEdges()) {
    // For n = 2 this takes rows 3 to 6 of each array.
    all.insert(all.end(), entries->begin() + n + 1, entries->end());
  }
  return all;
}

// Comparing bits is stricter than comparing floats: 0 and -0 count as different, and a NaN equals
// a NaN of the same bits, where == would say the opposite in both cases.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  bits.reserve(values.size());
  for (float value : values) {
    bits.push_back(std::bit_cast<std::uint32_t>(value));
  }
  return bits;
}

void expectNoNaN() {
  const std::vector<float> all = numbers();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(std::isnan(all[i])) << "number " << i;
  }
}

// The origin makes the largest transverse aberration smallest: the most positive and the most
// negative zone are as far out as each other, up to the rounding of the floats in between.
void expectBalancedAberrations() {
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
  // An aberration is 1000 * hm4f times a difference of readings, so a rounding error in a reading
  // grows by that factor. The slack allows 8 epsilon of the largest reading or origin: in the
  // worked example 1000 * 0.022875 * 8 * 1.19e-7 * 14.2, about 0.0003 against aberrations of
  // 0.2977.
  const double slack = 1000.0 * steepest * 8 * std::numeric_limits<float>::epsilon() *
                       std::max(farthestReading, test.vOffset);
  EXPECT_NEAR(highest, -lowest, slack) << "V " << test.vOffset;
}

// Each tried candidate stays on its side of the profile and meets it at its anchor and at one
// edge in its search direction; its deviation is the farthest profile point.
void expectCandidatesOnOneSide() {
  const MirrorTest& test = mirrorTest;
  const int n = indexOf(test.zoneCount);
  const int maxEdge = indexOf(test.maxEdge);
  const int minEdge = indexOf(test.minEdge);
  // The two extremes need only be extreme to within 0.00001, the step of the keys sortByKey()
  // orders by; heights closer than that may share a key.
  for (int i = 0; i <= n; ++i) {
    EXPECT_LE(test.profileHeight[i], test.profileHeight[maxEdge] + 0.00001f) << i;
    EXPECT_GE(test.profileHeight[i], test.profileHeight[minEdge] - 0.00001f) << i;
  }
  constexpr float touching = 0.001f;
  for (int t = 1; t <= 4; ++t) {
    SCOPED_TRACE("candidate " + std::to_string(t));
    // Odd candidates are anchored on the highest edge and even ones on the lowest; 1 and 4 look
    // towards the rim, 2 and 3 towards the centre.
    const bool onHighest = t % 2 == 1;
    const int step = t == 1 || t == 4 ? 1 : -1;
    const int anchor = onHighest ? maxEdge : minEdge;
    // The anchor is already the last edge in its direction, so there is nothing to pair it with.
    // Such a candidate must show zeros, which also keeps it from beating a tried one.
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
      // The product is positive just for edges beyond the anchor in the search direction: with
      // anchor 3 and step -1, edge 1 gives 2 and edge 4 gives -1.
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
    // A parabola that fits the profile exactly has no finite ratio, so infinity is expected in
    // place of 560 / 0. Otherwise a deviation of 6.713 gives 83.42.
    if (test.largestDeviation[t] == 0) {
      EXPECT_EQ(test.lambdaRatio[t], infinity);
    } else {
      EXPECT_FLOAT_EQ(test.lambdaRatio[t], 560 / test.largestDeviation[t]);
    }
  }
  const int best = indexOf(test.bestParabola);
  ASSERT_TRUE(best >= 1 && best <= 4) << best;
  // The best candidate has the largest ratio, and of equal ones the first wins: earlier candidates
  // must be strictly worse, later ones may tie.
  for (int t = 1; t <= 4; ++t) {
    EXPECT_TRUE(t < best ? test.lambdaRatio[t] < test.lambdaRatio[best]
                         : test.lambdaRatio[t] <= test.lambdaRatio[best])
        << "candidate " << t;
  }
}

class Reduction : public ::testing::Test {
 protected:
  void SetUp() override { mirrorTest = MirrorTest{}; }

  // Zone means of the two series are 10.16, 11.31, 12.76 and 14.20; the second series reads 0.02
  // more than the first in every zone.
  static void setWorkedExample() {
    setZones(200, 2000, {36, 66, 83, 100});
    setReadings({10.15f, 11.30f, 12.75f, 14.19f}, {10.17f, 11.32f, 12.77f, 14.21f});
  }
};

TEST_F(Reduction, WorkedExampleZoneTable) {
  setWorkedExample();
  // Row 0 is spoilt beforehand, so the zeros expected there further down must have been written by
  // the reduction and not left over from the cleared record.
  mirrorTest.zoneTable.hx[0] = 7;
  mirrorTest.profileHeight[0] = 7;
  reduceZones();
  const MirrorTest& test = mirrorTest;
  const ZoneTable& zones = test.zoneTable;
  struct Column {
    const char* name;
    const ZoneColumn& values;
    std::array<const char*, 4> shown;
  };
  // Zone 1 followed through the columns: 18² / 2000 = 0.162, the mean reading 10.16 less that is
  // 9.998, and 10.16 less the origin 10.00086 is 0.1591. The difference to 0.162 is -0.00286;
  // times 0.0045 and 1000 it gives lbf -0.01287, divided by 3.416 it gives lbfp -0.003768, and u6
  // is lbf with its sign turned.
  const Column columns[] = {
      {"hm2R", zones.hm2R, {"0.162", "1.3005", "2.775125", "4.186125"}},
      {"hm4f", zones.hm4f, {"0.0045", "0.01275", "0.018625", "0.022875"}},
      {"md1d2", zones.md1d2, {"10.16", "11.31", "12.76", "14.2"}},
      {"readingExcess", test.readingExcess, {"9.998", "10.0095", "9.984875", "10.013875"}},
      {"mv", zones.mv, {"0.1591", "1.309", "2.759", "4.199"}},
      {"deltaC", zones.deltaC, {"-0.002860", "0.008639", "-0.01599", "0.01301"}},
      {"lbf", zones.lbf, {"-0.01287", "0.1102", "-0.2977", "0.2977"}},
      {"lbfp", zones.lbfp, {"-0.003768", "0.03225", "-0.08715", "0.08715"}},
      {"u6", zones.u6, {"0.01287", "-0.1102", "0.2977", "-0.2977"}},
  };
  for (const Column& column : columns) {
    EXPECT_EQ(column.values[0], 0.0f) << column.name;
    int zone = 0;
    for (const char* shown : column.shown) {
      ++zone;
      SCOPED_TRACE(std::string(column.name) + " zone " + std::to_string(zone));
      expectShown(column.values[zone], shown);
    }
  }
  EXPECT_EQ(test.focal, 1000.0f);
  EXPECT_EQ(test.focalRatio, 5.0f);
  expectShown(test.airyRadius, "3.416");
  // Zones 3 and 4 set the origin, as the mean of their excesses weighted by hm4f: (9.984875 *
  // 0.018625 + 10.013875 * 0.022875) / 0.0415 = 10.00086. Their aberrations then come out as
  // -0.2977 and 0.2977.
  expectShown(test.vOffset, "10.00086");
  EXPECT_EQ(zones.hx[0], 0.0f);
  int edge = 0;
  // Each height adds u6 times the zone's width to the one before: 0.01287 * 36 = 0.463, then
  // -0.1102 * 30 more gives -2.84, and 0.2977 * 17 more gives 2.22.
  for (const char* height : {"0", "0.4634", "-2.841", "2.220", "-2.841"}) {
    SCOPED_TRACE("edge " + std::to_string(edge));
    expectShown(test.profileHeight[edge], height);
    ++edge;
  }
  // Checked again exactly, since the text "0" in the list above lets anything within 0.5 pass.
  EXPECT_EQ(test.profileHeight[0], 0.0f);
  expectBalancedAberrations();
}

TEST_F(Reduction, WorkedExampleCandidates) {
  setWorkedExample();
  reduceZones();
  const MirrorTest& test = mirrorTest;
  expectShown(test.highestHeight, "2.220");
  EXPECT_EQ(test.maxEdge, 3.0f);
  // Edges 2 and 4 both show as -2.841, so two more decimals are needed to tell that edge 2 is the
  // lower one and the rightful anchor.
  expectShown(test.profileHeight[2], "-2.84112");
  expectShown(test.profileHeight[4], "-2.84099");
  EXPECT_EQ(test.lowestHeight, test.profileHeight[2]);
  EXPECT_EQ(test.minEdge, 2.0f);
  struct Candidate {
    int anchor;
    int partner;
    const char* a;
    const char* b;
    const char* largestDeviation;
    const char* lambdaRatio;
  };
  // A parabola is a * h² + b through its anchor and partner. Candidate 1 passes through 2.220 at
  // 83 mm and -2.841 at 100 mm: a = -5.061 / (10000 - 6889) = -0.001627 and b = 2.220 + 0.001627 *
  // 6889 = 13.43. The profile being 0 at the centre, 13.43 is also its largest deviation. Where
  // the centre or a near tie makes a coefficient vanish, just a rounding residue is left, hence
  // the stated tolerance.
  const std::array<Candidate, 4> candidates{{
      {3, 4, "-0.001627", "13.43", "13.43", "41.71"},
      {2, 0, "-0.0006522", "0+-1e-7", "6.713", "83.42"},
      {3, 1, "0.0003141", "0.05631", "6.038", "92.74"},
      {2, 4, "0+-1e-7", "-2.841", "5.061", "110.6"},
  }};
  int t = 0;
  for (const Candidate& expected : candidates) {
    ++t;
    SCOPED_TRACE("candidate " + std::to_string(t));
    expectShown(test.parabolaA[t], expected.a);
    expectShown(test.parabolaB[t], expected.b);
    expectShown(test.largestDeviation[t], expected.largestDeviation);
    expectShown(test.lambdaRatio[t], expected.lambdaRatio);
    for (int edge : {expected.anchor, expected.partner}) {
      EXPECT_NEAR(test.parabolaHeight[t][edge], test.profileHeight[edge], 0.0001) << edge;
    }
  }
  EXPECT_EQ(test.bestParabola, 4.0f);
  expectCandidatesOnOneSide();
}

// Each formula evaluated in extended precision from the stored floats, rounded once when stored:
// a float or double evaluation of any step moves some of these by an ulp.
TEST_F(Reduction, WorkedExampleToTheBit) {
  setWorkedExample();
  reduceZones();
  const MirrorTest& test = mirrorTest;
  const ZoneTable& zones = test.zoneTable;
  struct Bits {
    const char* name;
    float value;
    float expected;
  };
  // Hexadecimal literals name a float exactly; 0x1.40070cp+3f is about 10.00086. Even the residue
  // of candidate 2's b, about -1.4e-8, is pinned, so a change in the order of operations shows up
  // here first.
  const Bits cases[] = {
      {"V", test.vOffset, 0x1.40070cp+3f},
      {"lbf 1", zones.lbf[1], -0x1.a5c73ep-7f},
      {"lbf 4", zones.lbf[4], 0x1.30dbc8p-2f},
      {"profileHeight 1", test.profileHeight[1], 0x1.da8026p-2f},
      {"profileHeight 2", test.profileHeight[2], -0x1.6ba9d8p+1f},
      {"profileHeight 3", test.profileHeight[3], 0x1.1c2d58p+1f},
      {"profileHeight 4", test.profileHeight[4], -0x1.6ba5bp+1f},
      {"parabolaA 2", test.parabolaA[2], -0x1.55f50ap-11f},
      {"parabolaB 2", test.parabolaB[2], -0x1.d8p-27f},
      {"parabolaA 3", test.parabolaA[3], 0x1.495b3ep-12f},
      {"parabolaB 3", test.parabolaB[3], 0x1.cd4552p-5f},
      {"parabolaB 4", test.parabolaB[4], -0x1.6bad0ep+1f},
      {"largestDeviation 3", test.largestDeviation[3], 0x1.827354p+2f},
      {"lambdaRatio 3", test.lambdaRatio[3], 0x1.72f74cp+6f},
  };
  for (const Bits& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), std::bit_cast<std::uint32_t>(c.expected))
        << c.name << " " << c.value;
  }
}

// Three zones nearly tie: with the origin of every pair rounded to a float, a third zone
// exceeds each pair by a hair, and the pair that comes closest gives the origin.
TEST_F(Reduction, NoPairHoldingStillGivesTheBalancedOrigin) {
  setZones(582, 9669.1f, defaultZones(582));
  setReadings({19.29f, 20.69f, 22.2f, 23.63f, 25.15f, 26.89f},
              {19.29f, 20.69f, 22.2f, 23.65f, 25.2f, 26.89f});
  // An origin left from before would be far from the expected 19.0092.
  mirrorTest.vOffset = 123;
  reduceZones();
  // Stops the test if a pair does hold, because the checks below would then no longer exercise the
  // fallback.
  ASSERT_EQ(mirrorTest.pairHolds, 0.0f);
  expectShown(mirrorTest.vOffset, "19.0092");
  expectBalancedAberrations();
  expectCandidatesOnOneSide();
  expectNoNaN();
}

TEST_F(Reduction, OneZoneTakesItsOwnReadingAsOrigin) {
  setZones(100, 1000, {50});
  setReadings({5.63f}, {5.66f});
  reduceZones();
  const MirrorTest& test = mirrorTest;
  const ZoneTable& zones = test.zoneTable;
  EXPECT_EQ(test.vOffset, test.readingExcess[1]);
  EXPECT_NEAR(zones.mv[1], zones.hm2R[1], 1e-6);
  for (float nearlyZero :
       {zones.deltaC[1], zones.lbf[1], zones.lbfp[1], zones.u6[1], test.profileHeight[1]}) {
    EXPECT_NEAR(nearlyZero, 0, 1e-5);
  }
  expectCandidatesOnOneSide();
  expectNoNaN();
}

// Readings on hm²/R plus one constant: that constant is the origin and the mirror is perfect,
// exactly so when every reading excess is the same float.
TEST_F(Reduction, ReadingsOnTheParaboloidGiveThatOrigin) {
  struct Case {
    const char* name;
    float radius;
    std::vector<float> edges;
    float constant;
    bool exact;
  };
  // With R = 2048 the mean radii 16 and 48 give 0.125 and 1.125, which floats hold exactly, as
  // they do 10.125 and 11.125. With R = 2000 the readings are rounded, and about four float steps
  // at their size, 4e-6, are allowed.
  const Case cases[] = {
      {"exact floats", 2048, {32, 64}, 10, true},
      {"rounded floats", 2000, {36, 66, 83, 100}, 10.37f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirrorTest = MirrorTest{};
    setZones(200, c.radius, c.edges);
    const int n = static_cast<int>(c.edges.size());
    ZoneTable& zones = mirrorTest.zoneTable;
    for (int i = 1; i <= n; ++i) {
      zones.md1[i] = zones.md2[i] =
          static_cast<float>(Extended{zones.hm[i]} * zones.hm[i] / c.radius + c.constant);
    }
    reduceZones();
    const MirrorTest& test = mirrorTest;
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE("zone " + std::to_string(i));
      if (c.exact) {
        EXPECT_EQ(zones.deltaC[i], 0.0f);
        EXPECT_EQ(test.profileHeight[i], 0.0f);
      } else {
        EXPECT_NEAR(zones.deltaC[i], 0, 4e-6);
      }
    }
    if (c.exact) {
      EXPECT_EQ(test.vOffset, c.constant);
      EXPECT_EQ(test.pairHolds, 1.0f);
      EXPECT_EQ(test.pairDeviation, 0.0f);
      // On a flat profile both extremes are taken at the rim, so candidates 1 and 4 have no edge
      // further out and show 0. Candidates 2 and 3 fit without deviation and tie at infinity, and
      // the first of them is the best.
      const std::array<float, 5> ratios{0, 0, infinity, infinity, 0};
      EXPECT_EQ(test.lambdaRatio, ratios);
      EXPECT_EQ(test.bestParabola, 2.0f);
    } else {
      EXPECT_NEAR(test.vOffset, c.constant, 4e-6);
    }
    expectCandidatesOnOneSide();
    expectNoNaN();
  }
}

TEST_F(Reduction, FewerZonesLeaveTheRowsAboveAlone) {
  setWorkedExample();
  reduceZones();
  // Rows 5 and 6 get marks of their own, while rows 3 and 4 still hold results of the four-zone
  // reduction. Neither may change when two zones are reduced.
  for (auto* column : {&mirrorTest.zoneTable.lbf, &mirrorTest.profileHeight,
                       &mirrorTest.parabolaHeight[2], &mirrorTest.sortBuffer}) {
    (*column)[5] = 55;
    (*column)[6] = 66;
  }
  setZones(200, 2000, {36, 66});
  setReadings({10.15f, 11.30f}, {10.17f, 11.32f});
  // Taken after the new input is set and just before the second reduction, so any difference comes
  // from the reduction itself.
  const std::vector<float> above = entriesAbove(2);
  reduceZones();
  EXPECT_EQ(bitsOf(entriesAbove(2)), bitsOf(above));
  EXPECT_EQ(mirrorTest.readingExcess[0], 0.0f);
  expectCandidatesOnOneSide();
}

// A candidate whose anchor has no edge beyond it in its direction keeps its earlier parabola.
TEST_F(Reduction, UntriedCandidatesKeepTheirParabola) {
  struct Case {
    const char* name;
    std::vector<float> edges;
    std::vector<float> readings;
    std::vector<int> untried;
  };
  // In the first case the profile rises to about 33 and ends near 11, so the centre is lowest and
  // candidate 2 cannot go further in. In the second it dips to about -16 and ends near 8, so the
  // rim is highest and candidate 1 cannot go further out.
  const Case cases[] = {
      {"lowest at the centre", {60, 100}, {10.40f, 13.25f}, {2}},
      {"highest at the rim", {40, 100}, {10.25f, 12.40f}, {1}},
      {"no zone", {}, {}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirrorTest = MirrorTest{};
    MirrorTest& test = mirrorTest;
    test.vOffset = 3;
    test.bestParabola = 3;
    for (int t = 1; t <= 4; ++t) {
      test.parabolaA[t] = test.parabolaB[t] = 77;
      test.parabolaHeight[t].fill(77);
    }
    setZones(200, 2000, c.edges);
    setReadings(c.readings, c.readings);
    reduceZones();
    for (int t : c.untried) {
      SCOPED_TRACE("candidate " + std::to_string(t));
      EXPECT_EQ(test.parabolaA[t], 77.0f);
      EXPECT_EQ(test.parabolaB[t], 77.0f);
      for (float height : test.parabolaHeight[t]) {
        EXPECT_EQ(height, 77.0f);
      }
      EXPECT_EQ(test.largestDeviation[t], 0.0f);
      EXPECT_EQ(test.lambdaRatio[t], 0.0f);
    }
    // Without zones the origin and the best candidate must keep the 3 set above. The shared check
    // is left out here: among four equal ratios it would ask for the first candidate.
    if (c.edges.empty()) {
      EXPECT_EQ(test.vOffset, 3.0f);
      EXPECT_EQ(test.bestParabola, 3.0f);
    } else {
      expectCandidatesOnOneSide();
    }
    expectNoNaN();
  }
}

// Radii out of order, which the entry refuses: candidate 4 finds no edge with the profile
// on its side and ends on the rim.
TEST_F(Reduction, PartnerSearchEndsInsideTheTable) {
  setZones(200, 2000, {51, 48, 76});
  setReadings({10.41f, 11.28f, 11.97f}, {10.41f, 11.28f, 11.97f});
  reduceZones();
  const MirrorTest& test = mirrorTest;
  // Stays true just if the profile lies on or above candidate 4's parabola at every edge. It has
  // to end false, or the input would no longer lead to a search without a partner.
  bool below = true;
  for (int k = 0; k <= 3; ++k) {
    below = below && test.profileHeight[k] - test.parabolaHeight[4][k] >= -0.001f;
  }
  EXPECT_FALSE(below);
  EXPECT_NEAR(test.parabolaHeight[4][3], test.profileHeight[3], 0.001);
  expectNoNaN();
}

TEST(SortByKey, OrdersByValuesRoundedDownToFiveDecimals) {
  struct Case {
    const char* name;
    float zoneCount;
    ZoneColumn before;
    ZoneColumn after;
  };
  // Entries 0 to N take part, so N = 2 sorts three of them. A key is the value times 100000
  // rounded down: -0.000001 gets -1 and goes before 0, while 0.000001 gets 0 and stays. As a float
  // 0.7 is slightly below 0.7, so its key is 69999, the same as for 0.699992; a product rounded to
  // a float first would give 70000 and swap them.
  const Case cases[] = {
      {"ascending", 6, {3, -1, 2, -1.5f, 0, 7, -7}, {-7, -1.5f, -1, 0, 2, 3, 7}},
      {"below zero rounds away from zero", 1, {0, -0.000001f}, {-0.000001f, 0}},
      {"equal keys stay in place", 1, {0.000001f, 0}, {0.000001f, 0}},
      {"key of the float itself", 1, {0.7f, 0.699992f}, {0.7f, 0.699992f}},
      {"entries above N stay", 2, {3, 2, 1, 0, -1}, {1, 2, 3, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirrorTest = MirrorTest{};
    mirrorTest.zoneCount = c.zoneCount;
    mirrorTest.sortBuffer = c.before;
    sortByKey();
    EXPECT_EQ(mirrorTest.sortBuffer, c.after);
  }
}

// Random mirrors as typed by a maker: whole millimetres, radii to a tenth, readings to a
// hundredth around the paraboloid plus a constant and some noise.
class MirrorMaker {
 public:
  explicit MirrorMaker(std::uint32_t seed) : engine_(seed) {}

  // Each draw moves the engine on, so adding, dropping or reordering one changes every mirror, and
  // the seeds picked for their near ties would lose their meaning.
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
        // No width is below a fifth of the largest possible one, so even the narrowest of six
        // zones spans over a millimetre and the edges still grow after rounding to a tenth.
        widths.push_back(uniform(0.2, 1));
      }
      double total = 0;
      for (double width : widths) {
        total += width;
      }
      double edge = 0;
      for (double width : widths) {
        edge += width;
        // After the last width edge equals total exactly, both being the same sums in the same
        // order, so the last edge is half the diameter.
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
  // Maps the engine's 32 bits to low inclusive up to high. The standard fixes the output of
  // std::mt19937 but not that of its distributions, so doing the scaling here gives the same
  // mirrors with every library.
  double uniform(double low, double high) {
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
    // A second run on the finished record must change no bit: results of an earlier reduction may
    // not leak into the next.
    reduceZones();
    EXPECT_EQ(bitsOf(numbers()), bitsOf(first));
    // Stops at the first seed that fails, which the trace names, in place of repeating the failure
    // for thousands of others.
    if (HasFailure()) {
      break;
    }
  }
}

}  // namespace
}  // namespace couteau
