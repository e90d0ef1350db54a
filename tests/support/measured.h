#pragma once

#include <utility>
#include <vector>

#include "measurement.h"

namespace couteau::testing {

// A test of the mirror and zones given, read as given.
inline Measurement measured(double diameter,
                            double radius,
                            ZoneForm form,
                            std::vector<double> zones,
                            std::vector<std::vector<double>> readings) {
  Measurement test;
  test.diameterMm = diameter;
  test.radiusMm = radius;
  test.zoneForm = form;
  test.zonesMm = std::move(zones);
  test.readingsMm = std::move(readings);
  return test;
}

}  // namespace couteau::testing
