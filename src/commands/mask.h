#pragma once

#include <functional>
#include <vector>

namespace CLI {
class App;
}

namespace couteau {

// The outer edge radii of the zones the program proposes for the diameter.
std::vector<double> defaultMaskEdges(double diameterMm);

// `couteau mask`: its options, and what runs it.
std::function<int()> defineMask(CLI::App& command);

}  // namespace couteau
