// The option indicator in a ribbon group's caption: the pager holds the
// program's own picture for it, normal and disabled, and the toolbars on its
// pages draw it unless they keep their own.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/ribbon/SampleTones.h"
#include "platform/Resources.h"
#include "support/WindowHarness.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

struct OptionPicture : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->AddAdvPage(u"Home");
    Pager->AdvPages(0)->AddAdvToolBar(ToolBar = CreateObject<TAdvToolBar>(Form));
    ToolBar->SetCaption(u"Drawing");
    auto* glow = CreateObject<TAdvGlowButton>(Form);
    glow->SetCaption(u"Line");
    ToolBar->AddToolBarControl(glow);
    Pager->SetActivePageIndex(0);
    Form->Show();
    kestrane_test::Pump();
  }
  void TearDown() override { FreeObject(Form); }
  // The indicator's picture pixel at (X, Y) of the picture, seen as RGB.
  unsigned PictureAt(Integer X, Integer Y) {
    const TRect r = ToolBar->GetCaptionOptionRect();
    const Integer x0 = r.Left + std::max(0, (r.Width() - 8) / 2), y0 = r.Top + std::max(0, (r.Height() - 8) / 2);
    return kestrane_test::PixelAt(ToolBar->Handle(), x0 + X, y0 + Y);
  }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvToolBar* ToolBar = nullptr;
};

TEST_F(OptionPicture, TheGroupCaptionShowsThePagersPictureWithItsKeyColourLeftOut) {
  ASSERT_FALSE(Pager->OptionPicture()->Empty());
  ASSERT_FALSE(Pager->OptionDisabledPicture()->Empty());
  EXPECT_EQ(Pager->OptionPicture()->Width(), 8);
  EXPECT_EQ(Pager->OptionPicture()->Height(), 8);
  ASSERT_GE(ToolBar->GetCaptionOptionRect().Left, 0) << "the caption shows its option indicator";
  // A stroke of the corner arrow, and the key colour around it not drawn.
  EXPECT_EQ(PictureAt(2, 1), 0x404040u);
  EXPECT_NE(PictureAt(0, 0), 0xFF00FFu);
  EXPECT_NE(PictureAt(7, 0), 0xFF00FFu);

  // A disabled group shows the disabled picture.
  ToolBar->SetEnabled(false);
  ToolBar->Repaint();
  EXPECT_EQ(PictureAt(2, 1), 0xA0A0A0u);
  ToolBar->SetEnabled(true);

  // A toolbar that keeps its own (here: none) draws no picture; a picture
  // given to the pager later shows on its toolbars at once.
  ToolBar->SetParentOptionPicture(false);
  ToolBar->Repaint();
  EXPECT_NE(PictureAt(2, 1), 0x404040u);
  ToolBar->SetParentOptionPicture(true);
  TGDIPPicture grey;
  grey.LoadFromResourceName(HInstance, u"OPTIONIND_PICD");
  Pager->SetOptionPicture(&grey);
  kestrane_test::Pump();
  EXPECT_EQ(PictureAt(2, 1), 0xA0A0A0u);
}


// Under colour tones the indicator lights flat in the pager's own hot and
// pressed glow-button colours, whatever the styler's glow look is; it does
// not fade out after the mouse leaves.
TEST_F(OptionPicture, UnderColourTonesTheIndicatorLightsInThePagersFlatColours) {
  TColorTones tones = kestrane_test::SampleTones();
  tones.Selected = {TColor(0x003A8C1E), TColor(0x00206010), TColor(0x00FFFFFF)};
  tones.Hover = {TColor(0x0030A0F0), TColor(0x00105080), TColor(0x00000000)};
  Pager->SetColorTones(tones);
  ASSERT_NE(Pager->PagerGlowButtonAppearance(), nullptr);
  kestrane_test::Pump();
  const TRect r = ToolBar->GetCaptionOptionRect();
  ASSERT_GE(r.Left, 0);
  const HWND h = ToolBar->Handle();
  // Away from the picture in the middle and from the rounded border.
  const Integer fx = r.Left + 2, fy = r.Bottom - 3;
  const unsigned before = kestrane_test::PixelAt(h, fx, fy);

  kestrane_test::MouseMove(h, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  ToolBar->Repaint();
  EXPECT_EQ(kestrane_test::PixelAt(h, fx, fy), 0xF0A030u) << "hot: the tones' hover face, seen as RGB";

  kestrane_test::MouseDown(h, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  ToolBar->Repaint();
  EXPECT_EQ(kestrane_test::PixelAt(h, fx, fy), 0x1E8C3Au) << "pressed: the tones' selected face";
  kestrane_test::MouseUp(h, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);

  kestrane_test::MouseMove(h, 2, 2);
  kestrane_test::Pump();
  ToolBar->Repaint();
  EXPECT_EQ(kestrane_test::PixelAt(h, fx, fy), before) << "left: back at once, no fading";

  // Out of the tones look the pager lends no colours any more.
  Pager->LeaveTonesLook();
  EXPECT_EQ(Pager->PagerGlowButtonAppearance(), nullptr);
}

}  // namespace
