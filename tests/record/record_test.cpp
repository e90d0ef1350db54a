#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "mirror_record.h"
#include "record_json.h"

namespace couteau {
namespace {

// Every number under the value is 0 and every text empty.
void expectEmpty(const nlohmann::json& value, const std::string& path) {
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      expectEmpty(member, path + "." + name);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      expectEmpty(value[i], path + "[" + std::to_string(i) + "]");
    }
  } else if (value.is_number()) {
    EXPECT_EQ(value.get<double>(), 0) << path;
  } else {
    EXPECT_EQ(value, "") << path;
  }
}

// The record's JSON form holds every field, so walking it reaches every number and text.
TEST(Record, StartsEmpty) {
  expectEmpty(nlohmann::json::parse(recordJson(MirrorTest{})), "record");
}

TEST(Record, IndexRoundsHalvesToEven) {
  EXPECT_EQ(indexOf(2.5f), 2);
  EXPECT_EQ(indexOf(3.5f), 4);
  EXPECT_EQ(indexOf(-0.5f), 0);
  EXPECT_EQ(indexOf(4.0f), 4);
}

}  // namespace
}  // namespace couteau
