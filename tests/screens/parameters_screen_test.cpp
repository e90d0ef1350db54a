/*
 * Types keys into the parameters screen and checks both what it shows and what it stores in the
 * global mirrorTest. The fields come in a fixed order: diameter, radius, the answer about typing
 * zones, then either the default zones or a count and radii, and last the validation key. A test
 * stops its keys at the point of interest, so the last recorded screen is the one left waiting
 * there. Rows are compared whole, which also catches text that should have been erased.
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
using testing::rowWith;
using testing::runHeadless;
using testing::waitsAt;

// Rows 1 to 6 of a column; row 0 and the rows above the zones stay 0 on a fresh record.
ZoneColumn zoneColumn(std::vector<float> zones) {
  // The column is zeroed first, so comparing it with a stored one also checks that the rows beyond
  // the given zones are still 0. The zones must fit in the rows after row 0.
  ZoneColumn column{};
  std::copy(zones.begin(), zones.end(), column.begin() + 1);
  return column;
}

// Spelt exactly as the screen writes it, accents included, since whole rows are compared.
constexpr std::string_view kDiameterLabel = "Diamétre optique en mm..:";
constexpr std::string_view kRadiusLabel = "Rayon de courbure en mm.:";

struct DefaultCase {
  const char* diameter;
  const char* answer;
  std::vector<float> hx;
  std::vector<float> hm;
};

// The expected floats are those of the scale stored as a float before it multiplies.
TEST(ParametersScreen, DefaultZonesByDiameter) {
  // Zones keep their proportions within a range of diameters and change set between ranges: 100 is
  // 150 scaled by 2/3 (26.25 gives 17.5), 180 still has three zones but 180.5 four, and 405.9 has
  // five but 406 six. An hm value is the mean of the edges on both sides, with 0 as the inner edge
  // of the first zone: for 200, 36 / 2 = 18 and (36 + 66) / 2 = 51. An empty answer, or one that
  // is not a plain yes, gives the default zones.
  const DefaultCase cases[] = {
      {"200", "", {36, 66, 83, 100}, {18, 51, 74.5f, 91.5f}},
      {"200", "Oui", {36, 66, 83, 100}, {18, 51, 74.5f, 91.5f}},
      {"200", "non", {36, 66, 83, 100}, {18, 51, 74.5f, 91.5f}},
      {"150", "", {26.25f, 55.75f, 75}, {13.125f, 41, 65.375f}},
      {"180",
       "",
       {31.500001907348633f, 66.9000015258789f, 90},
       {15.750000953674316f, 49.20000076293945f, 78.44999694824219f}},
      {"180.5",
       "",
       {32.48999786376953f, 59.564998626708984f, 74.90750122070312f, 90.25f},
       {16.244998931884766f, 46.027496337890625f, 67.23625183105469f, 82.57875061035156f}},
      {"100",
       "",
       {17.5f, 37.16666793823242f, 50},
       {8.75f, 27.33333396911621f, 43.583335876464844f}},
      {"250", "", {39, 71.5f, 92.5f, 110, 125}, {19.5f, 55.25f, 82, 101.25f, 117.5f}},
      {"300",
       "",
       {33.83000183105469f, 80.51000213623047f, 108.72000122070312f, 131, 150},
       {16.915000915527344f, 57.17000198364258f, 94.61500549316406f, 119.86000061035156f, 140.5f}},
      {"305",
       "",
       {47.58000183105469f, 87.2300033569336f, 112.85000610351562f, 134.1999969482422f, 152.5f},
       {23.790000915527344f, 67.40499877929688f, 100.04000854492188f, 123.5250015258789f,
        143.35000610351562f}},
      {"405.9",
       "",
       {63.32040023803711f, 116.08740234375f, 150.18299865722656f, 178.59600830078125f,
        202.9499969482422f},
       {31.660200119018555f, 89.70390319824219f, 133.13519287109375f, 164.38949584960938f,
        190.77301025390625f}},
      {"406",
       "",
       {70.69999694824219f, 108.4000015258789f, 136, 159, 182, 203},
       {35.349998474121094f, 89.55000305175781f, 122.19999694824219f, 147.5f, 170.5f, 192.5f}},
      {"500",
       "",
       {87.06896209716797f, 133.49754333496094f, 167.48768615722656f, 195.81280517578125f,
        224.13792419433594f, 250},
       {43.534481048583984f, 110.28324890136719f, 150.49261474609375f, 181.65023803710938f,
        209.97537231445312f, 237.0689697265625f}},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(std::string("D = ") + c.diameter + ", answer \"" + c.answer + "\"");
    HeadlessRun run;
    // No validation key is typed, so the run ends with the zones on screen and the record as this
    // screen filled it.
    runHeadless(run, std::string(c.diameter) + "\n2000\n" + c.answer + "\n");
    EXPECT_EQ(mirrorTest.zoneCount, static_cast<float>(c.hx.size()));
    EXPECT_EQ(mirrorTest.zoneTable.hx, zoneColumn(c.hx));
    EXPECT_EQ(mirrorTest.zoneTable.hm, zoneColumn(c.hm));
    const std::string title =
        "-* Valeurs des Hx et Hm des " + std::to_string(c.hx.size()) + " zones *-";
    EXPECT_EQ(run.row(run.screens.size() - 1, 15), rowWith({{21, title}}));
  }
}

TEST(ParametersScreen, TitleAndFields) {
  HeadlessRun run;
  runHeadless(run, "");
  const Display& shown = run.last();
  EXPECT_TRUE(waitsAt(shown, 10, 30));
  const RowTexts rows[] = {
      {},
      {},
      {{12, "-* Evaluation de la Précision d'un Miroir Parabolique *-"}},
      {},
      {{17, "par rapport à la longueur d'onde de la lumiére"}},
      {},
      {{23, "couteau - version 1.0"}},
      {},
      {},
      {{4, kDiameterLabel}},
      {},
      {{4, kRadiusLabel}},
  };
  // The table covers rows 1 to 12; the rows below must be blank on the first screen.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(shown.rowText(row), rowWith(row <= 12 ? rows[row - 1] : RowTexts{})) << "row " << row;
  }
  // An empty string means the frame was found whole; otherwise the text tells where it fails, as
  // in "dark at (152, 108)".
  EXPECT_EQ(frameFault(shown, 4, 4, 635, 60), "");
}

struct LayoutCase {
  const char* keys;
  RowTexts row18;
  RowTexts row20;
};

TEST(ParametersScreen, ZonesShownAndValidationAsked) {
  // The third newline is the empty answer that takes the default zones. The 300 mm case also
  // covers the rounding to two decimals: the mean 57.17 is shown as it is, while 16.915 and
  // 94.615, stored slightly above the half as floats, become 16.92 and 94.62.
  const LayoutCase cases[] = {
      {"200\n2000\n\n",
       {{1, "H1 : 36.00"}, {21, "H2 : 66.00"}, {41, "H3 : 83.00"}, {61, "H4 :100.00"}},
       {{1, "Hm1: 18.00"}, {21, "Hm2: 51.00"}, {41, "Hm3: 74.50"}, {61, "Hm4: 91.50"}}},
      {"300\n2000\n\n",
       {{1, "H1 : 33.83"},
        {17, "H2 : 80.51"},
        {33, "H3 :108.72"},
        {49, "H4 :131.00"},
        {65, "H5 :150.00"}},
       {{1, "Hm1: 16.92"},
        {17, "Hm2: 57.17"},
        {33, "Hm3: 94.62"},
        {49, "Hm4:119.86"},
        {65, "Hm5:140.50"}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    runHeadless(run, c.keys);
    const Display& shown = run.last();
    const std::string title =
        "-* Valeurs des Hx et Hm des " + std::to_string(c.row18.size()) + " zones *-";
    // A row without an expected text must be blank, among them row 14, where the question about
    // the zones stood.
    for (int row = 13; row <= 25; ++row) {
      RowTexts texts;
      if (row == 15) {
        texts = {{21, title}};
      } else if (row == 18) {
        texts = c.row18;
      } else if (row == 20) {
        texts = c.row20;
      } else if (row == 24) {
        texts = {{32, "VALIDATION o/n ?"}};
      }
      EXPECT_EQ(shown.rowText(row), rowWith(texts)) << "row " << row;
    }
    EXPECT_TRUE(waitsAt(shown, 24, 48));
    EXPECT_EQ(frameFault(shown, 4, 4, 635, 60), "");
    // The title's own frame. Cells are 8 pixels wide and high, so the title starts at x = 160 and
    // its row 15 covers y = 112 to 119; the frame runs just outside.
    EXPECT_EQ(frameFault(shown, 152, 108, 472, 124), "");
  }
}

// Where the screen waits after the keys, and the fields as they stand.
struct FieldCase {
  const char* keys;
  int row;  // of the field waiting at column 30
  float diameter;
  float radius;
};

TEST(ParametersScreen, FieldsRefusedAreBlankedAndAskedAgain) {
  // A field must hold a plain number above 0. Signs, units, exponents and overflow are refused as
  // text, while "0.0", "." and an empty field read as 0 and are refused for that. "200." and
  // "1.2.3" pass, the latter as 1.2 because reading ends at the second point. After a refusal the
  // screen waits on the same row, and in these cases the field in the record is 0.
  const FieldCase cases[] = {
      {"-200\n", 10, 0, 0},
      {"200mm\n", 10, 0, 0},
      {"2e2\n", 10, 0, 0},
      {"0.0\n", 10, 0, 0},
      {".\n", 10, 0, 0},
      {"\n", 10, 0, 0},
      {"1000000000000000000000000000000000000000\n", 10, 0, 0},
      {"-200\n200\n", 12, 200, 0},
      {"200.\n", 12, 200, 0},
      {"1.2.3\n", 12, 1.2f, 0},
      {"200\n2000mm\n", 12, 200, 0},
      {"200\n0\n", 12, 200, 0},
      {"200\n2000\n", 14, 200, 2000},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    runHeadless(run, c.keys);
    const Display& shown = run.last();
    EXPECT_TRUE(waitsAt(shown, c.row, 30));
    EXPECT_EQ(mirrorTest.diameter, c.diameter);
    EXPECT_EQ(mirrorTest.radius, c.radius);
    // The refused text must be gone, leaving only the label on the row.
    if (c.row == 10) {
      EXPECT_EQ(shown.rowText(10), rowWith({{4, kDiameterLabel}}));
    }
    if (c.row == 12) {
      EXPECT_EQ(shown.rowText(12), rowWith({{4, kRadiusLabel}}));
    }
  }
}

struct AnswerCase {
  const char* answer;
  bool typedZones;
};

TEST(ParametersScreen, OnlyAPlainYesTypesTheZones) {
  // Blanks around the answer are dropped, but the case must be uniform: "oui" and "OUI" count as
  // yes, "Oui" and "oUI" do not. Whatever is not a yes goes on with the default zones without
  // asking again.
  const AnswerCase cases[] = {
      {"o", true},    {"O", true},    {"OUI", true},  {"oui", true}, {" oui ", true},
      {"Oui", false}, {"oUI", false}, {"non", false}, {"ou", false}, {"", false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    HeadlessRun run;
    runHeadless(run, std::string("200\n2000\n") + c.answer + "\n");
    // A screen is recorded for each wait: index 0 waits for the diameter, 1 for the radius and 2
    // for this answer.
    const Display& asked = run.screens.at(2);
    EXPECT_EQ(asked.rowText(14), rowWith({{4, "Entrer vos Hx  Oui/Non ?: "}}));
    EXPECT_TRUE(waitsAt(asked, 14, 30));
    const Display& shown = run.last();
    if (c.typedZones) {
      EXPECT_EQ(shown.rowText(14), rowWith({{1, "   Nombre de zones (1-6)   : "}}));
      EXPECT_TRUE(waitsAt(shown, 14, 30));
    } else {
      EXPECT_TRUE(waitsAt(shown, 24, 48));
      // The default set for 200 mm has four zones.
      EXPECT_EQ(mirrorTest.zoneCount, 4);
    }
  }
}

struct TypedCase {
  const char* keys;  // after the count prompt
  float zoneCount;
  std::vector<float> hx;
  // Radius i is asked on row 15 + i, so H 2 waits on row 17; the count is asked on row 14.
  int row;  // where the screen then waits
  int column;
  RowTexts waitingRow;  // the row it waits on
};

TEST(ParametersScreen, TypedZones) {
  const RowTexts countPrompt = {{1, "   Nombre de zones (1-6)   : "}};
  // The count is rounded down and capped at 6: 2.7 gives 2, 9 gives 6 and -0.5 gives -1. Below 1
  // it is asked again, though the record keeps the value. A radius must exceed the one before it,
  // and the first must exceed 0; one that does not is stored all the same and stays until the next
  // accepted one replaces it, as 5 by 20. Text that is not a number, such as "1,2", is refused
  // without ending the entry.
  const TypedCase cases[] = {
      {"2.7\n10\n", 2, {10}, 17, 11, {{1, "   H 2  = "}}},
      {"9\n1\n2\n3\n4\n5\n", 6, {1, 2, 3, 4, 5}, 21, 11, {{1, "   H 6  = "}}},
      {"3\n10\n55.75\n", 3, {10, 55.75f}, 18, 11, {{1, "   H 3  = "}}},
      {"0\n", 0, {}, 14, 30, countPrompt},
      {"-0.5\n", -1, {}, 14, 30, countPrompt},
      {"\n", 0, {}, 14, 30, countPrompt},
      {"0\n2\n", 2, {}, 16, 11, {{1, "   H 1  = "}}},
      {"abc\n0\n2\n", 2, {}, 16, 11, {{1, "   H 1  = "}}},
      {"3\n0\n", 3, {0}, 16, 11, {{1, "   H 1  = "}}},
      {"3\n-10\n", 3, {-10}, 16, 11, {{1, "   H 1  = "}}},
      {"3\n10\n10\n", 3, {10, 10}, 17, 11, {{1, "   H 2  = "}}},
      {"3\n10\n5\n", 3, {10, 5}, 17, 11, {{1, "   H 2  = "}}},
      {"3\n10\n5\n20\n", 3, {10, 20}, 18, 11, {{1, "   H 3  = "}}},
      {"3\n10\n1,2\n5\n20\n", 3, {10, 20}, 18, 11, {{1, "   H 3  = "}}},
      {"2\n10\n250\n", 2, {10, 250}, 24, 48, {{32, "VALIDATION o/n ?"}}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    runHeadless(run, std::string("200\n2000\no\n") + c.keys);
    EXPECT_EQ(mirrorTest.zoneCount, c.zoneCount);
    EXPECT_EQ(mirrorTest.zoneTable.hx, zoneColumn(c.hx));
    const Display& shown = run.last();
    EXPECT_TRUE(waitsAt(shown, c.row, c.column));
    EXPECT_EQ(shown.rowText(c.row), rowWith(c.waitingRow));
  }
}

// The radii already typed stand above the one asked.
TEST(ParametersScreen, TypedRadiiRows) {
  HeadlessRun run;
  runHeadless(run, "200\n2000\no\n3\n36\n55.75\n");
  const Display& shown = run.last();
  // The count stays as typed beside its prompt while the radii are asked.
  EXPECT_EQ(shown.rowText(14), rowWith({{1, "   Nombre de zones (1-6)   : 3"}}));
  EXPECT_EQ(shown.rowText(15), rowWith({}));
  EXPECT_EQ(shown.rowText(16), rowWith({{1, "   H 1  = 36"}}));
  EXPECT_EQ(shown.rowText(17), rowWith({{1, "   H 2  = 55.75"}}));
  EXPECT_EQ(shown.rowText(18), rowWith({{1, "   H 3  = "}}));
}

// Typed radii 1 to N: the zones share the row evenly.
TEST(ParametersScreen, ZoneColumnsByCount) {
  // Zone i of n, counted from 0, starts at column 1 + 80 * i / n, rounded to the nearest: for
  // three zones 26.7 and 53.3 give columns 28 and 54.
  const std::vector<int> columns[] = {
      {1}, {1, 41}, {1, 28, 54}, {1, 21, 41, 61}, {1, 17, 33, 49, 65}, {1, 14, 28, 41, 54, 68},
  };
  for (std::size_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(std::to_string(n) + " zones");
    std::string keys = "200\n2000\no\n" + std::to_string(n) + "\n";
    std::vector<std::string> edges, means;
    for (std::size_t i = 1; i <= n; ++i) {
      keys += std::to_string(i) + "\n";
      const std::string zone = std::to_string(i);
      edges.push_back("H" + zone + " :  " + zone + ".00");
      // With edges at whole millimetres the mean radius lies half a millimetre below the edge:
      // zone 3 runs from 2 to 3, so its mean is 2.50.
      means.push_back("Hm" + zone + ":  " + std::to_string(i - 1) + ".50");
    }
    RowTexts row18, row20;
    for (std::size_t i = 0; i < n; ++i) {
      row18.push_back({columns[n - 1][i], edges[i]});
      row20.push_back({columns[n - 1][i], means[i]});
    }
    HeadlessRun run;
    runHeadless(run, keys);
    const Display& shown = run.last();
    EXPECT_EQ(shown.rowText(15),
              rowWith({{21, "-* Valeurs des Hx et Hm des " + std::to_string(n) + " zones *-"}}));
    // Rows 16 and 17 held the first typed radii and must be blank once the zones are laid out; row
    // 18, where the third was typed, now holds the edges.
    EXPECT_EQ(shown.rowText(16), rowWith({}));
    EXPECT_EQ(shown.rowText(17), rowWith({}));
    EXPECT_EQ(shown.rowText(18), rowWith(row18));
    EXPECT_EQ(shown.rowText(20), rowWith(row20));
  }
}

// Other keys are ignored; "n" clears everything and asks again from the diameter.
TEST(ParametersScreen, RefusedValidationAsksEverythingAgain) {
  HeadlessRun run;
  // After the first validation screen, x and 7 are the keys to be ignored and n the refusal. The
  // rest enters a second mirror with the default zones, and the final o accepts it.
  runHeadless(run, "200\n2000\no\n2\n10\n20\nx7n250\n2500\n\no");
  const std::size_t validation = run.find("VALIDATION");
  // Four screens are read from here: the validation, the ones after x and 7, and the one after n.
  // The check comes first so that a shorter run fails instead of being read past its end.
  ASSERT_LT(validation + 3, run.screens.size());
  EXPECT_EQ(run.screens[validation + 1].text(), run.screens[validation].text());
  EXPECT_EQ(run.screens[validation + 2].text(), run.screens[validation].text());
  const Display& again = run.screens[validation + 3];
  EXPECT_TRUE(waitsAt(again, 10, 30));
  EXPECT_EQ(again.rowText(10), rowWith({{4, kDiameterLabel}}));
  EXPECT_EQ(again.rowText(12), rowWith({{4, kRadiusLabel}}));
  for (int row = 13; row <= 25; ++row) {
    EXPECT_EQ(again.rowText(row), rowWith({})) << "row " << row;
  }
  EXPECT_EQ(frameFault(again, 4, 4, 635, 60), "");
  // The title's frame must be erased while the outer one stands, so its first corner is expected
  // to be dark.
  EXPECT_EQ(frameFault(again, 152, 108, 472, 124), "dark at (152, 108)");
  EXPECT_EQ(mirrorTest.diameter, 250);
  EXPECT_EQ(mirrorTest.radius, 2500);
  EXPECT_EQ(mirrorTest.zoneCount, 5);
  // Comparing the whole column shows that the 10 and 20 typed for the refused mirror did not
  // survive in it.
  EXPECT_EQ(mirrorTest.zoneTable.hx, zoneColumn({39, 71.5f, 92.5f, 110, 125}));
}

}  // namespace
}  // namespace couteau
