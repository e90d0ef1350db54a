#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_report.h"
#include "measurement.h"

namespace couteau {

// A test named twice, which would weigh twice: by the same number (1, 01), the same name of a
// test file, or two names of one file (a link to it, ./ before it); the message says that each
// test is averaged once. `number` for a journal's test; `first` and `second` as given.
struct TestNamedTwice : std::invalid_argument {
  TestNamedTwice(std::optional<int> number, std::string first, std::string second);
  std::optional<int> number;
  std::string first;
  std::string second;
};

// The tests named on a command's line, each a journal's test number or a test file, in their
// order, with their headings; with none, the journal's last test. The journal (`--journal`, or
// the user's) is read only when one of its tests is named or none is, and only the tests named
// are kept; its warnings go to standard error under the command's name. A journal's test
// added from a test file is taken as it was measured, and every test without the readings its
// amendments leave out, unless `asRead`. `--source` gives the tests typed at the
// screens their source, which the screens do not take, and must agree with a test file's own,
// in the journal or not. Throws TestNamedTwice, std::invalid_argument, or the journal's and test
// files' own errors.
void readNamedTests(const std::string& command,
                    std::span<const std::string> names,
                    const std::optional<std::string>& journal,
                    const std::optional<std::string>& source,
                    std::vector<Measurement>& tests,
                    std::vector<TestHeading>& headings,
                    bool asRead = false);

}  // namespace couteau
