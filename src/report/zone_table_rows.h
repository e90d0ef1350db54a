#pragma once

#include <array>
#include <string>
#include <string_view>

#include "mirror_record.h"

namespace couteau {

// The rows of the zone table, in the order the results table and the report both lay them out.
struct ZoneTableRow {
  std::string label;              // 12 columns with its two bars, in code page 437
  ZoneColumn ZoneTable::*column;  // none for the zone numbers
  std::string_view tmpl;          // empty for the record's valueTemplate
  bool onScreen;                  // the two single readings are on paper only
};

// The rows, their labels in the texts' language.
std::array<ZoneTableRow, 13> zoneTableRows();

// The template the row's values are laid out with.
std::string rowTemplate(const ZoneTableRow& row);

// What the row shows for a zone: the zone's number, or its value in the row's column.
float rowValue(const ZoneTableRow& row, int zone);

}  // namespace couteau
