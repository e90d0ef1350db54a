/*
 * Checks that a measured test survives being written as TOML or JSON and read back, and that
 * faulty input is refused with an exact, one-line message. Most round trips start from one builder
 * that fills the fields with unusual values, go through a writer and a reader, and end in a
 * field-by-field comparison that lets a reading not taken match another. The refusals run from
 * tables, where a row pairs an input with the message it must give. The last tests convert a
 * record of the screens into the same measurement type and ask why a measurement would not fit the
 * screens.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "measurement.h"
#include "measurement_json.h"
#include "measurement_toml.h"
#include "temp_folder.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

// Stands for a reading not taken. It is unequal to itself, so a plain comparison of two vectors
// holding it fails even when they are alike; expectSame below goes reading by reading for that
// reason.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Two tests alike, a reading not taken matching a reading not taken.
void expectSame(const Measurement& a, const Measurement& b) {
  EXPECT_EQ(a.diameterMm, b.diameterMm);
  EXPECT_EQ(a.radiusMm, b.radiusMm);
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.gauge, b.gauge);
  EXPECT_EQ(a.targetConic, b.targetConic);
  EXPECT_EQ(a.obstructionMm, b.obstructionMm);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.reference, b.reference);
  EXPECT_EQ(a.note, b.note);
  EXPECT_EQ(a.zoneForm, b.zoneForm);
  EXPECT_EQ(a.zonesMm, b.zonesMm);
  // The sizes are asserted, not just expected, because the loops below index b with a's bounds. A
  // failed assertion leaves this helper alone: the calling test goes on to its next statement.
  ASSERT_EQ(a.readingsMm.size(), b.readingsMm.size());
  for (std::size_t s = 0; s < a.readingsMm.size(); ++s) {
    ASSERT_EQ(a.readingsMm[s].size(), b.readingsMm[s].size()) << s;
    for (std::size_t z = 0; z < a.readingsMm[s].size(); ++z) {
      const double x = a.readingsMm[s][z];
      const double y = b.readingsMm[s][z];
      // The equality is exact, with no tolerance, so a round trip that loses the last bit of a
      // double is caught. Zero and minus zero compare equal here; where the sign matters, the
      // written text has to be checked as well.
      EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << s << " " << z;
    }
  }
}

// Shared by several tests below, which rely on its numbers: 14.19 as the last reading of the first
// series, and a shape that the screens can show. The radii stay in a comment, since a second form
// of zones beside the edges is refused.
const std::string kIssueExample = R"(# 200 mm f/5, after 20 minutes of W strokes
diameter = 200.0
radius = 2000.0          # radius of curvature
units = "mm"
source = "fixed"
gauge = "outward"
target = -1.0
obstruction = 0.0
date = 2026-12-01T20:30:00
reference = "séance 2"
note = "W strokes 20 min, pitch 24 °C"

edges = [0.0, 36.0, 66.0, 83.0, 100.0]
# radii = [37.77, 62.69, 79.73, 93.68]

readings = [
  [10.15, 11.30, 12.75, 14.19],
  [10.17, 11.32, 12.77, 14.21],
]
)";

TEST(MeasurementToml, ReadsEveryKey) {
  const Measurement test = measurementFromToml(kIssueExample, "mirror.toml");
  EXPECT_EQ(test.diameterMm, 200);
  EXPECT_EQ(test.radiusMm, 2000);
  EXPECT_EQ(test.unit, LengthUnit::Millimetre);
  EXPECT_EQ(test.source, Source::Fixed);
  EXPECT_EQ(test.gauge, Gauge::Outward);
  EXPECT_EQ(test.targetConic, -1);
  // The date is kept as text and gains no offset when none was written.
  EXPECT_EQ(test.date, "2026-12-01T20:30:00");
  EXPECT_EQ(test.reference, "séance 2");
  EXPECT_EQ(test.note, "W strokes 20 min, pitch 24 °C");
  EXPECT_EQ(test.zoneForm, ZoneForm::Edges);
  EXPECT_EQ(test.zonesMm, (std::vector<double>{0, 36, 66, 83, 100}));
  ASSERT_EQ(test.readingsMm.size(), 2u);
  EXPECT_EQ(test.readingsMm[1], (std::vector<double>{10.17, 11.32, 12.77, 14.21}));
  // Five edges bound four zones, so the count is one less than the values in zonesMm.
  EXPECT_EQ(test.zoneCount(), 4);
  // Zones are counted from 0, so 3 is the outermost. Its radius is the middle of its two edges:
  // (83 + 100) / 2 = 91.5.
  EXPECT_EQ(test.zoneRadiusMm(3), 91.5);
}

TEST(MeasurementToml, DefaultsAndOtherShapes) {
  // A zone may start at the centre, and lie as near it as 0.1 mm.
  // Edges may go past the mirror's edge, as typed at the screens.
  for (const char* zones : {"edges = [0, 0.1, 100]", "radii = [0.1, 100]",
                            "slits = [[0, 0.1], [0.1, 100]]", "edges = [0, 50, 101]"}) {
    SCOPED_TRACE(zones);
    // Each form of zones here makes two zones (three edges, two radii or two slits), to go with
    // the two readings of the single series. The two slits touch at 0.1 mm, which is allowed;
    // overlapping ones are refused further down.
    EXPECT_NO_THROW(measurementFromToml(
        "diameter = 200\nradius = 2000\n" + std::string(zones) + "\nreadings = [[1, 2]]\n",
        "a.toml"));
  }
  // The least a file can hold: the two lengths, one form of zones and the readings. What follows
  // are the values given to the keys left out.
  const Measurement least = measurementFromToml(
      "diameter = 150\nradius = 1200\nradii = [30, 60.5]\nreadings = [[1, -2.5]]\n", "a.toml");
  EXPECT_EQ(least.unit, LengthUnit::Millimetre);
  EXPECT_EQ(least.source, Source::Fixed);
  EXPECT_EQ(least.gauge, Gauge::Outward);
  EXPECT_EQ(least.targetConic, -1);
  EXPECT_EQ(least.obstructionMm, 0);
  EXPECT_EQ(least.date, "");
  EXPECT_EQ(least.reference, "");
  EXPECT_EQ(least.zoneForm, ZoneForm::Radii);
  // With radii the number given is the zone's radius itself; no middle is taken.
  EXPECT_EQ(least.zoneRadiusMm(1), 60.5);
  EXPECT_EQ(least.readingsMm[0][1], -2.5);

  // Inches: every length, the readings included, in mm; the target is no length.
  const Measurement inches = measurementFromToml(
      "diameter = 8\nradius = 80.0\nunits = \"in\"\nsource = \"moving\"\ngauge = \"inward\"\n"
      "target = -1.1\nobstruction = 1.5\ndate = 2026-11-30\n"
      "slits = [[1, 1.5], [2.5, 3]]\nreadings = [[0.5, nan], [0.25, 0.75]]\n",
      "b.toml");
  EXPECT_EQ(inches.unit, LengthUnit::Inch);
  EXPECT_EQ(inches.source, Source::Moving);
  EXPECT_EQ(inches.gauge, Gauge::Inward);
  EXPECT_EQ(inches.targetConic, -1.1);
  // The expected values repeat the multiplication by 25.4 instead of giving a rounded decimal,
  // because the comparison is exact and 8 * 25.4 must match to the last bit.
  EXPECT_EQ(inches.diameterMm, 8 * 25.4);
  EXPECT_EQ(inches.radiusMm, 80 * 25.4);
  EXPECT_EQ(inches.obstructionMm, 1.5 * 25.4);
  EXPECT_EQ(inches.date, "2026-11-30");
  EXPECT_EQ(inches.zoneForm, ZoneForm::Slits);
  // Slits are stored flat, inner edge then outer edge, so two slits give four values and the zone
  // count is half of them. The second slit's radius is the middle of 2.5 and 3 inches, 2.75 * 25.4
  // mm.
  EXPECT_EQ(inches.zonesMm, (std::vector<double>{25.4, 1.5 * 25.4, 2.5 * 25.4, 3 * 25.4}));
  EXPECT_EQ(inches.zoneCount(), 2);
  EXPECT_EQ(inches.zoneRadiusMm(1), 2.75 * 25.4);
  // A nan in one series is accepted here because the other series reads that zone, at 0.75 inch. A
  // zone read in no series is refused.
  EXPECT_TRUE(std::isnan(inches.readingsMm[0][1]));
  EXPECT_EQ(inches.readingsMm[1][1], 0.75 * 25.4);

  // Pairs of a date as written and as kept. The kept text has one form: trailing zeros of the
  // fraction go (.250 becomes .25), a blank between date and time becomes T, and Z becomes +00:00,
  // while any other offset stays as it was.
  const std::pair<std::string, std::string> dates[] = {
      {"2026-12-01T20:30:00.250", "2026-12-01T20:30:00.25"},
      {"2026-12-01T20:30:00+01:00", "2026-12-01T20:30:00+01:00"},
      {"2026-12-01 20:30:00-05:30", "2026-12-01T20:30:00-05:30"},
      {"2026-12-01T20:30:00Z", "2026-12-01T20:30:00+00:00"},
      {"2026-12-01T20:30:00+00:00", "2026-12-01T20:30:00+00:00"},
  };
  for (const auto& [written, iso] : dates) {
    const Measurement dated = measurementFromToml(
        "date = " + written + "\ndiameter = 1\nradius = 9\nradii = [0.5]\nreadings = [[0]]\n",
        "d.toml");
    EXPECT_EQ(dated.date, iso) << written;
  }
}

// Each fault is told in one line naming the file, the line and the key.
TEST(MeasurementToml, RefusalsNameTheLineAndTheKey) {
  const std::string mirror = "diameter = 200\nradius = 2000\n";
  const std::string zones = "edges = [0, 50, 100]\n";
  const std::string readings = "readings = [[1, 2], [3, 4]]\n";
  // Builds the long keys and deep nestings. As the first part is written out before the call, "a"
  // and 15 times ".a" make a key of 16 parts, the longest still read, and 16 times make 17, the
  // first refused.
  const auto repeated = [](std::string_view part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
      out += part;
    }
    return out;
  };
  struct Case {
    std::string text;
    // The start of the message, not always the whole of it, so that a row can stop before wording
    // that comes from the TOML library.
    std::string message;
  };
  const Case cases[] = {
      {"diameter = [", "t.toml:1: not TOML: "},
      // A bare key is ASCII: an accented letter in one is no TOML.
      {"diamètre = 200\n", "t.toml:1: not TOML: "},
      {"diameter = tr\ne",
       "t.toml:1: not TOML: Error while parsing boolean: expected 'true', saw 'tr\\n'"},
      // The French habit of a decimal comma is told as such, however the number is signed.
      {"diameter = 200,5\n", "t.toml:1: not TOML: 200,5 has a decimal comma; write 200.5"},
      {mirror + "target = -1,05\n", "t.toml:3: not TOML: -1,05 has a decimal comma; write -1.05"},
      {"diameter = 1_000,5 # mm\n",
       "t.toml:1: not TOML: 1_000,5 has a decimal comma; write 1_000.5"},
      // A number with a point or an exponent already, or that a point leaves no TOML, has none.
      {"diameter = +1.2,5\n",
       "t.toml:1: not TOML: Error while parsing key-value pair: expected a comment or whitespace, "
       "saw ','"},
      {"diameter = 1,5e3\n",
       "t.toml:1: not TOML: Error while parsing key-value pair: expected a comment or whitespace, "
       "saw ','"},
      {"diameter = 1__0,5\n", "t.toml:1: not TOML: Error while parsing decimal integer"},
      {"diameter = 01,5\n", "t.toml:1: not TOML: Error while parsing decimal integer"},
      {"reference = \"a\" 1,5\n", "t.toml:1: not TOML: "},
      // Keys of many parts and values nested deep are refused before the TOML reader recurses
      // into them, however they are spaced; sixteen of either are read as TOML.
      {"a" + repeated(".a", 15) + " = 1\n", "t.toml:1: key a: not a key of a test file"},
      {"a" + repeated(".a", 16) + " = 1\n", "t.toml:1: a key of more than 16 parts"},
      {"a" + repeated(".a", 260000) + " = 1\n", "t.toml:1: a key of more than 16 parts"},
      {mirror + zones + readings + "[[a" + repeated(" . a", 16) + "]]\n",
       "t.toml:5: a key of more than 16 parts"},
      {mirror + "[a" + repeated(".a", 300000) + "]\n", "t.toml:3: a key of more than 16 parts"},
      {"x = {" + repeated("a.", 16) + "a = 1}\n", "t.toml:1: a key of more than 16 parts"},
      {"x = [{a = 1}, {" + repeated("a.", 16) + "a = 1}]\n",
       "t.toml:1: a key of more than 16 parts"},
      {"x = " + repeated("[", 16) + repeated("]", 16) + "\n", "t.toml:1: key x: not a key"},
      {"x = [\n" + repeated("[", 16) + "\n", "t.toml:2: arrays or tables nested deeper than 16"},
      {"x = " + repeated("{a = ", 17) + "\n", "t.toml:1: arrays or tables nested deeper than 16"},
      {"x = " + repeated("[", 100000) + "\n", "t.toml:1: arrays or tables nested deeper than 16"},
      {"note = '''\n[a.a\n'''\nx." + repeated("a.", 16) + "a = 1\n",
       "t.toml:4: a key of more than 16 parts"},
      {"\"a" + repeated(".a", 40) + "\" = 1 # b" + repeated(".b", 40) + "\n",
       "t.toml:1: key \"a.a.a."},
      {mirror + zones + readings + "colour = \"red\"\n", "t.toml:5: key colour: not a key"},
      {mirror + zones + readings + "[extra]\nx = 1\n", "t.toml:5: key extra: not a key"},
      {"radius = 2000\n" + zones + readings, "t.toml:1: key diameter: missing"},
      {"diameter = 200\n" + zones + readings, "t.toml:1: key radius: missing"},
      {mirror + readings, "t.toml:1: key edges: missing: the zones"},
      {mirror + zones, "t.toml:1: key readings: missing"},
      {mirror + zones + "radii = [20, 40]\n" + readings,
       "t.toml:4: key radii: a second form of zones beside edges"},
      {"diameter = \"200\"\nradius = 2000\n" + zones + readings,
       "t.toml:1: key diameter: a number, not a string"},
      {mirror + "units = \"cm\"\n" + zones + readings,
       "t.toml:3: key units: \"cm\" is not \"mm\" or \"in\""},
      {mirror + "source = 1\n" + zones + readings,
       "t.toml:3: key source: a string, not an integer"},
      // What was written is shown escaped, on the message's one line.
      {mirror + "source = \"fixed\\n\"\n" + zones + readings,
       "t.toml:3: key source: \"fixed\\n\" is not \"fixed\" or \"moving\""},
      {mirror + zones + readings + "\"col\\tour\" = 1\n",
       "t.toml:5: key \"col\\tour\": not a key of a test file"},
      {mirror + "gauge = \"up\"\n" + zones + readings,
       "t.toml:3: key gauge: \"up\" is not \"outward\" or \"inward\""},
      {mirror + "date = \"2026-12-01\"\n" + zones + readings,
       "t.toml:3: key date: a TOML date or date-time"},
      {mirror + "date = 20:30:00\n" + zones + readings, "t.toml:3: key date: a TOML date"},
      {mirror + "note = 3\n" + zones + readings, "t.toml:3: key note: a string, not an integer"},
      {mirror + "edges = 100\n" + readings, "t.toml:3: key edges: an array, not an integer"},
      {mirror + "edges = [0, \"50\", 100]\n" + readings,
       "t.toml:3: key edges: value 2 is a number, not a string"},
      {mirror + "edges = [0,\n  50,\n  40]\n" + readings,
       "t.toml:5: key edges: does not increase from the centre outwards"},
      // Pins past the rim read nothing of the mirror; edges may go past it, as the screens'.
      {mirror + "radii = [50, 101]\n" + readings, "t.toml:3: key radii: beyond the mirror's edge"},
      {mirror + "edges = [-1, 50, 100]\n" + readings, "t.toml:3: key edges: an edge must be 0"},
      {mirror + "edges = [0]\n" + "readings = [[]]\n",
       "t.toml:3: key edges: 2 to 51 edges (1 to 50 zones), not 1 value"},
      {mirror + "radii = [0, 50]\n" + readings,
       "t.toml:3: key radii: a radius must be 0.1 mm or more"},
      // Radii and edges so near the centre leave no slope that a number can hold.
      {mirror + "radii = [5e-324, 1e-323]\n" + readings,
       "t.toml:3: key radii: a radius must be 0.1 mm or more"},
      {mirror + "units = \"in\"\nradii = [0.0039, 1]\n" + readings,
       "t.toml:4: key radii: a radius must be 0.1 mm or more"},
      {mirror + "edges = [0, 1e-323, 100]\n" + readings,
       "t.toml:3: key edges: an edge must be 0, or 0.1 mm or more"},
      {mirror + "slits = [[0, 0.09], [10, 20]]\n" + readings,
       "t.toml:3: key slits: an edge must be 0, or 0.1 mm or more"},
      {mirror + "slits = [[10, 20], [15, 30]]\n" + readings,
       "t.toml:3: key slits: does not increase"},
      {mirror + "slits = [[10, 20], [30]]\n" + readings,
       "t.toml:3: key slits: slit 2 has 1 value, not its inner and outer edge"},
      {mirror + "slits = [[10, 20], 30]\n" + readings,
       "t.toml:3: key slits: slit 2 is an array, not an integer"},
      {mirror + zones + "readings = [\n  [1, 2],\n  [3],\n]\n",
       "t.toml:6: key readings: series 2 has 1 reading, not 2 (one per zone)"},
      {mirror + zones + "readings = [[1, 2], [3, inf]]\n",
       "t.toml:4: key readings: series 2, zone 2: not a finite number or nan"},
      {mirror + zones + "readings = [[1, nan], [3, nan]]\n",
       "t.toml:4: key readings: zone 2 is read in no series"},
      {mirror + zones + "readings = [[1, true]]\n",
       "t.toml:4: key readings: series 1 value 2 is a number, not a boolean"},
      {mirror + zones + "readings = [1, 2]\n",
       "t.toml:4: key readings: series 1 is an array, not an integer"},
      {mirror + zones + "readings = []\n", "t.toml:4: key readings: 1 to 100 series, not 0"},
      {"diameter = 0\nradius = 2000\n" + zones + readings,
       "t.toml:1: key diameter: must be a length greater than 0"},
      {"diameter = 200\nradius = -5\n" + zones + readings,
       "t.toml:2: key radius: must be a length greater than 0"},
      {mirror + "target = nan\n" + zones + readings,
       "t.toml:3: key target: must be a finite number"},
      {mirror + "obstruction = 200\n" + zones + readings,
       "t.toml:3: key obstruction: must be 0 or more"},
      {"diameter = 200\nradius = 90\ntarget = 0\n" + zones + readings,
       "t.toml:2: key radius: too short for the target conic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Reaching the line after this call means that the text was taken, which is the failure. An
      // exception of another type is not caught here and fails the test too.
      measurementFromToml(c.text, "t.toml");
      ADD_FAILURE() << "accepted";
    } catch (const MeasurementFileError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
      // Holds even where the faulty text itself has a line break, as in "tr\ne" above, whose break
      // must come out escaped.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// A number of an array written with a decimal comma, which TOML reads as two integers, is told
// as a scalar's is, at its own line, wherever the array parts its other numbers with a comma and
// a blank; integers parted alike, or all with no blank, are integers.
TEST(MeasurementToml, DecimalCommasInArrays) {
  const std::string mirror = "diameter = 200\nradius = 2000\n";
  const std::string zones = "edges = [0, 50, 100]\n";
  const std::string readings = "readings = [[1, 2], [3, 4]]\n";
  struct Refused {
    std::string text;
    std::string message;
  };
  const Refused refused[] = {
      {mirror + zones + "readings = [[0,510, 0,531]]\n",
       "t.toml:4: key readings: 0,510 has a decimal comma; write 0.510"},
      {mirror + zones + "readings = [\n  [10,15, 11,30],\n  [10,17, 11,32],\n]\n",
       "t.toml:5: key readings: 10,15 has a decimal comma; write 10.15"},
      {mirror + zones + "readings = [\n  [10.15, 11.30],\n  [10.17, 11,32],\n]\n",
       "t.toml:6: key readings: 11,32 has a decimal comma; write 11.32"},
      // A row over two lines, its line's end the comma and blank that part its numbers.
      {mirror + zones + "readings = [[10,\n  11,32]]\n",
       "t.toml:5: key readings: 11,32 has a decimal comma; write 11.32"},
      {mirror + zones + "readings = [[10.5, 11,2]]\n",
       "t.toml:4: key readings: 11,2 has a decimal comma; write 11.2"},
      {mirror + zones + "readings = [[-0,5, +1_000,25]]\n",
       "t.toml:4: key readings: -0,5 has a decimal comma; write -0.5"},
      {mirror + zones + "readings = [[1, 2], [3, 4,5]]\n",
       "t.toml:4: key readings: 4,5 has a decimal comma; write 4.5"},
      {mirror + "edges = [0, 50,5, 100]\n" + readings,
       "t.toml:3: key edges: 50,5 has a decimal comma; write 50.5"},
      {mirror + "radii = [25,5, 75,5]\n" + readings,
       "t.toml:3: key radii: 25,5 has a decimal comma; write 25.5"},
      {mirror + "units = \"in\"\nslits = [[1,5, 2,5], [3, 4]]\n" + readings,
       "t.toml:4: key slits: 1,5 has a decimal comma; write 1.5"},
      // A fraction that starts with 0 makes the file no TOML, told as a scalar's comma is.
      {mirror + zones + "readings = [[10,05, 11,2]]\n",
       "t.toml:4: not TOML: 10,05 has a decimal comma; write 10.05"},
      {mirror + zones + "readings = [\n  [10,5, 11,2],\n  [12,00, 13,5]]\n",
       "t.toml:6: not TOML: 12,00 has a decimal comma; write 12.00"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.text);
    try {
      measurementFromToml(c.text, "t.toml");
      ADD_FAILURE() << "accepted";
    } catch (const MeasurementFileError& error) {
      // The whole message is compared here, unlike the table of refusals above, so the number and
      // its suggested spelling must match to the end.
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // Rows that look like the refused ones but must be read as they stand, with the first series
  // they give.
  struct Read {
    std::string text;
    std::vector<double> firstSeries;
  };
  // Three zones, to match the three readings in the rows that use it. If a comma were wrongly
  // taken as a decimal one, the row would be refused instead of giving its three values.
  const std::string three = "edges = [0, 30, 60, 100]\n";
  const Read read[] = {
      {mirror + zones + readings, {1, 2}},
      {mirror + three + "readings = [[10, 11, 12]]\n", {10, 11, 12}},
      {mirror + three + "readings = [[10,11,12]]\n", {10, 11, 12}},
      {mirror + "edges = [0,50,100]\n" + readings, {1, 2}},
      {mirror + three + "readings = [[10, 11, # zone 2\n  12]]\n", {10, 11, 12}},
      // Floats, or integers of another base, with no blank are no decimal comma.
      {mirror + three + "readings = [[10.5,11.5, 12]]\n", {10.5, 11.5, 12}},
      {mirror + three + "readings = [[0x1,2, 3]]\n", {1, 2, 3}},
      {mirror + three + "readings = [[1e1,2, 3]]\n", {10, 2, 3}},
  };
  for (const Read& c : read) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(measurementFromToml(c.text, "t.toml").readingsMm.at(0), c.firstSeries);
  }
}

// Dots and brackets in strings and comments are not a key's or an array's: however many, the
// test is read.
TEST(MeasurementToml, DotsAndBracketsInStringsAndComments) {
  // A hundred dots and forty brackets are both well past the limit of 16, so counting them inside
  // a string or a comment would refuse the file.
  const std::string many(100, '.');
  const std::string brackets(40, '[');
  // The quotes of the note are the hard part for whatever skips over strings. The escaped quote
  // and the two after it are text, not the end of the string. Of the four quotes at the end, the
  // first is text and the last three close it, which is why the expected note ends in one quote.
  const Measurement test = measurementFromToml(
      "diameter = 200 # a" + many + "a\nradius = 2000\nreference = 'b" + many + brackets +
          "'\nnote = \"\"\"c" + many + "\n\\\"\"\"" + brackets + "{a.b.c.d\"\"\"\"\n" +
          "edges = [0, 50, # " + brackets + "\n  100]\nreadings = [[1.5, 2.5],\n[3.5, 4.5]]\n",
      "t.toml");
  EXPECT_EQ(test.reference, "b" + many + brackets);
  EXPECT_EQ(test.note, "c" + many + "\n\"\"\"" + brackets + "{a.b.c.d\"");
  EXPECT_EQ(test.readingsMm[1][1], 4.5);
}

TEST(MeasurementToml, TheLimitsOfZonesAndSeries) {
  // Makes a file with radii at 2, 4, 6 mm and so on, and every reading 1. At 50 zones the last
  // radius is 100 mm, just at the edge of the 200 mm mirror and so still allowed.
  const auto file = [](int zones, int series) {
    std::string text = "diameter = 200\nradius = 2000\nradii = [";
    for (int z = 1; z <= zones; ++z) {
      text += std::to_string(2 * z) + (z < zones ? ", " : "]\nreadings = [\n");
    }
    for (int s = 0; s < series; ++s) {
      // The blanks before the first reading, 98 for 50 zones and none for one, are white space to
      // TOML. Zones must be 1 or more here, as the count of blanks would go below zero and turn
      // into a huge size.
      text += "  [" + std::string(static_cast<std::size_t>(2 * zones - 2), ' ');
      for (int z = 0; z < zones; ++z) {
        text += (z == 0 ? "1" : ", 1");
      }
      // Each row ends in a comma, the last included, which TOML allows in an array.
      text += "],\n";
    }
    return text + "]\n";
  };
  EXPECT_EQ(measurementFromToml(file(50, 100), "t.toml").readingsMm.size(), 100u);
  EXPECT_EQ(measurementFromToml(file(1, 1), "t.toml").zoneCount(), 1);
  EXPECT_THROW(measurementFromToml(file(51, 1), "t.toml"), MeasurementFileError);
  EXPECT_THROW(measurementFromToml(file(50, 101), "t.toml"), MeasurementFileError);
}

// Builds a valid test whose fields mostly differ from the defaults, so that a field lost in
// writing or reading shows up as a difference and is not hidden by its default. The form and the
// unit are the caller's; the numbers are chosen as typed in that unit and stored in millimetres.
Measurement everyShape(ZoneForm form, LengthUnit unit) {
  Measurement test;
  test.unit = unit;
  const double scale = unit == LengthUnit::Inch ? 25.4 : 1;
  test.diameterMm = 8.1 * scale;
  test.radiusMm = 64.3 * scale;
  test.source = Source::Moving;
  test.gauge = Gauge::Inward;
  test.targetConic = -1.1;
  test.obstructionMm = 1.3 * scale;
  test.date = "2026-12-01T20:30:00.5+01:00";
  test.reference = "séance \"2\"\\";
  // Controls, C1's among them, which a terminal shown the file would obey.
  test.note = "ligne 1\nligne 2\t\x01\x7f\xc2\x9b";
  test.zoneForm = form;
  // Each form has to give three zones, to match the three readings of a series: three radii, four
  // edges, or six slit edges in pairs. The last slit ends at 4.05, half of the diameter of 8.1.
  test.zonesMm = form == ZoneForm::Radii   ? std::vector<double>{0.7, 1.9, 3.05}
                 : form == ZoneForm::Edges ? std::vector<double>{0, 0.7, 1.9, 3.05}
                                           : std::vector<double>{0.1, 0.7, 1.9, 2.2, 3, 4.05};
  for (double& value : test.zonesMm) {
    value *= scale;
  }
  // The reading not taken is zone 2 of the first series, and the second series reads that zone,
  // without which the test would be refused. The 1e-5 is left unscaled, so it is 0.00001 mm in
  // both units.
  test.readingsMm = {{0.013 * scale, kNan, -0.3 * scale}, {0.1 * scale, 0.2 * scale, 1e-5}};
  return test;
}

// A test written as a test file reads back to the same test, in its own unit, with the numbers
// as they were typed.
TEST(MeasurementToml, WrittenAndReadBack) {
  for (const ZoneForm form : {ZoneForm::Edges, ZoneForm::Radii, ZoneForm::Slits}) {
    for (const LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
      SCOPED_TRACE(static_cast<int>(form) * 2 + static_cast<int>(unit));
      const Measurement test = everyShape(form, unit);
      const std::string text = measurementToml(test);
      expectSame(measurementFromToml(text, "back.toml"), test);
      // The round trip alone would not notice an ugly but equivalent number. These lines check
      // that 8.1 inches, stored as 8.1 * 25.4 mm, is written as 8.1 again and not with a tail of
      // digits left by the division.
      EXPECT_NE(text.find("diameter = 8.1\n"), std::string::npos) << text;
      EXPECT_NE(text.find("obstruction = 1.3\n"), std::string::npos) << text;
      EXPECT_NE(text.find("  [0.013, nan, -0.3],\n"), std::string::npos) << text;
      EXPECT_NE(text.find("date = 2026-12-01T20:30:00.5+01:00\n"), std::string::npos) << text;
    }
  }
  const std::string text = measurementToml(everyShape(ZoneForm::Slits, LengthUnit::Millimetre));
  // The flat list of slit edges is written in pairs again, and the whole number 3 gets a point and
  // a zero.
  EXPECT_NE(text.find("slits = [[0.1, 0.7], [1.9, 2.2], [3.0, 4.05]]\n"), std::string::npos)
      << text;
  // The tab has its short escape and the other controls the four-digit one. The last two bytes of
  // the note are a single character in UTF-8, U+009B, and so give one escape and not two.
  EXPECT_NE(text.find("note = \"ligne 1\\nligne 2\\t\\u0001\\u007f\\u009b\"\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("reference = \"séance \\\"2\\\"\\\\\"\n"), std::string::npos) << text;

  // Every letter and sign of the European alphabets in the texts, as they were written.
  Measurement accented = everyShape(ZoneForm::Edges, LengthUnit::Millimetre);
  // Emptied first, since the loop below appends to the text that everyShape put there.
  accented.reference.clear();
  // Writes U+00A1 to U+052F as two UTF-8 bytes, a form that holds from U+0080 to U+07FF. For é,
  // U+00E9, the upper bits give 0xC0 | 3 = 0xC3 and the lower six 0x80 | 0x29 = 0xA9. The start
  // lies past the C1 controls and the no-break space.
  for (char32_t c = 0xA1; c < 0x530; ++c) {
    accented.reference += static_cast<char>(0xC0 | (c >> 6));
    accented.reference += static_cast<char>(0x80 | (c & 0x3F));
  }
  accented.note = "W 20 min, poix à 24 °C, µ ± ½";
  expectSame(measurementFromToml(measurementToml(accented), "back.toml"), accented);

  Measurement undated = everyShape(ZoneForm::Edges, LengthUnit::Millimetre);
  undated.date.clear();
  // An empty date leaves the key out altogether. The search covers the whole text, so the
  // reference and the note must not hold the word either.
  EXPECT_EQ(measurementToml(undated).find("date"), std::string::npos);
  expectSame(measurementFromToml(measurementToml(undated), "back.toml"), undated);
}

// Every number of a test file in digits and a point, the shortest that reads back to the same
// value, in either unit: a maker reads "10.0" where an exponent would tell him nothing.
TEST(MeasurementToml, NumbersWrittenAsPlainDecimals) {
  struct Case {
    double typed;
    std::string_view written;
    // In inches, where the value times 25.4 and back is another double: the shortest text that
    // gives the same millimetres.
    std::string_view writtenInInches = written;
  };
  // Past any mirror's lengths the exponent, which the digits would run to hundreds without.
  constexpr std::array<Case, 13> kCases{{
      {10, "10.0"},
      {0.001, "0.001"},
      {2000, "2000.0"},
      {1e5, "100000.0"},
      {1e6, "1000000.0"},
      {12.418000000000001, "12.418000000000001", "12.418000000000003"},
      {1e-7, "0.0000001"},
      {-1.5e-5, "-0.000015"},
      {-0.0003, "-0.0003"},
      {123456.789, "123456.789"},
      {-0.0, "-0.0"},
      {1e300, "1e+300"},
      {-2e-12, "-2e-12"},
  }};
  for (const LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
    const double scale = unit == LengthUnit::Inch ? 25.4 : 1;
    for (const Case& number : kCases) {
      const std::string written(scale == 1 ? number.written : number.writtenInInches);
      SCOPED_TRACE(written + (scale == 1 ? " mm" : " in"));
      Measurement test = everyShape(ZoneForm::Radii, unit);
      // Takes the place of the reading not taken in the first series, so the number is looked for
      // between its neighbours 0.013 and -0.3, and no other number in the file can match by
      // chance.
      test.readingsMm[0][1] = number.typed * scale;
      const std::string text = measurementToml(test);
      EXPECT_NE(text.find("  [0.013, " + written + ", -0.3],\n"), std::string::npos) << text;
      // Nor an exponent elsewhere: the second series holds 0.00001 mm, in either unit.
      const std::string_view readings = std::string_view(text).substr(text.find("readings = ["));
      // The rows written with an exponent are left out of this check, as they would fail it by
      // design. The search starts at the first bracket because the word "readings" has an e of its
      // own.
      if (written.find('e') == std::string::npos) {
        EXPECT_EQ(readings.find('e', readings.find('[')), std::string_view::npos) << text;
      }
      // The text above proves the spelling and this the value: however short the number is
      // written, it must give back the very same double in millimetres.
      expectSame(measurementFromToml(text, "back.toml"), test);
    }
  }
  Measurement tenMillimetres = everyShape(ZoneForm::Radii, LengthUnit::Millimetre);
  tenMillimetres.diameterMm = 10;
  EXPECT_NE(measurementToml(tenMillimetres).find("diameter = 10.0\n"), std::string::npos);
}

// Why the test file at the path is refused, or "accepted".
std::string messageOf(const std::string& file) {
  // Turns the refusal into a text, so that the tests can compare it with one line. Errors of
  // another type pass through and fail the calling test.
  try {
    readMeasurementFile(file);
  } catch (const MeasurementFileError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(MeasurementToml, ReadsAFile) {
  const testing::TempFolder folder;
  const std::string path = (folder.path() / "mirror.toml").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the next one reads it.
  std::ofstream(path) << kIssueExample;
  EXPECT_EQ(readMeasurementFile(path).readingsMm[0][3], 14.19);

  // Opening the path again empties it first. The note alone is as long as the limit, and the key,
  // the quotes and the line's end add 10 bytes to it.
  std::ofstream(path) << "note = \"" << std::string(kLargestTestFileBytes, 'x') << "\"\n";
  EXPECT_EQ(messageOf(path), path + ": larger than 1 MB, not a test file");
  const std::string missing = (folder.path() / "none.toml").string();
  EXPECT_EQ(messageOf(missing), missing + ": cannot be read");
  EXPECT_EQ(messageOf(folder.path().string()),
            folder.path().string() + ": a folder, not a test file");
}

TEST(MeasurementToml, ReadsAPipeToItsWritersEnd) {
  const testing::TempFolder folder;
  const std::string empty = (folder.path() / "empty.toml").string();
  std::ofstream(empty).close();
  // A named pipe no writer has opened is an empty file, not a wait for a writer.
  const std::string fifo = (folder.path() / "fifo.toml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both messages begin with the path, so putting the pipe's path in place of the empty file's
  // makes them comparable. Opening the pipe in a way that waits for a writer would hang the test
  // here.
  EXPECT_EQ(messageOf(fifo), messageOf(empty).replace(0, empty.size(), fifo));
  // This device never ends, so the reader has to stop by the count of bytes read; neither a file
  // size nor an end of file would stop it.
  EXPECT_EQ(messageOf("/dev/zero"), "/dev/zero: larger than 1 MB, not a test file");

  // The pipe of a process substitution has its writer, which may send later, in pieces.
  std::array<int, 2> pipe{};
  // Asserted before the thread starts: leaving the test with a thread not yet joined would end the
  // whole program.
  ASSERT_EQ(::pipe(pipe.data()), 0);
  // The writer runs beside the reader, as a process substitution would. Closing the writing end at
  // the end of the thread matters as much as the bytes: while it stays open, the reader gets no
  // end of file and goes on waiting.
  std::thread writer([&] {
    const std::string_view text = kIssueExample;
    const std::size_t half = text.size() / 2;
    EXPECT_EQ(::write(pipe[1], text.data(), half), static_cast<ssize_t>(half));
    EXPECT_EQ(::write(pipe[1], text.data() + half, text.size() - half),
              static_cast<ssize_t>(text.size() - half));
    ::close(pipe[1]);
  });
  const Measurement read = readMeasurementFile("/dev/fd/" + std::to_string(pipe[0]));
  // The reading end is closed after the join, so that the writer never writes to a pipe without a
  // reader, which would raise SIGPIPE and stop the program.
  writer.join();
  ::close(pipe[0]);
  EXPECT_EQ(read.readingsMm[0][3], 14.19);
}

TEST(MeasurementJson, WrittenAndReadBack) {
  for (const ZoneForm form : {ZoneForm::Edges, ZoneForm::Radii, ZoneForm::Slits}) {
    for (const LengthUnit unit : {LengthUnit::Millimetre, LengthUnit::Inch}) {
      SCOPED_TRACE(static_cast<int>(form) * 2 + static_cast<int>(unit));
      const Measurement test = everyShape(form, unit);
      // Through the text, as the journal keeps it.
      const std::string text = measurementJson(test).dump();
      // Parsing the dumped text, and not passing the object on directly, also tests that the
      // numbers survive as digits.
      expectSame(measurementFromJson(nlohmann::json::parse(text)), test);
    }
  }
  const nlohmann::json json = measurementJson(everyShape(ZoneForm::Edges, LengthUnit::Inch));
  EXPECT_EQ(json["units"], "in");
  EXPECT_EQ(json["source"], "moving");
  EXPECT_EQ(json["gauge"], "inward");
  EXPECT_EQ(json["zoneForm"], "edges");
  // Looked at in the object itself, before any text is made: JSON has no nan, so a reading not
  // taken has to be null.
  EXPECT_TRUE(json["readingsMm"][0][1].is_null());
  // Unlike the TOML form, JSON keeps lengths in millimetres whatever the unit, here 8.1 inches as
  // about 205.74, and the unit is a member beside them.
  EXPECT_EQ(json["diameterMm"], 8.1 * 25.4);
}

TEST(MeasurementJson, RefusalsNameTheMember) {
  const nlohmann::json whole = measurementJson(everyShape(ZoneForm::Radii, LengthUnit::Millimetre));
  struct Case {
    std::string pointer;
    // The value put at the pointer. A null is a value like the others here: it is refused among
    // the zones, although among the readings it means one not taken.
    nlohmann::json value;  // discarded: the member is removed
    std::string message;
  };
  // The rows change one member of a test with the radii 0.7, 1.9 and 3.05. Putting 0.5 in second
  // place makes it smaller than the 0.7 before it, hence "value 2". The unit of 100 letters is cut
  // to its first 40 and three points, and the escape character in a member's name is shown by its
  // code.
  const Case cases[] = {
      {"/diameterMm", nlohmann::json::value_t::discarded, "diameterMm is missing"},
      {"/radiusMm", "64", "radiusMm: not a number"},
      {"/units", "cm", "units: \"cm\" is none of its names"},
      // A journal's line may hold anything: a message never shows it whole, nor obeys it.
      {"/units", std::string(100, 'x'),
       "units: \"" + std::string(40, 'x') + "...\" is none of its names"},
      {"/note", 3, "note: not a text"},
      {"/zonesMm", 3, "zonesMm: not a list"},
      {"/zonesMm/1", nullptr, "zonesMm: not a number"},
      {"/zonesMm/1", 0.5, "radii: does not increase from the centre outwards (value 2)"},
      {"/readingsMm", nlohmann::json::array(), "readings: 1 to 100 series, not 0"},
      {"/readingsMm/0/0", "1", "readingsMm: not a number"},
      {"/date", "2026-02-30", "date: not a date or date-time"},
      {"/colour", "red", "\"colour\": not a member of a measured test"},
      {"/\u001b[2J", "red", "\"\\u001b[2J\": not a member of a measured test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh copy for each row, so that the faults do not add up.
    nlohmann::json broken = whole;
    const nlohmann::json::json_pointer pointer{c.pointer};
    if (c.value.is_discarded()) {
      // This erases by the last part of the pointer at the top level of the object, so a removal
      // suits a pointer of one part, such as "/diameterMm".
      broken.erase(pointer.back());
    } else {
      // Assigning through a pointer creates a member that is not there, which is how the unknown
      // names get into the object.
      broken[pointer] = c.value;
    }
    try {
      measurementFromJson(broken);
      ADD_FAILURE() << "accepted";
    } catch (const MeasurementJsonError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // A JSON value that is no object at all has to give the same type of error, not one of the JSON
  // library's own.
  EXPECT_THROW(measurementFromJson(nlohmann::json::array()), MeasurementJsonError);
}

// Each kind by its name and back; a name is taken only as it is written.
TEST(Measurement, KindsByTheirNames) {
  // The names must stand in the order of the kinds, as they are matched by index. The sizes are
  // asserted first, so a kind added without its name here fails instead of being read past the end
  // of the names.
  const auto check = [](const auto& kinds, auto name, std::vector<std::string_view> names) {
    ASSERT_EQ(kinds.size(), names.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      EXPECT_EQ(name(kinds[i]), names[i]);
      EXPECT_EQ(kindNamed(names[i], kinds, name), kinds[i]) << names[i];
    }
    // Near misses, tried on each of the four lists: the empty text, a capital, a blank at the end,
    // a singular and a long form.
    for (const std::string_view other : {"", "Fixed", "mm ", "edge", "inches"}) {
      EXPECT_EQ(kindNamed(other, kinds, name), std::nullopt) << other;
    }
  };
  check(kUnits, unitName, {"mm", "in"});
  check(kSources, sourceName, {"fixed", "moving"});
  check(kGauges, gaugeName, {"outward", "inward"});
  check(kZoneForms, zoneFormName, {"edges", "radii", "slits"});
}

TEST(Measurement, IsoDates) {
  // 2024 is a leap year, so its 29 February exists. A fraction may have up to nine digits, and an
  // offset minutes other than zero.
  for (const char* good :
       {"2026-12-01", "2024-02-29", "2026-12-01T20:30:00", "2026-12-01T23:59:59.123456789",
        "2026-12-01T00:00:00Z", "2026-12-01T20:30:00+01:00", "2026-12-01T20:30:00-12:45"}) {
    EXPECT_TRUE(isIsoDate(good)) << good;
  }
  // Each text breaks one rule: 2026 has no 29 February, the hours stop at 23, the seconds are
  // required, a point needs digits after it and ten are too many, the offset's hour has two
  // digits, and nothing may follow the end.
  for (const char* bad :
       {"", "2026-12", "2026-13-01", "2026-02-29", "2026-12-32", "2026-12-01T24:00:00",
        "2026-12-01T20:30", "2026-12-01T20:30:00.", "2026-12-01T20:30:00.1234567890",
        "2026-12-01T20:30:00+1:00", "2026-12-01T20:30:00Zx", "2026-12-01x", "20261201"}) {
    EXPECT_FALSE(isIsoDate(bad)) << bad;
  }
}

// A screens test in the shape of a test file: the numbers as they were typed, not their floats.
TEST(Measurement, OfATestOfTheScreens) {
  MirrorTest typed = testing::workedExampleRecord();
  // Left over from a test of more zones.
  typed.zoneTable.hx[5] = 120;
  const Measurement test = measurementOfScreens(typed);
  EXPECT_EQ(test.zoneForm, ZoneForm::Edges);
  EXPECT_EQ(test.zonesMm, (std::vector<double>{0, 36, 66, 83, 100}));
  // The record holds floats, and 11.3 as a float is about 11.30000019. The exact comparison with
  // 11.3 passes because the conversion goes back to the short decimal.
  EXPECT_EQ(test.readingsMm, (std::vector<std::vector<double>>{{10.15, 11.3, 12.75, 14.19},
                                                               {10.17, 11.32, 12.77, 14.21}}));
  EXPECT_EQ(test.source, Source::Fixed);
  EXPECT_EQ(test.gauge, Gauge::Outward);
  EXPECT_EQ(test.targetConic, -1);
  EXPECT_EQ(test.unit, LengthUnit::Millimetre);
  EXPECT_FALSE(measurementProblem(test).has_value());
  EXPECT_FALSE(screensMisfit(test).has_value());

  // A record from a file may hold a count the screens never give: no zone, a test refused.
  for (const float count :
       {0.0f, 2.5f, 7.0f, 7.7e28f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // The counts are not whole, above six, far beyond an int, negative or nan, besides zero
    // itself. A nan fails every comparison, and turning a float too large for an int into one is
    // undefined, so such counts have to be caught before they are used as a number of zones.
    typed.zoneCount = count;
    // The braces make a vector of one value, the edge at the centre, and not an empty one. A
    // single edge bounds no zone, and that is why the next line expects a problem.
    EXPECT_EQ(measurementOfScreens(typed).zonesMm, std::vector<double>{0}) << count;
    EXPECT_TRUE(measurementProblem(measurementOfScreens(typed)).has_value()) << count;
  }
}

// What keeps the screens from showing a test file, each alone.
TEST(Measurement, WhatTheScreensCannotShow) {
  const Measurement fits = measurementFromToml(kIssueExample, "t.toml");
  // The starting point must fit, or the reasons found below could not be put down to the single
  // change made to it.
  ASSERT_FALSE(screensMisfit(fits).has_value());
  struct Case {
    std::function<void(Measurement&)> change;
    std::string why;
  };
  const Case cases[] = {
      {[](Measurement& t) {
         t.zoneForm = ZoneForm::Radii;
         // The middles of the example's own zones, such as (36 + 66) / 2 = 51, so the four
         // readings still match and the form is what differs.
         t.zonesMm = {18, 51, 74.5, 91.5};
       },
       "its zones are given by their radii, not by a mask's edges"},
      {[](Measurement& t) {
         t.zoneForm = ZoneForm::Slits;
         // Eight values are four slits, again as many as the readings of a series.
         t.zonesMm = {0, 36, 66, 83, 90, 95, 97, 100};
       },
       "its zones are slits, not a mask's contiguous edges"},
      {[](Measurement& t) { t.zonesMm[0] = 5; }, "its zones do not start at the centre"},
      {[](Measurement& t) {
         // Eight edges make seven zones, and the readings are replaced along with them so that
         // each series still has one per zone.
         t.zonesMm = {0, 10, 20, 30, 40, 50, 60, 70};
         t.readingsMm = {std::vector<double>(7, 1.0), std::vector<double>(7, 1.0)};
       },
       "it has 7 zones, the screens 1 to 6"},
      {[](Measurement& t) { t.readingsMm.resize(1); }, "it has 1 series, the screens two"},
      {[](Measurement& t) { t.readingsMm.push_back(t.readingsMm[0]); },
       "it has 3 series, the screens two"},
      {[](Measurement& t) { t.readingsMm[1][2] = kNan; }, "a zone is not read in both series"},
      {[](Measurement& t) { t.readingsMm[1][2] = -0.5; },
       "it has a negative reading, the screens none"},
      {[](Measurement& t) { t.unit = LengthUnit::Inch; },
       "it is in inches, the screens in millimetres"},
      {[](Measurement& t) { t.source = Source::Moving; },
       "its source moves with the knife, the screens' stays fixed"},
      {[](Measurement& t) { t.gauge = Gauge::Inward; },
       "its gauge reads inward, the screens' outward"},
      {[](Measurement& t) { t.targetConic = -1.1; },
       "it aims at another conic than the screens' paraboloid"},
  };
  for (const Case& c : cases) {
    Measurement test = fits;
    c.change(test);
    // A test without a misfit gives "fits", which matches none of the reasons, so a change that
    // goes unnoticed fails with a readable text.
    EXPECT_EQ(screensMisfit(test).value_or("fits"), c.why);
  }
}

}  // namespace
}  // namespace couteau
