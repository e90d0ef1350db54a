#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"
#include "keyboard.h"

namespace couteau {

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

// Keys from a script; when they run out the run ends as an outside stop, status 0. Dumps the
// display at every wait when a dumper is given.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys(const Display& display, std::vector<Key> keys, ScreenDumper* dumper = nullptr)
      : display_(display), keys_(std::move(keys)), dumper_(dumper) {}
  void waitStarts(WaitKind kind) override;
  Key nextKey() override;

 private:
  const Display& display_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  ScreenDumper* dumper_;
};

}  // namespace couteau
