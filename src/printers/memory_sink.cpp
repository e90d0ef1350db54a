/*
 * Keeps the bytes sent in memory and can fail at a set point.
 */
#include "printer_sinks.h"

namespace couteau {

void MemorySink::open() {
  if (failure_ && failure_->first == 0) {
    throw PrinterError{failure_->second};
  }
  ++opens;
}

void MemorySink::send(std::uint8_t byte) {
  // With 3, two bytes are kept and the third throws.
  if (failure_ && failure_->first == bytes.size() + 1) {
    throw PrinterError{failure_->second};
  }
  bytes.push_back(byte);
  paper.feed(byte);
}

}  // namespace couteau
