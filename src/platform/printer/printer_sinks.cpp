/*
 * Picks the sink that stands for a destination: the kind chooses the factory, and the target is
 * passed on to it unchanged.
 */
#include "printer_sinks.h"

namespace couteau {

std::unique_ptr<PrinterSink> makePrinterSink(const PrinterDestination& destination) {
  switch (destination.kind) {
    case PrinterDestination::Kind::Device:
      return makeDeviceSink(destination.target);
    case PrinterDestination::Kind::Text:
      return makeTextSink(destination.target);
    case PrinterDestination::Kind::Pdf:
      return makePdfSink(destination.target);
    case PrinterDestination::Kind::Queue:
      return makeQueueSink(destination.target);
  }
  // Reached only with a kind that none of the cases names.
  return nullptr;
}

}  // namespace couteau
