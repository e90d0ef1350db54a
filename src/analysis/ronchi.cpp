#include <algorithm>
#include <cmath>

#include "language.h"
#include "simulation.h"
#include "traced_mirror.h"

namespace couteau {

namespace {

// How much of the grating from phase 0 to phase is clear: half of each whole line pair, and
// the first half of each pair is clear.
double clearUpTo(double phase) {
  const double pairs = std::floor(phase);
  return pairs / 2 + std::min(phase - pairs, 0.5);
}

// The clear part of the grating a pixel sees, the pixel spanning width in phase about phase;
// most pixels see no edge of a line, which comes every half pair.
double clearFraction(double phase, double width) {
  const double low = phase - width / 2;
  const double high = phase + width / 2;
  if (std::floor(2 * low) == std::floor(2 * high)) {
    return phase - std::floor(phase) < 0.5 ? 1 : 0;
  }
  return (clearUpTo(high) - clearUpTo(low)) / width;
}

GreyPicture bandsOf(const MeasuredMirror& mirror, const RonchiSetting& setting) {
  const TracedMirror traced(mirror);
  const double grating = mirror.radiusMm + setting.offsetMm;
  const double source = mirror.source == Source::Moving ? grating : mirror.radiusMm;
  // The ray of a point (x, y) crosses the grating's plane at (x, y) g(r), by symmetry.
  const RadialTable spread(mirror.diameterMm / 2, 2 * setting.sizePx + 1,
                           [&](double h) { return traced.rayHeightMm(h, source, grating) / h; });
  const double nu = setting.linesPerMm;
  return discPicture(setting.sizePx, mirror.diameterMm,
                     [&](double x, double, double r, double pixelMm) {
                       const RadialTable::Value g = spread.at(r);
                       // A clear line of the grating centred on the axis.
                       const double phase = nu * x * g.value + 0.25;
                       const double across = g.value + (r > 0 ? x * x / r * g.slope : 0);
                       return clearFraction(phase, std::fabs(nu * across * pixelMm));
                     });
}

}  // namespace

PicturePair ronchiBands(const MeasuredMirror& mirror, const RonchiSetting& setting) {
  checkSimulable(mirror);
  if (!(setting.linesPerMm > 0 && std::isfinite(setting.linesPerMm))) {
    throw AnalysisError(translated("the grating must have lines"));
  }
  if (!std::isfinite(setting.offsetMm) || std::fabs(setting.offsetMm) >= mirror.radiusMm / 2) {
    throw AnalysisError(translated("the grating must stand near the centre of curvature"));
  }
  checkPictureSize(setting.sizePx);
  return {bandsOf(mirror, setting), bandsOf(perfectMirror(mirror), setting)};
}

}  // namespace couteau
