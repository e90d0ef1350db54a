#include "zone_table_rows.h"

namespace couteau {

const std::array<ZoneTableRow, 13> kZoneTableRows = {{
    {"│   Zones  │", nullptr, "#", true},
    {"│    Hx    │", &ZoneTable::hx, "", true},
    {"│    Hm    │", &ZoneTable::hm, "####.###", true},
    {"│  Hm^2/R  │", &ZoneTable::hm2R, "##.#####", true},
    {"│   Hm/4f  │", &ZoneTable::hm4f, "##.#####", true},
    {"│   M D1   │", &ZoneTable::md1, "####.###", false},
    {"│   M D2   │", &ZoneTable::md2, "####.###", false},
    {"│  M D1 D2 │", &ZoneTable::md1d2, "####.###", true},
    {"│    M-V   │", &ZoneTable::mv, "####.###", true},
    {"│  Delta c │", &ZoneTable::deltaC, "####.###", true},
    {"│Lb*f*10^3µ│", &ZoneTable::lbf, "####.###", true},
    {"│  Lb f/p  │", &ZoneTable::lbfp, "####.###", true},
    {"│   û*10^6 │", &ZoneTable::u6, "####.###", true},
}};

std::string rowTemplate(const ZoneTableRow& row) {
  return row.tmpl.empty() ? mirrorTest.valueTemplate : std::string(row.tmpl);
}

float rowValue(const ZoneTableRow& row, int zone) {
  if (row.column == nullptr) {
    return static_cast<float>(zone);
  }
  return (mirrorTest.zoneTable.*row.column)[zone];
}

}  // namespace couteau
