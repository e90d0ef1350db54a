#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace couteau {

// The columns a UTF-8 text takes on a terminal: "é" one as "e", a wide character two, a
// combining accent none.
std::size_t displayWidth(std::string_view text);
// The text and spaces after it, to take `columns` at least.
std::string padded(std::string_view text, std::size_t columns);
// Spaces, then the text, to take `columns` at least.
std::string rightAligned(std::string_view text, std::size_t columns);

}  // namespace couteau
