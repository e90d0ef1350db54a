#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp437.h"
#include "display.h"

namespace couteau::testing {

// A whole row as UTF-8: each code page 437 text from its column, blanks elsewhere.
inline std::string rowOf(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row(Display::kColumns, ' ');
  for (const auto& [column, text] : texts) {
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  return utf8(row);
}

// Empty when the four sides of the rectangle are lit and the picture is dark on both sides of
// the middle of each side, so the sides are one pixel thick; else the first pixel that is wrong.
inline std::string frameFault(const Display& display, int left, int top, int right, int bottom) {
  const auto at = [](int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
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
