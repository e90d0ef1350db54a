/*
 * All four makers return the same kind of sink, which opens nothing and drops each byte, so
 * printing to it raises no PrinterError; their string argument has no effect.
 */
#include "printer_sinks.h"

namespace couteau {

namespace {

class DeviceSink : public PrinterSink {
 public:
  void open() override {}
  void send(std::uint8_t) override {}
};

}  // namespace

std::unique_ptr<PrinterSink> makeDeviceSink(std::string) {
  return std::make_unique<DeviceSink>();
}

std::unique_ptr<PrinterSink> makeTextSink(std::string) {
  return std::make_unique<DeviceSink>();
}

std::unique_ptr<PrinterSink> makePdfSink(std::string) {
  return std::make_unique<DeviceSink>();
}

std::unique_ptr<PrinterSink> makeQueueSink(std::string) {
  return std::make_unique<DeviceSink>();
}

}  // namespace couteau
