#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace couteau {

// What a terminal answered to the questions asked at start: its primary device attributes
// (CSI c) and the sizes of its character cell (CSI 16 t) and text area (CSI 14 t) in pixels.
struct TerminalAnswers {
  bool attributes = false;  // the device attributes came: every earlier answer came before
  bool sixel = false;       // they list sixel graphics
  int cellWidth = 0;        // 0 when not told
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
};

// Takes every complete answer out of the bytes read from the terminal, into answers; what was
// typed meanwhile stays, in its order, and so does an answer not yet complete.
void takeAnswers(std::string& bytes, TerminalAnswers& answers);

// How long the terminal has to answer the questions.
constexpr std::chrono::milliseconds kAnswerDelay{200};

// Asks the terminal of standard output for its device attributes and its cell and text area
// sizes; the answers come on standard input, which must not echo them.
void askTerminal();

// Reads the answers from standard input until the device attributes come or the deadline
// passes; gives what was typed meanwhile.
std::string readAnswers(TerminalAnswers& answers, std::chrono::steady_clock::time_point deadline);

// Every byte to standard output, whatever signal comes meanwhile: an image is never left half
// sent.
void writeAll(std::string_view bytes);

// The cell size in pixels of a terminal of columnCount by rowCount cells: as it told it, else from
// the size of its text area, else from the kernel's, else 10x20.
void cellSize(const TerminalAnswers& answers,
              int columnCount,
              int rowCount,
              int& width,
              int& height);

}  // namespace couteau
