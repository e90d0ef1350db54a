/*
 * Turns texts and formatted numbers into single bytes put on the Display at its cursor; the
 * printing methods all go through print, and only the line forms then call newLine.
 */
#include "text_screen.h"

#include "number_template.h"

namespace couteau {

void TextScreen::clear() {
  display_.clear();
}

void TextScreen::locate(int row, int column) {
  display_.setCursor(row, column);
}

void TextScreen::print(std::string_view text) {
  for (const char c : text) {
    // The cast keeps bytes above 127 positive where char is signed: 0x82 stays 130.
    display_.putChar(static_cast<std::uint8_t>(c));
  }
}

void TextScreen::printLine(std::string_view text) {
  print(text);
  display_.newLine();
}

void TextScreen::printNumber(float value) {
  print(formatPlainNumber(value));
}

void TextScreen::printUsing(std::string_view tmpl, std::initializer_list<float> items) {
  print(formatTemplate(tmpl, items));
}

void TextScreen::printUsingLine(std::string_view tmpl, std::initializer_list<float> items) {
  printLine(formatTemplate(tmpl, items));
}

}  // namespace couteau
