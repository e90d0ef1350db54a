#include "results_screens.h"

#include <array>
#include <cstddef>
#include <string>

#include "mirror_record.h"
#include "report.h"
#include "runtime.h"
#include "zone_table_rows.h"

namespace couteau {

namespace {

void buildTableTexts(int zones) {
  mirrorTest.tableCells.clear();
  mirrorTest.tableRule.assign(1, '+');
  for (int zone = 1; zone <= zones; ++zone) {
    mirrorTest.tableCells += "          │"_cp;
    mirrorTest.tableRule += "----------+";
  }
  mirrorTest.tableRule += "----------+";
  mirrorTest.valueTemplate = "####.###";
}

// Rules on the odd rows, labels and empty cells on the even ones; no line end after row 23,
// so the screen never scrolls.
void printFrame(const std::array<ZoneTableRow, 13>& rows) {
  TextScreen& text = screen();
  for (const ZoneTableRow& row : rows) {
    if (row.onScreen) {
      text.printLine(mirrorTest.tableRule);
      text.printLine(row.label + mirrorTest.tableCells);
    }
  }
  text.print(mirrorTest.tableRule);
}

// Zone by zone from the first, so that a value overflowing its cell is covered by the next
// zone's value.
void printValues(const std::array<ZoneTableRow, 13>& rows, int zones) {
  TextScreen& text = screen();
  for (int zone = 1; zone <= zones; ++zone) {
    int screenRow = 2;
    for (const ZoneTableRow& row : rows) {
      if (!row.onScreen) {
        continue;
      }
      // The zone number stands in the middle of its cell, a value one column in from its bar.
      text.locate(screenRow, 11 * zone + (row.column == nullptr ? 7 : 3));
      text.printUsingLine(rowTemplate(row), {rowValue(row, zone)});
      screenRow += 2;
    }
  }
}

}  // namespace

void tableScreen() {
  const int zones = indexOf(mirrorTest.zoneCount);
  screen().clear();
  buildTableTexts(zones);
  const std::array<ZoneTableRow, 13> rows = zoneTableRows();
  printFrame(rows);
  printValues(rows, zones);
  if (mirrorTest.printRequested == 1) {
    printReport();  // the printing pass opens here; the main cycle ends it after the graph
  }
  keyboard().pollKey();
}

}  // namespace couteau
