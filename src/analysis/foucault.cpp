#include "language.h"
#include "simulation.h"
#include "traced_mirror.h"

namespace couteau {

namespace {

constexpr double kMmPerUm = 1e-3;

GreyPicture shadowsOf(const MeasuredMirror& mirror,
                      double knifeMm,
                      const FoucaultSetting& setting) {
  const TracedMirror traced(mirror);
  const double knife = mirror.radiusMm + knifeMm;
  const double source = mirror.source == Source::Moving ? knife : mirror.radiusMm;
  // The ray of a point (x, y) crosses the knife's plane at (x, y) g(r), by symmetry.
  const RadialTable spread(mirror.diameterMm / 2, 2 * setting.sizePx + 1,
                           [&](double h) { return traced.rayHeightMm(h, source, knife) / h; });
  // The slit's image, centred on the ray, is cut by the knife at the axis: from the left, the
  // part right of the axis passes.
  const double perSlit = (setting.side == KnifeSide::Left ? 1 : -1) / (setting.slitUm * kMmPerUm);
  return discPicture(setting.sizePx, mirror.diameterMm, [&](double x, double, double r, double) {
    return 0.5 + x * spread.at(r).value * perSlit;
  });
}

}  // namespace

FoucaultShadows foucaultShadows(const MeasuredMirror& mirror, const FoucaultSetting& setting) {
  checkSimulable(mirror);
  if (!(setting.slitUm > 0)) {
    throw AnalysisError(translated("the slit must be wider than 0 µm"));
  }
  checkPictureSize(setting.sizePx);
  const MeasuredMirror perfect = perfectMirror(mirror);
  FoucaultShadows shadows;
  if (setting.knifeMm) {
    shadows.measuredKnifeMm = *setting.knifeMm;
    shadows.perfectKnifeMm = *setting.knifeMm;
  } else {
    const auto zones = static_cast<int>(mirror.zoneRadiiMm.size());
    shadows.zone = setting.zone == 0 ? (zones + 1) / 2 : setting.zone;
    if (shadows.zone < 1 || shadows.zone > zones) {
      throw AnalysisError(
          translated("the test has no zone {zone}", {{"zone", std::to_string(shadows.zone)}}));
    }
    const double radius = mirror.zoneRadiiMm[static_cast<std::size_t>(shadows.zone - 1)];
    shadows.measuredKnifeMm = zoneNullMm(mirror, radius);
    shadows.perfectKnifeMm = zoneNullMm(perfect, radius);
  }
  shadows.pictures.measured = shadowsOf(mirror, shadows.measuredKnifeMm, setting);
  shadows.pictures.perfect = shadowsOf(perfect, shadows.perfectKnifeMm, setting);
  return shadows;
}

}  // namespace couteau
