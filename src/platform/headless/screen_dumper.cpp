#include <cstdio>
#include <fstream>
#include <iostream>
#include <system_error>

#include "headless.h"

namespace couteau {

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

void ScreenDumper::dump(const Display& display) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", ++count_);
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  const std::filesystem::path base = directory_ / name;
  const bool written = writeFile(base.string() + ".txt", display.text()) &&
                       writeFile(base.string() + ".png", encodePng(display));
  // The run goes on without its screens rather than stop on a full disk or a bad folder.
  if (!written && !failed_) {
    failed_ = true;
    std::cerr << "couteau: cannot write the screens to " << directory_.string() << "\n";
  }
}

}  // namespace couteau
