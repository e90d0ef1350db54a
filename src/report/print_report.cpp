#include <algorithm>
#include <string>

#include "language.h"
#include "mirror_record.h"
#include "report.h"
#include "runtime.h"
#include "zone_table_rows.h"

namespace couteau {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCarriageReturn = 13;

void emptyLines(int count) {
  for (int i = 0; i < count; ++i) {
    printer().endLine();
  }
}

void backspaces(int count) {
  for (int i = 0; i < count; ++i) {
    printer().printChar(kBackspace);
  }
}

// The row goes out as its empty cells; the head then comes back over them and the values are
// overprinted into the cells from the last zone to the first, one cell (11 columns) back each.
void printTableRow(const ZoneTableRow& row) {
  Printer& p = printer();
  const bool zoneNumbers = row.column == nullptr;
  p.print(row.label);
  p.print(mirrorTest.tableCells);
  backspaces(zoneNumbers ? 6 : 10);
  const std::string tmpl = rowTemplate(row);
  const int zones = std::min(indexOf(mirrorTest.zoneCount), 6);
  for (int k = zones; k >= 1; --k) {
    p.printUsing(tmpl, {rowValue(row, k)});
    backspaces(zoneNumbers ? 12 : 19);
  }
  p.printChar(kCarriageReturn);
  p.printLine(mirrorTest.tableRule);
}

// Lines of blanks only, at the foot of the report and again in its closing lines.
void printBlankFields() {
  Printer& p = printer();
  p.tab(63);
  p.printLine(std::string(17, ' '));
  emptyLines(1);
  p.tab(68);
  p.printLine(std::string(12, ' '));
}

}  // namespace

void printReport() {
  Printer& p = printer();
  const MirrorTest& t = mirrorTest;
  emptyLines(7);
  p.print(std::string(27, ' '));
  p.printLine(screenText("-* BULLETIN DE CONTROLE *-"));
  emptyLines(4);
  p.print(fixedText("Référence: "));
  p.print(t.clientRef);
  p.tab(53);
  p.print(fixedText("Date....:  "));
  p.print(systemDate());
  p.endLine();
  emptyLines(1);
  p.printUsingLine(
      fixedText("Diamétre.: #####          focale..: #####           V.......: ###.###"),
      {t.diameter, t.focal, t.vOffset});
  emptyLines(1);
  p.printUsingLine(
      fixedText("Ray Cour.: #####          f/D.....: ##.##           p.......: ###.######"),
      {t.radius, t.focalRatio, t.airyRadius});
  emptyLines(6);
  p.printLine(t.tableRule);
  for (const ZoneTableRow& row : zoneTableRows()) {
    printTableRow(row);
  }
  emptyLines(11);
  printBlankFields();
  emptyLines(6);
}

void endPrintingPass() {
  keyboard().pollKey();
  emptyLines(3);
  printBlankFields();
  emptyLines(2);
  printer().endPass();
}

}  // namespace couteau
