#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "analysis.h"
#include "mirror_record.h"

namespace couteau {
namespace {

// A test as the entry and the readings screen leave it, before any reduction.
MirrorTest typedTest(float diameter,
                     float radius,
                     const std::vector<float>& edges,
                     const std::vector<float>& md1,
                     const std::vector<float>& md2) {
  MirrorTest test;
  test.diameter = diameter;
  test.radius = radius;
  test.zoneCount = static_cast<float>(edges.size());
  ZoneTable& zones = test.zoneTable;
  std::copy(edges.begin(), edges.end(), zones.hx.begin() + 1);
  std::copy(md1.begin(), md1.end(), zones.md1.begin() + 1);
  std::copy(md2.begin(), md2.end(), zones.md2.begin() + 1);
  for (int i = 1; i <= std::ssize(edges); ++i) {
    zones.hm[i] = static_cast<float>((double{zones.hx[i]} + zones.hx[i - 1]) / 2);
  }
  return test;
}

MirrorTest workedExample(double shiftMm = 0) {
  std::vector<float> md1{10.15f, 11.30f, 12.75f, 14.19f};
  std::vector<float> md2{10.17f, 11.32f, 12.77f, 14.21f};
  for (std::size_t i = 0; i < md1.size(); ++i) {
    md1[i] = static_cast<float>(double{md1[i]} + shiftMm);
    md2[i] = static_cast<float>(double{md2[i]} + shiftMm);
  }
  return typedTest(200, 2000, {36, 66, 83, 100}, md1, md2);
}

// The profile sampled finely enough that linear pieces follow the curve.
std::vector<ProfilePoint> sampled(const std::function<double(double)>& heightNm,
                                  double outerMm,
                                  int pieces = 4000) {
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= pieces; ++k) {
    const double r = outerMm * k / pieces;
    profile.push_back({r, heightNm(r)});
  }
  return profile;
}

// Reference figures of the worked example worked out apart, by a fine midpoint rule over the
// linear profile of its reduced heights, and the residual at the zone edges and a dense grid.
TEST(Analysis, WorkedExampleFigures) {
  const MirrorTest test = workedExample();
  AnalysisOptions options;
  options.obstructionMm = 50;
  const Analysis analysis = analyse(std::span(&test, 1), options);

  EXPECT_EQ(analysis.bulletin.bestParabola, 4);
  EXPECT_NEAR(analysis.bulletin.lambdaRatio, 110.6, 0.05);
  EXPECT_NEAR(analysis.bulletin.largestDeviationNm, 5.061, 0.0005);

  EXPECT_NEAR(analysis.disc.focusNm, -0.481484, 1e-5);
  EXPECT_NEAR(analysis.disc.focusNmPerMm2, -0.000013413, 1e-9);
  EXPECT_NEAR(analysis.disc.rmsNm, 1.341458, 1e-5);
  EXPECT_NEAR(analysis.disc.peakToValleyNm, 5.095229, 1e-5);
  EXPECT_NEAR(analysis.disc.strehl, 0.9997735, 1e-7);

  ASSERT_TRUE(analysis.annulus.has_value());
  EXPECT_EQ(analysis.annulus->innerRadiusMm, 25);
  EXPECT_NEAR(analysis.annulus->rmsNm, 1.369972, 1e-5);
  EXPECT_NEAR(analysis.annulus->peakToValleyNm, 5.118147, 1e-5);
  EXPECT_NEAR(analysis.annulus->strehl, 0.9997638, 1e-7);

  ASSERT_TRUE(analysis.correction.given);
  EXPECT_EQ(analysis.correction.readings, 8u);
  EXPECT_NEAR(analysis.correction.slope, 1.0016276, 1e-6);
  EXPECT_NEAR(analysis.correction.standardError, 0.0039953, 1e-6);

  // Series 2 reads series 1 plus 0.02 mm in every zone: the same profile.
  ASSERT_TRUE(analysis.series.has_value());
  for (const Precision& series : analysis.series->series) {
    EXPECT_EQ(series.bestParabola, 4);
    EXPECT_NEAR(series.lambdaRatio, 110.6, 0.2);
  }
  EXPECT_NEAR(analysis.series->largestDifferenceMm, 0.02, 1e-5);
  EXPECT_TRUE(analysis.zones.empty());
}

TEST(Analysis, TheRecordIsLeftAsItWas) {
  mirrorTest = workedExample(3);
  mirrorTest.clientRef = "before";
  const MirrorTest test = workedExample();
  analyse(std::span(&test, 1), {});
  EXPECT_EQ(mirrorTest.clientRef, "before");
  EXPECT_EQ(mirrorTest.zoneTable.md1[1], workedExample(3).zoneTable.md1[1]);
  EXPECT_EQ(mirrorTest.bestParabola, 0);
  mirrorTest = MirrorTest{};
}

// A moving source reads half the displacement: halved readings analysed as moving give the
// figures of the fixed source's readings.
TEST(Analysis, MovingSourceDoublesTheReadings) {
  MirrorTest halved = workedExample();
  for (int i = 1; i <= 4; ++i) {
    halved.zoneTable.md1[i] /= 2;
    halved.zoneTable.md2[i] /= 2;
  }
  AnalysisOptions moving;
  moving.source = Source::Moving;
  const Analysis analysis = analyse(std::span(&halved, 1), moving);
  EXPECT_NEAR(analysis.disc.rmsNm, 1.341458, 1e-5);
  EXPECT_NEAR(analysis.correction.slope, 1.0016276, 1e-6);
  EXPECT_EQ(analysis.reduced.zoneTable.md1[4], 14.19f);
}

// Readings of a perfect paraboloid: no profile, so no residual, and a full correction.
TEST(Analysis, PerfectParaboloid) {
  const std::vector<float> edges{39, 71.5f, 92.5f, 110, 125};
  std::vector<float> readings;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const double hm = (edges[i] + (i == 0 ? 0.0 : edges[i - 1])) / 2;
    readings.push_back(static_cast<float>(5 + hm * hm / 1500));
  }
  const MirrorTest test = typedTest(250, 1500, edges, readings, readings);
  const Analysis analysis = analyse(std::span(&test, 1), {});
  EXPECT_NEAR(analysis.disc.rmsNm, 0, 0.01);
  EXPECT_NEAR(analysis.disc.strehl, 1, 1e-8);
  EXPECT_NEAR(analysis.correction.slope, 1, 1e-5);
  EXPECT_NEAR(analysis.correction.standardError, 0, 1e-5);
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
    const std::vector<float> readings(c.edges.size(), c.readingMm);
    const MirrorTest test = typedTest(c.diameter, c.radius, c.edges, readings, readings);
    const Analysis analysis = analyse(std::span(&test, 1), {});

    ASSERT_TRUE(analysis.correction.given) << c.diameter;
    EXPECT_EQ(analysis.correction.slope, 0) << c.diameter;
    EXPECT_EQ(analysis.correction.standardError, 0) << c.diameter;
    EXPECT_FALSE(std::signbit(analysis.correction.conicConstant())) << c.diameter;

    const double r = c.radius;
    const ZoneTable& zones = analysis.reduced.zoneTable;
    const auto& heights = analysis.reduced.profileHeight;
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
    EXPECT_NEAR(analysis.disc.strehl, std::exp(-phase * phase), 1e-12) << c.diameter;
    // Over a wavelength from the paraboloid: the bulletin gives it as "x Lambda".
    EXPECT_GT(analysis.bulletin.lambdaRatio, 0) << c.diameter;
    EXPECT_LT(analysis.bulletin.lambdaRatio, 1) << c.diameter;
    ASSERT_TRUE(analysis.series.has_value());
    EXPECT_EQ(analysis.series->largestDifferenceMm, 0) << c.diameter;
    EXPECT_EQ(analysis.series->series[0].lambdaRatio, analysis.bulletin.lambdaRatio);
  }
}

TEST(Wavefront, PureDefocusLeavesNoResidual) {
  const auto profile = sampled([](double r) { return 3 - 0.004 * r * r; }, 100);
  for (const double inner : {0.0, 30.0}) {
    const WavefrontFigures figures = wavefrontFigures(profile, inner, 560);
    EXPECT_NEAR(figures.focusNm, 3, 1e-5) << inner;
    EXPECT_NEAR(figures.focusNmPerMm2, -0.004, 1e-9) << inner;
    EXPECT_NEAR(figures.rmsNm, 0, 1e-5) << inner;
    EXPECT_NEAR(figures.peakToValleyNm, 0, 1e-5) << inner;
    EXPECT_NEAR(figures.strehl, 1, 1e-12) << inner;
  }
}

// W = alpha r² + beta r⁴. With u = r² uniform on [u0, u1] (length L), u² less its best line
// is L²/6 P2(t), t in [-1, 1]: RMS |beta| L² / (6 sqrt 5), peak to valley |beta| L² / 4, and
// the fitted curvature alpha + beta (u0 + u1).
TEST(Wavefront, QuadraticPlusQuarticClosedForm) {
  const double alpha = 0.002;
  const double beta = -1e-7;
  const auto profile = sampled([&](double r) { return alpha * r * r + beta * r * r * r * r; }, 100);
  for (const double inner : {0.0, 40.0}) {
    const double u0 = inner * inner;
    const double u1 = 100.0 * 100.0;
    const double length = u1 - u0;
    const double rms = std::fabs(beta) * length * length / (6 * std::sqrt(5.0));
    const WavefrontFigures figures = wavefrontFigures(profile, inner, 560);
    EXPECT_NEAR(figures.rmsNm, rms, rms * 1e-5) << inner;
    EXPECT_NEAR(figures.peakToValleyNm, std::fabs(beta) * length * length / 4, rms * 1e-4) << inner;
    EXPECT_NEAR(figures.focusNmPerMm2, alpha + beta * (u0 + u1), 1e-9) << inner;
    const double phase = 2 * std::numbers::pi * rms / 560;
    EXPECT_NEAR(figures.strehl, std::exp(-phase * phase), 1e-6) << inner;
  }
}

// W = r on [0, 1]: b = 4/5, a = 4/15, and the residual peaks at r = 5/8, inside the zone, at
// 11/240: P-V 5/16 where the ends alone give 1/5; RMS sqrt(1/450).
TEST(Wavefront, PeakInsideAZone) {
  const std::vector<ProfilePoint> profile{{0, 0}, {1, 1}};
  const WavefrontFigures figures = wavefrontFigures(profile, 0, 560);
  EXPECT_NEAR(figures.focusNmPerMm2, 0.8, 1e-12);
  EXPECT_NEAR(figures.focusNm, 4.0 / 15, 1e-12);
  EXPECT_NEAR(figures.peakToValleyNm, 5.0 / 16, 1e-12);
  EXPECT_NEAR(figures.rmsNm, std::sqrt(1.0 / 450), 1e-12);
}

TEST(Wavefront, Refusals) {
  const std::vector<ProfilePoint> flat{{0, 0}, {10, 1}, {10, 2}};
  EXPECT_THROW(wavefrontFigures(flat, 0, 560), AnalysisError);
  const std::vector<ProfilePoint> lone{{0, 0}};
  EXPECT_THROW(wavefrontFigures(lone, 0, 560), AnalysisError);
  const std::vector<ProfilePoint> line{{0, 0}, {10, 1}};
  EXPECT_THROW(wavefrontFigures(line, 10, 560), AnalysisError);
}

// Readings c - K Hm²/R of a conic of constant K, for a fixed source.
TEST(Correction, ConicOfKnownConstant) {
  const std::vector<float> edges{39, 71.5f, 92.5f, 110, 125};
  for (const double k : {-1.0, -0.75, -1.2, 0.0}) {
    std::vector<Reading> readings;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const double hm = (edges[i] + (i == 0 ? 0.0 : edges[i - 1])) / 2;
      const double x = hm * hm / 2500;
      const double reading = static_cast<float>(12 - k * x);
      readings.push_back({x, reading});
      readings.push_back({x, reading});
    }
    const Correction correction = fitCorrection(readings);
    ASSERT_TRUE(correction.given) << k;
    EXPECT_NEAR(-correction.slope, k, 2e-6) << k;
    EXPECT_NEAR(correction.standardError, 0, 2e-6) << k;
  }
}

// Two zones Delta apart, each read c + s x + d and c + s x - d: the slope is s, the residuals
// are all d, so the standard error is sqrt(4 d² / 2 / Delta²) = sqrt 2 d / Delta.
TEST(Correction, StandardErrorOfTheSlope) {
  const double d = 0.01;
  const std::vector<Reading> readings{
      {1, 3 + 0.9 + d}, {1, 3 + 0.9 - d}, {4, 3 + 3.6 + d}, {4, 3 + 3.6 - d}};
  const Correction correction = fitCorrection(readings);
  ASSERT_TRUE(correction.given);
  EXPECT_NEAR(correction.slope, 0.9, 1e-12);
  EXPECT_NEAR(correction.standardError, std::sqrt(2.0) * d / 3, 1e-12);

  const std::vector<Reading> two{{1, 3}, {2, 4}};
  EXPECT_FALSE(fitCorrection(two).given);
  const std::vector<Reading> oneX{{2, 3}, {2, 4}, {2, 5}};
  EXPECT_FALSE(fitCorrection(oneX).given);
}

// The worked example read three times, the last two 0.01 mm longer and shorter: in zone 1 the
// six readings are 10.15 10.17 10.16 10.18 10.14 10.16, whose deviations from 10.16 square to
// 10 × 10⁻⁴: standard deviation sqrt(2 × 10⁻⁴), standard error that over sqrt 6.
TEST(Averaging, ThreeTests) {
  const std::vector<MirrorTest> tests{workedExample(), workedExample(0.01), workedExample(-0.01)};
  const Analysis analysis = analyse(tests, {});
  EXPECT_EQ(analysis.testCount, 3u);
  EXPECT_FALSE(analysis.series.has_value());
  ASSERT_EQ(analysis.zones.size(), 4u);
  const double means[] = {10.16, 11.31, 12.76, 14.2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(analysis.zones[i].meanMm, means[i], 1e-6) << i;
    EXPECT_NEAR(analysis.zones[i].standardDeviationMm, std::sqrt(2e-4), 1e-6) << i;
    EXPECT_NEAR(analysis.zones[i].standardErrorMm, std::sqrt(2e-4 / 6), 1e-6) << i;
  }
  // Both series at the mean readings: the worked example's profile.
  EXPECT_EQ(analysis.reduced.zoneTable.md1[3], analysis.reduced.zoneTable.md2[3]);
  EXPECT_NEAR(analysis.bulletin.lambdaRatio, 110.6, 0.2);
  EXPECT_NEAR(analysis.disc.rmsNm, 1.3415, 2e-3);
  // The line through all 24 readings.
  EXPECT_EQ(analysis.correction.readings, 24u);
  EXPECT_NEAR(analysis.correction.slope, 1.0016275, 1e-6);
  EXPECT_NEAR(analysis.correction.standardError, 0.0023813, 1e-6);
}

TEST(Averaging, TestsOfAnotherMirror) {
  MirrorTest otherRadius = workedExample();
  otherRadius.radius = 2010;
  MirrorTest otherZone = workedExample();
  otherZone.zoneTable.hx[2] = 65;
  MirrorTest otherCount = typedTest(200, 2000, {36, 66, 100}, {1, 2, 3}, {1, 2, 3});
  for (const MirrorTest& other : {otherRadius, otherZone, otherCount}) {
    const std::vector<MirrorTest> tests{workedExample(), workedExample(0.01), other};
    try {
      analyse(tests, {});
      ADD_FAILURE() << "averaged";
    } catch (const TestMismatch& mismatch) {
      EXPECT_EQ(mismatch.index, 2u);
    }
  }
}

TEST(Analysis, Refusals) {
  MirrorTest noZone = workedExample();
  noZone.zoneCount = 0;
  const MirrorTest oneZone = typedTest(200, 2000, {100}, {10}, {11});
  const MirrorTest radiiOutOfOrder = typedTest(200, 2000, {50, 40}, {10, 11}, {10, 11});
  const MirrorTest negativeReading = typedTest(200, 2000, {50, 100}, {-1, 11}, {10, 11});
  // Finite readings whose profile overflows the floats of the record.
  const MirrorTest hugeReading = typedTest(200, 2000, {50, 100}, {3e37f, 11}, {10, 11});
  for (const MirrorTest& test : {noZone, oneZone, radiiOutOfOrder, negativeReading, hugeReading}) {
    EXPECT_THROW(analyse(std::span(&test, 1), {}), AnalysisError);
  }
  const MirrorTest test = workedExample();
  AnalysisOptions noLight;
  noLight.wavelengthNm = 0;
  AnalysisOptions allShadow;
  allShadow.obstructionMm = 200;
  for (const AnalysisOptions& options : {noLight, allShadow}) {
    EXPECT_THROW(analyse(std::span(&test, 1), options), AnalysisError);
  }
}

}  // namespace
}  // namespace couteau
