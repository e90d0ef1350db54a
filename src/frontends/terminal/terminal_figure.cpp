/*
 * Lays a figure out as lines of text for the terminal, or hands it over as a sixel image where the
 * terminal takes one. showFigure works out how many rows the report leaves; brailleFigure then
 * shares those rows and the screen's columns among the pictures. Pictures, headings and captions
 * line up because they use the same panel width and gap, counted in display columns rather than
 * bytes.
 */
#include "terminal_figure.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "text_columns.h"

namespace couteau {

namespace {

// An odd spare column goes to the right: 4 columns of text in a width of 7 get 1 space before and
// 2 after. Text wider than width comes back whole and unpadded.
std::string centred(const std::string& text, std::size_t width) {
  const std::size_t columns = displayWidth(text);
  const std::size_t left = width > columns ? (width - columns) / 2 : 0;
  return std::string(left, ' ') + text +
         std::string(width > columns + left ? width - columns - left : 0, ' ');
}

// Texts side by side, each cut between words into lines of width columns, centred there.
std::vector<std::string> besideEachOther(const std::vector<std::string>& texts,
                                         std::size_t width,
                                         const std::string& gap) {
  std::vector<std::vector<std::string>> columns;
  std::size_t most = 0;
  for (const std::string& text : texts) {
    std::vector<std::string>& lines = columns.emplace_back();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
      // The 1 is the space that would join the word on. A word wider than width still gets a line
      // of its own, uncut, and pushes the columns after it to the right.
      if (lines.empty() || displayWidth(lines.back()) + 1 + displayWidth(word) > width) {
        lines.push_back(word);
      } else {
        lines.back() += " " + word;
      }
    }
    most = std::max(most, lines.size());
  }
  std::vector<std::string> result;
  for (std::size_t y = 0; y < most; ++y) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      line += (c == 0 ? "" : gap) + centred(y < columns[c].size() ? columns[c][y] : "", width);
    }
    result.push_back(line);
  }
  return result;
}

// The rows lines take in a terminal of that many columns, each long line folded.
int rowsOf(const std::vector<std::string>& lines, int columns) {
  int rows = 0;
  for (const std::string& line : lines) {
    // Rounds up: in 80 columns a line of 81 takes (81 + 79) / 80 = 2 rows. An empty line gives 0
    // there but still takes a row, hence the minimum of 1.
    rows +=
        std::max(1, static_cast<int>((displayWidth(line) + static_cast<std::size_t>(columns) - 1) /
                                     static_cast<std::size_t>(columns)));
  }
  return rows;
}

}  // namespace

std::vector<std::string> brailleFigure(const TerminalFigure& figure,
                                       const PictureTerminal::Area& area,
                                       int rowsForPictures) {
  // The figure needs at least one row, and each row a picture: both counts are divisors below, and
  // front() is read for every row.
  std::size_t columns = 0;
  for (const PictureRow& row : figure.rows) {
    columns = std::max(columns, row.pictures.size());
  }
  // Two dots a cell across, four down; a dot as tall as the cell's quarter.
  const double aspect = area.cellHeightPx / 4.0 / (area.cellWidthPx / 2.0);
  // The 2 is the width of gap: three pictures in 80 columns get (80 - 4) / 3 = 25 columns each.
  const auto panelColumns = static_cast<int>((area.columns - 2 * (static_cast<int>(columns) - 1)) /
                                             static_cast<int>(columns));
  // Headings and captions of two lines, a label over each row.
  const int textRows = (figure.columnHeadings.empty() ? 0 : 2) + 3;
  const int rowsEach =
      std::max(2, (rowsForPictures - textRows * static_cast<int>(figure.rows.size())) /
                      static_cast<int>(figure.rows.size()));
  // The tighter of width and height sets the size: with 25 columns, 19 rows and an aspect of 1, 50
  // dots fit across and 76 down, so 50 is taken, which fills 25 cells.
  const int dotsAcross =
      std::max(2, std::min(2 * panelColumns, static_cast<int>(std::floor(4 * rowsEach * aspect))));
  const auto width = static_cast<std::size_t>((dotsAcross + 1) / 2);
  const std::string gap = "  ";
  std::vector<std::string> lines = besideEachOther(figure.columnHeadings, width, gap);
  for (const PictureRow& row : figure.rows) {
    if (!row.label.empty()) {
      lines.push_back(row.label);
    }
    std::vector<std::vector<std::string>> pictures;
    for (const GreyPicture* picture : row.pictures) {
      pictures.push_back(
          brailleLines(fitted(*picture, dotsAcross, static_cast<int>(4 * rowsEach), aspect)));
    }
    for (std::size_t y = 0; y < pictures.front().size(); ++y) {
      std::string line;
      for (std::size_t p = 0; p < pictures.size(); ++p) {
        line += (p == 0 ? "" : gap) + (y < pictures[p].size() ? pictures[p][y] : "");
      }
      lines.push_back(line);
    }
    for (const std::string& line : besideEachOther(row.captions, width, gap)) {
      lines.push_back(line);
    }
  }
  return lines;
}

void showFigure(PictureTerminal& terminal,
                const TerminalFigure& figure,
                const std::function<GreyPicture()>& picture,
                const std::vector<std::string>& report) {
  const PictureTerminal::Area area = terminal.area();
  // The picture takes what the report leaves of the screen, half of it at least.
  const int rows = std::max(area.rows / 2, area.rows - 1 - rowsOf(report, area.columns));
  if (area.sixel) {
    // When showSixel returns false, control falls through to the braille below.
    if (terminal.showSixel(
            fitted(picture(), area.columns * area.cellWidthPx, rows * area.cellHeightPx), report)) {
      return;
    }
  }
  std::vector<std::string> lines = brailleFigure(figure, area, rows);
  lines.insert(lines.end(), report.begin(), report.end());
  terminal.showLines(lines);
}

}  // namespace couteau
