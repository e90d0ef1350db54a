#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cp437.h"
#include "fuzz_keys.h"
#include "message_catalogue.h"

using namespace couteau;
using fuzzing::require;

namespace {

// A translation reaches the terminal and the screens as the catalogue gave it, made harmless
// once: each of its forms as printableLines shows it, its code page 437 that of its UTF-8.
void checkTranslation(const Translation& translation) {
  require(printableLines(translation.utf8) == translation.utf8, "a control in a translation");
  for (const std::string& form : translation.pluralForms) {
    require(printableLines(form) == form, "a control in a plural form");
  }
  require(translation.cp437 == cp437(translation.utf8), "code page 437 of another text");
  require(translation.pluralForms.empty() || translation.pluralForms.front() == translation.utf8,
          "a plural's first form not its translation");
}

}  // namespace

// A catalogue's bytes, as a language's file may hold anything: read or refused, never more.
// A catalogue read gives each of its texts, which stand in the bytes between NULs, its
// context before the byte 4, the translation the program shows, and a count its form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<MessageCatalogue> catalogue = MessageCatalogue::parse(bytes);
  if (!catalogue) {
    return 0;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    const std::string_view text = bytes.substr(at, end - at);
    const std::size_t separator = text.find('\x04');
    const Translation* translation =
        separator == std::string_view::npos
            ? catalogue->find("", text)
            : catalogue->find(text.substr(0, separator), text.substr(separator + 1));
    if (translation != nullptr) {
      checkTranslation(*translation);
    }
    at = end + 1;
  }
  for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
                                    std::uint64_t{11}, std::uint64_t{101}, ~std::uint64_t{0}}) {
    catalogue->pluralFormOf(count);
  }
  return 0;
}
