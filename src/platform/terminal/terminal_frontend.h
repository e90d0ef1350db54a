#pragma once

#include <memory>

#include "display.h"
#include "keyboard.h"

namespace couteau {

// The display shown full-screen in the terminal the program was started from, and the keys
// typed there. Creating it takes the terminal; destroying it gives the terminal back as it
// was. Ctrl+C, the end of input and the signals StopSignals takes stop the run; the others
// whose default action ends the program end it after the terminal is given back.
class TerminalFrontend : public FrontEnd {
 public:
  virtual ~TerminalFrontend() = default;
  // nullptr, with a one-line message on standard error, when standard input or output is not
  // a terminal, or the terminal type is unknown or cannot place the cursor.
  static std::unique_ptr<TerminalFrontend> open(const Display& display);
};

}  // namespace couteau
