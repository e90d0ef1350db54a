#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis.h"
#include "measured.h"
#include "measurement.h"
#include "measurement_toml.h"
#include "mirror_record.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

using testing::fixedSourceReading;
using testing::measured;
using testing::movingSourceReading;
using testing::readingOf;
using testing::Surface;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// --- The optics of the tests: traced_mirror.h, and the wavefront by a fine midpoint rule.

// The RMS of the wavefront 2 (z - z_target) against its best a + b r² over [inner, outer],
// area-weighted, by a fine midpoint rule.
double wavefrontRmsNm(const Surface& mirror, double targetConic, double innerMm, double outerMm) {
  const Surface target{mirror.radiusMm, targetConic};
  constexpr int kSteps = 20000;
  double s = 0, su = 0, suu = 0, sw = 0, suw = 0, sww = 0;
  for (int k = 0; k < kSteps; ++k) {
    const double r = innerMm + (outerMm - innerMm) * (k + 0.5) / kSteps;
    const double w = 2e6 * (mirror.sag(r) - target.sag(r));
    const double u = r * r;
    s += r;
    su += r * u;
    suu += r * u * u;
    sw += r * w;
    suw += r * u * w;
    sww += r * w * w;
  }
  const double b = (s * suw - su * sw) / (s * suu - su * su);
  const double a = (sw - b * su) / s;
  // The mean of (w - a - b u)² expanded.
  const double squares = sww - 2 * a * sw - 2 * b * suw + a * a * s + 2 * a * b * su + b * b * suu;
  return std::sqrt(std::max(0.0, squares / s));
}

// --- Tests as the program takes them.

Measurement workedExample(double shiftMm = 0) {
  std::vector<double> md1{10.15, 11.30, 12.75, 14.19};
  std::vector<double> md2{10.17, 11.32, 12.77, 14.21};
  for (std::size_t i = 0; i < md1.size(); ++i) {
    md1[i] += shiftMm;
    md2[i] += shiftMm;
  }
  return measured(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 100}, {md1, md2});
}

const Analysis analysed(const Measurement& test, const AnalysisOptions& options = {}) {
  return analyse(std::span(&test, 1), options);
}

// Reference figures of the worked example worked out apart: its four zones' slopes from the
// readings' means less the paraboloid's traced readings, held across each zone; the best
// focus and the residual by a fine midpoint rule; the conic by Gauss-Newton.
TEST(Analysis, WorkedExampleFigures) {
  AnalysisOptions options;
  options.obstructionMm = 50;
  const Analysis analysis = analysed(workedExample(), options);

  ASSERT_TRUE(analysis.bulletin.has_value());
  EXPECT_EQ(analysis.bulletin->precision.bestParabola, 4);
  EXPECT_NEAR(analysis.bulletin->precision.lambdaRatio, 110.6, 0.05);
  EXPECT_NEAR(analysis.bulletin->precision.largestDeviationNm, 5.061, 0.0005);

  EXPECT_NEAR(analysis.disc.pistonNm, -1.045369, 1e-5);
  EXPECT_NEAR(analysis.disc.focusShift, 9.9990424, 1e-6);
  EXPECT_NEAR(analysis.disc.rmsNm, 1.341487, 1e-5);
  EXPECT_NEAR(analysis.disc.peakToValleyNm, 5.095346, 1e-5);
  EXPECT_NEAR(analysis.disc.strehlMarechal, 0.99977348, 1e-7);
  // At a 400th of a wave the two forms differ by the order of its fourth power.
  EXPECT_NEAR(analysis.disc.strehl, analysis.disc.strehlMarechal, 1e-7);

  ASSERT_TRUE(analysis.annulus.has_value());
  EXPECT_EQ(analysis.annulus->innerRadiusMm, 25);
  EXPECT_NEAR(analysis.annulus->rmsNm, 1.345898, 1e-5);
  EXPECT_NEAR(analysis.annulus->peakToValleyNm, 4.966911, 1e-5);
  EXPECT_NEAR(analysis.annulus->strehlMarechal, 0.99977199, 1e-7);
  EXPECT_NEAR(analysis.annulus->strehl, analysis.annulus->strehlMarechal, 1e-7);

  const double transverseUm[] = {-0.00472011, 0.1279440, -0.2997262, 0.2390835};
  const double heightNm[] = {1.130331, -0.703867, -0.075354, 0.440110};
  ASSERT_EQ(analysis.zones.size(), 4u);
  for (std::size_t z = 0; z < 4; ++z) {
    EXPECT_NEAR(analysis.zones[z].transverseUm, transverseUm[z], 1e-6) << z;
    EXPECT_NEAR(analysis.zones[z].heightNm, heightNm[z], 1e-5) << z;
  }

  ASSERT_TRUE(analysis.conic.given);
  EXPECT_EQ(analysis.conic.readings, 8u);
  EXPECT_NEAR(analysis.conic.conic, -1.00053605, 1e-7);
  EXPECT_NEAR(analysis.conic.standardError, 0.00395053, 1e-7);
  EXPECT_NEAR(*analysis.correctionPercent, 100.053605, 1e-5);

  // Series 2 reads series 1 plus 0.02 mm in every zone: the same profile.
  ASSERT_TRUE(analysis.bulletin->series.has_value());
  for (const Precision& series : analysis.bulletin->series->series) {
    EXPECT_EQ(series.bestParabola, 4);
    EXPECT_NEAR(series.lambdaRatio, 110.6, 0.2);
  }
  EXPECT_NEAR(analysis.bulletin->series->largestDifferenceMm, 0.02, 1e-5);
}

TEST(Analysis, TheRecordIsLeftAsItWas) {
  mirrorTest = MirrorTest{};
  mirrorTest.clientRef = "before";
  mirrorTest.zoneTable.md1[1] = 13.5f;
  analysed(workedExample());
  EXPECT_EQ(mirrorTest.clientRef, "before");
  EXPECT_EQ(mirrorTest.zoneTable.md1[1], 13.5f);
  EXPECT_EQ(mirrorTest.bestParabola, 0);
  mirrorTest = MirrorTest{};
}

// A moving source reads half the displacement of a fixed one, and not quite: a perfect
// paraboloid reads exactly Hm²/(2R) there, which as a fixed source's readings is K = -1/2.
TEST(Analysis, MovingSourceReadsItsOwnExpectation) {
  const std::vector<double> edges{0, 39, 71.5, 92.5, 110, 125};
  std::vector<double> readings;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    const double hm = (edges[i] + edges[i - 1]) / 2;
    readings.push_back(5 + hm * hm / (2 * 1500));
  }
  Measurement test = measured(250, 1500, ZoneForm::Edges, edges, {readings, readings});
  test.source = Source::Moving;
  const Analysis moving = analysed(test);
  EXPECT_NEAR(moving.conic.conic, -1, 1e-9);
  EXPECT_NEAR(moving.disc.rmsNm, 0, 1e-6);
  // The bulletin takes them doubled, as the screens do.
  ASSERT_TRUE(moving.bulletin.has_value());
  EXPECT_EQ(moving.bulletin->reduced.zoneTable.md1[1], static_cast<float>(2 * readings[0]));
  test.source = Source::Fixed;
  EXPECT_NEAR(analysed(test).conic.conic, -0.5, 2e-3);
}

// Readings of a perfect paraboloid, traced: no wavefront error, a full correction.
TEST(Analysis, PerfectParaboloid) {
  const Surface paraboloid{1500, -1};
  const std::vector<double> edges{0, 39, 71.5, 92.5, 110, 125};
  std::vector<double> readings;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    readings.push_back(5 + fixedSourceReading(paraboloid, (edges[i] + edges[i - 1]) / 2));
  }
  const Analysis analysis =
      analysed(measured(250, 1500, ZoneForm::Edges, edges, {readings, readings}));
  EXPECT_NEAR(analysis.disc.rmsNm, 0, 1e-6);
  EXPECT_NEAR(analysis.disc.peakToValleyNm, 0, 1e-6);
  EXPECT_NEAR(analysis.disc.strehl, 1, 1e-12);
  EXPECT_NEAR(analysis.conic.conic, -1, 1e-10);
  EXPECT_NEAR(analysis.conic.standardError, 0, 1e-8);
  EXPECT_NEAR(analysis.conic.offsetMm, 5, 1e-9);
  EXPECT_NEAR(*analysis.correctionPercent, 100, 1e-8);
  for (const ZoneFigures& zone : analysis.zones) {
    EXPECT_NEAR(zone.transverseUm, 0, 1e-6);
    EXPECT_NEAR(zone.heightNm, 0, 1e-6);
  }
}

// A sphere reads the same everywhere: against a paraboloid it is no correction at all; as a
// sphere aimed at, it is perfect, and its conic constant is given alone.
TEST(Analysis, Sphere) {
  const std::vector<double> same(5, 7.5);
  Measurement test =
      measured(200, 2000, ZoneForm::Edges, {0, 36, 66, 83, 92, 100}, {same, same, same});
  const Analysis parabolised = analysed(test);
  ASSERT_TRUE(parabolised.conic.given);
  EXPECT_NEAR(parabolised.conic.conic, 0, 1e-12);
  EXPECT_NEAR(parabolised.conic.standardError, 0, 1e-12);
  EXPECT_NEAR(*parabolised.correctionPercent, 0, 1e-10);
  EXPECT_GT(parabolised.disc.rmsNm, 20);

  test.targetConic = 0;
  const Analysis sphere = analysed(test);
  EXPECT_NEAR(sphere.conic.conic, 0, 1e-12);
  EXPECT_FALSE(sphere.correctionPercent.has_value());
  EXPECT_NEAR(sphere.disc.rmsNm, 0, 1e-9);
  EXPECT_NEAR(sphere.disc.peakToValleyNm, 0, 1e-9);
  EXPECT_FALSE(sphere.bulletin.has_value());
  for (const Source source : {Source::Fixed, Source::Moving}) {
    for (const double h : {10.0, 60.0, 100.0}) {
      EXPECT_EQ(expectedReadingMm(h, 2000, 0, source), 0) << h;
    }
  }
}

// Moving the gauge's zero is moving the knife: no figure changes.
TEST(Analysis, AConstantAddedToEveryReadingChangesNoFigure) {
  AnalysisOptions options;
  options.obstructionMm = 40;
  for (const ZoneForm form : {ZoneForm::Edges, ZoneForm::Radii}) {
    Measurement test = workedExample();
    if (form == ZoneForm::Radii) {
      test.zoneForm = form;
      test.zonesMm = {18, 51, 74.5, 91.5};
    }
    Measurement shifted = test;
    for (std::vector<double>& series : shifted.readingsMm) {
      for (double& reading : series) {
        reading += 5.25;
      }
    }
    const Analysis a = analysed(test, options);
    const Analysis b = analysed(shifted, options);
    SCOPED_TRACE(static_cast<int>(form));
    EXPECT_NEAR(a.disc.rmsNm, b.disc.rmsNm, 1e-9);
    EXPECT_NEAR(a.disc.peakToValleyNm, b.disc.peakToValleyNm, 1e-9);
    EXPECT_NEAR(a.disc.strehl, b.disc.strehl, 1e-12);
    EXPECT_NEAR(a.annulus->rmsNm, b.annulus->rmsNm, 1e-9);
    EXPECT_NEAR(a.conic.conic, b.conic.conic, 1e-9);
    EXPECT_NEAR(a.conic.standardError, b.conic.standardError, 1e-9);
    EXPECT_NEAR(a.conic.offsetMm + 5.25, b.conic.offsetMm, 1e-9);
    for (std::size_t z = 0; z < a.zones.size(); ++z) {
      EXPECT_NEAR(a.zones[z].transverseUm, b.zones[z].transverseUm, 1e-9) << z;
      EXPECT_NEAR(a.zones[z].heightNm, b.zones[z].heightNm, 1e-9) << z;
    }
  }
}

// The program's expectation against the fourth-order series of the optics, where the fifth
// order is negligible, and against the trace of this test at f/3, where it is not.
TEST(Expectation, TracedExactly) {
  for (const double conic : {-1.0, -1.1, -0.5, 0.0, 0.3}) {
    SCOPED_TRACE(conic);
    const double r = 2000;
    const double h = 20;
    const double fixed =
        -conic * h * h / r - conic * (1 - conic) * std::pow(h, 4) / (4 * r * r * r);
    const double moving =
        -conic * h * h / (2 * r) - conic * (1 + conic) * std::pow(h, 4) / (8 * r * r * r);
    // The h⁴ terms right to a thousandth, the next ones being smaller still.
    const double quartic = std::pow(h, 4) / (r * r * r);
    EXPECT_NEAR(expectedReadingMm(h, r, conic, Source::Fixed), fixed, 1e-3 * quartic);
    EXPECT_NEAR(expectedReadingMm(h, r, conic, Source::Moving), moving, 1e-3 * quartic);
    const Surface mirror{1200, conic};
    for (const double zone : {40.0, 120.0, 200.0}) {
      EXPECT_NEAR(expectedReadingMm(zone, 1200, conic, Source::Fixed),
                  fixedSourceReading(mirror, zone), 1e-11)
          << zone;
      EXPECT_NEAR(expectedReadingMm(zone, 1200, conic, Source::Moving),
                  movingSourceReading(mirror, zone), 1e-11)
          << zone;
    }
  }
  EXPECT_NEAR(expectedReadingMm(200, 1200, -1, Source::Fixed),
              200.0 * 200 / 1200 + std::pow(200, 4) / (2 * std::pow(1200, 3)), 1e-12);
  EXPECT_NEAR(expectedReadingMm(200, 1200, -1, Source::Moving), 200.0 * 200 / 2400, 1e-12);
}

// A zone form, the radii of its zones and where each is read.
struct Zones {
  ZoneForm form;
  std::vector<double> values;  // as the test file lists them
  std::vector<double> readAt;
};

Zones zonesOf(ZoneForm form, double edge) {
  Zones zones{form, {}, {}};
  if (form == ZoneForm::Edges) {
    // Couder's zones of equal area.
    constexpr int kZones = 16;
    for (int k = 0; k <= kZones; ++k) {
      zones.values.push_back(edge * std::sqrt(static_cast<double>(k) / kZones));
    }
    for (std::size_t k = 0; k < kZones; ++k) {
      zones.readAt.push_back((zones.values[k] + zones.values[k + 1]) / 2);
    }
  } else if (form == ZoneForm::Radii) {
    constexpr int kPins = 16;
    for (int k = 0; k < kPins; ++k) {
      zones.values.push_back(edge * std::sqrt((k + 0.5) / kPins));
    }
    zones.readAt = zones.values;
  } else {
    constexpr int kSlits = 16;
    for (int k = 0; k < kSlits; ++k) {
      const double middle = edge * (k + 0.5) / kSlits;
      zones.values.push_back(middle - 2);
      zones.values.push_back(middle + 2);
      zones.readAt.push_back(middle);
    }
  }
  return zones;
}

std::string tomlList(const std::vector<double>& values, double scale) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::array<char, 40> number{};
    std::snprintf(number.data(), number.size(), "%.17g", values[i] / scale);
    out += (i == 0 ? "" : ", ") + std::string(number.data());
  }
  return out + "]";
}

// A test file of the mirror's readings as a tester takes them: its source, its gauge (an
// arbitrary zero, either sense), its unit, two series a little apart.
std::string testFile(const Surface& mirror,
                     double diameter,
                     double target,
                     const Zones& zones,
                     Source source,
                     Gauge gauge,
                     LengthUnit unit) {
  const double scale = unit == LengthUnit::Inch ? 25.4 : 1;
  const double sense = gauge == Gauge::Inward ? -1 : 1;
  std::vector<double> series1;
  std::vector<double> series2;
  for (const double h : zones.readAt) {
    const double reading = 7.3 + sense * readingOf(mirror, h, source);
    series1.push_back(reading + 0.002);
    series2.push_back(reading - 0.002);
  }
  std::array<char, 256> head{};
  std::snprintf(head.data(), head.size(),
                "diameter = %.17g\nradius = %.17g\nunits = \"%s\"\nsource = \"%s\"\n"
                "gauge = \"%s\"\ntarget = %.17g\n",
                diameter / scale, mirror.radiusMm / scale, scale == 1 ? "mm" : "in",
                source == Source::Fixed ? "fixed" : "moving",
                gauge == Gauge::Outward ? "outward" : "inward", target);
  std::string values;
  if (zones.form == ZoneForm::Slits) {
    values = "slits = [";
    for (std::size_t i = 0; i < zones.values.size(); i += 2) {
      values += (i == 0 ? "" : ", ") + tomlList({zones.values[i], zones.values[i + 1]}, scale);
    }
    values += "]";
  } else {
    values =
        (zones.form == ZoneForm::Edges ? "edges = " : "radii = ") + tomlList(zones.values, scale);
  }
  return head.data() + values + "\nreadings = [\n  " + tomlList(series1, scale) + ",\n  " +
         tomlList(series2, scale) + ",\n]\n";
}

// Synthetic mirrors: readings traced here from a known conic, then with a known zonal error;
// the conic constant and the wavefront's RMS against the target come back, at f/3 and f/8,
// for both sources, both gauges, millimetres and inches, and every form of zones.
TEST(SyntheticMirrors, ConicAndWavefrontComeBack) {
  const double diameter = 250;
  const double edge = diameter / 2;
  for (const double focalRatio : {3.0, 8.0}) {
    for (const double target : {-1.0, -1.1}) {
      for (const ZoneForm form : {ZoneForm::Edges, ZoneForm::Radii, ZoneForm::Slits}) {
        for (const Source source : {Source::Fixed, Source::Moving}) {
          for (const Gauge gauge : {Gauge::Outward, Gauge::Inward}) {
            for (const LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
              SCOPED_TRACE("f/" + std::to_string(focalRatio) + " target " + std::to_string(target) +
                           " form " + std::to_string(static_cast<int>(form)) + " source " +
                           std::to_string(static_cast<int>(source)) + " gauge " +
                           std::to_string(static_cast<int>(gauge)) + " unit " +
                           std::to_string(static_cast<int>(unit)));
              const double radius = 2 * focalRatio * diameter;
              const Zones zones = zonesOf(form, edge);
              // Under-corrected by 5 %: its conic comes back exactly, and its wavefront as
              // closely as the zones sample it: pins and slits follow the slope between them,
              // a mask holds it across each zone.
              const double sampling = form == ZoneForm::Edges ? 0.025 : 0.01;
              const Surface under{radius, 0.95 * target};
              const Analysis conic = analysed(measurementFromToml(
                  testFile(under, diameter, target, zones, source, gauge, unit), "t.toml"));
              EXPECT_NEAR(conic.conic.conic, under.conic, 1e-8);
              EXPECT_NEAR(*conic.correctionPercent, 95, 1e-6);
              const double expected = wavefrontRmsNm(under, target, 0, edge);
              EXPECT_NEAR(conic.disc.rmsNm, expected, expected * sampling);

              // A raised zone of 30 nm on the surface, at 60 % of the radius, besides: its
              // slope's swings are sampled coarser still.
              const Surface zonal{radius, 0.95 * target, 30e-6, 0.6 * edge, 0.2 * edge};
              const Analysis bumped = analysed(measurementFromToml(
                  testFile(zonal, diameter, target, zones, source, gauge, unit), "t.toml"));
              const double rms = wavefrontRmsNm(zonal, target, 0, edge);
              EXPECT_NEAR(bumped.disc.rmsNm, rms, rms * (form == ZoneForm::Edges ? 0.05 : 0.03));
            }
          }
        }
      }
    }
  }
}

// The first-order expectation, Hm²/R alone, takes a perfect 400 mm f/3 paraboloid for one of
// K = -1.0035; the traced one finds it perfect.
TEST(SyntheticMirrors, FirstOrderExpectationWouldMoveTheConic) {
  const Surface paraboloid{2400, -1};
  const Zones zones = zonesOf(ZoneForm::Edges, 200);
  std::vector<double> readings;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const double h : zones.readAt) {
    readings.push_back(fixedSourceReading(paraboloid, h));
    const double x = h * h / 2400;
    sx += x;
    sy += readings.back();
    sxx += x * x;
    sxy += x * readings.back();
  }
  const auto n = static_cast<double>(readings.size());
  const double firstOrderConic = -(n * sxy - sx * sy) / (n * sxx - sx * sx);
  EXPECT_NEAR(firstOrderConic, -1.0035, 0.0003);
  const Analysis analysis =
      analysed(measured(400, 2400, ZoneForm::Edges, zones.values, {readings, readings}));
  EXPECT_NEAR(analysis.conic.conic, -1, 1e-10);
  EXPECT_NEAR(analysis.disc.rmsNm, 0, 1e-6);
}

// Each zone's reading is the median of its series on asking: one wild reading then moves no
// figure, where the mean carries it.
TEST(Analysis, MedianOfTheSeries) {
  Measurement test = workedExample();
  for (int copy = 0; copy < 3; ++copy) {
    test.readingsMm.push_back(test.readingsMm[static_cast<std::size_t>(copy % 2)]);
  }
  Measurement wild = test;
  wild.readingsMm[1][2] += 0.5;
  AnalysisOptions median;
  median.median = true;
  EXPECT_NEAR(analysed(wild, median).disc.rmsNm, analysed(test, median).disc.rmsNm, 1e-9);
  EXPECT_NEAR(analysed(wild, median).conic.conic, analysed(test, median).conic.conic, 1e-9);
  EXPECT_GT(analysed(wild).disc.rmsNm, 3 * analysed(test).disc.rmsNm);
  EXPECT_GT(std::fabs(analysed(wild).conic.conic - analysed(test).conic.conic), 0.005);
  // The resamples' conics are fitted as the analysis's: about it, not about the means'.
  BootstrapOptions few;
  few.resamples = 200;
  const Analysis wildMedian = analysed(wild, median);
  const FigureIntervals conic = *bootstrapIntervals(wildMedian, median, few).conic;
  EXPECT_TRUE(conic.within95.low < wildMedian.conic.conic &&
              wildMedian.conic.conic < conic.within95.high)
      << conic.within95.low << " " << wildMedian.conic.conic << " " << conic.within95.high;
  EXPECT_EQ(analysed(wild, median).zones[2].medianMm, 12.75);
  EXPECT_NEAR(analysed(wild).zones[2].meanMm, (3 * 12.75 + 12.77 + 13.27) / 5, 1e-12);
}

// A zone not read in a series counts in the others.
TEST(Analysis, ZonesNotReadInEverySeries) {
  Measurement test = workedExample();
  test.readingsMm.push_back({kNan, 11.31, kNan, 14.2});
  const Analysis analysis = analysed(test);
  EXPECT_EQ(analysis.zones[0].readings, 2u);
  EXPECT_EQ(analysis.zones[1].readings, 3u);
  EXPECT_NEAR(analysis.zones[1].meanMm, 11.31, 1e-12);
  EXPECT_NEAR(analysis.zones[1].standardDeviationMm, 0.01, 1e-12);
  EXPECT_EQ(analysis.conic.readings, 10u);
  // Not two full series: the bulletin is of the means, with no series alone.
  ASSERT_TRUE(analysis.bulletin.has_value());
  EXPECT_FALSE(analysis.bulletin->series.has_value());
  EXPECT_EQ(analysis.bulletin->reduced.zoneTable.md1[2], 11.31f);
}

// A sphere reads the same in every zone. Against the paraboloid of its radius its wavefront is
// W = h⁴ / (4 R³) and a defocus, whose slope is h³ / R³ + k h: each zone's slope, at its mean
// radius, is that with one k for all. After the best focus the r⁴ term leaves an RMS of
// a⁴ / (4 R³ 6 sqrt 5) and a P-V of a⁴ / (16 R³) (see QuadraticPlusQuarticClosedForm), which
// the profile's few zones follow to the sampling of the quartic by straight pieces.
TEST(Analysis, SphereAgainstTheParaboloid) {
  const struct {
    float diameter;
    float radius;
    std::vector<float> edges;
    float readingMm;
  } cases[] = {{200, 2000, {36, 66, 83, 100}, 7.5f},
               {250, 1500, {39, 71.5f, 92.5f, 110, 125}, 0},
               {406, 3000, {70.7f, 108.4f, 136, 159, 182, 203}, 12.77f}};
  for (const auto& c : cases) {
    std::vector<double> edges{0};
    edges.insert(edges.end(), c.edges.begin(), c.edges.end());
    const std::vector<double> readings(c.edges.size(), c.readingMm);
    const Analysis analysis =
        analysed(measured(c.diameter, c.radius, ZoneForm::Edges, edges, {readings, readings}));

    ASSERT_TRUE(analysis.conic.given) << c.diameter;
    EXPECT_EQ(analysis.conic.conic, 0) << c.diameter;
    EXPECT_EQ(analysis.conic.standardError, 0) << c.diameter;
    EXPECT_FALSE(std::signbit(analysis.conic.conic)) << c.diameter;
    ASSERT_TRUE(analysis.correctionPercent.has_value());
    EXPECT_FALSE(std::signbit(*analysis.correctionPercent)) << c.diameter;

    // The program's own reduction of the sphere, which the bulletin gives.
    ASSERT_TRUE(analysis.bulletin.has_value());
    const Bulletin& bulletin = *analysis.bulletin;
    const double r = c.radius;
    const ZoneTable& zones = bulletin.reduced.zoneTable;
    const auto& heights = bulletin.reduced.profileHeight;
    const auto zoneSlope = [&](int i) {
      return (heights[i] - heights[i - 1]) / (zones.hx[i] - zones.hx[i - 1]);
    };
    const auto sphereSlope = [&](int i) {
      return 1e6 * std::pow(zones.hm[i], 3) / (r * r * r);  // µrad
    };
    const int n = static_cast<int>(c.edges.size());
    const double defocus = (zoneSlope(n) - sphereSlope(n)) / zones.hm[n];
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(zoneSlope(i), sphereSlope(i) + defocus * zones.hm[i], 1e-3)
          << c.diameter << " zone " << i;
    }

    const double a4 = std::pow(c.diameter / 2.0, 4);
    const double rms = 1e6 * a4 / (4 * r * r * r) / (6 * std::sqrt(5.0));
    const double peakToValley = 1e6 * a4 / (16 * r * r * r);
    EXPECT_NEAR(analysis.disc.rmsNm, rms, 0.05 * rms) << c.diameter;
    EXPECT_NEAR(analysis.disc.peakToValleyNm, peakToValley, 0.1 * peakToValley) << c.diameter;
    const double phase = 2 * std::numbers::pi * analysis.disc.rmsNm / 560;
    EXPECT_NEAR(analysis.disc.strehlMarechal, std::exp(-phase * phase), 1e-12) << c.diameter;
    // Over a wavelength from the paraboloid: the bulletin gives it as "x Lambda".
    EXPECT_GT(bulletin.precision.lambdaRatio, 0) << c.diameter;
    EXPECT_LT(bulletin.precision.lambdaRatio, 1) << c.diameter;
    ASSERT_TRUE(bulletin.series.has_value());
    EXPECT_EQ(bulletin.series->largestDifferenceMm, 0) << c.diameter;
    EXPECT_EQ(bulletin.series->series[0].lambdaRatio, bulletin.precision.lambdaRatio);
  }
}

TEST(Wavefront, PureDefocusLeavesNoResidual) {
  ZoneLayout layout;
  layout.form = ZoneForm::Radii;
  layout.edgeMm = 100;
  std::vector<double> unit;
  std::vector<double> slopes;
  for (int k = 1; k <= 10; ++k) {
    layout.radiiMm.push_back(9.5 * k);
    unit.push_back(-9.5 * k);
    slopes.push_back(0.004 * 9.5 * k * 2);
  }
  const Profile focus = integrateSlopes(layout, unit);
  Profile wavefront = integrateSlopes(layout, slopes);
  for (ProfilePiece& piece : wavefront) {
    piece.heightNm += 3;
  }
  for (const double inner : {0.0, 30.0}) {
    const WavefrontFigures figures = wavefrontFigures(wavefront, focus, inner, 560);
    EXPECT_NEAR(figures.pistonNm, 3, 1e-9) << inner;
    EXPECT_NEAR(figures.focusShift, -0.008, 1e-12) << inner;
    EXPECT_NEAR(figures.rmsNm, 0, 1e-6) << inner;
    EXPECT_NEAR(figures.peakToValleyNm, 0, 1e-9) << inner;
    EXPECT_NEAR(figures.strehl, 1, 1e-12) << inner;
  }
}

// Pieces over which W is linear and the focus F = r² exactly, as one piece of radii carries.
Profile pieces(const std::function<double(double)>& heightNm,
               const std::function<double(double)>& slopeNmPerMm,
               const std::function<double(double)>& curvatureNmPerMm2,
               double innerMm,
               double outerMm,
               int count) {
  Profile profile;
  for (int k = 0; k < count; ++k) {
    const double r0 = innerMm + (outerMm - innerMm) * k / count;
    const double r1 = innerMm + (outerMm - innerMm) * (k + 1) / count;
    profile.push_back({r0, r1, heightNm(r0), slopeNmPerMm(r0), curvatureNmPerMm2(r0)});
  }
  return profile;
}

Profile squared(double innerMm, double outerMm, int count) {
  return pieces([](double r) { return r * r; }, [](double r) { return 2 * r; },
                [](double) { return 2.0; }, innerMm, outerMm, count);
}

// W = alpha r² + beta r⁴, quadratic in u = r²: against the best a + d r² with u uniform on
// [u0, u1] (length L), u² less its best line is L²/6 P2(t), t in [-1, 1]: RMS |beta| L² / (6
// sqrt 5), peak to valley |beta| L² / 4, and d = alpha + beta (u0 + u1). Pieces of W linear in
// r² are exact: W's Taylor piece at each start is taken, so fine ones follow it closely.
TEST(Wavefront, QuadraticPlusQuarticClosedForm) {
  const double alpha = 0.002;
  const double beta = -1e-7;
  const Profile wavefront =
      pieces([&](double r) { return alpha * r * r + beta * r * r * r * r; },
             [&](double r) { return 2 * alpha * r + 4 * beta * r * r * r; },
             [&](double r) { return 2 * alpha + 12 * beta * r * r; }, 0, 100, 4000);
  for (const double inner : {0.0, 40.0}) {
    const double u0 = inner * inner;
    const double u1 = 100.0 * 100.0;
    const double length = u1 - u0;
    const double rms = std::fabs(beta) * length * length / (6 * std::sqrt(5.0));
    const WavefrontFigures figures = wavefrontFigures(wavefront, squared(0, 100, 4000), inner, 560);
    EXPECT_NEAR(figures.rmsNm, rms, rms * 1e-4) << inner;
    EXPECT_NEAR(figures.peakToValleyNm, std::fabs(beta) * length * length / 4, rms * 1e-3) << inner;
    EXPECT_NEAR(figures.focusShift, alpha + beta * (u0 + u1), 1e-8) << inner;
    const double phase = 2 * std::numbers::pi * rms / 560;
    EXPECT_NEAR(figures.strehlMarechal, std::exp(-phase * phase), 1e-6) << inner;
  }
}

// The mean of exp(i phase(u)) over u in [u0, u1], squared: the Strehl ratio of a round pupil
// whose phase is given in u = r², uniform over the annulus as r dr is; by Simpson's rule over
// steps far finer than the phase's turns.
double strehlInU(const std::function<double(double)>& phase, double u0, double u1) {
  constexpr int kSteps = 200000;
  const double step = (u1 - u0) / kSteps;
  double re = 0;
  double im = 0;
  for (int k = 0; k <= kSteps; ++k) {
    const double weight = k == 0 || k == kSteps ? 1 : k % 2 == 1 ? 4 : 2;
    const double p = phase(u0 + k * step);
    re += weight * std::cos(p);
    im += weight * std::sin(p);
  }
  const double scale = step / 3 / (u1 - u0);
  return (re * re + im * im) * scale * scale;
}

// A perfect pupil, with or without a piston, has a Strehl of 1; a defocus W = alpha r² turns
// the phase evenly in u = r², whose mean over [u0, u1] is sinc²(beta (u1 - u0) / 2) for
// beta = 2 pi alpha / lambda: 8 / pi² for a quarter wave of defocus over the disc, 0 for a
// whole wave. Nearly 900 waves of defocus turn the phase past the pupil's bound of steps.
TEST(Strehl, PerfectPupilAndPureDefocus) {
  const struct {
    double alphaNmPerMm2;
    double pistonNm;
    double innerMm;
  } cases[] = {{0, 0, 0},      {0, 137, 0},    {0, 0, 40},    {0.0014, 0, 0}, {0.0014, 9, 40},
               {0.014, 0, 0},  {0.028, 0, 0},  {0.056, 0, 0}, {50, 0, 0},     {50, 0, 90},
               {0.056, 0, 40}, {0.07, -20, 0}, {0.5, 0, 0},   {0.5, 0, 90}};
  for (const auto& c : cases) {
    const double alpha = c.alphaNmPerMm2;
    const Profile wavefront = pieces([&](double r) { return c.pistonNm + alpha * r * r; },
                                     [&](double r) { return 2 * alpha * r; },
                                     [&](double) { return 2 * alpha; }, 0, 100, 7);
    const double half = std::numbers::pi * alpha * (1e4 - c.innerMm * c.innerMm) / 560;
    const double expected = half == 0 ? 1 : std::pow(std::sin(half) / half, 2);
    EXPECT_NEAR(strehlRatio(wavefront, c.innerMm, 560), expected, 1e-9)
        << alpha << " " << c.innerMm;
  }
}

// Spherical aberration W = A (rho⁴ - rho²) against the phase integrated apart in u = rho²;
// at A = a⁴ / (4 R³), a 200 mm f/5 sphere against its paraboloid, Maréchal's form gives 0.001.
TEST(Strehl, SphericalAberration) {
  const struct {
    double coefficientNm;
    double innerMm;
  } cases[] = {{28, 0}, {140, 0}, {280, 0}, {280, 40}, {1120, 0}, {3125, 0}, {3125, 40}};
  for (const auto& c : cases) {
    const double a = 100;
    const double coefficient = c.coefficientNm;
    const auto rho = [&](double r) { return r / a; };
    const Profile wavefront =
        pieces([&](double r) { return coefficient * (std::pow(rho(r), 4) - std::pow(rho(r), 2)); },
               [&](double r) { return coefficient * (4 * std::pow(rho(r), 3) - 2 * rho(r)) / a; },
               [&](double r) { return coefficient * (12 * std::pow(rho(r), 2) - 2) / (a * a); }, 0,
               a, 4000);
    const double inner = std::pow(rho(c.innerMm), 2);
    const double expected = strehlInU(
        [&](double u) { return 2 * std::numbers::pi * coefficient * (u * u - u) / 560; }, inner, 1);
    EXPECT_NEAR(strehlRatio(wavefront, c.innerMm, 560), expected, 1e-6)
        << coefficient << " " << c.innerMm;
  }
}

// At the best focus, spherical aberration alone leaves beta (u - (u0 + u1) / 2)² and a piston
// (see QuadraticPlusQuarticClosedForm): the Strehl is that phase's, and below an RMS of a tenth
// of a wave Maréchal's form, 1 - phase² + phase⁴ / 2, agrees with it to the order of phase⁴.
TEST(Strehl, AtTheBestFocusAndMarechal) {
  for (const double beta : {-1e-7, 1e-6, -4e-6, 1e-5, 4e-5}) {
    const Profile wavefront = pieces([&](double r) { return beta * r * r * r * r; },
                                     [&](double r) { return 4 * beta * r * r * r; },
                                     [&](double r) { return 12 * beta * r * r; }, 0, 100, 4000);
    for (const double inner : {0.0, 40.0}) {
      const double u0 = inner * inner;
      const double middle = (u0 + 1e4) / 2;
      const WavefrontFigures figures =
          wavefrontFigures(wavefront, squared(0, 100, 4000), inner, 560);
      const double expected = strehlInU(
          [&](double u) { return 2 * std::numbers::pi * beta * (u - middle) * (u - middle) / 560; },
          u0, 1e4);
      EXPECT_NEAR(figures.strehl, expected, 1e-6) << beta << " " << inner;
      const double phase = 2 * std::numbers::pi * figures.rmsNm / 560;
      if (phase < 2 * std::numbers::pi / 10) {
        EXPECT_NEAR(figures.strehl, figures.strehlMarechal, std::pow(phase, 4))
            << beta << " " << inner;
      }
    }
  }
}

// W = r on [0, 1] against a + d r²: d = 4/5, a = 4/15, and the residual peaks at r = 5/8,
// inside the piece, at 11/240: P-V 5/16 where the ends alone give 1/5; RMS sqrt(1/450).
TEST(Wavefront, PeakInsideAPiece) {
  const Profile line{{0, 1, 0, 1, 0}};
  const WavefrontFigures figures = wavefrontFigures(line, squared(0, 1, 1), 0, 560);
  EXPECT_NEAR(figures.focusShift, 0.8, 1e-12);
  EXPECT_NEAR(figures.pistonNm, 4.0 / 15, 1e-12);
  EXPECT_NEAR(figures.peakToValleyNm, 5.0 / 16, 1e-12);
  EXPECT_NEAR(figures.rmsNm, std::sqrt(1.0 / 450), 1e-12);
}

// Zones' slopes spread as their form says: held across contiguous zones; linear between pins
// from 0 at the centre, and on along the last line out to the edge.
TEST(Wavefront, SlopesOfEachForm) {
  ZoneLayout edges;
  edges.form = ZoneForm::Edges;
  edges.edgesMm = {10, 30, 60};
  edges.edgeMm = 60;
  const std::vector<double> two{1, -2};
  const Profile held = integrateSlopes(edges, two);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].r0Mm, 10);
  EXPECT_EQ(held[1].heightAt(60), 20 - 60);

  ZoneLayout pins;
  pins.form = ZoneForm::Radii;
  pins.radiiMm = {20, 40};
  pins.edgeMm = 50;
  const std::vector<double> slopes{2, 3};
  const Profile linear = integrateSlopes(pins, slopes);
  ASSERT_EQ(linear.size(), 3u);
  // Slope r/10 to 20 mm, then 1 + r/20: heights 20, then 20 + 20 + 30 = 70, then 70 + 10 *
  // 3 + 1/20 * 100 / 2.
  EXPECT_NEAR(linear[0].heightAt(20), 20, 1e-12);
  EXPECT_NEAR(linear[1].heightAt(40), 70, 1e-12);
  EXPECT_NEAR(linear[2].heightAt(50), 70 + 30 + 2.5, 1e-12);
  EXPECT_EQ(linear[2].r1Mm, 50);
}

TEST(Wavefront, Refusals) {
  const Profile line{{0, 10, 0, 1, 0}};
  const Profile empty;
  EXPECT_THROW(wavefrontFigures(empty, empty, 0, 560), AnalysisError);
  EXPECT_THROW(wavefrontFigures(line, squared(0, 10, 2), 0, 560), AnalysisError);
  EXPECT_THROW(wavefrontFigures(line, squared(0, 10, 1), 10, 560), AnalysisError);
  const Profile gap{{0, 10, 0, 1, 0}, {11, 20, 0, 1, 0}};
  const Profile gapFocus{{0, 10, 0, 1, 0}, {11, 20, 0, 1, 0}};
  EXPECT_THROW(wavefrontFigures(gap, gapFocus, 0, 560), AnalysisError);
}

// Readings traced from conics of known constants come back as those constants.
TEST(Correction, ConicOfKnownConstant) {
  const std::vector<double> radii{19.5, 55.25, 82, 101.25, 117.5};
  for (const Source source : {Source::Fixed, Source::Moving}) {
    for (const double k : {-1.0, -0.75, -1.2, 0.0, -4.0}) {
      std::vector<ZoneSample> zones;
      zones.reserve(radii.size());
      for (const double h : radii) {
        zones.push_back({h, 2, 12 + readingOf(Surface{1250, k}, h, source), 0});
      }
      const ConicFit fit = fitConic(zones, 1250, source);
      ASSERT_TRUE(fit.given) << k;
      EXPECT_EQ(fit.readings, 10u);
      EXPECT_NEAR(fit.conic, k, 1e-9) << k;
      EXPECT_NEAR(fit.offsetMm, 12, 1e-9) << k;
      EXPECT_NEAR(fit.standardError, 0, 1e-8) << k;
    }
  }
}

// Two zones each read c + e(h, K) + d and - d: the conic is K, every residual d, so the
// variance is 4 d² / 2, and the standard error sqrt 2 d / |e_K(h2) - e_K(h1)|, the
// derivatives of the expectation in K taken from this test's trace.
TEST(Correction, StandardErrorOfTheConic) {
  const double d = 0.01;
  const double k = -1.1;
  const auto expected = [&](double h, double conic) {
    return fixedSourceReading(Surface{800, conic}, h);
  };
  const auto derivative = [&](double h) {
    return (expected(h, k + 1e-5) - expected(h, k - 1e-5)) / 2e-5;
  };
  const std::vector<ZoneSample> zones{{30, 2, 3 + expected(30, k), 2 * d * d},
                                      {90, 2, 3 + expected(90, k), 2 * d * d}};
  const ConicFit fit = fitConic(zones, 800, Source::Fixed);
  ASSERT_TRUE(fit.given);
  EXPECT_NEAR(fit.conic, k, 1e-9);
  EXPECT_NEAR(fit.standardError, std::sqrt(2.0) * d / std::fabs(derivative(90) - derivative(30)),
              1e-7);

  const std::vector<ZoneSample> two{{30, 1, 3, 0}, {90, 1, 4, 0}};
  EXPECT_FALSE(fitConic(two, 800, Source::Fixed).given);
  const std::vector<ZoneSample> oneZone{{30, 3, 3, 0.1}, {90, 0, 0, 0}};
  EXPECT_FALSE(fitConic(oneZone, 800, Source::Fixed).given);
}

// The worked example read three times, the last two 0.01 mm longer and shorter: in zone 1 the
// six readings are 10.15 10.17 10.16 10.18 10.14 10.16, whose deviations from 10.16 square to
// 10 × 10⁻⁴: standard deviation sqrt(2 × 10⁻⁴), standard error that over sqrt 6.
TEST(Averaging, ThreeTests) {
  const std::vector<Measurement> tests{workedExample(), workedExample(0.01), workedExample(-0.01)};
  const Analysis analysis = analyse(tests, {});
  EXPECT_EQ(analysis.testCount, 3u);
  EXPECT_EQ(analysis.test.readingsMm.size(), 6u);
  ASSERT_EQ(analysis.zones.size(), 4u);
  const double means[] = {10.16, 11.31, 12.76, 14.2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(analysis.zones[i].readings, 6u);
    EXPECT_NEAR(analysis.zones[i].meanMm, means[i], 1e-12) << i;
    EXPECT_NEAR(analysis.zones[i].standardDeviationMm, std::sqrt(2e-4), 1e-9) << i;
    EXPECT_NEAR(analysis.zones[i].standardErrorMm, std::sqrt(2e-4 / 6), 1e-9) << i;
  }
  // The means are the worked example's: its figures, and the bulletin of the means.
  ASSERT_TRUE(analysis.bulletin.has_value());
  EXPECT_FALSE(analysis.bulletin->series.has_value());
  EXPECT_EQ(analysis.bulletin->reduced.zoneTable.md1[3],
            analysis.bulletin->reduced.zoneTable.md2[3]);
  EXPECT_NEAR(analysis.bulletin->precision.lambdaRatio, 110.6, 0.2);
  EXPECT_NEAR(analysis.disc.rmsNm, 1.341487, 1e-5);
  // The fit through all 24 readings: the same conic, its error from six readings a zone.
  EXPECT_EQ(analysis.conic.readings, 24u);
  EXPECT_NEAR(analysis.conic.conic, -1.00053605, 1e-7);
  EXPECT_LT(analysis.conic.standardError, 0.0039505);
}

TEST(Averaging, TestsOfAnotherMirror) {
  Measurement otherRadius = workedExample();
  otherRadius.radiusMm = 2010;
  Measurement otherZone = workedExample();
  otherZone.zonesMm[2] = 65;
  Measurement otherCount = measured(200, 2000, ZoneForm::Edges, {0, 36, 66, 100}, {{1, 2, 3}});
  Measurement otherForm = workedExample();
  otherForm.zoneForm = ZoneForm::Radii;
  otherForm.zonesMm = {18, 51, 74.5, 91.5};
  Measurement otherSource = workedExample();
  otherSource.source = Source::Moving;
  Measurement otherGauge = workedExample();
  otherGauge.gauge = Gauge::Inward;
  Measurement otherTarget = workedExample();
  otherTarget.targetConic = -1.1;
  const std::pair<Measurement, std::string> cases[] = {
      {otherRadius, "radius 2010 mm against 2000 mm"},
      {otherZone, "zone 2 outer edge 65 mm against 66 mm"},
      {otherCount, "3 zones against 4"},
      {otherForm, "zones as radii against edges"},
      {otherSource, "a moving source against a fixed one"},
      {otherGauge, "an inward gauge against an outward one"},
      {otherTarget, "target conic -1.1 against -1"},
  };
  for (const auto& [other, message] : cases) {
    const std::vector<Measurement> tests{workedExample(), workedExample(0.01), other};
    try {
      analyse(tests, {});
      ADD_FAILURE() << "averaged: " << message;
    } catch (const TestMismatch& mismatch) {
      EXPECT_EQ(mismatch.index, 2u);
      EXPECT_EQ(std::string(mismatch.what()), message);
    }
  }
  // Units and what the tests are told apart by do not matter.
  Measurement inches = workedExample(0.01);
  inches.unit = LengthUnit::Inch;
  inches.reference = "séance 3";
  inches.obstructionMm = 30;
  const std::vector<Measurement> tests{workedExample(), inches};
  EXPECT_EQ(analyse(tests, {}).obstructionMm, 0);
}

TEST(Analysis, Refusals) {
  const Measurement oneZone = measured(200, 2000, ZoneForm::Edges, {0, 100}, {{10}, {11}});
  const Measurement unordered =
      measured(200, 2000, ZoneForm::Radii, {50, 40}, {{10, 11}, {10, 11}});
  const Measurement notRead = measured(200, 2000, ZoneForm::Radii, {50, 80}, {{kNan, 11}});
  const Measurement noZone = measured(200, 2000, ZoneForm::Edges, {0}, {{}});
  for (const Measurement& test : {oneZone, unordered, notRead, noZone}) {
    EXPECT_THROW(analysed(test), AnalysisError);
  }
  // Figures beyond the range of numbers: the spread of readings of ±1e308, the tolerance and
  // the transverse aberration of a mirror of a radius of 1e150 mm.
  const Measurement spread =
      measured(200, 2000, ZoneForm::Edges, {0, 50, 100}, {{1e308, -1e308}, {-1e308, 1e308}});
  const Measurement farOff =
      measured(200, 1e150, ZoneForm::Edges, {0, 30, 60, 100}, {{1.7e308, 1, 2}, {1.7e308, 2, 3}});
  for (const Measurement& test : {spread, farOff}) {
    try {
      analysed(test);
      ADD_FAILURE() << "analysed";
    } catch (const AnalysisError& error) {
      EXPECT_STREQ(error.what(), "the test's wavefront comes out beyond the range of numbers");
    }
  }
  AnalysisOptions noLight;
  noLight.wavelengthNm = 0;
  AnalysisOptions allShadow;
  allShadow.obstructionMm = 200;
  AnalysisOptions negative;
  negative.obstructionMm = -3;
  for (const AnalysisOptions& options : {noLight, allShadow, negative}) {
    EXPECT_THROW(analysed(workedExample(), options), AnalysisError);
  }
  EXPECT_THROW(analyse(std::span<const Measurement>(), {}), AnalysisError);
}

// Tests the screens cannot take have no bulletin: pins, zones from off the centre, more than
// six zones, a target other than the paraboloid.
TEST(Analysis, BulletinOnlyForTheScreensShape) {
  Measurement pins = workedExample();
  pins.zoneForm = ZoneForm::Radii;
  pins.zonesMm = {18, 51, 74.5, 91.5};
  Measurement offCentre = workedExample();
  offCentre.zonesMm[0] = 5;
  Measurement seven = measured(200, 2000, ZoneForm::Edges, {0, 10, 20, 30, 40, 50, 60, 70},
                               {{1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6}});
  Measurement hyperboloid = workedExample();
  hyperboloid.targetConic = -1.1;
  for (const Measurement& test : {pins, offCentre, seven, hyperboloid}) {
    EXPECT_FALSE(analysed(test).bulletin.has_value());
  }
  // Beyond the range of the screens' floats: no bulletin, the figures all the same.
  const Measurement huge =
      measured(1e40, 1e41, ZoneForm::Edges, {0, 1e39, 5e39}, {{1, 2e-3}, {1, 2e-3}});
  const Analysis beyond = analysed(huge);
  EXPECT_FALSE(beyond.bulletin.has_value());
  EXPECT_TRUE(std::isfinite(beyond.disc.rmsNm));
  Measurement inward = workedExample();
  for (std::vector<double>& series : inward.readingsMm) {
    for (double& reading : series) {
      reading = 30 - reading;
    }
  }
  inward.gauge = Gauge::Inward;
  const Analysis turned = analysed(inward);
  ASSERT_TRUE(turned.bulletin.has_value());
  EXPECT_EQ(turned.bulletin->precision.bestParabola, 4);
  EXPECT_NEAR(turned.bulletin->precision.lambdaRatio, 110.6, 0.2);
  EXPECT_NEAR(turned.conic.conic, -1.00053605, 1e-7);
}

}  // namespace
}  // namespace couteau
