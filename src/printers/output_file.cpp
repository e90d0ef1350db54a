/*
 * Opens and writes a file or device, turning each failed open, truncation or write into a
 * PrinterError. The system calls go through a table, and those that can block are repeated by
 * unlessStopped after a signal.
 */
#include "output_file.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "printer.h"
#include "stop_signals.h"

namespace couteau {

namespace {

[[noreturn]] void throwErrno(int error) {
  throw PrinterError{faultFromErrno(error)};
}

// A call that a signal broke is made again, unless the signal was a stop.
template <typename Call>
auto unlessStopped(Call call) {
  for (;;) {
    // Checked before every attempt, so a stop ends the loop instead of repeating the call.
    throwIfStopped();
    const auto result = call();
    if (result >= 0 || errno != EINTR) {
      return result;
    }
  }
}

}  // namespace

const FileCalls kSystemFileCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .fstat = ::fstat,
    .ftruncate = ::ftruncate,
    // Without it the parallel port driver retries a faulty printer for ever.
    .abortOnFault = [](int fd) { return ::ioctl(fd, LPABORT, 1); },
    .write = ::write,
    .close = ::close,
};

OutputFile::~OutputFile() {
  close();
}

void OutputFile::close() {
  if (fd_ >= 0) {
    calls_.close(fd_);
    // Makes a second close, or the destructor after it, do nothing.
    fd_ = -1;
  }
}

void OutputFile::open(const std::string& path) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  // A mistyped device name must fail and not leave an ordinary file in /dev.
  if (!path.starts_with("/dev/")) {
    flags |= O_CREAT;
  }
  const int fd = unlessStopped([&] { return calls_.open(path.c_str(), flags, 0666); });
  if (fd < 0) {
    throwErrno(errno);
  }
  // The former file is closed only once the new one is open, so a failed open leaves it in use.
  close();
  fd_ = fd;
  struct stat status {};
  if (calls_.fstat(fd, &status) == 0) {
    if (S_ISREG(status.st_mode) && calls_.ftruncate(fd, 0) != 0) {
      // Saved because close may change errno.
      const int error = errno;
      close();
      throwErrno(error);
    }
    if (S_ISCHR(status.st_mode) && major(status.st_rdev) == LP_MAJOR) {
      calls_.abortOnFault(fd);
    }
  }
}

void OutputFile::write(std::string_view bytes) {
  // A write may take only part: of 10 bytes with 4 written, the next round sends the other 6.
  while (!bytes.empty()) {
    const ssize_t written =
        unlessStopped([&] { return calls_.write(fd_, bytes.data(), bytes.size()); });
    if (written < 0) {
      throwErrno(errno);
    }
    // No progress counts as a fault, or the loop might never end.
    if (written == 0) {
      throwErrno(EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace couteau
