#pragma once

#include <functional>
#include <optional>
#include <string>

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

// `couteau history`: its options, and what runs it.
std::function<int()> defineHistory(CLI::App& command);

}  // namespace couteau
