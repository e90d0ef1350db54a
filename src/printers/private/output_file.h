#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace couteau {

// The system calls an output file makes: the system's own, or a test's that fail on purpose.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*fstat)(int fd, struct stat* status);
  int (*ftruncate)(int fd, off_t length);
  int (*abortOnFault)(int fd);
  ssize_t (*write)(int fd, const void* bytes, std::size_t count);
  int (*close)(int fd);
};

extern const FileCalls kSystemFileCalls;

// A file or device a sink writes to; every system error is thrown as the PrinterError of the
// fault it maps to. A stop (see StopSignals) ends a call that waits on the printer, and once
// it has come nothing more is written.
class OutputFile {
 public:
  explicit OutputFile(const FileCalls& calls = kSystemFileCalls) : calls_(calls) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens for writing. A missing regular file is created unless the path is under /dev, where
  // a missing name is a device that is not there; an existing regular file is emptied. On a
  // Linux parallel port a fault is made to return an error instead of blocking.
  void open(const std::string& path);
  // Writes every byte, however many calls the system needs.
  void write(std::string_view bytes);

 private:
  void close();

  const FileCalls& calls_;
  int fd_ = -1;
};

}  // namespace couteau
