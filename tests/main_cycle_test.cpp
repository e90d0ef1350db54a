/*
 * Runs the program headless with no keys and expects exit status 0 and at least one screen.
 */
#include <gtest/gtest.h>

#include "headless_run.h"

namespace couteau {
namespace {

using testing::HeadlessRun;
using testing::runHeadless;

TEST(MainCycle, KeysRunningOutEndTheRunWithStatusZero) {
  HeadlessRun run;
  runHeadless(run, "");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.screens.empty());
}

}  // namespace
}  // namespace couteau
