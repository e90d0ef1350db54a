#pragma once

#include <initializer_list>
#include <string_view>

#include "display.h"

namespace couteau {

// Text printing on the display, as the screens lay themselves out: by absolute cursor
// placement, texts and numbers laid out by templates. Texts are code page 437.
class TextScreen {
 public:
  explicit TextScreen(Display& display) : display_(display) {}

  void clear();
  void locate(int row, int column);

  // Leaves the cursor behind the text.
  void print(std::string_view text);
  // Prints the text, then moves the cursor to column 1 of the next row.
  void printLine(std::string_view text = {});

  // Without template: " 4 " for 4.
  void printNumber(float value);

  void printUsing(std::string_view tmpl, std::initializer_list<float> items);
  void printUsingLine(std::string_view tmpl, std::initializer_list<float> items);

  Display& display() { return display_; }

 private:
  Display& display_;
};

}  // namespace couteau
