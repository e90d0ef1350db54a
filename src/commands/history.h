#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "journal_entry.h"

namespace CLI {
class App;
}

namespace couteau {

// A mirror as `--mirror D/R` names it; none when the text is not of that form.
struct MirrorSize {
  float diameter = 0;
  float radius = 0;
};
std::optional<MirrorSize> parseMirrorSize(const std::string& text);

// One line per test, newest last, under French headings, UTF-8.
std::string historyTable(std::span<const JournalTest> tests);
// The tests as a JSON array, their journal entries with the summary's precision.
std::string historyJson(std::span<const JournalTest> tests);

// `couteau history`: its options, and what runs it.
std::function<int()> defineHistory(CLI::App& command);

}  // namespace couteau
