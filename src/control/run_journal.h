#pragma once

#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "date_source.h"
#include "journal.h"
#include "keyboard.h"
#include "replay.h"

namespace couteau {

// The journal a run keeps, the test it starts from (--resume, --load), as the options choose,
// and the date the run reads.
class RunJournal {
 public:
  // Reads what the run starts from; false once what stops the run is told on standard error.
  // The environment's XDG_DATA_HOME and HOME give the journal's place when no file is named.
  bool open(const CommandLine& options, const char* xdgDataHome, const char* home);

  // The front end the session runs on: over `frontEnd`, the replay of the test started from.
  FrontEnd& frontEnd(FrontEnd& frontEnd);
  // The session's test log: none without a journal.
  TestLog* log();
  // The date the run reads, which the journal's entries carry with the time of day: --date's,
  // else the system's; but while the record holds a test brought back from the journal, the
  // date of that test.
  DateSource& date() { return date_; }

  // Tells on standard error, once the terminal is given back, what could not be written.
  void tellFailure() const;

 private:
  class RunDate : public DateSource {
   public:
    explicit RunDate(const RunJournal& run) : run_(run) {}
    std::string today() override;

   private:
    const RunJournal& run_;
  };

  bool resume();
  bool load(int number);
  // Checks that a test of the journal replays and that its date reads, and gives a test added
  // from a test file the texts that type it; throws JournalError.
  Draft loadable(JournalTest& test) const;

  std::optional<std::string> fixedDate_;  // --date
  RunDate date_{*this};
  std::unique_ptr<Journal> journal_;
  std::optional<Draft> replayed_;
  ReplayOf replayOf_ = ReplayOf::Draft;
  std::unique_ptr<Replay> replay_;
  NoTestLog noLog_;
  bool homeless_ = false;  // a journal was wanted, but there is no place for it
};

}  // namespace couteau
