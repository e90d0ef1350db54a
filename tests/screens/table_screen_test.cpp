/*
 * Checks the results table, with one row per quantity and one cell per zone, drawn from the global
 * mirrorTest record. The screen also leaves its rule, its empty cells and a value template in that
 * record, from which the printed report builds its own table. One test reaches the table through
 * the whole program, both viewing and printing; the other fills the record by hand and calls
 * tableScreen alone, to try other zone counts and values too wide for their cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "headless_run.h"
#include "results_screens.h"
#include "screen_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::rowWith;
using testing::runHeadless;
using testing::runScreen;

// The labels stand on the even rows from 2 to 22, with rules on the odd rows around them. M D1 and
// M D2, which the printed report shows, have no row here.
const char* const kLabels[] = {"│   Zones  │", "│    Hx    │", "│    Hm    │", "│  Hm^2/R  │",
                               "│   Hm/4f  │", "│  M D1 D2 │", "│    M-V   │", "│  Delta c │",
                               "│Lb*f*10^3µ│", "│  Lb f/p  │", "│   û*10^6 │"};

// The loop runs once more than there are zones, for the label's cell: 4 zones give 1 + 5 * 11 = 56
// columns, and 6 give 78.
std::string ruleFor(int zones) {
  std::string rule = "+";
  for (int i = 0; i <= zones; ++i) {
    rule += "----------+";
  }
  return rule;
}

// A label row: the label, then one empty cell per zone with the values laid in.
std::string labelRow(int row,
                     int zones,
                     const std::vector<std::pair<int, std::string_view>>& values) {
  // The row must be even, from 2 to 22; row 8 takes kLabels[3]. The label fills columns 1 to 12,
  // so zone 1's value starts at column 14 and its number stands at 18, and each further zone lies
  // 11 columns on.
  std::string text = kLabels[row / 2 - 1];
  for (int i = 0; i < zones; ++i) {
    text += "          │";
  }
  // The empty cells come first so that the values replace their blanks, and their bars when too
  // wide. The list holds a view into text, which therefore has to live until the row is built.
  std::vector<std::pair<int, std::string_view>> texts = {{1, text}};
  texts.insert(texts.end(), values.begin(), values.end());
  return rowWith(texts);
}

TEST(TableScreen, WorkedExampleTable) {
  const std::string rule = ruleFor(4);
  const std::map<int, std::string> rows = {
      {2, labelRow(2, 4, {{18, "1"}, {29, "2"}, {40, "3"}, {51, "4"}})},
      {4, labelRow(4, 4, {{14, "  36.000"}, {25, "  66.000"}, {36, "  83.000"}, {47, " 100.000"}})},
      {6, labelRow(6, 4, {{14, "  18.000"}, {25, "  51.000"}, {36, "  74.500"}, {47, "  91.500"}})},
      {8, labelRow(8, 4, {{14, " 0.16200"}, {25, " 1.30050"}, {36, " 2.77513"}, {47, " 4.18612"}})},
      {10,
       labelRow(10, 4, {{14, " 0.00450"}, {25, " 0.01275"}, {36, " 0.01863"}, {47, " 0.02287"}})},
      {12,
       labelRow(12, 4, {{14, "  10.160"}, {25, "  11.310"}, {36, "  12.760"}, {47, "  14.200"}})},
      {14,
       labelRow(14, 4, {{14, "   0.159"}, {25, "   1.309"}, {36, "   2.759"}, {47, "   4.199"}})},
      {16,
       labelRow(16, 4, {{14, "  -0.003"}, {25, "   0.009"}, {36, "  -0.016"}, {47, "   0.013"}})},
      {18,
       labelRow(18, 4, {{14, "  -0.013"}, {25, "   0.110"}, {36, "  -0.298"}, {47, "   0.298"}})},
      {20,
       labelRow(20, 4, {{14, "  -0.004"}, {25, "   0.032"}, {36, "  -0.087"}, {47, "   0.087"}})},
      {22,
       labelRow(22, 4, {{14, "   0.013"}, {25, "  -0.110"}, {36, "   0.298"}, {47, "  -0.298"}})},
  };
  // The keys run out at the table's wait: whatever was printed, was printed before it.
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing ? "printing" : "viewing");
    HeadlessRun run;
    // Printing asks for a reference first, while viewing goes straight on. Neither script holds a
    // key for the table itself.
    runHeadless(run, std::string(testing::kWorkedExample) + (printing ? "IClient\n" : "V"));
    const std::size_t table = run.find("Zones");
    // The display is kept at each wait and once more at the end, so the table, as the last wait,
    // is next to last.
    ASSERT_EQ(table, run.screens.size() - 2);
    const Display& screen = run.screens[table];
    EXPECT_EQ(screen.rowText(1), rowWith({{1, rule}}));
    for (const auto& [row, text] : rows) {
      SCOPED_TRACE(row);
      EXPECT_EQ(screen.rowText(row), text);
      EXPECT_EQ(screen.rowText(row + 1), rowWith({{1, rule}}));
    }
    EXPECT_EQ(screen.rowText(24), rowWith({}));
    EXPECT_EQ(screen.rowText(25), rowWith({}));
    EXPECT_EQ(screen.cursorRow(), 23);
    const auto& paper = run.printer.paper.lines();
    EXPECT_EQ(std::find(paper.begin(), paper.end(),
                        "                           -* BULLETIN DE CONTROLE *-") != paper.end(),
              printing);
    // The record receives these texts in both modes. The cells are in code page 437, where a bar
    // is one byte.
    EXPECT_EQ(mirrorTest.tableRule, ruleFor(4));
    EXPECT_EQ(mirrorTest.tableCells, cp437("          │          │          │          │"));
    EXPECT_EQ(mirrorTest.valueTemplate, "####.###");
  }
}

// The record as a test sets it: zone i's columns hold i, scaled per column, unless the case
// changes them.
struct Case {
  const char* name;
  int zones;
  // May be empty, in which case the table stays as fillTable made it.
  std::function<void(ZoneTable&)> change;
  std::map<int, std::string> rows;
};

// Starts from a cleared record, so no value of an earlier case remains. Zone 2, for example, gets
// hx 20, hm 15, hm2R 0.02 and deltaC -0.5; index 0 is not filled.
void fillTable(int zones) {
  mirrorTest = MirrorTest{};
  mirrorTest.zoneCount = static_cast<float>(zones);
  ZoneTable& table = mirrorTest.zoneTable;
  for (int i = 1; i <= zones; ++i) {
    const auto zone = static_cast<float>(i);
    table.hx[i] = 10 * zone;
    table.hm[i] = 10 * zone - 5;
    table.hm2R[i] = 0.01f * zone;
    table.hm4f[i] = 0.001f * zone;
    table.md1d2[i] = 10 + zone;
    table.mv[i] = zone;
    table.deltaC[i] = -0.25f * zone;
    table.lbf[i] = -zone;
    table.lbfp[i] = 0.5f * zone;
    table.u6[i] = zone;
  }
}

TEST(TableScreen, CellsRulesAndOverflows) {
  const Case cases[] = {
      {"one zone",
       1,
       {},
       {{1, rowWith({{1, "+----------+----------+"}})},
        {2, labelRow(2, 1, {{18, "1"}})},
        {4, labelRow(4, 1, {{14, "  10.000"}})},
        {8, labelRow(8, 1, {{14, " 0.01000"}})},
        {16, labelRow(16, 1, {{14, "  -0.250"}})},
        {23, rowWith({{1, "+----------+----------+"}})}}},
      {"six zones fill 78 columns",
       6,
       {},
       {{1, rowWith({{1, ruleFor(6)}})},
        {2, labelRow(2, 6, {{18, "1"}, {29, "2"}, {40, "3"}, {51, "4"}, {62, "5"}, {73, "6"}})},
        {4, labelRow(4, 6, {{14, "  10.000"}, {25, "  20.000"}, {36, "  30.000"}, {47, "  40.000"},
                            {58, "  50.000"}, {69, "  60.000"}})},
        {6, labelRow(6, 6, {{14, "   5.000"}, {25, "  15.000"}, {36, "  25.000"}, {47, "  35.000"},
                            {58, "  45.000"}, {69, "  55.000"}})},
        {10, labelRow(10, 6, {{14, " 0.00100"}, {25, " 0.00200"}, {36, " 0.00300"}, {47, " 0.00400"},
                              {58, " 0.00500"}, {69, " 0.00600"}})},
        {12, labelRow(12, 6, {{14, "  11.000"}, {25, "  12.000"}, {36, "  13.000"}, {47, "  14.000"},
                              {58, "  15.000"}, {69, "  16.000"}})},
        {14, labelRow(14, 6, {{14, "   1.000"}, {25, "   2.000"}, {36, "   3.000"}, {47, "   4.000"},
                              {58, "   5.000"}, {69, "   6.000"}})},
        {18, labelRow(18, 6, {{14, "  -1.000"}, {25, "  -2.000"}, {36, "  -3.000"}, {47, "  -4.000"},
                              {58, "  -5.000"}, {69, "  -6.000"}})},
        {20, labelRow(20, 6, {{14, "   0.500"}, {25, "   1.000"}, {36, "   1.500"}, {47, "   2.000"},
                              {58, "   2.500"}, {69, "   3.000"}})},
        {22, labelRow(22, 6, {{14, "   1.000"}, {25, "   2.000"}, {36, "   3.000"}, {47, "   4.000"},
                              {58, "   5.000"}, {69, "   6.000"}})},
        {23, rowWith({{1, ruleFor(6)}})},
        {24, rowWith({})},
        {25, rowWith({})}}},
      // A wide value covers its bar and runs into the next cell, where the next zone's value,
      // written afterwards, covers its own eight columns.
      {"values overflowing their templates",
       3,
       [](ZoneTable& table) {
         // With its % this takes ten columns, 14 to 23, and covers the bar.
         table.hx[1] = 12345.5f;
         // This one would reach column 26, but zone 2's value starts at 25 and covers its last two
         // characters. Unlike on paper, each value has a fixed column, so the zones after it do
         // not shift.
         table.hm[1] = -1234567;
         table.hm2R[2] = 0.0123f;
         table.hm4f[2] = 100;
         // In the last zone the wide value covers the closing bar, and no later value is written
         // over it.
         table.u6[3] = -1000;
       },
       {{4, labelRow(4, 3, {{14, "%12345.500"}, {25, "  20.000"}, {36, "  30.000"}})},
        {6, labelRow(6, 3, {{14, "%-1234567.000"}, {25, "  15.000"}, {36, "  25.000"}})},
        {8, labelRow(8, 3, {{14, " 0.01000"}, {25, " 0.01230"}, {36, " 0.03000"}})},
        {10, labelRow(10, 3, {{14, " 0.00100"}, {25, "%100.00000"}, {36, " 0.00300"}})},
        {22, labelRow(22, 3, {{14, "   1.000"}, {25, "   2.000"}, {36, "%-1000.000"}})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fillTable(c.zones);
    if (c.change) {
      c.change(mirrorTest.zoneTable);
    }
    HeadlessRun run;
    // The single key ends the one wait, which gives two snapshots: the finished table and the
    // display after the return.
    runScreen(run, tableScreen, "x");
    ASSERT_EQ(run.screens.size(), 2u) << "one wait for a key";
    EXPECT_EQ(run.exitStatus, -1) << "the key ends the screen";
    for (const auto& [row, text] : c.rows) {
      SCOPED_TRACE(row);
      EXPECT_EQ(run.screens[0].rowText(row), text);
    }
    EXPECT_EQ(mirrorTest.tableRule, ruleFor(c.zones));
    // Ten blanks and a one-byte bar make 11 bytes per zone.
    EXPECT_EQ(mirrorTest.tableCells.size(), static_cast<std::size_t>(11 * c.zones));
    // Called alone, the screen draws the table but sends nothing to the printer.
    EXPECT_TRUE(run.printer.bytes.empty());
  }
}

}  // namespace
}  // namespace couteau
