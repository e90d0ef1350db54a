#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_kind.h"

namespace couteau {

// A square picture in grey levels, 0 black to 255 white, row by row from the top.
struct SimulationPanel {
  int sizePx = 0;
  std::vector<std::uint8_t> levels;
  std::string caption;        // under the picture; empty for none
  double circleRadiusPx = 0;  // a dotted circle about the centre, for scale; 0 for none
  bool rim = false;           // a faint circle just around a disc that fills the picture
};

struct SimulationRow {
  std::string label;  // above the row; empty for none
  std::vector<SimulationPanel> panels;
};

// What the tester or the star shows, each picture at its own size in pixels on black, the
// column headings above them and the lines of parameters under them. Alone, the first
// picture's pixels are the whole figure.
struct SimulationFigure {
  std::string title;
  std::vector<std::string> columnHeadings;
  std::vector<SimulationRow> rows;
  std::vector<std::string> parameters;
  bool alone = false;
};

// A picture in grey levels, row by row from the top.
struct GreyRaster {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> levels;
};

// The figure as a PDF or SVG page, a quarter of a millimetre a pixel; throws
// std::runtime_error when cairo fails.
std::string drawSimulationFigure(const SimulationFigure& figure, DocumentKind kind);

// The same as pixels, for an image, a terminal or a window.
GreyRaster rasterOfSimulationFigure(const SimulationFigure& figure);

// drawSimulationFigure and rasterOfSimulationFigure in the plots module.
extern "C" void couteau_draw_simulation_figure(const SimulationFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes);
extern "C" void couteau_raster_simulation_figure(const SimulationFigure& figure,
                                                 GreyRaster& raster);

}  // namespace couteau
