#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal_entry.h"

namespace couteau {

// No entry comes near this; a longer line is refused, so that reading holds no more at once.
inline constexpr std::size_t kLongestJournalLine = 1 << 20;

// A journal or draft that cannot be read; the message names the file, and the line when one is
// at fault ("journal.jsonl:12: not JSON").
struct JournalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole of a regular file no larger than `largestBytes`, or none when there is no file at
// the path. Anything else (a folder, a device, a pipe, a larger file) is told as a JournalError
// before a byte of it is read, and so is a file that cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                           std::size_t largestBytes);

// A journal read as a stream, line by line, so that what reading takes in memory does not grow
// with the journal: reading never changes it, and a journal not there holds no test. The tests
// are those of the lines whose numbers grow; an entry cut short by a crash, or a test that
// comes after a later one, is skipped with a warning.
class JournalReader {
 public:
  // Opens the journal and reads it through once, telling `visit` of each test as its line holds
  // it, in the order of their numbers and before any client reference typed or amendment made
  // for it later (see amend).
  // Throws JournalError for a file that is not a regular one or cannot be read, or at the
  // first line that is no entry. The journal is read up to where it ended when it was opened,
  // which an append made meanwhile does not change; no lock is held while it is read, so that
  // a run appending its test never waits on a reader. The short wait for an append under way
  // ends at a stop (see StopSignals), with OutsideStop.
  explicit JournalReader(const std::filesystem::path& path,
                         const std::function<void(const JournalTest&)>& visit = {});
  ~JournalReader();
  JournalReader(const JournalReader&) = delete;
  JournalReader& operator=(const JournalReader&) = delete;

  // One line for each line skipped, naming the file and the line.
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The last test, with the last client reference typed for it and its amendments; none in a
  // journal of no test.
  const std::optional<JournalTest>& lastTest() const { return last_; }
  // The refusal of a test number the journal does not hold, with the numbers it holds.
  JournalError noTest(int number) const;

  // Reads the journal through again, telling `visit` of each test in the order of their
  // numbers with the last client reference typed for it and its amendments. Throws
  // JournalError as the first reading would.
  void forEachTest(const std::function<void(const JournalTest&)>& visit) const;

  // Gives a test the readings its last amendment leaves out (none when it has none).
  void amend(JournalTest& test) const;

 private:
  // One pass over the lines: each test whose number grows, each client reference and each
  // amendment.
  void scan(const std::function<void(JournalTest&&)>& test,
            const std::function<void(int number, std::string&& clientRef)>& clientRef,
            const std::function<void(int number, std::vector<ReadingPlace>&& leftOut)>& amendment,
            std::vector<std::string>* warnings) const;

  std::filesystem::path path_;
  int fd_ = -1;           // none for a journal not there
  std::int64_t end_ = 0;  // the bytes read: those the journal held when opened
  std::vector<std::string> warnings_;
  std::optional<JournalTest> last_;
  int firstNumber_ = 0;
  // The client references typed for a test once a later test was appended (a test brought
  // back by --load and printed again): only these are held, the others follow their test.
  std::map<int, std::string> lateClientRefs_;
  // The readings left out of each test amended, by its last amendment: a few tests' at most.
  std::map<int, std::vector<ReadingPlace>> amendments_;
};

// Throws JournalError when a file stands at the path that no test may be appended to: one that
// is not a regular file, or whose first line that is not empty is no journal's (a test file
// named as the journal), told as appendToJournal tells it. A journal not there yet, or one that
// cannot be opened, is left to the append.
void checkJournalToAppend(const std::filesystem::path& path);

// Appends one entry, numbered one past the last test of the journal (found from its end), in
// one write under an advisory lock, then syncs it to the disk; its folder is made when
// missing. An entry cut short before it is left where it stands, the new one on a line of its
// own. Gives the number; throws std::system_error when the entry could not be written whole,
// and then leaves none of it, or JournalError when its folder cannot be made, for a file that
// is no journal (as checkJournalToAppend), once the journal holds test kLargestTestNumber or
// for an entry longer than kLongestJournalLine, which the readers would refuse. A stop (see
// StopSignals) while it waits for another run's lock throws OutsideStop, the journal left as
// it was.
int appendToJournal(const std::filesystem::path& path,
                    const std::function<std::string(int number)>& entryLine);

}  // namespace couteau
