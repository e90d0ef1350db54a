#pragma once

#include <string>
#include <utility>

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

// Empty when the four sides of the rectangle are lit and the picture is dark on both sides of
// the middle of each side, so the sides are one pixel thick; else the first pixel that is wrong.
inline std::string frameFault(const Display& display, int left, int top, int right, int bottom) {
  const auto at = [](int x, int y) {
    return std::string("(").append(std::to_string(x)).append(", ").append(std::to_string(y)) + ")";
  };
  for (int x = left; x <= right; ++x) {
    for (const int y : {top, bottom}) {
      if (!display.pixel(x, y)) {
        return "dark at " + at(x, y);
      }
    }
  }
  for (int y = top; y <= bottom; ++y) {
    for (const int x : {left, right}) {
      if (!display.pixel(x, y)) {
        return "dark at " + at(x, y);
      }
    }
  }
  const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  const std::pair<int, int> beside[] = {
      {middleX, top - 1},  {middleX, top + 1},  {middleX, bottom - 1}, {middleX, bottom + 1},
      {left - 1, middleY}, {left + 1, middleY}, {right - 1, middleY},  {right + 1, middleY}};
  for (const auto& [x, y] : beside) {
    if (display.pixel(x, y)) {
      return "lit at " + at(x, y);
    }
  }
  return {};
}

}  // namespace couteau::testing
