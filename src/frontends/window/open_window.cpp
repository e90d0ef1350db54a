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

namespace {

// The window module's function that shows a picture; none, with the reason in error, when no
// window can be opened.
decltype(couteau_show_picture_window)* pictureWindowFunction(std::string& error) {
#ifndef COUTEAU_WINDOW_MODULE
  error = translated("the window front end is not built in (Xlib was missing at build)");
  return nullptr;
#else
  if (!displayNamed(error)) {
    return nullptr;
  }
  auto* show = moduleFunction<decltype(couteau_show_picture_window)>(
      "window", "couteau_show_picture_window", error);
  if (show == nullptr) {
    error = translated("--window cannot load the window front end: {reason}", {{"reason", error}});
  }
  return show;
#endif
}

}  // namespace

bool pictureWindowCanOpen(std::string& error) {
  return pictureWindowFunction(error) != nullptr;
}

int showPictureWindow(const GreyPicture& picture, const std::string& title, std::string& error) {
  constexpr int kUsageStatus = 2;
  auto* show = pictureWindowFunction(error);
  if (show == nullptr) {
    return kUsageStatus;
  }
  return show(picture, title, error);
}

}  // namespace couteau
