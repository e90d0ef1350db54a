#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace couteau {

// A picture in grey levels, 0 black to 255 white, row by row from the top: what the
// simulations give, the figures hold and draw, and the terminal, the window and the PNG show.
struct GreyPicture {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> levels;
  std::uint8_t at(int x, int y) const {
    return levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace couteau
