/*
 * Draws points, lines, dotted lines and tiled fills through Graphics and compares the result with
 * the pixels of a Display. The fixture builds its Graphics on its own Display, so drawing calls
 * land in the picture that the helpers read back, as rows of '#' and '.' for a window or as one
 * count of lit pixels. Within a test the drawings add up until the display is cleared, so a
 * boundary has to be drawn before the fill it is to stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "display.h"
#include "graphics.h"
#include "picture_art.h"

namespace couteau {
namespace {

using testing::pictureArt;

// One byte per tile row, high bit leftmost: 0x10 lights the fourth of 8 pixels and the two zero
// bytes leave the next rows dark. Since 23 of the tile's 24 pixels stay dark, a fill with it
// leaves much of the filled area looking unpainted.
constexpr std::uint8_t kSparseDots[] = {0x10, 0x00, 0x00};

class GraphicsTest : public ::testing::Test {
 protected:
  std::string art(int left, int top, int width, int height) const {
    return pictureArt(display, left, top, width, height);
  }
  // Counts over the whole picture, so a stray pixel shows up even where no art window looks.
  int litCount() const {
    int count = 0;
    for (int y = 0; y < Display::kHeight; ++y) {
      for (int x = 0; x < Display::kWidth; ++x) {
        count += display.pixel(x, y) ? 1 : 0;
      }
    }
    return count;
  }

  // Must stay declared before graphics, which is constructed from it.
  Display display;
  Graphics graphics{display};
};

TEST_F(GraphicsTest, LinesIncludeBothEnds) {
  graphics.line(1, 1, 8, 3);
  graphics.line(1, 5, 1, 5);
  // Steeper than it is wide, so it lights one pixel per row; in row 3 that is x = 7, while x = 8
  // beside it is the end of the first line.
  graphics.line(9, 0, 6, 6);
  EXPECT_EQ(art(0, 0, 11, 7),
            ".........#.\n"
            ".##.....#..\n"
            "...####.#..\n"
            ".......##..\n"
            ".......#...\n"
            ".#....#....\n"
            "......#....\n");
}

TEST_F(GraphicsTest, CoordinatesRoundToNearestHalvesToEven) {
  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.49 -> 3, 4.51 -> 5, -0.5 -> 0.
  graphics.point(0.5f, 0);
  graphics.point(1.5f, 1);
  // Tells halves-to-even from rounding halves up, which would give 3 here.
  graphics.point(2.5f, 2);
  graphics.point(3.49f, 3);
  graphics.point(4.51f, 4);
  // Rounding the half away from zero would give -1 and lose the point off the left edge.
  graphics.point(-0.5f, 5);
  EXPECT_EQ(art(0, 0, 6, 6),
            "#.....\n"
            "..#...\n"
            "..#...\n"
            "...#..\n"
            ".....#\n"
            "#.....\n");
}

TEST_F(GraphicsTest, DottedStyleRunsFromTheFirstPointAndRepeats) {
  // The high bit belongs to the first point. 0x8001 lights steps 0 and 15, then step 16 starts the
  // pattern again, hence the pair at x = 15 and 16.
  graphics.dottedLine(0, 0, 19, 0, 0x8001);
  // Drawn right to left, so the pattern counts from x = 19: steps 0 and 1 are x = 19 and 18, steps
  // 16 and 17 are x = 3 and 2.
  graphics.dottedLine(19, 1, 0, 1, 0xC000);
  graphics.line(0, 2, 19, 2);
  graphics.dottedLine(0, 2, 19, 2, 0x5555);  // clear bits leave lit pixels lit
  EXPECT_EQ(art(0, 0, 20, 3),
            "#..............##...\n"
            "..##..............##\n"
            "####################\n");
}

TEST_F(GraphicsTest, DottedLineKeepsItsPhaseWhereTheStartIsClipped) {
  // 0x5555 lights the odd steps. x = 0 is step 3 and lit; a pattern restarted at the picture's
  // edge would leave it dark.
  graphics.dottedLine(-3, 0, 5, 0, 0x5555);
  EXPECT_EQ(art(0, 0, 6, 1), "#.#.#.\n");
}

TEST_F(GraphicsTest, LinesAreClippedToThePicture) {
  // Clipping must keep the slope: the line enters at (0, 198), halfway up from its start, and
  // leaves below row 199 after x = 2.
  graphics.line(-6, 195, 6, 201);
  graphics.line(636, -2, 642, 4);
  EXPECT_EQ(art(0, 195, 6, 5),
            "......\n"
            "......\n"
            "......\n"
            "#.....\n"
            ".##...\n");
  EXPECT_EQ(art(634, 0, 6, 3),
            "....#.\n"
            ".....#\n"
            "......\n");
}

TEST_F(GraphicsTest, HugeAndNonFiniteCoordinates) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    int lit;  // pixels lit on the picture
  };
  for (const Case& c : {
           Case{"nan", 10, 10, nan, 20, 0},
           Case{"inf", 10, 10, 20, inf, 0},
           Case{"-inf", -inf, 10, 20, 10, 0},
           Case{"far across the picture", -1e30f, 100, 1e30f, 100, 640},
           Case{"far down the picture", 320, -3e38f, 320, 3e38f, 200},
           Case{"far away from it", 1e9f, 1e9f, 2e9f, -1e9f, 0},
           Case{"from the picture far out", 100, 50, 1e20f, 50, 540},
           Case{"beyond int range nearby", 5e9f, 5e9f, 5e9f, 5e9f, 0},
       }) {
    SCOPED_TRACE(c.name);
    display.clear();
    graphics.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(litCount(), c.lit);
    display.clear();
    graphics.point(c.x1, c.y1);
    graphics.dottedLine(c.x1, c.y1, c.x2, c.y2);
    // The bound is half the solid line plus one pixel for the point. The extra one matters in the
    // "nan" case, whose start (10, 10) is finite and may be lit although its line draws nothing.
    EXPECT_LE(litCount(), c.lit / 2 + 1);
  }
}

TEST_F(GraphicsTest, FillPaintsTheTileAnchoredToTheScreenInsideItsBoundary) {
  // A closed box with a letter inside it: glyph pixels bound the fill too.
  graphics.line(2, 1, 20, 1);
  graphics.line(20, 1, 20, 11);
  graphics.line(20, 11, 2, 11);
  graphics.line(2, 11, 2, 1);
  display.setCursor(1, 2);
  display.putChar(0xDB);  // a full block at pixels 8-15, rows 0-7
  // The tile is not aligned to the seed: x = 4 and y = 9 still give dots at x = 3, 11 and 19 on
  // rows 3, 6 and 9. Those at x = 11 on rows 3 and 6 fall within the block. The fill reaches the
  // right side through rows 8 to 10 beneath it.
  graphics.fill(4, 9, kSparseDots);
  EXPECT_EQ(art(0, 0, 24, 13),
            "........########........\n"
            "..###################...\n"
            "..#.....########....#...\n"
            "..##....########...##...\n"
            "..#.....########....#...\n"
            "..#.....########....#...\n"
            "..##....########...##...\n"
            "..#.....########....#...\n"
            "..#.................#...\n"
            "..##.......#.......##...\n"
            "..#.................#...\n"
            "..###################...\n"
            "........................\n");
}

TEST_F(GraphicsTest, FillStopsAtLitPixelsOnly) {
  struct Case {
    const char* name;
    int seedX, seedY;
    int lit;
  };
  graphics.line(0, 100, 639, 100);
  const int lineLit = 640;
  for (const Case& c : {
           Case{"seed on a lit pixel", 5, 100, lineLit},
           Case{"seed off the picture", -1, 50, lineLit},
           Case{"seed below the picture", 10, 200, lineLit},
           // Rows 0-99: 80 dots on each of rows 0, 3, ..., 99 (34 rows).
           Case{"upper half", 5, 5, lineLit + 80 * 34},
           // Rows 101-199: rows 102, 105, ..., 198 (33 rows).
           Case{"lower half", 5, 150, lineLit + 80 * 33},
       }) {
    SCOPED_TRACE(c.name);
    display.clear();
    graphics.line(0, 100, 639, 100);
    // A seed that is lit or off the picture paints nothing, leaving 640. For the upper half the
    // count is 640 + 80 * 34 = 3360.
    graphics.fill(c.seedX, c.seedY, kSparseDots);
    EXPECT_EQ(litCount(), c.lit);
  }
}

TEST_F(GraphicsTest, FillOfAWholeDarkScreenWithASolidTileLightsIt) {
  constexpr std::uint8_t solid[] = {0xFF};
  graphics.fill(320, 100, solid);
  EXPECT_EQ(litCount(), Display::kWidth * Display::kHeight);
}

// The frame and profile of a graph, filled under the profile with sparse dots.
TEST_F(GraphicsTest, ProfileFrameFilledUnderTheProfile) {
  graphics.line(50, 140, 450, 140);
  graphics.line(450, 140, 450, 10);
  graphics.line(50, 140, 50, 0);
  graphics.line(40, 10, 450, 10);
  // The end points lie on the frame's sides, x = 50 and x = 450, which closes the area under the
  // profile.
  const float profile[][2] = {{50, 67}, {194, 56}, {314, 138}, {382, 12}, {450, 138}};
  for (int i = 0; i + 1 < 5; ++i) {
    graphics.line(profile[i][0], profile[i][1], profile[i + 1][0], profile[i + 1][1]);
  }
  graphics.dottedLine(50, 194, 450, 194, 0x5555);
  // The valley's lowest point is on row 138 and the frame's base on row 140, so row 139 stays open
  // and one seed reaches both sides. The profile's diagonal steps must hold the fill back.
  graphics.fill(55, 139, kSparseDots);

  // Dots at x = 8k + 3 on every third row, under the profile only: left of the valley at
  // (314, 138), right of it, and none above the profile nor inside the peak at (382, 12).
  EXPECT_EQ(art(50, 132, 16, 10),
            "##.......#......\n"
            "#...............\n"
            "#...............\n"
            "##.......#......\n"
            "#...............\n"
            "#...............\n"
            "##.......#......\n"
            "#...............\n"
            "################\n"
            "................\n");
  EXPECT_EQ(art(300, 129, 24, 13),
            ".#.................#...#\n"
            "..##..............#.....\n"
            "....#.............#.....\n"
            ".....#...........#.....#\n"
            "......##.........#......\n"
            "........#.......#.......\n"
            ".......#.##.....#......#\n"
            "...........#...#........\n"
            "............##.#........\n"
            ".......#......##.......#\n"
            "........................\n"
            "########################\n"
            "........................\n");
  EXPECT_EQ(art(376, 9, 13, 8),
            ".............\n"
            "#############\n"
            ".............\n"
            "......#......\n"
            ".....#.#.....\n"
            ".....#.#.....\n"
            "....#...#....\n"
            "....#...#....\n");
  // Both pixels are dot positions of the tile (59 = 8 * 7 + 3, rows divisible by 3). The profile
  // passes near row 66 there, so only the lower one is painted.
  EXPECT_FALSE(display.pixel(59, 30));
  EXPECT_TRUE(display.pixel(59, 90));
  EXPECT_EQ(art(48, 193, 8, 3),
            "........\n"
            "...#.#.#\n"
            "........\n");
}

}  // namespace
}  // namespace couteau
