#include "window_frontend.h"

#include <cstdlib>

#include "language.h"
#include "module.h"
#include "picture_window.h"

namespace couteau {

#ifdef COUTEAU_WINDOW_MODULE
namespace {

// An empty DISPLAY, as some session scripts leave it, names no display either.
bool displayNamed(std::string& error) {
  const char* value = std::getenv("DISPLAY");
  if (value == nullptr || *value == '\0') {
    error = translated(
        "--window needs an X display (Xwayland's on a Wayland desktop), and DISPLAY is not set");
    return false;
  }
  return true;
}

}  // namespace
#endif

std::unique_ptr<WindowFrontend> WindowFrontend::open(const Display& display, std::string& error) {
#ifndef COUTEAU_WINDOW_MODULE
  (void)display;
  error = translated("the window front end is not built in (Xlib was missing at build)");
  return nullptr;
#else
  if (!displayNamed(error)) {
    return nullptr;
  }
  auto* openWindow =
      moduleFunction<decltype(couteau_open_window)>("window", "couteau_open_window", error);
  if (openWindow == nullptr) {
    // TRANSLATORS: {reason} is why the module could not be loaded.
    error = translated("--window cannot load the window front end: {reason}", {{"reason", error}});
    return nullptr;
  }
  return std::unique_ptr<WindowFrontend>(openWindow(display, error));
#endif
}

int showPictureWindow(const std::vector<std::uint8_t>& levels,
                      int widthPx,
                      int heightPx,
                      const std::string& title,
                      std::string& error) {
  constexpr int kUsageStatus = 2;
#ifndef COUTEAU_WINDOW_MODULE
  (void)levels;
  (void)widthPx;
  (void)heightPx;
  (void)title;
  error = translated("the window front end is not built in (Xlib was missing at build)");
  return kUsageStatus;
#else
  if (!displayNamed(error)) {
    return kUsageStatus;
  }
  auto* show = moduleFunction<decltype(couteau_show_picture_window)>(
      "window", "couteau_show_picture_window", error);
  if (show == nullptr) {
    error = translated("--window cannot load the window front end: {reason}", {{"reason", error}});
    return kUsageStatus;
  }
  return show(levels, widthPx, heightPx, title, error);
#endif
}

}  // namespace couteau
