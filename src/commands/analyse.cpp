#include "analyse.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "command_options.h"
#include "journal_file.h"
#include "last_zone.h"
#include "whole_file.h"

namespace couteau {

namespace {

std::string fixed(double value, int decimals) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

// A figure in nm as a fraction or a multiple of the wavelength.
std::string ofWavelength(double valueNm, double wavelengthNm) {
  if (valueNm == 0) {
    return "Lambda/∞";
  }
  const double ratio = wavelengthNm / valueNm;
  return ratio > 1 ? "Lambda/" + fixed(ratio, 1) : fixed(1 / ratio, 1) + " x Lambda";
}

// The precision as the summary words it.
std::string precisionText(float lambdaRatio) {
  if (std::isinf(lambdaRatio)) {
    return "Lambda/∞";
  }
  if (lambdaRatio > 1) {
    return "Lambda/" + fixed(lambdaRatio, 1);
  }
  if (lambdaRatio > 0) {
    return fixed(1 / double{lambdaRatio}, 1) + " x Lambda";
  }
  return "-----";
}

// A stored float as the decimal that reads back to it, so that 10.15 shows as 10.15.
double decimalOf(float value) {
  if (!std::isfinite(value)) {
    return value;
  }
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::strtod(std::string(text.data(), end).c_str(), nullptr);
}

std::vector<double> decimalsOf(const ZoneColumn& column, int n) {
  std::vector<double> values;
  for (int i = 1; i <= n; ++i) {
    values.push_back(decimalOf(column[i]));
  }
  return values;
}

std::string millimetres(double value) {
  std::string text = fixed(value, 2);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

std::string dateTime(const std::string& iso) {
  std::string shown = iso.substr(0, 16);
  if (shown.size() > 10 && shown[10] == 'T') {
    shown[10] = ' ';
  }
  return shown;
}

std::string heading(const Analysis& analysis, std::span<const TestHeading> tests) {
  std::string text;
  if (tests.size() == 1) {
    text =
        "Test " + std::to_string(tests.front().number) + " du " + dateTime(tests.front().dateTime);
  } else {
    text = "Moyenne des tests";
    for (std::size_t i = 0; i < tests.size(); ++i) {
      text += (i == 0                  ? " "
               : i + 1 == tests.size() ? " et "
                                       : ", ") +
              std::to_string(tests[i].number);
    }
  }
  const MirrorTest& test = analysis.reduced;
  return text + " -- miroir D " + millimetres(test.diameter) + " mm, R " +
         millimetres(test.radius) + " mm, f/" + fixed(test.focalRatio, 2) + ", " +
         std::to_string(lastZone(test)) + " zones";
}

void addWavefront(std::vector<std::string>& lines,
                  const WavefrontFigures& figures,
                  double wavelengthNm) {
  lines.push_back("  crête à crête  " + fixed(figures.peakToValleyNm, 2) + " nm   " +
                  ofWavelength(figures.peakToValleyNm, wavelengthNm));
  lines.push_back("  RMS            " + fixed(figures.rmsNm, 2) + " nm   " +
                  ofWavelength(figures.rmsNm, wavelengthNm));
  lines.push_back("  Strehl         " + fixed(figures.strehl, 4));
}

nlohmann::json wavefrontJson(const WavefrontFigures& figures, double wavelengthNm) {
  return {{"innerRadiusMm", figures.innerRadiusMm},
          {"outerRadiusMm", figures.outerRadiusMm},
          {"focusNm", figures.focusNm},
          {"focusNmPerMm2", figures.focusNmPerMm2},
          {"peakToValleyNm", figures.peakToValleyNm},
          {"peakToValleyLambdaRatio", wavelengthNm / figures.peakToValleyNm},
          {"rmsNm", figures.rmsNm},
          {"rmsLambdaRatio", wavelengthNm / figures.rmsNm},
          {"strehl", figures.strehl}};
}

nlohmann::json precisionJson(const Precision& precision) {
  return {{"bestParabola", precision.bestParabola},
          {"lambdaRatio", decimalOf(precision.lambdaRatio)},
          {"largestDeviationNm", decimalOf(precision.largestDeviationNm)}};
}

}  // namespace

std::vector<std::string> analysisReport(const Analysis& analysis,
                                        std::span<const TestHeading> tests,
                                        const AnalysisOptions& options) {
  std::vector<std::string> lines{heading(analysis, tests)};
  if (options.source == Source::Moving) {
    lines.push_back("Source mobile : chaque lecture est comptée double (source fixe, Hm^2/R)");
  }
  const Precision& bulletin = analysis.bulletin;
  lines.push_back("Quatre paraboles (bulletin) : P" + std::to_string(bulletin.bestParabola) + ", " +
                  precisionText(bulletin.lambdaRatio) + ", écart " +
                  fixed(bulletin.largestDeviationNm, 2) + " nm");
  if (options.wavelengthNm != 560) {
    lines.push_back("Lambda = " + millimetres(options.wavelengthNm) +
                    " nm (le bulletin compte en 560 nm)");
  }
  lines.push_back(analysis.annulus ? "Front d'onde à la meilleure mise au point, disque entier :"
                                   : "Front d'onde à la meilleure mise au point :");
  addWavefront(lines, analysis.disc, options.wavelengthNm);
  if (analysis.annulus) {
    lines.push_back("Sur la couronne de " + millimetres(analysis.annulus->innerRadiusMm) + " à " +
                    millimetres(analysis.annulus->outerRadiusMm) + " mm (obstruction de " +
                    millimetres(options.obstructionMm) + " mm) :");
    addWavefront(lines, *analysis.annulus, options.wavelengthNm);
  }
  const Correction& correction = analysis.correction;
  if (correction.given) {
    lines.push_back("Correction " + fixed(100 * correction.slope, 1) + " % (constante de conique " +
                    fixed(correction.conicConstant(), 3) + " ± " +
                    fixed(correction.standardError, 3) + ")");
  } else {
    lines.push_back("Correction : non donnée (moins de trois lectures, ou toutes au même Hm^2/R)");
  }
  if (analysis.series) {
    const SeriesAlone& series = *analysis.series;
    lines.push_back("Séries seules : série 1 " + precisionText(series.series[0].lambdaRatio) +
                    ", série 2 " + precisionText(series.series[1].lambdaRatio));
    lines.push_back("  plus grand écart entre séries " + fixed(series.largestDifferenceMm, 2) +
                    " mm (zone " + std::to_string(series.largestDifferenceZone) + ")");
  }
  if (!analysis.zones.empty()) {
    lines.push_back("Lectures de " + std::to_string(analysis.testCount) + " tests, " +
                    std::to_string(2 * analysis.testCount) + " par zone :");
    lines.push_back("  Zone   Hm (mm)   moyenne (mm)   écart type   erreur de la moyenne");
    for (int i = 1; const ZoneStatistics& zone : analysis.zones) {
      std::array<char, 128> line{};
      std::snprintf(line.data(), line.size(), "  %4d %9.2f %14.4f %12.4f %22.4f", i,
                    double{analysis.reduced.zoneTable.hm[i]}, zone.meanMm, zone.standardDeviationMm,
                    zone.standardErrorMm);
      lines.push_back(line.data());
      ++i;
    }
  }
  return lines;
}

nlohmann::json analysisJson(const Analysis& analysis,
                            std::span<const TestHeading> tests,
                            std::span<const MirrorTest> inputs,
                            const AnalysisOptions& options) {
  const MirrorTest& reduced = analysis.reduced;
  const int n = lastZone(reduced);
  nlohmann::json json;
  nlohmann::json& tested = json["tests"] = nlohmann::json::array();
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const ZoneTable& zones = inputs[t].zoneTable;
    tested.push_back({{"number", tests[t].number},
                      {"dateTime", tests[t].dateTime},
                      {"readings1Mm", decimalsOf(zones.md1, n)},
                      {"readings2Mm", decimalsOf(zones.md2, n)}});
  }
  json["mirror"] = {{"diameterMm", decimalOf(reduced.diameter)},
                    {"radiusMm", decimalOf(reduced.radius)},
                    {"focalRatio", decimalOf(reduced.focalRatio)},
                    {"zoneCount", n},
                    {"zoneEdgesMm", decimalsOf(reduced.zoneTable.hx, n)},
                    {"meanRadiiMm", decimalsOf(reduced.zoneTable.hm, n)}};
  json["options"] = {{"wavelengthNm", options.wavelengthNm},
                     {"obstructionMm", options.obstructionMm},
                     {"source", options.source == Source::Moving ? "moving" : "fixed"}};
  json["bulletin"] = precisionJson(analysis.bulletin);
  json["wavefront"] = wavefrontJson(analysis.disc, options.wavelengthNm);
  json["annulus"] = analysis.annulus ? wavefrontJson(*analysis.annulus, options.wavelengthNm)
                                     : nlohmann::json(nullptr);
  const Correction& correction = analysis.correction;
  // Without a line through the readings the figures are null, the keys stay.
  const auto given = [&](double value) {
    return correction.given ? nlohmann::json(value) : nlohmann::json(nullptr);
  };
  json["correction"] = {{"given", correction.given},
                        {"readings", correction.readings},
                        {"percent", given(100 * correction.slope)},
                        {"conicConstant", given(correction.conicConstant())},
                        {"standardError", given(correction.standardError)}};
  json["seriesAlone"] = nullptr;
  if (analysis.series) {
    json["seriesAlone"] = {{"series1", precisionJson(analysis.series->series[0])},
                           {"series2", precisionJson(analysis.series->series[1])},
                           {"largestDifferenceMm", analysis.series->largestDifferenceMm},
                           {"largestDifferenceZone", analysis.series->largestDifferenceZone}};
  }
  nlohmann::json& zones = json["zones"] = nlohmann::json::array();
  for (const ZoneStatistics& zone : analysis.zones) {
    zones.push_back({{"meanMm", zone.meanMm},
                     {"standardDeviationMm", zone.standardDeviationMm},
                     {"standardErrorMm", zone.standardErrorMm}});
  }
  return json;
}

AnalysisFigure analysisFigure(const Analysis& analysis, std::vector<std::string> report) {
  const MirrorTest& reduced = analysis.reduced;
  const ZoneTable& table = reduced.zoneTable;
  AnalysisFigure figure;
  figure.title = report.front();
  figure.report.assign(report.begin() + 1, report.end());
  for (const ProfilePoint& point : measuredProfile(reduced)) {
    figure.profile.push_back({point.radiusMm, point.heightNm});
  }
  figure.focusNm = analysis.disc.focusNm;
  figure.focusNmPerMm2 = analysis.disc.focusNmPerMm2;
  if (analysis.bulletin.bestParabola >= 1 && analysis.bulletin.bestParabola <= 4) {
    figure.referenceNm = reduced.parabolaB[analysis.bulletin.bestParabola];
    figure.referenceNmPerMm2 = reduced.parabolaA[analysis.bulletin.bestParabola];
  }
  figure.obstructionRadiusMm = analysis.annulus ? analysis.annulus->innerRadiusMm : 0;
  for (int i = 1; i <= lastZone(reduced); ++i) {
    // lbf is the mean reading's excess times Hm/4f, in µm: a reading's spread maps alike.
    const double spread =
        analysis.zones.empty()
            ? 0
            : analysis.zones[static_cast<std::size_t>(i - 1)].standardDeviationMm * table.hm4f[i] *
                  1000;
    figure.zones.push_back({table.hx[i], table.hm[i], table.lbf[i], spread});
  }
  figure.diffractionRadiusUm = reduced.airyRadius;
  return figure;
}

namespace {

struct AnalyseValues {
  std::vector<std::string> numbers;
  std::optional<std::string> journal;
  bool json = false;
  std::optional<std::string> wavelength;
  std::optional<std::string> obstruction;
  std::string source = "fixed";
  std::optional<std::string> pdf;
  std::optional<std::string> png;
  std::optional<std::string> svg;
};

AnalysisOptions optionsOf(const AnalyseValues& values) {
  AnalysisOptions options;
  if (values.wavelength) {
    options.wavelengthNm = decimalOption("--wavelength", *values.wavelength);
  }
  if (values.obstruction) {
    options.obstructionMm = decimalOption("--obstruction", *values.obstruction);
  }
  if (values.source == "moving") {
    options.source = Source::Moving;
  } else if (values.source != "fixed") {
    throw std::invalid_argument("--source " + values.source + ": fixed or moving");
  }
  return options;
}

std::filesystem::path journalOf(const AnalyseValues& values) {
  const std::optional<std::filesystem::path> path = journalPathOf(values.journal);
  if (!path) {
    throw std::invalid_argument(
        "no journal to read: neither XDG_DATA_HOME nor HOME names an absolute folder");
  }
  return *path;
}

int runAnalyse(const AnalyseValues& values) {
  try {
    const AnalysisOptions options = optionsOf(values);
    std::vector<int> numbers;
    for (const std::string& text : values.numbers) {
      const int number = testNumberOf(text);
      // Averaged with itself, a test would weigh twice and narrow the spread it is judged by.
      if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
        throw std::invalid_argument("test " + std::to_string(number) +
                                    " is named twice: each test is averaged once");
      }
      numbers.push_back(number);
    }
    const std::filesystem::path path = journalOf(values);
    // Only the tests asked for are kept as the journal is read.
    std::map<int, std::optional<JournalTest>> wanted;
    for (const int number : numbers) {
      wanted[number];
    }
    const JournalReader journal(path, [&](const JournalTest& test) {
      if (const auto found = wanted.find(test.number); found != wanted.end()) {
        found->second = test;
      }
    });
    for (const std::string& warning : journal.warnings()) {
      std::cerr << "couteau analyse: " << warning << "\n";
    }
    std::vector<const JournalTest*> chosen;
    if (numbers.empty()) {
      if (!journal.lastTest()) {
        throw std::invalid_argument("the journal " + path.string() + " holds no test");
      }
      chosen.push_back(&*journal.lastTest());
    }
    for (const int number : numbers) {
      const std::optional<JournalTest>& test = wanted[number];
      if (!test) {
        throw journal.noTest(number);
      }
      chosen.push_back(&*test);
    }
    std::vector<MirrorTest> records;
    std::vector<TestHeading> headings;
    for (const JournalTest* test : chosen) {
      records.push_back(test->record);
      headings.push_back({test->number, test->date});
    }
    Analysis analysis;
    try {
      analysis = analyse(records, options);
    } catch (const TestMismatch& mismatch) {
      throw std::invalid_argument("test " + std::to_string(headings[mismatch.index].number) +
                                  " is not of the mirror and zones of test " +
                                  std::to_string(headings.front().number) + ": " + mismatch.what());
    } catch (const AnalysisError& error) {
      throw std::invalid_argument((records.size() == 1
                                       ? "test " + std::to_string(headings.front().number) + ": "
                                       : std::string()) +
                                  error.what());
    }
    const std::vector<std::string> report = analysisReport(analysis, headings, options);
    // Every document is drawn before any is written, so that a failure leaves none behind.
    const AnalysisFigure figure = analysisFigure(analysis, report);
    std::vector<std::pair<std::string, std::string>> documents;
    const std::pair<const std::optional<std::string>&, DocumentKind> kinds[] = {
        {values.pdf, DocumentKind::Pdf},
        {values.png, DocumentKind::Png},
        {values.svg, DocumentKind::Svg}};
    for (const auto& [file, kind] : kinds) {
      if (file) {
        documents.emplace_back(*file, drawAnalysisFigure(figure, kind));
      }
    }
    for (const auto& [file, bytes] : documents) {
      writeWholeFile(file, bytes);
    }
    if (values.json) {
      std::cout << analysisJson(analysis, headings, records, options).dump(2) << "\n";
    } else {
      for (const std::string& line : report) {
        std::cout << line << "\n";
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "couteau analyse: " << error.what() << "\n";
    return 2;
  }
}

}  // namespace

std::function<int()> defineAnalyse(CLI::App& command) {
  auto values = std::make_shared<AnalyseValues>();
  command
      .add_option("N", values->numbers,
                  "the journal's tests (default: the last); several are averaged")
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--json", values->json, "the figures as one JSON object");
  command.add_option("--wavelength", values->wavelength, "lambda for RMS, P-V and Strehl (560)")
      ->type_name("NM");
  command
      .add_option("--obstruction", values->obstruction,
                  "the central obstruction's diameter: the figures over the annulus too")
      ->type_name("MM");
  command
      .add_option("--source", values->source,
                  "fixed (default) or moving: a source that moves with the knife")
      ->type_name("KIND");
  command.add_option("--pdf", values->pdf, "the report and its graphs on an A4 page")
      ->type_name("FILE");
  command.add_option("--png", values->png, "the same page as a PNG image")->type_name("FILE");
  command.add_option("--svg", values->svg, "the same page as SVG")->type_name("FILE");
  return [values] { return runAnalyse(*values); };
}

}  // namespace couteau
