// A test binary with the shared test main whose tests end the process in
// the ways the main must catch (and the ways it must let be), run by the
// test support's own tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/exit_chain.h"

TEST(Probe, Finishes) { SUCCEED(); }

TEST(Probe, HaltsHalfWay) {
  platform::Halt(0);
}

TEST(Probe, ExitsHalfWay) {
  std::exit(0);
}

TEST(Probe, DeathTestHalts) {
  EXPECT_EXIT(platform::Halt(3), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
}
