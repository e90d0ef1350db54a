/*
 * Sets two tests side by side: each is read by name, analysed alone under the same options, and
 * the two analyses are then compared. The result goes to the pages asked for, then to standard
 * output as a report or as JSON. The tests, headings, analyses and intervals all share one index,
 * 0 for the first test named and 1 for the second. Every failure becomes an exception caught at
 * the end of runCompare, which prints it to standard error and returns 2.
 */
#include "compare.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_options.h"
#include "comparison_report.h"
#include "language.h"
#include "named_tests.h"
#include "whole_file.h"

namespace couteau {

namespace {

// The option values stay as typed text until runCompare converts them, so a bad one is reported
// through the same catch as any other failure.
struct CompareValues {
  std::vector<std::string> tests;
  std::optional<std::string> journal;
  std::optional<std::string> source;
  std::optional<std::string> wavelength;
  std::optional<std::string> strehl;
  AnalysisOptions readings;  // --median and --drop-outliers
  bool json = false;
  PageFiles pages;
};

// A test named twice, told as compare tells it.
std::string comparedTwiceText(const TestNamedTwice& twice) {
  // Two names that differ can still be one file, as "a.toml" and "./a.toml" are; only then does
  // the message need both names. Test 12 given twice, or one file name typed twice, takes the
  // shorter text below.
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
    // Checked before any reading: an empty list would make readNamedTests take the journal's last
    // test, and the code below indexes exactly two tests.
    if (values.tests.size() != 2) {
      throw std::invalid_argument(
          translated("two tests to compare, the first then the second: {count} given",
                     {{"count", std::to_string(values.tests.size())}}));
    }
    AnalysisOptions options = values.readings;
    if (values.wavelength) {
      options.wavelengthNm = wavelengthOption(*values.wavelength);
    }
    if (values.strehl) {
      options.strehlTarget = strehlOption(*values.strehl);
    }
    std::vector<Measurement> tests;
    std::vector<TestHeading> headings;
    try {
      readNamedTests("compare", values.tests, values.journal, values.source, tests, headings);
    } catch (const TestNamedTwice& twice) {
      // TestNamedTwice carries a text about averaging, which the outer catch would print as it
      // stands; its fields are used to tell it anew.
      throw std::invalid_argument(comparedTwiceText(twice));
    }
    const auto named = [&](std::size_t index) { return testNamed(headings[index]); };
    // A span of fixed extent 2 must be built on exactly two elements, which the count check and
    // readNamedTests, adding one heading per name, ensure.
    const std::span<const TestHeading, 2> both(headings.data(), 2);
    std::array<Analysis, 2> analyses;
    for (std::size_t i = 0; i < 2; ++i) {
      try {
        // A span of one measurement keeps each test apart instead of averaging the two, and the
        // catch can say which one failed.
        analyses[i] = analyse(std::span(&tests[i], 1), options);
      } catch (const AnalysisError& error) {
        throw std::invalid_argument(ofTest(named(i), error.what()));
      }
    }
    ComparedTests compared{analyses[0], analyses[1], {}, 1, {}};
    try {
      compared.comparison = compareAnalyses(compared.first, compared.second);
      const std::array<BootstrapIntervals, 2> intervals{
          bootstrapIntervals(compared.first, options),
          bootstrapIntervals(compared.second, options)};
      addChangeIntervals(compared.comparison, intervals[0], intervals[1]);
      compared.laterTest = laterOf(both);
      // laterTest is an index, 0 or 1, into both arrays, so the verdict on the later test is given
      // with that test's own intervals.
      compared.verdict =
          verdictOf(analyses[compared.laterTest], options, intervals[compared.laterTest]);
    } catch (const AnalysisError& error) {
      throw std::invalid_argument(
          // TRANSLATORS: {first} and {second} are tests ("test 12" or a file).
          translated("{first} and {second} cannot be compared: {reason}",
                     {{"first", named(0)}, {"second", named(1)}, {"reason", error.what()}}));
    }
    const ComparisonFigure figure =
        comparisonFigure(compared, comparisonReport(compared, both, options, false));
    // Written before anything is printed: if this throws, standard output stays empty.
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

// The options are bound to fields of the shared values, so these must outlive this call; the
// returned function holds them and has to be kept until the command line is parsed.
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
  addReadingsOptions(command, values->readings);
  addStrehlOption(command, values->strehl);
  addSourceOption(command, values->source);
  addPageOptions(command, values->pages,
                 translated("the report, both wavefronts and their difference on an A4 page"));
  return [values] { return runCompare(*values); };
}

}  // namespace couteau
