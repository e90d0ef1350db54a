#include "terminal_answers.h"

#include <cstddef>
#include <vector>

namespace couteau {

namespace {

constexpr int kSixelAttribute = 4;
constexpr int kCellSizeReport = 6;
constexpr int kAreaSizeReport = 4;

// The numbers of a control sequence's parameters, from start up to its final byte; false
// when a byte that is neither a digit nor ';' comes first.
bool readParameters(const std::string& bytes,
                    std::size_t start,
                    std::size_t& final,
                    std::vector<int>& numbers) {
  numbers.assign(1, 0);
  for (std::size_t i = start; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
      if (numbers.back() > 100000) {
        return false;
      }
    } else if (c == ';') {
      numbers.push_back(0);
    } else {
      final = i;
      return true;
    }
  }
  final = bytes.size();  // not complete yet
  return true;
}

}  // namespace

void takeAnswers(std::string& bytes, TerminalAnswers& answers) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while ((at = bytes.find("\x1b[", at)) != std::string::npos) {
    const bool isPrivate = at + 2 < bytes.size() && bytes[at + 2] == '?';
    std::size_t final = 0;
    const bool complete =
        readParameters(bytes, at + (isPrivate ? 3 : 2), final, numbers) && final < bytes.size();
    if (complete && isPrivate && bytes[final] == 'c') {
      answers.attributes = true;
      for (std::size_t i = 1; i < numbers.size(); ++i) {
        answers.sixel = answers.sixel || numbers[i] == kSixelAttribute;
      }
    } else if (complete && !isPrivate && bytes[final] == 't' && numbers.size() == 3 &&
               (numbers[0] == kCellSizeReport || numbers[0] == kAreaSizeReport)) {
      const bool cell = numbers[0] == kCellSizeReport;
      (cell ? answers.cellHeight : answers.areaHeight) = numbers[1];
      (cell ? answers.cellWidth : answers.areaWidth) = numbers[2];
    } else {
      ++at;  // a key's sequence, or an answer still coming
      continue;
    }
    bytes.erase(at, final + 1 - at);
  }
}

}  // namespace couteau
