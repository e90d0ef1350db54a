#pragma once

#include "display.h"
#include "terminal_cells.h"

namespace couteau::testing {

// Whether the braille dot standing for the 4x2 pixels at (x, y) is lit.
inline bool dotLit(const Display& display, int x, int y) {
  constexpr char32_t kDotBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const char32_t shown = shownCharacter(display, y / 8 + 1, x / 8 + 1);
  return shown >= 0x2800 && shown < 0x2900 && ((shown - 0x2800) & kDotBits[y % 8 / 2][x % 8 / 4]);
}

// The lit dots of the dot row at y, of the dots from x first to last.
inline int litDots(const Display& display, int y, int first, int last) {
  int lit = 0;
  for (int x = first; x <= last; x += 4) {
    lit += dotLit(display, x, y) ? 1 : 0;
  }
  return lit;
}

}  // namespace couteau::testing
