/*
 * Reads the local clock and turns dates between the month-first text and ISO 8601 with an offset.
 * The calendar rules live in dateProblem alone: isValidDate asks whether its answer is empty, and
 * dateOfDateTime sends its rearranged text through that. localDateTimeOn does no such check, so
 * its date must have passed one before.
 */
#include "date_source.h"

#include <cstdio>
#include <ctime>

#include "language.h"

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

namespace {

// The colon goes in before the last two characters: an offset of +0100 becomes +01:00.
std::string isoText(const std::tm& local) {
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime writes the offset as +hhmm.
  return std::string(text, length - 2).append(":").append(text + length - 2, 2);
}

}  // namespace

std::string localDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return isoText(local);
}

std::string localDateTimeOn(const std::string& date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Fixed positions: "12-31-2026" gives month 11, as tm counts months from 0, day 31 and year 126,
  // counted from 1900.
  local.tm_mon = std::stoi(date.substr(0, 2)) - 1;
  local.tm_mday = std::stoi(date.substr(3, 2));
  local.tm_year = std::stoi(date.substr(6, 4)) - 1900;
  // mktime gives the fields the offset from UTC of that day, which summer time may change.
  local.tm_isdst = -1;
  // Called for its effect on local, not its result; without it the offset printed would still be
  // today's.
  std::mktime(&local);
  return isoText(local);
}

std::optional<std::string> dateOfDateTime(const std::string& dateTime) {
  // The length test comes first so that the two dashes can be indexed. Text after the tenth
  // character is not looked at.
  if (dateTime.size() < 10 || dateTime[4] != '-' || dateTime[7] != '-') {
    return std::nullopt;
  }
  const std::string date =
      dateTime.substr(5, 2) + "-" + dateTime.substr(8, 2) + "-" + dateTime.substr(0, 4);
  if (!isValidDate(date)) {
    return std::nullopt;
  }
  return date;
}

std::string dateProblem(const std::string& date) {
  const std::string notTheForm =
      // TRANSLATORS: the date of --date, typed as month-day-year whatever the language; keep
      // MM-DD-YYYY and the example as they are.
      translated("not a date of the form MM-DD-YYYY (for example 12-31-2026)");
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') {
    return notTheForm;
  }
  int fields[3] = {0, 0, 0};
  const int starts[3] = {0, 3, 6};
  const int widths[3] = {2, 2, 4};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < widths[f]; ++i) {
      const char c = date[static_cast<std::size_t>(starts[f] + i)];
      if (c < '0' || c > '9') {
        return notTheForm;
      }
      // Builds the number digit by digit: "31" gives 3, then 3 * 10 + 1.
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  const int month = fields[0];
  const int day = fields[1];
  const int year = fields[2];
  // Must come before the table lookup below, which month - 1 indexes.
  if (month < 1 || month > 12) {
    return translated("the date does not exist: there is no month {month}",
                      {{"month", date.substr(0, 2)}});
  }
  // 2028 and 2000 are leap years, 1900 is not; so 02-29-2027 meets a limit of 28 and is refused.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = monthDays[month - 1];
  if (day < 1 || day > days) {
    return translated(
        // TRANSLATORS: the month as typed (02), its year (2027) and its number of days.
        "the date does not exist: month {month} of {year} has {days} days",
        {{"month", date.substr(0, 2)}, {"year", date.substr(6)}, {"days", std::to_string(days)}});
  }
  return {};
}

bool isValidDate(const std::string& date) {
  return dateProblem(date).empty();
}

}  // namespace couteau
