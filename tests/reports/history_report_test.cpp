#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cp437.h"
#include "history_plot.h"
#include "history_report.h"
#include "journal_entry.h"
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

// A test of the screens keeps its line; a test file's fills the same columns, the bulletin's
// left as "-", then its series, source and target after its reference.
TEST(History, TheTableListsBothKinds) {
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest()};
  EXPECT_EQ(linesOf(historyText(tests, HistoryFormat::Table)),
            (std::vector<std::string>{
                "  N°  Date et heure      Diamètre    Rayon  Zones  Parabole  Précision       "
                "Réf. client         Séries  Source  Cible",
                "   1  2026-12-31 10:15        200     2000      4         4  Lambda/110.6    "
                "Ref. 12",
                "   2  2026-12-01            203.2   1625.6      3         -  -               "
                "séance 2\\u001b[2J        3  mobile  -1.1",
            }));

  // A reference typed later takes the file's place; a long one is cut to its column.
  JournalTest referenced = fileTest();
  referenced.clientRef = "Réf. 3, poli 20 min de W, côté nord"_cp;
  referenced.measured->source = Source::Fixed;
  const std::vector<std::string> lines =
      linesOf(historyText(std::span(&referenced, 1), HistoryFormat::Table));
  EXPECT_EQ(lines[1].substr(77), "Réf. 3, poli 20 min…     3  fixe    -1.1");
}

TEST(History, TheSameFiguresAsCsv) {
  JournalTest quoted = fileTest();
  quoted.number = 3;
  quoted.measured->reference = "a, \"b\"";
  const std::vector<JournalTest> tests{testing::workedExampleEntry(), fileTest(), quoted};
  EXPECT_EQ(linesOf(historyText(tests, HistoryFormat::Csv)),
            (std::vector<std::string>{
                "test,kind,date,diameter_mm,radius_mm,zones,series,source,target,best_parabola,"
                "precision_lambda_ratio,reference",
                "1,screens,2026-12-31T10:15:42+01:00,200,2000,4,2,fixed,-1,4,110.645744,Ref. 12",
                "2,file,2026-12-01,203.2,1625.6,3,3,moving,-1.1,,,séance 2\\u001b[2J",
                "3,file,2026-12-01,203.2,1625.6,3,3,moving,-1.1,,,\"a, \"\"b\"\"\"",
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
      {HistoryFormat::Csv, ",lmth\\u202e.exe\n"},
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
