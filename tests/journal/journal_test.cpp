/*
 * Tests the journal end to end: its lines and drafts as text, the files on disk, and the runs of
 * the screens that fill them. Most tests type keys through a headless run with a Journal as its
 * log, or append directly, then read the file back and compare tests, warnings and raw bytes. The
 * runs leave their result in the global mirrorTest, so a test that needs a record copies it before
 * the next run. The journal is only added to: later lines give a test its client reference or
 * leave readings out, and the reader puts them together. Faulty files are checked for two things,
 * the exact message and that nothing in the file changed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include "amendment.h"
#include "cp437.h"
#include "headless_run.h"
#include "journal.h"
#include "journal_file.h"
#include "measurement_json.h"
#include "pins_in_inches.h"
#include "record_json.h"
#include "replay.h"
#include "temp_folder.h"
#include "worked_example_record.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::kWorkedExample;
using testing::runHeadless;

// Stands in for the clock given to Journal, so that whole lines can be compared exactly.
std::string fixedNow() {
  return "2026-12-31T10:15:42+01:00";
}

// The whole journal as the commands read it: its tests, each with its client reference, and
// the warnings of the lines skipped.
struct JournalContents {
  // In the order the reader gives them, which the tests compare with the numbers.
  std::vector<JournalTest> tests;
  // Already worded, each starting with the journal's path and the line number.
  std::vector<std::string> warnings;
};
// Copies everything out, so the result outlives the reader. The warnings are taken before the
// tests are gone through, as the reader has them once it is built. A journal that cannot be read
// makes this throw JournalError, on which the tests of bad journals rely.
JournalContents readJournal(const std::filesystem::path& path) {
  const JournalReader reader(path);
  JournalContents journal{{}, reader.warnings()};
  reader.forEachTest([&](const JournalTest& test) { journal.tests.push_back(test); });
  return journal;
}

// GoogleTest builds a new fixture for each test, so no journal is carried from one test to the
// next.
class JournalFile : public ::testing::Test {
 protected:
  // Reads the raw bytes, line ends included, to compare a file before and after. A file that does
  // not exist gives an empty text.
  std::string contents(const std::filesystem::path& path) const {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Appends and adds no newline of its own. Successive calls thus build up one journal, a line can
  // be left unfinished on purpose, and a test that wants a new journal has to remove the old one
  // first.
  void write(const std::filesystem::path& path, const std::string& text) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  }
  // A headless run of the keys keeping this journal; gives the journal's failure.
  std::string runWithJournal(std::string_view keys, const std::filesystem::path& path) {
    // Each call is a new Journal on the same path, as a new run of the program would be. It is
    // declared before the run, which keeps a pointer to it. An empty result means that the journal
    // had no failure.
    Journal journal(path, fixedNow);
    HeadlessRun run;
    run.log = &journal;
    runHeadless(run, keys);
    return journal.failure();
  }

  // The order of these three members matters: each path is built from the one before. The couteau
  // folder is not there at first, so the first writer has to create it.
  testing::TempFolder folder_;
  std::filesystem::path dir_ = folder_.path();
  std::filesystem::path journal_ = dir_ / "couteau" / "journal.jsonl";
};

// Covers the values a text format loses most easily: a negative zero, an infinity, typed texts
// with spaces or a bare point, and a letter outside ASCII.
TEST_F(JournalFile, AnEntryReadsBackWithItsTypedTextsAndItsRecordBitForBit) {
  HeadlessRun run;
  runHeadless(run, kWorkedExample);
  MirrorTest record = mirrorTest;
  // JSON has no number for infinity, and -0.0 is easily written as 0, so both have to survive by
  // the journal's own means.
  record.lambdaRatio[2] = -0.0f;
  record.lambdaRatio[3] = std::numeric_limits<float>::infinity();
  const TypedTexts typed{" 200", "2000.", "o", "2", {"30", "100"}, {"1", "2", "3", "é,"_cp}};
  const JournalLine read = parseJournalLine(testLine(7, fixedNow(), typed, record));
  EXPECT_EQ(read.kind, JournalLine::Kind::Test);
  EXPECT_EQ(read.test.number, 7);
  EXPECT_EQ(read.test.date, fixedNow());
  EXPECT_EQ(read.test.typed, typed);
  // The records are compared through their JSON text, which covers the whole of what the journal
  // keeps of them.
  EXPECT_EQ(recordJson(read.test.record), recordJson(record));
  // -0.0f == 0.0f holds, so a plain comparison would miss a lost sign. The bits tell them apart:
  // the sign bit alone is set.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(read.test.record.lambdaRatio[2]), 0x80000000u);

  // The quotes within the reference have to be escaped in the line and come back as typed.
  const JournalLine ref = parseJournalLine(clientRefLine(7, fixedNow(), "Réf. \"12\""_cp));
  EXPECT_EQ(ref.kind, JournalLine::Kind::ClientRef);
  EXPECT_EQ(ref.test.number, 7);
  EXPECT_EQ(ref.test.clientRef, "Réf. \"12\""_cp);
}

// Two runs of two tests each. In both, r begins new readings on the same mirror, so the second
// test needs no new diameter or radius. The reference is typed after test 2 and must not reach
// test 1.
TEST_F(JournalFile, EachReducedTestIsAppendedWithItsClientReference) {
  EXPECT_EQ(runWithJournal(
                std::string(kWorkedExample) + "r10\n11\n12\n13\n10\n11\n12\n13\n" + "iRef. 12\nab",
                journal_),
            "");
  // One zone of radius 150, then readings 1 and 2, and after r readings 3 and 4. The numbering
  // goes on from the first run, so these are tests 3 and 4.
  EXPECT_EQ(runWithJournal("300\n1500\no\n1\n150\no1\n2\nr3\n4\n", journal_), "");
  const JournalContents journal = readJournal(journal_);
  EXPECT_TRUE(journal.warnings.empty());
  ASSERT_EQ(journal.tests.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(journal.tests[static_cast<std::size_t>(i)].number, i + 1);
  }
  // The reference typed later in the same run must show neither in the test's own reference nor in
  // its record.
  const JournalTest& first = journal.tests[0];
  EXPECT_EQ(first.line, 1u);
  EXPECT_EQ(first.clientRef, "");
  EXPECT_EQ(first.typed.diameter, "200");
  EXPECT_EQ(first.typed.readings.size(), 8u);
  EXPECT_FLOAT_EQ(first.record.lambdaRatio[4], 110.645744f);
  EXPECT_EQ(first.record.clientRef, "");
  EXPECT_EQ(journal.tests[1].clientRef, "Ref. 12");
  EXPECT_EQ(journal.tests[1].typed.readings.front(), "10");
  // Only readings were typed after r, yet the entry repeats the mirror's texts, so each test can
  // be read without the one before.
  EXPECT_EQ(journal.tests[1].typed.diameter, "200");
  const JournalTest& typedZones = journal.tests[3];
  EXPECT_EQ(typedZones.typed.zoneCount, "1");
  EXPECT_EQ(typedZones.typed.zoneRadii, std::vector<std::string>{"150"});
  EXPECT_EQ(typedZones.typed.readings, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(journal.tests[2].typed.readings.front(), "1");
  // Once the last test is in the journal its draft has no more use and must be gone.
  EXPECT_FALSE(std::filesystem::exists(draftPathOf(journal_)));
}

TEST_F(JournalFile, TheDraftKeepsEveryAcceptedFieldUntilItsTestIsAppended) {
  // The last 11.3 has no newline after it, so it was never accepted: the draft holds five
  // readings, not six. The empty line is the zones answer and o validates the mirror.
  runWithJournal("200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.3", journal_);
  const std::optional<DraftFile> file = readDraft(draftPathOf(journal_));
  ASSERT_TRUE(file);
  const Draft* draft = &file->draft;
  EXPECT_TRUE(draft->mirrorValidated);
  EXPECT_EQ(draft->typed.readings,
            (std::vector<std::string>{"10.15", "11.30", "12.75", "14.19", "10.17"}));
  // No test was completed, so there is no journal yet, only the draft.
  EXPECT_FALSE(std::filesystem::exists(journal_));

  // A run that has typed nothing leaves another run's draft; its own first field replaces it.
  runWithJournal("", journal_);
  EXPECT_TRUE(readDraft(draftPathOf(journal_)));
  // Stops just before the answer that validates the mirror, which is why mirrorValidated is false
  // below.
  runWithJournal("150\n1500\n\n", journal_);
  const std::optional<DraftFile> validatingFile = readDraft(draftPathOf(journal_));
  ASSERT_TRUE(validatingFile);
  const Draft* validating = &validatingFile->draft;
  EXPECT_FALSE(validating->mirrorValidated);
  EXPECT_EQ(validating->typed.radius, "1500");

  // A refused validation starts the mirror again: the draft goes with it.
  runWithJournal("150\n1500\n\nn", journal_);
  EXPECT_FALSE(std::filesystem::exists(draftPathOf(journal_)));

  // But not the draft another run has written since.
  Journal first(journal_, fixedNow);
  // Both journals share one draft path. The second one's field replaces the first one's draft, so
  // when the first starts its mirror again the file is no longer its own and has to stay. It goes
  // when the second does the same.
  Journal second(journal_, fixedNow);
  first.fieldAccepted(TypedField::Diameter, "200");
  second.fieldAccepted(TypedField::Diameter, "150");
  first.mirrorStarted();
  const std::optional<DraftFile> other = readDraft(draftPathOf(journal_));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->draft.typed.diameter, "150");
  second.mirrorStarted();
  EXPECT_FALSE(std::filesystem::exists(draftPathOf(journal_)));
}

// The two threads play two runs of the program. Taking the next number and writing the line have
// to be one step: if both read the same last number before either wrote, two tests would share it.
TEST_F(JournalFile, TwoRunsAppendingAtOnceNeitherInterleaveNorLoseEntries) {
  HeadlessRun run;
  runHeadless(run, kWorkedExample);
  // A copy taken before the threads start, so that neither reads the global.
  const MirrorTest record = mirrorTest;
  const TypedTexts typed{"200", "2000", "", std::nullopt, {}, {"1", "2", "3", "4"}};
  constexpr int kEach = 40;
  // The number comes from appendToJournal and the line is built around it, so the caller never
  // chooses a number itself.
  const auto appendMany = [&] {
    for (int i = 0; i < kEach; ++i) {
      appendToJournal(journal_,
                      [&](int number) { return testLine(number, fixedNow(), typed, record); });
    }
  };
  std::thread other(appendMany);
  appendMany();
  // The thread uses this function's variables by reference and has to end before they are read or
  // go.
  other.join();
  const JournalContents journal = readJournal(journal_);
  EXPECT_TRUE(journal.warnings.empty());
  ASSERT_EQ(journal.tests.size(), 2u * kEach);
  // The order in which the threads write is not known, but number and line must both run from 1 to
  // 80. A lost entry, a repeated number or two mixed lines would break one of them.
  for (std::size_t i = 0; i < journal.tests.size(); ++i) {
    EXPECT_EQ(journal.tests[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(journal.tests[i].line, i + 1);
  }
}

TEST_F(JournalFile, ALineCutShortIsSkippedWithAWarningAndTheNextEntryStartsOnANewLine) {
  // An empty line is no entry, and no end to the search for the last test's number.
  write(journal_, "\n");
  runWithJournal(kWorkedExample, journal_);
  // Drops the empty first line, leaving the test's entry alone.
  const std::string whole = contents(journal_).substr(1);
  write(journal_, whole.substr(0, whole.size() / 2));
  JournalContents journal = readJournal(journal_);
  EXPECT_EQ(journal.tests.size(), 1u);
  EXPECT_EQ(journal.warnings,
            std::vector<std::string>{journal_.string() +
                                     ":3: an entry cut short by a crash or a full disk: skipped"});

  runWithJournal(kWorkedExample, journal_);
  journal = readJournal(journal_);
  ASSERT_EQ(journal.tests.size(), 2u);
  EXPECT_EQ(journal.tests[1].number, 2);
  EXPECT_EQ(journal.tests[1].line, 4u);
  EXPECT_EQ(journal.warnings.size(), 1u);
}

// A complete line that cannot be read stops the reading with its place, unlike a last line cut
// short, which is skipped.
TEST_F(JournalFile, ABadJournalIsToldWithItsFileAndLineAndNeverChangedByReading) {
  runWithJournal(kWorkedExample, journal_);
  const std::string entry = contents(journal_);
  // Changes the first place where the text occurs in a good entry. If the text is not there,
  // replace throws, so a case cannot pass by leaving the entry unchanged.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = entry;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {entry + "not json\n" + entry, ":2: not JSON"},
      {"[1,2]\n", ":1: not a JSON object"},
      {entry + replaced("\"format\":1", "\"format\":2"),
       ":2: an entry of format 2, which this version of couteau does not know"},
      {replaced("\"format\":1,", ""), ":1: format is missing"},
      {replaced("\"kind\":\"test\"", "\"kind\":\"photo\""),
       ":1: an entry of the unknown kind \"photo\""},
      {replaced("\"test\":1", "\"test\":0"), ":1: test is not a number from 1 to 1000000000"},
      {replaced("\"diameter\":\"200\"", "\"diameter\":200"), ":1: diameter is not a text"},
      {replaced("\"zoneCount\":4", "\"zoneCount\":\"4\""), ":1: record: zoneCount: not a number"},
      {replaced("\"zoneCount\":4", "\"zoneCount\":1e39"),
       ":1: record: zoneCount: a number too large for a float"},
      {replaced("\"zoneCount\":4", "\"zoneCount\":1e999"), ":1: a number too large to read"},
      // Printing or destroying a value nested so deep recursively overflows the stack.
      {replaced("\"format\":1",
                "\"format\":" + std::string(100000, '[') + std::string(100000, ']')),
       ":1: lists or objects nested deeper than 16"},
      // A bad value is shown by its kind, or its first characters with no control code.
      {replaced("\"format\":1", "\"format\":[[1],\"x\"]"), ":1: format is a list, not a number"},
      {replaced("\"format\":1", "\"format\":\"\\u001b[2J\""),
       ":1: format is \"\\u001b[2J\", not a number"},
      {replaced("\"kind\":\"test\"", "\"kind\":\"\\u009b2J" + std::string(100000, 'x') + "\""),
       ":1: an entry of the unknown kind \"\\u009b2J" + std::string(37, 'x') + "...\""},
      {replaced("\"kind\":\"test\"", "\"kind\":\"\\\"é\\\\\""),
       ":1: an entry of the unknown kind \"\\\"é\\\\\""},
      {replaced("\"test\":1", "\"test\":1000000001"),
       ":1: test is not a number from 1 to 1000000000"},
      {entry + R"({"format":1,"kind":"amendment","test":1,"leftOut":5})" + "\n",
       ":2: leftOut is not a list"},
      {entry + R"({"format":1,"kind":"amendment","test":1,"leftOut":[[2,1]]})" + "\n",
       ":2: leftOut holds what is not a zone and a series"},
      {entry + R"({"format":1,"kind":"amendment","test":1,"leftOut":[{"zone":0,"series":1}]})" +
           "\n",
       ":2: zone is not a number from 1 to 1000000000"},
      {entry + R"({"format":1,"kind":"amendment","test":1})" + "\n", ":2: leftOut is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // write() appends, so the text of the previous case has to go first.
    std::filesystem::remove(journal_);
    write(journal_, c.text);
    // The time shows a rewrite even when it puts back the same bytes, which comparing the contents
    // alone would miss.
    const auto written = std::filesystem::last_write_time(journal_);
    try {
      readJournal(journal_);
      ADD_FAILURE() << "read";
    } catch (const JournalError& error) {
      EXPECT_EQ(std::string(error.what()), journal_.string() + c.message);
    }
    EXPECT_EQ(contents(journal_), c.text);
    EXPECT_EQ(std::filesystem::last_write_time(journal_), written);
  }
  // A folder in the journal's place is an error, while a path where nothing exists reads as an
  // empty journal.
  EXPECT_THROW(readJournal(dir_), JournalError);
  EXPECT_TRUE(readJournal(dir_ / "absent.jsonl").tests.empty());
  // Cut short, a line nested too deep is skipped as any other.
  std::filesystem::remove(journal_);
  // The same depth is refused on a complete line. Here no newline ends it, so it counts as cut
  // short, and the entry before it still reads.
  write(journal_, entry + std::string(100000, '['));
  EXPECT_EQ(readJournal(journal_).warnings.size(), 1u);

  std::filesystem::remove(journal_);
  write(journal_, entry + entry);
  // noTest gives the error without throwing it, so its text is read directly. Both entries carry
  // the number 1, hence "numbered 1 to 1".
  EXPECT_EQ(std::string(JournalReader(journal_).noTest(3).what()),
            journal_.string() + ": no test 3 (its tests are numbered 1 to 1)");
}

// A test numbered 1000000001 would make the whole journal unreadable, as readers refuse that
// number. The writer therefore has to give up the test and not the journal.
TEST_F(JournalFile, TheWriterNumbersNoTestPastTheLargestTheReadersTake) {
  runWithJournal(kWorkedExample, journal_);
  std::string entry = contents(journal_);
  // The 8 is the length of the text replaced, "test":1 with its quotes. The largest number is put
  // in by hand.
  entry.replace(entry.find("\"test\":1"), 8, "\"test\":1000000000");
  std::filesystem::remove(journal_);
  write(journal_, entry);
  // Built here and not in runWithJournal, because its count of tests not journaled is needed after
  // the run.
  Journal journal(journal_, fixedNow);
  HeadlessRun run;
  run.log = &journal;
  runHeadless(run, kWorkedExample);
  EXPECT_EQ(journal.testsNotJournaled(), 1);
  EXPECT_EQ(journal.appendFailure(),
            journal_.string() +
                ": it holds test 1000000000, the largest number a test can have: start another "
                "journal");
  EXPECT_EQ(contents(journal_), entry);
  const JournalContents read = readJournal(journal_);
  ASSERT_EQ(read.tests.size(), 1u);
  // The limit itself is still a valid number; only the next one is not.
  EXPECT_EQ(read.tests[0].number, 1'000'000'000);
}

// Checks where appending draws the line: a damaged or unfinished journal may go on, but a file of
// another sort must not get an entry at its end.
TEST_F(JournalFile, OnlyAJournalIsAppendedToAndAnyOtherFileIsLeftAsItWas) {
  // A client reference is enough to make a file a journal; its first entry need not be a test.
  const std::string entry = clientRefLine(1, fixedNow(), "a") + "\n";
  const std::string notAJournal =
      journal_.string() + ": not a journal (its first line is no journal entry)";
  struct Case {
    const char* name;
    std::string contents;
    std::string refusal;  // none for a journal
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"an entry", entry, ""},
      {"empty lines alone", "\n\n", ""},
      {"an empty line, then an entry", "\n" + entry, ""},
      {"an entry cut short", entry.substr(0, 24), ""},
      {"an entry cut short before its kind", entry.substr(0, 4), ""},
      {"a test that does not read", R"({"format":1,"kind":"test","test":1,"typed":5})", ""},
      {"a test file", "diameter = 200\nradius = 2000\n", notAJournal},
      {"a JSON document", "{\n  \"format\": 1\n}\n", notAJournal},
      {"a draft", draftText(Draft{}, fixedNow()), notAJournal},
      {"the start of anything else", R"({"fa)", notAJournal},
      {"a line of 2 MB", std::string(2 << 20, '{'), notAJournal},
      {"a later version's journal",
       std::string("\n") + R"({"format":2,"kind":"test","test":1})" + "\n",
       journal_.string() + ":2: an entry of format 2, which this version of couteau does not know"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file; the first time there is none, which remove accepts.
    std::filesystem::remove(journal_);
    write(journal_, c.contents);
    const auto append = [&] {
      appendToJournal(journal_, [](int number) { return clientRefLine(number, "", ""); });
    };
    // The check comes before the append, so it sees the file exactly as the case wrote it.
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(checkJournalToAppend(journal_));
      EXPECT_NO_THROW(append());
      continue;
    }
    // The check made beforehand and the append itself must refuse with the same words, so an
    // append not preceded by a check is stopped too.
    for (const std::function<void()>& use : std::initializer_list<std::function<void()>>{
             [&] { checkJournalToAppend(journal_); }, append}) {
      try {
        use();
        ADD_FAILURE() << "taken as a journal";
      } catch (const JournalError& error) {
        EXPECT_EQ(error.what(), c.refusal);
      }
    }
    // Compared after both attempts: a refusal must not leave even a newline behind.
    EXPECT_EQ(contents(journal_), c.contents);
  }
}

// The next number follows from the last test in the file, however much lies after it.
TEST_F(JournalFile, TheLastNumberIsFoundFromTheEndAcrossLinesLongerThanABlock) {
  runWithJournal(kWorkedExample, journal_);
  // References longer than the blocks the end is read back in, and a line longer than any
  // entry, none of them a test.
  for (const std::size_t length : {std::size_t{70000}, std::size_t{200000}, std::size_t{1200000}}) {
    // These lines all belong to test 1 and take no number, so the search has to pass over more
    // than 1.4 million characters to reach the test.
    write(journal_, clientRefLine(1, fixedNow(), std::string(length, 'r')) + "\n");
  }
  // The line appended is itself a reference and not a test, so the next append is given 2 again.
  EXPECT_EQ(appendToJournal(journal_, [](int number) { return clientRefLine(number, "", ""); }), 2);
  // A long stretch of spaces with no line end must not stop the search either.
  write(journal_, std::string(70000, ' '));
  EXPECT_EQ(appendToJournal(journal_, [](int number) { return clientRefLine(number, "", ""); }), 2);
}

TEST_F(JournalFile, AnAppendNeverWaitsOnAReaderAndIsNotReadByOneAlreadyOpen) {
  runWithJournal(kWorkedExample, journal_);
  const std::string entry = contents(journal_);
  // Opened while the journal holds one test; what is appended during the pass comes too late for
  // it.
  const JournalReader reader(journal_);
  std::vector<int> read;
  reader.forEachTest([&](const JournalTest& test) {
    read.push_back(test.number);
    // A reader that held the journal's lock while it is read would keep this append waiting.
    const int fd = ::open(journal_.c_str(), O_RDONLY | O_CLOEXEC);
    // An flock lock belongs to the opened file and not to the process, so this second open would
    // conflict with a lock held by the reader. LOCK_NB makes it fail at once instead of waiting.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    // Goes no further, since the append below would then wait on a lock that its own caller holds.
    if (!free) {
      ADD_FAILURE() << "the reader holds the journal's lock";
      return;
    }
    // The copied entry loses its newline, as the callback gives a line without one, and takes the
    // new number in place of 1.
    appendToJournal(journal_, [&](int number) {
      std::string line = entry.substr(0, entry.size() - 1);
      line.replace(line.find("\"test\":1"), 8, "\"test\":" + std::to_string(number));
      return line;
    });
  });
  // The pass ends where the journal ended when it was opened. Otherwise each test read would
  // append another and the pass would have no end.
  EXPECT_EQ(read, std::vector<int>{1});
  EXPECT_EQ(readJournal(journal_).tests.size(), 2u);
}

TEST_F(JournalFile, AReferenceTypedForAnOlderTestIsItsLastOneThoughLaterTestsCameBetween) {
  runWithJournal(kWorkedExample, journal_);
  const std::string entry = contents(journal_);
  std::string second = entry;
  second.replace(second.find("\"test\":1"), 8, "\"test\":2");
  const auto ref = [](int number, const std::string& text) {
    return clientRefLine(number, fixedNow(), text) + "\n";
  };
  std::filesystem::remove(journal_);
  // Test 1 is given four references, one before its own line and one after test 2 and its
  // reference; the last in the file, d, wins. Test 2 gets c, and the reference to test 3, which
  // does not exist, changes nothing.
  write(journal_, ref(1, "before its test") + entry + ref(1, "a") + second + ref(1, "b") +
                      ref(2, "c") + ref(3, "no such test") + ref(1, "d"));
  const JournalReader reader(journal_);
  ASSERT_TRUE(reader.lastTest());
  // The last test has to get its reference from lines after it, as the pass over all tests does.
  EXPECT_EQ(reader.lastTest()->clientRef, "c");
  std::vector<std::pair<int, std::string>> read;
  reader.forEachTest(
      [&](const JournalTest& test) { read.emplace_back(test.number, test.clientRef); });
  EXPECT_EQ(read, (std::vector<std::pair<int, std::string>>{{1, "d"}, {2, "c"}}));
}

TEST_F(JournalFile, EachTestCarriesItsDraftsIdentityAndALoadedTestsReferenceItsDate) {
  // Leaves a draft behind, with one reading accepted and the test unfinished.
  runWithJournal("200\n2000\n\no10.15\n", journal_);
  const std::optional<DraftFile> draft = readDraft(draftPathOf(journal_));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->draft.id.size(), 32u);
  // A run with no key must not take over the draft left by the run before.
  runWithJournal("", journal_);
  // This run types its own mirror, so its tests take new identities and not that of the draft it
  // replaces.
  runWithJournal(std::string(kWorkedExample) + "r1\n2\n3\n4\n5\n6\n7\n8\n", journal_);
  const JournalContents read = readJournal(journal_);
  ASSERT_EQ(read.tests.size(), 2u);
  EXPECT_EQ(read.tests[0].draftId.size(), 32u);
  EXPECT_EQ(read.tests[1].draftId.size(), 32u);
  // New readings are another test, of another draft.
  EXPECT_NE(read.tests[0].draftId, read.tests[1].draftId);
  EXPECT_NE(read.tests[0].draftId, draft->draft.id);

  JournalTest loaded = read.tests[0];
  // Differs from fixedNow on purpose: the date found in the reference's line can then come only
  // from the loaded test and not from the clock.
  loaded.date = "2027-01-03T08:00:00+01:00";
  Journal journal(journal_, fixedNow);
  journal.loaded(loaded);
  EXPECT_EQ(journal.loadedTestDate(), loaded.date);
  // clientRefTyped takes the reference from the global record, so it is set there first.
  mirrorTest.clientRef = "Ref";
  journal.clientRefTyped();
  const std::string all = contents(journal_);
  // The search starts before the final newline, at size - 2, and finds the one that ends the line
  // before. What follows it is the last line with its own newline.
  const std::string last = all.substr(all.rfind('\n', all.size() - 2) + 1);
  EXPECT_EQ(last, clientRefLine(1, loaded.date, "Ref") + "\n");
  // A newly reduced test takes the loaded one's place, so references no longer go to the loaded
  // test.
  journal.reduced();
  EXPECT_FALSE(journal.loadedTestDate());
}

TEST(JournalDraft, KeepsTheFieldsAcceptedAndNoneAfter) {
  // The 1 counts the mirror fields accepted so far: the diameter is, while the radius is still
  // empty and must not be read as accepted.
  Draft draft{{"200", "", "", std::nullopt, {}, {}}, false, 1, "0123"};
  EXPECT_EQ(parseDraft(draftText(draft, fixedNow())), draft);
  draft.typed.radius = "2000";
  draft.mirrorFields = 2;
  EXPECT_EQ(parseDraft(draftText(draft, fixedNow())), draft);
  // Replaying a draft types the accepted fields and stops there, leaving the zones question open.
  EXPECT_EQ(replayKeys(draft), parseKeyFile("200\n2000\n"));
  const std::string text = draftText(draft, fixedNow());
  // An empty zones answer is a real answer, the default zones, so one not yet given has to be
  // absent and not written as empty.
  EXPECT_EQ(text.find("zonesAnswer"), std::string::npos);

  const std::string validated = "{\"format\":1,\"mirrorValidated\":true,\"typed\":";
  // The fields are accepted in a fixed order, so a gap shows a bad draft: a zones answer without a
  // radius, a zone count without the answers before it, a reading on a mirror not validated, or no
  // diameter at all.
  for (const std::string typed :
       {"{\"diameter\":\"200\",\"zonesAnswer\":\"\",\"readings\":[]}",
        "{\"diameter\":\"200\",\"zoneCount\":\"1\",\"zoneRadii\":[],\"readings\":[]}",
        "{\"diameter\":\"200\",\"readings\":[\"1\"]}", "{\"readings\":[]}"}) {
    SCOPED_TRACE(typed);
    EXPECT_THROW(parseDraft("{\"format\":1,\"mirrorValidated\":false,\"typed\":" + typed + "}"),
                 EntryError);
  }
  // The opposite fault: the mirror is said to be validated although the zones answer was never
  // given.
  EXPECT_THROW(
      parseDraft(validated + "{\"diameter\":\"200\",\"radius\":\"2000\",\"readings\":[]}}"),
      EntryError);
}

TEST_F(JournalFile, AJournalThatCannotBeWrittenNeverStopsTheTest) {
  // The same keys with no journal give the screens and the printout to compare with.
  HeadlessRun alone;
  runHeadless(alone, std::string(kWorkedExample) + "iRef\na");
  // A regular file where a folder is needed, so the journal's folder cannot be made under it. The
  // second path fails otherwise: /proc takes no new folder.
  write(dir_ / "file", "not a folder");
  for (const std::filesystem::path& path :
       {dir_ / "file" / "journal.jsonl", std::filesystem::path("/proc/couteau/journal.jsonl")}) {
    SCOPED_TRACE(path.string());
    Journal journal(path, fixedNow);
    HeadlessRun run;
    run.log = &journal;
    runHeadless(run, std::string(kWorkedExample) + "iRef\na");
    // The failure is kept for the caller and names the folder, while the run itself goes on to its
    // end.
    EXPECT_NE(journal.failure().find(path.parent_path().string()), std::string::npos)
        << journal.failure();
    // A different number of screens stops the test here, before the loop could index past the
    // shorter list.
    ASSERT_EQ(run.screens.size(), alone.screens.size());
    for (std::size_t i = 0; i < run.screens.size(); ++i) {
      EXPECT_EQ(run.screens[i].text(), alone.screens[i].text()) << i;
    }
    EXPECT_EQ(run.printer.bytes, alone.printer.bytes);
  }
}

// Two measurements are compared through this text. A reading that is NaN is not equal even to
// itself, whereas the texts of two such readings match.
std::string jsonOf(const Measurement& test) {
  return measurementJson(test).dump();
}

TEST_F(JournalFile, ATestFileIsKeptAsMeasuredBesideTheTestsOfTheScreens) {
  const Measurement pins = testing::pinsInInches();
  const JournalLine read = parseJournalLine(measuredLine(7, "2026-12-01T20:30:00", pins));
  EXPECT_EQ(read.kind, JournalLine::Kind::Test);
  EXPECT_EQ(read.test.number, 7);
  EXPECT_EQ(read.test.date, "2026-12-01T20:30:00");
  ASSERT_TRUE(read.test.measured);
  EXPECT_EQ(jsonOf(*read.test.measured), jsonOf(pins));
  // A measured test was never typed, so its typed texts stay at their defaults.
  EXPECT_EQ(read.test.typed, TypedTexts{});
  EXPECT_EQ(testNumberOf(measuredLine(7, "", pins)), 7);

  // Numbered from the end after tests of either kind, each with the reference typed for it.
  runWithJournal(kWorkedExample, journal_);
  // A measured test between two typed ones: all three share one numbering, 1 to 3.
  EXPECT_EQ(
      appendToJournal(journal_, [&](int number) { return measuredLine(number, pins.date, pins); }),
      2);
  runWithJournal(kWorkedExample, journal_);
  write(journal_, clientRefLine(2, fixedNow(), "Réf. \"3\""_cp) + "\n");
  const JournalContents journal = readJournal(journal_);
  EXPECT_TRUE(journal.warnings.empty());
  ASSERT_EQ(journal.tests.size(), 3u);
  const JournalTest& measured = journal.tests[1];
  EXPECT_EQ(measured.number, 2);
  EXPECT_EQ(measured.line, 2u);
  EXPECT_EQ(measured.clientRef, "Réf. \"3\""_cp);
  // The journal keeps the reference in the screens' character set, and referenceOf gives it back
  // in UTF-8.
  EXPECT_EQ(referenceOf(measured), "Réf. \"3\"");
  EXPECT_EQ(journal.tests[2].number, 3);
  EXPECT_FALSE(journal.tests[2].measured);

  // Either kind as it was measured, with its date and its reference.
  Measurement expected = pins;
  // The reference typed in the journal takes precedence over the one in the test file.
  expected.reference = "Réf. \"3\"";
  EXPECT_EQ(jsonOf(measurementOf(measured)), jsonOf(expected));
  JournalTest unreferenced = measured;
  // Without a typed reference the measured test still has a text to show, whereas the typed test
  // below has an empty one.
  unreferenced.clientRef.clear();
  EXPECT_EQ(referenceOf(unreferenced), "séance 2");
  const Measurement screens = measurementOf(journal.tests[0]);
  // The eight typed texts become two series of four zones, and 11.30 becomes the number 11.3.
  EXPECT_EQ(screens.readingsMm, (std::vector<std::vector<double>>{{10.15, 11.3, 12.75, 14.19},
                                                                  {10.17, 11.32, 12.77, 14.21}}));
  EXPECT_EQ(screens.date, fixedNow());
  EXPECT_EQ(screens.reference, "");
}

// The measurement's own checks run when the journal is read, and their messages get the file, the
// line and the word measurement in front.
TEST_F(JournalFile, ABadTestOfATestFileIsToldWithItsLine) {
  runWithJournal(kWorkedExample, journal_);
  const std::string screens = contents(journal_);
  const std::string line = measuredLine(2, "2026-12-01", testing::pinsInInches());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = line;
    changed.replace(changed.find(from), from.size(), to);
    return changed + "\n";
  };
  const std::string typed = screens.substr(screens.find("\"typed\":"));
  struct Case {
    std::string text;
    std::string message;
  };
  // Putting 40.0 in front of the edges leaves the next one no greater, so value 2 is at fault. An
  // extra reading makes four in series 1, where the three zones take three.
  const Case cases[] = {
      {replaced("\"measurement\":", "\"typed\":{},\"measurement\":"),
       ":2: measurement beside typed: a test is of one kind"},
      {replaced("\"measurement\":{", "\"draft\":\"0123\",\"measurement\":{"),
       ":2: measurement beside draft: a test is of one kind"},
      {replaced("\"units\":\"in\"", "\"units\":\"\\u001b[2J\""),
       ":2: measurement: units: \"\\u001b[2J\" is none of its names"},
      {replaced("\"zonesMm\":[", "\"zonesMm\":[40.0,"),
       ":2: measurement: radii: does not increase from the centre outwards (value 2)"},
      {replaced("\"readingsMm\":[[", "\"readingsMm\":[[1,"),
       ":2: measurement: readings: series 1 has 4 readings, not 3 (one per zone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::filesystem::remove(journal_);
    write(journal_, screens + c.text);
    try {
      readJournal(journal_);
      ADD_FAILURE() << "read";
    } catch (const JournalError& error) {
      EXPECT_EQ(std::string(error.what()), journal_.string() + c.message);
    }
  }

  // An entry longer than any reader takes is never written.
  std::filesystem::remove(journal_);
  write(journal_, screens);
  Measurement wordy = testing::pinsInInches();
  // The note alone is as long as the longest line allowed, so the entry around it goes past the
  // limit. It is refused before any byte reaches the file, as a reader would refuse the whole
  // journal for it.
  wordy.note = std::string(kLongestJournalLine, 'x');
  EXPECT_THROW(
      appendToJournal(journal_, [&](int number) { return measuredLine(number, "", wordy); }),
      JournalError);
  EXPECT_EQ(contents(journal_), screens);
}

// A test file of the screens' shape is typed at them as the test it describes was.
TEST_F(JournalFile, AnAmendmentIsAppendedAfterItsTestAndItsLastOneSaysWhatIsLeftOut) {
  // Each place is a zone and then a series, both counted from 1.
  const JournalLine read = parseJournalLine(amendmentLine(7, fixedNow(), {{2, 1}, {4, 2}}));
  EXPECT_EQ(read.kind, JournalLine::Kind::Amendment);
  EXPECT_EQ(read.test.number, 7);
  EXPECT_EQ(read.test.leftOut, (std::vector<ReadingPlace>{{2, 1}, {4, 2}}));
  // An amendment is a journal entry but not a test: if its number counted, the numbering after it
  // would go wrong.
  EXPECT_EQ(testNumberOf(amendmentLine(7, "", {})), std::nullopt);
  EXPECT_TRUE(journalEntryLine(amendmentLine(7, "", {})));

  runWithJournal(kWorkedExample, journal_);
  const Measurement pins = testing::pinsInInches();
  appendToJournal(journal_, [&](int number) { return measuredLine(number, pins.date, pins); });
  const std::string tests = contents(journal_);
  // EXPECT_THROW sees only the type of the exception, so the inner catch checks the text and
  // throws it on.
  EXPECT_THROW(
      {
        try {
          amendJournalTest(journal_, 2, std::vector<ReadingPlace>{{2, 2}}, {}, fixedNow());
        } catch (const std::invalid_argument& error) {
          EXPECT_STREQ(error.what(), "--drop 2:2: that reading of test 2 was not read");
          throw;
        }
      },
      std::invalid_argument);
  const std::vector<ReadingPlace> drop{{2, 1}, {3, 2}};
  // The result is everything now left out of the test, and not just what this call changed.
  EXPECT_EQ(amendJournalTest(journal_, 1, drop, {}, fixedNow()).leftOut, drop);
  EXPECT_EQ(
      amendJournalTest(journal_, 2, std::vector<ReadingPlace>{{1, 3}}, {}, fixedNow()).leftOut,
      (std::vector<ReadingPlace>{{1, 3}}));
  // Of 2:1 and 3:2 left out above, giving back 2:1 leaves 3:2. The new amendment states the whole
  // list, so the last one is enough to know the state.
  const std::vector<ReadingPlace> restore{{2, 1}};
  EXPECT_EQ(amendJournalTest(journal_, 1, {}, restore, fixedNow()).leftOut,
            (std::vector<ReadingPlace>{{3, 2}}));
  // Appended, the tests' own lines as they were; a test appended after takes the next number.
  EXPECT_TRUE(contents(journal_).starts_with(tests));
  EXPECT_EQ(
      appendToJournal(journal_, [&](int number) { return measuredLine(number, pins.date, pins); }),
      3);
  // An amendment of a test that does not exist is passed over without a warning.
  write(journal_, amendmentLine(9, fixedNow(), {{1, 1}}) + "\n");

  const JournalContents journal = readJournal(journal_);
  EXPECT_TRUE(journal.warnings.empty());
  ASSERT_EQ(journal.tests.size(), 3u);
  EXPECT_EQ(journal.tests[0].leftOut, (std::vector<ReadingPlace>{{3, 2}}));
  EXPECT_EQ(journal.tests[1].leftOut, (std::vector<ReadingPlace>{{1, 3}}));
  EXPECT_TRUE(journal.tests[2].leftOut.empty());
  // Every figure is of the test without them, as if they had not been read.
  EXPECT_TRUE(std::isnan(measurementOf(journal.tests[0]).readingsMm[1][2]));
  // Test 3 holds the same measurement without an amendment, so blanking zone 1 of series 3 in it
  // gives what test 2 should be.
  Measurement expected = measurementOf(journal.tests[2]);
  expected.readingsMm[2][0] = NAN;
  EXPECT_EQ(jsonOf(measurementOf(journal.tests[1])), jsonOf(expected));
  // The reading itself is still in the entry; it is measurementOf that blanks what leftOut names.
  // Clearing the list brings 12.77 back.
  JournalTest asRead = journal.tests[0];
  asRead.leftOut.clear();
  EXPECT_EQ(measurementOf(asRead).readingsMm[1][2], 12.77);

  // The reader's first test and its last are amended as those it reads through.
  const JournalReader reader(journal_);
  EXPECT_TRUE(reader.lastTest()->leftOut.empty());
  // A test obtained by other means has no list of its own, and amend fills it from the journal.
  JournalTest first = journal.tests[0];
  first.leftOut.clear();
  reader.amend(first);
  EXPECT_EQ(first.leftOut, (std::vector<ReadingPlace>{{3, 2}}));
}

TEST_F(JournalFile, AnAmendmentThatCannotBeMadeIsToldAndNothingIsAppended) {
  runWithJournal(kWorkedExample, journal_);
  // All the cases start from this state: zone 2 has lost its first reading and keeps one.
  amendJournalTest(journal_, 1, std::vector<ReadingPlace>{{2, 1}}, {}, fixedNow());
  const std::string before = contents(journal_);
  struct Case {
    std::vector<ReadingPlace> drop;
    std::vector<ReadingPlace> restore;
    std::string refusal;
  };
  // The test has 4 zones and 2 series. Dropping 2:2 would leave zone 2 empty, since 2:1 is already
  // out. When two drops empty a zone together, the first is named. A place both dropped and
  // restored fails at the restore, which is judged by the state before the call, where 3:1 was not
  // left out.
  const Case cases[] = {
      {{{5, 1}}, {}, "--drop 5:1: test 1 has zones 1 to 4"},
      {{{1, 3}}, {}, "--drop 1:3: test 1 has series 1 to 2"},
      {{}, {{5, 2}}, "--restore 5:2: test 1 has zones 1 to 4"},
      {{{2, 1}}, {}, "--drop 2:1: that reading of test 1 is already left out"},
      {{{3, 1}, {3, 1}}, {}, "--drop 3:1: that reading of test 1 is already left out"},
      {{{2, 2}}, {}, "--drop 2:2: every reading of zone 2 of test 1 would be left out"},
      {{{1, 1}, {1, 2}}, {}, "--drop 1:1: every reading of zone 1 of test 1 would be left out"},
      {{}, {{1, 1}}, "--restore 1:1: that reading of test 1 is not left out"},
      {{}, {{2, 1}, {2, 1}}, "--restore 2:1: that reading of test 1 is not left out"},
      {{{3, 1}}, {{3, 1}}, "--restore 3:1: that reading of test 1 is not left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    try {
      amendJournalTest(journal_, 1, c.drop, c.restore, fixedNow());
      ADD_FAILURE() << "amended";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), c.refusal);
    }
  }
  // A missing test is a fault of the journal and not of the places asked for, hence JournalError
  // here.
  try {
    amendJournalTest(journal_, 2, std::vector<ReadingPlace>{{1, 1}}, {}, fixedNow());
    ADD_FAILURE() << "amended";
  } catch (const JournalError& error) {
    EXPECT_EQ(error.what(), journal_.string() + ": no test 2 (its tests are numbered 1 to 1)");
  }
  // Checked after all the refusals together: not one of them may have added a line.
  EXPECT_EQ(contents(journal_), before);
  // A zone given back its reading may lose its other one.
  EXPECT_EQ(amendJournalTest(journal_, 1, std::vector<ReadingPlace>{{2, 2}},
                             std::vector<ReadingPlace>{{2, 1}}, fixedNow())
                .leftOut,
            (std::vector<ReadingPlace>{{2, 2}}));
}

TEST_F(JournalFile, AnAmendmentCutShortLeavesTheJournalReadableAndTheNextOneWhole) {
  runWithJournal(kWorkedExample, journal_);
  const std::string test = contents(journal_);
  const std::string amendment = amendmentLine(1, fixedNow(), {{2, 1}});
  // A run killed in its write leaves any start of the line, from its first byte on.
  for (const std::size_t cut : {std::size_t{1}, std::size_t{20}, amendment.size() / 2,
                                amendment.size() - 1, amendment.size()}) {
    SCOPED_TRACE(cut);
    std::filesystem::remove(journal_);
    write(journal_, test + amendment.substr(0, cut));
    JournalContents journal = readJournal(journal_);
    ASSERT_EQ(journal.tests.size(), 1u);
    // Whole but for its line end, the amendment is read.
    const bool whole = cut == amendment.size();
    const std::vector<ReadingPlace> before =
        whole ? std::vector<ReadingPlace>{{2, 1}} : std::vector<ReadingPlace>{};
    EXPECT_EQ(journal.tests[0].leftOut, before);
    EXPECT_EQ(journal.warnings.size(), whole ? 0u : 1u);

    const std::vector<ReadingPlace> drop{{3, 1}};
    // After a cut amendment the list is 3:1 alone; after a whole one it is 2:1 and 3:1, since the
    // new line builds on the last amendment that reads.
    std::vector<ReadingPlace> after = before;
    after.push_back({3, 1});
    // Has to start a new line of its own. Joined to the unfinished one, it would be lost with it.
    amendJournalTest(journal_, 1, drop, {}, fixedNow());
    journal = readJournal(journal_);
    ASSERT_EQ(journal.tests.size(), 1u);
    EXPECT_EQ(journal.tests[0].leftOut, after);
    // The cut line stays in the file and is still warned of, but it harms neither the test nor the
    // new amendment.
    EXPECT_EQ(journal.warnings.size(), whole ? 0u : 1u);
  }
}

// Goes from a measurement back to the keys that would type it, then checks that those keys give
// the same test as the original ones.
TEST(JournalReplay, ATestFileOfTheScreensShapeTypesAsItsTestWas) {
  const Measurement worked = measurementOfScreens(testing::workedExampleRecord());
  const TypedTexts typed = typedOfMeasurement(worked);
  // Zones are always typed out here, o then their count and radii, even when they are the default
  // ones. The readings follow series by series.
  EXPECT_EQ(typed,
            (TypedTexts{"200",
                        "2000",
                        "o",
                        "4",
                        {"36", "66", "83", "100"},
                        {"10.15", "11.3", "12.75", "14.19", "10.17", "11.32", "12.77", "14.21"}}));
  const std::string keys =
      "200\n2000\no\n4\n36\n66\n83\n100\no"
      "10.15\n11.3\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n";
  // A validated draft replays the o that accepts the mirror as well, so the keys go through to the
  // last reading.
  EXPECT_EQ(replayKeys(Draft{typed, true}), parseKeyFile(keys));
  // Typed as the file holds its readings, 11.3 rather than 11.30, with the default zones.
  HeadlessRun typedAtTheScreens;
  runHeadless(typedAtTheScreens,
              "200\n2000\n\no10.15\n11.3\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n");
  // Kept before the second run, which overwrites the global record.
  const std::string expected = recordJson(mirrorTest);
  HeadlessRun fromTheFile;
  runHeadless(fromTheFile, keys);
  EXPECT_EQ(fromTheFile.last().text(), typedAtTheScreens.last().text());
  MirrorTest replayed = mirrorTest;
  // The zones answer is the one text of the record that differs.
  replayed.inputText = nlohmann::json::parse(expected)["inputText"].get<std::string>();
  EXPECT_EQ(recordJson(replayed), expected);

  // Numbers as the screens take them: digits and a point, never an exponent.
  Measurement small = worked;
  // A common number format would turn to an exponent for values this small or this large, and the
  // screens could not take it.
  small.readingsMm[0][0] = 1e-7;
  small.diameterMm = 1e21;
  const TypedTexts smallTyped = typedOfMeasurement(small);
  EXPECT_EQ(smallTyped.readings[0], "0.0000001");
  EXPECT_EQ(smallTyped.diameter, "1000000000000000000000");
}

// The arguments are the data folder and the home folder, null when not set. An absolute data
// folder is used first; a relative one counts as not set and the home folder is tried.
TEST(JournalPlace, FromTheEnvironment) {
  EXPECT_EQ(defaultJournalPath("/data", "/home/u"), "/data/couteau/journal.jsonl");
  EXPECT_EQ(defaultJournalPath(nullptr, "/home/u"), "/home/u/.local/share/couteau/journal.jsonl");
  EXPECT_EQ(defaultJournalPath("relative", "/home/u"),
            "/home/u/.local/share/couteau/journal.jsonl");
  EXPECT_EQ(defaultJournalPath(nullptr, nullptr), std::nullopt);
  // A relative home would put the journal under whatever folder the program is started from.
  EXPECT_EQ(defaultJournalPath(nullptr, "home/u"), std::nullopt);
  EXPECT_EQ(defaultJournalPath("relative", "."), std::nullopt);
  // The relative home does no harm here, because the data folder already settles the place.
  EXPECT_EQ(defaultJournalPath("/data", "home/u"), "/data/couteau/journal.jsonl");
  // The draft lies beside its journal, with the ending .jsonl replaced, so two journals in one
  // folder have separate drafts.
  EXPECT_EQ(draftPathOf("/data/couteau/journal.jsonl"), "/data/couteau/journal.draft.json");
  EXPECT_EQ(draftPathOf("tests.jsonl"), "tests.draft.json");
}

}  // namespace
}  // namespace couteau
