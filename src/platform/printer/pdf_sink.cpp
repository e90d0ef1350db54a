#include "printer_sinks.h"

namespace couteau {

std::unique_ptr<PrinterSink> makePdfSink(std::string path) {
  return makeTextSink(std::move(path));
}

std::unique_ptr<PrinterSink> makeQueueSink(std::string) {
  return makeTextSink("/dev/null");
}

}  // namespace couteau
