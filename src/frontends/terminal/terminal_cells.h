#pragma once

#include "display.h"

namespace couteau {

// The character a terminal shows for one cell of the display: its code page 437 character, or
// for a blank cell with lit pixels (lines, points, the fill) the braille pattern of them, each
// of the 2x4 dots standing for a 4x2 block of pixels: lines stay whole, dotted lines broken,
// and the fill lighter than a line.
char32_t shownCharacter(const Display& display, int row, int column);

}  // namespace couteau
