#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "headless_run.h"
#include "terminal_cells.h"

namespace couteau {
namespace {

// Whether the braille dot standing for the 4x2 pixels at (x, y) is lit.
bool dotLit(const Display& display, int x, int y) {
  constexpr char32_t kDotBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const char32_t shown = shownCharacter(display, y / 8 + 1, x / 8 + 1);
  return shown >= 0x2800 && shown < 0x2900 && ((shown - 0x2800) & kDotBits[y % 8 / 2][x % 8 / 4]);
}

// The lit dots of the dot row at y, of the dots from x first to last.
int litDots(const Display& display, int y, int first, int last) {
  int lit = 0;
  for (int x = first; x <= last; x += 4) {
    lit += dotLit(display, x, y) ? 1 : 0;
  }
  return lit;
}

TEST(TerminalCells, LinesStayWholeDottedLinesBrokenAndTheFillLighter) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // x, y from the top left of row 2, column 2
    std::vector<std::pair<int, int>> dots;    // the lit dots, as a pixel of each
  };
  const Case cases[] = {
      {"no pixel", {}, {}},
      {"a line across",
       {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}},
       {{0, 4}, {4, 4}}},
      {"a line down",
       {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}},
       {{4, 0}, {4, 2}, {4, 4}, {4, 6}}},
      {"a short diagonal", {{2, 1}, {3, 2}, {4, 3}}, {{0, 0}, {0, 2}, {4, 2}}},
      {"every other pixel across",
       {{-8, 2}, {-6, 2}, {-4, 2}, {-2, 2}, {0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}},
       {{-4, 2}, {4, 2}}},
      {"a fill dot on a lit dot row", {{3, 0}}, {{0, 0}}},
      {"a fill dot on another", {{3, 2}}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Display display;
    for (const auto& [x, y] : test.pixels) {
      display.setPixel(8 + x, 8 + y);
    }
    for (int y = 0; y < 24; y += 2) {
      for (int x = 0; x < 24; x += 4) {
        const bool expected = std::find(test.dots.begin(), test.dots.end(),
                                        std::pair{x - 8, y - 8}) != test.dots.end();
        EXPECT_EQ(dotLit(display, x, y), expected) << "dot at pixel " << x << "," << y;
      }
    }
  }
}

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

TEST(TerminalCells, CharactersShowAsTheirUnicode) {
  struct Case {
    std::uint8_t code;
    char32_t shown;
  };
  const Case cases[] = {{'A', U'A'}, {0x82, U'é'}, {0xB3, U'│'}, {0xE6, U'µ'}, {0x96, U'û'}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.code);
    Display display;
    display.setCursor(2, 3);
    display.putChar(test.code);
    display.setPixel(16, 8);  // a line through the character does not hide it
    EXPECT_EQ(shownCharacter(display, 2, 3), test.shown);
  }
}

}  // namespace
}  // namespace couteau
