#include "terminal_cells.h"

#include <array>
#include <cstdint>

#include "cp437.h"

namespace couteau {

namespace {

// Braille dot bits by dot row and column: dots 1, 2, 3, 7 down the left, 4, 5, 6, 8 down the
// right.
constexpr std::array<std::array<char32_t, 2>, 4> kDotBits{{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};
constexpr char32_t kBrailleBlank = 0x2800;

}  // namespace

char32_t shownCharacter(const Display& display, int row, int column) {
  const std::uint8_t code = display.cell(row, column);
  if (code != ' ' && code != 0) {
    return unicodeOf(code);
  }
  const int left = (column - 1) * 8;
  const int top = (row - 1) * 8;
  char32_t dots = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (display.pixel(left + x, top + y)) {
        dots |= kDotBits[static_cast<std::size_t>(y / 2)][static_cast<std::size_t>(x / 4)];
      }
    }
  }
  return dots == 0 ? U' ' : kBrailleBlank + dots;
}

}  // namespace couteau
