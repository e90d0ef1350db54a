/*
 * Checks the summary of the calculations, which gives a precision for each of the four candidate
 * parabolas and one for the best. The first test reaches it through the whole program; the second
 * fills mirrorTest by hand and calls summaryScreen alone. Both compare complete rows, so a text
 * out of place fails as well as a wrong number.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "headless_run.h"
#include "results_screens.h"
#include "screen_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::rowWith;
using testing::runHeadless;
using testing::runScreen;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(SummaryScreen, WorkedExampleUnderTheReadings) {
  HeadlessRun run;
  runHeadless(run, testing::kWorkedExample);
  const Display& summary = run.last();
  EXPECT_EQ(summary.rowText(19), rowWith({{28, "-* RESUME DES CALCULS *-"}}));
  EXPECT_EQ(summary.rowText(20), rowWith({}));
  EXPECT_EQ(summary.rowText(21), rowWith({{3, "P1: Lambda/ 41.7"},
                                          {23, "P2: Lambda/ 83.4"},
                                          {43, "P3: Lambda/ 92.7"},
                                          {63, "P4: Lambda/110.6"}}));
  EXPECT_EQ(summary.rowText(22), rowWith({}));
  EXPECT_EQ(summary.rowText(23),
            rowWith({{3, "Parabole de la meilleure de type 4  -> Precision:Lambda/110.6"}}));
  EXPECT_EQ(summary.rowText(24), rowWith({}));
}

// A ratio above 1 reads as Lambda/ratio, one above 0 and up to 1 as its inverse times Lambda, and
// 0 as dashes. So 0.8133 shows 1 / 0.8133 = 1.2, and exactly 1 shows 1.0 xLambda. A number too
// wide for its five columns gets a % in front: 999.9 fits, but 999.96 rounds to 1000.0 and does
// not.
TEST(SummaryScreen, EachRatioAsAFractionAMultipleOrAMark) {
  // Type i stands at index i of lambdaRatio, and bestParabola picks the ratio for row 23. Index 0
  // holds 0, so a best type of 0 shows dashes there.
  struct Case {
    const char* name;
    CandidateColumn lambdaRatio;
    float bestParabola;
    std::string row21;
    std::string row23;
  };
  // In the overflow case P1 starts at column 3 and is 21 characters long, so its last one falls on
  // column 23, where P2 covers it.
  const Case cases[] = {
      {"a type not tried",
       {0, 41.71f, 83.42f, 0, 110.6f},
       4,
       rowWith({{3, "P1: Lambda/ 41.7"},
                {23, "P2: Lambda/ 83.4"},
                {43, "P3: -----"},
                {63, "P4: Lambda/110.6"}}),
       rowWith({{3, "Parabole de la meilleure de type 4  -> Precision:Lambda/110.6"}})},
      {"a ratio of exactly 1 and of 0.5",
       {0, 1, 0.5f, 0.8133f, 0},
       1,
       rowWith({{3, "P1:   1.0 xLambda"},
                {23, "P2:   2.0 xLambda"},
                {43, "P3:   1.2 xLambda"},
                {63, "P4: -----"}}),
       rowWith({{3, "Parabole de la meilleure de type 1  -> Precision:  1.0 x Lambda"}})},
      {"a best type worse than the wavelength",
       {0, 0.5f, 0.25f, 0, 0},
       1,
       rowWith({{3, "P1:   2.0 xLambda"},
                {23, "P2:   4.0 xLambda"},
                {43, "P3: -----"},
                {63, "P4: -----"}}),
       rowWith({{3, "Parabole de la meilleure de type 1  -> Precision:  2.0 x Lambda"}})},
      // The overflowing group runs into the next one, which is printed over it.
      {"ratios overflowing the template",
       {0, 1e6f, 999.9f, 999.96f, 0.001f},
       1,
       rowWith({{3, "P1: Lambda/%1000000.0"},
                {23, "P2: Lambda/999.9"},
                {43, "P3: Lambda/%1000.0"},
                {63, "P4: %1000.0 xLambda"}}),
       rowWith({{3, "Parabole de la meilleure de type 1  -> Precision:Lambda/%1000000.0"}})},
      {"a candidate with no deviation at all",
       {0, kInfinity, 0, 12.5f, 0},
       1,
       rowWith({{3, "P1: Lambda/    ∞"},
                {23, "P2: -----"},
                {43, "P3: Lambda/ 12.5"},
                {63, "P4: -----"}}),
       rowWith({{3, "Parabole de la meilleure de type 1  -> Precision:Lambda/    ∞"}})},
      {"no candidate tried",
       {0, 0, 0, 0, 0},
       0,
       rowWith({{3, "P1: -----"}, {23, "P2: -----"}, {43, "P3: -----"}, {63, "P4: -----"}}),
       rowWith({{3, "Parabole de la meilleure de type 0  -> Precision:-----"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is global, so it is cleared before each case.
    mirrorTest = MirrorTest{};
    mirrorTest.lambdaRatio = c.lambdaRatio;
    mirrorTest.bestParabola = c.bestParabola;
    HeadlessRun run;
    runScreen(run, summaryScreen);
    // Without a wait, the one snapshot is the display after the screen returns.
    ASSERT_EQ(run.screens.size(), 1u) << "the summary waits for nothing";
    EXPECT_EQ(run.last().rowText(19), rowWith({{28, "-* RESUME DES CALCULS *-"}}));
    EXPECT_EQ(run.last().rowText(21), c.row21);
    EXPECT_EQ(run.last().rowText(23), c.row23);
    EXPECT_EQ(run.last().cursorRow(), 24);
    EXPECT_EQ(run.last().cursorColumn(), 1);
  }
}

}  // namespace
}  // namespace couteau
