// The X driver the end-to-end tests stand on: it finds the program's windows
// by the title the program gives them, and only those, also with a window
// manager whose own windows carry names of their own.
#include <gtest/gtest.h>

#include "XDriver.h"

namespace {

using Driver = app_test::XDriver;

TEST(DriverOnX, FindsTheProgramsWindowsByTitleAndNotTheWindowManagers) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  EXPECT_EQ(drv.Windows("Kestrane ").size(), 1u) << "the main window, once";
  // The window manager names a window of its own "Openbox": a dialog
  // waited for or waited away by the start of its title ("Open") is not it.
  EXPECT_TRUE(drv.Windows("Open").empty());
  EXPECT_TRUE(drv.WaitGone("Open", 5));
  struct Case {
    const char* keys;
    const char* title;
  };
  for (const Case& c : {Case{"ctrl+o", "Open file"}, Case{"ctrl+n", "New drawing"}}) {
    SCOPED_TRACE(c.title);
    drv.Run(std::string("key ") + c.keys);
    ASSERT_TRUE(drv.WaitTitle(c.title)) << "not found";
    EXPECT_EQ(drv.Windows(c.title).size(), 1u);
    // A whole title ends in '$'; the start of one does not match it so.
    EXPECT_TRUE(drv.Windows(std::string(c.title).substr(0, 4) + "$").empty());
    ASSERT_TRUE(drv.WaitFocused(c.title)) << "it did not take the keyboard";
    drv.Run("key Escape");
    EXPECT_TRUE(drv.WaitGone(c.title)) << "still found once closed";
    ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not get the keyboard back";
  }
}

}  // namespace
