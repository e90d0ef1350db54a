/*
 * Finds the running program through the /proc/self/exe link and joins the relative path to its
 * folder.
 */
#include "installed_folder.h"

#include <system_error>

#include "language.h"
#include "system_errors.h"

namespace couteau {

std::filesystem::path installedFolder(const std::filesystem::path& relative, std::string& error) {
  std::error_code code;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) {
    error = translated("cannot find the program's own file: {error}",
                       {{"error", systemErrorText(code.value())}});
    return {};
  }
  // Works on the text alone, so the folder need not exist.
  return (program.parent_path() / relative).lexically_normal();
}

}  // namespace couteau
