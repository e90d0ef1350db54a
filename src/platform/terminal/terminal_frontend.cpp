/*
 * Reports on standard error that this front end cannot run yet, and returns nullptr.
 */
#include "terminal_frontend.h"

#include <iostream>

namespace couteau {

std::unique_ptr<TerminalFrontend> TerminalFrontend::open(const Display&) {
  std::cerr << "couteau: the terminal front end is not ready yet; run with --keys FILE\n";
  return nullptr;
}

}  // namespace couteau
