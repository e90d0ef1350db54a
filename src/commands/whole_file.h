#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace couteau {

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the bytes beside the path, flushes them and renames the file over the path, so that
// the path holds either what it held before or all of the bytes. Throws OutputError.
void writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace couteau
