// The gradient style: presets, change notices, copying and the band painters.
#include <gtest/gtest.h>

#include <memory>

#include "ui/controls/GradientStyle.h"

namespace {

// An off-screen bitmap to draw on. It starts out black, so a pixel that still reads 0 was not
// painted, and the tests use this to check that drawing stays inside its rectangle. The size has
// to be set before the fill, or there would be no pixels to blacken.
struct Paper {
  TBitmap bmp;
  Paper(int w, int h) {
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(clBlack);
    bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  }
  TCanvas* C() { return bmp.Canvas(); }
  COLORREF At(int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); }
};

// With ColorTo at clNone the fill stays flat. Rounded and a red mirror colour are set on purpose:
// (0,0) and (19,9) would show cut corners, and (10,5) would show a mirrored lower half, if either
// setting took effect.
TEST(GradientStyleTest, DefaultsDrawAFlatHighlightWhateverRoundedAndMirrorSay) {
  TGradientStyle s;
  EXPECT_EQ(s.BorderColor(), clHighlight);
  EXPECT_EQ(s.ColorFrom(), clHighlight);
  EXPECT_EQ(s.ColorTo(), clNone);
  s.SetRounded(true);
  s.SetColorMirrorFrom(TColor(0x0000FF));
  Paper p(20, 10);
  s.Draw(p.C(), Rect(0, 0, 20, 10));
  const COLORREF hl = ColorToRGB(clHighlight);
  for (auto [x, y] : {std::pair{0, 0}, {19, 9}, {10, 5}}) EXPECT_EQ(p.At(x, y), hl) << x << "," << y;
}

TEST(GradientStyleTest, PresetsSetTheirColoursAndEveryStyleSwitchesRoundedOff) {
  struct Row {
    TKSStyle style;
    bool rounded;
    TColor border, from, to, mirrorFrom, mirrorTo;
  };
  const Row rows[] = {
      {tsOffice2003Olive, false, clNone, TColor(0xC2EEFF), clNone, clNone, clNone},
      {tsOffice2007Silver, true, TColor(0xC0C0C0), TColor(0xEBFDFF), TColor(0xABEBFF), TColor(0x69D6FF),
       TColor(0x96E4FF)},
      {tsWhidbey, false, clNone, clHighlight, clNone, clNone, clNone},
      {tsWindowsVista, true, TColor(0xFDDE99), TColor(0xFDF8F1), TColor(0xFCEFD5), clNone, clNone},
      {tsWindows7, true, TColor(0xCEA27D), TColor(0xFCEBDC), TColor(0xFCDBC1), clNone, clNone},
      {tsTerminal, false, TColor(0x808080), clBtnFace, clBtnFace, clNone, clNone},
      {tsOffice2010Black, true, TColor(0x308AC2), TColor(0x7BEEFF), TColor(0x6CD0FF), TColor(0x6CD0FF),
       TColor(0x7BEEFF)},
  };
  for (const Row& r : rows) {
    // A fresh style for each row, so a colour the preset failed to set can't pass by being left
    // over from the row before.
    TGradientStyle s;
    s.SetStyle(r.style);
    EXPECT_EQ(s.Rounded(), r.rounded) << int(r.style);
    EXPECT_EQ(s.BorderColor(), r.border) << int(r.style);
    EXPECT_EQ(s.ColorFrom(), r.from) << int(r.style);
    EXPECT_EQ(s.ColorTo(), r.to) << int(r.style);
    EXPECT_EQ(s.ColorMirrorFrom(), r.mirrorFrom) << int(r.style);
    EXPECT_EQ(s.ColorMirrorTo(), r.mirrorTo) << int(r.style);
  }
  // The styles without a preset only switch Rounded off.
  for (TKSStyle st : {tsCustom, tsWindows8, tsOffice2013White, tsOffice2013Gray}) {
    TGradientStyle s;
    // Windows 7 goes first because it turns Rounded on and sets a ColorFrom that differs from the
    // default. The second SetStyle then has a flag to clear and a colour to leave alone.
    s.SetStyle(tsWindows7);
    s.SetStyle(st);
    EXPECT_FALSE(s.Rounded());
    EXPECT_EQ(s.ColorFrom(), TColor(0xFCEBDC));
  }
}

TEST(GradientStyleTest, ChangeNoticesAndAssign) {
  TGradientStyle a, b;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetColorFrom(clHighlight);  // equal: nothing
  a.SetDirection(false);
  EXPECT_EQ(changes, 0);
  a.SetColorTo(clRed);
  EXPECT_EQ(changes, 1);

  // The source is rounded and the target is not, so a copied flag would show. Several colours
  // change in the Assign below, yet it must raise a single notice.
  b.SetStyle(tsOffice2010Blue);  // rounded
  changes = 0;
  a.Assign(&b);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.ColorMirrorTo(), TColor(0x7BEEFF));
  EXPECT_FALSE(a.Rounded()) << "Assign keeps Rounded";
  TBitmap other;
  a.Assign(&other);  // ignored
  EXPECT_EQ(changes, 1);
}

TEST(GradientStyleTest, BandsCoverTheRectangleAndEndAtItsFarEdge) {
  // Steps 0 fills in the start colour.
  Paper p(12, 4);
  // The right edge is exclusive: 1 to 11 paints columns 1 to 10 and leaves columns 0 and 11 as
  // black guards.
  PaintGradientBands(p.C(), TColor(0x102030), TColor(0xFFFFFF), 0, Rect(1, 0, 11, 4), true);
  EXPECT_EQ(p.At(1, 0), COLORREF(0x102030));
  EXPECT_EQ(p.At(10, 3), COLORREF(0x102030));
  EXPECT_EQ(p.At(0, 0), COLORREF(0)) << "nothing left of the rectangle";
  EXPECT_EQ(p.At(11, 0), COLORREF(0)) << "nothing right of it";

  // More steps than pixels: bands overlap and are cut at the far edge; band
  // 15 would start at the edge itself, so band 14 (red 14 * 15) ends there.
  Paper q(8, 2);
  // Each band is 8 / 16 = 0.5 pixels wide and adds 240 / 16 = 15 to red. The expected pixels
  // depend on halves rounding to even: 0.5 goes to 0, so band 1 paints over band 0, and 7.5 goes
  // to 8, which is outside. Band 14 starts at 7 with red 210, or 0xD2.
  PaintGradientBands(q.C(), TColor(0x000000), TColor(0x0000F0), 16, Rect(0, 0, 8, 2), true);
  EXPECT_EQ(q.At(0, 0), COLORREF(0x00000F)) << "band 1 starts at round(0.5) = 0 and covers band 0";
  EXPECT_EQ(q.At(7, 1), COLORREF(0x0000D2));
  EXPECT_EQ(q.At(8 - 1, 0), q.At(7, 1));

  // Vertical: rows change, columns don't.
  Paper v(3, 64);
  // One row per band, with blue rising by 0x40 / 64 = 1 each time. The last row is band 63, so it
  // reaches 0x3F and the end colour itself is never painted.
  PaintGradientBands(v.C(), TColor(0x000000), TColor(0x400000), 64, Rect(0, 0, 3, 64), false);
  EXPECT_EQ(v.At(0, 0), COLORREF(0));
  EXPECT_EQ(v.At(2, 63), COLORREF(0x3F0000));
  EXPECT_EQ(v.At(0, 32), v.At(2, 32));
}

// Both gradient colours are clBtnFace, so the face is flat however it is banded. Rounded is off,
// so the frame colour reaches the very corners.
TEST(GradientStyleTest, TerminalIsAFlatFaceWithAGreyFrame) {
  TGradientStyle s;
  s.SetStyle(tsTerminal);
  Paper p(30, 20);
  s.Draw(p.C(), Rect(0, 0, 30, 20));
  EXPECT_EQ(p.At(0, 0), COLORREF(0x808080));
  EXPECT_EQ(p.At(29, 19), COLORREF(0x808080));
  EXPECT_EQ(p.At(15, 10), ColorToRGB(clBtnFace));
}

TEST(GradientStyleTest, RoundedOffice2010FaceHasMirroredHalvesAndWindowCorners) {
  TGradientStyle s;
  s.SetStyle(tsOffice2010Blue);
  Paper p(40, 21);  // face rows 0..20, B = 20, M = 10
  s.Draw(p.C(), Rect(0, 0, 40, 21));
  const COLORREF win = ColorToRGB(clWindow);
  EXPECT_EQ(p.At(0, 0), win);
  EXPECT_EQ(p.At(39, 0), win);
  EXPECT_EQ(p.At(0, 20), win);
  EXPECT_EQ(p.At(39, 20), win);
  EXPECT_EQ(p.At(1, 0), COLORREF(0x308AC2)) << "inner corner in the border colour";
  EXPECT_EQ(p.At(10, 0), COLORREF(0x308AC2)) << "top border";
  const COLORREF upper = p.At(10, 1);  // band 1 of 16 in the upper half
  // The limits are the green bytes of the two gradient colours. Both are strict, so row 1 must
  // hold a blend and neither end colour.
  EXPECT_GT(GetGValue(upper), 0xD0);
  EXPECT_LT(GetGValue(upper), 0xEE);
  EXPECT_EQ(p.At(10, 10), COLORREF(0x6CD0FF)) << "lower half starts at ColorMirrorFrom";
  EXPECT_EQ(p.At(10, 21 - 1), COLORREF(0x308AC2)) << "bottom border on the face's last row";
}

}  // namespace
