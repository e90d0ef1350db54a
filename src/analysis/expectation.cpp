#include <cmath>

#include "analysis.h"

namespace couteau {

double conicSagMm(double hMm, double radiusMm, double conic) {
  const double h2 = hMm * hMm;
  return h2 / (radiusMm * (1 + std::sqrt(1 - (1 + conic) * h2 / (radiusMm * radiusMm))));
}

double expectedReadingMm(double hMm, double radiusMm, double conic, Source source) {
  const double z = conicSagMm(hMm, radiusMm, conic);
  // The zone's normal meets the axis at R - K z: a moving source nulls there.
  if (source == Source::Moving) {
    return -conic * z;
  }
  // The ray from the source S = (0, R) to P = (h, z) runs along (-h, w) from P, w = R - z; the
  // normal at P along (-h, m), m = R - (1 + K) z. Its reflection 2 (v.n) n / |n|² - v crosses the
  // axis at R + u, u = 2 (m - w) (h² + w m) / (h² + 2 w m - m²), with m - w = -K z: in this form
  // no digit is lost to cancellation, and a sphere reads exactly 0.
  const double h2 = hMm * hMm;
  const double w = radiusMm - z;
  const double m = radiusMm - (1 + conic) * z;
  return -2 * conic * z * (h2 + w * m) / (h2 + 2 * w * m - m * m);
}

double zoneToleranceMm(double hMm, double radiusMm, double diffractionRadiusUm, Source source) {
  // The transverse aberration of a fixed source's longitudinal aberration LA is LA h / (2R).
  const double doubling = source == Source::Moving ? 2 : 1;
  return 2 * radiusMm * diffractionRadiusUm / 1000 / (doubling * hMm);
}

double readingToleranceMm(double hMm,
                          double radiusMm,
                          double diameterMm,
                          Source source,
                          double wavelengthNm) {
  const double rhoUm = 1.22 * wavelengthNm * 1e-3 * (radiusMm / 2) / diameterMm;
  return zoneToleranceMm(hMm, radiusMm, rhoUm, source);
}

}  // namespace couteau
