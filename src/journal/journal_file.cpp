#include "journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string_view>
#include <system_error>

namespace couteau {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes the descriptor, and so releases its lock, however the scope is left.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void lock(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      // A file system without advisory locks still takes whole single writes.
      return;
    }
  }
}

// The whole file from its start; false with errno set on a failure.
bool readAll(int fd, std::string& contents) {
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (count == 0) {
      return true;
    }
    contents.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
}

// The number of the last test the journal holds, from its end: the numbers only grow.
int lastTestNumber(std::string_view contents) {
  while (!contents.empty()) {
    if (contents.back() == '\n') {
      contents.remove_suffix(1);
      continue;
    }
    const std::size_t newline = contents.rfind('\n');
    const std::size_t from = newline == std::string_view::npos ? 0 : newline + 1;
    if (const std::optional<int> number = testNumberOf(contents.substr(from))) {
      return *number;
    }
    contents = contents.substr(0, from);
  }
  return 0;
}

}  // namespace

JournalContents readJournal(const std::filesystem::path& path) {
  const std::string name = path.string();
  const Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  JournalContents journal;
  if (file.get() < 0) {
    if (errno == ENOENT) {
      return journal;
    }
    throw JournalError(name + ": " + std::generic_category().message(errno));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw JournalError(name + ": not a regular file");
  }
  lock(file.get(), LOCK_SH);
  std::string contents;
  if (!readAll(file.get(), contents)) {
    throw JournalError(name + ": " + std::generic_category().message(errno));
  }
  std::map<int, std::size_t> byNumber;
  std::size_t start = 0;
  for (std::size_t lineNumber = 1; start < contents.size(); ++lineNumber) {
    const std::size_t end = contents.find('\n', start);
    const bool whole = end != std::string::npos;
    const std::string_view line =
        std::string_view(contents).substr(start, whole ? end - start : std::string::npos);
    start = whole ? end + 1 : contents.size();
    if (line.empty()) {
      continue;
    }
    const std::string place = name + ":" + std::to_string(lineNumber) + ": ";
    try {
      const JournalLine read = parseJournalLine(line);
      const int number = read.test.number;
      if (read.kind == JournalLine::Kind::ClientRef) {
        if (const auto test = byNumber.find(number); test != byNumber.end()) {
          journal.tests[test->second].clientRef = read.test.clientRef;
        }
      } else if (!journal.tests.empty() && number <= journal.tests.back().number) {
        journal.warnings.push_back(place + "test " + std::to_string(number) +
                                   " comes after a later one: skipped");
      } else {
        byNumber[number] = journal.tests.size();
        journal.tests.push_back(read.test);
        journal.tests.back().line = lineNumber;
      }
    } catch (const TornEntry&) {
      journal.warnings.push_back(place + "an entry cut short by a crash or a full disk: skipped");
    } catch (const EntryError& error) {
      if (whole) {
        throw JournalError(place + error.what());
      }
      journal.warnings.push_back(place + "an entry cut short by a crash or a full disk: skipped");
    }
  }
  return journal;
}

const JournalTest& testNumbered(const JournalContents& journal,
                                int number,
                                const std::filesystem::path& path) {
  for (const JournalTest& test : journal.tests) {
    if (test.number == number) {
      return test;
    }
  }
  std::string what = path.string() + ": no test " + std::to_string(number);
  if (journal.tests.empty()) {
    what += " (the journal holds no test)";
  } else {
    what += " (its tests are numbered " + std::to_string(journal.tests.front().number) + " to " +
            std::to_string(journal.tests.back().number) + ")";
  }
  throw JournalError(what);
}

int appendToJournal(const std::filesystem::path& path,
                    const std::function<std::string(int number)>& entryLine) {
  const std::string name = path.string();
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path());
  }
  const Descriptor file(::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (file.get() < 0) {
    throwErrno(name);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    throwErrno(name);
  }
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    throwErrno(name + " (not a regular file)");
  }
  lock(file.get(), LOCK_EX);
  std::string contents;
  if (!readAll(file.get(), contents)) {
    throwErrno(name);
  }
  const int number = lastTestNumber(contents) + 1;
  std::string bytes = contents.empty() || contents.back() == '\n' ? "" : "\n";
  bytes += entryLine(number);
  bytes += '\n';
  const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
  if (written != static_cast<ssize_t>(bytes.size()) || ::fsync(file.get()) != 0) {
    const int error = written >= 0 && written < static_cast<ssize_t>(bytes.size()) ? ENOSPC : errno;
    // Under the lock the end of the file is ours: what was written of the entry is taken back.
    if (written > 0 && ::ftruncate(file.get(), static_cast<off_t>(contents.size())) == 0) {
      ::fsync(file.get());
    }
    errno = error;
    throwErrno(name);
  }
  return number;
}

}  // namespace couteau
