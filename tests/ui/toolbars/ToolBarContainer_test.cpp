// The toolbar container: its frame, its inner margin and how it binds its
// children to the toolbar.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/AdvToolBarContainer.h"

using kestrane_test::PixelAt;

namespace {

// A parent whose face is not one colour: red on the left of x = 70, blue
// from there on.
class TTwoToneParent : public TCustomControl {
  // Declares the class to the class library; it names the class and then its direct base.
  KESTRANE_CLASS(TTwoToneParent, TCustomControl)
public:
  using TCustomControl::TCustomControl;

protected:
  void Paint() override {
    // TColor keeps red in its low byte, while PixelAt returns red in the high one: 0x0000FF
    // painted here is read back as 0xFF0000.
    Canvas()->Brush()->SetColor(TColor(0x0000FF));
    Canvas()->FillRect(TRect{0, 0, 70, Height()});
    Canvas()->Brush()->SetColor(TColor(0xFF0000));
    Canvas()->FillRect(TRect{70, 0, Width(), Height()});
  }
};

class ToolBarContainerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    // The form has no owner and owns the container, so freeing the form in TearDown is enough for
    // both.
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 400, 200);
    Form->SetColor(TColor(0x00FF00));
    Box = CreateObject<TAdvToolBarContainer>(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 10, 120, 60);
  }
  void TearDown() override { FreeObject(Form); }
  HWND Show() {
    // The parent's window has to exist before the container is shown inside it. The grab's picture
    // is dropped; the tests read pixels through the returned handle.
    Form->HandleNeeded();
    ShowWindow(Box->Handle(), SW_SHOW);
    kestrane_test::Grab(Box->Handle());
    return Box->Handle();
  }
  TWinControl* Form = nullptr;
  TAdvToolBarContainer* Box = nullptr;
};

TEST_F(ToolBarContainerTest, AnEtchedFrameWithoutCaption) {
  Box->SetParentStyler(false);
  Box->SetLineColor(TColor(0x808080));
  HWND h = Show();
  // The container is 120 by 60. Grey lines lie at x = 0 and 118 and at y = 4 and 58, each with a
  // white one a pixel further right or down. The top line is lowered to y = 4, so (50, 2) above it
  // still shows the form's green.
  struct Px {
    int X, Y;
    unsigned Rgb;
  } table[] = {
      {50, 4, 0x808080},  {50, 5, 0xFFFFFF},  {0, 30, 0x808080},  {1, 30, 0xFFFFFF}, {50, 58, 0x808080},
      {50, 59, 0xFFFFFF}, {118, 30, 0x808080}, {119, 30, 0xFFFFFF}, {50, 30, 0x00FF00}, {50, 2, 0x00FF00},
  };
  for (const Px& p : table) EXPECT_EQ(PixelAt(h, p.X, p.Y), p.Rgb) << p.X << "," << p.Y;
}

TEST_F(ToolBarContainerTest, ACaptionOpensTheTopLineAndNoLineColourDrawsNothing) {
  Box->SetParentStyler(false);
  Box->SetLineColor(TColor(0x808080));
  Box->SetLine3D(false);
  Box->SetCaption(u"Zoom");
  HWND h = Show();
  // The line runs up to the caption, stops at x = 10 and has resumed by x = 110.
  EXPECT_EQ(PixelAt(h, 8, 4), 0x808080u);
  EXPECT_NE(PixelAt(h, 10, 4), 0x808080u);  // the caption's place
  EXPECT_EQ(PixelAt(h, 110, 4), 0x808080u);
  Box->SetLineColor(clNone);
  Box->SetCaption(String());
  h = Show();
  // Points that the grey top line would cover; with clNone the form's green shows there.
  for (int x : {0, 50, 118}) EXPECT_EQ(PixelAt(h, x, 4), 0x00FF00u) << x;
}

TEST_F(ToolBarContainerTest, ItShowsItsParentsPaintedFaceNotJustItsColour) {
  auto* parent = CreateObject<TTwoToneParent>(Form);
  parent->SetParent(Form);
  parent->SetBounds(0, 0, 200, 100);
  Box->SetParent(parent);
  Box->SetBounds(10, 10, 120, 60);
  Box->SetParentStyler(false);
  Box->SetLineColor(clNone);
  HWND h = Show();
  // The parent's x = 69 and 70 lie under the container's x = 59 and 60.
  EXPECT_EQ(PixelAt(h, 30, 30), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 59, 30), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 60, 30), 0x0000FFu);
  EXPECT_EQ(PixelAt(h, 110, 50), 0x0000FFu);
}

TEST_F(ToolBarContainerTest, MarginsKeepTheChildrenInside) {
  auto* inside = CreateObject<TAdvGlowButton>(Form);
  inside->SetParent(Box);
  inside->SetBounds(0, 0, 30, 20);
  auto* far = CreateObject<TAdvGlowButton>(Form);
  far->SetParent(Box);
  far->SetBounds(100, 45, 30, 20);
  Box->SetMargins(15);
  // 15 is refused and the margin stays at 0; it is not cut down to some limit.
  EXPECT_EQ(Box->Margins(), 0);
  Box->SetMargins(4);
  EXPECT_EQ(inside->Left(), 4);
  EXPECT_EQ(inside->Top(), 4);
  // The button's right edge was at 100 + 30 = 130, outside the width of 120, so it is pulled back
  // to 86. Its top goes from 45 to 36 in the same way.
  EXPECT_EQ(far->Left(), 120 - 4 - 30);
  EXPECT_EQ(far->Top(), 60 - 4 - 20);
}

TEST_F(ToolBarContainerTest, GlowButtonsTakeTheToolBarsAppearanceAndKeys) {
  auto* t = CreateObject<TAdvToolBar>(Form);
  t->SetParent(Form);
  auto* g = CreateObject<TAdvGlowButton>(Form);
  g->SetParent(Box);
  // The button is already in the container here, so binding the toolbar has to reach existing
  // children too.
  Box->SetAdvToolBar(t);
  EXPECT_TRUE(static_cast<bool>(g->FOnInternalKeyDown));
  // The colour is set after the binding, so it is ApplyToolBarStyler that has to carry it to the
  // button.
  t->CurrentToolBarStyler()->GlowButtonAppearance()->SetColor(TColor(0x123456));
  Box->ApplyToolBarStyler();
  EXPECT_EQ(g->Appearance()->Color(), TColor(0x123456));
  // A glow button added later is hooked as it arrives.
  auto* late = CreateObject<TAdvGlowButton>(Form);
  late->SetParent(Box);
  EXPECT_TRUE(static_cast<bool>(late->FOnInternalKeyDown));
}

}  // namespace
