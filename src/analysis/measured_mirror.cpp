/*
 * Turns an analysis into the mirror that the simulations trace, and makes its faultless twin for
 * comparison. The checks come before any tracing, as foucaultShadows does, and throw AnalysisError
 * at the first figure that fails.
 */
#include <cmath>

#include "language.h"
#include "simulation.h"

namespace couteau {

MeasuredMirror measuredMirror(const Analysis& analysis) {
  MeasuredMirror mirror;
  mirror.diameterMm = analysis.test.diameterMm;
  mirror.radiusMm = analysis.test.radiusMm;
  mirror.obstructionMm = analysis.obstructionMm;
  mirror.source = analysis.test.source;
  mirror.targetConic = analysis.test.targetConic;
  for (const ZoneFigures& zone : analysis.zones) {
    mirror.zoneRadiiMm.push_back(zone.radiusMm);
  }
  mirror.wavefront = analysis.residual;
  return mirror;
}

MeasuredMirror perfectMirror(const MeasuredMirror& mirror) {
  MeasuredMirror perfect = mirror;
  // No pieces means no departure from the target conic; the zones and source stay, so both mirrors
  // can be nulled at the same zone.
  perfect.wavefront.clear();
  return perfect;
}

void checkSimulable(const MeasuredMirror& mirror) {
  // Conditions are stated as what must hold, then negated, so a NaN is refused too.
  if (!(mirror.diameterMm > 0 && mirror.radiusMm > 0 && std::isfinite(mirror.diameterMm) &&
        std::isfinite(mirror.radiusMm))) {
    throw AnalysisError(translated("the mirror's diameter and radius must be positive"));
  }
  const double edge = mirror.diameterMm / 2;
  if (!(mirror.radiusMm > edge)) {
    throw AnalysisError(
        translated("the radius of curvature must exceed the mirror's half diameter"));
  }
  if (!(mirror.obstructionMm >= 0 && mirror.obstructionMm < mirror.diameterMm)) {
    throw AnalysisError(translated("the obstruction must be narrower than the mirror"));
  }
  // Keeps the square root in conicSagMm real out to the edge: with edge 100 and radius 150, a
  // conic of 1 passes (20000 < 22500), 1.5 does not (25000).
  if (!(std::isfinite(mirror.targetConic) &&
        (1 + mirror.targetConic) * edge * edge < mirror.radiusMm * mirror.radiusMm)) {
    throw AnalysisError(translated("the target conic does not reach the mirror's edge"));
  }
  for (const double radius : mirror.zoneRadiiMm) {
    if (!(radius > 0 && radius <= edge)) {
      throw AnalysisError(translated("a zone is read off the mirror"));
    }
  }
  // An empty wavefront passes.
  for (const ProfilePiece& piece : mirror.wavefront) {
    if (!(std::isfinite(piece.heightNm) && std::isfinite(piece.slopeNmPerMm) &&
          std::isfinite(piece.curvatureNmPerMm2) && piece.r1Mm > piece.r0Mm)) {
      throw AnalysisError(
          translated("the measured wavefront is not a profile from the centre outwards"));
    }
  }
}

}  // namespace couteau
