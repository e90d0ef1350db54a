#include "compare.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "command_options.h"
#include "language.h"
#include "named_tests.h"
#include "report_text.h"
#include "whole_file.h"

namespace couteau {

namespace {

// A change with its sign, "+0.76", "-0.0003", and 0 with none.
std::string signedFixed(double value, int decimals) {
  const std::string shown = fixed(value, decimals);
  return shown.front() == '-' || shown.find_first_not_of("0.") == std::string::npos ? shown
                                                                                    : "+" + shown;
}

// The test as the report's heading names it.
std::string testLine(const TestHeading& heading, const Analysis& analysis, bool withTarget) {
  const Measurement& test = analysis.test;
  std::string name;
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
  std::string line =
      // TRANSLATORS: {test} is the test's name ("test 12 du 2026-12-01 20:30"), R the mirror's
      // radius of curvature.
      translatedCount("{test}, R {radius} mm, f/{focalRatio}, {count} zone",
                      "{test}, R {radius} mm, f/{focalRatio}, {count} zones",
                      static_cast<std::uint64_t>(test.zoneCount()),
                      {{"test", name},
                       {"radius", millimetres(test.radiusMm)},
                       {"focalRatio", fixed(test.radiusMm / (2 * test.diameterMm), 2)}});
  if (withTarget) {
    std::array<char, 32> conic{};
    std::snprintf(conic.data(), conic.size(), "%g", test.targetConic);
    line = test.targetConic == 0 ? translated("{test}, sphère visée", {{"test", line}})
                                 : translated("{test}, conique visée {conic}",
                                              {{"test", line}, {"conic", conic.data()}});
  }
  return line;
}

std::string daysLine(std::span<const TestHeading, 2> tests) {
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  if (!days) {
    std::string undated;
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
  const bool whole = *days == std::round(*days);
  const std::string count = fixed(*days, whole ? 0 : 1);
  std::string line = std::fabs(*days) < 2
                         // TRANSLATORS: {days} may be a decimal ("2.5") or negative; French takes
                         // the singular under 2 days, the plural from 2.
                         ? translated("Du premier au second : {days} jour", {{"days", count}})
                         : translated("Du premier au second : {days} jours", {{"days", count}});
  if (*days < 0) {
    line = translated("{days} (le second est le plus ancien)", {{"days", line}});
  }
  return line;
}

// The changes' table: each figure's name, then its first, second and change figures.
struct ChangeColumns {
  std::size_t name;
  std::array<std::size_t, 3> figures;
};

std::string changeRow(const std::string& name,
                      const FigureChange& change,
                      int decimals,
                      const ChangeColumns& columns) {
  std::string line = "  " + padded(name, columns.name);
  const std::array<std::string, 3> figures{fixed(change.first, decimals),
                                           fixed(change.second, decimals),
                                           signedFixed(change.change, decimals)};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    line += (i == 0 ? "" : " ") + rightAligned(figures[i], columns.figures[i]);
  }
  if (change.interval95) {
    // xgettext:no-c-format
    line += "   " + translated("95 % entre {low} et {high}",
                               {{"low", signedFixed((*change.interval95)[0], decimals)},
                                {"high", signedFixed((*change.interval95)[1], decimals)}});
  }
  return line;
}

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

std::vector<std::string> comparisonReport(const ComparedTests& compared,
                                          std::span<const TestHeading, 2> tests,
                                          const AnalysisOptions& options,
                                          bool withZones) {
  const Comparison& comparison = compared.comparison;
  const bool targets = compared.first.test.targetConic != compared.second.test.targetConic;
  // TRANSLATORS: the labels of the two tests, one above the other: what follows each lines
  // up after the longer one.
  const std::string first = translated("premier :");
  const std::string second = translated("second  :");
  const std::size_t labels = std::max(displayWidth(first), displayWidth(second));
  std::vector<std::string> lines{
      translated("Comparaison de deux tests -- miroir D {diameter} mm",
                 {{"diameter", millimetres(compared.first.test.diameterMm)}}),
      "  " + padded(first, labels) + " " + testLine(tests[0], compared.first, targets),
      "  " + padded(second, labels) + " " + testLine(tests[1], compared.second, targets),
      daysLine(tests)};
  if (options.wavelengthNm != AnalysisOptions{}.wavelengthNm) {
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
  ChangeColumns columns{22, {10, 10, 11}};
  for (const std::string& figure : figures) {
    columns.name = std::max(columns.name, displayWidth(figure) + 2);
  }
  columns.name = std::max(columns.name + 2, displayWidth(title) + 1) - 2;
  for (std::size_t i = 0; i < headings.size(); ++i) {
    columns.figures[i] = std::max(columns.figures[i], displayWidth(headings[i]) + 1);
  }
  std::string heading = padded(title, columns.name + 2);
  for (std::size_t i = 0; i < headings.size(); ++i) {
    heading += (i == 0 ? "" : " ") + rightAligned(headings[i], columns.figures[i]);
  }
  lines.push_back(heading);
  lines.push_back(changeRow(figures[0], comparison.peakToValleyChangeNm, 2, columns));
  lines.push_back(changeRow(figures[1], comparison.rmsChangeNm, 2, columns));
  lines.push_back(changeRow(figures[2], comparison.strehlChange, 4, columns));
  if (comparison.conicChange) {
    lines.push_back(changeRow(figures[3], *comparison.conicChange, 3, columns));
  } else {
    lines.push_back("  " + padded(figures[3], columns.name) + " " +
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
      std::array<char, 32> radius{};
      std::snprintf(radius.data(), radius.size(), "%.2f", zone.radiusMm);
      rows.push_back({radius.data(), fixed(zone.firstNm, 2), fixed(zone.secondNm, 2),
                      signedFixed(zone.heightNm, 2)});
    }
    for (std::string& line : tableLines("  ", zoneColumns, rows)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

nlohmann::json comparisonJson(const ComparedTests& compared,
                              std::span<const TestHeading, 2> tests,
                              const AnalysisOptions& options) {
  const Comparison& comparison = compared.comparison;
  nlohmann::json json;
  for (const TestHeading& test : tests) {
    json["tests"].push_back(
        {{"number", test.file.empty() ? nlohmann::json(test.number) : nullptr},
         {"file", test.file.empty() ? nlohmann::json(nullptr) : nlohmann::json(test.file)},
         {"dateTime",
          test.dateTime.empty() ? nlohmann::json(nullptr) : nlohmann::json(test.dateTime)}});
  }
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  json["daysBetween"] = days ? nlohmann::json(*days) : nlohmann::json(nullptr);
  json["options"] = {{"wavelengthNm", options.wavelengthNm}};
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

ComparisonFigure comparisonFigure(const ComparedTests& compared, std::vector<std::string> report) {
  ComparisonFigure figure;
  figure.title = report.front();
  figure.report.assign(report.begin() + 1, report.end());
  // TRANSLATORS: the texts of the comparison's page, beside its graphs, in a small type.
  figure.texts = {translated("rayon (mm)"),
                  translated("Fronts d'onde, chacun à sa meilleure mise au point"),
                  translated("premier test"),
                  translated("second test"),
                  translated("Différence : le second moins le premier"),
                  translated("positive où le second est plus haut ; points aux zones lues ; "
                             "pointillé : 0")};
  figure.first = profilePoints(compared.first.residual);
  figure.second = profilePoints(compared.second.residual);
  figure.difference = profilePoints(compared.comparison.difference);
  for (const DifferencePoint& zone : compared.comparison.zones) {
    figure.points.push_back({zone.radiusMm, zone.heightNm});
  }
  return figure;
}

namespace {

struct CompareValues {
  std::vector<std::string> tests;
  std::optional<std::string> journal;
  std::optional<std::string> source;
  std::optional<std::string> wavelength;
  bool json = false;
  PageFiles pages;
};

// A test named twice, told as compare tells it.
std::string comparedTwiceText(const TestNamedTwice& twice) {
  if (!twice.number && twice.first != twice.second) {
    return translated("{file} is the same file as {other}: compare a test with another one",
                      {{"file", twice.second}, {"other", twice.first}});
  }
  const std::string test =
      twice.number ? translated("test {number}", {{"number", std::to_string(*twice.number)}})
                   : twice.second;
  return translated("{test} is named twice: compare a test with another one", {{"test", test}});
}

int runCompare(const CompareValues& values) {
  try {
    if (values.tests.size() != 2) {
      throw std::invalid_argument(
          translated("two tests to compare, the first then the second: {count} given",
                     {{"count", std::to_string(values.tests.size())}}));
    }
    AnalysisOptions options;
    if (values.wavelength) {
      options.wavelengthNm = wavelengthOption(*values.wavelength);
    }
    std::vector<Measurement> tests;
    std::vector<TestHeading> headings;
    try {
      readNamedTests("compare", values.tests, values.journal, values.source, tests, headings);
    } catch (const TestNamedTwice& twice) {
      throw std::invalid_argument(comparedTwiceText(twice));
    }
    const auto named = [&](std::size_t index) { return testNamed(headings[index]); };
    std::array<Analysis, 2> analyses;
    for (std::size_t i = 0; i < 2; ++i) {
      try {
        analyses[i] = analyse(std::span(&tests[i], 1), options);
      } catch (const AnalysisError& error) {
        throw std::invalid_argument(ofTest(named(i), error.what()));
      }
    }
    ComparedTests compared{analyses[0], analyses[1], {}};
    try {
      compared.comparison = compareAnalyses(compared.first, compared.second);
      addChangeIntervals(compared.comparison, bootstrapIntervals(compared.first, options),
                         bootstrapIntervals(compared.second, options));
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(
          // TRANSLATORS: {first} and {second} are tests ("test 12" or a file).
          translated("{first} and {second} cannot be compared: {reason}",
                     {{"first", named(0)}, {"second", named(1)}, {"reason", error.what()}}));
    }
    const std::span<const TestHeading, 2> both(headings.data(), 2);
    const ComparisonFigure figure =
        comparisonFigure(compared, comparisonReport(compared, both, options, false));
    writePages(values.pages, [&](DocumentKind kind) { return drawComparisonFigure(figure, kind); });
    if (values.json) {
      std::cout << comparisonJson(compared, both, options).dump(2) << "\n";
    } else {
      for (const std::string& line : comparisonReport(compared, both, options)) {
        std::cout << line << "\n";
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "couteau compare: " << error.what() << "\n";
    return 2;
  }
}

}  // namespace

std::function<int()> defineCompare(CLI::App& command) {
  auto values = std::make_shared<CompareValues>();
  command
      .add_option("TEST", values->tests,
                  translated("two tests, each a journal's test number or a test file: the "
                             "first, then the second"))
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--json", values->json, translated("the figures as one JSON object"));
  command
      .add_option("--wavelength", values->wavelength,
                  translated("lambda for RMS, P-V and Strehl, 200 to 2000 (560)"))
      ->type_name("NM");
  addSourceOption(command, values->source);
  addPageOptions(command, values->pages,
                 translated("the report, both wavefronts and their difference on an A4 page"));
  return [values] { return runCompare(*values); };
}

}  // namespace couteau
