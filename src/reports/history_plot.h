#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "history_figure.h"
#include "journal_entry.h"

namespace couteau {

// Whether the screens' record of a test holds its figures as the history shows them: no reading
// is left out of it, and the options take its readings as they were read.
bool recordAsRead(const JournalTest& test, const AnalysisOptions& options);

// The figures of a test against its date: the bulletin's precision, and the RMS and correction
// where the test can be analysed, each with its bar where the test has more than one series;
// none when its date does not read. The options take its readings as `analyse` takes them
// (--median, --drop-outliers).
std::optional<HistoryPoint> historyPoint(const JournalTest& test,
                                         const AnalysisOptions& options = {});
// The figure of the points of one mirror's tests, which it puts in the order of their dates.
HistoryFigure historyFigure(float diameterMm, float radiusMm, std::vector<HistoryPoint> points);

// The document kind a plot's file name asks for: .png, .svg, or else PDF.
DocumentKind documentKindOf(const std::string& path);

}  // namespace couteau
