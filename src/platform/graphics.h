#pragma once

#include <cstdint>
#include <span>

#include "display.h"

namespace couteau {

// Drawing on the picture. Float coordinates round to the nearest pixel, halves to even;
// whatever falls off the 640x200 picture is clipped, and a non-finite coordinate draws nothing.
class Graphics {
 public:
  explicit Graphics(Display& display) : display_(display) {}

  // Ends included, in the foreground.
  void line(float x1, float y1, float x2, float y2);
  // The 16-bit style is applied along the line from its most significant bit: set bits are
  // drawn, clear bits leave the pixel as it was.
  void dottedLine(float x1, float y1, float x2, float y2, std::uint16_t style = 0x5555);
  void point(float x, float y);
  // Paints the 4-connected region of background pixels around the seed, bounded by every
  // foreground pixel, with a tile of 8-pixel rows (one byte a row, leftmost pixel in the most
  // significant bit) anchored to the screen: pixel (x, y) takes bit 7 - x % 8 of row
  // y % rows.size().
  void fill(int seedX, int seedY, std::span<const std::uint8_t> tileRows);

 private:
  Display& display_;
};

}  // namespace couteau
