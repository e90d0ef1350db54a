/*
 * Converts a measured test to a JSON object and back, with the same member names and the same
 * kind-name functions in both directions. Writing is a single pass that checks nothing. Reading
 * first refuses unknown members, then takes each member through small helpers that check its JSON
 * type and throw MeasurementJsonError at the first mismatch, and last has measurementProblem judge
 * the assembled test as a whole. A caller of measurementFromJson therefore gets a complete
 * Measurement or an exception, not a half-filled test.
 */
#include "measurement_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "cp437.h"
#include "language.h"

namespace couteau {

namespace {

nlohmann::json readingJson(double value) {
  return std::isnan(value) ? nlohmann::json(nullptr) : nlohmann::json(value);
}

// The member `name` of the object, which must be there.
const nlohmann::json& member(const nlohmann::json& object, std::string_view name) {
  // The reference returned points into the object, so it holds only while the object lives
  // unchanged.
  const auto found = object.find(name);
  if (found == object.end()) {
    // TRANSLATORS: {name} is a member of a journal's line, as written there.
    throw MeasurementJsonError(translated("{name} is missing", {{"name", std::string(name)}}));
  }
  return *found;
}

double numberOf(const nlohmann::json& json, std::string_view name) {
  // Integers pass too: 200 and 200.0 both read as the double 200.
  if (!json.is_number()) {
    throw MeasurementJsonError(translated("{name}: not a number", {{"name", std::string(name)}}));
  }
  return json.get<double>();
}

std::string textOf(const nlohmann::json& object, std::string_view name) {
  // get_ptr gives null for a value of another type instead of throwing nlohmann's own exception,
  // so the failure can be told under the member's name.
  const auto* text = member(object, name).get_ptr<const std::string*>();
  if (text == nullptr) {
    throw MeasurementJsonError(translated("{name}: not a text", {{"name", std::string(name)}}));
  }
  return *text;
}

// kindName is the function measurementJson writes the kind with, so both directions share one
// spelling.
template <typename Kind, std::size_t N>
Kind choiceOf(const nlohmann::json& object,
              std::string_view name,
              const std::array<Kind, N>& kinds,
              const char* (*kindName)(Kind)) {
  const std::string text = textOf(object, name);
  if (const std::optional<Kind> kind = kindNamed(text, kinds, kindName)) {
    return *kind;
  }
  throw MeasurementJsonError(translated("{name}: {value} is none of its names",
                                        {{"name", std::string(name)}, {"value", shownText(text)}}));
}

std::vector<double> numbersOf(const nlohmann::json& json, std::string_view name, bool nullIsNan) {
  if (!json.is_array()) {
    throw MeasurementJsonError(translated("{name}: not a list", {{"name", std::string(name)}}));
  }
  std::vector<double> values;
  values.reserve(json.size());
  for (const nlohmann::json& value : json) {
    // With nullIsNan, [10.15,null,14.19] gives three values, the middle one NaN, so the readings
    // after a gap keep their index. Without it a null reaches numberOf and is refused.
    values.push_back(nullIsNan && value.is_null() ? std::numeric_limits<double>::quiet_NaN()
                                                  : numberOf(value, name));
  }
  return values;
}

}  // namespace

nlohmann::json measurementJson(const Measurement& test) {
  nlohmann::json readings = nlohmann::json::array();
  for (const std::vector<double>& row : test.readingsMm) {
    // The row's array is added even when the row is empty, so the series keep their count and
    // order. The reference is good until the next emplace_back, which may move the rows.
    nlohmann::json& series = readings.emplace_back(nlohmann::json::array());
    for (const double value : row) {
      series.push_back(readingJson(value));
    }
  }
  // A brace list made only of pairs led by a string becomes a JSON object. A member added here
  // must also go into kMembers, or measurementFromJson refuses what this wrote.
  return {{"diameterMm", test.diameterMm},
          {"radiusMm", test.radiusMm},
          {"units", unitName(test.unit)},
          {"source", sourceName(test.source)},
          {"gauge", gaugeName(test.gauge)},
          {"target", test.targetConic},
          {"obstructionMm", test.obstructionMm},
          {"date", test.date},
          {"reference", test.reference},
          {"note", test.note},
          {"zoneForm", zoneFormName(test.zoneForm)},
          {"zonesMm", test.zonesMm},
          {"readingsMm", std::move(readings)}};
}

Measurement measurementFromJson(const nlohmann::json& object) {
  if (!object.is_object()) {
    throw MeasurementJsonError(translated("the measured test is not an object"));
  }
  constexpr std::string_view kMembers[] = {
      "diameterMm", "radiusMm",  "units", "source",   "gauge",   "target",    "obstructionMm",
      "date",       "reference", "note",  "zoneForm", "zonesMm", "readingsMm"};
  // Done before any member is read, so a misspelt name is told as itself: with "diametreMm" in
  // place of "diameterMm", the message is about the former, not about a missing diameter.
  for (const auto& item : object.items()) {
    if (std::find(std::begin(kMembers), std::end(kMembers), item.key()) == std::end(kMembers)) {
      throw MeasurementJsonError(
          translated("{name}: not a member of a measured test", {{"name", shownText(item.key())}}));
    }
  }
  Measurement test;
  test.diameterMm = numberOf(member(object, "diameterMm"), "diameterMm");
  test.radiusMm = numberOf(member(object, "radiusMm"), "radiusMm");
  test.unit = choiceOf(object, "units", kUnits, unitName);
  test.source = choiceOf(object, "source", kSources, sourceName);
  test.gauge = choiceOf(object, "gauge", kGauges, gaugeName);
  test.targetConic = numberOf(member(object, "target"), "target");
  test.obstructionMm = numberOf(member(object, "obstructionMm"), "obstructionMm");
  test.date = textOf(object, "date");
  test.reference = textOf(object, "reference");
  test.note = textOf(object, "note");
  test.zoneForm = choiceOf(object, "zoneForm", kZoneForms, zoneFormName);
  // Null is refused here, unlike in the readings, where it stands for one not taken.
  test.zonesMm = numbersOf(member(object, "zonesMm"), "zonesMm", false);
  const nlohmann::json& readings = member(object, "readingsMm");
  if (!readings.is_array()) {
    throw MeasurementJsonError(translated("{name}: not a list", {{"name", "readingsMm"}}));
  }
  for (const nlohmann::json& row : readings) {
    test.readingsMm.push_back(numbersOf(row, "readingsMm", true));
  }
  // The checks above look at one value at a time; this one needs every field filled, so it stays
  // last.
  if (const std::optional<MeasurementProblem> problem = measurementProblem(test)) {
    throw MeasurementJsonError(problemText(*problem));
  }
  return test;
}

}  // namespace couteau
