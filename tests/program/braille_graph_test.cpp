#include <gtest/gtest.h>

#include <string>

#include "braille_dots.h"
#include "headless_run.h"

namespace couteau {
namespace {

using testing::dotLit;
using testing::litDots;

// The worked example's graph: the parabola's dots on row 138 and the dotted lines at plus and
// minus the diffraction radius (rows 156 and 194) show broken, the frame under the parabola
// (row 140) and the zero line (row 175) whole, and the fill under the profile lighter.
TEST(TerminalCells, WorkedExampleGraphInBraille) {
  testing::HeadlessRun run;
  testing::runHeadless(run, std::string(testing::kWorkedExample) + "Vx");
  const std::size_t found = run.find("Demi Profil");
  ASSERT_LT(found, run.screens.size());
  const Display& graph = run.screens[found];
  constexpr int kFirst = 60;  // past the axis and its arrows
  constexpr int kLast = 440;
  constexpr int kDots = (kLast - kFirst) / 4 + 1;
  for (const int whole : {140, 175}) {
    EXPECT_EQ(litDots(graph, whole, kFirst, kLast), kDots) << "row " << whole;
  }
  for (const int broken : {138, 156, 194}) {
    const int lit = litDots(graph, broken, kFirst, kLast);
    EXPECT_GT(lit, kDots / 3) << "row " << broken;
    EXPECT_LT(lit, 2 * kDots / 3) << "row " << broken;
    int gaps = 0;
    for (int x = kFirst; x < kLast; x += 4) {
      gaps += dotLit(graph, x, broken) && !dotLit(graph, x + 4, broken) ? 1 : 0;
    }
    EXPECT_GT(gaps, kDots / 3) << "row " << broken << " is not dotted";
  }
  // Under the profile's left part, over rows 88 to 135: a line across would light 2 dots in 8.
  int lit = 0;
  int dots = 0;
  for (int y = 88; y < 136; y += 2) {
    lit += litDots(graph, y, 56, 140);
    dots += (140 - 56) / 4 + 1;
  }
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit * 8, dots * 2);
}

}  // namespace
}  // namespace couteau
