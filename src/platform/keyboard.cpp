#include "keyboard.h"

#include <array>
#include <cmath>

#include "language.h"
#include "nearest_float.h"

namespace couteau {

namespace {

constexpr std::size_t kLongestLine = 255;

// The second byte a PC keyboard gives after NUL, for the keys from Up to F12 in the order of
// SpecialKey: the arrows, Home, End, PgUp, PgDn, Ins, Del, then F1 to F12.
constexpr std::array<std::uint8_t, 22> kExtendedCodes = {
    72, 80, 75, 77, 71, 79, 73, 81, 82, 83, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Sign, digits with at most one point (at least one digit), then optionally e or E, a sign
// and digits.
bool readsAsNumber(std::string_view text) {
  std::size_t at = 0;
  const auto skipSign = [&] {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
  };
  const auto skipDigits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      ++at;
    }
    return at - from;
  };
  skipSign();
  std::size_t digits = skipDigits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skipDigits();
  }
  if (digits == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    skipSign();
    if (skipDigits() == 0) {
      return false;
    }
  }
  return at == text.size();
}

}  // namespace

std::string Keyboard::pollKey() {
  frontEnd_.present(WaitKind::Key);
  const Key key = frontEnd_.nextKey();
  switch (key.special) {
    case SpecialKey::None:
      return std::string(1, static_cast<char>(key.code));
    case SpecialKey::Enter:
      return "\r";
    case SpecialKey::Backspace:
      return "\b";
    case SpecialKey::Tab:
      return "\t";
    case SpecialKey::Esc:
      return "\x1b";
    default:
      return std::string{
          '\0', static_cast<char>(kExtendedCodes[static_cast<std::size_t>(key.special) -
                                                 static_cast<std::size_t>(SpecialKey::Up)])};
  }
}

std::string Keyboard::readRawLine(std::string_view prompt) {
  Display& display = screen_.display();
  screen_.print(prompt);
  frontEnd_.present(WaitKind::Line);
  std::string line;
  for (Key key = frontEnd_.nextKey(); key.special != SpecialKey::Enter; key = frontEnd_.nextKey()) {
    if (key.isCharacter() && key.code >= ' ' && line.size() < kLongestLine) {
      line += static_cast<char>(key.code);
      display.putChar(key.code);
    } else if (key.special == SpecialKey::Backspace && !line.empty()) {
      line.pop_back();
      // The last character may stand at the end of the row above, where the line wrapped.
      const int row = display.cursorColumn() > 1 ? display.cursorRow() : display.cursorRow() - 1;
      const int column =
          display.cursorColumn() > 1 ? display.cursorColumn() - 1 : Display::kColumns;
      display.setCursor(row, column);
      display.putChar(' ');
      display.setCursor(row, column);
    }
  }
  display.newLine();
  lastLine_ = line;
  return line;
}

std::string Keyboard::readLine(std::string_view prompt) {
  for (;;) {
    const std::string line = readRawLine(prompt);
    if (line.find(',') == std::string::npos) {
      return std::string(trimmed(line));
    }
    screen_.printLine(lineText("Recommencer depuis le début"));
  }
}

float Keyboard::readNumber(std::string_view prompt) {
  for (;;) {
    // A comma is refused there, with the same message as any text that is no number.
    const std::string text = readLine(prompt);
    if (text.empty()) {
      return 0;
    }
    if (readsAsNumber(text)) {
      const float number = nearestFloat(text);
      if (std::isfinite(number)) {
        return number;
      }
    }
    screen_.printLine(lineText("Recommencer depuis le début"));
  }
}

}  // namespace couteau
