#include "date_source.h"

#include <cstdio>
#include <ctime>

namespace couteau {

std::string SystemDate::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

bool isValidDate(const std::string& date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') {
    return false;
  }
  int fields[3] = {0, 0, 0};
  const int starts[3] = {0, 3, 6};
  const int widths[3] = {2, 2, 4};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < widths[f]; ++i) {
      const char c = date[static_cast<std::size_t>(starts[f] + i)];
      if (c < '0' || c > '9') {
        return false;
      }
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  const int month = fields[0];
  const int day = fields[1];
  const int year = fields[2];
  if (month < 1 || month > 12 || day < 1) {
    return false;
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= monthDays[month - 1];
}

}  // namespace couteau
