/*
 * Turns the tests named on a command line into measurements and headings, appended in the order
 * named. All the names are first sorted into journal numbers and files and checked for repeats;
 * the journal is then read once, keeping only the tests wanted, and the files are read last, one
 * by one. With no name at all the journal's last test is taken. Failures are thrown for the
 * calling command to report.
 */
#include "named_tests.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "command_options.h"
#include "journal_file.h"
#include "language.h"
#include "measurement_toml.h"

namespace couteau {

namespace {

// A journal's test number, or none for what is to be read as a test file.
std::optional<int> testNumberOf(const std::string& text) {
  // Digits alone mean a journal number, so a file called "12" has to be given as "./12", while
  // "12.toml" and "-3" are read as files. "0", or more digits than an int holds, throws instead of
  // being tried as a file.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::optional<int> value = readWholeNumber(text);
  if (!value || *value < 1) {
    throw std::invalid_argument(translated("'{value}' is not a test number", {{"value", text}}));
  }
  return value;
}

// An absent option stays absent and does not become Fixed, since checkSource must tell "not given"
// from "fixed".
std::optional<Source> sourceOf(const std::optional<std::string>& source) {
  return source ? std::optional(sourceOption(*source)) : std::nullopt;
}

std::filesystem::path journalOf(const std::optional<std::string>& journal) {
  const std::optional<std::filesystem::path> path = journalPathOf(journal);
  if (!path) {
    throw std::invalid_argument(
        translated("no journal to read: neither XDG_DATA_HOME nor HOME is set"));
  }
  return *path;
}

// The same name, or two names of one file, told by its device and inode.
bool sameFile(const std::string& first, const std::string& second) {
  std::error_code error;
  // With the error code passed, a missing file makes the comparison false instead of throwing.
  return first == second || std::filesystem::equivalent(first, second, error);
}

std::string namedTwiceText(const std::optional<int>& number,
                           const std::string& first,
                           const std::string& second) {
  if (number) {
    return translated("test {number} is named twice: each test is averaged once",
                      {{"number", std::to_string(*number)}});
  }
  if (first == second) {
    return translated("{file} is named twice: each test is averaged once", {{"file", second}});
  }
  return translated("{file} is the same file as {other}: each test is averaged once",
                    {{"file", second}, {"other", first}});
}

}  // namespace

// The base class is initialised before the members, so the text is made from both names before
// they are moved from. The fields let a caller word the message differently.
TestNamedTwice::TestNamedTwice(std::optional<int> number, std::string first, std::string second)
    : std::invalid_argument(namedTwiceText(number, first, second)),
      number(number),
      first(std::move(first)),
      second(std::move(second)) {}

void readNamedTests(const std::string& command,
                    std::span<const std::string> names,
                    const std::optional<std::string>& journalName,
                    const std::optional<std::string>& sourceText,
                    std::vector<Measurement>& tests,
                    std::vector<TestHeading>& headings,
                    bool asRead) {
  // Converted first, so a bad --source is refused before any test is read.
  const std::optional<Source> source = sourceOf(sourceText);
  std::vector<std::optional<int>> numbers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<int> number = testNumberOf(names[i]);
    // Each name is held against those before it, numbers with numbers and files with files, so the
    // file system is asked only about pairs of files with different names.
    for (std::size_t j = 0; j < i; ++j) {
      // Averaged with itself, a test would weigh twice and narrow the spread it is judged by.
      if (number ? numbers[j] == number : !numbers[j] && sameFile(names[j], names[i])) {
        throw TestNamedTwice(number, names[j], names[i]);
      }
    }
    numbers.push_back(number);
  }
  // One entry per number wanted, empty until the journal gives its test; an entry still empty
  // afterwards means that the journal has no such test.
  std::map<int, std::optional<JournalTest>> wanted;
  for (const std::optional<int>& number : numbers) {
    if (number) {
      wanted[*number];
    }
  }
  std::optional<JournalReader> journal;
  std::filesystem::path path;
  // The journal is opened only for a numbered test or for the last one, so a command given nothing
  // but files works without any journal.
  if (names.empty() || !wanted.empty()) {
    path = journalOf(journalName);
    // The entries are filled while the reader is being constructed, in a single pass; a later test
    // of the same number would replace an earlier one.
    journal.emplace(path, [&](const JournalTest& test) {
      if (const auto found = wanted.find(test.number); found != wanted.end()) {
        found->second = test;
      }
    });
    for (const std::string& warning : journal->warnings()) {
      std::cerr << "couteau " << command << ": " << warning << "\n";
    }
  }
  // A test file says its own source; a --source that contradicts it is refused.
  const auto checkSource = [&](const Measurement& measured, const std::string& name) {
    if (source && *source != measured.source) {
      throw std::invalid_argument(
          measured.source == Source::Moving
              ? translated("{test}: the test file's source is moving; --source is for the tests "
                           "typed at the screens",
                           {{"test", name}})
              : translated("{test}: the test file's source is fixed; --source is for the tests "
                           "typed at the screens",
                           {{"test", name}}));
    }
  };
  // Takes its own copy because the test is changed before conversion. Both callers run only when
  // the journal was opened above, so the reader is there to amend it.
  const auto addJournalTest = [&](JournalTest test) {
    // Must come before measurementOf, so that the measurement is made from the test as cleared or
    // amended.
    if (asRead) {
      test.leftOut.clear();
    } else {
      journal->amend(test);
    }
    Measurement measured = measurementOf(test);
    if (test.measured) {
      checkSource(measured, translated("test {number}", {{"number", std::to_string(test.number)}}));
    } else {
      // The screens take no source: a moving one is the option's to say.
      measured.source = source.value_or(Source::Fixed);
    }
    tests.push_back(std::move(measured));
    headings.push_back({test.number, "", test.date});
  };
  if (names.empty()) {
    if (!journal->lastTest()) {
      throw std::invalid_argument(
          translated("the journal {file} holds no test", {{"file", path.string()}}));
    }
    addJournalTest(*journal->lastTest());
  }
  // Numbers and files may be mixed: "12 a.toml 7" gives three tests in that order. A failure part
  // way leaves the earlier ones in both vectors, so their content is complete only when this
  // returns.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (numbers[i]) {
      const std::optional<JournalTest>& test = wanted[*numbers[i]];
      if (!test) {
        throw journal->noTest(*numbers[i]);
      }
      addJournalTest(*test);
      continue;
    }
    const std::string& name = names[i];
    Measurement measured = readMeasurementFile(name);
    checkSource(measured, name);
    // Number 0 marks a test file, which no journal test named here can have since numbers start at
    // 1. The date is taken before the measurement is moved away.
    headings.push_back({0, name, measured.date});
    tests.push_back(std::move(measured));
  }
}

}  // namespace couteau
