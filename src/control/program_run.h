#pragma once

#include "command_line.h"

namespace couteau {

// A run of the program itself on its options: the front end and the printer sink they choose
// opened, the main cycle until it is stopped, then what the run leaves written. Gives the exit
// status; what stops the run before it starts is told on standard error.
int runProgram(const CommandLine& options);

}  // namespace couteau
