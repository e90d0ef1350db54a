#pragma once

#include <string>

#include "journal_entry.h"

namespace couteau {

// Why a draft's texts would not replay as they were typed, run through the main cycle on a
// scratch display: the first text the entry screens no longer accept as it was, or readings
// too few or too many for the zones; empty when they replay whole. A test of the journal
// (`wholeTest`) must replay up to its reduction. The texts of a test added from a test file
// (`fromTestFile`) were never typed: the first that the screens do not take is told of the test
// ("its reading 1e+300 does not fit the screens' field"). The record is left as at the start of a
// run.
std::string replayProblem(const Draft& draft, bool wholeTest, bool fromTestFile = false);

}  // namespace couteau
