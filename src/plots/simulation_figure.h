#pragma once

#include <string>
#include <vector>

#include "document_kind.h"
#include "grey_picture.h"

namespace couteau {

// A square picture and what the figure draws with it.
struct SimulationPanel {
  GreyPicture picture;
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

// The figure as a PDF or SVG page, a quarter of a millimetre a pixel; throws
// std::runtime_error when cairo fails.
std::string drawSimulationFigure(const SimulationFigure& figure, DocumentKind kind);

// The same as pixels, for an image, a terminal or a window.
GreyPicture rasterOfSimulationFigure(const SimulationFigure& figure);

// drawSimulationFigure and rasterOfSimulationFigure in the plots module.
extern "C" void couteau_draw_simulation_figure(const SimulationFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes);
extern "C" void couteau_raster_simulation_figure(const SimulationFigure& figure,
                                                 GreyPicture& raster);

}  // namespace couteau
