#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal_input.h"

namespace couteau {
namespace {

// The keys as a key file writes them: characters as UTF-8, special keys as {Name}.
std::string describe(const std::vector<Key>& keys) {
  static constexpr const char* kNames[] = {
      "",     "Enter", "Esc",  "Backspace", "Tab", "Up",  "Down", "Left", "Right",
      "Home", "End",   "PgUp", "PgDn",      "Ins", "Del", "F1",   "F2",   "F3",
      "F4",   "F5",    "F6",   "F7",        "F8",  "F9",  "F10",  "F11",  "F12"};
  std::string text;
  for (const Key& key : keys) {
    if (key.isCharacter()) {
      text += key.code < 0x80 ? std::string(1, static_cast<char>(key.code))
                              : std::string("<").append(std::to_string(key.code)) + ">";
    } else {
      text += std::string("{") + kNames[static_cast<int>(key.special)] + "}";
    }
  }
  return text;
}

// As the terminal's reads may cut the bytes anywhere: one byte at a time, the rest kept for the
// next read, until the escape delay passes.
std::vector<Key> decodedByteByByte(std::string_view bytes) {
  std::vector<Key> keys;
  std::string pending;
  const auto take = [&](bool more) {
    const TypedKeys typed = decodeTypedKeys(pending, more);
    keys.insert(keys.end(), typed.keys.begin(), typed.keys.end());
    pending.erase(0, typed.used);
  };
  for (const char byte : bytes) {
    pending += byte;
    take(true);
  }
  take(false);
  return keys;
}

TEST(TerminalInput, KeysOfCompleteInput) {
  struct Case {
    std::string_view bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"200\r", "200{Enter}"},
      {"a\nb", "a{Enter}b"},
      {"x\x7f\b\t", "x{Backspace}{Backspace}{Tab}"},
      {"\xc3\xa9\xc3\xa0\xc3\xa7", "<130><133><135>"},                     // é à ç
      {"\xc2\xb5", "<230>"},                                               // µ
      {"\xe2\x82\xac!", "!"},                                              // € has no byte
      {"\xe2\x80\x93\xe2\x80\x9cx\xe2\x80\x9d\xe2\x80\xa6", "-\"x\"..."},  // – “ ” …
      {"\xf0\x9f\x99\x82z", "z"},                                          // an emoji neither
      {"\xff\xc3(q", "(q"},  // broken UTF-8 is skipped
      {"\x01\x04\x1c", ""},  // other control keys
      {"\x1bOR", "{F3}"},
      {"\x1bOP\x1bOQ\x1bOS", "{F1}{F2}{F4}"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "{Up}{Down}{Right}{Left}"},
      {"\x1bOA\x1bOD", "{Up}{Left}"},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", "{Home}{End}{Home}{End}"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "{Ins}{Del}{PgUp}{PgDn}"},
      {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", "{F5}{F6}{F10}{F11}{F12}"},
      {"\x1b[1;2R\x1b[1;5A\x1b[13;2~", "{F3}{Up}{F3}"},  // modifiers are dropped
      {"\x1b[[A\x1b[[C\x1b[[E", "{F1}{F3}{F5}"},         // Linux console
      {"\x1bOM\x1bOp\x1bOn", "{Enter}0."},               // keypad
      {"\x1b[12;40R\x1b[?1;2c\x1b[99~\x1b[Z", ""},       // reports and unknown keys
      {"\x1bR\x1bv", ""},                                // Alt with a letter
      {"\x1b\x1b[A", "{Esc}{Up}"},
      {"\x1b", "{Esc}"},
      {"\x1b[1;", ""},           // cut off: dropped, not a letter
      {"\x1b[1\x1bOR", "{F3}"},  // broken off by the next key
      {"\xc3", ""},
      // The strings a terminal sends are taken out whole, the keys after them kept.
      {"\x1b]52;c;aGVsbG8=\a200\r", "200{Enter}"},     // OSC ended by BEL
      {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\2", "2"},      // OSC ended by ST
      {"\x1bP1$r0m\x1b\\a\x1b_Gi=1;OK\x1b\\b", "ab"},  // DCS, APC
      {"\x1b^note\x1b\\\x1bXtext\x1b\\c", "c"},        // PM, SOS
      {"\x1b]0;title\x1b[A", "{Up}"},                  // ended by another sequence
      {"\x1bPq\a1", "1"},                              // BEL ends only an OSC
      {"\x1b]52;c;\r5\x7f", "{Enter}5{Backspace}"},    // a control key ends it and acts
      {"\x1b]52;c;abc", ""},                           // cut off: dropped
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(test.bytes)));
    const TypedKeys typed = decodeTypedKeys(test.bytes, false);
    EXPECT_EQ(describe(typed.keys), test.keys);
    EXPECT_EQ(typed.used, test.bytes.size());
    EXPECT_FALSE(typed.interrupted || typed.suspended);
    EXPECT_EQ(describe(decodedByteByByte(test.bytes)), test.keys);
  }
}

TEST(TerminalInput, UnfinishedSequenceWaitsForMore) {
  struct Case {
    std::string_view bytes;
    std::string keys;
    std::size_t used;
  };
  const Case cases[] = {
      {"\x1b", "", 0},          {"ab\x1b", "ab", 2},   {"\x1bO", "", 0},
      {"1\x1b[", "1", 1},       {"\x1b[2", "", 0},     {"\x1b[[", "", 0},
      {"\xc3", "", 0},          {"\xe2\x94", "", 0},   {"\x1bOR", "{F3}", 3},
      {"\x1b]10;rgb:0", "", 0}, {"x\x1bP1$r", "x", 1}, {"\x1b]11;?\x1b", "", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(test.bytes)));
    const TypedKeys typed = decodeTypedKeys(test.bytes, true);
    EXPECT_EQ(describe(typed.keys), test.keys);
    EXPECT_EQ(typed.used, test.used);
  }
}

TEST(TerminalInput, RunawaySequenceIsDropped) {
  for (const std::string& bytes :
       {"\x1b[" + std::string(40, '1'), "\x1b]52;c;" + std::string(5000, 'A')}) {
    const TypedKeys typed = decodeTypedKeys(bytes, true);
    EXPECT_EQ(typed.used, bytes.size());
    EXPECT_TRUE(typed.keys.empty());
  }
}

TEST(TerminalInput, CtrlCAndCtrlZStopTheReading) {
  TypedKeys typed = decodeTypedKeys("12\x03zz", true);
  EXPECT_TRUE(typed.interrupted);
  EXPECT_EQ(describe(typed.keys), "12");
  typed = decodeTypedKeys("12\x1a\x1bOR", true);
  EXPECT_TRUE(typed.suspended);
  EXPECT_EQ(describe(typed.keys), "12");
  EXPECT_EQ(typed.used, 3u);
  // Within a string too: it ends there.
  typed = decodeTypedKeys("\x1b]52;c;ab\x03", true);
  EXPECT_TRUE(typed.interrupted);
}

}  // namespace
}  // namespace couteau
