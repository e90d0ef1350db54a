#pragma once

#include "mirror_record.h"

namespace couteau::testing {

// The worked example as the screens leave it before the reduction: 200 mm, R 2000 mm, the
// default zones and the eight readings, each shifted by `shiftMm`, in floats.
inline MirrorTest workedExampleRecord(double shiftMm = 0) {
  MirrorTest test;
  test.diameter = 200;
  test.radius = 2000;
  test.zoneCount = 4;
  const float edges[] = {36, 66, 83, 100};
  const float md1[] = {10.15f, 11.30f, 12.75f, 14.19f};
  const float md2[] = {10.17f, 11.32f, 12.77f, 14.21f};
  for (int i = 1; i <= 4; ++i) {
    test.zoneTable.hx[i] = edges[i - 1];
    test.zoneTable.md1[i] = static_cast<float>(md1[i - 1] + shiftMm);
    test.zoneTable.md2[i] = static_cast<float>(md2[i - 1] + shiftMm);
  }
  return test;
}

}  // namespace couteau::testing
