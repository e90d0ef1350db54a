#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437.h"
#include "terminal_picture.h"

namespace couteau {
namespace {

GreyPicture even(int width, int height, std::uint8_t level) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), level)};
}

// The braille characters of a line, as code points.
std::vector<char32_t> charactersOf(const std::string& line) {
  std::vector<char32_t> characters;
  for (std::string_view rest = line; !rest.empty();) {
    const Utf8Step step = decodeUtf8(rest);
    characters.push_back(step.character.value_or(0));
    rest.remove_prefix(step.length);
  }
  return characters;
}

int dotsOf(char32_t character) {
  return __builtin_popcount(static_cast<unsigned>(character - 0x2800));
}

TEST(BraillePicture, EvenGreysLightTheirShareOfTheDots) {
  struct Case {
    std::uint8_t level;
    int litOfEach32;  // dots of a 4x8 block: four characters side by side
  };
  const Case cases[] = {{0, 0}, {255, 32}, {128, 16}, {64, 8}, {192, 24}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = brailleLines(even(8, 8, c.level));
    ASSERT_EQ(lines.size(), 2u) << int{c.level};
    for (const std::string& line : lines) {
      const std::vector<char32_t> characters = charactersOf(line);
      ASSERT_EQ(characters.size(), 4u);
      int lit = 0;
      for (const char32_t character : characters) {
        ASSERT_GE(character, U'\u2800');
        ASSERT_LE(character, U'\u28FF');
        lit += dotsOf(character);
      }
      EXPECT_EQ(lit, c.litOfEach32) << int{c.level};
    }
  }
}

// Past the picture's edge the dots stay dark: a 3x5 white picture lights the left column of
// the first character, all its rows, and the first row of the second line.
TEST(BraillePicture, PartCells) {
  const std::vector<std::string> lines = brailleLines(even(3, 5, 255));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(charactersOf(lines[0]), (std::vector<char32_t>{U'\u28FF', U'\u2847'}));
  EXPECT_EQ(charactersOf(lines[1]), (std::vector<char32_t>{U'\u2809', U'\u2801'}));
}

TEST(FittedPicture, EachPixelTheMeanOfWhatItCovers) {
  GreyPicture picture = even(4, 4, 0);
  picture.levels[0] = 255;
  picture.levels[1] = 255;
  picture.levels[4] = 255;
  picture.levels[5] = 255;
  picture.levels[15] = 100;
  const GreyPicture half = fitted(picture, 2, 2);
  EXPECT_EQ(half.widthPx, 2);
  EXPECT_EQ(half.heightPx, 2);
  EXPECT_EQ(half.levels, (std::vector<std::uint8_t>{255, 0, 0, 25}));
  // A third of a pixel is shared between neighbours.
  const GreyPicture third = fitted(even(3, 1, 90), 2, 1);
  EXPECT_EQ(third.levels, (std::vector<std::uint8_t>{90, 90}));
}

TEST(FittedPicture, ProportionsKept) {
  struct Case {
    int width, height, roomWidth, roomHeight;
    double aspect;
    int fittedWidth, fittedHeight;
  };
  const Case cases[] = {{100, 50, 20, 20, 1, 20, 10},
                        {50, 100, 20, 20, 1, 10, 20},
                        {100, 100, 50, 50, 2, 50, 25},
                        {100, 100, 80, 10, 2, 20, 10},
                        {10, 10, 100, 100, 1, 10, 10}};
  for (const Case& c : cases) {
    const GreyPicture result =
        fitted(even(c.width, c.height, 7), c.roomWidth, c.roomHeight, c.aspect);
    EXPECT_EQ(result.widthPx, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(result.heightPx, c.fittedHeight) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace couteau
