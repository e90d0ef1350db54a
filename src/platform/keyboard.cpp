#include "keyboard.h"

namespace couteau {

std::string Keyboard::pollKey() {
  keys_.waitStarts(WaitKind::Key);
  const Key key = keys_.nextKey();
  return std::string(1, static_cast<char>(key.code));
}

std::string Keyboard::readLine(std::string_view prompt) {
  screen_.print(prompt);
  keys_.waitStarts(WaitKind::Line);
  std::string line;
  for (Key key = keys_.nextKey(); key.special != SpecialKey::Enter; key = keys_.nextKey()) {
    line += static_cast<char>(key.code);
  }
  return line;
}

}  // namespace couteau
