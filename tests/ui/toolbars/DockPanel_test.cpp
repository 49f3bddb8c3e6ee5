// Dock panels and their rows: docking, row layout, the correction of a
// docked toolbar's requested bounds, visibility and full-size toolbars.
#include <gtest/gtest.h>

#include <functional>

#include "classlib/Forms.h"
#include "support/WindowHarness.h"
#include "ui/toolbars/AdvDockPanel.h"

namespace {

class DockPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetName(u"Dock");
    Dock->SetParent(Form);
  }
  void TearDown() override { FreeObject(Form); }
  // A toolbar of a fixed length range, without automatic size.
  TAdvToolBar* NewToolBar(Integer W, Integer MinW = 0, Integer MaxW = 0, TWinControl* Parent = nullptr) {
    auto* t = CreateObject<TAdvToolBar>(Form);
    t->SetName(u"ToolBar" + IntToStr(++Made));
    t->SetParent(Form);  // automatic size can be switched off only here
    t->SetAutoSize(false);
    t->Constraints().MinWidth = MinW ? MinW : W;
    t->Constraints().MaxWidth = MaxW ? MaxW : W;
    t->SetBounds(0, 0, W, 26);
    t->SetParent(Parent ? Parent : Dock);
    return t;
  }
  TWinControl* Form = nullptr;
  TAdvDockPanel* Dock = nullptr;
  Integer Made = 0;
};

TEST_F(DockPanelTest, EachDockedToolBarGetsARowAndThePanelFollowsItsRows) {
  EXPECT_EQ(Dock->Height(), 3);  // no rows: the minimum size
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(120);
  ASSERT_EQ(Dock->GetRowCount(), 2);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 2);
  EXPECT_EQ(a->GetToolBarState(), tsDocked);
  EXPECT_EQ(a->Row(), 0);
  EXPECT_EQ(b->Row(), 1);
  EXPECT_EQ(a->Left(), 3);  // panel inset 1, row inset 2
  EXPECT_EQ(a->Top(), 1);
  EXPECT_EQ(b->Top(), 28);  // 1 + 26 + 1
  const TRect r0 = Dock->Rows()->GetItem(0)->GetRowRect();
  EXPECT_EQ(r0, (TRect{1, 1, 799, 28}));
  EXPECT_EQ(Dock->Height(), Dock->Rows()->GetItem(1)->GetRowRect().Bottom);
}

TEST_F(DockPanelTest, DesignedPositionsRebuildTheirRowsOnLoading) {
  Dock->BeginLoading();
  auto place = [&](Integer L, Integer T) {
    TAdvToolBar* t = NewToolBar(100);
    t->SetBounds(L, T, 100, 26);
    return t;
  };
  TAdvToolBar* a = place(10, 1);
  TAdvToolBar* b = place(200, 1);
  TAdvToolBar* c = place(10, 30);
  EXPECT_EQ(Dock->GetRowCount(), 0);
  Dock->Loaded();
  ASSERT_EQ(Dock->GetRowCount(), 2);
  EXPECT_EQ(a->Row(), 0);
  EXPECT_EQ(b->Row(), 0);
  EXPECT_EQ(c->Row(), 1);
  EXPECT_LT(a->Left(), b->Left());
  EXPECT_TRUE(Dock->PropertiesLoaded());
}

TEST_F(DockPanelTest, DraggingAcrossRowsMovesOpensOrSnaps) {
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(100);
  ASSERT_EQ(b->Top(), 28);
  b->SetLeft(300);
  b->SetTop(30);  // within its row: snaps back
  EXPECT_EQ(b->Top(), 28);
  EXPECT_EQ(Dock->GetRowCount(), 2);
  b->SetTop(20);  // more than 6 above its row, inside the first row
  EXPECT_EQ(Dock->GetRowCount(), 1);
  EXPECT_EQ(b->Row(), 0);
  EXPECT_EQ(b->Top(), 1);
  EXPECT_GE(b->Left(), a->Left() + a->Width() + 2);
  // Sharing a row, 3 to 5 pixels down opens a row of its own below.
  b->SetTop(b->Top() + 4);
  EXPECT_EQ(Dock->GetRowCount(), 2);
  EXPECT_EQ(b->Row(), 1);
  EXPECT_EQ(a->Row(), 0);
  // Back into the first row, then 3 to 5 pixels up gives a new first row.
  b->SetTop(10);
  ASSERT_EQ(Dock->GetRowCount(), 1);
  b->SetTop(b->Top() - 4);
  EXPECT_EQ(Dock->GetRowCount(), 2);
  EXPECT_EQ(b->Row(), 0);
  EXPECT_EQ(a->Row(), 1);
}

TEST_F(DockPanelTest, ALockedPanelKeepsItsRows) {
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(100);
  b->SetTop(10);
  ASSERT_EQ(Dock->GetRowCount(), 1);
  Dock->SetLockHeight(true);
  Dock->Loaded();
  ASSERT_TRUE(Dock->Locked());
  const Integer h = Dock->Height();
  b->SetTop(b->Top() + 4);  // would open a row
  EXPECT_EQ(Dock->GetRowCount(), 1);
  EXPECT_EQ(b->Top(), 1);
  EXPECT_EQ(Dock->Height(), h);
  // A full-size toolbar fills the only row: nothing else can dock.
  a->SetParent(Form);
  b->SetParent(Form);
  ASSERT_EQ(Dock->GetRowCount(), 1);  // emptied, but kept
  TAdvToolBar* full = NewToolBar(100, 10, 2000, Form);
  full->SetFullSize(true);
  full->SetParent(Dock);
  EXPECT_EQ(full->Width(), 800 - 2 - 4);
  TAdvToolBar* late = NewToolBar(100, 0, 0, Form);
  late->SetParent(Dock);
  EXPECT_NE(late->GetToolBarState(), tsDocked);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 1);
}

TEST_F(DockPanelTest, AlongTheRowToolBarsPushShrinkAndSwap) {
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(100);
  b->SetLeft(300);
  b->SetTop(10);
  ASSERT_EQ(b->Row(), 0);
  b->SetLeft(400);
  EXPECT_EQ(b->Left(), 400);
  // Towards the row start it first closes the gap, stopping 2 after a.
  b->SetLeft(a->Left() + a->Width() + 20);
  EXPECT_EQ(b->Left(), a->Left() + a->Width() + 20);
  b->SetLeft(a->Left() + 50);
  EXPECT_EQ(b->Left(), a->Left() + a->Width() + 2);
  // Within 5 pixels of a's Left the two change places.
  b->SetLeft(a->Left() + 3);
  ASSERT_EQ(Dock->Rows()->GetItem(0)->ToolBar(0), b);
  EXPECT_EQ(b->Left(), 3);
  EXPECT_EQ(a->Left(), b->Left() + b->Width() + 2);
  // Towards the row end the first pushes the other until the row end.
  b->SetLeft(2000);
  EXPECT_EQ(a->Left() + a->Width(), 799 - 2);
  EXPECT_EQ(b->Left() + b->Width() + 2, a->Left());
  // The first toolbar stops 2 pixels from the row start.
  b->SetLeft(-50);
  EXPECT_EQ(b->Left(), 3);
}

TEST_F(DockPanelTest, AnOverflowingRowShrinksItsToolBarsToTheirMinimum) {
  TAdvToolBar* a = NewToolBar(300, 100, 300);
  TAdvToolBar* b = NewToolBar(300, 100, 300);
  TAdvToolBar* c = NewToolBar(300, 100, 300);
  b->SetLeft(350);
  b->SetTop(10);
  c->SetLeft(700);
  c->SetTop(10);
  ASSERT_EQ(Dock->GetRowCount(), 1);
  const Integer end = 799 - 2;
  EXPECT_LE(c->Left() + c->Width(), end);
  EXPECT_GE(b->Left(), a->Left() + a->Width() + 2);
  EXPECT_GE(c->Left(), b->Left() + b->Width() + 2);
  for (auto* t : {a, b, c}) EXPECT_GE(t->Width(), 100);
  // The panel narrows: still no overlap, and not below the minimum.
  Form->SetBounds(0, 0, 400, 300);
  EXPECT_GE(c->Left(), b->Left() + b->Width() + 2);
  for (auto* t : {a, b, c}) EXPECT_GE(t->Width(), 100);
}

TEST_F(DockPanelTest, HiddenToolBarsLeaveTheirRowAndComeBack) {
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(100);
  b->SetVisible(false);
  EXPECT_EQ(Dock->GetRowCount(), 1);
  ASSERT_EQ(Dock->HiddenToolBarCount(), 1);
  EXPECT_EQ(Dock->HiddenToolBar(0), b);
  b->SetVisible(true);
  EXPECT_EQ(Dock->HiddenToolBarCount(), 0);
  EXPECT_EQ(Dock->GetRowCount(), 2);
  EXPECT_GE(Dock->Rows()->IsToolBarAlreadyAdded(b), 0);
  EXPECT_EQ(a->Row(), 0);
}

TEST_F(DockPanelTest, FreedAndUndockedToolBarsLeaveTheListsAndEmptyRows) {
  TAdvToolBar* a = NewToolBar(100);
  TAdvToolBar* b = NewToolBar(100);
  FreeObject(b);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 1);
  EXPECT_EQ(Dock->GetRowCount(), 1);
  a->SetParent(Form);
  EXPECT_EQ(Dock->GetAdvToolBarCount(), 0);
  EXPECT_EQ(Dock->GetRowCount(), 0);
  EXPECT_EQ(a->GetToolBarState(), tsFixed);
}

// A control registered with a styler twice keeps the styler's notice of its
// freeing while one registration remains, so the styler never reaches it
// after it is gone.
TEST_F(DockPanelTest, AStylerForgetsAControlStillRegisteredWhenItIsFreed) {
  struct Client {
    const char* name;
    std::function<TWinControl*()> make;
    std::function<void(TWinControl*, TCustomAdvToolBarStyler*)> choose;
  };
  const Client clients[] = {
      {"dock panel",
       [&]() -> TWinControl* {
         auto* d = CreateObject<TAdvDockPanel>(Form);
         d->SetParent(Form);
         return d;
       },
       [](TWinControl* c, TCustomAdvToolBarStyler* s) { static_cast<TAdvDockPanel*>(c)->SetToolBarStyler(s); }},
      {"toolbar", [&]() -> TWinControl* { return NewToolBar(100, 0, 0, Form); },
       [](TWinControl* c, TCustomAdvToolBarStyler* s) { static_cast<TAdvToolBar*>(c)->SetToolBarStyler(s); }},
  };
  // Of another owner, so only the free notification tells it.
  TComponent elsewhere(nullptr);
  auto* styler = CreateObject<TCustomAdvToolBarStyler>(&elsewhere);
  for (const Client& c : clients) {
    SCOPED_TRACE(c.name);
    TWinControl* control = c.make();
    c.choose(control, styler);
    styler->AddControl(control);  // a second registration, by another road
    c.choose(control, nullptr);   // gives back one of them
    ASSERT_GE(styler->ControlList()->IndexOf(control), 0);
    FreeObject(control);
    EXPECT_LT(styler->ControlList()->IndexOf(control), 0) << "a freed control stays registered";
  }
  styler->UpdateStyle();
}

// A docked toolbar's rounded corners show the panel's painted background
// behind them, not the panel's plain colour.
TEST_F(DockPanelTest, DockedCornersTakeThePanelsPaintedBackground) {
  TCustomAdvToolBarStyler* s = Dock->CurrentToolBarStyler();
  ASSERT_TRUE(s->RoundEdges());
  s->DockColor()->SetColor(TColor(0x0000C0));
  s->DockColor()->SetColorTo(TColor(0xC00000));
  Dock->SetColor(TColor(0x00FF00));
  TAdvToolBar* t = NewToolBar(100);
  ASSERT_EQ(t->GetToolBarState(), tsDocked);
  Form->HandleNeeded();
  ShowWindow(Dock->Handle(), SW_SHOW);
  kestrane_test::Grab(Dock->Handle());
  ShowWindow(t->Handle(), SW_SHOW);
  kestrane_test::Grab(t->Handle());
  TBitmap* image = Dock->GetDockImage();
  ASSERT_GT(image->Width(), 0);
  const Integer X = t->Left(), Y = t->Top(), H = t->Height();
  auto rgb = [](TColor c) {
    const unsigned v = unsigned(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  };
  auto at = [&](Integer x, Integer y) { return kestrane_test::PixelAt(t->Handle(), x, y); };
  EXPECT_EQ(at(0, 0), rgb(image->Canvas()->Pixels(X - 1, Y - 1)));
  EXPECT_EQ(at(0, H - 1), rgb(image->Canvas()->Pixels(X - 1, Y + H)));
  EXPECT_NE(at(0, H - 1), rgb(TColor(0x00FF00))) << "the panel's plain colour instead of its face";
}

TEST_F(DockPanelTest, ParentRulesAndErrors) {
  TAdvToolBar* t = NewToolBar(100);
  auto* other = CreateObject<TAdvDockPanel>(Form);
  EXPECT_THROW(other->SetParent(Dock), Exception);
  EXPECT_THROW(other->SetParent(t), Exception);
  EXPECT_THROW(Dock->Rows()->MoveToolBarToRow(t, 5), Exception);
  Integer l = 0, w = 0;
  TAdvToolBar* stranger = NewToolBar(100, 0, 0, Form);
  EXPECT_THROW(Dock->Rows()->GetItem(0)->SetToolBarLeftAndWidth(stranger, l, w), Exception);
}

TEST_F(DockPanelTest, AVerticalPanelTurnsItsToolBars) {
  TAdvToolBar* a = NewToolBar(100);
  Dock->SetAlign(daLeft);
  EXPECT_EQ(Dock->Align(), alLeft);
  EXPECT_EQ(a->Position(), daLeft);
  EXPECT_EQ(a->Height(), a->FullLength());  // the turned toolbar is as long as its controls
  EXPECT_EQ(a->Width(), 26);
  EXPECT_EQ(Dock->Width(), Dock->Rows()->GetItem(0)->GetRowRect().Right + 1);
}

}  // namespace
