/*
 * Writes one test of the journal as a test file in TOML or as CSV figures, to a file or to
 * standard output. The command settles its options first, picks the test by number or takes the
 * last one, then hands it to exportedToml or exportedCsv. Both of these start from the same
 * checked conversion, so a test that makes no valid measurement is refused in either format.
 */
#include "export.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "command_options.h"
#include "journal_file.h"
#include "language.h"
#include "measurement_toml.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The test as measured, checked as a test file is.
Measurement exported(const JournalTest& test) {
  Measurement measured = measurementOf(test);
  // The check returns the problem instead of throwing; here it becomes an exception that names the
  // test.
  if (const std::optional<MeasurementProblem> problem = measurementProblem(measured)) {
    throw std::invalid_argument(
        translated("test {number} makes no test file: {problem}",
                   {{"number", std::to_string(test.number)}, {"problem", problemText(*problem)}}));
  }
  return measured;
}

}  // namespace

// Works on its own copy of the measurement, so the journal's test is unchanged when outliers are
// dropped from it.
std::string exportedToml(const JournalTest& test, const AnalysisOptions& options) {
  if (options.median) {
    throw std::invalid_argument(
        translated("--median is for the figures of --csv: a test file keeps every reading"));
  }
  Measurement measured = exported(test);
  if (options.dropOutliers) {
    // The outliers must be found before any is dropped, and in the very measurement they are
    // dropped from.
    std::vector<Outlier> outliers = findOutliers(measured);
    dropOutliers(outliers, measured);
  }
  return measurementToml(measured);
}

// The median and outlier options are passed on to the analysis instead of being applied here. The
// conversion stands outside the try because its message already names the test, which an
// AnalysisError does not do by itself.
std::string exportedCsv(const JournalTest& test, const AnalysisOptions& options) {
  const Measurement measured = exported(test);
  try {
    return analysisCsv(analyse(std::span(&measured, 1), options), options);
  } catch (const AnalysisError& error) {
    throw std::invalid_argument(
        translated("test {number}: {error}",
                   {{"number", std::to_string(test.number)}, {"error", error.what()}}));
  }
}

std::function<int()> defineExport(CLI::App& command) {
  struct Values {
    std::optional<std::string> test;
    std::optional<std::string> journal;
    bool toml = false;
    bool csv = false;
    std::optional<std::string> output;
    AnalysisOptions options;
  };
  auto values = std::make_shared<Values>();
  command
      .add_option("TEST", values->test,
                  translated("a journal's test number (default: its last test)"))
      ->type_name("");
  addJournalOption(command, values->journal);
  command.add_flag("--toml", values->toml, translated("as a test file (the default)"));
  command.add_flag("--csv", values->csv,
                   translated("its zones' figures as CSV, one row per zone, as analyse --csv "
                              "gives them"));
  addReadingsOptions(command, values->options);
  command
      .add_option("--output", values->output,
                  translated("write it to FILE, not to standard output"))
      ->type_name("FILE");
  return [values] {
    try {
      // Beyond this check --toml is not consulted: without --csv the text is TOML.
      if (values->toml && values->csv) {
        throw std::invalid_argument(translated("--toml and --csv: give one of them"));
      }
      std::optional<int> number;
      if (values->test) {
        number = readWholeNumber(*values->test);
        // "12" is accepted; "0" reads as a number but is below 1, and "1.5" or "-3" does not read
        // as a whole number at all.
        if (!number || *number < 1) {
          throw std::invalid_argument(
              translated("'{value}' is not a test number", {{"value", *values->test}}));
        }
      }
      const std::optional<std::filesystem::path> path = journalPathOf(values->journal);
      if (!path) {
        throw std::invalid_argument(translated(
            "no journal to read: neither XDG_DATA_HOME nor HOME names an absolute folder"));
      }
      const JournalReader reader(*path);
      // Warnings go to standard error, so that the exported text stays alone on standard output.
      for (const std::string& warning : reader.warnings()) {
        std::cerr << "couteau export: " << warning << "\n";
      }
      // Asked for even when a number is given, so that an empty journal is reported as empty and
      // not as lacking that number.
      std::optional<JournalTest> test = reader.lastTest();
      if (!test) {
        throw std::invalid_argument(
            translated("the journal {file} holds no test", {{"file", path->string()}}));
      }
      if (number) {
        // Read through again, each test with the last reference typed for it, however late.
        test.reset();
        // The reading does not stop at a match, so if several tests carried the number the last
        // one read would be kept.
        reader.forEachTest([&](const JournalTest& read) {
          if (read.number == *number) {
            test = read;
          }
        });
        // The reset above is what lets an empty value mean "not found"; without it the last test
        // would be exported in place of the one asked for.
        if (!test) {
          throw reader.noTest(*number);
        }
      }
      // The whole text is made before the output is touched, so a test that cannot be exported
      // leaves an existing output file as it was.
      const std::string text =
          values->csv ? exportedCsv(*test, values->options) : exportedToml(*test, values->options);
      if (values->output) {
        writeWholeFile(*values->output, text);
      } else {
        std::cout << text;
      }
      return 0;
    } catch (const std::exception& error) {
      std::cerr << "couteau export: " << error.what() << "\n";
      return 2;
    }
  };
}

}  // namespace couteau
