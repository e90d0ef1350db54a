#include "entry.h"

#include "mirror_test.h"
#include "runtime.h"

namespace couteau {

void parametersScreen() {
  screen().clear();
}

void zoneEntry() {}

void defaultZoneSet() {}

}  // namespace couteau
