#include "module.h"

#include <dlfcn.h>

#include <filesystem>

#include "installed_folder.h"

namespace couteau {

void* moduleEntry(const std::string& name, const char* symbol, std::string& error) {
  const std::filesystem::path folder = installedFolder(COUTEAU_MODULE_DIR, error);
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
