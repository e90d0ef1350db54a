#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace couteau {

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A document written whole: replaced, so that the path holds either what it held before or all
// of the bytes, or streamed into a device or a pipe standing at the path. Throws OutputError.
void writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace couteau
