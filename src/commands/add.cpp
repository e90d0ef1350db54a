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

std::vector<Measurement> testsToAdd(std::span<const std::string> files, const std::string& now) {
  std::vector<Measurement> tests;
  for (const std::string& file : files) {
    Measurement test = readMeasurementFile(file);
    if (test.date.empty()) {
      test.date = now;
    }
    // Checked before anything is appended, at the longest number an entry can have.
    if (measuredLine(kLargestTestNumber, test.date, test).size() > kLongestJournalLine) {
      throw MeasurementFileError(
          translated("{file}: its texts make a journal entry longer than {size} MB, which no "
                     "reader takes",
                     {{"file", file}, {"size", std::to_string(kLongestJournalLine >> 20)}}));
    }
    tests.push_back(std::move(test));
  }
  return tests;
}

std::function<int()> defineAdd(CLI::App& command) {
  struct Values {
    std::vector<std::string> files;
    std::optional<std::string> journal;
  };
  auto values = std::make_shared<Values>();
  command.add_option("FILE", values->files, translated("the test files, added in their order"))
      ->required()
      ->type_name("");
  addJournalOption(command, values->journal, translated("the journal to add to"));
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
    std::vector<Measurement> tests;
    try {
      tests = testsToAdd(values->files, localDateTime());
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
