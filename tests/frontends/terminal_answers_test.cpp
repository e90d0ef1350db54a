/*
 * Gives takeAnswers the bytes read from a terminal and checks two results: what it leaves in the
 * string, which are the keys typed, and what it records in TerminalAnswers. The table covers
 * device attributes, cell and area sizes, and colours, alone or mixed with keys. The last test
 * covers an answer that arrives in two reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal_answers.h"

namespace couteau {
namespace {

TEST(TerminalAnswers, AnswersAreTakenOutAndTheKeysTypedMeanwhileStay) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string left;
    TerminalAnswers expected;
  };
  // Sixel is a 4 among the attributes after the first number, which is the terminal's class. Size
  // reports give the height first: "6;20;10t" is a cell 10 wide and 20 high. Colour digits are
  // scaled by their own maximum, so f becomes 255, 8 becomes 136 and 800 becomes 128.
  const Case cases[] = {
      {"sixel listed", "\x1b[?63;1;2;4;6;9c", "", {true, true, 0, 0, 0, 0, {}, {}}},
      {"no sixel", "\x1b[?62;1;2;6;22c", "", {true, false, 0, 0, 0, 0, {}, {}}},
      {"a class of 4 is not sixel", "\x1b[?4;6c", "", {true, false, 0, 0, 0, 0, {}, {}}},
      {"sizes before the attributes",
       "\x1b[6;20;10t\x1b[4;500;800t\x1b[?63;4c",
       "",
       {true, true, 10, 20, 800, 500, {}, {}}},
      {"keys around and between",
       "ab\x1b[6;17;8tc\x1b[A\x1b[?63;4cd",
       "abc\x1b[Ad",
       {true, true, 8, 17, 0, 0, {}, {}}},
      {"an answer still coming", "x\x1b[?63;1;", "x\x1b[?63;1;", {}},
      {"other sequences are keys", "\x1b[15~\x1b[3;5t\x1bOR", "\x1b[15~\x1b[3;5t\x1bOR", {}},
      // The colours, in their own scale.
      {"xterm's colours, ended by ST",
       "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?63;4c",
       "",
       {true, true, 0, 0, 0, 0, Rgb{0, 0, 0}, Rgb{255, 255, 255}}},
      {"ended by BEL, two and one digits",
       "\x1b]11;rgb:80/ff/00\a\x1b]10;rgb:f/8/0\a",
       "",
       {false, false, 0, 0, 0, 0, Rgb{255, 136, 0}, Rgb{128, 255, 0}}},
      {"three digits, keys around",
       "a\x1b]10;rgb:800/000/fff\ab",
       "ab",
       {false, false, 0, 0, 0, 0, Rgb{128, 0, 255}, {}}},
      {"a colour in a form not read is taken, not told",
       "\x1b]11;#ffffff\a\x1b]10;rgb:1/2\a",
       "",
       {}},
      {"a colour still coming",
       "\x1b]10;rgb:ffff/ffff/ffff\x1b",
       "\x1b]10;rgb:ffff/ffff/ffff\x1b",
       {}},
      {"a colour cut short by a key", "\x1b]10;rgb:ffff\r1", "\x1b]10;rgb:ffff\r1", {}},
      {"other strings are left to the keys",
       "\x1b]52;c;aGVsbG8=\a\x1bP1$r0m\x1b\\",
       "\x1b]52;c;aGVsbG8=\a\x1bP1$r0m\x1b\\",
       {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // takeAnswers edits the string in place, so it works on a copy of the constant case.
    std::string bytes = test.bytes;
    TerminalAnswers answers;
    takeAnswers(bytes, answers);
    EXPECT_EQ(bytes, test.left);
    EXPECT_EQ(answers.attributes, test.expected.attributes);
    EXPECT_EQ(answers.sixel, test.expected.sixel);
    EXPECT_EQ(answers.cellWidth, test.expected.cellWidth);
    EXPECT_EQ(answers.cellHeight, test.expected.cellHeight);
    EXPECT_EQ(answers.areaWidth, test.expected.areaWidth);
    EXPECT_EQ(answers.areaHeight, test.expected.areaHeight);
    EXPECT_EQ(answers.foreground, test.expected.foreground);
    EXPECT_EQ(answers.background, test.expected.background);
  }
}

TEST(TerminalAnswers, AnAnswerSplitAcrossReadsIsTakenWhenWhole) {
  std::string bytes = "1\x1b[?63;";
  TerminalAnswers answers;
  // The unfinished answer has to stay in bytes, since the next read is appended to it.
  takeAnswers(bytes, answers);
  EXPECT_FALSE(answers.attributes);
  // Completes the attributes and adds a key. Once the answer is taken out, the keys from before
  // and after it join up as "12".
  bytes += "4c2";
  takeAnswers(bytes, answers);
  EXPECT_TRUE(answers.sixel);
  EXPECT_EQ(bytes, "12");
}

}  // namespace
}  // namespace couteau
