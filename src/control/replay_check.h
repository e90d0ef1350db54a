#pragma once

#include <string>

#include "journal_entry.h"

namespace couteau {

// Why a draft's texts would not replay as they were typed, run through the main cycle on a
// scratch display: the first text the entry screens no longer accept as it was, or readings
// too few or too many for the zones; empty when they replay whole. A test of the journal
// (`wholeTest`) must replay up to its reduction. The record is left as at the start of a run.
std::string replayProblem(const Draft& draft, bool wholeTest);

}  // namespace couteau
