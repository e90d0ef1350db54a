#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_text.h"

namespace couteau {
namespace {

// A column is as wide as its heading and room, or as its widest cell, counted in characters:
// "é" takes one column as "e" does, whatever its bytes.
TEST(ReportTable, ColumnsAsWideAsTheirHeadingsOrCells) {
  struct Case {
    const char* name;
    std::vector<TableColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"headings wider than cells",
       {{"Zone"}, {"écart type", 2}},
       {{"1", "0.0100"}, {"12", "-"}},
       {"  Zone   écart type", "     1       0.0100", "    12            -"}},
      {"a cell wider than its heading widens the column",
       {{"Zone"}, {"lue", 2}},
       {{"1", "12345.6789"}, {"2", "1.5"}},
       {"  Zone        lue", "     1 12345.6789", "     2        1.5"}},
      {"a sign counts one column",
       {{"Zone"}, {"tolérance", 2}, {"Lb", 2}},
       {{"1", "± 0.7591", "0.1"}},
       {"  Zone   tolérance   Lb", "     1    ± 0.7591  0.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tableLines("  ", c.columns, c.rows), c.lines);
  }
}

TEST(ReportTable, WidthsCountCharactersNotBytes) {
  EXPECT_EQ(displayWidth("crête à crête"), 13U);
  EXPECT_EQ(displayWidth("± µm ρ λ"), 8U);
  EXPECT_EQ(padded("écart", 7), "écart  ");
  EXPECT_EQ(rightAligned("µm", 4), "  µm");
  EXPECT_EQ(padded("tolérance", 3), "tolérance");
}

}  // namespace
}  // namespace couteau
