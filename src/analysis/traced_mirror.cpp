/*
 * Turns a measured mirror, its target conic plus a piecewise wavefront error, into surface
 * heights, slopes and traced rays. The wavefront is looked up by radius, and half of it is added
 * to the conic, because reflection doubles a surface error. Rays from a source on the axis are
 * reflected from that surface, and where they or the normals cross the axis gives a zone's null.
 */
#include "traced_mirror.h"

#include <algorithm>
#include <cmath>

#include "language.h"

namespace couteau {

WavefrontValue wavefrontAt(const Profile& pieces, double radiusMm) {
  if (pieces.empty()) {
    return {0, 0};
  }
  // The pieces must be sorted by outer radius. A radius on a join takes the outer piece: with
  // pieces ending at 10 and 20, 10 falls in the second. Beyond the last end, the last piece is
  // extrapolated.
  const auto after =
      std::upper_bound(pieces.begin(), pieces.end(), radiusMm,
                       [](double r, const ProfilePiece& piece) { return r < piece.r1Mm; });
  const ProfilePiece& piece = after == pieces.end() ? pieces.back() : *after;
  const double d = radiusMm - piece.r0Mm;
  return {piece.heightNm + piece.slopeNmPerMm * d + piece.curvatureNmPerMm2 * d * d / 2,
          piece.slopeNmPerMm + piece.curvatureNmPerMm2 * d};
}

// The derivative of the conic's sag; the root needs (1 + conic) h² below radius². For a conic of
// -1 it is simply h / radius.
double conicSlope(double hMm, double radiusMm, double conic) {
  return hMm / std::sqrt(radiusMm * radiusMm - (1 + conic) * hMm * hMm);
}

void checkWavelength(double wavelengthNm) {
  // Written as a negation so that NaN is refused too.
  if (!(wavelengthNm > 0 && std::isfinite(wavelengthNm))) {
    throw AnalysisError(translated("the wavelength must be a positive number of nm"));
  }
}

void checkPictureSize(int sizePx) {
  if (sizePx < 2) {
    throw AnalysisError(translated("the picture must be two pixels wide at least"));
  }
}

double diffractionRadiusMm(const MeasuredMirror& mirror, double wavelengthNm) {
  return 1.22 * wavelengthNm * kMmPerNm * mirror.radiusMm / 2 / mirror.diameterMm;
}

WavefrontValue starWavefrontAt(const MeasuredMirror& mirror, double h) {
  const double r = mirror.radiusMm;
  const double k = mirror.targetConic;
  const WavefrontValue measured = wavefrontAt(mirror.wavefront, h);
  // The target's departure from a paraboloid, doubled by reflection and turned into nm; it
  // vanishes for a conic of -1.
  return {measured.heightNm + 2 * (conicSagMm(h, r, k) - conicSagMm(h, r, -1)) / kMmPerNm,
          measured.slopeNmPerMm + 2 * (conicSlope(h, r, k) - conicSlope(h, r, -1)) / kMmPerNm};
}

double TracedMirror::sagMm(double h) const {
  return conicSagMm(h, mirror_.radiusMm, mirror_.targetConic) +
         wavefrontAt(mirror_.wavefront, h).heightNm * kMmPerNm / 2;
}

double TracedMirror::slope(double h) const {
  return conicSlope(h, mirror_.radiusMm, mirror_.targetConic) +
         wavefrontAt(mirror_.wavefront, h).slopeNmPerMm * kMmPerNm / 2;
}

TracedMirror::Reflected TracedMirror::reflect(double h, double sourceMm) const {
  const double z = sagMm(h);
  const double tilt = slope(h);
  // Towards the mirror from the source, reflected about the normal (-tilt, 1).
  const double length = std::hypot(h, z - sourceMm);
  const double dh = h / length;
  const double dz = (z - sourceMm) / length;
  // Twice the ray's component along the normal, divided by the normal's squared length since
  // (-tilt, 1) is not a unit vector.
  const double along = 2 * (-tilt * dh + dz) / (1 + tilt * tilt);
  return {h, z, dh + along * tilt, dz - along};
}

double TracedMirror::rayHeightMm(double h, double sourceMm, double planeMm) const {
  const Reflected ray = reflect(h, sourceMm);
  return ray.h + (planeMm - ray.z) * ray.dh / ray.dz;
}

double TracedMirror::axisCrossingMm(double h, double sourceMm) const {
  const Reflected ray = reflect(h, sourceMm);
  // Follows the ray to height 0; on the axis itself dh is 0 and the division has no meaning.
  return ray.z - ray.h * ray.dz / ray.dh;
}

double TracedMirror::normalCrossingMm(double h) const {
  return sagMm(h) + h / slope(h);
}

double zoneNullMm(const MeasuredMirror& mirror, double radiusMm) {
  const TracedMirror traced(mirror);
  // A moving source sits at the crossing itself, so light returns along the normal; a fixed one
  // stays at the radius of curvature. For an errorless paraboloid of radius 2400 at 100 mm, the
  // nulls are 2.08 mm and about 4.2 mm.
  const double crossing = mirror.source == Source::Moving
                              ? traced.normalCrossingMm(radiusMm)
                              : traced.axisCrossingMm(radiusMm, mirror.radiusMm);
  return crossing - mirror.radiusMm;
}

}  // namespace couteau
