#pragma once

#include <memory>

#include "display.h"
#include "keyboard.h"

namespace couteau {

// How the terminal shows the picture: auto uses sixel images where the terminal says it has
// them, braille characters elsewhere.
enum class TerminalGraphics { Auto, Sixel, Braille };

// The display shown full-screen in the terminal the program was started from, and the keys
// typed there. Creating it takes the terminal; destroying it gives the terminal back as it
// was. Ctrl+C, the end of input and the signals StopSignals takes stop the run; the others
// whose default action ends the program end it after the terminal is given back.
class TerminalFrontend : public FrontEnd {
 public:
  virtual ~TerminalFrontend() = default;
  // nullptr, with a one-line message on standard error, when standard input or output is not
  // a terminal, or the terminal type is unknown or cannot place the cursor. Unless told
  // braille, it first asks the terminal whether it shows sixel images, its cell size and its
  // colours, waiting at most 1 s for the answers; the keys typed meanwhile are kept. Cells
  // larger than 512 pixels, which no screen holds 25 rows of, keep the braille.
  static std::unique_ptr<TerminalFrontend> open(const Display& display, TerminalGraphics graphics);
};

}  // namespace couteau
