#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis.h"
#include "journal_entry.h"
#include "report_text.h"

namespace couteau {

// How the history is written: the table, one line per test under its headings in the texts'
// language, UTF-8, its columns as wide as their headings need; the
// tests as a JSON array, their journal entries with the summary's precision; or the table's
// figures as CSV, a header and one row per test.
enum class HistoryFormat { Table, Json, Csv };

// The history written a test at a time, as the journal is read, so that none is held. The
// texts of a test file, which may hold anything, reach the output with their control
// characters escaped. A test's figures are its record's unless readings are left out of it or
// the options take its readings otherwise (--median, --drop-outliers): then its analysis's.
// Every test, of either kind, has its analysis's RMS and Strehl of the whole disc, as read, and
// its correction: one analysis a test, no bootstrap, so that a long journal lists quickly.
class HistoryOutput {
 public:
  HistoryOutput(std::ostream& out, HistoryFormat format, const AnalysisOptions& options = {});
  void add(const JournalTest& test);
  // Ends the JSON array.
  void finish();

 private:
  std::ostream& out_;
  HistoryFormat format_;
  AnalysisOptions options_;
  std::vector<TableColumn> columns_;
  std::vector<std::size_t> widths_;
  bool first_ = true;
};

// The whole history of these tests.
std::string historyText(std::span<const JournalTest> tests,
                        HistoryFormat format,
                        const AnalysisOptions& options = {});

}  // namespace couteau
