#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace couteau {

// The emulated display: an 80x25 grid of code page 437 characters over a 640x200 one-bit
// picture, with a cursor. Rows and columns count from 1, pixels from 0. Every screen writes
// here; the front ends only present it.
class Display {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  Display();

  // Blanks the grid, darkens the picture and puts the cursor at row 1, column 1.
  void clear();

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // Out-of-range positions are clamped into the grid.
  void setCursor(int row, int column);

  // Writes the character at the cursor, its 8x8 glyph replacing the whole cell in the picture,
  // and moves the cursor right; past column 80 it goes on at column 1 of the next row.
  void putChar(std::uint8_t code);
  // Column 1 of the next row; from row 25 the grid and the picture scroll up one row. Just
  // after a character wrapped the cursor there, it does nothing.
  void newLine();

  std::uint8_t cell(int row, int column) const;
  bool pixel(int x, int y) const;
  // Pixels off the picture are ignored.
  void setPixel(int x, int y);

  // One row of the grid as UTF-8, 80 characters.
  std::string rowText(int row) const;
  // The whole grid as 25 lines of UTF-8, each ended by '\n'.
  std::string text() const;

  // Grows at every change, so a front end redraws only when the display changed.
  std::uint64_t version() const { return version_; }

 private:
  void scrollUp();

  std::array<std::uint8_t, kRows * kColumns> cells_{};
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};  // 0 or 1
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool justWrapped_ = false;
  std::uint64_t version_ = 0;
};

// The 8x8 glyph of a code page 437 character, one byte per pixel row, leftmost pixel in the
// most significant bit.
const std::array<std::uint8_t, 8>& glyph(std::uint8_t code);

}  // namespace couteau
