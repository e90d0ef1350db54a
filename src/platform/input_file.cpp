#include "input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "file_descriptor.h"

namespace couteau {

namespace {

// Until the writer sends something or its last writer is gone, which reads as the end.
bool waitForBytes(int fd) {
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> readInputFile(const std::filesystem::path& path,
                                         std::size_t largestBytes,
                                         InputKind kind) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return std::nullopt;
  }
  if (kind == InputKind::Regular && !S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 1 << 16> piece{};
  while (bytes.size() <= largestBytes) {
    const ssize_t count =
        ::read(file.get(), piece.data(), std::min(piece.size(), largestBytes + 1 - bytes.size()));
    if (count > 0) {
      bytes.append(piece.data(), static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR && !(errno == EAGAIN && waitForBytes(file.get()))) {
      return std::nullopt;
    }
  }
  if (bytes.size() > largestBytes) {
    errno = EFBIG;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace couteau
