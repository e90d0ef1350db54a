#pragma once

#include <filesystem>
#include <string>

namespace couteau {

// A folder installed beside the program: the relative path from the folder of the program's own
// file, which the build tree and an installed prefix lay out alike, never from the environment
// or the working folder. Empty, with the reason in error, when the program's own file cannot be
// found.
std::filesystem::path installedFolder(const std::filesystem::path& relative, std::string& error);

}  // namespace couteau
