/*
 * Makes one key of each byte, in order: a line feed gives Enter, any other its character.
 */
#include "headless.h"

namespace couteau {

std::vector<Key> parseKeyFile(std::string_view text) {
  std::vector<Key> keys;
  for (const char c : text) {
    keys.push_back(c == '\n' ? Key::named(SpecialKey::Enter)
                             : Key::character(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

}  // namespace couteau
