#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document_kind.h"

namespace couteau {

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A document written whole: replaced, so that the path holds either what it held before or all
// of the bytes, or streamed into a device or a pipe standing at the path. Throws OutputError.
void writeWholeFile(const std::string& path, std::string_view bytes);

// A page drawn into each of the files named, as a PDF, a PNG and an SVG: every one drawn
// before any is written, so that a failure leaves none behind.
void writePages(const std::optional<std::string>& pdf,
                const std::optional<std::string>& png,
                const std::optional<std::string>& svg,
                const std::function<std::string(DocumentKind)>& draw);

}  // namespace couteau
