#include <algorithm>
#include <string>

#include "mirror_test.h"
#include "report.h"
#include "runtime.h"

namespace couteau {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCarriageReturn = 13;

struct ReportRow {
  const char* label;
  ZoneColumn ZoneTable::*column;  // none for the zone numbers
  const char* tmpl;               // none for valueTemplate
};

const ReportRow kRows[] = {
    {"│   Zones  │", nullptr, "#"},
    {"│    Hx    │", &ZoneTable::hx, nullptr},
    {"│    Hm    │", &ZoneTable::hm, "####.###"},
    {"│  Hm^2/R  │", &ZoneTable::hm2R, "##.#####"},
    {"│   Hm/4f  │", &ZoneTable::hm4f, "##.#####"},
    {"│   M D1   │", &ZoneTable::md1, "####.###"},
    {"│   M D2   │", &ZoneTable::md2, "####.###"},
    {"│  M D1 D2 │", &ZoneTable::md1d2, "####.###"},
    {"│    M-V   │", &ZoneTable::mv, "####.###"},
    {"│  Delta c │", &ZoneTable::deltaC, "####.###"},
    {"│Lb*f*10^3µ│", &ZoneTable::lbf, "####.###"},
    {"│  Lb f/p  │", &ZoneTable::lbfp, "####.###"},
    {"│   û*10^6 │", &ZoneTable::u6, "####.###"},
};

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
void printTableRow(const ReportRow& row) {
  Printer& p = printer();
  const bool zoneNumbers = row.column == nullptr;
  p.print(cp437(row.label));
  p.print(mirrorTest.tableCells);
  backspaces(zoneNumbers ? 6 : 10);
  const std::string tmpl = row.tmpl != nullptr ? std::string(row.tmpl) : mirrorTest.valueTemplate;
  const int zones = std::min(indexOf(mirrorTest.zoneCount), 6);
  for (int k = zones; k >= 1; --k) {
    const float value = zoneNumbers
                            ? static_cast<float>(k)
                            : (mirrorTest.zoneTable.*row.column)[static_cast<std::size_t>(k)];
    p.printUsing(tmpl, {value});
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
  p.printLine("                           -* BULLETIN DE CONTROLE *-");
  emptyLines(4);
  p.print("Référence: "_cp);
  p.print(t.clientRef);
  p.tab(53);
  p.print("Date....:  ");
  p.print(systemDate());
  p.endLine();
  emptyLines(1);
  p.printUsingLine("Diamétre.: #####          focale..: #####           V.......: ###.###"_cp,
                   {t.diameter, t.focal, t.vOffset});
  emptyLines(1);
  p.printUsingLine("Ray Cour.: #####          f/D.....: ##.##           p.......: ###.######",
                   {t.radius, t.focalRatio, t.airyRadius});
  emptyLines(6);
  p.printLine(t.tableRule);
  for (const ReportRow& row : kRows) {
    printTableRow(row);
  }
  emptyLines(11);
  printBlankFields();
  emptyLines(6);
}

void printReportTail() {
  keyboard().pollKey();
  emptyLines(3);
  printBlankFields();
  emptyLines(2);
}

}  // namespace couteau
