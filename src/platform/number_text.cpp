/*
 * Writes doubles as text through two library routes: snprintf with a count of figures given at run
 * time, and std::to_chars for the shortest form without exponent. The sign and zero rules work on
 * the finished text rather than on the value, so they follow the rounding already made.
 */
#include "number_text.h"

#include <cstdio>

namespace couteau {

namespace {

// The number as printf writes it by the format, whose one figure is the count.
std::string printed(const char* format, int count, double value) {
  std::array<char, 512> text{};
  std::snprintf(text.data(), text.size(), format, count, value);
  return text.data();
}

bool roundsToZero(const std::string& text) {
  // True when nothing but a sign, zeros and a point stands there, as in "-0.00"; "nan" and "inf"
  // hold letters and fail.
  return text.find_first_not_of("+-0.") == std::string::npos;
}

std::string withoutTrailingZeros(std::string text) {
  // Without a point the zeros count: "100" must not become "1". With one, "55.80" gives "55.8",
  // and "75.00" first "75.", then "75".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

}  // namespace

std::string fixed(double value, int decimals) {
  std::string text = fixedAsPrintf(value, decimals);
  if (text.front() == '-' && roundsToZero(text)) {
    text.erase(0, 1);
  }
  return text;
}

std::string fixedAsPrintf(double value, int decimals) {
  return printed("%.*f", decimals, value);
}

std::string fixedWithSign(double value, int decimals) {
  return printed("%+.*f", decimals, value);
}

std::string fixedAsChange(double value, int decimals) {
  const std::string text = fixed(value, decimals);
  // At two decimals 0.001 is already "0.00" here, so it gets no plus although the value is
  // positive.
  return text.front() == '-' || roundsToZero(text) ? text : "+" + text;
}

std::string trimmed(double value, int decimals) {
  return withoutTrailingZeros(fixed(value, decimals));
}

std::string trimmedAsPrintf(double value, int decimals) {
  return withoutTrailingZeros(fixedAsPrintf(value, decimals));
}

std::string millimetres(double value) {
  return trimmed(value, 2);
}

std::string significant(double value, int digits) {
  return printed("%.*g", digits, value);
}

std::string millimetresInSixFigures(double value) {
  return significant(value, 6);
}

std::string shortestFixed(double value) {
  // The longest is the least denormal's: "-0.", 323 zeros, then its digits.
  std::array<char, 400> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ptr;
  return std::string(text.data(), end);
}

}  // namespace couteau
