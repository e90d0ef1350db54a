#include "terminal_answers.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <vector>

namespace couteau {

namespace {

constexpr int kSixelAttribute = 4;
constexpr int kCellSizeReport = 6;
constexpr int kAreaSizeReport = 4;
// The cell and text area sizes, the foreground and background colours, and the primary device
// attributes asked last: a terminal answers in order, so once they come what it knows of the
// others has come before.
constexpr std::string_view kQuestions = "\x1b[16t\x1b[14t\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c";
// The cell of the terminals whose size is not told.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;
// No screen holds 25 rows of larger cells: a terminal that tells one keeps the braille rather
// than have images made of a size without end.
constexpr int kLargestCell = 512;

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

// The device attributes or a size report starting with the ESC [ at `at`: the end of the
// answer taken, or `at` when the bytes there are no answer, or one still coming.
std::size_t takeReport(const std::string& bytes, std::size_t at, TerminalAnswers& answers) {
  std::vector<int> numbers;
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
    return at;
  }
  return final + 1;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// rgb:R/G/B, each of 1 to 4 hexadecimal digits scaled to 0-255 (how xterm and the terminals
// that follow it tell a colour).
std::optional<Rgb> parseRgb(std::string_view spec) {
  if (!spec.starts_with("rgb:")) {
    return std::nullopt;
  }
  spec.remove_prefix(4);
  Rgb colour{};
  for (std::size_t i = 0; i < colour.size(); ++i) {
    const std::size_t end = i + 1 < colour.size() ? spec.find('/') : spec.size();
    if (end == std::string_view::npos || end == 0 || end > 4) {
      return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : spec.substr(0, end)) {
      const int digit = hexDigit(c);
      if (digit < 0) {
        return std::nullopt;
      }
      value = value * 16 + static_cast<unsigned>(digit);
    }
    const unsigned largest = (1U << (4 * end)) - 1;
    colour[i] = static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
    spec.remove_prefix(i + 1 < colour.size() ? end + 1 : end);
  }
  return colour;
}

// The foreground (OSC 10) or background (OSC 11) colour starting with the ESC ] at `at`, up to
// its BEL or ST: the end of the answer taken, or `at` when the bytes there are no such answer,
// or one still coming. A colour in a form not read is taken all the same, and not told.
std::size_t takeColour(const std::string& bytes, std::size_t at, TerminalAnswers& answers) {
  const std::string_view rest = std::string_view(bytes).substr(at + 2);
  const bool foreground = rest.starts_with("10;");
  if (!foreground && !rest.starts_with("11;")) {
    return at;
  }
  std::size_t stop = 3;
  while (stop < rest.size() && static_cast<unsigned char>(rest[stop]) >= 0x20) {
    ++stop;
  }
  std::size_t length = 0;
  if (stop < rest.size() && rest[stop] == '\a') {
    length = stop + 1;
  } else if (stop + 1 < rest.size() && rest[stop] == '\x1b' && rest[stop + 1] == '\\') {
    length = stop + 2;
  } else {
    return at;
  }
  if (const std::optional<Rgb> colour = parseRgb(rest.substr(3, stop - 3))) {
    (foreground ? answers.foreground : answers.background) = colour;
  }
  return at + 2 + length;
}

}  // namespace

void takeAnswers(std::string& bytes, TerminalAnswers& answers) {
  std::size_t at = 0;
  while ((at = bytes.find('\x1b', at)) != std::string::npos) {
    std::size_t end = at;
    if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
      end = takeReport(bytes, at, answers);
    } else if (at + 1 < bytes.size() && bytes[at + 1] == ']') {
      end = takeColour(bytes, at, answers);
    }
    if (end == at) {
      ++at;  // a key's sequence, or an answer still coming
      continue;
    }
    bytes.erase(at, end - at);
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
    // Past the deadline, what has come is still read: the answers may have come while the
    // caller worked.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(std::max<long long>(0, left.count())));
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

bool cellSize(const TerminalAnswers& answers,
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
  if (width > kLargestCell || height > kLargestCell) {
    width = 0;
    height = 0;
    return false;
  }
  return true;
}

}  // namespace couteau
