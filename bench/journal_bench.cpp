#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "headless.h"
#include "history_report.h"
#include "journal_entry.h"
#include "journal_file.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "replay.h"
#include "replay_check.h"
#include "runtime.h"
#include "temp_folder.h"

namespace {

using namespace couteau;

const TypedTexts kWorkedExample{
    "200",        "2000", "",
    std::nullopt, {},     {"10.15", "11.30", "12.75", "14.19", "10.17", "11.32", "12.77", "14.21"}};

// A test brought back to its summary as --load does: its texts checked by a dry run, then
// replayed through the screens.
void BM_LoadATest(benchmark::State& state) {
  const Draft draft{kWorkedExample, true};
  for (auto _ : state) {
    benchmark::DoNotOptimize(replayProblem(draft, true));
    Display display;
    ScriptedKeys keys({}, {});
    NoTestLog journal;
    Replay replay(keys, replayKeys(draft), journal, ReplayOf::JournalTest);
    MemorySink printer;
    FixedDate date("12-31-2026");
    runSession(display, Devices{replay, printer, date, &replay}, mainCycle);
  }
}
BENCHMARK(BM_LoadATest);

// One journal line read back, record and typed texts.
void BM_ReadAnEntry(benchmark::State& state) {
  mirrorTest = MirrorTest{};
  const std::string line = testLine(1, "2026-12-31T10:15:42+01:00", kWorkedExample, mirrorTest);
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseJournalLine(line));
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(line));
}
BENCHMARK(BM_ReadAnEntry);

// A pin test of nine zones read three times, as `couteau add` keeps a test file.
Measurement pinTest() {
  Measurement test;
  test.diameterMm = 250;
  test.radiusMm = 2250;
  test.zoneForm = ZoneForm::Radii;
  test.date = "2026-11-28T21:15:00";
  test.reference = "pin stick, after 15 min of parabolising";
  for (int zone = 1; zone <= 9; ++zone) {
    test.zonesMm.push_back(13.5 * zone);
  }
  for (int series = 0; series < 3; ++series) {
    std::vector<double>& readings = test.readingsMm.emplace_back();
    for (const double radiusMm : test.zonesMm) {
      readings.push_back(radiusMm * radiusMm / 2250 + 0.01 * series);
    }
  }
  return test;
}

// A journal of `count` tests of the worked example, each with its client reference, as the
// program appends them; with `testFiles`, every other test is a pin test added from a file.
class LongJournal {
 public:
  explicit LongJournal(int count, bool testFiles = false)
      : path_(folder_.path() / "journal.jsonl") {
    runSession(display_, Devices{keys_, printer_, date_, nullptr}, mainCycle);
    std::ofstream file(path_, std::ios::binary);
    const Measurement pins = pinTest();
    for (int number = 1; number <= count; ++number) {
      file << (testFiles && number % 2 == 0
                   ? measuredLine(number, pins.date, pins)
                   : testLine(number, "2026-12-31T10:15:42+01:00", kWorkedExample, mirrorTest,
                              "0123456789abcdef0123456789abcdef"))
           << "\n"
           << clientRefLine(number, "2026-12-31T10:15:42+01:00", "Ref. 12") << "\n";
    }
    mirrorTest = MirrorTest{};
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  testing::TempFolder folder_;
  std::filesystem::path path_;
  Display display_;
  ScriptedKeys keys_{replayKeys(Draft{kWorkedExample, true}), {}};
  MemorySink printer_;
  FixedDate date_{"12-31-2026"};
};

// The heap in use, which reading a journal must not grow with its length.
long heapBytes() {
  return static_cast<long>(mallinfo2().uordblks);
}

// `couteau history` over a journal of N tests: checked through once, then every test told with
// its client reference. The time per test and the heap held stay the same whatever N.
void BM_ReadAJournal(benchmark::State& state) {
  const LongJournal journal(static_cast<int>(state.range(0)));
  const long before = heapBytes();
  long largest = 0;
  for (auto _ : state) {
    const JournalReader reader(journal.path());
    int tests = 0;
    reader.forEachTest([&](const JournalTest& test) {
      tests += test.number > 0 ? 1 : 0;
      largest = std::max(largest, heapBytes() - before);
    });
    benchmark::DoNotOptimize(tests);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(journal.path())));
  state.counters["heldKB"] = static_cast<double>(largest) / 1024;
}
BENCHMARK(BM_ReadAJournal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// `couteau history` of a journal of N tests of both kinds: checked through once, then each
// test's line made and written out. The time per test and the heap held stay the same
// whatever N.
void BM_History(benchmark::State& state) {
  const LongJournal journal(static_cast<int>(state.range(0)), true);
  // A stream of no buffer takes the lines and keeps none of them.
  std::ostream discarded(nullptr);
  const long before = heapBytes();
  long largest = 0;
  for (auto _ : state) {
    const JournalReader reader(journal.path());
    HistoryOutput output(discarded, HistoryFormat::Table);
    reader.forEachTest([&](const JournalTest& test) {
      output.add(test);
      largest = std::max(largest, heapBytes() - before);
    });
    output.finish();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(journal.path())));
  state.counters["heldKB"] = static_cast<double>(largest) / 1024;
}
BENCHMARK(BM_History)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One entry appended to a journal of N tests, its number found from the journal's end: the
// time and the heap held when the entry is made stay the same whatever N.
void BM_AppendToAJournal(benchmark::State& state) {
  const LongJournal journal(static_cast<int>(state.range(0)));
  const auto size = std::filesystem::file_size(journal.path());
  const long before = heapBytes();
  long largest = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(appendToJournal(journal.path(), [&](int number) {
      largest = std::max(largest, heapBytes() - before);
      return clientRefLine(number, "2026-12-31T10:15:42+01:00", "Ref. 12");
    }));
    state.PauseTiming();
    std::filesystem::resize_file(journal.path(), size);
    state.ResumeTiming();
  }
  state.counters["heldKB"] = static_cast<double>(largest) / 1024;
}
BENCHMARK(BM_AppendToAJournal)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
