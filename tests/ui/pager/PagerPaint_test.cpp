// Painting and mouse handling: the pixels that tell the tab states apart,
// the tab events, and the fade timer's life.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

bool Near(TColor A, TColor B, int Tolerance = 6) {
  for (int Shift : {0, 8, 16})
    if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > Tolerance) return false;
  return true;
}

struct PaintFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  std::vector<std::string> Log;
  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->TabSettings()->SetWidth(100);
    for (const char16_t* C : {u"A", u"B", u"C"}) Pager->AddAdvPage(String(C));
    Pager->SetActivePageIndex(0);
  }
  void TearDown() override { FreeObject(Form); }
  std::unique_ptr<TBitmap> Paint() {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(Pager->Width(), Pager->Height());
    Pager->PaintTabRow(B->Canvas());
    return B;
  }
};

TEST_F(PaintFixture, DecisivePixelsOfEachTabState) {
  // Tabs: A (5..105) active, B (109..209), C (213..313); Luna colours.
  auto B = Paint();
  TCanvas* C = B->Canvas();
  const TColor Row = 0xFFDBBF;
  EXPECT_EQ(C->Pixels(350, 15), Row);                 // row background past the tabs
  EXPECT_EQ(C->Pixels(5, 4), Row);                    // rounded corner of the active tab
  EXPECT_TRUE(Near(C->Pixels(80, 8), 0xFEF6F0, 10));  // active: selected colour on top
  EXPECT_TRUE(Near(C->Pixels(80, 24), 0xF8EEE4, 12)); // and its mirror half below
  EXPECT_EQ(C->Pixels(190, 15), Row);                 // inactive: no body at all
  // Hot: the hot colours, no longer the row background.
  Pager->TabSettings()->SetWidth(100);
  Pager->SetGlow(false);  // no fade: the full hot colour at once
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(190, 15));
  ASSERT_EQ(Pager->HotPageIndex(), 1);
  auto H = Paint();
  EXPECT_NE(H->Canvas()->Pixels(190, 15), Row);
  EXPECT_EQ(H->Canvas()->Pixels(350, 15), Row);
  // Disabled inactive tabs keep no body either.
  Pager->AdvPages(2)->SetTabEnabled(false);
  auto D = Paint();
  EXPECT_EQ(D->Canvas()->Pixels(290, 15), Row);
}

TEST_F(PaintFixture, TabEventsInOrder) {
  Pager->OnTabClick = [this](TObject*, Integer I) { Log.push_back("click " + std::to_string(I)); };
  Pager->OnTabRightClick = [this](TObject*, Integer I) { Log.push_back("right " + std::to_string(I)); };
  Pager->OnTabMouseEnter = [this](TObject*, Integer I) { Log.push_back("enter " + std::to_string(I)); };
  Pager->OnTabMouseLeave = [this](TObject*, Integer I) { Log.push_back("leave " + std::to_string(I)); };
  Pager->OnChanging = [this](TObject*, Integer F, Integer T, bool&) {
    Log.push_back("changing " + std::to_string(F) + ">" + std::to_string(T));
  };
  Pager->OnChange = [this](TObject*) { Log.push_back("change"); };
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 15));
  Pager->Perform(WM_LBUTTONUP, 0, MAKELPARAM(150, 15));
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(250, 15));
  Pager->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(250, 15));
  Pager->Perform(WM_RBUTTONUP, 0, MAKELPARAM(250, 15));
  Pager->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 15));  // the middle button never activates
  std::string S;
  for (const auto& L : Log) S += (S.empty() ? "" : ", ") + L;
  EXPECT_EQ(S, "enter 1, click 1, changing 0>1, change, leave 1, enter 2, right 2, changing 1>2, change");
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
}

TEST_F(PaintFixture, CheckBoxesToggleOnRelease) {
  Pager->AdvPages(1)->SetShowCheckBox(true);
  int Clicks = 0;
  Pager->OnTabCheckBoxClick = [&](TObject*, Integer I) { Clicks += I; };
  const TRect Box = Pager->GetTabCheckBoxRect(1);
  Pager->Perform(WM_LBUTTONUP, 0, MAKELPARAM(Box.Left + 3, Box.Top + 3));
  EXPECT_TRUE(Pager->AdvPages(1)->Checked());
  EXPECT_EQ(Clicks, 1);
}

TEST_F(PaintFixture, AFadeStopsWhenItsPageLeaves) {
  TAdvOfficePage* B = Pager->AdvPages(1);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  ASSERT_TRUE(B->FadeRunning());
  Pager->RemoveAdvPage(B);
  EXPECT_FALSE(B->FadeRunning());
  B->TimerTick();  // a tick without a pager does nothing and stays stopped
  EXPECT_FALSE(B->FadeRunning());
  EXPECT_EQ(B->GlowState(), gsNone);
  FreeObject(B);
}

TEST_F(PaintFixture, HoverFadeRisesAndHolds) {
  TAdvOfficePage* B = Pager->AdvPages(1);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  for (int i = 0; i < 5; ++i) B->TimerTick();
  EXPECT_EQ(B->StepHover(), 100);
  B->TimerTick();
  EXPECT_EQ(B->StepHover(), 120);
}

TEST_F(PaintFixture, GlowPulsesUpAndDown) {
  EXPECT_FALSE(Pager->GlowTimerRunning());
  Pager->AdvPages(1)->SetGlow(true);
  ASSERT_TRUE(Pager->GlowTimerRunning());
  std::vector<Integer> Steps;
  for (int i = 0; i < 18; ++i) {
    Pager->GlowTimerTick();
    Steps.push_back(Pager->GlowStep());
  }
  EXPECT_EQ(Steps, (std::vector<Integer>{20, 40, 60, 80, 100, 120, 140, 160, 140, 120, 100, 80, 60, 40, 20, 0, -20, 0}));
  Pager->AdvPages(1)->SetTabVisible(false);
  Pager->UpdateGlowTimer();
  EXPECT_FALSE(Pager->GlowTimerRunning());  // no glowing tab on show
}

TEST_F(PaintFixture, ShapedTabsFollowTheirOutline) {
  struct Case {
    TAdvTabShape Shape;
    bool LeftTopFilled;  // just inside the top-left corner
  } Cases[] = {
      {tsRectangle, false},  // rounding 4: a wide corner curve
      {tsLeftRamp, false},   // the ramp
      {tsRightRamp, true},   // the plain side keeps only half the rounding
  };
  const TColor Row = 0xFFDBBF;
  for (const Case& C : Cases) {
    Pager->TabSettings()->SetShape(C.Shape);
    Pager->TabSettings()->SetRounding(4);
    auto B = Paint();
    // Active tab A spans (5, 4)-(105, 30); the ramp leaves its top-left corner to the row.
    EXPECT_EQ(B->Canvas()->Pixels(6, 5) == Row, !C.LeftTopFilled) << int(C.Shape);
    EXPECT_NE(B->Canvas()->Pixels(55, 15), Row) << int(C.Shape);
  }
  // A left ramp leaves more of the row at mid height than a plain side does.
  Pager->TabSettings()->SetShape(tsLeftRamp);
  auto Ramp = Paint();
  EXPECT_EQ(Ramp->Canvas()->Pixels(8, 10), Row);
  Pager->TabSettings()->SetShape(tsRectangle);
  Pager->TabSettings()->SetRounding(1);
  auto Plain = Paint();
  EXPECT_NE(Plain->Canvas()->Pixels(8, 10), Row);
}

TEST_F(PaintFixture, DroppingTheActiveTabOnAnotherMovesIt) {
  Pager->SetTabReorder(true);
  std::vector<std::string> Moves;
  Pager->OnTabMoved = [&](TObject*, Integer F, Integer T) { Moves.push_back(std::to_string(F) + ">" + std::to_string(T)); };
  bool Accept = false;
  Pager->DragOver(Pager, 250, 15, dsDragMove, Accept);
  EXPECT_TRUE(Accept);
  Pager->DragOver(Pager, 380, 15, dsDragMove, Accept);  // no tab there
  EXPECT_FALSE(Accept);
  Pager->DragDrop(Pager, 50, 15);  // onto itself: nothing
  Pager->DragDrop(Pager, 380, 15);  // outside any tab: nothing
  EXPECT_TRUE(Moves.empty());
  TAdvOfficePage* A = Pager->AdvPages(0);
  Pager->DragDrop(Pager, 250, 15);
  EXPECT_EQ(Moves, std::vector<std::string>{"0>2"});
  EXPECT_EQ(Pager->AdvPages(2), A);
  EXPECT_EQ(Pager->ActivePage(), A);
}

TEST_F(PaintFixture, LeavingTheControlFadesTheHotTabOut) {
  Form->SetBounds(3000, 3000, 500, 300);  // far from wherever the cursor is
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  ASSERT_EQ(Pager->HotPageIndex(), 1);
  Pager->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Pager->HotPageIndex(), -1);
  EXPECT_EQ(Pager->AdvPages(1)->GlowState(), gsHover);
}

TEST_F(PaintFixture, TabHintsFollowShowTabHint) {
  Pager->AdvPages(1)->SetTabHint(u"Second page");
  Pager->SetHint(u"The pager");
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 15));
  THintInfo Info;
  Info.HintStr = u"The pager";
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(Info.HintStr, u"");  // off: no hint at all over the tabs
  Pager->SetShowTabHint(true);
  Info.HintStr = u"The pager";
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(Info.HintStr, u"Second page");
  // Over the insert button its own hint shows, even with ShowTabHint off.
  Pager->SetShowTabHint(false);
  Pager->ButtonSettings()->SetShowInsertButton(true);
  const TRect R = Pager->GetInsertButtonRect();
  Info.CursorPos = Point(R.Left + 3, R.Top + 3);
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(Info.HintStr, u"Insert new page");
}

}  // namespace
