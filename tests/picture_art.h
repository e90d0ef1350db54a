#pragma once

#include <string>

#include "display.h"

namespace couteau::testing {

// A rectangle of the picture as text art, one line per pixel row: '#' lit, '.' dark.
inline std::string pictureArt(const Display& display, int left, int top, int width, int height) {
  std::string art;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      art += display.pixel(x, y) ? '#' : '.';
    }
    art += '\n';
  }
  return art;
}

}  // namespace couteau::testing
