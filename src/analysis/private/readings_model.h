#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis.h"

namespace couteau {

// The least-squares fit of a wavefront against a piston and the focus profile over the annulus
// from innerRadiusMm out: the focus's moments, which no reading changes, worked out once.
class FocusFit {
 public:
  // Throws AnalysisError for pieces that do not follow one another, or an annulus of no area.
  FocusFit(const Profile& focus, double innerRadiusMm);

  // The figures of a wavefront made of pieces over the focus's radii; its residual W - a - d F
  // into `residual`. Without `strehl` its Strehl ratio, the dearest of them, is left NaN.
  WavefrontFigures fit(const Profile& wavefront,
                       double wavelengthNm,
                       Profile& residual,
                       bool strehl = true) const;

 private:
  const Profile& focus_;
  double inner_;
  double outer_;
  double area_ = 0;
  double meanF_ = 0;
  double spreadF_ = 0;
};

// A test's wavefront figures from one reading per zone: what depends only on its mirror and zones
// (where they lie, the target's expectation at each, the focus profile and its fits over the disc
// and the annulus) worked out once, for an analysis and each of its resamples alike.
class ReadingsModel {
 public:
  // Throws AnalysisError for an obstruction as wide as the outer zone.
  ReadingsModel(const Measurement& test, double obstructionMm, double wavelengthNm);
  ReadingsModel(const ReadingsModel&) = delete;
  ReadingsModel& operator=(const ReadingsModel&) = delete;

  struct Figures {
    Profile wavefront;
    Profile residual;  // of the disc's best focus
    Profile annulusResidual;
    WavefrontFigures disc{};
    std::optional<WavefrontFigures> annulus;
    std::vector<double> excessMm;      // each zone's reading, turned outward, less its expectation
    std::vector<double> transverseUm;  // at the disc's best focus
    std::vector<double> heightNm;      // of the residual at each zone's radius
  };

  // From each zone's reading as the gauge reads it (mean or median); reuses the storage of
  // `figures`. Without `strehl` the Strehl ratios are left NaN.
  void figures(std::span<const double> readingsMm, Figures& figures, bool strehl = true) const;

  const Profile& focus() const { return focus_; }
  double expectedMm(std::size_t zone) const { return expectedMm_[zone]; }
  double sense() const { return sense_; }
  double doubling() const { return doubling_; }

 private:
  const Measurement& test_;
  ZoneLayout layout_;
  double wavelengthNm_;
  double sense_;
  double doubling_;
  std::vector<double> expectedMm_;
  std::vector<double> focusSlopes_;
  Profile focus_;
  FocusFit disc_;
  std::optional<FocusFit> annulus_;
};

// fitConic again for readings near those of a fit, zone for zone: the same optimum, reached by
// steps along the expectation's derivatives in K at the fit's conic, which no reading changes
// (the expectation is so nearly linear in K that each step gains digits by the thousand); no
// standard error. Where the steps do not settle, fitConic itself.
class ConicRefit {
 public:
  ConicRefit(std::span<const ZoneSample> zones,
             double radiusMm,
             Source source,
             const ConicFit& near);
  ConicFit fit(std::span<const ZoneSample> zones) const;

 private:
  double radiusMm_;
  Source source_;
  ConicFit near_;
  double outerMm_ = 0;
  std::vector<double> expectedMm_;
  std::vector<double> derivative_;
};

// The fitted conic constant over the target's, in percent; none without a fit or for a sphere
// aimed at.
std::optional<double> correctionOf(const ConicFit& conic, double targetConic);

// residualProfile into `residual`, whose storage it reuses.
void residualProfile(const Profile& wavefront,
                     const Profile& focus,
                     const WavefrontFigures& fit,
                     Profile& residual);

// The refusal of a test whose figures come out beyond the range of numbers.
AnalysisError beyondRange();

// The median of the values, which it sorts.
double medianOf(std::span<double> values);

}  // namespace couteau
