#include "printer_sinks.h"

#include <unistd.h>

namespace couteau {

PrinterDestination defaultDestination(const std::string& port) {
  if (::access(port.c_str(), F_OK) != 0) {
    if (std::string queue = defaultQueue(); !queue.empty()) {
      return {PrinterDestination::Kind::Queue, std::move(queue)};
    }
  }
  return {PrinterDestination::Kind::Device, port};
}

std::unique_ptr<PrinterSink> makePrinterSink(const PrinterDestination& destination) {
  switch (destination.kind) {
    case PrinterDestination::Kind::Default:
      return makePrinterSink(defaultDestination(destination.target));
    case PrinterDestination::Kind::Device:
      return makeDeviceSink(destination.target);
    case PrinterDestination::Kind::Text:
      return makeTextSink(destination.target);
    case PrinterDestination::Kind::Pdf:
      return makePdfSink(destination.target);
    case PrinterDestination::Kind::Queue:
      return makeQueueSink(destination.target);
  }
  return nullptr;
}

}  // namespace couteau
