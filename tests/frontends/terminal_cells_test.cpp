/*
 * Checks how a display's pixels and characters appear in a terminal's text cells. Pixels are drawn
 * and then looked up as braille dots through dotLit, while characters go through shownCharacter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "braille_dots.h"
#include "terminal_cells.h"

namespace couteau {
namespace {

using testing::dotLit;

TEST(TerminalCells, LinesStayWholeDottedLinesBrokenAndTheFillLighter) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // x, y from the top left of row 2, column 2
    std::vector<std::pair<int, int>> dots;    // the lit dots, as a pixel of each
  };
  // A solid line lights both dots across a cell, whereas every other pixel lights only every
  // second dot, here (-4, 2) and (4, 2), so the line still looks broken.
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
      // Pixel (8, 8) is the top left of row 2, column 2, so negative offsets reach the cells
      // before it.
      display.setPixel(8 + x, 8 + y);
    }
    // Walks the dots of three by three cells, each dot 4 pixels wide and 2 high, so a stray dot in
    // a neighbouring cell fails too.
    for (int y = 0; y < 24; y += 2) {
      for (int x = 0; x < 24; x += 4) {
        const bool expected = std::find(test.dots.begin(), test.dots.end(),
                                        std::pair{x - 8, y - 8}) != test.dots.end();
        EXPECT_EQ(dotLit(display, x, y), expected) << "dot at pixel " << x << "," << y;
      }
    }
  }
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
