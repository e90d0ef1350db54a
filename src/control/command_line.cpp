/*
 * Turns the program's arguments into an Invocation, or throws CommandLineError with a translated
 * message. A Parser declares every option to CLI11, which splits the line and stores the raw
 * values; checkArguments then applies the rules common to all options, and checkProgram converts
 * the program's own values and refuses combinations that clash. A line naming a subcommand skips
 * checkProgram and gives back the function that runs that command. CLI11 is set to be lenient
 * about unknown and repeated options, so the checks after parsing must not be left out.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "command_line_texts.h"
#include "date_source.h"
#include "language.h"

namespace couteau {

namespace {

// Prefixes decide the kind: "lp" alone is a queue with an empty name, "lp:office" the queue
// "office", "pdf:out.pdf" a PDF file. Whatever matches none of them is taken as a device path, so
// a mistyped prefix ends up there as well.
PrinterDestination printerDestination(std::string_view value) {
  using Kind = PrinterDestination::Kind;
  // Callers have already matched the prefix, so the substr stays within the value.
  const auto withPrefix = [&](std::string_view prefix, Kind kind) {
    std::string target(value.substr(prefix.size()));
    if (target.empty()) {
      const std::string given(value);
      throw CommandLineError(
          kind == Kind::Queue
              ? translated("--printer {value}: the queue name is missing", {{"value", given}})
              : translated("--printer {value}: the file name is missing", {{"value", given}}));
    }
    return PrinterDestination{kind, std::move(target)};
  };
  if (value == "lp") {
    return {Kind::Queue, ""};
  }
  if (value.starts_with("lp:")) {
    return withPrefix("lp:", Kind::Queue);
  }
  if (value.starts_with("txt:")) {
    return withPrefix("txt:", Kind::Text);
  }
  if (value.starts_with("pdf:")) {
    return withPrefix("pdf:", Kind::Pdf);
  }
  return {Kind::Device, std::string(value)};
}

// The program's options; the values are checked once the whole line is read.
struct ProgramValues {
  std::optional<std::string> printer;
  std::optional<std::string> graphics;
  std::optional<std::string> load;
  bool loadValueEmpty = false;  // --load "" or --load=, which CLI11 takes for --load alone
};

// Searches the raw arguments, because the parsed result no longer tells an empty value from a
// missing one. Both `--load=` and `--load` followed by an empty argument count.
bool emptyLoadValue(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--load=" ||
        (args[i] == "--load" && i + 1 < args.size() && args[i + 1].empty())) {
      return true;
    }
  }
  return false;
}

// The line of -h, --help in the program's help and in every command's.
std::string helpDescription() {
  return translated("show these options and stop");
}

// CLI11 keeps references to the fields of options and values and writes to them during the parse,
// so both must stay where they are until it is over. Options whose text needs converting or
// checking go to values; the others go straight into options.
void defineProgram(CLI::App& app, CommandLine& options, ProgramValues& values) {
  // TRANSLATORS: the options' lines of --help; keep the names in capitals (FILE, DIR, N,
  // PATH, QUEUE) as the help and the manual page show them.
  app.add_option("--keys", options.keysFile,
                 translated("run headless, the keystrokes read from FILE ('-': standard input)"))
      ->type_name("FILE");
  app.add_option("--screens", options.screensDir,
                 translated("headless: write every screen as DIR/NNN.txt and DIR/NNN.png"))
      ->type_name("DIR");
  app.add_option("--record", options.recordFile,
                 translated("headless: write the whole test record as JSON at the end"))
      ->type_name("FILE");
  app.add_option("--printer", values.printer,
                 translated("PATH, txt:PATH, pdf:PATH, lp or lp:QUEUE (default /dev/lp0, else lp)"))
      ->type_name("DEST");
  app.add_option("--date", options.date,
                 translated("the date the program reads instead of the system date"))
      ->type_name("MM-DD-YYYY");
  app.add_flag("--window", options.window,
               translated("show the display in a window instead of the terminal"));
  app.add_option("--graphics", values.graphics,
                 translated("the picture in the terminal (default auto: sixel where it has it)"))
      ->type_name("auto|sixel|braille");
  app.add_option(
         "--journal", options.journalFile,
         translated("keep the tests in FILE (default $XDG_DATA_HOME/couteau/journal.jsonl)"))
      ->type_name("FILE");
  app.add_flag("--no-journal", options.noJournal, translated("keep no journal of the tests"));
  app.add_flag("--resume", options.resume,
               translated("go on with the test in progress when the run stopped"));
  // Accepting no value or one is what allows --load alone; checkArguments recognises such an
  // option by its minimum of 0 and leaves its value to checkProgram.
  app.add_option(
         "--load", values.load,
         translated("show test N of the journal again (the last one without N) from its summary"))
      ->expected(0, 1)
      ->type_name("[N]");
  app.add_flag("-h,--help", options.help, helpDescription());
}

// Runs after the parse, on stored values. Single values are converted first and combinations
// compared after, since the later tests rely on options.load being set.
void checkProgram(const CLI::App& app, CommandLine& options, const ProgramValues& values) {
  if (values.printer) {
    options.printer = printerDestination(*values.printer);
  }
  if (values.graphics) {
    options.graphics = graphicsOption(*values.graphics);
  }
  if (options.date) {
    if (const std::string problem = dateProblem(*options.date); !problem.empty()) {
      // TRANSLATORS: {problem} says what is wrong with the date given.
      throw CommandLineError(
          translated("--date {date}: {problem}", {{"date", *options.date}, {"problem", problem}}));
    }
  }
  if (values.loadValueEmpty) {
    throw CommandLineError(
        translated("--load needs a test number that is not empty (or none, for the last test)"));
  }
  if (values.load) {
    const std::string& text = *values.load;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars must use up the whole text: "12x" stops early, "0" is below 1, and a number too
    // large for an int sets error. Empty text passes and leaves 0, which stands for the last test.
    if (!text.empty() && (error != std::errc{} || end != text.data() + text.size() || number < 1)) {
      throw CommandLineError(
          translated("--load {value}: not the number of a test (1, 2...)", {{"value", text}}));
    }
    options.load = number;
  }
  // Help wins over clashing options but not over a bad value: --help with --journal and
  // --no-journal shows the help, while --help with an invalid --date is still refused.
  if (options.help) {
    return;
  }
  if (options.journalFile && options.noJournal) {
    throw CommandLineError(translated("--journal and --no-journal: give one"));
  }
  if (options.resume && options.load) {
    throw CommandLineError(
        translated("--resume and --load each start from a test of their own; give one"));
  }
  // Only used below where one of the two was given; both together have been refused by now.
  const std::string replaying = options.resume ? "--resume" : "--load";
  if ((options.resume || options.load) && options.noJournal) {
    // TRANSLATORS: {option} is --resume or --load.
    throw CommandLineError(translated("{option} reads the journal, which --no-journal leaves out",
                                      {{"option", replaying}}));
  }
  if ((options.resume || options.load) && options.keysFile && !options.journalFile) {
    throw CommandLineError(
        translated("{option} in a headless run (--keys) needs the journal named (--journal)",
                   {{"option", replaying}}));
  }
  if (!options.keysFile) {
    for (const char* headlessOnly : {"--screens", "--record"}) {
      if (app.count(headlessOnly) > 0) {
        throw CommandLineError(translated("{option} works only in a headless run (--keys)",
                                          {{"option", headlessOnly}}));
      }
    }
  } else if (options.window) {
    throw CommandLineError(
        translated("--keys and --window choose two different front ends; give one"));
  }
  // The count is needed because options.graphics reads Auto both by default and when "auto" was
  // typed.
  if ((options.keysFile || options.window) && app.count("--graphics") > 0) {
    throw CommandLineError(translated("--graphics works only in the terminal"));
  }
}

// What holds for every option of the program and of the subcommands alike: known, given once,
// its value not empty nor the next option.
void checkArguments(const CLI::App& app) {
  // allow_extras makes CLI11 collect what it does not recognise instead of failing. A lone "-"
  // counts as an argument, not an option, and "--colour=red" is reported as '--colour'.
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    if (first.starts_with("-") && first != "-") {
      throw CommandLineError(
          translated("unknown option '{option}'", {{"option", first.substr(0, first.find('='))}}));
    }
    throw CommandLineError(translated("unexpected argument '{argument}'", {{"argument", first}}));
  }
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    // A positional takes as many values as it is given, the numbers of a command for one, and
    // so does an option made to take each of its values apart (amend's --drop).
    if (option->count() > 1 && option->nonpositional() &&
        option->get_multi_option_policy() != CLI::MultiOptionPolicy::TakeAll) {
      throw CommandLineError(translated("{option} is given more than once", {{"option", name}}));
    }
    // Flags have no value to check, and --load may go without one.
    if (option->get_type_size() == 0 || option->get_expected_min() == 0) {
      continue;
    }
    for (const std::string& value : option->results()) {
      if (value.empty()) {
        throw CommandLineError(
            translated("{option} needs a value that is not empty", {{"option", name}}));
      }
      // CLI11 takes the next argument as a required value even if it looks like an option: `--date
      // --window` would store "--window" as the date. A single dash is let through, so "-" and
      // negative numbers remain usable.
      if (value.starts_with("--")) {
        throw CommandLineError(translated("{option} needs a value", {{"option", name}}));
      }
    }
  }
}

// The whole command line, the parts that store what it reads kept beside it.
struct Parser {
  // The options in app write into options and values of this same object, and commands points at
  // subcommands that app owns, so a Parser is used where it was built and not copied or moved.
  CLI::App app{translated("Reduces the readings of a Foucault test of a parabolic mirror."),
               "couteau"};
  CommandLine options;
  ProgramValues values;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands;

  explicit Parser(std::span<const Subcommand> subcommands) {
    // The settings on app come before any option or subcommand is added: options take the defaults
    // in force when they are created, and subcommands inherit them from their parent. CLI11's own
    // help flag is removed so that defineProgram can add -h as a plain flag, which lets the rest
    // of the line still be checked.
    app.formatter(helpFormatter());
    app.set_help_flag();
    app.allow_extras();
    // Given twice is told by checkArguments, naming the option.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->disable_flag_override();
    defineProgram(app, options, values);
    for (const Subcommand& subcommand : subcommands) {
      CLI::App* command = app.add_subcommand(std::string(subcommand.name), subcommand.summary);
      command->set_help_flag("-h,--help", helpDescription());
      // Every command is defined on each parse, and for the usage text too, whichever one the line
      // names. Defining must therefore do no more than add options and return the runner.
      commands.emplace_back(command, subcommand.define(*command));
    }
  }
};

}  // namespace

TerminalGraphics graphicsOption(const std::string& name) {
  if (name != "auto" && name != "sixel" && name != "braille") {
    throw CommandLineError(
        translated("--graphics {value}: auto, sixel or braille", {{"value", name}}));
  }
  return name == "sixel"     ? TerminalGraphics::Sixel
         : name == "braille" ? TerminalGraphics::Braille
                             : TerminalGraphics::Auto;
}

// The Parser ends with this function, while the runner copied into the Invocation lives on. A
// runner must hold its option values itself, for example through a shared pointer, and not refer
// to the CLI::App it was defined on.
Invocation parseInvocation(std::span<const std::string_view> args,
                           std::span<const Subcommand> subcommands) {
  Parser parser(subcommands);
  Invocation invocation;
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // CallForHelp is itself a ParseError, so it has to be caught first. It comes from a command's
  // help flag, and app.help() then gives the help of the command that was named.
  try {
    parser.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    invocation.help = parser.app.help();
    return invocation;
  } catch (const CLI::ParseError& error) {
    throw CommandLineError(parseErrorMessage(error));
  }
  checkArguments(parser.app);
  for (const auto& [command, run] : parser.commands) {
    if (command->parsed()) {
      checkArguments(*command);
      // A program option placed before a command is refused, not ignored: `couteau --window mask`
      // ends here.
      for (const CLI::Option* option : parser.app.get_options()) {
        if (option->count() > 0) {
          throw CommandLineError(
              translated("{option} is an option of the program, not of {command}",
                         {{"option", option->get_name()}, {"command", command->get_name()}}));
        }
      }
      invocation.subcommand = run;
      // The lookup gives null for a command that defines no --journal, and journalFile then stays
      // empty.
      if (const CLI::Option* journal = command->get_option_no_throw("--journal");
          journal != nullptr && journal->count() > 0) {
        invocation.journalFile = journal->as<std::string>();
      }
      return invocation;
    }
  }
  // Has to be set before checkProgram, which reads it ahead of the load value.
  parser.values.loadValueEmpty = emptyLoadValue(args);
  checkProgram(parser.app, parser.options, parser.values);
  invocation.program = parser.options;
  invocation.journalFile = parser.options.journalFile;
  if (invocation.program.help) {
    invocation.help = parser.app.help();
  }
  return invocation;
}

// With no subcommands defined, a command's name is refused as an unexpected argument.
CommandLine parseCommandLine(std::span<const std::string_view> args) {
  return parseInvocation(args, {}).program;
}

std::string usageText(std::span<const Subcommand> subcommands) {
  return Parser(subcommands).app.help();
}

}  // namespace couteau
