// Dragging tabs: the reorder arrow, dragging a page out into a floating
// window and back, and the drag loop itself.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/MessageQueue.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

struct DragFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(100, 100, 600, 400);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 500, 300);
    Pager->TabSettings()->SetWidth(100);
    for (const char16_t* C : {u"A", u"B", u"C"}) Pager->AddAdvPage(String(C));
    Pager->SetActivePageIndex(0);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    FreeObject(Form);
    Application->ProcessMessages();
  }
  TPoint Screen(TAdvOfficePager* P, Integer X, Integer Y) { return P->ClientToScreen(Point(X, Y)); }
  Integer FloatingWindows() {
    Integer N = 0;
    for (Integer i = 0; i < Form->ComponentCount(); ++i)
      N += dynamic_cast<TFloatingPagerWindow*>(Form->Components(i)) != nullptr;
    return N;
  }
  std::string Order() const {
    std::string S;
    for (Integer i = 0; i < Pager->AdvPageCount(); ++i) S += char(Pager->AdvPages(i)->Caption()[0]);
    return S;
  }
};

TEST_F(DragFixture, ArrowPointsTheWayOfTheTabSide) {
  POINT P[7];
  TArrowWindow::ArrowPoints(arrUp, P);
  EXPECT_EQ(P[0].x, 5);
  EXPECT_EQ(P[0].y, 0);  // the tip
  TArrowWindow::ArrowPoints(arrDown, P);
  EXPECT_EQ(P[4].x, 5);
  EXPECT_EQ(P[4].y, 8);
  struct Case {
    TTabPosition Pos;
    TArrowDirection Dir;
  } Cases[] = {{tpTop, arrDown}, {tpBottom, arrDown}, {tpLeft, arrLeft}, {tpRight, arrLeft}};
  for (const Case& C : Cases) {
    Pager->SetTabPosition(C.Pos);
    EXPECT_EQ(Pager->ReorderArrow(), nullptr);  // a new side frees the old arrow
    Pager->CreateReorderArrow();
    ASSERT_NE(Pager->ReorderArrow(), nullptr);
    EXPECT_EQ(Pager->ReorderArrow()->Dir(), C.Dir);
  }
}

TEST_F(DragFixture, ArrowMarksTheTargetTabAndGoesOnDrop) {
  Pager->SetTabReorder(true);
  Pager->CreateReorderArrow();
  TArrowWindow* A = Pager->ReorderArrow();
  A->SetColor(clRed);
  Pager->SetTabReorderIndicatorColor(clLime);
  const TRect T = Pager->GetTabRect(2);
  bool Accept = false;
  Pager->DragOver(Pager, T.Left + 10, T.Top + 5, dsDragMove, Accept);
  EXPECT_TRUE(Accept);
  EXPECT_TRUE(A->Visible());
  EXPECT_EQ(A->Color(), clLime);
  const TPoint Want = Screen(Pager, T.Left + T.Width() / 2, T.Top - A->Height());
  EXPECT_EQ(A->Left(), Want.X);
  EXPECT_EQ(A->Top(), Want.Y);
  // Off the tabs: not accepted, no arrow.
  Pager->DragOver(Pager, 450, 200, dsDragMove, Accept);
  EXPECT_FALSE(Accept);
  EXPECT_FALSE(A->Visible());
  Pager->DragOver(Pager, T.Left + 10, T.Top + 5, dsDragMove, Accept);
  Pager->DragDrop(Pager, T.Left + 10, T.Top + 5);
  EXPECT_EQ(Order(), "BCA");
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_FALSE(A->Visible());
}

TEST_F(DragFixture, PageDraggedAwayFloatsFollowsTheCursorAndDocksBack) {
  Pager->SetAllowTabUndock(true);
  TAdvOfficePage* A = Pager->AdvPages(0);
  std::vector<std::string> Log;
  Pager->OnTabUnDock = [&](TObject*, TAdvOfficePage* P) { Log.push_back("undock " + std::string(1, char(P->Caption()[0]))); };
  Pager->OnTabDock = [&](TObject*, TAdvOfficePage* P) { Log.push_back("dock " + std::string(1, char(P->Caption()[0]))); };
  const TRect T = Pager->GetTabRect(0);
  Pager->BeginPageDrag(A, Screen(Pager, T.Left + 20, T.Top + 10));
  ASSERT_TRUE(Pager->PageDragging());
  // Along the row, still near the tabs: nothing happens.
  Pager->PageDragMove(Screen(Pager, T.Left + 60, T.Top + 12));
  EXPECT_FALSE(A->Floating());
  // Well below the tabs: the page floats in a window of its own.
  Pager->PageDragMove(Screen(Pager, 200, 150));
  ASSERT_TRUE(A->Floating());
  EXPECT_EQ(Pager->FloatingPageCount(), 1);
  EXPECT_EQ(Pager->AdvPageCount(), 2);
  TFloatingPagerWindow* W = A->GetFloatingWindow();
  ASSERT_NE(W, nullptr);
  // The window follows, keeping the grab point.
  const TPoint P = Screen(Pager, 250, 180);
  Pager->PageDragMove(P);
  const Integer DX = P.X - W->Left(), DY = P.Y - W->Top();
  Pager->PageDragMove(Point(P.X + 7, P.Y + 9));
  EXPECT_EQ(P.X + 7 - W->Left(), DX);
  EXPECT_EQ(P.Y + 9 - W->Top(), DY);
  // Back over the tab row: the page docks and is active.
  Pager->PageDragMove(Screen(Pager, 300, 10));
  EXPECT_FALSE(A->Floating());
  EXPECT_EQ(A->AdvOfficePager(), Pager);
  EXPECT_EQ(Pager->ActivePage(), A);
  EXPECT_EQ(Pager->FloatingPageCount(), 0);
  EXPECT_EQ(FloatingWindows(), 1);  // released only after the drag
  Pager->EndPageDrag(Screen(Pager, 300, 10));
  EXPECT_FALSE(Pager->PageDragging());
  Application->ProcessMessages();
  EXPECT_EQ(FloatingWindows(), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"undock A", "dock A"}));
}

TEST_F(DragFixture, ReorderingInsideAPageDragMovesTheTabOnRelease) {
  Pager->SetAllowTabUndock(true);
  Pager->SetTabReorder(true);
  TAdvOfficePage* A = Pager->AdvPages(0);
  const TRect T0 = Pager->GetTabRect(0), T2 = Pager->GetTabRect(2);
  Pager->BeginPageDrag(A, Screen(Pager, T0.Left + 20, T0.Top + 10));
  Pager->PageDragMove(Screen(Pager, T2.Left + 20, T2.Top + 10));
  ASSERT_NE(Pager->ReorderArrow(), nullptr);
  EXPECT_TRUE(Pager->ReorderArrow()->Visible());
  Pager->EndPageDrag(Screen(Pager, T2.Left + 20, T2.Top + 10));
  EXPECT_EQ(Order(), "BCA");
  EXPECT_FALSE(Pager->ReorderArrow()->Visible());
  EXPECT_FALSE(A->Floating());
}

// The loop reads the mouse from the queue. A drag started by a press in a
// floating window that docks its page back must not free that window (and
// the pager whose press is still running) before the press returns.
TEST_F(DragFixture, DockingBackFromTheFloatingWindowsOwnPressIsSafe) {
  Pager->SetAllowTabUndock(true);
  TAdvOfficePage* A = Pager->AdvPages(0);
  A->SetFloating(300, 300);
  TFloatingPagerWindow* W = A->GetFloatingWindow();
  ASSERT_NE(W, nullptr);
  Application->ProcessMessages();
  TAdvOfficePager* Clone = W->AdvPager();
  ASSERT_NE(Clone, nullptr);
  ASSERT_EQ(Clone->ActivePage(), A);
  const TRect T = Clone->GetTabRect(0);
  // Moves over the home pager's tab row; the mouse goes on moving after the
  // page docked (so the loop handles whatever docking posted), then the release.
  PostMessage(Pager->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(320, 12));
  Pager->OnTabDock = [this](TObject*, TAdvOfficePage*) {
    PostMessage(Pager->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(330, 12));
    PostMessage(Pager->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(330, 12));
  };
  Clone->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(T.Left + 10, T.Top + 8));
  EXPECT_EQ(FloatingWindows(), 1);  // still there while the press returns
  EXPECT_FALSE(Pager->PageDragging());
  EXPECT_EQ(A->AdvOfficePager(), Pager);
  EXPECT_FALSE(A->Floating());
  EXPECT_EQ(Pager->AdvPageCount(), 3);
  Application->ProcessMessages();
  EXPECT_EQ(FloatingWindows(), 0);
}

}  // namespace

namespace {

// A plain click on the active tab with AllowTabUndock runs the drag loop for
// nothing: the page stays, and the tab is not left looking pressed.
TEST_F(DragFixture, AClickOnTheActiveTabLeavesEverythingAsItWas) {
  Pager->SetAllowTabUndock(true);
  const TRect T = Pager->GetTabRect(0);
  PostMessage(Pager->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(T.Left + 10, T.Top + 8));
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(T.Left + 10, T.Top + 8));
  EXPECT_FALSE(Pager->PageDragging());
  EXPECT_FALSE(Pager->AdvPages(0)->Floating());
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_EQ(Pager->FloatingPageCount(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
