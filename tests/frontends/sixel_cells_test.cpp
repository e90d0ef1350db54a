#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sixel_cells.h"

namespace couteau {
namespace {

using Images = std::vector<SixelCells::Run>;

constexpr std::array<bool, Display::kRows> kNoneRewritten{};

TEST(SixelCells, OnlyCellsWithDrawnPixelsAreImagesAndEachIsSentOnce) {
  Display display;
  display.setCursor(3, 10);
  display.putChar('A');  // a character alone is left to the terminal
  for (int x = 0; x < 24; ++x) {
    display.setPixel(8 + x, 4);  // row 1, columns 2 to 4
  }
  display.setPixel(9 * 8 + 3, 2 * 8 + 7);  // a dot on the 'A' of row 3, column 10
  SixelCells cells;
  const SixelCells::Changes first = cells.update(display, kNoneRewritten, Display::kRows);
  EXPECT_EQ(first.images, (Images{{1, 2, 3}, {3, 10, 1}}));
  EXPECT_TRUE(first.characters.empty());

  // Nothing new drawn: nothing sent.
  const SixelCells::Changes again = cells.update(display, kNoneRewritten, Display::kRows);
  EXPECT_TRUE(again.images.empty());
  EXPECT_TRUE(again.characters.empty());

  // One more pixel: only its cell; a rewritten row: every image of it.
  display.setPixel(8 * 8, 0);
  std::array<bool, Display::kRows> rewritten{};
  rewritten[0] = true;
  EXPECT_EQ(cells.update(display, kNoneRewritten, Display::kRows).images, (Images{{1, 9, 1}}));
  EXPECT_EQ(cells.update(display, rewritten, Display::kRows).images,
            (Images{{1, 2, 3}, {1, 9, 1}}));

  // A new screen: the images give way to the characters, and the last row gets none.
  display.clear();
  display.setPixel(0, 24 * 8);
  const SixelCells::Changes cleared = cells.update(display, kNoneRewritten, Display::kRows - 1);
  EXPECT_TRUE(cleared.images.empty());
  EXPECT_EQ(cleared.characters,
            (std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {1, 4}, {1, 9}, {3, 10}}));

  cells.forget();
  EXPECT_EQ(cells.update(display, kNoneRewritten, Display::kRows).images, (Images{{25, 1, 1}}));
}

// A terminal that erases a row may keep its images under the erased cells: a cell whose image
// is no longer wanted has its character written, rewritten row or not; one still wanted is sent
// again.
TEST(SixelCells, ImagesOnRewrittenRowsGiveWayToTheirCharacters) {
  Display display;
  for (int x = 0; x < 16; ++x) {
    display.setPixel(x, 8 * 7 + 6);  // row 8, columns 1 and 2
  }
  SixelCells cells;
  EXPECT_EQ(cells.update(display, kNoneRewritten, Display::kRows).images, (Images{{8, 1, 2}}));

  display.clear();
  for (int x = 8; x < 16; ++x) {
    display.setPixel(x, 8 * 7 + 6);  // column 2 only
  }
  display.setCursor(8, 5);
  display.putChar('Z');
  std::array<bool, Display::kRows> rewritten{};
  rewritten[7] = true;
  const SixelCells::Changes changes = cells.update(display, rewritten, Display::kRows);
  EXPECT_EQ(changes.images, (Images{{8, 2, 1}}));
  EXPECT_EQ(changes.characters, (std::vector<std::array<int, 2>>{{8, 1}}));

  // Rewritten again with nothing changed: the image again, no character.
  const SixelCells::Changes again = cells.update(display, rewritten, Display::kRows);
  EXPECT_EQ(again.images, (Images{{8, 2, 1}}));
  EXPECT_TRUE(again.characters.empty());
}

TEST(SixelCells, CellsAreScaledNearestNeighbourToTheTerminalCell) {
  Display display;
  // A diagonal in the cell of row 2, column 3, and a full column in the next one.
  for (int i = 0; i < 8; ++i) {
    display.setPixel(16 + i, 8 + i);
    display.setPixel(24 + 7, 8 + i);
  }
  const int width = 10;
  const int height = 17;
  const std::vector<std::uint8_t> pixels = scaledCells(display, 2, 3, 2, width, height);
  ASSERT_EQ(pixels.size(), std::size_t{2 * width * height});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 2 * width; ++x) {
      const int cellX = (2 * (x % width) + 1) * 8 / (2 * width);
      const int cellY = (2 * y + 1) * 8 / (2 * height);
      const bool lit = x < width ? cellX == cellY : cellX == 7;
      EXPECT_EQ(pixels[static_cast<std::size_t>(y * 2 * width + x)], lit ? 1 : 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace couteau
