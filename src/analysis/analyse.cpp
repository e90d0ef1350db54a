#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "last_zone.h"

namespace couteau {

namespace {

void checkOptions(const AnalysisOptions& options) {
  if (!(options.wavelengthNm > 0 && std::isfinite(options.wavelengthNm))) {
    throw AnalysisError("the wavelength must be a positive number of nm");
  }
  if (!(options.obstructionMm >= 0 && std::isfinite(options.obstructionMm))) {
    throw AnalysisError("the obstruction must be a diameter of 0 mm or more");
  }
}

// A source that moves with the knife displaces the image half as far as a fixed one.
MirrorTest asFixedSource(MirrorTest test) {
  for (int i = 1; i <= lastZone(test); ++i) {
    test.zoneTable.md1[i] = static_cast<float>(2.0 * test.zoneTable.md1[i]);
    test.zoneTable.md2[i] = static_cast<float>(2.0 * test.zoneTable.md2[i]);
  }
  return test;
}

}  // namespace

void checkAnalysable(const MirrorTest& test) {
  if (!(test.zoneCount >= 1)) {
    throw AnalysisError("the test has no zone");
  }
  if (test.zoneCount < 2) {
    throw AnalysisError("a test of one zone has no profile to analyse");
  }
  if (test.zoneCount > 6 || test.zoneCount != std::floor(test.zoneCount)) {
    throw AnalysisError("the test's zone count is not 2 to 6");
  }
  if (!(test.diameter > 0 && test.radius > 0 && std::isfinite(test.diameter) &&
        std::isfinite(test.radius))) {
    throw AnalysisError("the test's diameter and radius must be positive");
  }
  const ZoneTable& zones = test.zoneTable;
  const int n = lastZone(test);
  float inner = 0;
  for (int i = 1; i <= n; ++i) {
    if (!(zones.hx[i] > inner && std::isfinite(zones.hx[i]))) {
      throw AnalysisError("the test's zone radii do not increase from the centre outwards");
    }
    inner = zones.hx[i];
    if (!(zones.md1[i] >= 0 && zones.md2[i] >= 0) || !std::isfinite(zones.md1[i]) ||
        !std::isfinite(zones.md2[i])) {
      throw AnalysisError("a reading of the test is not a distance of 0 mm or more");
    }
  }
}

Analysis analyse(std::span<const MirrorTest> tests, const AnalysisOptions& options) {
  checkOptions(options);
  if (tests.empty()) {
    throw AnalysisError("no test to analyse");
  }
  std::vector<MirrorTest> sources;
  for (const MirrorTest& test : tests) {
    checkAnalysable(test);
    sources.push_back(options.source == Source::Moving ? asFixedSource(test) : test);
  }

  Analysis analysis;
  analysis.testCount = sources.size();
  if (sources.size() == 1) {
    analysis.reduced = reducedCopy(sources.front());
    analysis.series = seriesAlone(sources.front());
  } else {
    AveragedTests averaged = averageTests(sources);
    analysis.reduced = std::move(averaged.reduced);
    analysis.zones = std::move(averaged.zones);
  }
  analysis.bulletin = precisionOf(analysis.reduced);
  const auto& heights = analysis.reduced.profileHeight;
  if (!std::all_of(heights.begin(), heights.begin() + lastZone(analysis.reduced) + 1,
                   [](float height) { return std::isfinite(height); })) {
    throw AnalysisError("the test's profile comes out beyond the range of the stored numbers");
  }

  const std::vector<ProfilePoint> profile = measuredProfile(analysis.reduced);
  if (options.obstructionMm / 2 >= profile.back().radiusMm) {
    throw AnalysisError("the obstruction is as wide as the mirror's outer zone");
  }
  analysis.disc = wavefrontFigures(profile, 0, options.wavelengthNm);
  if (options.obstructionMm > 0) {
    analysis.annulus = wavefrontFigures(profile, options.obstructionMm / 2, options.wavelengthNm);
  }

  std::vector<Reading> readings;
  for (MirrorTest& source : sources) {
    // Every test has the mirror and zones of the reduced one, so its Hm^2/R.
    source.zoneTable.hm2R = analysis.reduced.zoneTable.hm2R;
    const std::vector<Reading> own = readingsOf(source);
    readings.insert(readings.end(), own.begin(), own.end());
  }
  analysis.correction = fitCorrection(readings);
  return analysis;
}

}  // namespace couteau
