/*
 * Decides which cells of the display need a sixel image rather than a character, and makes the
 * pixels and the sixel text for them. A cell's 64 pixels packed in one integer serve both to tell
 * a drawing from a plain glyph and to compare the cell with what the terminal last got.
 * SixelCells::update gives runs of changed cells; scaledCells turns such a run into a bitmap at
 * the terminal's cell size, in the form sixelImage passes to the encoder of the sixel module.
 */
#include "sixel_cells.h"

#include "module.h"

namespace couteau {

namespace {

constexpr int kCellSize = 8;

// The cell pixel a terminal pixel shows: the one under its centre.
int sourceOf(int target, int targetSize) {
  // With a target size of 10, pixels 2 and 3 both give 2 (40 / 20 and 56 / 20), and the last
  // pixel, 9, gives 7 (152 / 20), so the result stays within the cell.
  return (2 * target + 1) * kCellSize / (2 * targetSize);
}

decltype(couteau_encode_sixel)* sixelEncoder(std::string& error) {
  return moduleFunction<decltype(couteau_encode_sixel)>("sixel", "couteau_encode_sixel", error);
}

}  // namespace

std::uint64_t drawnPixels(const Display& display, int row, int column) {
  const int left = (column - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  const std::array<std::uint8_t, 8>& rows = glyph(display.cell(row, column));
  std::uint64_t pixels = 0;
  std::uint64_t glyphPixels = 0;
  for (int y = 0; y < kCellSize; ++y) {
    // Both integers are filled in the same order, the top left pixel ending in the highest bit, so
    // that one comparison covers the whole cell.
    glyphPixels = glyphPixels << kCellSize | rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < kCellSize; ++x) {
      pixels = pixels << 1 | (display.pixel(left + x, top + y) ? 1 : 0);
    }
  }
  return pixels == glyphPixels ? 0 : pixels;
}

std::vector<std::uint8_t> scaledCells(const Display& display,
                                      int row,
                                      int first,
                                      int count,
                                      int width,
                                      int height) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(count * width * height));
  const int left = (first - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  for (int y = 0; y < height; ++y) {
    for (int cell = 0; cell < count; ++cell) {
      for (int x = 0; x < width; ++x) {
        pixels.push_back(
            display.pixel(left + cell * kCellSize + sourceOf(x, width), top + sourceOf(y, height))
                ? 1
                : 0);
      }
    }
  }
  return pixels;
}

bool sixelModuleLoads(std::string& error) {
  return sixelEncoder(error) != nullptr;
}

std::string sixelImage(const std::vector<std::uint8_t>& pixels,
                       int width,
                       int height,
                       const SixelColours& colours) {
  std::string error;
  auto* encode = sixelEncoder(error);
  std::string sixel;
  // An encoder that fails may already have appended a part of the image, which must not reach the
  // terminal.
  if (encode == nullptr || !encode(pixels.data(), width, height, colours, sixel)) {
    sixel.clear();
  }
  return sixel;
}

SixelCells::Changes SixelCells::update(const Display& display,
                                       const std::array<bool, Display::kRows>& rewritten,
                                       int lastRow) {
  Changes changes;
  for (int row = 1; row <= Display::kRows; ++row) {
    const bool wiped = rewritten[static_cast<std::size_t>(row - 1)];
    for (int column = 1; column <= Display::kColumns; ++column) {
      std::uint64_t& shown =
          shown_[static_cast<std::size_t>((row - 1) * Display::kColumns + column - 1)];
      // An image shown earlier on a row now past lastRow thus differs from 0 and is given up
      // below.
      const std::uint64_t wanted = row <= lastRow ? drawnPixels(display, row, column) : 0;
      // An unchanged cell is skipped unless its row was rewritten over an image, which then has to
      // be sent again.
      if (wanted == shown && !(wiped && shown != 0)) {
        continue;
      }
      // Only a cell that had an image gets here with 0, as 0 against 0 was skipped above.
      if (wanted == 0) {
        changes.characters.push_back({row, column});
      } else if (!changes.images.empty() && changes.images.back().row == row &&
                 changes.images.back().first + changes.images.back().count == column) {
        // Changed cells 3, 4 and 6 of a row give two runs, 3 with a count of 2 and 6 with a count
        // of 1.
        ++changes.images.back().count;
      } else {
        changes.images.push_back({row, column, 1});
      }
      // The change counts as shown from here on, so a caller that does not send it will not be
      // told of it again.
      shown = wanted;
    }
  }
  return changes;
}

}  // namespace couteau
