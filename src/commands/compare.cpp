#include "compare.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "command_options.h"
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
  std::string line =
      heading.file.empty() ? "test " + std::to_string(heading.number) : "fichier " + heading.file;
  if (!heading.dateTime.empty()) {
    line += " du " + dateTime(heading.dateTime);
  }
  line += ", R " + millimetres(test.radiusMm) + " mm, f/" +
          fixed(test.radiusMm / (2 * test.diameterMm), 2) + ", " +
          std::to_string(test.zoneCount()) + " zones";
  if (withTarget) {
    std::array<char, 32> conic{};
    std::snprintf(conic.data(), conic.size(), "%g", test.targetConic);
    line += test.targetConic == 0 ? std::string(", sphère visée")
                                  : std::string(", conique visée ").append(conic.data());
  }
  return line;
}

std::string daysLine(std::span<const TestHeading, 2> tests) {
  std::string line = "Du premier au second : ";
  const std::optional<double> days = daysBetween(tests[0].dateTime, tests[1].dateTime);
  if (!days) {
    std::string undated;
    for (const TestHeading& test : tests) {
      if (localDayNumber(test.dateTime)) {
        continue;
      }
      undated += (undated.empty() ? "" : " ni ") + nameOf(test);
    }
    return line + "jours non donnés (pas de date pour " + undated + ")";
  }
  const bool whole = *days == std::round(*days);
  line += fixed(*days, whole ? 0 : 1) + (std::fabs(*days) < 2 ? " jour" : " jours");
  if (*days < 0) {
    line += " (le second est le plus ancien)";
  }
  return line;
}

std::string changeRow(const std::string& name, const FigureChange& change, int decimals) {
  std::size_t columns = 0;
  for (const char c : name) {
    columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  std::array<char, 160> row{};
  std::snprintf(row.data(), row.size(), "%10s %10s %11s", fixed(change.first, decimals).c_str(),
                fixed(change.second, decimals).c_str(),
                signedFixed(change.change, decimals).c_str());
  std::string line = "  " + name + std::string(columns < 22 ? 22 - columns : 0, ' ') + row.data();
  if (change.interval95) {
    line += "   95 % entre " + signedFixed((*change.interval95)[0], decimals) + " et " +
            signedFixed((*change.interval95)[1], decimals);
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
  std::vector<std::string> lines{"Comparaison de deux tests -- miroir D " +
                                     millimetres(compared.first.test.diameterMm) + " mm",
                                 "  premier : " + testLine(tests[0], compared.first, targets),
                                 "  second  : " + testLine(tests[1], compared.second, targets),
                                 daysLine(tests)};
  if (options.wavelengthNm != AnalysisOptions{}.wavelengthNm) {
    lines.push_back("Lambda = " + millimetres(options.wavelengthNm) + " nm");
  }
  lines.emplace_back(
      "Différence, le second moins le premier, chacun à sa meilleure mise au point :");
  if (targets) {
    lines.emplace_back("  chacun contre sa propre cible");
  }
  if (!comparison.sameZones) {
    lines.push_back("  zones différentes : sur les rayons que couvrent les deux, de " +
                    millimetres(comparison.innerRadiusMm) + " à " +
                    millimetres(comparison.outerRadiusMm) + " mm");
  }
  lines.push_back("  crête à crête  " + fixed(comparison.peakToValleyNm, 2) + " nm");
  lines.push_back("  RMS            " + fixed(comparison.rmsNm, 2) + " nm");
  lines.emplace_back("Changements :              premier     second  changement");
  lines.push_back(changeRow("crête à crête (nm)", comparison.peakToValleyChangeNm, 2));
  lines.push_back(changeRow("RMS (nm)", comparison.rmsChangeNm, 2));
  lines.push_back(changeRow("Strehl", comparison.strehlChange, 4));
  if (comparison.conicChange) {
    lines.push_back(changeRow("constante de conique", *comparison.conicChange, 3));
  } else {
    lines.emplace_back("  constante de conique   non donnée (moins de trois lectures)");
  }
  if (withZones) {
    lines.emplace_back("Par zone :");
    lines.emplace_back("     Hm (mm)   premier (nm)   second (nm)   différence (nm)");
    for (const DifferencePoint& zone : comparison.zones) {
      std::array<char, 128> row{};
      std::snprintf(row.data(), row.size(), "  %10.2f %14s %13s %17s", zone.radiusMm,
                    fixed(zone.firstNm, 2).c_str(), fixed(zone.secondNm, 2).c_str(),
                    signedFixed(zone.heightNm, 2).c_str());
      lines.emplace_back(row.data());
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
  std::optional<std::string> pdf;
  std::optional<std::string> png;
  std::optional<std::string> svg;
};

int runCompare(const CompareValues& values) {
  try {
    if (values.tests.size() != 2) {
      throw std::invalid_argument("two tests to compare, the first then the second: " +
                                  std::to_string(values.tests.size()) + " given");
    }
    if (const std::string& name = values.tests[0]; name == values.tests[1]) {
      const bool number = name.find_first_not_of("0123456789") == std::string::npos;
      throw std::invalid_argument((number ? "test " : "") + name +
                                  " is named twice: compare a test with another one");
    }
    AnalysisOptions options;
    if (values.wavelength) {
      options.wavelengthNm = decimalOption("--wavelength", *values.wavelength);
    }
    std::vector<Measurement> tests;
    std::vector<TestHeading> headings;
    readNamedTests("compare", values.tests, values.journal, values.source, tests, headings);
    const auto named = [&](std::size_t index) {
      const TestHeading& test = headings[index];
      return test.file.empty() ? "test " + std::to_string(test.number) : test.file;
    };
    std::array<Analysis, 2> analyses;
    for (std::size_t i = 0; i < 2; ++i) {
      try {
        analyses[i] = analyse(std::span(&tests[i], 1), options);
      } catch (const AnalysisError& error) {
        throw std::invalid_argument(named(i) + ": " + error.what());
      }
    }
    ComparedTests compared{analyses[0], analyses[1], {}};
    try {
      compared.comparison = compareAnalyses(compared.first, compared.second);
      addChangeIntervals(compared.comparison, bootstrapIntervals(compared.first, options),
                         bootstrapIntervals(compared.second, options));
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(named(0) + " and " + named(1) +
                                  " cannot be compared: " + error.what());
    }
    const std::span<const TestHeading, 2> both(headings.data(), 2);
    const ComparisonFigure figure =
        comparisonFigure(compared, comparisonReport(compared, both, options, false));
    writePages(values.pdf, values.png, values.svg,
               [&](DocumentKind kind) { return drawComparisonFigure(figure, kind); });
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
                  "two tests, each a journal's test number or a test file: the first, then the "
                  "second")
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--json", values->json, "the figures as one JSON object");
  command.add_option("--wavelength", values->wavelength, "lambda for RMS, P-V and Strehl (560)")
      ->type_name("NM");
  addSourceOption(command, values->source);
  command
      .add_option("--pdf", values->pdf,
                  "the report, both wavefronts and their difference on an A4 page")
      ->type_name("FILE");
  command.add_option("--png", values->png, "the same page as a PNG image")->type_name("FILE");
  command.add_option("--svg", values->svg, "the same page as SVG")->type_name("FILE");
  return [values] { return runCompare(*values); };
}

}  // namespace couteau
