#pragma once

#include <memory>
#include <optional>

#include "command_line.h"
#include "journal.h"
#include "keyboard.h"
#include "replay.h"

namespace couteau {

// The journal a run keeps and the test it starts from (--resume, --load), as the options choose.
class RunJournal {
 public:
  // Reads what the run starts from; false once what stops the run is told on standard error.
  // The environment's XDG_DATA_HOME and HOME give the journal's place when no file is named.
  bool open(const CommandLine& options, const char* xdgDataHome, const char* home);

  // The front end the session runs on: over `frontEnd`, the replay of the test started from.
  FrontEnd& frontEnd(FrontEnd& frontEnd);
  // The session's test log: none without a journal.
  TestLog* log();

  // Tells on standard error, once the terminal is given back, what could not be written.
  void tellFailure() const;

 private:
  bool resume();
  bool load(int number);

  std::unique_ptr<Journal> journal_;
  std::optional<Draft> replayed_;
  ReplayOf replayOf_ = ReplayOf::Draft;
  std::unique_ptr<Replay> replay_;
  NoTestLog noLog_;
  bool homeless_ = false;  // a journal was wanted, but there is no place for it
};

}  // namespace couteau
