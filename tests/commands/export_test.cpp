#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "add.h"
#include "analysis_report.h"
#include "cp437.h"
#include "export.h"
#include "journal_file.h"
#include "measurement_json.h"
#include "measurement_toml.h"
#include "one_slip.h"
#include "pins_in_inches.h"
#include "temp_folder.h"
#include "worked_example_entry.h"

namespace couteau {
namespace {

// Test 4, its reference typed with an accent.
JournalTest screensTest() {
  JournalTest test = testing::workedExampleEntry();
  test.number = 4;
  test.clientRef = "Réf. 12"_cp;
  return test;
}

std::string jsonOf(const Measurement& test) {
  return measurementJson(test).dump();
}

// A test of the screens becomes the test file of its shape, its reference in UTF-8; read back,
// it is the same test.
TEST(Export, ATestOfTheScreensAsATestFile) {
  const std::string text = exportedToml(screensTest());
  EXPECT_EQ(text,
            "diameter = 200.0\n"
            "radius = 2000.0\n"
            "units = \"mm\"\n"
            "source = \"fixed\"\n"
            "gauge = \"outward\"\n"
            "target = -1.0\n"
            "obstruction = 0.0\n"
            "date = 2026-12-31T10:15:42+01:00\n"
            "reference = \"Réf. 12\"\n"
            "note = \"\"\n"
            "edges = [0.0, 36.0, 66.0, 83.0, 100.0]\n"
            "readings = [\n"
            "  [10.15, 11.3, 12.75, 14.19],\n"
            "  [10.17, 11.32, 12.77, 14.21],\n"
            "]\n");
  EXPECT_EQ(jsonOf(measurementFromToml(text, "4.toml")), jsonOf(measurementOf(screensTest())));
}

TEST(Export, ATestFileAsItWasMeasured) {
  // Slits, which only a test file has, beside what the fixture holds.
  Measurement pins = testing::pinsInInches();
  pins.zoneForm = ZoneForm::Slits;
  pins.zonesMm = {0.5 * kMmPerInch, 1.5 * kMmPerInch, 2.5 * kMmPerInch, 3.6 * kMmPerInch};
  pins.readingsMm = {{-0.3, -0.41}, {-0.31, std::numeric_limits<double>::quiet_NaN()}};
  JournalTest test;
  test.number = 9;
  test.date = "2026-12-01T20:30:00+00:00";
  test.measured = pins;
  std::string text = exportedToml(test);
  EXPECT_NE(text.find("date = 2026-12-01T20:30:00+00:00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("slits = [[0.5, 1.5], [2.5, 3.6]]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("note = \"poix à 24 °C\\n\\u001b[2J\\u009b\"\n"), std::string::npos) << text;
  EXPECT_EQ(jsonOf(measurementFromToml(text, "9.toml")), jsonOf(measurementOf(test)));
  // A reference typed later at the screens is the test's.
  test.clientRef = "Réf. 3"_cp;
  text = exportedToml(test);
  EXPECT_NE(text.find("reference = \"Réf. 3\"\n"), std::string::npos) << text;
}

TEST(Export, TheZonesAsCsv) {
  const std::string csv = exportedCsv(screensTest());
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "radius_mm,reading_1_mm,reading_2_mm,mean_mm,transverse_aberration_um,height_nm");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  EXPECT_NE(csv.find("\n18,10.15,10.17,10.16,"), std::string::npos) << csv;
}

// The readings as the figures take them: a flagged reading written as not read, and the zones'
// figures of the median; a test file keeps every series, so it has no median to write.
TEST(Export, TheReadingsAsTheOptionsTakeThem) {
  JournalTest test;
  test.number = 5;
  test.date = "2026-12-05T21:00:00+00:00";
  test.measured = testing::oneSlip();
  AnalysisOptions dropped;
  dropped.dropOutliers = true;
  const Measurement read = measurementFromToml(exportedToml(test, dropped), "5.toml");
  for (std::size_t s = 0; s < read.readingsMm.size(); ++s) {
    for (std::size_t z = 0; z < read.readingsMm[s].size(); ++z) {
      const bool slip = s == testing::kSlipSeries && z == testing::kSlipZone;
      EXPECT_EQ(std::isnan(read.readingsMm[s][z]), slip) << s << " " << z;
      if (!slip) {
        EXPECT_EQ(read.readingsMm[s][z], test.measured->readingsMm[s][z]) << s << " " << z;
      }
    }
  }
  EXPECT_EQ(jsonOf(measurementFromToml(exportedToml(test), "5.toml")), jsonOf(measurementOf(test)));

  AnalysisOptions median;
  median.median = true;
  EXPECT_EQ(exportedCsv(test, median),
            analysisCsv(analyse(std::span(&*test.measured, 1), median), median));
  EXPECT_NE(exportedCsv(test, median), exportedCsv(test));
  EXPECT_THROW(exportedToml(test, median), std::invalid_argument);
}

TEST(Export, ATestThatMakesNoFileIsRefused) {
  const auto refusal = [](const std::function<std::string()>& written) {
    try {
      written();
    } catch (const std::invalid_argument& error) {
      return std::string(error.what());
    }
    return std::string("written");
  };
  // A record of the journal may hold a count the screens never give.
  JournalTest odd = screensTest();
  odd.record.zoneCount = 7;
  EXPECT_EQ(refusal([&] { return exportedToml(odd); }),
            "test 4 makes no test file: edges: 2 to 51 edges (1 to 50 zones), not 1 value");
  // A test of one zone makes a test file, but no figures.
  JournalTest oneZone = screensTest();
  oneZone.record.zoneCount = 1;
  EXPECT_EQ(refusal([&] { return exportedToml(oneZone); }), "written");
  EXPECT_EQ(refusal([&] { return exportedCsv(oneZone); }).substr(0, 8), "test 4: ");
}

// The path of a file of the folder, written with the text.
std::string writtenFile(const testing::TempFolder& folder,
                        const std::string& name,
                        const std::string& text) {
  const std::string path = (folder.path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Every file is read and checked before any is added: a bad one is told alone.
TEST(Add, EveryFileReadBeforeAny) {
  const testing::TempFolder folder;
  const auto file = [&](const std::string& name, const std::string& text) {
    return writtenFile(folder, name, text);
  };
  const std::string test = "diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n";
  const std::string undated = file("undated.toml", test + "readings = [[1, 2]]\n");
  const std::string dated =
      file("dated.toml", "date = 2026-11-02\n" + test + "readings = [[1, 2]]\n");
  const std::string bad = file("bad.toml", test + "readings = [[1, 2], [3]]\n");
  // Tabs, one byte each in the file, take two in the journal's JSON.
  const std::string wordy =
      file("wordy.toml", "note = \"" + std::string(kLongestJournalLine / 2 + 10, '\t') + "\"\n" +
                             test + "readings = [[1, 2]]\n");
  const std::string now = "2027-01-02T03:04:05+01:00";

  const std::vector<Measurement> tests = testsToAdd(std::vector{undated, dated}, now);
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].date, now);
  EXPECT_EQ(tests[1].date, "2026-11-02");
  EXPECT_EQ(tests[1].readingsMm[0][1], 2);

  struct Case {
    std::vector<std::string> files;
    std::string message;
  };
  const Case cases[] = {
      {{undated, bad, dated},
       bad + ":4: key readings: series 2 has 1 reading, not 2 (one per zone)"},
      {{undated, folder.path().string() + "/none.toml"},
       folder.path().string() + "/none.toml: cannot be read"},
      {{wordy}, wordy + ": its texts make a journal entry longer than 1 MB, which no reader takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      testsToAdd(c.files, now);
      ADD_FAILURE() << "added";
    } catch (const MeasurementFileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A test the journal holds already, or a file before it, is refused, however its file is written;
// one that differs by a number read, its date or what its readings mean is another test.
TEST(Add, ATestTheJournalHoldsIsRefused) {
  const testing::TempFolder folder;
  const auto file = [&](const std::string& name, const std::string& text) {
    return writtenFile(folder, name, text);
  };
  const std::string mirror = "diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n";
  const std::string kept = "date = 2026-11-02\n" + mirror + "readings = [[1.5, 2], [1.6, nan]]\n";
  const std::string reformatted =
      file("reformatted.toml",
           "# again\nnote = \"W strokes\"\nobstruction = 40\ntarget = -1.1\n"
           "date = 2026-11-02\nradius = 2000.0\ndiameter = 2.0e2\n"
           "edges = [0.0, 50.0,\n  100.0]\nreadings = [\n  [1.50, 2.0],\n"
           "  [1.6, nan],\n]\n");
  const std::string undated = file("undated.toml", mirror + "readings = [[1.5, 2], [1.6, nan]]\n");
  const std::string otherReading =
      file("reading.toml", "date = 2026-11-02\n" + mirror + "readings = [[1.5, 2], [1.6, 2.1]]\n");
  const std::string otherDate =
      file("date.toml", "date = 2026-11-03\n" + mirror + "readings = [[1.5, 2], [1.6, nan]]\n");
  const std::string otherGauge = file("gauge.toml", "gauge = \"inward\"\n" + kept);
  const std::string otherZones =
      file("radii.toml",
           "date = 2026-11-02\ndiameter = 200\nradius = 2000\nradii = [0.1, 100]\n"
           "readings = [[1.5, 2], [1.6, nan]]\n");
  const std::string amendedFile =
      file("amended.toml", "date = 2026-11-05\n" + mirror + "readings = [[3, 4]]\n");
  const std::string screens = file("screens.toml", exportedToml(screensTest()));

  // Tests 3 (of the screens), 4 and 6, the last amended.
  std::vector<JournalTest> journal(3);
  journal[0] = screensTest();
  journal[0].number = 3;
  journal[1].number = 4;
  journal[1].date = "2026-11-02";
  journal[1].measured = measurementFromToml(kept, "kept.toml");
  journal[2].number = 6;
  journal[2].date = "2026-11-05";
  journal[2].measured = readMeasurementFile(amendedFile);
  journal[2].leftOut = {{1, 1}};
  const JournalTests inJournal = [&](const std::function<void(const JournalTest&)>& visit) {
    for (const JournalTest& test : journal) {
      visit(test);
    }
  };
  const std::string now = "2027-01-02T03:04:05+01:00";
  const std::string again = " (--again to add it anyway)";

  struct Case {
    std::vector<std::string> files;
    std::string message;  // empty when every file is added
  };
  const Case cases[] = {
      {{reformatted}, reformatted + ": already in the journal as test 4" + again},
      // A file of no date is of any.
      {{undated}, undated + ": already in the journal as test 4" + again},
      {{otherReading, amendedFile}, amendedFile + ": already in the journal as test 6" + again},
      {{screens}, screens + ": already in the journal as test 3" + again},
      {{otherReading, otherDate, otherGauge, otherZones}, ""},
      {{otherReading, otherDate, otherReading},
       otherReading + ": the same test as " + otherReading + " (--again to add both)"},
      {{otherDate, undated}, undated + ": already in the journal as test 4" + again},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    std::string told;
    try {
      EXPECT_EQ(testsToAdd(c.files, now, inJournal).size(), c.files.size());
    } catch (const MeasurementFileError& error) {
      told = error.what();
    }
    EXPECT_EQ(told, c.message);
    // --again adds each of them, dated as ever.
    const std::vector<Measurement> added = testsToAdd(c.files, now);
    EXPECT_EQ(added.size(), c.files.size());
  }
  EXPECT_EQ(testsToAdd(std::vector{undated}, now).at(0).date, now);
}

}  // namespace
}  // namespace couteau
