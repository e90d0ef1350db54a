#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace couteau {

// Program texts are code page 437 bytes; the sources write them in UTF-8 and convert them once.
// A character with no code page 437 byte becomes '?'.
std::string cp437(std::string_view utf8);

// One UTF-8 character from the front of a text. An invalid sequence gives no character; one
// cut short by the end of the text is also marked incomplete, since more bytes may follow.
// The length consumed is at least one byte.
struct Utf8Step {
  std::size_t length = 1;
  std::optional<char32_t> character;
  bool incomplete = false;
};
Utf8Step decodeUtf8(std::string_view text);

// The code page 437 byte of one Unicode character, if it has one.
std::optional<std::uint8_t> cp437Byte(char32_t character);

// What typing a character gives in code page 437: its own byte, or for a common typographic
// character with none its nearest look-alike (dashes "-", curly quotes straight ones, the
// ellipsis "..."); nothing for a control character or any other.
std::string typedCp437(char32_t character);

// The Unicode character a code page 437 byte stands for (0x00 to 0x1F as their graphic forms).
char32_t unicodeOf(std::uint8_t code);

// One Unicode character appended to a text as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Code page 437 bytes as UTF-8.
std::string utf8(std::string_view cp437Text);

// A UTF-8 text as a terminal shows it harmlessly: each control character (C0, DEL and C1, which
// a terminal would obey) and each control of bidirectional text (U+202E, which would show the
// text around it reversed) as its code, \u001b, each byte of no character as '?', the rest as it
// stands. Applied to what it gives, it changes nothing.
std::string printableText(std::string_view text);
// Lines of a text alike, their newlines kept.
std::string printableLines(std::string_view text);
// A text (UTF-8) as a message shows a bad one: printable, quoted, its quotes and backslashes
// escaped, only its first 40 characters, since it may be as long as a line and hold anything.
std::string shownText(std::string_view text);

inline std::string operator""_cp(const char* text, std::size_t size) {
  return cp437(std::string_view(text, size));
}

}  // namespace couteau
