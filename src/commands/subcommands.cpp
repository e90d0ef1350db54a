#include "subcommands.h"

#include <vector>

namespace couteau {

std::span<const Subcommand> subcommands() {
  static const std::vector<Subcommand> table{};
  return table;
}

}  // namespace couteau
