/*
 * Feeds scripted keys to a Keyboard and checks the text it returns, what it echoes on the display
 * and how often it waits. Keys are queued in the script before a read, which takes them in order;
 * a hook notes each wait's kind in waits. Tests that run several cases call restart between them,
 * so that neither keys nor waits carry over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cp437.h"
#include "display.h"
#include "headless.h"
#include "keyboard.h"
#include "text_screen.h"

namespace couteau {
namespace {

// Keys from a UTF-8 text in which '\n' is Enter and '\b' Backspace.
std::vector<Key> typed(std::string_view text) {
  // Converting to the code page first makes é one key, 82, not two.
  std::vector<Key> keys;
  for (const char c : cp437(text)) {
    if (c == '\n') {
      keys.push_back(Key::named(SpecialKey::Enter));
    } else if (c == '\b') {
      keys.push_back(Key::named(SpecialKey::Backspace));
    } else {
      keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    }
  }
  return keys;
}

class LineReader : public ::testing::Test {
 protected:
  void type(std::string_view text) { script.add(typed(text)); }
  void press(SpecialKey key) { script.add(std::vector<Key>{Key::named(key)}); }
  // A script of no keys yet, its waits forgotten.
  void restart() {
    // Assigned in place, because the keyboard was built on this very object; the hook has to be
    // given again.
    script = ScriptedKeys({}, keepWait);
    waits.clear();
  }
  ::testing::AssertionResult shows(int row, int column, std::string_view text) const {
    std::string cells;
    // Counts code page characters, one per cell: "Miroir é" has 8 of them but 9 bytes in UTF-8.
    for (std::size_t i = 0; i < cp437(text).size(); ++i) {
      cells += static_cast<char>(display.cell(row, column + static_cast<int>(i)));
    }
    const std::string actual = utf8(cells);
    if (actual == text) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "row " << row << " from column " << column << " shows \"" << actual << '"';
  }
  bool cursorAt(int row, int column) const {
    return display.cursorRow() == row && display.cursorColumn() == column;
  }

  // The order of these members matters: each is constructed from ones declared above it.
  Display display;
  TextScreen screen{display};
  std::vector<WaitKind> waits;
  ScriptedKeys::PresentHook keepWait = [this](WaitKind kind, std::size_t) {
    waits.push_back(kind);
  };
  ScriptedKeys script{{}, keepWait};
  Keyboard keyboard{screen, script};
};

TEST_F(LineReader, EchoesTheLineAfterThePromptAndDropsOuterBlanks) {
  screen.locate(5, 10);
  type("  Miroir é  \n");
  EXPECT_EQ(keyboard.readLine("Nom: "), cp437("Miroir é"));
  // The echo keeps the blanks that the returned text drops.
  EXPECT_TRUE(shows(5, 10, "Nom:   Miroir é   "));
  EXPECT_TRUE(cursorAt(6, 1));
  EXPECT_EQ(waits, std::vector<WaitKind>{WaitKind::Line});
}

TEST_F(LineReader, BackspaceErasesTheLastCharacterOnly) {
  screen.locate(3, 1);
  // On an empty line Backspace must leave the prompt alone; the named keys and character 7 that
  // follow add nothing either.
  type("\b");
  press(SpecialKey::Left);
  press(SpecialKey::F1);
  press(SpecialKey::Tab);
  press(SpecialKey::Esc);
  script.add(std::vector<Key>{Key::character(7)});
  type("abc\b\bx\n");
  EXPECT_EQ(keyboard.readLine("> "), "ax");
  EXPECT_TRUE(shows(3, 1, "> ax  "));
}

TEST_F(LineReader, ACommaIsRefusedWithTheMessageThenThePromptAgain) {
  screen.locate(10, 5);
  type("1,5\nok\n");
  EXPECT_EQ(keyboard.readLine("Q? "), "ok");
  EXPECT_TRUE(shows(10, 5, "Q? 1,5"));
  // Enter moves to row 11 for the message, and the prompt returns at column 1 of row 12, not at
  // its first column 5.
  EXPECT_TRUE(shows(11, 1, "Recommencer depuis le début "));
  EXPECT_TRUE(shows(12, 1, "Q? ok "));
  EXPECT_TRUE(cursorAt(13, 1));
  EXPECT_EQ(waits, (std::vector<WaitKind>{WaitKind::Line, WaitKind::Line}));
}

TEST_F(LineReader, ReadsNumbers) {
  const std::pair<const char*, float> cases[] = {
      {"12.5", 12.5f},
      {"-3e2", -300},
      {"+.5", 0.5f},
      {"5.", 5},
      {"  7  ", 7},
      {"", 0},
      {"2E-1", 0.2f},
      {"1e-50", 0},
      {"0.1", 0.1f},
      {"3.4028235e38", 3.4028235e38f},
      // Just above the half-way point between two floats: one rounding, not two.
      {"16777217.00000000000001", 16777218},
  };
  // Too small a number, 1e-50, reads as 0. 16777217 lies midway between the floats 16777216 and
  // 16777218; a double would lose the tiny excess, and the tie would then go to 16777216.
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    restart();
    type(std::string(text) + "\n");
    EXPECT_EQ(keyboard.readNumber(""), value);
    EXPECT_EQ(waits.size(), 1u);
  }
}

TEST_F(LineReader, RefusesWhatDoesNotReadAsAFloat) {
  // 1e39 is refused because it exceeds the largest float, whereas too small a number is accepted.
  // The forms "0x10" and "inf", known to the C library's strtof, are refused too.
  const char* const cases[] = {"1,5", "abc", "1.2.3", "1 2",  "e5",   "1e",      ".",
                               "-",   "--1", "1e+",   "0x10", "1e39", "1e99999", "inf"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Also brings the cursor back to the top, which rows 2 and 3 below rely on.
    display.clear();
    restart();
    type(std::string(text) + "\n2\n");
    EXPECT_EQ(keyboard.readNumber("N: "), 2);
    EXPECT_TRUE(shows(2, 1, "Recommencer depuis le début"));
    EXPECT_TRUE(shows(3, 1, "N: 2 "));
    EXPECT_EQ(waits.size(), 2u);
  }
}

TEST_F(LineReader, ALongLineWrapsOntoTheNextRowAndBackspaceFollowsIt) {
  // Started on row 25 the line scrolls the screen when it wraps and again at Enter.
  const struct { int startRow, promptRow, cursorRow; } cases[] = {{10, 10, 12}, {25, 23, 25}};
  const std::string typedPart(68, 'a');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startRow);
    display.clear();
    restart();
    screen.locate(c.startRow, 1);
    // The prompt's 11 characters and 68 more fill 79 columns, so 'b' takes column 80 and 'c' the
    // next row. The two Backspaces cross that edge backwards, and Y and Z take the same cells.
    type(typedPart + "bc\b\bYZ\n");
    EXPECT_EQ(keyboard.readLine("Ref Client:"), typedPart + "YZ");
    EXPECT_TRUE(shows(c.promptRow, 1, "Ref Client:" + typedPart + "Y"));
    EXPECT_TRUE(shows(c.promptRow + 1, 1, "Z "));
    EXPECT_TRUE(cursorAt(c.cursorRow, 1));
  }
}

TEST_F(LineReader, KeepsAtMost255Characters) {
  type(std::string(300, 'x') + "\n");
  EXPECT_EQ(keyboard.readLine(""), std::string(255, 'x'));
  // 255 is three rows of 80 and 15 more. The other 45 keys are neither kept nor echoed, yet Enter
  // still ends the line.
  EXPECT_TRUE(shows(4, 1, std::string(15, 'x') + " "));
  EXPECT_TRUE(cursorAt(5, 1));
}

TEST_F(LineReader, PollKeyGivesEachKeyItsTextAndEchoesNothing) {
  // Keys without a character give a NUL and a code, so the length 2 is spelled out; a plain
  // literal would end at the NUL.
  const std::pair<Key, std::string> cases[] = {
      {Key::character('o'), "o"},
      {Key::character(0x82), "\x82"},
      {Key::named(SpecialKey::Enter), "\r"},
      {Key::named(SpecialKey::Backspace), "\b"},
      {Key::named(SpecialKey::Tab), "\t"},
      {Key::named(SpecialKey::Esc), "\x1b"},
      {Key::named(SpecialKey::Up), std::string("\0H", 2)},
      {Key::named(SpecialKey::Down), std::string("\0P", 2)},
      {Key::named(SpecialKey::Left), std::string("\0K", 2)},
      {Key::named(SpecialKey::Del), std::string("\0S", 2)},
      {Key::named(SpecialKey::F1), std::string("\0;", 2)},
      {Key::named(SpecialKey::F10), std::string("\0D", 2)},
      {Key::named(SpecialKey::F12), std::string("\0\x86", 2)},
  };
  const std::string before = display.text();
  for (const auto& [key, text] : cases) {
    SCOPED_TRACE(text);
    restart();
    script.add(std::vector<Key>{key});
    EXPECT_EQ(keyboard.pollKey(), text);
    // Noted as a wait for a key, not for a line.
    EXPECT_EQ(waits, std::vector<WaitKind>{WaitKind::Key});
  }
  EXPECT_EQ(display.text(), before);
}

}  // namespace
}  // namespace couteau
