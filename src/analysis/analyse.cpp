/*
 * Turns one or more tests of the same mirror into a single set of figures, or throws an error
 * worded for the user. Control runs through analyse: it checks the options and each test, refuses
 * tests that differ from the first, pools all their series into one measurement, then flags and
 * optionally drops outliers. Zone statistics come from what remains, and they feed the wavefront
 * model, the conic fit and the per-zone figures. The order matters, because each stage reads what
 * earlier ones stored in the Analysis. Only figures found finite go on to the single-precision
 * bulletin and the warnings about the whole test.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "analysis.h"
#include "language.h"
#include "last_zone.h"
#include "number_text.h"
#include "readings_model.h"

namespace couteau {

namespace {

// Marks a spread that does not exist, and stands in the readings for one that was left out.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

void checkOptions(const AnalysisOptions& options) {
  // The condition is written as a negated "greater than" so that a NaN, which fails every
  // comparison, is refused too.
  if (!(options.wavelengthNm > 0 && std::isfinite(options.wavelengthNm))) {
    throw AnalysisError(translated("the wavelength must be a positive number of nm"));
  }
  if (options.obstructionMm &&
      !(*options.obstructionMm >= 0 && std::isfinite(*options.obstructionMm))) {
    throw AnalysisError(translated("the obstruction must be a diameter of 0 mm or more"));
  }
}

// A length with its unit, as a message of two tests that differ names it.
std::string lengthText(double valueMm) {
  return millimetresInSixFigures(valueMm) + " mm";
}

// The first thing in which a test differs from the first one, or an empty text.
std::string difference(const Measurement& first, const Measurement& other) {
  // Comparisons here are exact, with no tolerance: averaging zone by zone only makes sense when
  // the geometry is identical. The first difference found ends the search, so the order of the
  // checks decides which one the user is told about.
  if (other.diameterMm != first.diameterMm) {
    return translated(
        // TRANSLATORS: {value} is the test's, {first} the first test's.
        "diameter {value} against {first}",
        {{"value", lengthText(other.diameterMm)}, {"first", lengthText(first.diameterMm)}});
  }
  if (other.radiusMm != first.radiusMm) {
    return translated("radius {value} against {first}", {{"value", lengthText(other.radiusMm)},
                                                         {"first", lengthText(first.radiusMm)}});
  }
  if (other.zoneForm != first.zoneForm) {
    const std::initializer_list<MessageValue> forms{{"value", zoneFormName(other.zoneForm)},
                                                    {"first", zoneFormName(first.zoneForm)}};
    // TRANSLATORS: {value} and {first} are keys of a test file: edges, radii or slits.
    return translated("zones as {value} against {first}", forms);
  }
  if (other.zoneCount() != first.zoneCount()) {
    return translated("{value} zones against {first}",
                      {{"value", std::to_string(other.zoneCount())},
                       {"first", std::to_string(first.zoneCount())}});
  }
  // The zone counts are known to be equal by now, so one index serves both tests. Zones count from
  // 0 here and from 1 in the message.
  for (int i = 0; i < first.zoneCount(); ++i) {
    for (const auto edge : {&Measurement::zoneInnerMm, &Measurement::zoneOuterMm}) {
      if ((other.*edge)(i) != (first.*edge)(i)) {
        const std::initializer_list<MessageValue> values{{"zone", std::to_string(i + 1)},
                                                         {"value", lengthText((other.*edge)(i))},
                                                         {"first", lengthText((first.*edge)(i))}};
        return edge == &Measurement::zoneInnerMm
                   ? translated("zone {zone} inner edge {value} against {first}", values)
                   : translated("zone {zone} outer edge {value} against {first}", values);
      }
    }
  }
  if (other.source != first.source) {
    return other.source == Source::Moving ? translated("a moving source against a fixed one")
                                          : translated("a fixed source against a moving one");
  }
  if (other.gauge != first.gauge) {
    return other.gauge == Gauge::Inward ? translated("an inward gauge against an outward one")
                                        : translated("an outward gauge against an inward one");
  }
  if (other.targetConic != first.targetConic) {
    return translated("target conic {value} against {first}",
                      {{"value", significant(other.targetConic, 6)},
                       {"first", significant(first.targetConic, 6)}});
  }
  return {};
}

// The readings of each zone over every series, as the gauge reads them.
std::vector<ZoneFigures> zoneStatistics(const Measurement& test) {
  std::vector<ZoneFigures> zones;
  std::vector<double> read;
  for (int z = 0; z < test.zoneCount(); ++z) {
    read.clear();
    for (const std::vector<double>& series : test.readingsMm) {
      const double value = series[static_cast<std::size_t>(z)];
      // A NaN is a reading left out, so zones may end up with different numbers of readings.
      if (!std::isnan(value)) {
        read.push_back(value);
      }
    }
    const auto count = static_cast<double>(read.size());
    double mean = 0;
    for (const double value : read) {
      // Dividing each value before adding keeps the running sum from overflowing where the mean
      // itself would fit.
      mean += value / count;
    }
    double squares = 0;
    for (const double value : read) {
      squares += (value - mean) * (value - mean);
    }
    // The sample deviation divides by count - 1, so a single reading has none and gets NaN, which
    // carries into its standard error as well.
    const double deviation = read.size() > 1 ? std::sqrt(squares / (count - 1)) : kNan;
    // The trailing zeros and the false are placeholders for the expected reading, the reading, the
    // tolerance and the figures at best focus; analyse fills them once the model has run.
    zones.push_back({test.zoneRadiusMm(z), read.size(), mean, medianOf(read), deviation,
                     deviation / std::sqrt(count), 0, 0, 0, false, 0, 0});
  }
  return zones;
}

// The screens' mean radius of a zone, worked out as the parameters screen does.
float meanRadius(const ZoneColumn& edges, int zone) {
  // Zones count from 1. The arithmetic stays in Extended and is rounded to float once, at the end:
  // edges of 40 and 60 give (60 - 40) / 2 + 40 = 50.
  const Extended inner = edges[zone - 1];
  return static_cast<float>(zone == 1 ? Extended{edges[1]} / 2 : (edges[zone] - inner) / 2 + inner);
}

// The float nearest the value; an infinity beyond the floats' range, where a cast is undefined.
float toFloat(double value) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // A NaN fails this test and passes through the cast as a NaN, so callers must still check that
  // the result is finite.
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? -kInfinity : kInfinity;
  }
  return static_cast<float>(value);
}

// Expects a test already validated, with its zone statistics computed after any outliers were
// dropped. An empty result means that the test does not fit the screens' shape or their floats; it
// is not an error.
std::optional<Bulletin> bulletinOf(const Measurement& test,
                                   const std::vector<ZoneFigures>& zones,
                                   bool median,
                                   bool singleTest) {
  const int n = test.zoneCount();
  if (test.zoneForm != ZoneForm::Edges || test.zonesMm.front() != 0 || n > 6 ||
      test.targetConic != -1) {
    return std::nullopt;
  }
  MirrorTest typed;
  typed.diameter = toFloat(test.diameterMm);
  typed.radius = toFloat(test.radiusMm);
  typed.zoneCount = static_cast<float>(n);
  ZoneTable& table = typed.zoneTable;
  // The screens take a fixed source's readings, growing outwards.
  const double scale =
      (test.source == Source::Moving ? 2 : 1) * (test.gauge == Gauge::Inward ? -1 : 1);
  const auto& series = test.readingsMm;
  // singleTest is needed because two pooled tests of one series each also leave two series here. A
  // NaN in either series, such as a dropped outlier, makes the bulletin fall back to the zone's
  // mean or median.
  const bool twoSeries =
      singleTest && series.size() == 2 &&
      std::none_of(series[0].begin(), series[0].end(), [](double v) { return std::isnan(v); }) &&
      std::none_of(series[1].begin(), series[1].end(), [](double v) { return std::isnan(v); });
  for (int i = 1; i <= n; ++i) {
    const auto z = static_cast<std::size_t>(i - 1);
    table.hx[i] = toFloat(test.zonesMm[z + 1]);
    table.hm[i] = meanRadius(table.hx, i);
    const double both = median ? zones[z].medianMm : zones[z].meanMm;
    // Without two full series both columns receive the same mean or median. For a moving source
    // and an inward gauge scale is 2 * -1 = -2, so a reading of -1.5 mm enters as 3.
    table.md1[i] = toFloat(scale * (twoSeries ? series[0][z] : both));
    table.md2[i] = toFloat(scale * (twoSeries ? series[1][z] : both));
  }
  const auto finite = [](float value) { return std::isfinite(value); };
  // Checked before the reduction runs, since toFloat may have returned an infinity. The whole
  // tables are tested, including entries past the last zone.
  if (!finite(typed.diameter) || !finite(typed.radius) ||
      !std::all_of(table.hx.begin(), table.hx.end(), finite) ||
      !std::all_of(table.md1.begin(), table.md1.end(), finite) ||
      !std::all_of(table.md2.begin(), table.md2.end(), finite)) {
    return std::nullopt;
  }
  Bulletin bulletin;
  bulletin.reduced = reducedCopy(typed);
  // Readings the floats of the screens hold but whose profile they cannot: no bulletin.
  const auto& heights = bulletin.reduced.profileHeight;
  if (!std::all_of(heights.begin(), heights.begin() + n + 1, finite)) {
    return std::nullopt;
  }
  bulletin.precision = precisionOf(bulletin.reduced);
  if (twoSeries) {
    // Takes the test as typed in, not the reduced copy, because each series has to go through its
    // own reduction.
    bulletin.series = seriesAlone(typed);
  }
  return bulletin;
}

// Every figure that the analysis gives is a number: none overflowed on the way. A zone read
// once alone has no spread.
bool finiteFigures(const Analysis& analysis) {
  const auto finite = [](std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  };
  // Without an annulus the disc is simply checked twice, which keeps the loop to one form.
  for (const WavefrontFigures* region :
       {&analysis.disc, analysis.annulus ? &*analysis.annulus : &analysis.disc}) {
    if (!finite({region->pistonNm, region->focusShift, region->rmsNm, region->peakToValleyNm,
                 region->strehl})) {
      return false;
    }
  }
  for (const ZoneFigures& zone : analysis.zones) {
    // A NaN spread is legitimate for a zone read once and must not be mistaken for an overflow.
    const bool spread = zone.readings > 1;
    if (!finite({zone.radiusMm, zone.meanMm, zone.medianMm, zone.expectedMm, zone.readingMm,
                 zone.toleranceMm, zone.transverseUm, zone.heightNm}) ||
        (spread && !finite({zone.standardDeviationMm, zone.standardErrorMm}))) {
      return false;
    }
  }
  for (const Profile* profile : {&analysis.wavefront, &analysis.focus, &analysis.residual}) {
    for (const ProfilePiece& piece : *profile) {
      if (!finite({piece.heightNm, piece.slopeNmPerMm, piece.curvatureNmPerMm2})) {
        return false;
      }
    }
  }
  // The conic's numbers count only when a fit was given, and an absent correction is replaced by 0
  // so that it passes.
  return (!analysis.conic.given ||
          finite({analysis.conic.conic, analysis.conic.standardError, analysis.conic.offsetMm})) &&
         finite({analysis.correctionPercent.value_or(0), analysis.diffractionRadiusUm});
}

}  // namespace

Analysis analyse(std::span<const Measurement> tests, const AnalysisOptions& options) {
  checkOptions(options);
  if (tests.empty()) {
    throw AnalysisError(translated("no test to analyse"));
  }
  // Every test is validated before any zone is indexed or compared, since difference and the steps
  // after it rely on well-formed tests.
  for (const Measurement& test : tests) {
    if (const std::optional<MeasurementProblem> problem = measurementProblem(test)) {
      throw AnalysisError(problemText(*problem));
    }
  }
  const Measurement& first = tests.front();
  if (first.zoneCount() < 2) {
    throw AnalysisError(translated("a test of one zone has no profile to analyse"));
  }
  for (std::size_t t = 1; t < tests.size(); ++t) {
    const std::string differs = difference(first, tests[t]);
    if (!differs.empty()) {
      // The index t is the test's position in the caller's list, counted from 0, so the caller can
      // tell which one to name.
      throw TestMismatch(t, differs);
    }
  }

  Analysis analysis;
  analysis.testCount = tests.size();
  analysis.test = first;
  // Series are appended in the order of the tests, so an outlier's or warning's series number runs
  // on across them.
  for (std::size_t t = 1; t < tests.size(); ++t) {
    analysis.test.readingsMm.insert(analysis.test.readingsMm.end(), tests[t].readingsMm.begin(),
                                    tests[t].readingsMm.end());
  }
  // This is a reference, not a copy: readings dropped from analysis.test further down are seen
  // through it by everything that follows.
  const Measurement& test = analysis.test;
  const ZoneLayout layout = layoutOf(test);
  analysis.obstructionMm = options.obstructionMm.value_or(first.obstructionMm);
  // Contiguous zones may stop short of the mirror's edge, so their last edge is the limit; other
  // forms use half the diameter.
  const double outerMm = test.zoneForm == ZoneForm::Edges ? test.zonesMm.back() : layout.edgeMm;
  if (analysis.obstructionMm / 2 >= outerMm) {
    throw AnalysisError(translated("the obstruction is as wide as the mirror's outer zone"));
  }
  // The focal length is half the radius of curvature, hence the 2 below the line, and the 1000
  // turns nm into µm. For 560 nm, R = 2400 mm and D = 200 mm this gives 1.22 * 0.56 * 2400 / 400,
  // about 4.1 µm.
  analysis.diffractionRadiusUm =
      1.22 * options.wavelengthNm / 1000 * test.radiusMm / (2 * test.diameterMm);

  // Warnings and outliers are taken before anything is dropped, so they describe the readings as
  // given. Outliers are listed even when they are kept.
  analysis.warnings = readingWarnings(test);
  analysis.outliers = findOutliers(test);
  if (options.dropOutliers) {
    dropOutliers(analysis.outliers, analysis.test);
  }

  const ReadingsModel model(test, analysis.obstructionMm, options.wavelengthNm);
  analysis.zones = zoneStatistics(test);
  std::vector<double> readings;
  std::vector<ZoneSample> samples;
  for (const ZoneFigures& zone : analysis.zones) {
    // The conic is fitted to the zones' readings as the wavefront takes them: under --median
    // each zone's median, about which its squares are then counted.
    const double reading = options.median ? zone.medianMm : zone.meanMm;
    readings.push_back(reading);
    // A zone read once has a NaN deviation, which would spoil the whole fit; its scatter counts as
    // 0 instead.
    const double deviation = zone.readings > 1 ? zone.standardDeviationMm : 0;
    const double offset = reading - zone.meanMm;
    const auto count = static_cast<double>(zone.readings);
    // The squares are moved from the mean to the chosen reading. Readings 1, 2 and 6 have mean 3
    // and squares 14; about their median 2 they are 14 + 3 * 1 = 17, which is 1 + 0 + 16. With the
    // mean chosen the offset is 0 and nothing is added.
    samples.push_back({zone.radiusMm, zone.readings, model.sense() * reading,
                       deviation * deviation * (count - 1) + count * offset * offset});
  }
  ReadingsModel::Figures figures;
  model.figures(readings, figures);
  analysis.wavefront = std::move(figures.wavefront);
  analysis.focus = model.focus();
  analysis.residual = std::move(figures.residual);
  analysis.disc = figures.disc;
  analysis.annulus = figures.annulus;
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    ZoneFigures& zone = analysis.zones[z];
    zone.expectedMm = model.expectedMm(z);
    // The focus shift is removed so that readingMm less expectedMm is the aberration at best
    // focus: an expected 1.2, an excess of 0.3 and a shift of 0.1 give 1.4, or 0.2 off. The disc's
    // figures must therefore be stored before this loop.
    zone.readingMm = zone.expectedMm + figures.excessMm[z] - analysis.disc.focusShift;
    zone.toleranceMm =
        zoneToleranceMm(zone.radiusMm, test.radiusMm, analysis.diffractionRadiusUm, test.source);
    zone.transverseUm = figures.transverseUm[z];
    // Judged on the transverse aberration itself rather than on the reading's band; a zone exactly
    // at the limit passes.
    zone.withinTolerance = std::fabs(zone.transverseUm) <= analysis.diffractionRadiusUm;
    zone.heightNm = figures.heightNm[z];
  }
  analysis.conic = fitConic(samples, test.radiusMm, test.source);
  analysis.correctionPercent = correctionOf(analysis.conic, test.targetConic);
  // Stops an overflow here, before the bulletin and the test warnings are derived from these
  // figures.
  if (!finiteFigures(analysis)) {
    throw beyondRange();
  }
  // The last argument counts tests, not series, as the pooled measurement no longer shows where
  // one test ended.
  analysis.bulletin = bulletinOf(test, analysis.zones, options.median, tests.size() == 1);
  // Comes last because it reads the zones' figures and the fitted conic from the analysis.
  analysis.testWarnings = testWarnings(analysis);
  return analysis;
}

}  // namespace couteau
