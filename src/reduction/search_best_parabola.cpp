#include "reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "last_zone.h"
#include "mirror_record.h"

namespace couteau {

namespace {

// The key is the value rounded down to five decimals, towards minus infinity for negative values
// too: floor(x × 100000) / 100000. The division by 100000 keeps the order of the floors, so the
// floor alone is compared. A float times 100000 is exact in extended precision, so the key rounds
// the stored value itself, and its floor has few enough digits to be exact in a double.
double sortKey(float value) {
  return static_cast<double>(std::floor(Extended{value} * 100000));
}

Extended squared(float radiusMm) {
  return Extended{radiusMm} * radiusMm;
}

// Each candidate passes through the highest or the lowest profile point, lies above or below
// the profile accordingly, and seeks its partner edge outwards (+1) or inwards (-1).
struct Candidate {
  bool onHighest;
  int step;
};
constexpr Column<Candidate, 5> candidates{{{{}, {true, +1}, {false, -1}, {true, -1}, {false, +1}}}};

void findExtremes(MirrorTest& test, int n) {
  for (int i = 0; i <= n; ++i) {
    test.sortBuffer[i] = test.profileHeight[i];
  }
  sortByKey(test);
  test.highestHeight = test.sortBuffer[n];
  test.lowestHeight = test.sortBuffer[0];
  for (int i = 0; i <= n; ++i) {
    if (test.profileHeight[i] == test.highestHeight) {
      test.maxEdge = static_cast<float>(i);
    }
    if (test.profileHeight[i] == test.lowestHeight) {
      test.minEdge = static_cast<float>(i);
    }
  }
}

// Lays candidate t through the anchor edge m and the edge i, then tells whether the whole
// profile stays on the candidate's side of it.
void layThrough(MirrorTest& test, int t, int m, int i, int n) {
  const ZoneColumn& hx = test.zoneTable.hx;
  const auto& height = test.profileHeight;
  test.parabolaA[t] =
      static_cast<float>((Extended{height[i]} - height[m]) / (squared(hx[i]) - squared(hx[m])));
  test.parabolaB[t] = static_cast<float>(height[m] - squared(hx[m]) * test.parabolaA[t]);
  for (int k = 0; k <= n; ++k) {
    test.parabolaHeight[t][k] =
        static_cast<float>(squared(hx[k]) * test.parabolaA[t] + test.parabolaB[t]);
    test.deviation[k] = static_cast<float>(Extended{height[k]} - test.parabolaHeight[t][k]);
  }
  test.candidateFits = 1;
  for (int k = 0; k <= n; ++k) {
    const bool beyond =
        candidates[t].onHighest ? test.deviation[k] > 0.001f : test.deviation[k] < -0.001f;
    if (beyond) {
      test.candidateFits = 0;
    }
  }
}

void tryCandidate(MirrorTest& test, int t, int n) {
  const Candidate& candidate = candidates[t];
  const int m = std::clamp(indexOf(candidate.onHighest ? test.maxEdge : test.minEdge), 0, n);
  const int lastEdge = candidate.step > 0 ? n : 0;
  if (m == lastEdge) {
    test.largestDeviation[t] = 0;
    test.lambdaRatio[t] = 0;
    return;
  }
  // With strictly increasing radii some edge always passes. With any other radii the search
  // stops at the last edge in its direction and keeps that line: it never leaves the table.
  int i = m;
  do {
    i += candidate.step;
    layThrough(test, t, m, i, n);
  } while (test.candidateFits == 0 && i != lastEdge);
  test.largestDeviation[t] = measureDeviation(test);
  // A profile on the candidate at every edge is as good as a mirror can be.
  test.lambdaRatio[t] = test.largestDeviation[t] == 0
                            ? std::numeric_limits<float>::infinity()
                            : static_cast<float>(560 / Extended{test.largestDeviation[t]});
}

}  // namespace

void searchBestParabola(MirrorTest& test) {
  const int n = lastZone(test);
  findExtremes(test, n);
  for (int t = 1; t <= 4; ++t) {
    tryCandidate(test, t, n);
  }
  float best = 0;
  for (int t = 1; t <= 4; ++t) {
    if (test.lambdaRatio[t] > best) {
      best = test.lambdaRatio[t];
      test.bestParabola = static_cast<float>(t);
    }
  }
}

void sortByKey(MirrorTest& test) {
  auto& buffer = test.sortBuffer;
  const int n = lastZone(test);
  // A key depends on its entry alone: each is worked out once and moves with its entry.
  Column<double, 7> keys{};
  for (int k = 0; k <= n; ++k) {
    keys[k] = sortKey(buffer[k]);
  }
  for (int k = 0; k <= n; ++k) {
    for (int i = k; i <= n; ++i) {
      if (keys[k] > keys[i]) {
        std::swap(buffer[k], buffer[i]);
        std::swap(keys[k], keys[i]);
      }
    }
  }
}

float measureDeviation(MirrorTest& test) {
  const int n = lastZone(test);
  for (int k = 0; k <= n; ++k) {
    test.sortBuffer[k] = std::fabs(test.deviation[k]);
  }
  sortByKey(test);
  return test.sortBuffer[n];
}

}  // namespace couteau
