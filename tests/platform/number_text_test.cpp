/*
 * Pins down the text that the number writers produce, first with tables of exact strings and then
 * with random values read back by strtod and strtof. The tables catch the differences between
 * writers that look alike, such as signed zeros, rounding and the switch to an exponent. The
 * random test covers what no table can: that the shortest text still gives the same number, and
 * that one digit fewer does not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number_text.h"

namespace couteau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One row for any writer: the function pointer lets a single loop run them, and the name is
// carried apart because a pointer says nothing in a failure message.
struct TextCase {
  const char* writer;
  std::string (*write)(double value, int count);
  double value;
  int count;  // the decimals or the significant digits; none for millimetres
  std::string expected;
};

// millimetres() takes no count, so this gives it the signature the table's pointer needs and drops
// the number.
std::string millimetresOf(double value, int /*count*/) {
  return millimetres(value);
}

std::string sixFiguresOf(double value, int /*count*/) {
  return millimetresInSixFigures(value);
}

std::string shortestFixedOf(double value, int /*count*/) {
  return shortestFixed(value);
}

TEST(NumberText, WritesEachFigureAsItsFunctionSays) {
  // The same input tells the writers apart. For -0.004 at two decimals fixed gives 0.00 and
  // trimmedAsPrintf -0; fixedAsChange also gives 0.00, as it puts a sign only on a figure that is
  // not zero once rounded. Trimming stops at the point, so 100 keeps its zeros. In significant,
  // 999999.5 to six digits is a tie that rounds up to 1e+06.
  const TextCase cases[] = {
      // 2.005 and 1.005 are a hair below, 0.005 a hair above; 0.125 is exact, and goes even.
      {"fixed", fixed, 2.005, 2, "2.00"},
      {"fixed", fixed, 1.005, 2, "1.00"},
      {"fixed", fixed, 0.005, 2, "0.01"},
      {"fixed", fixed, -0.005, 2, "-0.01"},
      {"fixed", fixed, 0.125, 2, "0.12"},
      {"fixed", fixed, 0.375, 2, "0.38"},
      {"fixed", fixed, 2.5, 0, "2"},
      {"fixed", fixed, -0.0, 2, "0.00"},
      {"fixed", fixed, -0.004, 2, "0.00"},
      {"fixed", fixed, -1e-20, 3, "0.000"},
      {"fixed", fixed, 1e20, 1, "100000000000000000000.0"},
      {"fixed", fixed, -12.345, 1, "-12.3"},
      {"fixed", fixed, kInf, 2, "inf"},
      {"fixed", fixed, -kInf, 2, "-inf"},
      {"fixed", fixed, kNan, 2, "nan"},
      {"fixedAsPrintf", fixedAsPrintf, -0.0, 2, "-0.00"},
      {"fixedAsPrintf", fixedAsPrintf, -0.004, 4, "-0.0040"},
      {"fixedAsPrintf", fixedAsPrintf, -0.00004, 4, "-0.0000"},
      {"fixedAsPrintf", fixedAsPrintf, 55.8, 2, "55.80"},
      {"fixedWithSign", fixedWithSign, 0.76, 2, "+0.76"},
      {"fixedWithSign", fixedWithSign, 0.0, 2, "+0.00"},
      {"fixedWithSign", fixedWithSign, -0.0, 2, "-0.00"},
      {"fixedWithSign", fixedWithSign, -0.001, 2, "-0.00"},
      {"fixedAsChange", fixedAsChange, 0.76, 2, "+0.76"},
      {"fixedAsChange", fixedAsChange, -0.0003, 4, "-0.0003"},
      {"fixedAsChange", fixedAsChange, 0.0, 2, "0.00"},
      {"fixedAsChange", fixedAsChange, -0.0, 2, "0.00"},
      {"fixedAsChange", fixedAsChange, -0.004, 2, "0.00"},
      {"fixedAsChange", fixedAsChange, 0.004, 2, "0.00"},
      {"fixedAsChange", fixedAsChange, 12.345, 1, "+12.3"},
      {"trimmed", trimmed, 26.25, 2, "26.25"},
      {"trimmed", trimmed, 55.8, 2, "55.8"},
      {"trimmed", trimmed, 75, 2, "75"},
      {"trimmed", trimmed, 100, 2, "100"},
      {"trimmed", trimmed, 200, 0, "200"},
      {"trimmed", trimmed, 0.0005, 3, "0.001"},
      {"trimmed", trimmed, -0.0, 2, "0"},
      {"trimmed", trimmed, -0.004, 2, "0"},
      {"trimmed", trimmed, 1e21, 1, "1000000000000000000000"},
      {"trimmedAsPrintf", trimmedAsPrintf, -0.0, 2, "-0"},
      {"trimmedAsPrintf", trimmedAsPrintf, -0.004, 2, "-0"},
      {"trimmedAsPrintf", trimmedAsPrintf, 632.80, 1, "632.8"},
      {"trimmedAsPrintf", trimmedAsPrintf, 200, 0, "200"},
      {"millimetres", millimetresOf, 203.2, 0, "203.2"},
      {"millimetres", millimetresOf, 2.675, 0, "2.67"},
      {"millimetres", millimetresOf, 123456789.126, 0, "123456789.13"},
      {"millimetres", millimetresOf, 1e-9, 0, "0"},
      {"millimetres", millimetresOf, -0.0, 0, "0"},
      {"significant", significant, 1234.567, 6, "1234.57"},
      {"significant", significant, 999999.5, 6, "1e+06"},
      {"significant", significant, 1.5e-5, 6, "1.5e-05"},
      {"significant", significant, -0.0, 6, "-0"},
      {"significant", significant, 0.0, 6, "0"},
      {"significant", significant, double{0.1F}, 9, "0.100000001"},
      {"significant", significant, 203.2, 12, "203.2"},
      {"significant", significant, kNan, 6, "nan"},
      {"millimetresInSixFigures", sixFiguresOf, 203.2, 0, "203.2"},
      {"millimetresInSixFigures", sixFiguresOf, 1e6, 0, "1e+06"},
      {"millimetresInSixFigures", sixFiguresOf, -0.0, 0, "-0"},
      {"shortestFixed", shortestFixedOf, 203.2, 0, "203.2"},
      {"shortestFixed", shortestFixedOf, 1e22, 0, "10000000000000000000000"},
      {"shortestFixed", shortestFixedOf, 1.5e-5, 0, "0.000015"},
      {"shortestFixed", shortestFixedOf, double{10.15F}, 0, "10.149999618530273"},
      {"shortestFixed", shortestFixedOf, -0.0, 0, "-0"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.write(c.value, c.count), c.expected)
        << c.writer << "(" << c.value << ", " << c.count << ")";
  }
  // No figure is cut short, however large.
  EXPECT_EQ(fixed(1e300, 2).size(), 304U);
  EXPECT_EQ(fixed(-1e300, 2).substr(0, 6), "-10000");
  // The smallest double, about 4.94e-324, needs one digit: a 5 in the 324th decimal place, after
  // 323 zeros.
  EXPECT_EQ(shortestFixed(-std::numeric_limits<double>::denorm_min()),
            "-0." + std::string(323, '0') + "5");
  EXPECT_EQ(shortestFixed(std::numeric_limits<double>::max()).size(), 309U);
}

TEST(NumberText, ShortestIsTheShortestTextOfItsType) {
  // The shorter of the two notations is expected: 100 takes three characters against five for
  // 1e+02, while 1e22 takes five against 23.
  const std::pair<double, const char*> doubles[] = {
      {0.1, "0.1"},
      {100, "100"},
      {1e22, "1e+22"},
      {-0.0, "-0"},
      {123456789012345680.0, "123456789012345680"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {double{10.15F}, "10.149999618530273"},
  };
  for (const auto& [value, expected] : doubles) {
    EXPECT_EQ(shortest(value), expected) << value;
  }
  // These call the float overload, where fewer digits are enough: 10.15 tells 10.15F from its
  // neighbours, but widened to double, as above, it needs 10.149999618530273.
  const std::pair<float, const char*> floats[] = {
      {10.15F, "10.15"},
      {0.1F, "0.1"},
      {16777216.0F, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& [value, expected] : floats) {
    EXPECT_EQ(shortest(value), expected) << value;
  }
}

// The significant digits of a text of shortest(): no sign, point, exponent, nor the zeros
// around the digits.
int significantDigits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  // For 0 no other digit is found, npos erases the whole string and the count is 0. For 0.015 the
  // digits 0015 become 15, which counts 2.
  digits.erase(0, digits.find_first_not_of('0'));
  // On an empty string npos + 1 wraps to 0 and nothing is erased; 100 becomes 1.
  digits.erase(digits.find_last_not_of('0') + 1);
  return static_cast<int>(digits.size());
}

TEST(NumberText, ShortestReadsBackAndNoFewerDigitsDo) {
  // The seed is fixed, so a failure comes back on the next run with the same values.
  std::mt19937_64 bits(20261201);
  for (int i = 0; i < 20000; ++i) {
    // Random bits rather than random numbers reach tiny, huge and negative values alike, and may
    // give an infinity or a NaN.
    const std::uint64_t word = bits();
    double value = 0;
    std::memcpy(&value, &word, sizeof value);
    float single = 0;
    const auto half = static_cast<std::uint32_t>(word >> 32);
    std::memcpy(&single, &half, sizeof single);
    // A NaN equals nothing, itself included, so reading it back could never pass.
    if (std::isfinite(value)) {
      const std::string text = shortest(value);
      ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
      const std::string inFixed = shortestFixed(value);
      ASSERT_EQ(std::strtod(inFixed.c_str(), nullptr), value) << inFixed;
      ASSERT_EQ(inFixed.find('e'), std::string::npos) << inFixed;
      // A whole number past 2^53 is written with every digit of its value, shortest in
      // characters but not in significant digits.
      const bool digitsAreItsOwn =
          text.find_first_of(".e") != std::string::npos || std::fabs(value) < 0x1p53;
      const int digits = significantDigits(text);
      // One digit fewer must read back as another number. A one-digit text is left out, as there
      // is no shorter one to try.
      if (digitsAreItsOwn && digits > 1) {
        ASSERT_NE(std::strtod(significant(value, digits - 1).c_str(), nullptr), value) << text;
      }
    }
    if (std::isfinite(single)) {
      const std::string text = shortest(single);
      // strtof and not strtod: 10.15 read as a double differs from the float 10.15 widened for the
      // comparison.
      ASSERT_EQ(std::strtof(text.c_str(), nullptr), single) << text;
    }
  }
}

}  // namespace
}  // namespace couteau
