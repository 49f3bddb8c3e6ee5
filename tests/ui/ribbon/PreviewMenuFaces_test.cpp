// The application menu's painting routines and how its rows use them.
#include <gtest/gtest.h>

#include <memory>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvPreviewMenuStylers.h"

namespace {

// Paints into small off-screen bitmaps and reads single pixels back, so these checks need no
// window. Blank hands the caller an owned canvas already filled with a known background, and At
// samples it, passing the pixel through ColorToRGB so that it compares with expected values in the
// same form. Each test builds its own bitmaps and shares no state with the others, so they can run
// in any order.
std::unique_ptr<TBitmap> Blank(Integer W, Integer H, TColor Background = clWhite) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(W, H);
  bmp->Canvas()->Brush()->SetColor(Background);
  bmp->Canvas()->FillRect(TRect{0, 0, W, H});
  return bmp;
}

COLORREF At(TBitmap* B, Integer X, Integer Y) { return ColorToRGB(B->Canvas()->Pixels(X, Y)); }
// Colours are laid out as 0x00BBGGRR, so the low byte is red.
Integer Red(TColor C) { return C & 0xFF; }

}  // namespace

// Each half runs from its first colour at the top to its second at the
// bottom; the lower half used to run the other way.
TEST(MenuFaces, BothHalvesRunDownwards) {
  auto bmp = Blank(40, 40);
  PaintGlowButtonFace(bmp->Canvas(), TRect{0, 0, 40, 40}, TColor(0x000000FF), bpStandalone, true, true, nullptr,
                      TColor(0x00000080), TColor(0x00000060), TColor(0x00000010), clNone, ggVertical, ggVertical);
  // Rows 2 and 18 lie inside the upper half and rows 22 and 37 inside the lower, clear of the seam
  // at 20.
  const Integer upperTop = Red(At(bmp.get(), 20, 2)), upperBottom = Red(At(bmp.get(), 20, 18));
  const Integer lowerTop = Red(At(bmp.get(), 20, 22)), lowerBottom = Red(At(bmp.get(), 20, 37));
  EXPECT_GT(upperTop, upperBottom);
  EXPECT_GT(lowerTop, lowerBottom) << "the mirror half starts at ColorMirror";
  // The lower half falls from 0x60 to 0x10, 80 levels over 20 rows or 4 a row. A sample two or so
  // rows from either end is thus about 10 levels off the end colour, which the tolerance of 12
  // absorbs.
  EXPECT_NEAR(lowerTop, 0x60, 12);
  EXPECT_NEAR(lowerBottom, 0x10, 12);
}

TEST(MenuFaces, OutlineByBorderColourAndRounding) {
  struct Case {
    TColor border;
    bool rounded;
    bool outlinedCorner;  // the top-left pixel is mostly border (the pen is anti-aliased)
    const char* what;
  } cases[] = {
      {clNone, true, false, "no border: no outline"},
      {clBlue, false, true, "square outline"},
  };
  for (const Case& c : cases) {
    auto bmp = Blank(30, 20);
    // All four fill colours are red, which flattens the gradients and lets the centre pixel be
    // compared exactly.
    PaintGlowButtonFace(bmp->Canvas(), TRect{0, 0, 30, 20}, clRed, bpLeft, c.rounded, true, nullptr, clRed, clRed,
                        clRed, c.border, ggVertical, ggVertical);
    const TColor corner = At(bmp.get(), 0, 0);
    // Compares blue with red instead of testing for pure clBlue, since a blended pen pixel is not
    // exact. Plain red fill and white background both give false.
    EXPECT_EQ(((corner >> 16) & 0xFF) > (corner & 0xFF), c.outlinedCorner) << c.what;
    EXPECT_EQ(At(bmp.get(), 15, 10), ColorToRGB(clRed)) << c.what;
  }
  // Rounded, alone: the corner is cut, the middle of the top edge is border.
  auto bmp = Blank(30, 20);
  PaintGlowButtonFace(bmp->Canvas(), TRect{0, 0, 30, 20}, clRed, bpStandalone, true, true, nullptr, clRed, clRed,
                      clRed, clBlue, ggVertical, ggVertical);
  EXPECT_NE(At(bmp.get(), 0, 0), ColorToRGB(clBlue));
  EXPECT_EQ(At(bmp.get(), 15, 0), ColorToRGB(clBlue));
}

TEST(MenuFaces, ArrowAndStepGradient) {
  auto bmp = Blank(20, 20);
  DrawMenuArrow(bmp->Canvas(), 5, 5, clBlack, 6);
  // Columns of 6, 4 and 2 pixels pointing right.
  const Integer expected[] = {6, 4, 2, 0};
  // Counting black pixels down the whole column ignores where the arrow sits vertically; the
  // fourth column must be empty, proving that the tip ends there.
  for (Integer k = 0; k < 4; ++k) {
    Integer n = 0;
    for (Integer y = 0; y < 20; ++y) n += At(bmp.get(), 5 + k, y) == ColorToRGB(clBlack);
    EXPECT_EQ(n, expected[k]) << "column " << k;
  }
  auto g = Blank(10, 40);
  // Four steps over 40 rows give bands of 10. The last band is three quarters of the way to black,
  // 0x40, so the end colour itself is not reached.
  FillStepGradientRect(g->Canvas(), clWhite, clBlack, false, TRect{0, 0, 10, 40}, 4);
  EXPECT_EQ(At(g.get(), 5, 0), ColorToRGB(clWhite));
  EXPECT_EQ(At(g.get(), 5, 10), ColorToRGB(TColor(0x00BFBFBF))) << "a band overlaps its predecessor by one";
  EXPECT_EQ(At(g.get(), 5, 39), ColorToRGB(TColor(0x00404040)));
  auto none = Blank(10, 10);
  FillStepGradientRect(none->Canvas(), clRed, clRed, true, TRect{0, 0, 10, 10}, 0);  // 0 steps count as 1
  EXPECT_EQ(At(none.get(), 9, 9), ColorToRGB(clRed));
}

TEST(MenuFaces, TextMeasuresDrawsAndGreysWhenDisabled) {
  TFont font;
  font.SetName(u"Tahoma");
  font.SetSize(20);
  font.SetStyle(TFontStyles{fsBold});
  font.SetColor(clBlue);
  auto bmp = Blank(200, 40);
  TRect bounds{1, 2, 3, 4};
  DrawMenuText(bmp->Canvas(), 0, 1, bounds, aaClearType, true, true, &font, u"", u"", TRect{0, 0, 200, 40}, 0);
  EXPECT_EQ(bounds, (TRect{1, 2, 3, 4})) << "nothing to draw leaves the box alone";
  for (TAntiAlias aa : {aaClearType, aaNone}) {
    TRect wide{}, narrow{};
    DrawMenuText(bmp->Canvas(), 0, 1, wide, aa, false, true, &font, u"", u"Wide caption", TRect{0, 0, 200, 40},
                 DT_SINGLELINE);
    DrawMenuText(bmp->Canvas(), 0, 1, narrow, aa, false, true, &font, u"", u"W", TRect{0, 0, 200, 40},
                 DT_SINGLELINE);
    // Twelve characters against one wide letter: a factor of 3 leaves room for differing font
    // metrics.
    EXPECT_GT(wide.Right - wide.Left, 3 * (narrow.Right - narrow.Left)) << int(aa);
    EXPECT_GT(wide.Bottom - wide.Top, 20) << int(aa);
  }
  for (bool enabled : {true, false}) {
    for (TAntiAlias aa : {aaClearType, aaNone}) {
      auto t = Blank(200, 40);
      TRect b{};
      DrawMenuText(t->Canvas(), 0, 1, b, aa, true, enabled, &font, u"", u"MMMM", TRect{0, 0, 200, 40},
                   DT_SINGLELINE | DT_VCENTER);
      bool blue = false, grey = false;
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 60; ++x) {
          // Only exact colours count, which the thick stems of a large bold M provide even when
          // edges are smoothed. Blue blended with white keeps its blue byte at 0xFF, so smoothing
          // cannot produce 0x808080 by accident.
          const COLORREF c = At(t.get(), x, y);
          blue |= c == ColorToRGB(clBlue);
          grey |= c == ColorToRGB(TColor(0x00808080));
        }
      EXPECT_EQ(blue, enabled) << int(aa);
      EXPECT_EQ(grey, !enabled) << int(aa);
    }
  }
}
