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
#include <vector>

#include "command_options.h"
#include "journal_file.h"
#include "named_tests.h"
#include "whole_file.h"

namespace couteau {

namespace {

// A figure with a fixed number of decimals; a value that rounds to zero shows no sign.
std::string fixed(double value, int decimals) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  std::string shown = text.data();
  if (shown.front() == '-' && shown.find_first_not_of("-0.") == std::string::npos) {
    shown.erase(0, 1);
  }
  return shown;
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

// The shortest decimal that reads back to the value, for scripts and spreadsheets.
std::string shortest(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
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

// How the report names a test: its number, or its file.
std::string nameOf(const TestHeading& test) {
  return test.file.empty() ? std::to_string(test.number) : test.file;
}

std::string heading(const Analysis& analysis, std::span<const TestHeading> tests) {
  std::string text;
  if (tests.size() == 1) {
    const TestHeading& test = tests.front();
    text = test.file.empty() ? "Test " + std::to_string(test.number) : "Fichier " + test.file;
    if (!test.dateTime.empty()) {
      text += " du " + dateTime(test.dateTime);
    }
  } else {
    text = "Moyenne des tests";
    for (std::size_t i = 0; i < tests.size(); ++i) {
      text += (i == 0 ? " " : i + 1 == tests.size() ? " et " : ", ") + nameOf(tests[i]);
    }
  }
  const Measurement& test = analysis.test;
  return text + " -- miroir D " + millimetres(test.diameterMm) + " mm, R " +
         millimetres(test.radiusMm) + " mm, f/" + fixed(test.radiusMm / (2 * test.diameterMm), 2) +
         ", " + std::to_string(test.zoneCount()) + " zones";
}

// What the test is, where it is not the shape of the screens' tests.
std::string shapeLine(const Analysis& analysis, const AnalysisOptions& options) {
  const Measurement& test = analysis.test;
  std::vector<std::string> parts;
  if (test.zoneForm == ZoneForm::Radii) {
    parts.emplace_back("zones par leurs rayons");
  } else if (test.zoneForm == ZoneForm::Slits) {
    parts.emplace_back("zones en fentes");
  } else if (test.zonesMm.front() != 0) {
    parts.push_back("zones à partir de " + millimetres(test.zonesMm.front()) + " mm");
  }
  // Averaged tests' readings are counted in their table.
  if (analysis.testCount == 1 && test.readingsMm.size() != 2) {
    parts.push_back(std::to_string(test.readingsMm.size()) +
                    (test.readingsMm.size() == 1 ? " série" : " séries"));
  }
  if (test.source == Source::Moving) {
    parts.emplace_back("source mobile");
  }
  if (test.gauge == Gauge::Inward) {
    parts.emplace_back("jauge inversée (décroît en s'éloignant du miroir)");
  }
  if (test.unit == LengthUnit::Inch) {
    parts.emplace_back("en pouces, comptés ici en mm");
  }
  if (test.targetConic == 0) {
    parts.emplace_back("sphère visée");
  } else if (test.targetConic != -1) {
    parts.push_back("conique visée " + shortest(test.targetConic));
  }
  if (options.median) {
    parts.emplace_back("médiane des séries");
  }
  std::string line;
  for (const std::string& part : parts) {
    line += (line.empty() ? "Lectures : " : ", ") + part;
  }
  return line;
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

std::string correctionLine(const Analysis& analysis) {
  const ConicFit& conic = analysis.conic;
  if (!conic.given) {
    return "Correction : non donnée (moins de trois lectures)";
  }
  const std::string constant = fixed(conic.conic, 3) + " ± " + fixed(conic.standardError, 3);
  if (!analysis.correctionPercent) {
    return "Constante de conique " + constant;
  }
  return "Correction " + fixed(*analysis.correctionPercent, 1) + " % (constante de conique " +
         constant + ")";
}

void addZoneReadings(std::vector<std::string>& lines,
                     const Analysis& analysis,
                     const AnalysisOptions& options) {
  std::size_t fewest = analysis.zones.front().readings;
  std::size_t most = fewest;
  for (const ZoneFigures& zone : analysis.zones) {
    fewest = std::min(fewest, zone.readings);
    most = std::max(most, zone.readings);
  }
  const std::string perZone =
      (fewest == most ? std::to_string(most)
                      : std::to_string(fewest) + " à " + std::to_string(most)) +
      " par zone :";
  lines.push_back(analysis.testCount > 1
                      ? "Lectures de " + std::to_string(analysis.testCount) + " tests, " + perZone
                      : "Lectures, " + perZone);
  lines.push_back(options.median
                      ? "  Zone   Hm (mm)   médiane (mm)   écart type   erreur de la moyenne"
                      : "  Zone   Hm (mm)   moyenne (mm)   écart type   erreur de la moyenne");
  for (int i = 1; const ZoneFigures& zone : analysis.zones) {
    std::array<char, 128> line{};
    if (zone.readings > 1) {
      std::snprintf(line.data(), line.size(), "  %4d %9.2f %14.4f %12.4f %22.4f", i, zone.radiusMm,
                    options.median ? zone.medianMm : zone.meanMm, zone.standardDeviationMm,
                    zone.standardErrorMm);
    } else {
      std::snprintf(line.data(), line.size(), "  %4d %9.2f %14.4f %12s %22s", i, zone.radiusMm,
                    zone.meanMm, "-", "-");
    }
    lines.push_back(line.data());
    ++i;
  }
}

nlohmann::json wavefrontJson(const WavefrontFigures& figures, double wavelengthNm) {
  return {{"innerRadiusMm", figures.innerRadiusMm},
          {"outerRadiusMm", figures.outerRadiusMm},
          {"pistonNm", figures.pistonNm},
          {"focusShiftMm", figures.focusShift},
          {"peakToValleyNm", figures.peakToValleyNm},
          {"peakToValleyLambdaRatio", wavelengthNm / figures.peakToValleyNm},
          {"rmsNm", figures.rmsNm},
          {"rmsLambdaRatio", wavelengthNm / figures.rmsNm},
          {"strehl", figures.strehl}};
}

nlohmann::json precisionJson(const Precision& precision) {
  return {{"bestParabola", precision.bestParabola},
          {"lambdaRatio", shortestDecimal(precision.lambdaRatio)},
          {"largestDeviationNm", shortestDecimal(precision.largestDeviationNm)}};
}

// A figure that is not a number (a single reading's deviation) as null.
nlohmann::json numberJson(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json readingsJson(const std::vector<double>& series) {
  nlohmann::json values = nlohmann::json::array();
  for (const double value : series) {
    values.push_back(numberJson(value));
  }
  return values;
}

}  // namespace

std::vector<std::string> analysisReport(const Analysis& analysis,
                                        std::span<const TestHeading> tests,
                                        const AnalysisOptions& options) {
  std::vector<std::string> lines{heading(analysis, tests)};
  if (const std::string shape = shapeLine(analysis, options); !shape.empty()) {
    lines.push_back(shape);
  }
  if (analysis.bulletin) {
    const Precision& bulletin = analysis.bulletin->precision;
    lines.push_back("Quatre paraboles (bulletin) : P" + std::to_string(bulletin.bestParabola) +
                    ", " + precisionText(bulletin.lambdaRatio) + ", écart " +
                    fixed(bulletin.largestDeviationNm, 2) + " nm");
  }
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
                    millimetres(analysis.obstructionMm) + " mm) :");
    addWavefront(lines, *analysis.annulus, options.wavelengthNm);
  }
  lines.push_back(correctionLine(analysis));
  if (analysis.bulletin && analysis.bulletin->series) {
    const SeriesAlone& series = *analysis.bulletin->series;
    lines.push_back("Séries seules : série 1 " + precisionText(series.series[0].lambdaRatio) +
                    ", série 2 " + precisionText(series.series[1].lambdaRatio));
    lines.push_back("  plus grand écart entre séries " + fixed(series.largestDifferenceMm, 2) +
                    " mm (zone " + std::to_string(series.largestDifferenceZone) + ")");
  } else {
    addZoneReadings(lines, analysis, options);
  }
  return lines;
}

nlohmann::json analysisJson(const Analysis& analysis,
                            std::span<const TestHeading> tests,
                            std::span<const Measurement> inputs,
                            const AnalysisOptions& options) {
  const Measurement& test = analysis.test;
  const int n = test.zoneCount();
  nlohmann::json json;
  nlohmann::json& tested = json["tests"] = nlohmann::json::array();
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const Measurement& input = inputs[t];
    const auto textOrNull = [](const std::string& text) {
      return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    };
    nlohmann::json entry{
        {"number", tests[t].file.empty() ? nlohmann::json(tests[t].number) : nullptr},
        {"file", textOrNull(tests[t].file)},
        {"dateTime", textOrNull(tests[t].dateTime)},
        {"readingsMm", nlohmann::json::array()}};
    for (const std::vector<double>& series : input.readingsMm) {
      entry["readingsMm"].push_back(readingsJson(series));
    }
    // A journal's test keeps its two series under their own names too.
    if (tests[t].file.empty() && input.readingsMm.size() == 2) {
      entry["readings1Mm"] = readingsJson(input.readingsMm[0]);
      entry["readings2Mm"] = readingsJson(input.readingsMm[1]);
    }
    tested.push_back(std::move(entry));
  }
  constexpr std::array<const char*, 3> forms{"edges", "radii", "slits"};
  std::vector<double> outerEdges;
  std::vector<double> radii;
  for (int i = 0; i < n; ++i) {
    outerEdges.push_back(test.zoneOuterMm(i));
    radii.push_back(test.zoneRadiusMm(i));
  }
  json["mirror"] = {{"diameterMm", test.diameterMm},
                    {"radiusMm", test.radiusMm},
                    {"focalRatio", test.radiusMm / (2 * test.diameterMm)},
                    {"zoneCount", n},
                    {"zoneForm", forms[static_cast<std::size_t>(test.zoneForm)]},
                    {"zonesMm", test.zonesMm},
                    {"zoneEdgesMm", outerEdges},
                    {"meanRadiiMm", radii},
                    {"units", test.unit == LengthUnit::Inch ? "in" : "mm"},
                    {"source", sourceName(test.source)},
                    {"gauge", test.gauge == Gauge::Inward ? "inward" : "outward"},
                    {"targetConic", test.targetConic}};
  json["options"] = {{"wavelengthNm", options.wavelengthNm},
                     {"obstructionMm", analysis.obstructionMm},
                     {"source", sourceName(test.source)},
                     {"median", options.median}};
  json["bulletin"] =
      analysis.bulletin ? precisionJson(analysis.bulletin->precision) : nlohmann::json(nullptr);
  json["wavefront"] = wavefrontJson(analysis.disc, options.wavelengthNm);
  json["annulus"] = analysis.annulus ? wavefrontJson(*analysis.annulus, options.wavelengthNm)
                                     : nlohmann::json(nullptr);
  const ConicFit& conic = analysis.conic;
  // Without a fit the figures are null, the keys stay.
  const auto given = [&](double value) {
    return conic.given ? nlohmann::json(value) : nlohmann::json(nullptr);
  };
  json["correction"] = {
      {"given", conic.given},
      {"readings", conic.readings},
      {"percent", analysis.correctionPercent ? nlohmann::json(*analysis.correctionPercent)
                                             : nlohmann::json(nullptr)},
      {"conicConstant", given(conic.conic)},
      {"standardError", given(conic.standardError)},
      {"targetConic", test.targetConic}};
  json["seriesAlone"] = nullptr;
  if (analysis.bulletin && analysis.bulletin->series) {
    const SeriesAlone& series = *analysis.bulletin->series;
    json["seriesAlone"] = {{"series1", precisionJson(series.series[0])},
                           {"series2", precisionJson(series.series[1])},
                           {"largestDifferenceMm", series.largestDifferenceMm},
                           {"largestDifferenceZone", series.largestDifferenceZone}};
  }
  nlohmann::json& zones = json["zones"] = nlohmann::json::array();
  for (const ZoneFigures& zone : analysis.zones) {
    zones.push_back({{"radiusMm", zone.radiusMm},
                     {"readings", zone.readings},
                     {"meanMm", zone.meanMm},
                     {"medianMm", zone.medianMm},
                     {"standardDeviationMm", numberJson(zone.standardDeviationMm)},
                     {"standardErrorMm", numberJson(zone.standardErrorMm)},
                     {"expectedMm", zone.expectedMm},
                     {"transverseAberrationUm", zone.transverseUm},
                     {"heightNm", zone.heightNm}});
  }
  return json;
}

std::string analysisCsv(const Analysis& analysis, const AnalysisOptions& options) {
  const std::vector<std::vector<double>>& series = analysis.test.readingsMm;
  std::string csv = "radius_mm";
  for (std::size_t s = 1; s <= series.size(); ++s) {
    csv += ",reading_" + std::to_string(s) + "_mm";
  }
  csv += options.median ? ",median_mm" : ",mean_mm";
  csv += ",transverse_aberration_um,height_nm\n";
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    const ZoneFigures& zone = analysis.zones[z];
    csv += shortest(zone.radiusMm);
    for (const std::vector<double>& readings : series) {
      csv += ',';
      if (!std::isnan(readings[z])) {
        csv += shortest(readings[z]);
      }
    }
    for (const double value :
         {options.median ? zone.medianMm : zone.meanMm, zone.transverseUm, zone.heightNm}) {
      csv += ',';
      csv += shortest(value);
    }
    csv += '\n';
  }
  return csv;
}

AnalysisFigure analysisFigure(const Analysis& analysis,
                              std::vector<std::string> report,
                              const AnalysisOptions& options) {
  const Measurement& test = analysis.test;
  AnalysisFigure figure;
  figure.title = report.front();
  figure.report.assign(report.begin() + 1, report.end());
  // The residual's pieces are quadratic: a few points each draw them smoothly.
  constexpr int kSteps = 8;
  for (const ProfilePiece& piece : analysis.residual) {
    for (int k = figure.profile.empty() ? 0 : 1; k <= kSteps; ++k) {
      const double r = piece.r0Mm + (piece.r1Mm - piece.r0Mm) * k / kSteps;
      figure.profile.push_back({r, piece.heightAt(r)});
    }
  }
  for (const ZoneFigures& zone : analysis.zones) {
    figure.points.push_back({zone.radiusMm, zone.heightNm});
  }
  if (analysis.bulletin && analysis.bulletin->precision.bestParabola != 0) {
    const MirrorTest& reduced = analysis.bulletin->reduced;
    const int best = analysis.bulletin->precision.bestParabola;
    for (int i = 0; i <= test.zoneCount(); ++i) {
      const double r = reduced.zoneTable.hx[i];
      figure.bulletin.push_back({r, reduced.profileHeight[i] - (reduced.parabolaB[best] +
                                                                reduced.parabolaA[best] * r * r)});
    }
  }
  figure.obstructionRadiusMm = analysis.annulus ? analysis.annulus->innerRadiusMm : 0;
  // The readings' spread is shown where the report lists it: not beside the series alone.
  const bool spread = !(analysis.bulletin && analysis.bulletin->series);
  const double doubling = test.source == Source::Moving ? 2 : 1;
  const int step = (test.zoneCount() + 11) / 12;
  for (int i = 0; i < test.zoneCount(); ++i) {
    const ZoneFigures& zone = analysis.zones[static_cast<std::size_t>(i)];
    const double deviation =
        spread && std::isfinite(zone.standardDeviationMm) ? zone.standardDeviationMm : 0;
    figure.zones.push_back({test.zoneOuterMm(i), zone.radiusMm, zone.transverseUm,
                            1000 * doubling * deviation * zone.radiusMm / (2 * test.radiusMm),
                            (i + 1) % step == 0 || i + 1 == test.zoneCount()});
  }
  figure.diffractionRadiusUm =
      1.22 * options.wavelengthNm / 1000 * test.radiusMm / (2 * test.diameterMm);
  return figure;
}

namespace {

struct AnalyseValues {
  std::vector<std::string> tests;
  std::optional<std::string> journal;
  bool json = false;
  bool csv = false;
  bool median = false;
  std::optional<std::string> wavelength;
  std::optional<std::string> obstruction;
  std::optional<std::string> source;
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
  options.median = values.median;
  if (values.json && values.csv) {
    throw std::invalid_argument("--json and --csv: give one of them");
  }
  return options;
}

int runAnalyse(const AnalyseValues& values) {
  try {
    const AnalysisOptions options = optionsOf(values);
    std::vector<Measurement> tests;
    std::vector<TestHeading> headings;
    readNamedTests("analyse", values.tests, values.journal, values.source, tests, headings);
    const auto named = [&](std::size_t index) {
      const TestHeading& test = headings[index];
      return test.file.empty() ? "test " + std::to_string(test.number) : test.file;
    };
    Analysis analysis;
    try {
      analysis = analyse(tests, options);
    } catch (const TestMismatch& mismatch) {
      throw std::invalid_argument(named(mismatch.index) + " is not of the mirror and zones of " +
                                  named(0) + ": " + mismatch.what());
    } catch (const AnalysisError& error) {
      throw std::invalid_argument((tests.size() == 1 ? named(0) + ": " : std::string()) +
                                  error.what());
    }
    const std::vector<std::string> report = analysisReport(analysis, headings, options);
    // Every document is drawn before any is written, so that a failure leaves none behind.
    const AnalysisFigure figure = analysisFigure(analysis, report, options);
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
      std::cout << analysisJson(analysis, headings, tests, options).dump(2) << "\n";
    } else if (values.csv) {
      std::cout << analysisCsv(analysis, options);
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
      .add_option("TEST", values->tests,
                  "a journal's test number or a test file (default: the journal's last test); "
                  "several are averaged")
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--json", values->json, "the figures as one JSON object");
  command.add_flag("--csv", values->csv, "the zones' figures as CSV, one row per zone");
  command.add_flag("--median", values->median,
                   "each zone's reading the median of its series, not their mean");
  command.add_option("--wavelength", values->wavelength, "lambda for RMS, P-V and Strehl (560)")
      ->type_name("NM");
  command
      .add_option("--obstruction", values->obstruction,
                  "the central obstruction's diameter: the figures over the annulus too")
      ->type_name("MM");
  command
      .add_option("--source", values->source,
                  "fixed (default) or moving: the source of the journal's tests")
      ->type_name("KIND");
  command.add_option("--pdf", values->pdf, "the report and its graphs on an A4 page")
      ->type_name("FILE");
  command.add_option("--png", values->png, "the same page as a PNG image")->type_name("FILE");
  command.add_option("--svg", values->svg, "the same page as SVG")->type_name("FILE");
  return [values] { return runAnalyse(*values); };
}

}  // namespace couteau
