#include "run_journal.h"

#include <iostream>

#include "date_source.h"
#include "journal_file.h"
#include "replay_check.h"

namespace couteau {

bool RunJournal::open(const CommandLine& options, const char* xdgDataHome, const char* home) {
  std::optional<std::filesystem::path> path;
  if (options.journalFile) {
    path = *options.journalFile;
  } else if (!options.noJournal && !options.keysFile) {
    path = defaultJournalPath(xdgDataHome, home);
    if (!path && (options.resume || options.load)) {
      std::cerr << "couteau: no journal to read: neither XDG_DATA_HOME nor HOME is set\n";
      return false;
    }
    homeless_ = !path;
  }
  if (!path) {
    return true;
  }
  journal_ = std::make_unique<Journal>(*path, localDateTime);
  if (options.resume) {
    return resume();
  }
  if (options.load) {
    return load(*options.load);
  }
  return true;
}

bool RunJournal::resume() {
  const std::filesystem::path draftPath = draftPathOf(journal_->path());
  std::optional<DraftFile> file;
  try {
    file = readDraft(draftPath);
  } catch (const JournalError& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  if (!file) {
    std::cerr << "couteau: no test in progress to resume (" << draftPath.string()
              << " is not there)\n";
    return false;
  }
  if (const std::string problem = replayProblem(file->draft, false); !problem.empty()) {
    std::cerr << "couteau: " << draftPath.string() << ":1: " << problem << "\n";
    return false;
  }
  journal_->resumed(file->draft, file->text);
  replayed_ = file->draft;
  replayOf_ = ReplayOf::Draft;
  return true;
}

bool RunJournal::load(int number) {
  const std::filesystem::path& path = journal_->path();
  try {
    const JournalContents journal = readJournal(path);
    for (const std::string& warning : journal.warnings) {
      std::cerr << "couteau: " << warning << "\n";
    }
    if (number == 0 && journal.tests.empty()) {
      throw JournalError(path.string() + ": the journal holds no test yet");
    }
    const JournalTest& test =
        testNumbered(journal, number == 0 ? journal.tests.back().number : number, path);
    const Draft draft{test.typed, true};
    if (const std::string problem = replayProblem(draft, true); !problem.empty()) {
      throw JournalError(path.string() + ":" + std::to_string(test.line) + ": " + problem);
    }
    journal_->loaded(test);
    replayed_ = draft;
  } catch (const JournalError& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  replayOf_ = ReplayOf::JournalTest;
  return true;
}

FrontEnd& RunJournal::frontEnd(FrontEnd& frontEnd) {
  if (!replayed_) {
    return frontEnd;
  }
  replay_ =
      std::make_unique<Replay>(frontEnd, replayKeys(*replayed_),
                               journal_ ? static_cast<TestLog&>(*journal_) : noLog_, replayOf_);
  return *replay_;
}

TestLog* RunJournal::log() {
  if (replay_) {
    return replay_.get();
  }
  return journal_.get();
}

void RunJournal::tellFailure() const {
  if (homeless_) {
    std::cerr << "couteau: no journal was kept: neither XDG_DATA_HOME nor HOME is set\n";
  }
  if (journal_ && !journal_->failure().empty()) {
    std::cerr << "couteau: the journal could not be kept (" << journal_->failure()
              << "); the tests went on without it\n";
  }
}

}  // namespace couteau
