#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "command_options.h"

namespace couteau {
namespace {

// The numbers of the commands' options: plain decimals, as typed on the screens, and nothing
// that a C library conversion would also read (a blank, an exponent, hexadecimal, inf).
TEST(CommandOptions, PlainDecimals) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"50", 50},
      {"632.8", 632.8},
      {"0.5", 0.5},
      {".5", 0.5},
      {"12.", 12},
      {"0", 0},
      {"-3", -3},
      {"-0.25", -0.25},
      {"007", 7},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"0x10", {}},
      {"0X1p4", {}},
      {"1e2", {}},
      {"1E2", {}},
      {"inf", {}},
      {"nan", {}},
      {"infinity", {}},
      {" 5", {}},
      {"5 ", {}},
      {"+5", {}},
      {"--5", {}},
      {"5-", {}},
      {"1.2.3", {}},
      {"10,15", {}},
      {"50mm", {}},
      {"\t5", {}},
      {std::string(400, '9'), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readDecimal(c.text), c.value) << "'" << c.text << "'";
  }
  EXPECT_EQ(decimalOption("--obstruction", "50"), 50);
  try {
    decimalOption("--obstruction", "0x10");
    ADD_FAILURE() << "0x10 accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "--obstruction 0x10: not a plain decimal number");
  }
}

TEST(CommandOptions, WholeNumbers) {
  const struct {
    std::string text;
    std::optional<int> value;
  } cases[] = {
      {"1", 1},     {"12", 12},         {"0", 0},    {"2147483647", 2147483647},
      {"", {}},     {"2147483648", {}}, {"-1", {}},  {"+1", {}},
      {"0x10", {}}, {"0b11", {}},       {"3.0", {}}, {" 3", {}},
      {"3 ", {}},   {"1e1", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWholeNumber(c.text), c.value) << "'" << c.text << "'";
  }
}

// The light a mirror is tested in, from the near ultraviolet to the near infrared; the
// refusal says the range.
TEST(CommandOptions, Wavelengths) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"560", 560},    {"200", 200},     {"2000", 2000},  {"632.8", 632.8},
      {"199.99", {}},  {"2000.01", {}},  {"0", {}},       {"-560", {}},
      {"0.00001", {}}, {"0.000001", {}}, {"1000000", {}},
  };
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(wavelengthOption(c.text), c.value) << c.text;
    } catch (const std::invalid_argument& error) {
      EXPECT_FALSE(c.value) << c.text;
      EXPECT_EQ(error.what(), "--wavelength " + c.text + ": from 200 to 2000 nm");
    }
  }
  EXPECT_THROW(wavelengthOption("green"), std::invalid_argument);
}

}  // namespace
}  // namespace couteau
