// Drawing with the platform's pixel rules, checked on the pixels that decide.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/internal/GdiQt.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory context over a white colour bitmap.
class Surface {
public:
  explicit Surface(int w = 40, int h = 30) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
    RECT r = Rect(0, 0, w, h);
    FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // The row y from x0 to x1 as a string of '#' (colour c) and '.' (other).
  std::string Row(int y, int x0, int x1, COLORREF c = kBlack) const {
    std::string s;
    for (int x = x0; x <= x1; ++x) s += At(x, y) == c ? '#' : '.';
    return s;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(GdiLines, LineLeavesOutItsEndPixel) {
  struct Case { int x0, y0, x1, y1; };
  const Case cases[] = {{2, 5, 12, 5}, {12, 5, 2, 5}, {5, 2, 5, 12}, {2, 2, 12, 12}, {3, 4, 15, 9}, {15, 9, 3, 4}};
  for (const Case& c : cases) {
    Surface s;
    MoveToEx(s.dc, c.x0, c.y0, nullptr);
    LineTo(s.dc, c.x1, c.y1);
    EXPECT_EQ(s.At(c.x0, c.y0), kBlack) << c.x0 << "," << c.y0 << " start";
    EXPECT_EQ(s.At(c.x1, c.y1), kWhite) << c.x1 << "," << c.y1 << " end pixel must stay";
    POINT p;
    GetCurrentPositionEx(s.dc, &p);
    EXPECT_EQ(p.x, c.x1);
    EXPECT_EQ(p.y, c.y1);
  }
}

TEST(GdiLines, LinesFarOutsideAreCutNotWalked) {
  // Ends billions of pixels away: only the visible part is drawn, at once.
  Surface s;
  MoveToEx(s.dc, -2000000000, 5, nullptr);
  LineTo(s.dc, 2000000000, 5);
  EXPECT_EQ(s.Row(5, 0, 39), std::string(40, '#'));
  MoveToEx(s.dc, 20, -2000000000, nullptr);
  LineTo(s.dc, 21, 2000000000);  // steep: the column steps at the middle, row 0
  EXPECT_EQ(s.At(20, 0), kWhite);
  EXPECT_EQ(s.At(21, 0), kBlack);
  EXPECT_EQ(s.At(21, 29), kBlack);
  RECT huge = Rect(-1000000000, -1000000000, 1000000000, 1000000000);
  DrawFocusRect(s.dc, &huge);
  // A region too large for a pixel mask is built from its outline.
  HRGN e = CreateEllipticRgn(-3000, -3000, 3000, 3000);
  EXPECT_TRUE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 2990, 0));
  EXPECT_FALSE(PtInRegion(e, 2500, 2500));
  DeleteObject(e);
  EXPECT_TRUE(DeleteObject(CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000)));
  // No region is made of a polygon more than 100000 pixels high: it is
  // empty (and, under the leak checker, loses nothing on the way).
  const POINT tall[] = {{0, 0}, {10, 50000}, {0, 100001}, {-10, 50000}};
  const POINT high[] = {{0, 0}, {10, 50000}, {0, 100000}, {-10, 50000}};
  HRGN t = CreatePolygonRgn(tall, 4, ALTERNATE), h = CreatePolygonRgn(high, 4, ALTERNATE);
  EXPECT_FALSE(PtInRegion(t, 0, 50000));
  EXPECT_TRUE(PtInRegion(h, 0, 50000));
  DeleteObject(t);
  DeleteObject(h);
}

TEST(GdiLines, PolylineJoinsAndViewportOriginShifts) {
  Surface s;
  POINT pts[] = {{{2}, {2}}, {{10}, {2}}, {{10}, {10}}};
  Polyline(s.dc, pts, 3);
  EXPECT_EQ(s.At(10, 2), kBlack);   // the corner is drawn by the second segment
  EXPECT_EQ(s.At(10, 9), kBlack);
  EXPECT_EQ(s.At(10, 10), kWhite);  // the last point is not
  SetViewportOrgEx(s.dc, 5, 3, nullptr);
  SetPixel(s.dc, 0, 0, kRed);
  EXPECT_EQ(s.At(0, 0), kRed);      // read back through the same origin
  SetViewportOrgEx(s.dc, 0, 0, nullptr);
  EXPECT_EQ(s.At(5, 3), kRed);
}

TEST(GdiLines, CosmeticDashPatterns) {
  struct Case { int style; const char* pattern; };
  // One period of each pattern from the line's first pixel; the gaps of an
  // opaque background take the background colour (here red).
  const Case cases[] = {
      {PS_DASH, "##################......##"},
      {PS_DOT, "###...###...###"},
      {PS_DASHDOT, "#########......###......###"},
      {PS_DASHDOTDOT, "#########...###...###...###"},
  };
  for (const Case& c : cases) {
    Surface s(60, 10);
    HPEN pen = CreatePen(c.style, 1, kBlack);
    HGDIOBJ old = SelectObject(s.dc, pen);
    SetBkMode(s.dc, TRANSPARENT);
    MoveToEx(s.dc, 0, 2, nullptr);
    LineTo(s.dc, 50, 2);
    std::string expected = c.pattern;
    EXPECT_EQ(s.Row(2, 0, int(expected.size()) - 1), expected) << "style " << c.style;
    SetBkMode(s.dc, OPAQUE);
    SetBkColor(s.dc, kRed);
    MoveToEx(s.dc, 0, 5, nullptr);
    LineTo(s.dc, 50, 5);
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(s.At(int(i), 5), expected[i] == '#' ? kBlack : kRed) << "style " << c.style << " at " << i;
    SelectObject(s.dc, old);
    DeleteObject(pen);
  }
}

TEST(GdiLines, WidePenIsSolidAndThick) {
  Surface s;
  HPEN pen = CreatePen(PS_DASH, 3, kBlue);
  SelectObject(s.dc, pen);
  MoveToEx(s.dc, 5, 10, nullptr);
  LineTo(s.dc, 35, 10);
  for (int x = 8; x <= 30; ++x) EXPECT_EQ(s.At(x, 10), kBlue) << x;  // no gaps
  EXPECT_EQ(s.At(20, 9), kBlue);
  EXPECT_EQ(s.At(20, 11), kBlue);
  EXPECT_EQ(s.At(20, 13), kWhite);
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiShapes, RectangleLeavesOutRightAndBottomEdge) {
  Surface s;
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(s.dc, red);
  Rectangle(s.dc, 5, 5, 15, 12);
  EXPECT_EQ(s.At(5, 5), kBlack);     // outline
  EXPECT_EQ(s.At(14, 11), kBlack);   // last outline pixel: right - 1, bottom - 1
  EXPECT_EQ(s.At(15, 8), kWhite);
  EXPECT_EQ(s.At(8, 12), kWhite);
  EXPECT_EQ(s.At(6, 6), kRed);       // interior
  EXPECT_EQ(s.At(13, 10), kRed);
  // Without a pen the filled area is one pixel smaller.
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  Rectangle(s.dc, 20, 5, 30, 12);
  EXPECT_EQ(s.At(20, 5), kRed);
  EXPECT_EQ(s.At(28, 10), kRed);
  EXPECT_EQ(s.At(29, 10), kWhite);
  EXPECT_EQ(s.At(28, 11), kWhite);
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(GdiShapes, FillRectAndFrameRect) {
  Surface s;
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT r = Rect(2, 2, 8, 6);
  FillRect(s.dc, &r, blue);
  EXPECT_EQ(s.At(2, 2), kBlue);
  EXPECT_EQ(s.At(7, 5), kBlue);
  EXPECT_EQ(s.At(8, 5), kWhite);
  EXPECT_EQ(s.At(7, 6), kWhite);
  RECT f = Rect(10, 10, 20, 16);
  FrameRect(s.dc, &f, blue);
  EXPECT_EQ(s.At(10, 10), kBlue);
  EXPECT_EQ(s.At(19, 15), kBlue);
  EXPECT_EQ(s.At(20, 15), kWhite);
  EXPECT_EQ(s.At(15, 13), kWhite);  // inside stays
  DeleteObject(blue);
}

TEST(GdiShapes, EllipseStaysInsideItsBox) {
  Surface s;
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(s.dc, red);
  Ellipse(s.dc, 5, 5, 25, 21);
  EXPECT_EQ(s.At(15, 13), kRed);     // centre filled
  EXPECT_EQ(s.At(15, 5), kBlack);    // top of the outline
  EXPECT_EQ(s.At(5, 13), kBlack);    // left
  EXPECT_EQ(s.At(24, 13), kBlack);   // right: right - 1
  EXPECT_EQ(s.At(25, 13), kWhite);
  EXPECT_EQ(s.At(15, 21), kWhite);
  EXPECT_EQ(s.At(5, 5), kWhite);     // corners of the box are outside
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(GdiShapes, PolygonAlternateAndWindingFill) {
  // A five-pointed star: its centre is covered twice, so the alternate rule
  // leaves it empty and the winding rule fills it.
  POINT star[] = {{{20}, {2}}, {{27}, {26}}, {{6}, {11}}, {{34}, {11}}, {{13}, {26}}};
  for (int mode : {ALTERNATE, WINDING}) {
    Surface s;
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(s.dc, red);
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(s.dc, mode);
    Polygon(s.dc, star, 5);
    EXPECT_EQ(s.At(20, 15), mode == ALTERNATE ? kWhite : kRed);
    EXPECT_EQ(s.At(20, 6), kRed);  // a point of the star
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  }
}

TEST(GdiShapes, ArcPieAndChordFollowTheirRadials) {
  Surface s(60, 60);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(s.dc, red);
  // Counter-clockwise from the right (3 o'clock) to the top (12 o'clock):
  // the upper-right quarter.
  Pie(s.dc, 10, 10, 51, 51, 50, 30, 30, 0);
  EXPECT_EQ(s.At(38, 22), kRed);     // inside the upper-right quarter
  EXPECT_EQ(s.At(22, 22), kWhite);   // upper-left quarter untouched
  EXPECT_EQ(s.At(38, 38), kWhite);
  // Counter-clockwise from 6 o'clock to 9 o'clock is the long way round:
  // three quarters, all but the lower-left one.
  Surface a(60, 60);
  Arc(a.dc, 10, 10, 51, 51, 30, 60, 0, 30);
  auto inked = [&](int x0, int y0) {
    for (int y = y0 - 1; y <= y0 + 1; ++y)
      for (int x = x0 - 1; x <= x0 + 1; ++x)
        if (a.At(x, y) == kBlack) return true;
    return false;
  };
  EXPECT_TRUE(inked(44, 16));    // upper right, on the circle
  EXPECT_TRUE(inked(16, 16));    // upper left
  EXPECT_TRUE(inked(44, 44));    // lower right
  EXPECT_FALSE(inked(16, 44));   // lower left is left out
  EXPECT_TRUE(inked(30, 50));    // the ends are on the circle
  EXPECT_TRUE(inked(10, 30));
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(GdiRop, XorTwiceRestoresTheImage) {
  Surface s;
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r = Rect(0, 0, 20, 30);
  FillRect(s.dc, &r, red);
  COLORREF before[4] = {s.At(5, 10), s.At(25, 10), s.At(19, 10), s.At(20, 10)};
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(s.dc, pen);
  SelectObject(s.dc, GetStockObject(NULL_BRUSH));
  SetROP2(s.dc, R2_XORPEN);
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(s.dc, 0, 10, nullptr);
    LineTo(s.dc, 40, 10);
    Rectangle(s.dc, 3, 3, 30, 25);
    if (pass == 0) {
      EXPECT_EQ(s.At(5, 10), RGB(255, 0, 255));  // red xor blue
      EXPECT_EQ(s.At(25, 10), RGB(255, 255, 0));  // white xor blue
    }
  }
  EXPECT_EQ(s.At(5, 10), before[0]);
  EXPECT_EQ(s.At(25, 10), before[1]);
  EXPECT_EQ(s.At(19, 10), before[2]);
  EXPECT_EQ(s.At(20, 10), before[3]);
  EXPECT_EQ(s.At(3, 3), before[0]);
  // NOTXOR draws black pixels on white as black, and twice restores.
  SetROP2(s.dc, R2_NOTXORPEN);
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  MoveToEx(s.dc, 0, 20, nullptr);
  LineTo(s.dc, 40, 20);
  EXPECT_EQ(s.At(30, 20), kBlack);
  EXPECT_EQ(s.At(10, 20), RGB(0, 255, 255));  // not (red xor black)
  MoveToEx(s.dc, 0, 20, nullptr);
  LineTo(s.dc, 40, 20);
  EXPECT_EQ(s.At(30, 20), kWhite);
  EXPECT_EQ(s.At(10, 20), kRed);
  SetROP2(s.dc, R2_COPYPEN);
  DeleteObject(pen);
  DeleteObject(red);
}

TEST(GdiRop, FocusRectToggles) {
  Surface s;
  RECT r = Rect(5, 5, 20, 15);
  DrawFocusRect(s.dc, &r);
  int changed = 0;
  for (int x = 5; x < 20; ++x) changed += s.At(x, 5) != kWhite;
  EXPECT_GT(changed, 5);
  EXPECT_LT(changed, 15);  // dotted, not solid
  DrawFocusRect(s.dc, &r);
  for (int x = 5; x < 20; ++x) EXPECT_EQ(s.At(x, 5), kWhite);
}

TEST(GdiFill, BorderFillStopsAtTheBorderColourSurfaceFillReplacesOneColour) {
  Surface s;
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(s.dc, red);
  SelectObject(s.dc, GetStockObject(NULL_BRUSH));
  Rectangle(s.dc, 5, 5, 20, 20);
  // A black line inside the red frame does not stop a border fill.
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  MoveToEx(s.dc, 6, 12, nullptr);
  LineTo(s.dc, 19, 12);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(s.dc, blue);
  EXPECT_TRUE(ExtFloodFill(s.dc, 10, 8, kRed, FLOODFILLBORDER));
  EXPECT_EQ(s.At(10, 8), kBlue);
  EXPECT_EQ(s.At(10, 12), kBlue);   // the black line was filled over
  EXPECT_EQ(s.At(10, 16), kBlue);
  EXPECT_EQ(s.At(5, 10), kRed);     // the border stays
  EXPECT_EQ(s.At(3, 10), kWhite);   // outside untouched
  EXPECT_FALSE(FloodFill(s.dc, 5, 10, kRed));  // starting on the border fills nothing
  // Surface fill: only the connected white outside.
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(s.dc, green);
  EXPECT_TRUE(ExtFloodFill(s.dc, 0, 0, kWhite, FLOODFILLSURFACE));
  EXPECT_EQ(s.At(39, 29), RGB(0, 255, 0));
  EXPECT_EQ(s.At(10, 8), kBlue);
  EXPECT_FALSE(ExtFloodFill(s.dc, 10, 8, kWhite, FLOODFILLSURFACE));
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(green);
}

TEST(GdiClip, RegionsClipAndCombine) {
  Surface s;
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN c = CreateRectRgn(0, 0, 0, 0);
  struct Case { int mode, kind; POINT in, out; };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{15}, {15}}, {{5}, {5}}},
      {RGN_OR, COMPLEXREGION, {{5}, {5}}, {{25}, {5}}},
      {RGN_XOR, COMPLEXREGION, {{25}, {25}}, {{15}, {15}}},
      {RGN_DIFF, COMPLEXREGION, {{5}, {15}}, {{15}, {15}}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(c, a, b, k.mode), k.kind) << k.mode;
    EXPECT_TRUE(PtInRegion(c, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(c, k.out.x, k.out.y)) << k.mode;
  }
  // Clip to the difference: a fill reaches only its pixels.
  SelectClipRgn(s.dc, c);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all = Rect(0, 0, 40, 30);
  FillRect(s.dc, &all, red);
  EXPECT_EQ(s.At(5, 5), kRed);
  EXPECT_EQ(GetPixel(s.dc, 15, 15), CLR_INVALID);  // outside the clip
  ExcludeClipRect(s.dc, 0, 0, 3, 3);
  SelectClipRgn(s.dc, nullptr);
  EXPECT_EQ(s.At(15, 15), kWhite);
  EXPECT_EQ(s.At(35, 25), kWhite);
  IntersectClipRect(s.dc, 30, 0, 40, 30);
  ExcludeClipRect(s.dc, 30, 0, 35, 30);
  FillRect(s.dc, &all, red);
  SelectClipRgn(s.dc, nullptr);
  EXPECT_EQ(s.At(34, 5), kWhite);
  EXPECT_EQ(s.At(36, 5), kRed);
  // Elliptic region: the centre in, a corner out.
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_LE(box.right, 20);
  for (HRGN r : {a, b, c, e}) EXPECT_TRUE(DeleteObject(r));
  DeleteObject(red);
}

TEST(GdiState, SaveAndRestoreBringBackObjectsAndClip) {
  Surface s;
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  int level = SaveDC(s.dc);
  SelectObject(s.dc, red);
  SetTextColor(s.dc, kBlue);
  IntersectClipRect(s.dc, 0, 0, 5, 5);
  EXPECT_TRUE(RestoreDC(s.dc, level));
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetTextColor(s.dc), kBlack);
  RECT box;
  GetClipBox(s.dc, &box);
  EXPECT_EQ(box.right, 40);
  EXPECT_FALSE(RestoreDC(s.dc, 1));  // nothing saved any more
  // A selected object cannot be deleted; once deselected it can.
  SelectObject(s.dc, red);
  EXPECT_FALSE(DeleteObject(red));
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(red));  // a stale handle is refused, not a crash
}

TEST(GdiBlit, RasterOperations) {
  Surface src(4, 1), dst(4, 1);
  // source: black, white, red, blue; destination: white, white, blue, blue
  SetPixel(src.dc, 0, 0, kBlack);
  SetPixel(src.dc, 1, 0, kWhite);
  SetPixel(src.dc, 2, 0, kRed);
  SetPixel(src.dc, 3, 0, kBlue);
  struct Case { DWORD rop; COLORREF expect[4]; };
  const Case cases[] = {
      {SRCCOPY, {kBlack, kWhite, kRed, kBlue}},
      {SRCAND, {kBlack, kWhite, kBlack, kBlue}},
      {SRCPAINT, {kWhite, kWhite, RGB(255, 0, 255), kBlue}},
      {SRCINVERT, {kWhite, kBlack, RGB(255, 0, 255), kBlack}},
      {NOTSRCCOPY, {kWhite, kBlack, RGB(0, 255, 255), RGB(255, 255, 0)}},
      {DSTINVERT, {kBlack, kBlack, RGB(255, 255, 0), RGB(255, 255, 0)}},
      {BLACKNESS, {kBlack, kBlack, kBlack, kBlack}},
      {PATCOPY, {kRed, kRed, kRed, kRed}},
  };
  for (const Case& c : cases) {
    SetPixel(dst.dc, 0, 0, kWhite);
    SetPixel(dst.dc, 1, 0, kWhite);
    SetPixel(dst.dc, 2, 0, kBlue);
    SetPixel(dst.dc, 3, 0, kBlue);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dst.dc, red);
    BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, c.rop);
    SelectObject(dst.dc, old);
    DeleteObject(red);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.At(i, 0), c.expect[i]) << std::hex << c.rop << " pixel " << i;
  }
}

TEST(GdiBlit, StretchAndMonochromeConversion) {
  Surface src(2, 2), dst(8, 8);
  SetPixel(src.dc, 0, 0, kRed);
  StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(3, 3), kRed);
  EXPECT_EQ(dst.At(4, 3), kWhite);
  EXPECT_EQ(dst.At(3, 4), kWhite);
  // A colour picture onto a monochrome mask: the source's background colour
  // becomes white, every other colour black; back onto colour, black takes
  // the text colour and white the background colour.
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, mask);
  SetBkColor(src.dc, kWhite);
  BitBlt(mono, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(mono, 1, 1), kWhite);
  SetTextColor(dst.dc, kBlue);
  SetBkColor(dst.dc, RGB(0, 255, 0));
  BitBlt(dst.dc, 0, 0, 2, 2, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(1, 1), RGB(0, 255, 0));
  // A compatible bitmap of a fresh memory context is monochrome too.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(fresh, 4, 4);
  BITMAP info;
  GetObject(b, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(b);
  DeleteDC(fresh);
  SelectObject(mono, old);
  DeleteObject(mask);
  DeleteDC(mono);
}

TEST(GdiBlit, OversizedBitmapsAreRefused) {
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -5, 10), nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 30000;
  bi.bmiHeader.biHeight = 30000;
  bi.bmiHeader.biBitCount = 32;
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST(GdiBlit, DibSectionPixelsAreTheBitmapsOwn) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* px = static_cast<std::uint8_t*>(bits);
  px[(1 * 4 + 2) * 4 + 2] = 255;  // pixel (2, 1): red byte
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 2, 1), kRed);
  EXPECT_EQ(GetPixel(dc, 1, 1), kBlack);
  SetPixel(dc, 0, 0, kBlue);
  EXPECT_EQ(px[0], 255);  // blue first
  // A second context cannot take a bitmap that is selected already.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, dib), nullptr);
  SelectObject(dc, old);
  EXPECT_NE(SelectObject(other, dib), nullptr);
  DeleteDC(other);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(dib));
  bi.bmiHeader.biBitCount = 24;  // a layout we would not honour
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiEdges, DrawEdgeColoursFromTheFixedScheme) {
  Surface s;
  RECT r = Rect(2, 2, 20, 20);
  DrawEdge(s.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(s.At(2, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(s.At(3, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.At(19, 19), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.At(18, 18), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(10, 10), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.bottom, 18);
  RECT t = Rect(22, 2, 38, 18);
  DrawEdge(s.dc, &t, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(s.At(22, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(37, 17), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
}

// ---- Text ---------------------------------------------------------------------
HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirect(&lf);
}

SIZE Extent(HDC dc, const std::u16string& s) {
  SIZE sz{};
  GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &sz);
  return sz;
}

TEST(GdiText, SubstitutedFontsAndTheirExtents) {
  Surface s;
  WCHAR name[LF_FACESIZE];
  struct Sub { const char16_t* from; std::u16string to; };
  const Sub subs[] = {{u"Tahoma", u"DejaVu Sans"}, {u"Segoe UI", u"Liberation Sans"},
                      {u"MS Sans Serif", u"Liberation Sans"}, {u"arial", u"Liberation Sans"},
                      {u"Courier New", u"Liberation Mono"}, {u"Unknown Face", u"Unknown Face"}};
  for (const Sub& sub : subs) {
    GetSubstituteFontName(sub.from, name, LF_FACESIZE);
    EXPECT_EQ(std::u16string(name), sub.to);
  }
  // Liberation Mono has the advances of its model: 1229/2048 em, so ten
  // characters at a 20-pixel em are 120 pixels.
  HFONT mono = MakeFont(u"Courier New", -20);
  SelectObject(s.dc, mono);
  EXPECT_EQ(Extent(s.dc, u"MMMMMMMMMM").cx, 120);
  EXPECT_EQ(Extent(s.dc, u"iiiiiiiiii").cx, 120);
  EXPECT_EQ(Extent(s.dc, u"").cx, 0);
  // Arial's 'H' is 1479/2048 em: 11.55 pixels at 16, whole pixels once
  // hinted; ten of them between 115 and 120.
  HFONT arial = MakeFont(u"Arial", -16);
  SelectObject(s.dc, arial);
  const std::u16string pangram = u"The quick brown fox jumps over the lazy dog";
  EXPECT_GE(Extent(s.dc, u"HHHHHHHHHH").cx, 115);
  EXPECT_LE(Extent(s.dc, u"HHHHHHHHHH").cx, 120);
  int arialWidth = Extent(s.dc, pangram).cx;
  TEXTMETRIC tm;
  GetTextMetrics(s.dc, &tm);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmHeight, 17);   // cell taller than the em
  EXPECT_LE(tm.tmHeight, 19);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
  EXPECT_EQ(Extent(s.dc, u"x").cy, tm.tmHeight);
  // Tahoma (as DejaVu Sans) is wider than Arial (as Liberation Sans).
  HFONT tahoma = MakeFont(u"Tahoma", -16);
  SelectObject(s.dc, tahoma);
  EXPECT_GT(Extent(s.dc, pangram).cx, arialWidth * 105 / 100);
  // A positive height asks for the cell height.
  HFONT cell = MakeFont(u"Arial", 20);
  SelectObject(s.dc, cell);
  GetTextMetrics(s.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1);
  HFONT bold = MakeFont(u"Arial", -16, FW_BOLD);
  SelectObject(s.dc, bold);
  EXPECT_GT(Extent(s.dc, pangram).cx, arialWidth);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : {mono, arial, tahoma, cell, bold}) EXPECT_TRUE(DeleteObject(f));
}

// Bounding box of the pixels that are not white.
RECT InkBox(const Surface& s, int w, int h) {
  RECT r = Rect(w, h, -1, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (s.At(x, y) != kWhite) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

TEST(GdiText, TextOutOpaqueAndTransparent) {
  Surface s(100, 30);
  HFONT f = MakeFont(u"Arial", -16);
  SelectObject(s.dc, f);
  SetBkColor(s.dc, kRed);
  TextOut(s.dc, 10, 5, u"Hi", 2);
  SIZE ext = Extent(s.dc, u"Hi");
  EXPECT_EQ(s.At(10, 5), kRed);                       // opaque cell background
  EXPECT_EQ(s.At(10 + ext.cx - 1, 5 + ext.cy - 1), kRed);
  EXPECT_EQ(s.At(10 + ext.cx, 5), kWhite);
  EXPECT_EQ(s.At(9, 5), kWhite);
  Surface t(100, 30);
  SelectObject(t.dc, f);
  SetBkMode(t.dc, TRANSPARENT);
  TextOut(t.dc, 10, 5, u"Hi", 2);
  RECT ink = InkBox(t, 100, 30);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + ext.cx);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + ext.cy);
  EXPECT_EQ(t.At(10, 5), kWhite);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, DrawTextFlags) {
  Surface s(200, 100);
  HFONT f = MakeFont(u"Arial", -13);
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  TEXTMETRIC tm;
  GetTextMetrics(s.dc, &tm);
  const std::u16string word = u"Word";
  int ww = Extent(s.dc, word).cx;

  // CALCRECT: width of the widest line, height of the lines.
  RECT r = Rect(0, 0, 0, 0);
  int h = DrawText(s.dc, u"Word\r\nWordWord", -1, &r, DT_CALCRECT);
  EXPECT_EQ(h, 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
  EXPECT_EQ(r.right, Extent(s.dc, u"WordWord").cx);
  // No text, no height.
  r = Rect(0, 0, 50, 50);
  EXPECT_EQ(DrawText(s.dc, u"", -1, &r, DT_CALCRECT), 0);
  EXPECT_EQ(r, Rect(0, 0, 0, 0));
  // Single line: one line whatever the breaks.
  r = Rect(0, 0, 0, 0);
  EXPECT_EQ(DrawText(s.dc, u"a\nb", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  // Word break: a narrow rectangle breaks at blanks.
  r = Rect(0, 0, ww + 2, 0);
  EXPECT_EQ(DrawText(s.dc, u"Word Word Word", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  // A prefix is not measured; "&&" is one ampersand.
  r = Rect(0, 0, 0, 0);
  DrawText(s.dc, u"&Word", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, ww);
  r = Rect(0, 0, 0, 0);
  DrawText(s.dc, u"&Word", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r.right, Extent(s.dc, u"&Word").cx);
  r = Rect(0, 0, 0, 0);
  DrawText(s.dc, u"A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, Extent(s.dc, u"A&B").cx);

  // Right and centred, vertically centred: where the ink lands.
  struct Case { UINT flags; int minLeft, maxRight; };
  const int left = 20, right = 180;
  const Case cases[] = {{DT_LEFT, left, left + ww},
                        {DT_RIGHT, right - ww, right},
                        {DT_CENTER, left + (right - left - ww) / 2, left + (right - left + ww) / 2 + 1}};
  for (const Case& c : cases) {
    Surface t(200, 100);
    SelectObject(t.dc, f);
    SetBkMode(t.dc, TRANSPARENT);
    RECT box = Rect(left, 10, right, 90);
    DrawText(t.dc, word.c_str(), -1, &box, c.flags | DT_SINGLELINE | DT_VCENTER);
    RECT ink = InkBox(t, 200, 100);
    EXPECT_GE(ink.left, c.minLeft) << c.flags;
    EXPECT_LE(ink.right, c.maxRight) << c.flags;
    EXPECT_GE(ink.top, 50 - tm.tmHeight / 2 - 1) << c.flags;
    EXPECT_LE(ink.bottom, 50 + tm.tmHeight / 2 + 1) << c.flags;
    SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
  }

  // End ellipsis: the text is cut to fit and ends in dots; drawing stays
  // inside the rectangle.
  {
    Surface t(200, 40);
    SelectObject(t.dc, f);
    SetBkMode(t.dc, TRANSPARENT);
    RECT box = Rect(0, 0, 60, 20);
    DrawText(t.dc, u"A rather long caption text", -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT ink = InkBox(t, 200, 40);
    EXPECT_LE(ink.right, 60);
    EXPECT_GT(ink.right, 40);
    SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
  }
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

}  // namespace

// ---- Other surfaces -------------------------------------------------------------
namespace {

// A context over a painter that stays active, as a printer page has it.
TEST(GdiSurfaces, PainterContextDrawsThroughThePainter) {
  QImage sheet(200, 100, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    gdiqt::PainterSurface page{200, 100, 600, 600, 220, 130, 10, 15};
    HDC dc = gdiqt::CreatePainterDC(&painter, page);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 220);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 15);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    Rectangle(dc, 10, 10, 30, 30);
    MoveToEx(dc, 50, 5, nullptr);
    LineTo(dc, 90, 5);
    RECT r = Rect(100, 10, 120, 20);
    FillRect(dc, &r, red);
    SetViewportOrgEx(dc, 100, 50, nullptr);
    IntersectClipRect(dc, 0, 0, 10, 10);  // device 100..110 x 50..60
    RECT big = Rect(-50, -50, 50, 50);
    FillRect(dc, &big, red);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // no pixel access on such surfaces
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteDC(dc);
  }
  auto at = [&](int x, int y) { return gdiqt::ToColorRef(sheet.pixel(x, y)); };
  EXPECT_EQ(at(10, 10), kBlack);
  EXPECT_EQ(at(29, 29), kBlack);
  EXPECT_EQ(at(20, 20), kRed);
  EXPECT_EQ(at(30, 30), kWhite);
  EXPECT_EQ(at(60, 5), kBlack);
  EXPECT_EQ(at(90, 5), kWhite);   // the end pixel stays out here too
  EXPECT_EQ(at(119, 19), kRed);
  EXPECT_EQ(at(105, 55), kRed);
  EXPECT_EQ(at(111, 55), kWhite);
  EXPECT_EQ(at(95, 45), kWhite);
}

// An image context limited to a window's update region.
TEST(GdiSurfaces, SystemClipBoundsEveryDrawing) {
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  HDC dc = gdiqt::CreateImageDC(&img);
  QRegion update(10, 10, 10, 10);
  gdiqt::SetSystemClip(dc, &update);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT all = Rect(0, 0, 40, 40);
  FillRect(dc, &all, blue);
  SelectClipRgn(dc, nullptr);  // the context's own clip cannot widen it
  FillRect(dc, &all, blue);
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box, Rect(10, 10, 20, 20));
  EXPECT_EQ(gdiqt::ImageOfDC(dc), &img);
  DeleteObject(blue);
  DeleteDC(dc);
  EXPECT_EQ(gdiqt::ToColorRef(img.pixel(15, 15)), kBlue);
  EXPECT_EQ(gdiqt::ToColorRef(img.pixel(5, 5)), kWhite);
  EXPECT_EQ(gdiqt::ToColorRef(img.pixel(20, 20)), kWhite);
  // An image of another layout is brought to 32 bits, not written past.
  QImage packed(8, 8, QImage::Format_RGB888);
  packed.fill(Qt::white);
  HDC pdc = gdiqt::CreateImageDC(&packed);
  EXPECT_EQ(packed.depth(), 32);
  SetPixel(pdc, 7, 7, kRed);
  EXPECT_EQ(gdiqt::ToColorRef(packed.pixel(7, 7)), kRed);
  EXPECT_EQ(gdiqt::ToColorRef(packed.pixel(6, 7)), kWhite);
  DeleteDC(pdc);
}

}  // namespace
