/*
 * Turns numbers, date-times and test headings into the short texts that reports print.
 */
#include "report_text.h"

#include <array>
#include <cstdio>

#include "analyse.h"

namespace couteau {

std::string fixed(double value, int decimals) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  std::string shown = text.data();
  // At two decimals -0.004 prints as -0.00 and loses its sign, while -0.01 holds another digit and
  // keeps it.
  if (shown.front() == '-' && shown.find_first_not_of("-0.") == std::string::npos) {
    shown.erase(0, 1);
  }
  return shown;
}

std::string millimetres(double value) {
  std::string text = fixed(value, 2);
  // 75.00 becomes "75." and then 75; the point stops 100.00 from losing its own zeros.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

std::string dateTime(const std::string& iso) {
  std::string shown = iso.substr(0, 16);
  if (shown.size() > 10 && shown[10] == 'T') {
    shown[10] = ' ';
  }
  return shown;
}

std::string nameOf(const TestHeading& test) {
  return test.file.empty() ? std::to_string(test.number) : test.file;
}

}  // namespace couteau
