#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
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

constexpr int kRunFailure = 1;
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

// Far above any real session: a stream that never ends is refused as soon as it passes it.
constexpr std::size_t kLargestKeyFile = 16 << 20;

// The whole key file, or false with errno set; a folder or an unreadable device is refused
// rather than read as no keys, and a file larger than kLargestKeyFile with EFBIG.
bool readWhole(const std::string& path, std::string& text) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  bool tooLarge = false;
  while (!tooLarge && (count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    text.append(buffer.data(), count);
    tooLarge = text.size() > kLargestKeyFile;
  }
  const bool failed = tooLarge || std::ferror(file) != 0;
  if (tooLarge) {
    errno = EFBIG;
  }
  const int error = errno;
  if (file != stdin) {
    std::fclose(file);
  }
  errno = error;
  return !failed;
}

// The screens folder is made before the run, so that a bad path is told before any key.
bool makeFolder(const std::string& path, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(path, code);
  if (!code && !std::filesystem::is_directory(path, code)) {
    code = std::make_error_code(std::errc::not_a_directory);
  }
  error = code.message();
  return !code;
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
  std::ofstream record;
  if (options.keysFile) {
    std::string text;
    if (!readWhole(*options.keysFile, text)) {
      std::cerr << "couteau: cannot read the key file " << *options.keysFile << ": "
                << (errno == EFBIG ? "larger than 16 MB, more than any session types"
                                   : std::strerror(errno))
                << "\n";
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
      std::string error;
      if (!makeFolder(*options.screensDir, error)) {
        std::cerr << "couteau: cannot make the screens folder " << *options.screensDir << ": "
                  << error << "\n";
        return kUsageError;
      }
      dumper = std::make_unique<ScreenDumper>(*options.screensDir);
    }
    keys = std::make_unique<ScriptedKeys>(display, std::move(script), dumper.get());
    if (options.recordFile) {
      record.open(*options.recordFile, std::ios::binary | std::ios::trunc);
      if (!record) {
        std::cerr << "couteau: cannot write the record to " << *options.recordFile << ": "
                  << std::strerror(errno) << "\n";
        return kUsageError;
      }
    }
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
  std::optional<std::string> failure;
  {
    const RuntimeScope scope(runtime);
    try {
      mainCycle();
    } catch (const OutsideStop& stop) {
      status = stop.exitStatus;
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  keys.reset();  // gives the terminal back before anything more is written
  if (failure) {
    std::cerr << "couteau: " << *failure << "\n";
    status = kRunFailure;
  }

  // What the run left is written even after a failure, so that nothing typed is lost.
  if (dumper) {
    dumper->dump(display);
  }
  if (record.is_open()) {
    record << recordJson(mirrorTest) << "\n";
    record.close();
    if (!record) {
      std::cerr << "couteau: cannot write the record to " << *options.recordFile << "\n";
      status = kRunFailure;
    }
  }
  return status;
}
