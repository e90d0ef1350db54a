#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "readings_model.h"

namespace couteau {

namespace {

double derivativeStep(double conic) {
  return 1e-6 * std::max(1.0, std::fabs(conic));
}

// The conic reaches every zone out to outerMm, a little beyond K too for its derivative.
bool reaches(double conic, double outerMm, double radiusMm) {
  return (1 + conic + derivativeStep(conic)) * outerMm * outerMm < radiusMm * radiusMm;
}

// The expectation's derivative in K, by central differences.
double expectationDerivative(double hMm, double radiusMm, double conic, Source source) {
  const double dk = derivativeStep(conic);
  return (expectedReadingMm(hMm, radiusMm, conic + dk, source) -
          expectedReadingMm(hMm, radiusMm, conic - dk, source)) /
         (2 * dk);
}

// The weighted normal equations of reading = c + e(h, K) about (c, K), and the squares left.
struct Step {
  double squares = 0;  // of the zones' means about c + e, each times its count
  double deltaOffset = 0;
  double deltaConic = 0;
  double determinant = 0;
  double weight = 0;  // the readings' count, the (c, c) term of the equations
};

class ConicModel {
 public:
  ConicModel(std::span<const ZoneSample> zones, double radiusMm, Source source)
      : zones_(zones), radiusMm_(radiusMm), source_(source) {
    for (const ZoneSample& zone : zones_) {
      outerMm_ = std::max(outerMm_, zone.count > 0 ? zone.radiusMm : 0.0);
    }
  }

  bool holds(double conic) const { return reaches(conic, outerMm_, radiusMm_); }

  Step step(double offsetMm, double conic) const {
    double sw = 0, sd = 0, sdd = 0, sr = 0, sdr = 0;
    Step step;
    for (const ZoneSample& zone : zones_) {
      if (zone.count == 0) {
        continue;
      }
      const auto n = static_cast<double>(zone.count);
      const double e = expectedReadingMm(zone.radiusMm, radiusMm_, conic, source_);
      const double derivative = expectationDerivative(zone.radiusMm, radiusMm_, conic, source_);
      const double residual = zone.meanMm - offsetMm - e;
      sw += n;
      sd += n * derivative;
      sdd += n * derivative * derivative;
      sr += n * residual;
      sdr += n * derivative * residual;
      step.squares += n * residual * residual;
    }
    step.weight = sw;
    step.determinant = sw * sdd - sd * sd;
    step.deltaOffset = (sdd * sr - sd * sdr) / step.determinant;
    step.deltaConic = (sw * sdr - sd * sr) / step.determinant;
    return step;
  }

 private:
  std::span<const ZoneSample> zones_;
  double radiusMm_;
  Source source_;
  double outerMm_ = 0;
};

}  // namespace

ConicFit fitConic(std::span<const ZoneSample> zones, double radiusMm, Source source) {
  ConicFit fit;
  double within = 0;
  int zonesRead = 0;
  for (const ZoneSample& zone : zones) {
    fit.readings += zone.count;
    within += zone.squaresMm2;
    zonesRead += zone.count > 0 ? 1 : 0;
  }
  if (fit.readings < 3 || zonesRead < 2) {
    return fit;
  }
  const ConicModel model(zones, radiusMm, source);
  // Gauss-Newton from a paraboloid, each step halved until the fit does not worsen: the
  // expectation is so nearly linear in K that a few steps reach the optimum, where a step no
  // longer improves the fit beyond rounding.
  double offset = 0;
  double conic = -1;
  if (!model.holds(conic)) {
    return fit;
  }
  Step at = model.step(offset, conic);
  for (int iteration = 0; iteration < 100; ++iteration) {
    if (!(at.determinant > 0) || !std::isfinite(at.deltaConic) || !std::isfinite(at.deltaOffset)) {
      return fit;
    }
    double scale = 1;
    Step next;
    while (scale > 1e-12) {
      if (model.holds(conic + scale * at.deltaConic)) {
        next = model.step(offset + scale * at.deltaOffset, conic + scale * at.deltaConic);
        if (next.squares <= at.squares) {
          break;
        }
      }
      scale /= 2;
    }
    if (!(scale > 1e-12)) {
      break;
    }
    const double change = scale * at.deltaConic;
    offset += scale * at.deltaOffset;
    conic += change;
    at = next;
    if (std::fabs(change) <= 1e-14 * std::max(1.0, std::fabs(conic))) {
      break;
    }
  }
  // A sphere reads the same in every zone, and the steps end a rounding away from its K of 0:
  // when the sphere itself fits no worse, it is the answer, exactly.
  double sumMm = 0;
  for (const ZoneSample& zone : zones) {
    sumMm += static_cast<double>(zone.count) * zone.meanMm;
  }
  const double meanMm = sumMm / static_cast<double>(fit.readings);
  if (const Step sphere = model.step(meanMm, 0); sphere.squares <= at.squares) {
    conic = 0;
    offset = meanMm;
    at = sphere;
  }
  fit.given = true;
  fit.conic = conic;
  fit.offsetMm = offset;
  // The scatter about the fit: within each zone, and of the zones' means about the curve.
  const double variance = (within + at.squares) / static_cast<double>(fit.readings - 2);
  fit.standardError = std::sqrt(variance * at.weight / at.determinant);
  return fit;
}

ConicRefit::ConicRefit(std::span<const ZoneSample> zones,
                       double radiusMm,
                       Source source,
                       const ConicFit& near)
    : radiusMm_(radiusMm), source_(source), near_(near) {
  for (const ZoneSample& zone : zones) {
    outerMm_ = std::max(outerMm_, zone.count > 0 ? zone.radiusMm : 0.0);
    expectedMm_.push_back(expectedReadingMm(zone.radiusMm, radiusMm, near.conic, source));
    derivative_.push_back(expectationDerivative(zone.radiusMm, radiusMm, near.conic, source));
  }
}

ConicFit ConicRefit::fit(std::span<const ZoneSample> zones) const {
  if (!near_.given) {
    return fitConic(zones, radiusMm_, source_);
  }
  // The derivatives are the start's throughout: the steps settle as fast as the derivative
  // changes little between the two optima, and the optimum they settle at is the same.
  double sw = 0, sd = 0, sdd = 0;
  for (std::size_t z = 0; z < zones.size(); ++z) {
    const auto n = static_cast<double>(zones[z].count);
    sw += n;
    sd += n * derivative_[z];
    sdd += n * derivative_[z] * derivative_[z];
  }
  const double determinant = sw * sdd - sd * sd;
  std::vector<double> expected = expectedMm_;
  ConicFit fit = near_;
  fit.standardError = 0;
  for (int iteration = 0; iteration < 20; ++iteration) {
    double sr = 0, sdr = 0;
    for (std::size_t z = 0; z < zones.size(); ++z) {
      const double residual = zones[z].meanMm - fit.offsetMm - expected[z];
      const auto n = static_cast<double>(zones[z].count);
      sr += n * residual;
      sdr += n * derivative_[z] * residual;
    }
    const double change = (sw * sdr - sd * sr) / determinant;
    fit.offsetMm += (sdd * sr - sd * sdr) / determinant;
    fit.conic += change;
    if (!std::isfinite(fit.conic) || !reaches(fit.conic, outerMm_, radiusMm_)) {
      break;
    }
    if (std::fabs(change) <= 1e-14 * std::max(1.0, std::fabs(fit.conic))) {
      // A sphere fits as fitConic finds it: exactly, when it fits no worse.
      double squares = 0;
      double sphere = 0;
      double meanMm = 0;
      for (const ZoneSample& zone : zones) {
        meanMm += static_cast<double>(zone.count) * zone.meanMm / sw;
      }
      for (std::size_t z = 0; z < zones.size(); ++z) {
        const auto n = static_cast<double>(zones[z].count);
        const double residual = zones[z].meanMm - fit.offsetMm - expected[z];
        squares += n * residual * residual;
        sphere += n * (zones[z].meanMm - meanMm) * (zones[z].meanMm - meanMm);
      }
      if (sphere <= squares) {
        fit.conic = 0;
        fit.offsetMm = meanMm;
      }
      return fit;
    }
    for (std::size_t z = 0; z < zones.size(); ++z) {
      expected[z] = expectedReadingMm(zones[z].radiusMm, radiusMm_, fit.conic, source_);
    }
  }
  return fitConic(zones, radiusMm_, source_);
}

}  // namespace couteau
