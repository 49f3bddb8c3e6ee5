// A pop-up menu on a real window system: the test starts a virtual X
// server, runs itself again there, and a real click outside the menu (sent
// through the X server) closes it.
#include <gtest/gtest.h>

#include <string>

#include "platform/Menus.h"
#include "platform/Window.h"
#include "support/VirtualX.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_MENUS_ON_X";

bool gClicked = false;

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static int idles = 0;
  if (m == WM_ENTERIDLE && w == static_cast<WPARAM>(MSGF_MENU)) {
    // The first idle: let the window system show the menu; then a real
    // press far from every window of ours.
    if (++idles == 1) {
      SetTimer(h, 1, 300, nullptr);
    }
    return 0;
  }
  if (m == WM_TIMER && w == 1) {
    KillTimer(h, 1);
    EXPECT_TRUE(kestrane_test::RealClick(600, 420));
    gClicked = true;
    // Should the click not end the menu, the test must still end.
    SetTimer(h, 2, 5000, nullptr);
    return 0;
  }
  if (m == WM_TIMER && w == 2) {
    KillTimer(h, 2);
    ADD_FAILURE() << "the click outside did not close the menu";
    EndMenu();
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

void RunInWindow() {
  platform::InitializeApplication();
  WNDCLASS wc;
  wc.lpszClassName = u"MenuOnXOwner";
  wc.lpfnWndProc = MakeWindowProc(OwnerProc);
  ASSERT_TRUE(RegisterClass(wc));
  HWND owner = CreateWindowEx(0, u"MenuOnXOwner", u"owner", WS_POPUP | WS_VISIBLE, 20, 20, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  for (int i = 0; i < 20; ++i) platform::ProcessMessages(false);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, u"&One");
  AppendMenu(m, MF_STRING, 2, u"&Two");
  BOOL cmd = TrackPopupMenu(m, TPM_RETURNCMD, 60, 60, 0, owner, nullptr);
  EXPECT_EQ(cmd, 0);
  EXPECT_TRUE(gClicked) << "the menu ended before the click";
  EXPECT_FALSE(InMenuLoop());
  EXPECT_EQ(GetCapture(), nullptr);
  for (HWND w : GetTopLevelWindows()) EXPECT_NE(GetClassName(w), MENU_WINDOW_CLASS);
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(MenusOnX, ARealClickOutsideClosesThePopup) {
  kestrane_test::TestOnVirtualX(kInsideX, RunInWindow, "640x480x24", kestrane_test::kRunOnXBound);
}

}  // namespace
