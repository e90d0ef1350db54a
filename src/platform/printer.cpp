#include "printer.h"

#include <cerrno>
#include <string>

#include "cp437.h"
#include "number_template.h"

namespace couteau {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

}  // namespace

std::string_view faultMessage(PrinterFault fault) {
  static const std::string notAvailable = "Périphérique non disponible"_cp;
  static const std::string outOfPaper = "Attente papier"_cp;
  static const std::string timedOut = "Délai d'attente du périphérique écoulé"_cp;
  static const std::string writeFault = "Défaillance du périphérique"_cp;
  static const std::string accessDenied = "Accès refusé"_cp;
  static const std::string otherFault = "Erreur d'entrée/sortie sur périphérique"_cp;
  switch (fault) {
    case PrinterFault::NotAvailable:
      return notAvailable;
    case PrinterFault::OutOfPaper:
      return outOfPaper;
    case PrinterFault::TimedOut:
      return timedOut;
    case PrinterFault::WriteFault:
      return writeFault;
    case PrinterFault::AccessDenied:
      return accessDenied;
    case PrinterFault::OtherFault:
      break;
  }
  return otherFault;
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
  for (const char c : formatTemplate(tmpl, items)) {
    printChar(static_cast<std::uint8_t>(c));
  }
}

void Printer::printUsingLine(std::string_view tmpl, std::initializer_list<float> items) {
  printUsing(tmpl, items);
  endLine();
}

void Printer::printChar(std::uint8_t code) {
  send(code);
  if (code == kCarriageReturn) {
    send(kLineFeed);
    head_ = 0;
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
