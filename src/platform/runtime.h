#pragma once

#include <optional>

#include "cp437.h"
#include "date_source.h"
#include "display.h"
#include "graphics.h"
#include "keyboard.h"
#include "printer.h"
#include "text_screen.h"
#include "typing_log.h"

namespace couteau {

// The devices of one run, chosen by the front end.
struct Devices {
  FrontEnd& frontEnd;
  PrinterSink& printer;
  DateSource& date;
  TestLog* log = nullptr;  // none: the run keeps nothing of its tests
};

// The run-time services of one run, over one display model.
class Runtime {
 public:
  Runtime(Display& display, Devices devices)
      : display(display),
        keyboard(screen, devices.frontEnd),
        printer(devices.printer),
        date(devices.date),
        log(devices.log != nullptr ? *devices.log : noLog) {}

  Display& display;
  TextScreen screen{display};
  Graphics graphics{display};
  Keyboard keyboard;
  Printer printer;
  DateSource& date;
  NoTestLog noLog;
  TestLog& log;
};

// The running program's services, as the screens reach them; set by a RuntimeScope.
Runtime& runtime();
inline TextScreen& screen() {
  return runtime().screen;
}
inline Graphics& graphics() {
  return runtime().graphics;
}
inline Keyboard& keyboard() {
  return runtime().keyboard;
}
inline Printer& printer() {
  return runtime().printer;
}
inline TestLog& testLog() {
  return runtime().log;
}
inline std::string systemDate() {
  return runtime().date.today();
}

class RuntimeScope {
 public:
  explicit RuntimeScope(Runtime& runtime);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

 private:
  Runtime* previous_;
};

// One session: the runtime built over the display and devices and made current, the part of
// the program (the main cycle, or a single screen) run until the front end stops it from
// outside. Gives the stop's exit status, or none when the part returned of itself; any other
// exception goes on to the caller.
std::optional<int> runSession(Display& display, Devices devices, void (*part)());

}  // namespace couteau
