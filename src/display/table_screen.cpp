#include "results_screens.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "mirror_test.h"
#include "report.h"
#include "runtime.h"

namespace couteau {

namespace {

// The labels of the even rows 2 to 22, each 12 columns wide with its two bars (UTF-8).
constexpr std::array<std::string_view, 11> kRowLabels = {
    "│   Zones  │", "│    Hx    │", "│    Hm    │", "│  Hm^2/R  │", "│   Hm/4f  │", "│  M D1 D2 │",
    "│    M-V   │", "│  Delta c │", "│Lb*f*10^3µ│", "│  Lb f/p  │", "│   û*10^6 │",
};

struct ValueRow {
  int row;
  ZoneColumn ZoneTable::*column;
  const std::string* valueTemplate;
};

// The two small columns need five decimals.
const std::string kFineTemplate = "##.#####";

const std::array<ValueRow, 10> kValueRows = {{
    {4, &ZoneTable::hx, &mirrorTest.valueTemplate},
    {6, &ZoneTable::hm, &mirrorTest.valueTemplate},
    {8, &ZoneTable::hm2R, &kFineTemplate},
    {10, &ZoneTable::hm4f, &kFineTemplate},
    {12, &ZoneTable::md1d2, &mirrorTest.valueTemplate},
    {14, &ZoneTable::mv, &mirrorTest.valueTemplate},
    {16, &ZoneTable::deltaC, &mirrorTest.valueTemplate},
    {18, &ZoneTable::lbf, &mirrorTest.valueTemplate},
    {20, &ZoneTable::lbfp, &mirrorTest.valueTemplate},
    {22, &ZoneTable::u6, &mirrorTest.valueTemplate},
}};

void buildTableTexts(int zones) {
  mirrorTest.tableCells.clear();
  mirrorTest.tableRule = "+";
  for (int zone = 1; zone <= zones; ++zone) {
    mirrorTest.tableCells += "          │"_cp;
    mirrorTest.tableRule += "----------+";
  }
  mirrorTest.tableRule += "----------+";
  mirrorTest.valueTemplate = "####.###";
}

// Rules on the odd rows, labels and empty cells on the even ones; no line end after row 23,
// so the screen never scrolls.
void printFrame() {
  TextScreen& text = screen();
  for (const std::string_view label : kRowLabels) {
    text.printLine(mirrorTest.tableRule);
    text.printLine(cp437(label) + mirrorTest.tableCells);
  }
  text.print(mirrorTest.tableRule);
}

// Zone by zone from the first, so that a value overflowing its cell is covered by the next
// zone's value.
void printValues(int zones) {
  TextScreen& text = screen();
  const ZoneTable& table = mirrorTest.zoneTable;
  for (int zone = 1; zone <= zones; ++zone) {
    const auto row = static_cast<std::size_t>(zone);
    text.locate(2, 11 * zone + 7);
    text.printUsingLine("#", {static_cast<float>(zone)});
    for (const ValueRow& value : kValueRows) {
      text.locate(value.row, 11 * zone + 3);
      text.printUsingLine(*value.valueTemplate, {(table.*value.column)[row]});
    }
  }
}

}  // namespace

void tableScreen() {
  const int zones = indexOf(mirrorTest.zoneCount);
  screen().clear();
  buildTableTexts(zones);
  printFrame();
  printValues(zones);
  if (mirrorTest.printRequested == 1) {
    printReport();
  }
  keyboard().pollKey();
}

}  // namespace couteau
