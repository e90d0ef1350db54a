/*
 * Turns texts and numbers into single bytes for a sink while keeping the column of the print head.
 * The printing calls pass their characters through printChar, which moves the head and ends a line
 * once it is full; send opens the sink before the first byte. A carriage return printed as a
 * character brings its own line feed, and a mark left by it makes an endLine that follows at once
 * send nothing.
 */
#include "printer.h"

#include <cerrno>
#include <string>

#include "language.h"
#include "number_template.h"

namespace couteau {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

}  // namespace

std::string faultMessage(PrinterFault fault) {
  switch (fault) {
    case PrinterFault::NotAvailable:
      return lineText("Périphérique non disponible");
    case PrinterFault::OutOfPaper:
      return lineText("Attente papier");
    case PrinterFault::TimedOut:
      return lineText("Délai d'attente du périphérique écoulé");
    case PrinterFault::WriteFault:
      return lineText("Défaillance du périphérique");
    case PrinterFault::AccessDenied:
      return lineText("Accès refusé");
    case PrinterFault::OtherFault:
      break;
  }
  return lineText("Erreur d'entrée/sortie sur périphérique");
}

PrinterFault faultFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EISDIR:
    case EPIPE:
      return PrinterFault::NotAvailable;
    case ENOSPC:
      return PrinterFault::OutOfPaper;
    case EAGAIN:
    case EBUSY:
    case ETIMEDOUT:
      return PrinterFault::TimedOut;
    case EIO:
      return PrinterFault::WriteFault;
    case EACCES:
    case EPERM:
      return PrinterFault::AccessDenied;
    default:
      return PrinterFault::OtherFault;
  }
}

void Printer::print(std::string_view text) {
  // With the head at 60, 20 columns are left: a text of 20 stays on the line and fills it, one of
  // 21 starts on the next.
  if (head_ != 0 && text.size() > static_cast<std::size_t>(kLineWidth - head_)) {
    endLine();
  }
  for (const char c : text) {
    printChar(static_cast<std::uint8_t>(c));
  }
}

void Printer::endLine() {
  if (afterCarriageReturn_) {
    afterCarriageReturn_ = false;
    return;
  }
  send(kCarriageReturn);
  send(kLineFeed);
  head_ = 0;
}

void Printer::printLine(std::string_view text) {
  print(text);
  endLine();
}

void Printer::printNumber(float value) {
  print(formatPlainNumber(value));
}

void Printer::printUsing(std::string_view tmpl, std::initializer_list<float> items) {
  // Goes straight to printChar, without the move to a new line that print makes, so a long layout
  // breaks at column 80.
  for (const char c : formatTemplate(tmpl, items)) {
    printChar(static_cast<std::uint8_t>(c));
  }
}

void Printer::printUsingLine(std::string_view tmpl, std::initializer_list<float> items) {
  printUsing(tmpl, items);
  endLine();
}

void Printer::printChar(std::uint8_t code) {
  // Sent before the head moves: when the sink throws, the column does not count the byte.
  send(code);
  if (code == kCarriageReturn) {
    send(kLineFeed);
    head_ = 0;
    // Set after the line feed, since send clears the mark at each byte.
    afterCarriageReturn_ = true;
  } else if (code == kBackspace) {
    head_ = head_ > 0 ? head_ - 1 : 0;
  } else if (code >= ' ') {
    ++head_;
    if (head_ == kLineWidth) {
      endLine();
    }
  }
}

void Printer::tab(int column) {
  // The second addition keeps the target within 0 to 79 for a column below 1: 81 gives 0, and 0
  // gives 79.
  const int target = ((column - 1) % kLineWidth + kLineWidth) % kLineWidth;
  if (head_ > target) {
    endLine();
  }
  while (head_ < target) {
    printChar(' ');
  }
}

void Printer::endPass() {
  sink_.passEnds();
}

// A sink that failed to open is tried again at the next byte, so a printer switched on
// between two passes is found.
void Printer::send(std::uint8_t byte) {
  if (!opened_) {
    sink_.open();
    opened_ = true;
  }
  afterCarriageReturn_ = false;
  sink_.send(byte);
}

}  // namespace couteau
