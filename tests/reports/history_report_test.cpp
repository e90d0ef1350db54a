#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis_report.h"
#include "cp437.h"
#include "history_plot.h"
#include "history_report.h"
#include "journal_entry.h"
#include "number_text.h"
#include "one_slip.h"
#include "pins_in_inches.h"
#include "worked_example_entry.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

// A test file of pins in inches, its reference holding a control too.
JournalTest fileTest() {
  JournalTest test;
  test.number = 2;
  test.measured = testing::pinsInInches();
  test.measured->reference += "\x1b[2J";
  test.date = test.measured->date;
  return test;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A test of the screens keeps its line, its analysis's figures before its reference; a test
// file's fills the same columns, the bulletin's left as "-", then its series, source and target
// after its reference.
TEST(History, TheTableListsBothKinds) {
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest()};
  EXPECT_EQ(linesOf(historyText(tests, HistoryFormat::Table)),
            (std::vector<std::string>{
                "  N°  Date et heure      Diamètre    Rayon  Zones  Parabole  Précision       "
                "RMS (nm)  Strehl  Correction (%)  Réf. client         Séries  Source  Cible",
                "   1  2026-12-31 10:15        200     2000      4         4  Lambda/110.6    "
                "    1.34  0.9998           100.1  Ref. 12",
                "   2  2026-12-01            203.2   1625.6      3         -  -               "
                "  505.15  0.0229            -7.9  séance 2\\u001b[2J        3  mobile  -1.1",
            }));

  // A reference typed later takes the file's place; a long one is cut to its column.
  JournalTest referenced = fileTest();
  referenced.clientRef = "Réf. 3, poli 20 min de W, côté nord"_cp;
  referenced.measured->source = Source::Fixed;
  const std::vector<std::string> lines =
      linesOf(historyText(std::span(&referenced, 1), HistoryFormat::Table));
  EXPECT_EQ(lines[1].substr(77),
            "  488.34  0.0211            -4.0  Réf. 3, poli 20 min…     3  fixe    -1.1");
}

TEST(History, TheSameFiguresAsCsv) {
  JournalTest quoted = fileTest();
  quoted.number = 3;
  quoted.measured->reference = "a, \"b\"";
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest(), quoted};
  EXPECT_EQ(
      linesOf(historyText(tests, HistoryFormat::Csv)),
      (std::vector<std::string>{
          "test,kind,date,diameter_mm,radius_mm,zones,series,source,target,best_parabola,"
          "precision_lambda_ratio,reference,outliers,outliers_dropped,rms_nm,strehl,"
          "correction_percent",
          "1,screens,2026-12-31T10:15:42+01:00,200,2000,4,2,fixed,-1,4,110.645744,Ref. 12,0,0,"
          "1.34,0.9998,100.1",
          "2,file,2026-12-01,203.2,1625.6,3,3,moving,-1.1,,,séance 2\\u001b[2J,0,0,505.15,0.0229,"
          "-7.9",
          "3,file,2026-12-01,203.2,1625.6,3,3,moving,-1.1,,,\"a, \"\"b\"\"\",0,0,505.15,0.0229,"
          "-7.9",
      }));
}

// A journal edited by hand may hold anything in its dates, a test file in its reference: the
// table and the CSV show their controls, and those of bidirectional text, escaped.
TEST(History, DatesAndReferencesPrintable) {
  JournalTest edited = fileTest();
  edited.date = "2026-12\x1b[2J";
  edited.measured->reference = "lmth\u202e.exe";
  const std::pair<HistoryFormat, std::string> cases[] = {
      {HistoryFormat::Table, "   2  2026-12\\u001b[2J  "},
      {HistoryFormat::Table, "  lmth\\u202e.exe  "},
      {HistoryFormat::Csv, "2,file,2026-12\\u001b[2J,"},
      {HistoryFormat::Csv, ",lmth\\u202e.exe,"},
  };
  for (const auto& [format, shown] : cases) {
    SCOPED_TRACE(shown);
    const std::string text = historyText(std::span(&edited, 1), format);
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("\u202e"), std::string::npos);
  }
}

TEST(History, TheJsonHoldsTheTestAsMeasured) {
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest()};
  const std::string text = historyText(tests, HistoryFormat::Json);
  // The controls of its texts are escaped, never written as the terminal would take them.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(text);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["precision"], "Lambda/110.6");
  EXPECT_EQ(json[0]["clientRef"], "Ref. 12");
  EXPECT_FALSE(json[1].contains("precision"));
  EXPECT_FALSE(json[1].contains("typed"));
  EXPECT_EQ(json[1]["test"], 2);
  EXPECT_EQ(json[1]["date"], "2026-12-01");
  EXPECT_EQ(json[1]["measurement"]["units"], "in");
  EXPECT_EQ(json[1]["measurement"]["note"], "poix à 24 °C\n\x1b[2J\xc2\x9b");
  EXPECT_EQ(json[1]["measurement"]["readingsMm"][2][1], -0.2);
}

// A test of ten zones of four series, one reading 0.3 mm too far: its line alone is marked, its
// CSV row and JSON entry count it, as its figures take its readings. Those amend left out are not
// read, and so never flagged.
TEST(History, ReadingsFlaggedAsOutliers) {
  JournalTest slip;
  slip.number = 3;
  slip.measured = testing::oneSlip();
  slip.date = slip.measured->date;
  JournalTest slipLeftOut = slip;
  slipLeftOut.leftOut = {{testing::kSlipZone + 1, testing::kSlipSeries + 1}};
  JournalTest otherLeftOut = slip;
  otherLeftOut.leftOut = {{1, 1}};
  const struct {
    const char* name;
    const JournalTest& test;
    bool median;
    bool dropOutliers;
    std::string lineEnd;  // of the table's line
    std::string csvEnd;
    int outliers;
    int dropped;
  } cases[] = {
      {"as read", slip, false, false, "  -1  [1 lecture suspecte]", ",1,0", 1, 0},
      {"--median", slip, true, false, "  -1  [1 lecture suspecte]", ",1,0", 1, 0},
      {"--drop-outliers", slip, false, true, "  -1  [1 lecture suspecte écartée]", ",1,1", 1, 1},
      {"the slip left out", slipLeftOut, false, true, "  -1  [lectures écartées]", ",0,0", 0, 0},
      {"another left out", otherLeftOut, false, false,
       "  [lectures écartées]  [1 lecture suspecte]", ",1,0", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisOptions options;
    options.median = c.median;
    options.dropOutliers = c.dropOutliers;
    const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest(), c.test};
    const std::vector<std::string> table =
        linesOf(historyText(tests, HistoryFormat::Table, options));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].find("  ["), std::string::npos) << table[1];
    EXPECT_EQ(table[2].find("  ["), std::string::npos) << table[2];
    EXPECT_TRUE(table[3].ends_with(c.lineEnd)) << table[3];
    const std::vector<std::string> csv = linesOf(historyText(tests, HistoryFormat::Csv, options));
    EXPECT_NE(csv[0].find(",reference,outliers,outliers_dropped,"), std::string::npos) << csv[0];
    EXPECT_NE(csv[1].find(",Ref. 12,0,0,"), std::string::npos) << csv[1];
    EXPECT_NE(csv[3].find(",dix zones" + c.csvEnd + ","), std::string::npos) << csv[3];
    const nlohmann::json json =
        nlohmann::json::parse(historyText(tests, HistoryFormat::Json, options));
    EXPECT_EQ(json[0]["outliers"], 0);
    EXPECT_EQ(json[2]["outliers"], c.outliers);
    EXPECT_EQ(json[2]["outliersDropped"], c.dropped);
  }
}

// The mark counts the outliers, and with --drop-outliers those left out of the figures: all of
// them, or those of zones that have other readings.
TEST(History, TheOutliersMarkCounts) {
  const auto outlier = [](bool dropped) {
    return Outlier{3, 1, 12.5, 0.3, 0.02, OutlierRule::Spread, dropped};
  };
  const struct {
    std::vector<Outlier> outliers;
    const char* mark;
  } cases[] = {
      {{}, ""},
      {{outlier(false)}, "[1 lecture suspecte]"},
      {{outlier(false), outlier(false), outlier(false)}, "[3 lectures suspectes]"},
      {{outlier(true)}, "[1 lecture suspecte écartée]"},
      {{outlier(true), outlier(true)}, "[2 lectures suspectes écartées]"},
      {{outlier(true), outlier(false), outlier(false)}, "[1 lecture suspecte écartée sur 3]"},
      {{outlier(true), outlier(true), outlier(false)}, "[2 lectures suspectes écartées sur 3]"},
  };
  for (const auto& c : cases) {
    Analysis analysis;
    analysis.outliers = c.outliers;
    EXPECT_EQ(outliersMark(analysis), c.mark);
  }
}

// A test the analysis refuses, of one zone, has its line without a mark, and no count nor
// figures.
TEST(History, NoCountWhereTheAnalysisIsRefused) {
  JournalTest alone = fileTest();
  alone.measured->zonesMm = {1.2 * kMmPerInch};
  alone.measured->readingsMm = {{-0.3}, {-0.31}, {-0.9}};
  const std::span<const JournalTest> tests(&alone, 1);
  const std::string line = linesOf(historyText(tests, HistoryFormat::Table))[1];
  EXPECT_EQ(line.find("  ["), std::string::npos);
  EXPECT_NE(line.find("  -  -                      -       -               -  séance 2"),
            std::string::npos)
      << line;
  EXPECT_TRUE(linesOf(historyText(tests, HistoryFormat::Csv))[1].ends_with("[2J,,,,,"));
  const nlohmann::json json = nlohmann::json::parse(historyText(tests, HistoryFormat::Json));
  for (const char* key : {"outliers", "outliersDropped", "rmsNm", "strehl", "correctionPercent"}) {
    EXPECT_TRUE(json[0][key].is_null()) << key;
  }
}

// Every test, typed at the screens or from a file, has the RMS and Strehl of its whole disc and
// its correction as analyse gives them for its readings taken as the options take them; a sphere
// aimed at has no correction.
TEST(History, EveryTestHasItsAnalysisFigures) {
  JournalTest slip;
  slip.number = 3;
  slip.measured = testing::oneSlip();
  slip.date = slip.measured->date;
  JournalTest sphere = fileTest();
  sphere.number = 4;
  sphere.measured->targetConic = 0;
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest(), slip, sphere};
  const struct {
    const char* name;
    bool median;
    bool dropOutliers;
  } cases[] = {
      {"as read", false, false}, {"--median", true, false}, {"--drop-outliers", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisOptions options;
    options.median = c.median;
    options.dropOutliers = c.dropOutliers;
    const std::vector<std::string> table =
        linesOf(historyText(tests, HistoryFormat::Table, options));
    const std::vector<std::string> csv = linesOf(historyText(tests, HistoryFormat::Csv, options));
    const nlohmann::json json =
        nlohmann::json::parse(historyText(tests, HistoryFormat::Json, options));
    ASSERT_EQ(table.size(), tests.size() + 1);
    ASSERT_EQ(csv.size(), tests.size() + 1);
    EXPECT_TRUE(csv[0].ends_with(",outliers_dropped,rms_nm,strehl,correction_percent")) << csv[0];
    for (std::size_t i = 0; i < tests.size(); ++i) {
      SCOPED_TRACE(i);
      const Measurement measured = measurementOf(tests[i]);
      const Analysis analysis = analyse(std::span(&measured, 1), options);
      const std::string rms = fixed(analysis.disc.rmsNm, 2);
      const std::string strehl = fixed(analysis.disc.strehl, 4);
      const std::string correction =
          analysis.correctionPercent ? fixed(*analysis.correctionPercent, 1) : "";
      EXPECT_EQ(analysis.correctionPercent.has_value(), i != 3);
      EXPECT_NE(table[i + 1].find(" " + rms + "  " + strehl + " "), std::string::npos)
          << table[i + 1];
      EXPECT_NE(table[i + 1].find(" " + (correction.empty() ? "-" : correction) + "  "),
                std::string::npos)
          << table[i + 1];
      EXPECT_TRUE(csv[i + 1].ends_with("," + rms + "," + strehl + "," + correction)) << csv[i + 1];
      EXPECT_EQ(json[i]["rmsNm"], analysis.disc.rmsNm);
      EXPECT_EQ(json[i]["strehl"], analysis.disc.strehl);
      EXPECT_EQ(json[i]["correctionPercent"], analysis.correctionPercent
                                                  ? nlohmann::json(*analysis.correctionPercent)
                                                  : nlohmann::json(nullptr));
    }
  }
}

// On the plot, a test file is drawn at its date, a day alone at its start; the bulletin's
// precision where its shape has one.
TEST(History, PointsOfTestFiles) {
  const std::optional<HistoryPoint> pins = historyPoint(fileTest());
  ASSERT_TRUE(pins);
  EXPECT_EQ(pins->number, 2);
  EXPECT_EQ(pins->dayNumber, 20788);
  EXPECT_TRUE(std::isnan(pins->precisionRatio));
  EXPECT_TRUE(std::isfinite(pins->rmsRatio));
  EXPECT_TRUE(std::isfinite(pins->correctionPercent));

  JournalTest worked = fileTest();
  worked.measured = measurementOfScreens(testing::workedExampleRecord());
  worked.date = "2026-12-01T12:00:00";
  const std::optional<HistoryPoint> shaped = historyPoint(worked);
  const std::optional<HistoryPoint> typed = historyPoint(testing::workedExampleEntry());
  ASSERT_TRUE(shaped && typed);
  EXPECT_EQ(shaped->dayNumber, 20788.5);
  EXPECT_NEAR(shaped->precisionRatio, 110.6, 0.05);
  EXPECT_EQ(shaped->rmsRatio, typed->rmsRatio);
  EXPECT_EQ(shaped->correctionPercent, typed->correctionPercent);

  worked.date = "2026-12-01T12";
  EXPECT_FALSE(historyPoint(worked));
}

}  // namespace
}  // namespace couteau
