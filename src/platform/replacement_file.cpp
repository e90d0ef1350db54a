/*
 * Writes output files so that a reader finds either the old contents or the complete new ones, and
 * says beforehand why an output could not be made. A ReplacementFile opens its new version at the
 * first write, sync or commit, and commit gives it the target's name; a failure before that drops
 * the version and leaves the target alone. The checks share one list of files that no output may
 * be, set by the innermost KeptFilesScope. Links are resolved first, so that the work is done in
 * the folder of the real file.
 */
#include "replacement_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "language.h"
#include "system_errors.h"

namespace couteau {

namespace {

// Points into the KeptFilesScope in force; null when there is none, and then no path is refused as
// a kept file.
const std::vector<KeptFile>* keptFiles = nullptr;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, systemErrors(), what);
}

// A bare name such as "out.txt" has no parent path, and an empty path cannot be opened as a
// folder, hence ".".
std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A write may take only part of the bytes: of 10, if 4 are taken, the next turn offers the last 6.
// Leaves the descriptor's position after the last byte, where the next call goes on.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throwErrno("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// In the kernel where it can, which shares the blocks on file systems that allow it.
void copyWhole(int from, int to) {
  // Reading goes by this offset, not by the source's own position, which stands at its end after
  // it was written. The destination's position does advance, so that later writes land after the
  // copy.
  loff_t offset = 0;
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, &offset, to, nullptr, 1 << 30, 0);
    if (copied == 0) {
      return;
    }
    if (copied > 0) {
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    // These errors mean that the kernel cannot copy between these files, not that the copy failed:
    // the loop below takes over.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      throwErrno("copy_file_range");
    }
    break;
  }
  // Goes on from the offset already reached, so nothing copied by the kernel is written twice.
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t count = ::pread(from, buffer.data(), buffer.size(), offset);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      throwErrno("read");
    }
    if (count == 0) {
      return;
    }
    writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    offset += count;
  }
}

// Gives a name to an unnamed file: through its descriptor where the process may, else
// through /proc.
int linkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
    return 0;
  }
  // The entry in /proc is a symbolic link to the open file, so it must be followed for the file
  // itself to be linked. When this fails too, errno is that of this second try, which commit
  // reads.
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// A name beside the target that no other file has.
std::string temporaryName(const std::filesystem::path& target, unsigned attempt) {
  // For the target "/a/b", process 42 and attempt 0: "/a/b.couteau-42-0". Being in the same
  // folder, it can be renamed over the target without crossing file systems.
  return target.string() + ".couteau-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// Where a file not there yet would be made: its links followed, absolute, without "." or "..".
std::filesystem::path placeOf(const std::filesystem::path& path) {
  std::error_code error;
  try {
    const std::filesystem::path place =
        std::filesystem::weakly_canonical(std::filesystem::absolute(linkTarget(path)), error);
    // When the place cannot be worked out, the path as given is compared instead.
    return error ? path : place;
  } catch (const std::system_error&) {
    return path;
  }
}

}  // namespace

std::filesystem::path linkTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  // After 40 links followed, the chain is taken for a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    // A missing file is not a symbolic link either, so a link to a file not there yet ends at that
    // file's name.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
      return target;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) {
      throw std::system_error(error.value(), systemErrors(), target.string());
    }
    // A relative link counts from the folder that holds it: "a/b" pointing to "c" gives "a/c".
    target = next.is_absolute() ? next : folderOf(target) / next;
  }
  throw std::system_error(ELOOP, systemErrors(), path.string());
}

bool writtenStraightInto(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

KeptFilesScope::KeptFilesScope(std::vector<KeptFile> files)
    : files_(std::move(files)), previous_(keptFiles) {
  // files_ is already filled here, and the class cannot be copied, so the pointer stays good for
  // the scope's life. Scopes must end in the reverse order of their making, each restoring the one
  // before.
  keptFiles = &files_;
}

KeptFilesScope::~KeptFilesScope() {
  keptFiles = previous_;
}

std::string keptFileProblem(const std::filesystem::path& path) {
  if (keptFiles == nullptr) {
    return {};
  }
  struct stat output {};
  const bool there = ::stat(path.c_str(), &output) == 0;
  for (const KeptFile& kept : *keptFiles) {
    struct stat status {};
    if (::stat(kept.path.c_str(), &status) == 0) {
      // Device and inode together identify a file whatever its name, which catches hard links.
      // When only one of the two files exists they cannot be the same, and neither branch matches.
      if (there && status.st_dev == output.st_dev && status.st_ino == output.st_ino) {
        return kept.what;
      }
    } else if (!there && placeOf(path) == placeOf(kept.path)) {
      return kept.what;
    }
  }
  return {};
}

std::string outputFileProblem(const std::filesystem::path& path, OutputKind kind) {
  std::filesystem::path target;
  try {
    target = linkTarget(path);
  } catch (const std::system_error& error) {
    return systemErrorText(error.code().value());
  }
  // Asked before the other checks, so that a kept file is named as such even when its folder could
  // not be written.
  if (std::string kept = keptFileProblem(path); !kept.empty()) {
    return kept;
  }
  const std::filesystem::path folder = folderOf(target);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    const int error = errno;
    return error == ENOENT
               ? translated("the folder {folder} does not exist", {{"folder", folder.string()}})
               : folder.string() + ": " + systemErrorText(error);
  }
  if (!S_ISDIR(status.st_mode)) {
    return translated("{folder} is not a folder", {{"folder", folder.string()}});
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const std::string error = systemErrorText(errno);
    return translated("cannot write in the folder {folder}: {error}",
                      {{"folder", folder.string()}, {"error", error}});
  }
  // A target that is not there is no problem: the folder's permissions were enough to create it.
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      // TRANSLATORS: what is wrong with an output file, after its name.
      return translated("it is a folder");
    }
    if (kind == OutputKind::Replaced && !S_ISREG(status.st_mode)) {
      return translated("it is not a regular file");
    }
    if (::access(target.c_str(), W_OK) != 0) {
      return systemErrorText(errno);
    }
  }
  return {};
}

ReplacementFile::ReplacementFile(const std::filesystem::path& path, bool grows)
    : target_(linkTarget(path)), grows_(grows) {}

ReplacementFile::~ReplacementFile() {
  discard();
  if (committed_ >= 0) {
    ::close(committed_);
  }
}

void ReplacementFile::start() {
  const std::filesystem::path folder = folderOf(target_);
  // Readable as well as writable, because a growing file is later copied from this same
  // descriptor. The file has no name yet, so closing it is enough to drop it.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one, which a kill can leave behind.
    for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
      named_ = temporaryName(target_, attempt);
      fd_ = ::open(named_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
      // Only a name already taken is worth another attempt; any other error would come back.
      if (fd_ < 0 && errno != EEXIST) {
        break;
      }
    }
  }
  if (fd_ < 0) {
    named_.clear();
    throwErrno(target_.string());
  }
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      // A device or a folder is never renamed over.
      discard();
      // Set after discard, whose own calls may change errno.
      errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
      throwErrno(target_.string());
    }
    ::fchmod(fd_, status.st_mode & 07777);
  }
  // The earlier version is copied from its open descriptor, not from whatever now stands at the
  // target's path.
  if (committed_ >= 0) {
    try {
      copyWhole(committed_, fd_);
    } catch (const std::system_error&) {
      discard();
      throw;
    }
  }
}

void ReplacementFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    start();
  }
  try {
    writeAll(fd_, bytes);
  } catch (const std::system_error&) {
    discard();
    throw;
  }
}

void ReplacementFile::sync() {
  if (fd_ < 0) {
    start();
  }
  if (::fsync(fd_) != 0) {
    // Kept aside because discard may overwrite errno before it is thrown.
    const int error = errno;
    discard();
    errno = error;
    throwErrno(target_.string());
  }
}

void ReplacementFile::commit() {
  if (fd_ < 0) {
    start();
  }
  // No signal between naming the file and renaming it, so that the name never stays behind
  // (but for SIGKILL, which cannot be held off). A file not there yet is named at once.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  int error = 0;
  // Linking never replaces an existing name, so this succeeds only when the target is not there;
  // otherwise the version gets a temporary name and is renamed over it.
  if (named_.empty() && linkUnnamed(fd_, target_.string()) == 0) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    committed();
    return;
  }
  if (named_.empty()) {
    for (unsigned attempt = 0;; ++attempt) {
      named_ = temporaryName(target_, attempt);
      if (linkUnnamed(fd_, named_) == 0) {
        break;
      }
      if (errno != EEXIST || attempt == 100) {
        error = errno;
        named_.clear();
        break;
      }
    }
  }
  if (error == 0 && ::rename(named_.c_str(), target_.c_str()) != 0) {
    error = errno;
    ::unlink(named_.c_str());
  }
  // Cleared whether the rename worked or not: the temporary name is gone either way, and discard
  // must not try to remove it.
  named_.clear();
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error != 0) {
    errno = error;
    const std::string what = target_.string();
    discard();
    throwErrno(what);
  }
  committed();
}

// Leaves no version open, so the next write starts a new one. With grows_, the descriptor just put
// in place replaces the older one as the source of the next copy.
void ReplacementFile::committed() {
  if (grows_) {
    if (committed_ >= 0) {
      ::close(committed_);
    }
    committed_ = fd_;
  } else {
    ::close(fd_);
  }
  fd_ = -1;
}

// Can be called at any time, even twice: each part is reset once released. committed_ is left open
// for the next version to start from.
void ReplacementFile::discard() {
  if (!named_.empty()) {
    ::unlink(named_.c_str());
    named_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool replaceFile(const std::filesystem::path& path, std::string_view contents) {
  if (!keptFileProblem(path).empty()) {
    return false;
  }
  if (writtenStraightInto(path)) {
    // O_NOCTTY keeps a terminal at this path from becoming the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      return false;
    }
    bool written = true;
    try {
      writeAll(fd, contents);
    } catch (const std::system_error&) {
      written = false;
    }
    // The close comes first in the condition so that it happens even after a failed write.
    return ::close(fd) == 0 && written;
  }
  try {
    ReplacementFile file(path);
    file.write(contents);
    file.commit();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace couteau
