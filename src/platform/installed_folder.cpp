#include "installed_folder.h"

#include <system_error>

namespace couteau {

std::filesystem::path installedFolder(const std::filesystem::path& relative, std::string& error) {
  std::error_code code;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) {
    error = "cannot find the program's own file: " + code.message();
    return {};
  }
  return (program.parent_path() / relative).lexically_normal();
}

}  // namespace couteau
