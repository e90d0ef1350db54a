#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// How the history is written: the table, one line per test under its headings in the texts'
// language, UTF-8, its columns as wide as their headings need; the
// tests as a JSON array, their journal entries with the summary's precision; or the table's
// figures as CSV, a header and one row per test.
enum class HistoryFormat { Table, Json, Csv };

// The history written a test at a time, as the journal is read, so that none is held. The
// texts of a test file, which may hold anything, reach the output with their control
// characters escaped.
struct HistoryColumns;

class HistoryOutput {
 public:
  HistoryOutput(std::ostream& out, HistoryFormat format);
  void add(const JournalTest& test);
  // Ends the JSON array.
  void finish();

 private:
  std::ostream& out_;
  HistoryFormat format_;
  std::shared_ptr<const HistoryColumns> layout_;
  bool first_ = true;
};

// The whole history of these tests.
std::string historyText(std::span<const JournalTest> tests, HistoryFormat format);

// `couteau history`: its options, and what runs it.
std::function<int()> defineHistory(CLI::App& command);

}  // namespace couteau
