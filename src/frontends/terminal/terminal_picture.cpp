/*
 * Puts a grey picture on the terminal as a sixel image or as braille text. Opening the terminal
 * sends the questions with echo off; area() later reads the answers, restores the modes and
 * reports the room there is. A caller can scale with fitted() in between or after, then show the
 * result through showSixel() or showLines(). Both renderings dither with the same 4x4 matrix. The
 * saved modes are shared with a signal handler, so they stand outside the class.
 */
#include "terminal_picture.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>

#include "cp437.h"
#include "module.h"
#include "terminal_answers.h"
#include "terminal_cells.h"

namespace couteau {

namespace {

// The thresholds of a 4x4 ordered dither, in sixteenths.
constexpr std::array<std::array<int, 4>, 4> kBayer{{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// The added half keeps the result between 1/32 and 31/32, so level 0 never passes and level 255
// always does. Neither coordinate may be negative.
double threshold(int x, int y) {
  return (kBayer[static_cast<std::size_t>(y % 4)][static_cast<std::size_t>(x % 4)] + 0.5) / 16;
}

// Black past the right and bottom edges, for braille cells that overhang the picture: one 3 pixels
// wide takes two cells, the second with its right column dark.
std::uint8_t levelAt(const GreyPicture& picture, int x, int y) {
  if (x >= picture.widthPx || y >= picture.heightPx) {
    return 0;
  }
  return picture.at(x, y);
}

// The terminal's modes while its answers come, given back by a signal that ends the program
// before the answers are read.
termios shellModes{};
constexpr std::array kEndingSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The default action must be back before raise(), or the signal would come here again instead of
// ending the program. A parent process then still sees which signal ended it.
void giveModesBack(int number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  std::signal(number, SIG_DFL);
  raise(number);
}

// asked_ is true from the constructor until giveBack(), while the modes and signal handlers are
// changed. Only one asking instance may live at a time, since shellModes is shared.
class AskedTerminal final : public PictureTerminal {
 public:
  explicit AskedTerminal(bool ask) : asked_(ask) {
    if (!asked_) {
      return;
    }
    tcgetattr(STDIN_FILENO, &shellModes);
    termios quiet = shellModes;
    // Without ICANON the answers can be read without waiting for a line end. ISIG is left alone,
    // so Ctrl+C still raises SIGINT.
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // The handlers go in after shellModes is filled and before the modes change, so a signal at
    // any point here restores valid modes.
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      previous_[i] = std::signal(kEndingSignals[i], giveModesBack);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    askTerminal();
    // Counted from the asking, not from area(): time the caller spends in between uses up the same
    // delay.
    deadline_ = std::chrono::steady_clock::now() + kAnswerDelay;
  }

  // Restores the modes when area() was never called; otherwise does nothing.
  ~AskedTerminal() override { giveBack(); }

  // Only the first call reads answers; a later one works from blank ones.
  Area area() override {
    TerminalAnswers answers;
    if (asked_) {
      readAnswers(answers, deadline_);
      giveBack();
    }
    // The call can succeed and still report zero columns or rows, which is treated like a failure.
    winsize size{};
    Area area;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      area.columns = size.ws_col;
      area.rows = size.ws_row;
    } else {
      area.columns = 80;
      area.rows = 24;
    }
    // A cell too large for images keeps the braille, drawn as if of 10x20 pixels.
    area.sixel = cellSize(answers, area.columns, area.rows, area.cellWidthPx, area.cellHeightPx) &&
                 (answers.sixel || sixel_);
    if (!area.sixel && area.cellWidthPx == 0) {
      area.cellWidthPx = 10;
      area.cellHeightPx = 20;
    }
    return area;
  }

  // Encodes before writing anything, so after false the screen is untouched and the caller can
  // show braille instead.
  bool showSixel(const GreyPicture& picture, const std::vector<std::string>& lines) override {
    const std::string sixel = greySixel(picture);
    if (sixel.empty()) {
      return false;
    }
    // The cursor may stand on the image's last row: the text goes on a line of its own.
    writeAll(sixel + "\n");
    showLines(lines);
    return true;
  }

  void showLines(const std::vector<std::string>& lines) override {
    std::string text;
    for (const std::string& line : lines) {
      text += line + "\n";
    }
    writeAll(text);
  }

  // Replaces only the terminal's own word that it shows sixels. The cell size is still needed, so
  // area() can report no sixel even then.
  void forceSixel() { sixel_ = true; }

 private:
  // Undoes the constructor once, however often it is called. The modes go back before the
  // handlers, so a signal in between still finds the modes restored.
  void giveBack() {
    if (asked_) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
      for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        std::signal(kEndingSignals[i], previous_[i]);
      }
      asked_ = false;
    }
  }

  bool asked_;
  bool sixel_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::array<void (*)(int), kEndingSignals.size()> previous_{};
};

}  // namespace

// Both ends must be terminals, as the modes are set on standard input and the size is read from
// standard output. With Braille nothing is asked and no mode changes.
std::unique_ptr<PictureTerminal> PictureTerminal::open(TerminalGraphics graphics) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  auto terminal = std::make_unique<AskedTerminal>(graphics != TerminalGraphics::Braille);
  if (graphics == TerminalGraphics::Sixel) {
    terminal->forceSixel();
  }
  return terminal;
}

namespace {

// For each new pixel along a line, the old ones it covers and how much of each: a box of
// `old / new` old pixels.
struct Share {
  std::size_t from;
  double weight;
};

// The weights for each new pixel add up to 1. From 5 to 2 the span is 2.5: the first takes old
// pixels 0, 1 and 2 with weights 0.4, 0.4 and 0.2, the second 2, 3 and 4 with 0.2, 0.4 and 0.4.
// newCount must be above zero.
std::vector<std::vector<Share>> sharesOf(int oldCount, int newCount) {
  const double span = static_cast<double>(oldCount) / newCount;
  std::vector<std::vector<Share>> shares(static_cast<std::size_t>(newCount));
  for (int i = 0; i < newCount; ++i) {
    const double low = i * span;
    const double high = low + span;
    // The test against oldCount stops a rounding error in high from reaching past the last old
    // pixel.
    for (auto old = static_cast<int>(low); old < high && old < oldCount; ++old) {
      const double covered = std::min<double>(old + 1, high) - std::max<double>(old, low);
      shares[static_cast<std::size_t>(i)].push_back(
          {static_cast<std::size_t>(old), covered / span});
    }
  }
  return shares;
}

}  // namespace

// Never enlarges, and keeps at least one pixel each way. 800x400 into 200x200 gives scale 0.25 and
// 200x100; with aspect 2 the height is halved again, to 50. The picture's sizes are divisors, so
// neither may be zero.
GreyPicture fitted(const GreyPicture& picture, int widthPx, int heightPx, double aspect) {
  const double scale = std::min(
      {1.0, widthPx / static_cast<double>(picture.widthPx), heightPx * aspect / picture.heightPx});
  GreyPicture result;
  result.widthPx = std::max(1, static_cast<int>(std::floor(picture.widthPx * scale)));
  result.heightPx = std::max(1, static_cast<int>(std::floor(picture.heightPx * scale / aspect)));
  // Across each row, then down each column of what that gives.
  const auto oldWidth = static_cast<std::size_t>(picture.widthPx);
  const auto newWidth = static_cast<std::size_t>(result.widthPx);
  const std::vector<std::vector<Share>> across = sharesOf(picture.widthPx, result.widthPx);
  const std::vector<std::vector<Share>> down = sharesOf(picture.heightPx, result.heightPx);
  // Kept as doubles, so that rounding happens once, after the second pass.
  std::vector<double> rows(static_cast<std::size_t>(picture.heightPx) * newWidth);
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.heightPx); ++y) {
    const std::uint8_t* row = picture.levels.data() + y * oldWidth;
    for (std::size_t x = 0; x < newWidth; ++x) {
      double sum = 0;
      for (const Share& share : across[x]) {
        sum += row[share.from] * share.weight;
      }
      rows[y * newWidth + x] = sum;
    }
  }
  result.levels.resize(newWidth * static_cast<std::size_t>(result.heightPx));
  for (std::size_t y = 0; y < static_cast<std::size_t>(result.heightPx); ++y) {
    for (std::size_t x = 0; x < newWidth; ++x) {
      double sum = 0;
      for (const Share& share : down[y]) {
        sum += rows[share.from * newWidth + x] * share.weight;
      }
      // Adding 0.5 rounds to the nearest level; the cap holds white, which comes to 255.5, at 255.
      result.levels[y * newWidth + x] = static_cast<std::uint8_t>(std::min(255.0, sum + 0.5));
    }
  }
  return result;
}

std::vector<std::string> brailleLines(const GreyPicture& picture) {
  std::vector<std::string> lines;
  for (int top = 0; top < picture.heightPx; top += 4) {
    std::string line;
    for (int left = 0; left < picture.widthPx; left += 2) {
      char32_t dots = 0;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          // The threshold follows the pixel's place in the whole picture, so the pattern runs on
          // across cells. Level 128 lights 8 of each 16 dots: 255 * 7.5/16 is 119.5, but 255 *
          // 8.5/16 is 135.5.
          if (levelAt(picture, left + x, top + y) > 255 * threshold(left + x, top + y)) {
            dots |= brailleDot(y, x);
          }
        }
      }
      appendUtf8(line, kBrailleBlank + dots);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string greySixel(const GreyPicture& picture) {
  std::vector<std::uint8_t> indexes(picture.levels.size());
  for (int y = 0; y < picture.heightPx; ++y) {
    for (int x = 0; x < picture.widthPx; ++x) {
      // The threshold decides which of the two nearest greys is used. Level 100 scales to 5.88, so
      // 14 of 16 positions give grey 6 and two give 5. Black stays 0 and white stays 15.
      const double grey = levelAt(picture, x, y) * (kSixelGreys - 1) / 255.0 + threshold(x, y);
      indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.widthPx) +
              static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::min<double>(kSixelGreys - 1, std::floor(grey)));
    }
  }
  std::string error;
  auto* encode = moduleFunction<decltype(couteau_encode_grey_sixel)>(
      "sixel", "couteau_encode_grey_sixel", error);
  std::string sixel;
  // A failed encoder may leave part of an image behind, hence the clearing. The reason in error
  // goes no further; callers see only the empty string.
  if (encode == nullptr || !encode(indexes.data(), picture.widthPx, picture.heightPx, sixel)) {
    sixel.clear();
  }
  return sixel;
}

}  // namespace couteau
