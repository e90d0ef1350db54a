#include "results_screens.h"

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

void tableScreen() {
  screen().clear();
  keyboard().pollKey();
}

}  // namespace couteau
