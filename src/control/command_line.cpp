#include "command_line.h"

namespace couteau {

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine options;
  if (!args.empty()) {
    options.keysFile = std::string(args.front());
  }
  return options;
}

std::string usageText() {
  return "usage: couteau [--keys FILE]\n";
}

}  // namespace couteau
