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

// A table written a row at a time keeps its headings' widths: a column as wide as its heading
// and room or its least, its cells aligned as it says, after its gap; a longer cell pushes what
// follows, and a left-aligned cell that ends its line is not padded.
TEST(ReportTable, RowsInTheHeadingsWidths) {
  const std::vector<TableColumn> columns{{.heading = "N", .least = 3},
                                         {.heading = "Nom", .room = 2, .left = true, .gap = 2},
                                         {.heading = "x", .least = 4, .gap = 0}};
  EXPECT_EQ(columnWidths(columns), (std::vector<std::size_t>{3, 5, 4}));
  EXPECT_EQ(tableLines("", columns, {}), std::vector<std::string>{"  N  Nom     x"});
  const struct {
    const char* name;
    std::vector<std::string> cells;
    const char* line;
  } cases[] = {
      {"cells within their columns", {"1", "ab", "2"}, "  1  ab      2"},
      {"a longer cell pushes what follows", {"1", "abcdefg", "2"}, "  1  abcdefg   2"},
      {"a cell longer than a column without a gap touches it",
       {"1", "abcde", "12345"},
       "  1  abcde12345"},
      {"a left-aligned cell last on its line", {"1", "ab"}, "  1  ab"},
      {"the line ends at the last cell given", {"12345"}, "12345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tableRow("", columns, columnWidths(columns), c.cells), c.line) << c.name;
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
