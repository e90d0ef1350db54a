/*
 * Builds a four-zone mirror test in memory, analyses it, and checks the figures as they reach the
 * user, in the French text report and in JSON. Each check follows the same path: tests go through
 * analyse, then the analysis goes to the report or JSON writer with the headings that number and
 * date the tests. The headings passed must match the tests in count and order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "analyse.h"
#include "analysis.h"

namespace couteau {
namespace {

// The shift moves both series of every zone alike, so it changes the mean readings but leaves the
// 0.02 mm between the series as it is.
MirrorTest workedExample(double shiftMm = 0) {
  MirrorTest test;
  test.diameter = 200;
  test.radius = 2000;
  test.zoneCount = 4;
  const float edges[] = {36, 66, 83, 100};
  const float md1[] = {10.15f, 11.30f, 12.75f, 14.19f};
  const float md2[] = {10.17f, 11.32f, 12.77f, 14.21f};
  // The zone table counts from 1 and the local arrays from 0. Entry 0 of hx serves as the inner
  // edge of zone 1: with it at 0, hm[1] is (36 + 0) / 2 = 18 mm.
  for (int i = 1; i <= 4; ++i) {
    test.zoneTable.hx[i] = edges[i - 1];
    test.zoneTable.hm[i] = (test.zoneTable.hx[i] + test.zoneTable.hx[i - 1]) / 2;
    test.zoneTable.md1[i] = static_cast<float>(md1[i - 1] + shiftMm);
    test.zoneTable.md2[i] = static_cast<float>(md2[i - 1] + shiftMm);
  }
  return test;
}

const std::vector<TestHeading> kHeadings{{12, "2026-12-31T08:14:00+01:00"},
                                         {13, "2027-01-02T21:05:00+01:00"},
                                         {14, "2027-01-03T09:40:00+01:00"}};

TEST(AnalyseReport, WorkedExample) {
  const MirrorTest test = workedExample();
  const Analysis analysis = analyse(std::span(&test, 1), {});
  // The Lambda fractions come from unrounded figures: 560 / 1.34 would give 417.9, not the 417.5
  // expected for the RMS. All four zones differ by 0.02 mm between series, and the report names
  // the first.
  const std::vector<std::string> expected{
      "Test 12 du 2026-12-31 08:14 -- miroir D 200 mm, R 2000 mm, f/5.00, 4 zones",
      "Quatre paraboles (bulletin) : P4, Lambda/110.6, écart 5.06 nm",
      "Front d'onde à la meilleure mise au point :",
      "  crête à crête  5.10 nm   Lambda/109.9",
      "  RMS            1.34 nm   Lambda/417.5",
      "  Strehl         0.9998",
      "Correction 100.2 % (constante de conique -1.002 ± 0.004)",
      "Séries seules : série 1 Lambda/110.6, série 2 Lambda/110.6",
      "  plus grand écart entre séries 0.02 mm (zone 1)",
  };
  // The whole list is compared, so a line added, dropped or moved in the report fails here too.
  EXPECT_EQ(analysisReport(analysis, std::span(kHeadings.data(), 1), {}), expected);
}

// A sphere, every reading 7.5 mm: no correction at all, told as 0, never as -0.
TEST(AnalyseReport, Sphere) {
  MirrorTest test = workedExample();
  test.zoneTable.md1.fill(7.5f);
  test.zoneTable.md2.fill(7.5f);
  const Analysis analysis = analyse(std::span(&test, 1), {});
  const std::vector<std::string> report =
      analysisReport(analysis, std::span(kHeadings.data(), 1), {});
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "Correction 0.0 % (constante de conique 0.000 ± 0.000)"),
            report.end());
  const nlohmann::json json =
      analysisJson(analysis, std::span(kHeadings.data(), 1), std::span(&test, 1), {});
  // The JSON is compared as text because -0.0 equals 0.0 as a number and would pass unseen. The 8
  // readings are 4 zones in 2 series.
  EXPECT_EQ(json["correction"].dump(),
            R"({"conicConstant":0.0,"given":true,"percent":0.0,"readings":8,"standardError":0.0})");
}

TEST(AnalyseReport, OptionsAndAverages) {
  // Opposite shifts keep zone 1's mean at 10.16 mm. Its six readings are off by 0, 0, ±0.01 and
  // ±0.02 mm: the squares add up to 0.001, and the root of 0.001 / 5 is the 0.0141 mm spread.
  const std::vector<MirrorTest> tests{workedExample(), workedExample(0.01), workedExample(-0.01)};
  AnalysisOptions options;
  // The obstruction is a diameter: 50 mm hides the mirror out to a radius of 25 mm.
  options.obstructionMm = 50;
  options.wavelengthNm = 632.8;
  options.source = Source::Moving;
  const Analysis analysis = analyse(tests, options);
  const std::vector<std::string> report = analysisReport(analysis, kHeadings, options);
  // Lines must match in full, column padding included.
  const auto has = [&](const std::string& line) {
    return std::find(report.begin(), report.end(), line) != report.end();
  };
  EXPECT_EQ(report.front().substr(0, 33), "Moyenne des tests 12, 13 et 14 --");
  EXPECT_TRUE(has("Source mobile : chaque lecture est comptée double (source fixe, Hm^2/R)"));
  EXPECT_TRUE(has("Lambda = 632.8 nm (le bulletin compte en 560 nm)"));
  EXPECT_TRUE(has("Sur la couronne de 25 à 100 mm (obstruction de 50 mm) :"));
  // Doubled readings: 10.16 mm becomes 20.32 mm, and its spread 0.0141 mm, 0.0283 mm.
  EXPECT_TRUE(has("     1     18.00        20.3200       0.0283                 0.0115"));
  EXPECT_FALSE(has("Séries seules"));
}

TEST(AnalyseJson, StableKeys) {
  const std::vector<MirrorTest> tests{workedExample(), workedExample(0.01)};
  AnalysisOptions options;
  options.obstructionMm = 50;
  const Analysis analysis = analyse(tests, options);
  const nlohmann::json json =
      analysisJson(analysis, std::span(kHeadings.data(), 2), tests, options);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) {
    keys.push_back(item.key());
  }
  // nlohmann::json keeps object keys sorted, so this list is alphabetical whatever order the
  // writer fills them in.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"annulus", "bulletin", "correction", "mirror", "options",
                                      "seriesAlone", "tests", "wavefront", "zones"}));
  EXPECT_EQ(json["tests"][1]["number"], 13);
  // An exact match: the float 10.15f merely widened to double would not equal 10.15.
  EXPECT_EQ(json["tests"][0]["readings1Mm"][0], 10.15);
  EXPECT_EQ(json["mirror"]["zoneEdgesMm"], (std::vector<double>{36, 66, 83, 100}));
  // The second test's shift is the same in every zone and only moves the focus, so the RMS remains
  // the worked example's 1.34 nm.
  EXPECT_NEAR(json["wavefront"]["rmsNm"].get<double>(), 1.3415, 1e-3);
  EXPECT_NEAR(json["correction"]["conicConstant"].get<double>(), -1.0016, 1e-4);
  EXPECT_EQ(json["annulus"]["innerRadiusMm"], 25);
  // With two tests the key stays in the object and holds null.
  EXPECT_TRUE(json["seriesAlone"].is_null());
  EXPECT_EQ(json["zones"].size(), 4u);
}

}  // namespace
}  // namespace couteau
