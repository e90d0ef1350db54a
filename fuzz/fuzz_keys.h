#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "display.h"
#include "headless.h"
#include "keyboard.h"

namespace couteau::fuzzing {

// Stops the run at once: libFuzzer keeps the input that led here.
[[noreturn]] inline void violated(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) {
    violated(what);
  }
}

// Fuzz bytes as keys, so that seeds read as key files and every key can be typed:
//   '\n' '\r'  Enter        '\b'  Backspace     '\t'  Tab        0x1B  Esc
//   1 to 26 otherwise       the special key of that number (Up is 5, F12 is 26)
//   0, 28 to 31             the character of that code: a front end may give one
//   32 to 255               the character of that code page 437 byte
inline Key keyOfByte(std::uint8_t byte) {
  switch (byte) {
    case '\n':
    case '\r':
      return Key::named(SpecialKey::Enter);
    case '\b':
      return Key::named(SpecialKey::Backspace);
    case '\t':
      return Key::named(SpecialKey::Tab);
    case 0x1B:
      return Key::named(SpecialKey::Esc);
    default:
      break;
  }
  if (byte >= 1 && byte <= static_cast<std::uint8_t>(SpecialKey::F12)) {
    return Key::named(static_cast<SpecialKey>(byte));
  }
  return Key::character(byte);
}

// No byte below 32 stands in the grid: typed control characters are never echoed, and the
// program's own texts hold none.
inline void requirePrintableGrid(const Display& display) {
  for (int row = 1; row <= Display::kRows; ++row) {
    for (int column = 1; column <= Display::kColumns; ++column) {
      require(display.cell(row, column) >= 32, "a control byte stands in the grid");
    }
  }
  require(display.cursorRow() >= 1 && display.cursorRow() <= Display::kRows &&
              display.cursorColumn() >= 1 && display.cursorColumn() <= Display::kColumns,
          "the cursor is off the grid");
}

// The keys of the fuzz bytes, checking the display at every wait. Every wait takes at least one
// key, so a run ends when they run out: a wait that starts again without taking one would loop.
inline ScriptedKeys fuzzKeys(const Display& display, std::span<const std::uint8_t> bytes) {
  std::vector<Key> keys;
  keys.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    keys.push_back(keyOfByte(byte));
  }
  std::optional<std::size_t> lastWait;
  return ScriptedKeys(
      std::move(keys), [&display, lastWait](WaitKind, std::size_t keysTaken) mutable {
        require(!lastWait || keysTaken > *lastWait, "a wait ended without taking a key");
        lastWait = keysTaken;
        requirePrintableGrid(display);
      });
}

}  // namespace couteau::fuzzing
