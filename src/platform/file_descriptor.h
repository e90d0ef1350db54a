#pragma once

#include <unistd.h>

#include <cerrno>

namespace couteau {

// A file descriptor closed, and so its locks released, however the scope is left; errno is kept
// for the caller, who may tell it after.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      const int error = errno;
      ::close(fd_);
      errno = error;
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace couteau
