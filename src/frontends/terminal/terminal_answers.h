#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace couteau {

// A colour as red, green and blue from 0 to 255.
using Rgb = std::array<std::uint8_t, 3>;

// What a terminal answered to the questions asked at start: its primary device attributes
// (CSI c), the sizes of its character cell (CSI 16 t) and text area (CSI 14 t) in pixels, and
// its text's foreground and background colours (OSC 10 and OSC 11 with "?").
struct TerminalAnswers {
  bool attributes = false;  // the device attributes came: every earlier answer came before
  bool sixel = false;       // they list sixel graphics
  int cellWidth = 0;        // 0 when not told
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
};

// Takes every complete answer out of the bytes read from the terminal, into answers; what was
// typed meanwhile stays, in its order, and so does an answer not yet complete.
void takeAnswers(std::string& bytes, TerminalAnswers& answers);

}  // namespace couteau
