#pragma once

#include <string>
#include <string_view>

namespace couteau {

// A file or device a sink writes to; every system error is thrown as the PrinterError of the
// fault it maps to.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens for writing. A missing regular file is created unless the path is under /dev, where
  // a missing name is a device that is not there; an existing regular file is emptied. On a
  // Linux parallel port a fault is made to return an error instead of blocking.
  void open(const std::string& path);
  // Writes every byte, however many calls the system needs.
  void write(std::string_view bytes);
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace couteau
