#include "subcommands.h"

#include <vector>

#include "mask.h"

namespace couteau {

std::span<const Subcommand> subcommands() {
  static const std::vector<Subcommand> table{
      {"mask", "a Couder mask for the mirror, as a PDF to print at 100 %", defineMask},
  };
  return table;
}

}  // namespace couteau
