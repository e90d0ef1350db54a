#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace couteau {

// A translation as the catalogue holds it (UTF-8) and as the screens and the printer take it
// (code page 437), converted once when the catalogue is read.
struct Translation {
  std::string utf8;
  std::string cp437;
};

// The messages of one language, read from a compiled gettext catalogue (a .mo file): each text
// of the program, with its context when it has one, and its translation. Plural forms are read
// as their first form.
class MessageCatalogue {
 public:
  // The catalogue the bytes hold; none when they are not a catalogue in UTF-8 (a wrong magic
  // number, an offset or a length beyond the end, a header naming another character set).
  static std::optional<MessageCatalogue> parse(std::string_view mo);

  // The translation of the text in the context (empty: none), or nullptr when the catalogue
  // does not hold it.
  const Translation* find(std::string_view context, std::string_view text) const;

  std::size_t size() const { return messages_.size(); }

 private:
  // Keyed as gettext keys them: the context, the byte 4, then the text.
  std::map<std::string, Translation, std::less<>> messages_;
};

}  // namespace couteau
