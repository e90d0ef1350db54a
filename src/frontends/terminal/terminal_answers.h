#pragma once

#include <string>

namespace couteau {

// What a terminal answered to the questions asked at start: its primary device attributes
// (CSI c) and the sizes of its character cell (CSI 16 t) and text area (CSI 14 t) in pixels.
struct TerminalAnswers {
  bool attributes = false;  // the device attributes came: every earlier answer came before
  bool sixel = false;       // they list sixel graphics
  int cellWidth = 0;        // 0 when not told
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
};

// Takes every complete answer out of the bytes read from the terminal, into answers; what was
// typed meanwhile stays, in its order, and so does an answer not yet complete.
void takeAnswers(std::string& bytes, TerminalAnswers& answers);

}  // namespace couteau
