#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "mirror_record.h"

namespace couteau {

// A test that cannot be analysed, or options that do not fit it; the message is for the user.
struct AnalysisError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One of several tests to be averaged is not of the same mirror and zones as the first.
struct TestMismatch : AnalysisError {
  TestMismatch(std::size_t index, const std::string& what) : AnalysisError(what), index(index) {}
  std::size_t index;  // position of the first test that differs
};

struct ProfilePoint {
  double radiusMm;
  double heightNm;
};

// The wave profile of a reduced test: its heights at the zone edges 0 to N.
std::vector<ProfilePoint> measuredProfile(const MirrorTest& test);

// The wavefront, taken as linear between the profile's points, against the best focus: the
// a + b r² that minimises the area-weighted squared residual over the annulus.
struct WavefrontFigures {
  double innerRadiusMm;
  double outerRadiusMm;
  double focusNm;         // a
  double focusNmPerMm2;   // b
  double rmsNm;           // of the residual, area-weighted
  double peakToValleyNm;  // of the residual, inside zones included
  double strehl;          // exp(-(2 pi RMS / lambda)^2)
};

// Over innerRadiusMm to the last point's radius. The points' radii must increase strictly.
WavefrontFigures wavefrontFigures(std::span<const ProfilePoint> profile,
                                  double innerRadiusMm,
                                  double wavelengthNm);

// A knife-edge reading against the theoretical displacement of its zone, Hm^2/R.
struct Reading {
  double xMm;
  double readingMm;
};

// The two readings of every zone.
std::vector<Reading> readingsOf(const MirrorTest& test);

// The least-squares line reading = c + s x: s is 1 for a paraboloid, 0 for a sphere; the conic
// constant is -s. Not given with fewer than three readings or a single x.
struct Correction {
  bool given = false;
  std::size_t readings = 0;
  double slope = 0;
  double standardError = 0;  // of the slope, with readings - 2 degrees of freedom
  // 0 - slope rather than -slope: a sphere's constant is 0, never -0.
  double conicConstant() const { return 0 - slope; }
};

Correction fitCorrection(std::span<const Reading> readings);

// The program's reduction run on a copy of the test in place of the record, which is restored.
MirrorTest reducedCopy(MirrorTest test);

// The precision of the best of the four parabolas, as the summary shows it.
struct Precision {
  int bestParabola = 0;
  float lambdaRatio = 0;
  float largestDeviationNm = 0;
};

Precision precisionOf(const MirrorTest& reduced);

// Each series reduced as if both series had read the same.
struct SeriesAlone {
  Precision series[2];
  double largestDifferenceMm = 0;  // |M D1 - M D2|
  int largestDifferenceZone = 0;
};

SeriesAlone seriesAlone(const MirrorTest& test);

// The readings of one zone over several tests, two per test.
struct ZoneStatistics {
  double meanMm;
  double standardDeviationMm;
  double standardErrorMm;  // of the mean
};

// Tests of the same mirror and zones, reduced with both series equal to the per-zone means.
struct AveragedTests {
  MirrorTest reduced;
  std::vector<ZoneStatistics> zones;  // zones 1 to N
};

AveragedTests averageTests(std::span<const MirrorTest> tests);

enum class Source { Fixed, Moving };

struct AnalysisOptions {
  double wavelengthNm = 560;
  double obstructionMm = 0;  // diameter of the central obstruction; 0 for none
  Source source = Source::Fixed;
};

struct Analysis {
  std::size_t testCount = 0;
  MirrorTest reduced;  // the test as analysed: averaged, its readings doubled for a moving source
  Precision bulletin;
  WavefrontFigures disc{};
  std::optional<WavefrontFigures> annulus;  // with an obstruction
  Correction correction;                    // from every reading of every test
  std::optional<SeriesAlone> series;        // one test only
  std::vector<ZoneStatistics> zones;        // several tests only
};

// Throws AnalysisError when the test cannot be analysed: fewer than two zones, radii that do
// not increase, a reading that is not a distance.
void checkAnalysable(const MirrorTest& test);

// Throws AnalysisError for a test or options that cannot be analysed, TestMismatch for tests
// that cannot be averaged.
Analysis analyse(std::span<const MirrorTest> tests, const AnalysisOptions& options);

}  // namespace couteau
