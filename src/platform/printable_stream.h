#pragma once

#include <iosfwd>
#include <memory>

namespace couteau {

// While it lives, what is written to the stream reaches it as printableLines shows it: a
// message naming a file, a field or a terminal, whatever their names hold, writes no control
// to the terminal. The program holds one over the standard error for its whole run, so that
// every message, wherever it is made, passes through it.
class PrintableStream {
 public:
  explicit PrintableStream(std::ostream& stream);
  ~PrintableStream();
  PrintableStream(const PrintableStream&) = delete;
  PrintableStream& operator=(const PrintableStream&) = delete;

 private:
  class Buffer;
  std::ostream& stream_;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace couteau
