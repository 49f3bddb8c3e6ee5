// Where a toolbar puts its controls, how long it makes itself, and which
// controls a docked toolbar hides when it is too short.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

class ToolBarArrangeTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvToolBar* NewToolBar(TWinControl* Parent) {
    auto* t = CreateObject<TAdvToolBar>(Form);
    t->SetName(u"ToolBar" + IntToStr(++Made));  // stylers tell named controls only
    t->SetParent(Parent);
    return t;
  }
  TAdvToolBarButton* AddButton(TAdvToolBar* T, Integer W = 25, Integer H = 25) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, W, H);
    T->AddToolBarControl(b);
    return b;
  }
  TAdvToolBarSeparator* AddSeparator(TAdvToolBar* T) {
    auto* s = CreateObject<TAdvToolBarSeparator>(Form);
    T->AddToolBarControl(s);
    return s;
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TAdvDockPanel* Dock = nullptr;
  Integer Made = 0;
};

TEST_F(ToolBarArrangeTest, ARibbonGroupOfToolBarButtonsRunsFromTwoAndSizesToItsLastButton) {
  TAdvToolBar* t = NewToolBar(Page);
  t->SetShowRightHandle(false);
  std::vector<TAdvToolBarButton*> buttons;
  for (int i = 0; i < 6; ++i) buttons.push_back(AddButton(t));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(buttons[size_t(i)]->Left(), 2 + 25 * i);
    EXPECT_EQ(buttons[size_t(i)]->Top(), 2);
  }
  // Short length: the last right edge (152) plus the hidden handle's 4.
  EXPECT_EQ(t->Width(), 156);
  EXPECT_EQ(t->MaxLength(), 156);
  // With a caption band below, the thickness grows by its height.
  t->SetShowCaption(true);
  t->SetCaptionPosition(cpBottom);
  EXPECT_EQ(t->Height(), 29 + 16);
  EXPECT_EQ(buttons[0]->Top(), 2);
  t->SetCaptionPosition(cpTop);
  EXPECT_EQ(buttons[0]->Top(), 18);
}

TEST_F(ToolBarArrangeTest, ADockedToolBarLeavesRoomForItsGripAndMovesInvisibleControlsAway) {
  TAdvToolBar* t = NewToolBar(Dock);
  auto* a = AddButton(t, 23, 22);
  auto* b = AddButton(t, 23, 22);
  auto* c = AddButton(t, 23, 22);
  EXPECT_EQ(a->Left(), 9);  // the grip's 7 + 2
  EXPECT_EQ(b->Left(), 32);
  EXPECT_EQ(c->Left(), 55);
  EXPECT_EQ(t->Height(), 26);
  // Short length: 78 + 14 for the right handle; full length the same.
  EXPECT_EQ(t->Width(), 92);
  b->SetVisible(false);
  t->PositionControls(true);
  EXPECT_EQ(b->Top(), t->Height() + 2);
  EXPECT_EQ(c->Left(), 32);
  // Without a grip the controls start at 2.
  t->SetDragGripStyle(dsNone);
  EXPECT_EQ(a->Left(), 2);
}

TEST_F(ToolBarArrangeTest, ListOperationsReorderAndRefuseWhatTheyCannotTake) {
  TAdvToolBar* t = NewToolBar(Form);
  auto* a = AddButton(t);
  auto* b = AddButton(t);
  auto* c = AddButton(t);
  EXPECT_EQ(t->ToolBarControlCount(), 3);
  EXPECT_EQ(t->AddToolBarControl(a), -1);   // listed already
  EXPECT_EQ(t->AddToolBarControl(nullptr), -1);
  EXPECT_EQ(t->GetToolBarControls(-1), nullptr);
  EXPECT_EQ(t->GetToolBarControls(3), nullptr);
  t->MoveToolBarControl(2, 2);  // nothing
  t->MoveToolBarControl(2, 0);
  EXPECT_EQ(t->GetToolBarControls(0), c);
  EXPECT_EQ(c->Left(), 9);  // a fixed toolbar off the ribbon keeps room for the grip
  EXPECT_EQ(a->Left(), 34);
  auto* d = CreateObject<TAdvToolBarButton>(Form);
  t->InsertToolBarControl(1, d);
  EXPECT_EQ(t->IndexOfToolBarControl(d), 1);
  // A control at Left 0 goes to the end of the list.
  EXPECT_EQ(t->IndexForPosition(-1, 0, 5), t->ToolBarControlCount());
  // Separators keep their state when everything is disabled.
  auto* s = AddSeparator(t);
  t->EnableAllControls(false);
  EXPECT_FALSE(a->Enabled());
  EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(s->Enabled());
  // Freeing a control takes it out of the lists.
  FreeObject(b);
  EXPECT_EQ(t->IndexOfToolBarControl(b), -1);
  EXPECT_EQ(t->RUControls()->IndexOf(b), -1);
  EXPECT_THROW(t->ATBControls()->GetItemsEx(t->ToolBarControlCount()), Exception);
}

TEST_F(ToolBarArrangeTest, ATooShortDockedToolBarHidesTheLeastRecentlyUsedAndBringsThemBack) {
  TAdvToolBar* t = NewToolBar(Dock);
  std::vector<TAdvToolBarButton*> b;
  for (int i = 0; i < 4; ++i) b.push_back(AddButton(t, 20, 22));
  // The controls end at 9 + 80 = 89; with the handle the toolbar wants 103.
  ASSERT_EQ(t->Width(), 103);
  t->MoveUpInRUList(b[3]);  // b[3] is now the most recently used
  t->Constraints().MinWidth = 0;
  t->SetAllowBoundChange(true);
  t->SetBounds(t->Left(), t->Top(), 63, t->Height());
  t->UpdateHiddenControls();
  // 89 + 14 - 63 = 40 too long: the two least recently used go.
  EXPECT_EQ(t->LUHidedControls()->Count(), 2);
  EXPECT_TRUE(t->IsHidden(b[2]));
  EXPECT_TRUE(t->IsHidden(b[1]));
  EXPECT_FALSE(t->IsHidden(b[3]));
  EXPECT_EQ(b[3]->Left(), 29);
  EXPECT_EQ(b[2]->Top(), t->Height() + 2);
  // Using a hidden control brings it back and makes it the most recent.
  t->SetAutoArrangeButtons(true);
  t->ControlUsed(b[1]);
  EXPECT_FALSE(t->IsHidden(b[1]));
  EXPECT_EQ(t->RUControls()->GetItemsEx(0), b[1]);
  // Room again: everything returns.
  t->SetBounds(t->Left(), t->Top(), 200, t->Height());
  t->UpdateHiddenControls();
  EXPECT_EQ(t->LUHidedControls()->Count(), 0);
}

TEST_F(ToolBarArrangeTest, AGroupThatVanishesTakesItsSeparatorAlong) {
  TAdvToolBar* t = NewToolBar(Dock);
  auto* a = AddButton(t, 20, 22);
  auto* s = AddSeparator(t);
  auto* b = AddButton(t, 20, 22);
  t->MoveUpInRUList(b);
  t->MoveUpInRUList(a);  // b becomes the least recently used after a
  t->Constraints().MinWidth = 0;
  // 9 + 20 + 10 + 20 = 59, +14 = 73. Take 20 off: b goes, and so does its separator.
  t->SetBounds(t->Left(), t->Top(), 53, t->Height());
  t->UpdateHiddenControls();
  EXPECT_TRUE(t->IsHidden(b));
  EXPECT_TRUE(t->IsHidden(s));
  EXPECT_FALSE(t->IsHidden(a));
  // 53 - 14 - 29 = 10 free: not enough for b with its separator.
  t->UpdateHiddenControls();
  EXPECT_TRUE(t->IsHidden(b));
  t->SetBounds(t->Left(), t->Top(), 73, t->Height());
  t->UpdateHiddenControls();
  EXPECT_FALSE(t->IsHidden(b));
  EXPECT_FALSE(t->IsHidden(s));
}

TEST_F(ToolBarArrangeTest, NothingIsHiddenOnARibbonPageAndFixedPositionsStay) {
  TAdvToolBar* t = NewToolBar(Page);
  auto* a = AddButton(t);
  t->SetAutoPositionControls(false);
  t->SetBounds(t->Left(), t->Top(), 20, t->Height());
  a->SetBounds(40, 30, 25, 25);
  t->UpdateHiddenControls();
  EXPECT_EQ(t->LUHidedControls()->Count(), 0);
  t->PositionControls(true);
  EXPECT_EQ(a->Left(), 40);
  EXPECT_EQ(a->Top(), 30);
}

}  // namespace
