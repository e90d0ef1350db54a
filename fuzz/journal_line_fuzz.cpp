/*
 * Reads the input twice: line by line as journal entries, then whole as a draft to replay. A line
 * that holds a test is also written back, compared, shown in each history format and replayed.
 * EntryError is the one accepted refusal; another exception would escape and end the run.
 */
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_keys.h"
#include "history_report.h"
#include "journal_entry.h"
#include "measurement_json.h"
#include "record_json.h"
#include "replay.h"
#include "replay_check.h"

using namespace couteau;
using fuzzing::require;

namespace {

// A test read from a line is written back as the same test, and shown, and replayed.
void checkTest(const JournalTest& test) {
  const JournalLine again = parseJournalLine(testJson(test).dump());
  require(again.test.typed == test.typed, "the typed texts written back differ");
  require(recordJson(again.test.record) == recordJson(test.record),
          "the record written back differs");
  require(again.test.clientRef == test.clientRef, "the client reference written back differs");
  // This must come before the measurements are compared: it ensures that the copy holds one
  // whenever the original does.
  require(again.test.measured.has_value() == test.measured.has_value(),
          "the kind of test written back differs");
  const JournalTest tests[] = {test};
  require(!historyText(tests, HistoryFormat::Table).empty(), "no history");
  require(nlohmann::json::parse(historyText(tests, HistoryFormat::Json)).is_array(),
          "the history's JSON");
  require(!historyText(tests, HistoryFormat::Csv).empty(), "no CSV");
  if (!test.measured) {
    // The result is dropped: here a replay only has to return.
    replayProblem(Draft{test.typed, true}, true);
    return;
  }
  require(measurementJson(*again.test.measured) == measurementJson(*test.measured),
          "the measured test written back differs");
  // A measured test is replayed from texts derived from its measurement, and only if screensMisfit
  // reports nothing.
  if (!screensMisfit(*test.measured)) {
    replayProblem(Draft{typedOfMeasurement(*test.measured), true}, true);
  }
}

}  // namespace

// A journal's lines, and the whole input as a draft: each is read, or refused with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < text.size();) {
    // Without a further line end, find gives npos and the size is used instead. For "ab\ncd" the
    // lines end at 2 and 5, and start then becomes 6, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    try {
      const JournalLine line = parseJournalLine(text.substr(start, end - start));
      if (line.kind == JournalLine::Kind::Test) {
        checkTest(line.test);
      }
    } catch (const EntryError& error) {
      require(*error.what() != '\0', "a refusal without a message");
    }
    start = end + 1;
  }
  try {
    const Draft draft = parseDraft(text);
    replayProblem(draft, false);
  } catch (const EntryError& error) {
    require(*error.what() != '\0', "a refusal without a message");
  }
  return 0;
}
