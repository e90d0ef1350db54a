#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal_entry.h"
#include "replacement_file.h"
#include "typing_log.h"

namespace couteau {

// Where the journal lives when no file is named: $XDG_DATA_HOME/couteau/journal.jsonl, or
// ~/.local/share/couteau/journal.jsonl when XDG_DATA_HOME is not set (or not absolute); none
// without a home either, a relative HOME being none.
std::optional<std::filesystem::path> defaultJournalPath(const char* xdgDataHome, const char* home);

// The draft of a journal: beside it, journal.draft.json for journal.jsonl.
std::filesystem::path draftPathOf(const std::filesystem::path& journal);

// The files no output of a run may be: the journal named, else the user's, and the user's
// beside one named, each with its draft. Its lock is an advisory lock on the journal itself.
std::vector<KeptFile> journalFilesKept(const std::optional<std::filesystem::path>& named,
                                       const char* xdgDataHome,
                                       const char* home);

// Far above any test in progress: a larger draft is refused without being read.
inline constexpr std::size_t kLargestDraft = 16 << 20;

// The draft of the test in progress and its text, or none; throws JournalError when it cannot
// be read, or is not a regular file of at most kLargestDraft bytes.
struct DraftFile {
  Draft draft;
  std::string text;
};
std::optional<DraftFile> readDraft(const std::filesystem::path& path);

// The journal of a run, told of the test as it is typed: after each accepted field the texts
// so far are kept in the draft, replaced whole and synced to the disk; each reduced test is
// appended to the journal with the draft's identity, and its draft removed; a client reference
// typed later is appended for its test. A journal that cannot be written never stops the test:
// the run goes on without it, and the first failure is kept for the program to tell once the
// run is over, with the tests that could not be appended.
class Journal : public TestLog {
 public:
  // `now` gives the local date and time of each entry, as the run reads them.
  Journal(std::filesystem::path path, std::function<std::string()> now);

  void mirrorStarted() override;
  void readingsStarted() override;
  void fieldAccepted(TypedField field, const std::string& text) override;
  void reduced() override;
  void clientRefTyped() override;

  // The run goes on with the test in progress of a draft, whose file holds `text`.
  void resumed(const Draft& draft, std::string text);
  // The run goes on from test `test` of the journal, just reduced, rather than from one typed:
  // new readings keep its mirror, a client reference is appended for it, dated as the test.
  void loaded(const JournalTest& test);
  // The draft whose file holds `text` is that of `test`, already appended: the draft is
  // removed, and the run goes on from the test as when loaded.
  void draftJournaled(std::string text, const JournalTest& test);

  // The date and time of the test the record holds when it was brought back from the journal
  // rather than reduced in this run; none otherwise.
  const std::optional<std::string>& loadedTestDate() const { return loadedDate_; }

  // What first failed to be written, or empty.
  const std::string& failure() const { return failure_; }
  // The tests reduced in this run that are not in the journal, and why the last was not.
  int testsNotJournaled() const { return testsNotJournaled_; }
  const std::string& appendFailure() const { return appendFailure_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void saveDraft();
  void removeDraft();
  void fail(const std::string& what);
  // The date and time an entry carries.
  std::string entryDate() const { return loadedDate_ ? *loadedDate_ : now_(); }

  std::filesystem::path path_;
  std::filesystem::path draftPath_;
  std::function<std::string()> now_;
  Draft draft_;
  std::optional<std::string> draftWritten_;  // what this run last put in the draft
  std::optional<int> lastTest_;              // the test a client reference is for
  std::optional<std::string> loadedDate_;
  std::string failure_;
  int testsNotJournaled_ = 0;
  std::string appendFailure_;
};

}  // namespace couteau
