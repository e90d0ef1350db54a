#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "journal.h"
#include "language.h"
#include "printable_stream.h"
#include "program_run.h"
#include "subcommands.h"

using namespace couteau;

namespace {
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
  // A printer whose reader has gone is a printer fault (EPIPE), not the program's end.
  std::signal(SIGPIPE, SIG_IGN);
  // Messages name files and fields that may hold anything: none reaches the terminal raw.
  const PrintableStream errors(std::cerr);
  const LanguageScope language(languageOfEnvironment());
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  Invocation invocation;
  try {
    invocation = parseInvocation(args, subcommands());
  } catch (const CommandLineError& error) {
    std::cerr << "couteau: " << error.what() << "\n" << translated("Try 'couteau --help'.") << "\n";
    return kUsageError;
  }
  if (!invocation.help.empty()) {
    std::cout << invocation.help;
    return 0;
  }
  // No output of the run may be the journal it names, nor the user's.
  const KeptFilesScope kept(
      journalFilesKept(invocation.journalFile, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  if (invocation.subcommand) {
    return invocation.subcommand();
  }
  return runProgram(invocation.program);
}
