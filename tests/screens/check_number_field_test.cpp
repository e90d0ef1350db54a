#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>

#include "entry.h"
#include "mirror_record.h"

namespace couteau {
namespace {

// What was left in fieldValue before the check, to see that a refusal leaves it.
constexpr float kEarlierValue = 7;

struct Case {
  std::string text;
  std::optional<float> value;  // none: refused
};

TEST(CheckNumberField, ReadsDigitsAndPointsOnly) {
  const Case cases[] = {
      {"200", 200.0f},
      {"0", 0.0f},
      {"10.15", 10.15f},
      {"12.5.3", 12.5f},
      {"12.", 12.0f},
      {".5", 0.5f},
      {"5..3", 5.0f},
      {".", 0.0f},
      {"..5", 0.0f},
      {"", 0.0f},
      {"007.250", 7.25f},
      // The nearest float, not the nearest double rounded again.
      {"16777217.00000000000001", 16777218.0f},
      {"340282346638528859811704183484516925440", FLT_MAX},
      {"0." + std::string(60, '0') + "1", 0.0f},
      {"-200", std::nullopt},
      {"+2", std::nullopt},
      {"200mm", std::nullopt},
      {"2e2", std::nullopt},
      {"2 00", std::nullopt},
      {" 2", std::nullopt},
      {"1,5", std::nullopt},
      {"\x82", std::nullopt},
      // Too large for a float.
      {"1" + std::string(39, '0'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    mirrorTest.inputText = c.text;
    mirrorTest.fieldValue = kEarlierValue;
    mirrorTest.fieldError = 0;
    checkNumberField();
    EXPECT_EQ(mirrorTest.fieldError, c.value ? 0 : 1);
    EXPECT_EQ(mirrorTest.fieldValue, c.value.value_or(kEarlierValue));
  }
}

}  // namespace
}  // namespace couteau
