/*
 * Types keys into a headless run and checks what the parameters screen leaves behind. The zone
 * values are read from the shared mirrorTest record after the run, the texts and frames from the
 * last screen kept. Each case starts its own run, and the run stops where its keys end, so the
 * last screen shows the prompt that was still waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437.h"
#include "headless_run.h"
#include "screen_rows.h"

namespace couteau {
namespace {

using testing::frameFault;
using testing::HeadlessRun;
using testing::rowOf;
using testing::runHeadless;

// Rows 1 to 6 of a column; row 0 and the rows above the zones stay 0 on a fresh record.
ZoneColumn zoneColumn(std::vector<float> zones) {
  // The braces zero the whole column before the copy. std::copy checks no bounds, so a list longer
  // than the rows after row 0 would write past the end.
  ZoneColumn column{};
  std::copy(zones.begin(), zones.end(), column.begin() + 1);
  return column;
}

bool waitsAt(const Display& display, int row, int column) {
  return display.cursorRow() == row && display.cursorColumn() == column;
}

const std::string kDiameterLabel = "Diamétre optique en mm..:"_cp;
const std::string kRadiusLabel = "Rayon de courbure en mm.:"_cp;

// One run's answers and the zones expected from them. An empty answer is Enter alone, and the
// length of hx is also the expected number of zones.
struct DefaultCase {
  const char* diameter;
  const char* answer;
  std::vector<float> hx;
  std::vector<float> hm;
};

// The expected floats are those of the scale stored as a float before it multiplies.
TEST(ParametersScreen, DefaultZonesByDiameter) {
  // Each hm is the middle of its zone: for 200, 36 / 2 = 18, then (36 + 66) / 2 = 51. The last hx
  // is half the diameter. Other diameters scale a base row: 180 / 150 = 1.2 turns 26.25 into 31.5,
  // and 1.2 rounded to a float gives the 31.500001907 expected here. The pairs 180 and 180.5,
  // 405.9 and 406 stand on both sides of a change in the number of zones.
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
    // Three lines are typed: the diameter, the radius of curvature and the answer about default
    // zones. 2000 serves for all cases, since only the diameter changes the expected zones.
    runHeadless(run, std::string(c.diameter) + "\n2000\n" + c.answer + "\n");
    EXPECT_EQ(mirrorTest.zoneCount, static_cast<float>(c.hx.size()));
    // The columns are compared exactly, unused rows included, so a value left over from an earlier
    // case would fail here.
    EXPECT_EQ(mirrorTest.zoneTable.hx, zoneColumn(c.hx));
    EXPECT_EQ(mirrorTest.zoneTable.hm, zoneColumn(c.hm));
    const std::string title =
        "-* Valeurs des Hx et Hm des " + std::to_string(c.hx.size()) + " zones *-";
    EXPECT_EQ(run.row(run.screens.size() - 1, 15), rowOf({{21, title}}));
  }
}

TEST(ParametersScreen, TitleAndFields) {
  HeadlessRun run;
  // Without keys the run stops at its first prompt, the diameter. Its label fills columns 4 to 28,
  // which leaves one blank before the cursor at column 30.
  runHeadless(run, "");
  const Display& shown = run.last();
  EXPECT_TRUE(waitsAt(shown, 10, 30));
  // Entry 0 is screen row 1. The twelve entries end at the radius label, and the loop below
  // expects rows 13 to 25 to be blank.
  const std::vector<std::pair<int, std::string>> rows[] = {
      {},
      {},
      {{12, "-* Evaluation de la Précision d'un Miroir Parabolique *-"_cp}},
      {},
      {{17, "par rapport à la longueur d'onde de la lumiére"_cp}},
      {},
      {{23, "couteau - version 1.0"}},
      {},
      {},
      {{4, kDiameterLabel}},
      {},
      {{4, kRadiusLabel}},
  };
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(shown.rowText(row),
              rowOf(row <= 12 ? rows[row - 1] : std::vector<std::pair<int, std::string>>{}))
        << "row " << row;
  }
  EXPECT_EQ(frameFault(shown, 4, 4, 635, 60), "");
}

// Keys for one run, with the column and text of each piece expected on the two zone rows. The
// length of row18 also gives the zone count in the title.
struct LayoutCase {
  const char* keys;
  std::vector<std::pair<int, std::string>> row18;
  std::vector<std::pair<int, std::string>> row20;
};

TEST(ParametersScreen, ZonesShownAndValidationAsked) {
  // Four zones stand 20 columns apart and five stand 16 apart, so both fill the 80 columns.
  // Numbers take six places with two decimals: 100.00 leaves no blank after the colon. The float
  // nearest 16.915 lies slightly above it, hence 16.92.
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
    const std::string zones = std::to_string(c.row18.size());
    for (int row = 13; row <= 25; ++row) {
      std::vector<std::pair<int, std::string>> texts;
      if (row == 15) {
        texts = {{21, "-* Valeurs des Hx et Hm des " + zones + " zones *-"}};
      } else if (row == 18) {
        texts = c.row18;
      } else if (row == 20) {
        texts = c.row20;
      } else if (row == 24) {
        texts = {{32, "VALIDATION o/n ?"}};
      }
      EXPECT_EQ(shown.rowText(row), rowOf(texts)) << "row " << row;
    }
    // The question fills columns 32 to 47, and the cursor waits right after it.
    EXPECT_TRUE(waitsAt(shown, 24, 48));
    EXPECT_EQ(frameFault(shown, 4, 4, 635, 60), "");
    EXPECT_EQ(frameFault(shown, 152, 108, 472, 124), "");
  }
}

}  // namespace
}  // namespace couteau
