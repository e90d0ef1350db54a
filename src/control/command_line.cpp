#include "command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>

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

// Option names as the help of other commands shows them, "-h, --help".
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name;
    for (const char c : CLI::Formatter::make_option_name(option, positional)) {
      name += c;
      if (c == ',') {
        name += ' ';
      }
    }
    return name;
  }
};

// The program's options; the values are checked once the whole line is read.
struct ProgramValues {
  std::optional<std::string> printer;
  std::optional<std::string> graphics;
  std::optional<std::string> load;
  bool loadValueEmpty = false;  // --load "" or --load=, which CLI11 takes for --load alone
};

bool emptyLoadValue(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--load=" ||
        (args[i] == "--load" && i + 1 < args.size() && args[i + 1].empty())) {
      return true;
    }
  }
  return false;
}

void defineProgram(CLI::App& app, CommandLine& options, ProgramValues& values) {
  app.add_option("--keys", options.keysFile,
                 "run headless, the keystrokes read from FILE ('-': standard input)")
      ->type_name("FILE");
  app.add_option("--screens", options.screensDir,
                 "headless: write every screen as DIR/NNN.txt and DIR/NNN.png")
      ->type_name("DIR");
  app.add_option("--record", options.recordFile,
                 "headless: write the whole test record as JSON at the end")
      ->type_name("FILE");
  app.add_option("--printer", values.printer,
                 "PATH, txt:PATH, pdf:PATH, lp or lp:QUEUE (default /dev/lp0, else lp)")
      ->type_name("DEST");
  app.add_option("--date", options.date, "the date the program reads instead of the system date")
      ->type_name("MM-DD-YYYY");
  app.add_flag("--window", options.window, "show the display in a window instead of the terminal");
  app.add_option("--graphics", values.graphics,
                 "the picture in the terminal (default auto: sixel where it has it)")
      ->type_name("auto|sixel|braille");
  app.add_option("--journal", options.journalFile,
                 "keep the tests in FILE (default $XDG_DATA_HOME/couteau/journal.jsonl)")
      ->type_name("FILE");
  app.add_flag("--no-journal", options.noJournal, "keep no journal of the tests");
  app.add_flag("--resume", options.resume, "go on with the test in progress when the run stopped");
  app.add_option("--load", values.load,
                 "show test N of the journal again (the last one without N) from its summary")
      ->expected(0, 1)
      ->type_name("[N]");
  app.add_flag("-h,--help", options.help, "show these options and stop");
}

void checkProgram(const CLI::App& app, CommandLine& options, const ProgramValues& values) {
  if (values.printer) {
    options.printer = printerDestination(*values.printer);
  }
  if (values.graphics) {
    const std::string& name = *values.graphics;
    if (name != "auto" && name != "sixel" && name != "braille") {
      throw CommandLineError("--graphics " + name + ": auto, sixel or braille");
    }
    options.graphics = name == "sixel"     ? TerminalGraphics::Sixel
                       : name == "braille" ? TerminalGraphics::Braille
                                           : TerminalGraphics::Auto;
  }
  if (options.date) {
    if (const std::string problem = dateProblem(*options.date); !problem.empty()) {
      throw CommandLineError("--date " + *options.date + ": " + problem);
    }
  }
  if (values.loadValueEmpty) {
    throw CommandLineError(
        "--load needs a test number that is not empty (or none, for the last test)");
  }
  if (values.load) {
    const std::string& text = *values.load;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && (error != std::errc{} || end != text.data() + text.size() || number < 1)) {
      throw CommandLineError("--load " + text + ": not the number of a test (1, 2...)");
    }
    options.load = number;
  }
  if (options.help) {
    return;
  }
  if (options.journalFile && options.noJournal) {
    throw CommandLineError("--journal and --no-journal: give one");
  }
  if (options.resume && options.load) {
    throw CommandLineError("--resume and --load each start from a test of their own; give one");
  }
  if ((options.resume || options.load) && options.noJournal) {
    throw CommandLineError(std::string(options.resume ? "--resume" : "--load") +
                           " reads the journal, which --no-journal leaves out");
  }
  if ((options.resume || options.load) && options.keysFile && !options.journalFile) {
    throw CommandLineError(std::string(options.resume ? "--resume" : "--load") +
                           " in a headless run (--keys) needs the journal named (--journal)");
  }
  if (!options.keysFile) {
    for (const char* headlessOnly : {"--screens", "--record"}) {
      if (app.count(headlessOnly) > 0) {
        throw CommandLineError(std::string(headlessOnly) +
                               " works only in a headless run (--keys)");
      }
    }
  } else if (options.window) {
    throw CommandLineError("--keys and --window choose two different front ends; give one");
  }
  if ((options.keysFile || options.window) && app.count("--graphics") > 0) {
    throw CommandLineError("--graphics works only in the terminal");
  }
}

// What holds for every option of the program and of the subcommands alike: known, given once,
// its value not empty nor the next option.
void checkArguments(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    if (first.starts_with("-") && first != "-") {
      throw CommandLineError("unknown option '" + first.substr(0, first.find('=')) + "'");
    }
    throw CommandLineError("unexpected argument '" + first + "'");
  }
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    // A positional takes as many values as it is given, the numbers of a command for one.
    if (option->count() > 1 && option->nonpositional()) {
      throw CommandLineError(name + " is given more than once");
    }
    if (option->get_type_size() == 0 || option->get_expected_min() == 0) {
      continue;
    }
    for (const std::string& value : option->results()) {
      if (value.empty()) {
        throw CommandLineError(name + " needs a value that is not empty");
      }
      if (value.starts_with("--")) {
        throw CommandLineError(name + " needs a value");
      }
    }
  }
}

// The whole command line, the parts that store what it reads kept beside it.
struct Parser {
  CLI::App app{"Reduces the readings of a Foucault test of a parabolic mirror.", "couteau"};
  CommandLine options;
  ProgramValues values;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands;

  explicit Parser(std::span<const Subcommand> subcommands) {
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_help_flag();
    app.allow_extras();
    // Given twice is told by checkArguments, naming the option.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->disable_flag_override();
    defineProgram(app, options, values);
    for (const Subcommand& subcommand : subcommands) {
      CLI::App* command =
          app.add_subcommand(std::string(subcommand.name), std::string(subcommand.summary));
      command->set_help_flag("-h,--help", "show these options and stop");
      commands.emplace_back(command, subcommand.define(*command));
    }
  }
};

}  // namespace

Invocation parseInvocation(std::span<const std::string_view> args,
                           std::span<const Subcommand> subcommands) {
  Parser parser(subcommands);
  Invocation invocation;
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    parser.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    invocation.help = parser.app.help();
    return invocation;
  } catch (const CLI::ParseError& error) {
    throw CommandLineError(error.what());
  }
  checkArguments(parser.app);
  for (const auto& [command, run] : parser.commands) {
    if (command->parsed()) {
      checkArguments(*command);
      for (const CLI::Option* option : parser.app.get_options()) {
        if (option->count() > 0) {
          throw CommandLineError(option->get_name() + " is an option of the program, not of " +
                                 command->get_name());
        }
      }
      invocation.subcommand = run;
      return invocation;
    }
  }
  parser.values.loadValueEmpty = emptyLoadValue(args);
  checkProgram(parser.app, parser.options, parser.values);
  invocation.program = parser.options;
  if (invocation.program.help) {
    invocation.help = parser.app.help();
  }
  return invocation;
}

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  return parseInvocation(args, {}).program;
}

std::string usageText(std::span<const Subcommand> subcommands) {
  return Parser(subcommands).app.help();
}

}  // namespace couteau
