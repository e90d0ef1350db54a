#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_figure.h"
#include "report_text.h"
#include "verdict.h"

namespace couteau {

// The report's first line: the test or tests, and the mirror ("Test 4 du … -- miroir D 200 mm,
// …").
std::string analysisHeading(const Analysis& analysis, std::span<const TestHeading> tests);

// What the maker should do next, in one line: "Verdict : à retoucher, sous-corrigé (…)".
std::string verdictLine(const Verdict& verdict);

// The verdict under stable English keys, with the figures it rests on.
nlohmann::json verdictJson(const Verdict& verdict);

// The report in the texts' language, one line per item, as printed: the verdict, the summary,
// then the zones' tables.
std::vector<std::string> analysisReport(const Analysis& analysis,
                                        const BootstrapIntervals& intervals,
                                        std::span<const TestHeading> tests,
                                        const AnalysisOptions& options);

// The report without the zones' tables, whose figures the page draws: the verdict, then the
// heading and the rest.
std::vector<std::string> analysisSummary(const Analysis& analysis,
                                         const BootstrapIntervals& intervals,
                                         std::span<const TestHeading> tests,
                                         const AnalysisOptions& options);

// The same figures under stable English keys, with the inputs.
nlohmann::json analysisJson(const Analysis& analysis,
                            const BootstrapIntervals& intervals,
                            std::span<const TestHeading> tests,
                            std::span<const Measurement> inputs,
                            const AnalysisOptions& options);

// The zones' figures for a spreadsheet: a header, then one row per zone: its radius, each
// reading of every series (empty where not read), their mean (or median), the transverse
// aberration and the wavefront's height at the best focus.
std::string analysisCsv(const Analysis& analysis, const AnalysisOptions& options);

// How many of the analysis's outliers are left out of its figures.
std::size_t droppedOutliers(const Analysis& analysis);

// The mark of a test whose readings are flagged as outliers, at the end of its line in the
// history and the comparison: "[2 lectures suspectes]", "écartées" of those left out of its
// figures; empty without one.
std::string outliersMark(const Analysis& analysis);

// The profile as points to draw, from the centre outwards.
std::vector<FigurePoint> profilePoints(const Profile& profile);

// What the page draws: the summary's heading its title, the verdict and the rest its text.
AnalysisFigure analysisFigure(const Analysis& analysis,
                              const BootstrapIntervals& intervals,
                              std::vector<std::string> summary);

}  // namespace couteau
