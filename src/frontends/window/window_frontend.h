#pragma once

#include <memory>
#include <string>

#include "display.h"
#include "keyboard.h"

namespace couteau {

// The exact 640x200 picture in a resizable window, and the keys typed there. Closing the
// window stops the run.
class WindowFrontend : public FrontEnd {
 public:
  virtual ~WindowFrontend() = default;
  // nullptr, with the reason in error, when no display can be opened. The window and Xlib
  // are loaded only here, from the window module.
  static std::unique_ptr<WindowFrontend> open(const Display& display, std::string& error);
};

// The window module's entry point: the window, or nullptr with the reason in error.
extern "C" WindowFrontend* couteau_open_window(const Display& display, std::string& error);

}  // namespace couteau
