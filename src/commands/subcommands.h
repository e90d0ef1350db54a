#pragma once

#include <vector>

#include "command_line.h"

namespace couteau {

// The commands beside the program, in the order its help lists them, their summaries in the
// texts' language.
std::vector<Subcommand> subcommands();

}  // namespace couteau
