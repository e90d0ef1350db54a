#include "terminal_input.h"

#include <cstdint>
#include <optional>

#include "cp437.h"

namespace couteau {

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
// Longer parameter runs are no key a terminal sends; they are dropped rather than waited on.
constexpr std::size_t kLongestSequence = 32;
// A terminal's answers come as strings too (colours, clipboard, settings); a longer one is
// dropped rather than waited on.
constexpr std::size_t kLongestString = 4096;

// One step of reading: `length` bytes give `keys` (most often one, or none); `unfinished` when the
// bytes end inside a sequence that more bytes could complete.
struct Step {
  std::size_t length = 1;
  std::vector<Key> keys;
  bool unfinished = false;
};

Step named(std::size_t length, SpecialKey special) {
  return Step{length, {Key::named(special)}, false};
}

Step nothing(std::size_t length) {
  return Step{length, {}, false};
}

Step unfinished(std::size_t length) {
  return Step{length, {}, true};
}

// The final letter common to CSI and SS3 sequences (xterm and most others):
//   A B C D   Up Down Right Left      H F   Home End      P Q R S   F1 to F4
std::optional<SpecialKey> letterKey(std::uint8_t letter) {
  switch (letter) {
    case 'A':
      return SpecialKey::Up;
    case 'B':
      return SpecialKey::Down;
    case 'C':
      return SpecialKey::Right;
    case 'D':
      return SpecialKey::Left;
    case 'H':
      return SpecialKey::Home;
    case 'F':
      return SpecialKey::End;
    case 'P':
      return SpecialKey::F1;
    case 'Q':
      return SpecialKey::F2;
    case 'R':
      return SpecialKey::F3;
    case 'S':
      return SpecialKey::F4;
    default:
      return std::nullopt;
  }
}

// CSI n ~ (VT220 and xterm):
//   1 7 Home   2 Ins   3 Del   4 8 End   5 PgUp   6 PgDn
//   11-15 F1-F5   17-21 F6-F10   23 F11   24 F12
std::optional<SpecialKey> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return SpecialKey::Home;
    case 2:
      return SpecialKey::Ins;
    case 3:
      return SpecialKey::Del;
    case 4:
    case 8:
      return SpecialKey::End;
    case 5:
      return SpecialKey::PgUp;
    case 6:
      return SpecialKey::PgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F6) + number - 17);
    case 23:
      return SpecialKey::F11;
    case 24:
      return SpecialKey::F12;
    default:
      return std::nullopt;
  }
}

// SS3 keys of the keypad in application mode: ESC O M is Enter, ESC O j to y its signs and
// digits.
std::optional<Key> keypadKey(std::uint8_t letter) {
  if (letter == 'M') {
    return Key::named(SpecialKey::Enter);
  }
  constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (letter >= 'j' && letter <= 'y') {
    return Key::character(static_cast<std::uint8_t>(kKeypad[letter - 'j']));
  }
  return std::nullopt;
}

bool isParameter(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}

bool isIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}

bool isFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

std::uint8_t at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

// ESC [ parameters intermediates final. Modifiers (";2" for Shift...) are read and dropped:
// Shift+F3 is still F3.
Step controlSequence(std::string_view bytes) {
  if (bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's ESC [ [ A to E for F1 to F5.
    if (bytes.size() == 3) {
      return unfinished(3);
    }
    const std::uint8_t letter = at(bytes, 3);
    if (letter >= 'A' && letter <= 'E') {
      return named(4, static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + letter - 'A'));
    }
    return nothing(isFinal(letter) ? 4 : 3);
  }
  std::size_t end = 2;
  int first = 0;
  bool inFirst = true;
  bool plain = true;
  while (end < bytes.size() && isParameter(at(bytes, end))) {
    const char c = bytes[end];
    if (c >= '0' && c <= '9' && inFirst) {
      first = first * 10 + (c - '0');
    } else if (c == ';') {
      inFirst = false;
    } else if (c < '0' || c > '9') {
      plain = false;  // private markers: a report, not a key
    }
    if (first > 999) {
      plain = false;
      first = 999;
    }
    ++end;
  }
  while (end < bytes.size() && isIntermediate(at(bytes, end))) {
    plain = false;
    ++end;
  }
  if (end == bytes.size()) {
    return bytes.size() >= kLongestSequence ? nothing(end) : unfinished(end);
  }
  const std::uint8_t last = at(bytes, end);
  if (!isFinal(last)) {
    return nothing(end);  // broken off: what follows is read anew
  }
  std::optional<SpecialKey> special;
  if (plain && last == '~') {
    special = tildeKey(first);
  } else if (plain && (first <= 1)) {
    special = letterKey(last);
  }
  return special ? named(end + 1, *special) : nothing(end + 1);
}

// ESC O letter, possibly with a modifier between (ESC O 2 R).
Step singleShift(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && isParameter(at(bytes, end))) {
    ++end;
  }
  if (end == bytes.size()) {
    return bytes.size() >= kLongestSequence ? nothing(end) : unfinished(end);
  }
  const std::uint8_t last = at(bytes, end);
  if (!isFinal(last)) {
    return nothing(end);
  }
  if (const std::optional<SpecialKey> special = letterKey(last)) {
    return named(end + 1, *special);
  }
  if (const std::optional<Key> key = keypadKey(last)) {
    return Step{end + 1, {*key}, false};
  }
  return nothing(end + 1);
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS).
bool startsString(std::uint8_t second) {
  return second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X';
}

// A string a terminal sends (an answer), never a key, taken whole up to its end: ST (ESC \),
// or BEL after an OSC. As in the terminals' own parsers another ESC or control character ends
// the string before itself and is read anew, so that Enter or Ctrl+C typed after a stray Alt+]
// still acts.
Step controlString(std::string_view bytes) {
  for (std::size_t end = 2; end < bytes.size(); ++end) {
    const std::uint8_t byte = at(bytes, end);
    if (byte == kEsc) {
      if (end + 1 == bytes.size()) {
        break;
      }
      return nothing(bytes[end + 1] == '\\' ? end + 2 : end);
    }
    if (byte == kBel && bytes[1] == ']') {
      return nothing(end + 1);
    }
    if (byte < 0x20 || byte == kDel) {
      return nothing(end);
    }
  }
  return bytes.size() >= kLongestString ? nothing(bytes.size()) : unfinished(bytes.size());
}

Step escape(std::string_view bytes) {
  if (bytes.size() == 1) {
    return unfinished(1);
  }
  const std::uint8_t second = at(bytes, 1);
  if (second == '[') {
    return controlSequence(bytes);
  }
  if (second == 'O') {
    return singleShift(bytes);
  }
  if (startsString(second)) {
    return controlString(bytes);
  }
  if (second >= 0x20 && second < 0x7F) {
    return nothing(2);  // Alt with a key
  }
  return named(1, SpecialKey::Esc);  // followed by another key, read anew
}

Step utf8Character(std::string_view bytes) {
  const Utf8Step step = decodeUtf8(bytes);
  if (step.incomplete) {
    return unfinished(step.length);
  }
  Step typed = nothing(step.length);
  // A character whose byte is below 32 (the faces, the card suits) is dropped, as the control
  // code it shares its byte with.
  for (const char code : step.character ? typedCp437(*step.character) : std::string()) {
    if (static_cast<std::uint8_t>(code) >= 0x20) {
      typed.keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
    }
  }
  return typed;
}

Step oneKey(std::string_view bytes) {
  const std::uint8_t byte = at(bytes, 0);
  switch (byte) {
    case kEsc:
      return escape(bytes);
    case '\r':
    case '\n':
      return named(1, SpecialKey::Enter);
    case '\b':
    case 0x7F:
      return named(1, SpecialKey::Backspace);
    case '\t':
      return named(1, SpecialKey::Tab);
    default:
      break;
  }
  if (byte < 0x20) {
    return nothing(1);
  }
  if (byte < 0x80) {
    return Step{1, {Key::character(byte)}, false};
  }
  return utf8Character(bytes);
}

}  // namespace

TypedKeys decodeTypedKeys(std::string_view bytes, bool more) {
  TypedKeys typed;
  while (typed.used < bytes.size()) {
    const std::string_view rest = bytes.substr(typed.used);
    if (at(rest, 0) == kCtrlC) {
      typed.interrupted = true;
      break;
    }
    if (at(rest, 0) == kCtrlZ) {
      typed.suspended = true;
      ++typed.used;
      break;
    }
    Step step = oneKey(rest);
    if (step.unfinished) {
      if (more) {
        break;
      }
      step = at(rest, 0) == kEsc && rest.size() == 1 ? named(1, SpecialKey::Esc)
                                                     : nothing(step.length);
    }
    typed.keys.insert(typed.keys.end(), step.keys.begin(), step.keys.end());
    typed.used += step.length;
  }
  return typed;
}

}  // namespace couteau
