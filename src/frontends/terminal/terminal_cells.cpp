#include "terminal_cells.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cp437.h"

namespace couteau {

namespace {

// Three kinds of lit pixel, told apart by their neighbours: a pixel of a line is one of three
// or more that touch; a dot of a dotted line (every other pixel, the parabola's dots) has
// another a few pixels aside; a dot of the fill (one in 8 across, 3 down) has none but above
// and below. A fill dot that happens to touch a parabola's dot makes no line of it.
enum class Kind { Line, Dotted, Fill };

bool lit(const Display& display, int x, int y) {
  return x >= 0 && x < Display::kWidth && y >= 0 && y < Display::kHeight && display.pixel(x, y);
}

bool onLine(const Display& display, int x, int y) {
  std::array<std::array<int, 2>, 3> found{{{x, y}}};
  std::size_t count = 1;
  for (std::size_t next = 0; next < count; ++next) {
    const auto [fromX, fromY] = found[next];
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::array<int, 2> pixel{fromX + dx, fromY + dy};
        if (lit(display, pixel[0], pixel[1]) &&
            std::find(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), pixel) ==
                found.begin() + static_cast<std::ptrdiff_t>(count)) {
          found[count++] = pixel;
          if (count == found.size()) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

Kind kindOf(const Display& display, int x, int y) {
  if (onLine(display, x, y)) {
    return Kind::Line;
  }
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = 2; dx <= 3; ++dx) {
      if (lit(display, x - dx, y + dy) || lit(display, x + dx, y + dy)) {
        return Kind::Dotted;
      }
    }
  }
  return Kind::Fill;
}

// A dot stands for 4x2 pixels: a line lights every dot it crosses; a dotted line every other
// dot along it, so that it stays broken; the fill one dot row in four, lighter than a line.
bool lights(const Display& display, int x, int y) {
  switch (kindOf(display, x, y)) {
    case Kind::Line:
      return true;
    case Kind::Dotted:
      return (x / 4 + y / 2) % 2 == 0;
    case Kind::Fill:
      return y / 2 % 4 == 0;
  }
  return false;
}

}  // namespace

char32_t brailleDot(int row, int column) {
  // Dots 1, 2, 3, 7 down the left, 4, 5, 6, 8 down the right.
  constexpr std::array<std::array<char32_t, 2>, 4> kDotBits{{
      {0x01, 0x08},
      {0x02, 0x10},
      {0x04, 0x20},
      {0x40, 0x80},
  }};
  return kDotBits[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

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
      if (display.pixel(left + x, top + y) && lights(display, left + x, top + y)) {
        dots |= brailleDot(y / 2, x / 4);
      }
    }
  }
  return dots == 0 ? U' ' : kBrailleBlank + dots;
}

}  // namespace couteau
