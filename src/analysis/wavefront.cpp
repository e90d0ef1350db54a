/*
 * Turns slopes measured across a mirror's zones into a radial height profile, then into its RMS,
 * peak-to-valley and Strehl figures. A profile is a run of quadratic pieces; integrateSlopes
 * builds one from a ZoneLayout, carrying the height from piece to piece so that the curve has no
 * step. FocusFit takes the focus profile first and keeps its area, mean and spread, so that fit
 * can be called for many wavefronts against the same focus. fit removes the best piston and focus
 * shift, leaves the residual in the caller's buffer and measures that. wavefrontFigures is the
 * one-call route, and checks that both profiles have the same pieces.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis.h"
#include "language.h"
#include "pupil_strehl.h"
#include "readings_model.h"

namespace couteau {

namespace {

// Three-point Gauss-Legendre over [r0, r1]: exact for polynomials up to degree 5, which every
// integrand here is (a quadratic squared, times r).
template <typename F>
double integral(double r0, double r1, F f) {
  // Nodes and weights are for the interval -1 to 1, where the weights sum to 2; scaling by half
  // the width brings them to r0 to r1. For f = 1 over 0 to 10 the sum is 2, times 5 gives 10.
  constexpr std::array<double, 3> nodes{-0.774596669241483377, 0, 0.774596669241483377};
  constexpr std::array<double, 3> weights{5.0 / 9, 8.0 / 9, 5.0 / 9};
  const double middle = (r0 + r1) / 2;
  const double half = (r1 - r0) / 2;
  double sum = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    sum += weights[k] * f(middle + half * nodes[k]);
  }
  return sum * half;
}

// The area integral of f(i, r) r dr over the pieces from innerMm out, i the piece's index.
template <typename F>
double areaIntegral(const Profile& pieces, double innerMm, F f) {
  // The factor 2 pi of a full ring is left out. It cancels as long as a result is divided by
  // another areaIntegral, as the means and the mean square are by area_.
  double sum = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A piece cut by the inner radius is integrated from there, but keeps its index, and f still
    // measures from the piece's own r0Mm. A piece wholly inside is skipped.
    const double r0 = std::max(pieces[i].r0Mm, innerMm);
    if (r0 < pieces[i].r1Mm) {
      sum += integral(r0, pieces[i].r1Mm, [&](double r) { return f(i, r) * r; });
    }
  }
  return sum;
}

}  // namespace

// Height, slope and curvature are those at r0Mm, so the expansion runs from the piece's inner end
// and not from the centre.
double ProfilePiece::heightAt(double rMm) const {
  const double x = rMm - r0Mm;
  return heightNm + slopeNmPerMm * x + curvatureNmPerMm2 * x * x / 2;
}

// A radius on a join belongs to the inner of its two pieces, and one past the last piece is
// extrapolated from that piece. The profile must hold at least one piece.
double heightAt(const Profile& profile, double rMm) {
  const auto piece = std::find_if(profile.begin(), profile.end(),
                                  [&](const ProfilePiece& p) { return rMm <= p.r1Mm; });
  return (piece == profile.end() ? profile.back() : *piece).heightAt(rMm);
}

ZoneLayout layoutOf(const Measurement& test) {
  ZoneLayout layout;
  layout.form = test.zoneForm;
  for (int i = 0; i < test.zoneCount(); ++i) {
    layout.radiiMm.push_back(test.zoneRadiusMm(i));
  }
  if (test.zoneForm == ZoneForm::Edges) {
    layout.edgesMm = test.zonesMm;
  }
  layout.edgeMm = test.diameterMm / 2;
  return layout;
}

// Microradians times millimetres are nanometres, so no conversion is needed: 2 urad over 10 mm
// raises the height by 20 nm. The height starts at 0 at the innermost radius; the fit takes out
// whatever constant that leaves.
Profile integrateSlopes(const ZoneLayout& layout, std::span<const double> slopesUrad) {
  Profile profile;
  double height = 0;
  const auto add = [&](double r0, double r1, double slope, double curvature) {
    profile.push_back({r0, r1, height, slope, curvature});
    // The next piece starts at the height where this one ends, so pieces have to be added from the
    // inside out.
    height = profile.back().heightAt(r1);
  };
  // Between edges the slope is constant over a zone, hence curvature 0. There must be one more
  // edge than slopes.
  if (layout.form == ZoneForm::Edges) {
    for (std::size_t i = 0; i < slopesUrad.size(); ++i) {
      add(layout.edgesMm[i], layout.edgesMm[i + 1], slopesUrad[i], 0);
    }
    return profile;
  }
  // The slope of a symmetric wavefront is odd in r: 0 at the centre.
  double r0 = 0;
  double slope0 = 0;
  double curvature = 0;
  for (std::size_t i = 0; i < slopesUrad.size(); ++i) {
    const double r1 = layout.radiiMm[i];
    // The slope runs linearly from one zone radius to the next, so the radii must increase
    // strictly from above 0. With radii 30 and 60 mm and slopes 3 and 9 urad, the curvatures are
    // 0.1 and 0.2, and the heights reached are 45 and 225 nm.
    curvature = (slopesUrad[i] - slope0) / (r1 - r0);
    add(r0, r1, slope0, curvature);
    r0 = r1;
    slope0 = slopesUrad[i];
  }
  // A slope linear in r, as a shift of every reading gives, stays so out to the edge.
  if (layout.edgeMm > r0) {
    add(r0, layout.edgeMm, slope0, curvature);
  }
  return profile;
}

// Subtracts piston and the scaled focus piece by piece, so both profiles must share their pieces.
// Piston is a constant and touches the height alone, not the slope or curvature.
void residualProfile(const Profile& wavefront,
                     const Profile& focus,
                     const WavefrontFigures& fit,
                     Profile& residual) {
  // Cleared before the wavefront is read, so the residual must not be the wavefront's or the
  // focus's own object. Clearing keeps the vector's capacity for a caller that fits repeatedly.
  residual.clear();
  for (std::size_t i = 0; i < wavefront.size(); ++i) {
    const ProfilePiece& w = wavefront[i];
    const ProfilePiece& f = focus[i];
    residual.push_back({w.r0Mm, w.r1Mm, w.heightNm - fit.pistonNm - fit.focusShift * f.heightNm,
                        w.slopeNmPerMm - fit.focusShift * f.slopeNmPerMm,
                        w.curvatureNmPerMm2 - fit.focusShift * f.curvatureNmPerMm2});
  }
}

Profile residualProfile(const Profile& wavefront,
                        const Profile& focus,
                        const WavefrontFigures& fit) {
  Profile residual;
  residualProfile(wavefront, focus, fit, residual);
  return residual;
}

FocusFit::FocusFit(const Profile& focus, double innerRadiusMm) : focus_(focus) {
  if (focus.empty()) {
    throw AnalysisError(translated("the profile has no piece"));
  }
  for (std::size_t i = 0; i < focus.size(); ++i) {
    // The comparison is negated so that a NaN radius is refused as well. Joins must match exactly:
    // a gap or an overlap would miscount the area.
    if (!(focus[i].r1Mm > focus[i].r0Mm) || (i > 0 && focus[i].r0Mm != focus[i - 1].r1Mm)) {
      throw AnalysisError(translated("the profile's pieces do not follow one another outwards"));
    }
  }
  outer_ = focus.back().r1Mm;
  // An inner radius smaller than the profile's own start, such as 0, changes nothing.
  inner_ = std::max(innerRadiusMm, focus.front().r0Mm);
  if (!(inner_ < outer_)) {
    throw AnalysisError(translated("the obstruction covers the whole mirror"));
  }
  const auto f = [&](std::size_t i, double r) { return focus[i].heightAt(r); };
  // The order matters: the mean needs the area, and the spread needs the mean.
  area_ = areaIntegral(focus, inner_, [](std::size_t, double) { return 1.0; });
  meanF_ = areaIntegral(focus, inner_, f) / area_;
  spreadF_ = areaIntegral(focus, inner_, [&](std::size_t i, double r) {
    return (f(i, r) - meanF_) * (f(i, r) - meanF_);
  });
}

// The wavefront must have the focus profile's pieces, as both are read with one index and this is
// not checked here; wavefrontFigures does so before calling.
WavefrontFigures FocusFit::fit(const Profile& wavefront,
                               double wavelengthNm,
                               Profile& residual,
                               bool strehl) const {
  const auto w = [&](std::size_t i, double r) { return wavefront[i].heightAt(r); };
  const auto f = [&](std::size_t i, double r) { return focus_[i].heightAt(r); };

  // The least-squares line of W against F, area-weighted; centring keeps the sums well
  // conditioned.
  const double meanW = areaIntegral(wavefront, inner_, w) / area_;
  const double covariance = areaIntegral(wavefront, inner_, [&](std::size_t i, double r) {
    return (w(i, r) - meanW) * (f(i, r) - meanF_);
  });

  WavefrontFigures figures{};
  figures.innerRadiusMm = inner_;
  figures.outerRadiusMm = outer_;
  // A focus profile with no spread, such as a flat one, cannot be told from piston, so its shift
  // is 0 instead of a division by zero.
  figures.focusShift = spreadF_ > 0 ? covariance / spreadF_ : 0;
  figures.pistonNm = meanW - figures.focusShift * meanF_;
  // The shift and piston have to be set in figures by now, since the residual is made from them.
  // Its area-weighted mean is then 0, so the plain mean square below is already the variance.
  residualProfile(wavefront, focus_, figures, residual);
  const double squares = areaIntegral(residual, inner_, [&](std::size_t i, double r) {
    return residual[i].heightAt(r) * residual[i].heightAt(r);
  });
  figures.rmsNm = std::sqrt(std::max(0.0, squares / area_));

  // Each piece of the residual is quadratic: its extremes are at its ends and where its slope
  // vanishes.
  double highest = -INFINITY;
  double lowest = INFINITY;
  for (const ProfilePiece& p : residual) {
    const double r0 = std::max(p.r0Mm, inner_);
    if (!(r0 < p.r1Mm)) {
      continue;
    }
    // The third radius repeats the inner end unless the piece has a stationary point, so a
    // straight piece needs no case of its own.
    std::array<double, 3> radii{r0, p.r1Mm, r0};
    if (p.curvatureNmPerMm2 != 0) {
      // Counted from the piece's own start, not from the clipped r0, since that is where its slope
      // holds. Start 10 mm, slope 2 and curvature -0.1 give 30 mm.
      const double stationary = p.r0Mm - p.slopeNmPerMm / p.curvatureNmPerMm2;
      // A stationary point outside the piece is moved to the nearer end, which is in the list
      // already and so alters nothing.
      radii[2] = std::clamp(stationary, r0, p.r1Mm);
    }
    for (const double r : radii) {
      highest = std::max(highest, p.heightAt(r));
      lowest = std::min(lowest, p.heightAt(r));
    }
  }
  figures.peakToValleyNm = highest - lowest;
  // NAN marks a ratio that was not asked for, which spares its computation; strehlMarechal is
  // filled in either way.
  figures.strehl = strehl ? strehlRatio(residual, inner_, wavelengthNm) : NAN;
  // The RMS as a phase in radians: 40 nm at 560 nm is about 0.449, and exp(-0.449²) gives a ratio
  // of about 0.82.
  const double phase = 2 * std::numbers::pi * figures.rmsNm / wavelengthNm;
  figures.strehlMarechal = std::exp(-phase * phase);
  return figures;
}

double strehlRatio(const Profile& wavefront, double innerRadiusMm, double wavelengthNm) {
  if (wavefront.empty()) {
    throw AnalysisError(translated("the profile has no piece"));
  }
  std::vector<double> joins;
  joins.reserve(wavefront.size());
  for (const ProfilePiece& piece : wavefront) {
    // The curvature, and between edges the slope too, can jump where two pieces meet, so those
    // radii are handed on with the profile.
    joins.push_back(piece.r1Mm);
  }
  return pupilStrehl(joins, std::max(innerRadiusMm, wavefront.front().r0Mm), wavefront.back().r1Mm,
                     wavelengthNm, [&](double r) { return wavefrontAt(wavefront, r); });
}

WavefrontFigures wavefrontFigures(const Profile& wavefront,
                                  const Profile& focus,
                                  double innerRadiusMm,
                                  double wavelengthNm) {
  if (wavefront.empty()) {
    throw AnalysisError(translated("the profile has no piece"));
  }
  if (focus.size() != wavefront.size()) {
    throw AnalysisError(translated("the focus profile is not made of the wavefront's pieces"));
  }
  for (std::size_t i = 0; i < wavefront.size(); ++i) {
    // Exact equality is meant: two profiles that integrateSlopes makes from one layout carry the
    // very same radii.
    if (focus[i].r0Mm != wavefront[i].r0Mm || focus[i].r1Mm != wavefront[i].r1Mm) {
      throw AnalysisError(translated("the profile's pieces do not follow one another outwards"));
    }
  }
  Profile residual;
  return FocusFit(focus, innerRadiusMm).fit(wavefront, wavelengthNm, residual);
}

}  // namespace couteau
