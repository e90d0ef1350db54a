#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "journal_entry.h"
#include "measurement.h"

namespace CLI {
class App;
}

namespace couteau {

// Tells the function given of each test of a journal, in the order of their numbers, as its line
// holds it.
using JournalTests = std::function<void(const std::function<void(const JournalTest&)>&)>;

// The tests of the files, each dated (a file's own date, else `now`), all read before any is
// added: throws MeasurementFileError, naming the file, at the first that cannot be added, then
// at the first that is one of `kept` (sameTest, an amended test as it was read), told by the
// lowest number of it, or that of a file before it. With no `kept` (--again) every test is new.
std::vector<Measurement> testsToAdd(std::span<const std::string> files,
                                    const std::string& now,
                                    const JournalTests& kept = {});

// `couteau add`: its options, and what runs it.
std::function<int()> defineAdd(CLI::App& command);

}  // namespace couteau
