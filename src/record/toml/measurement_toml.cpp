#include "measurement_toml.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "input_file.h"
#include "language.h"
#include "number_text.h"

namespace couteau {

namespace {

// Beside the zone forms' keys, which zoneFormName names.
constexpr std::array<std::string_view, 11> kKeys{"diameter",  "radius", "units",       "source",
                                                 "gauge",     "target", "obstruction", "date",
                                                 "reference", "note",   "readings"};

std::string typeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      // TRANSLATORS: what a value of a test file is, where a message tells what it should be ("a
      // number, not a string").
      return translated("a string");
    case toml::node_type::integer:
      return translated("an integer");
    case toml::node_type::floating_point:
      return translated("a number");
    case toml::node_type::boolean:
      return translated("a boolean");
    case toml::node_type::date:
      return translated("a date");
    case toml::node_type::time:
      return translated("a time");
    case toml::node_type::date_time:
      return translated("a date-time");
    case toml::node_type::array:
      return translated("an array");
    case toml::node_type::table:
      return translated("a table");
    case toml::node_type::none:
      break;
  }
  return translated("nothing");
}

std::string twoDigits(int value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02d", value);
  return text.data();
}

std::string isoDate(const toml::date& date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-", int{date.year});
  return text.data() + twoDigits(date.month) + "-" + twoDigits(date.day);
}

std::string isoTime(const toml::time& time) {
  std::string text =
      twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second);
  if (time.nanosecond != 0) {
    std::array<char, 16> fraction{};
    std::snprintf(fraction.data(), fraction.size(), ".%09u", unsigned{time.nanosecond});
    std::string digits = fraction.data();
    digits.erase(digits.find_last_not_of('0') + 1);
    text += digits;
  }
  return text;
}

// Written as the journal writes its own dates, UTC as +00:00, so that a test of the journal
// written as a test file and read back keeps its date as it was.
std::string isoOffset(const toml::time_offset& offset) {
  const int minutes = std::abs(int{offset.minutes});
  return (offset.minutes < 0 ? "-" : "+") + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

// The text with every control character escaped as in a TOML basic string, and its quotes and
// backslashes too when it is to be one: so that a message stays on its line, and a test file
// written to a terminal is not obeyed by it (C1 controls, U+0080 to U+009F, included).
std::string escaped(std::string_view text, bool quotes) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    const unsigned next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", next);
      out += escape.data();
      ++i;
    } else if (quotes && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (code < 0x20 || code == 0x7f) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", unsigned{code});
      out += escape.data();
    } else {
      out += c;
    }
  }
  return out;
}

// A TOML basic string of the text: how a value is written, and how a message shows one.
std::string quoted(const std::string& text) {
  return std::string("\"").append(escaped(text, true)).append("\"");
}

// A key as a message names it: bare when it can be written bare, else quoted.
std::string keyText(std::string_view key) {
  const bool bare = !key.empty() && key.find_first_not_of(
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789_-") == std::string_view::npos;
  return bare ? std::string(key) : quoted(std::string(key));
}

std::optional<double> numberValue(const toml::node& node) {
  if (const auto* value = node.as_floating_point()) {
    return value->get();
  }
  if (const auto* value = node.as_integer()) {
    return static_cast<double>(value->get());
  }
  return std::nullopt;
}

// Where an element at fault stands in a key's value: in the value itself, or in the pair of a
// slit or the row of a series, numbered from 1.
struct Within {
  enum class Kind { Value, Slit, Series } kind = Kind::Value;
  std::size_t number = 0;
};

// That the element is `type`, not an array.
std::string notAnArray(Within within, const std::string& type) {
  const std::string number = std::to_string(within.number);
  switch (within.kind) {
    case Within::Kind::Slit:
      return translated("slit {slit} is an array, not {type}", {{"slit", number}, {"type", type}});
    case Within::Kind::Series:
      return translated("series {series} is an array, not {type}",
                        {{"series", number}, {"type", type}});
    case Within::Kind::Value:
      break;
  }
  return translated("an array, not {type}", {{"type", type}});
}

// That the value at `place` (from 1) in the element's list is `type`, not a number.
std::string notANumber(Within within, std::size_t place, const std::string& type) {
  const std::string number = std::to_string(within.number);
  const std::string index = std::to_string(place);
  switch (within.kind) {
    case Within::Kind::Slit:
      // TRANSLATORS: {value} is the place of a value in its list (value 3 of series 2).
      return translated("slit {slit} value {value} is a number, not {type}",
                        {{"slit", number}, {"value", index}, {"type", type}});
    case Within::Kind::Series:
      return translated("series {series} value {value} is a number, not {type}",
                        {{"series", number}, {"value", index}, {"type", type}});
    case Within::Kind::Value:
      break;
  }
  return translated("value {value} is a number, not {type}", {{"value", index}, {"type", type}});
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// TOML's decimal digits, each underscore between two of them.
bool decimalDigits(std::string_view part) {
  return !part.empty() && isDigit(part.front()) && isDigit(part.back()) &&
         part.find_first_not_of("0123456789_") == std::string_view::npos &&
         part.find("__") == std::string_view::npos;
}

// Whether the two sides of a comma are those of a number written with a decimal comma, as French
// habit writes it: a whole part of TOML's digits, signed or not, with no leading zero, and its
// fraction of digits.
bool decimalCommaParts(std::string_view whole, std::string_view fraction) {
  if (!whole.empty() && (whole.front() == '-' || whole.front() == '+')) {
    whole.remove_prefix(1);
  }
  return decimalDigits(whole) && decimalDigits(fraction) &&
         (whole.size() == 1 || whole.front() != '0');
}

// The number of a decimal comma written with a point.
std::string pointed(std::string number) {
  std::replace(number.begin(), number.end(), ',', '.');
  return number;
}

// That the number is written with a decimal comma, and how to write it.
std::string decimalCommaProblem(const std::string& number) {
  // TRANSLATORS: {number} as the file writes it ("0,510"), {pointed} the same with a point.
  return translated("{number} has a decimal comma; write {pointed}",
                    {{"number", number}, {"pointed", pointed(number)}});
}

// The parsed file, and the messages that name its lines.
class FileReader {
 public:
  FileReader(const toml::table& table, std::string_view text, const std::string& fileName)
      : table_(table), text_(text), fileName_(fileName) {
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', end + 1)) {
      lineStarts_.push_back(end + 1);
    }
  }

  [[noreturn]] void fail(std::size_t line, std::string_view key, const std::string& what) const {
    throw MeasurementFileError(
        // TRANSLATORS: a fault of a test file: keep "{file}:{line}: " as it is, the place editors
        // read; {key} is the key as the file writes it, {problem} what is wrong with its value.
        translated("{file}:{line}: key {key}: {problem}", {{"file", fileName_},
                                                           {"line", std::to_string(line)},
                                                           {"key", keyText(key)},
                                                           {"problem", what}}));
  }
  [[noreturn]] void fail(const toml::node& node,
                         std::string_view key,
                         const std::string& what) const {
    fail(node.source().begin.line, key, what);
  }

  const toml::node* find(std::string_view key) const { return table_.get(key); }

  // The key's node; `missing` tells what is missing when it is not there.
  const toml::node& required(std::string_view key, const std::string& missing) const {
    const toml::node* node = find(key);
    if (node == nullptr) {
      // A missing key has no line of its own: the message points at the file's start.
      fail(1, key, missing);
    }
    return *node;
  }

  void refuseUnknownKeys() const {
    const toml::key* unknown = nullptr;
    for (const auto& [key, node] : table_) {
      const bool known = std::find(kKeys.begin(), kKeys.end(), key.str()) != kKeys.end() ||
                         kindNamed(key.str(), kZoneForms, zoneFormName);
      // The table is sorted by key: the first unknown one in the file is told.
      if (!known &&
          (unknown == nullptr || key.source().begin.line < unknown->source().begin.line)) {
        unknown = &key;
      }
    }
    if (unknown != nullptr) {
      fail(unknown->source().begin.line, unknown->str(), translated("not a key of a test file"));
    }
  }

  double number(const toml::node& node, std::string_view key) const {
    const std::optional<double> value = numberValue(node);
    if (!value) {
      fail(node, key, translated("a number, not {type}", {{"type", typeName(node)}}));
    }
    return *value;
  }

  double number(std::string_view key, double byDefault) const {
    const toml::node* node = find(key);
    return node == nullptr ? byDefault : number(*node, key);
  }

  std::string text(std::string_view key) const {
    const toml::node* node = find(key);
    if (node == nullptr) {
      return {};
    }
    if (const auto* value = node->as_string()) {
      return value->get();
    }
    fail(*node, key, translated("a string, not {type}", {{"type", typeName(*node)}}));
  }

  // The key's value, one of the two `kinds` by its name; the first when the key is not there.
  template <typename Kind>
  Kind choice(std::string_view key,
              const std::array<Kind, 2>& kinds,
              const char* (*kindName)(Kind)) const {
    const toml::node* node = find(key);
    if (node == nullptr) {
      return kinds[0];
    }
    const std::string value = text(key);
    if (const std::optional<Kind> kind = kindNamed(value, kinds, kindName)) {
      return *kind;
    }
    fail(
        *node, key,
        // TRANSLATORS: a text of a test file that is neither of the two its key takes; the two
        // are written as the file writes them.
        translated("{value} is not \"{first}\" or \"{second}\"", {{"value", quoted(value)},
                                                                  {"first", kindName(kinds[0])},
                                                                  {"second", kindName(kinds[1])}}));
  }

  std::string date() const {
    const toml::node* node = find("date");
    if (node == nullptr) {
      return {};
    }
    if (const auto* value = node->as_date()) {
      return isoDate(value->get());
    }
    if (const auto* value = node->as_date_time()) {
      const toml::date_time& when = value->get();
      return isoDate(when.date) + "T" + isoTime(when.time) +
             (when.offset ? isoOffset(*when.offset) : std::string());
    }
    fail(*node, "date",
         // TRANSLATORS: keep the two examples as they are: they are written so in the file.
         translated("a TOML date or date-time (2026-12-01 or 2026-12-01T20:30:00, unquoted), not "
                    "{type}",
                    {{"type", typeName(*node)}}));
  }

  // The node's array, refused when it is none or when a number in it has a decimal comma.
  const toml::array& array(const toml::node& node, std::string_view key, Within within = {}) const {
    const toml::array* values = node.as_array();
    if (values == nullptr) {
      fail(node, key, notAnArray(within, typeName(node)));
    }
    refuseDecimalCommas(*values, key);
    return *values;
  }

  std::vector<double> numbers(const toml::array& values,
                              std::string_view key,
                              double scale,
                              Within within = {}) const {
    std::vector<double> result;
    result.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The message is made only for a value at fault: a file holds thousands of readings.
      const std::optional<double> value = numberValue(values[i]);
      if (!value) {
        fail(values[i], key, notANumber(within, i + 1, typeName(values[i])));
      }
      result.push_back(scale * *value);
    }
    return result;
  }

  // The node of a problem: the key's value, its element, the element's element.
  const toml::node& nodeOf(const MeasurementProblem& problem) const {
    const toml::node* node = find(problem.key);
    if (node == nullptr) {
      // A default value at fault (the obstruction against a small diameter): told at the start.
      node = &table_;
    }
    for (const int index : {problem.index, problem.inner}) {
      const toml::array* values = node->as_array();
      if (index < 0 || values == nullptr || static_cast<std::size_t>(index) >= values->size()) {
        break;
      }
      node = values->get(static_cast<std::size_t>(index));
    }
    return *node;
  }

 private:
  // The text of a line of the file, from 1, without its line end.
  std::string_view sourceLine(std::size_t line) const {
    if (line == 0 || line > lineStarts_.size()) {
      return {};
    }
    const std::size_t start = lineStarts_[line - 1];
    const std::size_t end = line < lineStarts_.size() ? lineStarts_[line] - 1 : text_.size();
    return text_.substr(start, end - start);
  }

  // Throws at the first two integers of the array that only a comma parts, as the two sides of a
  // decimal comma do ("0,510", which TOML reads as 0 and 510), when the array parts its other
  // numbers with a comma and a blank or a line's end: integers written without blanks
  // ("[10,11,12]") are integers.
  void refuseDecimalCommas(const toml::array& values, std::string_view key) const {
    std::optional<std::string> number;
    const toml::node* at = nullptr;
    bool spaced = false;
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      const toml::source_region& left = values[i].source();
      const toml::source_region& right = values[i + 1].source();
      const std::string_view line = sourceLine(left.end.line);
      const std::size_t comma = left.end.column - 1;
      if (right.begin.line != left.end.line || right.begin.column != left.end.column + 1 ||
          left.begin.column == 0 || comma >= line.size() || line[comma] != ',') {
        spaced = true;
        continue;
      }
      const std::string_view whole =
          line.substr(left.begin.column - 1, comma + 1 - left.begin.column);
      const std::string_view fraction =
          line.substr(comma + 1, right.end.column - right.begin.column);
      if (!number && values[i].is_integer() && values[i + 1].is_integer() &&
          decimalCommaParts(whole, fraction)) {
        number =
            std::string(line.substr(left.begin.column - 1, whole.size() + 1 + fraction.size()));
        at = &values[i];
      }
    }
    if (number && spaced) {
      fail(*at, key, decimalCommaProblem(*number));
    }
  }

  const toml::table& table_;
  std::string_view text_;
  std::vector<std::size_t> lineStarts_{0};
  const std::string& fileName_;
};

// The zones in the one form the file gives.
void readZones(const FileReader& file, Measurement& test, double scale) {
  std::optional<ZoneForm> form;
  for (const ZoneForm each : kZoneForms) {
    const char* key = zoneFormName(each);
    if (file.find(key) == nullptr) {
      continue;
    }
    if (form) {
      file.fail(*file.find(key), key,
                // TRANSLATORS: {form} is the key of the other form (edges, radii or slits).
                translated("a second form of zones beside {form}: give one of them",
                           {{"form", zoneFormName(*form)}}));
    }
    form = each;
  }
  if (!form) {
    file.fail(1, zoneFormName(ZoneForm::Edges),
              // TRANSLATORS: keep edges, radii and slits: the keys of a test file.
              translated("missing: the zones, as edges, radii or slits"));
  }
  test.zoneForm = *form;
  const char* key = zoneFormName(*form);
  const toml::array& values = file.array(*file.find(key), key);
  if (*form == ZoneForm::Slits) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Within slit{Within::Kind::Slit, i + 1};
      const toml::array& edges = file.array(values[i], key, slit);
      if (edges.size() != 2) {
        file.fail(values[i], key,
                  translatedCount("slit {slit} has {count} value, not its inner and outer edge",
                                  "slit {slit} has {count} values, not its inner and outer edge",
                                  edges.size(), {{"slit", std::to_string(i + 1)}}));
      }
      for (const double edge : file.numbers(edges, key, scale, slit)) {
        test.zonesMm.push_back(edge);
      }
    }
    return;
  }
  test.zonesMm = file.numbers(values, key, scale);
}

void readReadings(const FileReader& file, Measurement& test, double scale) {
  const toml::array& rows = file.array(
      file.required("readings", translated("missing: one row per series, one reading per zone")),
      "readings");
  test.readingsMm.reserve(rows.size());
  for (std::size_t s = 0; s < rows.size(); ++s) {
    const Within series{Within::Kind::Series, s + 1};
    test.readingsMm.push_back(
        file.numbers(file.array(rows[s], "readings", series), "readings", scale, series));
  }
}

// The shortest decimal that reads back to the value in millimetres once times `scale`, in digits
// and a point however large or small: a maker reads the file, and 1e+01 is no diameter to him.
std::string lengthText(double valueMm, double scale) {
  if (std::isnan(valueMm)) {
    return "nan";
  }
  if (std::isinf(valueMm)) {
    return shortest(valueMm);
  }
  double value = valueMm;
  if (scale != 1) {
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
      value = std::strtod(significant(valueMm / scale, digits).c_str(), nullptr);
      if (value * scale == valueMm) {
        break;
      }
    }
  }
  // Digits and a point for every length a mirror has; the exponent only past them, where the
  // digits would run to hundreds.
  const double magnitude = std::fabs(value);
  std::string number = magnitude == 0 || (magnitude >= 1e-9 && magnitude < 1e15)
                           ? shortestFixed(value)
                           : shortest(value);
  // A TOML float needs a point or an exponent; an integer would read back all the same.
  if (number.find_first_of(".e") == std::string::npos) {
    number += ".0";
  }
  return number;
}

std::string listText(const double* values, std::size_t count, double scale) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    out += (i == 0 ? "" : ", ") + lengthText(values[i], scale);
  }
  return out + "]";
}

bool isDigitOrSeparator(char c) {
  return isDigit(c) || c == '_';
}

// The number written with a decimal comma at `comma` of the line ("200,5", "1_000,5", "-1,05"),
// or none when the text there is no such number (a point or an exponent already, digits apart, a
// leading zero).
std::optional<std::string> numberAtComma(std::string_view line, std::size_t comma) {
  std::size_t start = comma;
  while (start > 0 && isDigitOrSeparator(line[start - 1])) {
    --start;
  }
  std::size_t end = comma + 1;
  while (end < line.size() && isDigitOrSeparator(line[end])) {
    ++end;
  }
  if (!decimalCommaParts(line.substr(start, comma - start),
                         line.substr(comma + 1, end - comma - 1))) {
    return std::nullopt;
  }
  if (start > 0 && (line[start - 1] == '-' || line[start - 1] == '+')) {
    --start;
  }
  // Where a value starts and ends, and in an array its number.
  const auto separates = [](char c) { return c == ' ' || c == '\t' || c == '='; };
  if ((start > 0 && !separates(line[start - 1]) && line[start - 1] != '[') ||
      (end < line.size() && !separates(line[end]) && line[end] != '#' && line[end] != '\r' &&
       line[end] != ',' && line[end] != ']')) {
    return std::nullopt;
  }
  return std::string(line.substr(start, end - start));
}

// A number written with a decimal comma, as French habit writes it, that made the file no TOML
// where the reader stopped: at its comma, or in an array, where the comma parts numbers, past a
// fraction that its leading zero makes no TOML integer ("[10,05, 11,2]"). None when the text
// there is no such number.
std::optional<std::string> decimalComma(std::string_view text, const toml::source_position& at) {
  for (toml::source_index line = 1; line < at.line; ++line) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    text.remove_prefix(end + 1);
  }
  text = text.substr(0, text.find('\n'));
  const std::size_t stop = at.column - 1;
  if (at.column == 0 || stop > text.size()) {
    return std::nullopt;
  }
  if (stop < text.size() && text[stop] == ',') {
    if (std::optional<std::string> number = numberAtComma(text, stop)) {
      return number;
    }
  }
  std::size_t fraction = stop;
  while (fraction > 0 && isDigitOrSeparator(text[fraction - 1])) {
    --fraction;
  }
  if (fraction == 0 || stop - fraction < 2 || text[fraction - 1] != ',' || text[fraction] != '0') {
    return std::nullopt;
  }
  return numberAtComma(text, fraction - 1);
}

// Deeper than any test file (its readings are arrays in an array): a key of more parts, or
// arrays and inline tables nested further, are refused before the TOML reader sees them, since
// it recurses as deep as they go.
constexpr std::size_t kDeepestNesting = 16;

// The index of the last character of the string whose quote stands at `start`, the lines it
// crosses counted.
std::size_t stringEnd(std::string_view text, std::size_t start, std::size_t& line) {
  const char quote = text[start];
  const std::string_view opening = text.substr(start, 3);
  const bool multiline =
      opening.size() == 3 && opening.find_first_not_of(quote) == std::string_view::npos;
  const std::string_view closing = multiline ? opening : opening.substr(0, 1);
  for (std::size_t i = start + closing.size(); i < text.size(); ++i) {
    if (text[i] == '\\' && quote == '"' && i + 1 < text.size() && text[i + 1] != '\n') {
      ++i;
    } else if (text[i] == '\n') {
      if (!multiline) {
        return i - 1;
      }
      ++line;
    } else if (text.substr(i, closing.size()) == closing) {
      i += closing.size() - 1;
      // A multi-line string may end in one or two of its quotes before the closing three.
      for (int extra = 0; multiline && extra < 2 && i + 1 < text.size() && text[i + 1] == quote;
           ++extra) {
        ++i;
      }
      return i;
    }
  }
  return text.size() - 1;
}

// Throws when a key (dotted, or a table's name) has more than kDeepestNesting parts, or arrays
// and inline tables nest deeper than that. Only a key's dots count: not a number's, nor those
// in strings or comments.
void refuseDeepNesting(std::string_view text, const std::string& fileName) {
  enum class Open { Header, Array, Table };
  std::vector<Open> open;
  bool inKey = true;  // in a key, or where one may start
  std::size_t dots = 0;
  std::size_t line = 1;
  const auto refuse = [&](const std::string& problem) {
    throw MeasurementFileError(
        // TRANSLATORS: keep "{file}:{line}: " as it is, the place editors read.
        translated("{file}:{line}: {problem}",
                   {{"file", fileName}, {"line", std::to_string(line)}, {"problem", problem}}));
  };
  const auto push = [&](Open what) {
    if (open.size() >= kDeepestNesting) {
      // TRANSLATORS: arrays and inline tables of a test file, one inside the other.
      refuse(translated("arrays or tables nested deeper than {depth}",
                        {{"depth", std::to_string(kDeepestNesting)}}));
    }
    open.push_back(what);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\n':
        ++line;
        // A statement ends with its line, unless an array goes on.
        if (open.empty() || open.back() == Open::Header) {
          open.clear();
          inKey = true;
          dots = 0;
        }
        break;
      case '#':
        i = std::min(text.find('\n', i), text.size()) - 1;
        break;
      case '"':
      case '\'':
        i = stringEnd(text, i, line);
        break;
      case '.':
        if (inKey && ++dots >= kDeepestNesting) {
          // TRANSLATORS: a dotted key of a test file (a.b.c = 1) or a table's name ([a.b.c]).
          refuse(translated("a key of more than {count} parts",
                            {{"count", std::to_string(kDeepestNesting)}}));
        }
        break;
      case '=':
        inKey = false;
        break;
      case '[':
        // The second bracket of an array of tables' [[name]] opens nothing more.
        if (!inKey) {
          push(Open::Array);
        } else if (open.empty()) {
          push(Open::Header);
          dots = 0;
        }
        break;
      case '{':
        if (!inKey) {
          push(Open::Table);
          inKey = true;
          dots = 0;
        }
        break;
      case ']':
      case '}':
        if (!open.empty()) {
          open.pop_back();
        }
        inKey = false;
        break;
      case ',':
        if (!open.empty()) {
          inKey = open.back() == Open::Table;
          dots = 0;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

Measurement measurementFromToml(std::string_view text, const std::string& fileName) {
  refuseDeepNesting(text, fileName);
  toml::table table;
  try {
    table = toml::parse(text, std::string_view(fileName));
  } catch (const toml::parse_error& error) {
    if (const std::optional<std::string> number = decimalComma(text, error.source().begin)) {
      // TRANSLATORS: keep "{file}:{line}: " as it is, the place editors read.
      throw MeasurementFileError(
          translated("{file}:{line}: not TOML: {number} has a decimal comma; write {pointed}",
                     {{"file", fileName},
                      {"line", std::to_string(error.source().begin.line)},
                      {"number", *number},
                      {"pointed", pointed(*number)}}));
    }
    // TRANSLATORS: keep "{file}:{line}: " as it is, the place editors read; {description}
    // is what the TOML reader found wrong, in English.
    throw MeasurementFileError(translated("{file}:{line}: not TOML: {description}",
                                          {{"file", fileName},
                                           {"line", std::to_string(error.source().begin.line)},
                                           {"description", escaped(error.description(), false)}}));
  }
  const FileReader file(table, text, fileName);
  file.refuseUnknownKeys();

  Measurement test;
  test.unit = file.choice("units", kUnits, unitName);
  const double scale = test.unit == LengthUnit::Inch ? kMmPerInch : 1;
  test.diameterMm =
      scale * file.number(file.required("diameter", translated("missing: the mirror's diameter")),
                          "diameter");
  test.radiusMm =
      scale * file.number(file.required("radius", translated("missing: the radius of curvature")),
                          "radius");
  test.source = file.choice("source", kSources, sourceName);
  test.gauge = file.choice("gauge", kGauges, gaugeName);
  test.targetConic = file.number("target", -1);
  test.obstructionMm = scale * file.number("obstruction", 0);
  test.date = file.date();
  test.reference = file.text("reference");
  test.note = file.text("note");
  readZones(file, test, scale);
  readReadings(file, test, scale);

  if (const std::optional<MeasurementProblem> problem = measurementProblem(test)) {
    file.fail(file.nodeOf(*problem), problem->key, problem->what);
  }
  return test;
}

Measurement readMeasurementFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw MeasurementFileError(translated("{file}: a folder, not a test file", {{"file", path}}));
  }
  // A pipe is read as well (couteau analyse <(...)); one with no writer reads as empty.
  const std::optional<std::string> text =
      readInputFile(path, kLargestTestFileBytes, InputKind::Stream);
  if (!text) {
    throw MeasurementFileError(
        errno != EFBIG ? translated("{file}: cannot be read", {{"file", path}})
                       : translated("{file}: larger than 1 MB, not a test file", {{"file", path}}));
  }
  return measurementFromToml(*text, path);
}

std::string measurementToml(const Measurement& test) {
  const double scale = test.unit == LengthUnit::Inch ? kMmPerInch : 1;
  std::string out = "diameter = " + lengthText(test.diameterMm, scale) + "\n";
  out += "radius = " + lengthText(test.radiusMm, scale) + "\n";
  out += std::string("units = \"") + unitName(test.unit) + "\"\n";
  out += std::string("source = \"") + sourceName(test.source) + "\"\n";
  out += std::string("gauge = \"") + gaugeName(test.gauge) + "\"\n";
  out += "target = " + lengthText(test.targetConic, 1) + "\n";
  out += "obstruction = " + lengthText(test.obstructionMm, scale) + "\n";
  if (!test.date.empty()) {
    out += "date = " + test.date + "\n";
  }
  out += "reference = " + quoted(test.reference) + "\n";
  out += "note = " + quoted(test.note) + "\n";
  switch (test.zoneForm) {
    case ZoneForm::Edges:
    case ZoneForm::Radii:
      out += std::string(zoneFormName(test.zoneForm)) + " = " +
             listText(test.zonesMm.data(), test.zonesMm.size(), scale) + "\n";
      break;
    case ZoneForm::Slits:
      out += "slits = [";
      for (std::size_t i = 0; i + 1 < test.zonesMm.size(); i += 2) {
        out += (i == 0 ? "" : ", ") + listText(&test.zonesMm[i], 2, scale);
      }
      out += "]\n";
      break;
  }
  out += "readings = [\n";
  for (const std::vector<double>& row : test.readingsMm) {
    out += "  " + listText(row.data(), row.size(), scale) + ",\n";
  }
  return out + "]\n";
}

}  // namespace couteau
