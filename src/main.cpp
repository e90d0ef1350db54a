#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "headless.h"
#include "main_cycle.h"
#include "mirror_test.h"
#include "printer_sinks.h"
#include "record_json.h"
#include "runtime.h"
#include "terminal_frontend.h"
#ifdef COUTEAU_HAVE_WINDOW
#include "window_frontend.h"
#endif

using namespace couteau;

namespace {

constexpr int kUsageError = 2;

std::unique_ptr<PrinterSink> makePrinterSink(const PrinterDestination& destination) {
  switch (destination.kind) {
    case PrinterDestination::Kind::Device:
      return makeDeviceSink(destination.target);
    case PrinterDestination::Kind::Text:
      return makeTextSink(destination.target);
    case PrinterDestination::Kind::Pdf:
      return makePdfSink(destination.target);
    case PrinterDestination::Kind::Queue:
      return makeQueueSink(destination.target);
  }
  return nullptr;
}

bool readWhole(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  CommandLine options;
  try {
    options = parseCommandLine(args);
  } catch (const CommandLineError& error) {
    std::cerr << "couteau: " << error.what() << "\nTry 'couteau --help'.\n";
    return kUsageError;
  }
  if (options.help) {
    std::cout << usageText();
    return 0;
  }

  Display display;
  std::unique_ptr<ScreenDumper> dumper;
  std::unique_ptr<KeySource> keys;
  if (options.keysFile) {
    std::string text;
    if (!readWhole(*options.keysFile, text)) {
      std::cerr << "couteau: cannot read the key file " << *options.keysFile << "\n";
      return kUsageError;
    }
    std::vector<Key> script;
    try {
      script = parseKeyFile(text);
    } catch (const KeyFileError& error) {
      std::cerr << "couteau: " << *options.keysFile << ": " << error.what() << "\n";
      return kUsageError;
    }
    if (options.screensDir) {
      dumper = std::make_unique<ScreenDumper>(*options.screensDir);
    }
    keys = std::make_unique<ScriptedKeys>(display, std::move(script), dumper.get());
  } else if (options.window) {
#ifdef COUTEAU_HAVE_WINDOW
    std::string error;
    keys = WindowFrontend::open(display, error);
    if (!keys) {
      std::cerr << "couteau: " << error << "\n";
      return kUsageError;
    }
#else
    std::cerr << "couteau: the window front end is not built in (SDL2 was missing at build)\n";
    return kUsageError;
#endif
  } else {
    keys = TerminalFrontend::open(display);
    if (!keys) {
      return kUsageError;
    }
  }

  const std::unique_ptr<PrinterSink> printerSink = makePrinterSink(options.printer);
  SystemDate systemDate;
  FixedDate fixedDate(options.date.value_or(""));
  DateSource& date = options.date ? static_cast<DateSource&>(fixedDate) : systemDate;

  Runtime runtime(display, Devices{*keys, *printerSink, date});
  int status = 0;
  {
    const RuntimeScope scope(runtime);
    try {
      mainCycle();
    } catch (const OutsideStop& stop) {
      status = stop.exitStatus;
    }
  }
  keys.reset();  // gives the terminal back before anything more is written

  if (dumper) {
    dumper->dump(display);
  }
  if (options.recordFile) {
    std::ofstream record(*options.recordFile, std::ios::binary);
    record << recordJson(mirrorTest) << "\n";
    if (!record) {
      std::cerr << "couteau: cannot write the record to " << *options.recordFile << "\n";
      return kUsageError;
    }
  }
  return status;
}
