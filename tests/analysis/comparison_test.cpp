#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "comparison.h"
#include "measurement.h"
#include "traced_mirror.h"

namespace couteau {
namespace {

using testing::readingOf;
using testing::Surface;

// A test of 200 mm, R 2000 mm, read at the zones given (edges or radii) on the surface given,
// each reading of the two series plus offsetMm.
Measurement tracedTest(const Surface& mirror,
                       ZoneForm form,
                       std::vector<double> zonesMm,
                       Source source,
                       double offsetMm = 0) {
  Measurement test;
  test.diameterMm = 200;
  test.radiusMm = mirror.radiusMm;
  test.zoneForm = form;
  test.source = source;
  test.zonesMm = std::move(zonesMm);
  std::vector<double> readings;
  readings.reserve(static_cast<std::size_t>(test.zoneCount()));
  for (int z = 0; z < test.zoneCount(); ++z) {
    readings.push_back(offsetMm + readingOf(mirror, test.zoneRadiusMm(z), source));
  }
  test.readingsMm = {readings, readings};
  return test;
}

Analysis analysed(const Measurement& test) {
  return analyse(std::span(&test, 1), {});
}

std::vector<double> pins(int count, double outerMm) {
  std::vector<double> radii;
  for (int i = 1; i <= count; ++i) {
    radii.push_back(outerMm * (i - 0.5) / count);
  }
  return radii;
}

// A mirror with a zone raised, read again after the gauge's zero moved: nothing changed.
TEST(Comparison, AConstantShiftIsNoChange) {
  const Surface zonal{2000, -0.9, 0.00004, 70, 12};
  const std::vector<std::pair<ZoneForm, std::vector<double>>> forms{
      {ZoneForm::Edges, {0, 36, 66, 83, 100}}, {ZoneForm::Radii, pins(12, 98)}};
  for (const auto& [form, zones] : forms) {
    for (const Source source : {Source::Fixed, Source::Moving}) {
      SCOPED_TRACE(static_cast<int>(form) * 2 + static_cast<int>(source));
      const Analysis before = analysed(tracedTest(zonal, form, zones, source));
      const Analysis after = analysed(tracedTest(zonal, form, zones, source, 3.75));
      ASSERT_GT(before.disc.rmsNm, 5);
      const Comparison same = compareAnalyses(before, after);
      EXPECT_TRUE(same.sameZones);
      EXPECT_NEAR(same.rmsNm, 0, 1e-9);
      EXPECT_NEAR(same.peakToValleyNm, 0, 1e-9);
      ASSERT_EQ(same.zones.size(), zones.size() - (form == ZoneForm::Edges ? 1 : 0));
      for (const DifferencePoint& zone : same.zones) {
        EXPECT_NEAR(zone.heightNm, 0, 1e-9) << zone.radiusMm;
        EXPECT_NEAR(zone.firstNm, zone.secondNm, 1e-9) << zone.radiusMm;
      }
      for (const ProfilePiece& piece : same.difference) {
        EXPECT_NEAR(piece.heightNm, 0, 1e-9);
        EXPECT_NEAR(piece.slopeNmPerMm, 0, 1e-9);
      }
      EXPECT_NEAR(same.rmsChangeNm.change, 0, 1e-9);
      EXPECT_NEAR(same.peakToValleyChangeNm.change, 0, 1e-9);
      EXPECT_NEAR(same.strehlChange.change, 0, 1e-12);
      ASSERT_TRUE(same.conicChange.has_value());
      EXPECT_NEAR(same.conicChange->change, 0, 1e-9);
      EXPECT_NEAR(same.conicChange->first, -0.9, 0.05);
      // The intervals are the bootstrap's to give.
      EXPECT_FALSE(same.rmsChangeNm.interval95.has_value());
    }
  }
}

// The sphere's wavefront against the paraboloid of its radius, 2 (z_sphere - z_paraboloid),
// against its own best focus a + b r² over the disc, by a fine midpoint rule.
struct SphereAgainstParaboloid {
  double radiusMm;
  double edgeMm;
  double a = 0;
  double b = 0;
  double rmsNm = 0;

  double raw(double r) const {
    const Surface sphere{radiusMm, 0};
    const Surface paraboloid{radiusMm, -1};
    return 2e6 * (sphere.sag(r) - paraboloid.sag(r));
  }
  double at(double r) const { return raw(r) - a - b * r * r; }

  SphereAgainstParaboloid(double radius, double edge) : radiusMm(radius), edgeMm(edge) {
    constexpr int kSteps = 20000;
    double s = 0, su = 0, suu = 0, sw = 0, suw = 0;
    for (int k = 0; k < kSteps; ++k) {
      const double r = edgeMm * (k + 0.5) / kSteps;
      const double u = r * r;
      s += r;
      su += r * u;
      suu += r * u * u;
      sw += r * raw(r);
      suw += r * u * raw(r);
    }
    b = (s * suw - su * sw) / (s * suu - su * su);
    a = (sw - b * su) / s;
    double squares = 0;
    for (int k = 0; k < kSteps; ++k) {
      const double r = edgeMm * (k + 0.5) / kSteps;
      squares += r * at(r) * at(r);
    }
    rmsNm = std::sqrt(squares / s);
  }
};

// A sphere tested after a paraboloid of the same radius: the difference is the sphere's known
// wavefront against the paraboloid, higher at the edge and the centre than between; the same
// with the two tests read at other pins.
TEST(Comparison, SphereAfterParaboloid) {
  const SphereAgainstParaboloid truth(2000, 100);
  // To fourth order h⁴ / (8 R³) of the surface, twice that of the wavefront.
  ASSERT_NEAR(truth.raw(100), 2e6 * std::pow(100, 4) / (8 * std::pow(2000, 3)), 5);
  const Surface sphere{2000, 0};
  const Surface paraboloid{2000, -1};
  for (const Source source : {Source::Fixed, Source::Moving}) {
    for (const int secondPins : {40, 27}) {
      SCOPED_TRACE(secondPins);
      const Analysis first =
          analysed(tracedTest(paraboloid, ZoneForm::Radii, pins(40, 99), source));
      const Analysis second =
          analysed(tracedTest(sphere, ZoneForm::Radii, pins(secondPins, 99), source, 7.5));
      const Comparison comparison = compareAnalyses(first, second);
      EXPECT_EQ(comparison.sameZones, secondPins == 40);
      EXPECT_EQ(comparison.innerRadiusMm, 0);
      EXPECT_EQ(comparison.outerRadiusMm, 100);
      EXPECT_NEAR(comparison.rmsNm, truth.rmsNm, 0.005 * truth.rmsNm);
      ASSERT_EQ(comparison.zones.size(), secondPins == 40 ? 40u : 67u);
      for (const DifferencePoint& zone : comparison.zones) {
        EXPECT_NEAR(zone.heightNm, truth.at(zone.radiusMm), 0.005 * truth.rmsNm) << zone.radiusMm;
        EXPECT_NEAR(zone.firstNm, 0, 1e-6) << zone.radiusMm;
      }
      EXPECT_GT(comparison.zones.back().heightNm, 0);
      EXPECT_GT(comparison.rmsChangeNm.change, 0);
      EXPECT_NEAR(comparison.rmsChangeNm.second, truth.rmsNm, 0.005 * truth.rmsNm);
      EXPECT_LT(comparison.strehlChange.change, 0);
      ASSERT_TRUE(comparison.conicChange.has_value());
      EXPECT_NEAR(comparison.conicChange->change, 1, 1e-6);
    }
  }
}

// Tests of one mirror at other zones are compared over the radii both read, less the
// difference's mean there; mirrors of other diameters are not compared.
TEST(Comparison, CommonRadiiOnly) {
  const Surface zonal{2000, -1, 0.00003, 60, 10};
  const Analysis masked =
      analysed(tracedTest(zonal, ZoneForm::Edges, {20, 40, 55, 70, 85, 100}, Source::Fixed));
  const Analysis pinned =
      analysed(tracedTest(Surface{2000, -0.95}, ZoneForm::Radii, pins(10, 95), Source::Fixed));
  const Comparison comparison = compareAnalyses(pinned, masked);
  EXPECT_FALSE(comparison.sameZones);
  EXPECT_EQ(comparison.innerRadiusMm, 20);
  EXPECT_EQ(comparison.outerRadiusMm, 100);
  double area = 0;
  double mean = 0;
  for (const ProfilePiece& piece : comparison.difference) {
    EXPECT_GE(piece.r0Mm, 20);
    EXPECT_LE(piece.r1Mm, 100);
    constexpr int kSteps = 400;
    const double step = (piece.r1Mm - piece.r0Mm) / kSteps;
    for (int k = 0; k < kSteps; ++k) {
      const double r = piece.r0Mm + step * (k + 0.5);
      area += r * step;
      mean += r * step * piece.heightAt(r);
    }
  }
  EXPECT_NEAR(mean / area, 0, 1e-6 * comparison.rmsNm);
  EXPECT_GT(comparison.rmsNm, 1);
  // The radii of both tests from 20 mm out: 8 pins and 5 zones.
  EXPECT_EQ(comparison.zones.size(), 13u);
  EXPECT_GE(comparison.zones.front().radiusMm, 20);

  Measurement wider = tracedTest(zonal, ZoneForm::Radii, pins(10, 95), Source::Fixed);
  wider.diameterMm = 250;
  EXPECT_THROW(compareAnalyses(pinned, analysed(wider)), AnalysisError);
  const Analysis inner = analysed(tracedTest(zonal, ZoneForm::Edges, {0, 10, 20}, Source::Fixed));
  EXPECT_THROW(compareAnalyses(inner, masked), AnalysisError);
}

TEST(Comparison, DaysBetween) {
  const struct {
    const char* from;
    const char* to;
    std::optional<double> days;
  } cases[] = {
      {"2026-12-01T20:30:00", "2026-12-04T08:30:00", 2.5},
      {"2026-12-04T08:30:00", "2026-12-01T20:30:00", -2.5},
      // Summer time began between them: 23 hours, as the offsets tell.
      {"2026-03-28T20:00:00+01:00", "2026-03-29T20:00:00+02:00", 23.0 / 24},
      {"2026-12-01T00:00:00Z", "2026-12-01T01:00:00+01:00", 0.0},
      {"2026-12-01T20:30", "2026-12-01T22:00:30.5", (90 + 30.5 / 60) / 1440},
      // A date alone counts whole days.
      {"2026-12-01", "2026-12-04T23:00:00", 3.0},
      {"2024-02-28", "2024-03-01", 2.0},
      {"2026-12-31T23:00:00", "2027-01-01", 1.0},
      {"", "2026-12-01", std::nullopt},
      {"2026-13-01", "2026-12-01", std::nullopt},
      {"2026-12-01T25:00:00", "2026-12-01", std::nullopt},
      {"01/12/2026", "2026-12-01", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> days = daysBetween(c.from, c.to);
    ASSERT_EQ(days.has_value(), c.days.has_value()) << c.from << " " << c.to;
    if (days) {
      EXPECT_NEAR(*days, *c.days, 1e-9) << c.from << " " << c.to;
    }
  }
  EXPECT_EQ(localDayNumber("1970-01-02T12:00:00+05:00"), 1.5);
}

// Each change's interval is of the paired resamples' changes: with the second test's figures
// always the first's plus 1 to 100 in turn, the change runs evenly from 1 to 100.
TEST(Comparison, ChangeIntervalsFromPairedResamples) {
  BootstrapIntervals first;
  BootstrapIntervals second;
  for (int i = 0; i < 100; ++i) {
    const double base = std::sin(i);  // any figures of the first
    first.samples.push_back({base, base, base, base, base, base, base, base});
    const double later = base + 1 + (i * 37) % 100;
    second.samples.push_back({later, later, later, later, later, later, later, later});
  }
  Comparison comparison;
  comparison.conicChange = FigureChange{};
  addChangeIntervals(comparison, first, second);
  for (const FigureChange* change : {&comparison.rmsChangeNm, &comparison.peakToValleyChangeNm,
                                     &comparison.strehlChange, &*comparison.conicChange}) {
    ASSERT_TRUE(change->interval95.has_value());
    EXPECT_NEAR((*change->interval95)[0], 1 + 0.025 * 99, 1e-9);
    EXPECT_NEAR((*change->interval95)[1], 1 + 0.975 * 99, 1e-9);
    EXPECT_NEAR((*change->interval68)[0], 1 + 0.16 * 99, 1e-9);
    EXPECT_NEAR((*change->interval68)[1], 1 + 0.84 * 99, 1e-9);
  }
  // Without resamples, no interval.
  Comparison none;
  addChangeIntervals(none, BootstrapIntervals{}, BootstrapIntervals{});
  EXPECT_FALSE(none.rmsChangeNm.interval95.has_value());
}

}  // namespace
}  // namespace couteau
