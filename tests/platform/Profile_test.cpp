// The fixed platform profile and system metrics.
#include <gtest/gtest.h>

#include "platform/Metrics.h"
#include "platform/Profile.h"
#include "platform/Window.h"

TEST(Profile, AnswersTheFixedProfile) {
  // The major version sits in the low byte and the minor in the byte above it, so 6.1 arrives as
  // 0x0106 in the low word. GetVersionEx must give the same pair unpacked.
  DWORD v = GetVersion();
  EXPECT_EQ(v & 0xFF, 6u);
  EXPECT_EQ((v >> 8) & 0xFF, 1u);
  OSVERSIONINFO info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Starts at 1 so that the 0 expected below can only come from the call writing its output.
  BOOL composition = 1;
  EXPECT_EQ(DwmIsCompositionEnabled(&composition), S_OK);
  EXPECT_EQ(composition, 0);
  EXPECT_FALSE(platform::ThemeLibraryAvailable());
  EXPECT_FALSE(platform::IsThemeActive());
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, nullptr) & ABS_AUTOHIDE, 0u);
}

TEST(Profile, MetricsComeFromOneTableAndTheScreen) {
  platform::InitializeApplication();
  struct Case {
    int index, value;
  } fixed[] = {{SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXFRAME, 4}, {SM_CYMENU, 20}, {SM_CXSMICON, 16},
               {SM_CXBORDER, 1}, {SM_CXEDGE, 2}, {SM_CXICON, 32}, {12345, 0}};
  // The last entry, 12345, is an index the table does not know and must answer 0.
  for (auto& c : fixed) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  // The screen size varies with the machine, so it is only required to be positive and to agree
  // with the metrics and the monitor.
  RECT screen = platform::ScreenRect();
  EXPECT_GT(screen.Width(), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.Width());
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.Height());
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, platform::WorkAreaRect());
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(Point(1, 1), MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(mi.rcMonitor, screen);
  EXPECT_EQ(mi.dwFlags & MONITORINFOF_PRIMARY, MONITORINFOF_PRIMARY);
  EXPECT_FALSE(GetMonitorInfo(nullptr, &mi));
}
