#include <benchmark/benchmark.h>

#include <string>

#include "headless.h"
#include "journal_entry.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "replay.h"
#include "replay_check.h"
#include "runtime.h"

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

}  // namespace
