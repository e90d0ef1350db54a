#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <string>

namespace couteau {

// A number written as text, in one way wherever it stands: in the reports, the commands, the
// analysis' messages, the test files and the JSON. NaN and the infinities are written as printf
// writes them ("nan", "-inf").

// That many decimals, as printf's %.*f, but a value that rounds to zero shows no sign:
// fixed(2.005, 2) is "2.00" (2.005 is a hair below), fixed(-0.001, 2) is "0.00".
std::string fixed(double value, int decimals);
// As printf's %.*f itself, the sign of a value that rounds to zero kept ("-0.00"): the figures
// of the zones' tables and of the simulations, which have always been written so.
std::string fixedAsPrintf(double value, int decimals);
// With its sign always, as printf's %+.*f: "+0.76", "+0.00", "-0.00".
std::string fixedWithSign(double value, int decimals);
// A change, as fixed() with a plus before what grows: "+0.76", "-0.0003", and one that rounds
// to zero with no sign, "0.00".
std::string fixedAsChange(double value, int decimals);

// At most that many decimals, without the zeros at the end nor a point left alone, and no sign
// on a value that rounds to zero: trimmed(26.25, 2) "26.25", trimmed(55.8, 2) "55.8", "75".
std::string trimmed(double value, int decimals);
// The same, the sign of a value that rounds to zero kept as printf gives it ("-0").
std::string trimmedAsPrintf(double value, int decimals);
// A length in mm to the hundredth, as trimmed(value, 2): 26.25, 55.8, 75.
std::string millimetres(double value);

// That many significant digits, as printf's %.*g: the zeros at the end dropped, an exponent
// past them (1e+06, 1.5e-05), the sign of zero kept ("-0").
std::string significant(double value, int digits);
// A length in mm in six significant digits, as significant(value, 6): 203.2, 1234.57, 1e+06.
// The analysis' messages and the history's title write their lengths so, where the reports
// write millimetres().
std::string millimetresInSixFigures(double value);

// The shortest text that reads back to the same value of its type, as std::to_chars writes it:
// 10.15f gives "10.15", 0.1 "0.1", 1e+22 "1e+22", -0.0 "-0".
template <std::floating_point Number>
std::string shortest(Number value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}
// As shortest(), in digits and a point however large or small, never an exponent: 1e+22 is
// "10000000000000000000000", 1.5e-05 "0.000015"; what the screens' fields take.
std::string shortestFixed(double value);

}  // namespace couteau
