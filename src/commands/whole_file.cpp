#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace couteau {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw OutputError("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view bytes) {
  std::string pattern = path + ".partXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    fail(path, errno);
  }
  const auto discard = [&](int error) {
    close(fd);
    unlink(name.data());
    fail(path, error);
  };
  // mkstemp makes the file for its owner alone; a document gets the modes of any new file.
  const mode_t umaskBits = umask(0);
  umask(umaskBits);
  if (fchmod(fd, 0666 & ~umaskBits) != 0) {
    discard(errno);
  }
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      discard(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (fsync(fd) != 0) {
    discard(errno);
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(name.data());
    fail(path, error);
  }
  if (std::rename(name.data(), path.c_str()) != 0) {
    const int error = errno;
    unlink(name.data());
    fail(path, error);
  }
}

}  // namespace couteau
