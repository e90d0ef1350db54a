#pragma once

#include <optional>
#include <string>

namespace couteau {

// The system date, "mm-dd-yyyy".
class DateSource {
 public:
  virtual ~DateSource() = default;
  // Called each time the program reads the date.
  virtual std::string today() = 0;
};

class SystemDate : public DateSource {
 public:
  std::string today() override;
};

class FixedDate : public DateSource {
 public:
  explicit FixedDate(std::string date) : date_(std::move(date)) {}
  std::string today() override { return date_; }

 private:
  std::string date_;
};

// The local date and time as ISO 8601 with the offset from UTC, "2026-12-31T10:15:42+01:00".
std::string localDateTime();
// The same on another day, a valid "mm-dd-yyyy": that date at the local time of day.
std::string localDateTimeOn(const std::string& date);
// The "mm-dd-yyyy" date of an ISO 8601 date and time; none when it holds no valid date.
std::optional<std::string> dateOfDateTime(const std::string& dateTime);

// Why a text is not a valid "mm-dd-yyyy" date: not of that form, or a day that does not exist;
// empty for a valid date.
std::string dateProblem(const std::string& date);
// Whether a text is a valid "mm-dd-yyyy" date.
bool isValidDate(const std::string& date);

}  // namespace couteau
