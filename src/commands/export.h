#pragma once

#include <functional>
#include <string>

#include "analysis.h"
#include "journal_entry.h"

namespace CLI {
class App;
}

namespace couteau {

// A test of the journal as a test file, which `couteau add` reads back to the same figures: a
// test of the screens as edges from the centre, its two series, a fixed source and a
// paraboloid, with its date and reference; under --drop-outliers, the readings flagged as
// outliers written as not read. Throws std::invalid_argument for a test whose record makes no
// test file, and under --median, which only the figures take.
std::string exportedToml(const JournalTest& test, const AnalysisOptions& options = {});
// Its zones for a spreadsheet, as `couteau analyse --csv` gives them with the same options.
// Throws std::invalid_argument for a test that cannot be analysed.
std::string exportedCsv(const JournalTest& test, const AnalysisOptions& options = {});

// `couteau export`: its options, and what runs it.
std::function<int()> defineExport(CLI::App& command);

}  // namespace couteau
