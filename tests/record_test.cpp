/*
 * Checks that a fresh record has no zones and no client text but full-size tables, and that
 * indexOf sends 2.5 to 2 but 3.5 to 4.
 */
#include <gtest/gtest.h>

#include "mirror_test.h"

namespace couteau {
namespace {

TEST(Record, StartsEmpty) {
  const MirrorTest fresh;
  EXPECT_EQ(fresh.zoneCount, 0.0f);
  EXPECT_TRUE(fresh.clientRef.empty());
  EXPECT_EQ(fresh.zoneTable.hx.size(), 7u);
  EXPECT_EQ(fresh.parabolaHeight.size(), 5u);
}

TEST(Record, IndexRoundsHalvesToEven) {
  EXPECT_EQ(indexOf(2.5f), 2);
  EXPECT_EQ(indexOf(3.5f), 4);
  EXPECT_EQ(indexOf(-0.5f), 0);
  EXPECT_EQ(indexOf(4.0f), 4);
}

}  // namespace
}  // namespace couteau
