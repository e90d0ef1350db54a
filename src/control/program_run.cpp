#include "program_run.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "headless.h"
#include "input_file.h"
#include "language.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "record_json.h"
#include "replacement_file.h"
#include "run_journal.h"
#include "runtime.h"
#include "signal_stops.h"
#include "system_errors.h"
#include "terminal_frontend.h"
#include "window_frontend.h"

namespace couteau {

namespace {

constexpr int kRunFailure = 1;
constexpr int kUsageError = 2;

// Far above any real session: a stream that never ends is refused as soon as it passes it.
constexpr std::size_t kLargestKeyFile = 16 << 20;

// The whole key file, or none with errno set: a folder or an unreadable device is refused
// rather than read as no keys. A named pipe is waited on until its writer comes, which may be
// started after the run.
std::optional<std::string> keyFileText(const std::string& path) {
  return path == "-" ? readStandardInput(kLargestKeyFile)
                     : readInputFile(path, kLargestKeyFile, InputKind::AwaitedStream);
}

// The screens folder is made before the run, so that a bad path is told before any key. Only
// the folder itself: a mistyped path makes no folders on the way to it.
bool makeFolder(const std::string& path, std::string& error) {
  std::error_code code;
  std::filesystem::create_directory(path, code);
  if (!code && !std::filesystem::is_directory(path, code)) {
    code = std::make_error_code(std::errc::not_a_directory);
  }
  error = code ? systemErrorText(code.value()) : std::string();
  return !code;
}

// A front end and what the headless one writes at the end of the run.
struct Session {
  std::unique_ptr<FrontEnd> frontEnd;
  std::unique_ptr<ScreenDumper> dumper;
};

// A file the printer writes is checked before anything runs; a device is only tried at print
// time, since a printer may be switched on later, but is never a file kept. False once what is
// wrong is told.
bool printerFileUsable(const PrinterDestination& printer) {
  using Kind = PrinterDestination::Kind;
  if (printer.kind != Kind::Device && printer.kind != Kind::Text && printer.kind != Kind::Pdf) {
    return true;
  }
  const bool pdf = printer.kind == Kind::Pdf;
  const std::string problem =
      printer.kind == Kind::Device
          ? keptFileProblem(printer.target)
          : outputFileProblem(printer.target, pdf ? OutputKind::Replaced : OutputKind::Streamed);
  if (!problem.empty()) {
    const std::string prefix = pdf ? "pdf:" : printer.kind == Kind::Text ? "txt:" : "";
    // TRANSLATORS: {printer} is the destination of --printer (pdf:FILE, txt:FILE), {problem}
    // what stops the file from being written.
    std::cerr << "couteau: "
              << translated("cannot print to {printer}: {problem}",
                            {{"printer", prefix + printer.target}, {"problem", problem}})
              << "\n";
  }
  return problem.empty();
}

// The headless front end on the key file, its folder and record made ready before any key;
// false once what stops it is told.
bool openHeadless(const CommandLine& options, const Display& display, Session& session) {
  const std::optional<std::string> text = keyFileText(*options.keysFile);
  if (!text) {
    const std::string reason = errno == EFBIG
                                   ? translated("larger than 16 MB, more than any session types")
                                   : systemErrorText(errno);
    std::cerr << "couteau: "
              << translated("cannot read the key file {file}: {reason}",
                            {{"file", *options.keysFile}, {"reason", reason}})
              << "\n";
    return false;
  }
  std::vector<Key> script;
  try {
    script = parseKeyFile(*text);
  } catch (const KeyFileError& error) {
    std::cerr << "couteau: " << *options.keysFile << ": " << error.what() << "\n";
    return false;
  }
  ScriptedKeys::PresentHook dump;
  if (options.screensDir) {
    std::string error;
    if (!makeFolder(*options.screensDir, error)) {
      std::cerr << "couteau: "
                << translated("cannot make the screens folder {folder}: {reason}",
                              {{"folder", *options.screensDir}, {"reason", error}})
                << "\n";
      return false;
    }
    session.dumper = std::make_unique<ScreenDumper>(*options.screensDir);
    dump = [&display, dumper = session.dumper.get()](WaitKind, std::size_t) {
      dumper->dump(display);
    };
  }
  try {
    session.frontEnd = std::make_unique<SignalStops>(
        std::make_unique<ScriptedKeys>(std::move(script), std::move(dump)));
  } catch (const std::system_error& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  if (options.recordFile) {
    const std::string problem = outputFileProblem(*options.recordFile, OutputKind::Streamed);
    if (!problem.empty()) {
      std::cerr << "couteau: "
                << translated("cannot write the record to {file}: {problem}",
                              {{"file", *options.recordFile}, {"problem", problem}})
                << "\n";
      return false;
    }
  }
  return true;
}

// The front end the options choose; false once what stops it is told.
bool openFrontEnd(const CommandLine& options, const Display& display, Session& session) {
  if (options.keysFile) {
    return openHeadless(options, display, session);
  }
  if (options.window) {
    std::string error;
    session.frontEnd = WindowFrontend::open(display, error);
    if (!session.frontEnd) {
      std::cerr << "couteau: " << error << "\n";
    }
  } else {
    session.frontEnd = TerminalFrontend::open(display, options.graphics);
  }
  return session.frontEnd != nullptr;
}

// The main cycle until it is stopped; the front end is closed at the end, so that a failure
// is told on the terminal as it was given back.
int run(const CommandLine& options, Display& display, Session& session, RunJournal& journal) {
  const std::unique_ptr<PrinterSink> printerSink = makePrinterSink(options.printer);
  DateSource& date = journal.date();
  int status = 0;
  std::optional<std::string> failure;
  try {
    status =
        runSession(display,
                   Devices{journal.frontEnd(*session.frontEnd), *printerSink, date, journal.log()},
                   mainCycle)
            .value_or(0);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  session.frontEnd.reset();  // gives the terminal back before anything more is written
  if (failure) {
    std::cerr << "couteau: " << *failure << "\n";
    status = kRunFailure;
  }
  journal.tellFailure();
  return status;
}

// What the run left is written even after a failure, so that nothing typed is lost.
int writeWhatTheRunLeft(const CommandLine& options,
                        const Display& display,
                        Session& session,
                        int status) {
  if (session.dumper) {
    session.dumper->dump(display);
  }
  if (options.recordFile && !replaceFile(*options.recordFile, recordJson(mirrorTest) + "\n")) {
    std::cerr << "couteau: "
              << translated("cannot write the record to {file}", {{"file", *options.recordFile}})
              << "\n";
    return kRunFailure;
  }
  return status;
}

}  // namespace

int runProgram(const CommandLine& options) {
  Display display;
  Session session;
  RunJournal journal;
  if (!printerFileUsable(options.printer) || !printerModuleLoads(options.printer) ||
      !journal.open(options, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) ||
      !openFrontEnd(options, display, session)) {
    return kUsageError;
  }
  const int status = run(options, display, session, journal);
  return writeWhatTheRunLeft(options, display, session, status);
}

}  // namespace couteau
