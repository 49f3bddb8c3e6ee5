// Toolbar painting: the mirror band on ribbon pages, the drag grip's dots,
// the right handle's chevron, the caption's room, and the hover fade.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/AdvToolBarContainer.h"
#include "support/WindowHarness.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;
using kestrane_test::PixelAt;

namespace {

unsigned RGBOf(TColor C) {
  const unsigned c = unsigned(ColorToRGB(C));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Where a floating toolbar stands; it only has to be recognised by name.
class TFloatingWindow : public TCustomControl {
  KESTRANE_CLASS(TFloatingWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
};

class ToolBarPaintTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    // The fades keep the glow buttons' pace, which colour tones may have
    // switched off for the whole program.
    Pace = GlowAnimationInterval;
    GlowAnimationInterval = 20;
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 600, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 600, 150);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    Page->SetBounds(0, 0, 600, 150);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
    Dock->SetBounds(0, 150, 600, 150);
  }
  void TearDown() override {
    FreeObject(Form);
    GlowAnimationInterval = Pace;
  }
  TAdvToolBar* NewToolBar(TWinControl* Parent) {
    auto* t = CreateObject<TAdvToolBar>(Form);
    t->SetName(u"T" + IntToStr(++Made));
    t->SetParent(Parent);
    return t;
  }
  HWND Show(TAdvToolBar* T) {
    Form->HandleNeeded();
    ShowWindow(T->Handle(), SW_SHOW);
    kestrane_test::Grab(T->Handle());
    return T->Handle();
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TAdvDockPanel* Dock = nullptr;
  Integer Made = 0;
  Integer Pace = 20;
};

TEST_F(ToolBarPaintTest, TheMirrorBandOfABottomCaptionShrinksWithTheTop) {
  TAdvToolBar* t = NewToolBar(Page);
  t->SetShowCaption(true);
  t->SetCaptionPosition(cpBottom);
  struct Case {
    Integer Top, Band;
  } cases[] = {{3, 19}, {22, 0}, {30, 0}};
  for (const auto& c : cases) {
    t->SetTop(c.Top);
    Show(t);
    EXPECT_EQ(t->LastMirrorBand, c.Band) << c.Top;
  }
}

TEST_F(ToolBarPaintTest, DotsOfTheDragGripFollowTheHeight) {
  TAdvToolBar* t = NewToolBar(Dock);
  PlainBackground(t, TColor(0x00FF00));
  t->CurrentToolBarStyler()->SetDragGripStyle(dsDots);
  HWND h = Show(t);
  ASSERT_EQ(t->Height(), 26);
  // Four dots: shadow squares at y 5, 9, 13, 17 with a white corner below right.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(PixelAt(h, 4, 5 + 4 * k), RGBOf(clBtnShadow)) << k;
    EXPECT_EQ(PixelAt(h, 6, 7 + 4 * k), 0xFFFFFFu) << k;
  }
  EXPECT_EQ(PixelAt(h, 4, 21), 0x00FF00u);  // no fifth
}

TEST_F(ToolBarPaintTest, TheCaptionLeavesRoomForTheRightHandle) {
  TAdvToolBar* t = NewToolBar(Page);
  t->SetCaption(u"Zoom");
  t->SetShowCaption(true);
  t->SetCaptionPosition(cpBottom);
  Show(t);
  const TRect band = t->GetCaptionRect();
  EXPECT_EQ(t->LastCaptionRect.Left, band.Left + 3);
  EXPECT_EQ(t->LastCaptionRect.Right, band.Right - 16);
  t->SetShowRightHandle(false);
  Show(t);
  // No right handle: the caption option indicator takes the end.
  EXPECT_EQ(t->LastCaptionRect.Right, t->GetCaptionOptionRect().Left);
  t->SetShowOptionIndicator(false);
  Show(t);
  EXPECT_EQ(t->LastCaptionRect.Right, t->GetCaptionRect().Right);
}

TEST_F(ToolBarPaintTest, TheHoverFadeEndsAfterItsLastStep) {
  TAdvToolBar* t = NewToolBar(Page);
  t->CurrentToolBarStyler()->ColorHot()->SetColor(TColor(0x00FFFF));
  t->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_TRUE(t->HoverTimerRunning());
  int ticks = 0;
  while (t->HoverTimerRunning() && ticks < 20) {
    t->HoverTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(t->StepHover(), 120);
  t->Perform(CM_MOUSELEAVE, 0, 0);
  ticks = 0;
  while (t->HoverTimerRunning() && ticks < 20) {
    t->HoverTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 7);
  EXPECT_EQ(t->StepHover(), -20);
  // No hot colour: the first tick ends it.
  t->CurrentToolBarStyler()->ColorHot()->SetColor(clNone);
  t->Perform(CM_MOUSEENTER, 0, 0);
  t->HoverTick();
  EXPECT_FALSE(t->HoverTimerRunning());
  // Off the ribbon there is no fade.
  TAdvToolBar* d = NewToolBar(Dock);
  d->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(d->HoverTimerRunning());
}

// A control that counts its paints.
class TPaintCounter : public TGraphicControl {
  KESTRANE_CLASS(TPaintCounter, TGraphicControl)
public:
  using TGraphicControl::TGraphicControl;
  int Paints = 0;

protected:
  void Paint() override { ++Paints; }
};

TEST_F(ToolBarPaintTest, TheHoverFadeKeepsTheGlowButtonsPaceAndRepaintsContainedControls) {
  TAdvToolBar* t = NewToolBar(Page);
  t->CurrentToolBarStyler()->ColorHot()->SetColor(TColor(0x00FFFF));
  auto* box = CreateObject<TAdvToolBarContainer>(Form);
  box->SetParent(t);
  box->SetBounds(4, 2, 80, 40);
  auto* inside = CreateObject<TPaintCounter>(Form);
  inside->SetParent(box);
  inside->SetBounds(2, 2, 20, 20);
  Show(t);
  ShowWindow(box->Handle(), SW_SHOW);
  kestrane_test::Grab(box->Handle());
  // Without an animation pace the fade ends at once, in both directions.
  GlowAnimationInterval = 0;
  t->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(t->HoverTimerRunning());
  EXPECT_EQ(t->StepHover(), 120);
  t->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(t->HoverTimerRunning());
  EXPECT_EQ(t->StepHover(), -20);
  GlowAnimationInterval = 20;
  // While the face fades in, what sits in a container is painted again at
  // every step.
  t->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_TRUE(t->HoverTimerRunning());
  t->HoverTick();  // 0: not yet in
  ShowWindow(Form->Handle(), SW_SHOW);
  kestrane_test::Pump();
  ASSERT_TRUE(IsWindowVisible(box->Handle()));
  const int before = inside->Paints;
  t->HoverTick();  // painted now, not at the next pass of the loop
  EXPECT_GT(inside->Paints, before) << "the control in the container is not painted again";
}

// On the active page of a tab group a toolbar paints in the group's toolbar
// and caption colours.
TEST_F(ToolBarPaintTest, ATabGroupsPageGivesItsToolBarsTheGroupsColours) {
  TAdvToolBar* t = NewToolBar(Page);
  t->SetShowCaption(true);
  t->SetCaptionPosition(cpBottom);
  t->SetBounds(0, 30, 200, 80);  // as wide as it needs: 60 without controls
  TGroupAppearance group;
  group.ToolBarAppearance()->Color()->SetColor(TColor(0x0000C0));
  group.ToolBarAppearance()->Color()->SetColorTo(clNone);
  group.ToolBarAppearance()->ColorHot()->SetColor(clNone);
  group.CaptionAppearance()->SetCaptionColor(TColor(0xC00000));
  group.CaptionAppearance()->SetCaptionColorTo(clNone);
  const HWND h = Show(t);
  const TRect caption = t->GetCaptionRect();
  const int X = t->Width() / 2;
  const unsigned before = PixelAt(h, X, 20), captionBefore = PixelAt(h, X, caption.Top + 3);
  ASSERT_NE(before, RGBOf(TColor(0x0000C0)));
  Pager->Group = &group;
  t->Invalidate();
  Show(t);
  EXPECT_EQ(PixelAt(h, X, 20), RGBOf(TColor(0x0000C0)));
  EXPECT_EQ(PixelAt(h, X, caption.Top + 3), RGBOf(TColor(0xC00000)));
  Pager->Group = nullptr;
  t->Invalidate();
  Show(t);
  EXPECT_EQ(PixelAt(h, X, 20), before);
  EXPECT_EQ(PixelAt(h, X, caption.Top + 3), captionBefore);
}

// In the scenic ribbon look a toolbar on a pager's page ends in a light
// separator with a line in the border colour instead of a frame.
TEST_F(ToolBarPaintTest, TheScenicLookPartsRibbonToolBarsByARightEdgeLine) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  styler->SetBorderColor(TColor(0x0000C0));
  Pager->Explicit = styler;
  TAdvToolBar* t = NewToolBar(Page);
  t->SetParentStyler(true);
  ASSERT_EQ(t->CurrentToolBarStyler(), styler);
  t->SetBounds(0, 30, 200, 80);
  PlainBackground(t, TColor(0x00FF00));
  const bool scenic = GetScenicRibbonFlag();
  auto paint = [&](bool Scenic) {
    SetScenicRibbonFlag(Scenic);
    t->Invalidate();
    return Show(t);
  };
  HWND h = paint(true);
  const int W = t->Width();
  const TRect r = t->GetContentRect();
  const int x = r.Right + 1 - 3, mid = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(PixelAt(h, x, mid), RGBOf(TColor(0x0000C0))) << "the border-coloured line";
  EXPECT_EQ(PixelAt(h, x + 1, mid), RGBOf(TColor(RGB(236, 241, 250)))) << "the light line beside it";
  EXPECT_EQ(PixelAt(h, W / 2, 0), 0x00FF00u) << "no frame along the top";
  h = paint(false);
  EXPECT_EQ(PixelAt(h, x + 1, mid), 0x00FF00u);
  SetScenicRibbonFlag(scenic);
  t->SetToolBarStyler(nullptr);
  Pager->Explicit = nullptr;
}

TEST_F(ToolBarPaintTest, TheChevronShowsOnlyWhileControlsAreHidden) {
  TAdvToolBar* t = NewToolBar(Dock);
  t->SetShowOptionIndicator(false);  // no option arrow: black can only be the chevron
  for (int i = 0; i < 3; ++i) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 20, 22);
    t->AddToolBarControl(b);
  }
  auto blackInHandle = [&]() {
    HWND h = Show(t);
    const TRect r = t->GetRightHandleRect();
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left + 3; x < r.Right && x < t->Width(); ++x)
        if (PixelAt(h, x, y) == 0u) ++n;
    return n;
  };
  EXPECT_EQ(blackInHandle(), 0);
  t->Constraints().MinWidth = 0;
  t->SetBounds(t->Left(), t->Top(), t->Width() - 20, t->Height());
  t->UpdateHiddenControls();
  ASSERT_GT(t->LUHidedControls()->Count(), 0);
  EXPECT_GT(blackInHandle(), 4);
}

TEST_F(ToolBarPaintTest, AFloatingCaptionPaintsItsCloseAndOptionButtons) {
  auto* window = CreateObject<TFloatingWindow>(Form);
  window->SetParent(Form);
  window->SetBounds(0, 0, 200, 60);
  TAdvToolBar* t = NewToolBar(window);
  ASSERT_EQ(t->GetToolBarState(), tsFloating);
  t->SetBounds(0, 0, 150, 45);
  TCaptionAppearance* a = t->CurrentToolBarStyler()->CaptionAppearance();
  a->SetCaptionColor(TColor(0x0000FF));
  a->SetCaptionColorTo(clNone);
  a->SetCaptionBorderColor(clNone);
  const TRect close = t->GetCloseButtonRect();
  const TRect option = t->GetOptionButtonRect();
  EXPECT_EQ(close, (TRect{150 - 16 - 1, 1, 149, 15}));
  EXPECT_EQ(option, (TRect{close.Left - 2 - 16, 1, close.Left - 2, 15}));
  Form->HandleNeeded();
  ShowWindow(window->Handle(), SW_SHOW);
  const HWND h = Show(t);
  EXPECT_EQ(PixelAt(h, close.Left + 1, close.Top + 1), 0xFF0000u);  // caption colour face
  EXPECT_EQ(PixelAt(h, close.Left + 4, close.Top + 4 + 7), 0xFFFFFFu);  // the white cross
  EXPECT_EQ(PixelAt(h, option.Left + 6, option.Bottom - 10), 0xFFFFFFu);  // the arrow's top row
  EXPECT_EQ(PixelAt(h, 60, 5), 0xFF0000u);  // the caption band
}

}  // namespace
