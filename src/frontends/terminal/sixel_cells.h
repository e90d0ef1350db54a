#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display.h"
#include "terminal_answers.h"

namespace couteau {

// The 8x8 pixels of a cell, a byte per pixel row from the top, the leftmost pixel in the
// highest bit, when they are more than its character's glyph (lines, dots, the fill); else 0.
std::uint64_t drawnPixels(const Display& display, int row, int column);

// The cells of a row from column first, count of them, each scaled nearest-neighbour to
// width x height terminal pixels: a byte per pixel, 1 where lit, row by row.
std::vector<std::uint8_t> scaledCells(const Display& display,
                                      int row,
                                      int first,
                                      int count,
                                      int width,
                                      int height);

// The colours of an image: the lit pixels in the foreground, the others in the background.
struct SixelColours {
  Rgb foreground{255, 255, 255};
  Rgb background{0, 0, 0};
};

// Whether the sixel module loads; if not, why.
bool sixelModuleLoads(std::string& error);

// Those pixels as a sixel image from the sixel module; empty when the module cannot be loaded
// or fails.
std::string sixelImage(const std::vector<std::uint8_t>& pixels,
                       int width,
                       int height,
                       const SixelColours& colours);

// The sixel module's entry point: the image appended to sixel, false when libsixel fails.
extern "C" bool couteau_encode_sixel(const std::uint8_t* pixels,
                                     int width,
                                     int height,
                                     const SixelColours& colours,
                                     std::string& sixel);

// Which cells the terminal shows as sixel images, and what to send to bring it to the display:
// a cell with drawn pixels is an image of exactly its 8x8 pixels, its character included; the
// others are left to the characters.
class SixelCells {
 public:
  // Cells from column first on, count of them, to send as one image.
  struct Run {
    int row;
    int first;
    int count;
    bool operator==(const Run&) const = default;
  };
  struct Changes {
    std::vector<Run> images;
    // Cells whose image must give way to their character, as row and column. The character is
    // to be written again even where the row was rewritten: a terminal may erase a row without
    // taking the images off it (xterm keeps them under erased cells, and shows them again when
    // the cell is drawn anew, as when the cursor passes), but never keeps them under a
    // character written over them.
    std::vector<std::array<int, 2>> characters;
  };

  // The terminal was cleared or repainted: no image is left on it.
  void forget() { shown_.fill(0); }

  // What changed since the last update; rewritten rows are those the characters were written
  // or erased on again, which hides the images there: those still wanted are sent again, the
  // others give way to their characters. Rows past lastRow get no image.
  Changes update(const Display& display,
                 const std::array<bool, Display::kRows>& rewritten,
                 int lastRow);

 private:
  std::array<std::uint64_t, Display::kRows * Display::kColumns> shown_{};
};

}  // namespace couteau
