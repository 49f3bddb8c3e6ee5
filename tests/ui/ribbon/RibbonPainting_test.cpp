// The toolbar module's painting routines: colour arithmetic, fills, glyphs,
// the composite painters and the control queries.
#include <gtest/gtest.h>

#include <memory>

#include "classlib/ExtCtrls.h"
#include "classlib/StdCtrls.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {

// Small off-screen bitmaps are filled with one background colour, handed to a painting routine and
// read back pixel by pixel. The default background is black, so a pixel of 0 normally means that
// nothing was drawn there. Colours are written as 0xBBGGRR, which makes 0x0000C0 a red. The colour
// arithmetic and the control queries need no bitmap and compare returned values or changed objects
// directly.
struct Paper {
  TBitmap bmp;
  Paper(int w, int h, TColor background = clBlack) {
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(background);
    bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  }
  TCanvas* C() { return bmp.Canvas(); }
  // Converts what the canvas returns to a plain RGB value, so tests can compare it with COLORREF
  // literals.
  COLORREF At(int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); }
};

TEST(RibbonColoursTest, BlendShadeAndShiftRoundHalfToEven) {
  EXPECT_EQ(BlendColors(clBtnFace, clWhite, 100), clBtnFace) << "a system colour comes back unchanged";
  EXPECT_EQ(BlendColors(clRed, clBlue, 0), clBlue);
  EXPECT_EQ(BlendColors(clBlack, clWhite, 50), TColor(0x808080)) << "127.5 rounds to 128";
  // A quarter of 255 is 63.75, which rounds to 64, or 0x40.
  EXPECT_EQ(BlendColors(TColor(0x0000FF), TColor(0x000000), 25), TColor(0x000040));

  struct Row {
    TColor in;
    Integer delta;
    TColor out;
  };
  // At -10 a channel loses a tenth of its own value: 255 gives 229.5, rounded to the even 230
  // (0xE6), and 128 gives 115.2, so 115 (0x73). At +5 a zero channel still rises to 5, while a
  // full one stays at 255.
  for (const Row& r : {Row{TColor(0xFF80FF), -10, TColor(0xE673E6)}, Row{TColor(0x00FF00), 5, TColor(0x05FF05)},
                       Row{TColor(0x000000), -10, TColor(0x000000)}, Row{TColor(0x102030), 0, TColor(0x102030)}}) {
    EXPECT_EQ(ShiftColorPercent(r.in, r.delta), r.out) << std::hex << r.in << " " << std::dec << r.delta;
  }
  EXPECT_EQ(ShadeColor(TColor(0xC8C8C8), 50), TColor(0x646464));
  // The byte order turns round: red 0x33 moves from the lowest byte to just below the alpha byte,
  // which is 0xFF.
  EXPECT_EQ(ColorToOpaqueARGB(TColor(0x112233)), 0xFF332211u);
}

TEST(RibbonColoursTest, ClearingAGlowAppearanceLeavesCheckedColoursAndTellsEachChange) {
  TGlowButtonAppearance a;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  const TColor checked = a.ColorChecked();
  ClearGlowButtonAppearance(&a);
  EXPECT_EQ(a.BorderColorDown(), clNone);
  EXPECT_EQ(a.ColorMirrorDownTo(), clNone);
  EXPECT_EQ(a.ColorDisabledTo(), clNone);
  EXPECT_EQ(a.ColorChecked(), checked) << "checked colours are not part of the clearing";
  // Only a lower bound, so the test does not depend on the exact number of colours cleared.
  EXPECT_GT(changes, 10);
  changes = 0;
  ClearGlowButtonAppearance(&a);
  EXPECT_EQ(changes, 0) << "already clear: no notice";
  // Null is accepted; returning without a crash is the whole check.
  ClearGlowButtonAppearance(nullptr);
}

TEST(RibbonFillsTest, StepGradientWithZeroStepsIsOneBandOfTheStartColour) {
  Paper p(10, 6);
  FillStepGradient(p.C(), TColor(0x204060), clWhite, 0, Rect(0, 0, 10, 6), false);
  EXPECT_EQ(p.At(0, 0), COLORREF(0x204060));
  EXPECT_EQ(p.At(9, 5), COLORREF(0x204060));

  Paper q(4, 5);
  // Five rows over four steps give bands one pixel high. The last band has index 3, so its colour
  // is 48 (0x30) and the end colour 0x40 is never reached.
  FillStepGradient(q.C(), TColor(0x000000), TColor(0x000040), 4, Rect(0, 0, 4, 5), false);  // h = 1
  EXPECT_EQ(q.At(0, 0), COLORREF(0x000000));
  EXPECT_EQ(q.At(0, 3), COLORREF(0x000030)) << "band 3: 3 * 64 / 4";
  EXPECT_EQ(q.At(0, 4), COLORREF(0x000030)) << "the last band overlaps one pixel down";
}

TEST(RibbonFillsTest, MirrorFrameWithoutMirrorColoursPaintsTheWholeRectangleAndNoBorderForNone) {
  Paper p(20, 20);
  DrawMirrorGradientFrame(p.C(), Rect(0, 0, 20, 20), 5, TColor(0x0000C0), clNone, clNone, clNone, clNone, 0);
  EXPECT_EQ(p.At(0, 0), COLORREF(0x0000C0));
  EXPECT_EQ(p.At(19, 19), COLORREF(0x0000C0)) << "no border, and the upper colour reaches the bottom";

  Paper q(20, 20);
  // With a mirror colour given, the upper colour stops partway down and the mirror colour fills
  // the rest; rows 2 and 12 sample one part each.
  DrawMirrorGradientFrame(q.C(), Rect(0, 0, 20, 20), 5, TColor(0x0000C0), clNone, TColor(0x00C000), clNone,
                          TColor(0xFFFFFF), 0);
  EXPECT_EQ(q.At(10, 2), COLORREF(0x0000C0));
  EXPECT_EQ(q.At(10, 12), COLORREF(0x00C000));
  EXPECT_EQ(q.At(10, 0), COLORREF(0xFFFFFF)) << "square border on the top row";
}

TEST(RibbonGlyphsTest, CaptionButtonGlyphsLandWhereTheButtonsExpectThem) {
  Paper p(21, 21);
  // The stroke starts at (4, 4) and runs 7 pixels diagonally, so (10, 10) is its last pixel and
  // (11, 11) stays black.
  DrawCloseGlyph(p.C(), Rect(0, 0, 21, 21), clWhite, 7, 1);  // dx = dy = 4
  EXPECT_EQ(p.At(4, 4), COLORREF(0xFFFFFF));
  EXPECT_EQ(p.At(7, 7), COLORREF(0xFFFFFF));
  EXPECT_EQ(p.At(11, 11), COLORREF(0)) << "the line leaves out its end pixel";

  Paper m(21, 21);
  // The bar covers columns 4 to 12 on rows 10 and 11, which makes column 13 the first clear one.
  DrawMinimizeGlyph(m.C(), Rect(0, 0, 21, 21), clWhite);  // x = 4, y = 10
  EXPECT_EQ(m.At(4, 10), COLORREF(0xFFFFFF));
  EXPECT_EQ(m.At(12, 11), COLORREF(0xFFFFFF));
  EXPECT_EQ(m.At(13, 10), COLORREF(0));

  Paper x(20, 20);
  DrawMaximizeGlyph(x.C(), Rect(0, 0, 20, 20), clWhite);  // x = y = 4
  EXPECT_EQ(x.At(4, 4), COLORREF(0xFFFFFF));
  EXPECT_EQ(x.At(12, 12), COLORREF(0xFFFFFF)) << "bottom-right corner of the box";
  EXPECT_EQ(x.At(8, 8), COLORREF(0)) << "inside stays empty";

  TRect r = Rect(0, 0, 11, 11);
  // The rectangle is changed in place: (11 - 4) / 2 gives left 3 and (11 - 3) / 2 gives top 4.
  CenterRectOfSize(r, 4, 3);
  EXPECT_EQ(r, Rect(3, 4, 7, 7));
}

TEST(RibbonShapesTest, VistaGradientSolidCaseNeverDrawsItsCaption) {
  Paper p(60, 24);
  TFont font;
  font.SetColor(clRed);
  font.SetSize(12);
  // Large red text on a green fill would show up in the scan below. The scan leaves out a margin
  // at the edges and stops at the first wrong pixel.
  DrawVistaGradient(p.C(), Rect(0, 0, 60, 24), TColor(0x00FF00), clNone, clNone, clNone, clNone, ggVertical,
                    ggVertical, u"WWWW", &font, true, false, aaAntiAlias, false);
  for (int x = 5; x < 55; ++x)
    for (int y = 2; y < 22; ++y) ASSERT_EQ(p.At(x, y), COLORREF(0x00FF00)) << x << "," << y;
}

TEST(RibbonShapesTest, VistaGradientPaintsUpperAndMirrorHalves) {
  Paper p(40, 20);
  // Both colours of each pair are equal, so each half is flat and one sample row per half is
  // enough.
  DrawVistaGradient(p.C(), Rect(0, 0, 40, 20), TColor(0x0000FF), TColor(0x0000FF), TColor(0xFF0000),
                    TColor(0xFF0000), clNone, ggVertical, ggVertical, String(), nullptr, true, false, aaNone, false);
  EXPECT_EQ(p.At(20, 4), COLORREF(0x0000FF));
  EXPECT_EQ(p.At(20, 15), COLORREF(0xFF0000));
}

TEST(RibbonShapesTest, VistaButtonFaceTransparentDrawsNothingAndFramesByShape) {
  Paper p(20, 20);
  DrawVistaButtonFace(p.C(), Rect(0, 0, 20, 20), clWhite, clWhite, clWhite, clWhite, clRed, ggVertical, ggVertical,
                      true, true, 0, false, true);
  // Neither the white face nor the red border may appear, so both the centre and the left edge are
  // still the black background.
  EXPECT_EQ(p.At(10, 10), COLORREF(0));
  EXPECT_EQ(p.At(0, 10), COLORREF(0));

  // The first button of a row, square: its right edge is the darker
  // separator colour, its left edge the border colour.
  Paper q(20, 20);
  DrawVistaButtonFace(q.C(), Rect(0, 0, 20, 20), TColor(0x404040), TColor(0x404040), TColor(0x404040),
                      TColor(0x404040), TColor(0xC8C8C8), ggVertical, ggVertical, false, true, 1, false, false);
  EXPECT_EQ(q.At(10, 10), COLORREF(0x404040));
  const COLORREF left = q.At(0, 10), right = q.At(19, 10);
  // The face is 0x40 and the border 0xC8, so a value above 0x80 shows that an edge was framed
  // without fixing its exact shade.
  EXPECT_GT(GetRValue(left), 0x80);
  EXPECT_GT(GetRValue(right), 0x80);
  EXPECT_LT(GetRValue(right), GetRValue(left)) << "separator shifted 5 % darker";
}

TEST(RibbonQueriesTest, ChainVisibilityAndUnfocusableControls) {
  EXPECT_FALSE(IsControlChainVisible(nullptr));
  TPanel outer(nullptr);
  // The owner, outer, frees this panel. Ownership does not make it the parent, so that is set
  // separately.
  auto* inner = new TPanel(&outer);
  inner->SetParent(&outer);
  EXPECT_TRUE(IsControlChainVisible(inner));
  // Only the parent is hidden; inner itself is not touched, so the answer must come from walking
  // up the parents.
  outer.SetVisible(false);
  EXPECT_FALSE(IsControlChainVisible(inner));

  // Taking out h1 moves h2 into its slot, where a forward loop that always advances would miss it.
  // These controls live on the stack, so the routine may only unlink them, not free them.
  THintWindow h1(nullptr), h2(nullptr);
  TLabel keep(nullptr);  // not windowed: stays
  TPanel orphan(nullptr);  // windowed, on no form: cannot take the focus
  TList list;
  list.Add(&h1);
  list.Add(&h2);
  list.Add(&keep);
  list.Add(&orphan);
  RemoveUnfocusableControls(&list);
  ASSERT_EQ(list.Count(), 1) << "two adjacent hint windows both go";
  EXPECT_EQ(list.Items(0), &keep);
}

TEST(RibbonQueriesTest, DefaultFontAndCornerRadius) {
  TFont f;
  SetToolBarDefaultFont(&f, true);
  EXPECT_EQ(f.Name(), u"Segoe UI");
  EXPECT_EQ(f.Size(), 9);
  SetToolBarDefaultFont(&f, false);
  EXPECT_EQ(f.Name(), u"Tahoma");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(BackgroundCornerRadius(), 3);
  // The flag outlives this test, so it is set back below; the check between does not abort the
  // test, and the reset is still reached.
  SetScenicRibbonFlag(true);
  EXPECT_EQ(BackgroundCornerRadius(), 0);
  SetScenicRibbonFlag(false);
  EXPECT_FALSE(IsCompositionEnabled());
  // The platform has no task bar that hides itself.
  EXPECT_FALSE(IsTaskBarAutoHide());
  EXPECT_FALSE(ThemesEnabled());
}

}  // namespace

namespace {

// The small arrow in its three directions: which pixels it sets around P (5, 5).
TEST(RibbonGlyphsTest, SmallArrowRowsOfFiveThreeAndOne) {
  // Down and left start their row or column of five at P. For right, P's column holds the tip
  // instead, at (5, 7), and the five pixels stand two columns to the left, at x = 3.
  struct Case {
    TSmallArrowDirection Direction;
    std::vector<std::pair<int, int>> Set;
    std::vector<std::pair<int, int>> Clear;
  } cases[] = {
      {sadDown, {{5, 5}, {9, 5}, {6, 6}, {8, 6}, {7, 7}}, {{10, 5}, {5, 6}, {9, 6}, {6, 7}, {8, 7}}},
      {sadLeft, {{5, 5}, {5, 9}, {4, 6}, {4, 8}, {3, 7}}, {{5, 10}, {4, 5}, {4, 9}, {3, 6}}},
      {sadRight, {{3, 5}, {3, 9}, {4, 6}, {4, 8}, {5, 7}}, {{3, 10}, {4, 5}, {4, 9}, {5, 6}}},
  };
  for (const auto& c : cases) {
    // A fresh bitmap for each direction keeps one arrow's pixels from spoiling the next one's
    // clear checks.
    Paper p(16, 16);
    DrawSmallArrow(p.C(), Point(5, 5), TColor(0xFFFFFF), c.Direction);
    for (auto [x, y] : c.Set) EXPECT_EQ(p.At(x, y), 0xFFFFFFu) << int(c.Direction) << " " << x << "," << y;
    for (auto [x, y] : c.Clear) EXPECT_EQ(p.At(x, y), 0u) << int(c.Direction) << " " << x << "," << y;
  }
  DrawSmallArrow(nullptr, Point(0, 0), clBlack);  // no canvas: nothing
}

}  // namespace
