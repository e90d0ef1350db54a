#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace couteau {

// The device faults a printer can report.
enum class PrinterFault {
  NotAvailable,  // "Périphérique non disponible": no port, cannot be opened or written
  OutOfPaper,    // "Attente papier"
  TimedOut,      // "Délai d'attente du périphérique écoulé"
  WriteFault,    // "Défaillance du périphérique"
  AccessDenied,  // "Accès refusé"
  OtherFault,    // "Erreur d'entrée/sortie sur périphérique"
};

// The fault's message in the texts' language, in code page 437.
std::string faultMessage(PrinterFault fault);

// errno to fault:
//   ENOENT, ENXIO, ENODEV,    NotAvailable
//   EISDIR (a folder),
//   EPIPE (no one reads)
//   ENOSPC                    OutOfPaper
//   EAGAIN, EBUSY, ETIMEDOUT  TimedOut
//   EIO                       WriteFault
//   EACCES, EPERM             AccessDenied
//   anything else             OtherFault
PrinterFault faultFromErrno(int error);

// Thrown by a printer sink; the printing pass stops at the byte that could not be sent.
struct PrinterError {
  PrinterFault fault;
};

// Where the printer's bytes go: one per destination.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Called before the first byte of the run; throws PrinterError when it cannot be opened.
  virtual void open() = 0;
  // Called for every byte at once, as it is printed; throws PrinterError on a fault.
  virtual void send(std::uint8_t byte) = 0;
  // Called when a printing pass ends with the report's closing lines; a pass stopped by a
  // fault does not end here.
  virtual void passEnds() {}
};

// The printer service: the print head's column and the line rules of an 80-column printer.
// The sink is opened at the first byte and kept open.
class Printer {
 public:
  static constexpr int kLineWidth = 80;

  explicit Printer(PrinterSink& sink) : sink_(sink) {}

  // A text, without ending the line; before a text longer than what is left of the line, the
  // line is ended unless the head is at column 0.
  void print(std::string_view text);
  // Carriage return and line feed.
  void endLine();
  void printLine(std::string_view text = {});
  void printNumber(float value);
  void printUsing(std::string_view tmpl, std::initializer_list<float> items);
  void printUsingLine(std::string_view tmpl, std::initializer_list<float> items);
  // One byte by its code; a carriage return is followed by a line feed.
  void printChar(std::uint8_t code);
  // Blanks up to column (1-based) n, the target taken as n - 1 modulo 80; when the head is
  // past it the line is ended first.
  void tab(int column);
  // Tells the sink that a printing pass has ended.
  void endPass();

  int headColumn() const { return head_; }

 private:
  void send(std::uint8_t byte);

  PrinterSink& sink_;
  bool opened_ = false;
  bool afterCarriageReturn_ = false;
  int head_ = 0;
};

}  // namespace couteau
