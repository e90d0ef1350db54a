#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "journal_entry.h"

namespace CLI {
class App;
}

namespace couteau {

// A mirror as `--mirror D/R` names it; none when the text is not of that form.
struct MirrorSize {
  float diameter = 0;
  float radius = 0;
};
std::optional<MirrorSize> parseMirrorSize(const std::string& text);

// The history written a test at a time, as the journal is read, so that none is held: the
// table, one line per test under French headings, UTF-8; or the tests as a JSON array, their
// journal entries with the summary's precision.
class HistoryOutput {
 public:
  HistoryOutput(std::ostream& out, bool json);
  void add(const JournalTest& test);
  // Ends the JSON array.
  void finish();

 private:
  std::ostream& out_;
  bool json_;
  bool first_ = true;
};

// The whole table and the whole JSON of these tests.
std::string historyTable(std::span<const JournalTest> tests);
std::string historyJson(std::span<const JournalTest> tests);

// `couteau history`: its options, and what runs it.
std::function<int()> defineHistory(CLI::App& command);

}  // namespace couteau
