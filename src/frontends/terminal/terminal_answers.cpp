#include "terminal_answers.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <vector>

namespace couteau {

namespace {

constexpr int kSixelAttribute = 4;
constexpr int kCellSizeReport = 6;
constexpr int kAreaSizeReport = 4;
// The primary device attributes asked last: a terminal answers in order, so once they come
// the sizes it knows have come before.
constexpr std::string_view kQuestions = "\x1b[16t\x1b[14t\x1b[c";
// The cell of the terminals whose size is not told.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;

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

void askTerminal() {
  writeAll(kQuestions);
}

std::string readAnswers(TerminalAnswers& answers, std::chrono::steady_clock::time_point deadline) {
  std::string typed;
  while (!answers.attributes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&input, 1, static_cast<int>(left.count())) : 0;
    if (ready == 0) {
      break;
    }
    std::array<char, 256> bytes{};
    const ssize_t count = ready > 0 ? read(STDIN_FILENO, bytes.data(), bytes.size()) : -1;
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;  // what ended the input is found again by the first read for a key
    }
    typed.append(bytes.data(), static_cast<std::size_t>(count));
    takeAnswers(typed, answers);
  }
  return typed;
}

void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // the terminal went away: the next read says so
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void cellSize(const TerminalAnswers& answers,
              int columnCount,
              int rowCount,
              int& width,
              int& height) {
  winsize size{};
  if (answers.cellWidth > 0 && answers.cellHeight > 0) {
    width = answers.cellWidth;
    height = answers.cellHeight;
  } else if (answers.areaWidth > 0 && answers.areaHeight > 0 && columnCount > 0 && rowCount > 0) {
    width = answers.areaWidth / columnCount;
    height = answers.areaHeight / rowCount;
  } else if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 &&
             size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
    width = size.ws_xpixel / size.ws_col;
    height = size.ws_ypixel / size.ws_row;
  }
  if (width <= 0 || height <= 0) {
    width = kDefaultCellWidth;
    height = kDefaultCellHeight;
  }
}

}  // namespace couteau
