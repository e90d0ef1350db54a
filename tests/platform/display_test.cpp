/*
 * Checks the glyphs and the Display, which keeps an 80 by 25 grid of characters together with a
 * 640 by 200 picture. Writing a character changes both, so the tests read cells and row texts on
 * one side and pixels, drawn as text art, on the other. Cells count from 1 and pixels from 0, each
 * cell covering 8 by 8 pixels.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "display.h"
#include "picture_art.h"

namespace couteau {
namespace {

using testing::pictureArt;

// A fresh display has its cursor at row 1, column 1, so the character lands in the top left 8 by 8
// pixels.
std::string glyphArt(std::uint8_t code) {
  Display display;
  display.putChar(code);
  return pictureArt(display, 0, 0, 8, 8);
}

// A glyph shared by two characters is one drawn as another (α as ß, ║ as │).
TEST(Glyph, EveryCharacterButTheBlanksHasLitPixelsOfItsOwn) {
  std::map<std::array<std::uint8_t, 8>, int> drawnFor;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto& rows = glyph(static_cast<std::uint8_t>(code));
    const bool blank = std::all_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r == 0; });
    // 0xFF is the no-break space.
    EXPECT_EQ(blank, code == 0x00 || code == 0x20 || code == 0xFF);
    // emplace keeps the entry already there, so on a repeated shape first points to the earlier
    // code, which the message names. Only the blanks may repeat.
    const auto [first, own] = drawnFor.emplace(rows, code);
    EXPECT_TRUE(own || blank) << "drawn as " << first->second;
  }
}

TEST(Glyph, StandsUprightWithTheLeftmostPixelInTheHighBit) {
  EXPECT_EQ(glyphArt('L'),
            "####....\n"
            ".##.....\n"
            ".##.....\n"
            ".##.....\n"
            ".##...#.\n"
            ".##..##.\n"
            "#######.\n"
            "........\n");
  // Drawn here: the font has no such glyph.
  EXPECT_EQ(glyphArt(0x10),
            "#.......\n"
            "###.....\n"
            "#####...\n"
            "#######.\n"
            "#####...\n"
            "###.....\n"
            "#.......\n"
            "........\n");
}

TEST(Display, CharacterReplacesItsWholeCell) {
  Display display;
  // The lit block covers the cells at columns 2 and 3 of row 2, pixels 8 to 23 by 8 to 15, plus a
  // rim one pixel wide. The rim must stay lit, while the dark pixels of L and the space must clear
  // what was under them.
  for (int y = 7; y < 17; ++y) {
    for (int x = 7; x < 25; ++x) {
      display.setPixel(x, y);
    }
  }
  display.setCursor(2, 2);
  display.putChar('L');
  display.putChar(' ');
  EXPECT_EQ(pictureArt(display, 7, 7, 18, 10),
            "##################\n"
            "#####............#\n"
            "#.##.............#\n"
            "#.##.............#\n"
            "#.##.............#\n"
            "#.##...#.........#\n"
            "#.##..##.........#\n"
            "########.........#\n"
            "#................#\n"
            "##################\n");
  EXPECT_EQ(display.cell(2, 2), 'L');
  EXPECT_EQ(display.cursorRow(), 2);
  EXPECT_EQ(display.cursorColumn(), 4);
}

TEST(Display, CursorIsClampedIntoTheGrid) {
  struct Case {
    int row, column, expectedRow, expectedColumn;
  };
  for (const Case& c : {Case{0, 0, 1, 1}, Case{26, 81, 25, 80}, Case{-5, 40, 1, 40},
                        Case{12, 1000, 12, 80}, Case{25, 80, 25, 80}}) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    Display display;
    display.setCursor(c.row, c.column);
    EXPECT_EQ(display.cursorRow(), c.expectedRow);
    EXPECT_EQ(display.cursorColumn(), c.expectedColumn);
  }
}

TEST(Display, TextWrapsPastColumn80) {
  Display display;
  // a goes to column 79 and b to column 80. The cursor moves on as soon as b is written, without
  // waiting for c.
  display.setCursor(3, 79);
  display.putChar('a');
  display.putChar('b');
  EXPECT_EQ(display.cursorRow(), 4);
  EXPECT_EQ(display.cursorColumn(), 1);
  display.putChar('c');
  EXPECT_EQ(display.rowText(3), std::string(78, ' ') + "ab");
  EXPECT_EQ(display.rowText(4), "c" + std::string(79, ' '));
}

// A field blanked to column 80 and ended, as the entry screens do, leaves no empty row.
TEST(Display, LineEndAfterAFullRowAddsNoEmptyRow) {
  Display display;
  display.setCursor(10, 30);
  // The 51 blanks end at column 80, which already takes the cursor to row 11. The first newLine
  // after that must not move it again; the second one does.
  for (int column = 30; column <= 80; ++column) {
    display.putChar(' ');
  }
  display.newLine();
  EXPECT_EQ(display.cursorRow(), 11);
  EXPECT_EQ(display.cursorColumn(), 1);
  display.newLine();
  EXPECT_EQ(display.cursorRow(), 12);
}

// One marked cell and one lit pixel on rows 2 and 25 show where the grid and picture went.
Display markedDisplay() {
  Display display;
  display.setCursor(2, 1);
  display.putChar('x');
  // This pixel is on the last line of the picture, so a scroll by one text row, 8 pixels, takes it
  // to y = 191.
  display.setPixel(600, 199);
  display.setCursor(25, 5);
  display.putChar('y');
  return display;
}

// Expects a markedDisplay after exactly one scroll: the marks one row higher, the bottom row blank
// in grid and picture, and the cursor at its start.
void expectScrolledOnce(const Display& display) {
  EXPECT_EQ(display.cell(1, 1), 'x');
  EXPECT_EQ(display.cell(24, 5), 'y');
  EXPECT_EQ(display.rowText(25), std::string(80, ' '));
  EXPECT_EQ(glyphArt('x'), pictureArt(display, 0, 0, 8, 8));
  EXPECT_TRUE(display.pixel(600, 191));
  EXPECT_EQ(pictureArt(display, 0, 192, 640, 8), pictureArt(Display(), 0, 192, 640, 8));
  EXPECT_EQ(display.cursorRow(), 25);
  EXPECT_EQ(display.cursorColumn(), 1);
}

TEST(Display, LineEndOnRow25ScrollsTextAndPicture) {
  Display display = markedDisplay();
  display.newLine();
  expectScrolledOnce(display);
}

TEST(Display, WritingTheLastCellScrolls) {
  Display display = markedDisplay();
  display.setCursor(25, 80);
  display.putChar('z');
  // The scroll happens within putChar, so z is already on row 24 when the call returns.
  EXPECT_EQ(display.cell(24, 80), 'z');
  expectScrolledOnce(display);
}

TEST(Display, ClearBlanksGridAndPicture) {
  Display display = markedDisplay();
  display.clear();
  EXPECT_EQ(display.text(), Display().text());
  EXPECT_EQ(pictureArt(display, 0, 0, 640, 200), pictureArt(Display(), 0, 0, 640, 200));
  EXPECT_EQ(display.cursorRow(), 1);
  EXPECT_EQ(display.cursorColumn(), 1);
}

TEST(Display, PixelsOffThePictureAreIgnored) {
  Display display;
  // Each point is one step outside a different edge. Comparing the whole picture afterwards also
  // catches a write that landed on some other pixel.
  for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 200}}) {
    display.setPixel(x, y);
    EXPECT_FALSE(display.pixel(x, y));
  }
  EXPECT_EQ(pictureArt(display, 0, 0, 640, 200), pictureArt(Display(), 0, 0, 640, 200));
}

TEST(Display, VersionGrowsAtEveryChange) {
  Display display;
  auto version = display.version();
  // Each call moves the baseline to the current version, so it tells only of changes since the
  // call before. Moving the cursor counts as a change too.
  const auto grew = [&] {
    const bool result = display.version() > version;
    version = display.version();
    return result;
  };
  display.setPixel(3, 3);
  EXPECT_TRUE(grew());
  display.putChar('a');
  EXPECT_TRUE(grew());
  display.setCursor(5, 5);
  EXPECT_TRUE(grew());
  display.newLine();
  EXPECT_TRUE(grew());
  display.clear();
  EXPECT_TRUE(grew());
}

TEST(Display, TextIs25LinesOf80CharactersInUtf8) {
  Display display;
  display.setCursor(25, 1);
  display.putChar('Z');
  display.putChar(0x82);
  display.putChar(0xB3);
  std::string expected;
  for (int row = 1; row < 25; ++row) {
    expected += std::string(80, ' ') + "\n";
  }
  // Widths count characters, not bytes: Z, é and │ take three cells and 77 blanks fill the rest,
  // though é and │ need several bytes in UTF-8. The last line ends with a newline as well.
  expected += "Zé│" + std::string(77, ' ') + "\n";
  EXPECT_EQ(display.text(), expected);
}

}  // namespace
}  // namespace couteau
