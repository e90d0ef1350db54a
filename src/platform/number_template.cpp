/*
 * Turns floats into code page 437 text, either inside the # fields of a template or as a number
 * standing alone. Both ways expand a finite value to its exact decimal digits, round that digit
 * string once, then cut it into integer part and fraction at the digit count kept beside it. NaN
 * and infinities must be answered before the expansion, which relies on finding a decimal point.
 * No state is kept between calls.
 */
#include "number_template.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace couteau {

namespace {

constexpr char kInfinity = '\xEC';  // ∞ in code page 437

// A magnitude as decimal digits with the point after the first `integerDigits` of them; the
// integer part has no leading zero, so zero has no integer digit.
struct Decimal {
  std::string digits;
  std::size_t integerDigits = 0;
};

// The exact value of a finite float: every float is a binary fraction of at most 149 places,
// so 149 decimals hold it without rounding.
Decimal exactDecimal(float value) {
  // Large enough for the longest result: 39 integer digits, the point and 149 decimals make 189
  // characters.
  std::array<char, 200> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                    std::fabs(static_cast<double>(value)), std::chars_format::fixed, 149);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t point = text.find('.');
  std::size_t skip = 0;
  while (skip < point && text[skip] == '0') {
    ++skip;
  }
  return Decimal{std::string(text.substr(skip, point - skip)) + std::string(text.substr(point + 1)),
                 point - skip};
}

// Keeps the first `keep` digits; an exact half rounds away from zero, so only the first
// dropped digit decides.
void roundDigits(Decimal& decimal, std::size_t keep) {
  std::string& digits = decimal.digits;
  if (keep >= digits.size()) {
    digits.append(keep - digits.size(), '0');
    return;
  }
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) {
    return;
  }
  // The carry runs left over the nines. If it passes the first digit, a new 1 goes in front and
  // the integer part grows by one, so the number of decimals stays the same: 9.96 kept to two
  // digits becomes 100 with two integer digits, 10.0.
  std::size_t i = keep;
  while (i > 0 && digits[i - 1] == '9') {
    digits[i - 1] = '0';
    --i;
  }
  if (i == 0) {
    digits.insert(digits.begin(), '1');
    ++decimal.integerDigits;
  } else {
    ++digits[i - 1];
  }
}

struct Field {
  std::size_t begin = 0;  // in the template
  std::size_t end = 0;
  std::size_t integerPositions = 0;
  bool point = false;
  std::size_t decimals = 0;
};

// Splits a template by the same rule as numberFields in language.cpp, which decides whether a
// translation keeps its fields. A second point ends a field, so "#.#.#" gives "#.#" and ".#".
std::vector<Field> fieldsOf(std::string_view tmpl) {
  std::vector<Field> fields;
  const auto countHashes = [&](std::size_t& at) {
    const std::size_t from = at;
    while (at < tmpl.size() && tmpl[at] == '#') {
      ++at;
    }
    return at - from;
  };
  std::size_t at = 0;
  while (at < tmpl.size()) {
    const bool starts =
        tmpl[at] == '#' || (tmpl[at] == '.' && at + 1 < tmpl.size() && tmpl[at + 1] == '#');
    if (!starts) {
      ++at;
      continue;
    }
    Field field;
    field.begin = at;
    field.integerPositions = countHashes(at);
    if (at < tmpl.size() && tmpl[at] == '.') {
      field.point = true;
      ++at;
      field.decimals = countHashes(at);
    }
    field.end = at;
    fields.push_back(field);
  }
  return fields;
}

std::string formatField(const Field& field, float value) {
  const std::size_t width = field.end - field.begin;
  const std::string sign = value < 0 ? "-" : "";
  std::string text;
  if (std::isnan(value)) {
    text = "?";
  } else if (std::isinf(value)) {
    text = sign + kInfinity;
  } else {
    Decimal decimal = exactDecimal(value);
    roundDigits(decimal, decimal.integerDigits + field.decimals);
    const std::string integer = decimal.digits.substr(0, decimal.integerDigits);
    const std::string fraction =
        field.point ? std::string(".").append(decimal.digits, decimal.integerDigits) : "";
    text = sign + integer + fraction;
    // A value below 1 has no integer digit: 0.5 gives "0.50" in "#.##" but ".50" in ".##". A text
    // already too wide gets its zero as well, so -0.5 in ".##" comes out as "%-0.50".
    if (integer.empty() && (field.integerPositions > 0 || text.size() > width)) {
      text = sign + "0" + fraction;
    }
  }
  // A number too wide is written whole behind a percent sign, never cut: 1234 in "##" gives
  // "%1234", which shifts what follows it.
  if (text.size() > width) {
    return "%" + text;
  }
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string formatTemplate(std::string_view tmpl, std::span<const float> items) {
  const std::vector<Field> fields = fieldsOf(tmpl);
  if (fields.empty()) {
    return std::string(tmpl);
  }
  const std::string_view lead = tmpl.substr(0, fields.front().begin);
  std::string out(lead);
  std::size_t next = 0;
  for (const float item : items) {
    // More items than fields take the template again from its start.
    if (next == fields.size()) {
      next = 0;
      out += lead;
    }
    const Field& field = fields[next++];
    out += formatField(field, item);
    // The literal after a field is written even when no item is left for the next one: 1, 2 and 3
    // in "A # B #" give "A 1 B 2A 3 B ".
    const std::size_t literalEnd = next < fields.size() ? fields[next].begin : tmpl.size();
    out += tmpl.substr(field.end, literalEnd - field.end);
  }
  return out;
}

std::string formatPlainNumber(float value) {
  constexpr std::size_t kSignificant = 7;
  const std::string sign = value < 0 ? "-" : " ";
  if (std::isnan(value)) {
    return " ? ";
  }
  if (std::isinf(value)) {
    return sign + kInfinity + " ";
  }
  Decimal decimal = exactDecimal(value);
  const std::size_t first = decimal.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return " 0 ";
  }
  roundDigits(decimal, first + kSignificant);
  const std::string& digits = decimal.digits;
  // Searched again because rounding can move the first significant digit: the float nearest 0.01
  // is 0.00999999977..., whose carry turns the zero before the nines into a 1.
  const std::size_t lead = digits.find_first_not_of('0');
  const auto exponent = static_cast<long>(decimal.integerDigits) - 1 - static_cast<long>(lead);
  const auto trimmed = [](std::string text) {
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  };
  std::string text;
  // Below exponent 7 the integer digits all lie within the seven kept, so the cuts at
  // integerDigits stay inside the string. 12345678 has exponent 7 and becomes "1.234568E+07".
  if (exponent >= -7 && exponent < static_cast<long>(kSignificant)) {
    const std::string integer = digits.substr(0, decimal.integerDigits);
    const std::string fraction = trimmed(digits.substr(decimal.integerDigits));
    text = (integer.empty() ? "0" : integer) + (fraction.empty() ? "" : "." + fraction);
  } else {
    const std::string fraction = trimmed(digits.substr(lead + 1));
    const std::string power = std::to_string(std::labs(exponent));
    text = digits.substr(lead, 1) + (fraction.empty() ? "" : "." + fraction) +
           (exponent < 0 ? "E-" : "E+") + (power.size() < 2 ? "0" : "") + power;
  }
  return sign + text + " ";
}

}  // namespace couteau
