#include <cstdint>
#include <string_view>

#include "fuzz_keys.h"
#include "terminal_input.h"

using namespace couteau;
using fuzzing::require;

namespace {

// A key sequence of this many bytes, or a terminal's string of this many, is dropped rather
// than waited on, so where the reads split it changes what it gives.
constexpr std::size_t kLongestSequence = 32;
constexpr std::size_t kLongestString = 4096;

// ESC followed by ] P _ ^ or X.
bool isString(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x1b' &&
         std::string_view("]P_^X").find(bytes[1]) != std::string_view::npos;
}

bool holdsLongSequence(std::string_view bytes) {
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) {
      ++end;
    }
    if (end - at >= kLongestSequence - 2) {
      return true;
    }
    if (isString(bytes.substr(at))) {
      end = at + 2;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
             bytes[end] != 0x7F) {
        ++end;
      }
      if (end - at >= kLongestString - kLongestSequence) {
        return true;
      }
    }
  }
  return false;
}

void requireSound(const TypedKeys& typed, std::string_view bytes, bool more) {
  require(typed.used <= bytes.size(), "more bytes used than given");
  require(!typed.suspended || typed.used > 0, "a suspension that reads nothing");
  if (!typed.interrupted && !typed.suspended) {
    require(more || typed.used == bytes.size(), "bytes left unread at the end of the input");
    const std::string_view rest = bytes.substr(typed.used);
    require(rest.size() < (isString(rest) ? kLongestString : kLongestSequence),
            "a long run of bytes waited on");
  }
  for (const Key& key : typed.keys) {
    require(!key.isCharacter() || key.code >= 32, "a control character given as a key");
  }
}

// Decodes as the terminal does: after a Ctrl+Z the rest is read once the program resumes.
TypedKeys decodeResuming(std::string_view bytes, bool more) {
  TypedKeys all;
  for (;;) {
    const std::string_view rest = bytes.substr(all.used);
    const TypedKeys typed = decodeTypedKeys(rest, more);
    requireSound(typed, rest, more);
    all.keys.insert(all.keys.end(), typed.keys.begin(), typed.keys.end());
    all.used += typed.used;
    all.interrupted = typed.interrupted;
    if (!typed.suspended) {
      return all;
    }
  }
}

}  // namespace

// The first byte splits the rest into reads of 1 to 16 bytes; whatever the split, the keys are
// those of the bytes read at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t readSize = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TypedKeys whole = decodeResuming(bytes, true);
  if (!whole.interrupted) {
    const TypedKeys tail = decodeResuming(bytes.substr(whole.used), false);
    whole.keys.insert(whole.keys.end(), tail.keys.begin(), tail.keys.end());
    whole.interrupted = tail.interrupted;
  }

  std::vector<Key> keys;
  std::string pending;
  bool interrupted = false;
  for (std::size_t at = 0; at < bytes.size() && !interrupted; at += readSize) {
    pending += bytes.substr(at, readSize);
    const TypedKeys typed = decodeResuming(pending, true);
    keys.insert(keys.end(), typed.keys.begin(), typed.keys.end());
    pending.erase(0, typed.used);
    interrupted = typed.interrupted;
  }
  if (!interrupted) {
    const TypedKeys typed = decodeResuming(pending, false);
    keys.insert(keys.end(), typed.keys.begin(), typed.keys.end());
    interrupted = typed.interrupted;
  }
  if (!holdsLongSequence(bytes)) {
    require(keys == whole.keys && interrupted == whole.interrupted,
            "the keys depend on how the bytes were split into reads");
  }
  return 0;
}
