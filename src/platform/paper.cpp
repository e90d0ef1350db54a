#include "paper.h"

namespace couteau {

void Paper::feed(std::uint8_t byte) {
  if (byte == '\n') {
    lines_.emplace_back();
  } else if (byte >= 32) {
    lines_.back() += static_cast<char>(byte);
  }
}

}  // namespace couteau
