/*
 * Checks how arguments become a CommandLine or an Invocation, and which are refused with what
 * message. Accepted forms are compared as whole structures, so a field set by mistake fails as
 * surely as one left out; refusals go through expectRefused, which looks for a piece of the
 * message. The last tests parse against two small commands, whose builders register their options
 * with CLI11 and hand back the function to run. That function's status comes from the value
 * parsed, which shows that the right command ran with the right option.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <vector>

#include "command_line.h"

namespace couteau {
namespace {

using Kind = PrinterDestination::Kind;

CommandLine parse(std::vector<std::string_view> args) {
  return parseCommandLine(args);
}

CommandLine headless(std::string keys) {
  CommandLine options;
  options.keysFile = std::move(keys);
  return options;
}

// Arguments refused with a message that holds this text.
struct Refusal {
  // Views of string literals, which live as long as the program, so the tables can hold them
  // without copies.
  std::vector<std::string_view> args;
  std::string_view message;
};

// Takes the parser as a function so that the program's own arguments and those with commands share
// one loop. Only a CommandLineError counts as a refusal: another exception leaves the loop and
// fails the test.
void expectRefused(std::span<const Refusal> cases,
                   const std::function<void(const std::vector<std::string_view>&)>& parse) {
  for (const Refusal& c : cases) {
    std::string label;
    for (const std::string_view arg : c.args) {
      label += std::string(arg) + " ";
    }
    SCOPED_TRACE(label);
    try {
      parse(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      EXPECT_NE(std::string_view(error.what()).find(c.message), std::string_view::npos)
          << error.what();
    }
  }
}

TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLine expected;
  };
  CommandLine all = headless("-");
  all.screensDir = "out";
  all.recordFile = "run.json";
  all.printer = {Kind::Text, "paper.txt"};
  // 29 February of a leap year, kept as typed; the same day of 2023 is refused below.
  all.date = "02-29-2024";
  CommandLine window;
  window.window = true;
  // A plain "lp" names no queue and leaves the target empty, whereas "lp:" with nothing after the
  // colon is refused.
  window.printer = {Kind::Queue, ""};
  CommandLine help;
  help.help = true;
  const auto withPrinter = [](Kind kind, std::string target) {
    CommandLine options;
    options.printer = {kind, std::move(target)};
    return options;
  };
  // The printer's prefix ends at the colon and the rest is the target unchanged, so "pdf:x=y.pdf"
  // gives the file "x=y.pdf". Asking for "auto" graphics equals the default.
  const Case cases[] = {
      {{}, CommandLine{}},
      {{"--keys", "-"}, headless("-")},
      {{"--keys=a b.txt"}, headless("a b.txt")},
      {{"--keys", "-", "--screens=out", "--record", "run.json", "--printer", "txt:paper.txt",
        "--date=02-29-2024"},
       all},
      {{"--window", "--printer=lp"}, window},
      {{"--printer", "/dev/usb/lp1"}, withPrinter(Kind::Device, "/dev/usb/lp1")},
      {{"--printer", "pdf:x=y.pdf"}, withPrinter(Kind::Pdf, "x=y.pdf")},
      {{"--printer", "lp:bureau"}, withPrinter(Kind::Queue, "bureau")},
      {{"-h"}, help},
      {{"--journal", "j.jsonl", "--load"},
       [] {
         CommandLine options;
         options.journalFile = "j.jsonl";
         // 0 stands for --load without a number; typed as a value, 0 is refused, so the two cannot
         // be confused.
         options.load = 0;
         return options;
       }()},
      {{"--load=12"},
       [] {
         CommandLine options;
         options.load = 12;
         return options;
       }()},
      {{"--load", "3", "--window"},
       [] {
         CommandLine options;
         options.load = 3;
         options.window = true;
         return options;
       }()},
      {{"--resume", "--keys", "k", "--journal=j"},
       [] {
         CommandLine options = headless("k");
         options.resume = true;
         options.journalFile = "j";
         return options;
       }()},
      {{"--no-journal"},
       [] {
         CommandLine options;
         options.noJournal = true;
         return options;
       }()},
      {{"--graphics", "sixel"},
       [] {
         CommandLine options;
         options.graphics = TerminalGraphics::Sixel;
         return options;
       }()},
      {{"--graphics=braille"},
       [] {
         CommandLine options;
         options.graphics = TerminalGraphics::Braille;
         return options;
       }()},
      {{"--graphics", "auto"}, CommandLine{}},
      {{"--help", "--screens", "out"},
       [] {
         CommandLine options;
         options.help = true;
         // --screens is refused outside a headless run, yet passes here beside --help: a request
         // for help is not met with that error.
         options.screensDir = "out";
         return options;
       }()},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string_view arg : c.args) {
      label += std::string(arg) + " ";
    }
    SCOPED_TRACE(label);
    EXPECT_EQ(parse(c.args), c.expected);
  }
}

TEST(CommandLine, RefusedWithAMessage) {
  // Near misses stand side by side: an option's name is not taken as another's value ("--keys
  // --window"), -h counts as the same option as --help, and 0, a negative number or one of eleven
  // digits is no test number. "--load" alone asks for the last test, but an empty value after it
  // is refused. For the date, 2023 is no leap year, so its month 02 has 28 days; a one-digit month
  // or a trailing blank already fails by its form.
  const Refusal cases[] = {
      {{"--keyz", "a"}, "unknown option '--keyz'"},
      {{"-k"}, "unknown option '-k'"},
      {{"keys.txt"}, "unexpected argument 'keys.txt'"},
      {{"--keys", "a", "b"}, "unexpected argument 'b'"},
      {{"--keys"}, "--keys: 1 required FILE missing"},
      {{"--keys", "--window"}, "--keys needs a value"},
      {{"--keys="}, "--keys: 1 required FILE missing"},
      {{"--record", ""}, "--record needs a value that is not empty"},
      {{"--keys", "a", "--keys=b"}, "--keys is given more than once"},
      {{"--window", "--window"}, "--window is given more than once"},
      {{"-h", "--help"}, "--help is given more than once"},
      {{"--window=yes"}, "window was given a disallowed flag override"},
      {{"--screens", "out"}, "--screens works only in a headless run (--keys)"},
      {{"--record", "r.json"}, "--record works only in a headless run (--keys)"},
      {{"--keys", "a", "--window"}, "--keys and --window"},
      {{"--graphics", "ascii"}, "--graphics ascii: auto, sixel or braille"},
      {{"--graphics", "sixel", "--window"}, "--graphics works only in the terminal"},
      {{"--keys", "k", "--graphics", "braille"}, "--graphics works only in the terminal"},
      {{"--printer", "txt:"}, "--printer txt:: the file name is missing"},
      {{"--printer", "pdf:"}, "--printer pdf:: the file name is missing"},
      {{"--printer", "lp:"}, "--printer lp:: the queue name is missing"},
      {{"--printer="}, "--printer: 1 required DEST missing"},
      {{"--date", "2026-12-31"}, "--date 2026-12-31: not a date of the form MM-DD-YYYY"},
      {{"--date", "13-01-2026"},
       "--date 13-01-2026: the date does not exist: there is no month 13"},
      {{"--date", "02-29-2023"}, "the date does not exist: month 02 of 2023 has 28 days"},
      {{"--date", "02-30-2026"}, "--date 02-30-2026: the date does not exist"},
      {{"--date", "04-31-2026"}, "month 04 of 2026 has 30 days"},
      {{"--date", "04-00-2026"}, "the date does not exist"},
      {{"--date", "1-1-2026"}, "not a date"},
      {{"--date", "12-31-2026 "}, "not a date"},
      {{"--date", "+1-31-2026"}, "not a date"},
      {{"--load", "0"}, "--load 0: not the number of a test"},
      {{"--load", "-2"}, "--load -2: not the number of a test"},
      {{"--load", "x3"}, "--load x3: not the number of a test"},
      {{"--load", "99999999999"}, "not the number of a test"},
      {{"--load", "1", "2"}, "unexpected argument '2'"},
      {{"--load", ""}, "--load needs a test number that is not empty (or none, for the last test)"},
      {{"--load="}, "--load needs a test number that is not empty"},
      {{"--journal", "j", "--load", "", "--window"}, "--load needs a test number"},
      {{"--journal", "j", "--no-journal"}, "--journal and --no-journal"},
      {{"--resume", "--load"}, "--resume and --load"},
      {{"--resume", "--no-journal"}, "--resume reads the journal"},
      {{"--load", "--keys", "k"}, "--load in a headless run (--keys) needs the journal named"},
      {{"--resume", "--resume"}, "--resume is given more than once"},
  };
  expectRefused(cases, [](const std::vector<std::string_view>& args) { parse(args); });
}

TEST(CommandLine, UsageHasALinePerOption) {
  const std::string usage = usageText();
  // The newline and two blanks before each name tie the match to the start of a line in the list,
  // not to a mention inside a description.
  for (const std::string_view option :
       {"\n  --keys FILE ", "\n  --screens DIR ", "\n  --record FILE ", "\n  --printer DEST ",
        "\n  --date MM-DD-YYYY ", "\n  --window ", "\n  -h, --help "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// Two commands beside the program; each run gives back the value of its option as its status.
const Subcommand kCommands[] = {
    {"first", "the first command",
     [](CLI::App& command) -> std::function<int()> {
       auto value = std::make_shared<int>(0);
       command.add_option("--value", *value, "a number")->type_name("N");
       // The captured pointer keeps the int alive after this builder returns: CLI11 writes to it
       // during the parse, later than the builder, and the function reads it later still.
       return [value] { return *value; };
     }},
    {"second", "the second command",
     [](CLI::App& command) -> std::function<int()> {
       auto on = std::make_shared<bool>(false);
       command.add_flag("--on", *on, "a flag");
       // 7 can be mistaken neither for the default status 0 nor for a bool turned into 1.
       return [on] { return *on ? 7 : 0; };
     }},
};

Invocation invoke(std::vector<std::string_view> args) {
  return parseInvocation(args, kCommands);
}

TEST(CommandLine, SubcommandsRunWithTheirOwnOptions) {
  struct Case {
    std::vector<std::string_view> args;
    int status;
  };
  const Case cases[] = {
      {{"first"}, 0},
      {{"first", "--value", "5"}, 5},
      {{"first", "--value=6"}, 6},
      {{"second", "--on"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args.back()));
    const Invocation invocation = invoke(c.args);
    // Fatal, as the next line calls the function.
    ASSERT_TRUE(invocation.subcommand);
    EXPECT_EQ(invocation.subcommand(), c.status);
    EXPECT_EQ(invocation.program, CommandLine{});
  }
  const Invocation program = invoke({"--window"});
  EXPECT_FALSE(program.subcommand);
  EXPECT_TRUE(program.program.window);
}

TEST(CommandLine, EachCommandHasItsOwnHelp) {
  const std::string programHelp = invoke({"--help"}).help;
  EXPECT_NE(programHelp.find("\n  --keys FILE "), std::string::npos) << programHelp;
  EXPECT_NE(programHelp.find("\n  first "), std::string::npos) << programHelp;
  EXPECT_NE(programHelp.find("the second command"), std::string::npos) << programHelp;
  for (const std::string_view name : {"first", "second"}) {
    const Invocation invocation = invoke({name, "--help"});
    // Help takes the place of the run: nothing is handed back to call.
    EXPECT_FALSE(invocation.subcommand);
    EXPECT_NE(invocation.help.find("couteau " + std::string(name)), std::string::npos)
        << invocation.help;
    EXPECT_EQ(invocation.help.find("--keys"), std::string::npos) << invocation.help;
  }
  EXPECT_NE(invoke({"first", "-h"}).help.find("\n  --value N "), std::string::npos);
}

TEST(CommandLine, SubcommandsRefusedWithAMessage) {
  // Each side keeps to its own options: "--on" belongs to the second command and is unknown to the
  // first, and an option of the program is refused before a command's name as well as after it. An
  // unknown command is treated as a stray argument.
  const Refusal cases[] = {
      {{"first", "--on"}, "unknown option '--on'"},
      {{"first", "extra"}, "unexpected argument 'extra'"},
      {{"first", "--value", "1", "--value", "2"}, "--value is given more than once"},
      {{"first", "--value", "x"}, "--value"},
      {{"first", "--keys", "a"}, "unknown option '--keys'"},
      {{"--keys", "a", "first"}, "--keys is an option of the program, not of first"},
      {{"third"}, "unexpected argument 'third'"},
  };
  expectRefused(cases, [](const std::vector<std::string_view>& args) { invoke(args); });
}

}  // namespace
}  // namespace couteau
