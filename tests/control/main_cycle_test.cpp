/*
 * Plays typed keys into whole runs of the program and checks which screen stands at the end, how
 * often the client's reference was asked and how many printings were made. runHeadless fills a
 * HeadlessRun with its screens and printer, while the state of the measurement is left in the
 * global mirrorTest, which the next run overwrites: it must be read or copied before then. The
 * menu tests are tables of keys typed after the worked example, checked by expectStanding and, for
 * ignored keys, by expectUnchangedFrom.
 */
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "headless_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::kWorkedExample;
using testing::runHeadless;

// A row of the grid as its code page 437 bytes.
std::string rowBytes(const Display& display, int row) {
  std::string bytes;
  for (int column = 1; column <= Display::kColumns; ++column) {
    bytes += static_cast<char>(display.cell(row, column));
  }
  return bytes;
}

// The text must be in code page 437 too: those with accents are given through _cp, while plain
// ASCII has the same bytes in both.
bool rowStartsWith(const Display& display, int row, std::string_view cp437Text) {
  return rowBytes(display, row).starts_with(cp437Text);
}

bool showsSummaryMenu(const Display& display) {
  return rowStartsWith(
      display, 25,
      " I>mprimer et visualiser       V>isualiser      R>entrer de nouvelles données"_cp);
}

bool showsResultsMenu(const Display& display) {
  return rowStartsWith(
             display, 1,
             "Vous pouvez: R>entrer de nouvelles données (diamétre et rayon de courbure)"_cp) &&
         rowStartsWith(display, 2, "             I>mprimer le bulletin") &&
         rowStartsWith(display, 3, "             V>isualiser encore");
}

bool asksClientRef(const Display& display) {
  return rowStartsWith(display, 25, "Ref Client:");
}

// The waits for a line under the "Ref Client:" prompt (the final display is not a wait).
std::size_t countAsks(const HeadlessRun& run) {
  std::size_t asks = 0;
  // Writing i + 1 < size() leaves out the last screen without a subtraction that would wrap round
  // when there is none. A prompt left unanswered still counts once, for the wait before the final
  // display.
  for (std::size_t i = 0; i + 1 < run.screens.size(); ++i) {
    asks += asksClientRef(run.screens[i]) ? 1 : 0;
  }
  return asks;
}

// Gives screens.size() when no screen matches, which expectUnchangedFrom turns into a failure.
std::size_t firstShowing(const HeadlessRun& run, bool (*shows)(const Display&)) {
  for (std::size_t i = 0; i < run.screens.size(); ++i) {
    if (shows(run.screens[i])) {
      return i;
    }
  }
  return run.screens.size();
}

std::string afterWorkedExample(std::string_view keys) {
  return std::string(kWorkedExample) + std::string(keys);
}

bool showsText(const Display& display, std::string_view utf8Text) {
  return display.text().find(utf8Text) != std::string::npos;
}

constexpr std::string_view kParametersTitle =
    "-* Evaluation de la Précision d'un Miroir Parabolique *-";
constexpr std::string_view kReadingsTitle = "-* Valeur des relevés au foucaultage *-";

// What the last screen shows.
enum class Stands {
  SummaryMenu,
  ResultsMenu,
  ClientRefPrompt,
  ResultsScreen,
  ParametersScreen,
  ReadingsScreen,
};

struct MenuCase {
  std::string_view keys;
  Stands stands;
  // 1 after a choice to print and 0 after one to visualise, as mirrorTest holds it when the run
  // ends.
  float printRequested;
  std::size_t asks;
  bool ignored = false;  // the screen stays as the menu left it
};

void expectStanding(const HeadlessRun& run, const MenuCase& c) {
  const Display& last = run.last();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(mirrorTest.printRequested, c.printRequested);
  EXPECT_EQ(countAsks(run), c.asks);
  switch (c.stands) {
    case Stands::SummaryMenu:
      EXPECT_TRUE(showsSummaryMenu(last));
      break;
    case Stands::ResultsMenu:
      EXPECT_TRUE(showsResultsMenu(last));
      // The prompt can stand on row 25 under the results menu, so the menu alone does not prove
      // that nothing is being asked.
      EXPECT_FALSE(asksClientRef(last));
      break;
    case Stands::ClientRefPrompt:
      EXPECT_TRUE(asksClientRef(last));
      break;
    case Stands::ResultsScreen:
      // Recognised by elimination: neither menu, nor the prompt, nor either title shows.
      EXPECT_FALSE(showsSummaryMenu(last));
      EXPECT_FALSE(showsResultsMenu(last));
      EXPECT_FALSE(asksClientRef(last));
      EXPECT_FALSE(showsText(last, kParametersTitle));
      EXPECT_FALSE(showsText(last, kReadingsTitle));
      break;
    case Stands::ParametersScreen:
      EXPECT_TRUE(showsText(last, kParametersTitle));
      break;
    case Stands::ReadingsScreen:
      EXPECT_TRUE(showsText(last, kReadingsTitle));
      EXPECT_FALSE(showsText(last, kParametersTitle));
      EXPECT_FALSE(showsSummaryMenu(last));
      break;
  }
}

void expectUnchangedFrom(const HeadlessRun& run, std::size_t first) {
  // Stops here if the screen was not found: the loop below would otherwise compare nothing and
  // pass.
  ASSERT_LT(first, run.screens.size());
  for (std::size_t i = first + 1; i < run.screens.size(); ++i) {
    EXPECT_EQ(run.screens[i].text(), run.screens[first].text()) << "screen " << i;
  }
}

// After the worked example's readings the summary menu stands on row 25.
TEST(MainCycle, SummaryMenuKeys) {
  // In "Vab" the V chooses, and a and b are the two keys that pass the results. In "iRéf 7\nab"
  // the line up to the newline first answers the prompt. New readings are eight lines, two series
  // of four; the case that ends them with x is not marked as ignored, because the readings screens
  // come after the first summary menu and differ from it.
  const MenuCase cases[] = {
      {"x", Stands::SummaryMenu, 0, 0, true},
      {"7", Stands::SummaryMenu, 0, 0, true},
      {"{F3}", Stands::SummaryMenu, 0, 0, true},
      {"{Up}{Esc}\n ", Stands::SummaryMenu, 0, 0, true},
      {"I", Stands::ClientRefPrompt, 1, 1},
      {"i", Stands::ClientRefPrompt, 1, 1},
      {"V", Stands::ResultsScreen, 0, 0},
      {"v", Stands::ResultsScreen, 0, 0},
      {"R", Stands::ReadingsScreen, 0, 0},
      {"r", Stands::ReadingsScreen, 0, 0},
      // Two keys after "V" or after the table and graph of a printing: the results menu.
      {"Vab", Stands::ResultsMenu, 0, 0},
      {"iRéf 7\nab", Stands::ResultsMenu, 1, 1},
      // New readings of the same mirror, then the summary menu again.
      {"R10.16\n11.31\n12.76\n14.20\n10.18\n11.33\n12.78\n14.22\nVab", Stands::ResultsMenu, 0, 0},
      {"r10.16\n11.31\n12.76\n14.20\n10.18\n11.33\n12.78\n14.22\nx", Stands::SummaryMenu, 0, 0},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    runHeadless(run, afterWorkedExample(c.keys));
    expectStanding(run, c);
    if (c.ignored) {
      expectUnchangedFrom(run, firstShowing(run, showsSummaryMenu));
    }
  }
}

// After "V" and two keys the results menu stands.
TEST(MainCycle, ResultsMenuKeys) {
  const MenuCase cases[] = {
      {"x", Stands::ResultsMenu, 0, 0, true},
      {"7", Stands::ResultsMenu, 0, 0, true},
      {"{F3}", Stands::ResultsMenu, 0, 0, true},
      {"{Up}{Esc}\n ", Stands::ResultsMenu, 0, 0, true},
      // No reference was asked yet for these readings: "I" asks it under the menu.
      {"I", Stands::ClientRefPrompt, 1, 1},
      {"i", Stands::ClientRefPrompt, 1, 1},
      {"V", Stands::ResultsScreen, 0, 0},
      {"v", Stands::ResultsScreen, 0, 0},
      {"vab", Stands::ResultsMenu, 0, 0},
      {"Iref\nab", Stands::ResultsMenu, 1, 1},
      // A new mirror.
      {"R", Stands::ParametersScreen, 0, 0},
      {"r", Stands::ParametersScreen, 0, 0},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    runHeadless(run, afterWorkedExample("Vab" + std::string(c.keys)));
    expectStanding(run, c);
    // Here the prompt shares the screen with the menu: row 25 against rows 1 to 3.
    if (c.stands == Stands::ClientRefPrompt) {
      EXPECT_TRUE(showsResultsMenu(run.last()));
    }
    if (c.ignored) {
      expectUnchangedFrom(run, firstShowing(run, showsResultsMenu));
    }
  }
}

TEST(MainCycle, ClientRefIsAskedOnTheFirstPrintingAfterEachReduction) {
  HeadlessRun run;
  runHeadless(run, afterWorkedExample("Iref1\nab"  // asks, prints
                                      "Iab"        // prints again without asking
                                      "Vab"        // neither asks nor prints
                                      "R") +
                       std::string(kWorkedExample) + "Iref2\nab");  // new mirror: asks again
  // The reference is asked once per reduction and kept for later printings. The three passes are
  // the one after ref1, the one repeated without a question and the one after ref2; the
  // visualising between them adds none.
  EXPECT_EQ(countAsks(run), 2u);
  EXPECT_EQ(run.printer.passes, 3);
  EXPECT_EQ(mirrorTest.clientRef, "ref2");
  EXPECT_TRUE(showsResultsMenu(run.last()));
}

TEST(MainCycle, VisualisingAfterAPrintingNeitherAsksNorPrints) {
  HeadlessRun run;
  runHeadless(run, afterWorkedExample("Iref1\nabV"));
  EXPECT_EQ(countAsks(run), 1u);
  EXPECT_EQ(run.printer.passes, 1);
  // The printing had set this to 1; choosing to visualise puts it back to 0 but leaves the
  // reference.
  EXPECT_EQ(mirrorTest.printRequested, 0);
  EXPECT_EQ(mirrorTest.clientRef, "ref1");
}

MirrorTest workedExampleRecord() {
  HeadlessRun run;
  runHeadless(run, kWorkedExample);
  // Returned by value, so the copy outlives the runs that overwrite the global.
  return mirrorTest;
}

TEST(MainCycle, NewReadingsKeepTheMirrorAndItsZones) {
  const MirrorTest first = workedExampleRecord();
  for (const std::string_view again : {"R", "r"}) {
    SCOPED_TRACE(again);
    HeadlessRun run;
    runHeadless(run,
                afterWorkedExample(std::string(again) +
                                   "10.16\n11.31\n12.76\n14.20\n10.18\n11.33\n12.78\n14.22\nx"));
    EXPECT_TRUE(showsSummaryMenu(run.last()));
    EXPECT_EQ(mirrorTest.diameter, first.diameter);
    EXPECT_EQ(mirrorTest.radius, first.radius);
    EXPECT_EQ(mirrorTest.zoneCount, first.zoneCount);
    // hx and hm must come through unchanged, while md1 and md2 must both differ: only the readings
    // were typed again.
    EXPECT_EQ(mirrorTest.zoneTable.hx, first.zoneTable.hx);
    EXPECT_EQ(mirrorTest.zoneTable.hm, first.zoneTable.hm);
    EXPECT_NE(mirrorTest.zoneTable.md1, first.zoneTable.md1);
    EXPECT_NE(mirrorTest.zoneTable.md2, first.zoneTable.md2);
  }
}

TEST(MainCycle, ResultsMenuRAsksForANewMirror) {
  for (const std::string_view again : {"R", "r"}) {
    SCOPED_TRACE(again);
    HeadlessRun run;
    // The keys give diameter 200 and radius 2500, then an empty line and o, before the eight
    // readings; the final x is ignored by the summary menu.
    runHeadless(run,
                afterWorkedExample("Iref\nab" + std::string(again) +
                                   "200\n2500\n\no"
                                   "10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\nx"));
    EXPECT_TRUE(showsSummaryMenu(run.last()));
    EXPECT_EQ(mirrorTest.radius, 2500);
    // The first mirror was printed with "ref", which must not carry over to the next one.
    EXPECT_EQ(mirrorTest.clientRef, "");
  }
}

}  // namespace
}  // namespace couteau
