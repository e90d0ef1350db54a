#include "paper.h"

namespace couteau {

void Paper::feed(std::uint8_t byte) {
  switch (byte) {
    case '\n':
      lines_.emplace_back();
      return;
    case '\r':
      head_ = 0;
      return;
    case '\b':
      if (head_ > 0) {
        --head_;
      }
      return;
    default:
      break;
  }
  if (byte < ' ') {
    return;
  }
  // Lines hold no trailing blanks, so a blank only ever needs to be written inside a line,
  // where it leaves what stands there.
  std::string& line = lines_.back();
  if (byte != ' ') {
    if (line.size() <= head_) {
      line.resize(head_ + 1, ' ');
    }
    line[head_] = static_cast<char>(byte);
  }
  ++head_;
}

}  // namespace couteau
