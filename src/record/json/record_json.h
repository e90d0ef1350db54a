#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mirror_record.h"

namespace couteau {

// The whole record as one JSON object keyed by the field names; floats with 9 significant
// digits so that each reads back exactly, non-finite ones as "inf", "-inf" or "nan"; texts as
// UTF-8, their control codes (the key texts of Enter, Esc...) escaped as \u00XX.
std::string recordJson(const MirrorTest& test);

// A JSON value that is not a record as recordJson writes it; the message names the member.
struct RecordJsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The record recordJson wrote, every float bit for bit (a NaN as the quiet one).
MirrorTest recordFromJson(const nlohmann::json& object);

// What is wrong with a member of a JSON object, in the texts' language, after its name as the
// object writes it: "zoneTable: md1: not a number" once nested.
std::string memberProblem(std::string_view member, std::string_view problem);

}  // namespace couteau
