#include "cp437.h"
#include "output_file.h"
#include "paper.h"
#include "printer_sinks.h"

namespace couteau {

namespace {

// Each line is written once the paper has advanced past it, when nothing can print on it any
// more.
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
      }
    }
  }

  void open() override { file_.open(path_); }

  void send(std::uint8_t byte) override {
    paper_.feed(byte);
    while (written_ < paper_.finishedLines()) {
      file_.write(utf8(paper_.lines()[written_]) + "\n");
      ++written_;
    }
  }

 private:
  std::string path_;
  OutputFile file_;
  Paper paper_;
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<PrinterSink> makeTextSink(std::string path) {
  return std::make_unique<TextSink>(std::move(path));
}

}  // namespace couteau
