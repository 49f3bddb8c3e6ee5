// The menu-bar hooks: stepping between menu buttons, the filter hook's
// reactions inside a menu loop.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/MessageQueue.h"
#include "platform/Messages.h"
#include "ui/toolbars/AdvToolBarMenuHooks.h"

namespace {

class ToolBarMenuHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 400, 200);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetParent(Form);
    File = AddMenuButton();
    Plain = CreateObject<TAdvToolBarButton>(Form);
    ToolBar->AddToolBarControl(Plain);
    Edit = AddMenuButton();
    View = AddMenuButton();
    Popup = CreateObject<TPopupMenu>(Form);
    Leaf = CreateObject<TMenuItem>(Popup);
    Popup->Items()->Add(Leaf);
    MenuBarCalls.EndMenuLoop = [this](TAdvCustomToolBar*) { ++Ended; };
    // As the toolbar does: the pressed button's popup is the dropped one now.
    MenuBarCalls.PressMenuButton = [this](TAdvCustomToolBar*, TAdvCustomToolBarButton* B, bool) {
      Pressed = B;
      MenuBarButtonIndex = B->Index();
    };
    MenuBarCalls.TempMenu = [this](TAdvCustomToolBar*) { return Popup; };
    MenuBarCalls.SetMenuResult = [this](TAdvCustomToolBar*) { Result = true; };
    MenuBarCalls.SetCaptureChangeCancels = [](TAdvCustomToolBar*, bool) {};
    Form->HandleNeeded();
    ToolBar->HandleNeeded();
  }
  void TearDown() override {
    StopMenuBarFilterHook();
    StopMenuBarKeyHook();
    MenuBarCalls = TMenuBarToolBarCalls{};
    FreeObject(Form);
  }
  TAdvToolBarMenuButton* AddMenuButton() {
    auto* b = CreateObject<TAdvToolBarMenuButton>(Form);
    ToolBar->AddToolBarControl(b);
    return b;
  }
  // One message of a menu loop through the filter hooks.
  void InMenuLoop(UINT Msg, WPARAM W, LPARAM L = 0) {
    MSG m{};
    m.hwnd = ToolBar->Handle();
    m.message = Msg;
    m.wParam = W;
    m.lParam = L;
    CallMsgFilter(&m, MSGF_MENU);
  }
  void Drop(TAdvCustomToolBarButton* B) {
    MenuBarToolBar = ToolBar;
    MenuBarButtonIndex = B->Index();
    StartMenuBarFilterHook();
  }
  TWinControl* Form = nullptr;
  TAdvToolBar* ToolBar = nullptr;
  TAdvToolBarMenuButton *File = nullptr, *Edit = nullptr, *View = nullptr;
  TAdvToolBarButton* Plain = nullptr;
  TPopupMenu* Popup = nullptr;
  TMenuItem* Leaf = nullptr;
  int Ended = 0;
  TAdvCustomToolBarButton* Pressed = nullptr;
  bool Result = false;
};

TEST_F(ToolBarMenuHooksTest, NextButtonStepsCyclicallyOverVisibleEnabledButtons) {
  EXPECT_EQ(NextMenuBarButton(true), nullptr);  // no toolbar
  MenuBarToolBar = ToolBar;
  MenuBarButtonIndex = View->Index();
  EXPECT_EQ(NextMenuBarButton(true), File);  // wraps to the first
  MenuBarButtonIndex = File->Index();
  EXPECT_EQ(NextMenuBarButton(false), View);
  EXPECT_EQ(NextMenuBarButton(true), Plain);
  Plain->SetVisible(false);
  Edit->SetEnabled(false);
  EXPECT_EQ(NextMenuBarButton(true), View);
  View->SetVisible(false);
  EXPECT_EQ(NextMenuBarButton(true), nullptr);  // back at the start
  MenuBarToolBar = nullptr;
}

TEST_F(ToolBarMenuHooksTest, TheFilterHookDrivesTheMenuLoop) {
  Drop(File);
  InMenuLoop(WM_ENTERIDLE, 0);
  MSG posted{};
  ASSERT_TRUE(PeekMessage(&posted, ToolBar->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(posted.wParam, WPARAM(VK_DOWN));  // the first item highlighted
  InMenuLoop(WM_ENTERIDLE, 0);
  EXPECT_FALSE(PeekMessage(&posted, ToolBar->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // once per loop
  // Right arrow on an item without sub-items: the next menu button (the
  // plain button in between is passed over).
  MenuBarItem = Leaf;
  InMenuLoop(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Pressed, nullptr);  // Plain is next, and it is no menu button
  MenuBarButtonIndex = Edit->Index();
  InMenuLoop(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Pressed, View);
  EXPECT_TRUE(MenuBarKeepMode);
  // Left on a top-level item goes back.
  Pressed = nullptr;
  InMenuLoop(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(Pressed, Edit);
  InMenuLoop(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(Result);
  // Escape keeps menu mode across the close; a plain close ends it.
  InMenuLoop(WM_KEYDOWN, VK_ESCAPE);
  InMenuLoop(WM_MENUSELECT, 0xFFFF0000u, 0);
  EXPECT_EQ(Ended, 0);
  InMenuLoop(WM_MENUSELECT, Leaf->Command(), 0);  // an item highlighted again
  EXPECT_FALSE(MenuBarKeepMode);
  EXPECT_EQ(MenuBarItem, Leaf);
  InMenuLoop(WM_MENUSELECT, 0xFFFF0000u, 0);
  EXPECT_EQ(Ended, 1);
  InMenuLoop(WM_SYSKEYDOWN, VK_MENU);
  EXPECT_EQ(Ended, 2);
  StopMenuBarFilterHook();
  EXPECT_EQ(MenuBarToolBar, nullptr);
  EXPECT_EQ(MenuBarButtonIndex, -1);
  EXPECT_EQ(MenuBarItem, nullptr);
}

TEST_F(ToolBarMenuHooksTest, TheKeyHookSendsTheKeysToTheBarUntilACommand) {
  MenuBarKeyToolBar = ToolBar;
  StartMenuBarKeyHook();
  const HHOOK installed = MenuBarKeyHookHandle;
  StartMenuBarKeyHook();  // once
  EXPECT_EQ(MenuBarKeyHookHandle, installed);
  // A key meant for another window reaches the bar; other messages do not.
  auto taken = [&](UINT Msg) {
    PostMessage(Form->Handle(), Msg, 'A', 0);
    MSG m{};
    EXPECT_TRUE(PeekMessage(&m, nullptr, Msg, Msg, PM_REMOVE));
    return m.hwnd;
  };
  EXPECT_EQ(taken(WM_KEYDOWN), ToolBar->Handle());
  EXPECT_EQ(taken(WM_CHAR), ToolBar->Handle());
  EXPECT_EQ(taken(WM_USER + 1), Form->Handle());
  // While a popup is dropped its own loop has the keys.
  MenuBarToolBar = ToolBar;
  StartMenuBarFilterHook();
  EXPECT_EQ(taken(WM_KEYDOWN), Form->Handle());
  StopMenuBarFilterHook();
  // A command ends the routing.
  taken(WM_COMMAND);
  EXPECT_EQ(MenuBarKeyHookHandle, nullptr);
  EXPECT_EQ(MenuBarKeyToolBar, nullptr);
  EXPECT_EQ(taken(WM_KEYDOWN), Form->Handle());
}

}  // namespace
