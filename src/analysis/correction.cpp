#include <cmath>

#include "analysis.h"
#include "last_zone.h"

namespace couteau {

std::vector<Reading> readingsOf(const MirrorTest& test) {
  const ZoneTable& zones = test.zoneTable;
  std::vector<Reading> readings;
  for (int i = 1; i <= lastZone(test); ++i) {
    readings.push_back({zones.hm2R[i], zones.md1[i]});
    readings.push_back({zones.hm2R[i], zones.md2[i]});
  }
  return readings;
}

Correction fitCorrection(std::span<const Reading> readings) {
  Correction correction;
  correction.readings = readings.size();
  if (readings.size() < 3) {
    return correction;
  }
  const auto count = static_cast<double>(readings.size());
  // The readings are taken from the first one, so that a sphere's, all the same, are exactly 0
  // and give a slope and a standard error of exactly 0.
  const double first = readings.front().readingMm;
  double meanX = 0;
  double meanY = 0;
  for (const Reading& reading : readings) {
    meanX += reading.xMm / count;
    meanY += (reading.readingMm - first) / count;
  }
  double sxx = 0;
  double sxy = 0;
  for (const Reading& reading : readings) {
    sxx += (reading.xMm - meanX) * (reading.xMm - meanX);
    sxy += (reading.xMm - meanX) * (reading.readingMm - first - meanY);
  }
  if (!(sxx > 0)) {
    return correction;
  }
  correction.given = true;
  // 0 + the quotient: a sphere's slope is 0, never -0.
  correction.slope = 0 + sxy / sxx;
  double squares = 0;
  for (const Reading& reading : readings) {
    const double residual =
        reading.readingMm - first - meanY - correction.slope * (reading.xMm - meanX);
    squares += residual * residual;
  }
  correction.standardError = std::sqrt(squares / (count - 2) / sxx);
  return correction;
}

}  // namespace couteau
