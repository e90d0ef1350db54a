#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include "traced_mirror.h"

namespace couteau {

// The pupil is cut into steps over which the phase turns by no more than this, each summed by
// four-point Gauss-Legendre: its error on exp(i phase) r is then of the order of 1e-9. The steps
// of the whole pupil are bounded, so that a wavefront of thousands of waves, which no mirror
// under test has, costs no more than one of 650: past that its stretches share the bound in
// proportion to their turns, and its ratio, far below any that is read, is only approximate.
constexpr double kStrehlTurn = 1;
constexpr double kMostStrehlSteps = 4096;

// The Strehl ratio of the round pupil from innerMm to outerMm whose wavefront w(r) (nm, and nm
// per mm) is smooth between the radii `joinsMm`: |<exp(2 pi i W / lambda)>|², the mean over the
// pupil's area, weighted by r dr.
template <typename Wavefront>
double pupilStrehl(std::span<const double> joinsMm,
                   double innerMm,
                   double outerMm,
                   double wavelengthNm,
                   Wavefront w) {
  constexpr std::array<double, 4> nodes{-0.861136311594052575, -0.339981043584856265,
                                        0.339981043584856265, 0.861136311594052575};
  constexpr std::array<double, 4> weights{0.347854845137453857, 0.652145154862546143,
                                          0.652145154862546143, 0.347854845137453857};
  const double perNm = 2 * std::numbers::pi / wavelengthNm;

  struct Stretch {
    double r0Mm;
    double r1Mm;
    double turns;
  };
  std::vector<Stretch> stretches;
  const auto cut = [&](double r0, double r1) {
    const double length = r1 - r0;
    // The steepest slope of the stretch, from two slopes inside it carried out to its ends:
    // exact where the wavefront is quadratic, as the profile's pieces are.
    const double near = w(r0 + length / 10).slopeNmPerMm;
    const double far = w(r1 - length / 10).slopeNmPerMm;
    const double overhang = (far - near) / 8;
    const double steepest = std::max(std::fabs(near - overhang), std::fabs(far + overhang));
    // A wavefront beyond the range of numbers has no slope to go by: one step, whose sum is as
    // unreadable as the wavefront, and which the resamples' checks then refuse.
    const double turns = perNm * steepest * length / kStrehlTurn;
    stretches.push_back({r0, r1, std::isfinite(turns) ? turns : 0});
  };
  double from = innerMm;
  for (const double join : joinsMm) {
    if (join > from && join < outerMm) {
      cut(from, join);
      from = join;
    }
  }
  if (from < outerMm) {
    cut(from, outerMm);
  }

  double allTurns = 0;
  for (const Stretch& stretch : stretches) {
    allTurns += std::ceil(stretch.turns);
  }
  const double share = allTurns > kMostStrehlSteps ? kMostStrehlSteps / allTurns : 1;
  std::complex<double> sum{};
  for (const Stretch& stretch : stretches) {
    const int steps = static_cast<int>(std::max(1.0, std::ceil(stretch.turns * share)));
    const double step = (stretch.r1Mm - stretch.r0Mm) / steps;
    for (int s = 0; s < steps; ++s) {
      const double middle = stretch.r0Mm + (s + 0.5) * step;
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        const double r = middle + step / 2 * nodes[k];
        sum += std::polar(weights[k] * step / 2 * r, perNm * w(r).heightNm);
      }
    }
  }
  // The weights sum r dr exactly, so |sum| cannot pass the area but by rounding.
  const double area = (outerMm * outerMm - innerMm * innerMm) / 2;
  return std::min(1.0, std::norm(sum) / (area * area));
}

}  // namespace couteau
