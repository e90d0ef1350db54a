/*
 * Checks what the analysis of a mirror test is turned into: the French text report and its
 * summary, the JSON, the CSV and the figure drawn on the page. A test builds a Measurement, from
 * the worked example or by tracing a mirror, passes it to analyse(), and hands the Analysis with
 * its bootstrap intervals and the headings to one of the writers. The same options should go to
 * the analysis, the intervals and the writer, except where a test varies them on purpose. Zones
 * and series count from 0 in the code and from 1 in the text and the JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "measurement.h"
#include "traced_mirror.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

// The worked example as the screens keep it, in floats, seen as a test file would describe it.
Measurement workedExample(double shiftMm = 0) {
  // The shift is handed on to the record; tests use 0.01 and -0.01 mm to get several tests that
  // differ slightly.
  return measurementOfScreens(testing::workedExampleRecord(shiftMm));
}

// A heading with a number and no file name is told as "Test 12"; one with a file name is told as
// "Fichier".
const std::vector<TestHeading> kHeadings{{12, "", "2026-12-31T08:14:00+01:00"},
                                         {13, "", "2027-01-02T21:05:00+01:00"},
                                         {14, "", "2027-01-03T09:40:00+01:00"}};

Analysis analysed(const Measurement& test, const AnalysisOptions& options = {}) {
  // The span covers the one measurement in place, without a copy, so it is good just for the
  // duration of the call.
  return analyse(std::span(&test, 1), options);
}

// The report and the JSON with the intervals of the analysis's resamples, as the command gives
// them.
std::vector<std::string> reportOf(const Analysis& analysis,
                                  std::span<const TestHeading> tests,
                                  const AnalysisOptions& options) {
  return analysisReport(analysis, bootstrapIntervals(analysis, options), tests, options);
}

nlohmann::json jsonOf(const Analysis& analysis,
                      std::span<const TestHeading> tests,
                      std::span<const Measurement> inputs,
                      const AnalysisOptions& options) {
  return analysisJson(analysis, bootstrapIntervals(analysis, options), tests, inputs, options);
}

// Compares whole lines, so the padding of the table columns counts as well.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// "RMS 1.34 nm, à 95 % entre 0.80 et 2.43 nm, à 68 % entre 0.97 et 2.00 nm".
std::string intervalLine(const std::string& name,
                         double value,
                         const FigureIntervals& intervals,
                         int decimals,
                         const std::string& unit) {
  // Rounds as the report does, with printf's rules and a fixed number of decimals. The unit brings
  // its own leading space, so that the Strehl ratio can pass an empty one.
  const auto fixed = [&](double v) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, v);
    return std::string(text.data());
  };
  return "  " + name + " " + fixed(value) + unit + ", à 95 % entre " +
         fixed(intervals.within95.low) + " et " + fixed(intervals.within95.high) + unit +
         ", à 68 % entre " + fixed(intervals.within68.low) + " et " +
         fixed(intervals.within68.high) + unit;
}

// The zones against the paraboloid's traced readings (91.5² / 2000 + 91.5⁴ / (2 × 2000³) =
// 4.1905 mm for zone 4) and its tolerance band (2 R p / h = 0.1493 mm with p = 3.416 µm), the
// transverse aberrations and heights of Analysis.WorkedExampleFigures, the reading the
// expectation plus the aberration's 2 R / h.
TEST(AnalyseReport, WorkedExample) {
  const Analysis analysis = analysed(workedExample());
  // Computed once and used both for the report and for the lines expected of it, as the ends of
  // the intervals come from resampling and are not written out by hand. What is checked for them
  // is wording, order and rounding.
  const BootstrapIntervals intervals = bootstrapIntervals(analysis, {});
  // Four zones of two readings each, one degree of freedom a zone.
  const std::string intervalsHeading =
      "Intervalles, de 2000 tests simulés d'après la dispersion commune des zones (4 degrés de "
      "liberté) :";
  // In the zones' table a row ties up with its neighbours: zone 1 reads 0.1610 where 0.1620 is
  // expected, and -0.0010 mm times 18 / (2 * 2000) is about -0.005 µm. The two series differ by
  // the same 0.02 mm in every zone, which a shift of the origin absorbs, so each alone gives the
  // same Lambda/110.6.
  const std::vector<std::string> expected{
      "Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité",
      "Test 12 du 2026-12-31 08:14 -- miroir D 200 mm, R 2000 mm, f/5.00, 4 zones",
      "Quatre paraboles (bulletin) : P4, Lambda/110.6, écart 5.06 nm",
      "Front d'onde à la meilleure mise au point :",
      // The RMS and P-V less what the reading errors add to them (1.34 and 5.10 nm as read).
      "  crête à crête  1.08 nm   Lambda/520.3",
      "  RMS            0.56 nm   Lambda/999.7",
      "  Strehl         0.9998",
      "Correction 100.1 % (constante de conique -1.001 ± 0.004)",
      intervalsHeading,
      intervalLine("RMS", intervals.disc.debiasedRmsNm, intervals.disc.rmsNm, 2, " nm"),
      intervalLine("crête à crête", intervals.disc.debiasedPeakToValleyNm,
                   intervals.disc.peakToValleyNm, 2, " nm"),
      intervalLine("Strehl", analysis.disc.strehl, intervals.disc.strehl, 4, ""),
      "  Strehl d'au moins 0.8 : probabilité 100.0 %",
      intervalLine("constante de conique", analysis.conic.conic, *intervals.conic, 3, ""),
      intervalLine("correction", *analysis.correctionPercent, *intervals.correctionPercent, 1,
                   " %"),
      "Séries seules : série 1 Lambda/110.6, série 2 Lambda/110.6",
      "  plus grand écart entre séries 0.02 mm (zone 1)",
      std::string("Zones à la meilleure mise au point, contre la cible et sa tolérance (|Lb| <= p "
                  "= 3.416 µm) ") +
          ":",
      std::string(
          "  Zone   Hm (mm)   lue (mm)   attendue (mm)   tolérance (mm)   Lb (µm)   Lb f/p   ") +
          "hauteur (nm)",
      std::string("     1     18.00     0.1610          0.1620         ± 0.7591    -0.005   "
                  "-0.001          ") +
          "1.130   dans",
      std::string("     2     51.00     1.3110          1.3009         ± 0.2679     0.128    "
                  "0.037         ") +
          "-0.704   dans",
      std::string("     3     74.50     2.7610          2.7771         ± 0.1834    -0.300   "
                  "-0.088         ") +
          "-0.075   dans",
      std::string("     4     91.50     4.2010          4.1905         ± 0.1493     0.239    "
                  "0.070          ") +
          "0.440   dans",
  };
  EXPECT_EQ(analysisReport(analysis, intervals, std::span(kHeadings.data(), 1), {}), expected);
  // The page holds the report but the zones' tables, which it draws.
  const std::vector<std::string> summary =
      analysisSummary(analysis, intervals, std::span(kHeadings.data(), 1), {});
  // The first 17 lines end with the largest gap between the series. The six left out are the
  // table's title, its column heads and the four zones.
  EXPECT_EQ(summary, std::vector<std::string>(expected.begin(), expected.begin() + 17));
}

// A sphere, every reading 7.5 mm: no correction at all, told as 0, never as -0.
TEST(AnalyseReport, Sphere) {
  Measurement test = workedExample();
  for (std::vector<double>& series : test.readingsMm) {
    // Equal readings in all zones mean that every zone has the same centre of curvature, which is
    // what a sphere, conic 0, gives.
    std::fill(series.begin(), series.end(), 7.5);
  }
  const Analysis analysis = analysed(test);
  const std::vector<std::string> report = reportOf(analysis, std::span(kHeadings.data(), 1), {});
  EXPECT_TRUE(has(report, "Correction 0.0 % (constante de conique 0.000 ± 0.000)"));
  const nlohmann::json json =
      jsonOf(analysis, std::span(kHeadings.data(), 1), std::span(&test, 1), {});
  // Compared as text because 0.0 and -0.0 are equal as numbers but are written differently. The
  // keys come in alphabetical order, the way nlohmann::json keeps its objects. The 8 readings are
  // four zones in two series.
  EXPECT_EQ(json["correction"].dump(),
            R"({"conicConstant":0.0,"conicConstantInterval68":[0.0,0.0],)"
            R"("conicConstantInterval95":[0.0,0.0],"given":true,"percent":0.0,)"
            R"("percentInterval68":[0.0,0.0],"percentInterval95":[0.0,0.0],"readings":8,)"
            R"("standardError":0.0,"targetConic":-1.0})");
}

TEST(AnalyseReport, OptionsAndAverages) {
  // Shifted by 0, 0.01 and -0.01 mm, the tests give six readings a zone with a spread that can be
  // worked out by hand.
  std::vector<Measurement> tests{workedExample(), workedExample(0.01), workedExample(-0.01)};
  for (Measurement& test : tests) {
    test.source = Source::Moving;
  }
  AnalysisOptions options;
  // The obstruction is a diameter, so the annulus starts at 25 mm from the centre.
  options.obstructionMm = 50;
  options.wavelengthNm = 632.8;
  const Analysis analysis = analyse(tests, options);
  const std::vector<std::string> report = reportOf(analysis, kHeadings, options);
  // A moving source's readings are half a fixed one's: the worked example read as moving is
  // corrected twice over.
  EXPECT_TRUE(report[0].starts_with("Verdict : à retoucher, surcorrigé (correction 2"))
      << report[0];
  // The first 33 characters end right after the dashes, so the list of numbers is checked without
  // the mirror's description.
  EXPECT_EQ(report[1].substr(0, 33), "Moyenne des tests 12, 13 et 14 --");
  EXPECT_TRUE(has(report, "Lectures : source mobile"));
  EXPECT_TRUE(has(report, "Lambda = 632.8 nm (le bulletin compte en 560 nm)"));
  EXPECT_TRUE(has(report, "Sur la couronne de 25 à 100 mm (obstruction de 50 mm) :"));
  EXPECT_TRUE(has(report, "Lectures de 3 tests, 6 par zone :"));
  // The readings as read: 10.16 mm and their spread 0.0141 mm, never doubled.
  EXPECT_TRUE(has(report, "     1     18.00        10.1600       0.0141                 0.0058"));
  // The line on the series taken alone belongs to a single test and must not appear for an
  // average.
  EXPECT_FALSE(has(report, "Séries seules"));
}

// A test file of another shape says what it is, its conic against its target, its zones'
// readings; a single reading has no spread.
TEST(AnalyseReport, TestFilesOfOtherShapes) {
  Measurement pins = workedExample();
  pins.zoneForm = ZoneForm::Radii;
  // With this form the list holds one radius per zone, four for four zones, where the edges' form
  // needs five numbers, the centre included.
  pins.zonesMm = {18, 51, 74.5, 91.5};
  pins.unit = LengthUnit::Inch;
  pins.gauge = Gauge::Inward;
  pins.targetConic = -1.1;
  // NaN stands for a reading that was not taken: zone 2 keeps two readings and the others have
  // three, which the report must tell as "2 à 3 par zone".
  pins.readingsMm.push_back({10.16, std::numeric_limits<double>::quiet_NaN(), 12.76, 14.2});
  for (std::vector<double>& series : pins.readingsMm) {
    for (double& reading : series) {
      // An inward gauge counts down as it moves away from the mirror. Turning the sign along with
      // the gauge setting leaves the same mirror to analyse, while the table still shows the
      // readings as they were read, here -11.3100.
      reading = -reading;
    }
  }
  const TestHeading file{0, "pins.toml", "2026-12-01T20:30:00"};
  AnalysisOptions median;
  median.median = true;
  const std::vector<std::string> report =
      reportOf(analysed(pins, median), std::span(&file, 1), median);
  EXPECT_EQ(report[1],
            "Fichier pins.toml du 2026-12-01 20:30 -- miroir D 200 mm, R 2000 mm, "
            "f/5.00, 4 zones");
  EXPECT_EQ(report[2],
            "Lectures : zones par leurs rayons, 3 séries, jauge inversée (décroît en s'éloignant "
            "du miroir), en pouces, comptées ici en mm, conique visée -1.1, médiane des séries");
  // No line on the four parabolas comes before the wavefront for a test of this shape, so the
  // wavefront follows the readings' line directly.
  EXPECT_EQ(report[3], "Front d'onde à la meilleure mise au point :");
  // A conic near -1.0 against a target of -1.1 is a correction of about 91 %, hence the 9.
  EXPECT_EQ(report[7].substr(0, 12), "Correction 9");
  EXPECT_TRUE(has(report, "Lectures, 2 à 3 par zone :"));
  EXPECT_TRUE(has(report, "  Zone   Hm (mm)   médiane (mm)   écart type   erreur de la moyenne"));
  // Median and spread of 11.30 and 11.32 with the sign turned: 0.0141, and divided by the root of
  // 2 it gives an error of 0.0100.
  EXPECT_TRUE(has(report, "     2     51.00       -11.3100       0.0141                 0.0100"));

  Measurement sphere = workedExample();
  sphere.readingsMm = {{3, 3, 3, 3}, {3, 3, 3, 3}};
  // A percentage of correction would divide by the target conic, so for a target of 0 the line
  // gives the conic alone. The readings match this target exactly, which makes the RMS 0 and its
  // fraction of the wavelength infinite.
  sphere.targetConic = 0;
  const std::vector<std::string> aimed = reportOf(analysed(sphere), std::span(&file, 1), {});
  EXPECT_TRUE(has(aimed, "Constante de conique 0.000 ± 0.000")) << aimed[6];
  EXPECT_TRUE(has(aimed, "  RMS            0.00 nm   Lambda/∞"));
  // The same readings against a paraboloid have a percentage again, and it is 0.
  sphere.targetConic = -1;
  EXPECT_TRUE(has(reportOf(analysed(sphere), std::span(&file, 1), {}),
                  "Correction 0.0 % (constante de conique 0.000 ± 0.000)"));

  Measurement oneSeries = workedExample();
  // A single reading has a value but neither spread nor error, and the table shows dashes for
  // them.
  oneSeries.readingsMm.resize(1);
  EXPECT_TRUE(has(reportOf(analysed(oneSeries), std::span(&file, 1), {}),
                  "     2     51.00        11.3000            -                      -"));
  Measurement twoReadings = oneSeries;
  // Three edges make two zones, and with one series that is two readings, too few for the
  // correction to be given.
  twoReadings.zonesMm = {0, 50, 100};
  twoReadings.readingsMm = {{10, 12}};
  EXPECT_TRUE(has(reportOf(analysed(twoReadings), std::span(&file, 1), {}),
                  "Correction : non donnée (moins de trois lectures)"));
}

// A test file's name may hold anything: the heading shows its controls and the characters that
// turn the text around them escaped, the JSON the name as it stands.
TEST(AnalyseReport, HeadingsShowFileNamesPrintable) {
  const Measurement test = workedExample();
  const Analysis analysis = analysed(test);
  // The first name holds an escape character that a terminal would act on, the second U+202E,
  // which turns the direction of the text after it. A heading without a date leaves out the "du"
  // part.
  const std::array<TestHeading, 2> files{TestHeading{0, "ok\x1b[5m.toml", ""},
                                         TestHeading{0, "lmth.\u202etoml", "2026-12-01"}};
  const std::string mirror = " -- miroir D 200 mm, R 2000 mm, f/5.00, 4 zones";
  // How many tests are named depends on the headings passed, so one analysis serves all three
  // cases; an average names its files without their dates.
  const std::pair<std::span<const TestHeading>, std::string> cases[] = {
      {std::span(files).first(1), "Fichier ok\\u001b[5m.toml" + mirror},
      {std::span(files).last(1), "Fichier lmth.\\u202etoml du 2026-12-01" + mirror},
      {files, "Moyenne des tests ok\\u001b[5m.toml et lmth.\\u202etoml" + mirror},
  };
  for (const auto& [tests, heading] : cases) {
    SCOPED_TRACE(heading);
    EXPECT_EQ(reportOf(analysis, tests, {})[1], heading);
  }
  // JSON escapes such characters itself when written, so the value must be the unchanged name, or
  // a reader would get it escaped twice.
  EXPECT_EQ(
      jsonOf(analysis, std::span(files).first(1), std::span(&test, 1), {})["tests"][0]["file"],
      "ok\x1b[5m.toml");
}

// Slips at the tester told before the figures: a 0, readings that do not grow, a reading a turn
// of the micrometer off, and whether the figures keep it.
TEST(AnalyseReport, OutliersAndWarnings) {
  Measurement test = workedExample();
  // Index [1][2] is series 2 of zone 3, told that way in the report; its partner reads 12.75, so
  // it is off by 1.02 mm.
  test.readingsMm[1][2] = 13.77;
  // A reading of 0 causes two things: a warning of its own before the figures and an entry among
  // the suspect readings, 11.32 mm from its partner.
  test.readingsMm[0][1] = 0;
  const TestHeading file{0, "slips.toml", ""};
  const std::vector<std::string> kept = reportOf(analysed(test), std::span(&file, 1), {});
  EXPECT_EQ(kept[2],
            "Attention : zone 2, série 1 lue 0, souvent un Entrée tapé après « o » à la "
            "validation");
  EXPECT_EQ(kept[3],
            "Lectures suspectes, gardées dans les figures (--median ou --drop-outliers les "
            "écartent) :");
  // Two readings alone cannot tell which of them is wrong. The conic through the other zones
  // decides, and the line says so.
  EXPECT_EQ(
      kept[4],
      "  zone 2, série 1 : 0.000 mm, à 11.320 mm de l'autre lecture de la zone (limite 0.100 mm), "
      "la plus loin des deux de la conique des autres zones");
  EXPECT_EQ(
      kept[5],
      "  zone 3, série 2 : 13.770 mm, à 1.020 mm de l'autre lecture de la zone (limite 0.100 mm), "
      "la plus loin des deux de la conique des autres zones");
  AnalysisOptions drop;
  drop.dropOutliers = true;
  // The options go to the analysis, which drops the readings, and to the report, which tells what
  // became of them; the two must agree.
  const std::vector<std::string> dropped =
      reportOf(analysed(test, drop), std::span(&file, 1), drop);
  EXPECT_EQ(dropped[3], "Lectures suspectes, écartées des figures (--drop-outliers) :");
  AnalysisOptions median;
  median.median = true;
  // Index 4, one line further down than without the median.
  EXPECT_EQ(reportOf(analysed(test, median), std::span(&file, 1), median)[4],
            "Lectures suspectes, les figures prenant la médiane de chaque zone :");

  Measurement falling = workedExample();
  // Series 1 now reads 11.30, 11.25 and 11.20 from zone 2 on. Both falls are told in one warning,
  // not in one each.
  falling.readingsMm[0][2] = 11.25;
  falling.readingsMm[0][3] = 11.2;
  EXPECT_TRUE(has(reportOf(analysed(falling), std::span(&file, 1), {}),
                  "Attention : série 1, les lectures ne croissent pas de la zone 2 à 3 (11.300 "
                  "puis 11.250 mm), 3 à 4 (11.250 puis 11.200 mm), où la cible les veut "
                  "croissantes"));

  Measurement oneSeries = workedExample();
  // One series cannot scatter, so the intervals have no width; the report says why in place of
  // listing them.
  oneSeries.readingsMm.resize(1);
  EXPECT_TRUE(has(reportOf(analysed(oneSeries), std::span(&file, 1), {}),
                  "Intervalles : de largeur nulle, aucune zone ne varie d'une série à l'autre"));
}

// A 200 mm f/5 mirror of the conic given traced at the middles of the edges, 10 mm from the
// paraxial centre of curvature, each series to the hundredth a gauge reads.
Measurement traced(double conic, Source source, std::vector<double> edges = {0, 36, 66, 83, 100}) {
  // Produces readings with a known answer: the surface is traced and its readings go through the
  // same rounding as real ones. The rounding is why fitted conics come out as 1.002 or -2.004 and
  // not as whole numbers.
  const testing::Surface mirror{2000, conic};
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.source = source;
  test.zonesMm = std::move(edges);
  // The second series is the first plus 0.01 mm, a shift the origin absorbs, so both series
  // describe the same mirror.
  for (const double offset : {0.0, 0.01}) {
    std::vector<double>& series = test.readingsMm.emplace_back();
    // zoneCount() and zoneRadiusMm() depend on the zones set above, which therefore have to be in
    // place before the loop.
    for (int z = 0; z < test.zoneCount(); ++z) {
      const double reading = 10 + offset + testing::readingOf(mirror, test.zoneRadiusMm(z), source);
      series.push_back(std::round(reading * 100) / 100);
    }
  }
  return test;
}

// Every length of the test as a file in `unit` writes it, with the gauge read as given.
Measurement inUnits(Measurement test, double mmPerUnit) {
  // Divides every length without touching the unit field, which is how a forgotten unit looks: the
  // numbers are inches and the measurement still counts them as mm. Readings are rounded to a
  // thousandth, so converting them back does not give quite the same values.
  for (double& edge : test.zonesMm) {
    edge /= mmPerUnit;
  }
  for (std::vector<double>& series : test.readingsMm) {
    for (double& reading : series) {
      reading = std::round(reading / mmPerUnit * 1000) / 1000;
    }
  }
  test.diameterMm /= mmPerUnit;
  test.radiusMm /= mmPerUnit;
  return test;
}

// Each mistake on a traced mirror, and the one line that tells it; the test made right has
// none.
TEST(AnalyseReport, TheCommonMistakesEachGetTheirWarning) {
  const Measurement paraboloid = traced(-1, Source::Fixed);
  // A file of a 200 mm mirror whose lengths are all in inches, not said.
  const Measurement inches = inUnits(paraboloid, kMmPerInch);
  // The readings of a gauge in inches on a mirror in mm.
  Measurement gaugeInInches = paraboloid;
  // Just the readings are smaller, by 25.4, so their spread is about 1 / 25.4 of the expected one;
  // the rounding to a thousandth makes it 0.0395.
  gaugeInInches.readingsMm = inches.readingsMm;
  // A file in inches whose radius was written in mm.
  Measurement radiusInMm = inches;
  radiusInMm.unit = LengthUnit::Inch;
  // A measurement holds mm whatever unit it names, so the inch values are converted back here, as
  // reading a correct file in inches would do.
  for (double& edge : radiusInMm.zonesMm) {
    edge *= kMmPerInch;
  }
  for (std::vector<double>& series : radiusInMm.readingsMm) {
    for (double& reading : series) {
      reading *= kMmPerInch;
    }
  }
  radiusInMm.diameterMm = 200;
  // A radius typed as 2000 in a file of inches becomes 50800 mm. That is f/127 for 200 mm, and the
  // expected readings shrink by 25.4, so the real ones look about 25.5 times too spread.
  radiusInMm.radiusMm = 2000 * kMmPerInch;
  // A moving source reads half of what a fixed one does, so counting it as fixed halves the fitted
  // conic to about -0.5. The opposite slip below doubles it to about -2.
  Measurement movingAsFixed = traced(-1, Source::Moving);
  movingAsFixed.source = Source::Fixed;
  Measurement fixedAsMoving = paraboloid;
  fixedAsMoving.source = Source::Moving;
  // An inward gauge read as outward: 30 mm less each reading.
  Measurement reversed = paraboloid;
  for (std::vector<double>& series : reversed.readingsMm) {
    for (double& reading : series) {
      // Subtracting from a constant turns growing readings into falling ones and keeps them
      // positive; the fitted conic becomes about +1.
      reading = 30 - reading;
    }
  }
  Measurement reversedInward = reversed;
  reversedInward.gauge = Gauge::Inward;
  for (std::vector<double>& series : reversedInward.readingsMm) {
    for (double& reading : series) {
      // Applied to the reversed readings, this gives the outward ones back, now labelled as
      // inward. The analysis sees them falling too, and the advice must name the other setting,
      // "outward".
      reading = 30 - reading;
    }
  }
  // Its readings fall towards the edge as those of a reversed gauge do, but the conic is 0.5 and
  // not near 1, so the warning must name an oblate mirror first.
  const Measurement oblate = traced(0.5, Source::Fixed);
  // The mirror is 200 mm wide, so its rim is at 100 mm and the last edge lies 2 mm outside.
  const Measurement beyond = traced(-1, Source::Fixed, {0, 36, 66, 83, 102});

  struct Case {
    const char* mistake;
    Measurement test;
    std::vector<TestWarningKind> kinds;
    std::string line;
  };
  const std::vector<Case> cases{
      {"inches not said",
       inches,
       {TestWarningKind::Units},
       "Attention : un miroir de 7.87 mm à f/5.00, des lectures étalées 1 fois ce que la cible "
       "prévoit : des pouces oubliés (units = \"in\"), ou un rayon en mm dans un fichier en "
       "pouces ?"},
      {"a gauge in inches",
       gaugeInInches,
       {TestWarningKind::Units},
       "Attention : un miroir de 200 mm à f/5.00, des lectures étalées 0.0395 fois ce que la "
       "cible prévoit : des pouces oubliés (units = \"in\"), ou un rayon en mm dans un fichier "
       "en pouces ?"},
      {"a radius in mm in inches",
       radiusInMm,
       {TestWarningKind::Units},
       "Attention : un miroir de 200 mm à f/127.00, des lectures étalées 25.5 fois ce que la "
       "cible prévoit : des pouces oubliés (units = \"in\"), ou un rayon en mm dans un fichier "
       "en pouces ?"},
      {"a moving source as fixed",
       movingAsFixed,
       {TestWarningKind::Source},
       "Attention : conique ajustée -0.499, près de -0.5 : ce que lit une source mobile comptée "
       "fixe (source = \"moving\" ?)"},
      {"a fixed source as moving",
       fixedAsMoving,
       {TestWarningKind::Source},
       "Attention : conique ajustée -2.004, près de -2 : ce que lit une source fixe comptée "
       "mobile (source = \"fixed\" ?)"},
      {"a reversed gauge",
       reversed,
       {TestWarningKind::Gauge},
       "Attention : les lectures décroissent vers le bord, à l'opposé de la cible (conique "
       "ajustée 1.002) : une jauge inversée (gauge = \"inward\" ?)"},
      {"a gauge said inward that reads outward",
       reversedInward,
       {TestWarningKind::Gauge},
       "Attention : les lectures décroissent vers le bord, à l'opposé de la cible (conique "
       "ajustée 1.002) : une jauge inversée (gauge = \"outward\" ?)"},
      {"an oblate mirror",
       oblate,
       {TestWarningKind::Oblate},
       "Attention : les lectures décroissent vers le bord, où la cible les veut croissantes "
       "(conique ajustée 0.500) : un miroir oblat (K > 0), ou une jauge inversée (gauge = "
       "\"inward\" ?)"},
      {"a last edge past the rim",
       beyond,
       {TestWarningKind::BeyondEdge},
       "Attention : la dernière zone va jusqu'à 102 mm, au-delà du bord du miroir (100 mm) : les "
       "figures la prennent telle que tapée"},
      {"none", paraboloid, {}, ""},
      {"the worked example", workedExample(), {}, ""},
      {"a moving source said", traced(-1, Source::Moving), {}, ""},
      {"a hyperboloid", traced(-1.1, Source::Fixed), {}, ""},
  };
  const TestHeading file{0, "mirror.toml", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    const Analysis analysis = analysed(c.test);
    std::vector<TestWarningKind> kinds;
    for (const TestWarning& warning : analysis.testWarnings) {
      kinds.push_back(warning.kind);
    }
    EXPECT_EQ(kinds, c.kinds);
    const std::vector<std::string> report = reportOf(analysis, std::span(&file, 1), {});
    // A correct test must give no warning at all: neither one about single readings, nor one about
    // the whole test, nor a line in the report.
    if (c.kinds.empty()) {
      EXPECT_TRUE(analysis.warnings.empty());
      EXPECT_TRUE(std::none_of(report.begin(), report.end(), [](const std::string& line) {
        return line.starts_with("Attention");
      })) << report[1];
    } else {
      // The full text must appear exactly once; a count also catches a warning told twice.
      EXPECT_EQ(std::count(report.begin(), report.end(), c.line), 1) << report[1];
    }
    // The JSON puts both kinds in a single array, those about readings and those about the whole
    // test, so its size is the sum.
    EXPECT_EQ(jsonOf(analysis, std::span(&file, 1), std::span(&c.test, 1), {})["warnings"].size(),
              analysis.warnings.size() + c.kinds.size());
  }
}

TEST(AnalyseJson, TheWarningsOfTheWholeTest) {
  const Measurement test = traced(-1, Source::Fixed, {0, 36, 66, 83, 102});
  const TestHeading file{0, "mirror.toml", ""};
  // The whole numbers in the expected text match the doubles 102.0 and 100.0, as nlohmann::json
  // compares numbers by value whatever their type.
  EXPECT_EQ(jsonOf(analysed(test), std::span(&file, 1), std::span(&test, 1), {})["warnings"],
            nlohmann::json::parse(R"([{"kind": "beyondEdge", "outerMm": 102, "edgeMm": 100}])"));
  Measurement oblate = traced(0.5, Source::Fixed);
  const nlohmann::json warnings =
      jsonOf(analysed(oblate), std::span(&file, 1), std::span(&oblate, 1), {})["warnings"];
  // Taken from the end, as warnings about the falling readings may come before the one about the
  // whole test. The fitted conic is compared with a margin because the readings were rounded.
  EXPECT_EQ(warnings.back()["kind"], "oblate");
  EXPECT_NEAR(warnings.back()["conicConstant"].get<double>(), 0.5, 0.01);
}

TEST(AnalyseJson, StableKeys) {
  const std::vector<Measurement> tests{workedExample(), workedExample(0.01)};
  AnalysisOptions options;
  options.obstructionMm = 50;
  const Analysis analysis = analyse(tests, options);
  const nlohmann::json json = jsonOf(analysis, std::span(kHeadings.data(), 2), tests, options);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) {
    keys.push_back(item.key());
  }
  // Keys are part of the format that readers of the JSON depend on. All of them are there even
  // when they hold nothing, as seriesAlone and outliers do here, and they come in alphabetical
  // order.
  EXPECT_EQ(keys, (std::vector<std::string>{"annulus", "bootstrap", "bulletin", "correction",
                                            "mirror", "options", "outliers", "seriesAlone", "tests",
                                            "verdict", "warnings", "wavefront", "zones"}));
  // The worked example is finished: over the annulus, as the annulus's figures say.
  EXPECT_EQ(json["verdict"].dump(),
            R"({"probability":1.0,"reason":"on target","state":"finished","strehl":)" +
                nlohmann::json(analysis.annulus->strehl).dump() +
                R"(,"strehlTarget":0.8,"zone":null})");
  EXPECT_EQ(json["tests"][1]["number"], 13);
  EXPECT_TRUE(json["tests"][1]["file"].is_null());
  // Equal to the double 10.15 and not to the float's 10.1499996: a reading kept as a float is told
  // as the decimal that was typed.
  EXPECT_EQ(json["tests"][0]["readings1Mm"][0], 10.15);
  EXPECT_EQ(json["tests"][0]["readingsMm"][1][3], 14.21);
  // The older list leaves out the centre; the next one gives the zones as the measurement holds
  // them, starting at 0.
  EXPECT_EQ(json["mirror"]["zoneEdgesMm"], (std::vector<double>{36, 66, 83, 100}));
  EXPECT_EQ(json["mirror"]["zonesMm"], (std::vector<double>{0, 36, 66, 83, 100}));
  EXPECT_EQ(json["mirror"]["zoneForm"], "edges");
  EXPECT_NEAR(json["wavefront"]["rmsNmAsRead"].get<double>(), 1.3415, 1e-3);
  EXPECT_NEAR(json["correction"]["conicConstant"].get<double>(), -1.0005, 1e-4);
  EXPECT_EQ(json["correction"]["targetConic"], -1);
  EXPECT_EQ(json["annulus"]["innerRadiusMm"], 25);
  EXPECT_EQ(json["options"]["median"], false);
  EXPECT_TRUE(json["seriesAlone"].is_null());
  ASSERT_EQ(json["zones"].size(), 4u);
  // Two tests of two series each.
  EXPECT_EQ(json["zones"][0]["readings"], 4);
  EXPECT_NEAR(json["zones"][3]["expectedMm"].get<double>(),
              91.5 * 91.5 / 2000 + std::pow(91.5, 4) / (2 * std::pow(2000, 3)), 1e-12);

  // The intervals beside each figure, low then high, the 95 % about the 68 %.
  for (const auto& [where, name] :
       std::vector<std::pair<std::string, std::string>>{{"wavefront", "rmsNm"},
                                                        {"wavefront", "peakToValleyNm"},
                                                        {"wavefront", "strehl"},
                                                        {"annulus", "rmsNm"},
                                                        {"correction", "conicConstant"},
                                                        {"correction", "percent"}}) {
    SCOPED_TRACE(where + "." + name);
    const nlohmann::json& figure = json[where];
    const double low95 = figure[name + "Interval95"][0];
    const double high95 = figure[name + "Interval95"][1];
    const double low68 = figure[name + "Interval68"][0];
    const double high68 = figure[name + "Interval68"][1];
    // The readings scatter, so neither interval may be empty. The wider one must contain the
    // narrower, but the two may share an end.
    EXPECT_LT(low95, high95);
    EXPECT_LE(low95, low68);
    EXPECT_LE(high68, high95);
    EXPECT_LT(low68, high68);
  }
  EXPECT_EQ(json["wavefront"]["strehlAtLeast08Probability"], 1.0);
  EXPECT_EQ(json["bootstrap"]["resamples"], 2000);
  // The seed is given as text of fixed length, so a reader that keeps numbers as doubles cannot
  // round it.
  EXPECT_EQ(json["bootstrap"]["seed"].get<std::string>().size(), 16u);
  EXPECT_EQ(json["options"]["dropOutliers"], false);
  EXPECT_NEAR(json["mirror"]["diffractionRadiusUm"].get<double>(), 3.416, 1e-12);
  EXPECT_NEAR(json["zones"][3]["toleranceMm"].get<double>(), 2 * 2000 * 3.416e-3 / 91.5, 1e-12);
  EXPECT_EQ(json["zones"][3]["withinTolerance"], true);
  // Reading less expectation is the transverse aberration scaled by 2 R / h, with 1000 for µm to
  // mm. This ties the three values of a row together to within rounding.
  EXPECT_NEAR(
      json["zones"][3]["readingMm"].get<double>() - json["zones"][3]["expectedMm"].get<double>(),
      json["zones"][3]["transverseAberrationUm"].get<double>() * 2 * 2000 / 91.5 / 1000, 1e-12);
  EXPECT_EQ(json["zones"][3]["heightNmInterval95"].size(), 2u);
  EXPECT_TRUE(json["outliers"].empty());
  EXPECT_TRUE(json["warnings"].empty());

  Measurement slipped = workedExample();
  slipped.readingsMm[1][2] = 13.77;
  slipped.readingsMm[0][1] = 0;
  const nlohmann::json slips =
      jsonOf(analysed(slipped), std::span(kHeadings.data(), 1), std::span(&slipped, 1), {});
  ASSERT_EQ(slips["outliers"].size(), 2u);
  EXPECT_EQ(slips["outliers"][1]["zone"], 3);
  // Outliers follow the order of the zones, so the second one is zone 3, series 2. It is listed
  // with dropped false because no option asked to leave it out.
  EXPECT_EQ(slips["outliers"][1]["series"], 2);
  EXPECT_EQ(slips["outliers"][1]["readingMm"], 13.77);
  EXPECT_EQ(slips["outliers"][1]["rule"], "pair");
  EXPECT_EQ(slips["outliers"][1]["dropped"], false);
  ASSERT_EQ(slips["warnings"].size(), 1u);
  EXPECT_EQ(slips["warnings"][0]["kind"], "zero");
  EXPECT_EQ(slips["warnings"][0]["zone"], 2);
  EXPECT_EQ(slips["warnings"][0]["series"], 1);

  Measurement one = workedExample();
  one.readingsMm.resize(1);
  const TestHeading file{0, "a.toml", ""};
  const nlohmann::json single = jsonOf(analysed(one), std::span(&file, 1), std::span(&one, 1), {});
  EXPECT_EQ(single["tests"][0]["file"], "a.toml");
  EXPECT_TRUE(single["tests"][0]["dateTime"].is_null());
  EXPECT_TRUE(single["zones"][0]["standardDeviationMm"].is_null());
  // Without scatter both ends of the interval are the figure itself, exactly and not just nearly.
  EXPECT_EQ(single["wavefront"]["rmsNmInterval95"][0], single["wavefront"]["rmsNm"]);
  EXPECT_EQ(single["wavefront"]["rmsNmInterval95"][1], single["wavefront"]["rmsNm"]);
  EXPECT_EQ(single["bootstrap"]["scatter"], false);
}

// Each verdict's line: the state, then what it rests on, numbered and counted as the report does.
TEST(AnalyseReport, VerdictLines) {
  const auto verdict = [](VerdictState state, VerdictReason reason) {
    // Fills in every field, also those a given reason does not use. A line that picked up a field
    // belonging to another reason would therefore show it.
    Verdict v;
    v.state = state;
    v.reason = reason;
    v.strehlTarget = 0.8;
    v.probability = 0.9712;
    v.correctionPercent = 85.24;
    v.correction95 = {83.04, 87.06};
    v.zone = 5;
    v.radiusMm = 137.5;
    v.heightNm = -41.6;
    return v;
  };
  Verdict finished = verdict(VerdictState::Finished, VerdictReason::OnTarget);
  finished.strehlTarget = 0.85;
  // Short of certainty, as the intervals' line says it.
  Verdict nearly = verdict(VerdictState::Finished, VerdictReason::OnTarget);
  // 99.94 % must be shown as 99.9 and not rounded up to a certainty.
  nearly.probability = 0.9994;
  Verdict outside = verdict(VerdictState::Finished, VerdictReason::ZoneOutsideBand);
  outside.zone = 1;
  Verdict high = verdict(VerdictState::Work, VerdictReason::HighZone);
  high.heightNm = 41.6;
  Verdict once = verdict(VerdictState::ReadAgain, VerdictReason::Scatter);
  once.zone = 2;
  // One reading more is told in the singular.
  once.readingsMore = 1;
  Verdict four = once;
  four.readingsMore = 4;
  Verdict every = once;
  // With no count for the zone alone, the number of series applies and the line speaks of all the
  // zones.
  every.readingsMore = 0;
  every.seriesMore = 12;
  // Zone 5 of the verdict is told as zone 6. A height of -41.6 is told as "basse de 42 nm": the
  // word carries the sign and the number is the rounded size. The percentages 83.04 and 87.06
  // become 83.0 and 87.1.
  const std::pair<Verdict, std::string> cases[] = {
      {finished, "Verdict : terminé, Strehl d'au moins 0.85 à 97.1 % de probabilité"},
      {nearly, "Verdict : terminé, Strehl d'au moins 0.8 à 99.9 % de probabilité"},
      {outside,
       "Verdict : terminé, Strehl d'au moins 0.8 à 97.1 % de probabilité ; zone 2 hors de sa bande "
       "(travail facultatif)"},
      {verdict(VerdictState::Work, VerdictReason::Undercorrected),
       "Verdict : à retoucher, sous-corrigé (correction 85.2 %, à 95 % entre 83.0 et 87.1 %)"},
      {verdict(VerdictState::Work, VerdictReason::Overcorrected),
       "Verdict : à retoucher, surcorrigé (correction 85.2 %, à 95 % entre 83.0 et 87.1 %)"},
      {verdict(VerdictState::Work, VerdictReason::LowZone),
       "Verdict : à retoucher, zone 6 basse de 42 nm à 137.5 mm"},
      {high, "Verdict : à retoucher, zone 6 haute de 42 nm à 137.5 mm"},
      {once, "Verdict : à relire, zone 3 (environ 1 lecture de plus)"},
      {four, "Verdict : à relire, zone 3 (environ 4 lectures de plus)"},
      {every, "Verdict : à relire, zone 3 et toutes les autres (environ 12 séries de plus)"},
  };
  for (const auto& [v, line] : cases) {
    EXPECT_EQ(verdictLine(v), line);
  }
  const nlohmann::json read = verdictJson(four);
  EXPECT_EQ(read["state"], "read again");
  EXPECT_EQ(read["reason"], "scatter");
  EXPECT_EQ(read["zone"], 3);
  EXPECT_EQ(read["readingsMore"], 4);
  // A count that does not apply is null, so a reader cannot take it for a request for zero series.
  EXPECT_TRUE(read["seriesMore"].is_null());
  const nlohmann::json low = verdictJson(verdict(VerdictState::Work, VerdictReason::LowZone));
  EXPECT_EQ(low["state"], "work");
  EXPECT_EQ(low["reason"], "low zone");
  // The JSON keeps the sign and the decimals that the line gives up.
  EXPECT_EQ(low["heightNm"], -41.6);
  EXPECT_EQ(low["radiusMm"], 137.5);
  const nlohmann::json under =
      verdictJson(verdict(VerdictState::Work, VerdictReason::Undercorrected));
  EXPECT_EQ(under["reason"], "undercorrected");
  EXPECT_EQ(under["correctionPercentInterval95"], (std::vector<double>{83.04, 87.06}));
}

// The report opens with the verdict against the target asked: the worked example read once, of
// a Strehl of 0.9998 without scatter, is finished for 0.8 and to be worked on for 0.99999.
TEST(AnalyseReport, VerdictAgainstTheTarget) {
  Measurement once = workedExample();
  once.readingsMm.resize(1);
  const Analysis analysis = analysed(once);
  AnalysisOptions strict;
  strict.strehlTarget = 0.99999;
  // The analysis is the same both times; just the options handed to the report differ. With one
  // series nothing scatters, so the probability is all or nothing: 100 % for a target below
  // 0.9998.
  EXPECT_EQ(reportOf(analysis, std::span(kHeadings.data(), 1), {}).front(),
            "Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité");
  const std::string line = reportOf(analysis, std::span(kHeadings.data(), 1), strict).front();
  // Checks the beginning only, as the zone named depends on tiny differences between heights.
  EXPECT_TRUE(line.starts_with("Verdict : à retoucher, zone ")) << line;
}

TEST(AnalyseCsv, OneRowPerZone) {
  Measurement test = workedExample();
  test.readingsMm.push_back({10.2, std::numeric_limits<double>::quiet_NaN(), 12.8, 14.25});
  const Analysis analysis = analysed(test);
  const std::string csv = analysisCsv(analysis, {});
  std::vector<std::string> rows;
  // Relies on each row, the last one included, ending in a newline: end + 1 then reaches the size
  // of the text and the loop stops.
  for (std::size_t start = 0; start < csv.size();) {
    const std::size_t end = csv.find('\n', start);
    rows.push_back(csv.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "radius_mm,reading_1_mm,reading_2_mm,reading_3_mm,mean_mm,"
            "transverse_aberration_um,height_nm");
  // The reading that was not taken leaves an empty cell, so later columns keep their place, and
  // the mean 11.31 is that of the two readings there are.
  EXPECT_EQ(rows[2].substr(0, 20), "51,11.3,11.32,,11.31");
  const std::string last = rows[4];
  EXPECT_EQ(last.substr(0, 22), "91.5,14.19,14.21,14.25");
  // Its last two cells are the zone's figures.
  const std::size_t height = last.rfind(',');
  // Searching backwards from just before the last comma finds the one that opens the cell before
  // it.
  const std::size_t aberration = last.rfind(',', height - 1);
  // Exact equality after parsing: the CSV has to write enough digits for a double to be read back
  // unchanged.
  EXPECT_EQ(std::stod(last.substr(height + 1)), analysis.zones[3].heightNm);
  EXPECT_EQ(std::stod(last.substr(aberration + 1, height - aberration - 1)),
            analysis.zones[3].transverseUm);
  AnalysisOptions median;
  median.median = true;
  EXPECT_NE(analysisCsv(analysed(test, median), median).find(",median_mm,"), std::string::npos);
}

// The page draws the wavefront at the best focus, the bulletin's profile less its parabola
// where there is a bulletin, and labels one zone in a few when there are many.
TEST(AnalyseFigure, WhatThePageDraws) {
  const Analysis analysis = analysed(workedExample());
  const AnalysisFigure figure =
      analysisFigure(analysis, bootstrapIntervals(analysis, {}),
                     analysisSummary(analysis, bootstrapIntervals(analysis, {}),
                                     std::span(kHeadings.data(), 1), {}));
  // The title comes from the second line of the summary, the first being the verdict.
  EXPECT_EQ(figure.title.substr(0, 7), "Test 12");
  EXPECT_EQ(figure.profile.front().xMm, 0);
  EXPECT_EQ(figure.profile.back().xMm, 100);
  ASSERT_EQ(figure.points.size(), 4u);
  EXPECT_EQ(figure.points[1].y, analysis.zones[1].heightNm);
  // The centre and the four edges.
  ASSERT_EQ(figure.bulletin.size(), 5u);
  EXPECT_NEAR(figure.diffractionRadiusUm, 3.416, 1e-12);
  // A zone is labelled by its outer edge but placed at its mean radius.
  EXPECT_EQ(figure.zones[3].labelMm, 100);
  EXPECT_EQ(figure.zones[3].radiusMm, 91.5);
  EXPECT_EQ(figure.zones[3].spreadUm, 0);
  // The bands about the profile at its own radii, and about each zone's aberration.
  ASSERT_EQ(figure.profileBand.size(), figure.profile.size());
  for (std::size_t i = 0; i < figure.profile.size(); ++i) {
    EXPECT_EQ(figure.profileBand[i].xMm, figure.profile[i].xMm);
    EXPECT_LE(figure.profileBand[i].band.low95, figure.profileBand[i].band.low68);
  }
  EXPECT_TRUE(figure.aberrationBands);
  EXPECT_LT(figure.zones[2].band.low95, figure.zones[2].band.high95);
  // The target's readings and its band's edges out to the edge, every reading against them.
  EXPECT_EQ(figure.expected.back().xMm, 100);
  // At 100 mm the target reads 5 + 0.00625 mm, and the band reaches 0.13664 mm above it.
  EXPECT_NEAR(figure.expected.back().y, 100.0 * 100 / 2000 + 1e8 / (2 * 8e9), 1e-12);
  EXPECT_NEAR(figure.upperEdge.back().y - figure.expected.back().y, 2 * 2000 * 3.416e-3 / 100,
              1e-12);
  ASSERT_EQ(figure.zoneReadings.size(), 4u);
  EXPECT_EQ(figure.zoneReadings[3].readingMm, analysis.zones[3].readingMm);
  EXPECT_TRUE(figure.zoneReadings[3].inside);
  ASSERT_EQ(figure.seriesReadings.size(), 8u);
  // Readings come one series after the other, so entries 3 and 7 are both zone 4, with 14.19 and
  // 14.21.
  EXPECT_NEAR(figure.seriesReadings[7].readingMm - figure.seriesReadings[3].readingMm, 0.02, 1e-12);

  // An outlier dropped is still drawn, and labelled.
  Measurement slipped = workedExample();
  slipped.readingsMm[1][2] = 13.77;
  AnalysisOptions drop;
  drop.dropOutliers = true;
  const Analysis without = analysed(slipped, drop);
  const AnalysisFigure marked =
      analysisFigure(without, bootstrapIntervals(without, drop), {"v", "t"});
  // Seven readings are kept and the dropped one still makes eight. It comes last, with zone and
  // series in its label.
  ASSERT_EQ(marked.seriesReadings.size(), 8u);
  EXPECT_EQ(marked.seriesReadings.back().label, "z3 s2");
  // One series: nothing scatters, no band.
  Measurement one = workedExample();
  one.readingsMm.resize(1);
  const Analysis alone = analysed(one);
  const AnalysisFigure plain = analysisFigure(alone, bootstrapIntervals(alone, {}), {"v", "t"});
  EXPECT_TRUE(plain.profileBand.empty());
  EXPECT_FALSE(plain.aberrationBands);

  Measurement pins;
  pins.diameterMm = 400;
  pins.radiusMm = 3200;
  pins.zoneForm = ZoneForm::Radii;
  std::vector<double> readings;
  for (int z = 1; z <= 50; ++z) {
    // Fifty radii from 3 to 199 mm on a mirror of 200 mm radius: the last zone stops short of the
    // rim, yet the profile below must be drawn out to 200.
    pins.zonesMm.push_back(4 * z - 1);
    readings.push_back(std::sin(z) * 0.01);
  }
  pins.readingsMm = {readings, readings, readings};
  const Analysis many = analysed(pins);
  const AnalysisFigure crowded =
      analysisFigure(many, bootstrapIntervals(many, {}), {"verdict", "title"});
  EXPECT_TRUE(crowded.bulletin.empty());
  EXPECT_EQ(crowded.profile.back().xMm, 200);
  const auto labelled = std::count_if(crowded.zones.begin(), crowded.zones.end(),
                                      [](const ZoneAberration& zone) { return zone.labelled; });
  // Ten labels for fifty zones, one in five, and the outermost zone is among them.
  EXPECT_EQ(labelled, 10);
  EXPECT_TRUE(crowded.zones.back().labelled);
}

}  // namespace
}  // namespace couteau
