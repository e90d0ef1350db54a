#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirror_record.h"

namespace couteau {

// A Foucault test as it was measured, in any shape a tester takes: pins or a Couder mask, any
// number of zones and series, millimetres or inches, a fixed or moving source, either sense of
// the gauge, any target conic. Every length is kept in millimetres; `unit` only says how the
// test was written, and so how it is written back.
enum class LengthUnit { Millimetre, Inch };
// Fixed: the source stays at the centre of curvature while the knife moves. Moving: the source
// moves with the knife, so that a zone nulls where its normal meets the axis.
enum class Source { Fixed, Moving };
// Outward: a reading grows as the knife moves away from the mirror; inward: it shrinks.
enum class Gauge { Outward, Inward };
// Edges: contiguous zones (a Couder mask), N + 1 edges for N zones, each read at its middle
// radius. Radii: one radius per zone (pins, a stick, slit centres). Slits: each zone's inner and
// outer edge, not contiguous, each read at its middle radius.
enum class ZoneForm { Edges, Radii, Slits };

// Every kind of each, the default first.
inline constexpr std::array kUnits{LengthUnit::Millimetre, LengthUnit::Inch};
inline constexpr std::array kSources{Source::Fixed, Source::Moving};
inline constexpr std::array kGauges{Gauge::Outward, Gauge::Inward};
inline constexpr std::array kZoneForms{ZoneForm::Edges, ZoneForm::Radii, ZoneForm::Slits};

// The kind's name, as test files, the JSON, the command line and the figures write it.
const char* unitName(LengthUnit unit);    // "mm", "in"
const char* sourceName(Source source);    // "fixed", "moving"
const char* gaugeName(Gauge gauge);       // "outward", "inward"
const char* zoneFormName(ZoneForm form);  // "edges", "radii", "slits": a test file's keys

// The one of `kinds` (kUnits, kSources...) whose `name` is the text, none when the text names
// none: kindNamed(text, kSources, sourceName).
template <typename Kind, std::size_t N>
std::optional<Kind> kindNamed(std::string_view text,
                              const std::array<Kind, N>& kinds,
                              const char* (*name)(Kind)) {
  for (const Kind kind : kinds) {
    if (text == name(kind)) {
      return kind;
    }
  }
  return std::nullopt;
}

inline constexpr double kMmPerInch = 25.4;
inline constexpr int kMostZones = 50;
inline constexpr int kMostSeries = 100;

struct Measurement {
  double diameterMm = 0;
  double radiusMm = 0;  // of curvature
  LengthUnit unit = LengthUnit::Millimetre;
  Source source = Source::Fixed;
  Gauge gauge = Gauge::Outward;
  double targetConic = -1;   // -1 a paraboloid, 0 a sphere, below -1 a hyperboloid
  double obstructionMm = 0;  // the central obstruction's diameter
  // When the test was made, as ISO 8601: a date, a local date-time, or one with its offset
  // ("2026-12-01", "2026-12-01T20:30:00", "2026-12-01T20:30:00+01:00"); empty when not told.
  std::string date;
  std::string reference;  // UTF-8 free text, as the screens' client reference
  std::string note;       // UTF-8 free text
  ZoneForm zoneForm = ZoneForm::Edges;
  // As the form lists them: N + 1 edges, N radii, or each slit's inner then outer edge (2N).
  std::vector<double> zonesMm;
  // One row per series, one reading per zone, as the gauge read them; NaN for a zone not read.
  std::vector<std::vector<double>> readingsMm;

  int zoneCount() const;
  double zoneInnerMm(int zone) const;  // zone from 0; a pin's inner and outer edge are its radius
  double zoneOuterMm(int zone) const;
  double zoneRadiusMm(int zone) const;  // where the zone is read
};

// What makes a measurement one that cannot be analysed or kept: the key of the test file at
// fault, the element of its array (a zone value, a row of readings) and within a row the zone,
// or -1 where the key itself is at fault.
struct MeasurementProblem {
  std::string key;
  int index = -1;
  int inner = -1;
  std::string what;
};

// The first problem of the test, none when it can be kept and analysed: 1 to kMostZones zones
// strictly increasing from the centre out, radii and slits no further than the mirror's edge
// (edges may go beyond it), each radius and edge 0.1 mm from the centre or more (an edge may
// be 0), 1 to
// kMostSeries rows of one finite reading or NaN per zone, every zone read at least once, and a
// target conic that reaches the outermost zone.
std::optional<MeasurementProblem> measurementProblem(const Measurement& test);

// The problem in one line without the file's place: "edges: does not increase from the centre
// outwards (value 3)".
std::string problemText(const MeasurementProblem& problem);

// Whether the two are the same test, however their files were written: the same diameter,
// radius of curvature, source, gauge, zones in the same form and readings, each number as read
// (a zone not read in the same places), and the same date, a test of no date told being of any.
// What is aimed at or noted of a test (its target, obstruction, texts) is not of the test.
bool sameTest(const Measurement& a, const Measurement& b);

// "2026-12-01", "2026-12-01T20:30:00", "2026-12-01T20:30:00.5", "2026-12-01T20:30:00Z",
// "2026-12-01T20:30:00-05:00": a date, a date-time, optionally with a fraction of a second and
// an offset, each field in its range.
bool isIsoDate(const std::string& text);

// The shortest decimal that reads back to the float, as a double: 10.15f gives 10.15.
double shortestDecimal(float value);

// Why the screens cannot show the test as if typed there, in a few words ("it has 7 zones, the
// screens at most 6"); none when they can: contiguous edges from the centre, 1 to 6 zones, two
// series with every zone read and no reading negative, millimetres, a fixed source, an outward
// gauge, a paraboloid.
std::optional<std::string> screensMisfit(const Measurement& test);

// A test typed at the screens, as the shape of test files describes it: edges from the centre,
// the two series, millimetres, a fixed source, an outward gauge, a paraboloid. Each stored float
// is taken as the shortest decimal that reads back to it, the number that was typed.
Measurement measurementOfScreens(const MirrorTest& test);

}  // namespace couteau
