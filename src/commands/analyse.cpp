/*
 * Defines the analyse command: it reads the named tests, analyses them together and gives the
 * result as a text report, JSON or CSV, with optional drawn pages. defineAnalyse binds the options
 * to an AnalyseValues that the returned function shares, and runAnalyse does the work once parsing
 * is over. Options are checked first, then come the tests, the analysis, the bootstrap intervals,
 * the pages and last the standard output. Exceptions on that path end in one message on standard
 * error and exit code 2.
 */
#include "analyse.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_report.h"
#include "command_options.h"
#include "language.h"
#include "named_tests.h"

namespace couteau {

namespace {

// Options that need a range check stay as text here until optionsOf converts them, so their errors
// are reported by runAnalyse like the others. An empty optional means that the option was not
// given.
struct AnalyseValues {
  std::vector<std::string> tests;
  std::optional<std::string> journal;
  bool json = false;
  bool csv = false;
  AnalysisOptions readings;  // --median and --drop-outliers
  bool asRead = false;
  std::optional<std::string> wavelength;
  std::optional<std::string> obstruction;
  std::optional<std::string> strehl;
  std::optional<std::string> source;
  PageFiles pages;
};

// Starts from a copy of the readings flags and overwrites just what was given, so the defaults of
// AnalysisOptions hold for the rest. Throws std::invalid_argument at the first bad value.
AnalysisOptions optionsOf(const AnalyseValues& values) {
  AnalysisOptions options = values.readings;
  if (values.wavelength) {
    options.wavelengthNm = wavelengthOption(*values.wavelength);
  }
  if (values.obstruction) {
    options.obstructionMm = decimalOption("--obstruction", *values.obstruction);
  }
  if (values.strehl) {
    options.strehlTarget = strehlOption(*values.strehl);
  }
  if (values.json && values.csv) {
    throw std::invalid_argument(translated("--json and --csv: give one of them"));
  }
  return options;
}

int runAnalyse(const AnalyseValues& values) {
  try {
    // Done before any test is read, so a bad option is told without touching the journal or a
    // file.
    const AnalysisOptions options = optionsOf(values);
    std::vector<Measurement> tests;
    std::vector<TestHeading> headings;
    readNamedTests("analyse", values.tests, values.journal, values.source, tests, headings,
                   values.asRead);
    // The headings must stay parallel to the tests: the index a mismatch carries is a position
    // among the tests and is used here to find the name.
    const auto named = [&](std::size_t index) { return testNamed(headings[index]); };
    Analysis analysis;
    try {
      analysis = analyse(tests, options);
    } catch (const TestMismatch& mismatch) {
      throw std::invalid_argument(translated(
          // TRANSLATORS: {test} and {first} are tests ("test 12" or a file), {difference} what
          // differs ("radius 1500 mm against 2000 mm").
          "{test} is not of the mirror and zones of {first}: {difference}",
          {{"test", named(mismatch.index)}, {"first", named(0)}, {"difference", mismatch.what()}}));
    } catch (const AnalysisError& error) {
      // With one test the error can be pinned on it by name; with several averaged it is passed on
      // unnamed.
      throw std::invalid_argument(tests.size() == 1 ? ofTest(named(0), error.what())
                                                    : error.what());
    }
    // Drawn pages carry the intervals in their figure and summary, so asking for a page with --csv
    // takes the longer path below.
    const bool drawn = values.pages.any();
    // The zones' figures for a spreadsheet have no interval to wait for.
    if (values.csv && !drawn) {
      std::cout << analysisCsv(analysis, options);
      return 0;
    }
    const BootstrapIntervals intervals = bootstrapIntervals(analysis, options);
    const std::vector<std::string> summary =
        analysisSummary(analysis, intervals, headings, options);
    const AnalysisFigure figure = analysisFigure(analysis, intervals, summary);
    // Pages come before the standard output, so if writing one throws, the command ends with 2 and
    // no figures have been printed.
    writePages(values.pages, [&](DocumentKind kind) { return drawAnalysisFigure(figure, kind); });
    if (values.json) {
      std::cout << analysisJson(analysis, intervals, headings, tests, options).dump(2) << "\n";
    } else if (values.csv) {
      // Reached when --csv is combined with a page; the rows are the same as on the short path
      // above, which draws nothing.
      std::cout << analysisCsv(analysis, options);
    } else {
      for (const std::string& line : analysisReport(analysis, intervals, headings, options)) {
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
  // The options keep references into this object, so it must live until parsing is done; the copy
  // of the pointer in the returned function sees to that.
  auto values = std::make_shared<AnalyseValues>();
  command
      .add_option("TEST", values->tests,
                  translated("a journal's test number or a test file (default: the journal's "
                             "last test); several are averaged"))
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--json", values->json, translated("the figures as one JSON object"));
  command.add_flag("--csv", values->csv, translated("the zones' figures as CSV, one row per zone"));
  // These flags are written straight into the AnalysisOptions that optionsOf copies later, as a
  // flag has no text to check.
  addReadingsOptions(command, values->readings);
  command.add_flag("--as-read", values->asRead,
                   translated("a journal's test as it was read, with the readings amend left out"));
  command
      .add_option("--wavelength", values->wavelength,
                  translated("lambda for RMS, P-V and Strehl, 200 to 2000 (560)"))
      ->type_name("NM");
  command
      .add_option(
          "--obstruction", values->obstruction,
          translated("the central obstruction's diameter: the figures over the annulus too"))
      ->type_name("MM");
  addStrehlOption(command, values->strehl);
  addSourceOption(command, values->source);
  addPageOptions(command, values->pages, translated("the report and its graphs on an A4 page"));
  return [values] { return runAnalyse(*values); };
}

}  // namespace couteau
