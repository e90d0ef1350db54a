#pragma once

// Before Xlib, whose None is a macro.
#include "keyboard.h"
#include "stop_signals.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace couteau {

// Ctrl+C typed in a window ends the run as it does in the terminal.
constexpr int kWindowInterruptStatus = 128 + SIGINT;

// A display that takes the connection and never answers (a server that hangs, a host gone from
// the network) would keep the run waiting for ever: past 5 s of this one's life the run ends
// with one line naming the display and status 2. The window is made within it too: its first
// requests wait for the server's answer.
class OpeningBound {
 public:
  OpeningBound();
  ~OpeningBound();
  OpeningBound(const OpeningBound&) = delete;
  OpeningBound& operator=(const OpeningBound&) = delete;

  // The X display that DISPLAY names; once open, its loss ends the run with one line and
  // status 3. nullptr, with the reason in error, when no server answers there.
  ::Display* open(std::string& error) const;

 private:
  void watch();

  // DISPLAY made printable here: the lines naming it are written straight to the standard
  // error, past the stream that makes the others printable.
  const std::string shown_;
  std::mutex lock_;
  std::condition_variable overChanged_;
  bool over_ = false;
  std::thread watcher_;
};

// The window's name and class for window managers, its process for the tools that find
// windows by it, and the close button sent as WM_DELETE_WINDOW, which it gives.
Atom nameWindow(::Display* connection, Window window, const std::string& title);

// Until the display sends something or a stop arrives; throws OutsideStop when the wait fails.
void waitForEvents(::Display* connection, const StopSignals& stops);

}  // namespace couteau
