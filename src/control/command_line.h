#pragma once

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "printer_sinks.h"
#include "terminal_frontend.h"

namespace CLI {
class App;
}

namespace couteau {

struct CommandLine {
  std::optional<std::string> keysFile;    // --keys: run headless on these keys ("-": stdin)
  std::optional<std::string> screensDir;  // --screens
  std::optional<std::string> recordFile;  // --record
  PrinterDestination printer;             // --printer
  std::optional<std::string> date;        // --date MM-DD-YYYY
  bool window = false;                    // --window
  TerminalGraphics graphics = TerminalGraphics::Auto;  // --graphics
  std::optional<std::string> journalFile;              // --journal
  bool noJournal = false;                              // --no-journal
  bool resume = false;                                 // --resume
  std::optional<int> load;  // --load N; 0 for --load alone, the last test
  bool help = false;        // --help
  bool operator==(const CommandLine&) const = default;
};

struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command beside the program (`couteau NAME ...`): define adds its options to its own part of
// the command line and gives back what runs it, with its exit status, once the line is read.
struct Subcommand {
  std::string_view name;
  std::string summary;  // its line in the program's help, in the texts' language
  std::function<int()> (*define)(CLI::App& command);
};

// What the arguments ask for: the program itself, or one of the subcommands.
struct Invocation {
  CommandLine program;
  std::function<int()> subcommand;  // empty: the program itself
  std::string help;                 // not empty: this help was asked for, shown instead of a run
  // --journal, the program's or the command's: the journal no output of the run may be.
  std::optional<std::string> journalFile;
};

// `--graphics auto|sixel|braille`, the program's and the commands' that show a picture in the
// terminal; throws CommandLineError naming the value for another.
TerminalGraphics graphicsOption(const std::string& name);

// The arguments after the program name; throws CommandLineError with a message for the user.
Invocation parseInvocation(std::span<const std::string_view> args,
                           std::span<const Subcommand> subcommands);

// The program's own options alone.
CommandLine parseCommandLine(std::span<const std::string_view> args);

std::string usageText(std::span<const Subcommand> subcommands = {});

}  // namespace couteau
