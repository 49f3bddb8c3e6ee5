// The X driver the end-to-end tests stand on: it finds the program's windows
// by the title the program gives them, and only those, also with a window
// manager whose own windows carry names of their own; it says so when that
// window manager has ended, and its servers take displays of their own.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <signal.h>

#include <chrono>
#include <set>
#include <thread>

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

// A window manager that ends during a test (killed, and left unreaped as a
// zombie) fails the test at the next wait, saying so and showing what the
// manager printed, instead of letting every wait for a frame or the focus
// run to its bound.
TEST(DriverOnX, AWindowManagerThatEndedFailsTheTestAtOnce) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("openbox"))
    GTEST_SKIP() << "no virtual X server, xdotool or openbox";
  Driver drv;
  drv.withWindowManager = true;
  // The manager's process prints a line of its own first, then becomes
  // openbox: the failure must carry what it printed, whatever openbox
  // itself prints on this machine (perhaps nothing at all).
  const std::string mark = "a line the window manager printed at its start";
  drv.windowManagerCommand = {"sh", "-c", "echo '" + mark + "' >&2; exec openbox --sm-disable"};
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  ASSERT_FALSE(drv.WindowManagerEnded());
  // What it printed is told with the failure, to say why a manager ended.
  const std::string printed = app_test::ReadFile(drv.windowManagerLog);
  ASSERT_EQ(printed.rfind(mark + "\n", 0), 0u) << printed;
  ASSERT_EQ(::kill(drv.windowManager.pid, SIGKILL), 0);
  const auto start = std::chrono::steady_clock::now();
  bool found = true;
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    found = drv.WaitTitle("No window of this name");
  }
  ASSERT_EQ(failures.size(), 1);
  const std::string told = failures.GetTestPartResult(0).message();
  EXPECT_NE(told.find("the window manager (openbox) ended"), std::string::npos) << told;
  EXPECT_NE(told.find("killed by signal 9"), std::string::npos) << told;
  EXPECT_NE(told.find("it printed:\n" + printed), std::string::npos) << told;
  EXPECT_FALSE(found);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(Driver::kBound / 2))
      << "the wait ran on to its bound";
  // Said once; later waits end at once too.
  EXPECT_FALSE(drv.WaitFocused("No window of this name"));
  EXPECT_TRUE(drv.WindowManagerEnded());
}

// A click returns once the program has dealt with it, however long the
// program takes: here it is held stopped while the click is sent, as a busy
// machine holds it, and let go a while later. The menu item clicked opens
// the new-drawing dialog, which is up the moment the click returns (with no
// window manager, a window the program shows is shown at once). With a
// window manager the click waits for it too, and then the dialog comes.
TEST(DriverOnX, AClickReturnsOnceTheProgramHasDealtWithIt) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  for (const bool manager : {false, true}) {
    if (manager && !kestrane_test::HaveProgram("openbox")) continue;
    SCOPED_TRACE(manager ? "with a window manager" : "without a window manager");
    Driver drv;
    drv.withWindowManager = manager;
    app_test::ForgetProgramSettings();
    ASSERT_NO_FATAL_FAILURE(drv.Start());
    constexpr int kFile = 16, kNewRow = 32;  // the classic menu's File, and its New
    ASSERT_TRUE(drv.ClickOpening(kFile, 9, kFile + 30, kNewRow)) << "the File menu did not open";
    ASSERT_EQ(::kill(drv.program.pid, SIGSTOP), 0);
    // Not a wait: how long the program stays stopped, far longer than a
    // click was once given.
    std::thread release([pid = drv.program.pid] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      ::kill(pid, SIGCONT);
    });
    drv.Click(kFile + 30, kNewRow);
    const bool shown = !drv.Windows("New drawing").empty();
    release.join();
    if (!manager) EXPECT_TRUE(shown) << "the click returned before the program dealt with it";
    ASSERT_TRUE(drv.WaitTitle("New drawing")) << "the new-drawing dialog did not open";
    ASSERT_TRUE(drv.WaitFocused("New drawing"));
    drv.Run("key Escape");
    EXPECT_TRUE(drv.WaitGone("New drawing"));
  }
}

// Test servers take displays far above those a desktop takes, one each:
// two started side by side get two numbers, both of the tests' own.
TEST(DriverOnX, VirtualServersTakeDisplaysOfTheirOwn) {
  if (!kestrane_test::HaveProgram("Xvfb")) GTEST_SKIP() << "no virtual X server";
  kestrane_test::Child first, second;
  const int a = kestrane_test::StartVirtualX(first, "64x64x24");
  const int b = kestrane_test::StartVirtualX(second, "64x64x24");
  EXPECT_GE(a, 1000);
  EXPECT_GE(b, 1000);
  EXPECT_NE(a, b);
}

}  // namespace
