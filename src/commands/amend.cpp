/*
 * Defines the amend command, which leaves readings of a journal's test out of the figures or puts
 * them back. defineAmend binds the options to shared values and returns the function that runs the
 * command after parsing. That function checks the test number and the places before it looks for
 * the journal, then hands both lists and the local time to amendJournalTest. Warnings and errors
 * go to standard error, the resulting state of the test to standard output, and a failure returns
 * 2.
 */
#include "amend.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "amendment.h"
#include "command_options.h"
#include "date_source.h"
#include "language.h"

namespace couteau {

namespace {

// The readings an option names, each as ZONE:SERIES; throws std::invalid_argument at the first
// that is none.
std::vector<ReadingPlace> placesOf(const char* option, const std::vector<std::string>& texts) {
  // The order given is kept and a repeated place stays repeated; an option that was not given
  // yields an empty list.
  std::vector<ReadingPlace> places;
  for (const std::string& text : texts) {
    const std::optional<ReadingPlace> place = readingPlaceNamed(text);
    if (!place) {
      throw std::invalid_argument(
          // TRANSLATORS: {option} is --drop or --restore.
          translated("{option} {value}: not a zone and a series counted from 1 (for example 2:1)",
                     {{"option", option}, {"value", text}}));
    }
    places.push_back(*place);
  }
  return places;
}

}  // namespace

std::function<int()> defineAmend(CLI::App& command) {
  struct Values {
    std::string test;
    std::vector<std::string> drop;
    std::vector<std::string> restore;
    std::optional<std::string> journal;
  };
  // Shared, since the options write into these values during parsing and the returned function
  // reads them after defineAmend has returned.
  auto values = std::make_shared<Values>();
  command.add_option("TEST", values->test, translated("a journal's test number"))
      ->required()
      ->type_name("");
  // Each --drop takes a single value and may be repeated. Without allow_extra_args(false), "--drop
  // 2:1 12" would take 12 as a second reading and leave TEST without its value.
  command
      .add_option("--drop", values->drop,
                  translated("leave the reading of zone Z, series S out of every figure"))
      ->type_name("Z:S")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  command
      .add_option("--restore", values->restore,
                  translated("put the reading of zone Z, series S back into the figures"))
      ->type_name("Z:S")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  addJournalOption(command, values->journal, translated("the journal to amend"));
  return [values] {
    try {
      // Read as text and converted here, so that a bad number gets this command's own message. "0"
      // is refused by the range, "-3" and "2x" by readWholeNumber.
      const std::optional<int> number = readWholeNumber(values->test);
      if (!number || *number < 1) {
        throw std::invalid_argument(
            translated("'{value}' is not a test number", {{"value", values->test}}));
      }
      // Both lists are read in full before the journal is touched, so a mistyped place cannot
      // leave half of an amendment behind.
      const std::vector<ReadingPlace> drop = placesOf("--drop", values->drop);
      const std::vector<ReadingPlace> restore = placesOf("--restore", values->restore);
      if (drop.empty() && restore.empty()) {
        throw std::invalid_argument(translated("--drop or --restore: give one at least"));
      }
      const std::optional<std::filesystem::path> path = journalPathOf(values->journal);
      if (!path) {
        throw std::invalid_argument(translated(
            "no journal to read: neither XDG_DATA_HOME nor HOME names an absolute folder"));
      }
      const Amendment made = amendJournalTest(*path, *number, drop, restore, localDateTime());
      for (const std::string& warning : made.warnings) {
        std::cerr << "couteau amend: " << warning << "\n";
      }
      std::string places;
      // Lists what the amendment reports as left out, not just what this call dropped, separated
      // by spaces as in "2:1 3:2". An empty list selects the message that every reading counts.
      for (const ReadingPlace& place : made.leftOut) {
        places += (places.empty() ? "" : " ") + readingPlaceText(place);
      }
      const std::string test = std::to_string(*number);
      std::cout << (places.empty()
                        ? translated("test {number}: every reading counts", {{"number", test}})
                        : translated("test {number}: readings left out: {readings}",
                                     {{"number", test}, {"readings", places}}))
                << "\n";
      return 0;
    } catch (const std::exception& error) {
      std::cerr << "couteau amend: " << error.what() << "\n";
      return 2;
    }
  };
}

}  // namespace couteau
