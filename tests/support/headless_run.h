#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display.h"
#include "headless.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "runtime.h"

namespace couteau::testing {

// A whole headless run of the program on a key file's text, from a fresh record: the display
// as it stood at every wait for a line or a key and at the end, the printer's bytes and paper,
// and the record as the run left it (in mirrorTest).
struct HeadlessRun {
  std::vector<Display> screens;  // one per wait, then the final display
  MemorySink printer;
  // When set, the printer's bytes go to this sink instead of `printer`.
  PrinterSink* printerSink = nullptr;
  // When set, told of the tests typed.
  TestLog* log = nullptr;
  int exitStatus = -1;  // -1 when the part returned of itself

  const Display& last() const { return screens.back(); }
  // The row (1 to 25) of a screen, UTF-8, 80 characters.
  std::string row(std::size_t screen, int row) const { return screens.at(screen).rowText(row); }
  // The first screen whose text holds the needle, or screens.size().
  std::size_t find(std::string_view needle, std::size_t from = 0) const {
    for (std::size_t i = from; i < screens.size(); ++i) {
      if (screens[i].text().find(needle) != std::string::npos) {
        return i;
      }
    }
    return screens.size();
  }
};

// Runs one part of the program (the whole cycle, or a single screen) on the keys, over the
// record as it stands, until the keys run out.
inline void runPart(HeadlessRun& run,
                    void (*part)(),
                    std::string_view keyFileText,
                    std::string date = "12-31-2026") {
  Display display;
  ScriptedKeys keys(parseKeyFile(keyFileText),
                    [&](WaitKind, std::size_t) { run.screens.push_back(display); });
  FixedDate fixedDate(std::move(date));
  PrinterSink& printer = run.printerSink != nullptr ? *run.printerSink : run.printer;
  run.exitStatus =
      runSession(display, Devices{keys, printer, fixedDate, run.log}, part).value_or(-1);
  run.screens.push_back(display);
}

// Runs the program on the keys from a fresh record; run.printerSink, when set, takes the
// printer's bytes instead of run.printer.
inline void runHeadless(HeadlessRun& run,
                        std::string_view keyFileText,
                        std::string date = "12-31-2026") {
  mirrorTest = MirrorTest{};
  runPart(run, mainCycle, keyFileText, std::move(date));
}

// The worked example: D = 200, R = 2000, default zones, eight readings.
inline constexpr std::string_view kWorkedExample =
    "200\n2000\n\no"
    "10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n";

}  // namespace couteau::testing
