/*
 * Parses the input as a key file, writes the keys out as a new key file and parses that again.
 * Both lists of keys must be equal, though the two texts may be spelled differently. A refused
 * input must say on which line it failed.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "cp437.h"
#include "fuzz_keys.h"
#include "headless.h"

using namespace couteau;
using fuzzing::require;
using fuzzing::violated;

namespace {

std::string_view nameOf(SpecialKey special) {
  for (const auto& [name, key] : kKeyNames) {
    if (key == special) {
      return name;
    }
  }
  // Does not return, so a special key missing from kKeyNames stops the run.
  violated("a special key with no name");
}

// The key file that types the keys, each character in its own UTF-8 form.
std::string keyFileOf(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    // An opening brace starts a key's name, so a typed one is doubled: '{' then 'a' gives "{{a".
    if (!key.isCharacter()) {
      text += "{" + std::string(nameOf(key.special)) + "}";
    } else if (key.code == '{') {
      text += "{{";
    } else {
      text += utf8(std::string(1, static_cast<char>(key.code)));
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Key> keys;
  try {
    keys = parseKeyFile(text);
  } catch (const KeyFileError& error) {
    require(std::string_view(error.what()).starts_with("line "), "a message without its place");
    return 0;
  }
  for (const Key& key : keys) {
    require(key.isCharacter() ? key.code != 0 : key.code == 0, "a key both named and typed");
  }
  require(parseKeyFile(keyFileOf(keys)) == keys, "the keys written out read back otherwise");
  return 0;
}
