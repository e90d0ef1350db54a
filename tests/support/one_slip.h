#pragma once

#include <cmath>
#include <vector>

#include "measurement.h"
#include "traced_mirror.h"

namespace couteau::testing {

// Where the slip of oneSlip is read: zone 7, series 3, counted from 0.
inline constexpr int kSlipZone = 6;
inline constexpr int kSlipSeries = 2;

// A paraboloid of 200 mm at f/5 read in ten contiguous zones, four series, each reading its
// traced one off by a few µm (a scatter of about 4 µm), read by a gauge of 0.001 mm; but one,
// read 0.3 mm too far: a blunder the outliers' rule flags, and the only reading it flags.
inline Measurement oneSlip() {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.date = "2026-12-05T21:00:00";
  test.reference = "dix zones";
  test.zonesMm = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const Surface paraboloid{2000, -1};
  for (int s = 0; s < 4; ++s) {
    std::vector<double>& series = test.readingsMm.emplace_back();
    for (int z = 0; z < test.zoneCount(); ++z) {
      // -6 to +6 µm, spread over the zones and series without a pattern the readings follow.
      const int offsetUm = (z * 7 + s * 5 + z * s * 3) % 13 - 6;
      const double slipMm = z == kSlipZone && s == kSlipSeries ? 0.3 : 0;
      const double readingMm =
          10 + readingOf(paraboloid, test.zoneRadiusMm(z), Source::Fixed) + offsetUm / 1000.0;
      series.push_back(std::round(readingMm * 1000) / 1000 + slipMm);
    }
  }
  return test;
}

}  // namespace couteau::testing
