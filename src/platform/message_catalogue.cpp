#include "message_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "cp437.h"

namespace couteau {

namespace {

// A compiled catalogue, as msgfmt writes it:
//   offset  0  magic number 0x950412de, in the byte order of the machine that wrote it
//           4  file format revision: major 0 or 1 in the upper 16 bits
//           8  number of messages N
//          12  offset of the table of texts: N pairs of (length, offset)
//          16  offset of the table of translations, laid out alike
// Each string stands at its offset, its length bytes followed by a NUL; a context is joined to
// its text by the byte 4, the forms of a plural by NULs.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr char kContextSeparator = '\x04';

class MoReader {
 public:
  explicit MoReader(std::string_view bytes) : bytes_(bytes) {}

  bool readMagic() {
    const std::optional<std::uint32_t> magic = word(0);
    swapped_ = magic == kSwappedMagic;
    return magic == kMagic || swapped_;
  }

  std::optional<std::uint32_t> word(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 4) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes_[at + static_cast<std::size_t>(i)]);
      const int shift = swapped_ ? 24 - 8 * i : 8 * i;
      value |= static_cast<std::uint32_t>(byte) << shift;
    }
    return value;
  }

  // The string of the table's entry, which must end with its NUL within the file.
  std::optional<std::string_view> string(std::uint32_t table, std::uint32_t index) const {
    const std::size_t entry = table + std::size_t{8} * index;
    const std::optional<std::uint32_t> length = word(entry);
    const std::optional<std::uint32_t> offset = word(entry + 4);
    if (!length || !offset || *offset >= bytes_.size() || bytes_.size() - *offset <= *length ||
        bytes_[std::size_t{*offset} + *length] != '\0') {
      return std::nullopt;
    }
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_ = false;
};

// The first form of a plural, or the whole string.
std::string_view firstForm(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// The forms of a plural's translation, none for a message without plural forms.
std::vector<std::string> pluralForms(std::string_view text, std::string_view translation) {
  std::vector<std::string> forms;
  if (text.find('\0') == std::string_view::npos) {
    return forms;
  }
  for (std::size_t at = 0;;) {
    const std::size_t end = translation.find('\0', at);
    forms.push_back(printableLines(translation.substr(at, end - at)));
    if (end == std::string_view::npos) {
      return forms;
    }
    at = end + 1;
  }
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower;
}

// The header (the translation of the empty text) names the character set of the translations;
// the screens' conversion to code page 437 reads UTF-8.
bool inUtf8(std::string_view header) {
  const std::string lower = lowerCase(header);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) {
    return false;
  }
  const std::string_view rest = std::string_view(lower).substr(at + 8);
  const std::string_view charset = rest.substr(0, rest.find_first_of(" ;\n"));
  return charset == "utf-8" || charset == "utf8";
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::parse(std::string_view mo) {
  MoReader reader(mo);
  if (!reader.readMagic()) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> revision = reader.word(4);
  const std::optional<std::uint32_t> count = reader.word(8);
  const std::optional<std::uint32_t> texts = reader.word(12);
  const std::optional<std::uint32_t> translations = reader.word(16);
  if (!revision || *revision >> 16 > 1 || !count || !texts || !translations) {
    return std::nullopt;
  }
  MessageCatalogue catalogue(PluralRule::germanic());
  bool headerRead = false;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::string_view> text = reader.string(*texts, i);
    const std::optional<std::string_view> translation = reader.string(*translations, i);
    if (!text || !translation) {
      return std::nullopt;
    }
    if (text->empty()) {
      if (!inUtf8(*translation)) {
        return std::nullopt;
      }
      catalogue.pluralRule_ = PluralRule::ofHeader(*translation).value_or(PluralRule::germanic());
      headerRead = true;
      continue;
    }
    // The program's texts hold no control but the newline: one in a translation would reach
    // the terminal with the message.
    const std::string utf8Text = printableLines(firstForm(*translation));
    catalogue.messages_[std::string(firstForm(*text))] =
        Translation{utf8Text, cp437(utf8Text), pluralForms(*text, *translation)};
  }
  if (!headerRead) {
    return std::nullopt;
  }
  return catalogue;
}

const Translation* MessageCatalogue::find(std::string_view context, std::string_view text) const {
  const auto found =
      context.empty()
          ? messages_.find(text)
          : messages_.find(std::string(context) + kContextSeparator + std::string(text));
  return found == messages_.end() ? nullptr : &found->second;
}

}  // namespace couteau
