#pragma once

#include <cstddef>
#include <cstdint>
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

// The half-width, in the reading of zone h, of the band within which the zone's transverse
// aberration stays inside the diffraction radius rho (the screens' "Lb f/p" criterion): 2 R rho / h
// for a fixed source, R rho / h for a moving one, whose readings are half a fixed one's.
double zoneToleranceMm(double hMm, double radiusMm, double diffractionRadiusUm, Source source);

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

// Where a profile is drawn, and its band given: from the centre outwards, each piece's ends and
// the points that cut it in kProfileSteps, f(piece index, radius) called once at each.
inline constexpr int kProfileSteps = 8;
template <typename F>
void forEachProfilePoint(const Profile& profile, F f) {
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const ProfilePiece& piece = profile[i];
    for (int k = i == 0 ? 0 : 1; k <= kProfileSteps; ++k) {
      f(i, piece.r0Mm + (piece.r1Mm - piece.r0Mm) * k / kProfileSteps);
    }
  }
}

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
  double strehl;          // of the residual: strehlRatio
  double strehlMarechal;  // exp(-(2 pi RMS / lambda)^2), near the Strehl for small errors only
};

// Over innerRadiusMm to the profile's end. The wavefront and the focus profile must be made of
// pieces over the same radii.
WavefrontFigures wavefrontFigures(const Profile& wavefront,
                                  const Profile& focus,
                                  double innerRadiusMm,
                                  double wavelengthNm);

// The Strehl ratio of the wavefront over innerRadiusMm to the profile's end:
// |<exp(2 pi i W / lambda)>|², the mean over the annulus weighted by r dr, each piece
// integrated finely enough for its phase.
double strehlRatio(const Profile& wavefront, double innerRadiusMm, double wavelengthNm);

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

// The program's reduction run on a copy of the test; the global record is not touched.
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
  bool dropOutliers = false;            // the readings flagged as outliers left out
  double strehlTarget = 0.8;            // the Strehl of a finished mirror, as the verdict says
};

// A reading far from the others of its zone, against the scale of the readings pooled over the
// other zones (readingScaleMm), not the few readings of its zone alone. With three readings or more
// in the zone: further from their median than 5 times the scale. Of a zone read twice, which cannot
// tell alone which of its readings is wrong: the two differ by more than 5 times the scale of a
// difference (the square root of 2 times the readings'), and this one is the further of the two
// from the conic fitted through the zones not flagged (both are flagged when no conic can be
// fitted). A gauge reads in steps, so the scale is never taken below its step (see gaugeStepMm).
enum class OutlierRule { Spread, Pair };
struct Outlier {
  int zone;            // from 0
  int series;          // from 0, over every series analysed in their order
  double readingMm;    // as the gauge read it
  double deviationMm;  // from the zone's median, or from the zone's other reading
  double limitMm;      // the deviation beyond which a reading is flagged
  OutlierRule rule;
  bool dropped;  // left out of the figures
};

// The outliers of every zone of the test, zone by zone, series by series.
std::vector<Outlier> findOutliers(const Measurement& test);

// The scatter of one reading, pooled over the zones read more than once but leftOutZone (-1 for
// none): the pooled standard deviation of the readings about their zone's mean, each zone's
// readings less one its degrees of freedom, of the readings within a cut of their zone's median:
// 7 times a first scale, widened to 5 times the pooled deviation while readings come in. That
// first scale is 1.4826 times the median of the readings' deviations from their zone's median,
// each zone giving as many as its degrees of freedom (its least deviation, the centre's own, left
// out; of a zone read twice, their difference over the square root of 2), never below the
// gauge's step. A zone's readings are judged against the scale of the others, so that a blunder
// cannot widen its own scale to hide, and the others' leave it out. None with fewer than two
// deviations pooled.
std::optional<double> readingScaleMm(const Measurement& test, int leftOutZone = -1);

// Each outlier's reading left out of the test (made NaN) and marked dropped, unless it is the
// last reading of its zone.
void dropOutliers(std::vector<Outlier>& outliers, Measurement& test);

// The step the gauge reads in: the largest of 0.01 mm (0.001 in for a test in inches) and its
// tenths down to 10⁻⁶ of which every reading is a whole multiple; 0 when none is.
double gaugeStepMm(const Measurement& test);

// A reading that is likely a slip: a 0, often an Enter typed after "o" at the validation; a
// reading that does not grow from the zone before it in its series (the one read before it),
// where the target's expected readings grow.
enum class WarningKind { Zero, NotGrowing };
struct ReadingWarning {
  WarningKind kind;
  int zone;    // from 0
  int series;  // from 0
  double readingMm;
  int previousZone;  // of a reading that does not grow: the zone it is compared with
  double previousMm;
};

std::vector<ReadingWarning> readingWarnings(const Measurement& test);

// What the whole test suggests was typed or set up wrong:
// - BeyondEdge: the outermost zone edge lies beyond the mirror's edge, half its diameter.
// - Units: inches not said, or a radius in mm in a file in inches: a diameter under 50 mm, a
//   focal ratio R / 2D under 2 or over 30, or readings that spread from the inner zone to the
//   outer one 5 times the target's spread or more, or 12.7 to 50 times less (25.4 times less
//   is readings in inches of a mirror in mm).
// - Source: with a paraboloid aimed at, a conic fitted within 0.05 of -0.5 for a fixed source
//   (the half readings of a moving source), or within 0.2 of -2 for a moving one (the double
//   readings of a fixed source).
// - Gauge, Oblate: where the target's readings grow, the readings fall: a fitted conic above 0
//   by more than three standard errors. Within 20 % of the target's opposite it is the target
//   read by a reversed gauge; otherwise an oblate mirror, or a gauge reversed on another one.
enum class TestWarningKind { BeyondEdge, Units, Source, Gauge, Oblate };
struct TestWarning {
  TestWarningKind kind;
  // BeyondEdge: the outermost edge, mm; Units: the focal ratio; Source, Gauge, Oblate: the
  // fitted conic.
  double value;
  // BeyondEdge: the mirror's edge, mm; Units: the readings' spread over the target's, NaN where
  // the target's spread is 0; Source, Gauge, Oblate: the target conic.
  double reference;
};

struct ZoneFigures {
  double radiusMm;  // where the zone is read
  std::size_t readings;
  double meanMm;  // of the readings, as the gauge reads
  double medianMm;
  double standardDeviationMm;  // NaN for a single reading
  double standardErrorMm;      // of the mean
  double expectedMm;           // the target's, growing away from the mirror
  // The zone's reading (mean or median) as expectedMm counts it: turned to grow away from the
  // mirror, from where the best focus puts the paraxial centre of curvature. Less expectedMm,
  // it is the zone's longitudinal aberration in the gauge's reading.
  double readingMm;
  double toleranceMm;  // the half-width of the band about expectedMm inside the diffraction radius
  bool withinTolerance;  // |transverseUm| <= rho, readingMm inside the band
  double transverseUm;   // at the best focus
  double heightNm;       // of the wavefront against the target at the best focus
};

struct Analysis {
  std::size_t testCount = 0;
  Measurement test;  // every series of every test analysed, one after the other, as analysed
  double obstructionMm = 0;
  double diffractionRadiusUm = 0;  // rho = 1.22 lambda f/D
  std::vector<Outlier> outliers;
  std::vector<ReadingWarning> warnings;
  std::vector<TestWarning> testWarnings;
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

// The warnings of the analysis's test, from its zones' figures and its fitted conic.
std::vector<TestWarning> testWarnings(const Analysis& analysis);

// A figure's 68 % and 95 % intervals: the 16th to 84th and 2.5th to 97.5th percentiles of its
// values over the resamples (linear between the ordered values).
struct Interval {
  double low = 0;
  double high = 0;
};
struct FigureIntervals {
  Interval within68;
  Interval within95;
};

// Of the values in any order, NaNs left out; NaN bounds when none is left.
FigureIntervals intervalsOf(std::span<const double> values);

// The figures of one resample of the readings. NaN where the analysis has none: the annulus's
// without an obstruction, the conic where it cannot be fitted, the correction of a sphere aimed at.
struct ResampledFigures {
  double rmsNm;
  double peakToValleyNm;
  double strehl;
  double annulusRmsNm;
  double annulusPeakToValleyNm;
  double annulusStrehl;
  double conic;
  double correctionPercent;
};

struct WavefrontIntervals {
  FigureIntervals rmsNm;
  FigureIntervals peakToValleyNm;
  // The measured RMS and P-V less what the reading errors add to them on average, as the
  // resamples show it on their squares, never below 0, as their intervals are. Without
  // scatter the figures as measured.
  double debiasedRmsNm = 0;
  double debiasedPeakToValleyNm = 0;
  FigureIntervals strehl;
  double strehlAtLeast08Probability =
      0;  // the share of the resamples, bias taken back, of 0.8 or more
  // Each resample's Strehl, bias taken back, in the order of their draws.
  std::vector<double> strehls;
};

struct BootstrapOptions {
  std::size_t resamples = 2000;
  unsigned threads = 0;  // 0: as many as the machine has cores, when the resamples are many
  // The RMS's, the P-V's, the conic's and the correction's intervals alone, as the history's
  // plot draws them, each the same to the bit: no Strehl (NaN intervals and no resamples of
  // it), no zones' nor profile's bands, which are most of a resample's cost.
  bool normsAndConicOnly = false;
};

struct BootstrapIntervals {
  std::size_t resamples = 0;
  std::uint64_t seed = 0;  // of the test's own numbers
  bool scatter = false;    // some zone's readings differ; without, every interval is of zero width
  std::size_t degreesOfFreedom = 0;  // of the readings' scale pooled over every zone
  WavefrontIntervals disc;
  std::optional<WavefrontIntervals> annulus;         // with an obstruction
  std::optional<FigureIntervals> conic;              // where the analysis fits one
  std::optional<FigureIntervals> correctionPercent;  // where the analysis gives one
  std::vector<FigureIntervals> zoneTransverseUm;     // one per zone
  std::vector<FigureIntervals> zoneHeightNm;
  // The band of the disc's residual at the points of forEachProfilePoint of the analysis's.
  std::vector<double> profileRadiiMm;
  std::vector<FigureIntervals> profileHeightNm;
  // Each resample's figures, in the order of their draws, the same for the same test: the
  // analysis's own, over and over, without scatter. Two tests' resamples, paired in this order,
  // give the intervals of the change between them.
  std::vector<ResampledFigures> samples;
};

// The analysis done again for each of `resamples` resamples of the readings: every zone read
// again as often as it was, each reading its zone's mean (or median) off by a normal error of a
// scale drawn about the readings' scale pooled over every zone as its degrees of freedom allow;
// the RMS, P-V and Strehl taken back by their bias, never past a mirror without error. The draws
// are seeded from the test's numbers, so that the same test always gives the same intervals,
// whatever the number of threads. The analysis must be of `options`.
BootstrapIntervals bootstrapIntervals(const Analysis& analysis,
                                      const AnalysisOptions& options,
                                      const BootstrapOptions& bootstrap = {});

}  // namespace couteau
