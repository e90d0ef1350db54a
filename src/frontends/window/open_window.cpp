#include "window_frontend.h"

#include <cstdlib>

#include "module.h"

namespace couteau {

#ifdef COUTEAU_WINDOW_MODULE
namespace {

// An empty DISPLAY, as some session scripts leave it, names no display either.
bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace
#endif

std::unique_ptr<WindowFrontend> WindowFrontend::open(const Display& display, std::string& error) {
#ifndef COUTEAU_WINDOW_MODULE
  (void)display;
  error = "the window front end is not built in (Xlib was missing at build)";
  return nullptr;
#else
  if (!isSet("DISPLAY")) {
    error = "--window needs an X display (Xwayland's on a Wayland desktop), and DISPLAY is not set";
    return nullptr;
  }
  auto* openWindow =
      moduleFunction<decltype(couteau_open_window)>("window", "couteau_open_window", error);
  if (openWindow == nullptr) {
    error = "--window cannot load the window front end: " + error;
    return nullptr;
  }
  return std::unique_ptr<WindowFrontend>(openWindow(display, error));
#endif
}

}  // namespace couteau
