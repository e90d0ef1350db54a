#include <optional>

#include "cp437.h"
#include "headless.h"
#include "language.h"

namespace couteau {

namespace {

std::optional<SpecialKey> specialKeyNamed(std::string_view name) {
  for (const auto& [keyName, key] : kKeyNames) {
    if (keyName == name) {
      return key;
    }
  }
  return std::nullopt;
}

// Walks the text one Unicode character at a time, counting lines and columns for the messages.
class KeyFileReader {
 public:
  explicit KeyFileReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return next_ == text_.size(); }
  bool takeIf(char ascii) {
    if (atEnd() || text_[next_] != ascii) {
      return false;
    }
    ++next_;
    ++column_;
    return true;
  }
  std::size_t offset() const { return next_; }
  std::string_view between(std::size_t from, std::size_t to) const {
    return text_.substr(from, to - from);
  }
  struct Place {
    int line;
    int column;
  };
  Place place() const { return {line_, column_}; }

  // The next character; a line break (LF, CR LF or a lone CR) comes as one '\n'.
  char32_t take() {
    const auto lead = static_cast<unsigned char>(text_[next_]);
    if (lead == '\n' || lead == '\r') {
      next_ += lead == '\r' && next_ + 1 < text_.size() && text_[next_ + 1] == '\n' ? 2 : 1;
      ++line_;
      column_ = 1;
      return U'\n';
    }
    const char32_t character = decode();
    ++column_;
    return character;
  }

 private:
  // One UTF-8 sequence, refusing stray, truncated and overlong ones, surrogates and values
  // past U+10FFFF.
  char32_t decode() {
    const Utf8Step step = decodeUtf8(text_.substr(next_));
    if (!step.character) {
      invalid();
    }
    next_ += step.length;
    return *step.character;
  }

  [[noreturn]] void invalid() const {
    const Place at = place();
    throw KeyFileError(
        translated("line {line}, column {column}: not valid UTF-8 text",
                   {{"line", std::to_string(at.line)}, {"column", std::to_string(at.column)}}));
  }

  std::string_view text_;
  std::size_t next_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

std::vector<Key> parseKeyFile(std::string_view text) {
  std::vector<Key> keys;
  KeyFileReader reader(text);
  while (!reader.atEnd()) {
    const KeyFileReader::Place braceAt = reader.place();
    const char32_t character = reader.take();
    if (character == U'\n') {
      keys.push_back(Key::named(SpecialKey::Enter));
    } else if (character == U'\t') {
      keys.push_back(Key::named(SpecialKey::Tab));
    } else if (character == U'{' && reader.takeIf('{')) {
      keys.push_back(Key::character('{'));
    } else if (character == U'{') {
      const std::size_t nameStart = reader.offset();
      char32_t inBraces = 0;
      while (!reader.atEnd() && inBraces != U'}' && inBraces != U'\n') {
        inBraces = reader.take();
      }
      const std::string line = std::to_string(braceAt.line);
      const std::string column = std::to_string(braceAt.column);
      if (inBraces != U'}') {
        // TRANSLATORS: keep "{{" as it is: the key file's brace.
        throw KeyFileError(translated(
            "line {line}, column {column}: '{' without its '}' on the same line (write {{ for a "
            "brace)",
            {{"line", line}, {"column", column}}));
      }
      const std::string_view name = reader.between(nameStart, reader.offset() - 1);
      if (const auto key = specialKeyNamed(name)) {
        keys.push_back(Key::named(*key));
      } else {
        // TRANSLATORS: {name} is the name written in braces; keep the braces round it and
        // "{{" as it is.
        throw KeyFileError(
            translated("line {line}, column {column}: unknown key {{name}} (write {{ for a brace)",
                       {{"line", line}, {"column", column}, {"name", std::string(name)}}));
      }
    } else {
      for (const char code : typedCp437(character)) {
        keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
      }
    }
  }
  return keys;
}

}  // namespace couteau
