#pragma once

#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>
#include <vector>

#include "analysis.h"
#include "comparison.h"
#include "comparison_figure.h"
#include "report_text.h"
#include "verdict.h"

namespace couteau {

// Two tests and what changed from the first to the second.
struct ComparedTests {
  Analysis first;
  Analysis second;
  Comparison comparison;
  std::size_t laterTest = 1;  // 0 or 1: the one whose verdict the report opens with
  Verdict verdict;            // of the later test
};

// Which of the two tests is the later: the second, unless its date is the older.
std::size_t laterOf(std::span<const TestHeading, 2> tests);

// The report in the texts' language, one line per item: the later test's verdict first, the
// zones' table last, left out where
// the page draws them.
std::vector<std::string> comparisonReport(const ComparedTests& compared,
                                          std::span<const TestHeading, 2> tests,
                                          const AnalysisOptions& options,
                                          bool withZones = true);

// The same figures under stable English keys.
nlohmann::json comparisonJson(const ComparedTests& compared,
                              std::span<const TestHeading, 2> tests,
                              const AnalysisOptions& options);

// What the page draws: the report's heading its title, its text the report without the zones'
// table, the verdict first.
ComparisonFigure comparisonFigure(const ComparedTests& compared, std::vector<std::string> report);

}  // namespace couteau
