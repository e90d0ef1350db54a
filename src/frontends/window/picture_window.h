#pragma once

#include <string>

#include "grey_picture.h"

namespace couteau {

// A picture in grey levels shown in a window of its own until the window is closed, Escape,
// q or Enter is typed in it, or the run is stopped. Gives the run's exit status: 0 when closed,
// 128 plus the signal's number when stopped, 130 for Ctrl+C typed in it; 2 with the reason in
// error when no window can be opened. The window is drawn with Xlib, loaded only here, from the
// window module.
int showPictureWindow(const GreyPicture& picture, const std::string& title, std::string& error);

// Whether a picture window could be opened: the front end built in, its module loaded, a
// display named; else false with the reason in error, as showPictureWindow would give it.
bool pictureWindowCanOpen(std::string& error);

// The window module's entry point: as showPictureWindow, the display named by DISPLAY.
extern "C" int couteau_show_picture_window(const GreyPicture& picture,
                                           const std::string& title,
                                           std::string& error);

}  // namespace couteau
