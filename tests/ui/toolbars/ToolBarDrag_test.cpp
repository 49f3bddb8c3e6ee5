// Moving a toolbar by its grip: tearing off below its dock panel, docking a
// floating toolbar on a panel's edge, which panels are offered, the
// orientation a panel gives, and closing a floating toolbar.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

// The floating window as the toolbar needs it.
class TFloatingWindow : public TCustomControl, public IToolBarFloatingWindow {
  KESTRANE_CLASS(TFloatingWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TAdvCustomToolBar* ToolBar = nullptr;
  void SetToolBar(TAdvCustomToolBar* T) override { ToolBar = T; }
  void SetWindowSize() override {
    if (ToolBar) SetBounds(Left(), Top(), ToolBar->Width(), ToolBar->Height());
  }
};

TWinControl* MakeFloating(TAdvCustomToolBar*, TComponent* Owner) { return CreateObject<TFloatingWindow>(Owner); }

class DragTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    SavedMaker = FloatingWindowMaker;
    FloatingWindowMaker = MakeFloating;
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(100, 100, 600, 300);
    Top = CreateObject<TAdvDockPanel>(Form);
    Top->SetParent(Form);
    Top->SetAlign(alTop);
    Top->SetBounds(0, 0, 600, 30);
    Left = CreateObject<TAdvDockPanel>(Form);
    Left->SetParent(Form);
    Left->SetAlign(alLeft);
    Left->SetBounds(0, 30, 30, 270);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetName(u"Standard");
    ToolBar->SetParent(Top);
    for (int i = 0; i < 3; ++i) {
      auto* b = CreateObject<TAdvToolBarButton>(Form);
      b->SetAutoSize(false);
      b->SetBounds(0, 0, 22, 22);
      ToolBar->AddToolBarControl(b);
    }
    Form->HandleNeeded();
    ShowWindow(Form->Handle(), SW_SHOW);
  }
  void TearDown() override {
    FreeObject(Form);
    FloatingWindowMaker = SavedMaker;
  }
  TFloatingWindowMaker SavedMaker = nullptr;  // the real window's, put back for other tests
  TWinControl* Form = nullptr;
  TAdvDockPanel* Top = nullptr;
  TAdvDockPanel* Left = nullptr;
  TAdvToolBar* ToolBar = nullptr;
};

TEST_F(DragTest, OnlyShownPanelsWithRoomOnAnAllowedSideAreOffered) {
  ToolBar->BuildDockList();
  ASSERT_EQ(ToolBar->DockList().size(), 2u);
  // The top panel's band reaches 15 pixels below it; the left one's to the right.
  const TPoint o = Form->ClientToScreen(Point(0, 0));
  EXPECT_EQ(ToolBar->DockList()[0].DropRect, (TRect{o.X, o.Y, o.X + 600, o.Y + 30 + 15}));
  EXPECT_EQ(ToolBar->DockList()[1].DropRect, (TRect{o.X, o.Y + 30, o.X + 30 + 15, o.Y + 300}));
  Left->Room = false;
  ToolBar->BuildDockList();
  EXPECT_EQ(ToolBar->DockList().size(), 1u);
  Left->Room = true;
  ToolBar->SetDockableTo(TDockableTo{daTop});
  ToolBar->BuildDockList();
  ASSERT_EQ(ToolBar->DockList().size(), 1u);
  EXPECT_EQ(ToolBar->DockList()[0].Panel, Top);
  ToolBar->SetDockMode(dmParentDockPanelOnly);
  ToolBar->BuildDockList();
  EXPECT_EQ(ToolBar->DockList().size(), 1u);
}

TEST_F(DragTest, DraggedFarBelowItsPanelItTearsOffUnlessRefused) {
  ToolBar->BuildDockList();
  // 26 pixels beyond the panel's bottom it stays docked...
  ToolBar->DragStep(10, Top->Height() + 26 - ToolBar->Top());
  EXPECT_EQ(ToolBar->GetToolBarState(), tsDocked);
  // ...refused by OnCanFloat or without AllowFloating it stays too...
  bool allow = false;
  ToolBar->OnCanFloat = [&](TObject*, bool& Allow) { Allow = allow; };
  SetCursorPos(700, 700);
  ToolBar->DragStep(10, 200);
  EXPECT_EQ(ToolBar->GetToolBarState(), tsDocked);
  ToolBar->SetAllowFloating(false);
  allow = true;
  ToolBar->DragStep(10, 200);
  EXPECT_EQ(ToolBar->GetToolBarState(), tsDocked);
  // ...further out it floats at the cursor.
  ToolBar->SetAllowFloating(true);
  ToolBar->DragStep(10, 200);
  ASSERT_EQ(ToolBar->GetToolBarState(), tsFloating);
  ASSERT_NE(ToolBar->FloatingWindow(), nullptr);
  EXPECT_EQ(ToolBar->Parent(), ToolBar->FloatingWindow());
  EXPECT_EQ(ToolBar->FloatingWindow()->Left(), 700);
  EXPECT_EQ(ToolBar->FloatingWindow()->Top(), 700);
  EXPECT_EQ(Top->Docked.size(), 0u);
}

TEST_F(DragTest, AFloatingToolBarDocksOnAPanelsEdgeAndClosesBackToIt) {
  ToolBar->FloatToolBar(700, 700, true);
  ASSERT_EQ(ToolBar->GetToolBarState(), tsFloating);
  ToolBar->BuildDockList();
  // Into the band below the top panel.
  const TPoint band = Form->ClientToScreen(Point(300, 30 + 10));
  SetCursorPos(band.X, band.Y);
  ToolBar->DragStep(5, 5);
  EXPECT_EQ(ToolBar->GetToolBarState(), tsDocked);
  EXPECT_EQ(ToolBar->Parent(), Top);
  EXPECT_EQ(ToolBar->OldMouseX(), 1);
  EXPECT_EQ(ToolBar->FloatingWindow(), nullptr);

  // Closing: back to the last panel, or hidden with OnClose.
  ToolBar->FloatToolBar(700, 700, true);
  ToolBar->SetAutoDockOnClose(true);
  ToolBar->CloseFloating();
  EXPECT_EQ(ToolBar->Parent(), Top);
  int closed = 0;
  ToolBar->OnClose = [&](TObject*) { ++closed; };
  ToolBar->FloatToolBar(700, 700, true);
  ToolBar->SetAutoDockOnClose(false);
  ToolBar->CloseFloating();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ToolBar->Visible());
}

TEST_F(DragTest, TheLoopFollowsTheMouseUntilTheButtonIsReleased) {
  // Far from every panel: the first move tears the toolbar off. (Events of
  // earlier cursor moves are handled first, so that none of them comes late.)
  Application->ProcessMessages();
  SetCursorPos(750, 750);
  Application->ProcessMessages();
  const HWND h = ToolBar->Handle();
  PostMessage(h, WM_MOUSEMOVE, 0, 0);
  PostMessage(h, WM_LBUTTONUP, 0, 0);
  ToolBar->BeginDrag(3, 10);
  EXPECT_FALSE(ToolBar->Dragging());
  EXPECT_TRUE(ToolBar->DockList().empty());
  EXPECT_EQ(ToolBar->GetToolBarState(), tsFloating);
  EXPECT_NE(GetCapture(), h);
}

TEST_F(DragTest, ShorteningADockedToolBarHidesControlsAtOnce) {
  ToolBar->Constraints().MinWidth = 0;
  ToolBar->SetBounds(ToolBar->Left(), ToolBar->Top(), 40, ToolBar->Height());
  EXPECT_GT(ToolBar->LUHidedControls()->Count(), 0);
  ToolBar->SetBounds(ToolBar->Left(), ToolBar->Top(), 300, ToolBar->Height());
  EXPECT_EQ(ToolBar->LUHidedControls()->Count(), 0);
}

TEST_F(DragTest, AFloatingToolBarWrapsIntoTheRowsAskedFor) {
  for (int i = 0; i < 3; ++i) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 22, 22);
    ToolBar->AddToolBarControl(b);
  }
  ToolBar->FloatToolBar(500, 500, true);
  ASSERT_EQ(ToolBar->GetToolBarState(), tsFloating);
  // One row: at least the minimum length, one thickness plus the caption.
  EXPECT_EQ(ToolBar->Width(), 2 + 6 * 22 + 2);
  EXPECT_EQ(ToolBar->Height(), 26 + 16);
  // Six 22-pixel buttons fit three to a 60-pixel row: three rows at most.
  EXPECT_EQ(ToolBar->MaxFloatingRows(), 3);
  ToolBar->SetFloatingRows(0);
  ToolBar->SetFloatingRows(4);
  EXPECT_EQ(ToolBar->FloatingRows(), 1);
  ToolBar->SetFloatingRows(2);
  EXPECT_EQ(ToolBar->FloatingRows(), 2);
  EXPECT_EQ(ToolBar->Width(), 70);
  EXPECT_EQ(ToolBar->Height(), 2 * 26 + 16);
  auto* fourth = ToolBar->GetToolBarControls(3);
  EXPECT_EQ(fourth->Left(), 2);
  EXPECT_EQ(fourth->Top(), 16 + 2 + 26);
  EXPECT_EQ(ToolBar->FloatingWindow()->Width(), 70);  // the window fits itself
  Integer h = 0, w = 0;
  EXPECT_FALSE(ToolBar->FloatingSizeForRows(4, h, w));
  EXPECT_TRUE(ToolBar->FloatingSizeForRows(3, h, w));
  EXPECT_EQ(h, 3 * 26 + 16);
}

TEST_F(DragTest, AVerticalPositionTurnsTheLengthAndTheItems) {
  const Integer thickness = ToolBar->SizeAtDock();
  ToolBar->SetPosition(daLeft);
  EXPECT_EQ(ToolBar->Position(), daLeft);
  EXPECT_EQ(ToolBar->Width(), thickness);
  EXPECT_EQ(ToolBar->Height(), ToolBar->FullLength());
  auto* first = dynamic_cast<TAdvToolBarButton*>(ToolBar->GetToolBarControls(0));
  EXPECT_EQ(first->Position(), daLeft);
  EXPECT_EQ(ToolBar->GetDockedThickness(false), 26);  // 22 + 4
}

}  // namespace
