#include "entry.h"

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

void readingsScreen() {
  screen().clear();
}

}  // namespace couteau
