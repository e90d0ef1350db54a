#pragma once

#include <string>
#include <system_error>

namespace couteau {

// What an errno value means, in the texts' language: with no language, the system's own text
// (strerror's); the errors a file or a device gives have their translation, the rarer ones
// keep the system's text.
std::string systemErrorText(int code);

// The errno values, told by systemErrorText: a std::system_error of this category says what
// failed in the texts' language, and its code compares equal to the generic category's.
const std::error_category& systemErrors();

}  // namespace couteau
