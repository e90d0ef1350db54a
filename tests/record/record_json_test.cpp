/*
 * Checks the JSON form of a record in both directions. The first tests fill a fresh MirrorTest,
 * write it with recordJson and cut single values out of the raw text with memberText, so they
 * compare the exact spelling and not what a parser makes of it. The later ones parse the text with
 * nlohmann::json and pass it to recordFromJson, first to get the same record back, then with one
 * member spoiled to see which error is thrown. The tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "cp437.h"
#include "record_json.h"

namespace couteau {
namespace {

// The text of one member's value (the first member of that name, nested ones included).
std::string memberText(const std::string& json, std::string_view name) {
  // The quotes and the colon belong to the key, so a search for hm does not stop at hm2R. The
  // value is taken to start right after the colon.
  const std::string key = "\"" + std::string(name) + "\":";
  const std::size_t start = json.find(key);
  if (start == std::string::npos) {
    return "(missing)";
  }
  // Walks to the comma or brace that ends the value at depth 0 and passes over commas inside lists
  // and objects. In {"a":[0,1],"b":2} the value of a ends at the comma after the bracket and comes
  // out as [0,1].
  int depth = 0;
  bool inText = false;
  std::size_t end = start + key.size();
  for (; end < json.size(); ++end) {
    const char c = json[end];
    if (inText) {
      // A backslash takes the next character with it, so an escaped quote does not end the text. c
      // still holds the backslash, so the next line stays inside the text.
      end += c == '\\' ? 1 : 0;
      inText = c != '"';
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && (c == ',' || c == '}')) {
      // A brace at depth 0 closes the object around the member, which is how its last value ends.
      break;
    }
  }
  return json.substr(start + key.size(), end - start - key.size());
}

TEST(RecordJson, EveryFloatReadsBackExactly) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // nextafter(1.0f, 2.0f) is about 1.00000012, which six digits would write as 1, so a writer that
  // prints too few digits fails here.
  const float values[] = {0.0f,
                          -0.0f,
                          0.1f,
                          1.0f / 3.0f,
                          -2000.0f,
                          16777215.0f,
                          0.6832f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::nextafter(1.0f, 2.0f),
                          std::nextafter(1e-7f, 0.0f),
                          123456.789f};
  for (const float value : values) {
    SCOPED_TRACE(value);
    MirrorTest test;
    test.vOffset = value;
    const std::string text = memberText(recordJson(test), "vOffset");
    char* end = nullptr;
    const float back = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so this holds only if the whole value is
    // one bare number.
    EXPECT_EQ(*end, '\0') << text;
    // Compared as bits because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
  }
  MirrorTest test;
  // JSON has no number for infinity or NaN, so these are expected as quoted texts among the plain
  // numbers.
  test.lambdaRatio = {0, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 4.5f};
  EXPECT_EQ(memberText(recordJson(test), "lambdaRatio"), "[0,\"inf\",\"-inf\",\"nan\",4.5]");
}

TEST(RecordJson, TextsAreEscapedUtf8) {
  // Bytes above 127 are read as code page 437: 0x96 comes out as û and 0xe6 as µ. The text with a
  // NUL gives its length, as a string built from the bare literal would end before that byte.
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "\"\""},
      {"Réf. 12"_cp, "\"Réf. 12\""},
      {"+----------+", "\"+----------+\""},
      {"          │"_cp, "\"          │\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r", "\"\\u000d\""},
      {std::string("\0\x3d", 2), "\"\\u0000=\""},
      {"\x1b\x96\xe6", "\"\\u001bûµ\""},
  };
  for (const auto& [text, json] : cases) {
    SCOPED_TRACE(json);
    MirrorTest test;
    test.clientRef = text;
    EXPECT_EQ(memberText(recordJson(test), "clientRef"), json);
  }
}

TEST(RecordJson, HoldsEveryFieldWithItsWholeRange) {
  MirrorTest test;
  // Setting the last entries shows both size and order: 7.25 must close the fifth row of seven.
  test.parabolaHeight[4][6] = 7.25f;
  test.zoneTable.u6[6] = -1.5f;
  test.valueTemplate = "####.###";
  const std::string json = recordJson(test);
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  EXPECT_EQ(memberText(json, "parabolaHeight"),
            "[[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],"
            "[0,0,0,0,0,0,7.25]]");
  const std::string zoneTable = memberText(json, "zoneTable");
  EXPECT_EQ(zoneTable.front(), '{');
  // Searched in the object cut out above, which proves that u6 lies inside zoneTable.
  EXPECT_EQ(memberText(zoneTable, "u6"), "[0,0,0,0,0,0,-1.5]");
  EXPECT_EQ(memberText(json, "parabolaA"), "[0,0,0,0,0]");
  EXPECT_EQ(memberText(json, "valueTemplate"), "\"####.###\"");
  // Only presence is checked. The search covers the whole text, so names nested in zoneTable are
  // found too.
  for (const std::string_view name : {"diameter",
                                      "radius",
                                      "zoneCount",
                                      "focal",
                                      "focalRatio",
                                      "airyRadius",
                                      "vOffset",
                                      "hm",
                                      "hm2R",
                                      "hm4f",
                                      "md1",
                                      "md2",
                                      "md1d2",
                                      "mv",
                                      "deltaC",
                                      "lbf",
                                      "lbfp",
                                      "readingExcess",
                                      "profileHeight",
                                      "parabolaB",
                                      "largestDeviation",
                                      "lambdaRatio",
                                      "bestParabola",
                                      "deviation",
                                      "sortBuffer",
                                      "highestHeight",
                                      "lowestHeight",
                                      "maxEdge",
                                      "minEdge",
                                      "candidateFits",
                                      "pairDeviation",
                                      "pairHolds",
                                      "printRequested",
                                      "clientRef",
                                      "inputText",
                                      "fieldError",
                                      "fieldValue",
                                      "tableRule",
                                      "tableCells"}) {
    EXPECT_NE(memberText(json, name), "(missing)") << name;
  }
}

// The record read back from its JSON is the same record: written again it gives the same text,
// and its floats have the same bits.
TEST(RecordJson, ReadsBackBitForBit) {
  MirrorTest test;
  test.diameter = 200;
  test.radius = 2000;
  test.zoneCount = 4;
  test.clientRef = "Réf. \"12\""_cp;
  ZoneTable& zones = test.zoneTable;
  // Each of the 84 entries is 1.7 times the one before, moved one float towards zero, so no two
  // are alike. The last is near 7.6e18, well inside the float range.
  float third = 1.0f / 3.0f;
  for (ZoneColumn* column :
       {&zones.hx, &zones.hm, &zones.hm2R, &zones.hm4f, &zones.md1, &zones.md2, &zones.md1d2,
        &zones.mv, &zones.deltaC, &zones.lbf, &zones.lbfp, &zones.u6}) {
    for (float& entry : *column) {
      third = std::nextafter(third * 1.7f, 0.0f);
      entry = third;
    }
  }
  test.lambdaRatio = {0, std::numeric_limits<float>::infinity(), -0.0f,
                      std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::denorm_min()};
  test.inputText = "\r\x1b";
  const std::string json = recordJson(test);
  const MirrorTest back = recordFromJson(nlohmann::json::parse(json));
  EXPECT_EQ(recordJson(back), json);
  EXPECT_EQ(back.clientRef, "Réf. \"12\""_cp);
  EXPECT_EQ(back.inputText, "\r\x1b");
  for (int i = 0; i < std::ssize(test.lambdaRatio); ++i) {
    // NaN is unequal to itself and -0.0f equals 0, so only the bits can show that both came back.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.lambdaRatio[i]),
              std::bit_cast<std::uint32_t>(test.lambdaRatio[i]))
        << i;
  }
  EXPECT_EQ(std::bit_cast<std::uint32_t>(back.zoneTable.u6[2]),
            std::bit_cast<std::uint32_t>(test.zoneTable.u6[2]));
}

TEST(RecordJson, AMemberMissingOrOfTheWrongKindIsNamed) {
  const nlohmann::json whole = nlohmann::json::parse(recordJson(MirrorTest{}));
  struct Case {
    std::string_view pointer;
    nlohmann::json value;  // null: the member is removed
    std::string_view message;
  };
  // Digits in quotes are not a number, and "Inf" is refused although "inf" is what the writer
  // uses. For a nested member the message names the parent first.
  const Case cases[] = {
      {"/diameter", nullptr, "diameter is missing"},
      {"/radius", "2000", "radius: not a number"},
      {"/clientRef", 12, "clientRef: not a text"},
      {"/lambdaRatio", nlohmann::json::array({1, 2}), "lambdaRatio: not a list of 5"},
      {"/zoneTable/md1/3", "Inf", "zoneTable: md1: not a number"},
      {"/zoneTable", 4, "zoneTable: not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    nlohmann::json broken = whole;
    const nlohmann::json::json_pointer pointer{std::string(c.pointer)};
    if (c.value.is_null()) {
      // erase removes a key of the top object and back() is the last part of the pointer, so
      // removal works only for one-part paths such as /diameter.
      broken.erase(pointer.back());
    } else {
      broken[pointer] = c.value;
    }
    try {
      recordFromJson(broken);
      // Reached only when the spoiled record was read without an exception.
      ADD_FAILURE() << "accepted";
    } catch (const RecordJsonError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  EXPECT_THROW(recordFromJson(nlohmann::json::array()), RecordJsonError);
}

}  // namespace
}  // namespace couteau
