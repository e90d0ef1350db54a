#pragma once

#include "display.h"

namespace couteau {

// A braille character is kBrailleBlank plus the bits of its dots, each of dot row 0 to 3 from
// the top and dot column 0 or 1.
constexpr char32_t kBrailleBlank = 0x2800;
char32_t brailleDot(int row, int column);

// The character a terminal shows for one cell of the display: its code page 437 character, or
// for a blank cell with lit pixels (lines, points, the fill) the braille pattern of them, each
// of the 2x4 dots standing for a 4x2 block of pixels: lines stay whole, dotted lines broken,
// and the fill lighter than a line.
char32_t shownCharacter(const Display& display, int row, int column);

}  // namespace couteau
