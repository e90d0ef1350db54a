#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "keyboard.h"
#include "output_file.h"
#include "printer.h"
#include "stop_signals.h"
#include "temp_folder.h"

namespace couteau {
namespace {

constexpr int kFakeFd = 99;

// What the fake system calls do, set by each test.
std::function<int()> onOpen;
std::function<ssize_t(std::string_view)> onWrite;
int writeCalls = 0;

ssize_t failWith(int error) {
  errno = error;
  return -1;
}

const FileCalls kFakeCalls = {
    .open = [](const char*, int, mode_t) { return onOpen(); },
    .fstat =
        [](int, struct stat* status) {
          *status = {};
          status->st_mode = S_IFCHR;
          return 0;
        },
    .ftruncate = [](int, off_t) { return 0; },
    .abortOnFault = [](int) { return 0; },
    .write =
        [](int, const void* bytes, std::size_t count) {
          ++writeCalls;
          return onWrite(std::string_view(static_cast<const char*>(bytes), count));
        },
    .close = [](int) { return 0; },
};

class OutputFileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    onOpen = [] { return kFakeFd; };
    writeCalls = 0;
  }

  // What reached the printer, or the fault.
  static std::string printed(std::string_view bytes) {
    std::string taken;
    const auto take = onWrite;
    onWrite = [&](std::string_view offered) {
      const ssize_t count = take(offered);
      if (count > 0) {
        taken.append(offered.substr(0, static_cast<std::size_t>(count)));
      }
      return count;
    };
    OutputFile file(kFakeCalls);
    try {
      file.open("/dev/lp0");
      file.write(bytes);
    } catch (const PrinterError& error) {
      taken += "[" + std::string(faultMessage(error.fault)) + "]";
    }
    return taken;
  }

  // A run that takes the stops, none arrived yet.
  std::optional<StopSignals> stops_{std::in_place};
};

TEST_F(OutputFileCalls, ShortWritesAndInterruptedCallsGoOnUntilEveryByteIsWritten) {
  int calls = 0;
  onWrite = [&](std::string_view offered) -> ssize_t {
    ++calls;
    if (calls % 3 == 0) {
      return failWith(EINTR);  // a resize, or any signal that is not a stop
    }
    return static_cast<ssize_t>(std::min<std::size_t>(offered.size(), 2));
  };
  EXPECT_EQ(printed("BULLETIN"), "BULLETIN");
  EXPECT_EQ(writeCalls, 5);

  int opens = 0;
  onOpen = [&] { return ++opens < 3 ? static_cast<int>(failWith(EINTR)) : kFakeFd; };
  onWrite = [](std::string_view offered) { return static_cast<ssize_t>(offered.size()); };
  EXPECT_EQ(printed("x"), "x");
  EXPECT_EQ(opens, 3);
}

// Each fault ends the write at once, the bytes before it written.
TEST_F(OutputFileCalls, FaultsAreNotRetried) {
  const struct {
    int error;
    PrinterFault fault;
  } cases[] = {
      {EAGAIN, PrinterFault::TimedOut},     // a device that gives up waiting
      {EPIPE, PrinterFault::NotAvailable},  // its reader has gone
      {EIO, PrinterFault::WriteFault},
      {ENOSPC, PrinterFault::OutOfPaper},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    writeCalls = 0;
    onWrite = [&](std::string_view offered) -> ssize_t {
      return writeCalls == 1 ? static_cast<ssize_t>(offered.size() - 1) : failWith(c.error);
    };
    EXPECT_EQ(printed("abc"), "ab[" + std::string(faultMessage(c.fault)) + "]");
    EXPECT_EQ(writeCalls, 2);
  }
  writeCalls = 0;
  onOpen = [] { return static_cast<int>(failWith(ENXIO)); };
  EXPECT_EQ(printed("abc"),
            std::string("[").append(faultMessage(PrinterFault::NotAvailable)) + "]");
  EXPECT_EQ(writeCalls, 0);
}

// A stop that breaks the write, and one that comes just before a write that then blocks: the
// stop is thrown, and nothing more is written, not even by a later write.
TEST_F(OutputFileCalls, AStopEndsAWriteThatWaitsOnThePrinter) {
  std::array<int, 2> emptyPipe{};
  ASSERT_EQ(pipe(emptyPipe.data()), 0);
  const std::function<ssize_t(std::string_view)> stopsDuring = [](std::string_view) {
    raise(SIGTERM);
    return failWith(EINTR);
  };
  bool blockedUntilInterrupted = false;
  const std::function<ssize_t(std::string_view)> blocksAfterTheStop = [&](std::string_view) {
    raise(SIGINT);
    // A printer that never takes a byte; the bound only keeps a failing test from hanging.
    pollfd never{emptyPipe[0], POLLIN, 0};
    blockedUntilInterrupted = poll(&never, 1, 10'000) < 0 && errno == EINTR;
    return failWith(EINTR);
  };
  const struct {
    const std::function<ssize_t(std::string_view)>& write;
    int status;
  } cases[] = {{stopsDuring, 128 + SIGTERM}, {blocksAfterTheStop, 128 + SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    stops_.emplace();
    writeCalls = 0;
    onWrite = [&](std::string_view offered) {
      return writeCalls == 1 ? static_cast<ssize_t>(offered.size() / 2) : c.write(offered);
    };
    OutputFile file(kFakeCalls);
    file.open("/dev/lp0");
    try {
      file.write("abcd");
      ADD_FAILURE() << "the write went on after the stop";
    } catch (const OutsideStop& stop) {
      EXPECT_EQ(stop.exitStatus, c.status);
    }
    EXPECT_THROW(file.write("e"), OutsideStop);
    EXPECT_EQ(writeCalls, 2);
  }
  EXPECT_TRUE(blockedUntilInterrupted);
  close(emptyPipe[0]);
  close(emptyPipe[1]);
}

// Through the system's own calls: a FIFO whose reader has not come blocks the opening.
TEST_F(OutputFileCalls, AStopEndsAnOpeningThatWaitsOnThePrinter) {
  const testing::TempFolder folder;
  const std::string path = (folder.path() / "printer").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const pthread_t program = pthread_self();
  std::mutex lock;
  std::condition_variable endedChanged;
  bool ended = false;
  std::thread user([&] {
    pthread_kill(program, SIGHUP);
    // Only a failing test waits this long: a reader then lets the opening end.
    std::unique_lock<std::mutex> held(lock);
    if (!endedChanged.wait_for(held, std::chrono::seconds(60), [&] { return ended; })) {
      close(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    }
  });
  OutputFile file;
  try {
    file.open(path);
    ADD_FAILURE() << "opened";
  } catch (const OutsideStop& stop) {
    EXPECT_EQ(stop.exitStatus, 128 + SIGHUP);
  }
  {
    const std::lock_guard<std::mutex> held(lock);
    ended = true;
  }
  endedChanged.notify_one();
  user.join();
}

}  // namespace
}  // namespace couteau
