#pragma once

#include "journal_entry.h"
#include "worked_example_record.h"

namespace couteau::testing {

// The worked example as the journal keeps it once reduced and printed: test 1, its best
// parabola and precision, the client reference typed for it.
inline JournalTest workedExampleEntry() {
  JournalTest test;
  test.number = 1;
  test.date = "2026-12-31T10:15:42+01:00";
  test.record = workedExampleRecord();
  test.record.bestParabola = 4;
  test.record.lambdaRatio[4] = 110.645744f;
  test.clientRef = "Ref. 12";
  return test;
}

}  // namespace couteau::testing
