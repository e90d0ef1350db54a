/*
 * Holds the shared test record and rounds its floats to indices.
 */
#include "mirror_record.h"

#include <cmath>

namespace couteau {

MirrorTest mirrorTest;

int indexOf(float value) {
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace couteau
