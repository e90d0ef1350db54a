#pragma once

#include <algorithm>

#include "mirror_record.h"

namespace couteau {

// The row of the outermost zone, N. The entry keeps the count within 1 to 6; the clamp only
// keeps every loop of the reduction inside the arrays whatever the count holds.
inline int lastZone(const MirrorTest& test = mirrorTest) {
  return std::clamp(indexOf(test.zoneCount), 0, 6);
}

}  // namespace couteau
