#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal_entry.h"

namespace couteau {

// A journal or draft that cannot be read; the message names the file, and the line when one is
// at fault ("journal.jsonl:12: not JSON").
struct JournalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct JournalContents {
  std::vector<JournalTest> tests;  // in the order of their numbers, each with its client reference
  std::vector<std::string> warnings;  // one line for each entry cut short, which is skipped
};

// The whole journal, which reading never changes; a journal not there holds no test. Throws
// JournalError for a file that cannot be read or a line that is no entry.
JournalContents readJournal(const std::filesystem::path& path);

// Test `number` of the journal; throws JournalError when there is none.
const JournalTest& testNumbered(const JournalContents& journal,
                                int number,
                                const std::filesystem::path& path);

// Appends one entry, numbered one past the last test of the journal, in one write under an
// advisory lock, then syncs it to the disk; its folder is made when missing. An entry cut short
// before it is left where it stands, the new one on a line of its own. Gives the number; throws
// std::system_error when the entry could not be written whole, and then leaves none of it.
int appendToJournal(const std::filesystem::path& path,
                    const std::function<std::string(int number)>& entryLine);

}  // namespace couteau
