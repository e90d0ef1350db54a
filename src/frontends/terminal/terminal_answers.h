#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace couteau {

// A colour as red, green and blue from 0 to 255.
using Rgb = std::array<std::uint8_t, 3>;

// What a terminal answered to the questions asked at start: its primary device attributes
// (CSI c), the sizes of its character cell (CSI 16 t) and text area (CSI 14 t) in pixels, and
// its text's foreground and background colours (OSC 10 and OSC 11 with "?").
struct TerminalAnswers {
  bool attributes = false;  // the device attributes came: every earlier answer came before
  bool sixel = false;       // they list sixel graphics
  int cellWidth = 0;        // 0 when not told
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
};

// Takes every complete answer out of the bytes read from the terminal, into answers; what was
// typed meanwhile stays, in its order, and so does an answer not yet complete.
void takeAnswers(std::string& bytes, TerminalAnswers& answers);

// How long the terminal has to answer the questions. Every terminal of sixel or text answers
// the device attributes, asked last, and the wait ends as they come: only one that never
// answers waits this long, which a terminal over a slow link, or on a busy machine, may need.
constexpr std::chrono::milliseconds kAnswerDelay{1000};

// Asks the terminal of standard output for its cell and text area sizes, its colours and its
// device attributes; the answers come on standard input, which must not echo them.
void askTerminal();

// Reads the answers from standard input until the device attributes come or the deadline
// passes; gives what was typed meanwhile.
std::string readAnswers(TerminalAnswers& answers, std::chrono::steady_clock::time_point deadline);

// Every byte to standard output, whatever signal comes meanwhile: an image is never left half
// sent.
void writeAll(std::string_view bytes);

// The cell size in pixels of a terminal of columnCount by rowCount cells: as it told it, else
// from the size of its text area, else from the kernel's, else 10x20; false, with no size, when
// it is too large for images.
bool cellSize(const TerminalAnswers& answers,
              int columnCount,
              int rowCount,
              int& width,
              int& height);

}  // namespace couteau
