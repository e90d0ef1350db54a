#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "simulation.h"

namespace couteau {
namespace {

// A mirror of that conic without error, read at four zones.
MeasuredMirror conicMirror(double diameterMm,
                           double radiusMm,
                           double conic,
                           Source source = Source::Fixed) {
  MeasuredMirror mirror;
  mirror.diameterMm = diameterMm;
  mirror.radiusMm = radiusMm;
  mirror.targetConic = conic;
  mirror.source = source;
  for (const double fraction : {0.18, 0.51, 0.745, 0.915}) {
    mirror.zoneRadiiMm.push_back(fraction * diameterMm / 2);
  }
  return mirror;
}

// A test of the worked example's mirror and zones, each zone read at readingsMm and 0.02 mm
// further.
Measurement workedExampleTest(const std::vector<double>& readingsMm) {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = 2000;
  test.zonesMm = {0, 36, 66, 83, 100};
  test.readingsMm = {readingsMm, readingsMm};
  for (double& reading : test.readingsMm[1]) {
    reading += 0.02;
  }
  return test;
}

// The column of a picture's pixel centre at x mm from the mirror's centre, and back.
int columnAt(const GreyPicture& image, double diameterMm, double xMm) {
  return static_cast<int>(std::floor(image.widthPx / 2.0 + xMm / diameterMm * image.widthPx));
}
double xOfColumn(const GreyPicture& image, double diameterMm, double column) {
  return (column + 0.5 - image.widthPx / 2.0) * diameterMm / image.widthPx;
}
int rowAt(const GreyPicture& image, double diameterMm, double yMm) {
  return static_cast<int>(std::floor(image.heightPx / 2.0 - yMm / diameterMm * image.heightPx));
}

// The places, mm from the centre, where a row's grey crosses mid-grey between two pixels
// well inside the disc, found by interpolation.
std::vector<double> crossings(const GreyPicture& image, double diameterMm, int row) {
  std::vector<double> found;
  const double y = (image.heightPx / 2.0 - row - 0.5) * diameterMm / image.heightPx;
  const double inside = diameterMm / 2 - 3 * diameterMm / image.widthPx;
  for (int x = 0; x + 1 < image.widthPx; ++x) {
    const double left = image.at(x, row) - 127.5;
    const double right = image.at(x + 1, row) - 127.5;
    const double xMm = xOfColumn(image, diameterMm, x);
    const double nextMm = xOfColumn(image, diameterMm, x + 1);
    if (std::hypot(xMm, y) > inside || std::hypot(nextMm, y) > inside) {
      continue;
    }
    if ((left < 0) != (right < 0)) {
      found.push_back(xMm + (nextMm - xMm) * left / (left - right));
    }
  }
  return found;
}

// The knife's or grating's null of a zone from the conic's series about the paraxial centre of
// curvature: to h⁴ for a fixed source, for a moving one exactly so for a paraboloid.
TEST(TracedMirror, ZoneNullsOfConics) {
  struct Case {
    double conic;
    Source source;
    double radiusMm;
    double heightMm;
  };
  const Case cases[] = {{-1, Source::Fixed, 2000, 100},  {-1, Source::Fixed, 1200, 100},
                        {-1, Source::Fixed, 2000, 37},   {-1, Source::Moving, 1200, 100},
                        {-1.1, Source::Fixed, 2000, 90}, {-1.1, Source::Moving, 2000, 90},
                        {-0.5, Source::Fixed, 1600, 80}, {-0.5, Source::Moving, 1600, 80},
                        {0, Source::Fixed, 1600, 80},    {0, Source::Moving, 1600, 80}};
  for (const Case& c : cases) {
    const double k = c.conic;
    const double r = c.radiusMm;
    const double h = c.heightMm;
    const double h2 = h * h;
    const double expected = c.source == Source::Fixed
                                ? -k * h2 / r - k * (1 - k) * h2 * h2 / (4 * r * r * r)
                                : -k * h2 / (2 * r) - k * (1 + k) * h2 * h2 / (8 * r * r * r);
    // The first term left out is of order h⁶/R⁵.
    const double tolerance = 3 * h2 * h2 * h2 / std::pow(r, 5) + 1e-12;
    MeasuredMirror mirror = conicMirror(2 * h, r, k, c.source);
    EXPECT_NEAR(zoneNullMm(mirror, h), expected, tolerance)
        << "K " << k << (c.source == Source::Fixed ? " fixed" : " moving") << " R " << r << " h "
        << h;
  }
}

TEST(Foucault, SphereAtItsNullIsAnEvenGrey) {
  for (const Source source : {Source::Fixed, Source::Moving}) {
    const MeasuredMirror sphere = conicMirror(200, 2000, 0, source);
    const FoucaultShadows shadows = foucaultShadows(sphere, {.sizePx = 128});
    EXPECT_EQ(shadows.zone, 2);
    EXPECT_NEAR(shadows.perfectKnifeMm, 0, 1e-12);
    const GreyPicture& picture = shadows.pictures.perfect;
    int inside = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        if (std::hypot(x + 0.5 - 64, y + 0.5 - 64) < 63) {
          ASSERT_NEAR(picture.at(x, y), 127.5, 0.5) << x << ", " << y;
          ++inside;
        }
      }
    }
    EXPECT_GT(inside, 12000);
    EXPECT_EQ(picture.at(0, 0), 0) << "the corner is off the mirror";
  }
}

// Inside the centre of curvature the rays have not crossed yet when they meet the knife: the
// shadow comes in from the knife's side; outside, from the other side.
TEST(Foucault, SphereOffItsNullIsDarkOnOneSide) {
  struct Case {
    double knifeMm;
    KnifeSide side;
    bool leftDark;
  };
  const Case cases[] = {{-0.5, KnifeSide::Left, true},
                        {-0.5, KnifeSide::Right, false},
                        {0.5, KnifeSide::Left, false},
                        {0.5, KnifeSide::Right, true}};
  const MeasuredMirror sphere = conicMirror(200, 2000, 0);
  for (const Case& c : cases) {
    const GreyPicture picture =
        foucaultShadows(sphere, {.knifeMm = c.knifeMm, .side = c.side, .sizePx = 200})
            .pictures.measured;
    const int row = rowAt(picture, 200, 0);
    // The slit's 10 µm are crossed within x = 10 µm R / |knife| = 40 mm of the centre.
    for (const double x : {-90.0, -50.0, -25.0}) {
      EXPECT_EQ(picture.at(columnAt(picture, 200, x), row), c.leftDark ? 0 : 255)
          << c.knifeMm << " " << x;
      EXPECT_EQ(picture.at(columnAt(picture, 200, -x), row), c.leftDark ? 255 : 0)
          << c.knifeMm << " " << -x;
    }
  }
}

// At a zone's null the zone is grey; its rays from within cross the axis before the knife,
// from without after it, so that on the knife's side the inner part is lit, the outer dark,
// and the other way round across the centre.
TEST(Foucault, ParaboloidAtTheNullOfAZone) {
  const MeasuredMirror paraboloid = conicMirror(200, 2000, -1);
  const FoucaultShadows shadows = foucaultShadows(paraboloid, {.zone = 3, .sizePx = 512});
  const double h = paraboloid.zoneRadiiMm[2];
  EXPECT_NEAR(shadows.perfectKnifeMm, h * h / 2000 + h * h * h * h / (2 * 2000.0 * 2000 * 2000),
              1e-6);
  const GreyPicture& picture = shadows.pictures.perfect;
  const int row = rowAt(picture, 200, 0);
  for (const double side : {-1.0, 1.0}) {
    // The grey crosses mid-grey at the zone itself.
    double nearest = INFINITY;
    for (const double x : crossings(picture, 200, row)) {
      nearest = std::min(nearest, std::fabs(x - side * h));
    }
    EXPECT_LT(nearest, 0.2) << side;
    const std::uint8_t inner = picture.at(columnAt(picture, 200, side * (h - 12)), row);
    const std::uint8_t outer = picture.at(columnAt(picture, 200, side * (h + 12)), row);
    EXPECT_EQ(inner, side < 0 ? 255 : 0) << side;
    EXPECT_EQ(outer, side < 0 ? 0 : 255) << side;
  }
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 512; ++x) {
      ASSERT_EQ(picture.at(x, y), picture.at(x, 511 - y)) << "not symmetric at " << x << ", " << y;
    }
  }
}

// A measured mirror equal to its target shows what the target shows.
TEST(Foucault, MeasuredWithoutErrorIsTheTarget) {
  MeasuredMirror mirror = conicMirror(150, 1500, -1);
  mirror.wavefront = {{0, 75, 0, 0, 0}};
  const FoucaultShadows shadows = foucaultShadows(mirror, {.sizePx = 96});
  EXPECT_EQ(shadows.measuredKnifeMm, shadows.perfectKnifeMm);
  EXPECT_EQ(shadows.pictures.measured.levels, shadows.pictures.perfect.levels);
}

// A sphere's rays all pass through its centre: the grating at an offset cuts them along
// straight, evenly spaced bands, D |offset| nu / R line pairs across the diameter, twice as
// many when the source moves with the grating.
TEST(Ronchi, SphereBandsAreStraightAndEven) {
  struct Case {
    Source source;
    double offsetMm;
    double linePairs;
  };
  const Case cases[] = {{Source::Fixed, -10, 5},
                        {Source::Fixed, 10, 5},
                        {Source::Moving, -10, 10},
                        {Source::Moving, 6, 6}};
  for (const Case& c : cases) {
    const MeasuredMirror sphere = conicMirror(200, 2000, 0, c.source);
    const GreyPicture picture =
        ronchiBands(sphere, {.linesPerMm = 5, .offsetMm = c.offsetMm, .sizePx = 512}).perfect;
    const std::vector<double> middle = crossings(picture, 200, rowAt(picture, 200, 0));
    ASSERT_GE(middle.size(), 4u) << c.offsetMm;
    // Each edge half a line pair from the next.
    const double period = 200 / c.linePairs;
    for (std::size_t i = 1; i < middle.size(); ++i) {
      EXPECT_NEAR(middle[i] - middle[i - 1], period / 2, 0.25) << c.offsetMm << " edge " << i;
    }
    EXPECT_NEAR(static_cast<double>(middle.size()), 2 * c.linePairs, 2) << c.offsetMm;
    // The bright band on the axis, the edges the same on every row they reach.
    EXPECT_EQ(picture.at(256, 256), 255);
    for (const double y : {-60.0, -30.0, 45.0, 70.0}) {
      for (const double x : crossings(picture, 200, rowAt(picture, 200, y))) {
        double nearest = INFINITY;
        for (const double m : middle) {
          nearest = std::min(nearest, std::fabs(x - m));
        }
        EXPECT_LT(nearest, 0.25) << c.offsetMm << " y " << y << " x " << x;
      }
    }
  }
}

// A paraboloid's zones cross the axis at R + h²/R + h⁴/(2R³): the ray of (x, y) meets the
// grating at x (L(r) - offset) / R, and the band edges are where that is a quarter of a line
// pair from a whole one; they bow away from the straight lines of the sphere.
TEST(Ronchi, ParaboloidBandsCurveAsItsAberration) {
  const double r = 2000;
  const double nu = 5;
  const double offset = -10;
  const MeasuredMirror paraboloid = conicMirror(200, r, -1);
  const GreyPicture picture =
      ronchiBands(paraboloid, {.linesPerMm = nu, .offsetMm = offset, .sizePx = 512}).perfect;
  const auto phase = [&](double x, double y) {
    const double h2 = x * x + y * y;
    return nu * x * (h2 / r + h2 * h2 / (2 * r * r * r) - offset) / r;
  };
  double bow = 0;
  for (const double y : {0.0, 35.0, -55.0, 75.0}) {
    const std::vector<double> found = crossings(picture, 200, rowAt(picture, 200, y));
    ASSERT_GE(found.size(), 4u) << y;
    for (const double x : found) {
      // The nearest edge of the traced phase, a quarter of a line pair from a whole one, and
      // where the phase reaches it on this row: it grows across the mirror.
      const double target = std::round((phase(x, y) + 0.25) * 2) / 2 - 0.25;
      double low = x - 3;
      double high = x + 3;
      for (int k = 0; k < 60; ++k) {
        const double middle = (low + high) / 2;
        (phase(middle, y) < target ? low : high) = middle;
      }
      EXPECT_NEAR(x, (low + high) / 2, 0.3) << "y " << y << " x " << x;
      bow = std::max(bow, std::fabs(x - target / nu * r / -offset));
    }
  }
  EXPECT_GT(bow, 3) << "the bands do not curve";
}

TEST(Star, PerfectMirror) {
  const MeasuredMirror paraboloid = conicMirror(200, 2000, -1);
  const StarTest star = starTest(paraboloid, {.defocusWaves = {0}, .sizePx = 64});
  const double focalRatio = 5;
  EXPECT_NEAR(star.diffractionRadiusUm, 1.22 * 0.56 * focalRatio, 1e-12);
  EXPECT_NEAR(star.measured.strehl, 1, 1e-12);
  // The first zero of J1 over pi: 3.8317 / pi = 1.21967.
  ASSERT_TRUE(star.measured.firstDarkRingUm.has_value());
  EXPECT_NEAR(*star.measured.firstDarkRingUm / (0.56 * focalRatio), 1.21967, 0.0005);
  ASSERT_EQ(star.measured.encircledEnergy.size(), 16u);
  const EncircledEnergy& ring = star.measured.encircledEnergy[3];
  EXPECT_NEAR(ring.radiusUm, star.diffractionRadiusUm, 1e-12);
  EXPECT_NEAR(ring.fraction, 0.8378, 0.0005);
  // 1 - J0(v)² - J1(v)² at every radius, v = pi rho / (lambda N).
  for (const EncircledEnergy& energy : star.measured.encircledEnergy) {
    const double v = std::numbers::pi * energy.radiusUm / (0.56 * focalRatio);
    const double j0 = std::cyl_bessel_j(0.0, v);
    const double j1 = std::cyl_bessel_j(1.0, v);
    EXPECT_NEAR(energy.fraction, 1 - j0 * j0 - j1 * j1, 0.0005) << energy.radiusUm;
  }
  // The peak is the perfect peak, white, at the centre of the picture, between its four
  // middle pixels.
  for (const int x : {31, 32}) {
    for (const int y : {31, 32}) {
      EXPECT_GE(star.views[0].pictures.measured.at(x, y), 250);
    }
  }
  EXPECT_EQ(*std::max_element(star.views[0].pictures.measured.levels.begin(),
                              star.views[0].pictures.measured.levels.end()),
            star.views[0].pictures.measured.at(31, 31));
  EXPECT_EQ(star.views[0].pictures.measured.levels, star.views[0].pictures.perfect.levels);
}

// An annulus keeps the perfect peak; its first dark ring is the first zero of
// J1(v) - eps J1(eps v) and comes in.
TEST(Star, ObstructedPerfectMirror) {
  MeasuredMirror paraboloid = conicMirror(200, 1600, -1);
  paraboloid.obstructionMm = 50;
  const StarTest star = starTest(paraboloid, {.defocusWaves = {}, .sizePx = 16});
  EXPECT_NEAR(star.measured.strehl, 1, 1e-12);
  const double eps = 0.25;
  const auto amplitude = [&](double v) {
    return std::cyl_bessel_j(1.0, v) - eps * std::cyl_bessel_j(1.0, eps * v);
  };
  double low = 3;
  double high = 4;
  for (int k = 0; k < 60; ++k) {
    const double middle = (low + high) / 2;
    ((amplitude(middle) > 0) == (amplitude(low) > 0) ? low : high) = middle;
  }
  const double lambdaN = 0.56 * 4;
  ASSERT_TRUE(star.measured.firstDarkRingUm.has_value());
  EXPECT_NEAR(*star.measured.firstDarkRingUm, low / std::numbers::pi * lambdaN, 0.002);
  EXPECT_LT(*star.measured.firstDarkRingUm, 1.2 * lambdaN);
}

// Out of focus a perfect mirror shows the same disc on both sides, its rays spread over
// 4 W lambda N for a defocus of W waves at the edge, its rings those of the Fresnel integral
// |∫ exp(i 2 pi W u²) J0(pi rho u / (lambda N)) u du|², worked out here.
TEST(Star, PerfectMirrorOutOfFocus) {
  const MeasuredMirror paraboloid = conicMirror(200, 2000, -1);
  const double waves = 10;
  const StarTest star = starTest(paraboloid, {.defocusWaves = {-waves, waves}, .sizePx = 256});
  ASSERT_EQ(star.views.size(), 2u);
  const GreyPicture& inside = star.views[0].pictures.perfect;
  const GreyPicture& outside = star.views[1].pictures.perfect;
  EXPECT_EQ(inside.levels, outside.levels);
  const double lambdaN = 0.56 * 5;
  const double umPerPx = 2 * star.views[0].halfWidthUm / 256;
  const auto fresnel = [&](double rhoUm) {
    std::complex<double> sum;
    const int samples = 2000;
    for (int q = 0; q < samples; ++q) {
      const double u = (q + 0.5) / samples;
      sum += std::polar(u / samples, 2 * std::numbers::pi * waves * u * u) *
             std::cyl_bessel_j(0.0, std::numbers::pi * rhoUm / lambdaN * u);
    }
    return std::norm(sum);
  };
  std::vector<double> expected;
  for (int x = 128; x < 256; ++x) {
    expected.push_back(fresnel(std::hypot(x + 0.5 - 128, 0.5) * umPerPx));
  }
  // The picture's white is the brightest of the pattern, wherever it falls between pixels.
  const double step = star.views[0].halfWidthUm / 600;
  int best = 0;
  for (int k = 1; k <= 600; ++k) {
    best = fresnel(k * step) > fresnel(best * step) ? k : best;
  }
  double low = std::max(0, best - 1) * step;
  double high = (best + 1) * step;
  for (int k = 0; k < 30; ++k) {
    const double left = (2 * low + high) / 3;
    const double right = (low + 2 * high) / 3;
    if (fresnel(left) < fresnel(right)) {
      low = left;
    } else {
      high = right;
    }
  }
  const double brightest = fresnel((low + high) / 2);
  // Each picture's white is its own peak, against the perfect peak in focus, the integral's
  // 1/4: the same on both sides, sampled two radii a pixel.
  for (const StarView& view : star.views) {
    EXPECT_NEAR(view.peaks.perfect, 4 * brightest, 5e-3 * 4 * brightest) << view.defocusWaves;
    EXPECT_EQ(view.peaks.measured, view.peaks.perfect) << view.defocusWaves;
  }
  EXPECT_EQ(star.views[0].peaks.perfect, star.views[1].peaks.perfect);
  for (int x = 128; x < 256; ++x) {
    EXPECT_NEAR(inside.at(x, 128), 255 * expected[static_cast<std::size_t>(x - 128)] / brightest, 4)
        << x;
  }
  // Nearly all the light within the geometric disc, a quarter of it within half its radius.
  const double geometricUm = 4 * waves * lambdaN;
  const auto within = [&](double fraction) {
    double inner = 0;
    double all = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const double rho = std::hypot(x + 0.5 - 128, y + 0.5 - 128) * umPerPx;
        all += inside.at(x, y);
        inner += rho < fraction * geometricUm ? inside.at(x, y) : 0;
      }
    }
    return inner / all;
  };
  EXPECT_NEAR(within(0.5), 0.25, 0.01);
  EXPECT_GT(within(1.1), 0.96);
}

// A sphere in starlight is undercorrected: its edge comes to focus first. Inside focus its
// edge rays crowd into a bright rim, outside focus they spread and the rim fades.
TEST(Star, SphereIsBrightAtTheRimInsideFocus) {
  const MeasuredMirror sphere = conicMirror(150, 2400, 0);
  const StarTest star = starTest(sphere, {.defocusWaves = {-4, 4}, .sizePx = 256});
  const double geometricUm = 4 * 4 * 0.56 * 8;
  const auto rim = [&](const StarView& view) {
    const double umPerPx = 2 * view.halfWidthUm / 256;
    int brightest = 0;
    for (int x = 128; x < 256; ++x) {
      if ((x + 0.5 - 128) * umPerPx > 0.75 * geometricUm) {
        brightest = std::max<int>(brightest, view.pictures.measured.at(x, 128));
      }
    }
    return brightest;
  };
  EXPECT_GT(rim(star.views[0]), rim(star.views[1]) + 40);
  EXPECT_LT(star.measured.strehl, 0.9);
  EXPECT_NEAR(star.perfect.strehl, star.measured.strehl, 1e-12);
}

// Out of focus each picture is white at its own brightest, however dim its light beside the
// other mirror's: its peak is its scale, and by Parseval every image out of focus holds the
// perfect focus' light, so that the picture's sum of greys times its peak is the same for the
// sphere and the paraboloid on either side.
TEST(Star, EachImageOutOfFocusIsWhiteAtItsOwnPeak) {
  const MeasuredMirror sphere = conicMirror(150, 2400, 0);
  const StarTest star = starTest(sphere, {.defocusWaves = {-4, 4}, .sizePx = 256});
  const auto brightest = [](const GreyPicture& picture) {
    return *std::max_element(picture.levels.begin(), picture.levels.end());
  };
  const auto light = [](const GreyPicture& picture, double peak) {
    double sum = 0;
    for (const std::uint8_t level : picture.levels) {
      sum += level;
    }
    return sum * peak;
  };
  for (const StarView& view : star.views) {
    EXPECT_GE(brightest(view.pictures.measured), 250) << view.defocusWaves;
    EXPECT_GE(brightest(view.pictures.perfect), 250) << view.defocusWaves;
    EXPECT_NEAR(light(view.pictures.measured, view.peaks.measured) /
                    light(view.pictures.perfect, view.peaks.perfect),
                1, 0.03)
        << view.defocusWaves;
  }
}

// In focus the rings are |2 J1(v) / v|, v = pi rho / (lambda N), out to three quarters of the
// half width, then fade to black before the picture's side: every pixel past it, the corners
// first, is black.
TEST(Star, InFocusFadesToBlackInACircle) {
  const MeasuredMirror paraboloid = conicMirror(200, 2000, -1);
  const int size = 128;
  const StarTest star = starTest(paraboloid, {.defocusWaves = {0}, .sizePx = size});
  const GreyPicture& picture = star.views[0].pictures.perfect;
  const double halfWidthUm = star.views[0].halfWidthUm;
  const double lambdaN = 0.56 * 5;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double rhoUm =
          std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) * 2 * halfWidthUm / size;
      const double v = std::numbers::pi * rhoUm / lambdaN;
      if (rhoUm >= halfWidthUm) {
        EXPECT_EQ(picture.at(x, y), 0) << x << " " << y;
      } else if (rhoUm < 0.75 * halfWidthUm) {
        EXPECT_NEAR(picture.at(x, y), 255 * std::fabs(2 * std::cyl_bessel_j(1.0, v) / v), 2.5)
            << x << " " << y;
      }
    }
  }
  for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
    EXPECT_EQ(picture.at(x, y), 0) << x << " " << y;
  }
}

// A test whose wavefront has an RMS near a fifteenth of a wave: the star's Strehl is the
// analysis' (Maréchal's form within its approximation), and the exact integral over the pupil
// of exp(i 2 pi W / lambda), worked out here over the analysis' wavefront.
TEST(Star, StrehlOfAnAberratedTestAgreesWithTheAnalysis) {
  const Measurement test = workedExampleTest({10.15, 11.60, 12.45, 14.71});
  const Analysis analysis = analyse(std::span(&test, 1), {});
  ASSERT_GT(analysis.disc.strehl, 0.7);
  ASSERT_LT(analysis.disc.strehl, 0.9);
  const MeasuredMirror mirror = measuredMirror(analysis);
  const StarTest star = starTest(mirror, {.defocusWaves = {}, .sizePx = 16});
  EXPECT_NEAR(star.measured.strehl, analysis.disc.strehl, 2e-3);
  EXPECT_NEAR(analysis.disc.strehlMarechal, analysis.disc.strehl, 0.03);

  const int steps = 200000;
  double re = 0;
  double im = 0;
  std::size_t piece = 0;
  for (int k = 0; k < steps; ++k) {
    const double r = 100.0 * (k + 0.5) / steps;
    while (analysis.residual[piece].r1Mm < r) {
      ++piece;
    }
    const double phase = 2 * std::numbers::pi * analysis.residual[piece].heightAt(r) / 560;
    re += std::cos(phase) * 2 * r / (100.0 * 100.0) * 100.0 / steps;
    im += std::sin(phase) * 2 * r / (100.0 * 100.0) * 100.0 / steps;
  }
  EXPECT_NEAR(star.measured.strehl, re * re + im * im, 2e-3);
}

// A 200 mm f/5 sphere read at the knife's nulls that the traced mirror gives, against the
// paraboloid: far from Maréchal's reach (its form gives 0.001), the analysis' Strehl and the
// star's peak are the same ratio, over the disc or the annulus, for any zones and source.
TEST(Star, StrehlOfAPoorMirrorIsTheAnalysis) {
  const struct {
    ZoneForm form;
    std::vector<double> zonesMm;
    Source source;
    double obstructionMm;
  } cases[] = {{ZoneForm::Edges, {0, 36, 66, 83, 100}, Source::Fixed, 0},
               {ZoneForm::Edges, {0, 36, 66, 83, 100}, Source::Moving, 50},
               {ZoneForm::Radii, {18, 51, 74.5, 91.5}, Source::Fixed, 0},
               {ZoneForm::Radii, {10, 25, 40, 55, 70, 85, 97}, Source::Moving, 0},
               {ZoneForm::Radii, {18, 51, 74.5, 91.5}, Source::Fixed, 60}};
  for (const auto& c : cases) {
    Measurement test;
    test.diameterMm = 200;
    test.radiusMm = 2000;
    test.zoneForm = c.form;
    test.zonesMm = c.zonesMm;
    test.source = c.source;
    const MeasuredMirror sphere = conicMirror(200, 2000, 0, c.source);
    std::vector<double> readings;
    readings.reserve(c.zonesMm.size());
    for (int z = 0; z < test.zoneCount(); ++z) {
      readings.push_back(10 + zoneNullMm(sphere, test.zoneRadiusMm(z)));
    }
    test.readingsMm = {readings, readings};
    AnalysisOptions options;
    options.obstructionMm = c.obstructionMm;
    const Analysis analysis = analyse(std::span(&test, 1), options);
    const WavefrontFigures& figures = analysis.annulus ? *analysis.annulus : analysis.disc;
    ASSERT_LT(figures.strehlMarechal, 0.02) << c.zonesMm.size() << " " << c.obstructionMm;
    const StarTest star = starTest(measuredMirror(analysis), {.defocusWaves = {}, .sizePx = 16});
    EXPECT_NEAR(star.measured.strehl, figures.strehl, 2e-3)
        << c.zonesMm.size() << " " << c.obstructionMm;
    EXPECT_GT(figures.strehl, 0.05) << c.zonesMm.size() << " " << c.obstructionMm;
  }
}

// The rays of a paraboloid meet at its focus; a sphere's land at A u³ - B u with
// A = a³ / (2R²): least RMS for B = 2A/3, where the RMS is A/6, a focus a²/(6R) inside.
TEST(Spot, ParaboloidAndSphere) {
  const SpotDiagram perfect = spotDiagram(conicMirror(200, 2000, -1), {.sizePx = 64});
  EXPECT_NEAR(perfect.measured.rmsSpotUm, 0, 1e-9);
  for (const EncircledEnergy& energy : perfect.measured.encircledEnergy) {
    EXPECT_EQ(energy.fraction, 1) << energy.radiusUm;
  }
  EXPECT_EQ(perfect.pictures.measured.at(32, 32), 255);

  const SpotDiagram sphere = spotDiagram(conicMirror(200, 2000, 0), {.sizePx = 256});
  const double a = 100;
  const double r = 2000;
  EXPECT_NEAR(sphere.measured.rmsSpotUm / (a * a * a / (12 * r * r) * 1000), 1, 0.01);
  EXPECT_NEAR(sphere.measured.focusShiftUm / (-a * a / (6 * r) * 1000), 1, 0.01);
  // The energy within rho is the share of the pupil whose rays land within it.
  const double big = a * a * a / (2 * r * r) * 1000;
  for (const EncircledEnergy& energy : sphere.measured.encircledEnergy) {
    int inside = 0;
    const int samples = 100000;
    for (int k = 0; k < samples; ++k) {
      const double u = std::sqrt((k + 0.5) / samples);
      inside += std::fabs(big * (u * u * u - 2 * u / 3)) <= energy.radiusUm ? 1 : 0;
    }
    EXPECT_NEAR(energy.fraction, static_cast<double>(inside) / samples, 0.01) << energy.radiusUm;
  }
  EXPECT_GT(sphere.halfWidthUm, big / 3);
}

// Under the rays, a perfect mirror's diffraction disc of radius 1.22 lambda f/D: its light the
// amplitude of the annulus' image, (2 J1(v)/v - eps² 2 J1(eps v)/(eps v)) / (1 - eps²) at
// v = pi rho / (lambda N), 96 grey at the centre, dark past p, so that the perfect mirror's
// single point of rays is seen within its diffraction disc.
TEST(Spot, PerfectMirrorWithinItsDiffractionDisc) {
  for (const double obstructionMm : {0.0, 50.0}) {
    MeasuredMirror paraboloid = conicMirror(200, 2000, -1);
    paraboloid.obstructionMm = obstructionMm;
    const int size = 256;
    const SpotDiagram spot = spotDiagram(paraboloid, {.sizePx = size});
    const double pUm = 1.22 * 0.56 * 5;
    ASSERT_NEAR(spot.diffractionRadiusUm, pUm, 1e-12);
    const double eps = obstructionMm / 200;
    const auto amplitude = [&](double v) {
      const auto disc = [](double x) { return x == 0 ? 1 : 2 * std::cyl_bessel_j(1.0, x) / x; };
      return (disc(v) - eps * eps * disc(eps * v)) / (1 - eps * eps);
    };
    const GreyPicture& picture = spot.pictures.perfect;
    int lit = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const double rhoUm =
            std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) * 2 * spot.halfWidthUm / size;
        lit += picture.at(x, y) > 0 ? 1 : 0;
        if (x == size / 2 && y == size / 2) {
          continue;  // the rays' own pixel
        }
        if (rhoUm > pUm) {
          EXPECT_EQ(picture.at(x, y), 0) << obstructionMm << " " << x << " " << y;
        } else {
          EXPECT_NEAR(picture.at(x, y),
                      96 * std::fabs(amplitude(std::numbers::pi * rhoUm / (0.56 * 5))), 0.51)
              << obstructionMm << " " << x << " " << y;
        }
      }
    }
    EXPECT_EQ(picture.at(size / 2, size / 2), 255) << obstructionMm;
    // The lit pixels fill the disc of radius p on the picture's scale.
    const double pPx = pUm / (2 * spot.halfWidthUm) * size;
    EXPECT_NEAR(std::sqrt(lit / std::numbers::pi), pPx, 1) << obstructionMm;
    EXPECT_EQ(spot.pictures.measured.levels, picture.levels) << obstructionMm;
  }
}

// A test as analysed, of the screens' shape or a test file's: its wavefront against the target
// at the best focus over the disc, its zones, source, target and obstruction.
TEST(MeasuredMirror, FromAnAnalysedTest) {
  Measurement screens = workedExampleTest({10.15, 11.30, 12.75, 14.19});
  screens.source = Source::Moving;
  Measurement pins;
  pins.diameterMm = 250;
  pins.radiusMm = 2500;
  pins.targetConic = -1.1;
  pins.obstructionMm = 60;
  pins.zoneForm = ZoneForm::Radii;
  pins.zonesMm = {40, 75, 100, 120};
  pins.readingsMm = {{0.70, 2.50, 4.41, 6.35}, {0.72, 2.49, 4.43, 6.36}};
  struct Case {
    Measurement test;
    std::optional<double> obstructionMm;
    double expectedObstructionMm;
    std::vector<double> zoneRadiiMm;
  };
  const Case cases[] = {{screens, 40, 40, {18, 51, 74.5, 91.5}},
                        {pins, std::nullopt, 60, {40, 75, 100, 120}}};
  for (const Case& c : cases) {
    AnalysisOptions options;
    options.obstructionMm = c.obstructionMm;
    const Analysis analysis = analyse(std::span(&c.test, 1), options);
    const MeasuredMirror mirror = measuredMirror(analysis);
    EXPECT_EQ(mirror.diameterMm, c.test.diameterMm);
    EXPECT_EQ(mirror.radiusMm, c.test.radiusMm);
    EXPECT_EQ(mirror.obstructionMm, c.expectedObstructionMm);
    EXPECT_EQ(mirror.source, c.test.source);
    EXPECT_EQ(mirror.targetConic, c.test.targetConic);
    EXPECT_EQ(mirror.zoneRadiiMm, c.zoneRadiiMm);
    ASSERT_EQ(mirror.wavefront.size(), analysis.residual.size());
    for (std::size_t i = 0; i < mirror.wavefront.size(); ++i) {
      EXPECT_EQ(mirror.wavefront[i].r0Mm, analysis.residual[i].r0Mm);
      EXPECT_EQ(mirror.wavefront[i].heightNm, analysis.residual[i].heightNm);
    }
    EXPECT_NO_THROW(checkSimulable(mirror));
  }
}

TEST(Simulation, Refusals) {
  const MeasuredMirror good = conicMirror(200, 2000, -1);
  MeasuredMirror flat = good;
  flat.radiusMm = 0;
  MeasuredMirror covered = good;
  covered.obstructionMm = 200;
  MeasuredMirror steep = good;
  steep.targetConic = 2000;
  MeasuredMirror off = good;
  off.zoneRadiiMm.push_back(120);
  for (const MeasuredMirror& bad : {flat, covered, steep, off}) {
    EXPECT_THROW(checkSimulable(bad), AnalysisError);
  }
  EXPECT_THROW(foucaultShadows(good, {.zone = 5}), AnalysisError);
  EXPECT_THROW(foucaultShadows(good, {.slitUm = 0}), AnalysisError);
  EXPECT_THROW(ronchiBands(good, {.linesPerMm = 0, .offsetMm = 5}), AnalysisError);
  EXPECT_THROW(ronchiBands(good, {.linesPerMm = 4, .offsetMm = 1500}), AnalysisError);
  EXPECT_THROW(starTest(good, {.wavelengthNm = -1}), AnalysisError);
  EXPECT_THROW(starTest(good, {.defocusWaves = {500}}), AnalysisError);
  EXPECT_THROW(spotDiagram(good, {.sizePx = 0}), AnalysisError);
}

}  // namespace
}  // namespace couteau
