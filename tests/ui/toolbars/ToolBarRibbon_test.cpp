// A toolbar as a ribbon group: where its glow buttons go, how much one step
// of shrinking or growing a group gains, and key-tip matching.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"
#include "ui/toolbars/ToolBarGlow.h"

using namespace tbstandins;

namespace {

class RibbonGroupTest : public ::testing::Test {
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
  TFakeGlow* Glow(Byte S, Integer Glyph, Integer Label, Integer Large) {
    auto* g = CreateObject<TFakeGlow>(Form);
    g->Init(S, Glyph, Label, Large);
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

TEST_F(RibbonGroupTest, ALargeGlowButtonAndTwoToolBarButtonsLandAtTwoFiftyTwoAndSeventySeven) {
  auto* big = Glow(GlowLarge, 22, 60, 50);
  auto* a = Button();
  auto* b = Button();
  EXPECT_EQ(big->Left(), 2);
  EXPECT_EQ(a->Left(), 52);
  EXPECT_EQ(b->Left(), 77);
  for (TControl* c : {static_cast<TControl*>(big), static_cast<TControl*>(a), static_cast<TControl*>(b)})
    EXPECT_EQ(c->Top(), 2);
  // Short length: the last right edge 102 plus the hidden handle's 4.
  EXPECT_EQ(ToolBar->Width(), 106);
}

// A button that changes its own size after it was placed (a drop-down part
// switched on, a caption shown or hidden) moves the buttons after it and
// resizes the group at once, in both directions, so nothing overlaps and the
// group keeps one width for one content.
TEST_F(RibbonGroupTest, AButtonThatResizesItselfMovesTheOthersAndTheGroupAtOnce) {
  auto* big = Glow(GlowLarge, 22, 60, 50);
  auto* a = Button();
  auto* b = Button();
  ASSERT_EQ(b->Left(), 77);
  ASSERT_EQ(ToolBar->Width(), 106);
  for (Integer w : {37, 25}) {
    SCOPED_TRACE(w);
    a->SetBounds(a->Left(), a->Top(), w, 25);
    EXPECT_EQ(a->Left(), 52);
    EXPECT_EQ(b->Left(), 52 + w);
    EXPECT_EQ(ToolBar->Width(), 106 + w - 25);
  }
  big->SetBounds(big->Left(), big->Top(), 40, big->Height());
  EXPECT_EQ(a->Left(), 42) << "a glow button too";
  EXPECT_EQ(ToolBar->Width(), 96);
}

TEST_F(RibbonGroupTest, SixSmallGlowButtonsMakeTwoColumnsOfThree) {
  std::vector<TFakeGlow*> g;
  const Integer widths[6] = {40, 55, 30, 35, 20, 45};
  for (Integer w : widths) g.push_back(Glow(GlowLabel, 22, w, 60));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g[size_t(i)]->Left(), 2) << i;
    EXPECT_EQ(g[size_t(i)]->Top(), 2 + 22 * i) << i;
  }
  // The second column starts at the right edge of the widest of the first.
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(g[size_t(i)]->Left(), 57) << i;
    EXPECT_EQ(g[size_t(i)]->Top(), 2 + 22 * (i - 3)) << i;
  }
  EXPECT_EQ(ToolBar->Width(), 57 + 45 + 4);
}

TEST_F(RibbonGroupTest, ShrinkAndGrowStepsGainTheirTabledWidths) {
  Glow(GlowLarge, 22, 60, 40);
  Glow(GlowLarge, 24, 70, 40);
  Glow(GlowLarge, 20, 50, 40);
  struct Step {
    bool Shrink;
    Integer Gain;
    Integer Kind;  // shrink: 1 large group, 0 column; grow: 1 column, 2 run
  } steps[] = {
      {true, 120 - 70, 1},  // three large side by side become one labelled column
      {true, 70 - 24, 0},   // the labelled column becomes bare
      {true, 0, -1},        // nothing left to shrink
      {false, 70 - 24, 1},  // bare column back to labels
      {false, 120 - 70, 2}, // labels back to large
      {false, 0, -1},
  };
  for (const auto& s : steps) {
    if (s.Shrink) {
      bool large = false;
      const Integer measured = ToolBar->ShrinkButtonGroupWidth(large);
      EXPECT_EQ(ToolBar->ShrinkButtonGroup(large, true), s.Gain);
      EXPECT_EQ(measured, s.Gain);
      if (s.Kind >= 0) {
        EXPECT_EQ(large, s.Kind == 1);
      }
    } else {
      Byte kind = 0;
      const Integer measured = ToolBar->GrowButtonGroupWidth(kind);
      EXPECT_EQ(ToolBar->GrowButtonGroup(kind, true), s.Gain);
      EXPECT_EQ(measured, s.Gain);
      if (s.Kind >= 0) {
        EXPECT_EQ(kind, s.Kind);
      }
    }
  }
}

TEST_F(RibbonGroupTest, NoStepWithoutRoomToChangeOrWithoutAutomaticLayout) {
  auto* a = Glow(GlowLarge, 22, 60, 40);
  auto* b = Glow(GlowLarge, 22, 60, 40);
  bool large = false;
  a->Min = b->Min = GlowLarge;  // may not shrink
  EXPECT_EQ(ToolBar->ShrinkButtonGroup(large, true), 0);
  a->Min = b->Min = GlowGlyph;
  auto* lone = Glow(GlowLarge, 22, 60, 40);
  lone->Min = GlowLarge;  // the last one alone cannot shrink: the pair before it does
  EXPECT_EQ(ToolBar->ShrinkButtonGroupWidth(large), 80 - 60);
  ToolBar->SetAutoPositionControls(false);
  EXPECT_EQ(ToolBar->ShrinkButtonGroup(large, true), 0);
  Byte kind = 0;
  EXPECT_EQ(ToolBar->GrowButtonGroup(kind, true), 0);
  EXPECT_EQ(a->State, GlowLarge);
}

TEST_F(RibbonGroupTest, TypedKeyTipsNarrowDownAndFireOnlyEnabledButtons) {
  auto* p = Glow(GlowLarge, 22, 60, 40);
  auto* cc = Glow(GlowLarge, 22, 60, 40);
  auto* cd = Glow(GlowLarge, 22, 60, 40);
  p->Tip = u"P";
  cc->Tip = u"CC";
  cd->Tip = u"cd";
  ToolBar->ShowShortCutHints();
  EXPECT_TRUE(p->TipShown && cc->TipShown && cd->TipShown);
  Integer partial = 0;
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"C", partial));
  EXPECT_EQ(partial, 2);
  EXPECT_FALSE(p->TipShown);
  EXPECT_TRUE(cc->TipShown);
  partial = 0;
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"CD", partial));  // upper case against "cd"
  EXPECT_EQ(cd->Clicks, 1);
  cc->SetEnabled(false);
  partial = 0;
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"CC", partial));
  EXPECT_EQ(cc->Clicks, 0);
}

// A button fired by its key tip ends a showing floating ribbon.
TEST_F(RibbonGroupTest, AKeyTipClickHidesTheFloatingRibbon) {
  auto* p = Glow(GlowLarge, 22, 60, 40);
  p->Tip = u"P";
  Pager->FloatingShowing = true;
  Integer partial = 0;
  EXPECT_FALSE(ToolBar->HandleShortCutChars(u"X", partial));
  EXPECT_TRUE(Pager->FloatingShowing) << "nothing fired";
  EXPECT_TRUE(ToolBar->HandleShortCutChars(u"P", partial));
  EXPECT_EQ(p->Clicks, 1);
  EXPECT_FALSE(Pager->FloatingShowing);
}

// Keys typed in key-tip mode: the table of what each key does to the typed
// characters and to the mode.
TEST_F(RibbonGroupTest, KeysInKeyTipModeTypeLettersAndDigitsOnly) {
  auto* g = Glow(GlowLarge, 22, 60, 40);
  struct Case {
    Word Key;
    String Typed;     // after the key
    bool StillShowing;
  } cases[] = {
      {'C', u"C", true},
      {VK_SHIFT, u"C", true},       // modifiers are let through
      {VK_CONTROL, u"C", true},
      {VK_NUMPAD1, u"C1", true},    // a digit, not the letter of its code
      {VK_F1, u"", false},          // no character: the mode ends
  };
  Page->TipsShowing = true;
  for (const auto& c : cases) {
    Word key = c.Key;
    ToolBar->ToolBarKeyDown(g, key, TShiftState{});
    EXPECT_EQ(Page->Typed, c.Typed) << c.Key;
    EXPECT_EQ(Page->TipsShowing, c.StillShowing) << c.Key;
  }
  EXPECT_EQ(Pager->TabTipsShown, 0);
  // Esc ends the mode and shows the tab key tips again.
  Page->TipsShowing = true;
  Word esc = VK_ESCAPE;
  ToolBar->ToolBarKeyDown(g, esc, TShiftState{});
  EXPECT_FALSE(Page->TipsShowing);
  EXPECT_EQ(Pager->TabTipsShown, 1);
  // A completed key tip fires and ends the mode.
  Page->TipsShowing = true;
  for (Word k : {Word('C'), Word('C')}) ToolBar->ToolBarKeyDown(g, k, TShiftState{});
  EXPECT_EQ(Page->Handled.back(), u"CC");
  EXPECT_FALSE(Page->TipsShowing);
}

// Left and Right walk the focus through a group's glow buttons and on to the
// neighbouring groups of the page, wrapping at either end.
TEST_F(RibbonGroupTest, LeftAndRightWalkThroughTheGroupsOfThePage) {
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 800, 200);
  Pager->SetParent(form);
  auto* second = CreateObject<TAdvToolBar>(Form);
  second->SetParent(Page);
  second->SetLeft(400);
  Page->ToolBars = {ToolBar, second};
  auto* a = Glow(GlowLarge, 22, 60, 40);
  auto* b = Glow(GlowLarge, 22, 60, 40);
  auto* c = CreateObject<TFakeGlow>(Form);
  c->Init(GlowLarge, 22, 60, 40);
  second->AddToolBarControl(c);
  for (TWinControl* w : {static_cast<TWinControl*>(a), static_cast<TWinControl*>(b), static_cast<TWinControl*>(c)})
    w->SetTabStop(true);
  form->Show();
  struct Step {
    TAdvCustomToolBar* On;
    TWinControl* From;
    Word Key;
    TWinControl* To;
  } steps[] = {
      {ToolBar, a, VK_RIGHT, b},
      {ToolBar, b, VK_RIGHT, c},   // last of the first group: first of the next
      {second, c, VK_RIGHT, a},    // last of the last group: first of the first
      {ToolBar, a, VK_LEFT, c},    // first of the first group: last of the last
      {second, c, VK_LEFT, b},
  };
  int n = 0;
  for (const auto& s : steps) {
    Word key = s.Key;
    s.On->ToolBarKeyDown(s.From, key, TShiftState{});
    EXPECT_TRUE(s.To->Focused()) << "step " << n;
    ++n;
  }
  Pager->SetParent(Form);
  FreeObject(form);
}

}  // namespace
