#include "readings_model.h"

#include <algorithm>
#include <cmath>

#include "language.h"

namespace couteau {

double medianOf(std::span<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<double> correctionOf(const ConicFit& conic, double targetConic) {
  if (!conic.given || targetConic == 0) {
    return std::nullopt;
  }
  // 0 + the quotient: a sphere's correction is 0, never -0.
  return 0 + 100 * conic.conic / targetConic;
}

AnalysisError beyondRange() {
  return AnalysisError(translated("the test's wavefront comes out beyond the range of numbers"));
}

namespace {

// The slopes of a shift of every reading by 1 mm: the wavefront's slope is -LA h / R² for a
// fixed source's longitudinal aberration LA, and a moving source's readings are half of it.
std::vector<double> focusSlopesOf(const Measurement& test, double doubling) {
  std::vector<double> slopes;
  slopes.reserve(static_cast<std::size_t>(test.zoneCount()));
  for (int z = 0; z < test.zoneCount(); ++z) {
    slopes.push_back(-1e6 * doubling * test.zoneRadiusMm(z) / (test.radiusMm * test.radiusMm));
  }
  return slopes;
}

std::vector<double> expectationOf(const Measurement& test) {
  std::vector<double> expected;
  expected.reserve(static_cast<std::size_t>(test.zoneCount()));
  for (int z = 0; z < test.zoneCount(); ++z) {
    expected.push_back(
        expectedReadingMm(test.zoneRadiusMm(z), test.radiusMm, test.targetConic, test.source));
  }
  return expected;
}

}  // namespace

ReadingsModel::ReadingsModel(const Measurement& test, double obstructionMm, double wavelengthNm)
    : test_(test),
      layout_(layoutOf(test)),
      wavelengthNm_(wavelengthNm),
      sense_(test.gauge == Gauge::Inward ? -1 : 1),
      doubling_(test.source == Source::Moving ? 2 : 1),
      expectedMm_(expectationOf(test)),
      focusSlopes_(focusSlopesOf(test, doubling_)),
      focus_(integrateSlopes(layout_, focusSlopes_)),
      disc_(focus_, 0) {
  if (obstructionMm > 0) {
    annulus_.emplace(focus_, obstructionMm / 2);
  }
}

void ReadingsModel::figures(std::span<const double> readingsMm,
                            Figures& figures,
                            bool strehl) const {
  const std::size_t n = expectedMm_.size();
  std::vector<double>& excess = figures.excessMm;
  excess.resize(n);
  // The slopes are the focus's, times each zone's longitudinal aberration.
  std::vector<double>& slopes = figures.transverseUm;
  slopes.resize(n);
  for (std::size_t z = 0; z < n; ++z) {
    excess[z] = sense_ * readingsMm[z] - expectedMm_[z];
    slopes[z] = focusSlopes_[z] * excess[z];
  }
  figures.wavefront = integrateSlopes(layout_, slopes);
  figures.disc = disc_.fit(figures.wavefront, wavelengthNm_, figures.residual, strehl);
  if (annulus_) {
    figures.annulus =
        annulus_->fit(figures.wavefront, wavelengthNm_, figures.annulusResidual, strehl);
  }
  figures.heightNm.resize(n);
  for (std::size_t z = 0; z < n; ++z) {
    const double h = layout_.radiiMm[z];
    // At the best focus every reading is shifted by the focus's multiple.
    const double aberrationMm = doubling_ * (excess[z] - figures.disc.focusShift);
    figures.transverseUm[z] = 1000 * aberrationMm * h / (2 * test_.radiusMm);
    figures.heightNm[z] = heightAt(figures.residual, h);
  }
}

}  // namespace couteau
