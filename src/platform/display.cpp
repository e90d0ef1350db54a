/*
 * Keeps two pictures of the same screen in step: the character codes and the pixels drawn from
 * their glyphs. putChar writes both at the cursor and leaves row changes to newLine, which scrolls
 * both at the last row. setPixel touches the pixels alone, so graphics never show in the text that
 * rowText and text give.
 */
#include "display.h"

#include <algorithm>

#include "cp437.h"

namespace couteau {

namespace {

constexpr int kCellSize = 8;

constexpr std::array<std::array<std::uint8_t, 8>, 256> kGlyphs = {{
#include "glyph_table.inc"
}};

// A glyph row's byte as its 8 pixels, leftmost first: a character is drawn a row at a time.
constexpr std::array<std::array<std::uint8_t, kCellSize>, 256> kRowPixels = [] {
  std::array<std::array<std::uint8_t, kCellSize>, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kCellSize; ++x) {
      // Column 0 takes bit 7: a byte of 0x80 lights only the leftmost pixel.
      rows[static_cast<std::size_t>(bits)][static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(bits >> (7 - x) & 1);
    }
  }
  return rows;
}();

}  // namespace

const std::array<std::uint8_t, 8>& glyph(std::uint8_t code) {
  return kGlyphs[code];
}

Display::Display() {
  clear();
}

void Display::clear() {
  cells_.fill(' ');
  pixels_.fill(0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  justWrapped_ = false;
  // The count goes on rather than restarting, so a cleared screen also reads as changed.
  ++version_;
}

void Display::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
  // After an explicit move the next newLine really moves down, even if a wrap came just before.
  justWrapped_ = false;
  ++version_;
}

void Display::putChar(std::uint8_t code) {
  // Positions count from 1, cells from 0: row 2, column 1 is cell 80.
  cells_[static_cast<std::size_t>((cursorRow_ - 1) * kColumns + cursorColumn_ - 1)] = code;
  const auto& rows = glyph(code);
  const int left = (cursorColumn_ - 1) * kCellSize;
  const int top = (cursorRow_ - 1) * kCellSize;
  for (int y = 0; y < kCellSize; ++y) {
    const auto& row = kRowPixels[rows[static_cast<std::size_t>(y)]];
    std::copy(row.begin(), row.end(),
              pixels_.begin() + static_cast<std::ptrdiff_t>((top + y) * kWidth + left));
  }
  ++version_;
  // Cleared before newLine is called, which would otherwise return early and leave the cursor at
  // column 81; set again only after the move.
  justWrapped_ = false;
  if (++cursorColumn_ > kColumns) {
    newLine();
    justWrapped_ = true;
  }
}

void Display::newLine() {
  // A text that filled its row to column 80 has already brought the cursor to the next row:
  // the line end that follows it adds no empty row.
  if (justWrapped_) {
    // The flag spares one line end only; a second one moves down and leaves an empty row.
    justWrapped_ = false;
    return;
  }
  cursorColumn_ = 1;
  if (cursorRow_ == kRows) {
    scrollUp();
  } else {
    ++cursorRow_;
  }
  ++version_;
}

std::uint8_t Display::cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    return ' ';
  }
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

bool Display::pixel(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
    return false;
  }
  return pixels_[static_cast<std::size_t>(y * kWidth + x)] != 0;
}

void Display::setPixel(int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
    return;
  }
  pixels_[static_cast<std::size_t>(y * kWidth + x)] = 1;
  ++version_;
}

std::string Display::rowText(int row) const {
  // The row is not checked here, unlike in cell: it must lie in 1 to kRows.
  const auto begin = cells_.begin() + (row - 1) * kColumns;
  return utf8(std::string(begin, begin + kColumns));
}

std::string Display::text() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += rowText(row) + "\n";
  }
  return text;
}

// Leaves the cursor and the version to newLine.
void Display::scrollUp() {
  // The ranges overlap; a forward copy is right because the destination starts before the source.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ' ');
  const auto textRowPixels = kCellSize * kWidth;
  std::copy(pixels_.begin() + textRowPixels, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - textRowPixels, pixels_.end(), 0);
}

}  // namespace couteau
