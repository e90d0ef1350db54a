#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "measurement.h"

namespace couteau {

// A test file that cannot be read or is not a test file; the message is one line naming the
// file, the line and the key ("mirror.toml:14: key readings: series 2 has 3 readings, not 4").
struct MeasurementFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A test file larger than this is refused unread: 100 series of 50 readings take some 40 kB.
inline constexpr std::size_t kLargestTestFileBytes = 1 << 20;

// The test that a test file's text describes, every length turned to mm; `fileName` names the
// file in the messages. Throws MeasurementFileError for text that is not TOML, an unknown key,
// a missing diameter, radius, zones or readings, two forms of zones, a value of the wrong type
// or a test that measurementProblem refuses.
Measurement measurementFromToml(std::string_view text, const std::string& fileName);

// The test file at `path`, read whole. Throws MeasurementFileError.
Measurement readMeasurementFile(const std::string& path);

// The test as a test file in its own unit, every key written, which measurementFromToml reads
// back to the same test: each length is written as the shortest decimal that reads back to it.
std::string measurementToml(const Measurement& test);

}  // namespace couteau
