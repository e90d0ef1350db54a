#include "command_line.h"

#include <set>

#include "date_source.h"

namespace couteau {

namespace {

PrinterDestination printerDestination(std::string_view value) {
  using Kind = PrinterDestination::Kind;
  const auto withPrefix = [&](std::string_view prefix, Kind kind, const char* what) {
    std::string target(value.substr(prefix.size()));
    if (target.empty()) {
      throw CommandLineError("--printer " + std::string(value) + ": the " + what + " is missing");
    }
    return PrinterDestination{kind, std::move(target)};
  };
  if (value == "lp") {
    return {Kind::Queue, ""};
  }
  if (value.starts_with("lp:")) {
    return withPrefix("lp:", Kind::Queue, "queue name");
  }
  if (value.starts_with("txt:")) {
    return withPrefix("txt:", Kind::Text, "file name");
  }
  if (value.starts_with("pdf:")) {
    return withPrefix("pdf:", Kind::Pdf, "file name");
  }
  return {Kind::Device, std::string(value)};
}

// Stores one option's value into the command line.
void takeValue(CommandLine& options, std::string_view name, std::string_view value) {
  if (value.empty()) {
    throw CommandLineError(std::string(name) + " needs a value that is not empty");
  }
  if (name == "--keys") {
    options.keysFile = std::string(value);
  } else if (name == "--screens") {
    options.screensDir = std::string(value);
  } else if (name == "--record") {
    options.recordFile = std::string(value);
  } else if (name == "--printer") {
    options.printer = printerDestination(value);
  } else if (name == "--date") {
    if (const std::string problem = dateProblem(std::string(value)); !problem.empty()) {
      throw CommandLineError("--date " + std::string(value) + ": " + problem);
    }
    options.date = std::string(value);
  }
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  static const std::set<std::string_view> kValueOptions{"--keys", "--screens", "--record",
                                                        "--printer", "--date"};
  static const std::set<std::string_view> kFlags{"--window", "--help"};
  CommandLine options;
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with("-") || arg == "-") {
      throw CommandLineError("unexpected argument '" + std::string(arg) + "'");
    }
    const std::size_t equals = arg.find('=');
    std::string_view name = arg.substr(0, equals);
    if (name == "-h") {
      name = "--help";
    }
    const bool takesValue = kValueOptions.contains(name);
    if (!takesValue && !kFlags.contains(name)) {
      throw CommandLineError("unknown option '" + std::string(name) + "'");
    }
    if (!seen.insert(name).second) {
      throw CommandLineError(std::string(name) + " is given more than once");
    }
    if (!takesValue) {
      if (equals != std::string_view::npos) {
        throw CommandLineError(std::string(name) + " takes no value");
      }
      (name == "--help" ? options.help : options.window) = true;
    } else if (equals != std::string_view::npos) {
      takeValue(options, name, arg.substr(equals + 1));
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      takeValue(options, name, args[++i]);
    } else {
      throw CommandLineError(std::string(name) + " needs a value");
    }
  }
  if (options.help) {
    return options;
  }
  if (!options.keysFile) {
    for (const std::string_view headlessOnly : {"--screens", "--record"}) {
      if (seen.contains(headlessOnly)) {
        throw CommandLineError(std::string(headlessOnly) +
                               " works only in a headless run (--keys)");
      }
    }
  } else if (options.window) {
    throw CommandLineError("--keys and --window choose two different front ends; give one");
  }
  return options;
}

std::string usageText() {
  return "usage: couteau [options]\n"
         "Reduces the readings of a Foucault test of a parabolic mirror.\n"
         "  --keys FILE        run headless, the keystrokes read from FILE ('-': standard input)\n"
         "  --screens DIR      headless: write every screen as DIR/NNN.txt and DIR/NNN.png\n"
         "  --record FILE      headless: write the whole test record as JSON at the end\n"
         "  --printer DEST     PATH (default /dev/lp0), txt:PATH, pdf:PATH, lp or lp:QUEUE\n"
         "  --date MM-DD-YYYY  the date the program reads instead of the system date\n"
         "  --window           show the display in a window instead of the terminal\n"
         "  -h, --help         show these options and stop\n";
}

}  // namespace couteau
