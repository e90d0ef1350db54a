#pragma once

namespace couteau {

// A point of a curve over the mirror's radius.
struct FigurePoint {
  double xMm;
  double y;  // nm or µm, as the graph says
};

}  // namespace couteau
