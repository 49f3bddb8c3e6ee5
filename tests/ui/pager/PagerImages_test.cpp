// Images on tabs (pictures, disabled pictures, image lists), badges, and the
// content layout of fixed-width tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "classlib/Forms.h"
#include "classlib/Streams.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

// Compares the three low colour bytes one by one, so one channel that is off fails the match even
// when the others are equal. The limit is inclusive: with the default of 8, a difference of 8
// passes and 9 fails.
bool Near(TColor A, TColor B, int Tolerance = 8) {
  for (int Shift : {0, 8, 16})
    if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > Tolerance) return false;
  return true;
}

// A W x H bitmap in one colour, but for a white key pixel at the bottom left.
std::unique_ptr<TBitmap> Solid(Integer W, Integer H, TColor Color) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(Color);
  B->Canvas()->FillRect(Rect(0, 0, W, H));
  // Set after the fill, which would otherwise paint over it. Tests that look for the solid colour
  // sample well inside the image, away from this corner.
  B->Canvas()->SetPixels(0, H - 1, clWhite);
  return B;
}

std::unique_ptr<TGDIPPicture> SolidPicture(Integer W, Integer H, TColor Color) {
  auto Bmp = Solid(W, H, Color);
  TMemoryStream S;
  Bmp->SaveToStream(&S);
  // Saving leaves the stream position at its end, so without the rewind the load would start there
  // and find no data.
  S.SetPosition(0);
  auto P = std::make_unique<TGDIPPicture>();
  P->LoadFromStream(&S);
  return P;
}

// Page 0 is active and page 1 inactive, and several tests rely on that difference. The form is
// never shown, because measuring and painting are called directly.
struct ImagesFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 500, 200);
    for (const char16_t* C : {u"Alpha", u"Beta"}) Pager->AddAdvPage(String(C));
    Pager->SetActivePageIndex(0);
  }
  void TearDown() override { FreeObject(Form); }
  // Draws the tab row into a fresh bitmap as large as the pager, so coordinates from GetTabRect
  // serve as pixel positions without conversion. Each call shows the settings of that moment,
  // which lets a test compare a bitmap from before a change with one from after it.
  std::unique_ptr<TBitmap> Paint() {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(Pager->Width(), Pager->Height());
    Pager->PaintTabRow(B->Canvas());
    return B;
  }
};

TEST_F(ImagesFixture, ImageSizeComesFromPictureThenImageLists) {
  TAdvOfficePage* Page = Pager->AdvPages(1);
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 0);
  EXPECT_EQ(Pager->MeasureTabImage(7).cx, 0);  // outside the list

  auto* Images = CreateObject<TImageList>(Form);
  Images->SetWidth(20);
  Images->SetHeight(18);
  auto* Disabled = CreateObject<TImageList>(Form);
  Disabled->SetWidth(12);
  Disabled->SetHeight(11);
  Pager->SetImages(Images);
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 0);  // no ImageIndex yet
  Page->SetImageIndex(0);
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 20);
  EXPECT_EQ(Pager->MeasureTabImage(1).cy, 18);
  Pager->SetDisabledImages(Disabled);
  Page->SetEnabled(false);
  // The two lists differ in size so that the measured width tells which one was used: 20 for the
  // normal list, 12 for the disabled one.
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 12);
  Page->SetEnabled(true);

  // A picture wins over the lists; a disabled page shows its disabled picture.
  auto Pic = SolidPicture(14, 9, clRed);
  auto Grey = SolidPicture(10, 7, clGray);
  Page->SetPicture(Pic.get());
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 14);
  Page->SetDisabledPicture(Grey.get());
  // Setting a disabled picture changes nothing while the page is enabled. The width drops from 14
  // to 10 only after SetEnabled(false) below.
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 14);
  Page->SetEnabled(false);
  EXPECT_EQ(Pager->MeasureTabImage(1).cx, 10);
  EXPECT_EQ(Pager->MeasureTabImage(1).cy, 7);

  // Image lists freed elsewhere are forgotten.
  FreeObject(Images);
  FreeObject(Disabled);
  EXPECT_EQ(Pager->Images(), nullptr);
  EXPECT_EQ(Pager->DisabledImages(), nullptr);
}

TEST_F(ImagesFixture, PictureLengthensTheTabAndIsDrawnBeforeTheCaption) {
  const Integer Plain = Pager->GetTabRect(0).Width();
  auto Pic = SolidPicture(14, 10, clRed);
  Pager->AdvPages(0)->SetPicture(Pic.get());
  const TRect T = Pager->GetTabRect(0);
  EXPECT_EQ(T.Width(), Plain + 14 + 2);
  auto B = Paint();
  // ipLeft: at the content start plus 2, centred across the tab.
  const Integer X = T.Left + Pager->TabSettings()->LeftMargin() + 2;
  // Half of the height left over by the 10-pixel picture goes above it: a 26-pixel tab gives (26 -
  // 10) / 2 = 8. The sample at Y + 4 is then inside the picture and the one at Y - 3 above it.
  const Integer Y = T.Top + (T.Height() - 10) / 2;
  EXPECT_TRUE(Near(B->Canvas()->Pixels(X + 6, Y + 4), clRed)) << std::hex << B->Canvas()->Pixels(X + 6, Y + 4);
  EXPECT_FALSE(Near(B->Canvas()->Pixels(X + 6, Y - 3), clRed));
  // Behind the caption with ipRight.
  Pager->TabSettings()->SetImagePosition(ipRight);
  const TRect T2 = Pager->GetTabRect(0);
  auto R = Paint();
  // With ipRight the picture ends at the right margin, so its left edge is found by going back
  // from the tab's right side. Y still holds, since the picture's height is unchanged.
  const Integer XR = T2.Right - 14 - Pager->TabSettings()->RightMargin();
  EXPECT_TRUE(Near(R->Canvas()->Pixels(XR + 6, Y + 4), clRed));
  EXPECT_FALSE(Near(R->Canvas()->Pixels(X + 6, Y + 4), clRed));
}

TEST_F(ImagesFixture, ImageListImagesDrawGreyedOnDisabledTabs) {
  auto* Images = CreateObject<TImageList>(Form);
  Images->SetWidth(12);
  Images->SetHeight(12);
  auto Blue = Solid(12, 12, clBlue);
  Images->Add(Blue.get(), nullptr);
  Pager->SetImages(Images);
  TAdvOfficePage* Page = Pager->AdvPages(1);
  Page->SetImageIndex(0);
  const TRect T = Pager->GetTabRect(1);
  // Unlike the picture test, no 2 pixels are added to the left margin here.
  const Integer X = T.Left + Pager->TabSettings()->LeftMargin(), Y = T.Top + (T.Height() - 12) / 2;
  auto B = Paint();
  EXPECT_TRUE(Near(B->Canvas()->Pixels(X + 6, Y + 5), clBlue)) << std::hex << B->Canvas()->Pixels(X + 6, Y + 5);
  Page->SetTabEnabled(false);
  auto D = Paint();
  EXPECT_FALSE(Near(D->Canvas()->Pixels(X + 6, Y + 5), clBlue));
}

TEST_F(ImagesFixture, BadgeStandsOutAtTheTopRightCorner) {
  TAdvOfficePage* Page = Pager->AdvPages(0);
  const TRect T = Pager->GetTabRect(0);
  auto Before = Paint();
  // Taken before the badge exists, because the badge will cover this spot: it reaches 6 pixels
  // past the edge and the sample lies at 4.
  const TColor Row = Before->Canvas()->Pixels(T.Right + 4, T.Top + 5);
  Page->SetBadgeColor(clGreen);
  Page->SetBadge(u"3");
  auto B = Paint();
  // The circle reaches 6 pixels past the tab's right edge; its rim edge stays clear.
  EXPECT_TRUE(Near(B->Canvas()->Pixels(T.Right + 3, T.Top + 9), clGreen));
  EXPECT_TRUE(Near(B->Canvas()->Pixels(T.Right - 6, T.Top + 5), clGreen));
  EXPECT_EQ(B->Canvas()->Pixels(T.Right + 8, T.Top + 5), Row);
  // The text is drawn in the badge's text colour.
  bool White = false;
  // Scans the badge area for a single matching pixel, as the exact place of the glyph is not
  // known. The wider tolerance of 40 also accepts blended glyph edges.
  for (Integer X = T.Right - 6; X < T.Right + 5; ++X)
    for (Integer Y = T.Top; Y < T.Top + 10; ++Y) White = White || Near(B->Canvas()->Pixels(X, Y), clWhite, 40);
  EXPECT_TRUE(White);
}

TEST_F(ImagesFixture, CentredFixedTabsLayOutCloseImageAndCaption) {
  Pager->TabSettings()->SetWidth(160);
  Pager->TabSettings()->SetAlignment(taCenter);
  Pager->ButtonSettings()->SetCloseButton(true);
  Pager->SetCloseOnTab(true);
  auto Pic = SolidPicture(16, 16, clRed);
  Pager->AdvPages(0)->SetPicture(Pic.get());
  // Read once before the loop: the width is fixed at 160, so moving the close button or the image
  // does not resize the tab.
  const TRect T = Pager->GetTabRect(0);
  const Integer TW = Pager->MeasureTabCaption(0).cx;
  struct Case {
    TCloseOnTabPos End;
    TImagePosition Image;
  } Cases[] = {{cpRight, ipLeft}, {cpLeft, ipLeft}, {cpRight, ipRight}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.End) << " " << int(C.Image));
    Pager->SetCloseOnTabPosition(C.End);
    Pager->TabSettings()->SetImagePosition(C.Image);
    // The -1 values mark rectangles that LayoutTabContent has not filled in, so a skipped part
    // fails the checks below.
    TRect Close{-1, -1, -1, -1}, Img{-1, -1, -1, -1}, Txt{-1, -1, -1, -1};
    Pager->LayoutTabContent(0, Close, Img, Txt);
    // What remains after the close button with its gap of 4, the image with its gap of 2 and the
    // caption; half of it goes in front. With a caption 40 wide, Free is 80 and the content starts
    // 40 in. For cpRight with ipLeft the image is then at 40, the caption at 58 to 98 and the
    // close button at 102.
    const Integer Free = 160 - (18 + 4) - (16 + 2) - TW;
    Integer X = T.Left + Free / 2;
    if (C.End == cpLeft) {
      EXPECT_EQ(Close.Left, X);
      X += 18 + 4;
    }
    if (C.Image == ipLeft) {
      EXPECT_EQ(Img.Left, X);
      X += 18;
    }
    EXPECT_EQ(Txt.Left, X);
    EXPECT_EQ(Txt.Right, X + TW);
    X += TW;
    if (C.Image == ipRight) {
      // The 2-pixel gap always lies between image and caption, so here it comes before the image.
      // The image still takes up 18 in all.
      EXPECT_EQ(Img.Left, X + 2);
      X += 18;
    }
    if (C.End == cpRight) {
      EXPECT_EQ(Close.Left, X + 4);
    }
    // The close button on the tab takes the place the layout gives it.
    const TRect B = Pager->GetCloseButtonRect(0);
    EXPECT_EQ(B.Left, Close.Left);
  }
  // Tabs of free width get no layout.
  Pager->TabSettings()->SetWidth(0);
  TRect Close{-1, -1, -1, -1}, Img{-1, -1, -1, -1}, Txt{-1, -1, -1, -1};
  Pager->LayoutTabContent(0, Close, Img, Txt);
  // The rectangle still holds its starting value, which shows that the call left it alone.
  EXPECT_EQ(Txt.Left, -1);
}

TEST_F(ImagesFixture, SideTabCaptionsAreDrawnInsideTheirTabs) {
  Pager->SetBounds(0, 0, 300, 400);
  for (TTabPosition Pos : {tpLeft, tpRight}) {
    for (bool Rotate : {true, false}) {
      SCOPED_TRACE(testing::Message() << int(Pos) << " rotate " << Rotate);
      Pager->SetTabPosition(Pos);
      Pager->SetRotateTabLeftRight(Rotate);
      Pager->SetAntiAlias(aaNone);
      const TRect T = Pager->GetTabRect(1);  // inactive: no body, only the caption
      auto B = Paint();
      // An inactive tab has no body, so a pixel just inside its corner gives the background
      // against which the caption is counted.
      const TColor Row = B->Canvas()->Pixels(T.Left + 1, T.Top + 1);
      Integer Ink = 0;
      for (Integer X = T.Left; X < T.Right; ++X)
        for (Integer Y = T.Top; Y < T.Bottom; ++Y) Ink += !Near(B->Canvas()->Pixels(X, Y), Row, 60);
      // Only pixels within the tab's own rectangle are counted, so a caption drawn elsewhere
      // leaves too few.
      EXPECT_GT(Ink, 10);
    }
  }
}

// Plain GDI captions (no anti-aliasing) and badges once came out in whatever
// font and colour the device context held.
TEST_F(ImagesFixture, GdiCaptionsTakeTheTabsFontAndColour) {
  Pager->SetAntiAlias(aaNone);
  TAdvOfficePage* Page = Pager->AdvPages(0);
  // The copy has to come first, since it would overwrite the red colour and the size of 14 set
  // next.
  Page->TabAppearance()->Assign(Pager->CurrentStyler()->TabAppearance());
  Page->TabAppearance()->SetTextColorSelected(clRed);
  Page->TabAppearance()->Font()->SetSize(14);
  Page->SetUseTabAppearance(true);
  const TRect T = Pager->GetTabRect(0);
  auto B = Paint();
  // Top starts at the tab's bottom, so if no red pixel is found the height check fails as well.
  Integer Red = 0, Top = T.Bottom;
  for (Integer X = T.Left; X < T.Right; ++X)
    for (Integer Y = T.Top; Y < T.Bottom; ++Y)
      if (Near(B->Canvas()->Pixels(X, Y), clRed, 30)) {
        ++Red;
        Top = std::min(Top, Y);
      }
  EXPECT_GT(Red, 20);
  // A 14-point caption reaches well above the middle of the 26-pixel tab.
  EXPECT_LT(Top, T.Top + 9);
}

}  // namespace
