/*
 * Turns the signals that would end the program into an exception thrown at a chosen point. The
 * handler only records the first stop, starts a repeating timer and writes to a pipe;
 * throwIfStopped, called from ordinary code, does the throwing. The handler's state is global, so
 * only one StopSignals can be in use at a time.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "keyboard.h"
#include "language.h"
#include "system_errors.h"

namespace couteau {

namespace {

// With the real-time signals, added at run time, the signals whose default action ends the
// program and dumps no core.
constexpr std::array kFixedStopSignals{SIGHUP,    SIGINT,  SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                       SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

// In nanoseconds, so it must stay below 1'000'000'000, the limit of the field it fills.
constexpr long kNudgeIntervalNs = 100'000'000;

// What the handler reaches.
volatile std::sig_atomic_t stopNumber = 0;
int wakeWriteFd = -1;
int nudgeSignal = 0;
timer_t nudgeTimer{};
std::vector<std::pair<int, struct sigaction>> previousActions;

void onSignal(int number, siginfo_t* info, void*) {
  // The same signal sent by anything but a timer has another si_code and counts as a stop.
  if (number == nudgeSignal && info->si_code == SI_TIMER) {
    return;  // it only breaks the call it arrives in
  }
  const int saved = errno;
  // The first stop decides the exit status; later ones only wake the waiters again.
  if (stopNumber == 0) {
    stopNumber = number;
    const itimerspec every{{0, kNudgeIntervalNs}, {0, kNudgeIntervalNs}};
    timer_settime(nudgeTimer, 0, &every, nullptr);
  }
  wakeStopWaiters();
  // The interrupted code may be about to read its own errno.
  errno = saved;
}

[[noreturn]] void throwSystemError(int error, const std::string& what) {
  throw std::system_error(error, systemErrors(), what);
}

}  // namespace

StopSignals::StopSignals() {
  std::array<int, 2> wake{};
  if (pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    const int error = errno;
    throwSystemError(error, translated("cannot make the stop signals' pipe"));
  }
  nudgeSignal = SIGRTMIN;
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = nudgeSignal;
  // The ticks must reach this thread, since their purpose is to break its blocking calls.
  event._sigev_un._tid = gettid();  // glibc 2.36 names it no other way
  if (timer_create(CLOCK_MONOTONIC, &event, &nudgeTimer) != 0) {
    const int error = errno;
    close(wake[0]);
    close(wake[1]);
    throwSystemError(error, translated("cannot make the stop signals' timer"));
  }
  // The pipe, the timer and the cleared stop are ready before any handler is installed, as a
  // signal may arrive at once.
  wakeReadFd_ = wake[0];
  wakeWriteFd = wake[1];
  stopNumber = 0;

  struct sigaction action {};
  action.sa_sigaction = onSignal;
  // With every signal blocked while the handler runs, a second one cannot cut in between its test
  // of stopNumber and its setting.
  sigfillset(&action.sa_mask);
  // Without SA_RESTART, so that a stop breaks the call it arrives in.
  action.sa_flags = SA_SIGINFO;
  std::vector<int> numbers(kFixedStopSignals.begin(), kFixedStopSignals.end());
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    numbers.push_back(number);
  }
  for (const int number : numbers) {
    struct sigaction previous {};
    sigaction(number, &action, &previous);
    previousActions.emplace_back(number, previous);
  }
}

StopSignals::~StopSignals() {
  // The old actions come back first, so that the handler no longer runs when the timer and the
  // pipe go.
  for (const auto& [number, previous] : previousActions) {
    sigaction(number, &previous, nullptr);
  }
  previousActions.clear();
  timer_delete(nudgeTimer);
  close(wakeWriteFd);
  wakeWriteFd = -1;
  close(wakeReadFd_);
}

void wakeStopWaiters() {
  const char byte = 0;
  // The pipe does not block: if it is full the byte is lost, but the descriptor is readable
  // already.
  [[maybe_unused]] const ssize_t written = write(wakeWriteFd, &byte, 1);
}

void throwIfStopped() {
  const int number = stopNumber;
  if (number != 0) {
    const itimerspec never{};
    // Stops the ticks, so that calls made on the way out are not interrupted; stopNumber stays,
    // and later calls throw again.
    timer_settime(nudgeTimer, 0, &never, nullptr);
    // SIGTERM, number 15, gives 143.
    throw OutsideStop{128 + number};
  }
}

}  // namespace couteau
