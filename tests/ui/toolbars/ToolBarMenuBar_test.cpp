// A toolbar as a menu bar: its menu buttons, dropping an item's sub-menu and
// giving the sub-items back, the keyboard loop's wrap-around, accelerators.
#include <gtest/gtest.h>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

// Records which button was hot after each change.
class TRecordingToolBar : public TAdvToolBar {
  KESTRANE_CLASS(TRecordingToolBar, TAdvToolBar)
public:
  using TAdvToolBar::TAdvToolBar;
  std::vector<Integer> HotIndexes;
  void HotStateChanged(TAdvCustomToolBarButton* Button) override {
    TAdvToolBar::HotStateChanged(Button);
    if (Button && Button->Hot()) HotIndexes.push_back(Button->Index());
  }
};

class MenuBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
    Dock->SetBounds(0, 0, 800, 40);
    Menu = CreateObject<TMainMenu>(Form);
    for (const char16_t* c : {u"&File", u"&Edit", u"&View", u"&Help"}) {
      auto* item = CreateObject<TMenuItem>(Form);
      item->SetCaption(c);
      Menu->Items()->Add(item);
    }
    ToolBar = CreateObject<TRecordingToolBar>(Form);
    ToolBar->SetName(u"MenuBar");
    ToolBar->SetParent(Dock);
  }
  void TearDown() override { FreeObject(Form); }
  std::vector<TAdvToolBarMenuButton*> Buttons() {
    std::vector<TAdvToolBarMenuButton*> v;
    for (Integer i = 0; i < ToolBar->ToolBarControlCount(); ++i)
      if (auto* b = dynamic_cast<TAdvToolBarMenuButton*>(ToolBar->GetToolBarControls(i))) v.push_back(b);
    return v;
  }
  TWinControl* Form = nullptr;
  TAdvDockPanel* Dock = nullptr;
  TMainMenu* Menu = nullptr;
  TRecordingToolBar* ToolBar = nullptr;
};

TEST_F(MenuBarTest, OneMenuButtonPerTopLevelItemRefreshedAndRebuilt) {
  ToolBar->SetMenu(Menu);
  auto b = Buttons();
  ASSERT_EQ(b.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i]->MenuItem(), Menu->Items()->Items(Integer(i)));
    EXPECT_EQ(b[i]->Caption(), Menu->Items()->Items(Integer(i))->Caption());
    EXPECT_TRUE(b[i]->IsMenuButton());
    EXPECT_TRUE(b[i]->FToolBarCreated);
  }
  // A changed caption is refreshed; a new item rebuilds the bar.
  Menu->Items()->Items(1)->SetCaption(u"&Modify");
  ToolBar->UpdateMenu();
  EXPECT_EQ(Buttons()[1]->Caption(), u"&Modify");
  auto* extra = CreateObject<TMenuItem>(Form);
  extra->SetCaption(u"&Tools");
  Menu->Items()->Add(extra);
  ToolBar->UpdateMenu();
  ASSERT_EQ(Buttons().size(), 5u);
  EXPECT_EQ(Buttons()[4]->Caption(), u"&Tools");
  ToolBar->SetMenu(nullptr);
  EXPECT_TRUE(Buttons().empty());
  // The menu going away takes its buttons along.
  ToolBar->SetMenu(Menu);
  FreeObject(Menu);
  Menu = nullptr;
  EXPECT_EQ(ToolBar->Menu(), nullptr);
  EXPECT_TRUE(Buttons().empty());
}

TEST_F(MenuBarTest, ADroppedItemLendsItsSubItemsAndGetsThemBack) {
  TMenuItem* file = Menu->Items()->Items(0);
  auto* open = CreateObject<TMenuItem>(Form);
  open->SetCaption(u"Open");
  auto* close = CreateObject<TMenuItem>(Form);
  close->SetCaption(u"Close");
  file->Add(open);
  file->Add(close);
  ToolBar->SetMenu(Menu);
  Form->SetVisible(true);
  TAdvToolBarMenuButton* b = Buttons()[0];
  Integer lent = -1;
  TTimer* closer = CreateObject<TTimer>(Form);
  closer->SetEnabled(false);
  closer->SetInterval(1);
  closer->SetOnTimer([&](TObject*) {
    closer->SetEnabled(false);
    if (TPopupMenu* m = ToolBar->ActiveMenu()) lent = m->Items()->Count();
    EndMenu();
  });
  int clicked = 0;
  file->OnClick = [&](TObject*) {
    ++clicked;
    closer->SetEnabled(true);
  };
  EXPECT_TRUE(ToolBar->DropButtonMenu(b));
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(lent, 2);
  EXPECT_TRUE(ToolBar->MenuDropped());
  Application->ProcessMessages();  // the "menu closed" message
  EXPECT_FALSE(ToolBar->MenuDropped());
  EXPECT_EQ(ToolBar->ActiveMenu(), nullptr);
  ASSERT_EQ(file->Count(), 2);
  EXPECT_EQ(file->Items(0), open);
  EXPECT_EQ(file->Items(1), close);
}

TEST_F(MenuBarTest, TheKeyboardLoopWrapsLeftAndRight) {
  ToolBar->SetMenu(Menu);
  Form->SetVisible(true);
  const HWND h = ToolBar->Handle();
  PostMessage(h, WM_KEYDOWN, VK_LEFT, 0);   // first -> last
  PostMessage(h, WM_KEYDOWN, VK_RIGHT, 0);  // last -> first
  PostMessage(h, WM_KEYDOWN, VK_RIGHT, 0);  // first -> second
  PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
  ToolBar->RunMenuLoop(nullptr);
  EXPECT_EQ(ToolBar->HotIndexes, (std::vector<Integer>{0, 3, 0, 1}));
  EXPECT_FALSE(ToolBar->InMenuLoop());
  EXPECT_FALSE(ToolBar->MenuFocused());
  EXPECT_EQ(ToolBar->HotButton(), nullptr);
}

TEST_F(MenuBarTest, AltAndAnAcceleratorClickTheButtonWithoutAltNothing) {
  auto* cut = CreateObject<TAdvToolBarButton>(Form);
  cut->SetCaption(u"Cu&t");
  ToolBar->AddToolBarControl(cut);
  int clicks = 0;
  cut->OnClick = [&](TObject*) { ++clicks; };
  Form->HandleNeeded();
  ShowWindow(Form->Handle(), SW_SHOW);
  ASSERT_TRUE(ToolBar->Showing());
  EXPECT_EQ(ToolBar->FindAcceleratorButton(u'T'), cut);
  EXPECT_EQ(ToolBar->FindAcceleratorButton(u'c'), nullptr);
  EXPECT_EQ(ToolBar->Perform(CM_DIALOGCHAR, u't', 0), 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ToolBar->Perform(CM_DIALOGCHAR, u't', 0x20000000), 1);
  EXPECT_EQ(clicks, 1);
}

TEST(ToolBarKeys, ARibbonGroupWantsTheArrowKeysADockedOneDoesNot) {
  Application->Initialize();
  auto* form = CreateObject<TWinControl>(nullptr);
  auto* pager = CreateObject<TAdvToolBarPager>(form);
  pager->SetParent(form);
  auto* page = CreateObject<TAdvPage>(form);
  page->SetParent(pager);
  auto* dock = CreateObject<TAdvDockPanel>(form);
  dock->SetParent(form);
  auto* ribbon = CreateObject<TAdvToolBar>(form);
  ribbon->SetParent(page);
  auto* docked = CreateObject<TAdvToolBar>(form);
  docked->SetParent(dock);
  EXPECT_EQ(ribbon->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_EQ(docked->Perform(WM_GETDLGCODE, 0, 0), 0);
  // A key on a ribbon group ends the page's key-tip mode.
  page->TipsShowing = true;
  ribbon->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_FALSE(page->TipsShowing);
  FreeObject(form);
}

}  // namespace
