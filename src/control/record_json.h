#pragma once

#include <string>

#include "mirror_test.h"

namespace couteau {

// The whole record as one JSON object keyed by the field names; floats with 9 significant
// digits so that each reads back exactly, non-finite ones as "inf", "-inf" or "nan"; texts as
// UTF-8, their control codes (the key texts of Enter, Esc...) escaped as \u00XX.
std::string recordJson(const MirrorTest& test);

}  // namespace couteau
