#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "keyboard.h"

namespace couteau {

// What a run of bytes typed at a terminal gives.
struct TypedKeys {
  std::vector<Key> keys;
  // The bytes read; the rest is the start of a sequence that the next bytes may complete.
  std::size_t used = 0;
  // Ctrl+C was typed; nothing after it is read.
  bool interrupted = false;
  // Ctrl+Z was typed; the bytes after it are read after the program is resumed.
  bool suspended = false;
};

// Reads the keys out of bytes typed at a terminal in raw mode: UTF-8 characters that have a
// code page 437 byte or a look-alike there (typedCp437), Enter, Backspace, Tab, Esc, and the escape
// sequences of the arrow, editing and function keys. Unknown sequences, Alt combinations, other
// control characters and the strings a terminal sends (OSC, DCS, APC, PM and SOS, up to their
// end) give nothing, so that no letter of a sequence ever acts on its own. With
// `more` an unfinished sequence at the end is left unread; without it (the escape delay passed) a
// lone ESC is the Esc key and any other unfinished sequence is dropped.
TypedKeys decodeTypedKeys(std::string_view bytes, bool more);

}  // namespace couteau
