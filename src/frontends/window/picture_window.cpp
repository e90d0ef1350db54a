#include "picture_window.h"

// Before Xlib, whose None is a macro.
#include "keyboard.h"
#include "stop_signals.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace couteau {

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInterruptStatus = 128 + SIGINT;
// The run ends with this status when the window's display goes away under it.
constexpr int kDisplayLostStatus = 3;

// Xlib calls it when the connection breaks; it must not return.
int onConnectionLost(::Display*) {
  constexpr std::string_view kLine = "couteau: the X display has gone; the run ends\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine.data(), kLine.size());
  _exit(kDisplayLostStatus);
}

// The picture scaled down by a whole factor until it fits the screen, each pixel the one under
// the centre of its block.
struct Shown {
  int widthPx;
  int heightPx;
  int factor;
};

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

class PictureWindow {
 public:
  PictureWindow(::Display* display,
                const std::vector<std::uint8_t>& levels,
                int widthPx,
                int heightPx,
                const std::string& title)
      : display_(display), shown_(shownOn(display, widthPx, heightPx)) {
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                  static_cast<unsigned>(shown_.widthPx),
                                  static_cast<unsigned>(shown_.heightPx), 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, title.c_str());
    // Window managers and tools find the program's windows by its process.
    const auto pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XSelectInput(display_, window_, ExposureMask | KeyPressMask | StructureNotifyMask);
    // 32 bits a pixel, each grey as its three colours alike.
    pixels_.resize(static_cast<std::size_t>(shown_.widthPx) *
                   static_cast<std::size_t>(shown_.heightPx));
    for (int y = 0; y < shown_.heightPx; ++y) {
      for (int x = 0; x < shown_.widthPx; ++x) {
        const std::uint32_t grey =
            levels[static_cast<std::size_t>(y * shown_.factor + shown_.factor / 2) *
                       static_cast<std::size_t>(widthPx) +
                   static_cast<std::size_t>(x * shown_.factor + shown_.factor / 2)];
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_.widthPx) +
                static_cast<std::size_t>(x)] = grey << 16 | grey << 8 | grey;
      }
    }
    image_ =
        XCreateImage(display_, DefaultVisual(display_, screen),
                     static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(shown_.widthPx),
                     static_cast<unsigned>(shown_.heightPx), 32, 0);
    graphics_ = XCreateGC(display_, window_, 0, nullptr);
    XMapWindow(display_, window_);
    XFlush(display_);
  }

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

  bool opened() const { return image_ != nullptr; }

  // Until the window is closed or a key ends it; throws OutsideStop when the run is stopped.
  int run(const StopSignals& stops) {
    std::array<pollfd, 2> watched{
        {{ConnectionNumber(display_), POLLIN, 0}, {stops.wakeFd(), POLLIN, 0}}};
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (const std::optional<int> status = handle(event)) {
          return *status;
        }
      }
      throwIfStopped();
      if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "cannot wait for the window");
      }
    }
  }

 private:
  std::optional<int> handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) {
          XPutImage(display_, window_, graphics_, image_, 0, 0, 0, 0,
                    static_cast<unsigned>(shown_.widthPx), static_cast<unsigned>(shown_.heightPx));
          XFlush(display_);
        }
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
          return 0;
        }
        break;
      case KeyPress: {
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        if (symbol == XK_c && (event.xkey.state & ControlMask) != 0) {
          return kInterruptStatus;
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

extern "C" int couteau_show_picture_window(const std::vector<std::uint8_t>& levels,
                                           int widthPx,
                                           int heightPx,
                                           const std::string& title,
                                           std::string& error) {
  try {
    const StopSignals stops;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      error = std::string("--window cannot open the X display ") + std::getenv("DISPLAY") +
              " (no X server answers there)";
      return kUsageStatus;
    }
    XSetIOErrorHandler(onConnectionLost);
    const int depth = DefaultDepth(display, DefaultScreen(display));
    if (depth != 24 && depth != 32) {
      XCloseDisplay(display);
      error =
          "--window needs a display of millions of colours, not of depth " + std::to_string(depth);
      return kUsageStatus;
    }
    PictureWindow window(display, levels, widthPx, heightPx, title);
    if (!window.opened()) {
      error = "--window cannot make the picture's image";
      return kUsageStatus;
    }
    return window.run(stops);
  } catch (const OutsideStop& stop) {
    return stop.exitStatus;
  } catch (const std::system_error& failure) {
    error = failure.what();
    return kUsageStatus;
  }
}

}  // namespace couteau
