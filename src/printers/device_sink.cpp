/*
 * Sends a printer's bytes to the file or device at a path through OutputFile.
 */
#include "output_file.h"
#include "printer_sinks.h"

namespace couteau {

namespace {

class DeviceSink : public PrinterSink {
 public:
  explicit DeviceSink(std::string path) : path_(std::move(path)) {}

  void open() override { file_.open(path_); }

  void send(std::uint8_t byte) override {
    const char c = static_cast<char>(byte);
    // Each byte is written at once, so a fault is thrown at the byte that met it.
    file_.write(std::string_view(&c, 1));
  }

 private:
  std::string path_;
  OutputFile file_;
};

}  // namespace

std::unique_ptr<PrinterSink> makeDeviceSink(std::string path) {
  return std::make_unique<DeviceSink>(std::move(path));
}

}  // namespace couteau
