#include "window_frontend.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "cp437.h"
#include "stop_signals.h"

namespace couteau {

namespace {

// Twice across and four times down: the proportions of the original 640x200 display.
constexpr int kStartWidth = Display::kWidth * 2;
constexpr int kStartHeight = Display::kHeight * 4;
constexpr std::uint32_t kForeground = 0xFFFFFFFF;
constexpr std::uint32_t kBackground = 0xFF000000;

constexpr int kInterruptStatus = 128 + SIGINT;
// The run ends with this status when the window's display goes away under it (its X server
// ends, its compositor quits).
constexpr int kDisplayLostStatus = 3;

// The drivers that show a real window, each with the variable that names its display; SDL's
// others draw where no one sees.
struct VideoDriver {
  const char* name;
  const char* variable;
  const char* kind;
};
constexpr std::array kVideoDrivers{
    VideoDriver{"x11", "DISPLAY", "the X display"},
    VideoDriver{"wayland", "WAYLAND_DISPLAY", "the Wayland display"}};

std::string shownOn;  // the display the window is on, as the message of its loss names it

[[noreturn]] void displayLost() {
  const std::string line = "couteau: " + shownOn + " has gone; the run ends\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  _exit(kDisplayLostStatus);
}

// Xlib calls it when the connection breaks; it must not return.
int onXConnectionLost(::Display*) {
  displayLost();
}

// SDL's wait sees no signal: a thread waits for the stops in its place and wakes it with an
// event of its own.
class StopEvents {
 public:
  explicit StopEvents(std::unique_ptr<StopSignals> stops)
      : stops_(std::move(stops)), type_(SDL_RegisterEvents(1)) {
    if (pipe2(quit_.data(), O_CLOEXEC) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot make the window's pipe");
    }
    // The thread takes no signal: the stops' timer must reach the thread that runs the program.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    waiter_ = std::thread([this] { forward(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  ~StopEvents() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(quit_[1], &byte, 1);
    waiter_.join();
    close(quit_[0]);
    close(quit_[1]);
  }

  StopEvents(const StopEvents&) = delete;
  StopEvents& operator=(const StopEvents&) = delete;

  std::uint32_t type() const { return type_; }

 private:
  void forward() const {
    std::array<pollfd, 2> watched{{{stops_->wakeFd(), POLLIN, 0}, {quit_[0], POLLIN, 0}}};
    while (watched[1].revents == 0) {
      if (poll(watched.data(), watched.size(), -1) <= 0 || watched[0].revents == 0) {
        continue;
      }
      std::array<char, 64> wakes{};
      while (read(stops_->wakeFd(), wakes.data(), wakes.size()) > 0) {
      }
      SDL_Event event{};
      event.type = type_;
      SDL_PushEvent(&event);
    }
  }

  std::unique_ptr<StopSignals> stops_;
  std::uint32_t type_;
  std::array<int, 2> quit_{};
  std::thread waiter_;
};

std::optional<SpecialKey> specialKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return SpecialKey::Enter;
    case SDLK_ESCAPE:
      return SpecialKey::Esc;
    case SDLK_BACKSPACE:
      return SpecialKey::Backspace;
    case SDLK_TAB:
      return SpecialKey::Tab;
    case SDLK_UP:
      return SpecialKey::Up;
    case SDLK_DOWN:
      return SpecialKey::Down;
    case SDLK_LEFT:
      return SpecialKey::Left;
    case SDLK_RIGHT:
      return SpecialKey::Right;
    case SDLK_HOME:
      return SpecialKey::Home;
    case SDLK_END:
      return SpecialKey::End;
    case SDLK_PAGEUP:
      return SpecialKey::PgUp;
    case SDLK_PAGEDOWN:
      return SpecialKey::PgDn;
    case SDLK_INSERT:
      return SpecialKey::Ins;
    case SDLK_DELETE:
      return SpecialKey::Del;
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + (key - SDLK_F1));
  }
  return std::nullopt;
}

// The characters of a text input event (UTF-8) as typed in code page 437.
void appendTypedText(std::string_view text, std::deque<Key>& keys) {
  while (!text.empty()) {
    const Utf8Step step = decodeUtf8(text);
    text.remove_prefix(step.length);
    // A character whose byte is below 32 (the faces, the card suits) is dropped, as the
    // control code it shares its byte with.
    for (const char code : step.character ? typedCp437(*step.character) : std::string()) {
      if (static_cast<std::uint8_t>(code) >= 0x20) {
        keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
      }
    }
  }
}

class SdlWindow final : public WindowFrontend {
 public:
  SdlWindow(const Display& display,
            std::unique_ptr<StopEvents> stops,
            SDL_Window* window,
            SDL_Renderer* renderer,
            SDL_Texture* texture)
      : display_(display),
        stops_(std::move(stops)),
        window_(window),
        renderer_(renderer),
        texture_(texture) {
    SDL_StartTextInput();
  }

  ~SdlWindow() override {
    stops_.reset();
    SDL_StopTextInput();
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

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
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) {
        throw OutsideStop{0};
      }
      handle(event);
    }
  }

 private:
  void handle(const SDL_Event& event) {
    if (event.type == stops_->type()) {
      throwIfStopped();
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the run before this comes: it is the display that went.
        displayLost();
      case SDL_TEXTINPUT:
        appendTypedText(event.text.text, keys_);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_c && (event.key.keysym.mod & KMOD_CTRL) != 0) {
          throw OutsideStop{kInterruptStatus};
        }
        if (const auto special = specialKey(event.key.keysym.sym)) {
          keys_.push_back(Key::named(*special));
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          throw OutsideStop{0};
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          exposed_ = true;
        }
        break;
      default:
        break;
    }
  }

  void presentIfChanged() {
    if (!exposed_ && display_.version() == shownVersion_) {
      return;
    }
    void* texturePixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texturePixels, &pitch) == 0) {
      for (int y = 0; y < Display::kHeight; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texturePixels) + y * pitch);
        for (int x = 0; x < Display::kWidth; ++x) {
          row[x] = display_.pixel(x, y) ? kForeground : kBackground;
        }
      }
      if (waitKind_ == WaitKind::Line) {
        drawCursor(texturePixels, pitch);
      }
      SDL_UnlockTexture(texture_);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shownVersion_ = display_.version();
    exposed_ = false;
  }

  // An underline in the two bottom pixel rows of the cell where the line reader waits.
  void drawCursor(void* texturePixels, int pitch) const {
    const int left = (display_.cursorColumn() - 1) * 8;
    const int top = (display_.cursorRow() - 1) * 8;
    for (int y = top + 6; y < top + 8; ++y) {
      auto* row =
          reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texturePixels) + y * pitch);
      for (int x = left; x < left + 8; ++x) {
        row[x] = kForeground;
      }
    }
  }

  const Display& display_;
  std::unique_ptr<StopEvents> stops_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::deque<Key> keys_;
  WaitKind waitKind_ = WaitKind::Key;
  std::uint64_t shownVersion_ = 0;
  bool exposed_ = true;
};

}  // namespace

// SDL only says that a driver is not available; for X the reason is found out here.
std::string whyNot(const VideoDriver& driver, const char* name) {
  const std::string said = SDL_GetError();
  if (std::string_view(driver.name) != "x11") {
    return said;
  }
  ::Display* connection = XOpenDisplay(name);
  if (connection == nullptr) {
    return "no X server answers there";
  }
  XCloseDisplay(connection);
  return said;
}

// A display that takes the connection and never answers (a server that hangs, a host gone from
// the network) would keep the run waiting for ever: past this bound it ends with the usual
// one line and status.
constexpr auto kOpeningBound = std::chrono::seconds(5);
constexpr int kUsageStatus = 2;

class OpeningBound {
 public:
  explicit OpeningBound(const std::string& display)
      : line_("couteau: --window cannot open " + display + " (no answer in 5 s)\n"),
        watcher_([this] { watch(); }) {}

  ~OpeningBound() {
    {
      const std::lock_guard<std::mutex> held(lock_);
      over_ = true;
    }
    overChanged_.notify_one();
    watcher_.join();
  }

  OpeningBound(const OpeningBound&) = delete;
  OpeningBound& operator=(const OpeningBound&) = delete;

 private:
  void watch() {
    std::unique_lock<std::mutex> held(lock_);
    if (!overChanged_.wait_for(held, kOpeningBound, [this] { return over_; })) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line_.data(), line_.size());
      _exit(kUsageStatus);
    }
  }

  const std::string line_;
  std::mutex lock_;
  std::condition_variable overChanged_;
  bool over_ = false;
  std::thread watcher_;
};

// The first of the drivers whose display is named that opens; false with why each failed.
bool openVideo(std::string& error) {
  std::string failures;
  for (const VideoDriver& driver : kVideoDrivers) {
    const char* name = std::getenv(driver.variable);
    if (name == nullptr || *name == '\0') {
      continue;
    }
    const OpeningBound bound(std::string(driver.kind) + " " + name);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.name, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      shownOn = std::string(driver.kind) + " " + name;
      return true;
    }
    failures += std::string(failures.empty() ? "" : ", nor ") + driver.kind + " " + name + " (" +
                whyNot(driver, name) + ")";
  }
  error = "--window cannot open " + failures;
  return false;
}

extern "C" WindowFrontend* couteau_open_window(const Display& display, std::string& error) {
  std::unique_ptr<StopSignals> stops;
  try {
    stops = std::make_unique<StopSignals>();
  } catch (const std::system_error& failure) {
    error = failure.what();
    return nullptr;
  }
  // Nearest-neighbour scaling keeps every pixel crisp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!openVideo(error)) {
    SDL_Quit();
    return nullptr;
  }
  // Before the window is made: a display that goes while it opens is told as one that goes later.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
    XSetIOErrorHandler(onXConnectionLost);
  }
  SDL_Window* window = SDL_CreateWindow("couteau", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kStartWidth, kStartHeight, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   Display::kWidth, Display::kHeight)
               : nullptr;
  if (texture == nullptr) {
    error = std::string("--window cannot open a window: ") + SDL_GetError();
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
    return nullptr;
  }
  try {
    return new SdlWindow(display, std::make_unique<StopEvents>(std::move(stops)), window, renderer,
                         texture);
  } catch (const std::system_error& failure) {
    error = failure.what();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
}

}  // namespace couteau
