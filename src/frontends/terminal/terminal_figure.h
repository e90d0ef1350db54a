#pragma once

#include <functional>
#include <string>
#include <vector>

#include "grey_picture.h"
#include "terminal_picture.h"

namespace couteau {

// A row of square pictures side by side, as the terminal lays them out.
struct PictureRow {
  std::string label;                         // above the row; empty for none
  std::vector<const GreyPicture*> pictures;  // as the figure holds them
  std::vector<std::string> captions;         // under each picture; empty for none
};

// The pictures of a figure in rows, and the texts about them, for the terminal.
struct TerminalFigure {
  std::vector<std::string> columnHeadings;  // over the pictures' columns; none for no line
  std::vector<PictureRow> rows;
};

// The pictures in braille, row by row, each picture square on the terminal and all of them
// within rowsForPictures rows of the area, their headings and captions cut between words and
// centred over and under them.
std::vector<std::string> brailleFigure(const TerminalFigure& figure,
                                       const PictureTerminal::Area& area,
                                       int rowsForPictures);

// The figure above the lines of its report, in what the report leaves of the terminal, half of
// it at least: the whole picture as a sixel image where the terminal shows them (picture is
// asked for it only then), else the pictures in braille.
void showFigure(PictureTerminal& terminal,
                const TerminalFigure& figure,
                const std::function<GreyPicture()>& picture,
                const std::vector<std::string>& report);

}  // namespace couteau
