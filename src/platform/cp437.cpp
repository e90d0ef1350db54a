#include "cp437.h"

namespace couteau {

std::string cp437(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace couteau
