/*
 * Shows a grey picture in an X window of its own and turns the way it ends into an exit status.
 * The entry point at the end opens the display under a time limit, checks its depth and builds the
 * window, which then owns the connection. Its event loop draws the picture and waits for a key,
 * the close button or a stop. A stop arrives as an exception and becomes a status there too.
 */
#include "picture_window.h"

// Before Xlib, whose None is a macro.
#include "x_display.h"

#include "language.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <system_error>

namespace couteau {

namespace {

constexpr int kUsageStatus = 2;

// The picture scaled down by a whole factor until it fits the screen, each pixel the one under
// the centre of its block.
struct Shown {
  int widthPx;
  int heightPx;
  int factor;
};

// Leaves a tenth of the screen free each way. On 1920x1080 the room is 1728x972, so a 4000x3000
// picture gets factor 4 and 1000x750: factor 3 would still be 1000 high.
Shown shownOn(::Display* display, int widthPx, int heightPx) {
  const int screen = DefaultScreen(display);
  const int roomWidth = DisplayWidth(display, screen) * 9 / 10;
  const int roomHeight = DisplayHeight(display, screen) * 9 / 10;
  int factor = 1;
  while (widthPx / factor > roomWidth || heightPx / factor > roomHeight) {
    ++factor;
  }
  return {std::max(1, widthPx / factor), std::max(1, heightPx / factor), factor};
}

// Takes over the connection it is given and closes it at the end, so it cannot be copied.
class PictureWindow {
 public:
  PictureWindow(::Display* display, const GreyPicture& picture, const std::string& title)
      : display_(display), shown_(shownOn(display, picture.widthPx, picture.heightPx)) {
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                  static_cast<unsigned>(shown_.widthPx),
                                  static_cast<unsigned>(shown_.heightPx), 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    deleteWindow_ = nameWindow(display_, window_, title);
    // Chosen before the window is mapped, so that the first Expose, which draws the picture, is
    // not missed.
    XSelectInput(display_, window_, ExposureMask | KeyPressMask | StructureNotifyMask);
    // 32 bits a pixel, each grey as its three colours alike.
    pixels_.resize(static_cast<std::size_t>(shown_.widthPx) *
                   static_cast<std::size_t>(shown_.heightPx));
    for (int y = 0; y < shown_.heightPx; ++y) {
      for (int x = 0; x < shown_.widthPx; ++x) {
        // With factor 4, window pixel 1 stands for picture pixels 4 to 7 and takes number 6.
        const std::uint32_t grey = picture.at(x * shown_.factor + shown_.factor / 2,
                                              y * shown_.factor + shown_.factor / 2);
        // Grey 0x80 becomes 0x808080; with the three alike, the order of red and blue does not
        // matter.
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_.widthPx) +
                static_cast<std::size_t>(x)] = grey << 16 | grey << 8 | grey;
      }
    }
    // The image points into pixels_ without copying, so the vector must not be resized while the
    // image lives. The result is null on failure, which opened() reports.
    image_ =
        XCreateImage(display_, DefaultVisual(display_, screen),
                     static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(shown_.widthPx),
                     static_cast<unsigned>(shown_.heightPx), 32, 0);
    graphics_ = XCreateGC(display_, window_, 0, nullptr);
    XMapWindow(display_, window_);
    XFlush(display_);
  }

  // XDestroyImage would free the data as well, so it is detached first. The connection closes last
  // because the calls before it use it.
  ~PictureWindow() {
    if (image_ != nullptr) {
      image_->data = nullptr;  // the pixels are the vector's
      XDestroyImage(image_);
    }
    XFreeGC(display_, graphics_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  // To be checked before run(), whose drawing needs the image.
  bool opened() const { return image_ != nullptr; }

  // Until the window is closed or a key ends it; throws OutsideStop when the run is stopped.
  int run(const StopSignals& stops) {
    for (;;) {
      throwIfStopped();
      // Events may already be queued in Xlib's memory, where waiting on the connection would not
      // notice them; hence the wait only when none is pending.
      if (XPending(display_) == 0) {
        waitForEvents(display_, stops);
      }
      while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        // Tests whether there is a status, not its value: 0 ends the loop too.
        if (const std::optional<int> status = handle(event)) {
          return *status;
        }
      }
    }
  }

 private:
  std::optional<int> handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        // count tells how many Expose events still follow. Drawing at the last one paints the
        // whole picture once for the group.
        if (event.xexpose.count == 0) {
          XPutImage(display_, window_, graphics_, image_, 0, 0, 0, 0,
                    static_cast<unsigned>(shown_.widthPx), static_cast<unsigned>(shown_.heightPx));
          XFlush(display_);
        }
        break;
      case ClientMessage:
        // The window manager's close button.
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
          return 0;
        }
        break;
      case KeyPress: {
        // Index 0 gives the key's symbol without Shift, so a capital Q closes the window as well.
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        if (symbol == XK_c && (event.xkey.state & ControlMask) != 0) {
          return kWindowInterruptStatus;
        }
        if (symbol == XK_Escape || symbol == XK_q || symbol == XK_Return) {
          return 0;
        }
        break;
      }
      default:
        break;
    }
    return std::nullopt;
  }

  ::Display* display_;
  Shown shown_;
  Window window_{};
  Atom deleteWindow_{};
  std::vector<std::uint32_t> pixels_;
  XImage* image_ = nullptr;
  GC graphics_{};
};

}  // namespace

extern "C" int couteau_show_picture_window(const GreyPicture& picture,
                                           const std::string& title,
                                           std::string& error) {
  try {
    const StopSignals stops;
    // Declared outside the block below so that the window outlives the time limit, and after stops
    // so that it is destroyed first.
    std::optional<PictureWindow> window;
    {
      // Must end before run(): its limit would otherwise end the program while the picture is
      // being looked at.
      const OpeningBound bound;
      ::Display* display = bound.open(error);
      if (display == nullptr) {
        return kUsageStatus;
      }
      const int depth = DefaultDepth(display, DefaultScreen(display));
      // The pixels are built with 8 bits for each colour in 32-bit units. No window owns the
      // connection yet, so it is closed here by hand.
      if (depth != 24 && depth != 32) {
        XCloseDisplay(display);
        error = translated("--window needs a display of millions of colours, not of depth {depth}",
                           {{"depth", std::to_string(depth)}});
        return kUsageStatus;
      }
      window.emplace(display, picture, title);
    }
    if (!window->opened()) {
      error = translated("--window cannot make the picture's image");
      return kUsageStatus;
    }
    return window->run(stops);
  } catch (const OutsideStop& stop) {
    // The window is already destroyed and its connection closed by the time this is reached.
    return stop.exitStatus;
  } catch (const std::system_error& failure) {
    error = failure.what();
    return kUsageStatus;
  }
}

}  // namespace couteau
