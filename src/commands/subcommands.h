#pragma once

#include <span>

#include "command_line.h"

namespace couteau {

// The commands beside the program, in the order its help lists them.
std::span<const Subcommand> subcommands();

}  // namespace couteau
