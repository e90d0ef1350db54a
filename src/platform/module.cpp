#include "module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace couteau {

namespace {

std::filesystem::path moduleFolder(std::string& error) {
  std::error_code code;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
  if (code) {
    error = "cannot find the program's own file: " + code.message();
    return {};
  }
  return (program.parent_path() / COUTEAU_MODULE_DIR).lexically_normal();
}

}  // namespace

void* moduleEntry(const std::string& name, const char* symbol, std::string& error) {
  const std::filesystem::path folder = moduleFolder(error);
  if (folder.empty()) {
    return nullptr;
  }
  const std::string path = (folder / ("couteau_" + name + ".so")).string();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = dlerror();
    return nullptr;
  }
  void* entry = dlsym(module, symbol);
  if (entry == nullptr) {
    error = dlerror();
  }
  return entry;
}

}  // namespace couteau
