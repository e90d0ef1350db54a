#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless_run.h"

namespace couteau::testing {

// One screen function run on its own display from the record as the test left it: the display
// at every wait and at the end, the printer, as a whole headless run gives them.
inline void runScreen(HeadlessRun& run,
                      void (*screenFunction)(),
                      std::string_view keyFileText = "") {
  runPart(run, screenFunction, keyFileText);
}

// An 80-column row of blanks with UTF-8 texts laid in at their columns (1 to 80), as
// Display::rowText gives it; a later text covers an earlier one.
inline std::string rowWith(const std::vector<std::pair<int, std::string_view>>& texts) {
  std::vector<std::string> cells(Display::kColumns, " ");
  for (const auto& [column, text] : texts) {
    std::size_t cell = static_cast<std::size_t>(column - 1);
    for (std::size_t i = 0; i < text.size() && cell < cells.size(); ++cell) {
      const std::size_t length = decodeUtf8(text.substr(i)).length;
      cells[cell] = std::string(text.substr(i, length));
      i += length;
    }
  }
  std::string row;
  for (const std::string& cell : cells) {
    row += cell;
  }
  return row;
}

// The display waits with its cursor at the row and column.
inline bool waitsAt(const Display& display, int row, int column) {
  return display.cursorRow() == row && display.cursorColumn() == column;
}

// The cells of a row from a column on, as UTF-8.
inline std::string textAt(const Display& display, int row, int column, std::size_t count) {
  std::string cells;
  for (int c = column; c < column + static_cast<int>(count) && c <= Display::kColumns; ++c) {
    cells += static_cast<char>(display.cell(row, c));
  }
  return utf8(cells);
}

}  // namespace couteau::testing
