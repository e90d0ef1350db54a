#include "printer_sinks.h"

#include <unistd.h>

#include <utility>

namespace couteau {

namespace {

// The destination none was named for, found when the first byte is printed and kept for the
// run: a run that never prints starts no other program to ask for the default queue.
class DefaultSink : public PrinterSink {
 public:
  explicit DefaultSink(std::string port) : port_(std::move(port)) {}

  void open() override {
    if (!sink_) {
      sink_ = makePrinterSink(defaultDestination(port_));
    }
    sink_->open();
  }
  void send(std::uint8_t byte) override { sink_->send(byte); }
  void passEnds() override {
    if (sink_) {
      sink_->passEnds();
    }
  }

 private:
  std::string port_;
  std::unique_ptr<PrinterSink> sink_;
};

}  // namespace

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
      return std::make_unique<DefaultSink>(destination.target);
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
