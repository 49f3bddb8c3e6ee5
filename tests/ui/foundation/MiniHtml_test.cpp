// The mini-HTML renderer: its support routines, measured sizes, the pixels
// that decide each tag, the hit test of anchors, and hostile markup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "PictureTestSupport.h"
#include "classlib/SysUtils.h"
#include "ui/foundation/html/MiniHtml.h"
#include "support/WorkTimer.h"

using namespace picture_test;

namespace {

// Default arguments for one DrawHtmlText call, so a test sets just the fields it is about. Html
// hands them over and gathers the outputs in a Result. Measure is the same call with measureOnly
// set, and Paper supplies the canvas and the pixel counts. The tests take their expected sizes
// from that same canvas, not from fixed numbers, because text metrics depend on the font found at
// run time.
struct Options {
  // The two anchor selectors count differently: focus = 0 picks the first anchor, while hover = 1
  // picks the first, which is also the number Result::mouse reports. -1 selects no anchor.
  Integer hitX = -1, hitY = -1, focus = -1, hover = -1;
  // blink is the visible phase of blinking text; false hides that text but keeps its space.
  bool hitTestOnly = false, measureOnly = false, selected = false, blink = true, hoverEnabled = false;
  bool wordWrap = true;
  TColor url = clBlue, hoverColor = clNone, hoverFont = clNone;
  THTMLPictureCache* cache = nullptr;
  TPictureContainer* container = nullptr;
  TCustomImageList* images = nullptr;
};

// The outputs of one call. They start at zero or empty, so a call that returns early without
// writing them still gives defined values to compare.
struct Result {
  bool hit = false;
  String anchor, plain, title;
  Integer xs = 0, ys = 0, links = 0, mouse = 0;
  TRect hover{};
};

// The return value of DrawHtmlText becomes hit, and the remaining fields of the result are filled
// through its output arguments. The literals in the call are the same for every test here.
Result Html(TCanvas* c, const String& text, const TRect& r, const Options& o = {}) {
  Result x;
  x.hit = DrawHtmlText(c, text, r, o.images, o.hitX, o.hitY, o.focus, o.hover, 2, o.hitTestOnly, o.measureOnly, false,
                       o.selected, o.blink, o.hoverEnabled, o.wordWrap, 1.0, o.url, o.hoverColor, o.hoverFont, clGray,
                       x.anchor, x.plain, x.title, x.xs, x.ys, x.links, x.mouse, x.hover, o.cache, o.container, 0,
                       0);
  return x;
}

// Lays the markup out without painting. The width is the wrapping limit, so tests of line breaks
// vary just that.
Result Measure(TCanvas* c, const String& text, Integer width = 300) {
  Options o;
  o.measureOnly = true;
  return Html(c, text, Rect(0, 0, width, 1000), o);
}

// A white page with a known font, plus pixel counters. Regions are half-open, as TRect is on
// Windows: Right and Bottom are the first column and row outside.
class Paper {
public:
  Paper(int w = 300, int h = 120) : W(w), H(h) {
    bmp.SetSize(w, h);
    // The brush colour has to be set before FillRect, since the fill uses the current brush. Ink
    // and InkBox depend on this white ground.
    C()->Brush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, w, h));
    C()->Font()->SetName(u"Tahoma");
    // A negative height asks for the character height without internal leading, in pixels, so the
    // size doesn't vary with the screen resolution as a point size would.
    C()->Font()->SetHeight(-11);
    C()->Font()->SetColor(clBlack);
  }
  TCanvas* C() { return bmp.Canvas(); }
  TColor Px(int x, int y) { return C()->Pixels(x, y); }
  // Pixels of the region that are exactly Colour.
  int Count(const TRect& r, TColor colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Px(x, y) == colour) ++n;
    return n;
  }
  // Pixels of the region at least half-way from black and white to Colour
  // in every channel: the ink of smoothed text in that colour.
  int Tint(const TRect& r, TColor colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        TColor p = Px(x, y);
        bool near = true;
        // The channels are compared one by one. With clGreen (0, 128, 0), black is off by exactly
        // 128 in the middle byte and fails the strict comparison, and white fails on the other
        // two, so neither plain text nor paper counts as ink of that colour.
        for (int shift : {0, 8, 16})
          near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) < 128;
        if (near) ++n;
      }
    return n;
  }
  // Pixels of the region that are not white.
  int Ink(const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Px(x, y) != clWhite) ++n;
    return n;
  }
  // The bounding box of the pixels that are not white.
  TRect InkBox() {
    // Starts inside out, so the first inked pixel sets all four sides. A blank page gives this box
    // back unchanged, with Right less than Left; callers must not read it as a real extent.
    TRect b = Rect(W, H, -1, -1);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (Px(x, y) != clWhite) {
          b.Left = std::min<LONG>(b.Left, x);
          b.Top = std::min<LONG>(b.Top, y);
          // One is added because Right and Bottom are exclusive: a single pixel at x = 5 gives
          // Left 5 and Right 6.
          b.Right = std::max<LONG>(b.Right, x + 1);
          b.Bottom = std::max<LONG>(b.Bottom, y + 1);
        }
    return b;
  }
  int W, H;
  TBitmap bmp;
};

}  // namespace

// ---- Support routines ------------------------------------------------------------

TEST(MiniHtmlSupport, NumbersAndColoursTable) {
  // Digits are picked out of surrounding text, and "$", "0x" and a bare "x" switch to hexadecimal,
  // so "x1a" is 26. "-5" keeps its sign but "-5x" yields 5. Text without digits gives 0, and a
  // number too large for Integer stops at 2147483647 instead of wrapping.
  const struct {
    const char* text;
    Integer want;
  } ints[] = {{"12px", 12}, {"abc", 0}, {" 7", 7}, {"-5x", 5}, {"-5", -5}, {"+3", 3}, {"$1F", 31}, {"0x10", 16},
              {"x1a", 26},  {"", 0},    {"99999999999999", 2147483647}};
  for (const auto& c : ints) EXPECT_EQ(HtmlStrToInt(FromUtf8(c.text)), c.want) << c.text;

  // A TColor holds red in its lowest byte, so the byte order is the reverse of the markup's:
  // "#0080FF" becomes 0xFF8000.
  EXPECT_EQ(HexColorToColor(u"#FF0000"), 0x0000FF);
  EXPECT_EQ(HexColorToColor(u"#0080FF"), 0xFF8000);
  EXPECT_NE(HexColorToColor(u"#ff0000"), 0x0000FF);  // lower case reads other values
  // The pair "zz" is 67 * 16 + 67 = 1139, and 65793 is 1 + 256 + 65536, which puts that value in
  // all three channels with carries between them. By the same count "f" is 47, so "ff" gives 799,
  // not 255.
  EXPECT_EQ(HexColorToColor(u"#zzzzzz"), 1139 * 65793);  // any letter counts from "A": z is 67
  // Characters beyond the byte range count the same way (17 x 19958 a
  // pair); the sum of three such pairs wraps.
  EXPECT_EQ(HexColorToColor(u"#\u4E2D\u4E2D\u4E2D"), 339286);
  // The full product is about 22.3 billion, more than 32 bits hold. The expected value is computed
  // unsigned, where wrapping is defined, and converted to TColor afterwards.
  EXPECT_EQ(HexColorToColor(u"#\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D"), TColor(std::uint32_t(339286) * 65793u));
  // A pair with one digit missing counts as 0. This agrees with the three-character colour above,
  // whose value is that of its first pair alone.
  EXPECT_EQ(HexPairToInt(u"F"), 0);
  EXPECT_EQ(ColorFromHtmlName(u"clred"), 0x0000FF);
  // System colours are not RGB values: the top byte 0xFF marks them and the low byte is the index
  // for GetSysColor, 15 for the button face and 24 for the tooltip background.
  EXPECT_EQ(ColorFromHtmlName(u"clbtnface"), TColor(0xFF00000F));
  EXPECT_EQ(ColorFromHtmlName(u"clinfobk"), TColor(0xFF000018));
  // A name that isn't matched gives 0, the same value as black, so a caller can't tell the two
  // apart. The match here is on lower case with the "cl" prefix.
  EXPECT_EQ(ColorFromHtmlName(u"clBlue"), 0);
  EXPECT_EQ(ColorFromHtmlName(u"red"), 0);
}

TEST(MiniHtmlSupport, StringRoutines) {
  // Positions are one-based, as in Pascal strings: "a", the blank and "&" come first, so "amp" is
  // at 4. 0 means not found.
  EXPECT_EQ(PosIgnoreCase(u"AMP", u"a &amp; b"), 4);
  EXPECT_EQ(PosIgnoreCase(u"x", u"abc"), 0);
  // VarPos returns the position and also stores it in p. The starting value -1 differs from both
  // expected results, which proves that p is written on a miss too.
  Integer p = -1;
  EXPECT_EQ(VarPos(u"b", u"abcb", p), 2);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(VarPos(u"B", u"abc", p), 0);
  EXPECT_EQ(p, 0);
  String s = u"one TWO two";
  // The first match in reading order is replaced whatever its case, so "TWO" goes and the exact
  // "two" after it stays.
  EXPECT_TRUE(ReplaceFirstIgnoreCase(u"two", u"2", s));
  EXPECT_EQ(s, u"one 2 two");
  EXPECT_FALSE(ReplaceFirstIgnoreCase(u"three", u"3", s));
  // The "#" and the text survive while the angle brackets go, whether they are doubled or the
  // closing one is absent.
  EXPECT_EQ(UnwrapHashTags(u"<#1>"), u"#1");
  EXPECT_EQ(UnwrapHashTags(u"a<#b"), u"a#b");
  EXPECT_EQ(UnwrapHashTags(u"<<#x>>"), u"#x");
  // The pair CR LF becomes one break, but a lone LF is dropped without one, so "b" and "c" run
  // together. With false the pair vanishes too.
  EXPECT_EQ(ConvertLineBreaks(u"a\r\nb\nc", true), u"a<BR>bc");
  EXPECT_EQ(ConvertLineBreaks(u"a\r\nb", false), u"ab");
  EXPECT_TRUE(IsDirectory(u"/tmp"));
  // The device exists but is no directory, so a mere test for existence would fail here.
  EXPECT_FALSE(IsDirectory(u"/dev/null"));
  // BiDi modes by ordinal: 0 left to right, 1 right to left, 3 reading only.
  EXPECT_EQ(BiDiDrawTextFlags(DT_RIGHT, 1), Integer(DT_RIGHT));
  // This flag is global to the process. While it is false the alignment flags pass through
  // unchanged, as the check above shows.
  SysLocaleMiddleEast = true;
  // Right-to-left mode mirrors the alignment: DT_RIGHT turns into DT_LEFT, which is 0, so the
  // reading flag alone remains. The next check is the reverse case, where 0 gains DT_RIGHT.
  EXPECT_EQ(BiDiDrawTextFlags(DT_RIGHT, 1), Integer(DT_RTLREADING));
  EXPECT_EQ(BiDiDrawTextFlags(0, 1), Integer(DT_RIGHT | DT_RTLREADING));
  EXPECT_EQ(BiDiDrawTextFlags(DT_CENTER, 3), Integer(DT_CENTER | DT_RTLREADING));
  EXPECT_EQ(BiDiDrawTextFlags(0, 0), 0);
  // Put back for the tests that follow. The EXPECT macros carry on after a failure, so this line
  // is reached even then.
  SysLocaleMiddleEast = false;
}

TEST(MiniHtmlSupport, GradientBandsOverlapAndStayInside) {
  Paper paper(40, 10);
  // Three steps over 30 pixels give bands 10 wide, and the colour advances by 255 / 3 = 85 = 0x55
  // a band: 0x00, 0x55, 0xAA. The end colour itself is not reached.
  FillHtmlGradient(paper.C(), clBlack, clWhite, true, Rect(0, 0, 30, 10), 3, clNone);
  EXPECT_EQ(paper.Px(0, 5), clBlack);            // band 0 has the from colour
  EXPECT_EQ(paper.Px(10, 5), TColor(0x555555));  // band 1 starts at 10 and covers 10..20
  EXPECT_EQ(paper.Px(29, 5), TColor(0xAAAAAA));
  EXPECT_EQ(paper.Px(30, 5), clWhite);           // nothing beyond the right edge
  Paper framed(20, 20);
  // Zero steps must still fill the rectangle, without a division by zero. The last argument draws
  // a frame on the outermost pixels; clNone above means no frame.
  FillHtmlGradient(framed.C(), clRed, clRed, false, Rect(0, 0, 20, 20), 0, clBlue);
  EXPECT_EQ(framed.Px(0, 10), clBlue);
  EXPECT_EQ(framed.Px(10, 10), clRed);
}

// ---- Sizes -------------------------------------------------------------------------

TEST(MiniHtml, MeasuredSizesTable) {
  Paper paper;
  TCanvas* c = paper.C();
  Integer gh = c->TextHeight(u"gh");
  auto width = [&](const String& s) { return c->TextWidth(s); };
  Integer bold;
  {
    // The bold width has to be taken from the same canvas. The style is reset before the table is
    // built, because width() reads the current font and the renderer starts from it.
    c->Font()->SetStyle(TFontStyles{fsBold});
    bold = c->TextWidth(u"abc");
    c->Font()->SetStyle(TFontStyles{});
  }
  // A line of text measures 2 pixels more than its width, but empty markup measures 0 wide and
  // still one line high. Trailing blanks are not counted. The widest line decides xs, whether it
  // comes first or last.
  const struct {
    const char* markup;
    Integer xs, ys;
  } cases[] = {
      {"", 0, gh},
      {"abc", width(u"abc") + 2, gh},
      {"<b>abc</b>", bold + 2, gh},
      {"a<br>b", width(u"a") + 2, 2 * gh},
      {"a\r\nb", width(u"a") + 2, 2 * gh},
      {"abc   ", width(u"abc") + 2, gh},
      {"a&nbsp;b", width(u"a b") + 2, gh},
      {"x<hr>y", width(u"x") + 2, 2 * gh},
      {"wide line<br>x", width(u"wide line") + 2, 2 * gh},
      {"x<br>wide line", width(u"wide line") + 2, 2 * gh},
  };
  for (const auto& k : cases) {
    Result r = Measure(c, FromUtf8(k.markup));
    EXPECT_EQ(r.xs, k.xs) << k.markup;
    EXPECT_EQ(r.ys, k.ys) << k.markup;
  }
  Result amp = Measure(c, u"a &amp; b");
  EXPECT_EQ(amp.plain, u"a && b");
  // The replaced text is scanned again: "&amp;amp;" first becomes "&&amp;", whose second "&"
  // starts another entity, and that gives "&&&".
  EXPECT_EQ(Measure(c, u"&amp;amp;").plain, u"&&&");
  EXPECT_EQ(Measure(c, u"<z>hidden</z>shown").plain, u"hiddenshown");
  // Hidden text stays in the plain text but adds nothing to the width.
  EXPECT_EQ(Measure(c, u"<z>hidden</z>shown").xs, width(u"shown") + 2);
}

TEST(MiniHtml, WrappingAndLineEnds) {
  Paper paper;
  TCanvas* c = paper.C();
  Integer gh = c->TextHeight(u"gh");
  // A word fits while the line, with the word's trailing blank, stays
  // narrower than the rectangle; the third word goes to the next line.
  Integer w = c->TextWidth(u"alpha beta ");
  // The comparison is strict. At w + 1 the first two words share a line and two lines result; at
  // exactly w the second word moves down and there are three.
  EXPECT_EQ(Measure(c, u"alpha beta gamma", w + 1).ys, 2 * gh);
  EXPECT_EQ(Measure(c, u"alpha beta gamma", w).ys, 3 * gh);
  // A word wider than the line is placed anyway, after the words before it.
  Result r = Measure(c, u"x Supercalifragilistic y", c->TextWidth(u"Super"));
  EXPECT_EQ(r.ys, 2 * gh);
  // The measured width can therefore exceed the rectangle it was measured for.
  EXPECT_EQ(r.xs, c->TextWidth(u"x Supercalifragilistic") + 2);
  // A tag without its closing bracket swallows the rest; a lone "<" goes.
  EXPECT_EQ(Measure(c, u"ab<b never closed").plain, u"ab");
  EXPECT_EQ(Measure(c, u"ab<").plain, u"ab");
}

// ---- Pixels ------------------------------------------------------------------------

TEST(MiniHtml, AnchorIsUnderlinedInItsColour) {
  Paper paper;
  Result r = Html(paper.C(), u"<a href=\"x\">Link</a>", Rect(0, 0, 300, 100));
  EXPECT_EQ(r.links, 1);
  Integer gh = paper.C()->TextHeight(u"gh");
  Integer w = paper.C()->TextWidth(u"Link");
  EXPECT_GT(paper.Count(Rect(0, 0, w, gh), clBlue), 10);
  EXPECT_EQ(paper.Count(Rect(0, 0, 300, 100), clBlack), 0);
  // The underline: a row of blue under the whole word.
  bool row = false;
  // The exact row depends on the font, so each row from mid-height to just below the line is
  // tried. A pixel is left off at both ends, which leaves w - 2, and the row must be blue
  // throughout; letters alone would leave gaps.
  for (int y = gh / 2; y < gh + 2 && !row; ++y) row = paper.Count(Rect(1, y, w - 1, y + 1), clBlue) >= w - 2;
  EXPECT_TRUE(row);

  // With hovering on, only the hovered anchor is underlined.
  Paper plain;
  Options o;
  // hover stays -1, so no anchor counts as hovered. The text keeps the link colour and loses just
  // the line.
  o.hoverEnabled = true;
  Html(plain.C(), u"<a href=\"x\">Link</a>", Rect(0, 0, 300, 100), o);
  bool underline = false;
  for (int y = gh / 2; y < gh + 2 && !underline; ++y) underline = plain.Count(Rect(1, y, w - 1, y + 1), clBlue) >= w - 2;
  EXPECT_FALSE(underline);
  EXPECT_GT(plain.Count(Rect(0, 0, w, gh), clBlue), 10);
}

TEST(MiniHtml, RuleColourBackgroundAndParagraphBand) {
  Paper paper;
  Integer gh = paper.C()->TextHeight(u"gh");
  Html(paper.C(), u"a<hr color=\"clred\">b", Rect(0, 0, 300, 100));
  // The rule crosses the full 300 pixels in this row. Together with the next check, which finds no
  // red from gh + 3 on, this limits its thickness as well as its place.
  EXPECT_EQ(paper.Count(Rect(0, gh + 1, 300, gh + 2), clRed), 300);
  EXPECT_EQ(paper.Count(Rect(0, gh + 3, 300, 100), clRed), 0);

  Paper body;
  // The tag comes after "x", yet its colour has to cover the whole rectangle, not just what
  // follows it.
  Html(body.C(), u"x<body bgcolor=\"#00FF00\">y", Rect(10, 10, 200, 80));
  EXPECT_EQ(body.Px(150, 70), clLime);
  EXPECT_EQ(body.Px(8, 40), clLime);  // from 2 pixels left of the rectangle
  EXPECT_EQ(body.Px(250, 40), clWhite);
  EXPECT_EQ(body.Px(150, 90), clWhite);

  Paper band;
  Html(band.C(), u"<p bgcolor=\"#0000FF\">x</p>y", Rect(0, 0, 200, 80));
  EXPECT_EQ(band.Px(150, gh / 2), clBlue);  // the band spans the line, not just its text
  // The closing tag ends both the band and the line: "y" is on the second line, on white.
  EXPECT_EQ(band.Px(150, gh + gh / 2), clWhite);
}

TEST(MiniHtml, ListsPlaceBulletsAndIndentItems) {
  Paper paper;
  Integer gh = paper.C()->TextHeight(u"gh");
  Result r = Html(paper.C(), u"<ul><li type=\"square\" color=\"#FF0000\">one<li type=\"circle\">two</ul>",
                  Rect(0, 0, 300, 100));
  EXPECT_EQ(r.ys, 2 * gh);  // the second item starts a new line
  EXPECT_EQ(paper.Px(4, 6), clRed);
  EXPECT_GT(paper.Ink(Rect(0, gh, 10, 2 * gh)), 4);  // the circle, in the text colour
  // The items' text starts 12 pixels in.
  EXPECT_EQ(paper.Ink(Rect(10, 0, 12, 2 * gh)), 0);
  EXPECT_GT(paper.Ink(Rect(12, 0, 40, gh)), 10);

  Paper numbered;
  Result n = Html(numbered.C(), u"<ol><li>a<li>b<li>c</ol><ol><li>d</ol>", Rect(0, 0, 300, 200));
  EXPECT_NE(n.plain.find(u'a'), String::npos);
  // Four items take four lines, so ending one list and opening another adds no blank line.
  EXPECT_EQ(n.ys, 4 * gh);
}

TEST(MiniHtml, ImagesTakeTheirGivenSize) {
  // Created without an owner, so the test has to free it. The options hold a plain pointer to it,
  // and it must outlive the calls that use them.
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  TPictureItem* item = pc->Items()->Add();
  item->SetName(u"dot");
  TMemoryStream in;
  Load(in, BmpFile(4, 4, clRed));
  static_cast<THTMLPicture*>(item->Picture())->LoadFromStream(&in);
  Options o;
  o.container = pc;
  Paper paper;
  Result r = Html(paper.C(), u"<img src=\"dot\" width=\"20\" height=\"30\">", Rect(0, 0, 300, 100), o);
  // The 4 x 4 picture is stretched to 20 x 30. The measured width has the same 2 extra pixels as
  // text, and the pixel checks below find red inside the box and white just outside it.
  EXPECT_EQ(r.ys, 30);
  EXPECT_EQ(r.xs, 22);
  EXPECT_EQ(paper.Px(10, 15), clRed);
  EXPECT_EQ(paper.Px(19, 1), clRed);
  EXPECT_EQ(paper.Px(21, 15), clWhite);
  EXPECT_EQ(paper.Px(10, 31), clWhite);
  // WIDTH alone keeps the aspect ratio.
  Paper alone;
  Result a = Html(alone.C(), u"<img src=\"DOT\" width=\"12\">", Rect(0, 0, 300, 100), o);
  // The name is found in spite of its case. Scaling 4 x 4 to a width of 12 gives a height of 12,
  // but a line is at least as high as the text font.
  EXPECT_EQ(a.ys, std::max<Integer>(12, paper.C()->TextHeight(u"gh")));
  EXPECT_EQ(a.xs, 14);
  // A name the container does not know takes no space.
  Result none = Html(alone.C(), u"<img src=\"nothing\" width=\"50\">", Rect(0, 0, 300, 100), o);
  EXPECT_EQ(none.xs, 0);
  FreeObject(pc);
}

TEST(MiniHtml, RotatedTextStandsUpright) {
  Paper flat, upright;
  Html(flat.C(), u"WWWWWW", Rect(0, 0, 300, 120));
  Html(upright.C(), u"<r a=\"90\">WWWWWW</r>", Rect(0, 0, 300, 120));
  TRect f = flat.InkBox(), u = upright.InkBox();
  // The same word is compared in both directions, so the test needs no exact glyph sizes: the box
  // is wider than tall when flat and taller than wide when turned.
  EXPECT_GT(f.Right - f.Left, f.Bottom - f.Top);
  EXPECT_GT(u.Bottom - u.Top, u.Right - u.Left);
  // The renderer changes the font's orientation for the rotated run and must undo it, or later
  // text on this canvas would be turned too.
  EXPECT_EQ(upright.C()->Font()->Orientation(), 0);
}

TEST(MiniHtml, AnchorHitTest) {
  Paper paper;
  TCanvas* c = paper.C();
  Integer gh = c->TextHeight(u"gh");
  // The trailing blank belongs to this width, so x0 is the column where the anchor's first letter
  // starts.
  Integer x0 = c->TextWidth(u"go ");
  Integer w = c->TextWidth(u"here");
  const String text = u"go <a href=\"Url://A\" title=\"The title\">here</a> now <a href=\"b\">there</a>";
  Options o;
  o.hitTestOnly = true;
  o.hitX = x0 + w / 2;
  o.hitY = gh / 2;
  Result r = Html(c, text, Rect(0, 0, 300, 100), o);
  EXPECT_TRUE(r.hit);
  EXPECT_EQ(r.anchor, u"Url://A");
  EXPECT_EQ(r.title, u"The title");
  // The first anchor is number 1. links is 2 although the hit is on the first, so the layout goes
  // on to the end of the text after a hit.
  EXPECT_EQ(r.mouse, 1);
  EXPECT_EQ(r.links, 2);
  EXPECT_EQ(r.hover.Left, x0);
  EXPECT_EQ(r.hover.Top, 0);
  EXPECT_GE(r.hover.Right, x0 + w);
  EXPECT_EQ(paper.Ink(Rect(0, 0, 300, 100)), 0);  // hit-testing paints nothing

  o.hitX = 2;  // on "go"
  Result miss = Html(c, text, Rect(0, 0, 300, 100), o);
  EXPECT_FALSE(miss.hit);
  EXPECT_EQ(miss.mouse, -1);
  o.hitX = x0 + w / 2;
  o.hitY = gh + 5;  // below the line
  EXPECT_FALSE(Html(c, text, Rect(0, 0, 300, 100), o).hit);
}

// ---- Hostile markup ----------------------------------------------------------------

TEST(MiniHtml, HostileMarkupReturnsAtOnceAndLeavesTheCanvas) {
  std::string fifo = ::testing::TempDir() + "html.fifo";
  ::unlink(fifo.c_str());
  // Opening a pipe for reading blocks until a writer appears, and there is none here, so rendering
  // has to refuse it. The assertion stands before the container is created, so leaving the test
  // here leaks nothing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  TPictureItem* broken = pc->Items()->Add();
  broken->SetName(u"broken");
  TMemoryStream in;
  Bytes gif = Gif({{10, 0, 0}, {10, 2, 2}});
  // The stream now ends in the middle of the picture's data.
  gif.resize(gif.size() - 12);
  Load(in, gif);
  static_cast<THTMLPicture*>(broken->Picture())->LoadFromStream(&in);
  TPictureItem* zero = pc->Items()->Add();
  zero->SetName(u"zero");
  Load(in, Bytes(64, 0x33));  // bytes that decode to nothing: 0 x 0
  static_cast<THTMLPicture*>(zero->Picture())->LoadFromStream(&in);
  THTMLPictureCache cache;

  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // The rows strain different limits: nesting depth, sheer length, numbers beyond Integer, offsets
  // that could overflow when added, and a 0 x 0 picture, whose missing side can't be derived by
  // its aspect ratio without dividing by zero. "/dev/zero" has no end, so reading it to the end
  // would not return. The strings are built at run time, as some contain the pipe's path.
  const struct {
    const char* what;
    std::string markup;
  } cases[] = {
      {"unclosed tags", repeat("<b><i><u><s><font color=\"#FF0000\" size=\"7\"><a href=\"x\">t ", 500)},
      {"deeply nested lists", repeat("<ul>", 5000) + "<li>deep" + repeat("<ol><li>x", 200)},
      {"100,000 characters of text", repeat("word ", 20000)},
      {"100,000 characters of entities", repeat("&amp;", 20000)},
      {"100,000 characters without blanks", repeat("x", 100000)},
      {"huge font size", "<font size=\"99999999999\">x</font><font style=\"font-size:123456789pt\">y</font>"},
      {"huge picture", "<img src=\"broken\" width=\"999999999\"><img src=\"zero\" height=\"99999\">"},
      {"zero-sized picture by one side", "<img src=\"zero\" width=\"30\">x<img src=\"zero\" height=\"30\">"},
      {"zero-sized background", "<body background=\"zero\">x<body bgtopright=\"zero\">y"},
      {"huge offsets", "<ind x=\"2147483647\">a<of x=\"-99999999\">b<p indent=\"99999999\">c</p>"},
      {"device as picture", "<img src=\"FILE:///dev/zero\"><body background=\"file:///dev/zero\">x"},
      {"pipe as picture", "<img src=\"FILE://" + fifo + "\">x"},
      {"network picture", "<img src=\"http://example.invalid/p.png\">x"},
      {"rotations never closed", "<r a=\"45\">a<r a=\"90\">b<br>c<r a=\"-720000\">d"},
      {"truncated gif", "<img src=\"broken\">"},
      {"tag without end", "abc <font color=\"#FF0000\""},
      {"wide characters as colour digits",
       "<font color=\"#\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\">x</font>"
       "<hr color=\"#\U0001F527\u6587\u5B57\u6587\u00E9\">"
       "<span style=\"background-color:#\uFFFF\uFFFF\uFFFF\">y</span><p bgcolor=\"#\u4E2D\u4E2D\">z</p>"},
      {"anchor spanning lines", "<a href=\"x\">" + repeat("long ", 200)},
  };
  for (const auto& k : cases) {
    // Measuring and painting are run separately, since both must end in time and restore the
    // canvas.
    for (bool measure : {true, false}) {
      Paper paper;
      TCanvas* c = paper.C();
      // These colours differ from the page's own setup, so a renderer that resets the canvas to
      // defaults, instead of restoring what it found, fails the checks below.
      c->Font()->SetColor(clMaroon);
      c->Brush()->SetColor(clYellow);
      c->Pen()->SetColor(clTeal);
      TFont before;
      before.Assign(c->Font());
      Options o;
      o.measureOnly = measure;
      o.container = pc;
      o.cache = &cache;
      const kestrane_test::WorkTimer start;
      Result r = Html(c, FromUtf8(k.markup), Rect(0, 0, 300, 120), o);
      // Read before the checks, so their cost is not part of the measured time.
      double seconds = start.Seconds();
      EXPECT_LT(seconds, 3.0) << k.what;
      // Even markup that shows nothing, such as the truncated picture alone, has to report the
      // height of a line.
      EXPECT_GT(r.ys, 0) << k.what;
      EXPECT_EQ(c->Font()->Name(), before.Name()) << k.what;
      EXPECT_EQ(c->Font()->Height(), before.Height()) << k.what;
      EXPECT_EQ(c->Font()->Color(), before.Color()) << k.what;
      EXPECT_EQ(c->Font()->Style(), before.Style()) << k.what;
      EXPECT_EQ(c->Font()->Orientation(), 0) << k.what;
      EXPECT_EQ(c->Brush()->Color(), clYellow) << k.what;
      EXPECT_EQ(c->Brush()->Style(), bsSolid) << k.what;
      EXPECT_EQ(c->Pen()->Color(), clTeal) << k.what;
    }
  }
  FreeObject(pc);
  ::unlink(fifo.c_str());
}

TEST(MiniHtml, TextTagsColourTable) {
  // Each row adjusts the default options with set, renders, and passes the page and the result to
  // check. Text colours are counted with Tint, because smoothing leaves few pixels of the exact
  // colour, and flat backgrounds with Count.
  const struct {
    const char* what;
    const char* markup;
    std::function<void(Options&)> set;
    std::function<bool(Paper&, const Result&)> check;
  } cases[] = {
      {"font colour", "<font color=\"#FF0000\">WWW</font>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Tint(Rect(0, 0, 60, 20), clRed) > 10; }},
      {"font colour by name", "<font color=\"clGreen\">WWW</font>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Tint(Rect(0, 0, 60, 20), clGreen) > 10; }},
      {"selected text keeps its colour", "<font color=\"#FF0000\">WWW</font>", [](Options& o) { o.selected = true; },
       [](Paper& p, const Result&) { return p.Tint(Rect(0, 0, 60, 20), clRed) == 0 && p.Ink(Rect(0, 0, 60, 20)) > 10; }},
      {"blink in its hidden phase", "<blink>WWW</blink>", [](Options& o) { o.blink = false; },
       [](Paper& p, const Result& r) { return p.Ink(Rect(0, 0, 300, 40)) == 0 && r.xs > 10; }},
      {"text background", "<font bgcolor=\"#00FF00\">WWW</font>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Count(Rect(0, 0, 60, 20), clLime) > 20; }},
      {"span background", "<span style=\"background-color:#00FF00\">WWW</span>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Count(Rect(0, 0, 60, 20), clLime) > 20; }},
      {"highlight", "<hi>WWW</hi>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Count(Rect(0, 0, 60, 20), TColor(GetSysColor(COLOR_HIGHLIGHT))) > 20; }},
      {"shadow reaches two pixels further", "WWW<br><sh>WWW</sh>", [](Options&) {},
       [](Paper& p, const Result&) {
         Integer gh = p.C()->TextHeight(u"gh");
         // Finds the rightmost inked column in one line's band. Both lines hold the same word, so
         // the difference between them is the shadow's reach alone.
         auto right = [&](int top) {
           int r = 0;
           for (int y = top; y < top + gh; ++y)
             for (int x = 0; x < 80; ++x)
               if (p.Px(x, y) != clWhite) r = std::max(r, x);
           return r;
         };
         return right(gh) == right(0) + 2;
       }},
      {"error mark", "<e>WWW</e>", [](Options&) {},
       [](Paper& p, const Result&) { return p.Count(Rect(0, 0, 60, 20), clRed) > 5; }},
      {"focused anchor gets a frame and gives its address", "<a href=\"go\">WWW</a>",
       [](Options& o) { o.focus = 0; },
       [](Paper& p, const Result& r) { return r.title == u"go" && p.Ink(Rect(0, 0, 1, 20)) > 2; }},
      {"hovered anchor in the hover colours", "<a href=\"a\">WWW</a>",
       [](Options& o) {
         o.hoverEnabled = true;
         // Hovering needs both fields: the flag turns it on and the number, counted from 1, picks
         // the anchor.
         o.hover = 1;
         o.hoverColor = clYellow;
         o.hoverFont = clRed;
       },
       [](Paper& p, const Result&) {
         return p.Count(Rect(0, 0, 60, 20), clYellow) > 20 && p.Tint(Rect(0, 0, 60, 20), clRed) > 10;
       }},
  };
  for (const auto& k : cases) {
    // A new page for each row, because ink left by one case would be counted in the next.
    Paper paper;
    Options o;
    k.set(o);
    Result r = Html(paper.C(), FromUtf8(k.markup), Rect(0, 0, 300, 100), o);
    EXPECT_TRUE(k.check(paper, r)) << k.what;
  }
}

TEST(MiniHtml, CanvasWithoutDeviceDrawsNothing) {
  // No bitmap or window is behind this canvas, so the renderer has to return before it measures or
  // draws.
  TCanvas bare;
  Result r = Html(&bare, u"<b>x</b>", Rect(0, 0, 100, 100));
  EXPECT_FALSE(r.hit);
  EXPECT_EQ(r.xs, 0);
}

TEST(MiniHtml, AlignmentIndentsAndSizesTable) {
  // The checks look at the inked box on a page 200 wide. They allow a few pixels because a glyph's
  // ink doesn't start exactly at its pen position: an indent of 50 accepts a left edge from 50 to
  // 54.
  const struct {
    const char* what;
    const char* markup;
    std::function<bool(const TRect& ink, Integer gh)> check;
  } cases[] = {
      {"right", "<p align=\"right\">x</p>", [](const TRect& b, Integer) { return b.Right >= 196 && b.Right <= 200; }},
      {"centre", "<p align=\"center\">xx</p>",
       [](const TRect& b, Integer) { return std::abs(int(b.Left + b.Right) / 2 - 100) <= 2; }},
      {"LEFT is tested after RIGHT", "<p align=\"leftright\">x</p>", [](const TRect& b, Integer) { return b.Left < 5; }},
      {"paragraph indent", "<p indent=\"50\">x</p>", [](const TRect& b, Integer) { return b.Left >= 50 && b.Left < 55; }},
      {"IND moves the pen", "<ind x=\"100\">x", [](const TRect& b, Integer) { return b.Left >= 100 && b.Left < 105; }},
      {"IND never moves back", "xxxxxxxx<ind x=\"1\">x", [](const TRect& b, Integer) { return b.Left < 5; }},
      {"OF indents the following lines", "<of x=\"40\">a<br>b</o>",
       [](const TRect& b, Integer) { return b.Left >= 40 && b.Left < 45; }},
      {"bigger font is taller", "<font size=\"5\">Hg</font>",
       [](const TRect& b, Integer gh) { return b.Bottom - b.Top > gh; }},
      {"subscript sits lower", "x<sub>x</sub>", [](const TRect& b, Integer gh) { return b.Bottom > gh - 2; }},
  };
  for (const auto& k : cases) {
    Paper paper(200, 100);
    Html(paper.C(), FromUtf8(k.markup), Rect(0, 0, 200, 100));
    EXPECT_TRUE(k.check(paper.InkBox(), paper.C()->TextHeight(u"gh"))) << k.what;
  }
  // Font sizes: 1..5 name sizes, larger numbers are points, STYLE wins.
  Paper paper;
  TCanvas* c = paper.C();
  auto height = [&](const char* markup) { return Measure(c, FromUtf8(markup)).ys; };
  // The canvas font is borrowed to get reference heights for 12 and 20 points. Setting the height
  // back to -11 below is needed before measuring, since the markup is laid out from the canvas
  // font.
  c->Font()->SetSize(12);
  Integer twelve = c->TextHeight(u"gh");
  c->Font()->SetSize(20);
  Integer twenty = c->TextHeight(u"gh");
  c->Font()->SetHeight(-11);
  // Size 3 names 12 points. In the last check the style wins although the size attribute comes
  // after it.
  EXPECT_EQ(height("<font size=\"3\">gh</font>"), twelve);
  EXPECT_EQ(height("<font size=\"20\">gh</font>"), twenty);
  EXPECT_EQ(height("<font style=\"font-size:20pt\" size=\"1\">gh</font>"), twenty);
}

TEST(MiniHtml, PicturesFromResourcesAndTheirPlaceOnTheLine) {
  THTMLPictureCache cache;
  Options o;
  o.cache = &cache;
  Paper paper;
  Result r = Html(paper.C(), u"<img src=\"RES://KSAONEXT\">", Rect(0, 0, 300, 100), o);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(r.xs, 9 + 2);
  EXPECT_GT(paper.Count(Rect(0, 0, 9, 20), TColor(RGB(132, 123, 66))), 5);
  EXPECT_EQ(paper.Count(Rect(0, 0, 300, 100), TColor(RGB(239, 239, 222))), 0);  // its key colour
  Html(paper.C(), u"<img src=\"RES://KSAONEXT\">", Rect(0, 0, 300, 100), o);
  EXPECT_EQ(cache.Count(), 1);  // found again, not loaded twice
  Html(paper.C(), u"<img src=\"http://example.invalid/x.png\">", Rect(0, 0, 300, 100), o);
  Html(paper.C(), u"<img src=\"http://example.invalid/x.png\">", Rect(0, 0, 300, 100), o);
  // The ".invalid" domain is reserved and doesn't resolve, so this picture can't load. It still
  // takes one entry, which the second call finds, so the count goes from 1 to 2 and not to 3.
  EXPECT_EQ(cache.Count(), 2);

  // A picture narrower than the line that does not fit moves to the next.
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  TPictureItem* item = pc->Items()->Add();
  item->SetName(u"tall");
  TMemoryStream in;
  Load(in, BmpFile(20, 40, clRed));
  static_cast<THTMLPicture*>(item->Picture())->LoadFromStream(&in);
  o.container = pc;
  Paper narrow;
  Integer gh = narrow.C()->TextHeight(u"gh");
  Integer w = narrow.C()->TextWidth(u"abc ");
  // After the text and its blank 10 pixels remain, too few for the picture's 20, so it opens a
  // second line. That gives one text line plus 40 pixels.
  Result moved = Html(narrow.C(), u"abc <img src=\"tall\">", Rect(0, 0, w + 10, 100), o);
  EXPECT_EQ(moved.ys, gh + 40);
  EXPECT_EQ(narrow.Px(5, gh + 20), clRed);
  // ALIGN="MIDDLE" lifts the line's text to the picture's middle.
  Paper middle;
  Html(middle.C(), u"<img src=\"tall\" align=\"middle\">X", Rect(0, 0, 300, 100), o);
  // Inside out at first, as in InkBox. The scan starts at column 22, past the 20-pixel picture, so
  // it sees just the letter.
  TRect textInk = Rect(300, 100, 0, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 22; x < 60; ++x)
      if (middle.Px(x, y) != clWhite) {
        textInk.Top = std::min<LONG>(textInk.Top, y);
        textInk.Bottom = std::max<LONG>(textInk.Bottom, y + 1);
      }
  // Text resting on the bottom of the line would end near row 40. These two limits put its lower
  // edge between the picture's middle and 5 pixels above the bottom.
  EXPECT_LT(textInk.Bottom, 40 - 5);
  EXPECT_GT(textInk.Bottom, 20);
  FreeObject(pc);
}

TEST(MiniHtml, WrappedAnchorHitOnItsSecondLine) {
  Paper paper;
  TCanvas* c = paper.C();
  Integer gh = c->TextHeight(u"gh");
  // At one pixel more than this width "link " still fits on the first line and "text" wraps, so
  // the anchor covers parts of two lines.
  Integer width = c->TextWidth(u"start link ");
  Options o;
  o.hitTestOnly = true;
  o.hitX = 3;
  o.hitY = gh + gh / 2;
  Result r = Html(c, u"start <a href=\"h\">link text</a>", Rect(0, 0, width + 1, 100), o);
  EXPECT_TRUE(r.hit);
  EXPECT_EQ(r.anchor, u"h");
  // The hover rectangle is that of the part that was hit, on the second line, and not a box around
  // the whole anchor.
  EXPECT_EQ(r.hover.Left, 0);
  EXPECT_EQ(r.hover.Top, gh);
}

TEST(MiniHtml, HitOnlyInsideTheTextBandOfATallLine) {
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  TPictureItem* item = pc->Items()->Add();
  item->SetName(u"tall");
  TMemoryStream in;
  Load(in, BmpFile(20, 40, clRed));
  static_cast<THTMLPicture*>(item->Picture())->LoadFromStream(&in);
  Paper paper;
  TCanvas* c = paper.C();
  Integer gh = c->TextHeight(u"gh");
  Options o;
  o.container = pc;
  o.hitTestOnly = true;
  o.hitX = c->TextWidth(u"go") / 2;
  const String text = u"<a href=\"x\">go</a><img src=\"tall\">";
  o.hitY = 40 - gh / 2;  // on the text, at the bottom of the line
  EXPECT_TRUE(Html(c, text, Rect(0, 0, 300, 100), o).hit);
  o.hitY = 5;  // beside the tall picture, above the text
  EXPECT_FALSE(Html(c, text, Rect(0, 0, 300, 100), o).hit);
  // A picture inside an anchor is hit anywhere on it.
  o.hitX = 10;
  EXPECT_TRUE(Html(c, u"<a href=\"p\"><img src=\"tall\"></a>", Rect(0, 0, 300, 100), o).hit);
  FreeObject(pc);
}

TEST(MiniHtml, WithoutWrappingALongLineEndsAtTheRightEdge) {
  Paper paper;
  Options o;
  o.wordWrap = false;
  Result r = Html(paper.C(), u"a very long line of words that goes on and on and on", Rect(0, 0, 80, 100), o);
  // The text stays on one line and is cut at the right edge. The ink must come within 20 pixels of
  // it, which rules out a line that stops early.
  EXPECT_EQ(r.ys, paper.C()->TextHeight(u"gh"));
  TRect ink = paper.InkBox();
  EXPECT_LE(ink.Right, 80);
  EXPECT_GT(ink.Right, 60);
}

TEST(MiniHtmlSupport, SystemIconsComeFromTheShellImageList) {
  TBitmap paper;
  paper.SetSize(40, 40);
  paper.Canvas()->Brush()->SetColor(clWhite);
  paper.Canvas()->FillRect(Rect(0, 0, 40, 40));
  TSize size{};
  // With the second flag false the call just reports a size: 16 pixels here, and 32 when the first
  // flag is set. Setting the second flag, as in the last call, makes it draw.
  DrawSystemIcon(paper.Canvas(), 0, 0, u"0", false, false, false, 1.0, size);
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(paper.Canvas()->Pixels(8, 8), clWhite) << "measuring draws nothing";
  DrawSystemIcon(paper.Canvas(), 0, 0, u"report.txt", true, false, false, 1.0, size);
  EXPECT_EQ(size.cx, 32) << "a name that does not exist finds its icon by extension";
  // Drawn: some pixel of the icon's box is no longer the paper's.
  DrawSystemIcon(paper.Canvas(), 4, 4, u"report.txt", false, true, false, 1.0, size);
  // The search covers the 16 x 16 box at (4, 4) and stops at the first changed pixel. Which pixels
  // an icon fills is not fixed, so no single position is tested.
  bool drawn = false;
  for (int y = 4; y < 20 && !drawn; ++y)
    for (int x = 4; x < 20 && !drawn; ++x) drawn = paper.Canvas()->Pixels(x, y) != clWhite;
  EXPECT_TRUE(drawn);
}
