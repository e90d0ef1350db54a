/*
 * Feeds argument lists to the command line parser and checks what comes back: a CommandLine equal
 * to the expected one, or a CommandLineError whose message holds a given fragment. Both tables are
 * walked row by row, and each row is parsed afresh, so no state passes from one to the next. A
 * final check looks for the options in the usage text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "command_line.h"

namespace couteau {
namespace {

using Kind = PrinterDestination::Kind;

// The list starts at the first option: no program name goes before it.
CommandLine parse(std::vector<std::string_view> args) {
  return parseCommandLine(args);
}

CommandLine headless(std::string keys) {
  CommandLine options;
  options.keysFile = std::move(keys);
  return options;
}

TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLine expected;
  };
  // A lone "-" is a value for --keys, although it starts with a dash; "--window" in the same place
  // is refused below as a missing value.
  CommandLine all = headless("-");
  all.screensDir = "out";
  all.recordFile = "run.json";
  all.printer = {Kind::Text, "paper.txt"};
  // 2024 is a leap year, so this day exists, while 02-29-2023 is refused below. The date is kept
  // as the text typed.
  all.date = "02-29-2024";
  CommandLine window;
  window.window = true;
  // A bare "lp" gives a queue with an empty name, whereas "lp:" with nothing after the colon is
  // refused below.
  window.printer = {Kind::Queue, ""};
  CommandLine help;
  help.help = true;
  // Fills in the printer alone, so these rows also expect the other options to keep their
  // defaults.
  const auto withPrinter = [](Kind kind, std::string target) {
    CommandLine options;
    options.printer = {kind, std::move(target)};
    return options;
  };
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
      {{"--help", "--screens", "out"},
       [] {
         // Beside --help, --screens is accepted without --keys; given alone, the same option is
         // refused below.
         CommandLine options;
         options.help = true;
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
  struct Case {
    std::vector<std::string_view> args;
    std::string_view message;
  };
  // The two spellings of help count as one option, so "-h --help" is a repetition, reported under
  // the long name.
  const Case cases[] = {
      {{"--keyz", "a"}, "unknown option '--keyz'"},
      {{"-k"}, "unknown option '-k'"},
      {{"keys.txt"}, "unexpected argument 'keys.txt'"},
      {{"--keys", "a", "b"}, "unexpected argument 'b'"},
      {{"--keys"}, "--keys needs a value"},
      {{"--keys", "--window"}, "--keys needs a value"},
      {{"--keys="}, "--keys needs a value that is not empty"},
      {{"--record", ""}, "--record needs a value that is not empty"},
      {{"--keys", "a", "--keys=b"}, "--keys is given more than once"},
      {{"--window", "--window"}, "--window is given more than once"},
      {{"-h", "--help"}, "--help is given more than once"},
      {{"--window=yes"}, "--window takes no value"},
      {{"--screens", "out"}, "--screens works only in a headless run (--keys)"},
      {{"--record", "r.json"}, "--record works only in a headless run (--keys)"},
      {{"--keys", "a", "--window"}, "--keys and --window"},
      {{"--printer", "txt:"}, "--printer txt:: the file name is missing"},
      {{"--printer", "pdf:"}, "--printer pdf:: the file name is missing"},
      {{"--printer", "lp:"}, "--printer lp:: the queue name is missing"},
      {{"--printer="}, "--printer needs a value that is not empty"},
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
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string_view arg : c.args) {
      label += std::string(arg) + " ";
    }
    SCOPED_TRACE(label);
    try {
      parse(c.args);
      // Reached only when the parser throws nothing. The failure doesn't end the test, so the
      // remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      // A fragment is enough, which lets a row such as "not a date" leave out the option and value
      // that the message may also quote.
      EXPECT_NE(std::string_view(error.what()).find(c.message), std::string_view::npos)
          << error.what();
    }
  }
}

TEST(CommandLine, UsageHasALinePerOption) {
  const std::string usage = usageText();
  // The newline and two spaces tie each option to the start of its own line, so a mention inside
  // another option's description doesn't count. The closing space keeps a longer name from
  // matching.
  for (const std::string_view option :
       {"\n  --keys FILE ", "\n  --screens DIR ", "\n  --record FILE ", "\n  --printer DEST ",
        "\n  --date MM-DD-YYYY ", "\n  --window ", "\n  -h, --help "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace couteau
