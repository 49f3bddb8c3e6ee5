// Toolbar button pixels and presses: the image place, the drop-down arrow
// against the drop-down hit zone, and the colours of a down check button.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "support/WindowHarness.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;
using kestrane_test::PixelAt;

namespace {

// TColor keeps red in the low byte, while PixelAt reports red in the high byte, so this swaps the
// two and leaves green in place: TColor(0xFF0000), which is blue, becomes 0x0000FF. ColorToRGB
// runs first so that a system colour is turned into real channel values.
unsigned RGBOf(TColor C) {
  const unsigned c = unsigned(ColorToRGB(C));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Puts one green toolbar on a ribbon page and gives it a single solid red 16x16 image. Any pixel
// then tells by its colour whether the image or the bare toolbar is showing there.
class ButtonPaintTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 400, 200);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 400, 200);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    Page->SetBounds(0, 0, 400, 200);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    // Stylers tell only named controls about changes.
    ToolBar->SetName(u"Group");
    ToolBar->SetParent(Page);
    ToolBar->SetColor(TColor(0x00FF00));
    Images = CreateObject<TCustomImageList>(Form);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush()->SetColor(TColor(0x0000FF));
    red.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images->Add(&red, nullptr);
    ToolBar->SetImages(Images);
  }
  // Form owns the components made here and in NewButton, so freeing it is the whole cleanup.
  void TearDown() override { FreeObject(Form); }
  TAdvToolBarButton* NewButton(Integer W, Integer H) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, W, H);
    b->SetAdvToolBar(ToolBar);
    return b;
  }
  // Returns the toolbar's window, not a button's. Pixel positions are therefore toolbar
  // coordinates, and the tests add the button's Left and Top to them.
  HWND Shown() {
    PlainBackground(ToolBar, TColor(0x00FF00));
    Form->HandleNeeded();
    ShowWindow(ToolBar->Handle(), SW_SHOW);
    return ToolBar->Handle();
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TAdvToolBar* ToolBar = nullptr;
  TCustomImageList* Images = nullptr;
};

TEST_F(ButtonPaintTest, A16PixelImageSitsAtFourFourOnA25PixelButton) {
  auto* b = NewButton(25, 25);
  b->SetImageIndex(0);
  HWND h = Shown();
  const int x = b->Left(), y = b->Top();
  EXPECT_EQ(PixelAt(h, x + 4, y + 4), 0xFF0000u);
  // Sixteen pixels starting at 4 cover 4 to 19, so 19 is the last red pixel and 3 and 20 are
  // already background.
  EXPECT_EQ(PixelAt(h, x + 19, y + 19), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, x + 3, y + 4), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, x + 20, y + 19), 0x00FF00u);
  EXPECT_EQ(b->LastImagePos.X, 4);
  EXPECT_EQ(b->LastImagePos.Y, 4);
}

TEST_F(ButtonPaintTest, AutoSizeWithoutAutoPositionGivesImagePlusOffsetsAndKeepsTheHeight) {
  ToolBar->SetAutoPositionControls(false);
  auto* b = NewButton(25, 25);
  b->SetImageIndex(0);
  b->SetAutoSize(true);
  // The 16-pixel image plus 8 pixels of offsets.
  EXPECT_EQ(b->Width(), 24);
  EXPECT_EQ(b->Height(), 25);
}

TEST_F(ButtonPaintTest, AWideImageOnAFixedButtonStartsAtOne) {
  Images->SetWidth(30);  // drops the images; make a 30-pixel one
  TBitmap wide;
  wide.SetSize(30, 16);
  wide.Canvas()->Brush()->SetColor(TColor(0x0000FF));
  wide.Canvas()->FillRect(Rect(0, 0, 30, 16));
  Images->Add(&wide, nullptr);
  auto* b = NewButton(25, 25);
  b->SetImageIndex(0);
  // LastImagePos is read only after a paint, and the grab forces one. Centring 30 pixels on 25
  // would give a negative start, but 1 is expected.
  kestrane_test::Grab(Shown());
  EXPECT_EQ(b->LastImagePos.X, 1);
}

TEST_F(ButtonPaintTest, TheDropDownOpensFourteenPixelsFromTheRightWhereTheArrowIsPainted) {
  auto* b = NewButton(40, 25);
  b->SetDropDownButton(true);
  HWND h = Shown();
  const int x = b->Left(), y = b->Top();
  // Section 28..40: the arrow at x 31..35, y 12..14.
  const TRect d = b->DropSection();
  EXPECT_EQ(d.Left, 28);
  // The arrow narrows by one pixel on each side per row: 31 to 35, then 32 to 34, then 33 alone.
  for (int i = 31; i < 36; ++i) EXPECT_EQ(PixelAt(h, x + i, y + 12), 0u) << i;
  EXPECT_EQ(PixelAt(h, x + 36, y + 12), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, x + 32, y + 13), 0u);
  EXPECT_EQ(PixelAt(h, x + 31, y + 13), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, x + 33, y + 14), 0u);
  // The hit zone is wider than the painted section.
  struct Press {
    // A press at 26 misses and one at 27 drops, although painting starts only at 28. The entry for
    // 5 must stay last, because it turns the split off for good.
    Integer X;
    bool Drops;
  } presses[] = {{26, false}, {27, true}, {39, true}, {5, true}};
  b->SetDropDownSplit(true);
  for (const auto& p : presses) {
    if (p.X == 5) b->SetDropDownSplit(false);  // unsplit: the whole button drops
    int drops = 0;
    b->OnDropDown = [&](TObject*) { ++drops; };
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, 10));
    b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.X, 10));
    EXPECT_EQ(drops, p.Drops ? 1 : 0) << p.X;
  }
}

// Checked, hot and down get three different colours, so one pixel shows which state won. For a
// check button that is down, checked must win over both others.
TEST_F(ButtonPaintTest, ADownCheckButtonShowsTheCheckedColoursAlsoHoveredOrPressed) {
  AdvToolBar::TButtonAppearance* a = ToolBar->CurrentToolBarStyler()->ButtonAppearance();
  a->SetColorChecked(TColor(0xFF0000));
  a->SetColorCheckedTo(clNone);
  a->SetColorHot(TColor(0x00FFFF));
  a->SetColorHotTo(clNone);
  a->SetColorDown(TColor(0xFF00FF));
  a->SetColorDownTo(clNone);
  auto* b = NewButton(25, 25);
  b->SetStyle(tasCheck);
  b->SetDown(true);
  HWND h = Shown();
  const int x = b->Left() + 2, y = b->Top() + 2;
  EXPECT_EQ(PixelAt(h, x, y), RGBOf(TColor(0xFF0000)));
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(PixelAt(h, x, y), RGBOf(TColor(0xFF0000)));
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(PixelAt(h, x, y), RGBOf(TColor(0xFF0000)));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(b->Down());  // the click toggled it
  b->Perform(CM_MOUSELEAVE, 0, 0);
  // An up check button in the normal state is transparent.
  EXPECT_EQ(PixelAt(h, x, y), 0x00FF00u);

  // A grouped button that is down and hovered shows the pressed colours.
  auto* g = NewButton(25, 25);
  // This button keeps its default style and is down through its group, so hovering gives the down
  // colour where the check button kept the checked one.
  g->SetGroupIndex(3);
  g->SetDown(true);
  const int gx = g->Left() + 2, gy = g->Top() + 2;
  EXPECT_EQ(PixelAt(h, gx, gy), RGBOf(TColor(0xFF0000)));
  g->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(PixelAt(h, gx, gy), RGBOf(TColor(0xFF00FF)));
}

TEST_F(ButtonPaintTest, ReleasingOutsideDoesNotClick) {
  auto* b = NewButton(25, 25);
  b->SetStyle(tasCheck);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // At x 60 the pointer is outside the 25-pixel button. The button goes up while the mouse is
  // still held, and the later release neither clicks nor toggles it.
  b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 5));
  EXPECT_EQ(b->State(), absUp);
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->Down());
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 24));  // the bottom edge counts as inside
  // The count is still that of the whole test, so 1 also confirms that the first press added
  // nothing.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->Down());
}

}  // namespace
