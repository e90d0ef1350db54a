#include <cstdint>
#include <string>

#include "fuzz_keys.h"
#include "terminal_answers.h"

using namespace couteau;
using fuzzing::require;

namespace {

// Whether kept can be had from bytes by taking some of them out.
bool takenFrom(const std::string& kept, const std::string& bytes) {
  std::size_t at = 0;
  for (const char c : bytes) {
    if (at < kept.size() && kept[at] == c) {
      ++at;
    }
  }
  return at == kept.size();
}

}  // namespace

// The bytes read while the terminal answers, split where the first byte says: the keys typed
// meanwhile are the bytes less the answers, and the sizes stay within what a terminal tells.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = data[0] % (bytes.size() + 1);
  TerminalAnswers answers;
  std::string kept = bytes.substr(0, split);
  takeAnswers(kept, answers);
  kept += bytes.substr(split);
  takeAnswers(kept, answers);
  require(takenFrom(kept, bytes), "the answers took bytes that were not theirs");
  require(answers.sixel <= answers.attributes, "sixel without the device attributes");
  for (const int value :
       {answers.cellWidth, answers.cellHeight, answers.areaWidth, answers.areaHeight}) {
    require(value >= 0 && value <= 100000, "a size no terminal tells");
  }
  return 0;
}
