#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plural_rule.h"

namespace couteau {

// A translation as the catalogue holds it (UTF-8) and as the screens and the printer take it
// (code page 437), converted once when the catalogue is read, its controls but the newline made
// printable; a message with plural forms holds them all, in UTF-8, its first form standing as
// the translation.
struct Translation {
  std::string utf8;
  std::string cp437;
  std::vector<std::string> pluralForms;
};

// The messages of one language, read from a compiled gettext catalogue (a .mo file): each text
// of the program, with its context when it has one, and its translation, and the rule that
// tells which plural form a count takes.
class MessageCatalogue {
 public:
  // The catalogue the bytes hold; none when they are not a catalogue in UTF-8 (a wrong magic
  // number, an offset or a length beyond the end, a header naming another character set).
  static std::optional<MessageCatalogue> parse(std::string_view mo);

  // The translation of the text in the context (empty: none), or nullptr when the catalogue
  // does not hold it.
  const Translation* find(std::string_view context, std::string_view text) const;

  std::size_t size() const { return messages_.size(); }

  // The plural form the count takes in the catalogue's language.
  std::size_t pluralFormOf(std::uint64_t count) const { return pluralRule_.formOf(count); }

 private:
  explicit MessageCatalogue(PluralRule pluralRule) : pluralRule_(std::move(pluralRule)) {}

  PluralRule pluralRule_;
  // Keyed as gettext keys them: the context, the byte 4, then the text.
  std::map<std::string, Translation, std::less<>> messages_;
};

}  // namespace couteau
