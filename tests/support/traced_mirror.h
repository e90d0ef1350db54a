#pragma once

#include <cmath>

#include "measurement.h"

// The optics of the tests, traced here with vectors, apart from the program's own forms.
namespace couteau::testing {

// A mirror: a conic of radius of curvature R and conic constant K, plus a zonal error of the
// surface, a bump of height A and width w at radius c (toward the centre of curvature).
struct Surface {
  double radiusMm;
  double conic;
  double bumpMm = 0;
  double bumpAtMm = 0;
  double bumpWidthMm = 1;

  double conicSag(double h) const {
    return h * h / (radiusMm * (1 + std::sqrt(1 - (1 + conic) * h * h / radiusMm / radiusMm)));
  }
  double bump(double h) const {
    const double u = (h - bumpAtMm) / bumpWidthMm;
    return bumpMm * std::exp(-u * u);
  }
  double sag(double h) const { return conicSag(h) + bump(h); }
  // dz/dh: of the conic h² - 2Rz + (1 + K) z² = 0, h / (R - (1 + K) z); of the bump, its own.
  double slope(double h) const {
    const double u = (h - bumpAtMm) / bumpWidthMm;
    return h / (radiusMm - (1 + conic) * conicSag(h)) - 2 * u / bumpWidthMm * bump(h);
  }
};

// Where the reflected ray from a source fixed at the paraxial centre of curvature crosses the
// axis, from there: the incident direction reflected about the unit normal.
inline double fixedSourceReading(const Surface& mirror, double h) {
  const double z = mirror.sag(h);
  const double length = std::hypot(h, z - mirror.radiusMm);
  const double dx = h / length;
  const double dz = (z - mirror.radiusMm) / length;
  const double norm = std::hypot(mirror.slope(h), 1.0);
  const double nx = -mirror.slope(h) / norm;
  const double nz = 1 / norm;
  const double dot = dx * nx + dz * nz;
  const double rx = dx - 2 * dot * nx;
  const double rz = dz - 2 * dot * nz;
  return z - h / rx * rz - mirror.radiusMm;
}

// Where the normal meets the axis, from the paraxial centre of curvature.
inline double movingSourceReading(const Surface& mirror, double h) {
  return mirror.sag(h) + h / mirror.slope(h) - mirror.radiusMm;
}

inline double readingOf(const Surface& mirror, double h, Source source) {
  return source == Source::Fixed ? fixedSourceReading(mirror, h) : movingSourceReading(mirror, h);
}

}  // namespace couteau::testing
