/*
 * Checks the conversions between UTF-8 and the one-byte code page 437, then the escaping of text
 * before it is shown. The first tests go from characters to bytes, round trip all 256 codes and
 * feed in malformed UTF-8. The last two cover printableText, shownText and printableLines, which
 * differ in quoting, shortening and the treatment of newlines.
 */
#include <gtest/gtest.h>

#include <set>

#include "cp437.h"

namespace couteau {
namespace {

TEST(Cp437, ConvertsTheProgramsCharacters) {
  // Two characters may share a code: ß and β both become 0xE1, so only one of them can come back
  // from it.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"A", 0x41},      {"~", 0x7E}, {"é", 0x82}, {"à", 0x85}, {"û", 0x96}, {"│", 0xB3},
      {"µ", 0xE6},      {"∞", 0xEC}, {"☺", 0x01}, {"▼", 0x1F}, {"⌂", 0x7F}, {"Ç", 0x80},
      {"\u00a0", 0xFF}, {"∙", 0xF9}, {"·", 0xFA}, {"ß", 0xE1}, {"β", 0xE1}, {"\r", 0x0D},
      {"■", 0xFE},      {"┼", 0xC5}, {"₧", 0x9E}, {"⌐", 0xA9},
  };
  for (const auto& [text, code] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp437(text), std::string(1, static_cast<char>(code)));
  }
  // A hex escape runs on through every hex digit; the t after \x82 ends it.
  EXPECT_EQ(cp437("Diamétre à µ"), "Diam\x82tre \x85 \xE6");
}

TEST(Cp437, EveryByteGoesToItsOwnCharacterAndBack) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string byte(1, static_cast<char>(code));
    EXPECT_EQ(cp437(utf8(byte)), byte);
    EXPECT_EQ(cp437Byte(unicodeOf(static_cast<std::uint8_t>(code))), code);
    seen.insert(unicodeOf(static_cast<std::uint8_t>(code)));
  }
  EXPECT_EQ(seen.size(), 256u);
  // Code 0x0A stands for the drawn character here, not for a line feed.
  EXPECT_EQ(unicodeOf(0x0A), U'◙');
}

TEST(Cp437, InvalidOrUnmappableTextBecomesQuestionMarks) {
  // A malformed sequence gives one question mark, not one per byte: \xE2\x82 is cut short by the
  // x, which is kept. The literal before b is split because b would be read as a hex digit.
  const std::pair<const char*, const char*> cases[] = {
      {"€", "?"},
      {"a\xC3", "a?"},
      {"\xE2\x82x", "?x"},
      {"\xFF"
       "b",
       "?b"},
      {"\xC0\xAF", "?"},
      {"\xED\xA0\x80", "?"},
      {"😀", "?"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp437(text), expected);
  }
}

// A text from a file may hold what a terminal obeys, or what turns the text around it: shown,
// each such character is escaped, whole in a table, its start alone in a message. Shown again, it
// stays as it was shown.
TEST(Cp437, TextsShownHarmlessly) {
  struct Case {
    std::string text;
    std::string printable;
    std::string shown;
  };
  const Case cases[] = {
      {"séance 2", "séance 2", "\"séance 2\""},
      {"\x1b[2J\t\n", "\\u001b[2J\\u0009\\u000a", "\"\\u001b[2J\\u0009\\u000a\""},
      {"\x7f\xc2\x9b"
       "2J\xc2\xa0",
       "\\u007f\\u009b2J\xc2\xa0", "\"\\u007f\\u009b2J\xc2\xa0\""},
      {"a\xff\"\\", "a?\"\\", "\"a?\\\"\\\\\""},
      {"lmth.\u202eexe", "lmth.\\u202eexe", "\"lmth.\\u202eexe\""},
      {"\u202a\u202d\u2066\u2069\u200e\u200f\u061c",
       "\\u202a\\u202d\\u2066\\u2069\\u200e\\u200f\\u061c",
       "\"\\u202a\\u202d\\u2066\\u2069\\u200e\\u200f\\u061c\""},
      {"\u2029\u200b\u2065\u206a", "\u2029\u200b\u2065\u206a", "\"\u2029\u200b\u2065\u206a\""},
      {std::string(50, 'x'), std::string(50, 'x'), "\"" + std::string(40, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printable);
    EXPECT_EQ(printableText(c.text), c.printable);
    EXPECT_EQ(shownText(c.text), c.shown);
    // This holds because printableText leaves backslashes alone; escaping them would make a second
    // pass grow the text.
    EXPECT_EQ(printableText(c.printable), c.printable);
  }
}

TEST(Cp437, LinesShownHarmlesslyKeepTheirNewlines) {
  // Only the newline survives: in \r\n\t the carriage return and the tab are escaped around it.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\n", "\n"},
      {"a\x1b[5m\nb\n", "a\\u001b[5m\nb\n"},
      {"\r\n\t", "\\u000d\n\\u0009"},
  };
  for (const auto& [text, printable] : cases) {
    SCOPED_TRACE(printable);
    EXPECT_EQ(printableLines(text), printable);
  }
}

}  // namespace
}  // namespace couteau
