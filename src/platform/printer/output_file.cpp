/*
 * Owns one file descriptor, opened by path and written to in full, and reports failures as
 * PrinterError made from errno. A new destination replaces the former one only once it is ready,
 * so a failed open leaves the former in place.
 */
#include "output_file.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "printer.h"

namespace couteau {

namespace {

[[noreturn]] void throwErrno(int error) {
  throw PrinterError{faultFromErrno(error)};
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void OutputFile::open(const std::string& path) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (!path.starts_with("/dev/")) {
    // Under /dev/ a missing device must fail with ENOENT, not become an ordinary file.
    flags |= O_CREAT;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    throwErrno(errno);
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0) {
    if (S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
      // Kept first, as close may change errno.
      const int error = errno;
      ::close(fd);
      throwErrno(error);
    }
    // Without LPABORT the parallel port driver retries a faulty printer for ever.
    if (S_ISCHR(status.st_mode) && major(status.st_rdev) == LP_MAJOR) {
      ::ioctl(fd, LPABORT, 1);
    }
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = fd;
}

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwErrno(errno);
    }
    // Zero sets no errno, and trying again could loop without end.
    if (written == 0) {
      throwErrno(EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace couteau
