#pragma once

#include <vector>

#include "analysis.h"
#include "figure_point.h"

namespace couteau {

// The profile as points to draw, from the centre outwards.
std::vector<FigurePoint> profilePoints(const Profile& profile);

}  // namespace couteau
