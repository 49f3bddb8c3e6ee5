// Toolbar buttons (down, group and check rules, the group message, glyphs,
// joining a toolbar) and separators (size and paint).
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "support/WindowHarness.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

// 0x00BBGGRR to the 0x00RRGGBB a grabbed pixel reads.
unsigned RGBOf(TColor C) {
  // System colours such as clBtnShadow are first turned into real ones, then the outer bytes swap
  // and green stays: 0x123456 becomes 0x563412.
  const unsigned c = unsigned(ColorToRGB(C));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A toolbar placed straight on the form, not on a page, so the ordinary rules apply rather than
// those of a ribbon group. The form owns the parts and frees them.
class ToolBarItemsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetParent(Form);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvToolBarButton* Button(TAdvToolButtonStyle Style = tasButton, Integer Group = 0) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    // Joining the toolbar also makes it the button's parent. With the default group 0 and plain
    // style the button cannot stay down, so tests of the down state pass a group or tasCheck.
    b->SetAdvToolBar(ToolBar);
    b->SetStyle(Style);
    b->SetGroupIndex(Group);
    return b;
  }
  TWinControl* Form = nullptr;
  TAdvToolBar* ToolBar = nullptr;
};

TEST_F(ToolBarItemsTest, ANewButtonHasTheModelDefaults) {
  auto* b = CreateObject<TAdvToolBarButton>(Form);
  EXPECT_EQ(b->Width(), 23);
  EXPECT_EQ(b->Height(), 22);
  EXPECT_EQ(b->ImageIndex(), -1);
  EXPECT_EQ(b->CommandID(), -1);
  EXPECT_TRUE(b->DropDownSplit());
  EXPECT_TRUE(b->ParentStyler());
  EXPECT_TRUE(b->Transparent());
  EXPECT_TRUE(b->AutoSize());
  EXPECT_EQ(b->Position(), daTop);
  EXPECT_EQ(b->Index(), -1);
  EXPECT_EQ(b->Version(), u"6.1.3.1");
  b->SetAdvToolBar(ToolBar);
  EXPECT_EQ(b->AdvToolBar(), ToolBar);
  EXPECT_EQ(b->Parent(), ToolBar);
  EXPECT_EQ(b->Index(), 0);
}

TEST_F(ToolBarItemsTest, DownRulesForPlainCheckAndGroupedButtons) {
  auto* plain = Button();
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());  // no group: never stays down

  // Two members of group 5 exclude each other: pressing b releases a. A grouped button that is
  // down reports absExclusive, whereas the check button further on reports absDown.
  auto* a = Button(tasButton, 5);
  auto* b = Button(tasButton, 5);
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), absExclusive);
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), absUp);
  b->SetDown(false);  // AllowAllUp off: a pressed member stays down
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // the group takes the sender's AllowAllUp
  b->SetDown(false);
  EXPECT_FALSE(b->Down());

  // A check button toggles and never tells its group.
  auto* c = Button(tasCheck, 5);
  // With a down, c is pressed under the same group number. Both end up down, which would fail if
  // the check button sent the group message.
  a->SetDown(true);
  c->SetDown(true);
  EXPECT_TRUE(c->Down());
  EXPECT_EQ(c->State(), absDown);
  EXPECT_TRUE(a->Down());
  c->SetDown(false);
  EXPECT_FALSE(c->Down());
}

TEST_F(ToolBarItemsTest, AGroupMateInTheOptionPopupIsReleasedToo) {
  auto* panel = CreateObject<TCustomControl>(Form);
  panel->SetParent(Form);
  ToolBar->SetOptionWindowPanel(panel);
  auto* a = Button(tasButton, 7);
  auto* b = Button(tasButton, 7);
  a->SetDown(true);
  // b's hidden mate went to the popup's panel; it still belongs to the toolbar.
  ToolBar->ReparentKeepingRegistration(b, panel);
  EXPECT_EQ(b->AdvToolBar(), ToolBar);
  // Clears the group before the real check. a is still down and would refuse to come up with
  // AllowAllUp off, so that is switched on first.
  b->SetDown(false);
  a->SetAllowAllUp(true);
  a->SetDown(false);
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  // a on the toolbar presses: b, in the popup, hears it through the panel.
  a->SetDown(true);
  EXPECT_FALSE(b->Down());
  // And the other way: b in the popup presses, a on the toolbar hears it.
  b->SetDown(true);
  EXPECT_FALSE(a->Down());
}

TEST_F(ToolBarItemsTest, DownReadWhileLoadingIsAppliedAfterLoading) {
  auto* b = CreateObject<TAdvToolBarButton>(Form);
  b->BeginLoading();
  // Applied at once this would be lost, because a plain button without a group refuses to stay
  // down. The value has to wait until Loaded, when the style is already tasCheck.
  b->SetDown(true);  // read before Style and GroupIndex
  b->SetStyle(tasCheck);
  b->Loaded();
  EXPECT_TRUE(b->Down());
}

TEST_F(ToolBarItemsTest, AGlyphWithoutDisabledGlyphGetsAGreyOne) {
  auto* b = Button();
  // One white and one black pixel test both ends of the grey range: white falls from 255 to 223,
  // black rises from 0 to 96.
  TBitmap g;
  g.SetSize(2, 1);
  g.Canvas()->SetPixels(0, 0, TColor(0xFFFFFF));
  g.Canvas()->SetPixels(1, 0, TColor(0x000000));
  b->SetGlyph(&g);
  ASSERT_FALSE(b->GlyphDisabled()->Empty());
  EXPECT_EQ(ColorToRGB(b->GlyphDisabled()->Canvas()->Pixels(0, 0)), TColor(0xDFDFDF));  // 223
  EXPECT_EQ(ColorToRGB(b->GlyphDisabled()->Canvas()->Pixels(1, 0)), TColor(0x606060));  // 96
  // A disabled glyph set before stays.
  auto* c = Button();
  TBitmap own;
  own.SetSize(1, 1);
  own.Canvas()->SetPixels(0, 0, TColor(0x0000FF));
  // The disabled glyph is set before the normal one, so that SetGlyph has something it could
  // wrongly replace.
  c->SetGlyphDisabled(&own);
  c->SetGlyph(&g);
  EXPECT_EQ(ColorToRGB(c->GlyphDisabled()->Canvas()->Pixels(0, 0)), TColor(0x0000FF));
}

TEST_F(ToolBarItemsTest, FreeingTheToolBarsImagesClearsTheImageIndex) {
  auto* images = CreateObject<TCustomImageList>(Form);
  ToolBar->SetImages(images);
  auto* b = Button();
  b->SetImageIndex(3);
  // Registers the button to be told when the list is destroyed. The toolbar drops its reference,
  // and the button's index 3 goes back to -1 as there is no list to index.
  images->FreeNotification(b);
  FreeObject(images);
  EXPECT_EQ(ToolBar->Images(), nullptr);
  EXPECT_EQ(b->ImageIndex(), -1);
}

TEST_F(ToolBarItemsTest, SeparatorSizeFollowsTheToolBar) {
  auto* s = CreateObject<TAdvToolBarSeparator>(Form);
  EXPECT_EQ(s->Width(), 10);
  EXPECT_EQ(s->Height(), 22);
  s->SetAdvToolBar(ToolBar);
  EXPECT_EQ(s->Width(), 10);
  EXPECT_EQ(s->Height(), ToolBar->Height() - 4);

  // The page and pager make this toolbar a ribbon group, where another rule holds: at height 86
  // the separator is 66 high, not the 86 - 4 = 82 of an ordinary toolbar.
  auto* pager = CreateObject<TAdvToolBarPager>(Form);
  pager->SetParent(Form);
  auto* page = CreateObject<TAdvPage>(Form);
  page->SetParent(pager);
  auto* ribbon = CreateObject<TAdvToolBar>(Form);
  ribbon->SetParent(page);
  ribbon->SetAutoSize(false);
  ribbon->SetHeight(86);
  auto* r = CreateObject<TAdvToolBarSeparator>(Form);
  r->SetAdvToolBar(ribbon);
  r->AdjustSize();
  EXPECT_EQ(r->Width(), 10);
  EXPECT_EQ(r->Height(), 66);

  // Without automatic sizing AdjustSize must leave the 30 by 40 alone.
  r->SetAutoSize(false);
  r->SetBounds(r->Left(), r->Top(), 30, 40);
  r->AdjustSize();
  EXPECT_EQ(r->Width(), 30);
  EXPECT_EQ(r->Height(), 40);
}

TEST_F(ToolBarItemsTest, SeparatorPaintsAnEtchedLineOrNothing) {
  // A single background colour lets pixels be compared exactly. Pure green reads the same in both
  // byte orders, so it needs no RGBOf.
  PlainBackground(ToolBar, TColor(0x00FF00));
  auto* s = CreateObject<TAdvToolBarSeparator>(Form);
  s->SetAdvToolBar(ToolBar);
  Form->HandleNeeded();
  ShowWindow(ToolBar->Handle(), SW_SHOW);
  // The middle of the 10-pixel width: shadow at 5, white at 6, background again at 7. Ten pixels
  // down is well inside the line, past the gap at its top.
  const int x = s->Left() + 5, y = s->Top() + 10;
  EXPECT_EQ(kestrane_test::PixelAt(ToolBar->Handle(), x, y), RGBOf(clBtnShadow));
  EXPECT_EQ(kestrane_test::PixelAt(ToolBar->Handle(), x + 1, y), 0xFFFFFFu);
  EXPECT_EQ(kestrane_test::PixelAt(ToolBar->Handle(), x + 2, y), 0x00FF00u);
  // The line leaves three pixels at each end.
  EXPECT_EQ(kestrane_test::PixelAt(ToolBar->Handle(), x, s->Top() + 2), 0x00FF00u);
  s->SetSeparatorStyle(ssBlank);
  EXPECT_EQ(kestrane_test::PixelAt(ToolBar->Handle(), x, y), 0x00FF00u);
}

TEST_F(ToolBarItemsTest, SeparatorAssignsFromASeparatorOnly) {
  auto* a = CreateObject<TAdvToolBarSeparator>(Form);
  auto* b = CreateObject<TAdvToolBarSeparator>(Form);
  a->SetSeparatorStyle(ssBlank);
  a->SetLineColor(TColor(0x123456));
  b->Assign(a);
  EXPECT_EQ(b->SeparatorStyle(), ssBlank);
  EXPECT_EQ(b->LineColor(), TColor(0x123456));
  auto* button = CreateObject<TAdvToolBarButton>(Form);
  // A button has no separator settings to give, so Assign raises the conversion error instead of
  // copying a part.
  EXPECT_THROW(b->Assign(button), EConvertError);
}

}  // namespace
