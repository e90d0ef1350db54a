#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis.h"
#include "analysis_report.h"
#include "fuzz_keys.h"
#include "measurement_json.h"
#include "measurement_toml.h"

using namespace couteau;
using fuzzing::require;

// Whatever a test file holds, it is refused in one line that names the file, or read as a test
// that can be kept: written back as a test file or as the journal's JSON, it reads back the same,
// and it is analysed or refused as one that cannot be.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Measurement test;
  try {
    test = measurementFromToml(text, "fuzz.toml");
  } catch (const MeasurementFileError& error) {
    const std::string message = error.what();
    require(message.rfind("fuzz.toml:", 0) == 0, "a refusal that does not name the file");
    require(message.find('\n') == std::string::npos, "a refusal of more than one line");
    return 0;
  }
  require(!measurementProblem(test).has_value(), "a test accepted with a problem");
  const std::string written = measurementToml(test);
  try {
    require(measurementToml(measurementFromToml(written, "back.toml")) == written,
            "the test file written back reads as another test");
  } catch (const MeasurementFileError&) {
    require(false, "the test file written back is refused");
  }
  const std::string json = measurementJson(test).dump();
  try {
    require(measurementToml(measurementFromJson(nlohmann::json::parse(json))) == written,
            "the JSON written back reads as another test");
  } catch (const MeasurementJsonError&) {
    require(false, "the JSON written back is refused");
  }
  try {
    const Analysis analysis = analyse(std::span(&test, 1), {});
    require(!(analysis.disc.rmsNm < 0) && !(analysis.disc.strehl > 1), "figures out of range");
    const TestHeading heading{0, "fuzz.toml", test.date};
    BootstrapOptions few;
    few.resamples = 20;
    few.threads = 1;
    require(
        !analysisReport(analysis, bootstrapIntervals(analysis, {}, few), std::span(&heading, 1), {})
             .empty(),
        "no report");
  } catch (const AnalysisError& error) {
    require(*error.what() != '\0', "a refusal without a message");
  }
  return 0;
}
