#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_figure.h"

namespace CLI {
class App;
}

namespace couteau {

// A journal's test as the report names it.
struct TestHeading {
  int number;
  std::string dateTime;  // ISO 8601
};

// The report in French, one line per item, as printed and as laid on the figure's page.
std::vector<std::string> analysisReport(const Analysis& analysis,
                                        std::span<const TestHeading> tests,
                                        const AnalysisOptions& options);

// The same figures under stable English keys, with the inputs.
nlohmann::json analysisJson(const Analysis& analysis,
                            std::span<const TestHeading> tests,
                            std::span<const MirrorTest> inputs,
                            const AnalysisOptions& options);

AnalysisFigure analysisFigure(const Analysis& analysis, std::vector<std::string> report);

// `couteau analyse`: its options, and what runs it.
std::function<int()> defineAnalyse(CLI::App& command);

}  // namespace couteau
