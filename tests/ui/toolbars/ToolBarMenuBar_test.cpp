// A toolbar as a menu bar: its menu buttons, dropping an item's sub-menu and
// giving the sub-items back, the keyboard loop's wrap-around, accelerators.
#include <gtest/gtest.h>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "support/WindowHarness.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"
#include "ui/toolbars/AdvToolBarMenuHooks.h"

using namespace tbstandins;

namespace {

// Records which button was hot after each change.
class TRecordingToolBar : public TAdvToolBar {
  KESTRANE_CLASS(TRecordingToolBar, TAdvToolBar)
public:
  using TAdvToolBar::TAdvToolBar;
  // Holds the indexes in the order the buttons became hot, repeats included, so a test can compare
  // the whole path of the highlight at once.
  std::vector<Integer> HotIndexes;
  void HotStateChanged(TAdvCustomToolBarButton* Button) override {
    TAdvToolBar::HotStateChanged(Button);
    // Asked after the base class has handled the change. A null button, or one that has just lost
    // the highlight, adds no entry, so leaving the bar does not show up in the list.
    if (Button && Button->Hot()) HotIndexes.push_back(Button->Index());
  }
};

class MenuBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    // Form is made without an owner, so TearDown has to free it. The dock, menu, items and toolbar
    // are made with Form as owner and go with it.
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
    Dock->SetBounds(0, 0, 800, 40);
    Menu = CreateObject<TMainMenu>(Form);
    // The order gives the indexes the tests rely on: File 0, Edit 1, View 2, Help 3.
    for (const char16_t* c : {u"&File", u"&Edit", u"&View", u"&Help"}) {
      auto* item = CreateObject<TMenuItem>(Form);
      item->SetCaption(c);
      Menu->Items()->Add(item);
    }
    // The menu is not attached here. Tests that need it call SetMenu themselves, some after adding
    // sub-items or setting group indexes; the accelerator test runs without it.
    ToolBar = CreateObject<TRecordingToolBar>(Form);
    ToolBar->SetName(u"MenuBar");
    ToolBar->SetParent(Dock);
  }
  void TearDown() override { FreeObject(Form); }
  // Collects the buttons afresh from the toolbar's controls on each call. The tests call it again
  // after a menu change, because a vector taken earlier still describes the bar as it was before.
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
    // Compared by pointer: the button refers to the menu's own item rather than to a copy, and the
    // buttons stand in the menu's order.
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
  // Four items plus the added one. The size is asserted because the next line reads index 4.
  ASSERT_EQ(Buttons().size(), 5u);
  EXPECT_EQ(Buttons()[4]->Caption(), u"&Tools");
  ToolBar->SetMenu(nullptr);
  EXPECT_TRUE(Buttons().empty());
  // The menu going away takes its buttons along.
  ToolBar->SetMenu(Menu);
  // The menu is freed while the toolbar still has it attached. The toolbar has to notice by
  // itself, as no SetMenu(nullptr) comes before.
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
  // Starts at -1 so that a timer that found no active menu can be told from a lent menu with 0
  // items.
  Integer lent = -1;
  // DropButtonMenu does not return while the menu is open, so the test needs a timer to look
  // inside and close it. The timer stays off until the item's OnClick starts it.
  TTimer* closer = CreateObject<TTimer>(Form);
  closer->SetEnabled(false);
  closer->SetInterval(1);
  closer->SetOnTimer([&](TObject*) {
    // Switched off first so that it acts once. The count has to be read before EndMenu, while the
    // popup still holds the sub-items.
    closer->SetEnabled(false);
    if (TPopupMenu* m = ToolBar->ActiveMenu()) lent = m->Items()->Count();
    EndMenu();
  });
  int clicked = 0;
  // The top-level item's click comes as part of the drop, before the menu is closed. That makes it
  // the place to arm the timer; without it nothing here would end the menu.
  file->OnClick = [&](TObject*) {
    ++clicked;
    closer->SetEnabled(true);
  };
  EXPECT_TRUE(ToolBar->DropButtonMenu(b));
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(lent, 2);
  // The menu is already closed on screen, but the bar still counts it as dropped until the posted
  // message is handled. Checking after ProcessMessages instead would miss this in-between state.
  EXPECT_TRUE(ToolBar->MenuDropped());
  Application->ProcessMessages();  // the "menu closed" message
  EXPECT_FALSE(ToolBar->MenuDropped());
  EXPECT_EQ(ToolBar->ActiveMenu(), nullptr);
  // The same two objects must be back in their old order, not copies of them. The count is
  // asserted first because the next lines index into the item.
  ASSERT_EQ(file->Count(), 2);
  EXPECT_EQ(file->Items(0), open);
  EXPECT_EQ(file->Items(1), close);
}

TEST_F(MenuBarTest, ArrowKeysInADroppedMenuOpenTheNeighbourMenus) {
  // One sub-item per menu, each with a caption of its own, so the highlighted item's caption tells
  // which menu is open.
  const char16_t* subs[] = {u"Open", u"Cut", u"Zoom", u"About"};
  for (Integer i = 0; i < 4; ++i) {
    auto* sub = CreateObject<TMenuItem>(Form);
    sub->SetCaption(subs[i]);
    Menu->Items()->Items(i)->Add(sub);
  }
  ToolBar->SetMenu(Menu);
  Form->SetVisible(true);
  // In each menu once its first item is highlighted: note it and press the
  // next arrow; after the last one close the menu.
  std::vector<String> seen;
  // Starting at File (0), right leads to Edit (1), left back to File (0), and left again wraps
  // round to Help (3). Three keys therefore visit four menus.
  std::vector<WPARAM> keys{VK_RIGHT, VK_LEFT, VK_LEFT};  // File, Edit, File, Help
  // acted limits the driver to one step per opened menu; done ends the message loop of the test
  // below.
  bool acted = false, done = false;
  int ticks = 0;
  TTimer* driver = CreateObject<TTimer>(Form);
  driver->SetInterval(1);
  driver->SetOnTimer([&](TObject*) {
    if (++ticks > 5000) {  // a stuck test ends rather than hangs
      done = true;
      EndMenu();
      return;
    }
    // Between two menus, or before an item is highlighted, there is nothing to note. Clearing
    // acted here lets the driver act again in the next menu.
    if (!InMenuLoop() || !MenuBarItem) {
      acted = false;
      return;
    }
    // The timer goes on ticking while one menu stays open. Without this check the same caption
    // would be noted repeatedly and the keys would run ahead of the menus.
    if (acted) return;
    acted = true;
    seen.push_back(MenuBarItem->Caption());
    // Entries 1 to 3 each post a key; with the fourth, seen.size() is 4 against 3 keys, so the
    // last menu is closed instead.
    if (seen.size() > keys.size()) {
      done = true;
      EndMenu();
      return;
    }
    // Posted rather than sent, so that the running menu loop takes the key from the queue as it
    // would a real one. The entry just added makes size() - 1 the matching key: after the first
    // menu that is keys[0].
    PostMessage(ToolBar->Handle(), WM_KEYDOWN, keys[seen.size() - 1], 0);
  });
  // The loop below keeps handling messages until the driver is done, so the test does not depend
  // on this one call lasting through all four menus.
  ToolBar->DropButtonMenu(Buttons()[0]);
  while (!done) Application->HandleMessage();
  driver->SetEnabled(false);
  Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<String>{u"Open", u"Cut", u"Open", u"About"}));
  // Every menu closed and gave its item back; the hook is gone.
  EXPECT_FALSE(ToolBar->MenuDropped());
  EXPECT_EQ(ToolBar->ActiveMenu(), nullptr);
  EXPECT_EQ(MenuBarFilterHookHandle, nullptr);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(Menu->Items()->Items(i)->Count(), 1) << i;
}

TEST_F(MenuBarTest, TheKeyboardLoopWrapsLeftAndRight) {
  ToolBar->SetMenu(Menu);
  Form->SetVisible(true);
  const HWND h = ToolBar->Handle();
  // The keys are queued before the loop starts, and RunMenuLoop reads them in this order. Escape
  // has to come last, because it is what makes the call return.
  PostMessage(h, WM_KEYDOWN, VK_LEFT, 0);   // first -> last
  PostMessage(h, WM_KEYDOWN, VK_RIGHT, 0);  // last -> first
  PostMessage(h, WM_KEYDOWN, VK_RIGHT, 0);  // first -> second
  PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
  ToolBar->RunMenuLoop(nullptr);
  // The loop starts with button 0 hot, since no button was passed. Left wraps 0 to 3, right wraps
  // 3 to 0, and right again gives 1. Escape adds no entry.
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
  // Asserted because the accelerator checks below are meant for a bar that is showing.
  ASSERT_TRUE(ToolBar->Showing());
  // The letter after the ampersand counts, in either case: the caption has a small t. The initial
  // C is no accelerator, so it finds nothing.
  EXPECT_EQ(ToolBar->FindAcceleratorButton(u'T'), cut);
  EXPECT_EQ(ToolBar->FindAcceleratorButton(u'c'), nullptr);
  EXPECT_EQ(ToolBar->Perform(CM_DIALOGCHAR, u't', 0), 0);
  EXPECT_EQ(clicks, 0);
  // Bit 29 of a character message's LParam is set while Alt is down. With it the button is clicked
  // and the result is 1; the same letter without it returned 0 and left the count alone.
  EXPECT_EQ(ToolBar->Perform(CM_DIALOGCHAR, u't', 0x20000000), 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(MenuBarTest, AMergedItemTakesOverTheButtonOfItsGroupUntilUnmerged) {
  Menu->Items()->Items(1)->SetGroupIndex(2);  // Edit
  ToolBar->SetMenu(Menu);
  auto* child = CreateObject<TMainMenu>(Form);
  auto* edit = CreateObject<TMenuItem>(Form);
  edit->SetCaption(u"&Drawing");
  // The same group index as Edit in the main menu, which is what makes this item take Edit's
  // button instead of getting a new one.
  edit->SetGroupIndex(2);
  child->Items()->Add(edit);
  auto* window = CreateObject<TMenuItem>(Form);
  window->SetCaption(u"&Window");
  child->Items()->Add(window);
  ToolBar->MergeMenu(child);
  auto b = Buttons();
  // Four buttons, one of them taken over by Drawing, plus one for Window, which matches no group
  // and goes to the end at index 4.
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[1]->MenuItem(), edit);
  EXPECT_EQ(b[1]->Caption(), u"&Drawing");
  EXPECT_EQ(b[4]->MenuItem(), window);
  ToolBar->UnmergeMenu(child);
  // Fetched again, since the vector from before still describes the merged bar.
  b = Buttons();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[1]->MenuItem(), Menu->Items()->Items(1));
  EXPECT_EQ(b[1]->Caption(), u"&Edit");
  EXPECT_EQ(ToolBar->MergedMenu(), nullptr);
}

TEST_F(MenuBarTest, MDIButtonPlacesAndTheirFallBackWithoutAWholeRow) {
  ToolBar->SetMenu(Menu);
  // The constraints are reset and bound changes allowed before SetBounds so that the height of 86
  // is accepted. The expected rectangles are worked out from it, hence the assertion on Height.
  ToolBar->Constraints() = TToolBarConstraints{};
  ToolBar->SetAllowBoundChange(true);
  ToolBar->SetBounds(0, 0, 300, 86);
  ASSERT_EQ(ToolBar->Height(), 86);
  // Close 21 + the 14-pixel handle from the end, centred: top (86 - 18) / 2.
  EXPECT_EQ(ToolBar->MDIButtonPlace(0), (TRect{300 - 35, 34, 300 - 35 + 18, 52}));
  // Each further place lies 19 pixels to the left, 18 for the button and 1 for the gap: 265 to
  // 283, then 246 to 264, then 227 to 245.
  EXPECT_EQ(ToolBar->MDIButtonPlace(1), (TRect{300 - 35 - 19, 34, 300 - 35 - 1, 52}));
  EXPECT_EQ(ToolBar->MDIButtonPlace(2), (TRect{300 - 35 - 38, 34, 300 - 35 - 20, 52}));
  // Without an MDI child there is nothing to press.
  EXPECT_EQ(ToolBar->MDICloseButtonRect(), (TRect{0, 0, 0, 0}));
  ToolBar->SetAutoMDIButtons(true);
  EXPECT_FALSE(ToolBar->AutoMDIButtons());  // not a whole row
}

// A menu bar showing a maximised child's buttons hooks its form: a change of
// the form's frame repaints it, every message still reaches the form, and
// switching the buttons off gives the form its procedure back.
class TPaintCountingToolBar : public TAdvToolBar {
  KESTRANE_CLASS(TPaintCountingToolBar, TAdvToolBar)
public:
  using TAdvToolBar::TAdvToolBar;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TAdvToolBar::Paint();
  }
};

TEST(ToolBarMDIButtons, TheFormsFrameChangesRepaintTheMenuBarWhileItShowsThem) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 800, 300);
  auto* dock = CreateObject<TAdvDockPanel>(form);
  dock->SetParent(form);
  dock->SetBounds(0, 0, 800, 40);
  auto* menu = CreateObject<TMainMenu>(form);
  auto* item = CreateObject<TMenuItem>(form);
  item->SetCaption(u"&File");
  menu->Items()->Add(item);
  auto* bar = CreateObject<TPaintCountingToolBar>(form);
  bar->SetParent(dock);
  bar->SetMenu(menu);
  // The bar has to take up the whole row, otherwise SetAutoMDIButtons(true) is not accepted, as
  // the fixture test above shows.
  bar->SetFullSize(true);
  int formMessages = 0;
  const TWndMethod original = form->WindowProc();
  // The counter goes in before the bar hooks the form and passes each message on to the procedure
  // it replaced. The count therefore rises only if the bar's hook hands the message on.
  form->SetWindowProc([&, original](TMessage& M) {
    if (M.Msg == WM_WINDOWPOSCHANGED) ++formMessages;
    original(M);
  });
  form->Show();
  kestrane_test::Pump();

  bar->SetAutoMDIButtons(true);
  ASSERT_TRUE(bar->AutoMDIButtons());
  kestrane_test::Pump();
  // Reset after the pump, so that painting caused by showing the form or the buttons is not
  // counted.
  bar->Paints = 0;
  WINDOWPOS wp{};
  wp.hwnd = form->Handle();
  // No move, size or order change is reported, which leaves the frame change as the one thing the
  // bar can react to.
  wp.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED;
  form->Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  kestrane_test::Pump();
  EXPECT_GT(bar->Paints, 0) << "the frame change repainted the menu bar";
  EXPECT_EQ(formMessages, 1) << "the form still hears it";

  bar->SetAutoMDIButtons(false);
  kestrane_test::Pump();
  bar->Paints = 0;
  // The same message once more: the form's count goes from 1 to 2 while the bar's stays 0, so the
  // counting procedure is still in place and the bar no longer reacts.
  form->Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  kestrane_test::Pump();
  EXPECT_EQ(bar->Paints, 0);
  EXPECT_EQ(formMessages, 2);
  FreeObject(form);
}

// The window menu lists the MDI children the program adds; a child freed
// without being taken out leaves the list by itself, so no entry of a later
// drop-down calls into it.
TEST(ToolBarMDIChildMenu, ChildrenAreAddedRemovedAndDroppedWhenFreed) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 800, 300);
  auto* dock = CreateObject<TAdvDockPanel>(form);
  dock->SetParent(form);
  dock->SetBounds(0, 0, 800, 40);
  auto* menu = CreateObject<TMainMenu>(form);
  auto* window = CreateObject<TMenuItem>(form);
  window->SetCaption(u"&Window");
  menu->Items()->Add(window);
  form->SetWindowMenu(window);
  auto* bar = CreateObject<TAdvToolBar>(form);
  bar->SetParent(dock);
  bar->SetMenu(menu);
  // The children have no owner, so freeing the main form would not free them and the test does it
  // itself.
  auto* one = CreateObject<TForm>(nullptr);
  one->SetCaption(u"One");
  auto* two = CreateObject<TForm>(nullptr);
  two->SetCaption(u"Two");

  bar->AddMDIChildMenu(one, u"");
  bar->AddMDIChildMenu(two, u"");
  EXPECT_EQ(bar->MDIChildMenuCount(), 2);
  bar->RemoveMDIChildMenu(one, u"ONE");  // the caption compares without case
  EXPECT_EQ(bar->MDIChildMenuCount(), 1);
  bar->RemoveMDIChildMenu(two, u"One");  // another form's caption: nothing
  EXPECT_EQ(bar->MDIChildMenuCount(), 1);
  bar->AddMDIChildMenu(one, u"");

  // One was taken out and added again, so the list now holds Two and One.
  EXPECT_EQ(bar->MDIChildMenuCount(), 2);
  FreeObject(two);  // never taken out
  two = nullptr;
  EXPECT_EQ(bar->MDIChildMenuCount(), 1);
  FreeObject(one);
  EXPECT_EQ(bar->MDIChildMenuCount(), 0);
  FreeObject(two);
  FreeObject(form);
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
  // The two bars differ just in their parent, a page of the pager or a dock panel, and that
  // decides the answer.
  EXPECT_EQ(ribbon->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_EQ(docked->Perform(WM_GETDLGCODE, 0, 0), 0);
  // A key on a ribbon group ends the page's key-tip mode.
  page->TipsShowing = true;
  ribbon->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_FALSE(page->TipsShowing);
  FreeObject(form);
}

// The group stands on the ribbon's page, or on the page's clone that the
// popup of a minimised ribbon shows: either way its pager decides.
TEST(ToolBarHints, ADisabledButtonOnARibbonGroupShowsItsOwnHint) {
  Application->Initialize();
  for (bool onClone : {false, true}) {
    SCOPED_TRACE(onClone ? "on the minimised ribbon's popup" : "on the ribbon's page");
    auto* form = CreateObject<TWinControl>(nullptr);
    form->SetBounds(0, 0, 600, 200);
    auto* pager = CreateObject<TAdvToolBarPager>(form);
    pager->SetParent(form);
    auto* page = CreateObject<TAdvPage>(form);
    page->SetParent(pager);
    TAdvPage* holder = page;
    if (onClone) {
      auto* popup = CreateObject<TWinControl>(form);
      popup->SetParent(form);
      holder = CreateObject<TAdvPage>(form);
      // The clone's parent is the popup, not the pager, so Original is the link that leads from it
      // to the page and on to the pager.
      holder->Original = page;
      holder->SetParent(popup);
    }
    auto* t = CreateObject<TAdvToolBar>(form);
    t->SetParent(holder);
    auto* b = CreateObject<TAdvToolBarButton>(form);
    // Auto-size is off to keep the button at 25 by 25, so that the point 5 pixels in from its
    // corner lies on it.
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 25, 25);
    t->AddToolBarControl(b);
    b->SetHint(u"Cut the selection");
    b->SetShowHint(true);
    b->SetEnabled(false);
    auto hintAt = [&](Integer X, Integer Y) {
      // The mouse move comes first so that the bar knows which control is under the pointer when
      // it is asked for the hint. The answer comes back through info, whose address travels in the
      // message.
      t->MouseMove(TShiftState{}, X, Y);
      THintInfo info;
      info.CursorPos = Point(X, Y);
      TMessage m{CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info), 0};
      t->CMHintShow(m);
      return info.HintStr;
    };
    const Integer x = b->Left() + 5, y = b->Top() + 5;
    EXPECT_EQ(hintAt(x, y), u"");  // the pager does not ask for it
    pager->DisabledHints = true;
    EXPECT_EQ(hintAt(x, y), u"Cut the selection");
    EXPECT_EQ(t->HintControl(), b);
    // Freeing the button while it is the hint control must clear that reference, or the bar would
    // keep a pointer to a deleted object.
    FreeObject(b);
    EXPECT_EQ(t->HintControl(), nullptr);
    FreeObject(form);
  }
}

}  // namespace
