// Real glow buttons on a ribbon group: their places, their colours from the
// styler, and their key tips.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/ToolBarModule.h"

using namespace tbstandins;

namespace {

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
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g[size_t(i)]->Left(), i < 3 ? 2 : 57) << i;
    EXPECT_EQ(g[size_t(i)]->Top(), 2 + 22 * (i % 3)) << i;
  }
}

TEST_F(GlowGroupTest, GlowButtonsTakeTheStylersGlowColours) {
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

TEST_F(GlowGroupTest, APagerWithColourTonesGivesThemToTheGlowButtons) {
  auto* g = Glow(bsLarge, 50, 66);
  const TColor before = g->Appearance()->Color();
  ToolBar->ApplyPagerColorTones();  // pager without tones: nothing
  EXPECT_EQ(g->Appearance()->Color(), before);
  Pager->Tones = true;
  ToolBar->ApplyPagerColorTones();  // tones still empty: nothing
  EXPECT_EQ(g->Appearance()->Color(), before);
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
