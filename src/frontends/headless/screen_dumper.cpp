#include <cstdio>
#include <iostream>
#include <system_error>

#include "headless.h"
#include "language.h"
#include "replacement_file.h"

namespace couteau {

void ScreenDumper::dump(const Display& display) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", ++count_);
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  const std::filesystem::path base = directory_ / name;
  const bool written = replaceFile(base.string() + ".txt", display.text()) &&
                       replaceFile(base.string() + ".png", encodePng(display));
  // The run goes on without its screens rather than stop on a full disk or a bad folder.
  if (!written && !failed_) {
    failed_ = true;
    std::cerr << "couteau: "
              << translated("cannot write the screens to {folder}",
                            {{"folder", directory_.string()}})
              << "\n";
  }
}

}  // namespace couteau
