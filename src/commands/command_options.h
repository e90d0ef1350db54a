#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace couteau {

// The commands that read the journal take `--journal FILE` alike.
void addJournalOption(CLI::App& command, std::optional<std::string>& journal);
// The journal named, or the user's; none without a home to find it in.
std::optional<std::filesystem::path> journalPathOf(const std::optional<std::string>& journal);

// A decimal number written whole (no unit, no text after it), finite; none otherwise.
std::optional<double> readDecimal(const std::string& text);

// The number an option is given; throws std::invalid_argument naming the option otherwise.
double numberOf(const std::string& option, const std::string& text);

// A test of the journal by its number, 1 or more; throws std::invalid_argument otherwise.
int testNumberOf(const std::string& text);

}  // namespace couteau
