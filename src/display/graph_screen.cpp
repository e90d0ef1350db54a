#include "results_screens.h"

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

void graphScreen() {
  screen().clear();
}

}  // namespace couteau
