#pragma once

#include <memory>

#include "display.h"
#include "keyboard.h"

namespace couteau {

// The display shown full-screen in the terminal the program was started from, and the keys
// typed there. Creating it takes the terminal; destroying it gives the terminal back as it
// was. Ctrl+C, SIGTERM, SIGHUP and the end of input stop the run.
class TerminalFrontend : public KeySource {
 public:
  virtual ~TerminalFrontend() = default;
  // nullptr, with a message on standard error, when standard input is not a terminal.
  static std::unique_ptr<TerminalFrontend> open(const Display& display);
};

}  // namespace couteau
