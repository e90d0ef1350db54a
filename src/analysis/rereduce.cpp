#include <cmath>
#include <sstream>

#include "analysis.h"
#include "last_zone.h"
#include "reduction.h"

namespace couteau {

namespace {

// The record as it stood, put back however the scope is left.
class SavedRecord {
 public:
  SavedRecord() : saved_(mirrorTest) {}
  ~SavedRecord() { mirrorTest = saved_; }
  SavedRecord(const SavedRecord&) = delete;
  SavedRecord& operator=(const SavedRecord&) = delete;

 private:
  MirrorTest saved_;
};

MirrorTest withBothSeries(MirrorTest test, const ZoneColumn& readings) {
  test.zoneTable.md1 = readings;
  test.zoneTable.md2 = readings;
  return test;
}

// The first field in which two tests' mirrors or zones differ, or an empty text.
std::string mirrorDifference(const MirrorTest& first, const MirrorTest& other) {
  std::ostringstream text;
  if (other.diameter != first.diameter) {
    text << "diameter " << other.diameter << " mm against " << first.diameter << " mm";
  } else if (other.radius != first.radius) {
    text << "radius " << other.radius << " mm against " << first.radius << " mm";
  } else if (lastZone(other) != lastZone(first)) {
    text << lastZone(other) << " zones against " << lastZone(first);
  } else {
    for (int i = 1; i <= lastZone(first); ++i) {
      if (other.zoneTable.hx[i] != first.zoneTable.hx[i]) {
        text << "zone " << i << " edge " << other.zoneTable.hx[i] << " mm against "
             << first.zoneTable.hx[i] << " mm";
        break;
      }
    }
  }
  return text.str();
}

}  // namespace

MirrorTest reducedCopy(MirrorTest test) {
  const SavedRecord saved;
  mirrorTest = std::move(test);
  reduceZones();
  return mirrorTest;
}

Precision precisionOf(const MirrorTest& reduced) {
  Precision precision;
  // A record read from a file may hold anything where no candidate was tried.
  if (reduced.bestParabola >= 1 && reduced.bestParabola <= 4) {
    precision.bestParabola = indexOf(reduced.bestParabola);
    precision.lambdaRatio = reduced.lambdaRatio[precision.bestParabola];
    precision.largestDeviationNm = reduced.largestDeviation[precision.bestParabola];
  }
  return precision;
}

SeriesAlone seriesAlone(const MirrorTest& test) {
  SeriesAlone alone;
  alone.series[0] = precisionOf(reducedCopy(withBothSeries(test, test.zoneTable.md1)));
  alone.series[1] = precisionOf(reducedCopy(withBothSeries(test, test.zoneTable.md2)));
  for (int i = 1; i <= lastZone(test); ++i) {
    const double difference =
        std::fabs(double{test.zoneTable.md1[i]} - double{test.zoneTable.md2[i]});
    if (difference > alone.largestDifferenceMm || alone.largestDifferenceZone == 0) {
      alone.largestDifferenceMm = difference;
      alone.largestDifferenceZone = i;
    }
  }
  return alone;
}

AveragedTests averageTests(std::span<const MirrorTest> tests) {
  if (tests.empty()) {
    throw AnalysisError("no test to average");
  }
  const MirrorTest& first = tests.front();
  for (std::size_t t = 1; t < tests.size(); ++t) {
    const std::string difference = mirrorDifference(first, tests[t]);
    if (!difference.empty()) {
      throw TestMismatch(t, difference);
    }
  }
  AveragedTests averaged;
  ZoneColumn means{};
  const auto count = static_cast<double>(2 * tests.size());
  for (int i = 1; i <= lastZone(first); ++i) {
    double mean = 0;
    for (const MirrorTest& test : tests) {
      mean += (double{test.zoneTable.md1[i]} + double{test.zoneTable.md2[i]}) / count;
    }
    double squares = 0;
    for (const MirrorTest& test : tests) {
      squares += (test.zoneTable.md1[i] - mean) * (test.zoneTable.md1[i] - mean) +
                 (test.zoneTable.md2[i] - mean) * (test.zoneTable.md2[i] - mean);
    }
    const double deviation = std::sqrt(squares / (count - 1));
    averaged.zones.push_back({mean, deviation, deviation / std::sqrt(count)});
    means[i] = static_cast<float>(mean);
  }
  averaged.reduced = reducedCopy(withBothSeries(first, means));
  return averaged;
}

}  // namespace couteau
