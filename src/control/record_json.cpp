#include "record_json.h"

namespace couteau {

std::string recordJson(const MirrorTest&) {
  return "{}";
}

}  // namespace couteau
