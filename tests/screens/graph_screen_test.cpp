/*
 * Compares the graph screen with expected texts and single pixels. Two tests type a whole mirror
 * through the headless run and pick the graph out of the screens it recorded. The edge cases
 * instead reduce the worked example once, keep a copy of the record, and for a case restore that
 * copy, change a few fields and run graphScreen alone. The screen draws from the global
 * mirrorTest, so the record must be in place before it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "headless_run.h"
#include "results_screens.h"
#include "screen_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::runHeadless;
using testing::runScreen;
using testing::textAt;

struct Text {
  int row;
  int column;
  std::string text;  // UTF-8
};

struct Pixel {
  int x;
  int y;
  bool lit;
};

// The length read is counted in CP437 bytes, one per screen cell, not in UTF-8 bytes: "amplifiées"
// fills 10 cells but takes 11 bytes in UTF-8. Blanks in an expected text count too, so they also
// check that cells are empty.
void expectTexts(const Display& display, const std::vector<Text>& texts) {
  for (const Text& t : texts) {
    EXPECT_EQ(textAt(display, t.row, t.column, cp437(t.text).size()), t.text)
        << "row " << t.row << ", column " << t.column;
  }
}

void expectPixels(const Display& display, const std::vector<Pixel>& pixels) {
  for (const Pixel& p : pixels) {
    EXPECT_EQ(display.pixel(p.x, p.y), p.lit) << "pixel (" << p.x << ", " << p.y << ")";
  }
}

// The graph of the worked example, reduced end to end; the record stays as the run left it.
const Display& workedExampleGraph(HeadlessRun& run) {
  runHeadless(run, std::string(testing::kWorkedExample) + "Vx");
  const std::size_t graph = run.find("Demi Profil");
  EXPECT_LT(graph, run.screens.size());
  // ASSERT_LT cannot be used in a function that returns a value, so after a failed EXPECT_LT the
  // index is clamped to the last screen and the caller still gets a picture. The reference points
  // into run.screens, so run must outlive it.
  return run.screens.at(std::min(graph, run.screens.size() - 1));
}

TEST(GraphScreen, WorkedExample) {
  HeadlessRun run;
  const Display& graph = workedExampleGraph(run);
  expectTexts(graph, {
                         {1, 8, "0"},
                         {1, 24, "H1"},
                         {1, 39, "H2"},
                         {1, 47, "H3"},
                         {1, 56, "H4"},
                         {3, 58, "        -*-"},
                         {5, 58, "Demi Profil de l'onde"},
                         {7, 59, "hauteurs amplifiées "},
                         {9, 59, "       -*-"},
                         {15, 59, "Plus grand écart:"},
                         {17, 63, "   5.06 nm"},
                         {19, 13, "-* Aberrations transversales réduites *-"},
                         {20, 59, "Miroir taillé à:"},
                         {21, 5, "+p"},
                         {22, 59, "                    "},
                         {23, 6, "O"},
                         {23, 66, "%110.65"},
                         {24, 5, "-p"},
                     });
  // The x positions fit 50 + 4 pixels per millimetre. Profile corners stand at the zone edges 36,
  // 66, 83 and 100 (50 + 4 * 36 = 194), the aberration corners at the mean radii 18, 51, 74.5 and
  // 91.5 (50 + 4 * 18 = 122).
  expectPixels(graph, {
                          // The profile's corners.
                          {50, 67, true},
                          {194, 56, true},
                          {314, 138, true},
                          {382, 12, true},
                          {450, 138, true},
                          // The ticks; their top pixel lies in the label's digit cell.
                          {194, 7, false},
                          {450, 7, false},
                          {194, 8, true},
                          {194, 9, true},
                          {314, 8, true},
                          {382, 9, true},
                          {450, 8, true},
                          // The aberration curve's corners, on and around the zero line.
                          {122, 175, true},
                          {254, 174, true},
                          {348, 177, true},
                          {416, 173, true},
                          {300, 176, false},
                          // The fraction bar and the λ over it.
                          {520, 174, true},
                          {560, 174, true},
                          {536, 172, true},
                          {540, 168, true},
                          {544, 172, true},
                          {536, 164, true},
                          {570, 170, false},
                      });
  // The dotted limit lines start with a clear bit at x = 50.
  for (const int y : {156, 194}) {
    for (int x = 56; x <= 450; ++x) {
      ASSERT_EQ(graph.pixel(x, y), x % 2 == 1) << "limit line at (" << x << ", " << y << ")";
    }
  }
  // Under the profile's left part, pixel row 138 holds the parabola's dots, 2.8 pixels apart,
  // and the fill's one dot in eight; the rows beside it hold neither.
  std::set<int> dots;
  for (int k = 0; k < 143; ++k) {
    // Rounded to the nearest pixel, so the gaps are 3 or 2: k = 1, 2, 3 give 52.8, 55.6 and 58.4,
    // hence 53, 56 and 58. The last, k = 142, falls on 448, just inside the right side at 450.
    dots.insert(static_cast<int>(std::lround(50 + 2.8 * k)));
  }
  for (const int x : dots) {
    EXPECT_TRUE(graph.pixel(x, 138)) << "parabola dot at x = " << x;
  }
  // Stays strictly between the frame's left side at 50 and the profile's corner at 194, whose
  // pixels would upset the pattern. There the profile lies between y = 67 and y = 56, so row 120
  // is under it and row 30 above.
  for (int x = 51; x < 194; ++x) {
    EXPECT_EQ(graph.pixel(x, 138), dots.contains(x) || x % 8 == 3) << "row 138, x = " << x;
    EXPECT_FALSE(graph.pixel(x, 137)) << "row 137, x = " << x;
    EXPECT_FALSE(graph.pixel(x, 139)) << "row 139, x = " << x;
    EXPECT_EQ(graph.pixel(x, 120), x % 8 == 3) << "fill under the profile, x = " << x;
    EXPECT_FALSE(graph.pixel(x, 30)) << "above the profile, x = " << x;
  }
}

// One typed zone: every height comes out 0 and the candidates have no deviation at all.
TEST(GraphScreen, OneTypedZoneLiesOnTheFrameBottom) {
  HeadlessRun run;
  // The second o has no newline after it because the validation takes a single key, while the
  // first answers a typed field. The two readings for the only zone follow.
  runHeadless(run, "200\n2000\no\n1\n100\no10.15\n10.17\nVx");
  const std::size_t graph = run.find("Demi Profil");
  ASSERT_LT(graph, run.screens.size());
  const Display& picture = run.screens[graph];
  expectTexts(picture, {{1, 56, "H1"}, {17, 63, "   0.00 nm"}, {23, 66, "    ∞"}});
  for (int x = 50; x <= 450; ++x) {
    // ASSERT stops at the first wrong pixel, where EXPECT could report some 400 of them.
    ASSERT_TRUE(picture.pixel(x, 138)) << "x = " << x;
    ASSERT_EQ(picture.pixel(x, 12), x == 50 || x == 450) << "only the frame at x = " << x;
  }
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(GraphScreen, EdgeCases) {
  struct Case {
    const char* name;
    // Applied to a fresh copy of the reduced worked example; what it leaves alone keeps that
    // example's values.
    std::function<void(MirrorTest&)> change;
    std::vector<Text> texts;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      {"one zone, with no deviation at all",
       [](MirrorTest& test) {
         test.zoneCount = 1;
         test.zoneTable.hx = {0, 100};
         test.zoneTable.hm = {0, 50};
         test.zoneTable.lbf = {0, 1};
         test.profileHeight = {0, 0.5f};
         test.bestParabola = 1;
         // The parabola passes through the profile's end: 0.00005 * 100 * 100 = 0.5, the height at
         // H1. The profile itself is a straight line, so halfway, at x = 250, it is expected at y
         // = 75, midway between 138 and 12.
         test.parabolaA[1] = 0.00005f;
         test.parabolaB[1] = 0;
         test.parabolaHeight[1] = {0, 0.5f};
         test.largestDeviation[1] = 0;
         test.lambdaRatio[1] = kInfinity;
       },
       {{1, 1, std::string(7, ' ') + "0" + std::string(47, ' ') + "H1"},
        {17, 63, "   0.00 nm"},
        {23, 66, "    ∞"},
        {22, 63, "     "}},
       {{50, 138, true},
        {250, 75, true},
        {450, 12, true},
        {194, 8, false},
        {250, 169, false},
        {540, 174, true}}},
      {"a ratio of exactly 1",
       [](MirrorTest& test) { test.lambdaRatio[4] = 1; },
       {{22, 63, " 1.00 x"}, {23, 66, "     "}},
       {{566, 174, true},
        {570, 170, true},
        {574, 174, true},
        {566, 166, true},
        {540, 174, false},
        {536, 164, false}}},
      {"a ratio of 0.5",
       [](MirrorTest& test) { test.lambdaRatio[4] = 0.5f; },
       {{22, 63, " 2.00 x"}},
       {}},
      {"a ratio of 8", [](MirrorTest& test) { test.lambdaRatio[4] = 8; }, {{23, 66, " 8.00"}}, {}},
      {"values overflowing their templates",
       [](MirrorTest& test) {
         test.largestDeviation[4] = 12345.678f;
         // A ratio up to 1 is shown inverted on row 22, here 1 / 0.004 = 250; a larger one goes
         // under the fraction bar on row 23. A number too wide for its template is still written
         // in full, with a % in front.
         test.lambdaRatio[4] = 0.004f;
       },
       {{17, 63, "%12345.68 nm"}, {22, 63, "%250.00 x"}},
       {}},
      {"no candidate tried",
       [](MirrorTest& test) { test.bestParabola = 0; },
       {{17, 63, "   0.00 nm"}, {22, 63, "-----"}, {23, 66, "     "}},
       {{566, 174, false}, {540, 174, false}}},
      {"every height 0",
       [](MirrorTest& test) {
         // Both the profile and the parabola are flattened, so there is no height to scale by; the
         // drawing must then lie on the bottom row, 138, with nothing at the top.
         test.profileHeight = {};
         test.parabolaA[4] = 0;
         test.parabolaB[4] = 0;
         test.parabolaHeight[4] = {};
       },
       {},
       {{50, 138, true}, {122, 138, true}, {250, 138, true}, {449, 138, true}, {250, 12, false}}},
      // The curve then reaches y = 194 and the limit lines come nearer the zero line.
      {"an aberration beyond the diffraction radius",
       [](MirrorTest& test) { test.zoneTable.lbf[3] = -10; },
       {},
       {{348, 194, true}, {51, 181, true}, {51, 169, true}, {51, 194, false}, {51, 156, false}}},
  };
  HeadlessRun reduced;
  workedExampleGraph(reduced);
  // The returned picture is not needed here, only the record that the run leaves. A copy is taken
  // because the cases overwrite mirrorTest, and one case's changes must not reach the next.
  const MirrorTest base = mirrorTest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mirrorTest = base;
    c.change(mirrorTest);
    HeadlessRun run;
    runScreen(run, graphScreen);
    ASSERT_EQ(run.screens.size(), 1u) << "the graph waits for nothing";
    expectTexts(run.last(), c.texts);
    expectPixels(run.last(), c.pixels);
  }
}

}  // namespace
}  // namespace couteau
