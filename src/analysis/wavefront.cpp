#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "analysis.h"
#include "last_zone.h"

namespace couteau {

namespace {

// A piece of the profile over which the height is linear: W(r) = h0 + slope (r - r0).
struct Segment {
  double r0;
  double r1;
  double h0;
  double slope;
  double heightAt(double r) const { return h0 + slope * (r - r0); }
};

// Three-point Gauss-Legendre: exact for polynomials up to degree 5, which every integrand here
// is (a quadratic residual squared, times r).
template <typename F>
double integral(const Segment& segment, F f) {
  constexpr std::array<double, 3> nodes{-0.774596669241483377, 0, 0.774596669241483377};
  constexpr std::array<double, 3> weights{5.0 / 9, 8.0 / 9, 5.0 / 9};
  const double middle = (segment.r0 + segment.r1) / 2;
  const double half = (segment.r1 - segment.r0) / 2;
  double sum = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    sum += weights[k] * f(middle + half * nodes[k]);
  }
  return sum * half;
}

template <typename F>
double areaIntegral(const std::vector<Segment>& segments, F f) {
  double sum = 0;
  for (const Segment& segment : segments) {
    sum += integral(segment, [&](double r) { return f(segment, r) * r; });
  }
  return sum;
}

std::vector<Segment> segmentsOver(std::span<const ProfilePoint> profile, double innerRadiusMm) {
  std::vector<Segment> segments;
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const ProfilePoint& a = profile[i - 1];
    const ProfilePoint& b = profile[i];
    if (b.radiusMm <= innerRadiusMm) {
      continue;
    }
    const double slope = (b.heightNm - a.heightNm) / (b.radiusMm - a.radiusMm);
    const double r0 = std::max(a.radiusMm, innerRadiusMm);
    segments.push_back({r0, b.radiusMm, a.heightNm + slope * (r0 - a.radiusMm), slope});
  }
  return segments;
}

}  // namespace

std::vector<ProfilePoint> measuredProfile(const MirrorTest& test) {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= lastZone(test); ++i) {
    profile.push_back({test.zoneTable.hx[i], test.profileHeight[i]});
  }
  return profile;
}

WavefrontFigures wavefrontFigures(std::span<const ProfilePoint> profile,
                                  double innerRadiusMm,
                                  double wavelengthNm) {
  if (profile.size() < 2) {
    throw AnalysisError("the profile needs at least two points");
  }
  for (std::size_t i = 1; i < profile.size(); ++i) {
    if (!(profile[i].radiusMm > profile[i - 1].radiusMm)) {
      throw AnalysisError("the zone radii do not increase from the centre outwards");
    }
  }
  const double outer = profile.back().radiusMm;
  if (!(innerRadiusMm >= 0 && innerRadiusMm < outer)) {
    throw AnalysisError("the obstruction covers the whole mirror");
  }
  const std::vector<Segment> segments = segmentsOver(profile, innerRadiusMm);

  // In u = r², r dr is du / 2: the best focus is the straight line through the profile
  // against u, uniformly weighted, and centring u keeps the sums well conditioned.
  const double area = areaIntegral(segments, [](const Segment&, double) { return 1.0; });
  const double meanHeight =
      areaIntegral(segments, [](const Segment& s, double r) { return s.heightAt(r); }) / area;
  const double meanU =
      areaIntegral(segments, [](const Segment&, double r) { return r * r; }) / area;
  const double spreadU = areaIntegral(
      segments, [&](const Segment&, double r) { return (r * r - meanU) * (r * r - meanU); });
  const double covariance = areaIntegral(segments, [&](const Segment& s, double r) {
    return (s.heightAt(r) - meanHeight) * (r * r - meanU);
  });

  WavefrontFigures figures{};
  figures.innerRadiusMm = innerRadiusMm;
  figures.outerRadiusMm = outer;
  figures.focusNmPerMm2 = covariance / spreadU;
  figures.focusNm = meanHeight - figures.focusNmPerMm2 * meanU;
  const auto residual = [&](const Segment& s, double r) {
    return s.heightAt(r) - figures.focusNm - figures.focusNmPerMm2 * r * r;
  };
  const double squares = areaIntegral(
      segments, [&](const Segment& s, double r) { return residual(s, r) * residual(s, r); });
  figures.rmsNm = std::sqrt(std::max(0.0, squares / area));

  // The residual of a zone is quadratic in r: its extremes are at the ends and where its
  // derivative, slope - 2 b r, vanishes.
  double highest = -INFINITY;
  double lowest = INFINITY;
  const auto take = [&](const Segment& s, double r) {
    highest = std::max(highest, residual(s, r));
    lowest = std::min(lowest, residual(s, r));
  };
  for (const Segment& s : segments) {
    take(s, s.r0);
    take(s, s.r1);
    if (figures.focusNmPerMm2 != 0) {
      const double stationary = s.slope / (2 * figures.focusNmPerMm2);
      if (stationary > s.r0 && stationary < s.r1) {
        take(s, stationary);
      }
    }
  }
  figures.peakToValleyNm = highest - lowest;
  const double phase = 2 * std::numbers::pi * figures.rmsNm / wavelengthNm;
  figures.strehl = std::exp(-phase * phase);
  return figures;
}

}  // namespace couteau
