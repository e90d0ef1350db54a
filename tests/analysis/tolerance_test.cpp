#include <gtest/gtest.h>

#include "analysis.h"

namespace couteau {
namespace {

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
