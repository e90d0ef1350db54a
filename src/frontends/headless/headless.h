#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display.h"
#include "grey_picture.h"
#include "keyboard.h"

namespace couteau {

// The special keys by their names in a key file.
inline constexpr std::array<std::pair<std::string_view, SpecialKey>, 26> kKeyNames{{
    {"Enter", SpecialKey::Enter},
    {"Esc", SpecialKey::Esc},
    {"Backspace", SpecialKey::Backspace},
    {"Tab", SpecialKey::Tab},
    {"Up", SpecialKey::Up},
    {"Down", SpecialKey::Down},
    {"Left", SpecialKey::Left},
    {"Right", SpecialKey::Right},
    {"Home", SpecialKey::Home},
    {"End", SpecialKey::End},
    {"PgUp", SpecialKey::PgUp},
    {"PgDn", SpecialKey::PgDn},
    {"Ins", SpecialKey::Ins},
    {"Del", SpecialKey::Del},
    {"F1", SpecialKey::F1},
    {"F2", SpecialKey::F2},
    {"F3", SpecialKey::F3},
    {"F4", SpecialKey::F4},
    {"F5", SpecialKey::F5},
    {"F6", SpecialKey::F6},
    {"F7", SpecialKey::F7},
    {"F8", SpecialKey::F8},
    {"F9", SpecialKey::F9},
    {"F10", SpecialKey::F10},
    {"F11", SpecialKey::F11},
    {"F12", SpecialKey::F12},
}};

// A key file: UTF-8 text in which a line break (LF, CR LF or a lone CR) is Enter, a tab is Tab,
// "{Name}" a special key ({Enter} {Esc} {Backspace} {Tab} {Up} {Down} {Left} {Right} {Home}
// {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}, case-sensitive), "{{" a literal brace and a lone
// "}" itself. A typographic character with no code page 437 byte gives its nearest look-alike
// (a dash "-", a curly quote a straight one, an ellipsis "..."); other control characters and
// characters with no code page 437 byte are dropped, as a keyboard would drop them. Invalid UTF-8,
// an unknown name or a "{" not closed on its line throws KeyFileError naming the line and column.
struct KeyFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::vector<Key> parseKeyFile(std::string_view text);  // throws KeyFileError

// Writes the display as DIR/NNN.txt (25 lines of 80 characters, UTF-8) and DIR/NNN.png (the
// 640x200 picture), NNN counting from 001, creating DIR when missing. A failure to write is
// told once on standard error and the run goes on.
class ScreenDumper {
 public:
  explicit ScreenDumper(std::filesystem::path directory) : directory_(std::move(directory)) {}
  void dump(const Display& display);

 private:
  std::filesystem::path directory_;
  int count_ = 0;
  bool failed_ = false;
};

// The picture as a PNG file (foreground white on black).
std::string encodePng(const Display& display);

// A picture of 8-bit greys as a PNG image.
std::string encodeGreyPng(const GreyPicture& picture);

// The headless front end: keys from a script; when they run out the run ends as an outside
// stop, status 0. Presenting calls the hook, when given, with the wait's kind and the number of
// keys taken before it: the program dumps the display there, tests keep it, fuzz targets
// check it.
class ScriptedKeys : public FrontEnd {
 public:
  using PresentHook = std::function<void(WaitKind kind, std::size_t keysTaken)>;

  explicit ScriptedKeys(std::vector<Key> keys = {}, PresentHook onPresent = {})
      : keys_(std::move(keys)), onPresent_(std::move(onPresent)) {}
  void present(WaitKind kind) override;
  Key nextKey() override;
  // More keys after those given.
  void add(std::span<const Key> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  PresentHook onPresent_;
};

}  // namespace couteau
