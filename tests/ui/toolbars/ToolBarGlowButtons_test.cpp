// Real glow buttons on a ribbon group: their places, their colours from the
// styler, and their key tips.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/ToolBarModule.h"

using namespace tbstandins;

namespace {

// Builds a form holding a pager, a page and a toolbar, adds buttons to the toolbar, then compares
// the positions, colours and key tip results with fixed numbers. Because the toolbar sits on a
// page it behaves as a ribbon group, and its right handle is hidden before a button joins. The
// helpers size a button first and add it last, so the layout runs on the final size. Tests that
// ask for key tip positions call CollectButtonRows first, since the tips depend on the row a
// button is in. The form owns what is created, so freeing it ends the fixture.
class GlowGroupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 200);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetParent(Page);
    ToolBar->SetShowRightHandle(false);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvGlowButton* Glow(TButtonSizeState S, Integer W, Integer H) {
    auto* g = CreateObject<TAdvGlowButton>(Form);
    // Automatic sizing goes off before the bounds are set, so that it cannot replace the W and H
    // the test counts on.
    g->SetAutoSize(false);
    g->SetButtonSizeState(S);
    g->SetBounds(0, 0, W, H);
    ToolBar->AddToolBarControl(g);
    return g;
  }
  TAdvToolBarButton* Button() {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 25, 25);
    ToolBar->AddToolBarControl(b);
    return b;
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TAdvToolBar* ToolBar = nullptr;
};

// Each button starts where the one before it ends: 2 + 50 = 52, then 52 + 25 = 77, and the last
// one ends at 77 + 25 = 102.
TEST_F(GlowGroupTest, ALargeGlowButtonAndTwoToolBarButtonsLandAtTwoFiftyTwoAndSeventySeven) {
  auto* big = Glow(bsLarge, 50, 66);
  auto* a = Button();
  auto* b = Button();
  EXPECT_EQ(big->Left(), 2);
  EXPECT_EQ(a->Left(), 52);
  EXPECT_EQ(b->Left(), 77);
  EXPECT_EQ(big->Top(), 2);
  EXPECT_EQ(a->Top(), 2);
  EXPECT_EQ(ToolBar->Width(), 106);  // 102 + the hidden handle's 4
}

TEST_F(GlowGroupTest, SixSmallGlowButtonsMakeTwoColumns) {
  std::vector<TAdvGlowButton*> g;
  const Integer widths[6] = {40, 55, 30, 35, 20, 45};
  for (Integer w : widths) g.push_back(Glow(bsLabel, w, 22));
  // Three buttons of 22 pixels stack in a column, at tops 2, 24 and 46. The widest of the first
  // three is 55, so the second column starts at 2 + 55 = 57 whatever the other widths are.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g[size_t(i)]->Left(), i < 3 ? 2 : 57) << i;
    EXPECT_EQ(g[size_t(i)]->Top(), 2 + 22 * (i % 3)) << i;
  }
}

TEST_F(GlowGroupTest, GlowButtonsTakeTheStylersGlowColours) {
  // This colour is in place before the button exists, so the button must take it on joining. The
  // second colour is set with the button already there and is checked after StylerChanged.
  ToolBar->CurrentToolBarStyler()->GlowButtonAppearance()->SetColor(TColor(0x123456));
  auto* g = Glow(bsLarge, 50, 66);
  EXPECT_EQ(g->Appearance()->Color(), TColor(0x123456));
  ToolBar->CurrentToolBarStyler()->GlowButtonAppearance()->SetColor(TColor(0x654321));
  ToolBar->StylerChanged(7);
  EXPECT_EQ(g->Appearance()->Color(), TColor(0x654321));
}

TEST_F(GlowGroupTest, AKeyTipOfADisabledGlowButtonFiresNothing) {
  auto* g = Glow(bsLarge, 50, 66);
  g->SetShortCutHint(u"P");
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  // The hint matches in both calls; disabled, the button gives false and no click. The later
  // lower-case p also shows that case does not matter.
  g->SetEnabled(false);
  Integer partial = 0;
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"P", partial));
  EXPECT_EQ(clicks, 0);
  g->SetEnabled(true);
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"p", partial));
  EXPECT_EQ(clicks, 1);
}

TEST_F(GlowGroupTest, LargeButtonsFillTheGroupAndKeyTipsGoByRow) {
  auto* big = Glow(bsLarge, 50, 66);
  auto* s1 = Glow(bsLabel, 40, 22);
  auto* s2 = Glow(bsLabel, 40, 22);
  ToolBar->SetAutoSize(false);
  ToolBar->SetHeight(86);
  Integer h = 10;
  // The height is passed in and changed in place: 86 - 16 - 5 = 65 for the large button. Starting
  // from 10 shows whether the call touched it.
  ToolBar->LargeButtonHeight(big, h);
  EXPECT_EQ(h, 86 - 16 - 5);
  h = 10;
  ToolBar->LargeButtonHeight(s1, h);
  EXPECT_EQ(h, 10);  // only large buttons
  ToolBar->CollectButtonRows();
  struct Case {
    TControl* Control;
    TShortCutHintPos Expected;
  } cases[] = {{big, shpBottom}, {s1, shpAboveTopLeft}, {s2, shpBelowBottomLeft}};
  // The large button spans the rows and gets its tip at the bottom, while the two small ones
  // differ by row: the first above, the second below.
  for (const auto& c : cases) {
    TShortCutHintPos p = shpAuto;
    ToolBar->ShortCutHintPosition(c.Control, p);
    EXPECT_EQ(p, c.Expected);
  }
  TShortCutHintPos fixed = shpTop;  // only shpAuto is changed
  ToolBar->ShortCutHintPosition(s1, fixed);
  EXPECT_EQ(fixed, shpTop);
  // The button's own events reach the toolbar on a ribbon page.
  EXPECT_TRUE(bool(big->FOnSetButtonSize));
  EXPECT_TRUE(bool(big->FOnGetShortCutHintPos));
}

// Toolbar buttons in two rows carry key tips too: shown by their row (the
// first above, the second below), narrowed and fired by the typed letters
// as a glow button's are; a check button changes its state as a press would.
TEST_F(GlowGroupTest, ToolBarButtonsShowNarrowAndFireTheirKeyTipsByRow) {
  // Automatic placing is off so that the bounds set below stay. They form a square of two rows:
  // tops 2 and 2 + 25 = 27, with top and check in the first row, bottom and bare in the second.
  ToolBar->SetAutoPositionControls(false);
  ToolBar->SetAutoSize(false);
  ToolBar->SetHeight(86);
  auto* top = Button();
  auto* bottom = Button();
  auto* check = Button();
  auto* bare = Button();
  top->SetBounds(2, 2, 25, 25);
  bottom->SetBounds(2, 27, 25, 25);
  check->SetBounds(27, 2, 25, 25);
  bare->SetBounds(27, 27, 25, 25);
  top->SetShortCutHint(u"P");
  bottom->SetShortCutHint(u"CC");
  check->SetShortCutHint(u"CD");
  check->SetStyle(tasCheck);
  check->SetGroupIndex(199);
  check->SetAllowAllUp(true);
  // Counted by button: 0 is top, 1 is bottom, 2 is check.
  int clicks[3] = {0, 0, 0};
  top->OnClick = [&](TObject*) { ++clicks[0]; };
  bottom->OnClick = [&](TObject*) { ++clicks[1]; };
  check->OnClick = [&](TObject*) { ++clicks[2]; };
  Form->HandleNeeded();
  ToolBar->CollectButtonRows();

  ToolBar->ShowShortCutHints();
  ASSERT_NE(top->ShortCutHintWindow(), nullptr);
  ASSERT_NE(bottom->ShortCutHintWindow(), nullptr);
  EXPECT_EQ(bare->ShortCutHintWindow(), nullptr) << "no tip, no window";
  EXPECT_TRUE(top->ShortCutHintWindow()->Visible());
  const TPoint topAt = top->ClientToScreen(Point(0, 0));
  const TPoint bottomAt = bottom->ClientToScreen(Point(0, 0));
  EXPECT_EQ(top->ShortCutHintWindow()->Top() + top->ShortCutHintWindow()->Height(), topAt.Y) << "above the first row";
  EXPECT_EQ(bottom->ShortCutHintWindow()->Top(), bottomAt.Y + 25) << "below the second row";
  EXPECT_EQ(top->ShortCutHintWindow()->Left(), topAt.X + 6);

  // One letter fits both CC and CD, so partial becomes 2 and nothing fires yet. The result is true
  // when a button was fired, not when a hint merely begins with the letters.
  Integer partial = 0;
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"c", partial));
  EXPECT_EQ(partial, 2);
  EXPECT_FALSE(top->ShortCutHintWindow()->Visible()) << "P does not start with C";
  EXPECT_TRUE(bottom->ShortCutHintWindow()->Visible());

  partial = 0;
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"cd", partial));
  EXPECT_EQ(clicks[2], 1);
  EXPECT_TRUE(check->Down()) << "the check button went down as a press takes it";
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"CD", partial));
  EXPECT_FALSE(check->Down()) << "and up again";

  bottom->SetEnabled(false);
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"CC", partial));
  EXPECT_EQ(clicks[1], 0) << "a disabled button fires nothing";
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"P", partial));
  EXPECT_EQ(clicks[0], 1);
  ToolBar->HideShortCutHints();
  EXPECT_FALSE(bottom->ShortCutHintWindow()->Visible());
}

TEST_F(GlowGroupTest, APagerWithColourTonesGivesThemToTheGlowButtons) {
  auto* g = Glow(bsLarge, 50, 66);
  const TColor before = g->Appearance()->Color();
  ToolBar->ApplyPagerColorTones();  // pager without tones: nothing
  EXPECT_EQ(g->Appearance()->Color(), before);
  Pager->Tones = true;
  ToolBar->ApplyPagerColorTones();  // tones still empty: nothing
  EXPECT_EQ(g->Appearance()->Color(), before);
  // MetroTones gives a reference to tones shared beyond this test, so the old value is kept and
  // put back at the end; otherwise later tests would see these colours.
  const TColorTones saved = MetroTones();
  TColorTones tones = CreateEmptyTones();
  tones.Background.BrushColor = TColor(0x00C0FF);
  MetroTones() = tones;
  ToolBar->ApplyPagerColorTones();
  EXPECT_EQ(g->Appearance()->Color(), TColor(0x00C0FF));
  EXPECT_EQ(g->Appearance()->ColorTo(), clNone);
  MetroTones() = saved;
}

}  // namespace
