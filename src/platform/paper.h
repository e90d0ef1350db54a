#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace couteau {

// The page as it stands on paper after a stream of printer bytes: a line feed advances the
// paper, a carriage return brings the head to column 0, a backspace moves it one column left
// (not below 0), and any other byte of 32 or more prints at the head and moves it right. A
// later character overprints the cell; a blank over a character leaves the character.
class Paper {
 public:
  void feed(std::uint8_t byte);

  // Lines fed so far (code page 437, trailing blanks dropped), the current one last.
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines the paper has advanced past.
  std::size_t finishedLines() const { return lines_.size() - 1; }
  // Drops the lines the paper has advanced past: nothing can print on them any more.
  void forgetFinished() { lines_.erase(lines_.begin(), lines_.end() - 1); }

 private:
  std::vector<std::string> lines_{std::string()};
  std::size_t head_ = 0;
};

}  // namespace couteau
