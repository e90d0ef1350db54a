#pragma once

namespace couteau {

// While one is alive, every signal whose default action ends the program without a core dump
// (SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGALRM, the real-time signals...) stops the run instead:
// OutsideStop is thrown with 128 + the signal's number where the run next waits, so that the
// front end gives the terminal or the window back on the way out. Taken by the interactive
// front ends on the thread that runs the program, one at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop has arrived or wakeStopWaiters was called.
  int wakeFd() const { return wakeReadFd_; }

 private:
  int wakeReadFd_ = -1;
};

// Makes the wake descriptor readable; safe in a signal handler.
void wakeStopWaiters();

// Throws OutsideStop once a stop has arrived. Called before every system call that may block:
// from the stop's arrival until it is thrown, such a call is interrupted every 100 ms, so that
// a stop that came just before the call is seen as soon as one that came during it. A stop
// stays until the next StopSignals is made: the printer's sinks, destroyed after the front
// end, write nothing more either.
void throwIfStopped();

}  // namespace couteau
