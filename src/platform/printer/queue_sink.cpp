/*
 * Prints by handing each finished pass to lp as a PDF of its own. Bytes gather in the pass until
 * passEnds, which renders them into a temporary file, runs lp on it and waits for lp to exit. A
 * failure on the way leaves as a PrinterError, after the temporary file is removed.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_file.h"
#include "pdf_pages.h"
#include "printer_sinks.h"

extern char** environ;

namespace couteau {

namespace {

// Runs lp on the file with an argument vector, never through a shell, its output kept off
// the screen; its refusal is the queue's fault.
void submit(const std::string& queue, const std::string& file) {
  std::vector<std::string> args = {"lp", "-t", "BULLETIN DE CONTROLE"};
  if (!queue.empty()) {
    args.insert(args.end(), {"-d", queue});
  }
  args.push_back(file);
  // Built only once args is complete: the pointers aim into its strings, which a later insertion
  // could move.
  std::vector<char*> argv;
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
  pid_t child = 0;
  // The error comes back as the return value, not in errno.
  const int error = posix_spawnp(&child, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw PrinterError{faultFromErrno(error)};
  }
  int status = 0;
  // A signal can break the wait; lp is still running then, so the wait starts again.
  while (waitpid(child, &status, 0) < 0) {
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

// Each completed pass becomes a one-page job; the file lp reads is removed once lp has it.
class QueueSink : public PrinterSink {
 public:
  explicit QueueSink(std::string queue) : queue_(std::move(queue)) {}

  void open() override {}

  void send(std::uint8_t byte) override { pass_.feed(byte); }

  void passEnds() override {
    // A pass with nothing on it makes no job.
    if (pass_.empty()) {
      return;
    }
    const std::vector<PaperPage> page = {pass_.take()};
    const char* tmpdir = std::getenv("TMPDIR");
    std::string path =
        std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/couteau-XXXXXX.pdf";
    // Fills in the six X in place and creates the file; 4 is the length of ".pdf", which must stay
    // at the end.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) {
      throw PrinterError{faultFromErrno(errno)};
    }
    ::close(fd);
    try {
      OutputFile file;
      file.open(path);
      file.write(renderPdf(page));
      // Returns only after lp has exited, so the file can be removed afterwards.
      submit(queue_, path);
    } catch (const PrinterError&) {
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

}  // namespace couteau
