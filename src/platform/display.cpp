#include "display.h"

namespace couteau {

Display::Display() {
  clear();
}

void Display::clear() {
  cells_.fill(' ');
  pixels_.fill(0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

void Display::setCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Display::putChar(std::uint8_t code) {
  cells_[static_cast<std::size_t>((cursorRow_ - 1) * kColumns + cursorColumn_ - 1)] = code;
  ++cursorColumn_;
  ++version_;
}

void Display::newLine() {
  cursorColumn_ = 1;
  ++cursorRow_;
}

std::uint8_t Display::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

bool Display::pixel(int x, int y) const {
  return pixels_[static_cast<std::size_t>(y * kWidth + x)] != 0;
}

void Display::setPixel(int x, int y) {
  pixels_[static_cast<std::size_t>(y * kWidth + x)] = 1;
}

std::string Display::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    text += static_cast<char>(cell(row, column));
  }
  return text;
}

std::string Display::text() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += rowText(row) + "\n";
  }
  return text;
}

void Display::scrollUp() {}

}  // namespace couteau
