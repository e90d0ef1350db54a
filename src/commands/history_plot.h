#pragma once

#include <span>
#include <string>

#include "history_figure.h"
#include "journal_entry.h"

namespace couteau {

// The figures of each test of one mirror against its date: the bulletin's precision, and the
// RMS and correction where the test can be analysed.
HistoryFigure historyFigure(std::span<const JournalTest> tests);

// The document kind a plot's file name asks for: .png, .svg, or else PDF.
DocumentKind documentKindOf(const std::string& path);

}  // namespace couteau
