#pragma once

#include <memory>

#include "keyboard.h"
#include "stop_signals.h"

namespace couteau {

// The stops of the terminal's runs for a front end that takes no signal, the headless one:
// SIGTERM, SIGHUP, SIGINT... (see StopSignals) stop the run with 128 plus their number instead
// of ending the program where it stands. A stop that comes while the program works is taken
// where it next waits for a key, so that what it was doing (a test appended to the journal and
// its draft removed, say) is done whole, and the run's outputs are written as at its end.
class SignalStops : public FrontEnd {
 public:
  // Throws std::system_error when the signals cannot be taken.
  explicit SignalStops(std::unique_ptr<FrontEnd> frontEnd) : frontEnd_(std::move(frontEnd)) {}

  void present(WaitKind kind) override { frontEnd_->present(kind); }
  Key nextKey() override {
    throwIfStopped();
    return frontEnd_->nextKey();
  }

 private:
  StopSignals stops_;
  std::unique_ptr<FrontEnd> frontEnd_;
};

}  // namespace couteau
