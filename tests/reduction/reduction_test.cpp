/*
 * Checks the reduction of a mirror's zone readings against worked numbers, exact bits and awkward
 * inputs. Most tests fill the global record mirrorTest through setZones and setReadings, call
 * reduceZones and read the results from that same record, so each check has to come before the
 * next fill. reduceZones also accepts a record as argument, which the two-thread test relies on,
 * and the sort test hands a local record to sortByKey. Zones and candidates count from 1, while
 * edge 0 is the centre of the mirror.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mirror_record.h"
#include "reduction.h"
#include "reduction_checks.h"

namespace couteau {
namespace {

using namespace testing;

TEST_F(Reduction, WorkedExampleZoneTable) {
  setWorkedExample();
  // Stale values in row 0, set after the example is filled in. The checks for 0 further down prove
  // that the reduction itself clears them.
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
  // The columns build on each other. In zone 1 the excess is 10.16 - 0.162 = 9.998, mv is 10.16 -
  // 10.00086 = 0.1591, and deltaC is mv - 0.162 = -0.00286. lbf is deltaC times hm4f times the
  // focal length: -0.00286 * 0.0045 * 1000 = -0.01287. u6 is lbf with its sign turned.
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
  // This origin gives zones 3 and 4 equal and opposite lbf. It is the mean of their excesses
  // weighted by hm4f: (9.984875 * 0.018625 + 10.013875 * 0.022875) / 0.0415 = 10.00086.
  expectShown(test.vOffset, "10.00086");
  EXPECT_EQ(zones.hx[0], 0.0f);
  // Each height adds u6 times the zone's width to the height before. Zone 1 is 36 wide, which
  // gives 0.4634; zone 2 is 30 wide and takes off 3.304, which gives -2.841.
  int edge = 0;
  for (const char* height : {"0", "0.4634", "-2.841", "2.220", "-2.841"}) {
    SCOPED_TRACE("edge " + std::to_string(edge));
    expectShown(test.profileHeight[edge], height);
    ++edge;
  }
  EXPECT_EQ(test.profileHeight[0], 0.0f);
  expectBalancedAberrations();
}

TEST_F(Reduction, WorkedExampleCandidates) {
  setWorkedExample();
  reduceZones();
  const MirrorTest& test = mirrorTest;
  expectShown(test.highestHeight, "2.220");
  EXPECT_EQ(test.maxEdge, 3.0f);
  // Edges 2 and 4 look alike at four digits, but edge 2 is lower by 0.00013, and that makes it the
  // anchor of candidates 2 and 4.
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
  // Candidates 1 and 3 start from the highest edge, 2 and 4 from the lowest; 1 and 4 look outward
  // for a partner, 2 and 3 inward. The parabola is a * h² + b through both edges. For candidate 3
  // at edge 3, 0.0003141 * 83² + 0.05631 = 2.220.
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
  // In the rows above, the ratio falls as the deviation grows, so the smallest deviation, 5.061,
  // wins.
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
  // Hexadecimal floats name one exact value. parabolaB 2 is a rounding remainder of about -1.4e-8:
  // the parabola passes through the centre at height 0, and the remainder has to be reproduced
  // too.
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
  // The zones the entry proposes for a 582 mm mirror.
  setZones(582, 9669.1f, {101.348274f, 155.391144f, 194.955673f, 227.926117f, 260.896545f, 291});
  setReadings({19.29f, 20.69f, 22.2f, 23.63f, 25.15f, 26.89f},
              {19.29f, 20.69f, 22.2f, 23.65f, 25.2f, 26.89f});
  // An origin left from before, which the reduction has to replace even though no pair holds.
  mirrorTest.vOffset = 123;
  reduceZones();
  // Stops the test here if a pair does hold, as the checks below would then no longer cover this
  // case.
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
  // The zone's middle is at 25, so hm2R is 25² / 1000 = 0.625. The mean reading 5.645 less that
  // gives the origin 5.02, which leaves nothing over for the zone.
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
  // With radius 2048 the middles 16 and 48 give 0.125 and 1.125, so the readings 10.125 and 11.125
  // and both excesses of 10 are exact floats. Radius 2000 gives fractions that have to be rounded.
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
      // Needs the hm that setZones has filled in. The sum is formed in Extended and rounded once,
      // by the cast, and equal readings keep the mean at that value.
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
        // Floats between 8 and 16 lie about 9.5e-7 apart, so the tolerance is roughly four steps
        // at the size of the readings.
        EXPECT_NEAR(zones.deltaC[i], 0, 4e-6);
      }
    }
    if (c.exact) {
      EXPECT_EQ(test.vOffset, c.constant);
      EXPECT_EQ(test.pairHolds, 1.0f);
      EXPECT_EQ(test.pairDeviation, 0.0f);
      // Candidates 1 and 4 go untried and keep ratio 0. Candidates 2 and 3 fit without deviation,
      // so their ratio is infinite, and of two equal ratios the first is taken as best.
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
  // Marks rows 5 and 6, which four zones do not use, so that a write beyond the zones in use would
  // show.
  for (auto* column : {&mirrorTest.zoneTable.lbf, &mirrorTest.profileHeight,
                       &mirrorTest.parabolaHeight[2], &mirrorTest.sortBuffer}) {
    (*column)[5] = 55;
    (*column)[6] = 66;
  }
  setZones(200, 2000, {36, 66});
  setReadings({10.15f, 11.30f}, {10.17f, 11.32f});
  // Taken after the new zones and readings are in and before the reduction, so that only changes
  // made by reduceZones count.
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
  // The first mirror has heights of about 0, 32.7 and 10.9, so its lowest edge is the centre and
  // nothing lies inward of it. The second has about 0, -15.6 and 7.8, so its highest edge is the
  // rim and nothing lies outward.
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
      // Unlike the parabola, the deviation and the ratio go back to 0, so an old ratio cannot win
      // the choice of the best candidate.
      EXPECT_EQ(test.largestDeviation[t], 0.0f);
      EXPECT_EQ(test.lambdaRatio[t], 0.0f);
    }
    // Without zones there is no origin to find and no candidate to choose, so the earlier values
    // stay.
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
  // First confirms the premise: somewhere the profile lies more than 0.001 below parabola 4, so no
  // partner satisfied the search.
  bool below = true;
  for (int k = 0; k <= 3; ++k) {
    below = below && test.profileHeight[k] - test.parabolaHeight[4][k] >= -0.001f;
  }
  EXPECT_FALSE(below);
  // The parabola meets the profile at edge 3, the rim, so the search stopped at the last edge in
  // use.
  EXPECT_NEAR(test.parabolaHeight[4][3], test.profileHeight[3], 0.001);
  expectNoNaN();
}

// Two records reduced at once, each on its own thread, come out as each does alone; the global
// record, which the screens reduce, stays as it was.
TEST_F(Reduction, RecordsReducedAtOnceOnTwoThreads) {
  setWorkedExample();
  const MirrorTest workedExample = mirrorTest;
  setZones(582, 9669.1f, {101.348274f, 155.391144f, 194.955673f, 227.926117f, 260.896545f, 291});
  setReadings({19.29f, 20.69f, 22.2f, 23.63f, 25.15f, 26.89f},
              {19.29f, 20.69f, 22.2f, 23.65f, 25.2f, 26.89f});
  const std::array<MirrorTest, 2> records{workedExample, mirrorTest};
  std::array<std::vector<std::uint32_t>, 2> alone;
  for (std::size_t r = 0; r < records.size(); ++r) {
    mirrorTest = records[r];
    reduceZones();
    alone[r] = bitsOf(numbers());
  }
  // If both results were the same, records mixed up between the threads would go unnoticed.
  ASSERT_NE(alone[0], alone[1]);
  // The global record gets a third mirror, different from both, so that a thread writing to it
  // would change its bits.
  mirrorTest = MirrorTest{};
  setZones(150, 1200, {26.25f, 55.75f, 75});
  mirrorTest.vOffset = 3;
  const std::vector<std::uint32_t> global = bitsOf(numbers());

  // Each thread goes on until both have done their rounds, so that the two overlap whether
  // they run side by side or take turns on one core.
  constexpr int kRounds = 2000;
  // Holds each thread until the other has arrived.
  std::latch start(2);
  std::array<std::atomic<int>, 2> done{};
  // Plain integers are enough: each thread writes only its own entry, and the test reads them
  // after both joins.
  std::array<int, 2> wrong{};
  const auto reduceOver = [&](std::size_t r) {
    start.arrive_and_wait();
    while (done[0] < kRounds || done[1] < kRounds) {
      // The reduction writes into its record, so each round starts from a fresh copy.
      MirrorTest test = records[r];
      reduceZones(test);
      wrong[r] += bitsOf(numbers(test)) == alone[r] ? 0 : 1;
      ++done[r];
    }
  };
  std::thread first(reduceOver, 0);
  std::thread second(reduceOver, 1);
  first.join();
  second.join();
  EXPECT_EQ(wrong, (std::array<int, 2>{}));
  EXPECT_EQ(bitsOf(numbers()), global);
}

TEST(SortByKey, OrdersByValuesRoundedDownToFiveDecimals) {
  struct Case {
    const char* name;
    float zoneCount;
    ZoneColumn before;
    ZoneColumn after;
  };
  // zoneCount N sorts entries 0 to N, so 1 means two entries. -0.000001 rounds down to -0.00001
  // and moves ahead of 0, while 0.000001 rounds to 0 and stays. 0.7f is really 0.69999999, so its
  // key is 0.69999, the same as for 0.699992f, and the two are not swapped.
  const Case cases[] = {
      {"ascending", 6, {3, -1, 2, -1.5f, 0, 7, -7}, {-7, -1.5f, -1, 0, 2, 3, 7}},
      {"below zero rounds away from zero", 1, {0, -0.000001f}, {-0.000001f, 0}},
      {"equal keys stay in place", 1, {0.000001f, 0}, {0.000001f, 0}},
      {"key of the float itself", 1, {0.7f, 0.699992f}, {0.7f, 0.699992f}},
      {"entries above N stay", 2, {3, 2, 1, 0, -1}, {1, 2, 3, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MirrorTest test;
    test.zoneCount = c.zoneCount;
    test.sortBuffer = c.before;
    sortByKey(test);
    EXPECT_EQ(test.sortBuffer, c.after);
  }
}

}  // namespace
}  // namespace couteau
