#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "measurement.h"

namespace CLI {
class App;
}

namespace couteau {

// The tests of the files, each dated (a file's own date, else `now`), all read before any is
// added: throws MeasurementFileError, naming the file, at the first that cannot be added.
std::vector<Measurement> testsToAdd(std::span<const std::string> files, const std::string& now);

// `couteau add`: its options, and what runs it.
std::function<int()> defineAdd(CLI::App& command);

}  // namespace couteau
