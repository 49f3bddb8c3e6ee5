// The ribbon's text and picture routines: measuring, cutting to fit, the
// hot-key underline of rotated captions, keyed-out pictures.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "support/WindowHarness.h"
#include "ui/foundation/style/AdvXPVS.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {

// Draws ribbon captions and pictures onto small white bitmaps, then judges each routine by where
// ink landed and what rectangle it measured. Ink stays on a Paper once drawn, so a case that must
// be judged alone gets a fresh one. Fonts are set to a known face, size and black colour first,
// because the ink searches count whatever is not white. The last test needs a real window instead
// and compares what it shows before and after the call.
struct Paper {
  TBitmap bmp;
  Paper(int w, int h) {
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  }
  TCanvas* C() { return bmp.Canvas(); }
  COLORREF At(int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); }
  // The rightmost column holding a non-white pixel, -1 for none.
  int RightmostInk() {
    // Columns are searched from the right, so the first hit is the answer. It is an index: a box
    // 80 wide starting at 0 ends at column 79.
    for (int x = bmp.Width() - 1; x >= 0; --x)
      for (int y = 0; y < bmp.Height(); ++y)
        if (At(x, y) != 0xFFFFFF) return x;
    return -1;
  }
  int LowestInk() {
    for (int y = bmp.Height() - 1; y >= 0; --y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (At(x, y) != 0xFFFFFF) return y;
    return -1;
  }
};

// Changes the caller's font in place and returns its address, so it can be set up inside a drawing
// call. The font stays changed for later calls.
TFont* Tahoma(TFont& f) {
  f.SetName(u"Tahoma");
  f.SetSize(10);
  f.SetColor(clBlack);
  return &f;
}

TEST(RibbonTextTest, EmptyCaptionsMeasureNothingAndDrawNothing) {
  Paper p(100, 30);
  TFont f;
  // Starts with non-zero sides, so an all-zero result shows that the routine itself reset the box.
  TRect box = Rect(1, 2, 3, 4);
  DrawAntiAliasText(p.C(), 0, DT_LEFT, Rect(0, 0, 100, 30), String(), String(), Tahoma(f), true, true,
                    aaAntiAlias, true, false, box);
  EXPECT_EQ(box, Rect(0, 0, 0, 0));
  EXPECT_EQ(p.RightmostInk(), -1);
  // The font is still the 10-point Tahoma that the drawing call above made of it.
  EXPECT_EQ(MeasureRibbonTextWidth(p.C(), String(), String(), &f, aaAntiAlias), 0);
  EXPECT_GT(MeasureRibbonTextWidth(p.C(), u"File", String(), &f, aaAntiAlias), 10);
}

TEST(RibbonTextTest, TooWideCaptionsAreCutOrWrappedAsAsked) {
  const String caption = u"A caption much wider than its little box";
  TFont f;
  const TRect r = Rect(0, 0, 80, 20);
  struct Row {
    bool ellipsis, wrap;
    bool staysInBox;  // no ink right of the box
  };
  for (const Row& row : {Row{true, false, true}, Row{false, false, true}}) {
    Paper p(300, 60);
    TRect box{};
    DrawAntiAliasText(p.C(), 0, DT_LEFT, r, caption, String(), Tahoma(f), true, true, aaAntiAlias, row.ellipsis,
                      row.wrap, box);
    // The box reports the uncut caption's width while the ink stops at the box edge, so it cannot
    // tell where drawing ended.
    EXPECT_GT(box.Right - box.Left, 80) << "measured at full length";
    EXPECT_LE(p.RightmostInk(), 80) << row.ellipsis;
    EXPECT_GE(p.RightmostInk(), 40) << "something was drawn";
  }
  // Wrapping without ellipsis: drawn whole, on more than one line.
  Paper p(300, 100);
  TRect box{};
  DrawAntiAliasText(p.C(), 0, DT_LEFT, Rect(0, 0, 80, 100), caption, String(), Tahoma(f), true, true, aaAntiAlias,
                    false, true, box);
  EXPECT_GT(p.LowestInk(), 40);
}

// A window's caption is often a file's path: its "&" is a character of the
// name, written as it stands, not the mark of an access key.
TEST(RibbonTextTest, ACaptionLineWritesAnAmpersandAsItStands) {
  for (TAntiAlias mode : {aaAntiAlias, aaNone}) {
    SCOPED_TRACE(int(mode));
    TFont f;
    Paper withMark(200, 30), without(200, 30);
    DrawRibbonTextLine(withMark.C(), 0, Rect(0, 0, 200, 30), u"R&D", Tahoma(f), mode, false);
    DrawRibbonTextLine(without.C(), 0, Rect(0, 0, 200, 30), u"RD", Tahoma(f), mode, false);
    // Guards the next comparison: if "RD" drew nothing, its edge would be -1 and almost any ink
    // from "R&D" would pass.
    ASSERT_GT(without.RightmostInk(), 5);
    // Taken as an access key mark, the "&" would vanish and both captions would end at about the
    // same column.
    EXPECT_GT(withMark.RightmostInk(), without.RightmostInk() + 4);
  }
}

TEST(RibbonTextTest, WithoutAntiAliasTheGdiPathMeasuresFromTheOrigin) {
  Paper p(200, 40);
  TFont f;
  TRect box{};
  // The flag before aaNone is false here and true in the drawing tests above; with false the call
  // only measures. The rectangle starts at (50, 10), yet the box comes back from (0, 0), so it
  // gives a size and not a position.
  DrawAntiAliasText(p.C(), 0, DT_LEFT | DT_SINGLELINE, Rect(50, 10, 200, 40), u"Print", String(), Tahoma(f), true,
                    false, aaNone, false, false, box);
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Top, 0);
  EXPECT_GT(box.Right, 10);
  EXPECT_EQ(p.RightmostInk(), -1) << "measuring draws nothing";
}

TEST(RibbonTextTest, VerticalHotkeyUnderlineFollowsTheMarkers) {
  struct Row {
    const char16_t* text;
    bool underline;
  };
  // A doubled "&&" stands for a plain ampersand, "&F" marks the F, and a final "&" has no letter
  // to mark.
  for (const Row& row : {Row{u"Save &&As", false}, Row{u"&File", true}, Row{u"A&", false}}) {
    Paper p(120, 40);
    p.C()->Font()->SetName(u"Tahoma");
    p.C()->Font()->SetHeight(-12);
    // A clear brush keeps the text background from being filled, which would count as ink.
    p.C()->Brush()->SetStyle(bsClear);
    const TPoint at = Point(40, 5);
    DrawVerticalHotkeyText(p.C(), row.text, at);
    const int h = p.C()->TextHeight(u"A");
    bool ink = false;
    // The underline of a rotated caption runs down a single column, so all 40 rows of it are
    // searched. With a text height of 15 that column is 40 - 15 + 1 = 26.
    for (int y = 0; y < 40; ++y) ink = ink || p.At(at.X - h + 1, y) != 0xFFFFFF;
    // The message copies three characters, which for "A&" includes its closing null; a shorter row
    // would be read past its end.
    EXPECT_EQ(ink, row.underline) << std::string(row.text, row.text + 3);
  }
}

TEST(RibbonPicturesTest, BitmapsAreKeyedByTheirCornerPixel) {
  TBitmap picture;
  picture.SetSize(6, 6);
  picture.Canvas()->Brush()->SetColor(clFuchsia);
  picture.Canvas()->FillRect(Rect(0, 0, 6, 6));
  picture.Canvas()->Brush()->SetColor(clBlue);
  // Right and bottom are exclusive, so blue fills columns and rows 2 to 3. Drawn at (5, 5), it
  // lands on 7 to 8.
  picture.Canvas()->FillRect(Rect(2, 2, 4, 4));

  Paper p(20, 20);
  DrawGraphicTransparent(nullptr, p.C(), Point(5, 5), &picture, true);
  EXPECT_EQ(p.At(5, 5), COLORREF(0xFFFFFF)) << "magenta keyed out";
  EXPECT_EQ(p.At(7, 7), ColorToRGB(clBlue));

  Paper q(20, 20);
  DrawGraphicTransparent(nullptr, q.C(), Point(5, 5), &picture, false);
  EXPECT_EQ(q.At(5, 5), ColorToRGB(clFuchsia)) << "drawn unchanged";

  TImageList list(nullptr);
  list.SetWidth(6);
  list.SetHeight(6);
  list.Add(&picture, nullptr);
  Paper r(20, 20);
  DrawImageListTransparent(nullptr, r.C(), Point(1, 1), &list, 0, true);
  // Drawn at (1, 1), the six rows cover 1 to 6, so (1, 6) is the picture's bottom-left corner and
  // (4, 4) is its blue pixel (3, 3).
  EXPECT_EQ(r.At(1, 6), COLORREF(0xFFFFFF)) << "bottom-left colour keyed out";
  EXPECT_EQ(r.At(4, 4), ColorToRGB(clBlue));
  DrawImageListTransparent(nullptr, r.C(), Point(1, 1), &list, -1, true);  // no image: nothing
}

// The glass caption is drawn through the composited window theme. Without
// it (the theme library does not load here) nothing reaches the window: the
// caption band keeps the form's own colour, with no text and no frame.
TEST(RibbonPicturesTest, GlassCaptionNeedsTheCompositedWindowTheme) {
  Application->Initialize();
  EXPECT_EQ(AdvXPVS::ThemeEntryPoint("OpenThemeData"), nullptr);
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 200, 60);
  form->SetColor(clRed);
  form->Show();
  const QImage before = kestrane_test::Grab(form->Handle());
  DrawGlassCaptionText(form, form->Canvas(), u"Kestrane", Rect(0, 0, 200, 30), Rect(0, 0, 200, 30), 0, true,
                       Rect(0, 0, 60, 30), clWhite, true);
  const QImage after = kestrane_test::Grab(form->Handle());
  ASSERT_FALSE(after.isNull());
  Integer changed = 0, red = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < std::min(after.width(), 200); ++x) {
      if (after.pixel(x, y) != before.pixel(x, y)) ++changed;
      // QImage gives alpha, red, green, blue from the top byte down, so alpha is masked off and
      // clRed reads as 0xFF0000.
      if ((after.pixel(x, y) & 0xFFFFFFu) == 0xFF0000u) ++red;
    }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(red, 30 * std::min(after.width(), 200)) << "the caption band is the form's colour throughout";
  FreeObject(form);
}

}  // namespace
