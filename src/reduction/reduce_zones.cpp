#include "reduction.h"

#include <cmath>
#include <limits>

#include "last_zone.h"
#include "mirror_record.h"

namespace couteau {

namespace {

void computeMirrorConstants(MirrorTest& test) {
  test.focal = static_cast<float>(Extended{test.radius} / 2);
  test.focalRatio = static_cast<float>(Extended{test.focal} / test.diameter);
  test.airyRadius = static_cast<float>(Extended{0.6832f} * test.focalRatio);
}

void computeReadingExcess(MirrorTest& test, int n) {
  ZoneTable& zones = test.zoneTable;
  for (int i = 1; i <= n; ++i) {
    zones.hm2R[i] = static_cast<float>(Extended{zones.hm[i]} * zones.hm[i] / test.radius);
    zones.hm4f[i] = static_cast<float>(zones.hm[i] / (Extended{test.focal} * 4));
    zones.md1d2[i] = static_cast<float>((Extended{zones.md1[i]} + zones.md2[i]) / 2);
    test.readingExcess[i] = static_cast<float>(Extended{zones.md1d2[i]} - zones.hm2R[i]);
  }
}

// The origin at which zones i and j deviate equally, on either side of it.
float pairValue(const MirrorTest& test, int i, int j) {
  const ZoneColumn& hm = test.zoneTable.hm;
  const auto& excess = test.readingExcess;
  return static_cast<float>((Extended{excess[i]} * hm[i] + Extended{excess[j]} * hm[j]) /
                            (Extended{hm[i]} + hm[j]));
}

// Proportional to the transverse aberration that zone k would have with the origin c.
Extended weightedDeviation(const MirrorTest& test, float c, int k) {
  return std::fabs(test.zoneTable.hm[k] * (Extended{c} - test.readingExcess[k]));
}

// The largest weighted deviation is smallest where two zones, one on each side, deviate
// equally and no other zone deviates more: the first such pair gives the origin.
bool findHoldingPair(MirrorTest& test, int n) {
  for (int i = 0; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float c = pairValue(test, i, j);
      test.pairDeviation = static_cast<float>(weightedDeviation(test, c, i));
      test.pairHolds = 1;
      for (int k = 0; k <= n; ++k) {
        if (k != i && k != j && weightedDeviation(test, c, k) > test.pairDeviation) {
          test.pairHolds = 0;
          break;
        }
      }
      if (test.pairHolds == 1) {
        test.vOffset = c;
        return true;
      }
    }
  }
  return false;
}

// When zones nearly tie, rounding each pair's origin to a float can let a third zone exceed
// every pair; the pair whose largest weighted deviation is smallest is then the origin.
void takeClosestPair(MirrorTest& test, int n) {
  Extended smallest = std::numeric_limits<Extended>::infinity();
  for (int i = 0; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float c = pairValue(test, i, j);
      Extended largest = 0;
      for (int k = 0; k <= n; ++k) {
        largest = std::fmax(largest, weightedDeviation(test, c, k));
      }
      if (largest < smallest) {
        smallest = largest;
        test.vOffset = c;
      }
    }
  }
}

void computeAberrations(MirrorTest& test, int n) {
  ZoneTable& zones = test.zoneTable;
  for (int i = 1; i <= n; ++i) {
    zones.mv[i] = static_cast<float>(Extended{zones.md1d2[i]} - test.vOffset);
    zones.deltaC[i] = static_cast<float>(Extended{zones.mv[i]} - zones.hm2R[i]);
    zones.lbf[i] = static_cast<float>(Extended{zones.deltaC[i]} * zones.hm4f[i] * 1000);
    zones.lbfp[i] = static_cast<float>(zones.lbf[i] / Extended{test.airyRadius});
    zones.u6[i] =
        static_cast<float>(-(1000000 * Extended{zones.deltaC[i]} * zones.hm4f[i]) / test.focal);
  }
}

// Each zone's slope error holds from its inner to its outer edge; the heights add up from the
// centre outwards.
void computeProfile(MirrorTest& test, int n) {
  ZoneColumn& hx = test.zoneTable.hx;
  test.profileHeight[0] = 0;
  hx[0] = 0;
  for (int i = 1; i <= n; ++i) {
    test.profileHeight[i] = static_cast<float>(
        test.zoneTable.u6[i] * (Extended{hx[i]} - hx[i - 1]) + test.profileHeight[i - 1]);
  }
}

}  // namespace

void reduceZones(MirrorTest& test) {
  const int n = lastZone(test);
  computeMirrorConstants(test);
  computeReadingExcess(test, n);
  if (!findHoldingPair(test, n)) {
    takeClosestPair(test, n);
  }
  computeAberrations(test, n);
  computeProfile(test, n);
  searchBestParabola(test);
}

void reduceZones() {
  reduceZones(mirrorTest);
}

}  // namespace couteau
