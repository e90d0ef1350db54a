/*
 * Compares a finished analysis with plausible dimensions and with the patterns that wrong settings
 * leave in the fitted conic, returning a warning for each match. The checks of size and spread
 * need no fit and come first; those of the conic follow only where a fit was given. Several
 * warnings can come back together.
 */
#include <cmath>
#include <limits>

#include "analysis.h"

namespace couteau {

namespace {

constexpr double kSmallestDiameterMm = 50;
constexpr double kLowestFocalRatio = 2;
constexpr double kHighestFocalRatio = 30;
constexpr double kWidestSpread = 5;
// Around 1 / 25.4, the readings of a gauge in inches taken as mm.
constexpr double kInchSpreadLow = 1 / 50.0;
constexpr double kInchSpreadHigh = 1 / 12.7;
constexpr double kHalfNear = 0.05;
constexpr double kDoubleNear = 0.2;
constexpr double kFallingErrors = 3;
constexpr double kOppositeNear = 0.2;

// The readings' spread from the inner zone to the outer one, turned to grow away from the
// mirror, over the spread the target's readings have there; NaN where the target's is 0.
double spreadRatio(const Analysis& analysis) {
  // Needs at least one zone; with exactly one the expected spread is 0 and the result NaN.
  const std::vector<ZoneFigures>& zones = analysis.zones;
  const double expected = zones.back().expectedMm - zones.front().expectedMm;
  if (expected == 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double sense = analysis.test.gauge == Gauge::Inward ? -1 : 1;
  return sense * (zones.back().meanMm - zones.front().meanMm) / expected;
}

bool near(double value, double target, double within) {
  return std::fabs(value - target) <= within;
}

}  // namespace

std::vector<TestWarning> testWarnings(const Analysis& analysis) {
  const Measurement& test = analysis.test;
  std::vector<TestWarning> warnings;
  const double outerMm = test.zoneOuterMm(test.zoneCount() - 1);
  if (outerMm > test.diameterMm / 2) {
    warnings.push_back({TestWarningKind::BeyondEdge, outerMm, test.diameterMm / 2});
  }
  // The focal length is half the radius of curvature: a radius of 2400 mm and a diameter of 200 mm
  // give 6.
  const double focalRatio = test.radiusMm / (2 * test.diameterMm);
  const double spread = spreadRatio(analysis);
  // A NaN spread fails both comparisons below, so it raises no warning by itself.
  const double size = std::fabs(spread);
  if (test.diameterMm < kSmallestDiameterMm || focalRatio < kLowestFocalRatio ||
      focalRatio > kHighestFocalRatio || size >= kWidestSpread ||
      (size >= kInchSpreadLow && size <= kInchSpreadHigh)) {
    warnings.push_back({TestWarningKind::Units, focalRatio, spread});
  }
  const ConicFit& fit = analysis.conic;
  if (!fit.given) {
    return warnings;
  }
  const double target = test.targetConic;
  // A fixed source doubles a paraboloid's readings, nearly: moving-source readings taken as fixed
  // fit a conic near -0.5, the reverse near -2.
  if (target == -1 && (test.source == Source::Fixed ? near(fit.conic, -0.5, kHalfNear)
                                                    : near(fit.conic, -2, kDoubleNear))) {
    warnings.push_back({TestWarningKind::Source, fit.conic, target});
  }
  if (target < 0 && fit.conic > 0 && fit.conic > kFallingErrors * fit.standardError) {
    // For a target of -1, a fit from 0.8 to 1.2 counts as the mirrored sign.
    const bool opposite = near(fit.conic, -target, kOppositeNear * -target);
    warnings.push_back(
        {opposite ? TestWarningKind::Gauge : TestWarningKind::Oblate, fit.conic, target});
  }
  return warnings;
}

}  // namespace couteau
