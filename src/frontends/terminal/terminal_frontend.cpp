#include "terminal_frontend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "cp437.h"
#include "language.h"
#include "sixel_cells.h"
#include "stop_signals.h"
#include "system_errors.h"
#include "terminal_answers.h"
#include "terminal_cells.h"
#include "terminal_input.h"

namespace couteau {

namespace {

// Long enough for the rest of an escape sequence to come over a slow link, short enough that
// Esc alone feels immediate.
constexpr int kEscapeDelayMs = 50;

// The most pixels in one image: a row of large cells goes as several images, so that memory
// stays small and a stop is seen between them.
constexpr int kLargestImage = 1 << 20;
// After an image the cursor stands at its right rather than on the next line.
constexpr std::string_view kSixelCursorRight = "\x1b[?8452h";
constexpr std::string_view kSixelCursorBelow = "\x1b[?8452l";
// Ends a sixel image a fatal signal cut short; alone it does nothing.
constexpr std::string_view kStringTerminator = "\x1b\\";

// What a terminal too small for the screens shows on its first row, cut at its width, in the
// wide characters curses draws.
std::wstring tooSmallNotice() {
  // TRANSLATORS: shown alone on the first row of a terminal smaller than the screens.
  const std::string text =
      translated("Agrandissez la fenêtre : 80 colonnes sur 25 lignes au moins");
  std::wstring wide;
  for (std::string_view rest = text; !rest.empty();) {
    const Utf8Step step = decodeUtf8(rest);
    wide += static_cast<wchar_t>(step.character.value_or(U'?'));
    rest.remove_prefix(std::min(step.length, rest.size()));
  }
  return wide;
}

// Ctrl+C stops the run with 130. While the program waits for keys it reads it as a key; at
// other times (the printer blocks, say) the terminal turns it into SIGINT, which then also
// reaches a make or a shell script that started the program.
constexpr cc_t kInterruptKey = 3;
constexpr int kInterruptStatus = 128 + SIGINT;
// The signals whose default action dumps a core end the program where it stands; the terminal
// is given back before. The others stop the run (see StopSignals).
constexpr std::array kFatalSignals{SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                   SIGFPE,  SIGSEGV, SIGXCPU, SIGXFSZ, SIGSYS};

// What the signal handlers reach: the resize waiting to be taken, and the bytes and modes that
// give the terminal back.
volatile std::sig_atomic_t resized = 0;
termios shellModes{};
std::string restoreBytes;

void onResize(int) {
  const int saved = errno;
  resized = 1;
  wakeStopWaiters();
  errno = saved;
}

void onFatalSignal(int number) {
  [[maybe_unused]] const ssize_t written =
      write(STDOUT_FILENO, restoreBytes.data(), restoreBytes.size());
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  raise(number);  // the handler was reset to the default on entry
}

std::string* collected = nullptr;
int collect(int c) {
  *collected += static_cast<char>(c);
  return c;
}

// What endwin would send, computed beforehand so that a fatal signal can send it with write.
std::string terminalRestoreBytes(bool sixel) {
  std::string bytes;
  if (sixel) {
    bytes.append(kStringTerminator).append(kSixelCursorBelow);
  }
  collected = &bytes;
  for (const char* name : {"sgr0", "rmcup", "cnorm"}) {
    const char* capability = tigetstr(name);
    if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) {
      tputs(capability, 1, collect);
    }
  }
  collected = nullptr;
  return bytes;
}

// ncursesw needs the character type of a UTF-8 locale; only that category is taken from the
// environment, so that numbers keep their point.
void takeUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

void install(int number, void (*handler)(int), int flags, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, &previous);
}

std::array<struct sigaction, kFatalSignals.size() + 1> previousActions{};

// A resize must not break a printer write.
void takeSignals() {
  std::size_t next = 0;
  install(SIGWINCH, onResize, SA_RESTART, previousActions[next++]);
  for (const int number : kFatalSignals) {
    install(number, onFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER),
            previousActions[next++]);
  }
}

void releaseSignals() {
  std::size_t next = 0;
  sigaction(SIGWINCH, &previousActions[next++], nullptr);
  for (const int number : kFatalSignals) {
    sigaction(number, &previousActions[next++], nullptr);
  }
}

// The raw modes, but with Ctrl+C as the terminal's interrupt key and no other.
termios busyModes(termios modes) {
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = kInterruptKey;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  return modes;
}

// Whether the terminal description has cursor addressing, without which nothing can be placed
// on the screen; nullopt when the terminal type is unknown.
std::optional<bool> placesCursor() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    return std::nullopt;
  }
  const char* address = tigetstr("cup");
  const bool places = address != nullptr && address != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return places;
}

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// How the images are drawn: at the terminal's cell size, in its colours.
struct ImageSetting {
  int cellWidth = 0;
  int cellHeight = 0;
  SixelColours colours;
};

class CursesTerminal final : public TerminalFrontend {
 public:
  CursesTerminal(const Display& display,
                 SCREEN* screen,
                 std::unique_ptr<StopSignals> stops,
                 const termios& rawModes,
                 std::string typed,
                 const std::optional<ImageSetting>& images,
                 std::string notice)
      : display_(display),
        screen_(screen),
        stops_(std::move(stops)),
        waitingModes_(rawModes),
        busyModes_(busyModes(rawModes)),
        typed_(std::move(typed)),
        notice_(std::move(notice)) {
    if (images) {
      sixel_ = true;
      cellWidth_ = images->cellWidth;
      cellHeight_ = images->cellHeight;
      colours_ = images->colours;
      takeSixelMode(true);
    }
    takeModes(false);
  }
  ~CursesTerminal() override;

  void present(WaitKind kind) override;
  Key nextKey() override;

 private:
  void show();
  // The terminal was cleared or repainted: every image is to be sent again.
  void forgetImages() {
    images_.forget();
    shownLines_ = {};
  }
  void showImages(const std::array<bool, Display::kRows>& rewritten);
  // The cursor after an image: at its right while the program runs, as it was for the shell.
  void takeSixelMode(bool running) const {
    if (sixel_) {
      writeAll(running ? kSixelCursorRight : kSixelCursorBelow);
    }
  }
  void readTyped();
  void decode(bool more);
  void takeWakes();
  void resize();
  void takeModes(bool waiting);

  const Display& display_;
  SCREEN* screen_;
  std::unique_ptr<StopSignals> stops_;
  termios waitingModes_;  // curses takes these again after a suspension, which starts waiting
  termios busyModes_;
  bool waiting_ = true;
  WaitKind kind_ = WaitKind::Key;
  bool stale_ = true;
  std::uint64_t shownVersion_ = 0;
  int shownRow_ = 0;
  int shownColumn_ = 0;
  std::string typed_;  // bytes not yet decoded: the start of an escape sequence
  std::deque<Key> keys_;
  bool sixel_ = false;
  int cellWidth_ = 0;  // 0 while the cells are too large for images
  int cellHeight_ = 0;
  SixelColours colours_;
  SixelCells images_;
  std::array<std::array<wchar_t, Display::kColumns>, Display::kRows> shownLines_{};
  std::string notice_;  // told once the terminal is given back
};

CursesTerminal::~CursesTerminal() {
  takeSixelMode(false);
  curs_set(1);
  endwin();
  delscreen(screen_);
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  releaseSignals();
  if (!notice_.empty()) {
    std::cerr << "couteau: " << notice_ << "\n";
  }
}

void CursesTerminal::present(WaitKind kind) {
  if (kind != kind_) {
    kind_ = kind;
    stale_ = true;
  }
  show();
}

void CursesTerminal::show() {
  if (!stale_ && shownVersion_ == display_.version() && shownRow_ == display_.cursorRow() &&
      shownColumn_ == display_.cursorColumn()) {
    return;
  }
  stale_ = false;
  shownVersion_ = display_.version();
  shownRow_ = display_.cursorRow();
  shownColumn_ = display_.cursorColumn();
  if (LINES < Display::kRows || COLS < Display::kColumns) {
    erase();
    mvaddnwstr(0, 0, tooSmallNotice().c_str(), COLS);
    curs_set(0);
    refresh();
    forgetImages();
    return;
  }
  std::array<bool, Display::kRows> rewritten{};
  for (int row = 1; row <= Display::kRows; ++row) {
    std::array<wchar_t, Display::kColumns> line{};
    for (int column = 1; column <= Display::kColumns; ++column) {
      line[static_cast<std::size_t>(column - 1)] =
          static_cast<wchar_t>(shownCharacter(display_, row, column));
    }
    // Curses may write a row's unchanged characters again: they wipe the images under them.
    auto& shown = shownLines_[static_cast<std::size_t>(row - 1)];
    rewritten[static_cast<std::size_t>(row - 1)] = line != shown;
    shown = line;
    mvaddnwstr(row - 1, 0, line.data(), Display::kColumns);
  }
  if (kind_ == WaitKind::Line) {
    curs_set(1);
    move(std::clamp(shownRow_, 1, Display::kRows) - 1,
         std::clamp(shownColumn_, 1, Display::kColumns) - 1);
  } else {
    curs_set(0);
  }
  refresh();
  if (sixel_ && cellWidth_ > 0) {
    showImages(rewritten);
  }
}

// After the characters, the cells with drawn pixels as images over them; the cursor is hidden
// meanwhile and put back where curses left it. An image on the terminal's last row would
// scroll it: that row keeps its braille.
void CursesTerminal::showImages(const std::array<bool, Display::kRows>& rewritten) {
  const SixelCells::Changes changes =
      images_.update(display_, rewritten, LINES > Display::kRows ? Display::kRows : LINES - 1);
  if (changes.images.empty() && changes.characters.empty()) {
    return;
  }
  std::string bytes = "\x1b[?25l";
  for (const auto& [row, column] : changes.characters) {
    const std::uint8_t code = display_.cell(row, column);
    const char byte = static_cast<char>(code == 0 ? ' ' : code);
    bytes += cursorTo(row, column) + utf8(std::string_view(&byte, 1));
  }
  const int cellsPerImage = std::max(1, kLargestImage / (cellWidth_ * cellHeight_));
  for (const SixelCells::Run& run : changes.images) {
    for (int first = run.first; first < run.first + run.count; first += cellsPerImage) {
      throwIfStopped();
      const int count = std::min(cellsPerImage, run.first + run.count - first);
      bytes += cursorTo(run.row, first) +
               sixelImage(scaledCells(display_, run.row, first, count, cellWidth_, cellHeight_),
                          count * cellWidth_, cellHeight_, colours_);
      writeAll(bytes);
      bytes.clear();
    }
  }
  bytes += cursorTo(getcury(curscr) + 1, getcurx(curscr) + 1);
  if (kind_ == WaitKind::Line) {
    bytes += "\x1b[?25h";
  }
  writeAll(bytes);
}

Key CursesTerminal::nextKey() {
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      takeModes(false);
      return key;
    }
    show();
    takeModes(true);
    std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {stops_->wakeFd(), POLLIN, 0}}};
    const int ready = poll(watched.data(), watched.size(), typed_.empty() ? -1 : kEscapeDelayMs);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw OutsideStop{0};
    }
    if (watched[1].revents != 0) {
      takeWakes();
    }
    if (ready == 0) {
      decode(false);
    } else if (watched[0].revents != 0) {
      readTyped();
    }
  }
}

void CursesTerminal::readTyped() {
  std::array<char, 256> bytes{};
  const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  }
  if (count <= 0) {
    throw OutsideStop{0};  // the terminal's input ended, or the terminal went away
  }
  typed_.append(bytes.data(), static_cast<std::size_t>(count));
  decode(true);
}

void CursesTerminal::decode(bool more) {
  for (;;) {
    const TypedKeys typed = decodeTypedKeys(typed_, more);
    if (typed.interrupted) {
      throw OutsideStop{kInterruptStatus};
    }
    keys_.insert(keys_.end(), typed.keys.begin(), typed.keys.end());
    typed_.erase(0, typed.used);
    if (!typed.suspended) {
      return;
    }
    // Curses' own handler gives the terminal back, stops the program, and on its resumption
    // takes the terminal again and repaints its characters.
    takeSixelMode(false);
    raise(SIGTSTP);
    takeSixelMode(true);
    forgetImages();
    stale_ = true;
  }
}

void CursesTerminal::takeWakes() {
  std::array<char, 64> wakes{};
  while (read(stops_->wakeFd(), wakes.data(), wakes.size()) > 0) {
  }
  throwIfStopped();
  if (resized != 0) {
    resized = 0;
    resize();
  }
}

void CursesTerminal::takeModes(bool waiting) {
  if (waiting != waiting_) {
    waiting_ = waiting;
    tcsetattr(STDIN_FILENO, TCSANOW, waiting ? &waitingModes_ : &busyModes_);
  }
}

void CursesTerminal::resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  stale_ = true;
  if (sixel_) {
    TerminalAnswers none;
    cellSize(none, COLS, LINES, cellWidth_, cellHeight_);
    forgetImages();
  }
  show();
}

}  // namespace

std::unique_ptr<TerminalFrontend> TerminalFrontend::open(const Display& display,
                                                         TerminalGraphics graphics) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::cerr
        << "couteau: "
        << (isatty(STDIN_FILENO) == 0
                ? translated("standard input is not a terminal; give the keys with --keys FILE")
                : translated("standard output is not a terminal; give the keys with --keys FILE"))
        << "\n";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  const std::string type = term != nullptr ? term : "";
  const std::optional<bool> places = placesCursor();
  if (!places) {
    std::cerr
        << "couteau: "
        << translated(
               "the terminal type '{type}' is unknown; set TERM, or give the keys with --keys "
               "FILE",
               {{"type", type}})
        << "\n";
    return nullptr;
  }
  if (!*places) {
    std::cerr << "couteau: "
              << translated(
                     "the terminal type '{type}' cannot place the cursor; use a terminal that can, "
                     "or --window",
                     {{"type", type}})
              << "\n";
    return nullptr;
  }
  // Asked for, the images need their module: a run without it is refused as an output that
  // cannot be made is.
  std::string moduleError;
  if (graphics == TerminalGraphics::Sixel && !sixelModuleLoads(moduleError)) {
    // TRANSLATORS: {reason} is why the module could not be loaded.
    std::cerr << "couteau: "
              << translated("--graphics sixel cannot load the sixel module: {reason}",
                            {{"reason", moduleError}})
              << "\n";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &shellModes) != 0) {
    std::cerr << "couteau: "
              << translated("cannot take the terminal: {reason}",
                            {{"reason", systemErrorText(errno)}})
              << "\n";
    return nullptr;
  }
  std::unique_ptr<StopSignals> stops;
  try {
    // Taken before curses starts, so that it keeps its own handlers out.
    stops = std::make_unique<StopSignals>();
  } catch (const std::system_error& error) {
    std::cerr << "couteau: " << error.what() << "\n";
    return nullptr;
  }
  takeSignals();

  takeUtf8Locale();
  use_tioctl(TRUE);  // the size the terminal reports, not LINES and COLUMNS left in the environment
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    releaseSignals();
    std::cerr << "couteau: " << translated("cannot take the terminal '{type}'", {{"type", type}})
              << "\n";
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  typeahead(-1);  // the keys are read here, never by curses
  curs_set(0);
  TerminalAnswers answers;
  std::string typed;
  if (graphics != TerminalGraphics::Braille) {
    askTerminal();
    typed = readAnswers(answers, std::chrono::steady_clock::now() + kAnswerDelay);
  }
  // Chosen for the terminal, the images give way to the braille without their module, which is
  // told once the terminal is given back.
  std::string notice;
  const bool sixelChosen = graphics == TerminalGraphics::Auto && answers.sixel;
  if (sixelChosen && !sixelModuleLoads(moduleError)) {
    notice = translated(
        "the terminal shows sixel images, but the sixel module cannot be loaded ({reason}): the "
        "picture was drawn in braille",
        {{"reason", moduleError}});
  }
  std::optional<ImageSetting> images;
  ImageSetting setting;
  if ((graphics == TerminalGraphics::Sixel || (sixelChosen && notice.empty())) &&
      cellSize(answers, COLS, LINES, setting.cellWidth, setting.cellHeight)) {
    // The images in the terminal's own colours, so that they are drawn as its characters are.
    if (answers.foreground && answers.background) {
      setting.colours = {*answers.foreground, *answers.background};
    }
    images = setting;
  }
  restoreBytes = terminalRestoreBytes(images.has_value());
  termios rawModes{};
  tcgetattr(STDIN_FILENO, &rawModes);
  return std::make_unique<CursesTerminal>(display, screen, std::move(stops), rawModes,
                                          std::move(typed), images, std::move(notice));
}

}  // namespace couteau
