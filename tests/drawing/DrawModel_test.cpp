#include <gtest/gtest.h>

#include "drawing/DrawCurve.h"

TEST(DrawModel, Builds) {
  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
  EXPECT_EQ(dc.LCObjects[0].size(), 3u);
}
