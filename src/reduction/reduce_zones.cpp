#include "reduction.h"

#include "mirror_test.h"

namespace couteau {

void reduceZones() {
  searchBestParabola();
}

}  // namespace couteau
