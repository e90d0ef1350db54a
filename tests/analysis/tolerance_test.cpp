#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis.h"
#include "measurement.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

using testing::readingOf;
using testing::Surface;

// The screens' "Lb f/p" criterion in the reading: |LA| h / (2R) <= p for a fixed source's
// longitudinal aberration LA. The worked example's zone 4: R = 2000, p = 3.416 µm, h = 91.5 gives
// ± 0.149 mm, and an excess of 0.013 mm there is Lb f/p = 0.087.
TEST(Tolerance, WorkedExampleZone) {
  const double band = zoneToleranceMm(91.5, 2000, 3.416, Source::Fixed);
  EXPECT_NEAR(band, 0.149, 0.0005);
  EXPECT_NEAR(0.013 / band, 0.087, 0.0005);
  // A moving source's readings are half a fixed one's: so is its band.
  EXPECT_NEAR(zoneToleranceMm(91.5, 2000, 3.416, Source::Moving), band / 2, 1e-15);
}

// Readings traced from a conic a little off the paraboloid, both sources: each zone's reading
// at the best focus less the paraboloid's traced one is its longitudinal aberration, so that its
// transverse aberration is that times h / (2R) (twice for a moving source), and the zone is inside
// its band exactly when that aberration is inside p = 1.22 lambda f/D.
TEST(Tolerance, ZonesAgainstTheirBand) {
  const double radius = 1600;
  const double diameter = 200;
  const std::vector<double> edges{0, 30, 50, 65, 78, 89, 100};
  for (const Source source : {Source::Fixed, Source::Moving}) {
    const Surface mirror{radius, -0.8};
    std::vector<double> readings;
    for (std::size_t i = 1; i < edges.size(); ++i) {
      readings.push_back(3 + readingOf(mirror, (edges[i] + edges[i - 1]) / 2, source));
    }
    Measurement test;
    test.diameterMm = diameter;
    test.radiusMm = radius;
    test.source = source;
    test.zonesMm = edges;
    test.readingsMm = {readings, readings};
    AnalysisOptions options;
    options.wavelengthNm = 632.8;
    const Analysis analysis = analyse(std::span(&test, 1), options);
    const double rho = 1.22 * 0.6328 * (radius / 2) / diameter;
    EXPECT_NEAR(analysis.diffractionRadiusUm, rho, 1e-12);
    const double doubling = source == Source::Moving ? 2 : 1;
    int inside = 0;
    for (const ZoneFigures& zone : analysis.zones) {
      const double h = zone.radiusMm;
      SCOPED_TRACE(h);
      EXPECT_NEAR(zone.expectedMm, readingOf(Surface{radius, -1}, h, source), 1e-11);
      EXPECT_NEAR(zone.toleranceMm, 2 * radius * rho / 1000 / (doubling * h), 1e-15);
      const double aberrationUm =
          1000 * doubling * (zone.readingMm - zone.expectedMm) * h / (2 * radius);
      EXPECT_NEAR(zone.transverseUm, aberrationUm, 1e-9);
      EXPECT_EQ(zone.withinTolerance,
                std::fabs(zone.readingMm - zone.expectedMm) <= zone.toleranceMm);
      EXPECT_EQ(zone.withinTolerance, std::fabs(zone.transverseUm) <= rho);
      inside += zone.withinTolerance ? 1 : 0;
    }
    // 20 % under-corrected at f/4: the outer zones fall outside.
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 6);
  }
}

// The band of the screens' "Lb f/p" column: a zone whose reading is off by the tolerance has a
// transverse aberration of exactly rho (LA h / (2R), twice the reading's LA for a moving
// source). The worked example: R 2000 mm, f/5, rho = 3.416 µm, ±0.149 mm at 91.5 mm, where an
// excess of 0.013 mm is Lb f/p = 0.087.
TEST(ReadingTolerance, TheDiffractionRadiusInReadings) {
  const double rhoMm = 1.22 * 560e-6 * 5;
  EXPECT_NEAR(rhoMm, 3.416e-3, 1e-12);
  const double fixed = readingToleranceMm(91.5, 2000, 200, Source::Fixed, 560);
  EXPECT_NEAR(fixed, 0.149, 0.0005);
  EXPECT_NEAR(0.013 / fixed, 0.087, 0.0005);
  const struct {
    double hMm;
    double radiusMm;
    double diameterMm;
    Source source;
    double wavelengthNm;
  } cases[] = {{91.5, 2000, 200, Source::Fixed, 560},
               {18, 2000, 200, Source::Moving, 560},
               {150, 2400, 400, Source::Fixed, 632.8},
               {150, 2400, 400, Source::Moving, 500},
               {0.5, 1000, 100, Source::Fixed, 560}};
  for (const auto& c : cases) {
    const double rho = 1.22 * c.wavelengthNm * 1e-6 * c.radiusMm / (2 * c.diameterMm);
    const double tolerance =
        readingToleranceMm(c.hMm, c.radiusMm, c.diameterMm, c.source, c.wavelengthNm);
    const double aberration =
        (c.source == Source::Moving ? 2 : 1) * tolerance * c.hMm / (2 * c.radiusMm);
    EXPECT_NEAR(aberration, rho, 1e-12 * rho) << c.hMm;
  }
}

}  // namespace
}  // namespace couteau
