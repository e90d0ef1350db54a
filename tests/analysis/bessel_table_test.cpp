#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "bessel_table.h"

namespace couteau {
namespace {

TEST(BesselTable, WithinItsReachAndPast) {
  const BesselTable table(100);
  for (const double x : {0.0, 0.3, 2.404825557695773, 17.7, 99.9, 100.5, 250.0}) {
    EXPECT_NEAR(table(x), j0(x), 1e-6) << x;
  }
}

// However far the star's rays go, from a short wavelength or a mirror's large errors, the
// table stays small: past its nodes J0 itself is worked out.
TEST(BesselTable, BoundedForAnyReach) {
  constexpr std::size_t kMostBytes = std::size_t{32} << 20;
  for (const double reach :
       {1e5, 1e7, 1e12, 1e30, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_LE(BesselTable::nodesFor(reach) * 2 * sizeof(double), kMostBytes) << reach;
  }
  EXPECT_GE(BesselTable::nodesFor(100), 802u) << "the table reaches its argument";
  const BesselTable table(1e30);
  for (const double x : {1.5, 1e6, 1e9}) {
    EXPECT_NEAR(table(x), j0(x), 1e-6) << x;
  }
}

}  // namespace
}  // namespace couteau
