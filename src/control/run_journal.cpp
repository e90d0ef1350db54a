/*
 * Ties a run to its journal: chooses the journal file, fetches the test or draft to start from,
 * and supplies the run's front end, log and date. open() comes first, since it sets the journal
 * and the replayed texts the rest depends on. frontEnd() must precede log(), because it makes the
 * Replay that log() then returns. A test or draft to replay is first tried on a scratch display,
 * so one the screens refuse stops the run before its first key.
 */
#include "run_journal.h"

#include <iostream>

#include "cp437.h"
#include "journal_file.h"
#include "language.h"
#include "replay_check.h"

namespace couteau {

namespace {

void tellWarnings(const JournalReader& reader) {
  for (const std::string& warning : reader.warnings()) {
    std::cerr << "couteau: " << warning << "\n";
  }
}

}  // namespace

// A loaded test's own date wins over the date given in the options, which wins over the system's.
// The journal is asked at each call, so the answer follows what it holds at that moment.
std::string RunJournal::RunDate::today() {
  if (run_.journal_ && run_.journal_->loadedTestDate()) {
    // Checked when the test was loaded.
    return dateOfDateTime(*run_.journal_->loadedTestDate()).value_or("");
  }
  return run_.fixedDate_ ? *run_.fixedDate_ : SystemDate().today();
}

// A journal file named in the options is used even with a key file or with noJournal set; the
// default path is looked for only when none of the three is given. Without a path the run goes on
// with no journal, and log() gives null.
bool RunJournal::open(const CommandLine& options, const char* xdgDataHome, const char* home) {
  fixedDate_ = options.date;
  std::optional<std::filesystem::path> path;
  if (options.journalFile) {
    path = *options.journalFile;
  } else if (!options.noJournal && !options.keysFile) {
    path = defaultJournalPath(xdgDataHome, home);
    if (!path && (options.resume || options.load)) {
      std::cerr
          << "couteau: "
          << translated(
                 "no journal to read: neither XDG_DATA_HOME nor HOME names an absolute folder")
          << "\n";
      return false;
    }
    // Set only when a default journal was wanted and no folder was found for it; tellFailure()
    // tells it after the run.
    homeless_ = !path;
  }
  if (!path) {
    return true;
  }
  // The clock captures this object and reads fixedDate_ when called, so the RunJournal must stay
  // in place as long as its journal is used.
  journal_ = std::make_unique<Journal>(
      *path, [this] { return fixedDate_ ? localDateTimeOn(*fixedDate_) : localDateTime(); });
  if ((options.resume && !resume()) || (options.load && !load(*options.load))) {
    return false;
  }
  try {
    // Refused before the first key, rather than the run's tests lost at its end; after what
    // --resume and --load read, which tell a bad line where it is.
    checkJournalToAppend(*path);
  } catch (const JournalError& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  return true;
}

// Gives the draft to replay, or throws JournalError when the screens cannot take the test. It also
// fills in the typed texts of a measured test, so callers hand the test to the journal only
// afterwards.
Draft RunJournal::loadable(JournalTest& test) const {
  const std::string file = journal_->path().string();
  const std::string line = std::to_string(test.line);
  const auto notShown = [&](const std::string& misfit) {
    // TRANSLATORS: {misfit} says what of the test the screens cannot take.
    return JournalError(
        translated("{file}:{line}: test {number} cannot be shown on the screens: {misfit} (couteau "
                   "analyse {number} gives its figures)",
                   {{"file", file},
                    {"line", line},
                    {"number", std::to_string(test.number)},
                    {"misfit", misfit}}));
  };
  if (test.measured) {
    // Added from a test file: shown as if typed at the screens, when they can take it.
    if (const std::optional<std::string> misfit = screensMisfit(*test.measured)) {
      throw notShown(*misfit);
    }
    test.typed = typedOfMeasurement(*test.measured);
  }
  const Draft draft{test.typed, true};
  // The trial runs the main cycle and resets the shared mirrorTest, so it must stay ahead of the
  // real run.
  if (const std::string problem = replayProblem(draft, true, test.measured.has_value());
      !problem.empty()) {
    if (test.measured) {
      throw notShown(problem);
    }
    throw JournalError(file + ":" + line + ": " + problem);
  }
  // RunDate::today() relies on this check: past it, a date that does not parse would become an
  // empty text.
  if (!dateOfDateTime(test.date)) {
    throw JournalError(
        translated("{file}:{line}: the date {date} is not a date and time of the form "
                   "YYYY-MM-DDThh:mm:ss",
                   {{"file", file}, {"line", line}, {"date", shownText(test.date)}}));
  }
  return draft;
}

// Ends in one of two states: a draft whose test is already journaled is replayed as that journal
// test, any other as a draft still in progress.
bool RunJournal::resume() {
  const std::filesystem::path draftPath = draftPathOf(journal_->path());
  std::optional<DraftFile> file;
  try {
    file = readDraft(draftPath);
    if (!file) {
      std::cerr << "couteau: "
                << translated("no test in progress to resume ({file} is not there)",
                              {{"file", draftPath.string()}})
                << "\n";
      return false;
    }
    // A run stopped between appending its test and removing the draft leaves the draft of a
    // test already in the journal: the run goes on from that test, never appended again.
    std::optional<JournalTest> journaled;
    // A draft without an id cannot be matched to a test, so the journal is not read for it.
    if (!file->draft.id.empty()) {
      const JournalReader reader(journal_->path(), [&](const JournalTest& test) {
        if (test.draftId == file->draft.id) {
          journaled = test;
        }
      });
      tellWarnings(reader);
    }
    if (journaled) {
      replayed_ = loadable(*journaled);
      // Told only after loadable() has accepted the test, since a refusal throws and leaves the
      // journal object as it was.
      journal_->draftJournaled(file->text, *journaled);
      replayOf_ = ReplayOf::JournalTest;
      return true;
    }
  } catch (const JournalError& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  // A draft may stop anywhere, so the check does not ask for a reduction: readings that break off
  // halfway pass, a text the screens refuse does not.
  if (const std::string problem = replayProblem(file->draft, false); !problem.empty()) {
    std::cerr << "couteau: " << draftPath.string() << ":1: " << problem << "\n";
    return false;
  }
  journal_->resumed(file->draft, file->text);
  replayed_ = file->draft;
  replayOf_ = ReplayOf::Draft;
  return true;
}

// Number 0 asks for the last test. For any other, the reader's callback keeps a copy of the test
// with that number, the later one if it occurs twice.
bool RunJournal::load(int number) {
  const std::filesystem::path& path = journal_->path();
  try {
    std::optional<JournalTest> test;
    {
      // Closed before the run, whose appends take the journal's lock.
      const JournalReader reader(path, [&](const JournalTest& read) {
        if (read.number == number) {
          test = read;
        }
      });
      tellWarnings(reader);
      if (number == 0) {
        if (!reader.lastTest()) {
          throw JournalError(
              translated("{file}: the journal holds no test yet", {{"file", path.string()}}));
        }
        test = reader.lastTest();
      } else if (!test) {
        throw reader.noTest(number);
      }
    }
    replayed_ = loadable(*test);
    journal_->loaded(*test);
  } catch (const JournalError& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return false;
  }
  replayOf_ = ReplayOf::JournalTest;
  return true;
}

// With nothing to replay, the front end comes back as given. Otherwise this object owns the Replay
// returned, which must not be used after it is gone.
FrontEnd& RunJournal::frontEnd(FrontEnd& frontEnd) {
  if (!replayed_) {
    return frontEnd;
  }
  replay_ =
      std::make_unique<Replay>(frontEnd, replayKeys(*replayed_),
                               journal_ ? static_cast<TestLog&>(*journal_) : noLog_, replayOf_);
  return *replay_;
}

// The Replay, when there is one, has to receive the log calls in place of the journal, which it
// was given to log to.
TestLog* RunJournal::log() {
  if (replay_) {
    return replay_.get();
  }
  return journal_.get();
}

void RunJournal::tellFailure() const {
  if (homeless_) {
    std::cerr << "couteau: "
              << translated(
                     "no journal was kept: neither XDG_DATA_HOME nor HOME names an absolute folder")
              << "\n";
  }
  if (!journal_ || journal_->failure().empty()) {
    return;
  }
  // Lost tests are counted and told with the append failure; with none lost, the general failure
  // is told instead. A count of 3 gives the second wording, with {count} replaced by 3.
  if (const int lost = journal_->testsNotJournaled(); lost > 0) {
    // TRANSLATORS: {reason} is why the journal could not be written.
    std::cerr << "couteau: "
              << translatedCount(
                     "the journal could not be kept ({reason}): a test of this run was not "
                     "journaled",
                     "the journal could not be kept ({reason}): {count} tests of this run were "
                     "not journaled",
                     static_cast<std::uint64_t>(lost), {{"reason", journal_->appendFailure()}})
              << "\n";
    return;
  }
  std::cerr << "couteau: "
            << translated("the journal could not be kept ({reason}); the tests went on without it",
                          {{"reason", journal_->failure()}})
            << "\n";
}

}  // namespace couteau
