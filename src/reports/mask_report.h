#pragma once

#include <span>
#include <string>
#include <vector>

#include "mask_drawing.h"
#include "paper_size.h"

namespace couteau {

// N zones of equal area.
std::vector<double> equalAreaEdges(double diameterMm, int zones);

// Two openings per zone between its inner and outer radii, left and right of the centre, the
// zones alternately above and below the horizontal diameter; with the mirror's outline, the
// centre cross, the radii and a 100 mm scale bar, on one page of the paper or several that
// overlap, at most 100. Throws std::invalid_argument for edges that make no mask.
MaskSheet maskSheet(double diameterMm,
                    std::span<const double> edgesMm,
                    const PaperSize& paper = kA4);

// The zones' radii and the paper as the command prints them.
std::string maskRadiiText(std::span<const double> edgesMm,
                          const MaskSheet& sheet,
                          const PaperSize& paper = kA4);

}  // namespace couteau
