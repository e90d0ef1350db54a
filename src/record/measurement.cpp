/*
 * Checks a mirror test held in millimetres, compares two of them, and converts a record of the
 * screens to that shape. measurementProblem runs the checks in a fixed order, the scalar fields,
 * then the zones, then the readings, because the later ones count on a valid zone list; it returns
 * the first fault, which problemText turns into a line. The zone accessors hide the three layouts
 * of zonesMm from their callers, but check no bounds. measurementOfScreens fills a Measurement
 * from stored floats, and screensMisfit answers the reverse question, whether a test could have
 * been typed there. The functions keep no state between calls.
 */
#include "measurement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "language.h"
#include "last_zone.h"
#include "number_text.h"

namespace couteau {

namespace {

// The smallest zone value other than 0. The messages of zonesProblem spell it out as 0.1 mm, so
// the two change together.
constexpr double kNearestZoneMm = 0.1;

// An index or inner left at -1 blames the key itself rather than an element of its list.
std::optional<MeasurementProblem> problem(std::string key,
                                          std::string what,
                                          int index = -1,
                                          int inner = -1) {
  // The braces follow the field order of MeasurementProblem, where the text comes last, not the
  // order of the parameters.
  return MeasurementProblem{std::move(key), index, inner, std::move(what)};
}

// How many values the zones of the form take, and how many they have.
std::string zoneCountProblem(ZoneForm form, std::uint64_t values) {
  switch (form) {
    case ZoneForm::Edges:
      // TRANSLATORS: how many values a test file's zones take, and how many it gives.
      return translatedCount("2 to 51 edges (1 to 50 zones), not {count} value",
                             "2 to 51 edges (1 to 50 zones), not {count} values", values);
    case ZoneForm::Radii:
      return translatedCount("1 to 50 radii, not {count} value",
                             "1 to 50 radii, not {count} values", values);
    case ZoneForm::Slits:
      break;
  }
  return translatedCount("1 to 50 slits, not {count} value", "1 to 50 slits, not {count} values",
                         values);
}

// Reports the first fault from the centre outwards. The count comes first, so that an empty or
// overlong list is refused before any value is looked at.
std::optional<MeasurementProblem> zonesProblem(const Measurement& test) {
  const char* key = zoneFormName(test.zoneForm);
  const auto count = static_cast<int>(test.zonesMm.size());
  const int zones = test.zoneCount();
  // zoneCount halves the slit values and drops a remainder: 5 values would pass as 2 slits without
  // the parity test. An empty list of edges counts -1 zones and is refused here too.
  if (zones < 1 || zones > kMostZones || (test.zoneForm == ZoneForm::Slits && count % 2 != 0)) {
    return problem(key, zoneCountProblem(test.zoneForm, static_cast<std::uint64_t>(count)));
  }
  const double edgeMm = test.diameterMm / 2;
  for (int i = 0; i < count; ++i) {
    // A slit is the pair [inner, outer]: its element and its side within it.
    const int index = test.zoneForm == ZoneForm::Slits ? i / 2 : i;
    const int inner = test.zoneForm == ZoneForm::Slits ? i % 2 : -1;
    const double value = test.zonesMm[static_cast<std::size_t>(i)];
    // This goes first because every ordered comparison with a NaN is false, so a NaN would pass
    // the tests below.
    if (!std::isfinite(value)) {
      return problem(key, translated("not a finite length"), index, inner);
    }
    // A zone nearer the centre than kNearestZoneMm has no slope that a number can hold; an
    // edge may be the centre itself.
    if (value < kNearestZoneMm && (test.zoneForm == ZoneForm::Radii || value != 0)) {
      return problem(key,
                     test.zoneForm == ZoneForm::Radii
                         ? translated("a radius must be 0.1 mm or more")
                         : translated("an edge must be 0, or 0.1 mm or more"),
                     index, inner);
    }
    // Slits may touch, never overlap; everything else increases strictly.
    const bool touching = test.zoneForm == ZoneForm::Slits && inner == 0;
    // Slits 10-20 and 20-30 pass, as the inner edge 20 may equal the previous outer one. A slit
    // 20-20 fails, since an outer edge must exceed its own inner edge.
    if (i > 0 && (touching ? value < test.zonesMm[static_cast<std::size_t>(i - 1)]
                           : value <= test.zonesMm[static_cast<std::size_t>(i - 1)])) {
      return problem(key, translated("does not increase from the centre outwards"), index, inner);
    }
    // Contiguous edges are the screens' zones, typed past the mirror's edge or scaled there
    // by a float's rounding: the analysis takes them as typed and warns of them.
    if (value > edgeMm && test.zoneForm != ZoneForm::Edges) {
      return problem(key, translated("beyond the mirror's edge (half the diameter)"), index, inner);
    }
  }
  return std::nullopt;
}

// Call it only once zonesProblem has passed: the zone count sizes a vector here, and the -1 of an
// empty edge list would become a huge size.
std::optional<MeasurementProblem> readingsProblem(const Measurement& test) {
  const auto series = static_cast<int>(test.readingsMm.size());
  if (series < 1 || series > kMostSeries) {
    return problem("readings",
                   translated("1 to 100 series, not {count}", {{"count", std::to_string(series)}}));
  }
  const int zones = test.zoneCount();
  // One flag per zone, set by the first series that has a reading for it.
  std::vector<bool> read(static_cast<std::size_t>(zones), false);
  for (int s = 0; s < series; ++s) {
    const std::vector<double>& row = test.readingsMm[static_cast<std::size_t>(s)];
    if (static_cast<int>(row.size()) != zones) {
      return problem(
          "readings",
          // TRANSLATORS: a row of readings of a test file: its number, how many readings it
          // has, and how many zones the test has.
          translatedCount("series {series} has {count} reading, not {zones} (one per zone)",
                          "series {series} has {count} readings, not {zones} (one per zone)",
                          row.size(),
                          {{"series", std::to_string(s + 1)}, {"zones", std::to_string(zones)}}),
          s);
    }
    for (int z = 0; z < zones; ++z) {
      const double value = row[static_cast<std::size_t>(z)];
      // Only infinities are refused, because NaN stands for a zone not read in this series.
      if (std::isinf(value)) {
        return problem(
            "readings",
            // TRANSLATORS: keep nan, the word a test file writes for a zone not read.
            translated("series {series}, zone {zone}: not a finite number or nan",
                       {{"series", std::to_string(s + 1)}, {"zone", std::to_string(z + 1)}}),
            s, z);
      }
      if (!std::isnan(value)) {
        read[static_cast<std::size_t>(z)] = true;
      }
    }
  }
  // This waits until all rows are seen, since a zone missing from one series may be read in
  // another.
  for (int z = 0; z < zones; ++z) {
    if (!read[static_cast<std::size_t>(z)]) {
      return problem("readings", translated("zone {zone} is read in no series",
                                            {{"zone", std::to_string(z + 1)}}));
    }
  }
  return std::nullopt;
}

// True when exactly count digits stand at that place and their value lies from low to high, both
// included. Text that ends too early gives false, and so does a sign or a space.
bool digitsAt(const std::string& text, std::size_t at, std::size_t count, int low, int high) {
  if (at + count > text.size()) {
    return false;
  }
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value >= low && value <= high;
}

// The month must be 1 to 12, as it indexes the table. 2000 divides by 400 and has a 29 February;
// 1900 divides by 100 but not by 400 and has none.
int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

}  // namespace

const char* unitName(LengthUnit unit) {
  return unit == LengthUnit::Inch ? "in" : "mm";
}

const char* sourceName(Source source) {
  return source == Source::Moving ? "moving" : "fixed";
}

const char* gaugeName(Gauge gauge) {
  return gauge == Gauge::Inward ? "inward" : "outward";
}

const char* zoneFormName(ZoneForm form) {
  switch (form) {
    case ZoneForm::Edges:
      return "edges";
    case ZoneForm::Radii:
      return "radii";
    case ZoneForm::Slits:
      return "slits";
  }
  return "edges";
}

// May be 0 or, for an empty list of edges, -1, so callers test for less than 1.
int Measurement::zoneCount() const {
  const auto values = static_cast<int>(zonesMm.size());
  switch (zoneForm) {
    case ZoneForm::Edges:
      return values - 1;
    case ZoneForm::Radii:
      return values;
    case ZoneForm::Slits:
      return values / 2;
  }
  return 0;
}

// The zone must be 0 to zoneCount() - 1. Zone 1 of the edges 0, 20, 40 starts at element 1, 20 mm;
// slit 1 starts at element 2, past the pair of slit 0.
double Measurement::zoneInnerMm(int zone) const {
  const auto i = static_cast<std::size_t>(zone);
  return zoneForm == ZoneForm::Slits ? zonesMm[2 * i] : zonesMm[i];
}

double Measurement::zoneOuterMm(int zone) const {
  const auto i = static_cast<std::size_t>(zone);
  switch (zoneForm) {
    case ZoneForm::Edges:
      return zonesMm[i + 1];
    case ZoneForm::Radii:
      return zonesMm[i];
    case ZoneForm::Slits:
      return zonesMm[2 * i + 1];
  }
  return zonesMm[i];
}

// With the edges 0, 20, 40, zone 1 is read at (20 + 40) / 2 = 30 mm. A pin gives its own radius,
// both its edges being the same.
double Measurement::zoneRadiusMm(int zone) const {
  return (zoneInnerMm(zone) + zoneOuterMm(zone)) / 2;
}

std::optional<MeasurementProblem> measurementProblem(const Measurement& test) {
  // Written as a negated condition so that a NaN, which fails the comparison, is refused as well.
  if (!(test.diameterMm > 0 && std::isfinite(test.diameterMm))) {
    return problem("diameter", translated("must be a length greater than 0"));
  }
  if (!(test.radiusMm > 0 && std::isfinite(test.radiusMm))) {
    return problem("radius", translated("must be a length greater than 0"));
  }
  if (!std::isfinite(test.targetConic)) {
    return problem("target", translated("must be a finite number"));
  }
  // No test for finiteness is needed: the diameter is known to be finite by now and bounds the
  // obstruction.
  if (!(test.obstructionMm >= 0 && test.obstructionMm < test.diameterMm)) {
    return problem("obstruction", translated("must be 0 or more and smaller than the diameter"));
  }
  if (!test.date.empty() && !isIsoDate(test.date)) {
    return problem("date", translated("not a date or date-time"));
  }
  // Must precede the sag test, which reads the last zone and so needs at least one.
  if (auto zones = zonesProblem(test)) {
    return zones;
  }
  // The conic's sag h² / (R (1 + sqrt(1 - (1 + K) h² / R²))) must exist out to the last zone.
  const double outerMm = test.zoneOuterMm(test.zoneCount() - 1);
  // The sag's root multiplied out by R². A sphere (K = 0) with R = 100 and an outer edge of 100
  // gives 10000 < 10000 and is refused; a paraboloid gives 0 on the left and passes.
  if (!((1 + test.targetConic) * outerMm * outerMm < test.radiusMm * test.radiusMm)) {
    return problem("radius",
                   translated("too short for the target conic to reach the outermost zone"));
  }
  return readingsProblem(test);
}

std::string problemText(const MeasurementProblem& problem) {
  // A row of readings is named in the text itself; a zone value by its place in the list.
  if (problem.key == "readings" || problem.index < 0) {
    // TRANSLATORS: a key of a test file, as written there, and what is wrong with its value;
    // then the same for the value at a place in its list (value 3).
    return translated("{key}: {problem}", {{"key", problem.key}, {"problem", problem.what}});
  }
  // The index counts from 0 and is shown from 1. For slits it is the number of the pair, and the
  // side at fault is not told.
  return translated("{key}: {problem} (value {index})",
                    {{"key", problem.key},
                     {"problem", problem.what},
                     {"index", std::to_string(problem.index + 1)}});
}

// Numbers must match exactly and dates as text. The relation does not chain: a test without a date
// can equal two tests whose different dates set them apart.
bool sameTest(const Measurement& a, const Measurement& b) {
  // NaN never equals itself, so unread zones need their own case. Lists of different lengths
  // compare unequal.
  const auto sameNumbers = [](const std::vector<double>& x, const std::vector<double>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](double p, double q) {
      return p == q || (std::isnan(p) && std::isnan(q));
    });
  };
  return a.diameterMm == b.diameterMm && a.radiusMm == b.radiusMm && a.source == b.source &&
         a.gauge == b.gauge && a.zoneForm == b.zoneForm && sameNumbers(a.zonesMm, b.zonesMm) &&
         std::equal(a.readingsMm.begin(), a.readingsMm.end(), b.readingsMm.begin(),
                    b.readingsMm.end(), sameNumbers) &&
         (a.date.empty() || b.date.empty() || a.date == b.date);
}

bool isIsoDate(const std::string& text) {
  // The length is tested before the separators are indexed, and digitsAt checks its own bounds.
  if (!(digitsAt(text, 0, 4, 0, 9999) && text.size() >= 10 && text[4] == '-' &&
        digitsAt(text, 5, 2, 1, 12) && text[7] == '-')) {
    return false;
  }
  const int year = std::atoi(text.substr(0, 4).c_str());
  const int month = std::atoi(text.substr(5, 2).c_str());
  // The day comes last because its limit depends on the year and month: 2026-02-29 is refused,
  // 2028-02-29 accepted.
  if (!digitsAt(text, 8, 2, 1, daysInMonth(year, month))) {
    return false;
  }
  if (text.size() == 10) {
    return true;
  }
  // Seconds stop at 59, so a leap second written as 60 is refused.
  if (!(text[10] == 'T' && digitsAt(text, 11, 2, 0, 23) && text.size() >= 19 && text[13] == ':' &&
        digitsAt(text, 14, 2, 0, 59) && text[16] == ':' && digitsAt(text, 17, 2, 0, 59))) {
    return false;
  }
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    // A fraction takes 1 to 9 digits. In "20:30:00.5Z" the point is at 19 and the first non-digit
    // at 21, so one digit is found and the offset is looked for at 21.
    const std::size_t digits = text.find_first_not_of("0123456789", at + 1);
    const std::size_t end = digits == std::string::npos ? text.size() : digits;
    if (end == at + 1 || end - at - 1 > 9) {
      return false;
    }
    at = end;
  }
  if (at == text.size()) {
    return true;
  }
  if (text[at] == 'Z') {
    return at + 1 == text.size();
  }
  // The exact length refuses trailing text and also keeps the index of the colon within the
  // string: "+01:00" passes, "+0100" does not.
  return (text[at] == '+' || text[at] == '-') && text.size() == at + 6 &&
         digitsAt(text, at + 1, 2, 0, 23) && text[at + 3] == ':' &&
         digitsAt(text, at + 4, 2, 0, 59);
}

// Goes through text because widening 10.15f directly gives about 10.1499996. Infinities and NaN
// are returned unchanged.
double shortestDecimal(float value) {
  if (!std::isfinite(value)) {
    return value;
  }
  return std::strtod(shortest(value).c_str(), nullptr);
}

// Returns the first reason found. The obstruction, date and texts have no part in the answer.
std::optional<std::string> screensMisfit(const Measurement& test) {
  if (test.zoneForm == ZoneForm::Radii) {
    // TRANSLATORS: why a test measured elsewhere cannot be shown at the screens as if typed
    // there, told of the test ("it").
    return translated("its zones are given by their radii, not by a mask's edges");
  }
  if (test.zoneForm == ZoneForm::Slits) {
    return translated("its zones are slits, not a mask's contiguous edges");
  }
  // The emptiness test also guards front().
  if (test.zonesMm.empty() || test.zonesMm.front() != 0) {
    return translated("its zones do not start at the centre");
  }
  if (test.zoneCount() < 1 || test.zoneCount() > 6) {
    return translatedCount("it has {count} zone, the screens 1 to 6",
                           "it has {count} zones, the screens 1 to 6",
                           static_cast<std::uint64_t>(std::max(0, test.zoneCount())));
  }
  if (test.readingsMm.size() != 2) {
    return translatedCount("it has {count} series, the screens two",
                           "it has {count} series, the screens two", test.readingsMm.size());
  }
  for (const std::vector<double>& series : test.readingsMm) {
    for (const double reading : series) {
      if (std::isnan(reading)) {
        return translated("a zone is not read in both series");
      }
      // The screens' fields take digits and a point.
      if (reading < 0) {
        return translated("it has a negative reading, the screens none");
      }
    }
  }
  if (test.unit == LengthUnit::Inch) {
    return translated("it is in inches, the screens in millimetres");
  }
  if (test.source == Source::Moving) {
    return translated("its source moves with the knife, the screens' stays fixed");
  }
  if (test.gauge == Gauge::Inward) {
    return translated("its gauge reads inward, the screens' outward");
  }
  if (test.targetConic != -1) {
    return translated("it aims at another conic than the screens' paraboloid");
  }
  return std::nullopt;
}

// Fields not set here keep their defaults, which are the unit, source, gauge and conic that
// screensMisfit accepts.
Measurement measurementOfScreens(const MirrorTest& test) {
  Measurement measured;
  measured.diameterMm = shortestDecimal(test.diameter);
  measured.radiusMm = shortestDecimal(test.radius);
  // A record read from a file may hold any count: one the screens cannot give makes no zone.
  const float count = test.zoneCount;
  // lastZone alone would round 2.5 to 2 and clamp 9 to 6, inventing a plausible test. Such counts,
  // and NaN, give n = 0 instead: a single edge and two empty series, which measurementProblem
  // refuses.
  const int n = count >= 1 && count <= 6 && count == std::floor(count) ? lastZone(test) : 0;
  const ZoneTable& zones = test.zoneTable;
  // The centre is the first edge, so n zones end up with n + 1 edges.
  measured.zonesMm.push_back(0);
  std::vector<double> series1;
  std::vector<double> series2;
  for (int i = 1; i <= n; ++i) {
    measured.zonesMm.push_back(shortestDecimal(zones.hx[i]));
    series1.push_back(shortestDecimal(zones.md1[i]));
    series2.push_back(shortestDecimal(zones.md2[i]));
  }
  measured.readingsMm = {std::move(series1), std::move(series2)};
  return measured;
}

}  // namespace couteau
