#include <cmath>

#include "last_zone.h"
#include "simulation.h"

namespace couteau {

MeasuredMirror measuredMirror(const Analysis& analysis, const AnalysisOptions& options) {
  const MirrorTest& test = analysis.reduced;
  MeasuredMirror mirror;
  mirror.diameterMm = test.diameter;
  mirror.radiusMm = test.radius;
  mirror.obstructionMm = options.obstructionMm;
  mirror.source = options.source;
  for (int i = 1; i <= lastZone(test); ++i) {
    mirror.zoneRadiiMm.push_back(test.zoneTable.hm[i]);
  }
  // Each zone's straight piece less a + b r²: a parabola of its own.
  const double a = analysis.disc.focusNm;
  const double b = analysis.disc.focusNmPerMm2;
  const std::vector<ProfilePoint> profile = measuredProfile(test);
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const ProfilePoint& inner = profile[i - 1];
    const ProfilePoint& outer = profile[i];
    const double slope = (outer.heightNm - inner.heightNm) / (outer.radiusMm - inner.radiusMm);
    const double r = inner.radiusMm;
    mirror.wavefront.push_back(
        {r, outer.radiusMm, inner.heightNm - a - b * r * r, slope - 2 * b * r, -2 * b});
  }
  return mirror;
}

MeasuredMirror perfectMirror(const MeasuredMirror& mirror) {
  MeasuredMirror perfect = mirror;
  perfect.wavefront.clear();
  return perfect;
}

void checkSimulable(const MeasuredMirror& mirror) {
  if (!(mirror.diameterMm > 0 && mirror.radiusMm > 0 && std::isfinite(mirror.diameterMm) &&
        std::isfinite(mirror.radiusMm))) {
    throw AnalysisError("the mirror's diameter and radius must be positive");
  }
  const double edge = mirror.diameterMm / 2;
  if (!(mirror.radiusMm > edge)) {
    throw AnalysisError("the radius of curvature must exceed the mirror's half diameter");
  }
  if (!(mirror.obstructionMm >= 0 && mirror.obstructionMm < mirror.diameterMm)) {
    throw AnalysisError("the obstruction must be narrower than the mirror");
  }
  if (!(std::isfinite(mirror.targetConic) &&
        (1 + mirror.targetConic) * edge * edge < mirror.radiusMm * mirror.radiusMm)) {
    throw AnalysisError("the target conic does not reach the mirror's edge");
  }
  for (const double radius : mirror.zoneRadiiMm) {
    if (!(radius > 0 && radius <= edge)) {
      throw AnalysisError("a zone is read off the mirror");
    }
  }
  for (const WavefrontPiece& piece : mirror.wavefront) {
    if (!(std::isfinite(piece.heightNm) && std::isfinite(piece.slopeNmPerMm) &&
          std::isfinite(piece.slopeChangeNmPerMm2) && piece.outerMm > piece.innerMm)) {
      throw AnalysisError("the measured wavefront is not a profile from the centre outwards");
    }
  }
}

}  // namespace couteau
