#include <algorithm>
#include <cmath>
#include <string>

#include "entry.h"
#include "mirror_record.h"
#include "nearest_float.h"
#include "number_field.h"
#include "runtime.h"

namespace couteau {

namespace {

bool isDigitOrPoint(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

}  // namespace

void checkNumberField() {
  const std::string& text = mirrorTest.inputText;
  if (!std::all_of(text.begin(), text.end(), isDigitOrPoint)) {
    mirrorTest.fieldError = 1;
    return;
  }
  // Over digits and points the conversion stops at a second point, so it reads the longest
  // leading decimal; nothing of it ("", ".") reads as 0.
  const float value = nearestFloat(text);
  if (std::isinf(value)) {
    mirrorTest.fieldError = 1;
    return;
  }
  mirrorTest.fieldValue = value;
  mirrorTest.fieldError = 0;
}

void readNumberField(int row, int column, int blanks) {
  do {
    screen().locate(row, column);
    screen().printLine(std::string(static_cast<std::size_t>(blanks), ' '));
    screen().locate(row, column);
    mirrorTest.inputText = keyboard().readLine("");
    checkNumberField();
  } while (mirrorTest.fieldError == 1);
}

}  // namespace couteau
