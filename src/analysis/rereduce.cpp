/*
 * Reduces copies of a test, so that the caller's record stays as it was, and sets its two series
 * side by side by reducing each as though it filled both columns.
 */
#include <cmath>

#include "analysis.h"
#include "last_zone.h"
#include "reduction.h"

namespace couteau {

namespace {

// `readings` may lie in the caller's own test, as in seriesAlone: `test` being a copy, writing md1
// cannot change what md2 then receives.
MirrorTest withBothSeries(MirrorTest test, const ZoneColumn& readings) {
  test.zoneTable.md1 = readings;
  test.zoneTable.md2 = readings;
  return test;
}

}  // namespace

MirrorTest reducedCopy(MirrorTest test) {
  reduceZones(test);
  return test;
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
    // Zone 0 stands for none taken yet, so identical series still name zone 1; on a tie the
    // earlier zone stays: differences 0, 0.2, 0.2 give zone 2.
    if (difference > alone.largestDifferenceMm || alone.largestDifferenceZone == 0) {
      alone.largestDifferenceMm = difference;
      alone.largestDifferenceZone = i;
    }
  }
  return alone;
}

}  // namespace couteau
