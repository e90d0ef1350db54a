/*
 * Feeds text to parseKeyFile and checks both outcomes: the exact list of keys for text it accepts,
 * and the message of the KeyFileError for text it refuses. The accepted and refused texts sit in
 * tables, while the special keys are run through from kKeyNames. Small helpers build the expected
 * keys.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "headless.h"

namespace couteau {
namespace {

Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}
// Takes a code page 437 byte as it is, for keys outside ASCII: 0x82 is é there, whatever its UTF-8
// form in the text.
Key code(std::uint8_t c) {
  return Key::character(c);
}
Key named(SpecialKey key) {
  return Key::named(key);
}

TEST(KeyFile, ReadsCharactersLineBreaksAndBraces) {
  struct Case {
    std::string_view text;
    std::vector<Key> keys;
  };
  const Key enter = named(SpecialKey::Enter);
  // CR LF is one line break, as is a lone CR or LF, so "\r\r\n" gives two Enters. A doubled
  // opening brace is one literal brace, which makes "{{Enter}" plain text, and a closing brace
  // outside a name stands for itself.
  const Case cases[] = {
      {"", {}},
      {"12.5\n", {ch('1'), ch('2'), ch('.'), ch('5'), enter}},
      {"a\r\nb\rc\n\n", {ch('a'), enter, ch('b'), enter, ch('c'), enter, enter}},
      {"\r\r\n", {enter, enter}},
      {"{{", {ch('{')}},
      {"{{Enter}", {ch('{'), ch('E'), ch('n'), ch('t'), ch('e'), ch('r'), ch('}')}},
      {"}", {ch('}')}},
      {"}{Esc}}", {ch('}'), named(SpecialKey::Esc), ch('}')}},
      {"o{Enter}{F12}", {ch('o'), enter, named(SpecialKey::F12)}},
      {"\t", {named(SpecialKey::Tab)}},
      {"Diamétre µ│",
       {ch('D'), ch('i'), ch('a'), ch('m'), code(0x82), ch('t'), ch('r'), ch('e'), ch(' '),
        code(0xE6), code(0xB3)}},
      {"û", {code(0x96)}},
      // Typographic characters typed as their nearest look-alikes.
      {"A–B—C‘d’“e”…",
       {ch('A'), ch('-'), ch('B'), ch('-'), ch('C'), ch('\''), ch('d'), ch('\''), ch('"'), ch('e'),
        ch('"'), ch('.'), ch('.'), ch('.')}},
      // No code page 437 byte, control characters, a byte order mark: dropped.
      {"a€b😀c\x01\x7f\xEF\xBB\xBF", {ch('a'), ch('b'), ch('c')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseKeyFile(c.text), c.keys);
  }
}

// The table the key file reads names every special key, each once.
TEST(KeyFile, EveryKeyNameReadsAsItsKey) {
  std::set<SpecialKey> seen;
  for (const auto& [name, key] : kKeyNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(parseKeyFile(std::string("{").append(name) + "}"), std::vector<Key>{named(key)});
    seen.insert(key);
  }
  // The special keys are numbered from 1, after None, up to F12, so F12's value is also their
  // count. A key left out of the table makes the set smaller than that.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(SpecialKey::F12));
  EXPECT_FALSE(seen.contains(SpecialKey::None));
}

TEST(KeyFile, MalformedTextIsToldWithItsPlace) {
  // Columns count characters, not bytes: é takes two bytes, yet the brace after it is at column 2.
  // A brace never closed is placed where it opens. The bytes refused as UTF-8 include overlong
  // forms (C0 AF), a surrogate (ED A0 80) and a value past U+10FFFF (F4 90 80 80).
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{enter}", "line 1, column 1: unknown key {enter}"},
      {"ab\n{F13}", "line 2, column 1: unknown key {F13}"},
      {"é{}", "line 1, column 2: unknown key {}"},
      {"{ Esc}", "unknown key { Esc}"},
      {"1\r\n2\r3{Esc", "line 3, column 2: '{' without its '}'"},
      {"{Esc\n}", "line 1, column 1: '{' without its '}'"},
      {"x{", "line 1, column 2: '{' without its '}'"},
      {"ab\xE9", "line 1, column 3: not valid UTF-8"},
      {"\x80", "line 1, column 1: not valid UTF-8"},
      {"\xC3", "not valid UTF-8"},
      {"\xC3(", "not valid UTF-8"},
      {"\xC0\xAF", "not valid UTF-8"},
      {"\xE0\x80\xAF", "not valid UTF-8"},
      {"\xED\xA0\x80", "not valid UTF-8"},
      {"\xF4\x90\x80\x80", "not valid UTF-8"},
      {"\xF5\x80\x80\x80", "not valid UTF-8"},
      {"{F1\xFF}", "line 1, column 4: not valid UTF-8"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      parseKeyFile(text);
      // Reached only when nothing was thrown. It does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const KeyFileError& error) {
      EXPECT_NE(std::string_view(error.what()).find(message), std::string_view::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace couteau
