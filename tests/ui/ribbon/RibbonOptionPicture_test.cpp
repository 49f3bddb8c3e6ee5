// The option indicator in a ribbon group's caption: the pager holds the
// program's own picture for it, normal and disabled, and the toolbars on its
// pages draw it unless they keep their own.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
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

}  // namespace
