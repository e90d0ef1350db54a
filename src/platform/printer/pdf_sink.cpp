#include <cerrno>
#include <cstdio>

#include "output_file.h"
#include "pdf_pages.h"
#include "printer_sinks.h"

namespace couteau {

namespace {

// Every pass so far is kept and the whole document written again when a pass ends: written
// aside first and then put in place, the file always holds a complete document.
class PdfSink : public PrinterSink {
 public:
  explicit PdfSink(std::string path) : path_(std::move(path)) {}

  ~PdfSink() override {
    if (!pass_.empty()) {
      try {
        passEnds();
      } catch (const PrinterError&) {
        // The run is over: there is no one left to tell.
      }
    }
  }

  // Finds out at the first byte, as a printer would, whether the file can be written at all.
  void open() override {
    OutputFile file;
    file.open(path_);
  }

  void send(std::uint8_t byte) override { pass_.feed(byte); }

  void passEnds() override {
    if (!pass_.empty()) {
      pages_.push_back(pass_.take());
    }
    if (pages_.empty()) {
      return;
    }
    const std::string aside = path_ + ".part";
    try {
      {
        OutputFile file;
        file.open(aside);
        file.write(renderPdf(pages_));
      }
      if (std::rename(aside.c_str(), path_.c_str()) != 0) {
        throw PrinterError{faultFromErrno(errno)};
      }
    } catch (const PrinterError&) {
      std::remove(aside.c_str());
      throw;
    }
  }

 private:
  std::string path_;
  PassPaper pass_;
  std::vector<PaperPage> pages_;
};

}  // namespace

std::unique_ptr<PrinterSink> makePdfSink(std::string path) {
  return std::make_unique<PdfSink>(std::move(path));
}

}  // namespace couteau
