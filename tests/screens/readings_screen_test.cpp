/*
 * Types whole key sequences into the program and compares what the readings screen shows, where it
 * waits and what it stores in the global mirrorTest record. A run keeps a snapshot of the display
 * for each wait, so a test picks its moment by index or by a text on the screen. The tests share
 * mirrorTest, so its values are checked right after the run that filled it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "picture_art.h"
#include "screen_run.h"

namespace couteau {
namespace {

using RowTexts = std::vector<std::pair<int, std::string_view>>;
using testing::frameFault;
using testing::HeadlessRun;
using testing::kWorkedExample;
using testing::rowWith;
using testing::runHeadless;
using testing::waitsAt;

// A mirror of 150 mm takes the three default zones; the readings follow its validation.
constexpr std::string_view kThreeZones = "150\n2000\n\no";
constexpr std::size_t kFirstReading = 4;  // the waits before: diameter, radius, answer, validation

// Zone labels and reading fields of both series with three zones; rows 8 to 11 and 15 on
// stay empty.
TEST(ReadingsScreen, ThreeZones) {
  HeadlessRun run;
  runHeadless(run, std::string(kThreeZones) + "1.5\n2\n3\n4\n5\n6.25\n");
  const Display& first = run.screens.at(kFirstReading);
  const RowTexts rows[] = {
      {},
      {{20, "-* Valeur des relevés au foucaultage *-"}},
      {},
      {},
      {{3, "Diamétre 1:"}, {17, "Zone 1:"}},
      {{17, "Zone 2:"}},
      {{17, "Zone 3:"}},
      {},
      {},
      {},
      {},
      {{3, "Diamétre 2:"}, {17, "Zone 1:"}},
      {{17, "Zone 2:"}},
      {{17, "Zone 3:"}},
  };
  // The list covers rows 1 to 14; from row 15 on an empty list stands for a blank row, so stray
  // text fails too.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(first.rowText(row), rowWith(row <= 14 ? rows[row - 1] : RowTexts{})) << "row " << row;
  }
  EXPECT_EQ(frameFault(first, 148, 4, 472, 20), "");
  const int fieldRows[] = {5, 6, 7, 12, 13, 14};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(waitsAt(run.screens.at(kFirstReading + i), fieldRows[i], 27)) << "reading " << i;
  }
  // At the sixth wait five readings are in, and the third one still stands beside zone 3 of the
  // first series.
  EXPECT_EQ(run.screens.at(kFirstReading + 5).rowText(7), rowWith({{17, "Zone 3:"}, {27, "3"}}));
  // Zone i is stored at index i and index 0 stays 0.
  EXPECT_EQ(mirrorTest.zoneTable.md1, (ZoneColumn{0, 1.5f, 2, 3, 0, 0, 0}));
  EXPECT_EQ(mirrorTest.zoneTable.md2, (ZoneColumn{0, 4, 5, 6.25f, 0, 0, 0}));
}

struct FieldCase {
  const char* typed;
  bool refused;
  float reading;
};

TEST(ReadingsScreen, RefusedFieldsAreBlankedAndAskedAgain) {
  const FieldCase cases[] = {
      {"-0.5", true, 0}, {"1.2e1", true, 0}, {"12 mm", true, 0},
      {"", false, 0},    {".", false, 0},    {"12.5.3", false, 12.5f},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    HeadlessRun run;
    runHeadless(run, std::string(kThreeZones) + c.typed + "\n");
    const Display& shown = run.last();
    // A refusal waits again on row 5 with the field blank. An accepted text moves on to row 6:
    // empty or a lone point counts as 0, and "12.5.3" as 12.5.
    if (c.refused) {
      EXPECT_TRUE(waitsAt(shown, 5, 27));
      EXPECT_EQ(shown.rowText(5), rowWith({{3, "Diamétre 1:"}, {17, "Zone 1:"}}));
    } else {
      EXPECT_TRUE(waitsAt(shown, 6, 27));
      EXPECT_EQ(mirrorTest.zoneTable.md1[1], c.reading);
    }
  }
}

// New readings of the same mirror: the fields come up empty and all are asked again.
TEST(ReadingsScreen, NewReadingsStartEmpty) {
  HeadlessRun run;
  runHeadless(run, std::string(kWorkedExample) + "R1\n2\n3\n4\n5\n6\n7\n");
  // The snapshot after the menu's is the wait for the first new reading.
  const std::size_t again = run.find("I>mprimer et visualiser") + 1;
  ASSERT_LT(again + 7, run.screens.size());
  for (int row = 5; row <= 17; ++row) {
    for (int column = 27; column <= 80; ++column) {
      EXPECT_EQ(run.screens[again].cell(row, column), ' ') << "row " << row << " column " << column;
    }
  }
  const int fieldRows[] = {5, 6, 7, 8, 12, 13, 14, 15};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(waitsAt(run.screens[again + i], fieldRows[i], 27)) << "reading " << i;
  }
  EXPECT_EQ(mirrorTest.zoneTable.md1, (ZoneColumn{0, 1, 2, 3, 4, 0, 0}));
  // Seven values are typed for eight fields, so the last keeps the 14.21 of the worked example.
  EXPECT_EQ(mirrorTest.zoneTable.md2, (ZoneColumn{0, 5, 6, 7, 14.21f, 0, 0}));
}

}  // namespace
}  // namespace couteau
