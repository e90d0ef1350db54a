#pragma once

#include <string>

namespace couteau {

struct TestHeading;

// A figure with a fixed number of decimals; a value that rounds to zero shows no sign.
std::string fixed(double value, int decimals);
// To the hundredth, without trailing zeros: 26.25, 55.8, 75.
std::string millimetres(double value);
// An ISO 8601 date-time as the reports show it: "2026-12-01 20:30".
std::string dateTime(const std::string& iso);
// How the reports name a test: its number, or its file.
std::string nameOf(const TestHeading& test);

}  // namespace couteau
