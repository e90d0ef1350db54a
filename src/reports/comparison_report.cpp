/*
 * Turns a compared pair of tests into report lines, a JSON object and the content of a page. The
 * parts pair up by position: tests[0] describes compared.first and tests[1] describes
 * compared.second, so a caller that swaps one must swap the other. The printed report comes first,
 * and the page is built from its lines, relying on the verdict at index 0 and the heading at index
 * 1. The JSON is built directly from the figures, so the rounding of the text does not reach it.
 * The sign of the days between the two dates decides which test counts as the later.
 */
#include "comparison_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "analysis_report.h"
#include "language.h"

namespace couteau {

namespace {

// The test as the report's heading names it, marked when its readings are flagged as outliers.
std::string testLine(const TestHeading& heading, const Analysis& analysis, bool withTarget) {
  const Measurement& test = analysis.test;
  std::string name;
  // An empty file name means the test is known by its number; otherwise the file names it and the
  // number is not shown. Either form drops the date when there is none.
  if (heading.file.empty()) {
    const std::string number = std::to_string(heading.number);
    name = heading.dateTime.empty()
               ? translated("test {number}", {{"number", number}})
               : translated("test {number} du {dateTime}",
                            {{"number", number}, {"dateTime", dateTime(heading.dateTime)}});
  } else {
    name = heading.dateTime.empty()
               ? translated("fichier {file}", {{"file", nameOf(heading)}})
               : translated("fichier {file} du {dateTime}",
                            {{"file", nameOf(heading)}, {"dateTime", dateTime(heading.dateTime)}});
  }
  // The name built above goes in as {test}, and the zone count picks the singular or plural text.
  // The focal ratio is R / 2D, the focal length being half the radius of curvature: R 2400 mm and
  // D 200 mm give 2400 / 400 = 6.
  std::string line =
      // TRANSLATORS: {test} is the test's name ("test 12 du 2026-12-01 20:30"), R the mirror's
      // radius of curvature.
      translatedCount("{test}, R {radius} mm, f/{focalRatio}, {count} zone",
                      "{test}, R {radius} mm, f/{focalRatio}, {count} zones",
                      static_cast<std::uint64_t>(test.zoneCount()),
                      {{"test", name},
                       {"radius", millimetres(test.radiusMm)},
                       {"focalRatio", fixed(test.radiusMm / (2 * test.diameterMm), 2)}});
  // The finished line becomes {test} of a longer text, so a translation may place the target
  // before or after it. A conic of exactly 0 is worded as a sphere.
  if (withTarget) {
    line = test.targetConic == 0
               ? translated("{test}, sphère visée", {{"test", line}})
               : translated("{test}, conique visée {conic}",
                            {{"test", line}, {"conic", significant(test.targetConic, 6)}});
  }
  if (const std::string mark = outliersMark(analysis); !mark.empty()) {
    line += "  " + mark;
  }
  return line;
}

// Tells the days from the first test to the second, or names the tests whose date does not read.
std::string daysLine(std::span<const TestHeading, 2> tests) {
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  if (!days) {
    std::string undated;
    // The first undated test is taken as it is, and a second is joined to it, so one missing date
    // gives a bare name and two give "A ni B".
    for (const TestHeading& test : tests) {
      if (localDayNumber(test.dateTime)) {
        continue;
      }
      undated = undated.empty() ? nameOf(test)
                                // TRANSLATORS: the two tests that tell no date.
                                : translated("{first} ni {second}",
                                             {{"first", undated}, {"second", nameOf(test)}});
    }
    return translated("Du premier au second : jours non donnés (pas de date pour {tests})",
                      {{"tests", undated}});
  }
  // A whole number of days is written without decimals and any other with one: 3 gives no decimal,
  // 2.5 keeps its own.
  const bool whole = *days == std::round(*days);
  const std::string count = fixed(*days, whole ? 0 : 1);
  // The size without its sign chooses the wording, so -1 takes the singular and -3 the plural.
  std::string line = std::fabs(*days) < 2
                         // TRANSLATORS: {days} may be a decimal ("2.5") or negative; French takes
                         // the singular under 2 days, the plural from 2.
                         ? translated("Du premier au second : {days} jour", {{"days", count}})
                         : translated("Du premier au second : {days} jours", {{"days", count}});
  // The minus sign stays in the count; this adds in words that the second test is the older one.
  if (*days < 0) {
    line = translated("{days} (le second est le plus ancien)", {{"days", line}});
  }
  return line;
}

// The changes' table: each figure's name, then its first, second and change figures.
// One figure's row of the changes' table: its name, the two tests' values and the change.
std::string changeRow(const std::string& name,
                      const FigureChange& change,
                      int decimals,
                      const std::vector<TableColumn>& columns,
                      const std::vector<std::size_t>& widths) {
  // The name is indented by two columns here, which the width of the first column must allow for.
  // The two values and the change share the same number of decimals.
  std::string line =
      tableRow("", columns, widths,
               {"  " + name, fixed(change.first, decimals), fixed(change.second, decimals),
                fixedAsChange(change.change, decimals)});
  // The interval is appended after the table's row, so its length does not affect the column
  // widths. The 68 % interval is left to the JSON.
  if (change.interval95) {
    // xgettext:no-c-format
    line += "   " + translated("95 % entre {low} et {high}",
                               {{"low", fixedAsChange((*change.interval95)[0], decimals)},
                                {"high", fixedAsChange((*change.interval95)[1], decimals)}});
  }
  return line;
}

// A missing interval becomes null, so the key stays present for whoever reads the JSON.
nlohmann::json intervalJson(const std::optional<std::array<double, 2>>& interval) {
  return interval ? nlohmann::json(*interval) : nlohmann::json(nullptr);
}

nlohmann::json changeJson(const FigureChange& change) {
  return {{"first", change.first},
          {"second", change.second},
          {"change", change.change},
          {"changeInterval68", intervalJson(change.interval68)},
          {"changeInterval95", intervalJson(change.interval95)}};
}

}  // namespace

// Returns an index into tests. A count of -3 days gives 0; equal dates, or a date that does not
// read, give 1.
std::size_t laterOf(std::span<const TestHeading, 2> tests) {
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  return days && *days < 0 ? 0 : 1;
}

// Builds the lines in printing order. comparisonFigure takes the first two by position, so a line
// inserted before or between them would change the page's title and text.
std::vector<std::string> comparisonReport(const ComparedTests& compared,
                                          std::span<const TestHeading, 2> tests,
                                          const AnalysisOptions& options,
                                          bool withZones) {
  const Comparison& comparison = compared.comparison;
  // When the two targets differ, both test lines state their own and a note is added under the
  // difference; when they agree, neither appears.
  const bool targets = compared.first.test.targetConic != compared.second.test.targetConic;
  // TRANSLATORS: the labels of the two tests, one above the other: what follows each lines
  // up after the longer one.
  const std::string first = translated("premier :");
  const std::string second = translated("second  :");
  // Widths are counted in displayed columns, not bytes, because accented letters take several
  // bytes in UTF-8.
  const std::size_t labels = std::max(displayWidth(first), displayWidth(second));
  std::vector<std::string> lines{
      verdictLine(compared.verdict),
      translated("Comparaison de deux tests -- miroir D {diameter} mm",
                 {{"diameter", millimetres(compared.first.test.diameterMm)}}),
      "  " + padded(first, labels) + " " + testLine(tests[0], compared.first, targets),
      "  " + padded(second, labels) + " " + testLine(tests[1], compared.second, targets),
      daysLine(tests)};
  // The wavelength is printed when it departs from the default of AnalysisOptions; the JSON gives
  // it in either case.
  if (options.wavelengthNm != AnalysisOptions{}.wavelengthNm) {
    // millimetres serves here to format the number; the unit printed is nm.
    lines.push_back("Lambda = " + millimetres(options.wavelengthNm) + " nm");
  }
  lines.push_back(
      translated("Différence, le second moins le premier, chacun à sa meilleure mise au point :"));
  if (targets) {
    lines.push_back("  " + translated("chacun contre sa propre cible"));
  }
  if (!comparison.sameZones) {
    lines.push_back(
        "  " + translated("zones différentes : sur les rayons que couvrent les deux, de {inner} à "
                          "{outer} mm",
                          {{"inner", millimetres(comparison.innerRadiusMm)},
                           {"outer", millimetres(comparison.outerRadiusMm)}}));
  }
  const std::string peakToValley = translated("crête à crête");
  const std::string rms = translated("RMS");
  // Two columns separate the longer name from its figure: "crête à crête" takes 13, so both
  // figures start after 15.
  const std::size_t names = std::max(displayWidth(peakToValley), displayWidth(rms)) + 2;
  lines.push_back("  " + padded(peakToValley, names) + fixed(comparison.peakToValleyNm, 2) + " nm");
  lines.push_back("  " + padded(rms, names) + fixed(comparison.rmsNm, 2) + " nm");

  // TRANSLATORS: the changes' table: its title, the headings of its three columns, and the
  // figures its rows name.
  const std::string title = translated("Changements :");
  const std::array<std::string, 3> headings{translated("premier"), translated("second"),
                                            translated("changement")};
  const std::array<std::string, 4> figures{translated("crête à crête (nm)"), translated("RMS (nm)"),
                                           translated("Strehl"),
                                           translated("constante de conique")};
  // The names stand two columns in, under the title; the first figure follows them at once.
  std::size_t figureNames = 24;
  // The 4 covers the two columns of indent added by changeRow and two more after the name.
  // "constante de conique" takes 20 columns and fits the least width of 24 exactly; a translated
  // name of 23 would widen the column to 27.
  for (const std::string& figure : figures) {
    figureNames = std::max(figureNames, displayWidth(figure) + 4);
  }
  const std::vector<TableColumn> columns{{title, 1, figureNames, true},
                                         {headings[0], 1, 10, false, 0},
                                         {headings[1], 1, 10},
                                         {headings[2], 1, 11}};
  // The heading row and the change rows share these widths, which keeps the figures under their
  // headings.
  const std::vector<std::size_t> widths = columnWidths(columns);
  lines.push_back(tableRow("", columns, widths, {title, headings[0], headings[1], headings[2]}));
  lines.push_back(changeRow(figures[0], comparison.peakToValleyChangeNm, 2, columns, widths));
  lines.push_back(changeRow(figures[1], comparison.rmsChangeNm, 2, columns, widths));
  lines.push_back(changeRow(figures[2], comparison.strehlChange, 4, columns, widths));
  // Without a conic change the row keeps its name, padded to the first column, and a sentence
  // takes the place of its figures.
  if (comparison.conicChange) {
    lines.push_back(changeRow(figures[3], *comparison.conicChange, 3, columns, widths));
  } else {
    lines.push_back(padded("  " + figures[3], widths[0]) + " " +
                    translated("non donnée (moins de trois lectures)"));
  }
  if (withZones) {
    lines.push_back(translated("Par zone :"));
    // TRANSLATORS: the headings of the zones' table; each column takes its heading's width.
    const std::vector<TableColumn> zoneColumns{{translated("Hm (mm)"), 3},
                                               {translated("premier (nm)"), 2},
                                               {translated("second (nm)"), 2},
                                               {translated("différence (nm)"), 2}};
    std::vector<std::vector<std::string>> rows;
    for (const DifferencePoint& zone : comparison.zones) {
      rows.push_back({fixedAsPrintf(zone.radiusMm, 2), fixed(zone.firstNm, 2),
                      fixed(zone.secondNm, 2), fixedAsChange(zone.heightNm, 2)});
    }
    for (std::string& line : tableLines("  ", zoneColumns, rows)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Gives the unrounded figures, with null where one is missing, so that the keys do not depend on
// the data.
nlohmann::json comparisonJson(const ComparedTests& compared,
                              std::span<const TestHeading, 2> tests,
                              const AnalysisOptions& options) {
  const Comparison& comparison = compared.comparison;
  nlohmann::json json;
  // Pointers pair the analyses with the headings by index without copying them.
  const std::array<const Analysis*, 2> analyses{&compared.first, &compared.second};
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const TestHeading& test = tests[t];
    const Analysis& analysis = *analyses[t];
    // The first push_back turns the still null "tests" into an array. Of number and file, one is
    // null: a test from a file has no number here.
    json["tests"].push_back(
        {{"number", test.file.empty() ? nlohmann::json(test.number) : nullptr},
         {"file", test.file.empty() ? nlohmann::json(nullptr) : nlohmann::json(test.file)},
         {"dateTime",
          test.dateTime.empty() ? nlohmann::json(nullptr) : nlohmann::json(test.dateTime)},
         {"outliers", analysis.outliers.size()},
         {"outliersDropped", droppedOutliers(analysis)}});
  }
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  json["verdict"] = verdictJson(compared.verdict);
  // This must follow the assignment of the verdict, which replaces the whole object. The index
  // becomes a rank: laterTest 1 is written as 2, the second test.
  json["verdict"]["test"] = compared.laterTest + 1;
  json["daysBetween"] = days ? nlohmann::json(*days) : nlohmann::json(nullptr);
  json["options"] = {{"wavelengthNm", options.wavelengthNm}};
  // Starting from an explicit array makes a comparison without zones give [] rather than null.
  nlohmann::json zones = nlohmann::json::array();
  for (const DifferencePoint& zone : comparison.zones) {
    zones.push_back({{"radiusMm", zone.radiusMm},
                     {"firstNm", zone.firstNm},
                     {"secondNm", zone.secondNm},
                     {"heightNm", zone.heightNm}});
  }
  json["difference"] = {
      {"innerRadiusMm", comparison.innerRadiusMm},   {"outerRadiusMm", comparison.outerRadiusMm},
      {"sameZones", comparison.sameZones},           {"rmsNm", comparison.rmsNm},
      {"peakToValleyNm", comparison.peakToValleyNm}, {"zones", zones}};
  json["changes"] = {{"rmsNm", changeJson(comparison.rmsChangeNm)},
                     {"peakToValleyNm", changeJson(comparison.peakToValleyChangeNm)},
                     {"strehl", changeJson(comparison.strehlChange)},
                     {"conicConstant", comparison.conicChange ? changeJson(*comparison.conicChange)
                                                              : nlohmann::json(nullptr)}};
  return json;
}

// Expects the lines of comparisonReport, at least two of them. The zones' table is not removed
// here: a caller who does not want it on the page asks for the report without it.
ComparisonFigure comparisonFigure(const ComparedTests& compared, std::vector<std::string> report) {
  ComparisonFigure figure;
  figure.title = report[1];
  figure.report = {report.front()};
  // Skips the verdict, already copied, and the heading, now the title, so neither is repeated in
  // the text.
  figure.report.insert(figure.report.end(), report.begin() + 2, report.end());
  // TRANSLATORS: the texts of the comparison's page, beside its graphs, in a small type.
  figure.texts = {translated("rayon (mm)"),
                  translated("Fronts d'onde, chacun à sa meilleure mise au point"),
                  translated("premier test"),
                  translated("second test"),
                  translated("Différence : le second moins le premier"),
                  translated("positive où le second est plus haut ; points aux zones lues ; "
                             "pointillé : 0")};
  // The two curves are the tests' own residuals, while the third is the profile the comparison
  // computed.
  figure.first = profilePoints(compared.first.residual);
  figure.second = profilePoints(compared.second.residual);
  figure.difference = profilePoints(compared.comparison.difference);
  // The points mark the height difference at the compared zones, over the continuous difference
  // profile.
  for (const DifferencePoint& zone : compared.comparison.zones) {
    figure.points.push_back({zone.radiusMm, zone.heightNm});
  }
  return figure;
}

}  // namespace couteau
