#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_keys.h"
#include "text_screen.h"

using namespace couteau;
using fuzzing::require;

namespace {

constexpr std::size_t kLongestLine = 255;

void requireLine(const std::string& line) {
  require(line.size() <= kLongestLine, "a line longer than the reader keeps");
  require(line.find(',') == std::string::npos, "a comma in a line read");
  require(line.empty() || (line.front() != ' ' && line.back() != ' '), "a line not trimmed");
  for (const char c : line) {
    require(static_cast<unsigned char>(c) >= 32, "a control byte in a line read");
  }
}

}  // namespace

// The first byte gives how many of the next bytes choose the readings: each chooses a line, a
// number or a key, a prompt and where the cursor stands (row 25 and column 80 included). The
// rest are the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t choices = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
  const std::span<const std::uint8_t> choice(data + 1, choices);
  const std::span<const std::uint8_t> keyBytes(data + 1 + choices, size - 1 - choices);

  Display display;
  TextScreen screen(display);
  ScriptedKeys keys = fuzzing::fuzzKeys(display, keyBytes);
  Keyboard keyboard(screen, keys);
  try {
    for (std::size_t i = 0;; ++i) {
      const std::uint8_t c = choice.empty() ? 0 : choice[i % choice.size()];
      const int place = c >> 2;
      screen.locate(place % 2 == 0 ? 25 : place % 25 + 1, place % 3 == 0 ? 80 : place % 80 + 1);
      const std::string prompt = c & 0x20 ? "Ref Client:" : "";
      switch (c % 3) {
        case 0:
          requireLine(keyboard.readLine(prompt));
          break;
        case 1:
          require(std::isfinite(keyboard.readNumber(prompt)), "a number read that is not finite");
          break;
        default:
          require(!keyboard.pollKey().empty(), "an empty key");
          break;
      }
    }
  } catch (const OutsideStop&) {
  }
  fuzzing::requirePrintableGrid(display);
  return 0;
}
