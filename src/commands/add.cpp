#include "add.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_options.h"
#include "date_source.h"
#include "journal_entry.h"
#include "journal_file.h"
#include "language.h"
#include "measurement_toml.h"

namespace couteau {

namespace {

// Throws at the first of the tests that `kept` holds already, or a test before it. Their dates
// are the files' own: a file of no date is of any.
void refuseRepeats(std::span<const std::string> files,
                   std::span<const Measurement> tests,
                   const JournalTests& kept) {
  std::vector<std::optional<int>> keptAs(tests.size());
  kept([&](const JournalTest& test) {
    // An amended test is the test as it was read.
    JournalTest asRead = test;
    asRead.leftOut.clear();
    const Measurement measured = measurementOf(asRead);
    for (std::size_t i = 0; i < tests.size(); ++i) {
      if (!keptAs[i] && sameTest(tests[i], measured)) {
        keptAs[i] = test.number;
      }
    }
  });
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (keptAs[i]) {
      throw MeasurementFileError(
          // TRANSLATORS: keep --again, the option's name.
          translated("{file}: already in the journal as test {number} (--again to add it anyway)",
                     {{"file", files[i]}, {"number", std::to_string(*keptAs[i])}}));
    }
    for (std::size_t before = 0; before < i; ++before) {
      if (sameTest(tests[before], tests[i])) {
        throw MeasurementFileError(
            // TRANSLATORS: keep --again, the option's name; {other} is a file named before.
            translated("{file}: the same test as {other} (--again to add both)",
                       {{"file", files[i]}, {"other", files[before]}}));
      }
    }
  }
}

}  // namespace

std::vector<Measurement> testsToAdd(std::span<const std::string> files,
                                    const std::string& now,
                                    const JournalTests& kept) {
  std::vector<Measurement> tests;
  for (const std::string& file : files) {
    Measurement test = readMeasurementFile(file);
    // Checked before anything is appended, at the longest number an entry can have.
    if (measuredLine(kLargestTestNumber, test.date.empty() ? now : test.date, test).size() >
        kLongestJournalLine) {
      throw MeasurementFileError(
          translated("{file}: its texts make a journal entry longer than {size} MB, which no "
                     "reader takes",
                     {{"file", file}, {"size", std::to_string(kLongestJournalLine >> 20)}}));
    }
    tests.push_back(std::move(test));
  }
  if (kept) {
    refuseRepeats(files, tests, kept);
  }
  for (Measurement& test : tests) {
    if (test.date.empty()) {
      test.date = now;
    }
  }
  return tests;
}

std::function<int()> defineAdd(CLI::App& command) {
  struct Values {
    std::vector<std::string> files;
    std::optional<std::string> journal;
    bool again = false;
  };
  auto values = std::make_shared<Values>();
  command.add_option("FILE", values->files, translated("the test files, added in their order"))
      ->required()
      ->type_name("");
  addJournalOption(command, values->journal, translated("the journal to add to"));
  command.add_flag("--again", values->again,
                   translated("add a test that the journal holds already"));
  return [values] {
    const std::optional<std::filesystem::path> path = journalPathOf(values->journal);
    if (!path) {
      std::cerr << "couteau add: "
                << translated(
                       "no journal to add to: neither XDG_DATA_HOME nor HOME names an "
                       "absolute folder")
                << "\n";
      return 2;
    }
    const JournalTests kept = [&](const std::function<void(const JournalTest&)>& visit) {
      try {
        const JournalReader reader(*path, visit);
      } catch (const JournalError&) {
        // Its tests up to where it cannot be read are compared; what keeps a test from being
        // appended is the append's to tell, as ever.
      }
    };
    std::vector<Measurement> tests;
    try {
      tests = testsToAdd(values->files, localDateTime(), values->again ? JournalTests() : kept);
    } catch (const MeasurementFileError& error) {
      std::cerr << "couteau add: " << error.what() << "\n";
      return 2;
    }
    for (std::size_t i = 0; i < tests.size(); ++i) {
      try {
        const int number = appendToJournal(
            *path, [&](int next) { return measuredLine(next, tests[i].date, tests[i]); });
        // Told as each is added, so that a journal that fails later leaves them known.
        std::cout << number << std::endl;
      } catch (const std::exception& error) {
        const std::initializer_list<MessageValue> told{{"error", error.what()},
                                                       {"file", values->files[i]}};
        std::cerr << "couteau add: "
                  << (i + 1 < tests.size()
                          ? translated("{error}: {file} and the files after it were not added",
                                       told)
                          : translated("{error}: {file} was not added", told))
                  << "\n";
        return 2;
      }
    }
    return 0;
  };
}

}  // namespace couteau
