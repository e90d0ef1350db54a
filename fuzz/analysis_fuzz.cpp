/*
 * Turns the input's bytes into one or two mirror records, converts them to measurements and
 * analyses them. An AnalysisError ends the run early; otherwise the figures are checked for range,
 * then bootstrapped and passed to the text, JSON, CSV and figure writers. The global mirrorTest
 * carries a marker that must survive the analysis either way.
 */
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis.h"
#include "analysis_report.h"
#include "fuzz_keys.h"
#include "measurement.h"
#include "mirror_record.h"

using namespace couteau;
using fuzzing::require;

namespace {

// The bytes as the floats of a journal's record, in the order of `fields`, then the options.
class FloatReader {
 public:
  FloatReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end it gives 0, and the offset still advances, so later reads give 0 too: with 10
  // bytes, the reads at 0 and 4 succeed, but the one at 8 would need 12.
  float next() {
    float value = 0;
    if (offset_ + sizeof value <= size_) {
      std::memcpy(&value, data_ + offset_, sizeof value);
    }
    offset_ += sizeof value;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// One record takes 5 + 6 × 4 = 29 floats, 116 bytes. The order of the reads fixes what a seed
// means.
MirrorTest recordOf(FloatReader& floats) {
  MirrorTest test;
  test.diameter = floats.next();
  test.radius = floats.next();
  test.zoneCount = floats.next();
  test.vOffset = floats.next();
  test.bestParabola = floats.next();
  for (int i = 1; i <= 6; ++i) {
    test.zoneTable.hx[i] = floats.next();
    test.zoneTable.hm[i] = floats.next();
    test.zoneTable.md1[i] = floats.next();
    test.zoneTable.md2[i] = floats.next();
  }
  return test;
}

}  // namespace

// Whatever a journal's records hold, the analysis either refuses them or gives figures that
// can be reported, and the program's record is left as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FloatReader floats(data, size);
  std::vector<MirrorTest> records{recordOf(floats)};
  AnalysisOptions options;
  options.wavelengthNm = floats.next();
  options.obstructionMm = floats.next();
  // One float sets several choices: 2.5 gives two records, the median, no dropping of outliers and
  // a moving source. A NaN fails every comparison, so it gives one fixed-source record with both
  // options off.
  const float choice = floats.next();
  if (choice > 1) {
    records.push_back(recordOf(floats));
  }
  options.median = choice > 2;
  options.dropOutliers = choice > 3;
  std::vector<Measurement> tests;
  for (const MirrorTest& record : records) {
    tests.push_back(measurementOfScreens(record));
    tests.back().source = choice > 0 ? Source::Moving : Source::Fixed;
  }
  // The global outlives a run, so it is reset before the marker is set.
  mirrorTest = MirrorTest{};
  mirrorTest.clientRef = "untouched";
  Analysis analysis;
  try {
    analysis = analyse(tests, options);
  } catch (const AnalysisError&) {
    require(mirrorTest.clientRef == "untouched", "a refused analysis changed the record");
    return 0;
  }
  require(mirrorTest.clientRef == "untouched", "the analysis changed the record");
  for (const WavefrontFigures* figures :
       {&analysis.disc, analysis.annulus ? &*analysis.annulus : &analysis.disc}) {
    // Written as a negation so that a NaN passes: only a figure that really compares below 0 stops
    // the run.
    require(!(figures->rmsNm < 0), "a negative RMS");
    require(!(figures->peakToValleyNm < 0), "a negative peak to valley");
    require(!(figures->strehl < 0 || figures->strehl > 1), "a Strehl ratio outside 0 to 1");
  }
  require(!(analysis.conic.standardError < 0), "a negative standard error");
  std::vector<TestHeading> headings;
  for (std::size_t t = 0; t < tests.size(); ++t) {
    headings.push_back({static_cast<int>(t + 1), "", "2026-12-31T08:14:00+01:00"});
  }
  // Few resamples on one thread keep each input cheap; the size check below must follow this
  // count.
  BootstrapOptions few;
  few.resamples = 50;
  few.threads = 1;
  const BootstrapIntervals intervals = bootstrapIntervals(analysis, options, few);
  require(intervals.samples.size() == 50, "not one figure per resample");
  for (const FigureIntervals& band : intervals.zoneTransverseUm) {
    require(!(band.within95.low > band.within68.low || band.within68.high > band.within95.high),
            "a 68 % interval outside the 95 % one");
  }
  const std::vector<std::string> report = analysisReport(analysis, intervals, headings, options);
  require(!report.empty(), "no report");
  require(!analysisJson(analysis, intervals, headings, tests, options).dump().empty(), "no JSON");
  require(!analysisCsv(analysis, options).empty(), "no CSV");
  require(
      !analysisFigure(analysis, intervals, analysisSummary(analysis, intervals, headings, options))
           .profile.empty(),
      "no profile to draw");
  return 0;
}
