#pragma once

#include <array>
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

// The files a command draws its page in, as the command line names them: none, one or more.
struct PageFiles {
  std::optional<std::string> pdf;
  std::optional<std::string> png;
  std::optional<std::string> svg;
  bool any() const { return pdf || png || svg; }
  const std::optional<std::string>& of(DocumentKind kind) const {
    return kind == DocumentKind::Pdf ? pdf : kind == DocumentKind::Png ? png : svg;
  }
};

// The kinds of file in the order a command draws and writes them, the order its --help lists.
using PageOrder = std::array<DocumentKind, 3>;
inline constexpr PageOrder kPdfFirst{DocumentKind::Pdf, DocumentKind::Png, DocumentKind::Svg};

// A page drawn into each of the files named, in that order: every one checked before any is
// drawn and drawn before any is written, so that a failure leaves none behind.
void writePages(const PageFiles& files,
                const std::function<std::string(DocumentKind)>& draw,
                const PageOrder& order = kPdfFirst);

}  // namespace couteau
