/*
 * Checks the tester's sheet in its three forms: the zones' figures from sheetZones, the plain text
 * from sheetText, and the page of placed texts and ruled lines from testerSheet. Tests build a
 * Measurement with mirrorOf, in millimetres, and read the results in the unit it names. Expected
 * readings are compared with traced ones, tolerances with the closed formula and wording with
 * literal French strings, so a change of phrase or of decimals fails here. The last test pins down
 * what a page holds from both sides, with a full table and with one row or column more.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "number_text.h"
#include "sheet_report.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

// zonesMm is read according to form. As Edges, n + 1 boundaries make n zones, each taken at the
// middle of its two edges: {0, 36, 66, 83, 100} gives 18, 51, 74.5 and 91.5. As Radii, each value
// is itself a zone's radius. Lengths stay in mm whatever the unit, which only governs what the
// sheet shows.
Measurement mirrorOf(double diameterMm,
                     double radiusMm,
                     ZoneForm form,
                     std::vector<double> zonesMm,
                     Source source = Source::Fixed,
                     double target = -1,
                     LengthUnit unit = LengthUnit::Millimetre) {
  Measurement mirror;
  mirror.diameterMm = diameterMm;
  mirror.radiusMm = radiusMm;
  mirror.zoneForm = form;
  mirror.zonesMm = std::move(zonesMm);
  mirror.source = source;
  mirror.targetConic = target;
  mirror.unit = unit;
  return mirror;
}

// The match is on a whole text, not a part of one: "5" is found only where the series number
// stands by itself, not through the f/5.00 of the mirror's line.
bool has(const TesterSheet& sheet, const std::string& text) {
  return std::any_of(sheet.texts.begin(), sheet.texts.end(),
                     [&](const SheetText& t) { return t.text == text; });
}

// What each zone of the target conic reads, traced here with vectors, less what the first one
// reads; in the sheet's unit.
TEST(Sheet, ExpectedReadingsOfTheTracedConic) {
  const struct {
    double diameterMm;
    double radiusMm;
    ZoneForm form;
    std::vector<double> zonesMm;
    double target;
    LengthUnit unit;
  } cases[] = {
      {200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100}, -1, LengthUnit::Millimetre},
      {400, 2400, ZoneForm::Radii, {40, 90, 130, 160, 185, 198}, -1, LengthUnit::Millimetre},
      {254, 2540, ZoneForm::Radii, {25.4, 63.5, 101.6, 120.65}, -1.1, LengthUnit::Inch},
      {300, 1800, ZoneForm::Edges, {20, 60, 100, 130, 150}, -0.5, LengthUnit::Millimetre},
      {200, 2000, ZoneForm::Edges, {0, 50, 100}, 0, LengthUnit::Inch},
  };
  for (const auto& c : cases) {
    for (const Source source : {Source::Fixed, Source::Moving}) {
      const Measurement mirror =
          mirrorOf(c.diameterMm, c.radiusMm, c.form, c.zonesMm, source, c.target, c.unit);
      // Inside couteau, testing names couteau::testing rather than GoogleTest's own namespace. The
      // surface is traced from its radius and conic alone, so the comparison does not lean on the
      // sheet's results.
      const testing::Surface target{c.radiusMm, c.target};
      const double unitMm = c.unit == LengthUnit::Inch ? 25.4 : 1;
      const std::vector<SheetZone> zones = sheetZones(mirror);
      ASSERT_EQ(zones.size(), static_cast<std::size_t>(mirror.zoneCount()));
      // Readings count from the first zone, so its traced reading is taken off each one. With K =
      // 0 the rays of every zone return to the centre of curvature, and that case expects zeros
      // throughout.
      const double first = testing::readingOf(target, mirror.zoneRadiusMm(0), source);
      for (std::size_t z = 0; z < zones.size(); ++z) {
        SCOPED_TRACE(c.diameterMm);
        SCOPED_TRACE(static_cast<int>(source));
        const double h = mirror.zoneRadiusMm(static_cast<int>(z));
        // Sheet values are multiplied back to mm, by 25.4 in the inch cases, so the same bounds
        // serve both units.
        EXPECT_NEAR(zones[z].radius * unitMm, h, 1e-12) << z;
        EXPECT_NEAR(zones[z].expected * unitMm, testing::readingOf(target, h, source) - first, 1e-9)
            << z;
      }
      EXPECT_EQ(zones.front().expected, 0);
    }
  }
}

// The band within which a zone's transverse aberration stays inside rho = 1.22 lambda f/D at
// 560 nm: the worked example's ±0.149 mm at 91.5 mm, half that for a moving source.
TEST(Sheet, ToleranceBand) {
  const Measurement fixed = mirrorOf(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100});
  // Index 3 is the zone from 83 to 100 mm, so h = 91.5, and rho = 1.22 × 0.00056 × 5 = 0.003416
  // mm. The band is then 2 × 2000 × 0.003416 / 91.5 = 0.1493 mm, printed as 0.149.
  EXPECT_NEAR(sheetZones(fixed)[3].tolerance, 2 * 2000 * 3.416e-3 / 91.5, 1e-12);
  EXPECT_TRUE(has(testerSheet(fixed, 2, kA4), "0.149"));
  Measurement moving = fixed;
  moving.source = Source::Moving;
  EXPECT_NEAR(sheetZones(moving)[3].tolerance, 2000 * 3.416e-3 / 91.5, 1e-12);
  Measurement inches = fixed;
  inches.unit = LengthUnit::Inch;
  // The formula stays in mm and only its result is divided by 25.4: 0.1493 mm becomes 0.00588 in.
  EXPECT_NEAR(sheetZones(inches)[3].tolerance, 2 * 2000 * 3.416e-3 / 91.5 / 25.4, 1e-12);
  // The tolerance line says rho.
  EXPECT_TRUE(has(testerSheet(fixed, 2, kA4),
                  "Tolérance ± 2Rρ/h autour de la lecture attendue, ρ = 1.22 λ f/D = 3.416 µm "
                  "(λ = 560 nm)"));
  EXPECT_TRUE(has(testerSheet(moving, 2, kA4),
                  "Tolérance ± Rρ/h autour de la lecture attendue, ρ = 1.22 λ f/D = 3.416 µm "
                  "(λ = 560 nm)"));
}

// Each band as printed is its half width to within 5 %, in inches as in mm, from slow mirrors
// to fast ones: a band of ±0.00125 in reads ±0.0013 in, not ±0.001.
TEST(Sheet, BandsPrintedToTheirOwnPrecision) {
  const struct {
    double diameterMm;
    double radiusMm;
    LengthUnit unit;
    Source source;
    int decimals;
  } cases[] = {
      {200, 2000, LengthUnit::Millimetre, Source::Fixed, 3},
      {200, 2000, LengthUnit::Inch, Source::Fixed, 4},
      {203.2, 1625.6, LengthUnit::Inch, Source::Moving, 4},
      {406.4, 2438.4, LengthUnit::Inch, Source::Moving, 4},
      {400, 2400, LengthUnit::Millimetre, Source::Moving, 3},
      {150, 3000, LengthUnit::Millimetre, Source::Fixed, 3},
  };
  for (const auto& c : cases) {
    std::vector<double> edges;
    // Edges at the square root of k/8 make eight rings of equal area. The band narrows as h grows,
    // so the outermost zone has the smallest tolerance and is the hardest to print to 5 %.
    for (int k = 0; k <= 8; ++k) {
      edges.push_back(c.diameterMm / 2 * std::sqrt(k / 8.0));
    }
    Measurement mirror = mirrorOf(c.diameterMm, c.radiusMm, ZoneForm::Edges, edges, c.source);
    mirror.unit = c.unit;
    const std::vector<SheetZone> zones = sheetZones(mirror);
    // One number of decimals serves the whole table. For the 200 mm mirror in inches with a fixed
    // source, the last zone, at h = 96.8 mm, has ±0.00556 in: three decimals would give 0.006, 8 %
    // off, while four give 0.0056.
    const int decimals = readingDecimals(zones);
    EXPECT_EQ(decimals, c.decimals) << c.diameterMm << " " << c.radiusMm;
    const TesterSheet sheet = testerSheet(mirror, 2, kA4);
    for (const SheetZone& zone : zones) {
      const std::string printed = fixed(zone.tolerance, decimals);
      EXPECT_NEAR(std::stod(printed), zone.tolerance, 0.05 * zone.tolerance) << printed;
      EXPECT_TRUE(has(sheet, printed)) << printed;
      // The tolerance ends its row, so the line break ties the match to that column and refuses a
      // figure printed with further digits.
      EXPECT_NE(sheetText(mirror, 2, kA4).find(printed + "\n"), std::string::npos) << printed;
    }
  }
}

TEST(Sheet, WhatItPrints) {
  const Measurement mirror = mirrorOf(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100});
  // The expected readings are more exact than h²/R, which for zone 4 would give (91.5² - 18²) /
  // 2000 = 4.024 instead of 4.028.
  EXPECT_EQ(sheetText(mirror, 3, kA4),
            "Relevé du test de Foucault, miroir D 200 mm, R 2000 mm, f/5.00, 4 zones\n"
            "Source fixe, parabole visée (K = -1) ; lectures en mm par rapport à la zone 1\n"
            "Zone      Rayon   Attendue   Tolérance ±\n"
            "   1      18.00      0.000         0.759\n"
            "   2      51.00      1.139         0.268\n"
            "   3      74.50      2.615         0.183\n"
            "   4      91.50      4.028         0.149\n"
            "Papier : A4, 3 séries par zone, à remplir au testeur\n");
  // These lengths come out whole in inches: 203.2 mm is 8, 1625.6 mm is 64, hence f/ = 64 / (2 ×
  // 8) = 4.00, and the second zone is at 76.2 / 25.4 = 3.000. The single series checks the
  // singular "série", and K = -1.05 the wording for a conic other than the parabola.
  const Measurement pins = mirrorOf(203.2, 1625.6, ZoneForm::Radii, {25.4, 76.2}, Source::Moving,
                                    -1.05, LengthUnit::Inch);
  const std::string text = sheetText(pins, 1, kLetter);
  EXPECT_NE(text.find("miroir D 8 in, R 64 in, f/4.00, 2 zones\n"
                      "Source mobile, conique visée K = -1.05 ; lectures en pouces par rapport "
                      "à la zone 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   2      3.000"), std::string::npos) << text;
  EXPECT_NE(text.find("Papier : Letter, 1 série par zone"), std::string::npos) << text;
}

// The mirror, the fields to fill in, a cell per zone and series, all inside the page's
// margins, as many as fit and no more.
TEST(Sheet, OnePage) {
  const Measurement mirror = mirrorOf(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100});
  const TesterSheet sheet = testerSheet(mirror, 5, kA4);
  for (const char* text :
       {"Relevé du test de Foucault", "Miroir D 200 mm, R 2000 mm, f/5.00, 4 zones",
        "Date :", "Référence :", "Notes :", "Série", "5", "Tolérance", "± (mm)", "4.028"}) {
    EXPECT_TRUE(has(sheet, text)) << text;
  }
  // The table's columns: zone, radius, expected, tolerance and five series.
  const auto vertical = std::count_if(sheet.lines.begin(), sheet.lines.end(),
                                      [](const SheetLine& l) { return l.from.xMm == l.to.xMm; });
  // Nine columns need ten upright rules. The count takes in the whole page, so a vertical line
  // drawn outside the table would change it.
  EXPECT_EQ(vertical, 10);

  // The largest table expected on each paper. A change to margins, row height or column widths can
  // move these counts.
  const struct {
    const PaperSize& paper;
    int zones;
    int series;
  } fullest[] = {{kA4, 34, 9}, {kLetter, 30, 9}, {kA3, 50, 16}};
  for (const auto& c : fullest) {
    SCOPED_TRACE(c.paper.name);
    const PaperSize& paper = c.paper;
    Measurement many = mirror;
    many.zonesMm.clear();
    for (int z = 0; z <= c.zones; ++z) {
      many.zonesMm.push_back(100.0 * z / c.zones);
    }
    const TesterSheet full = testerSheet(many, c.series, paper);
    EXPECT_EQ(full.widthMm, paper.widthMm);
    EXPECT_EQ(full.heightMm, paper.heightMm);
    for (const SheetLine& line : full.lines) {
      for (const SheetPoint& end : {line.from, line.to}) {
        EXPECT_GE(end.xMm, 12 - 1e-9);
        EXPECT_LE(end.xMm, paper.widthMm - 12 + 1e-9);
        EXPECT_GE(end.yMm, 12);
        EXPECT_LE(end.yMm, paper.heightMm - 12);
      }
    }
    EXPECT_THROW(testerSheet(many, c.series + 1, paper), std::invalid_argument);
    // Adds one zone while keeping the edges rising and evenly spaced. Appending 100 alone would
    // repeat the rim and make a zone of no width, so all edges shrink by n / (n + 1) and the last
    // is put back to 100. With 34 zones the old rim edge goes to 97.14 and the 35th zone runs from
    // there to 100.
    many.zonesMm.push_back(100);
    for (double& edge : many.zonesMm) {
      edge *= static_cast<double>(c.zones) / (c.zones + 1);
    }
    many.zonesMm.back() = 100;
    if (c.zones < kMostZones) {
      EXPECT_THROW(testerSheet(many, c.series, paper), std::invalid_argument);
    }
  }
  EXPECT_THROW(testerSheet(mirror, 0, kA4), std::invalid_argument);
  // The message matters as well as the type, since it gives the range of series that fits.
  // ADD_FAILURE catches a call that returns normally, which the try block would otherwise let
  // pass.
  try {
    testerSheet(mirror, 10, kA4);
    ADD_FAILURE() << "ten series on A4";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "--series 10: 1 to 9 series fit across one A4 page (an A3 page takes more)");
  }
}

}  // namespace
}  // namespace couteau
