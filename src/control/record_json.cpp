/*
 * Writes a whole MirrorTest as JSON by appending to one string, with no tree built in between.
 * ObjectWriter puts in the braces, commas and member names, while the type of a member selects the
 * appendValue overload that writes its value; arrays and the zone table go back through these
 * overloads for their parts. The output therefore follows the order of the member calls.
 */
#include "record_json.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "cp437.h"

namespace couteau {

namespace {

// JSON has no literal for NaN or the infinities, so they go out as strings and a reader must
// accept both kinds. The float nearest 0.1 is written 0.100000001.
void appendNumber(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "\"nan\"";
  } else if (std::isinf(value)) {
    out += value < 0 ? "\"-inf\"" : "\"inf\"";
  } else {
    // Nine significant digits are enough for every float to read back exactly.
    std::array<char, 32> digits{};
    const int length =
        std::snprintf(digits.data(), digits.size(), "%.9g", static_cast<double>(value));
    out.append(digits.data(), static_cast<std::size_t>(length));
  }
}

// Bytes below 0x20 are control codes in the record's texts (the key texts of Enter, Esc and
// the special keys), so they are kept as such rather than shown as their graphic forms.
void appendText(std::string& out, std::string_view cp437Text) {
  out += '"';
  std::size_t runStart = 0;
  const auto appendRun = [&](std::size_t runEnd) {
    for (const char c : utf8(cp437Text.substr(runStart, runEnd - runStart))) {
      // Testing the converted bytes is enough: in UTF-8 the bytes of a multi-byte character are
      // 0x80 or above and never match these two.
      if (c == '"' || c == '\\') {
        out += '\\';
      }
      out += c;
    }
  };
  for (std::size_t i = 0; i < cp437Text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would compare below 0x20 and be escaped as a
    // control code without this cast.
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

// Declared ahead of ObjectWriter, whose member template must find this overload, while the
// definition itself needs ObjectWriter.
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
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  // The closing brace comes with the end of the writer's scope, so a copy would add a second one.
  ~ObjectWriter() { out_ += '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Leaves the text right after the colon, so the caller must append exactly one value. The name
  // is not escaped and must hold no quote or backslash.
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
  object.member("hx", table.hx);
  object.member("hm", table.hm);
  object.member("hm2R", table.hm2R);
  object.member("hm4f", table.hm4f);
  object.member("md1", table.md1);
  object.member("md2", table.md2);
  object.member("md1d2", table.md1d2);
  object.member("mv", table.mv);
  object.member("deltaC", table.deltaC);
  object.member("lbf", table.lbf);
  object.member("lbfp", table.lbfp);
  object.member("u6", table.u6);
}

}  // namespace

std::string recordJson(const MirrorTest& test) {
  std::string out;
  {
    // Confined to this block so that the destructor adds the last brace before out is returned.
    ObjectWriter object(out);
    object.member("diameter", test.diameter);
    object.member("radius", test.radius);
    object.member("zoneCount", test.zoneCount);
    object.member("focal", test.focal);
    object.member("focalRatio", test.focalRatio);
    object.member("airyRadius", test.airyRadius);
    object.member("vOffset", test.vOffset);
    object.member("zoneTable", test.zoneTable);
    object.member("readingExcess", test.readingExcess);
    object.member("profileHeight", test.profileHeight);
    object.member("parabolaA", test.parabolaA);
    object.member("parabolaB", test.parabolaB);
    object.member("parabolaHeight", test.parabolaHeight);
    object.member("largestDeviation", test.largestDeviation);
    object.member("lambdaRatio", test.lambdaRatio);
    object.member("bestParabola", test.bestParabola);
    object.member("deviation", test.deviation);
    object.member("sortBuffer", test.sortBuffer);
    object.member("highestHeight", test.highestHeight);
    object.member("lowestHeight", test.lowestHeight);
    object.member("maxEdge", test.maxEdge);
    object.member("minEdge", test.minEdge);
    object.member("candidateFits", test.candidateFits);
    object.member("pairDeviation", test.pairDeviation);
    object.member("pairHolds", test.pairHolds);
    object.member("printRequested", test.printRequested);
    object.member("clientRef", test.clientRef);
    object.member("inputText", test.inputText);
    object.member("fieldError", test.fieldError);
    object.member("fieldValue", test.fieldValue);
    object.member("tableRule", test.tableRule);
    object.member("tableCells", test.tableCells);
    object.member("valueTemplate", test.valueTemplate);
  }
  return out;
}

}  // namespace couteau
