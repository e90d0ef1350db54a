/*
 * Scripted keys drive whole headless runs, and the events the program tells its log are compared,
 * in order, with written lists. RecordingLog turns each callback into one line, and callsOf
 * attaches a new one to a new run and returns its lines. Two callbacks read the global mirrorTest
 * at the moment they are told, so their lines also show that the record was already filled by
 * then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "typing_log.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::kWorkedExample;
using testing::runHeadless;

// Every call as a line: "mirror", "readings", "reduced", "clientRef SOMETHING", or the field's
// initial and its text.
class RecordingLog : public TestLog {
 public:
  std::vector<std::string> calls;

  void mirrorStarted() override { calls.push_back("mirror"); }
  void readingsStarted() override { calls.push_back("readings"); }
  void fieldAccepted(TypedField field, const std::string& text) override {
    // Indexed by the enumerator's value, so the names must keep the order in which TypedField
    // declares its fields.
    static const char* const kNames[] = {"D", "R", "answer", "count", "radius", "reading"};
    calls.push_back(std::string(kNames[static_cast<int>(field)]) + " " + text);
  }
  void reduced() override {
    // The comparison is a bool, so the line ends in 1 when candidate 1 has a positive ratio and in
    // 0 otherwise.
    calls.push_back("reduced " + std::to_string(mirrorTest.lambdaRatio[1] > 0));
  }
  void clientRefTyped() override { calls.push_back("clientRef " + mirrorTest.clientRef); }
};

std::vector<std::string> callsOf(std::string_view keys) {
  RecordingLog log;
  HeadlessRun run;
  run.log = &log;
  runHeadless(run, keys);
  return log.calls;
}

TEST(TestLog, ToldOfEachAcceptedFieldAsTyped) {
  const std::vector<std::string> readings = {"reading 10.15", "reading 11.30", "reading 12.75",
                                             "reading 14.19", "reading 10.17", "reading 11.32",
                                             "reading 12.77", "reading 14.21"};
  std::vector<std::string> expected = {"mirror", "D 200", "R 2000", "answer ", "readings"};
  expected.insert(expected.end(), readings.begin(), readings.end());
  expected.push_back("reduced 1");
  EXPECT_EQ(callsOf(kWorkedExample), expected);

  // Refused texts are not told; the blanks around a text are kept as typed.
  const std::vector<std::string> refused = callsOf(
      "-200\n0\n 200 \nabc\n2000\nnon\n"
      "o"
      "1,2\n10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n");
  // Only the first six calls are compared: -200 and 0 are refused before " 200 ", abc before 2000,
  // and 1,2 before 10.15.
  EXPECT_EQ(std::vector<std::string>(refused.begin(), refused.begin() + 6),
            (std::vector<std::string>{"mirror", "D  200 ", "R 2000", "answer non", "readings",
                                      "reading 10.15"}));
}

TEST(TestLog, ToldOfTypedZonesRestartsNewReadingsAndTheClientReference) {
  // Count 0 is refused, and so is radius 20 after 30. The n then starts a new mirror before any
  // reading; its six readings are reduced, r asks for six more, and i takes the reference.
  const std::vector<std::string> calls = callsOf(
      "200\n2000\no\n0\n2\n30\n20\n100\nn"
      "150\n1500\n\no"
      "1\n2\n3\n4\n5\n6\n"
      "r7\n8\n9\n10\n11\n12\n"
      "iRef. 12\nab");
  const std::vector<std::string> expected = {
      "mirror",     "D 200",      "R 2000",    "answer o",         "count 2",   "radius 30",
      "radius 100", "mirror",     "D 150",     "R 1500",           "answer ",   "readings",
      "reading 1",  "reading 2",  "reading 3", "reading 4",        "reading 5", "reading 6",
      "reduced 1",  "readings",   "reading 7", "reading 8",        "reading 9", "reading 10",
      "reading 11", "reading 12", "reduced 1", "clientRef Ref. 12"};
  EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace couteau
