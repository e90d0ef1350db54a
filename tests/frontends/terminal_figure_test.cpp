#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_figure.h"

namespace couteau {
namespace {

GreyPicture white(int sizePx) {
  return {sizePx, sizePx,
          std::vector<std::uint8_t>(static_cast<std::size_t>(sizePx * sizePx), 255)};
}

// Cells twice as tall as wide: a braille dot is square.
PictureTerminal::Area areaOf(bool sixel, int columns, int rows) {
  return {sixel, columns, rows, 10, 20};
}

// What the figure is shown as, and whether the whole picture was asked for.
class ShownTerminal final : public PictureTerminal {
 public:
  ShownTerminal(Area area, bool sixelShown) : area_(area), sixelShown_(sixelShown) {}
  Area area() override { return area_; }
  bool showSixel(const GreyPicture& picture, const std::vector<std::string>& lines) override {
    sixel = picture;
    sixelLines = lines;
    return sixelShown_;
  }
  void showLines(const std::vector<std::string>& lines) override { this->lines = lines; }

  std::optional<GreyPicture> sixel;
  std::vector<std::string> sixelLines;
  std::vector<std::string> lines;

 private:
  Area area_;
  bool sixelShown_;
};

// Two pictures side by side under their headings, each heading and caption cut between words
// and centred over or under its picture, the label of the row above it.
TEST(BrailleFigure, PicturesSideBySideUnderTheirTexts) {
  const GreyPicture picture = white(8);
  const TerminalFigure figure{{"ab cd", "ef"}, {{"row", {&picture, &picture}, {"x", ""}}}};
  // Two rows of braille each: seven rows less the five of the texts.
  EXPECT_EQ(brailleFigure(figure, areaOf(false, 40, 24), 7),
            (std::vector<std::string>{" ab    ef ", " cd       ", "row", "⣿⣿⣿⣿  ⣿⣿⣿⣿", "⣿⣿⣿⣿  ⣿⣿⣿⣿",
                                      " x        "}));
}

TEST(TerminalFigure, SixelWhereTheTerminalShowsIt) {
  const GreyPicture picture = white(8);
  const TerminalFigure figure{{}, {{"", {&picture}, {""}}}};
  const std::vector<std::string> report{"report"};
  struct Case {
    bool sixel;
    bool sixelShown;
    bool asked;       // for the whole picture
    bool brailleToo;  // the pictures in braille, then the report
  };
  const Case cases[] = {
      {true, true, true, false}, {true, false, true, true}, {false, false, false, true}};
  for (const Case& c : cases) {
    ShownTerminal terminal(areaOf(c.sixel, 40, 24), c.sixelShown);
    int asked = 0;
    showFigure(
        terminal, figure,
        [&] {
          ++asked;
          return white(16);
        },
        report);
    const std::string label = std::to_string(c.sixel) + std::to_string(c.sixelShown);
    EXPECT_EQ(asked, c.asked ? 1 : 0) << label;
    if (c.asked) {
      ASSERT_TRUE(terminal.sixel.has_value()) << label;
      EXPECT_EQ(terminal.sixel->widthPx, 16) << label;
      EXPECT_EQ(terminal.sixelLines, report) << label;
    }
    if (c.brailleToo) {
      ASSERT_GT(terminal.lines.size(), 1u) << label;
      EXPECT_EQ(terminal.lines.front(), "⣿⣿⣿⣿") << label;
      EXPECT_EQ(terminal.lines.back(), "report") << label;
    } else {
      EXPECT_TRUE(terminal.lines.empty()) << label;
    }
  }
}

// The picture takes the rows that the report leaves, its long lines counted as folded.
TEST(TerminalFigure, TheReportsFoldedLinesLeaveThePictureItsRows) {
  const GreyPicture picture = white(64);
  const TerminalFigure figure{{}, {{"", {&picture}, {""}}}};
  struct Case {
    std::size_t reportColumns;
    std::size_t pictureRows;  // of braille: 4 dots each, as many across
  };
  // 80 columns by 20 rows, less one for the prompt and the report's; three less for the label
  // and captions.
  const Case cases[] = {{80, 15}, {81, 14}, {200, 13}};
  for (const Case& c : cases) {
    ShownTerminal terminal(areaOf(false, 80, 20), false);
    const std::vector<std::string> report{std::string(c.reportColumns, 'r')};
    showFigure(
        terminal, figure, [] { return GreyPicture{}; }, report);
    EXPECT_EQ(terminal.lines.size(), c.pictureRows + 1) << c.reportColumns;
  }
}

}  // namespace
}  // namespace couteau
