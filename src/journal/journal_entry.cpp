#include "journal_entry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "cp437.h"
#include "language.h"
#include "measurement_json.h"
#include "record_json.h"

namespace couteau {

namespace {

// Written in the order the members are given, the format first.
using json = nlohmann::ordered_json;
// Read into sorted members, which the record's reader takes without a copy.
using ReadJson = nlohmann::json;

// Deeper than any entry (its record's columns are lists in an object in the entry): a line
// nested further is refused before it is parsed, so that no reader recurses into it.
constexpr int kDeepestNesting = 16;

json textsJson(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) {
    list.push_back(utf8(text));
  }
  return list;
}

json typedJson(const TypedTexts& typed) {
  json object = {
      {"diameter", utf8(typed.diameter)},
      {"radius", utf8(typed.radius)},
      {"zonesAnswer", utf8(typed.zonesAnswer)},
  };
  if (typed.zoneCount) {
    object["zoneCount"] = utf8(*typed.zoneCount);
    object["zoneRadii"] = textsJson(typed.zoneRadii);
  }
  object["readings"] = textsJson(typed.readings);
  return object;
}

json placesJson(const std::vector<ReadingPlace>& places) {
  json list = json::array();
  for (const ReadingPlace& place : places) {
    list.push_back({{"zone", place.zone}, {"series", place.series}});
  }
  return list;
}

// A value of a line as a message shows it: never whole, since it may be as long as the line.
std::string shown(const ReadJson& value) {
  if (const std::string* text = value.get_ptr<const std::string*>()) {
    return shownText(*text);
  }
  if (value.is_array()) {
    // TRANSLATORS: a value of a journal's line, shown where a message tells what it is.
    return translated("a list");
  }
  if (value.is_object()) {
    return translated("an object");
  }
  return value.dump();
}

// The member of an object, which must be there.
const ReadJson& member(const ReadJson& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) {
    throw EntryError(translated("{name} is missing", {{"name", name}}));
  }
  return *found;
}

std::string text(const ReadJson& object, const char* name) {
  const std::string* value = member(object, name).get_ptr<const std::string*>();
  if (value == nullptr) {
    throw EntryError(translated("{name} is not a text", {{"name", name}}));
  }
  return cp437(*value);
}

std::vector<std::string> texts(const ReadJson& object, const char* name) {
  const ReadJson& list = member(object, name);
  const auto notTexts = [name] {
    return EntryError(translated("{name} is not a list of texts", {{"name", name}}));
  };
  if (!list.is_array()) {
    throw notTexts();
  }
  std::vector<std::string> values;
  for (const ReadJson& value : list) {
    if (!value.is_string()) {
      throw notTexts();
    }
    values.push_back(cp437(value.get<std::string>()));
  }
  return values;
}

// The typed texts. Of a draft (`mirrorFields` given), the radius and the zones answer are there
// up to the first not accepted yet, and nothing after; how many of the three are is told.
TypedTexts typedFromJson(const ReadJson& object, int* mirrorFields = nullptr) {
  if (!object.is_object()) {
    throw EntryError(translated("{name} is not an object", {{"name", "typed"}}));
  }
  TypedTexts typed;
  const std::array<std::pair<const char*, std::string*>, 3> fields{{
      {"diameter", &typed.diameter},
      {"radius", &typed.radius},
      {"zonesAnswer", &typed.zonesAnswer},
  }};
  std::size_t accepted = 0;
  for (const auto& [name, value] : fields) {
    // A draft is first written once the diameter is accepted.
    if (mirrorFields != nullptr && accepted > 0 && !object.contains(name)) {
      break;
    }
    *value = text(object, name);
    ++accepted;
  }
  if (mirrorFields != nullptr) {
    *mirrorFields = static_cast<int>(accepted);
  }
  if (accepted < fields.size()) {
    const std::string missing = translated("{name} is missing", {{"name", fields[accepted].first}});
    for (std::size_t later = accepted + 1; later < fields.size(); ++later) {
      if (object.contains(fields[later].first)) {
        throw EntryError(missing);
      }
    }
    if (object.contains("zoneCount") || !texts(object, "readings").empty()) {
      throw EntryError(missing);
    }
    return typed;
  }
  if (object.contains("zoneCount")) {
    typed.zoneCount = text(object, "zoneCount");
    typed.zoneRadii = texts(object, "zoneRadii");
  }
  typed.readings = texts(object, "readings");
  return typed;
}

int number(const ReadJson& object, const char* name) {
  const ReadJson& value = member(object, name);
  if (!value.is_number_integer() || value.get<long long>() < 1 ||
      value.get<long long>() > kLargestTestNumber) {
    throw EntryError(translated("{name} is not a number from 1 to {largest}",
                                {{"name", name}, {"largest", std::to_string(kLargestTestNumber)}}));
  }
  return value.get<int>();
}

// An amendment's readings left out: a list of zones and series, each counted from 1.
std::vector<ReadingPlace> placesFromJson(const ReadJson& list) {
  if (!list.is_array()) {
    throw EntryError(translated("{name} is not a list", {{"name", "leftOut"}}));
  }
  std::vector<ReadingPlace> places;
  for (const ReadJson& place : list) {
    if (!place.is_object()) {
      // TRANSLATORS: keep leftOut, zone and series, the names of members of the journal's line.
      throw EntryError(translated("leftOut holds what is not a zone and a series"));
    }
    places.push_back({number(place, "zone"), number(place, "series")});
  }
  return places;
}

// Throws when the lists and objects of a line nest deeper than kDeepestNesting, before
// anything walks them.
void checkNesting(std::string_view line) {
  int depth = 0;
  bool inText = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inText) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inText = false;
      }
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestNesting) {
        throw EntryError(translated("lists or objects nested deeper than {depth}",
                                    {{"depth", std::to_string(kDeepestNesting)}}));
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

// The line as JSON; a line that ends before its value does is cut short.
ReadJson parseObject(std::string_view line) {
  checkNesting(line);
  ReadJson object;
  try {
    object = ReadJson::parse(line);
  } catch (const ReadJson::parse_error& error) {
    if (error.byte > line.size()) {
      throw TornEntry(translated("cut short"));
    }
    throw EntryError(translated("not JSON"));
  } catch (const ReadJson::out_of_range&) {
    throw EntryError(translated("a number too large to read"));
  }
  if (!object.is_object()) {
    throw EntryError(translated("not a JSON object"));
  }
  const ReadJson& format = member(object, "format");
  if (!format.is_number()) {
    throw EntryError(translated("format is {value}, not a number", {{"value", shown(format)}}));
  }
  if (format != kJournalFormat) {
    throw UnknownFormat(
        translated("an entry of format {format}, which this version of couteau does not know",
                   {{"format", format.dump()}}));
  }
  return object;
}

}  // namespace

json testJson(const JournalTest& test) {
  json object = {
      {"format", kJournalFormat}, {"kind", "test"},          {"test", test.number},
      {"date", test.date},        {"version", test.version},
  };
  if (!test.draftId.empty()) {
    object["draft"] = test.draftId;
  }
  if (test.measured) {
    object["measurement"] = json::parse(measurementJson(*test.measured).dump());
  } else {
    object["typed"] = typedJson(test.typed);
    object["record"] = json::parse(recordJson(test.record));
  }
  if (!test.clientRef.empty()) {
    object["clientRef"] = utf8(test.clientRef);
  }
  if (!test.leftOut.empty()) {
    object["leftOut"] = placesJson(test.leftOut);
  }
  return object;
}

std::string testLine(int number,
                     const std::string& date,
                     const TypedTexts& typed,
                     const MirrorTest& record,
                     const std::string& draftId) {
  return testJson({number, 0, date, COUTEAU_VERSION, typed, record, "", draftId, std::nullopt})
      .dump();
}

std::string measuredLine(int number, const std::string& date, const Measurement& test) {
  return testJson({number, 0, date, COUTEAU_VERSION, {}, {}, "", "", test}).dump();
}

std::string referenceOf(const JournalTest& test) {
  return test.measured && test.clientRef.empty() ? test.measured->reference : utf8(test.clientRef);
}

Measurement measurementOf(const JournalTest& test) {
  Measurement measured = test.measured ? *test.measured : measurementOfScreens(test.record);
  measured.date = test.date;
  measured.reference = referenceOf(test);
  // A journal edited by hand may name a reading the test does not have: it leaves out none.
  for (const ReadingPlace& place : test.leftOut) {
    const auto series = static_cast<std::size_t>(place.series - 1);
    const auto zone = static_cast<std::size_t>(place.zone - 1);
    if (series < measured.readingsMm.size() && zone < measured.readingsMm[series].size()) {
      measured.readingsMm[series][zone] = NAN;
    }
  }
  return measured;
}

std::string clientRefLine(int number, const std::string& date, const std::string& clientRef) {
  const json line = {
      {"format", kJournalFormat},     {"kind", "clientRef"}, {"test", number}, {"date", date},
      {"clientRef", utf8(clientRef)},
  };
  return line.dump();
}

std::string amendmentLine(int number,
                          const std::string& date,
                          const std::vector<ReadingPlace>& leftOut) {
  const json line = {
      {"format", kJournalFormat},       {"kind", "amendment"}, {"test", number}, {"date", date},
      {"leftOut", placesJson(leftOut)},
  };
  return line.dump();
}

JournalLine parseJournalLine(std::string_view line) {
  const ReadJson object = parseObject(line);
  JournalLine read;
  const std::string kind = text(object, "kind");
  read.test.number = number(object, "test");
  if (kind == "clientRef") {
    read.kind = JournalLine::Kind::ClientRef;
    read.test.clientRef = text(object, "clientRef");
    return read;
  }
  if (kind == "amendment") {
    read.kind = JournalLine::Kind::Amendment;
    read.test.leftOut = placesFromJson(member(object, "leftOut"));
    return read;
  }
  if (kind != "test") {
    throw EntryError(translated("an entry of the unknown kind {kind}",
                                {{"kind", shown(member(object, "kind"))}}));
  }
  read.test.date = text(object, "date");
  read.test.version = text(object, "version");
  if (object.contains("draft")) {
    read.test.draftId = text(object, "draft");
  }
  if (const auto measured = object.find("measurement"); measured != object.end()) {
    // A test of a test file has none of the screens' texts or record.
    for (const char* name : {"typed", "record", "draft"}) {
      if (object.contains(name)) {
        throw EntryError(
            // TRANSLATORS: keep measurement, the name of a member of the journal's line, as {name}.
            translated("measurement beside {name}: a test is of one kind", {{"name", name}}));
      }
    }
    try {
      read.test.measured = measurementFromJson(*measured);
    } catch (const MeasurementJsonError& error) {
      throw EntryError(memberProblem("measurement", error.what()));
    }
    return read;
  }
  read.test.typed = typedFromJson(member(object, "typed"));
  try {
    read.test.record = recordFromJson(member(object, "record"));
  } catch (const RecordJsonError& error) {
    throw EntryError(memberProblem("record", error.what()));
  }
  return read;
}

std::optional<int> testNumberOf(std::string_view line) {
  try {
    const ReadJson object = parseObject(line);
    if (text(object, "kind") == "test") {
      return number(object, "test");
    }
  } catch (const EntryError&) {
  }
  return std::nullopt;
}

bool journalEntryLine(std::string_view line) {
  try {
    const std::string kind = text(parseObject(line), "kind");
    return kind == "test" || kind == "clientRef" || kind == "amendment";
  } catch (const TornEntry&) {
    // Every entry is written with these members first: an append cut short may have left any
    // start of them but the brace alone, which starts any JSON document.
    const std::string start = "{\"format\":" + std::to_string(kJournalFormat) + ",\"kind\":";
    return line.size() < start.size() ? line.size() > 1 && start.starts_with(line)
                                      : line.starts_with(start);
  } catch (const UnknownFormat&) {
    throw;
  } catch (const EntryError&) {
    return false;
  }
}

std::string draftText(const Draft& draft, const std::string& date) {
  json object = {{"format", kJournalFormat}};
  if (!draft.id.empty()) {
    object["id"] = draft.id;
  }
  object["date"] = date;
  object["version"] = COUTEAU_VERSION;
  object["mirrorValidated"] = draft.mirrorValidated;
  json typed = typedJson(draft.typed);
  // The fields not accepted yet are left out, so that a resumed run asks them.
  const char* const mirrorFields[] = {"diameter", "radius", "zonesAnswer"};
  for (int field = std::max(draft.mirrorFields, 0); field < 3; ++field) {
    typed.erase(mirrorFields[field]);
  }
  object["typed"] = std::move(typed);
  return object.dump() + "\n";
}

Draft parseDraft(std::string_view contents) {
  while (!contents.empty() && contents.back() == '\n') {
    contents.remove_suffix(1);
  }
  const ReadJson object = parseObject(contents);
  Draft draft;
  if (object.contains("id")) {
    draft.id = text(object, "id");
  }
  const ReadJson& validated = member(object, "mirrorValidated");
  if (!validated.is_boolean()) {
    // TRANSLATORS: keep mirrorValidated, true and false: a member of the draft and its values.
    throw EntryError(translated("mirrorValidated is not true or false"));
  }
  draft.mirrorValidated = validated.get<bool>();
  draft.typed = typedFromJson(member(object, "typed"), &draft.mirrorFields);
  if (draft.mirrorValidated && draft.mirrorFields < 3) {
    throw EntryError(translated("mirrorValidated is true before the zones answer was accepted"));
  }
  return draft;
}

}  // namespace couteau
