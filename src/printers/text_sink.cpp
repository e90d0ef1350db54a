#include <optional>
#include <system_error>

#include "cp437.h"
#include "keyboard.h"
#include "output_file.h"
#include "paper.h"
#include "printer_sinks.h"
#include "replacement_file.h"
#include "stop_signals.h"

namespace couteau {

namespace {

// Each line is written once the paper has advanced past it, when nothing can print on it any
// more, and forgotten. A file gets the lines in its next version, written beside it and put
// in its place whole when the pass ends, so that it always holds whole passes: those before
// the pass or those after it. A device or a pipe is written straight into.
class TextSink : public PrinterSink {
 public:
  explicit TextSink(std::string path) : path_(std::move(path)) {
    if (!writtenStraightInto(path_)) {
      replacement_.emplace(path_, true);
    }
  }

  ~TextSink() override {
    try {
      if (!paper_.lines().back().empty()) {
        send('\n');
      }
      passEnds();
    } catch (const PrinterError&) {
      // The run is over: there is no one left to tell.
    } catch (const OutsideStop&) {
      // Stopped: nothing more goes to the printer, and the pass cut short is not added.
    }
  }

  // A file is made only when a pass is complete: its folder was checked at start.
  void open() override {
    if (!replacement_) {
      device_.open(path_);
    }
  }

  void send(std::uint8_t byte) override {
    paper_.feed(byte);
    passUnderWay_ = true;
    if (paper_.finishedLines() > 0) {
      // A line that cannot be written is lost with the rest of its pass.
      const std::string line = utf8(paper_.lines().front()) + "\n";
      paper_.forgetFinished();
      write(line);
    }
  }

  void passEnds() override {
    if (!replacement_ || !passUnderWay_) {
      return;
    }
    throwIfStopped();
    passUnderWay_ = false;
    asPrinterError([&] { replacement_->commit(); });
  }

 private:
  void write(const std::string& bytes) {
    if (!replacement_) {
      device_.write(bytes);
      return;
    }
    throwIfStopped();
    asPrinterError([&] { replacement_->write(bytes); });
  }

  template <typename Call>
  static void asPrinterError(Call call) {
    try {
      call();
    } catch (const std::system_error& error) {
      throw PrinterError{faultFromErrno(error.code().value())};
    }
  }

  std::string path_;
  std::optional<ReplacementFile> replacement_;  // none for a device or a pipe
  OutputFile device_;
  Paper paper_;  // only the line the head is on: the paper moves on past the others
  bool passUnderWay_ = false;
};

}  // namespace

std::unique_ptr<PrinterSink> makeTextSink(std::string path) {
  return std::make_unique<TextSink>(std::move(path));
}

}  // namespace couteau
