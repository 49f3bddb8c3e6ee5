// The toolbar's creation, styler binding, parent rules and ribbon-group helpers.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

class ToolBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    Styler = CreateObject<TCustomAdvToolBarStyler>(Form);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvToolBar* NewToolBar(TWinControl* Parent) {
    auto* t = CreateObject<TAdvToolBar>(Form);
    // With a null parent the toolbar stays unparented, which lets a test see its defaults or
    // install handlers before the first parent is set.
    if (Parent) t->SetParent(Parent);
    return t;
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TCustomAdvToolBarStyler* Styler = nullptr;
};

TEST_F(ToolBarTest, ANewToolBarHasItsDefaultsAndItsOwnStyler) {
  TAdvToolBar* t = NewToolBar(nullptr);
  EXPECT_EQ(t->Height(), 26);
  EXPECT_EQ(t->Constraints().MinWidth, 60);
  // Minimum and maximum are equal, which pins an empty toolbar to a width of 60.
  EXPECT_EQ(t->Constraints().MaxWidth, 60);
  EXPECT_EQ(t->GetToolBarState(), tsDocked);
  // The state reads docked even with no parent, so tsDocked alone does not prove that there is a
  // dock panel.
  EXPECT_EQ(t->AdvDockPanel(), nullptr);
  EXPECT_TRUE(t->ParentStyler());
  ASSERT_NE(t->CurrentToolBarStyler(), nullptr);
  EXPECT_EQ(t->CurrentToolBarStyler(), t->InternalToolBarStyler());
  EXPECT_EQ(t->CurrentToolBarStyler()->Name(), u"InternalStyler");
  EXPECT_EQ(t->TextAutoOptionMenu(), u"Add or Remove Buttons");
  EXPECT_EQ(t->TextOptionMenu(), u"Options");
  EXPECT_EQ(t->CompactImageIndex(), -1);
  EXPECT_EQ(t->Version(), u"6.1.3.1");
  t->SetVersion(u"1.0.0.0");
  // The setter ignores its value; the version stays as built in.
  EXPECT_EQ(t->Version(), u"6.1.3.1");
  // -100 marks a row slot with no row in it.
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(t->ButtonRows(i), -100);
}

TEST_F(ToolBarTest, StylerBindingFollowsTheParentAndFallsBackToTheInternalStyler) {
  TAdvToolBar* t = NewToolBar(Page);
  // On a ribbon page ParentStyler resolves the pager's styler.
  t->SetToolBarStyler(nullptr);
  EXPECT_EQ(t->CurrentToolBarStyler(), Pager->Internal);
  // Writing the field notifies nobody, so the toolbar has to be made to resolve again by the next
  // call.
  Pager->Explicit = Styler;
  t->SetParentStyler(true);  // True resolves again every time
  EXPECT_EQ(t->CurrentToolBarStyler(), Styler);

  // On a plain parent ParentStyler goes off; an explicit styler holds until it goes.
  TAdvToolBar* f = NewToolBar(Form);
  EXPECT_FALSE(f->ParentStyler());
  EXPECT_EQ(f->GetToolBarState(), tsFixed);
  f->SetToolBarStyler(Styler);
  EXPECT_EQ(f->CurrentToolBarStyler(), Styler);
  f->SetToolBarStyler(Styler);  // the same one: nothing
  EXPECT_EQ(f->CurrentToolBarStyler(), Styler);
  // Setting ParentStyler True drops the explicit styler; no parent styler: internal.
  f->SetParentStyler(true);
  EXPECT_EQ(f->CurrentToolBarStyler(), f->InternalToolBarStyler());
  f->SetParentStyler(false);
  f->SetToolBarStyler(Styler);
  // Cleared before the styler is freed. Otherwise the toolbar on the page would resolve to a dead
  // object when it looks for a replacement.
  Pager->Explicit = nullptr;
  FreeObject(Styler);
  // The fixture's pointer would dangle from here on.
  Styler = nullptr;
  EXPECT_EQ(f->ToolBarStyler(), nullptr);
  EXPECT_EQ(f->CurrentToolBarStyler(), f->InternalToolBarStyler());
  // This toolbar still follows its parent, so it returns to the pager's internal styler and not to
  // its own as the other one does.
  EXPECT_EQ(t->CurrentToolBarStyler(), Pager->Internal);
}

TEST_F(ToolBarTest, ParentRulesSetTheStateAndTheDockEvents) {
  auto* dock = CreateObject<TAdvDockPanel>(Form);
  dock->SetParent(Form);
  TAdvToolBar* t = NewToolBar(nullptr);
  int docked = 0;
  // Runs inside SetParent. The counter shows that the event comes once per accepted docking.
  t->OnDocked = [&](TObject*, TWinControl* panel) {
    EXPECT_EQ(panel, dock);
    ++docked;
  };
  t->SetParent(dock);
  EXPECT_EQ(t->GetToolBarState(), tsDocked);
  EXPECT_EQ(t->AdvDockPanel(), dock);
  EXPECT_EQ(docked, 1);
  EXPECT_EQ(t->CurrentToolBarStyler(), dock->Internal);
  // A plain panel: fixed, ParentStyler off, out of the dock's list.
  t->SetParent(Form);
  EXPECT_EQ(t->GetToolBarState(), tsFixed);
  EXPECT_FALSE(t->ParentStyler());
  EXPECT_TRUE(dock->Docked.empty());
  // A ribbon page keeps ParentStyler.
  t->SetParentStyler(true);
  t->SetParent(Page);
  EXPECT_EQ(t->GetToolBarState(), tsFixed);
  EXPECT_TRUE(t->ParentStyler());
  // A dock panel without room: the state stays and no event comes.
  dock->Refuse = true;
  t->SetParent(dock);
  EXPECT_EQ(t->GetToolBarState(), tsFixed);
  EXPECT_EQ(docked, 1);
}

TEST_F(ToolBarTest, UpdateCountingOnlyWhileVisibleAndNeverBelowZero) {
  TAdvToolBar* t = NewToolBar(Form);
  t->SetVisible(false);
  t->BeginUpdate();
  // A BeginUpdate on a hidden toolbar is not counted, so the EndUpdate after showing it finds 0
  // and must leave it there.
  EXPECT_EQ(t->UpdateCount(), 0);
  t->SetVisible(true);
  t->EndUpdate();
  EXPECT_EQ(t->UpdateCount(), 0);
  t->BeginUpdate();
  t->BeginUpdate();
  EXPECT_EQ(t->UpdateCount(), 2);
  t->EndUpdate();
  t->EndUpdate();
  // One end more than begins: the count goes 2, 1, 0 and stays 0.
  t->EndUpdate();
  EXPECT_EQ(t->UpdateCount(), 0);
}

TEST_F(ToolBarTest, ToolBarIndexIsClampedOnAPageAndIgnoredElsewhere) {
  TAdvToolBar* a = NewToolBar(Page);
  TAdvToolBar* b = NewToolBar(Page);
  TAdvToolBar* c = NewToolBar(Page);
  Page->ToolBars = {a, b, c};
  // Clamped to the last index 2, which turns {a, b, c} into {b, c, a}. Unclamped, the page would
  // insert beyond the end of its list.
  a->SetToolBarIndex(99);
  EXPECT_EQ(a->GetToolBarIndex(), 2);
  EXPECT_EQ(Page->Positioned, 1);
  EXPECT_EQ(b->GetToolBarIndex(), 0);
  TAdvToolBar* f = NewToolBar(Form);
  f->SetToolBarIndex(1);
  EXPECT_EQ(f->GetToolBarIndex(), -1);
}

TEST_F(ToolBarTest, ButtonRowsAreCollectedWithinFourPixelsAndSorted) {
  TAdvToolBar* t = NewToolBar(Page);
  // With automatic layout on, the toolbar would move the buttons away from the tops given below.
  t->SetAutoPositionControls(false);
  struct Case {
    std::vector<Integer> Tops;
    Integer R0, R1, R2;
  } cases[] = {
      {{2, 27, 52}, 2, 27, 52},
      {{27, 2, 52}, 2, 27, 52},
      {{2, 6, 7, 30}, 2, 7, 30},        // 6 is within 4 of 2; 7 is not
      {{2, 30, 60, 90}, 2, 30, 60},     // a fourth row is ignored
      {{-5, 10}, 10, -100, -100},       // above the toolbar: not a row
  };
  for (const auto& cs : cases) {
    while (t->ControlCount() > 0) FreeObject(t->Controls(0));
    Integer x = 2;
    for (Integer top : cs.Tops) {
      auto* b = CreateObject<TAdvToolBarButton>(Form);
      b->SetParent(t);
      b->SetBounds(x, top, 23, 22);
      // A step of 30 leaves 7 pixels between buttons 23 wide, so only their tops differ in meaning
      // for the rows.
      x += 30;
    }
    // The list has to be rebuilt first, since the buttons of the previous case were freed and new
    // ones added.
    t->BuildControlList();
    t->CollectButtonRows();
    EXPECT_EQ(t->ButtonRows(0), cs.R0);
    EXPECT_EQ(t->ButtonRows(1), cs.R1);
    EXPECT_EQ(t->ButtonRows(2), cs.R2);
  }
}

TEST_F(ToolBarTest, AutoSizeAndAutoPositionStayOnForDockedToolBars) {
  auto* dock = CreateObject<TAdvDockPanel>(Form);
  dock->SetParent(Form);
  TAdvToolBar* t = NewToolBar(dock);
  t->SetAutoSize(false);
  t->SetAutoPositionControls(false);
  EXPECT_TRUE(t->AutoSize());
  EXPECT_TRUE(t->AutoPositionControls());
  TAdvToolBar* f = NewToolBar(Form);
  // On a fixed toolbar the setter works and reaches further: afterwards AutoSize is off too, and
  // the minimum width is 0 and no longer 60.
  f->SetAutoPositionControls(false);
  EXPECT_FALSE(f->AutoPositionControls());
  EXPECT_FALSE(f->AutoSize());
  EXPECT_EQ(f->Constraints().MinWidth, 0);
}

TEST_F(ToolBarTest, ShowingOrHidingARibbonGroupRefitsItsPageAndTellsItsDock) {
  TAdvToolBar* t = NewToolBar(Page);
  // Zeroed so that only the visibility changes below are counted.
  Page->Positioned = 0;
  t->SetVisible(false);
  EXPECT_EQ(Page->Positioned, 1);
  // A hidden group leaves room, so the page is asked to expand the others; showing it again asks
  // for compaction.
  EXPECT_EQ(Page->Expanded, 1);
  t->SetVisible(true);
  EXPECT_EQ(Page->Positioned, 2);
  EXPECT_EQ(Page->Compacted, 1);
  auto* dock = CreateObject<TAdvDockPanel>(Form);
  dock->SetParent(Form);
  TAdvToolBar* d = NewToolBar(nullptr);
  d->Dock(dock);
  EXPECT_EQ(d->AdvDockPanel(), dock);
  d->SetVisible(false);
  d->SetVisible(true);
  // One call for hiding and one for showing; docking itself adds none.
  EXPECT_EQ(dock->VisibilityTold, 2);
  d->Dock(nullptr);  // nothing
  EXPECT_EQ(d->AdvDockPanel(), dock);
}

}  // namespace
