// Floating toolbars: the floating window's frame, tearing a toolbar off by
// dragging and docking it back; the last case with real input on a virtual
// X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "classlib/Forms.h"
#include "platform/Window.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/toolbars/AdvDockPanel.h"
#include "ui/toolbars/AdvFloatingWindow.h"

namespace {

TAdvToolBar* NewToolBar(TComponent* Owner, TWinControl* Form, TWinControl* Dock, const String& Name, Integer W) {
  auto* t = CreateObject<TAdvToolBar>(Owner);
  t->SetName(Name);
  t->SetParent(Form);
  t->SetAutoSize(false);
  t->Constraints() = TToolBarConstraints{W, W, 0, 0};
  t->SetBounds(0, 0, W, 26);
  t->SetParent(Dock);
  return t;
}

class FloatingToolBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
    A = NewToolBar(Form, Form, Dock, u"A", 200);
    B = NewToolBar(Form, Form, Dock, u"B", 150);
  }
  void TearDown() override { FreeObject(Form); }
  TWinControl* Form = nullptr;
  TAdvDockPanel* Dock = nullptr;
  TAdvToolBar *A = nullptr, *B = nullptr;
};

TEST_F(FloatingToolBarTest, TheFloatingWindowFramesItsToolBar) {
  A->FloatToolBar(300, 200, true);
  ASSERT_EQ(A->GetToolBarState(), tsFloating);
  auto* w = dynamic_cast<TFloatingWindow*>(A->FloatingWindow());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(A->Parent(), w);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 1);
  EXPECT_EQ(Dock->GetRowCount(), 1);
  w->SetBorderWidth(3);
  w->SetBorderWidth(2);
  EXPECT_EQ(w->Width(), A->Width() + 6);
  EXPECT_EQ(w->Height(), A->Height() + 6);
  EXPECT_EQ(A->Left(), 3);
  EXPECT_EQ(A->Top(), 3);
  EXPECT_EQ(w->Left(), 300);
  EXPECT_EQ(w->Top(), 200);
  // Floating again while floating only moves the window.
  A->SetToolBarFloating(TPoint{10, 20});
  EXPECT_EQ(A->FloatingWindow(), w);
  EXPECT_EQ(w->Left(), 10);
  // Closing the window hides the toolbar.
  w->Perform(WM_CLOSE, 0, 0);
  EXPECT_FALSE(A->Visible());
}

// Every road from the floating window back to a parent frees the window, so
// no empty window stays on screen and the toolbar can float again.
TEST_F(FloatingToolBarTest, LeavingTheFloatingWindowFreesIt) {
  struct Road {
    const char* name;
    std::function<void(TAdvToolBar*)> leave;
    TToolBarState state;
  };
  const Road roads[] = {
      {"Dock", [&](TAdvToolBar* t) { t->Dock(Dock); }, tsDocked},
      {"SetParent dock", [&](TAdvToolBar* t) { t->SetParent(Dock); }, tsDocked},
      {"SetParent form", [&](TAdvToolBar* t) { t->SetParent(Form); }, tsFixed},
      {"close with auto dock", [&](TAdvToolBar* t) {
         t->SetAutoDockOnClose(true);
         t->CloseFloating();
       }, tsDocked},
  };
  const Integer owned = Form->ComponentCount();
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    A->FloatToolBar(300, 200, true);
    ASSERT_EQ(A->GetToolBarState(), tsFloating);
    ASSERT_NE(A->FloatingWindow(), nullptr);
    EXPECT_EQ(Form->ComponentCount(), owned + 1);
    r.leave(A);
    EXPECT_EQ(A->GetToolBarState(), r.state);
    EXPECT_EQ(A->FloatingWindow(), nullptr);
    EXPECT_EQ(Form->ComponentCount(), owned) << "the empty floating window is left behind";
    if (r.state != tsDocked) A->SetParent(Dock);
  }
  // And it floats again.
  A->FloatToolBar(300, 200, true);
  EXPECT_EQ(A->GetToolBarState(), tsFloating);
  EXPECT_NE(A->FloatingWindow(), nullptr);
}

// Freeing the toolbar itself while it floats frees its window too, whoever
// owns the two; freeing the window frees the toolbar it holds once.
TEST_F(FloatingToolBarTest, FreeingAFloatingToolBarFreesItsWindow) {
  const Integer owned = Form->ComponentCount();
  A->FloatToolBar(300, 200, true);
  ASSERT_NE(A->FloatingWindow(), nullptr);
  ASSERT_EQ(Form->ComponentCount(), owned + 1);
  FreeObject(A);
  A = nullptr;
  EXPECT_EQ(Form->ComponentCount(), owned - 1) << "the empty floating window is left behind";

  B->FloatToolBar(300, 200, true);
  TWinControl* w = B->FloatingWindow();
  ASSERT_NE(w, nullptr);
  FreeObject(w);
  EXPECT_EQ(Form->ComponentCount(), owned - 2);
}

// The floating window follows the form of the toolbar's last dock. That form
// may be freed while a toolbar owned elsewhere floats on: its timer then
// finds no form and leaves the window alone.
TEST(FloatingToolBarForms, TheTimerOutlivesTheFormOfTheLastDock) {
  Application->Initialize();
  auto* keeper = CreateObject<TComponent>(nullptr);
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 600, 300);
  auto* dock = CreateObject<TAdvDockPanel>(form);
  dock->SetParent(form);
  TAdvToolBar* t = NewToolBar(keeper, form, dock, u"T", 200);
  t->HandleNeeded();
  t->FloatToolBar(300, 200, true);
  TWinControl* w = t->FloatingWindow();
  ASSERT_NE(w, nullptr);
  w->SetVisible(true);
  FreeObject(form);
  t->Perform(WM_TIMER, 500, 0);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(t->GetToolBarState(), tsFloating);
  FreeObject(keeper);
}

TEST_F(FloatingToolBarTest, TheGripOffersAMoveUnlessLocked) {
  A->MouseMove(TShiftState{}, 3, 10);
  EXPECT_EQ(A->Cursor(), crSizeAll);
  A->MouseMove(TShiftState{}, 100, 10);
  EXPECT_EQ(A->Cursor(), crDefault);
  A->SetLocked(true);
  A->MouseMove(TShiftState{}, 3, 10);
  EXPECT_EQ(A->Cursor(), crDefault);
}

TEST_F(FloatingToolBarTest, DragStepsMoveBetweenRowsAndTearOff) {
  ASSERT_EQ(B->Row(), 1);
  B->DragStep(0, -20);  // 20 pixels up: into the first row
  EXPECT_EQ(B->Row(), 0);
  EXPECT_EQ(Dock->GetRowCount(), 1);
  EXPECT_EQ(B->GetToolBarState(), tsDocked);
  B->DragStep(0, 40);  // within 26 pixels of the panel's edge: stays docked
  EXPECT_EQ(B->GetToolBarState(), tsDocked);
  B->SetAllowFloating(false);
  B->DragStep(0, 200);
  EXPECT_EQ(B->GetToolBarState(), tsDocked);
  B->SetAllowFloating(true);
  bool asked = false;
  B->OnCanFloat = [&](TObject*, bool& Allow) {
    asked = true;
    Allow = false;
  };
  B->DragStep(0, 200);
  EXPECT_TRUE(asked);
  EXPECT_EQ(B->GetToolBarState(), tsDocked);
  B->OnCanFloat = nullptr;
  B->DragStep(0, 200);  // far below the panel: tears off
  EXPECT_EQ(B->GetToolBarState(), tsFloating);
  EXPECT_NE(B->FloatingWindow(), nullptr);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 1);
}

TEST_F(FloatingToolBarTest, FloatingRowsReflowAndEdgeDragsChangeThem) {
  auto* t = CreateObject<TAdvToolBar>(Form);
  t->SetParent(Dock);
  for (int i = 0; i < 6; ++i) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 40, 22);
    t->AddToolBarControl(b);
  }
  t->FloatToolBar(100, 100, true);
  auto* w = dynamic_cast<TFloatingWindow*>(t->FloatingWindow());
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(t->FloatingRows(), 1);
  const Integer oneRowWidth = t->Width();
  EXPECT_GE(t->MaxFloatingRows(), 3);
  t->SetFloatingRows(0);
  EXPECT_EQ(t->FloatingRows(), 1);
  Integer h = 0, wd = 0;
  EXPECT_FALSE(t->FloatingSizeForRows(0, h, wd));
  ASSERT_TRUE(t->FloatingSizeForRows(2, h, wd));
  t->SetFloatingRows(2);
  EXPECT_EQ(t->FloatingRows(), 2);
  EXPECT_EQ(t->Width(), wd);
  EXPECT_EQ(t->Height(), h);
  EXPECT_LT(t->Width(), oneRowWidth);
  EXPECT_EQ(w->Width(), t->Width() + 2 * w->BorderWidth() + 2);  // the window follows
  // Every control sits inside the toolbar, in two rows.
  int rowsSeen = 0, lastTop = -1;
  for (Integer i = 0; i < t->ToolBarControlCount(); ++i) {
    TControl* c = t->GetToolBarControls(i);
    EXPECT_LE(c->Left() + c->Width(), t->Width());
    if (c->Top() != lastTop) ++rowsSeen, lastTop = c->Top();
  }
  EXPECT_EQ(rowsSeen, 2);
  // Dragging the right edge outward by more than 5 pixels: one row fewer.
  const Integer W = w->Width();
  w->MouseDown(mbLeft, TShiftState{ssLeft}, W - 3, 10);
  ASSERT_TRUE(w->Resizing());
  w->MouseMove(TShiftState{ssLeft}, W + 7, 10);
  EXPECT_EQ(t->FloatingRows(), 1);
  w->MouseUp(mbLeft, TShiftState{}, W + 7, 10);
  EXPECT_FALSE(w->Resizing());
  // The left edge inward: one row more, the right edge stays.
  const Integer right = w->Left() + w->Width();
  w->MouseDown(mbLeft, TShiftState{ssLeft}, 2, 10);
  w->MouseMove(TShiftState{ssLeft}, 9, 10);
  EXPECT_EQ(t->FloatingRows(), 2);
  EXPECT_EQ(w->Left() + w->Width(), right);
  w->MouseUp(mbLeft, TShiftState{}, 9, 10);
}

// ---- Real input ------------------------------------------------------------------

constexpr const char* kInsideX = "KESTRANE_FLOATING_TOOLBAR_ON_X";

// In the background: the drag loop must see the input while it runs.
bool Xdo(const std::string& args) { return std::system(("(xdotool " + args + ") &").c_str()) == 0; }
std::string At(TPoint P) { return std::to_string(P.X) + " " + std::to_string(P.Y); }

// Presses at From, moves in steps to To and releases there.
bool RealDrag(TPoint From, TPoint To) {
  std::string cmd = "mousemove " + At(From) + " mousedown 1 sleep 0.2";
  for (int i = 1; i <= 8; ++i) {
    TPoint p{From.X + (To.X - From.X) * i / 8, From.Y + (To.Y - From.Y) * i / 8};
    cmd += " mousemove " + At(p) + " sleep 0.1";
  }
  return Xdo(cmd + " sleep 0.2 mouseup 1");
}

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(100, 100, 600, 300);
  auto* dock = CreateObject<TAdvDockPanel>(form);
  dock->SetParent(form);
  TAdvToolBar* a = NewToolBar(form, form, dock, u"A", 200);
  TAdvToolBar* b = NewToolBar(form, form, dock, u"B", 150);
  form->Show();
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(form->Handle()); });
  PumpFor(300);
  ASSERT_EQ(b->Row(), 1);
  ASSERT_TRUE(b->OnDragGrip(3, 13));

  // By its grip into the first row, to the right of A.
  TPoint grip = b->ClientToScreen(TPoint{3, 13});
  ASSERT_TRUE(RealDrag(grip, TPoint{grip.X + 300, grip.Y - 24})) << "xdotool could not drag";
  PumpFor(kestrane_test::kEventBoundMs, [&] { return b->Row() == 0 && !b->Dragging(); });
  EXPECT_EQ(b->Row(), 0) << "dragged into the first row";
  EXPECT_EQ(a->Row(), 0);
  EXPECT_EQ(dock->GetRowCount(), 1);
  // Side by side, not overlapping.
  EXPECT_TRUE(b->Left() >= a->Left() + a->Width() + 2 || a->Left() >= b->Left() + b->Width() + 2)
      << "a " << a->Left() << "+" << a->Width() << " b " << b->Left() << "+" << b->Width();
  EXPECT_FALSE(b->Dragging());

  // Far below the panel: it tears off into a floating window.
  grip = b->ClientToScreen(TPoint{3, 13});
  ASSERT_TRUE(RealDrag(grip, TPoint{grip.X, grip.Y + 150}));
  PumpFor(kestrane_test::kEventBoundMs, [&] { return b->GetToolBarState() == tsFloating && !b->Dragging(); });
  ASSERT_EQ(b->GetToolBarState(), tsFloating) << "dragged off the panel it floats";
  ASSERT_NE(b->FloatingWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(b->FloatingWindow()->Handle()));
  EXPECT_EQ(dock->GetAdvToolBarCount(), 1);
  FreeObject(form);
}

TEST(FloatingToolBarOnX, AToolBarIsDraggedIntoAnotherRowAndFloated) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
