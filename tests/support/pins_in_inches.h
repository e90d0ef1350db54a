#pragma once

#include <limits>

#include "measurement.h"

namespace couteau::testing {

// A test file of nothing of the screens' shape: pins in inches, a moving source, a gauge read
// inward, three series with a zone not read in one, aimed at a hyperboloid, dated by a day
// alone, its note holding controls that a terminal would obey.
inline Measurement pinsInInches() {
  Measurement test;
  test.diameterMm = 8 * kMmPerInch;
  test.radiusMm = 64 * kMmPerInch;
  test.unit = LengthUnit::Inch;
  test.source = Source::Moving;
  test.gauge = Gauge::Inward;
  test.targetConic = -1.1;
  test.obstructionMm = 1.5 * kMmPerInch;
  test.date = "2026-12-01";
  test.reference = "séance 2";
  test.note = "poix à 24 °C\n\x1b[2J\xc2\x9b";
  test.zoneForm = ZoneForm::Radii;
  test.zonesMm = {1.2 * kMmPerInch, 2.5 * kMmPerInch, 3.6 * kMmPerInch};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  test.readingsMm = {{-0.3, -0.21, -0.1}, {-0.31, nan, -0.11}, {-0.29, -0.2, -0.09}};
  return test;
}

}  // namespace couteau::testing
