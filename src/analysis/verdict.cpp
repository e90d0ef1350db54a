#include "verdict.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "readings_model.h"

namespace couteau {

namespace {

constexpr double kDecided = 0.95;
// How many standard deviations a normal figure stands from a bound it is 95 % sure to pass.
constexpr double kOneSided95 = 1.645;

// Each zone's reading as the analysis takes it, as the gauge reads.
std::vector<double> readingsOf(const Analysis& analysis, const AnalysisOptions& options) {
  std::vector<double> readings;
  for (const ZoneFigures& zone : analysis.zones) {
    readings.push_back(options.median ? zone.medianMm : zone.meanMm);
  }
  return readings;
}

// The zones that the clear aperture holds: all of them where the obstruction hides every one.
std::vector<std::size_t> clearZones(const Analysis& analysis, double innerRadiusMm) {
  std::vector<std::size_t> zones;
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    if (analysis.zones[z].radiusMm >= innerRadiusMm) {
      zones.push_back(z);
    }
  }
  if (zones.empty()) {
    for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
      zones.push_back(z);
    }
  }
  return zones;
}

// The zone of `zones` whose measure is the largest, the first of equals.
template <typename Measure>
std::size_t largest(const std::vector<std::size_t>& zones, Measure measure) {
  return *std::max_element(zones.begin(), zones.end(),
                           [&](std::size_t a, std::size_t b) { return measure(a) < measure(b); });
}

void nameZone(Verdict& verdict,
              const Analysis& analysis,
              std::size_t zone,
              const std::vector<double>& heightsNm) {
  verdict.zone = static_cast<int>(zone);
  verdict.radiusMm = analysis.zones[zone].radiusMm;
  verdict.heightNm = heightsNm[zone];
  verdict.transverseRatio = analysis.zones[zone].transverseUm / analysis.diffractionRadiusUm;
}

// Of the parabolising left: where the fitted conic's 95 % interval leaves out the target's, the
// RMS of the residual against the fitted conic, had the mirror been aimed at it.
std::optional<double> rmsAgainstFittedConic(const Analysis& analysis,
                                            const AnalysisOptions& options,
                                            const BootstrapIntervals& intervals,
                                            const std::vector<double>& readings) {
  const double target = analysis.test.targetConic;
  if (!analysis.correctionPercent || !intervals.conic || !intervals.correctionPercent ||
      (intervals.conic->within95.low <= target && target <= intervals.conic->within95.high)) {
    return std::nullopt;
  }
  Measurement aimed = analysis.test;
  aimed.targetConic = analysis.conic.conic;
  const ReadingsModel model(aimed, analysis.obstructionMm, options.wavelengthNm);
  ReadingsModel::Figures figures;
  model.figures(readings, figures);
  return figures.annulus ? figures.annulus->rmsNm : figures.disc.rmsNm;
}

// The readings more that bring the Strehl's spread, shrinking as one over the square root of
// the readings, to kOneSided95 of its distance to the target: of the zone named, where its
// share of the spread can, or of every zone.
void readingsToDecide(Verdict& verdict,
                      const Analysis& analysis,
                      const FigureIntervals& strehl,
                      const std::vector<double>& shares) {
  const double spread = (strehl.within68.high - strehl.within68.low) / 2;
  const double distance =
      std::fabs((strehl.within68.high + strehl.within68.low) / 2 - verdict.strehlTarget);
  // The share of the Strehl's variance that may stay; a target on the Strehl itself needs
  // readings beyond counting, held to a number that can be told.
  const double kept =
      spread > 0 ? std::clamp(std::pow(distance / (kOneSided95 * spread), 2), 1e-9, 1.0) : 1.0;
  const auto z = static_cast<std::size_t>(*verdict.zone);
  const auto readings = static_cast<double>(analysis.zones[z].readings);
  const double shed = 1 - kept;
  if (shares[z] > shed) {
    verdict.readingsMore = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::ceil(readings * shed / (shares[z] - shed))));
    return;
  }
  std::size_t most = 0;
  for (const ZoneFigures& zone : analysis.zones) {
    most = std::max(most, zone.readings);
  }
  verdict.seriesMore = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::ceil(static_cast<double>(most) * (1 / kept - 1))));
}

}  // namespace

double strehlProbability(const WavefrontIntervals& intervals, double target) {
  if (intervals.strehls.empty()) {
    return 0;
  }
  const auto reached = std::count_if(intervals.strehls.begin(), intervals.strehls.end(),
                                     [&](double s) { return s >= target; });
  return static_cast<double>(reached) / static_cast<double>(intervals.strehls.size());
}

Verdict verdictOf(const Analysis& analysis,
                  const AnalysisOptions& options,
                  const BootstrapIntervals& intervals) {
  const bool annulus = analysis.annulus && intervals.annulus;
  const WavefrontFigures& figures = annulus ? *analysis.annulus : analysis.disc;
  const WavefrontIntervals& region = annulus ? *intervals.annulus : intervals.disc;
  Verdict verdict;
  verdict.strehlTarget = options.strehlTarget;
  verdict.probability = strehlProbability(region, options.strehlTarget);
  verdict.strehl = figures.strehl;
  const std::vector<double> readings = readingsOf(analysis, options);
  const std::vector<std::size_t> zones = clearZones(analysis, figures.innerRadiusMm);
  // The heights against the clear aperture's own best focus.
  std::vector<double> heightsNm;
  if (annulus) {
    const ReadingsModel model(analysis.test, analysis.obstructionMm, options.wavelengthNm);
    ReadingsModel::Figures aperture;
    model.figures(readings, aperture);
    for (const ZoneFigures& zone : analysis.zones) {
      heightsNm.push_back(heightAt(aperture.annulusResidual, zone.radiusMm));
    }
  } else {
    for (const ZoneFigures& zone : analysis.zones) {
      heightsNm.push_back(zone.heightNm);
    }
  }

  if (verdict.probability >= kDecided) {
    verdict.state = VerdictState::Finished;
    verdict.reason = VerdictReason::OnTarget;
    std::vector<std::size_t> outside;
    std::copy_if(zones.begin(), zones.end(), std::back_inserter(outside),
                 [&](std::size_t z) { return !analysis.zones[z].withinTolerance; });
    if (!outside.empty()) {
      verdict.reason = VerdictReason::ZoneOutsideBand;
      nameZone(verdict, analysis,
               largest(outside,
                       [&](std::size_t z) { return std::fabs(analysis.zones[z].transverseUm); }),
               heightsNm);
    }
    return verdict;
  }

  if (verdict.probability <= 1 - kDecided) {
    verdict.state = VerdictState::Work;
    verdict.rmsNm = figures.rmsNm;
    const std::optional<double> left =
        rmsAgainstFittedConic(analysis, options, intervals, readings);
    // The conic's error is most of the residual: more than half its square.
    if (left && 2 * *left * *left < figures.rmsNm * figures.rmsNm) {
      verdict.reason = *analysis.correctionPercent < 100 ? VerdictReason::Undercorrected
                                                         : VerdictReason::Overcorrected;
      verdict.correctionPercent = *analysis.correctionPercent;
      verdict.correction95 = intervals.correctionPercent->within95;
      verdict.rmsAgainstFittedConicNm = *left;
      return verdict;
    }
    const std::size_t zone = largest(zones, [&](std::size_t z) { return std::fabs(heightsNm[z]); });
    verdict.reason = heightsNm[zone] > 0 ? VerdictReason::HighZone : VerdictReason::LowZone;
    nameZone(verdict, analysis, zone, heightsNm);
    return verdict;
  }

  // Each zone's own scatter as the transverse aberration it makes: its mean's standard error
  // times its radius; a zone read once takes the readings' pooled scale.
  const double pooledMm = readingScaleMm(analysis.test).value_or(0);
  std::vector<double> shares;
  double total = 0;
  for (const ZoneFigures& zone : analysis.zones) {
    const double error = zone.readings > 1 ? zone.standardErrorMm : pooledMm;
    shares.push_back(std::pow(error * zone.radiusMm, 2));
    total += shares.back();
  }
  for (double& share : shares) {
    share = total > 0 ? share / total : 0;
  }
  verdict.state = VerdictState::ReadAgain;
  verdict.reason = VerdictReason::Scatter;
  nameZone(verdict, analysis, largest(zones, [&](std::size_t z) { return shares[z]; }), heightsNm);
  readingsToDecide(verdict, analysis, region.strehl, shares);
  return verdict;
}

}  // namespace couteau
