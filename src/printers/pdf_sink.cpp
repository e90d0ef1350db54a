#include <stdexcept>
#include <system_error>

#include "keyboard.h"
#include "pdf_document.h"
#include "pdf_pages.h"
#include "printer_sinks.h"
#include "replacement_file.h"
#include "stop_signals.h"

namespace couteau {

namespace {

// Each pass is rendered once, as a page added to the document; the document is written beside
// the file and put in its place whole when the pass ends, so that the file is always a
// complete document, the one before the pass or the one after it.
class PdfSink : public PrinterSink {
 public:
  explicit PdfSink(const std::string& path) : file_(path, true) {}

  ~PdfSink() override {
    try {
      passEnds();
    } catch (const PrinterError&) {
      // The run is over: there is no one left to tell.
    } catch (const OutsideStop&) {
      // Stopped: the pass cut short is not added.
    }
  }

  // Nothing is made before a pass is complete: the folder was checked at start.
  void open() override {}

  void send(std::uint8_t byte) override { pass_.feed(byte); }

  void passEnds() override {
    if (pass_.empty()) {
      return;
    }
    throwIfStopped();
    const std::vector<PaperPage> page = {pass_.take()};
    const PdfDocument before = document_;
    try {
      file_.write(document_.add(renderPdf(page)));
      file_.commit();
    } catch (const std::system_error& error) {
      document_ = before;
      throw PrinterError{faultFromErrno(error.code().value())};
    } catch (const std::runtime_error&) {
      document_ = before;
      throw PrinterError{PrinterFault::OtherFault};
    }
  }

 private:
  ReplacementFile file_;
  PdfDocument document_;
  PassPaper pass_;
};

}  // namespace

std::unique_ptr<PrinterSink> makePdfSink(const std::string& path) {
  return std::make_unique<PdfSink>(path);
}

}  // namespace couteau
