/*
 * Holds what several commands share for their options: functions that add an option to a command,
 * and functions that turn its text into a checked value. The adding functions bind to variables of
 * the caller, which must outlive the parsing. Values are mostly kept as text and converted when
 * the command runs, by readers built on readDecimal and readWholeNumber. Those two return nothing
 * for text they refuse, while the functions named for an option throw std::invalid_argument with a
 * message that quotes it.
 */
#include "command_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "journal.h"
#include "language.h"

namespace couteau {

// Without a use given in what, the help speaks of the journal to read; a command that writes to it
// passes its own words.
void addJournalOption(CLI::App& command,
                      std::optional<std::string>& journal,
                      const std::optional<std::string>& what) {
  // TRANSLATORS: the line of --journal in a command's --help; {what} is the journal's use, as
  // "the journal to read".
  const std::string description =
      translated("{what} (default $XDG_DATA_HOME/couteau/journal.jsonl)",
                 {{"what", what ? *what : translated("the journal to read")}});
  command.add_option("--journal", journal, description)->type_name("FILE");
}

void addSourceOption(CLI::App& command, std::optional<std::string>& source) {
  command
      .add_option("--source", source,
                  translated("fixed (default) or moving: the source of the journal's tests"))
      ->type_name("KIND");
}

// Returns the option, so that a caller can go on to set more on it.
CLI::Option* addFileOption(CLI::App& command,
                           const std::string& name,
                           std::optional<std::string>& file,
                           const std::string& what) {
  return command.add_option(name, file, what)->type_name("FILE");
}

void addPageOptions(CLI::App& command, PageFiles& files, const std::string& pdfWhat) {
  addFileOption(command, "--pdf", files.pdf, pdfWhat);
  addFileOption(command, "--png", files.png, translated("the same page as a PNG image"));
  addFileOption(command, "--svg", files.svg, translated("the same page as SVG"));
}

void addReadingsOptions(CLI::App& command, AnalysisOptions& options) {
  command.add_flag("--median", options.median,
                   translated("each zone's reading the median of its series, not their mean"));
  command.add_flag("--drop-outliers", options.dropOutliers,
                   translated("the readings flagged as outliers left out of the figures"));
}

void addStrehlOption(CLI::App& command, std::optional<std::string>& strehl) {
  command
      .add_option("--strehl", strehl,
                  translated("the Strehl ratio of a finished mirror, for the verdict (0.8)"))
      ->type_name("S");
}

void addZonesOption(CLI::App& command, std::optional<std::string>& zones) {
  command
      .add_option("--zones", zones, translated("N zones of equal area (default: the program's)"))
      ->type_name("N");
}

// A path given by the user is taken as it stands, without looking at the environment. The result
// can be empty, so a caller has to check it before use.
std::optional<std::filesystem::path> journalPathOf(const std::optional<std::string>& journal) {
  if (journal) {
    return std::filesystem::path(*journal);
  }
  // getenv gives a null pointer for a variable that is not set, and that is passed on unchanged.
  return defaultJournalPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// Takes an optional minus, digits and at most one point: "-1.5", ".5" and "5." pass, while "+1",
// "1e3", "1.2.3", "--5" and the empty text do not.
std::optional<double> readDecimal(const std::string& text) {
  // Checked by hand first: from_chars alone would take "inf" and "nan".
  const std::string_view number = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
  // The three tests refuse foreign characters, a text without a digit such as "-" or ".", and a
  // second point, which shows as a first and last point in different places.
  if (number.find_first_not_of("0123456789.") != std::string_view::npos ||
      number.find_first_of("0123456789") == std::string_view::npos ||
      number.find('.') != number.rfind('.')) {
    return std::nullopt;
  }
  double value = 0;
  // Unlike strtod, from_chars ignores the locale, so the point is the decimal sign even where the
  // user's language writes a comma.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // A number too large for a double, such as one of 400 digits, passes the checks above and is
  // caught by the error code here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double decimalOption(const std::string& option, const std::string& text) {
  const std::optional<double> value = readDecimal(text);
  if (!value) {
    throw std::invalid_argument(translated("{option} {value}: not a plain decimal number",
                                           {{"option", option}, {"value", text}}));
  }
  return *value;
}

// Digits alone are taken, so a sign or a space is refused and "007" reads as 7. A number beyond
// the range of int, such as 99999999999, gives nothing instead of wrapping round.
std::optional<int> readWholeNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// "30,60.5" gives two values. Spaces are not skipped, so "30, 60" is refused at " 60", and so is
// the empty item in "30,,60". A single comma at the end adds no item, and an empty text gives an
// empty list, which is left to the caller to judge.
std::vector<double> decimalListOption(const std::string& option, const std::string& text) {
  std::vector<double> values;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const std::optional<double> value = readDecimal(item);
    if (!value) {
      throw std::invalid_argument(
          translated("{option} {value}: '{item}' is not a number",
                     {{"option", option}, {"value", text}, {"item", item}}));
    }
    values.push_back(*value);
  }
  return values;
}

int zonesOption(const std::string& text) {
  const std::optional<int> zones = readWholeNumber(text);
  // The message below spells the upper limit out as 50, so a change to kMostZones has to reach
  // that text and its translations too.
  if (!zones || *zones < 1 || *zones > kMostZones) {
    throw std::invalid_argument(
        translated("--zones {value}: a whole number, 1 to 50", {{"value", text}}));
  }
  return *zones;
}

double wavelengthOption(const std::string& text) {
  const double wavelengthNm = decimalOption("--wavelength", text);
  // From the near ultraviolet to the near infrared; the star's grid grows as its inverse.
  if (!(wavelengthNm >= 200 && wavelengthNm <= 2000)) {
    throw std::invalid_argument(
        translated("--wavelength {value}: from 200 to 2000 nm", {{"value", text}}));
  }
  return wavelengthNm;
}

double strehlOption(const std::string& text) {
  const double strehl = decimalOption("--strehl", text);
  // A mirror always reaches 0 and never passes 1: neither asks anything.
  if (!(strehl > 0 && strehl < 1)) {
    throw std::invalid_argument(
        translated("--strehl {value}: between 0 and 1, neither included", {{"value", text}}));
  }
  return strehl;
}

Source sourceOption(const std::string& text) {
  const std::optional<Source> source = kindNamed(text, kSources, sourceName);
  if (!source) {
    throw std::invalid_argument(translated("--source {value}: fixed or moving", {{"value", text}}));
  }
  return *source;
}

PaperSize paperOption(const std::string& text) {
  for (const PaperSize& paper : {kA4, kA3, kLetter}) {
    // Named in either case: a4 or A4.
    const bool same = std::equal(text.begin(), text.end(), paper.name.begin(), paper.name.end(),
                                 [](char a, char b) {
                                   // tolower is undefined for negative values other than EOF,
                                   // which a plain char outside ASCII can be; hence the cast.
                                   return std::tolower(static_cast<unsigned char>(a)) ==
                                          std::tolower(static_cast<unsigned char>(b));
                                 });
    if (same) {
      return paper;
    }
  }
  throw std::invalid_argument(translated("--paper {value}: a4, a3 or letter", {{"value", text}}));
}

}  // namespace couteau
