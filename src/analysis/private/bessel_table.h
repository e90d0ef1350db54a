#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace couteau {

// J0 from a table of its values and slopes, -J1, by cubic Hermite interpolation: within 1e-6
// of the function at an eighth of the library's cost and less.
class BesselTable {
 public:
  explicit BesselTable(double largestArgument) {
    const std::size_t nodes = nodesFor(largestArgument);
    nodes_.reserve(nodes);
    for (std::size_t k = 0; k < nodes; ++k) {
      const double x = static_cast<double>(k) / kPerUnit;
      nodes_.push_back({j0(x), -j1(x) / kPerUnit});
    }
  }

  // The nodes of a table for arguments up to largestArgument, at most kMostNodes: a mirror
  // whose errors throw its rays far has J0 itself worked out past them, more slowly, rather
  // than a table as large as its rays' reach over the wavelength.
  static std::size_t nodesFor(double largestArgument) {
    const double nodes = std::ceil(largestArgument * kPerUnit) + 2;
    if (!(nodes < static_cast<double>(kMostNodes))) {
      return kMostNodes;
    }
    return static_cast<std::size_t>(std::max(nodes, 2.0));
  }

  double operator()(double x) const {
    const double place = x * kPerUnit;
    // Compared as a double first: a place past the table may be past any count too.
    if (!(place + 1 < static_cast<double>(nodes_.size()))) {
      return j0(x);
    }
    const auto k = static_cast<std::size_t>(place);
    const double t = place - static_cast<double>(k);
    const Node& a = nodes_[k];
    const Node& b = nodes_[k + 1];
    const double s = 1 - t;
    return s * s * ((1 + 2 * t) * a.value + t * a.slope) +
           t * t * ((3 - 2 * t) * b.value - s * b.slope);
  }

 private:
  static constexpr double kPerUnit = 8;
  static constexpr std::size_t kMostNodes = std::size_t{1} << 20;
  struct Node {
    double value;
    double slope;  // per node step
  };
  std::vector<Node> nodes_;
};

}  // namespace couteau
