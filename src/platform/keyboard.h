#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text_screen.h"

namespace couteau {

enum class SpecialKey : std::uint8_t {
  None,
  Enter,
  Esc,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// One key: a code page 437 character, or a named special key.
struct Key {
  std::uint8_t code = 0;
  SpecialKey special = SpecialKey::None;

  static Key character(std::uint8_t code) { return Key{code, SpecialKey::None}; }
  static Key named(SpecialKey special) { return Key{0, special}; }
  bool isCharacter() const { return special == SpecialKey::None; }
  bool operator==(const Key&) const = default;
};

enum class WaitKind { Line, Key };

// Thrown by a front end when the run is stopped from outside (input ended, interrupt, window
// closed); the program ends with this status.
struct OutsideStop {
  int exitStatus = 0;
};

// What the user sees and types on: the terminal, the window, or a script when headless.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows the display as it stands: called when the program starts reading a line or polling
  // for a key, before its first key, which is when a screen is complete.
  virtual void present(WaitKind kind) = 0;
  // Blocks until the next key; throws OutsideStop when the run is stopped from outside.
  virtual Key nextKey() = 0;
};

// The keyboard services of the screens: a polled key and the line reader.
class Keyboard {
 public:
  Keyboard(TextScreen& screen, FrontEnd& frontEnd) : screen_(screen), frontEnd_(frontEnd) {}

  // Waits for one key and gives its text: the character, "\r" for Enter, "\b" for Backspace,
  // "\t" for Tab, "\x1b" for Esc, and NUL followed by a code for any other special key, so
  // that no special key matches a one-letter text. Echoes nothing.
  std::string pollKey();

  // Prints the prompt, echoes what is typed at the cursor (Backspace erases), and on Enter
  // moves to the next row. Leading and trailing blanks are dropped. A line holding a comma is
  // refused: "Recommencer depuis le début" (in the texts' language) on a new line, then the
  // prompt again.
  std::string readLine(std::string_view prompt);

  // As readLine, but the line must read as a number that fits a float (sign, digits, point,
  // exponent); an empty line gives 0.
  float readNumber(std::string_view prompt);

  // The last line read, as typed: before its blanks are dropped.
  const std::string& lastLine() const { return lastLine_; }

 private:
  std::string readRawLine(std::string_view prompt);

  TextScreen& screen_;
  FrontEnd& frontEnd_;
  std::string lastLine_;
};

}  // namespace couteau
