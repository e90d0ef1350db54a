#pragma once

#include <string>

namespace couteau {

// The float nearest the number the text begins with (C syntax: sign, digits, point, exponent);
// 0 when it begins with none, an infinity when it is too large.
float nearestFloat(const std::string& decimal);

}  // namespace couteau
