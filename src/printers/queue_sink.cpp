#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard.h"
#include "output_file.h"
#include "pdf_pages.h"
#include "printer_sinks.h"
#include "stop_signals.h"

namespace couteau {

namespace {

// A program run from here starts with the signals as the system gives them, not with the ones
// taken or ignored here.
struct SystemSignals {
  SystemSignals() {
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t ignoredHere;
    sigemptyset(&ignoredHere);
    sigaddset(&ignoredHere, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ignoredHere);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SystemSignals() { posix_spawnattr_destroy(&attributes); }
  SystemSignals(const SystemSignals&) = delete;
  SystemSignals& operator=(const SystemSignals&) = delete;

  posix_spawnattr_t attributes;
};

// Runs lp on the file with an argument vector, never through a shell, its output kept off
// the screen; its refusal is the queue's fault.
void submit(const std::string& queue, const std::string& file) {
  std::vector<std::string> args = {"lp", "-t", "BULLETIN DE CONTROLE"};
  if (!queue.empty()) {
    args.insert(args.end(), {"-d", queue});
  }
  args.push_back(file);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  const SystemSignals signals;
  pid_t child = 0;
  const int error = posix_spawnp(&child, "lp", &actions, &signals.attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw PrinterError{faultFromErrno(error)};
  }
  int status = 0;
  for (;;) {
    try {
      throwIfStopped();
    } catch (const OutsideStop&) {
      // A job cut short is no job: lp is not left waiting on a queue that hangs.
      kill(child, SIGTERM);
      throw;
    }
    if (waitpid(child, &status, 0) == child) {
      break;
    }
    if (errno != EINTR) {
      throw PrinterError{faultFromErrno(errno)};
    }
  }
  if (!WIFEXITED(status)) {
    throw PrinterError{PrinterFault::OtherFault};
  }
  if (WEXITSTATUS(status) != 0) {
    throw PrinterError{PrinterFault::NotAvailable};
  }
}

// The queue named on the line "system default destination: NAME", when it is a name lp can
// be given as one argument.
std::string queueNamed(std::string_view answer) {
  constexpr std::string_view kLead = "system default destination: ";
  const std::size_t lead = answer.find(kLead);
  if (lead == std::string_view::npos || (lead > 0 && answer[lead - 1] != '\n')) {
    return {};
  }
  std::string_view name = answer.substr(lead + kLead.size());
  name = name.substr(0, name.find('\n'));
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > ' ' && c != 0x7F;
  });
  if (name.empty() || name.size() > 127 || name.front() == '-' || !plain) {
    return {};
  }
  return std::string(name);
}

// lpstat's answer, read until it closes its output; false when it takes more than 5 seconds
// or says more than 4 KB. A stop ends the wait at once.
bool readInTime(int fd, std::string& answer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    throwIfStopped();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0 || answer.size() > 4096) {
      return false;
    }
    char buffer[512];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return true;
    }
    answer.append(buffer, static_cast<std::size_t>(count));
  }
}

// A program that is no longer waited for is ended, and not left as a zombie.
void endAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Each completed pass becomes a one-page job; the file lp reads is removed once lp has it.
class QueueSink : public PrinterSink {
 public:
  explicit QueueSink(std::string queue) : queue_(std::move(queue)) {}

  void open() override {}

  void send(std::uint8_t byte) override { pass_.feed(byte); }

  void passEnds() override {
    if (pass_.empty()) {
      return;
    }
    const std::vector<PaperPage> page = {pass_.take()};
    const char* tmpdir = std::getenv("TMPDIR");
    std::string path =
        std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/couteau-XXXXXX.pdf";
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) {
      throw PrinterError{faultFromErrno(errno)};
    }
    ::close(fd);
    try {
      OutputFile file;
      file.open(path);
      file.write(renderPdf(page));
      submit(queue_, path);
    } catch (...) {
      std::remove(path.c_str());
      throw;
    }
    std::remove(path.c_str());
  }

 private:
  std::string queue_;
  PassPaper pass_;
};

}  // namespace

std::unique_ptr<PrinterSink> makeQueueSink(std::string queue) {
  return std::make_unique<QueueSink>(std::move(queue));
}

// lpstat answers in the C locale, so that its words can be read; a print server that does not
// answer in time is taken for none.
std::string defaultQueue() {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    return {};
  }
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (!entry.starts_with("LC_ALL=") && !entry.starts_with("LANG=") &&
        !entry.starts_with("LANGUAGE=")) {
      environment.emplace_back(entry);
    }
  }
  environment.emplace_back("LC_ALL=C");
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  char lpstat[] = "lpstat";
  char dash[] = "-d";
  char* argv[] = {lpstat, dash, nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const SystemSignals signals;
  pid_t child = 0;
  const int error =
      posix_spawnp(&child, "lpstat", &actions, &signals.attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error != 0) {
    ::close(out[0]);
    return {};
  }
  std::string answer;
  bool inTime = false;
  try {
    inTime = readInTime(out[0], answer);
  } catch (const OutsideStop&) {
    ::close(out[0]);
    endAndReap(child);
    throw;
  }
  ::close(out[0]);
  if (!inTime) {
    endAndReap(child);
    return {};
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? queueNamed(answer) : std::string();
}

}  // namespace couteau
