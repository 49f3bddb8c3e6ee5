// Ribbon pages holding groups of glow buttons: where the groups stand, how
// they are fitted to the page width (buttons get smaller, then groups turn
// compact, then the groups scroll) and how they come back when room returns.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

// A hidden window that takes a compact group's clone.
class TTestCompactWindow : public TCustomControl, public IToolBarCompactWindow {
  KESTRANE_CLASS(TTestCompactWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  void SetToolBar(TAdvCustomToolBar*) override {}
  void SetWindowSize() override {}
};

TWinControl* MakeTestWindow(TAdvCustomToolBar* Owner) {
  auto* w = CreateObject<TTestCompactWindow>(Owner);
  w->SetParent(Owner);
  return w;
}

class PageFitting : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    SavedMaker = CompactWindowMaker;
    if (!CompactWindowMaker) CompactWindowMaker = MakeTestWindow;
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 1200, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    for (int i = 0; i < 2; ++i) {
      Pages[i] = CreateObject<TAdvPage>(Form);
      Pages[i]->SetCaption(i == 0 ? u"Home" : u"View");
      Pager->AddAdvPage(Pages[i]);
    }
    Pager->SetActivePageIndex(0);
  }
  void TearDown() override {
    FreeObject(Form);
    CompactWindowMaker = SavedMaker;
  }
  // A group of large automatic glow buttons.
  TAdvToolBar* Group(TAdvPage* Page, const String& Caption, int Buttons) {
    auto* tb = CreateObject<TAdvToolBar>(Form);
    tb->SetCaption(Caption);
    Page->AddAdvToolBar(tb);
    for (int i = 0; i < Buttons; ++i) {
      auto* g = CreateObject<TAdvGlowButton>(Form);
      g->SetCaption(u"Command " + IntToStr(i));
      g->SetAutoSize(true);
      g->SetButtonSizeState(bsLarge);
      // The size its first paint would give it.
      TSize sz{0, 0};
      g->CalcSizeForState(bsLarge, sz);
      g->SetBounds(0, 0, sz.cx, sz.cy);
      tb->AddToolBarControl(g);
    }
    Page->PositionToolBars();
    return tb;
  }
  void SetPageWidth(Integer W) {
    // The pager spans the form; the page is as wide as the pager minus its
    // margins.
    Form->SetWidth(Form->Width() + W - Pages[0]->Width());
    ASSERT_EQ(Pages[0]->Width(), W);
  }
  static Integer RightOf(TAdvPage* P) {
    Integer r = 0;
    for (TAdvCustomToolBar* t : P->ListToolBarsByLeft()) r = std::max(r, t->Left() + t->Width());
    return r;
  }
  void ExpectPlacedSideBySide(TAdvPage* P) {
    Integer x = 3;
    for (TAdvCustomToolBar* t : P->ListToolBarsByLeft()) {
      EXPECT_EQ(t->Left(), x);
      EXPECT_EQ(t->Top(), 3);
      EXPECT_EQ(t->Height(), P->Height() - 6);
      x += t->Width() + 3;
    }
  }
  TCompactWindowMaker SavedMaker = nullptr;
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Pages[2] = {nullptr, nullptr};
};

TEST_F(PageFitting, GroupsStandSideBySideInListOrderAndEachPageKeepsItsOwn) {
  TAdvToolBar* a = Group(Pages[0], u"Clipboard", 3);
  TAdvToolBar* b = Group(Pages[0], u"Edit", 2);
  TAdvToolBar* c = Group(Pages[1], u"Zoom", 2);
  EXPECT_EQ(Pages[0]->AdvToolBarCount(), 2);
  EXPECT_EQ(Pages[1]->AdvToolBarCount(), 1);
  EXPECT_EQ(a->Parent(), Pages[0]);
  EXPECT_EQ(c->Parent(), Pages[1]);
  EXPECT_EQ(a->Left(), 3);
  EXPECT_EQ(b->Left(), a->Width() + 6);
  EXPECT_EQ(c->Left(), 3);
  ExpectPlacedSideBySide(Pages[0]);
  // Moving a group in the list moves it on the page.
  Pages[0]->MoveAdvToolBar(1, 0);
  EXPECT_EQ(b->Left(), 3);
  EXPECT_EQ(a->Left(), b->Width() + 6);
  // The list holds each toolbar once; a listed one is refused.
  EXPECT_EQ(Pages[0]->AddAdvToolBar(a), -1);
  EXPECT_EQ(Pages[0]->AddAdvToolBar(nullptr), -1);
  // A hidden group gives its place to the next.
  b->SetVisible(false);
  EXPECT_EQ(a->Left(), 3);
  // A toolbar taken off the page leaves its list.
  c->SetParent(Form);
  EXPECT_EQ(Pages[1]->AdvToolBarCount(), 0);
}

TEST_F(PageFitting, NarrowingShrinksButtonsThenCompactsGroupsAndWideningUndoesIt) {
  TAdvToolBar* bars[3] = {Group(Pages[0], u"One", 3), Group(Pages[0], u"Two", 3), Group(Pages[0], u"Three", 3)};
  SetPageWidth(1100);
  Pages[0]->UpdateAllToolBars();
  const Integer fullRight = RightOf(Pages[0]);
  ASSERT_LT(fullRight, 1100 - 2) << "three large groups fit a wide page";
  for (auto* t : bars) EXPECT_FALSE(t->GetCompactState());
  const Integer fullWidth = bars[2]->Width();

  // A little too narrow: a run of large buttons becomes labelled, no group
  // turns compact, and everything fits again.
  SetPageWidth(fullRight - 10);
  ExpectPlacedSideBySide(Pages[0]);
  EXPECT_GT(Pages[0]->FreeWidth(), 0);
  for (auto* t : bars) EXPECT_FALSE(t->GetCompactState());
  EXPECT_LT(bars[0]->Width() + bars[1]->Width() + bars[2]->Width(), fullRight);

  // Narrower: every group goes down to bare buttons before any turns
  // compact.
  SetPageWidth(120);
  ExpectPlacedSideBySide(Pages[0]);
  EXPECT_GT(Pages[0]->FreeWidth(), 0);
  for (auto* t : bars) {
    EXPECT_FALSE(t->GetCompactState());
    EXPECT_LT(t->Width(), 45);
  }

  // Wide again: every group is back at full size.
  SetPageWidth(1100);
  for (auto* t : bars) EXPECT_FALSE(t->GetCompactState());
  EXPECT_EQ(bars[2]->Width(), fullWidth);
  EXPECT_EQ(RightOf(Pages[0]), fullRight);
  ExpectPlacedSideBySide(Pages[0]);
}

TEST_F(PageFitting, GroupsThatCannotShrinkTurnCompactFromTheRightAndComeBackFromTheLeft) {
  // One large button alone is no run: the groups cannot shrink.
  TAdvToolBar* bars[3] = {Group(Pages[0], u"One", 1), Group(Pages[0], u"Two", 1), Group(Pages[0], u"Three", 1)};
  SetPageWidth(600);
  const Integer full = bars[0]->Width();
  ASSERT_GT(full, 45);
  // Room for two full groups and one compact one.
  SetPageWidth(3 + full + 3 + full + 3 + 45 + 2 + 1);
  EXPECT_FALSE(bars[0]->GetCompactState());
  EXPECT_FALSE(bars[1]->GetCompactState());
  EXPECT_TRUE(bars[2]->GetCompactState());
  EXPECT_EQ(bars[2]->Width(), 45);
  EXPECT_EQ(bars[2]->GetExpandedWidth(), full);
  ExpectPlacedSideBySide(Pages[0]);
  // Room for one: the middle one goes too.
  SetPageWidth(3 + full + 3 + 45 + 3 + 45 + 2 + 1);
  EXPECT_FALSE(bars[0]->GetCompactState());
  EXPECT_TRUE(bars[1]->GetCompactState());
  EXPECT_TRUE(bars[2]->GetCompactState());
  // A compact group comes back only when its full width fits with the
  // page's border inset to spare.
  SetPageWidth(3 + full + 3 + full + 3 + 45 + 2 + Pages[0]->GetPageBorderInset() - 1);
  EXPECT_TRUE(bars[1]->GetCompactState());
  SetPageWidth(3 + full + 3 + full + 3 + 45 + 2 + Pages[0]->GetPageBorderInset());
  EXPECT_FALSE(bars[1]->GetCompactState());
  EXPECT_TRUE(bars[2]->GetCompactState());
  SetPageWidth(600);
  for (auto* t : bars) EXPECT_FALSE(t->GetCompactState());
  ExpectPlacedSideBySide(Pages[0]);
}

TEST_F(PageFitting, AnAutomaticGlowButtonJoiningAGroupTakesItsMeasuredSizeAtOnce) {
  auto* tb = CreateObject<TAdvToolBar>(Form);
  Pages[0]->AddAdvToolBar(tb);
  auto* g = CreateObject<TAdvGlowButton>(Form);
  g->SetCaption(u"A rather long command");
  g->SetAutoSize(true);
  g->SetBounds(0, 0, 10, 10);  // not what it will paint at
  tb->AddToolBarControl(g);
  TSize sz{0, 0};
  g->CalcSizeForState(bsLarge, sz);
  EXPECT_EQ(g->Width(), sz.cx);
  EXPECT_GT(tb->Width(), sz.cx);
}

// A window built in code loads its components: buttons joining a group then
// are measured when the group has loaded.
TEST_F(PageFitting, GlowButtonsThatJoinWhileTheWindowLoadsAreMeasuredWhenTheGroupHasLoaded) {
  Form->BeginLoading();
  auto* tb = CreateObject<TAdvToolBar>(Form);
  Pages[0]->AddAdvToolBar(tb);
  auto* g = CreateObject<TAdvGlowButton>(Form);
  g->SetCaption(u"A rather long command");
  g->SetAutoSize(true);
  g->SetBounds(0, 0, 10, 10);
  tb->AddToolBarControl(g);
  static_cast<TComponent*>(Form)->Loaded();
  TSize sz{0, 0};
  g->CalcSizeForState(g->ButtonSizeState(), sz);
  EXPECT_EQ(g->Width(), sz.cx);
  EXPECT_GT(tb->Width(), sz.cx) << "the group is placed from the measured button";
}

TEST_F(PageFitting, PageMarginsPlaceThePagesAgainAndNegativeOnesAreIgnored) {
  const Integer left = Pages[0]->Left(), width = Pages[0]->Width();
  Pager->SetPageLeftMargin(10);
  EXPECT_EQ(Pages[0]->Left(), left + 10);
  EXPECT_EQ(Pages[1]->Left(), left + 10);
  EXPECT_EQ(Pages[0]->Width(), width - 10);
  Pager->SetPageLeftMargin(-5);
  EXPECT_EQ(Pager->PageLeftMargin(), 10);
  Pager->SetPageRightMargin(4);
  EXPECT_EQ(Pages[0]->Width(), width - 14);
}

TEST_F(PageFitting, NoPixelLeftCountsAsOverflow) {
  TAdvToolBar* a = Group(Pages[0], u"One", 3);
  SetPageWidth(1000);
  const Integer full = a->Width();
  // Exactly zero free: page width = right + 2.
  SetPageWidth(3 + full + 2);
  EXPECT_LT(a->Width(), full);
  EXPECT_GT(Pages[0]->FreeWidth(), 0);
}

TEST_F(PageFitting, OffSwitchLeavesWidthsButStillPlaces) {
  TAdvToolBar* a = Group(Pages[0], u"One", 3);
  TAdvToolBar* b = Group(Pages[0], u"Two", 3);
  SetPageWidth(1000);
  const Integer wa = a->Width(), wb = b->Width();
  Pager->SetAutoCompactToolBars(false);
  SetPageWidth(100);
  EXPECT_EQ(a->Width(), wa);
  EXPECT_EQ(b->Width(), wb);
  EXPECT_FALSE(b->GetCompactState());
  ExpectPlacedSideBySide(Pages[0]);
  // On again: the page fits at once.
  Pager->SetAutoCompactToolBars(true);
  EXPECT_GT(Pages[0]->FreeWidth(), 0);
  EXPECT_LT(b->Width(), wb);
}

TEST_F(PageFitting, AGroupForcedCompactIsNeverRestoredByTheFitting) {
  TAdvToolBar* a = Group(Pages[0], u"One", 2);
  TAdvToolBar* b = Group(Pages[0], u"Two", 2);
  SetPageWidth(1000);
  b->SetCompact(true);
  EXPECT_TRUE(b->GetCompactState());
  SetPageWidth(1100);
  Pages[0]->UpdateAllToolBars();
  EXPECT_TRUE(b->GetCompactState());
  EXPECT_FALSE(a->GetCompactState());
}

TEST_F(PageFitting, AllCompactAndStillTooWideScrollsTheGroupsToTheirTarget) {
  TAdvToolBar* bars[5];
  for (int i = 0; i < 5; ++i) bars[i] = Group(Pages[0], u"G" + IntToStr(i), 2);
  SetPageWidth(1200);
  EXPECT_EQ(Pages[0]->LeftScrollButton(), nullptr);
  EXPECT_EQ(Pages[0]->RightScrollButton(), nullptr);
  // Compact groups are 45 wide and 3 apart: 2 fit in 100 pixels.
  SetPageWidth(100);
  for (auto* t : bars) ASSERT_TRUE(t->GetCompactState());
  EXPECT_EQ(Pages[0]->CountFittingToolBars(0, true), 2);
  EXPECT_EQ(Pages[0]->ToolBarScroller()->Max(), 2);
  ASSERT_NE(Pages[0]->RightScrollButton(), nullptr);
  EXPECT_TRUE(Pages[0]->RightScrollButton()->Visible());
  EXPECT_TRUE(Pages[0]->LeftScrollButton() == nullptr || !Pages[0]->LeftScrollButton()->Visible());

  // The target of a scroll ends exactly at the left margin.
  Pages[0]->ScrollToToolBar(2);
  EXPECT_EQ(Pages[0]->LeftToolBarIndex(), 2);
  EXPECT_EQ(bars[2]->Left(), 3);
  EXPECT_EQ(bars[3]->Left(), 3 + 45 + 3);

  // Forward by one step: the last window keeps the last group at the right.
  Pages[0]->ResetToolBarScroll();
  EXPECT_EQ(bars[0]->Left(), 3) << "a reset places them from the start again";
  EXPECT_EQ(Pages[0]->ScrollToolBars(1), 1);
  EXPECT_EQ(Pages[0]->LeftToolBarIndex(), 2);
  EXPECT_EQ(bars[2]->Left(), 3);
  ASSERT_NE(Pages[0]->LeftScrollButton(), nullptr);
  EXPECT_TRUE(Pages[0]->LeftScrollButton()->Visible());
  // Back to the start.
  EXPECT_EQ(Pages[0]->ScrollToolBars(-5), -1);
  EXPECT_EQ(Pages[0]->LeftToolBarIndex(), 0);
  EXPECT_EQ(bars[0]->Left(), 3);
  // An index out of range changes nothing.
  Pages[0]->ScrollToToolBar(7);
  EXPECT_EQ(Pages[0]->LeftToolBarIndex(), 0);
}

// A narrow window hides the ribbon's page: its groups, fitted to a page of
// no height, turn compact there. Shown again, each compact group's button
// is as tall as its group, not the height it was made at, which left an
// empty box where the group's picture and caption belong.
TEST_F(PageFitting, GroupsTurnedCompactWhileTheRibbonWasHiddenShowTheirButtonsWhenItComesBack) {
  TAdvToolBar* bars[3] = {Group(Pages[0], u"One", 1), Group(Pages[0], u"Two", 1), Group(Pages[0], u"Three", 1)};
  Form->SetWidth(600);
  Pager->SetHideState(true);
  Form->SetWidth(200);
  Form->SetWidth(240);
  Pager->SetHideState(false);
  int compact = 0;
  for (TAdvToolBar* t : bars) {
    EXPECT_EQ(t->Height(), Pages[0]->Height() - 6);
    if (!t->GetCompactState()) continue;
    ++compact;
    ASSERT_NE(t->CompactButton(), nullptr);
    EXPECT_EQ(t->CompactButton()->Height(), t->Height()) << "the compact button of " << ToUtf8(t->Caption());
  }
  EXPECT_GT(compact, 0) << "no group turned compact";
}

TEST_F(PageFitting, APageWithoutVisibleGroupsFitsNothingAndScrollsNothing) {
  TAdvToolBar* a = Group(Pages[0], u"One", 2);
  a->SetVisible(false);
  SetPageWidth(50);
  EXPECT_FALSE(a->GetCompactState());
  EXPECT_EQ(Pages[0]->ScrollToolBars(1), 0);
  EXPECT_EQ(Pages[0]->FreeWidth(), 50);
}

}  // namespace
