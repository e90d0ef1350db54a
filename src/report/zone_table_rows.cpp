/*
 * Describes the zone table as thirteen rows and, for a given row, picks the number format and the
 * value that a zone's cell shows.
 */
#include "zone_table_rows.h"

#include "language.h"

namespace couteau {

std::array<ZoneTableRow, 13> zoneTableRows() {
  return {{
      {fixedText("│   Zones  │"), nullptr, "#", true},
      {fixedText("│    Hx    │"), &ZoneTable::hx, "", true},
      {fixedText("│    Hm    │"), &ZoneTable::hm, "####.###", true},
      {fixedText("│  Hm^2/R  │"), &ZoneTable::hm2R, "##.#####", true},
      {fixedText("│   Hm/4f  │"), &ZoneTable::hm4f, "##.#####", true},
      {fixedText("│   M D1   │"), &ZoneTable::md1, "####.###", false},
      {fixedText("│   M D2   │"), &ZoneTable::md2, "####.###", false},
      {fixedText("│  M D1 D2 │"), &ZoneTable::md1d2, "####.###", true},
      {fixedText("│    M-V   │"), &ZoneTable::mv, "####.###", true},
      {fixedText("│  Delta c │"), &ZoneTable::deltaC, "####.###", true},
      {fixedText("│Lb*f*10^3µ│"), &ZoneTable::lbf, "####.###", true},
      {fixedText("│  Lb f/p  │"), &ZoneTable::lbfp, "####.###", true},
      {fixedText("│   û*10^6 │"), &ZoneTable::u6, "####.###", true},
  }};
}

std::string rowTemplate(const ZoneTableRow& row) {
  // Of the rows above, Hx alone has an empty template, so its format is read from the global
  // record at the time of the call.
  return row.tmpl.empty() ? mirrorTest.valueTemplate : std::string(row.tmpl);
}

float rowValue(const ZoneTableRow& row, int zone) {
  if (row.column == nullptr) {
    return static_cast<float>(zone);
  }
  // Indexed by the zone's number from 1, as the reduction fills the columns; hx[0] is the centre.
  return (mirrorTest.zoneTable.*row.column)[zone];
}

}  // namespace couteau
