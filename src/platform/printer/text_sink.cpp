#include "cp437.h"
#include "keyboard.h"
#include "output_file.h"
#include "paper.h"
#include "printer_sinks.h"

namespace couteau {

namespace {

// Each line is written once the paper has advanced past it, when nothing can print on it any
// more, and forgotten.
class TextSink : public PrinterSink {
 public:
  explicit TextSink(std::string path) : path_(std::move(path)) {}

  ~TextSink() override {
    const std::string& unfinished = paper_.lines().back();
    if (file_.isOpen() && !unfinished.empty()) {
      try {
        file_.write(utf8(unfinished) + "\n");
      } catch (const PrinterError&) {
        // The run is over: there is no one left to tell.
      } catch (const OutsideStop&) {
        // Stopped: nothing more goes to the printer.
      }
    }
  }

  void open() override { file_.open(path_); }

  void send(std::uint8_t byte) override {
    paper_.feed(byte);
    if (paper_.finishedLines() > 0) {
      file_.write(utf8(paper_.lines().front()) + "\n");
      paper_.forgetFinished();
    }
  }

 private:
  std::string path_;
  OutputFile file_;
  Paper paper_;  // only the line the head is on: the paper moves on past the others
};

}  // namespace

std::unique_ptr<PrinterSink> makeTextSink(std::string path) {
  return std::make_unique<TextSink>(std::move(path));
}

}  // namespace couteau
