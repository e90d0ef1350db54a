#pragma once

#include <memory>

#include "display.h"
#include "keyboard.h"

namespace couteau {

// The display shown full-screen in the terminal the program was started from, and the keys
// typed there. Creating it takes the terminal; destroying it gives the terminal back as it
// was. Ctrl+C, SIGTERM, SIGHUP and the end of input stop the run.
class TerminalFrontend : public FrontEnd {
 public:
  virtual ~TerminalFrontend() = default;
  // nullptr, with a one-line message on standard error, when standard input or output is not
  // a terminal or the terminal type is unknown.
  static std::unique_ptr<TerminalFrontend> open(const Display& display);
};

}  // namespace couteau
