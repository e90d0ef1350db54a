#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "cp437.h"
#include "language.h"

namespace couteau {

namespace {

// The run ends with this status when the window's display goes away under it (its X server
// ends).
constexpr int kDisplayLostStatus = 3;

// The message of the loss of the display the window is on, made when it is opened: the loss is
// told from Xlib's handler, which cannot look it up.
std::string lostLine;

[[noreturn]] void displayLost() {
  const std::string& line = lostLine;
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  _exit(kDisplayLostStatus);
}

// Xlib calls it when the connection breaks; it must not return.
int onXConnectionLost(::Display*) {
  displayLost();
}

constexpr auto kOpeningBound = std::chrono::seconds(5);
constexpr int kUsageStatus = 2;

// The loader opens the module only when DISPLAY names a display.
std::string displayName() {
  return std::getenv("DISPLAY");
}

}  // namespace

OpeningBound::OpeningBound()
    : shown_(printableText(displayName())), watcher_([this] { watch(); }) {}

OpeningBound::~OpeningBound() {
  {
    const std::lock_guard<std::mutex> held(lock_);
    over_ = true;
  }
  overChanged_.notify_one();
  watcher_.join();
}

void OpeningBound::watch() {
  std::unique_lock<std::mutex> held(lock_);
  if (!overChanged_.wait_for(held, kOpeningBound, [this] { return over_; })) {
    const std::string line =
        "couteau: " +
        translated("--window cannot open the X display {display} (no answer in 5 s)",
                   {{"display", shown_}}) +
        "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(kUsageStatus);
  }
}

::Display* OpeningBound::open(std::string& error) const {
  ::Display* connection = XOpenDisplay(std::getenv("DISPLAY"));
  if (connection == nullptr) {
    error = translated("--window cannot open the X display {display} (no X server answers there)",
                       {{"display", shown_}});
    return nullptr;
  }
  lostLine = "couteau: " +
             translated("the X display {display} has gone; the run ends", {{"display", shown_}}) +
             "\n";
  XSetIOErrorHandler(onXConnectionLost);
  return connection;
}

Atom nameWindow(::Display* connection, Window window, const std::string& title) {
  std::string name = "couteau";
  XClassHint classHint{name.data(), name.data()};
  Xutf8SetWMProperties(connection, window, title.c_str(), title.c_str(), nullptr, 0, nullptr,
                       nullptr, &classHint);
  // Window managers and tools find the window's program by it.
  const long pid = getpid();
  XChangeProperty(connection, window, XInternAtom(connection, "_NET_WM_PID", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(connection, window, &deleteWindow, 1);
  return deleteWindow;
}

void waitForEvents(::Display* connection, const StopSignals& stops) {
  std::array<pollfd, 2> watched{
      {{ConnectionNumber(connection), POLLIN, 0}, {stops.wakeFd(), POLLIN, 0}}};
  if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
    throw OutsideStop{0};
  }
  if (watched[1].revents != 0) {
    std::array<char, 64> wakes{};
    while (read(stops.wakeFd(), wakes.data(), wakes.size()) > 0) {
    }
  }
}

}  // namespace couteau
