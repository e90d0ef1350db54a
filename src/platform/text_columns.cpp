/*
 * Measures UTF-8 text in terminal columns with the C library's wcwidth, and pads by that measure
 * rather than by the byte count.
 */
#include "text_columns.h"

#include <locale.h>

#include <cwchar>

#include "cp437.h"

namespace couteau {

std::size_t displayWidth(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  // wcwidth follows the calling thread's locale, so C.UTF-8 is in force only for the loop; when it
  // could not be created, each decoded step counts as one column.
  const locale_t previous = utf8 ? uselocale(utf8) : locale_t{};
  std::size_t columns = 0;
  while (!text.empty()) {
    const Utf8Step step = decodeUtf8(text);
    const int width = utf8 && step.character ? wcwidth(static_cast<wchar_t>(*step.character)) : 1;
    // A character the locale does not know still takes its column.
    columns += width < 0 ? 1 : static_cast<std::size_t>(width);
    text.remove_prefix(step.length);
  }
  if (utf8) {
    uselocale(previous);
  }
  return columns;
}

std::string padded(std::string_view text, std::size_t columns) {
  // For "é" and 3 columns: two bytes but width 1, so two spaces; a text already wider is kept
  // whole.
  const std::size_t width = displayWidth(text);
  return std::string(text) + std::string(width < columns ? columns - width : 0, ' ');
}

std::string rightAligned(std::string_view text, std::size_t columns) {
  const std::size_t width = displayWidth(text);
  return std::string(width < columns ? columns - width : 0, ' ') + std::string(text);
}

}  // namespace couteau
