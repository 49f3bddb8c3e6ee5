// Fonts, string formats and text measuring with the substituted fonts at
// 96 dpi. "Arial" stands for a metric-compatible font, so its advances are
// the known ones: W 1933, i 455, space 569 and A 1366 units of a 2048 em,
// line spacing 2355 units.
#include <gtest/gtest.h>

#include <memory>

#include "GdipTestSupport.h"

using namespace gdip_test;

namespace {
constexpr double kEm12 = 16.0;  // 12 pt at 96 dpi
// Converts font design units to pixels; a W of 1933 units at a 16-pixel em is 1933 * 16 / 2048 =
// 15.1 pixels.
double Units(double u, double em = kEm12) { return u * em / 2048.0; }

// The member order matters: the graphics object is built on the surface's context and the font on
// the family. Members are destroyed in reverse, so the surface outlives what draws on it.
struct TextFixture : ::testing::Test {
  Surface surface{200, 60};
  TGPGraphics g{surface.DC()};
  TGPFontFamily family{u"Arial"};
  TGPFont font{&family, 12, FontStyleRegular, UnitPoint};

  // The default layout has no size, which sets no limit, so the text is measured at its natural
  // width. A failed call is reported here, and the box is still returned to the caller.
  TGPRectF Measure(const String& s, TGPStringFormat* fmt = nullptr, TGPRectF layout = MakeGPRectF(0, 0, 0, 0)) {
    TGPRectF box{};
    EXPECT_EQ(g.MeasureString(s, Integer(s.size()), &font, layout, fmt, box), Ok);
    return box;
  }
};
}  // namespace

TEST_F(TextFixture, MeasuringAddsTheEndPaddingAndSkipsTrailingBlanks) {
  ASSERT_EQ(family.lastResult, Ok);
  ASSERT_EQ(font.lastResult, Ok);
  TGPRectF w = Measure(u"WWWW");
  // Four W are 60.4 pixels and the padding of a third of an em adds 5.33, together 65.74.
  EXPECT_NEAR(w.Width, 4 * Units(1933) + kEm12 / 3, 0.05);
  EXPECT_NEAR(w.Height, Units(2355), 0.05);
  EXPECT_NEAR(Measure(u"AiA").Width, Units(1366 * 2 + 455) + kEm12 / 3, 0.05);
  // Trailing blanks are left out unless the format asks for them.
  EXPECT_NEAR(Measure(u"Ai  ").Width, Measure(u"Ai").Width, 1e-3);
  TGPStringFormat trailing(StringFormatFlagsMeasureTrailingSpaces);
  // The blank adds 569 units, or 4.45 pixels, to the width that is otherwise reported.
  EXPECT_NEAR(Measure(u"Ai ", &trailing).Width, Measure(u"Ai").Width + Units(569), 0.05);
  // A length past the string's end measures the string.
  TGPRectF longer{};
  EXPECT_EQ(g.MeasureString(u"Ai", 100, &font, MakeGPRectF(0, 0, 0, 0), longer), Ok);
  EXPECT_EQ(longer.Width, Measure(u"Ai").Width);
  // Lines stack; the empty string has no extent.
  EXPECT_NEAR(Measure(u"A\nWW").Height, 2 * Units(2355), 0.05);
  // Even the end padding is left out for an empty string.
  EXPECT_EQ(Measure(u"").Width, 0);
  EXPECT_EQ(Measure(u"").Height, 0);
}

TEST_F(TextFixture, FormatsAlignWrapAndShowAccessKeys) {
  TGPStringFormat centred;
  centred.SetAlignment(StringAlignmentCenter);
  centred.SetLineAlignment(StringAlignmentFar);
  TGPRectF plain = Measure(u"AiA");
  TGPRectF box = Measure(u"AiA", &centred, MakeGPRectF(10, 0, 100, 50));
  // "AiA" measures 30.23 pixels with its padding, so centring in 100 leaves 34.88 on the left and
  // the box starts near 44.88.
  EXPECT_NEAR(box.X, 10 + (100 - plain.Width) / 2, 0.05);
  EXPECT_NEAR(box.Y, 50 - plain.Height, 0.05);

  // Wrapping at blanks within the width; no wrap keeps one line.
  Integer fitted = 0, lines = 0;
  TGPRectF wrapped{};
  // A "WW" is 30.2 pixels wide. Two of them and a blank need 64.9, more than the 60 allowed, so
  // the three words take three lines.
  g.MeasureString(u"WW WW WW", 8, &font, MakeGPRectF(0, 0, 60, 0), nullptr, wrapped, &fitted, &lines);
  EXPECT_EQ(lines, 3);
  // The blanks at which the lines break count as fitted too.
  EXPECT_EQ(fitted, 8);
  // A word wider than the rectangle breaks between characters.
  g.MeasureString(u"WWWWWWWWWW", 10, &font, MakeGPRectF(0, 0, 60, 0), nullptr, wrapped, &fitted, &lines);
  // Four W would need 60.4 pixels, just over the limit, so the ten letters split into 3, 3, 3 and
  // 1.
  EXPECT_EQ(lines, 4);  // three W to a line
  EXPECT_LE(wrapped.Width, 60);
  EXPECT_EQ(fitted, 10);
  TGPStringFormat nowrap(StringFormatFlagsNoWrap);
  g.MeasureString(u"WW WW WW", 8, &font, MakeGPRectF(0, 0, 60, 0), &nowrap, wrapped, &fitted, &lines);
  EXPECT_EQ(lines, 1);

  TGPStringFormat keys;
  EXPECT_EQ(keys.SetHotkeyPrefix(HotkeyPrefixShow), Ok);
  EXPECT_EQ(keys.GetHotkeyPrefix(), HotkeyPrefixShow);
  // With the prefix shown, a single ampersand takes no width and a doubled one measures as one.
  // Without a format the ampersand is ordinary text and widens the string.
  EXPECT_NEAR(Measure(u"&File", &keys).Width, Measure(u"File").Width, 1e-3);
  EXPECT_NEAR(Measure(u"A&&B", &keys).Width, Measure(u"A&B").Width, 1e-3);
  EXPECT_GT(Measure(u"&File").Width, Measure(u"File").Width);
  EXPECT_EQ(keys.SetAlignment(StringAlignment(7)), InvalidParameter);
  // The string format keeps its status in lastError, where the other wrappers in these tests use
  // lastResult.
  EXPECT_EQ(keys.lastError, InvalidParameter);
}

TEST_F(TextFixture, VerticalTextTurnsItsBox) {
  TGPStringFormat vertical(StringFormatFlagsDirectionVertical);
  TGPRectF flat = Measure(u"AiA");
  TGPRectF box = Measure(u"AiA", &vertical, MakeGPRectF(100, 0, 30, 60));
  // The text is turned by a quarter, so the line height becomes the width and the text's length
  // the height.
  EXPECT_NEAR(box.Width, flat.Height, 0.05);
  EXPECT_NEAR(box.Height, flat.Width, 0.05);
  EXPECT_NEAR(box.X + box.Width, 130, 0.05);  // the first line hugs the right edge
  EXPECT_NEAR(box.Y, 0, 0.05);
  TGPSolidBrush black(0xFF000000);
  EXPECT_EQ(g.DrawString(u"AiA", 3, &font, MakeGPRectF(100, 0, 30, 60), &vertical, &black), Ok);
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      // A pixel counts as ink when its red channel is in the darker half, so faint anti-aliased
      // edges are ignored.
      if (Split(surface.Px(x, y)).r >= 128) continue;
      // One pixel of slack is allowed around the box for glyph edges that fall between pixels.
      if (x >= box.X - 1 && x <= box.X + box.Width + 1 && y <= box.Y + box.Height + 1) ++inside;
      else ++outside;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(TextFixture, StringsInPaths) {
  TGPGraphicsPath path;
  EXPECT_EQ(path.AddString(u"WW", 2, &family, FontStyleRegular, 16, MakeGPPointF(5, 5), nullptr), Ok);
  EXPECT_GT(path.GetPointCount(), 8);
  TGPRectF b{};
  path.GetBounds(b);
  // Glyphs lie within the measured box of the same text at a 16-pixel em.
  EXPECT_GE(b.X, 5 + kEm12 / 6 - 1);
  // The left padding is a sixth of the em, 2.67 pixels. The two letters must end by 5 + 2.67 +
  // 30.2, with half a pixel of slack.
  EXPECT_LE(b.X + b.Width, 5 + kEm12 / 6 + 2 * Units(1933) + 0.5);
  EXPECT_GE(b.Y, 5);
  EXPECT_LE(b.Y + b.Height, 5 + Units(2355));
  TGPSolidBrush black(0xFF000000);
  EXPECT_EQ(g.FillPath(&black, &path), Ok);
  int ink = 0;
  for (int y = int(b.Y); y <= int(b.Y + b.Height); ++y)
    for (int x = int(b.X); x <= int(b.X + b.Width); ++x) ink += Split(surface.Px(x, y)).r < 128;
  EXPECT_GT(ink, 20);
  TGPGraphicsPath none;
  // A path needs a family to take its outlines from, so a null one is refused.
  EXPECT_EQ(none.AddString(u"W", 1, nullptr, 0, 16, MakeGPPointF(0, 0), nullptr), InvalidParameter);
}

TEST_F(TextFixture, AccessKeysAreUnderlinedAndHintsChooseEdges) {
  TGPStringFormat keys;
  keys.SetHotkeyPrefix(HotkeyPrefixShow);
  TGPSolidBrush black(0xFF000000);
  // "&WW": a line under the first W only, below the baseline.
  g.DrawString(u"&WW", 3, &font, MakeGPRectF(0, 0, 200, 40), &keys, &black);
  // 1854 units are 14.48 pixels; with 2 added and the fraction cut this is row 16. The scan below
  // takes rows 15 to 17, so the line may lie a pixel higher or lower.
  const int underline = int(Units(1854) + 2);  // just below the baseline
  auto darkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = underline - 1; y <= underline + 1; ++y)
      for (int x = x0; x < x1; ++x) n += Split(surface.Px(x, y)).r < 128;
    return n;
  };
  const int w = int(Units(1933));
  // With w = 15 this scans columns 4 to 17, which lie under the first W. A W has nothing below the
  // baseline, so dark pixels in this number must come from the underline.
  EXPECT_GT(darkIn(4, 3 + w), w / 2);
  // Columns 19 to 31 lie under the second W and must stay clear.
  EXPECT_EQ(darkIn(4 + w, 2 + 2 * w), 0);

  // Without anti-aliasing glyphs have no grey edges.
  Surface crisp(60, 30);
  TGPGraphics cg(crisp.DC());
  EXPECT_EQ(cg.SetTextRenderingHint(TextRenderingHintSingleBitPerPixelGridFit), Ok);
  cg.DrawString(u"W", 1, &font, MakeGPPointF(0, 0), &black);
  int grey = 0, ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      int r = Split(crisp.Px(x, y)).r;
      // Ink here means pure black, and anything between black and white counts as grey, so a
      // single softened edge fails the test.
      ink += r == 0;
      grey += r != 0 && r != 255;
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(grey, 0);
}

TEST_F(TextFixture, DrawnTextLandsInItsBox) {
  TGPSolidBrush black(0xFF000000);
  EXPECT_EQ(g.DrawString(u"WWW", 3, &font, MakeGPPointF(10, 5), &black), Ok);
  int dark = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      bool ink = Split(surface.Px(x, y)).r < 128;
      // The box is three letters wide plus 6 pixels, the end padding of 5.33 rounded up, and one
      // row higher than the line spacing.
      bool inBox = x >= 10 && x < 10 + 3 * Units(1933) + 6 && y >= 5 && y < 5 + Units(2355) + 1;
      if (ink && inBox) ++dark;
      if (ink && !inBox) ++outside;
    }
  EXPECT_GT(dark, 40);
  EXPECT_EQ(outside, 0);
  // The padding of a sixth of the em keeps the first column clear.
  for (int y = 0; y < 60; ++y) EXPECT_EQ(Split(surface.Px(10, y)).r, 255) << y;
}

TEST(GdipFonts, FamiliesAndFallbacks) {
  TGPFontFamily missing(u"No Such Family");
  EXPECT_EQ(missing.lastResult, FontFamilyNotFound);
  EXPECT_EQ(missing.nativeFamily, nullptr);
  // The names the program uses are all found through the substitution table.
  for (const char16_t* name : {u"Tahoma", u"Segoe UI", u"Arial", u"MS Sans Serif", u"Courier New"}) {
    TGPFontFamily f(name);
    EXPECT_EQ(f.lastResult, Ok) << ToUtf8(name);
  }
  // "Tahoma" is measured with the font that stands for it.
  Surface s(10, 10);
  TGPGraphics g(s.DC());
  TGPFontFamily tahoma(u"Tahoma"), dejavu(u"DejaVu Sans"), arial(u"Arial");
  TGPFont ft(&tahoma, 10), fd(&dejavu, 10), fa(&arial, 10);
  TGPRectF bt{}, bd{}, ba{};
  g.MeasureString(u"Kestrane", 8, &ft, MakeGPRectF(0, 0, 0, 0), bt);
  g.MeasureString(u"Kestrane", 8, &fd, MakeGPRectF(0, 0, 0, 0), bd);
  g.MeasureString(u"Kestrane", 8, &fa, MakeGPRectF(0, 0, 0, 0), ba);
  EXPECT_EQ(bt.Width, bd.Width);
  // A different font has to give another width; otherwise the equality above would prove nothing.
  EXPECT_NE(bt.Width, ba.Width);

  // Repeated calls return the same shared object, so the callers here do not free it.
  EXPECT_EQ(TGPFontFamily::GenericSansSerif(), TGPFontFamily::GenericSansSerif());
  EXPECT_NE(TGPFontFamily::GenericSansSerif()->nativeFamily, nullptr);
  EXPECT_NE(TGPFontFamily::GenericMonospace(), TGPFontFamily::GenericSansSerif());

  // A font made from an unknown name falls back to a working one, while the family built from such
  // a name above reports that it was not found.
  TGPFont byName(u"No Such Family", 10);
  EXPECT_EQ(byName.lastResult, Ok);
  EXPECT_NE(byName.nativeFont, nullptr);
}

TEST(GdipFonts, MakeFontFromAClassLibraryFont) {
  Surface s(10, 10);
  TGPGraphics g(s.DC());
  TFont f;
  f.SetName(u"No Such Family");
  f.SetSize(10);
  f.SetStyle(TFontStyles{fsBold, fsItalic});
  std::unique_ptr<TGPFont> gf(g.MakeFont(&f));
  ASSERT_EQ(gf->lastResult, Ok);
  REAL size = 0;
  INT style = 0;
  // The three variables start with values other than the expected ones, so a call that wrote
  // nothing would be noticed.
  Unit_ unit = UnitWorld;
  GdipGetFontSize(gf->nativeFont, &size);
  GdipGetFontStyle(gf->nativeFont, &style);
  GdipGetFontUnit(gf->nativeFont, &unit);
  EXPECT_EQ(size, 10);
  // Bold is 1 and italic is 2, and the style is their sum.
  EXPECT_EQ(style, 3);
  EXPECT_EQ(unit, UnitPoint);
  GpFontFamily* fam = nullptr;
  GdipGetFamily(gf->nativeFont, &fam);
  WCHAR name[LF_FACESIZE];
  GdipGetFamilyName(fam, name, 0);
  // GdipGetFamily returns a family of its own that must be deleted. The name was copied into the
  // local buffer before that.
  GdipDeleteFontFamily(fam);
  EXPECT_EQ(String(name), u"Liberation Sans");  // what "Arial" stands for
}

namespace {
struct DrawTextFixture : ::testing::Test {
  Surface surface{200, 40};
  TGPGraphics g{surface.DC()};
  TFont font;
  DrawTextFixture() {
    font.SetName(u"Arial");
    font.SetSize(12);
    font.SetColor(clBlack);
  }
  // Counts pixels that differ from white at all, so even the faintest edge is ink. The right and
  // bottom sides of the rectangle are not included.
  int InkIn(const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (surface.Px(x, y) != kWhite) ++n;
    return n;
  }
};
}  // namespace

TEST_F(DrawTextFixture, MeasuringPaintsNothing) {
  TRect r = Rect(10, 5, 10, 5);
  // A background colour is passed on purpose: with DT_CALCRECT it must neither be painted nor
  // change the measured rectangle.
  Integer h = g.DrawText(u"Wide", 4, r, &font, DT_CALCRECT, clRed);
  EXPECT_EQ(h, r.Bottom - r.Top);
  // The line spacing of 2355 units is 18.4 pixels and rounds to 18.
  EXPECT_EQ(r.Bottom - r.Top, Integer(Round(Units(2355))));
  EXPECT_GT(r.Right, 30);
  EXPECT_EQ(InkIn(Rect(0, 0, 200, 40)), 0);

  TRect plain = Rect(10, 5, 10, 5);
  g.DrawText(u"Wide", 4, plain, &font, DT_CALCRECT, clNone);
  EXPECT_EQ(plain, r);
}

TEST_F(DrawTextFixture, TrailingBlankAndMargins) {
  // A trailing blank is measured as an "i"; a lone blank stays a blank.
  TRect a = Rect(0, 0, 0, 0), b = Rect(0, 0, 0, 0), c = Rect(0, 0, 0, 0);
  g.DrawText(u"ab ", 3, a, &font, DT_CALCRECT, clNone);
  g.DrawText(u"abi", 3, b, &font, DT_CALCRECT, clNone);
  EXPECT_EQ(a, b);
  g.DrawText(u" ", 1, c, &font, DT_CALCRECT, clNone);
  // Measured as an "i", the blank would be 3.55 + 5.33 - 5 = 3.89 pixels, rounded to 4, so a
  // result below 3 shows that it was not replaced.
  EXPECT_LT(c.Right, 3);
  // Wider margins above 8 points: 12 points loses 5 pixels of the padding.
  TRect m = Rect(0, 0, 0, 0);
  g.DrawText(u"WWWW", 4, m, &font, DT_CALCRECT, clNone);
  // 60.41 + 5.33 - 5 is 60.74, which rounds to 61. TextWidth keeps the full padding and gives 66.
  EXPECT_EQ(m.Right, Integer(Round(4 * Units(1933) + kEm12 / 3 - 5)));
  EXPECT_EQ(g.TextWidth(u"WWWW", &font), Integer(Round(4 * Units(1933) + kEm12 / 3)));
  EXPECT_EQ(g.TextWidth(u"", &font), 0);
  EXPECT_EQ(g.TextHeight(u"W", &font), Integer(Round(Units(2355))));
}

TEST_F(DrawTextFixture, DrawingWithAndWithoutBackground) {
  TRect r = Rect(10, 5, 150, 35);
  // Without a background the call returns the height of the given rectangle, 35 - 5, and leaves
  // the rectangle alone.
  EXPECT_EQ(g.DrawText(u"Wide", 4, r, &font, 0, clNone), 30);
  EXPECT_EQ(r, Rect(10, 5, 150, 35));
  EXPECT_GT(InkIn(Rect(10, 5, 60, 30)), 20);

  Surface other(200, 40);
  TGPGraphics g2(other.DC());
  TRect bk = Rect(10, 5, 150, 35);
  TRect measured = Rect(10, 5, 150, 35);
  g2.DrawText(u"Wide", 4, measured, &font, DT_CALCRECT, clNone);
  EXPECT_EQ(g2.DrawText(u"Wide", 4, bk, &font, 0, clRed), measured.Bottom - measured.Top);
  EXPECT_EQ(bk, measured);  // the background's extent comes back
  EXPECT_EQ(other.Px(12, 6), kRed);
  // This pixel lies in the rectangle passed in but to the right of the text, so the background
  // covers the measured extent and not the whole rectangle.
  EXPECT_EQ(other.Px(100, 6), kWhite);
}

TEST(GdipFonts, MeasuringFailureIsReported) {
  // The cast picks the constructor that takes an image; a bare null pointer would not say which
  // overload is meant.
  TGPGraphics none(static_cast<TGPImage*>(nullptr));
  TFont f;
  TRect r = Rect(1, 2, 3, 4);
  EXPECT_EQ(none.DrawText(u"text", 4, r, &f, DT_CALCRECT, clNone), 0);
  // On failure the rectangle keeps its values, even though the call was asked to calculate it.
  EXPECT_EQ(r, Rect(1, 2, 3, 4));
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(none.TextWidth(u"text", &f), 0);
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
}
