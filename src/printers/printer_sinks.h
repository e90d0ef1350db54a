#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paper.h"
#include "printer.h"

namespace couteau {

// Where the printer's bytes go, as the user names it.
struct PrinterDestination {
  enum class Kind {
    Default,  // none named: defaultDestination() at the first printing
    Device,   // a path: the code page 437 bytes as sent
    Text,     // txt:PATH, the paper as UTF-8 text
    Pdf,      // pdf:PATH
    Queue,    // lp or lp:QUEUE, the system print queue
  };
  Kind kind = Kind::Default;
  std::string target = "/dev/lp0";
  bool operator==(const PrinterDestination&) const = default;
};

// The destination when none is named: the parallel port when it is there, else the system's
// default print queue when it has one (defaultQueue), else the port, whose absence is then
// told at print time.
PrinterDestination defaultDestination(const std::string& port = "/dev/lp0");

// The system's default print queue, as `lpstat -d` names it; empty when it names none, or
// lpstat is missing, fails or does not answer within 5 seconds. A stop while it waits for
// lpstat ends lpstat and throws OutsideStop.
std::string defaultQueue();

// The sink for the destination; for the default one, the destination is found at the sink's
// first opening (the first byte printed) and kept.
std::unique_ptr<PrinterSink> makePrinterSink(const PrinterDestination& destination);

// A device or a regular file, given the code page 437 bytes as sent (the default is the first
// parallel port, /dev/lp0).
std::unique_ptr<PrinterSink> makeDeviceSink(std::string path);

// The paper model written as UTF-8 text, line by line as the paper advances: straight into a
// device or a pipe; for a file, into its next version, put in place whole at the end of every
// pass, a symbolic link followed once, here, and its target replaced.
std::unique_ptr<PrinterSink> makeTextSink(std::string path);

// The paper model rendered as a PDF, one page per printing pass, put in place whole at the end
// of every pass; a symbolic link is followed once, here, and its target replaced.
std::unique_ptr<PrinterSink> makePdfSink(const std::string& path);

// The module that lays out the pages of a PDF printer and of the print queue, loaded before
// anything runs so that a missing or broken one is told at once, not at the first printing.
// False once what is wrong is told on standard error, in one line naming the module.
bool printerModuleLoads(const PrinterDestination& destination);

// The PDF pages laid out in the run so far, by the PDF printer and the print queue: the
// measure of what printing costs.
std::size_t pdfPagesRendered();

// Each pass rendered as a PDF page and handed to the system print queue with lp; an empty
// queue name is the default queue.
std::unique_ptr<PrinterSink> makeQueueSink(std::string queue);

// Keeps every byte in memory; can be told to fail with a fault at a given byte. The first
// printer of tests and fuzzing.
class MemorySink : public PrinterSink {
 public:
  void open() override;
  void send(std::uint8_t byte) override;
  void passEnds() override { ++passes; }

  // Fails with the fault when the byte of this index (0 = opening) would be sent.
  void failAt(std::size_t byteIndex, PrinterFault fault) { failure_ = {byteIndex, fault}; }

  std::vector<std::uint8_t> bytes;
  Paper paper;
  int opens = 0;
  int passes = 0;

 private:
  std::optional<std::pair<std::size_t, PrinterFault>> failure_;
};

}  // namespace couteau
