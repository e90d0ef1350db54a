/*
 * Checks the French text report, the JSON and the figure data made from two mirror tests, and the
 * choice of which test is the later. Most cases build their measurements from a worked example,
 * pass them through compared(), which analyses, compares and judges, and hand the result to the
 * report, JSON or figure function together with two test headings. Headings carry only identity
 * and date, so one comparison can be printed under many dates or file names. Expected lines are
 * compared as whole strings, so padding, rounding and accents are part of what is pinned.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "comparison_report.h"
#include "measurement.h"
#include "one_slip.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

// A non-zero shift goes into the example record before it is converted, so the shifted measurement
// takes the same path as the unshifted one.
Measurement workedExample(double shiftMm = 0) {
  return measurementOfScreens(testing::workedExampleRecord(shiftMm));
}

// Analyses each measurement as a span of one, so the two tests are not pooled, and under the same
// options. The verdict comes from the second analysis whatever dates a caller's headings give; a
// case that needs the first test judged must set that up itself. The comparison is filled in only
// after both analyses exist, since it reads them.
ComparedTests compared(const Measurement& first,
                       const Measurement& second,
                       const AnalysisOptions& options = {}) {
  ComparedTests both{
      analyse(std::span(&first, 1), options), analyse(std::span(&second, 1), options), {}, 1, {}};
  both.comparison = compareAnalyses(both.first, both.second);
  both.verdict = verdictOf(both.second, options, bootstrapIntervals(both.second, options));
  return both;
}

// An empty file name goes with a test known by its number: the report then says "test 12", while a
// heading with number 0 says "fichier a.toml". The dates straddle a year end, so the day count has
// to carry across both month and year.
const std::array<TestHeading, 2> kJournalTests{TestHeading{12, "", "2026-12-31T08:14:00+01:00"},
                                               TestHeading{13, "", "2027-01-02T21:05:00+01:00"}};

// Matches a complete line, not a fragment, and says nothing of its position. It suits lines whose
// index depends on which optional lines come before them.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The knife's zero moved by 0.01 mm between two tests of the worked example: nothing changed.
TEST(CompareReport, AShiftOfTheGaugeChangesNothing) {
  // The later test, the second, is finished.
  const std::vector<std::string> expected{
      "Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité",
      "Comparaison de deux tests -- miroir D 200 mm",
      "  premier : test 12 du 2026-12-31 08:14, R 2000 mm, f/5.00, 4 zones",
      "  second  : test 13 du 2027-01-02 21:05, R 2000 mm, f/5.00, 4 zones",
      "Du premier au second : 2.5 jours",
      "Différence, le second moins le premier, chacun à sa meilleure mise au point :",
      "  crête à crête  0.00 nm",
      "  RMS            0.00 nm",
      "Changements :              premier     second  changement",
      "  crête à crête (nm)          5.10       5.10        0.00",
      "  RMS (nm)                    1.34       1.34        0.00",
      "  Strehl                    0.9998     0.9998      0.0000",
      "  constante de conique      -1.001     -1.001       0.000",
      "Par zone :",
      "     Hm (mm)   premier (nm)   second (nm)   différence (nm)",
      "       18.00           1.13          1.13              0.00",
      "       51.00          -0.70         -0.70              0.00",
      "       74.50          -0.08         -0.08              0.00",
      "       91.50           0.44          0.44              0.00",
  };
  const ComparedTests both = compared(workedExample(), workedExample(0.01));
  EXPECT_EQ(comparisonReport(both, kJournalTests, {}), expected);
  // The page draws the zones rather than list them.
  const std::vector<std::string> page = comparisonReport(both, kJournalTests, {}, false);
  // The six lines dropped are the "Par zone :" title, its column header and the four zones, which
  // leaves 13 of the 19.
  EXPECT_EQ(page, std::vector<std::string>(expected.begin(), expected.end() - 6));
}

// The verdict is of the later test: the second, unless its date is the older one.
TEST(CompareReport, VerdictOfTheLaterTest) {
  // The result is an index, 0 or 1. Index 0 needs two dates with the first strictly later: equal
  // dates give 1, and so does a missing second date, even when the first is dated.
  const struct {
    const char* first;
    const char* second;
    std::size_t later;
  } cases[] = {
      {"2026-12-01", "2026-12-04", 1},
      {"2026-12-04", "2026-12-01", 0},
      {"2026-12-01", "2026-12-01", 1},
      {"2026-12-04", "", 1},
      {"", "", 1},
  };
  for (const auto& c : cases) {
    const std::array<TestHeading, 2> files{TestHeading{0, "a.toml", c.first},
                                           TestHeading{0, "b.toml", c.second}};
    EXPECT_EQ(laterOf(files), c.later) << c.first << " " << c.second;
  }
}

TEST(CompareReport, DaysBetweenTheTests) {
  const ComparedTests both = compared(workedExample(), workedExample());
  // The rows cover the unit and the rounding as well as the count. Three hours is 0.125 day,
  // printed as 0.1 with a singular "jour"; from the 4th at 08:30 back to the 1st at 20:30 is -2.5
  // days, and the sign brings the remark that the second is the older.
  const struct {
    const char* first;
    const char* second;
    const char* line;
  } cases[] = {
      {"2026-12-01T20:30:00", "2026-12-02T20:30:00", "Du premier au second : 1 jour"},
      {"2026-12-01", "2026-12-04", "Du premier au second : 3 jours"},
      {"2026-12-01T20:30:00", "2026-12-01T23:30:00", "Du premier au second : 0.1 jour"},
      {"2026-12-04T08:30:00", "2026-12-01T20:30:00",
       "Du premier au second : -2.5 jours (le second est le plus ancien)"},
      {"2026-12-01", "", "Du premier au second : jours non donnés (pas de date pour b.toml)"},
      {"", "", "Du premier au second : jours non donnés (pas de date pour a.toml ni b.toml)"},
  };
  for (const auto& c : cases) {
    const std::array<TestHeading, 2> files{TestHeading{0, "a.toml", c.first},
                                           TestHeading{0, "b.toml", c.second}};
    // Index 4 is the line of days, after the verdict, the title and the two test lines.
    EXPECT_EQ(comparisonReport(both, files, {})[4], c.line) << c.first << " " << c.second;
  }
}

// Tests of other targets and other zones say so; a test of too few readings has no conic.
TEST(CompareReport, OtherTargetsOtherZones) {
  Measurement pins = workedExample();
  // As radii, three values mean three zones and need three readings. The second test keeps the
  // example's form, where values are zone edges: 0, 50 and 100 bound two zones, hence two
  // readings.
  pins.zoneForm = ZoneForm::Radii;
  pins.zonesMm = {30, 60, 90};
  pins.readingsMm = {{10.2, 11.9, 14.0}};
  // The other test keeps the target of -1. Once the targets differ, both heading lines state their
  // own, which the reports of like tests leave out.
  pins.targetConic = -1.1;
  Measurement two = workedExample();
  two.zonesMm = {0, 50, 100};
  two.readingsMm = {{10.6, 13.2}};
  const ComparedTests both = compared(pins, two);
  const std::array<TestHeading, 2> files{TestHeading{0, "pins.toml", ""},
                                         TestHeading{0, "two.toml", "2026-12-01"}};
  const std::vector<std::string> report = comparisonReport(both, files, {});
  EXPECT_EQ(report[2],
            "  premier : fichier pins.toml, R 2000 mm, f/5.00, 3 zones, conique visée -1.1");
  EXPECT_EQ(report[3],
            "  second  : fichier two.toml du 2026-12-01, R 2000 mm, f/5.00, 2 zones, conique "
            "visée -1");
  EXPECT_TRUE(has(report, "  chacun contre sa propre cible"));
  EXPECT_TRUE(has(report,
                  "  zones différentes : sur les rayons que couvrent les deux, de 0 à "
                  "100 mm"));
  EXPECT_TRUE(has(report, "  constante de conique   non donnée (moins de trois lectures)"));
  // Three radii from the first test and two from the second share the zone table. With the two
  // lines on targets and zones, that makes 22 where the like-for-like report has 19: one more
  // radius and two more lines.
  EXPECT_EQ(report.size(), 22u) << "the five radii of either test";
  EXPECT_TRUE(comparisonJson(both, files, {})["changes"]["conicConstant"].is_null());
}

// A test file's name shows its controls escaped, as in the report of one test.
TEST(CompareReport, FileNamesPrintable) {
  // The \x escape ends at "[" because that is not a hexadecimal digit; a letter from a to f there
  // would be taken into it. U+202E reverses the direction of the text after it, so it must be
  // escaped although it is not an ASCII control. The names appear both in the test lines and in
  // the line of days, and both places are checked.
  const std::array<TestHeading, 2> files{TestHeading{0, "a\x1b[2J.toml", ""},
                                         TestHeading{0, "b\u202e.toml", ""}};
  const std::vector<std::string> report =
      comparisonReport(compared(workedExample(), workedExample()), files, {});
  EXPECT_EQ(report[2], "  premier : fichier a\\u001b[2J.toml, R 2000 mm, f/5.00, 4 zones");
  EXPECT_EQ(report[3], "  second  : fichier b\\u202e.toml, R 2000 mm, f/5.00, 4 zones");
  EXPECT_EQ(report[4],
            "Du premier au second : jours non donnés (pas de date pour a\\u001b[2J.toml ni "
            "b\\u202e.toml)");
}

// A test whose reading was read 0.3 mm too far against the same test read right: its line alone
// is marked, as the analysis takes its readings, and the JSON counts each test's outliers.
TEST(CompareReport, ReadingsFlaggedAsOutliers) {
  const Measurement slip = testing::oneSlip();
  Measurement right = slip;
  // Taking the 0.3 mm off the one slipped reading makes the two measurements differ there alone,
  // so the mark can belong to the second line only.
  right.readingsMm[testing::kSlipSeries][testing::kSlipZone] -= 0.3;
  const struct {
    const char* name;
    bool median;
    bool dropOutliers;
    const char* mark;
    int dropped;
  } cases[] = {
      {"as read", false, false, "  [1 lecture suspecte]", 0},
      {"--median", true, false, "  [1 lecture suspecte]", 0},
      {"--drop-outliers", false, true, "  [1 lecture suspecte écartée]", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisOptions options;
    options.median = c.median;
    options.dropOutliers = c.dropOutliers;
    const ComparedTests both = compared(right, slip, options);
    const std::vector<std::string> report = comparisonReport(both, kJournalTests, options);
    EXPECT_EQ(report[2], "  premier : test 12 du 2026-12-31 08:14, R 2000 mm, f/5.00, 10 zones");
    EXPECT_EQ(report[3], "  second  : test 13 du 2027-01-02 21:05, R 2000 mm, f/5.00, 10 zones" +
                             std::string(c.mark));
    // Flagged and dropped are separate counts: with dropOutliers the second test still reports 1
    // outlier, and 1 dropped as well. Under the median the reading stays flagged but is not
    // dropped.
    const nlohmann::json json = comparisonJson(both, kJournalTests, options);
    EXPECT_EQ(json["tests"][0]["outliers"], 0);
    EXPECT_EQ(json["tests"][0]["outliersDropped"], 0);
    EXPECT_EQ(json["tests"][1]["outliers"], 1);
    EXPECT_EQ(json["tests"][1]["outliersDropped"], c.dropped);
  }
}

// The intervals of the changes are the bootstrap's: told where they are given, null where not.
TEST(CompareReport, IntervalsWhereGiven) {
  ComparedTests both = compared(workedExample(), workedExample(0.01));
  // The intervals are set by hand, as compared() leaves them empty. These bounds are exact in
  // binary, so the JSON values can be tested for equality. The text shows the 95 % interval; the
  // 68 % one is checked in the JSON.
  both.comparison.rmsChangeNm.interval68 = {{-0.25, 0.75}};
  both.comparison.rmsChangeNm.interval95 = {{-0.5, 1.5}};
  EXPECT_TRUE(has(comparisonReport(both, kJournalTests, {}),
                  "  RMS (nm)                    1.34       1.34        0.00   95 % entre -0.50 "
                  "et +1.50"));
  const nlohmann::json json = comparisonJson(both, kJournalTests, {});
  EXPECT_EQ(json["changes"]["rmsNm"]["changeInterval95"], (std::vector<double>{-0.5, 1.5}));
  EXPECT_EQ(json["changes"]["rmsNm"]["changeInterval68"], (std::vector<double>{-0.25, 0.75}));
  EXPECT_TRUE(json["changes"]["strehl"]["changeInterval95"].is_null());
}

TEST(CompareJson, StableKeys) {
  const ComparedTests both = compared(workedExample(), workedExample(0.05));
  AnalysisOptions options;
  options.wavelengthNm = 632.8;
  const nlohmann::json json = comparisonJson(both, kJournalTests, options);
  // nlohmann::json keeps its keys sorted by default, so the expected list is alphabetical,
  // whatever order the writer adds them in.
  std::vector<std::string> keys;
  for (const auto& item : json.items()) {
    keys.push_back(item.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"changes", "daysBetween", "difference", "options",
                                            "tests", "verdict"}));
  EXPECT_EQ(json["verdict"]["state"], "finished");
  // Counted from one for the reader, unlike the index laterOf() returns.
  EXPECT_EQ(json["verdict"]["test"], 2);
  EXPECT_EQ(json["tests"][1]["number"], 13);
  EXPECT_TRUE(json["tests"][1]["file"].is_null());
  EXPECT_EQ(json["tests"][0]["dateTime"], "2026-12-31T08:14:00+01:00");
  // From 31 December 08:14 to 2 January 08:14 is 2 days, then 12 h 51 min to 21:05: about 2.535,
  // unrounded here where the text prints 2.5. Both times have the same offset, so it cancels.
  EXPECT_NEAR(json["daysBetween"].get<double>(), 2 + (12 * 60 + 51) / 1440.0, 1e-9);
  EXPECT_EQ(json["options"]["wavelengthNm"], 632.8);
  const nlohmann::json& difference = json["difference"];
  EXPECT_EQ(difference["rmsNm"], both.comparison.rmsNm);
  EXPECT_EQ(difference["sameZones"], true);
  // An assertion rather than an expectation, because indexing a const JSON array past its end is
  // undefined; the test must stop here if zones are missing.
  ASSERT_EQ(difference["zones"].size(), 4u);
  EXPECT_EQ(difference["zones"][3]["radiusMm"], 91.5);
  EXPECT_EQ(difference["zones"][3]["heightNm"], both.comparison.zones[3].heightNm);
  for (const char* figure : {"rmsNm", "peakToValleyNm", "strehl", "conicConstant"}) {
    const nlohmann::json& change = json["changes"][figure];
    // Exact equality holds because the JSON stores doubles without passing through text, and the
    // change must be this very subtraction, not one of rounded figures.
    EXPECT_EQ(change["change"].get<double>(),
              change["second"].get<double>() - change["first"].get<double>())
        << figure;
    EXPECT_TRUE(change["changeInterval68"].is_null()) << figure;
  }
}

TEST(CompareFigure, BothProfilesAndTheirDifference) {
  const ComparedTests both = compared(workedExample(), workedExample(0.05));
  const ComparisonFigure figure =
      comparisonFigure(both, comparisonReport(both, kJournalTests, {}, false));
  EXPECT_EQ(figure.title, "Comparaison de deux tests -- miroir D 200 mm");
  // One fewer than the 13 lines passed in: the title moves to its own field, and the verdict stays
  // first in what remains.
  EXPECT_EQ(figure.report.size(), 12u);
  EXPECT_EQ(figure.report.front(),
            "Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité");
  // The three curves run from the centre to the edge of the 200 mm mirror, beyond the outermost
  // zone radius of 91.5 mm.
  for (const std::vector<FigurePoint>* curve :
       {&figure.first, &figure.second, &figure.difference}) {
    EXPECT_EQ(curve->front().xMm, 0);
    EXPECT_EQ(curve->back().xMm, 100);
  }
  ASSERT_EQ(figure.points.size(), 4u);
  // The points lie on the difference, one for each zone, and are not heights of either test.
  EXPECT_EQ(figure.points[2].y, both.comparison.zones[2].heightNm);
}

}  // namespace
}  // namespace couteau
