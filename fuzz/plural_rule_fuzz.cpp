#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_keys.h"
#include "plural_rule.h"

using namespace couteau;
using fuzzing::require;

namespace {

// Counts where the rules of the languages change form, and the extremes of the arithmetic.
constexpr std::uint64_t kCounts[] = {0,   1,   2,   3,    4,    5,          10,
                                     11,  12,  19,  20,   21,   22,         100,
                                     101, 102, 111, 1000, 1001, 0xFFFFFFFF, ~std::uint64_t{0}};

}  // namespace

// The first byte the number of forms, '1' to '6' as the most a language has (any byte stands
// for one of them), the rest a plural expression as a catalogue's header writes it: it is taken
// or refused, and a rule taken gives every count one of its forms.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t forms = 1 + (data[0] + 5u) % 6;
  const std::string_view expression(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string header =
      "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=" + std::to_string(forms) +
      "; plural=" + std::string(expression) + ";\n";
  const std::optional<PluralRule> rule = PluralRule::ofHeader(header);
  if (!rule) {
    return 0;
  }
  for (const std::uint64_t count : kCounts) {
    require(rule->formOf(count) < forms, "a form beyond the last");
  }
  return 0;
}
