#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "simulation.h"

namespace couteau {

constexpr double kMmPerNm = 1e-6;
constexpr double kUmPerMm = 1e3;

struct WavefrontValue {
  double heightNm;
  double slopeNmPerMm;
};

// The wavefront of the pieces at a radius.
WavefrontValue wavefrontAt(const Profile& pieces, double radiusMm);

// The slope dz/dh at height h of the conic of conicSagMm.
double conicSlope(double hMm, double radiusMm, double conic);

// Throw AnalysisError for a wavelength that is not a positive number, a picture narrower than
// two pixels.
void checkWavelength(double wavelengthNm);
void checkPictureSize(int sizePx);

// The diffraction radius 1.22 lambda f/D.
double diffractionRadiusMm(const MeasuredMirror& mirror, double wavelengthNm);

// The mirror's wavefront at height h against the paraboloid, for a star at infinity: the
// measured wavefront and twice the target's departure from the paraboloid.
WavefrontValue starWavefrontAt(const MeasuredMirror& mirror, double h);

// The mirror's surface, the target conic and half the measured wavefront, traced exactly in a
// plane through the axis: z along the axis from the vertex towards the centre of curvature,
// heights signed, negative past the axis. The sources stand on the axis.
class TracedMirror {
 public:
  explicit TracedMirror(const MeasuredMirror& mirror) : mirror_(mirror) {}

  double sagMm(double h) const;
  double slope(double h) const;
  // The height at which the ray from a source at sourceMm, reflected at height h, crosses the
  // plane across the axis at planeMm.
  double rayHeightMm(double h, double sourceMm, double planeMm) const;
  // Where that ray crosses the axis.
  double axisCrossingMm(double h, double sourceMm) const;
  // Where the normal at height h meets the axis: a ray from there comes back on itself.
  double normalCrossingMm(double h) const;

 private:
  struct Reflected {
    double h;
    double z;
    double dh;  // direction after the reflection
    double dz;
  };
  Reflected reflect(double h, double sourceMm) const;

  const MeasuredMirror& mirror_;
};

// A function of the radius sampled evenly from the centre to outerMm, linear between samples;
// the samples are taken where the function is smooth, the first just off the centre.
class RadialTable {
 public:
  template <typename F>
  RadialTable(double outerMm, int samples, F f) : step_(outerMm / (samples - 1)) {
    values_.reserve(static_cast<std::size_t>(samples));
    values_.push_back(f(step_ * 1e-3));
    for (int i = 1; i < samples; ++i) {
      values_.push_back(f(step_ * i));
    }
  }

  struct Value {
    double value;
    double slope;  // per mm
  };
  Value at(double radiusMm) const {
    // Radii are never negative: the cast is the floor.
    const auto i = std::min(static_cast<std::size_t>(radiusMm / step_), values_.size() - 2);
    const double slope = (values_[i + 1] - values_[i]) / step_;
    return {values_[i] + slope * (radiusMm - static_cast<double>(i) * step_), slope};
  }

 private:
  double step_;
  std::vector<double> values_;
};

// A brightness from 0 to 1 in 256 even steps.
inline std::uint8_t greyLevel(double brightness) {
  return static_cast<std::uint8_t>(std::min(255, static_cast<int>(256 * brightness)));
}

// A square picture that the mirror's disc fills on black: brightness(x, y, r, pixelMm) gives
// each pixel's, 0 to 1, at its centre's place on the mirror in mm (x right, y up, r from the
// centre); a pixel on the rim is weighted by how much of it the disc covers. The pictures of
// a source on the axis are symmetric about the horizontal diameter: the lower half is the
// upper one mirrored.
template <typename Brightness>
GreyPicture discPicture(int sizePx, double diameterMm, Brightness brightness) {
  const auto size = static_cast<std::size_t>(sizePx);
  GreyPicture image{sizePx, sizePx, std::vector<std::uint8_t>(size * size, 0)};
  const double pixelMm = diameterMm / sizePx;
  const double radius = diameterMm / 2;
  const double reach = (radius + pixelMm) * (radius + pixelMm);
  for (std::size_t row = 0; row < (size + 1) / 2; ++row) {
    const double y = (sizePx / 2.0 - static_cast<double>(row) - 0.5) * pixelMm;
    std::uint8_t* level = image.levels.data() + row * size;
    for (std::size_t column = 0; column < size; ++column) {
      const double x = (static_cast<double>(column) + 0.5 - sizePx / 2.0) * pixelMm;
      const double squared = x * x + y * y;
      if (squared >= reach) {
        continue;
      }
      const double r = std::sqrt(squared);
      const double covered = std::clamp((radius - r) / pixelMm + 0.5, 0.0, 1.0);
      const double shade = std::clamp(brightness(x, y, r, pixelMm), 0.0, 1.0);
      level[column] = greyLevel(shade * covered);
    }
    std::copy_n(level, size, image.levels.data() + (size - 1 - row) * size);
  }
  return image;
}

}  // namespace couteau
