#include "date_source.h"

namespace couteau {

std::string SystemDate::today() {
  return "01-01-2000";
}

}  // namespace couteau
