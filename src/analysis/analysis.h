#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "measurement.h"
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

// The sag at radius h of the conic of radius of curvature R and conic constant K:
// h² / (R (1 + sqrt(1 - (1 + K) h² / R²))).
double conicSagMm(double hMm, double radiusMm, double conic);

// Where zone h of that conic nulls, growing away from the mirror from the paraxial centre of
// curvature: for a fixed source there, where the ray from it to the zone, reflected, crosses
// the axis (h²/R + h⁴/(2R³) for a paraboloid); for a source that moves with the knife, where the
// zone's normal meets the axis (h²/(2R) for a paraboloid). A sphere reads 0 everywhere.
double expectedReadingMm(double hMm, double radiusMm, double conic, Source source);

// How far from its expected reading zone h may read while its transverse aberration stays
// inside the diffraction radius rho = 1.22 lambda f / D: 2 R rho / h for a fixed source,
// R rho / h for a moving one.
double readingToleranceMm(double hMm,
                          double radiusMm,
                          double diameterMm,
                          Source source,
                          double wavelengthNm);

// A piece of a function of the radius over which it is quadratic:
// height + slope (r - r0) + curvature (r - r0)² / 2 on [r0, r1].
struct ProfilePiece {
  double r0Mm;
  double r1Mm;
  double heightNm;
  double slopeNmPerMm;
  double curvatureNmPerMm2;
  double heightAt(double rMm) const;
};
using Profile = std::vector<ProfilePiece>;

// The profile's height at rMm, by the piece that holds it (the last one beyond the end).
double heightAt(const Profile& profile, double rMm);

// Where the zones of a test lie, and so how their slopes spread across the mirror.
struct ZoneLayout {
  ZoneForm form = ZoneForm::Edges;
  std::vector<double> radiiMm;  // where each zone is read
  std::vector<double> edgesMm;  // the N + 1 edges of contiguous zones; empty otherwise
  double edgeMm = 0;            // the mirror's edge, half its diameter
};

ZoneLayout layoutOf(const Measurement& test);

// The wavefront whose slopes (µrad, one per zone) are those given, 0 where it starts: for
// contiguous zones each slope holds across its zone, from the first edge to the last; otherwise
// the slope is linear between the zones' radii from 0 at the centre, and beyond the last one
// goes on along the line through the last two, out to the mirror's edge.
Profile integrateSlopes(const ZoneLayout& layout, std::span<const double> slopesUrad);

// The wavefront against the best focus: the piston a and the multiple d of the focus profile
// (the wavefront of a shift of every reading) that together make the area-weighted integral of
// (W - a - d F)² r dr over the annulus least.
struct WavefrontFigures {
  double innerRadiusMm;
  double outerRadiusMm;
  double pistonNm;        // a
  double focusShift;      // d
  double rmsNm;           // of the residual, area-weighted
  double peakToValleyNm;  // of the residual, inside the pieces included
  double strehl;          // exp(-(2 pi RMS / lambda)^2)
};

// Over innerRadiusMm to the profile's end. The wavefront and the focus profile must be made of
// pieces over the same radii.
WavefrontFigures wavefrontFigures(const Profile& wavefront,
                                  const Profile& focus,
                                  double innerRadiusMm,
                                  double wavelengthNm);

// W - a - d F, piece by piece.
Profile residualProfile(const Profile& wavefront,
                        const Profile& focus,
                        const WavefrontFigures& fit);

// The readings of one zone, each turned to grow away from the mirror.
struct ZoneSample {
  double radiusMm;
  std::size_t count;
  double meanMm;
  double squaresMm2;  // the sum of the squared deviations from the mean
};

// The conic constant K and the constant c for which c + expectedReadingMm(h, R, K, source) fits
// every reading best, by least squares, with K's standard error from the fit's linearisation at
// its optimum. Not given with fewer than three readings or fewer than two zones.
struct ConicFit {
  bool given = false;
  std::size_t readings = 0;
  double conic = 0;
  double standardError = 0;
  double offsetMm = 0;  // c: where the gauge reads the paraxial centre of curvature
};

ConicFit fitConic(std::span<const ZoneSample> zones, double radiusMm, Source source);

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

// The screens' own reduction of a test in their shape: contiguous zones from the centre, at
// most six of them, a paraboloid; readings of a moving source doubled, of an inward gauge
// turned outward, as the screens take them.
struct Bulletin {
  MirrorTest reduced;
  Precision precision;
  std::optional<SeriesAlone> series;  // a single test of exactly two series, every zone read
};

struct AnalysisOptions {
  double wavelengthNm = 560;
  std::optional<double> obstructionMm;  // diameter; the first test's own when not given
  bool median = false;                  // each zone's reading the median of its series
};

struct ZoneFigures {
  double radiusMm;  // where the zone is read
  std::size_t readings;
  double meanMm;  // of the readings, as the gauge reads
  double medianMm;
  double standardDeviationMm;  // NaN for a single reading
  double standardErrorMm;      // of the mean
  double expectedMm;           // the target's, growing away from the mirror
  double transverseUm;         // at the best focus
  double heightNm;             // of the wavefront against the target at the best focus
};

struct Analysis {
  std::size_t testCount = 0;
  Measurement test;  // every series of every test analysed, one after the other
  double obstructionMm = 0;
  std::vector<ZoneFigures> zones;
  Profile wavefront;  // against the target, nm
  Profile focus;      // of a shift of every reading by 1 mm
  Profile residual;   // of the whole disc's best focus
  WavefrontFigures disc{};
  std::optional<WavefrontFigures> annulus;  // with an obstruction
  ConicFit conic;                           // from every reading of every test
  std::optional<double> correctionPercent;  // fitted over target conic; none for a sphere aimed at
  std::optional<Bulletin> bulletin;
};

// Throws AnalysisError for a test or options that cannot be analysed, TestMismatch for tests
// that cannot be averaged: of another mirror, other zones, source, gauge or target.
Analysis analyse(std::span<const Measurement> tests, const AnalysisOptions& options);

}  // namespace couteau
