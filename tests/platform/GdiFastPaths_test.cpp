// The fast routes of the drawing interface (blits by whole rows, lines with
// their pen and clip resolved once, one painter per context) against the
// plain pixel-by-pixel routes: every case is drawn both ways on the same
// speckled picture and the two pictures must agree in every pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/internal/GdiQt.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory context over a bitmap speckled from `seed` (colour, or black and
// white when monochrome).
struct Speckled {
  Speckled(int w, int h, unsigned seed, bool mono = false) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
    QImage* img = gdiqt::ImageOfDC(dc);
    std::uint32_t v = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        v = v * 1664525u + 1013904223u;
        QRgb c = 0xFF000000u | (v >> 8);
        if (mono) c = (v >> 20) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
        img->setPixel(x, y, c);
      }
  }
  ~Speckled() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  QImage Picture() const { return gdiqt::ImageOfDC(dc)->copy(); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Where the two pictures differ, for the failure message.
std::string Differences(const QImage& exact, const QImage& fast) {
  if (exact.size() != fast.size()) return "sizes differ";
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < exact.height(); ++y)
    for (int x = 0; x < exact.width(); ++x)
      if (exact.pixel(x, y) != fast.pixel(x, y)) {
        if (count < 5)
          out << " (" << x << "," << y << ") " << std::hex << exact.pixel(x, y) << " vs " << fast.pixel(x, y)
              << std::dec;
        ++count;
      }
  if (count) out << " -- " << count << " pixels differ";
  return out.str();
}

// Draws `draw` onto a fresh speckled picture (with a speckled source
// context) once on the plain routes and once on the fast ones.
void ExpectSamePixels(const std::function<void(HDC dst, HDC src)>& draw, bool monoDst = false,
                      bool monoSrc = false, int w = 61, int h = 37) {
  QImage pictures[2];
  for (int pass = 0; pass < 2; ++pass) {
    gdiqt::SetExactPaths(pass == 0);
    Speckled dst(w, h, 7, monoDst), src(w - 9, h - 5, 11, monoSrc);
    draw(dst.dc, src.dc);
    pictures[pass] = dst.Picture();
  }
  gdiqt::SetExactPaths(false);
  EXPECT_TRUE(pictures[0] == pictures[1]) << Differences(pictures[0], pictures[1]);
}

void ClipTo(HDC dc, int clip) {
  if (clip == 1) IntersectClipRect(dc, 4, 3, 50, 30);
  if (clip == 2) {
    // Two separate rectangles and a hole: a region of several rectangles.
    HRGN a = CreateRectRgn(2, 2, 30, 20), b = CreateRectRgn(25, 15, 58, 35), hole = CreateRectRgn(10, 8, 14, 12);
    CombineRgn(a, a, b, RGN_OR);
    CombineRgn(a, a, hole, RGN_DIFF);
    SelectClipRgn(dc, a);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(hole);
  }
}

const char* const kClipNames[] = {"unclipped", "clip box", "clip region"};

}  // namespace

// ---- blits ----------------------------------------------------------------------

TEST(GdiFastPaths, BlitsMatchThePixelRouteForEveryRasterOperation) {
  const DWORD rops[] = {SRCCOPY, SRCPAINT, SRCAND,   SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGECOPY,
                        MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS,
                        0x00B8074Au, 0x00E20746u, 0x001D0000u};
  struct Geometry {
    const char* name;
    int x, y, w, h, xs, ys, ws, hs;
  } geometries[] = {
      {"one to one", 3, 2, 40, 25, 5, 4, 40, 25},
      {"partly outside the source", -6, 5, 70, 40, 20, -3, 70, 40},
      {"stretched", 1, 1, 55, 33, 2, 2, 17, 9},
      {"shrunk", 4, 4, 13, 11, 0, 0, 50, 31},
      {"mirrored", 50, 30, -40, -22, 3, 3, 40, 22},
  };
  for (DWORD rop : rops)
    for (const Geometry& g : geometries)
      for (int clip = 0; clip < 3; ++clip)
        for (int hatch = 0; hatch < 2; ++hatch) {
          SCOPED_TRACE(testing::Message() << std::hex << rop << std::dec << ", " << g.name << ", " << kClipNames[clip]
                                          << (hatch ? ", hatched brush" : ", solid brush"));
          ExpectSamePixels([&](HDC dst, HDC src) {
            ClipTo(dst, clip);
            HBRUSH brush = hatch ? CreateHatchBrush(HS_DIAGCROSS, kBlue) : CreateSolidBrush(RGB(200, 60, 10));
            HGDIOBJ old = SelectObject(dst, brush);
            SetBkColor(dst, RGB(0, 128, 0));
            StretchBlt(dst, g.x, g.y, g.w, g.h, src, g.xs, g.ys, g.ws, g.hs, rop);
            SelectObject(dst, old);
            DeleteObject(brush);
          });
        }
}

TEST(GdiFastPaths, BlitsBetweenColourAndMonochromeAndOntoThemselves) {
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, 0x00B8074Au};
  for (DWORD rop : rops)
    for (int kind = 0; kind < 3; ++kind)
      for (int clip = 0; clip < 3; ++clip) {
        SCOPED_TRACE(testing::Message() << std::hex << rop << std::dec << ", kind " << kind << ", "
                                        << kClipNames[clip]);
        const bool monoDst = kind == 1, monoSrc = kind == 2;
        ExpectSamePixels(
            [&](HDC dst, HDC src) {
              ClipTo(dst, clip);
              SetTextColor(dst, kRed);
              SetBkColor(dst, RGB(0, 255, 0));
              SetBkColor(src, RGB(255, 255, 255));
              BitBlt(dst, 2, 3, 45, 28, src, 1, 1, rop);
              // A copy within one picture reads it as it was before.
              BitBlt(dst, 5, 4, 30, 20, dst, 0, 0, rop);
            },
            monoDst, monoSrc);
      }
}

// ---- outlines -------------------------------------------------------------------

TEST(GdiFastPaths, OutlinesMatchTheExactLineRuleForEveryPenStyle) {
  const UINT styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN};
  // Steep and flat edges both ways, ties, a vertex far outside, a repeated
  // vertex and a zero-length edge.
  const POINT shape[] = {{2, 2},   {58, 9},  {40, 35}, {40, 35}, {-30000, 20}, {10, 33},
                         {11, 3},  {31, 17}, {31, 17}, {59, 36}, {60, 0},      {2, 30000}};
  for (UINT style : styles)
    for (int width : {1, 3})
      for (int rop : rops)
        for (int bk : {OPAQUE, TRANSPARENT})
          for (int clip = 0; clip < 3; ++clip) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", width " << width << ", rop " << rop
                                            << ", bk " << bk << ", " << kClipNames[clip]);
            ExpectSamePixels([&](HDC dc, HDC) {
              ClipTo(dc, clip);
              HPEN pen = CreatePen(int(style), width, RGB(30, 90, 200));
              HGDIOBJ oldPen = SelectObject(dc, pen);
              HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
              SetROP2(dc, rop);
              SetBkMode(dc, bk);
              SetBkColor(dc, RGB(250, 200, 0));
              Polygon(dc, shape, int(std::size(shape)));
              Polyline(dc, shape + 1, 6);
              MoveToEx(dc, 60, 36, nullptr);
              LineTo(dc, 0, 5);
              LineTo(dc, 33, 0);
              Rectangle(dc, 8, 6, 47, 29);
              SelectObject(dc, oldBrush);
              SelectObject(dc, oldPen);
              DeleteObject(pen);
            });
          }
}

// ---- fills ------------------------------------------------------------------------

TEST(GdiFastPaths, FillsShareOnePainterWithTheSamePixels) {
  // Polygons, shapes and text mixed with pixel writes and blits on one
  // context: the shared painter and the pixel routes write the same picture
  // in the same order.
  const POINT star[] = {{30, 1}, {38, 34}, {3, 12}, {58, 12}, {22, 34}};
  const POINT far[] = {{-40000, -40000}, {40000, 10}, {20, 40000}};
  for (int clip = 0; clip < 3; ++clip)
    for (int mode : {ALTERNATE, WINDING})
      for (int hatch = 0; hatch < 2; ++hatch) {
        SCOPED_TRACE(testing::Message() << kClipNames[clip] << ", mode " << mode << ", hatch " << hatch);
        ExpectSamePixels([&](HDC dc, HDC src) {
          ClipTo(dc, clip);
          SetPolyFillMode(dc, mode);
          HBRUSH brush = hatch ? CreateHatchBrush(HS_CROSS, kRed) : CreateSolidBrush(RGB(10, 200, 90));
          HGDIOBJ oldBrush = SelectObject(dc, brush);
          Polygon(dc, star, 5);
          SetPixel(dc, 30, 20, kBlue);
          BitBlt(dc, 20, 10, 10, 10, src, 0, 0, SRCCOPY);
          Polygon(dc, far, 3);
          Ellipse(dc, 5, 5, 25, 20);
          RECT r = {40, 2, 55, 9};
          FillRect(dc, &r, brush);
          SetViewportOrgEx(dc, 4, -3, nullptr);
          Polygon(dc, star, 5);
          SetROP2(dc, R2_XORPEN);
          Polygon(dc, star, 5);
          SetROP2(dc, R2_COPYPEN);
          SelectObject(dc, oldBrush);
          DeleteObject(brush);
          // The clip changes between shapes drawn by the shared painter.
          IntersectClipRect(dc, 0, 0, 30, 30);
          Pie(dc, 0, 0, 40, 40, 40, 20, 20, 0);
          SelectClipRgn(dc, nullptr);
          Chord(dc, 30, 10, 60, 36, 30, 20, 60, 30);
        });
      }
}

TEST(GdiFastPaths, PolygonFillsMatchForManyShapes) {
  // Random polygons (slivers, self-crossing stars, vertices far outside)
  // filled and outlined in both fill modes, clipped and unclipped.
  std::uint32_t v = 12345;
  auto next = [&v](int lo, int hi) {
    v = v * 1664525u + 1013904223u;
    return lo + int((v >> 8) % std::uint32_t(hi - lo + 1));
  };
  for (int clip = 0; clip < 3; ++clip)
    for (int mode : {ALTERNATE, WINDING}) {
      SCOPED_TRACE(testing::Message() << kClipNames[clip] << ", mode " << mode);
      const std::uint32_t seed = v * 31 + 7;
      ExpectSamePixels([&](HDC dc, HDC) {
        v = seed;  // the same shapes on both routes
        ClipTo(dc, clip);
        SetPolyFillMode(dc, mode);
        HBRUSH brush = CreateSolidBrush(RGB(10, 200, 90));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        for (int k = 0; k < 150; ++k) {
          std::vector<POINT> pts(size_t(next(3, 24)));
          const int kind = next(0, 3);
          for (POINT& p : pts) {
            if (kind == 0) p = {next(-20, 80), next(-20, 57)};           // anywhere
            if (kind == 1) p = {next(20, 22), next(0, 37)};              // a sliver
            if (kind == 2) p = {next(-40000, 40000), next(-40000, 40000)}; // far
            if (kind == 3) p = {next(0, 60) / 7 * 7, next(0, 37) / 5 * 5}; // on a grid
          }
          SetROP2(dc, next(0, 5) == 0 ? R2_NOTXORPEN : R2_COPYPEN);
          Polygon(dc, pts.data(), int(pts.size()));
        }
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
      });
    }
}

TEST(GdiFastPaths, SharedPainterFollowsAReplacedPictureAndLeavesOtherPaintersFree) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 20, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(dc, red);
  SelectObject(dc, GetStockObject(NULL_PEN));
  const POINT square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  Polygon(dc, square, 4);
  EXPECT_EQ(GetPixel(dc, 5, 5), kRed);

  // Another painter on the same picture works while the context keeps its own.
  QImage* img = gdiqt::ImageOfDC(dc);
  {
    QPainter p(img);
    EXPECT_TRUE(p.isActive());
    p.fillRect(QRect(15, 15, 2, 2), Qt::blue);
  }
  EXPECT_EQ(GetPixel(dc, 15, 15), kBlue);

  // The picture is replaced (larger, new pixels) and copied: the next shape
  // lands on the new picture, and the copy keeps what it had.
  *img = QImage(40, 40, QImage::Format_RGB32);
  img->fill(Qt::white);
  const QImage before = *img;
  const POINT wide[] = {{20, 20}, {38, 20}, {38, 38}, {20, 38}};
  Polygon(dc, wide, 4);
  EXPECT_EQ(GetPixel(dc, 30, 30), kRed);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(before.pixel(30, 30), 0xFFFFFFFFu);

  // A context on another bitmap paints there, not on the old one.
  HBITMAP second = CreateCompatibleBitmap(nullptr, 20, 20);
  SelectObject(dc, second);
  Polygon(dc, square, 4);
  EXPECT_EQ(GetPixel(dc, 5, 5), kRed);
  SelectObject(dc, old);
  SelectObject(dc, oldBrush);  // a brush still selected is not deleted
  DeleteObject(second);
  DeleteObject(bitmap);
  DeleteObject(red);
  DeleteDC(dc);
}
