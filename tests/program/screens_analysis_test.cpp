#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "entry.h"
#include "headless_run.h"
#include "journal.h"
#include "journal_entry.h"
#include "journal_file.h"
#include "language.h"
#include "number_text.h"
#include "temp_folder.h"

namespace couteau {
namespace {

std::string fixedNow() {
  return "2026-12-31T10:15:42+01:00";
}

// Tests as a maker types them: whole millimetres, radii to a tenth, the default zones or two to
// six edges of their own to a tenth (a test of one zone has no profile to analyse), the last of
// them at the mirror's edge or a little beyond; readings to a hundredth about the paraboloid
// plus a constant and some noise.
class ScreensTyping {
 public:
  explicit ScreensTyping(std::uint32_t seed) : engine_(seed) {}

  std::string keys() {
    const double diameter = std::round(uniform(80, 600));
    const double radius = std::round(2 * uniform(3, 12) * diameter * 10) / 10;
    std::string keys = shortestFixed(diameter) + "\n" + shortestFixed(radius) + "\n";
    std::vector<double> edges;
    if (engine_() % 2 == 0) {
      // A default set ends at the mirror's edge as scaled in floats, at times a little beyond.
      MirrorTest record;
      record.diameter = static_cast<float>(diameter);
      defaultZoneSet(record);
      const ZoneColumn& hx = record.zoneTable.hx;
      edges.assign(hx.begin() + 1, hx.begin() + 1 + static_cast<int>(record.zoneCount));
      keys += "\n";
    } else {
      const std::size_t count = 2 + engine_() % 5;
      const double outer = diameter / 2 + (engine_() % 3 == 0 ? uniform(0, 5) : 0);
      double edge = 0;
      for (std::size_t i = 0; i < count; ++i) {
        edge += uniform(0.2, 1);
        edges.push_back(edge);
      }
      keys += "o\n" + std::to_string(count) + "\n";
      for (double& e : edges) {
        e = std::round(e / edge * outer * 10) / 10;
        keys += shortestFixed(e) + "\n";
      }
    }
    keys += "o";
    const double constant = uniform(2, 30);
    std::string series[2];
    for (std::string& typed : series) {
      double inner = 0;
      for (const double outer : edges) {
        const double h = (inner + outer) / 2;
        typed += fixed(h * h / radius + constant + uniform(-0.05, 0.05), 2) + "\n";
        inner = outer;
      }
    }
    return keys + series[0] + series[1];
  }

 private:
  double uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0);
  }

  std::mt19937 engine_;
};

class ScreensAnalysis : public ::testing::Test {
 protected:
  // Each test typed at the screens in a run of its own, then as the journal gives it back.
  std::vector<Measurement> journaled(const std::vector<std::string>& typed) {
    for (const std::string& keys : typed) {
      Journal journal(journal_, fixedNow);
      testing::HeadlessRun run;
      run.log = &journal;
      testing::runHeadless(run, keys);
      EXPECT_EQ(journal.failure(), "");
    }
    std::vector<Measurement> tests;
    JournalReader(journal_).forEachTest(
        [&](const JournalTest& test) { tests.push_back(measurementOf(test)); });
    return tests;
  }

  testing::TempFolder folder_;
  std::filesystem::path journal_ = folder_.path() / "journal.jsonl";
};

TEST_F(ScreensAnalysis, EveryRandomTestOfTheScreensIsAnalysed) {
  std::vector<std::string> typed;
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    typed.push_back(ScreensTyping(seed).keys());
  }
  const std::vector<Measurement> tests = journaled(typed);
  ASSERT_EQ(tests.size(), typed.size());
  for (std::size_t t = 0; t < tests.size(); ++t) {
    try {
      analyse(std::span(&tests[t], 1), {});
    } catch (const AnalysisError& error) {
      ADD_FAILURE() << "seed " << t + 1 << ": " << error.what() << "\n" << typed[t];
    }
  }
}

TEST_F(ScreensAnalysis, ALastEdgeTypedBeyondTheMirrorsEdgeIsAnalysedWithAWarning) {
  // The worked example's zones, the last edge typed at 102 mm on a mirror of 200 mm.
  const std::vector<Measurement> tests =
      journaled({"200\n2000\no\n4\n36\n66\n83\n102\no"
                 "10.15\n11.30\n12.75\n14.29\n10.17\n11.32\n12.77\n14.31\n"});
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].zonesMm, (std::vector<double>{0, 36, 66, 83, 102}));
  const Analysis analysis = analyse(std::span(&tests[0], 1), {});
  // The outer zone is read at its middle, 92.5 mm, as typed.
  EXPECT_EQ(analysis.zones.back().radiusMm, 92.5);
  EXPECT_EQ(analysis.disc.outerRadiusMm, 102);
  const TestHeading heading{1, "", fixedNow()};
  const std::vector<std::string> lines =
      analysisSummary(analysis, bootstrapIntervals(analysis, {}, {10, 1}), {&heading, 1}, {});
  const std::string warning =
      "Attention : la dernière zone va jusqu'à 102 mm, au-delà du bord du miroir (100 mm) : "
      "les figures la prennent telle que tapée";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1) << lines.front();
  const nlohmann::json json = analysisJson(analysis, bootstrapIntervals(analysis, {}, {10, 1}),
                                           {&heading, 1}, {&tests[0], 1}, {});
  EXPECT_EQ(json["warnings"],
            nlohmann::json::parse(R"([{"kind": "beyondEdge", "outerMm": 102, "edgeMm": 100}])"));
}

}  // namespace
}  // namespace couteau
