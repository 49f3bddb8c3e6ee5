// The drawing surface: colour routines, the status convention and the
// decisive pixels of shapes, gradients, dashes, clips and images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GdipTestSupport.h"
#include "platform/ComStream.h"

using namespace gdip_test;

// The pixel tests draw on a Surface through a TGPGraphics made from its DC, then read single
// pixels back with Px and compare them through Near, whose last argument is the tolerance. The
// graphics object lives in an inner block, so it is gone before the first pixel is read. Tolerance
// is 0 where a pixel must be exact and larger where coverage or a gradient mixes colours. The
// other tests check statuses, image properties and colour values directly.
TEST(GdipColours, ConversionTable) {
  // A COLORREF keeps red in its low byte and ARGB keeps blue there. So 0x00336699 is red 99, green
  // 66, blue 33, and becomes 0xFF996633 with full alpha.
  const struct {
    const char* what;
    Cardinal got, want;
  } cases[] = {
      {"plain colour swaps red and blue", ColorToARGB(0x00336699), 0xFF996633u},
      {"clNone loses its top byte", ColorToARGB(clNone), 0xFFFFFFFFu},
      {"alpha 0 keeps the colour", ColorToARGBAlpha(0, 0x00336699), 0x00996633u},
      {"alpha 128", ColorToARGBAlpha(128, clRed), 0x80FF0000u},
      {"opaque from bytes", OpaqueARGB(1, 2, 3), 0xFF010203u},
      {"composed", ComposeARGB(4, 1, 2, 3), 0x04010203u},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // clBtnFace names a system colour rather than a fixed value, so the expected result is built
  // from what the system reports at run time.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(ColorToARGB(clBtnFace),
            0xFF000000u | (Cardinal(GetRValue(face)) << 16) | (Cardinal(GetGValue(face)) << 8) | GetBValue(face));
  EXPECT_EQ(RedOfARGB(0x80112233), 0x11);
  EXPECT_EQ(GreenOfARGB(0x80112233), 0x22);
  EXPECT_EQ(BlueOfARGB(0x80112233), 0x33);
}

TEST(GdipStatus, FailureStaysUntilRead) {
  Surface s(4, 4);
  TGPGraphics g(s.DC());
  ASSERT_EQ(g.lastResult, Ok);
  EXPECT_EQ(g.SetSmoothingMode(99), InvalidParameter);
  // A later success returns its own Ok but does not wipe the stored failure. The first
  // GetLastStatus hands out InvalidParameter and resets it, so the second one reads Ok.
  EXPECT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
  EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeAntiAlias);
  EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), Ok);
}

TEST(GdipStatus, FailedAndEmptySurfaces) {
  TGPGraphics bad(static_cast<HDC>(nullptr));
  EXPECT_NE(bad.lastResult, Ok);
  // A query has no status to return, so a surface without a native object answers -1, the invalid
  // mode, which differs from the default mode 0.
  EXPECT_EQ(bad.GetSmoothingMode(), -1);
  // Deleting the context leaves a handle that is not null but no longer valid, a different case
  // from the null one above.
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  TGPGraphics dead(gone);
  EXPECT_EQ(dead.lastResult, OutOfMemory);
  EXPECT_EQ(dead.nativeGraphics, nullptr);

  // A null image is no error at construction. The failure shows only at the first drawing call,
  // which also records it in lastResult.
  TGPGraphics none(static_cast<TGPImage*>(nullptr));
  EXPECT_EQ(none.lastResult, Ok);
  EXPECT_EQ(none.nativeGraphics, nullptr);
  TGPPen pen(0xFF000000);
  EXPECT_EQ(none.DrawLine(&pen, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(none.lastResult, InvalidParameter);
}

TEST(GdipStatus, WrappersAreAllocatedZeroedAndFreed) {
  // Many small wrappers in a row: the allocator hands out and takes back.
  for (int i = 0; i < 100; ++i) {
    auto* p = new TGPGraphicsPath();
    // Ok is status 0. Each wrapper is deleted before the next is made, so a block may be reused
    // and must not show its former contents.
    EXPECT_EQ(p->lastResult, Ok);
    delete p;
  }
}

// Pixel centres sit on whole coordinates: a one-pixel line on y = 5 covers
// row 5 only, and a filled rectangle from 2 to 12 is half-covered on its
// first and last row when anti-aliased, exact when not.
TEST(GdipPixels, PixelCentresAndAntiAliasedEdges) {
  Surface s(20, 20);
  {
    TGPGraphics g(s.DC());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(0xFF000000, 1);
    g.DrawLine(&pen, 2, 5, 18, 5);
  }
  EXPECT_TRUE(Near(s.Px(10, 5), kBlack, 0));
  EXPECT_TRUE(Near(s.Px(10, 4), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(10, 6), kWhite, 0));

  // An outline covers both its edges: width + 1 pixels.
  Surface o(20, 20);
  {
    TGPGraphics g(o.DC());
    TGPPen pen(0xFF000000, 1);
    g.DrawRectangle(&pen, 2, 2, 10, 10);
  }
  // The edges run along x = 2 and x = 2 + 10 = 12. The columns on both sides of each edge must
  // stay untouched.
  for (int x : {2, 12}) EXPECT_TRUE(Near(o.Px(x, 6), kBlack, 0)) << x;
  for (int x : {1, 3, 11, 13}) EXPECT_TRUE(Near(o.Px(x, 6), kWhite, 0)) << x;

  // With centres on whole numbers, row 2 spans 1.5 to 2.5 and the shape starts at 2, so half of it
  // is covered and black on white gives about 128. Without smoothing, rows 2 to 11 are filled, ten
  // in all, and row 12 is the first one left white.
  const struct {
    int smoothing, row;
    COLORREF want;
    int tol;
  } rows[] = {
      {SmoothingModeAntiAlias, 1, kWhite, 0},  {SmoothingModeAntiAlias, 2, RGB(128, 128, 128), 24},
      {SmoothingModeAntiAlias, 7, kBlack, 0},  {SmoothingModeAntiAlias, 12, RGB(128, 128, 128), 24},
      {SmoothingModeAntiAlias, 13, kWhite, 0}, {SmoothingModeNone, 2, kBlack, 0},
      {SmoothingModeNone, 11, kBlack, 0},      {SmoothingModeNone, 12, kWhite, 0},
  };
  for (const auto& r : rows) {
    Surface t(20, 20);
    {
      TGPGraphics g(t.DC());
      g.SetSmoothingMode(r.smoothing);
      TGPSolidBrush b(0xFF000000);
      g.FillRectangle(&b, 2, 2, 10, 10);
    }
    EXPECT_TRUE(Near(t.Px(6, r.row), r.want, r.tol)) << "smoothing " << r.smoothing << " row " << r.row;
  }
}

TEST(GdipPixels, LinearGradientEndColours) {
  const ARGB red = 0xFFFF0000, blue = 0xFF0000FF;
  // Horizontally, x = 39 is 39/40 of the way, about 6 steps short of pure blue, hence the wider
  // tolerance at the end. On the forward diagonal the position is (x + y) / 80, so the corner (39,
  // 0) comes to 0.49, as good as half way. The backward diagonal starts at the top right, which
  // makes (0, 0) its middle.
  const struct {
    LinearGradientMode mode;
    int sx, sy;  // start pixel: the first colour
    int ex, ey;  // last pixel: nearly the second
    int mx, my;  // a pixel that lies half way
  } cases[] = {
      {LinearGradientModeHorizontal, 0, 5, 39, 5, 20, 0},
      {LinearGradientModeVertical, 5, 0, 5, 39, 0, 20},
      {LinearGradientModeForwardDiagonal, 0, 0, 39, 39, 39, 0},
      {LinearGradientModeBackwardDiagonal, 39, 0, 0, 39, 0, 0},
  };
  for (const auto& c : cases) {
    Surface s(40, 40);
    {
      TGPGraphics g(s.DC());
      // The brush covers just the filled area. A smaller one would repeat the gradient inside it.
      TGPLinearGradientBrush b(MakeGPRectF(0, 0, 40, 40), red, blue, c.mode);
      ASSERT_EQ(b.lastResult, Ok);
      g.FillRectangle(&b, 0, 0, 40, 40);
    }
    EXPECT_TRUE(Near(s.Px(c.sx, c.sy), kRed, 8)) << "mode " << c.mode;
    EXPECT_TRUE(Near(s.Px(c.ex, c.ey), kBlue, 16)) << "mode " << c.mode;
    EXPECT_TRUE(Near(s.Px(c.mx, c.my), RGB(128, 0, 128), 16)) << "mode " << c.mode;
  }
}

TEST(GdipPixels, PathGradientCentreEdgeAndOutside) {
  // A green ground cannot be mistaken for the black, white or grey of the brush, so unpainted
  // pixels stand out.
  Surface s(41, 41, RGB(0, 255, 0));
  {
    TGPGraphics g(s.DC());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPGraphicsPath path;
    path.AddEllipse(0, 0, 40, 40);
    TGPPathGradientBrush b(&path);
    ASSERT_EQ(b.lastResult, Ok);
    EXPECT_EQ(b.SetCenterPoint(MakeGPPoint(20, 20)), Ok);
    EXPECT_EQ(b.SetCenterColor(0xFFFFFFFF), Ok);
    ARGB edge = 0xFF000000;
    // The count is passed by reference: it goes in as the number of colours given and comes back
    // as the number used. One colour serves the whole edge.
    Integer count = 1;
    EXPECT_EQ(b.SetSurroundColors(&edge, count), Ok);
    EXPECT_EQ(count, 1);
    // A rectangle larger than the path: outside the path nothing is painted.
    g.FillRectangle(&b, 0, 0, 41, 41);
  }
  EXPECT_TRUE(Near(s.Px(20, 20), kWhite, 16));
  // 18 of 20 pixels from the centre leaves a tenth of white, about 26, which the tolerance of 40
  // allows. The next sample lies 10 of 20 out, half way, hence 128.
  EXPECT_TRUE(Near(s.Px(20, 2), kBlack, 40));
  EXPECT_TRUE(Near(s.Px(10, 20), RGB(128, 128, 128), 24));
  // The corner samples are about 27 pixels from the centre (19 across and 19 down), beyond the
  // radius of 20.
  EXPECT_TRUE(Near(s.Px(1, 1), RGB(0, 255, 0), 0));
  EXPECT_TRUE(Near(s.Px(39, 39), RGB(0, 255, 0), 0));
}

TEST(GdipPixels, PathGradientColoursPerPointAndPresets) {
  // A square whose corners carry their own colours; the centre is grey.
  Surface s(41, 41);
  {
    TGPGraphics g(s.DC());
    TGPGraphicsPath square;
    square.AddRectangle(MakeGPRectF(0, 0, 40, 40));
    TGPPathGradientBrush b(&square);
    b.SetCenterColor(0xFF808080);
    // The colours follow the rectangle's points: top left, top right, bottom right, bottom left.
    // Another order would swap the corners checked below.
    const ARGB corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    Integer count = 4;
    ASSERT_EQ(b.SetSurroundColors(corners, count), Ok);
    g.FillPath(&b, &square);
  }
  EXPECT_TRUE(Near(s.Px(1, 1), kRed, 40));
  EXPECT_TRUE(Near(s.Px(39, 1), RGB(0, 255, 0), 40));
  EXPECT_TRUE(Near(s.Px(39, 39), kBlue, 40));
  EXPECT_TRUE(Near(s.Px(1, 39), RGB(255, 255, 0), 40));
  EXPECT_TRUE(Near(s.Px(20, 20), RGB(128, 128, 128), 8));

  // A preset blend runs from the boundary (0) to the centre (1).
  Surface p(41, 41);
  {
    TGPGraphics g(p.DC());
    TGPGraphicsPath circle;
    circle.AddEllipse(0, 0, 40, 40);
    TGPPathGradientBrush b(&circle);
    b.SetCenterPoint(MakeGPPointF(20, 20));
    const ARGB colors[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    // The first colour belongs to the edge, so the list reads from outside in: blue, green, red.
    // The pixel (20, 10) is half way and green; (20, 1) is at 0.05, a tenth of the way from blue
    // to green.
    const Single positions[3] = {0, 0.5f, 1};
    ASSERT_EQ(b.SetInterpolationColors(colors, positions, 3), Ok);
    g.FillPath(&b, &circle);
  }
  EXPECT_TRUE(Near(p.Px(20, 20), kRed, 16));
  EXPECT_TRUE(Near(p.Px(20, 10), RGB(0, 255, 0), 40));
  EXPECT_TRUE(Near(p.Px(20, 1), kBlue, 40));
}

TEST(GdipPixels, DashedPenLeavesGaps) {
  // Dashes of a four-pixel pen: 12 on, 4 off.
  Surface s(40, 20);
  {
    TGPGraphics g(s.DC());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // Dash lengths scale with the pen width: 3 x 4 on and 1 x 4 off, a period of 16. Dashes cover
    // 0 to 12, 16 to 28 and from 32 on.
    TGPPen pen(0xFF000000, 4);
    EXPECT_EQ(pen.SetDashStyle(DashStyleDash), Ok);
    EXPECT_EQ(pen.GetDashStyle(), DashStyleDash);
    g.DrawLine(&pen, 0, 10, 40, 10);
  }
  for (int x : {2, 6, 10, 18, 26}) EXPECT_TRUE(Near(s.Px(x, 10), kBlack, 0)) << x;
  // The samples keep clear of 12, 16, 28 and 32, where a dash ends or begins within a pixel and
  // smoothing leaves grey.
  for (int x : {13, 14, 29, 30}) EXPECT_TRUE(Near(s.Px(x, 10), kWhite, 0)) << x;
  // The line is 4 wide around y = 10 and reaches from 8 to 12, so row 5 is outside.
  EXPECT_TRUE(Near(s.Px(6, 5), kWhite, 0));
}

TEST(GdipPixels, ClipsFromRegionsPathsAndTheContext) {
  Surface s(30, 30);
  {
    TGPGraphics g(s.DC());
    // The region takes in pixels 5 to 14 in both directions. The exclusion then cuts out 8 and 9,
    // which makes (10, 10) the first black pixel past the hole.
    TGPRegion clip(MakeGPRectF(5, 5, 10, 10));
    EXPECT_EQ(g.SetClip(&clip), Ok);
    EXPECT_EQ(g.ExcludeClip(MakeGPRectF(8, 8, 2, 2)), Ok);
    TGPSolidBrush b(0xFF000000);
    g.FillRectangle(&b, 0, 0, 30, 30);
  }
  EXPECT_TRUE(Near(s.Px(4, 7), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(5, 7), kBlack, 0));
  EXPECT_TRUE(Near(s.Px(14, 7), kBlack, 0));
  EXPECT_TRUE(Near(s.Px(15, 7), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(8, 8), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(10, 10), kBlack, 0));

  // A path clip, then back to nothing.
  Surface p(30, 30);
  {
    TGPGraphics g(p.DC());
    TGPGraphicsPath circle;
    circle.AddEllipse(0, 0, 20, 20);
    // The clip circle has centre (10, 10) and radius 10. The pixel (1, 1) is inside its bounding
    // box but 12.7 from the centre, so a clip to the box alone would fail here.
    g.SetClip(&circle);
    TGPSolidBrush b(0xFF000000);
    g.FillRectangle(&b, 0, 0, 30, 30);
    // Without the reset, the second fill at 25 to 29 would lie wholly outside the circle and leave
    // nothing.
    g.ResetClip();
    g.FillRectangle(&b, 25, 25, 5, 5);
  }
  EXPECT_TRUE(Near(p.Px(10, 10), kBlack, 0));
  EXPECT_TRUE(Near(p.Px(1, 1), kWhite, 0));
  EXPECT_TRUE(Near(p.Px(22, 10), kWhite, 0));
  EXPECT_TRUE(Near(p.Px(27, 27), kBlack, 0));

  // The context's own clip and origin as they stand when the surface is made.
  Surface c(30, 30);
  // The origin must move before the clip is set, since IntersectClipRect takes logical
  // coordinates: 0 to 5 then means device pixels 10 to 14.
  SetViewportOrgEx(c.DC(), 10, 10, nullptr);
  IntersectClipRect(c.DC(), 0, 0, 5, 5);
  {
    TGPGraphics g(c.DC());
    TGPSolidBrush b(0xFF000000);
    g.FillRectangle(&b, 0, 0, 30, 30);
  }
  // Origin and clip are put back so that the context works in device pixels again for the samples
  // below.
  SetViewportOrgEx(c.DC(), 0, 0, nullptr);
  SelectClipRgn(c.DC(), nullptr);
  EXPECT_TRUE(Near(c.Px(9, 9), kWhite, 0));
  EXPECT_TRUE(Near(c.Px(10, 10), kBlack, 0));
  EXPECT_TRUE(Near(c.Px(14, 14), kBlack, 0));
  EXPECT_TRUE(Near(c.Px(15, 15), kWhite, 0));
}

TEST(GdipPixels, GraphicsOnABitmapAndWorldTransform) {
  TGPBitmap bmp(10, 10, PixelFormat32bppARGB);
  ASSERT_EQ(bmp.lastResult, Ok);
  // The caller owns the returned object. It is declared after the bitmap it draws on and is
  // therefore destroyed before it.
  std::unique_ptr<TGPGraphics> g(TGPGraphics::FromImage(&bmp));
  ASSERT_EQ(g->lastResult, Ok);
  // The 2 by 2 square at the origin lands on x 3 to 4 and y 4 to 5, so (2, 4) is the pixel just
  // left of it.
  EXPECT_EQ(g->TranslateTransform(3, 4), Ok);
  TGPSolidBrush b(0xFF112233);
  g->FillRectangle(&b, 0, 0, 2, 2);
  ARGB c = 0;
  EXPECT_EQ(bmp.GetPixel(3, 4, c), Ok);
  EXPECT_EQ(c, 0xFF112233u);
  EXPECT_EQ(bmp.GetPixel(2, 4, c), Ok);
  EXPECT_EQ(c, 0u);  // a new ARGB bitmap is transparent
  // Valid columns are 0 to 9; 10 is one past the end and is refused.
  EXPECT_EQ(bmp.GetPixel(10, 0, c), InvalidParameter);

  // Palette bitmaps cannot be drawn on.
  TGPBitmap indexed(4, 4, PixelFormat8bppIndexed);
  EXPECT_TRUE(indexed.HasPalette());
  std::unique_ptr<TGPGraphics> ig(TGPGraphics::FromImage(&indexed));
  // An object comes back even for a refused bitmap, so the failure has to be read from lastResult,
  // not from a null pointer.
  EXPECT_EQ(ig->lastResult, OutOfMemory);
}

TEST(GdipImages, FormatsDepthAndLoading) {
  // The last row has 32 bits but no alpha, so depth alone does not decide HasAlphaChannel.
  const struct {
    Integer format;
    bool alpha;
    Integer depth;
  } formats[] = {{PixelFormat32bppARGB, true, 32}, {PixelFormat24bppRGB, false, 24}, {PixelFormat32bppRGB, false, 32}};
  for (const auto& f : formats) {
    TGPBitmap b(4, 4, f.format);
    EXPECT_EQ(b.HasAlphaChannel(), f.alpha) << f.format;
    EXPECT_EQ(b.GetPixelDepth(), f.depth) << f.format;
    EXPECT_FALSE(b.HasPalette());
  }

  // A PNG written to a stream comes back as a PNG of the same size and pixels.
  TGPBitmap src(3, 2, PixelFormat32bppARGB);
  src.SetPixel(1, 1, 0xFF00FF00);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_EQ(src.Save(stream, ImageEncoderClsid(ImageEncoderCodePNG)), Ok);
  // Saving leaves the stream position behind the written data, so reading must start with a
  // rewind. The same holds after the first load below.
  stream->Seek(0, STREAM_SEEK_SET, nullptr);
  TGPImage png(stream);
  EXPECT_EQ(png.lastResult, Ok);
  EXPECT_EQ(png.GetFormat(), ifPNG);
  EXPECT_EQ(png.GetWidth(), 3u);
  EXPECT_EQ(png.GetHeight(), 2u);
  stream->Seek(0, STREAM_SEEK_SET, nullptr);
  // The second load is a TGPBitmap because the pixel is read back with GetPixel.
  TGPBitmap back(stream);
  ARGB c = 0;
  back.GetPixel(1, 1, c);
  EXPECT_EQ(c, 0xFF00FF00u);
  stream->Release();

  // A bitmap file keeps its kind too.
  IStream* bmpStream = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &bmpStream);
  EXPECT_EQ(src.Save(bmpStream, ImageEncoderClsid(ImageEncoderCodeBMP)), Ok);
  bmpStream->Seek(0, STREAM_SEEK_SET, nullptr);
  TGPImage bmp(bmpStream);
  EXPECT_EQ(bmp.GetFormat(), ifBMP);
  EXPECT_EQ(bmp.GetWidth(), 3u);
  bmpStream->Release();

  // Bytes that are no picture.
  IStream* junk = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &junk);
  // 13 is the length of the text without its terminating zero.
  junk->Write("not a picture", 13, nullptr);
  junk->Seek(0, STREAM_SEEK_SET, nullptr);
  TGPImage bad(junk);
  EXPECT_EQ(bad.lastResult, UnknownImageFormat);
  EXPECT_EQ(bad.GetFormat(), ifUndefined);
  // A failed load leaves an object that can still be queried: it answers with an undefined format
  // and width 0.
  EXPECT_EQ(bad.GetWidth(), 0u);
  junk->Release();

  TGPImage missing(String(u"/nonexistent/picture.png"));
  EXPECT_EQ(missing.lastResult, FileNotFound);
}

TEST(GdipPixels, TexturesAndHatchesKeepWholePixels) {
  // A chequered tile: red where x and y are both even or both odd, blue elsewhere. Repeated over
  // the surface, (4, 3) falls on tile pixel (0, 1) and is blue, while (5, 3) falls on (1, 1) and
  // is red.
  TGPBitmap tile(2, 2, PixelFormat32bppARGB);
  tile.SetPixel(0, 0, 0xFFFF0000);
  tile.SetPixel(1, 0, 0xFF0000FF);
  tile.SetPixel(0, 1, 0xFF0000FF);
  tile.SetPixel(1, 1, 0xFFFF0000);
  for (int smoothing : {SmoothingModeNone, SmoothingModeAntiAlias}) {
    Surface s(8, 8);
    {
      TGPGraphics g(s.DC());
      g.SetSmoothingMode(smoothing);
      TGPTextureBrush b(&tile);
      ASSERT_EQ(b.lastResult, Ok);
      g.FillRectangle(&b, 0, 0, 8, 8);
    }
    // Tolerance 0 in both modes: if smoothing shifted the tile by half a pixel, red and blue would
    // blend.
    EXPECT_TRUE(Near(s.Px(2, 2), kRed, 0)) << smoothing;
    EXPECT_TRUE(Near(s.Px(3, 2), kBlue, 0)) << smoothing;
    EXPECT_TRUE(Near(s.Px(4, 3), kBlue, 0)) << smoothing;
    EXPECT_TRUE(Near(s.Px(5, 3), kRed, 0)) << smoothing;
  }
  Surface h(10, 10);
  {
    TGPGraphics g(h.DC());
    TGPHatchBrush b(HatchStyleHorizontal, 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(b.GetHatchStyle(), HatchStyleHorizontal);
    g.FillRectangle(&b, 0, 0, 10, 10);
  }
  // The hatch pattern is 8 pixels high with its line in the first row, so rows 0 and 8 are black
  // and row 7 is still background.
  EXPECT_TRUE(Near(h.Px(3, 0), kBlack, 0));
  EXPECT_TRUE(Near(h.Px(3, 1), kWhite, 0));
  EXPECT_TRUE(Near(h.Px(3, 7), kWhite, 0));
  EXPECT_TRUE(Near(h.Px(3, 8), kBlack, 0));
}

TEST(GdipImages, ColourKeyAndRoundedDestination) {
  TGPBitmap glyph(2, 1, PixelFormat32bppARGB);
  glyph.SetPixel(0, 0, 0xFFFF00FF);  // the transparent colour
  glyph.SetPixel(1, 0, 0xFF0000FF);
  Surface s(10, 10);
  {
    TGPGraphics g(s.DC());
    TGPImageAttributes attrs;
    // The lower and upper bounds are equal, so only this exact colour drops out. Pixel 0 keeps the
    // white ground and pixel 1 is drawn blue.
    EXPECT_EQ(attrs.SetColorKey(0xFFFF00FF, 0xFFFF00FF), Ok);
    g.DrawImage(&glyph, MakeGPRectF(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attrs);
  }
  EXPECT_TRUE(Near(s.Px(0, 0), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(1, 0), kBlue, 0));

  // (0.5, 1.5, 2.5, 3.5) rounds half to even: (0, 2, 2, 4).
  TGPBitmap dot(1, 1, PixelFormat32bppARGB);
  dot.SetPixel(0, 0, 0xFFFF0000);
  Surface t(10, 10);
  {
    TGPGraphics g(t.DC());
    EXPECT_EQ(g.DrawImageRect(&dot, MakeGPRectF(0.5f, 1.5f, 2.5f, 3.5f)), Ok);
  }
  // The rounded rectangle covers columns 0 to 1 and rows 2 to 5. Rounding halves up would give x =
  // 1 and width 3, leaving (0, 2) white and painting (2, 2).
  EXPECT_TRUE(Near(t.Px(0, 2), kRed, 0));
  EXPECT_TRUE(Near(t.Px(1, 5), kRed, 0));
  EXPECT_TRUE(Near(t.Px(2, 2), kWhite, 0));
  EXPECT_TRUE(Near(t.Px(0, 1), kWhite, 0));
  EXPECT_TRUE(Near(t.Px(0, 6), kWhite, 0));
}
