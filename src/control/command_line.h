#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "printer_sinks.h"

namespace couteau {

struct CommandLine {
  std::optional<std::string> keysFile;    // --keys: run headless on these keys ("-": stdin)
  std::optional<std::string> screensDir;  // --screens
  std::optional<std::string> recordFile;  // --record
  PrinterDestination printer;             // --printer
  std::optional<std::string> date;        // --date MM-DD-YYYY
  bool window = false;                    // --window
  bool help = false;                      // --help
  bool operator==(const CommandLine&) const = default;
};

struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the program name; throws CommandLineError with a message for the user.
CommandLine parseCommandLine(std::span<const std::string_view> args);

std::string usageText();

}  // namespace couteau
