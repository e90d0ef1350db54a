/*
 * Checks that a display is named, loads the window module and hands it the picture, returning the
 * module's status; a failure before that gives status 2 with the reason in error.
 */
#include <cstdlib>

#include "module.h"
#include "picture_window.h"

namespace couteau {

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
  error = "the window front end is not built in";
  return kUsageStatus;
#else
  const char* display = std::getenv("DISPLAY");
  // Checked before the module is loaded, so a missing or empty name costs no loading.
  if (display == nullptr || *display == '\0') {
    error = "--window needs an X display, and DISPLAY is not set";
    return kUsageStatus;
  }
  auto* show = moduleFunction<decltype(couteau_show_picture_window)>(
      "window", "couteau_show_picture_window", error);
  if (show == nullptr) {
    error = "--window cannot load the window front end: " + error;
    return kUsageStatus;
  }
  return show(levels, widthPx, heightPx, title, error);
#endif
}

}  // namespace couteau
