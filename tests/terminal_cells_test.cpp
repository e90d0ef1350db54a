#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "terminal_cells.h"

namespace couteau {
namespace {

TEST(TerminalCells, BlankCellsShowTheirPixelsAsBraille) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // x, y within the cell
    char32_t shown;
  };
  const Case cases[] = {
      {"no pixel", {}, U' '},
      {"top left", {{0, 0}}, U'\u2801'},
      {"second row of dots", {{3, 2}}, U'\u2802'},
      {"right half", {{4, 0}}, U'\u2808'},
      {"bottom left", {{0, 7}}, U'\u2840'},
      {"bottom right", {{7, 6}}, U'\u2880'},
      {"vertical line",
       {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}},
       U'\u28B8'},
      {"horizontal line",
       {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}},
       U'\u2824'},
  };
  for (const auto& [row, column] : {std::pair{1, 1}, std::pair{13, 40}, std::pair{25, 80}}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << test.name << " at " << row << "," << column);
      Display display;
      for (const auto& [x, y] : test.pixels) {
        display.setPixel((column - 1) * 8 + x, (row - 1) * 8 + y);
      }
      EXPECT_EQ(shownCharacter(display, row, column), test.shown);
      // The neighbours stay blank: a pixel is never shown in the wrong cell.
      if (column > 1) {
        EXPECT_EQ(shownCharacter(display, row, column - 1), U' ');
      }
      if (row < Display::kRows) {
        EXPECT_EQ(shownCharacter(display, row + 1, column), U' ');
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
