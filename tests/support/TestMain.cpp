// The main of every test binary. Test discovery runs the binary without the
// caller's environment, so the settings every test relies on are made here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  kestrane_test::PrepareEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
