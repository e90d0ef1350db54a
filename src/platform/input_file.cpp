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

// The bytes of the open file up to its end, or none with errno set, EFBIG for more than
// `largestBytes`.
std::optional<std::string> readToEnd(int fd, std::size_t largestBytes) {
  std::string bytes;
  std::array<char, 1 << 16> piece{};
  while (bytes.size() <= largestBytes) {
    const ssize_t count =
        ::read(fd, piece.data(), std::min(piece.size(), largestBytes + 1 - bytes.size()));
    if (count > 0) {
      bytes.append(piece.data(), static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR && !(errno == EAGAIN && waitForBytes(fd))) {
      return std::nullopt;
    }
  }
  if (bytes.size() > largestBytes) {
    errno = EFBIG;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> readInputFile(const std::filesystem::path& path,
                                         std::size_t largestBytes,
                                         InputKind kind) {
  // An awaited pipe is opened as its writer opens it; any other file is opened at once, a pipe
  // with no writer then reading as empty.
  const int waiting = kind == InputKind::AwaitedStream ? 0 : O_NONBLOCK;
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | waiting | O_NOCTTY | O_CLOEXEC));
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
  return readToEnd(file.get(), largestBytes);
}

std::optional<std::string> readStandardInput(std::size_t largestBytes) {
  return readToEnd(STDIN_FILENO, largestBytes);
}

}  // namespace couteau
