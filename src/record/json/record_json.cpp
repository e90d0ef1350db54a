/*
 * Writes the whole MirrorTest record as JSON text and reads it back from parsed JSON. Two visitor
 * functions list the members with their JSON names: recordJson walks them with a writer that
 * appends straight to a string, and recordFromJson walks the same lists with a reader that looks
 * each name up. Overloads of appendValue and readValue choose the form from the member's C++ type
 * and call one another for arrays and zone tables. Texts are code page 437 in the record and UTF-8
 * in the JSON. A failed check throws RecordJsonError, the enclosing member names put before the
 * problem.
 */
#include "record_json.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cp437.h"
#include "language.h"
#include "number_text.h"

namespace couteau {

namespace {

// Every member of the record, in the order it is written: one list for writing and reading.
template <typename Table, typename Visit>
void forEachColumn(Table& table, Visit&& visit) {
  // Table is deduced const when writing and mutable when reading, so one list serves both.
  visit("hx", table.hx);
  visit("hm", table.hm);
  visit("hm2R", table.hm2R);
  visit("hm4f", table.hm4f);
  visit("md1", table.md1);
  visit("md2", table.md2);
  visit("md1d2", table.md1d2);
  visit("mv", table.mv);
  visit("deltaC", table.deltaC);
  visit("lbf", table.lbf);
  visit("lbfp", table.lbfp);
  visit("u6", table.u6);
}

// A member added to the list is both written and required on reading, so a record written without
// it no longer loads. Its type needs an appendValue and a readValue overload.
template <typename Test, typename Visit>
void forEachField(Test& test, Visit&& visit) {
  visit("diameter", test.diameter);
  visit("radius", test.radius);
  visit("zoneCount", test.zoneCount);
  visit("focal", test.focal);
  visit("focalRatio", test.focalRatio);
  visit("airyRadius", test.airyRadius);
  visit("vOffset", test.vOffset);
  visit("zoneTable", test.zoneTable);
  visit("readingExcess", test.readingExcess);
  visit("profileHeight", test.profileHeight);
  visit("parabolaA", test.parabolaA);
  visit("parabolaB", test.parabolaB);
  visit("parabolaHeight", test.parabolaHeight);
  visit("largestDeviation", test.largestDeviation);
  visit("lambdaRatio", test.lambdaRatio);
  visit("bestParabola", test.bestParabola);
  visit("deviation", test.deviation);
  visit("sortBuffer", test.sortBuffer);
  visit("highestHeight", test.highestHeight);
  visit("lowestHeight", test.lowestHeight);
  visit("maxEdge", test.maxEdge);
  visit("minEdge", test.minEdge);
  visit("candidateFits", test.candidateFits);
  visit("pairDeviation", test.pairDeviation);
  visit("pairHolds", test.pairHolds);
  visit("printRequested", test.printRequested);
  visit("clientRef", test.clientRef);
  visit("inputText", test.inputText);
  visit("fieldError", test.fieldError);
  visit("fieldValue", test.fieldValue);
  visit("tableRule", test.tableRule);
  visit("tableCells", test.tableCells);
  visit("valueTemplate", test.valueTemplate);
}

void appendNumber(std::string& out, float value) {
  // JSON has no number for NaN or the infinities, so they go out as strings, which readValue for
  // floats turns back. The sign of a NaN is not kept.
  if (std::isnan(value)) {
    out += "\"nan\"";
  } else if (std::isinf(value)) {
    out += value < 0 ? "\"-inf\"" : "\"inf\"";
  } else if (value == 0 && std::signbit(value)) {
    // "-0" would read back as the integer 0 in most JSON readers.
    out += "-0.0";
  } else {
    // Nine significant digits are enough for every float to read back exactly.
    out += significant(value, 9);
  }
}

// Bytes below 0x20 are control codes in the record's texts (the key texts of Enter, Esc and
// the special keys), so they are kept as such rather than shown as their graphic forms.
void appendText(std::string& out, std::string_view cp437Text) {
  out += '"';
  std::size_t runStart = 0;
  // Quotes and backslashes are escaped after the conversion. Looking at single bytes is enough,
  // since every byte of a multi-byte UTF-8 character is 0x80 or above and cannot be taken for
  // either.
  const auto appendRun = [&](std::size_t runEnd) {
    for (const char c : utf8(cp437Text.substr(runStart, runEnd - runStart))) {
      if (c == '"' || c == '\\') {
        out += '\\';
      }
      out += c;
    }
  };
  for (std::size_t i = 0; i < cp437Text.size(); ++i) {
    const auto code = static_cast<unsigned char>(cp437Text[i]);
    if (code < 0x20) {
      appendRun(i);
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", code);
      out += escape.data();
      runStart = i + 1;
    }
  }
  appendRun(cp437Text.size());
  out += '"';
}

void appendValue(std::string& out, float value) {
  appendNumber(out, value);
}

void appendValue(std::string& out, const std::string& text) {
  appendText(out, text);
}

// Declared ahead of the array template so that its element call can find this overload: lookup by
// argument type at instantiation does not reach into an unnamed namespace.
void appendValue(std::string& out, const ZoneTable& table);

template <typename T, std::size_t N>
void appendValue(std::string& out, const std::array<T, N>& values) {
  out += '[';
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) {
      out += ',';
    }
    appendValue(out, values[i]);
  }
  out += ']';
}

// Members of one JSON object, in the order they are added.
class ObjectWriter {
 public:
  // The braces follow the writer's lifetime: the object is closed only when the writer is
  // destroyed, so nothing else may be appended to the string before then.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Returns the output string so that the value can be appended right after the colon. The name is
  // written unescaped and must hold no quote, backslash or control code.
  std::string& key(std::string_view name) {
    if (!first_) {
      out_ += ',';
    }
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }
  template <typename T>
  void member(std::string_view name, const T& value) {
    appendValue(key(name), value);
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void appendValue(std::string& out, const ZoneTable& table) {
  ObjectWriter object(out);
  forEachColumn(table,
                [&](std::string_view name, const auto& value) { object.member(name, value); });
}

// The float& parameter takes no other arithmetic type, so an int member in the visited lists would
// not compile on reading.
void readValue(const nlohmann::json& json, float& value) {
  if (json.is_number()) {
    const double number = json.get<double>();
    // Checked on the double, because converting one beyond float's range is undefined: 1e39 is
    // refused, the largest float being about 3.4e38. A value too small for a float is not refused
    // but rounded, possibly to zero.
    if (std::abs(number) > std::numeric_limits<float>::max()) {
      throw RecordJsonError(translated("a number too large for a float"));
    }
    value = static_cast<float>(number);
    return;
  }
  const std::string* text = json.get_ptr<const std::string*>();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Only these three spellings pass; a number in quotes, such as "12", is refused.
  if (text != nullptr && (*text == "inf" || *text == "-inf" || *text == "nan")) {
    value = *text == "nan" ? std::numeric_limits<float>::quiet_NaN()
                           : (*text == "inf" ? kInfinity : -kInfinity);
    return;
  }
  throw RecordJsonError(translated("not a number"));
}

void readValue(const nlohmann::json& json, std::string& text) {
  const std::string* utf8Text = json.get_ptr<const std::string*>();
  if (utf8Text == nullptr) {
    throw RecordJsonError(translated("not a text"));
  }
  text = cp437(*utf8Text);
}

void readValue(const nlohmann::json& json, ZoneTable& table);

template <typename T, std::size_t N>
void readValue(const nlohmann::json& json, std::array<T, N>& values) {
  // The record's arrays have a fixed size, so a shorter or longer list is refused rather than
  // padded or cut.
  if (!json.is_array() || json.size() != N) {
    throw RecordJsonError(translated("not a list of {count}", {{"count", std::to_string(N)}}));
  }
  for (std::size_t i = 0; i < N; ++i) {
    readValue(json[i], values[i]);
  }
}

// Reads each member the visit names, the name of the one that fails put before its problem.
auto memberReader(const nlohmann::json& object) {
  // The lambda keeps a reference to the object and must not outlive it; both callers use it up
  // within one statement.
  return [&object](std::string_view name, auto& value) {
    const auto member = object.find(name);
    if (member == object.end()) {
      // Thrown outside the try, since this message already holds the name.
      throw RecordJsonError(translated("{name} is missing", {{"name", std::string(name)}}));
    }
    try {
      readValue(*member, value);
    } catch (const RecordJsonError& error) {
      // Each level adds its own name: a bad hx in a ZoneTable leaves the inner reader as "hx: not
      // a number", and the reader of the enclosing member puts that member's name in front.
      // Positions in a list are not told.
      throw RecordJsonError(memberProblem(name, error.what()));
    }
  };
}

void readValue(const nlohmann::json& json, ZoneTable& table) {
  // On a value that is not an object, find returns end(), so without this check the problem told
  // would be a missing hx.
  if (!json.is_object()) {
    throw RecordJsonError(translated("not an object"));
  }
  forEachColumn(table, memberReader(json));
}

}  // namespace

std::string recordJson(const MirrorTest& test) {
  std::string out;
  {
    // The inner block destroys the writer, and so appends the closing brace, before the string is
    // returned.
    ObjectWriter object(out);
    forEachField(test,
                 [&](std::string_view name, const auto& value) { object.member(name, value); });
  }
  return out;
}

std::string memberProblem(std::string_view member, std::string_view problem) {
  // TRANSLATORS: a member of a JSON object (its name as written there), and what is wrong
  // with it.
  return translated("{member}: {problem}",
                    {{"member", std::string(member)}, {"problem", std::string(problem)}});
}

MirrorTest recordFromJson(const nlohmann::json& object) {
  if (!object.is_object()) {
    throw RecordJsonError(translated("the record is not an object"));
  }
  MirrorTest test;
  // Members are looked up by name, so their order in the JSON does not matter, and names outside
  // the list are ignored.
  forEachField(test, memberReader(object));
  return test;
}

}  // namespace couteau
