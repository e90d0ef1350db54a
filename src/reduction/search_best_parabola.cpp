#include "reduction.h"

#include "mirror_test.h"

namespace couteau {

void searchBestParabola() {}

void sortByKey() {}

float measureDeviation() {
  return 0;
}

}  // namespace couteau
