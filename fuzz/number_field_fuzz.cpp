/*
 * Puts the input in the global record's text field, runs checkNumberField() and compares its
 * verdict with a separate reading of the same text. The fields are reset for each input, since the
 * record outlives a run.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entry.h"
#include "fuzz_keys.h"
#include "mirror_record.h"

using namespace couteau;
using fuzzing::require;

namespace {

// Negative, so no field of digits and points can give it by itself.
constexpr float kUntouched = -1.5f;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with at most one point, from the start.
std::string leadingDecimal(const std::string& text) {
  std::size_t end = 0;
  bool point = false;
  // A second point ends the number: "1.2.3" gives "1.2".
  while (end < text.size() && (isDigit(text[end]) || (text[end] == '.' && !point))) {
    point = point || text[end] == '.';
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mirrorTest = MirrorTest{};
  mirrorTest.inputText.assign(reinterpret_cast<const char*>(data), size);
  mirrorTest.fieldValue = kUntouched;
  checkNumberField();
  const std::string& text = mirrorTest.inputText;
  const bool allPass = text.find_first_not_of("0123456789.") == std::string::npos;
  require(mirrorTest.fieldError == 0 || mirrorTest.fieldError == 1, "fieldError neither 0 nor 1");
  if (mirrorTest.fieldError == 1) {
    require(mirrorTest.fieldValue == kUntouched, "a refused field changed fieldValue");
    // Such a field may be refused only when its number overflows a float, as forty nines do.
    require(!allPass || std::isinf(std::strtof(leadingDecimal(text).c_str(), nullptr)),
            "a field of digits and points refused");
    return 0;
  }
  require(allPass, "a field with another character accepted");
  std::string decimal = leadingDecimal(text);
  // An empty field or one of points alone must be accepted as 0.
  if (decimal.find_first_of("0123456789") == std::string::npos) {
    decimal = "0";
  }
  require(mirrorTest.fieldValue == std::strtof(decimal.c_str(), nullptr),
          "a field accepted with another value than its leading decimal");
  return 0;
}
