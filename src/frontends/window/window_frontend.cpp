#include "window_frontend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "cp437.h"
#include "stop_signals.h"
#include "x_display.h"

namespace couteau {

namespace {

// Twice across and four times down: the proportions of the original 640x200 display.
constexpr int kStartWidth = Display::kWidth * 2;
constexpr int kStartHeight = Display::kHeight * 4;

struct NamedKey {
  KeySym symbol;
  SpecialKey key;
};
constexpr std::array kNamedKeys{NamedKey{XK_Return, SpecialKey::Enter},
                                NamedKey{XK_KP_Enter, SpecialKey::Enter},
                                NamedKey{XK_Escape, SpecialKey::Esc},
                                NamedKey{XK_BackSpace, SpecialKey::Backspace},
                                NamedKey{XK_Tab, SpecialKey::Tab},
                                NamedKey{XK_ISO_Left_Tab, SpecialKey::Tab},  // Shift+Tab
                                NamedKey{XK_Up, SpecialKey::Up},
                                NamedKey{XK_Down, SpecialKey::Down},
                                NamedKey{XK_Left, SpecialKey::Left},
                                NamedKey{XK_Right, SpecialKey::Right},
                                NamedKey{XK_Home, SpecialKey::Home},
                                NamedKey{XK_End, SpecialKey::End},
                                NamedKey{XK_Prior, SpecialKey::PgUp},
                                NamedKey{XK_Next, SpecialKey::PgDn},
                                NamedKey{XK_Insert, SpecialKey::Ins},
                                NamedKey{XK_Delete, SpecialKey::Del}};

std::optional<SpecialKey> specialKey(KeySym symbol) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.symbol == symbol) {
      return named.key;
    }
  }
  if (symbol >= XK_F1 && symbol <= XK_F12) {
    return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) +
                                   static_cast<int>(symbol - XK_F1));
  }
  return std::nullopt;
}

// A typed character in code page 437. One whose byte is below 32 (the faces, the card suits)
// is dropped, as the control code it shares its byte with.
void appendTyped(char32_t character, std::deque<Key>& keys) {
  for (const char code : typedCp437(character)) {
    if (static_cast<std::uint8_t>(code) >= 0x20) {
      keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
    }
  }
}

// The source pixel under the centre of a window pixel, the picture stretched over the window.
int nearestSource(int windowPx, int windowLengthPx, int sourceLengthPx) {
  return static_cast<int>((2LL * windowPx + 1) * sourceLengthPx / (2LL * windowLengthPx));
}

// The input method composes the accents typed with dead keys as the user's locale says: it is
// opened in that locale, and the program's own is put back.
XIM openInputMethod(::Display* connection) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "") == nullptr || XSupportsLocale() == 0) {
    std::setlocale(LC_CTYPE, "C");
  }
  // Xlib's own composing only: an input method server may hold keys back or send them twice.
  XSetLocaleModifiers("@im=none");
  XIM method = XOpenIM(connection, nullptr, nullptr, nullptr);
  std::setlocale(LC_CTYPE, previous.c_str());
  return method;
}

// The picture as the window shows it, one bit per window pixel; its size follows the window.
class ScaledImage {
 public:
  explicit ScaledImage(::Display* connection) : connection_(connection) {}

  ~ScaledImage() { release(); }

  ScaledImage(const ScaledImage&) = delete;
  ScaledImage& operator=(const ScaledImage&) = delete;

  // shown(x, y) says whether the picture's pixel is lit.
  template <typename Shown>
  XImage& draw(int widthPx, int heightPx, Shown shown) {
    if (image_ == nullptr || image_->width != widthPx || image_->height != heightPx) {
      resize(widthPx, heightPx);
    }
    const auto rowBytes = static_cast<std::size_t>(image_->bytes_per_line);
    const bool leftmostHigh = image_->bitmap_bit_order == MSBFirst;
    int previousSourceY = -1;
    for (int y = 0; y < heightPx; ++y) {
      char* row = bits_.data() + static_cast<std::size_t>(y) * rowBytes;
      const int sourceY = nearestSource(y, heightPx, Display::kHeight);
      if (sourceY == previousSourceY) {
        std::memcpy(row, row - rowBytes, rowBytes);
        continue;
      }
      previousSourceY = sourceY;
      std::memset(row, 0, rowBytes);
      for (int x = 0; x < widthPx; ++x) {
        if (shown(sourceColumns_[static_cast<std::size_t>(x)], sourceY)) {
          const int bit = leftmostHigh ? 7 - x % 8 : x % 8;
          row[x / 8] = static_cast<char>(row[x / 8] | (1 << bit));
        }
      }
    }
    return *image_;
  }

 private:
  void resize(int widthPx, int heightPx) {
    release();
    const int rowBytes = (widthPx + 7) / 8;
    bits_.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(heightPx), 0);
    image_ = XCreateImage(connection_, DefaultVisual(connection_, DefaultScreen(connection_)), 1,
                          XYBitmap, 0, bits_.data(), static_cast<unsigned>(widthPx),
                          static_cast<unsigned>(heightPx), 8, rowBytes);
    if (image_ == nullptr) {
      throw std::bad_alloc();
    }
    sourceColumns_.resize(static_cast<std::size_t>(widthPx));
    for (int x = 0; x < widthPx; ++x) {
      sourceColumns_[static_cast<std::size_t>(x)] = nearestSource(x, widthPx, Display::kWidth);
    }
  }

  void release() {
    if (image_ != nullptr) {
      image_->data = nullptr;  // the bits are the vector's, not Xlib's to free
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  ::Display* connection_;
  XImage* image_ = nullptr;
  std::vector<char> bits_;
  std::vector<int> sourceColumns_;
};

class XWindow final : public WindowFrontend {
 public:
  XWindow(const Display& display, std::unique_ptr<StopSignals> stops, ::Display* connection)
      : display_(display),
        stops_(std::move(stops)),
        connection_(connection),
        image_(connection),
        protocols_(XInternAtom(connection, "WM_PROTOCOLS", False)) {
    const int screen = DefaultScreen(connection_);
    window_ = XCreateSimpleWindow(connection_, RootWindow(connection_, screen), 0, 0, kStartWidth,
                                  kStartHeight, 0, WhitePixel(connection_, screen),
                                  BlackPixel(connection_, screen));
    deleteWindow_ = nameWindow(connection_, window_, "couteau");

    long inputEvents = 0;
    inputMethod_ = openInputMethod(connection_);
    if (inputMethod_ != nullptr) {
      inputContext_ = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                XNClientWindow, window_, XNFocusWindow, window_, nullptr);
    }
    if (inputContext_ != nullptr) {
      XGetICValues(inputContext_, XNFilterEvents, &inputEvents, nullptr);
      XSetICFocus(inputContext_);
    }
    XSelectInput(connection_, window_,
                 ExposureMask | KeyPressMask | StructureNotifyMask | inputEvents);
    gc_ = XCreateGC(connection_, window_, 0, nullptr);
    XSetForeground(connection_, gc_, WhitePixel(connection_, screen));
    XSetBackground(connection_, gc_, BlackPixel(connection_, screen));
    XMapWindow(connection_, window_);
  }

  ~XWindow() override {
    if (inputContext_ != nullptr) {
      XDestroyIC(inputContext_);
    }
    if (inputMethod_ != nullptr) {
      XCloseIM(inputMethod_);
    }
    XFreeGC(connection_, gc_);
    XDestroyWindow(connection_, window_);
    XCloseDisplay(connection_);
  }

  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  void present(WaitKind kind) override {
    if (kind != waitKind_) {
      waitKind_ = kind;
      exposed_ = true;
    }
    presentIfChanged();
  }

  Key nextKey() override {
    for (;;) {
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
      }
      presentIfChanged();
      throwIfStopped();
      // XPending sends what was drawn, then says whether events have come.
      if (XPending(connection_) == 0) {
        waitForEvents(connection_, *stops_);
      }
      // Every event come so far, so that a resize and its exposures are drawn once.
      while (XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        handle(event);
      }
    }
  }

 private:
  void handle(XEvent& event) {
    if (XFilterEvent(&event, None) != 0) {
      return;  // a key the input method keeps, as the dead key of an accent
    }
    switch (event.type) {
      case KeyPress:
        typed(event.xkey);
        break;
      case Expose:
        exposed_ = true;
        break;
      case ConfigureNotify:
        if (event.xconfigure.width != widthPx_ || event.xconfigure.height != heightPx_) {
          widthPx_ = event.xconfigure.width;
          heightPx_ = event.xconfigure.height;
          exposed_ = true;
        }
        break;
      case ClientMessage:
        // The window manager's close button.
        if (event.xclient.message_type == protocols_ &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
          throw OutsideStop{0};
        }
        break;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      default:
        break;
    }
  }

  void typed(XKeyEvent& press) {
    std::array<char, 64> text{};
    KeySym symbol = NoSymbol;
    int length = 0;
    if (inputContext_ != nullptr) {
      Status status = 0;
      length = Xutf8LookupString(inputContext_, &press, text.data(), static_cast<int>(text.size()),
                                 &symbol, &status);
      if (status == XBufferOverflow) {
        length = 0;
      }
    } else {
      length = XLookupString(&press, text.data(), static_cast<int>(text.size()), &symbol, nullptr);
    }
    if ((symbol == XK_c || symbol == XK_C) && (press.state & ControlMask) != 0) {
      throw OutsideStop{kWindowInterruptStatus};
    }
    // A special key is taken by its name, never by the control character it also gives.
    if (const auto special = specialKey(symbol)) {
      keys_.push_back(Key::named(*special));
      return;
    }
    std::string_view typedText(text.data(), static_cast<std::size_t>(length));
    if (inputContext_ == nullptr) {
      // Xlib's plain lookup gives Latin-1, whose bytes are their own Unicode characters.
      for (const char byte : typedText) {
        appendTyped(static_cast<std::uint8_t>(byte), keys_);
      }
      return;
    }
    while (!typedText.empty()) {
      const Utf8Step step = decodeUtf8(typedText);
      typedText.remove_prefix(step.length);
      if (step.character) {
        appendTyped(*step.character, keys_);
      }
    }
  }

  void presentIfChanged() {
    if (!exposed_ && display_.version() == shownVersion_) {
      return;
    }
    XImage& image = image_.draw(widthPx_, heightPx_, [this](int x, int y) { return shown(x, y); });
    XPutImage(connection_, window_, gc_, &image, 0, 0, 0, 0, static_cast<unsigned>(widthPx_),
              static_cast<unsigned>(heightPx_));
    shownVersion_ = display_.version();
    exposed_ = false;
  }

  // The display's pixel, or the underline in the two bottom pixel rows of the cell where the
  // line reader waits.
  bool shown(int x, int y) const {
    if (waitKind_ == WaitKind::Line) {
      const int left = (display_.cursorColumn() - 1) * 8;
      const int top = (display_.cursorRow() - 1) * 8;
      if (x >= left && x < left + 8 && y >= top + 6 && y < top + 8) {
        return true;
      }
    }
    return display_.pixel(x, y);
  }

  const Display& display_;
  std::unique_ptr<StopSignals> stops_;
  ::Display* connection_;
  ScaledImage image_;
  Atom protocols_;
  Atom deleteWindow_ = 0;
  Window window_ = 0;
  GC gc_ = nullptr;
  XIM inputMethod_ = nullptr;
  XIC inputContext_ = nullptr;
  int widthPx_ = kStartWidth;
  int heightPx_ = kStartHeight;
  std::deque<Key> keys_;
  WaitKind waitKind_ = WaitKind::Key;
  std::uint64_t shownVersion_ = 0;
  bool exposed_ = true;
};

}  // namespace

extern "C" WindowFrontend* couteau_open_window(const Display& display, std::string& error) {
  std::unique_ptr<StopSignals> stops;
  try {
    stops = std::make_unique<StopSignals>();
  } catch (const std::system_error& failure) {
    error = failure.what();
    return nullptr;
  }
  const OpeningBound bound;
  ::Display* connection = bound.open(error);
  if (connection == nullptr) {
    return nullptr;
  }
  return new XWindow(display, std::move(stops), connection);
}

}  // namespace couteau
