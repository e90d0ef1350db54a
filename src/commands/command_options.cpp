#include "command_options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "journal.h"

namespace couteau {

void addJournalOption(CLI::App& command, std::optional<std::string>& journal) {
  command
      .add_option("--journal", journal,
                  "the journal to read (default $XDG_DATA_HOME/couteau/journal.jsonl)")
      ->type_name("FILE");
}

std::optional<std::filesystem::path> journalPathOf(const std::optional<std::string>& journal) {
  if (journal) {
    return std::filesystem::path(*journal);
  }
  return defaultJournalPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<double> readDecimal(const std::string& text) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double numberOf(const std::string& option, const std::string& text) {
  const std::optional<double> value = readDecimal(text);
  if (!value) {
    throw std::invalid_argument(option + " " + text + ": not a number");
  }
  return *value;
}

int testNumberOf(const std::string& text) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || value < 1) {
    throw std::invalid_argument("'" + text + "' is not a test number");
  }
  return value;
}

}  // namespace couteau
