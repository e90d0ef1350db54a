#include "journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_descriptor.h"
#include "language.h"
#include "stop_signals.h"
#include "system_errors.h"

namespace couteau {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, systemErrors(), what);
}

// A free lock is taken whatever came meanwhile, so that a stop lets the run finish the append
// it does. One another run holds is waited for as long as it holds it, but a stop (see
// StopSignals) ends the wait at once, before anything is read or written under the lock: its
// signal, or the nudge that follows it, breaks flock.
void lock(int fd, int operation) {
  int result = ::flock(fd, operation | LOCK_NB);
  while (result != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
    throwIfStopped();
    result = ::flock(fd, operation);
  }
  // A file system without advisory locks still takes whole single writes.
}

constexpr std::size_t kBlockBytes = 1 << 16;

std::string errnoText() {
  return systemErrorText(errno);
}

JournalError notRegular(mode_t type, const std::string& name) {
  return JournalError(
      S_ISDIR(type)    ? translated("{file}: a folder, not a regular file", {{"file", name}})
      : S_ISFIFO(type) ? translated("{file}: a pipe, not a regular file", {{"file", name}})
      : S_ISCHR(type) || S_ISBLK(type)
          ? translated("{file}: a device, not a regular file", {{"file", name}})
          : translated("{file}: not a regular file", {{"file", name}}));
}

// The file at the path opened for reading, checked to be a regular file before anything is
// read from it: opening does not wait on a pipe, nor make a terminal the program's. -1 when
// there is no file.
int openRegular(const std::filesystem::path& path) {
  const std::string name = path.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return -1;
    }
    throw JournalError(name + ": " + errnoText());
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const std::string what = errnoText();
    ::close(fd);
    throw JournalError(name + ": " + what);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    throw notRegular(status.st_mode, name);
  }
  return fd;
}

// Up to `size` bytes at `offset`, fewer only at the end of the file; throws JournalError.
std::size_t readAt(int fd, char* bytes, std::size_t size, off_t offset, const std::string& name) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      throw JournalError(name + ": " + errnoText());
    }
    if (count == 0) {
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  return done;
}

// The number of the last test the journal holds, read back from its end a block at a time,
// since the numbers only grow: the time and memory this takes do not grow with the journal.
int lastTestNumber(int fd, off_t size, const std::string& name) {
  std::vector<char> block(kBlockBytes);
  std::string line;  // the end of the line being read back, its start still before
  bool tooLong = false;
  const auto extend = [&](std::string_view start) {
    if (!tooLong) {
      line.insert(0, start);
      tooLong = line.size() > kLongestJournalLine;
    }
    if (tooLong) {
      line.clear();
    }
  };
  for (off_t end = size; end > 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(block.size()));
    const std::size_t length = static_cast<std::size_t>(end - start);
    if (readAt(fd, block.data(), length, start, name) != length) {
      throw JournalError(translated("{file}: changed while it was read", {{"file", name}}));
    }
    end = start;
    for (std::string_view rest(block.data(), length);;) {
      const std::size_t newline = rest.rfind('\n');
      if (newline == std::string_view::npos) {
        extend(rest);
        break;
      }
      extend(rest.substr(newline + 1));
      if (const std::optional<int> number = testNumberOf(line)) {
        return *number;
      }
      line.clear();
      tooLong = false;
      rest = rest.substr(0, newline);
    }
  }
  return testNumberOf(line).value_or(0);
}

// Tells `visit` of the first `size` bytes of the file a block at a time, in pieces that each
// end a line (`lineEnds`, its newline left out) or the block, until it gives false.
void forEachPiece(int fd,
                  off_t size,
                  const std::string& name,
                  const std::function<bool(std::string_view piece, bool lineEnds)>& visit) {
  std::vector<char> block(kBlockBytes);
  for (off_t offset = 0; offset < size;) {
    const std::size_t count =
        readAt(fd, block.data(), std::min(block.size(), static_cast<std::size_t>(size - offset)),
               offset, name);
    if (count == 0) {
      return;
    }
    offset += static_cast<off_t>(count);
    for (std::string_view rest(block.data(), count); !rest.empty();) {
      const std::size_t end = rest.find('\n');
      if (!visit(rest.substr(0, end), end != std::string_view::npos)) {
        return;
      }
      if (end == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(end + 1);
    }
  }
}

// The first line of a file of `size` bytes that is not empty, up to a little past
// kLongestJournalLine, and its number: the line that tells a journal. Empty when there is none.
struct FirstLine {
  std::string text;
  std::size_t number = 1;
};
FirstLine firstLine(int fd, off_t size, const std::string& name) {
  FirstLine line;
  forEachPiece(fd, size, name, [&](std::string_view piece, bool lineEnds) {
    line.text.append(piece);
    if (!lineEnds) {
      return line.text.size() <= kLongestJournalLine;
    }
    if (!line.text.empty()) {
      return false;
    }
    ++line.number;
    return true;
  });
  return line;
}

// Throws when the file holds something other than a journal of this version, which an append
// would spoil; one of empty lines alone holds nothing.
void checkJournalLines(int fd, off_t size, const std::string& name) {
  const FirstLine line = firstLine(fd, size, name);
  try {
    if (line.text.empty() || journalEntryLine(line.text)) {
      return;
    }
  } catch (const UnknownFormat& error) {
    throw JournalError(name + ":" + std::to_string(line.number) + ": " + error.what());
  }
  throw JournalError(
      translated("{file}: not a journal (its first line is no journal entry)", {{"file", name}}));
}

}  // namespace

void checkJournalToAppend(const std::filesystem::path& path) {
  const std::string name = path.string();
  const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    throw notRegular(status.st_mode, name);
  }
  checkJournalLines(file.get(), status.st_size, name);
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                           std::size_t largestBytes) {
  const std::string name = path.string();
  const int fd = openRegular(path);
  if (fd < 0) {
    return std::nullopt;
  }
  const FileDescriptor file(fd);
  struct stat status {};
  ::fstat(fd, &status);
  const std::string tooLarge =
      translated("{file}: larger than {size} MB, too large to be read",
                 {{"file", name}, {"size", std::to_string(largestBytes >> 20)}});
  if (static_cast<std::size_t>(status.st_size) > largestBytes) {
    throw JournalError(tooLarge);
  }
  // One byte more than the bound tells a file that grew past it meanwhile.
  std::string contents(largestBytes + 1 < kBlockBytes ? largestBytes + 1 : kBlockBytes, '\0');
  std::size_t size = 0;
  for (;;) {
    const std::size_t count =
        readAt(fd, contents.data() + size, contents.size() - size, static_cast<off_t>(size), name);
    size += count;
    if (size > largestBytes) {
      throw JournalError(tooLarge);
    }
    if (size < contents.size()) {
      break;
    }
    contents.resize(std::min(contents.size() * 2, largestBytes + 1));
  }
  contents.resize(size);
  return contents;
}

JournalReader::JournalReader(const std::filesystem::path& path,
                             const std::function<void(const JournalTest&)>& visit)
    : path_(path), fd_(openRegular(path)) {
  if (fd_ < 0) {
    return;
  }
  try {
    // Taken when no append is half written: the journal only grows, so what stands before this
    // end stays as it is, and is read with no lock held, however long that takes.
    lock(fd_, LOCK_SH);
    struct stat status {};
    ::fstat(fd_, &status);
    end_ = static_cast<std::int64_t>(status.st_size);
    ::flock(fd_, LOCK_UN);
    scan(
        [&](JournalTest&& test) {
          if (!last_) {
            firstNumber_ = test.number;
          }
          if (visit) {
            visit(test);
          }
          last_ = std::move(test);
        },
        [&](int number, std::string&& clientRef) {
          // A reference for no test read yet is for none: the numbers only grow.
          if (!last_ || number > last_->number) {
            return;
          }
          if (number == last_->number) {
            last_->clientRef = std::move(clientRef);
          } else {
            lateClientRefs_[number] = std::move(clientRef);
          }
        },
        [&](int number, std::vector<ReadingPlace>&& leftOut) {
          // An amendment of no test read yet is of none, as a reference is.
          if (last_ && number <= last_->number) {
            amendments_[number] = std::move(leftOut);
          }
        },
        &warnings_);
    if (last_) {
      amend(*last_);
    }
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

JournalReader::~JournalReader() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

JournalError JournalReader::noTest(int number) const {
  if (!last_) {
    return JournalError(translated("{file}: no test {number} (the journal holds no test)",
                                   {{"file", path_.string()}, {"number", std::to_string(number)}}));
  }
  return JournalError(
      translated("{file}: no test {number} (its tests are numbered {first} to {last})",
                 {{"file", path_.string()},
                  {"number", std::to_string(number)},
                  {"first", std::to_string(firstNumber_)},
                  {"last", std::to_string(last_->number)}}));
}

void JournalReader::forEachTest(const std::function<void(const JournalTest&)>& visit) const {
  // Each test is told once the next one is read, when every reference that follows it is.
  std::optional<JournalTest> held;
  const auto tell = [&] {
    if (!held) {
      return;
    }
    if (const auto late = lateClientRefs_.find(held->number); late != lateClientRefs_.end()) {
      held->clientRef = late->second;
    }
    amend(*held);
    visit(*held);
  };
  scan(
      [&](JournalTest&& test) {
        tell();
        held = std::move(test);
      },
      [&](int number, std::string&& clientRef) {
        if (held && held->number == number) {
          held->clientRef = std::move(clientRef);
        }
      },
      [](int, std::vector<ReadingPlace>&&) {}, nullptr);
  tell();
}

void JournalReader::amend(JournalTest& test) const {
  const auto found = amendments_.find(test.number);
  test.leftOut = found == amendments_.end() ? std::vector<ReadingPlace>{} : found->second;
}

void JournalReader::scan(
    const std::function<void(JournalTest&&)>& test,
    const std::function<void(int number, std::string&& clientRef)>& clientRef,
    const std::function<void(int number, std::vector<ReadingPlace>&& leftOut)>& amendment,
    std::vector<std::string>* warnings) const {
  if (fd_ < 0) {
    return;
  }
  const std::string name = path_.string();
  std::string line;
  std::size_t lineNumber = 1;
  std::optional<int> lastNumber;
  const auto warn = [&](const std::string& what) {
    if (warnings != nullptr) {
      warnings->push_back(what);
    }
  };
  const auto take = [&](bool whole) {
    const std::string lineShown = std::to_string(lineNumber);
    const auto cutShort = [&] {
      // TRANSLATORS: a line of the journal that is passed over: keep "{file}:{line}: " as it is,
      // the place editors read.
      return translated("{file}:{line}: an entry cut short by a crash or a full disk: skipped",
                        {{"file", name}, {"line", lineShown}});
    };
    ++lineNumber;
    if (line.empty()) {
      return;
    }
    try {
      JournalLine read = parseJournalLine(line);
      const int number = read.test.number;
      if (read.kind == JournalLine::Kind::ClientRef) {
        clientRef(number, std::move(read.test.clientRef));
      } else if (read.kind == JournalLine::Kind::Amendment) {
        amendment(number, std::move(read.test.leftOut));
      } else if (lastNumber && number <= *lastNumber) {
        warn(translated("{file}:{line}: test {number} comes after a later one: skipped",
                        {{"file", name}, {"line", lineShown}, {"number", std::to_string(number)}}));
      } else {
        lastNumber = number;
        read.test.line = lineNumber - 1;
        test(std::move(read.test));
      }
    } catch (const TornEntry&) {
      warn(cutShort());
    } catch (const EntryError& error) {
      if (whole) {
        throw JournalError(name + ":" + lineShown + ": " + error.what());
      }
      warn(cutShort());
    }
    line.clear();
  };
  const auto extend = [&](std::string_view part) {
    if (line.size() + part.size() > kLongestJournalLine) {
      throw JournalError(
          translated("{file}:{line}: a line longer than {size} MB, which no entry is",
                     {{"file", name},
                      {"line", std::to_string(lineNumber)},
                      {"size", std::to_string(kLongestJournalLine >> 20)}}));
    }
    line += part;
  };
  forEachPiece(fd_, static_cast<off_t>(end_), name, [&](std::string_view piece, bool lineEnds) {
    extend(piece);
    if (lineEnds) {
      take(true);
    }
    return true;
  });
  take(false);
}

int appendToJournal(const std::filesystem::path& path,
                    const std::function<std::string(int number)>& entryLine) {
  const std::string name = path.string();
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
      throw JournalError(translated(
          // TRANSLATORS: the journal's folder could not be made: what the system says, then
          // the folder.
          "filesystem error: cannot create directories: {error} [{folder}]",
          {{"error", systemErrorText(error.value())}, {"folder", path.parent_path().string()}}));
    }
  }
  const FileDescriptor file(
      ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
  if (file.get() < 0) {
    throwErrno(name);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    throwErrno(name);
  }
  if (!S_ISREG(status.st_mode)) {
    throw std::system_error(EINVAL, systemErrors(),
                            translated("{file} (not a regular file)", {{"file", name}}));
  }
  lock(file.get(), LOCK_EX);
  // Taken again under the lock: another run may have appended meanwhile.
  if (::fstat(file.get(), &status) != 0) {
    throwErrno(name);
  }
  const off_t size = status.st_size;
  checkJournalLines(file.get(), size, name);
  char lastByte = '\n';
  if (size > 0) {
    readAt(file.get(), &lastByte, 1, size - 1, name);
  }
  const int last = lastTestNumber(file.get(), size, name);
  if (last >= kLargestTestNumber) {
    throw JournalError(translated(
        "{file}: it holds test {number}, the largest number a test can have: start another journal",
        {{"file", name}, {"number", std::to_string(last)}}));
  }
  const std::string entry = entryLine(last + 1);
  if (entry.size() > kLongestJournalLine) {
    throw JournalError(
        translated("{file}: an entry longer than {size} MB, which no reader takes",
                   {{"file", name}, {"size", std::to_string(kLongestJournalLine >> 20)}}));
  }
  std::string bytes = lastByte == '\n' ? "" : "\n";
  bytes += entry;
  bytes += '\n';
  const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
  if (written != static_cast<ssize_t>(bytes.size()) || ::fsync(file.get()) != 0) {
    const int error = written >= 0 && written < static_cast<ssize_t>(bytes.size()) ? ENOSPC : errno;
    // Under the lock the end of the file is ours: what was written of the entry is taken back.
    if (written > 0 && ::ftruncate(file.get(), size) == 0) {
      ::fsync(file.get());
    }
    errno = error;
    throwErrno(name);
  }
  return last + 1;
}

}  // namespace couteau
