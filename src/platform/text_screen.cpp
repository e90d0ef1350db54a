#include "text_screen.h"

namespace couteau {

void TextScreen::clear() {
  display_.clear();
}

void TextScreen::locate(int row, int column) {
  display_.setCursor(row, column);
}

void TextScreen::print(std::string_view text) {
  for (const char c : text) {
    display_.putChar(static_cast<std::uint8_t>(c));
  }
}

void TextScreen::printLine(std::string_view text) {
  print(text);
  display_.newLine();
}

}  // namespace couteau
