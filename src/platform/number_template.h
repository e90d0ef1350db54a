#pragma once

#include <span>
#include <string>
#include <string_view>

namespace couteau {

// Lays out numbers by a template. A numeric field is a run of '#' with at most one '.' among
// them; every other character is literal. Items fill the fields in order: the literal text
// before the first field, each item's field, and after the last item the literal text up to
// the next field or the end of the template.
//   - the value is rounded to the field's decimals (exact halves away from zero) and
//     right-aligned; a minus sign takes a position; a zero integer part prints as "0" when the
//     field has a position before the point;
//   - a value whose integer part does not fit is printed whole with "%" in front;
//   - an infinite value prints as "∞" (code page 437 0xEC), "-∞" when negative, right-aligned.
// The result is code page 437.
std::string formatTemplate(std::string_view tmpl, std::span<const float> items);

// A number printed without template: "-" or a blank, the digits, one blank (4 gives " 4 ").
std::string formatPlainNumber(float value);

}  // namespace couteau
