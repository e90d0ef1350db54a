#include "journal_entry.h"

#include <nlohmann/json.hpp>

#include "cp437.h"
#include "record_json.h"

namespace couteau {

namespace {

// Written in the order the members are given, the format first.
using json = nlohmann::ordered_json;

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

// The member of an object, which must be there.
const json& member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) {
    throw EntryError(std::string(name) + " is missing");
  }
  return *found;
}

std::string text(const json& object, const char* name) {
  const std::string* value = member(object, name).get_ptr<const std::string*>();
  if (value == nullptr) {
    throw EntryError(std::string(name) + " is not a text");
  }
  return cp437(*value);
}

std::vector<std::string> texts(const json& object, const char* name) {
  const json& list = member(object, name);
  if (!list.is_array()) {
    throw EntryError(std::string(name) + " is not a list of texts");
  }
  std::vector<std::string> values;
  for (const json& value : list) {
    if (!value.is_string()) {
      throw EntryError(std::string(name) + " is not a list of texts");
    }
    values.push_back(cp437(value.get<std::string>()));
  }
  return values;
}

TypedTexts typedFromJson(const json& object) {
  if (!object.is_object()) {
    throw EntryError("typed is not an object");
  }
  TypedTexts typed;
  typed.diameter = text(object, "diameter");
  typed.radius = text(object, "radius");
  typed.zonesAnswer = text(object, "zonesAnswer");
  if (object.contains("zoneCount")) {
    typed.zoneCount = text(object, "zoneCount");
    typed.zoneRadii = texts(object, "zoneRadii");
  }
  typed.readings = texts(object, "readings");
  return typed;
}

int number(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_number_integer() || value.get<long long>() < 1 ||
      value.get<long long>() > 1'000'000'000) {
    throw EntryError(std::string(name) + " is not a number from 1");
  }
  return value.get<int>();
}

// The line as JSON; a line that ends before its value does is cut short.
json parseObject(std::string_view line) {
  json object;
  try {
    object = json::parse(line);
  } catch (const json::parse_error& error) {
    if (error.byte > line.size()) {
      throw TornEntry("cut short");
    }
    throw EntryError("not JSON");
  } catch (const json::out_of_range&) {
    throw EntryError("a number too large to read");
  }
  if (!object.is_object()) {
    throw EntryError("not a JSON object");
  }
  const json& format = member(object, "format");
  if (format != kJournalFormat) {
    throw EntryError("an entry of format " + format.dump() +
                     ", which this version of couteau does not know");
  }
  return object;
}

}  // namespace

json testJson(const JournalTest& test) {
  json object = {
      {"format", kJournalFormat},
      {"kind", "test"},
      {"test", test.number},
      {"date", test.date},
      {"version", test.version},
      {"typed", typedJson(test.typed)},
      {"record", json::parse(recordJson(test.record))},
  };
  if (!test.clientRef.empty()) {
    object["clientRef"] = utf8(test.clientRef);
  }
  return object;
}

std::string testLine(int number,
                     const std::string& date,
                     const TypedTexts& typed,
                     const MirrorTest& record) {
  return testJson({number, 0, date, COUTEAU_VERSION, typed, record, ""}).dump();
}

std::string clientRefLine(int number, const std::string& date, const std::string& clientRef) {
  const json line = {
      {"format", kJournalFormat},     {"kind", "clientRef"}, {"test", number}, {"date", date},
      {"clientRef", utf8(clientRef)},
  };
  return line.dump();
}

JournalLine parseJournalLine(std::string_view line) {
  const json object = parseObject(line);
  JournalLine read;
  const std::string kind = text(object, "kind");
  read.test.number = number(object, "test");
  if (kind == "clientRef") {
    read.kind = JournalLine::Kind::ClientRef;
    read.test.clientRef = text(object, "clientRef");
    return read;
  }
  if (kind != "test") {
    throw EntryError("an entry of the unknown kind \"" + kind + "\"");
  }
  read.test.date = text(object, "date");
  read.test.version = text(object, "version");
  read.test.typed = typedFromJson(member(object, "typed"));
  try {
    read.test.record = recordFromJson(member(object, "record"));
  } catch (const RecordJsonError& error) {
    throw EntryError(std::string("record: ") + error.what());
  }
  return read;
}

std::optional<int> testNumberOf(std::string_view line) {
  try {
    const json object = parseObject(line);
    if (text(object, "kind") == "test") {
      return number(object, "test");
    }
  } catch (const EntryError&) {
  }
  return std::nullopt;
}

std::string draftText(const Draft& draft, const std::string& date) {
  const json object = {
      {"format", kJournalFormat},        {"date", date},
      {"version", COUTEAU_VERSION},      {"mirrorValidated", draft.mirrorValidated},
      {"typed", typedJson(draft.typed)},
  };
  return object.dump() + "\n";
}

Draft parseDraft(std::string_view text) {
  while (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
  }
  const json object = parseObject(text);
  Draft draft;
  const json& validated = member(object, "mirrorValidated");
  if (!validated.is_boolean()) {
    throw EntryError("mirrorValidated is not true or false");
  }
  draft.mirrorValidated = validated.get<bool>();
  draft.typed = typedFromJson(member(object, "typed"));
  return draft;
}

}  // namespace couteau
