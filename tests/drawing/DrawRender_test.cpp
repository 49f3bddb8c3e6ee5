// Rendering a drawing, checked on the few pixels that decide each behaviour:
// the fill inside a section and the background outside it, outline edges,
// the axis and limit lines, the overlay's markers, and the pixel a line
// leaves out at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "DrawTestSupport.h"
#include "classlib/Graphics.h"
#include "drawing/DrawFile.h"
#include "drawing/DrawRender.h"

using namespace drawing_test;

namespace {

// Every colour of the setup different and every line solid, so that each
// pixel tells which step painted it.
void DistinctColours(TDrawSetup& s) {
  s.ColorBackground = clWhite;
  s.ColorLine = clBlack;
  s.ColorCenterLine = clRed;
  s.ColorLimitLine = clTeal;
  s.colorLimitUpLine = clFuchsia;
  s.ColorKnife = clOlive;
  s.ColorPointKnife = clMaroon;
  s.ColorPoint = clNavy;
  s.ColorLeftBorder = clLime;
  s.ColorRightBorder = clGreen;
  s.ColorSpindlePen = clGray;
  s.ColorSpindleBrush = clSilver;
  s.StyleCenterLine = psSolid;
  s.StyleLimitLine = psSolid;
  s.StyleLimitUpLine = psSolid;
  s.StyleKnife = psSolid;
  s.StyleLine = psSolid;
}

constexpr TColor Yellow = clYellow;  // the fill of layer 1
constexpr TColor Blue = clBlue;      // the fill of layer 2

TColor At(TBitmap* b, Integer x, Integer y) { return b->Canvas()->Pixels(x, y); }
TColor At(TBitmap* b, const oMousePoint& p) { return At(b, p.x, p.y); }

// True when one of the pixels x - 1 .. x + 1 of row y has the colour (for
// points in the middle of a slanted line).
bool NearRow(TBitmap* b, Integer x, Integer y, TColor c) {
  for (Integer dx = -1; dx <= 1; ++dx)
    if (At(b, x + dx, y) == c) return true;
  return false;
}

class DrawRenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = DrawCurveRendererFactory;
    InstallDrawRender();
    DistinctColours(setup);
  }
  void TearDown() override { DrawCurveRendererFactory = saved; }

  // A 100 x 40 stock in a 400 x 300 area (3.74 pixels per millimetre, Z = 0
  // on column 13, the axis on row 200): a plain contour at radius 10 with a
  // convex arc of radius 10 from Z = 40 to 60. The approach moves stay on
  // the bitmap.
  std::unique_ptr<TDrawCurve> Shaft() {
    auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 400, 300, false, 0);
    dc->LCObjects[0] = {Line(-1, 30, 0, 10), Line(0, 10, 40, 10), Arc(40, 10, 60, 10, 50, 10, 10),
                        Line(60, 10, 100, 10), Line(100, 10, 101, 30)};
    dc->SetScale();  // the approach points' pixels follow the new contour
    dc->init();
    return dc;
  }

  static void Redraw(TDrawCurve& dc) {
    dc.DrawProduct();
    dc.CopyBitmapToImage();
    dc.Draw();
  }
  static TDrawRender& R(TDrawCurve& dc) { return *DrawRenderOf(dc); }
  static TBitmap* Bmp(TDrawCurve& dc) { return R(dc).bitmap(); }
  static TBitmap* Pic(TDrawCurve& dc) { return R(dc).Picture(); }

  TDrawSetup setup;
  TDrawCurveRendererFactory saved;
};

// ---- arc stepping ------------------------------------------------------------

TEST(DrawRenderArc, StepIsOnePixelOfArcUpToRadius100AndAHundredthRadianBeyond) {
  // Upper half circles from the left end over the top to the right end.
  struct Case {
    Integer r;
    double theta;
  } cases[] = {{50, 1.0 / 50}, {100, 1.0 / 100}, {400, 0.01}, {2000, 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    oPoleSouradnic ps;
    TDrawRender::DrawCurveToBitmap(1000 - c.r, 1000, 1000 + c.r, 1000, 1000, 1000, 1, false, ps);
    // The first end, one vertex per step over pi radians, the exact last end.
    EXPECT_NEAR(double(ps.size()), std::numbers::pi / c.theta + 2, 1.5);
    ASSERT_GE(ps.size(), 3u);
    EXPECT_EQ(ps.front(), Point(1000 - c.r, 1000));
    EXPECT_EQ(ps.back(), Point(1000 + c.r, 1000));
    // Over the top: the middle vertex is near the circle's highest point.
    const TPoint mid = ps[ps.size() / 2];
    EXPECT_NEAR(mid.x, 1000, 2 + c.r * c.theta);
    EXPECT_NEAR(mid.y, 1000 - c.r, 1);
  }
}

TEST(DrawRenderArc, DirectionFollowsTheSignAndTheMirror) {
  // A quarter circle from the left end of the circle to its top (upper) or
  // from its left end to its bottom (lower): the walk always turns
  // clockwise on the screen, starting from S or from E.
  struct Case {
    Integer ex, ey;
    Extended rad;
    bool mirror;
    bool fromStart;
    Integer sideY;  // the sign of the rows the walk passes through
  } cases[] = {
      {100, 40, 1, false, true, -1},    // upper arc, forward from S over the top
      {100, 160, -1, false, false, 1},  // lower arc, backward from E along the bottom
      {100, 160, 1, true, false, 1},    // mirror image of an upper arc: backward
      {100, 40, -1, true, true, -1},    // mirror image of a lower arc: forward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ey * 10 + c.mirror);
    oPoleSouradnic ps;
    TDrawRender::DrawCurveToBitmap(40, 100, c.ex, c.ey, 100, 100, c.rad, c.mirror, ps);
    ASSERT_GE(ps.size(), 3u);
    EXPECT_EQ(ps.front(), c.fromStart ? Point(40, 100) : Point(c.ex, c.ey));
    EXPECT_EQ(ps.back(), c.fromStart ? Point(c.ex, c.ey) : Point(40, 100));
    for (const TPoint& p : ps) EXPECT_GE((p.y - 100) * c.sideY, 0) << p.x << "," << p.y;
    // About a quarter of the circle: 60 pixels of arc at 1/60 radian.
    EXPECT_NEAR(double(ps.size()), std::numbers::pi / 2 * 60 + 2, 2);
  }
}

TEST(DrawRenderArc, DegenerateAndRunawayWalksAreBounded) {
  // A start on the centre is the straight segment.
  oPoleSouradnic ps;
  TDrawRender::DrawCurveToBitmap(10, 10, 50, 20, 10, 10, 5, false, ps);
  EXPECT_EQ(ps, (oPoleSouradnic{Point(10, 10), Point(50, 20)}));

  // An end on the centre row left of the centre is never passed going
  // forward: the walk stops after its step limit, without the last segment.
  ps.clear();
  TDrawRender::DrawCurveToBitmap(100, 200, 0, 100, 100, 100, 1, false, ps);
  EXPECT_EQ(ps.size(), size_t(TDrawRender::MaxArcSteps) + 1);

  // Vertices are clamped to +-32767, the walk itself is not.
  ps.clear();
  TDrawRender::DrawLineToBitmap(40000, -40000, 5, -5, ps);
  EXPECT_EQ(ps, (oPoleSouradnic{Point(32767, -32767), Point(5, -5)}));
  ps.clear();
  TDrawRender::DrawCurveToBitmap(30000, 0, 50000, 0, 40000, 0, 1, false, ps);
  ASSERT_GE(ps.size(), 3u);
  for (const TPoint& p : ps) EXPECT_LE(p.x, 32767);
  EXPECT_EQ(ps.front(), Point(30000, 0));
  EXPECT_EQ(ps.back(), Point(32767, 0));
  EXPECT_EQ(ps[ps.size() / 2].y, -10000);  // the top of the circle
}

TEST(DrawRenderArc, BackwardWalkFromTheCentrePixelStopsAtOnceWithTheSamePixels) {
  // A backward walk starts at its end; an end on the centre pixel has a zero
  // offset that no turn moves. The first step decides the walk: either it
  // has passed the start at once (the final segment follows, as before) or
  // it would repeat the end up to the step limit, which adds no pixel.
  struct Case {
    const char* name;
    Integer sx, sy;
    Extended rad;
    bool mirror;
    oPoleSouradnic walk;
  } cases[] = {
      {"mirrored, never passes", 110, 100, 1, true, {Point(100, 100)}},
      {"negative, never passes", 100, 90, -1, false, {Point(100, 100)}},
      {"mirrored, passed at once", 110, 110, 1, true, {Point(100, 100), Point(110, 110)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oPoleSouradnic ps;
    TDrawRender::DrawCurveToBitmap(c.sx, c.sy, 100, 100, 100, 100, c.rad, c.mirror, ps);
    EXPECT_EQ(ps, c.walk);

    // The section it closes paints the same pixels as the old walk's
    // hundred thousand copies of the centre.
    oPoleSouradnic old(c.walk.size() == 1 ? size_t(TDrawRender::MaxArcSteps) + 1 : 0, Point(100, 100));
    if (old.empty()) old = c.walk;
    TBitmap pictures[2];
    const oPoleSouradnic* chains[2] = {&ps, &old};
    for (int k = 0; k < 2; ++k) {
      oPoleSouradnic poly = *chains[k];
      for (const TPoint& p : {Point(130, 140), Point(60, 150), Point(70, 95)}) poly.push_back(p);
      pictures[k].SetSize(200, 200);
      TCanvas* cv = pictures[k].Canvas();
      cv->Brush()->SetColor(clYellow);
      cv->Pen()->SetColor(clBlack);
      cv->Pen()->SetStyle(psDash);
      cv->Polygon(poly);
    }
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 200; ++x)
        ASSERT_EQ(At(&pictures[0], x, y), At(&pictures[1], x, y)) << x << ", " << y;
  }
}

TEST(DrawRenderColours, LayerPenIsTheFillLessHundredOnTheWholeValue) {
  struct Case {
    TColor fill, pen;
  } cases[] = {
      {clBlue, TColor(0xFEFF9C)},    // red 156, green 255, blue 254
      {clYellow, TColor(0x00FF9B)},  // red 155, green 255, blue 0
      {clRed, TColor(0x00009B)},     // no borrow
      {clGreen, TColor(0x007F9C)},   // green lends to red
      {clBlack, TColor(-100)},       // below zero: a value no colour name has
  };
  for (const Case& c : cases) EXPECT_EQ(TDrawRender::DarkerLayerColor(c.fill), c.pen) << c.fill;
}

// ---- the background -------------------------------------------------------------

TEST_F(DrawRenderTest, BitmapsTakeTheDrawingSizeAndFollowResizes) {
  auto dc = Shaft();
  EXPECT_EQ(Bmp(*dc)->Width(), 400);
  EXPECT_EQ(Bmp(*dc)->Height(), 300);
  EXPECT_EQ(Bmp(*dc)->PixelFormat(), pf16bit);
  EXPECT_EQ(Pic(*dc)->Width(), 400);
  dc->ResizeImage(200, 120);
  EXPECT_EQ(Pic(*dc)->Width(), 200);
  EXPECT_EQ(Bmp(*dc)->Width(), 400);
  dc->ResizeBitmaps();
  EXPECT_EQ(Bmp(*dc)->Width(), 200);
  EXPECT_EQ(Bmp(*dc)->Height(), 120);
}

TEST_F(DrawRenderTest, LongitudinalSectionLinesAndEdges) {
  auto dc = Shaft();
  Redraw(*dc);
  TBitmap* b = Bmp(*dc);
  auto px = [&](Extended z, Extended y) { return At(b, dc->SizeToPixel(oMyPoint{z, y})); };

  // The section between the contour and its mirror image, arc bulge included.
  EXPECT_EQ(px(20, 5), Yellow);
  EXPECT_EQ(px(20, -5), Yellow);
  EXPECT_EQ(px(20, 15), clWhite);
  EXPECT_EQ(px(20, -15), clWhite);
  EXPECT_EQ(px(51.3L, 18.7L), Yellow);
  EXPECT_EQ(px(51.3L, -18.7L), Yellow);
  EXPECT_EQ(px(42.5L, 18.7L), clWhite);
  EXPECT_EQ(px(42.5L, -18.7L), clWhite);
  // The edited layer's outline in the contour colour.
  EXPECT_EQ(px(20, 10), clBlack);
  EXPECT_EQ(px(20, -10), clBlack);
  EXPECT_EQ(px(0, 5), clBlack);
  EXPECT_EQ(px(100, -5), clBlack);

  // The axis runs from the right edge to column 0, which it leaves out.
  const Integer axis = Integer(Round(dc->CenterLiney));
  EXPECT_EQ(axis, 200);
  EXPECT_EQ(At(b, 60, axis), clRed);
  EXPECT_EQ(At(b, 399, axis), clRed);
  EXPECT_EQ(At(b, 0, axis), clWhite);
  // Upper limit line and stock line across the bitmap.
  const Integer up = Integer(Round(dc->CenterLiney - dc->Limit));
  EXPECT_EQ(At(b, 0, up), clFuchsia);
  EXPECT_EQ(At(b, 399, up), clFuchsia);
  EXPECT_EQ(At(b, 0, up + 1), clWhite);
  EXPECT_EQ(px(20, 20), clTeal);
  // The centre line of the stock: from the bottom up to row 1, and across
  // the section at the middle of the stock in the centre-line colour.
  const Integer cx = Integer(Round(dc->centerLinex));
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(At(b, cx, 50), clRed);
  EXPECT_EQ(At(b, cx, 1), clRed);
  EXPECT_EQ(At(b, cx, 0), clWhite);
  EXPECT_EQ(px(50, 5), clRed);
  EXPECT_EQ(px(49, 5), Yellow);
}

TEST_F(DrawRenderTest, CentreMirrorLineOnlyWhereNoElementStarts) {
  struct Case {
    oLCObject profile;
    TColor middle;
  } cases[] = {
      {{Line(-1, 30, 0, 10), Line(0, 10, 100, 10), Line(100, 10, 101, 30)}, clRed},
      // The shared edge of the two elements stays in the contour colour.
      {{Line(-1, 30, 0, 10), Line(0, 10, 50, 10), Line(50, 10, 100, 10), Line(100, 10, 101, 30)}, clBlack},
  };
  for (const Case& c : cases) {
    auto dc = Shaft();
    dc->LCObjects[0] = c.profile;
    dc->DrawProduct();
    const oMousePoint p = dc->SizeToPixel(oMyPoint{50, 5});
    EXPECT_EQ(At(Bmp(*dc), p), c.middle);
    // The line ends one pixel short of the mirror's edge.
    const oMousePoint bottom = dc->SizeToPixelMirror(oMyPoint{50, 10});
    EXPECT_EQ(At(Bmp(*dc), bottom), clBlack);
  }
}

TEST_F(DrawRenderTest, LayersPaintLastListedFirstWithTheirPens) {
  struct Case {
    oLayers layers;
    Byte edited;
    TColor at3, at10, edge5, edge15;
  } cases[] = {
      // Layer 1 listed first lies on top of the edited layer 2.
      {{1, 2}, 2, Yellow, Blue, TDrawRender::DarkerLayerColor(Yellow), clBlack},
      // Layer 2 listed first covers layer 1 and its edge.
      {{2, 1}, 1, Blue, Blue, Blue, TDrawRender::DarkerLayerColor(Blue)},
      // A layer that is not listed is not painted.
      {{1}, 1, Yellow, clWhite, clBlack, clWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers[0] * 10 + c.layers[1]);
    auto dc = Shaft();
    dc->LCObjects[0] = {Line(-1, 30, 0, 5), Line(0, 5, 100, 5), Line(100, 5, 101, 30)};
    dc->LCObjects[1] = {Line(-1, 30, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 101, 30)};
    dc->Layers = c.layers;
    dc->Layer = c.edited;
    dc->DrawProduct();
    EXPECT_EQ(dc->Layer, c.edited);
    auto px = [&](Extended y) { return At(Bmp(*dc), dc->SizeToPixel(oMyPoint{20, y})); };
    EXPECT_EQ(px(3), c.at3);
    EXPECT_EQ(px(10), c.at10);
    EXPECT_EQ(px(5), c.edge5);
    EXPECT_EQ(px(15), c.edge15);
  }
}

TEST_F(DrawRenderTest, FaceTurningClosesOnTheAxisRowAndMirrorsAboutTheFace) {
  // Stock 10 long, 100 in diameter, face gap 20, in 600 x 200: Z = 0 on
  // column 300, the axis row 156 and the stock face on row 100. A recess of
  // radius 5 (lower arc) and a bump of radius 5 (upper arc).
  auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 10, 100, 600, 200, true, 20);
  dc->LCObjects[0] = {Line(5, 15, 10, 10),  Line(10, 10, 20, 10), Arc(20, 10, 30, 10, 25, 10, -5),
                      Line(30, 10, 35, 10), Arc(35, 10, 45, 10, 40, 10, 5), Line(45, 10, 50, 10),
                      Line(50, 10, 55, 15)};
  dc->init();
  Redraw(*dc);
  TBitmap* b = Bmp(*dc);
  EXPECT_EQ(Integer(Round(dc->CenterLiney)), 156);

  for (bool left : {false, true}) {
    SCOPED_TRACE(left ? "reflected" : "as drawn");
    auto px = [&](Extended x, Extended y) {
      const oMyPoint p{x, y};
      return At(b, left ? dc->SizeToPixelCelni(p) : dc->SizeToPixel(p));
    };
    EXPECT_EQ(px(15, 5), Yellow);
    EXPECT_EQ(px(15, 1), Yellow);
    EXPECT_EQ(px(25, 3), Yellow);    // under the recess
    EXPECT_EQ(px(25, 7), clWhite);   // in the recess
    EXPECT_EQ(px(40, 13), Yellow);   // in the bump
    EXPECT_EQ(px(36.5L, 14.5L), clWhite);
    EXPECT_EQ(px(5, 5), clWhite);    // inside the face gap
    EXPECT_EQ(px(15, 0), clBlack);   // the edge on the axis row
    EXPECT_EQ(px(10, 5), clBlack);   // the edge at the face gap
    EXPECT_EQ(px(48, 10), clTeal);   // the stock line covers the top edge
  }
  // No axis line and no upper limit line in face turning; the centre line
  // at Z = 0 runs from the bottom up to row 1.
  EXPECT_EQ(At(b, 5, 156), clWhite);
  EXPECT_EQ(At(b, 300, 150), clRed);
  EXPECT_EQ(At(b, 300, 0), clWhite);
  for (Integer y = 0; y < 100; ++y) ASSERT_NE(At(b, 5, y), clFuchsia) << y;
}

TEST_F(DrawRenderTest, SpindleAndTailstockOutlines) {
  setup.Spindle.Vertices = {Point(-20, -15), Point(-20, 15), Point(-2, 15), Point(-2, -15)};
  setup.Tailstock.Vertices = {Point(2, -10), Point(2, 10), Point(30, 10), Point(30, -10)};
  for (bool show : {true, false}) {
    setup.SpindleShow = show;
    auto dc = Shaft();
    // Two zoom-out steps bring both outlines onto the bitmap.
    dc->Zoom = true;
    dc->SetScaleZoomMinus(true);
    dc->SetScaleZoomMinus(true);
    dc->DrawProduct();
    auto px = [&](Extended z, Extended y) { return At(Bmp(*dc), dc->SizeToPixel(oMyPoint{z, y})); };
    EXPECT_EQ(px(-10, 5), show ? clSilver : clWhite);
    EXPECT_EQ(px(115, 5), show ? clSilver : clWhite);
    EXPECT_EQ(px(-20, 5), show ? clGray : clWhite);
    EXPECT_EQ(px(-10, 25), clWhite);
    EXPECT_EQ(px(101, 5), clWhite);
  }
}

TEST_F(DrawRenderTest, ChangedBackgroundShowsOnTheNextPass) {
  auto dc = Shaft();
  setup.ColorBackground = clAqua;
  dc->DrawProduct();
  EXPECT_EQ(At(Bmp(*dc), 5, 5), clAqua);
  EXPECT_EQ(At(Bmp(*dc), dc->SizeToPixel(oMyPoint{20, 15})), clAqua);
}

TEST_F(DrawRenderTest, MillimetresAndInchesPaintTheSamePixels) {
  setup.Spindle.Vertices = {Point(-20, -15), Point(-20, 15), Point(-2, 15), Point(-2, -15)};
  auto mm = Shaft();
  mm->DrawProduct();
  auto in = Shaft();
  setup.Inch = true;
  in->MMToInch();  // what opening a millimetre drawing in inches does
  in->DrawProduct();
  EXPECT_NEAR(double(in->Scale), double(mm->Scale * 25.4L), 1e-9);
  TBitmap* a = Bmp(*mm);
  TBitmap* b = Bmp(*in);
  Integer differ = 0;
  for (Integer y = 0; y < 300; ++y)
    for (Integer x = 0; x < 400; ++x) differ += At(a, x, y) != At(b, x, y);
  EXPECT_EQ(differ, 0);
  // And the pixels are the drawing's, not an empty bitmap's.
  EXPECT_EQ(At(b, in->SizeToPixel(oMyPoint{20 / 25.4L, 5 / 25.4L})), Yellow);
  EXPECT_EQ(At(b, in->SizeToPixel(oMyPoint{-3 / 25.4L, 5 / 25.4L})), clSilver);
}

// ---- the overlay ------------------------------------------------------------------

TEST_F(DrawRenderTest, OverlayBordersApproachMovesAndSquares) {
  for (Byte main : {Byte(0), Byte(1)}) {
    SCOPED_TRACE(int(main));
    auto dc = Shaft();
    dc->MainBorder = main;
    Redraw(*dc);
    TBitmap* p = Pic(*dc);
    const TColor left = main == 0 ? clLime : clGreen;
    const TColor right = main == 0 ? clGreen : clLime;
    EXPECT_EQ(dc->Left.x, 13);
    EXPECT_EQ(At(p, dc->Left.x, 0), left);
    EXPECT_EQ(At(p, dc->Left.x, 299), left);
    EXPECT_EQ(At(p, dc->Right.x, 0), right);
    EXPECT_EQ(At(p, dc->Right.x, 180), right);

    // The approach moves in their own colour.
    const oMousePoint a = dc->SizeToPixel(oMyPoint{-0.5L, 20});
    EXPECT_TRUE(NearRow(p, a.x, a.y, clOlive));
    // Squares on the approach points: outline from x - 3 to x + 2 in the
    // approach-point colour, white inside, right column left out.
    const oMousePoint k = dc->Knife[0];
    EXPECT_EQ(k, dc->SizeToPixel(oMyPoint{-1, 30}));
    EXPECT_EQ(At(p, k.x - 3, k.y), clMaroon);
    EXPECT_EQ(At(p, k.x + 2, k.y), clMaroon);
    EXPECT_EQ(At(p, k.x, k.y - 3), clMaroon);
    EXPECT_EQ(At(p, k.x, k.y), clWhite);
    EXPECT_EQ(At(p, k.x + 3, k.y), clWhite);
    EXPECT_EQ(At(p, dc->Knife[1].x - 3, dc->Knife[1].y), clMaroon);
    // The overlay leaves the background bitmap alone.
    EXPECT_EQ(At(Bmp(*dc), k.x - 3, k.y), clWhite);
    EXPECT_EQ(At(Bmp(*dc), dc->Left.x, 0), clWhite);
  }
}

// Values at the drawing's bound lie far beyond any pixel: their pixels
// saturate, and the squares, the reference symbol and the hit tests around
// them must not overflow (the sanitize build aborts on a signed overflow).
TEST_F(DrawRenderTest, ValuesAtTheBoundSaturateWithoutOverflow) {
  const Extended b = MaxDrawingMagnitude;
  for (bool face : {false, true}) {
    SCOPED_TRACE(face);
    auto dc = Shaft();
    dc->CelniSoustruzeni = face;
    dc->LCObjects[0].front().StartPoint = {-b, b};
    dc->LCObjects[0].back().EndPoint = {b, -b};
    dc->ReferencniBod = {b, -b};
    dc->SetScale();
    dc->init();
    EXPECT_EQ(dc->Knife[0].x, INT32_MIN);
    EXPECT_EQ(dc->Knife[0].y, INT32_MIN);
    EXPECT_EQ(dc->Knife[1].x, INT32_MAX);
    EXPECT_EQ(dc->Knife[1].y, INT32_MAX);
    dc->drawtest = true;
    dc->HowManyPoints = 2;
    dc->MPointsReal[0] = {-b, -b};
    dc->MPointsReal[1] = {b, b};
    dc->MPoints[0] = dc->SizeToPixel(dc->MPointsReal[0]);
    dc->MPoints[1] = dc->SizeToPixel(dc->MPointsReal[1]);
    Redraw(*dc);
    for (const oMousePoint& at : {oMousePoint{INT32_MIN, INT32_MIN}, oMousePoint{INT32_MAX, INT32_MAX},
                                  oMousePoint{INT32_MIN, INT32_MAX}, oMousePoint{10, 10}})
      dc->OnMouseDown(at.x, at.y);
  }
}

TEST_F(DrawRenderTest, ReferencePointSymbolOnBlackAndOnWhite) {
  for (TColor background : {clWhite, clBlack, clAqua}) {
    SCOPED_TRACE(background);
    setup.ColorBackground = background;
    auto dc = Shaft();
    dc->ReferencniBod = oMyPoint{80, 24};
    dc->RBTest = true;
    Redraw(*dc);
    TBitmap* p = Pic(*dc);
    const oMousePoint r = dc->SizeToPixel(dc->ReferencniBod);
    const TColor symbol = background == clBlack ? clWhite : clBlack;
    const TColor inner = background == clBlack ? clBlack : clWhite;
    // Lower-left and upper-right quarters filled, the other two not.
    EXPECT_EQ(At(p, r.x - 1, r.y + 1), symbol);
    EXPECT_EQ(At(p, r.x + 1, r.y - 1), symbol);
    EXPECT_EQ(At(p, r.x + 1, r.y + 1), inner);
    EXPECT_EQ(At(p, r.x - 1, r.y - 1), inner);
    // The cross reaches 2d past the centre; its last pixels are left out.
    EXPECT_EQ(At(p, r.x, r.y - 6), symbol);
    EXPECT_EQ(At(p, r.x, r.y + 6), symbol);
    EXPECT_EQ(At(p, r.x, r.y + 7), background);
    EXPECT_EQ(At(p, r.x + 6, r.y), symbol);
    EXPECT_EQ(At(p, r.x - 6, r.y), symbol);
    EXPECT_EQ(At(p, r.x - 7, r.y), background);
    // The pen and brush colours are given back.
    EXPECT_EQ(Pic(*dc)->Canvas()->Pen()->Color(), clBlack);
    EXPECT_EQ(Pic(*dc)->Canvas()->Brush()->Color(), clWhite);
  }
}

TEST_F(DrawRenderTest, TinyReferencePointSymbolKeepsItsFillToItself) {
  for (Integer size : {0, 1}) {
    SCOPED_TRACE(size);
    setup.PointSize = size;
    auto dc = Shaft();
    dc->ReferencniBod = oMyPoint{80, 24};
    dc->RBTest = true;
    Redraw(*dc);
    const oMousePoint r = dc->SizeToPixel(dc->ReferencniBod);
    TBitmap* p = Pic(*dc);
    EXPECT_EQ(At(p, r.x - 3, r.y + 3), clWhite);
    EXPECT_EQ(At(p, r.x + 3, r.y - 3), clWhite);
    EXPECT_EQ(At(p, 390, 5), clWhite);
    EXPECT_EQ(At(p, dc->SizeToPixel(oMyPoint{20, 5})), Yellow);
  }
}

TEST_F(DrawRenderTest, PendingLineSitsOneRowUpAndLeavesOutItsEnd) {
  auto dc = Shaft();
  dc->drawtest = true;
  dc->DrawWhich = 1;
  dc->HowManyPoints = 2;
  dc->MPoints[0] = {100, 40};
  dc->MPoints[1] = {160, 40};
  Redraw(*dc);
  TBitmap* p = Pic(*dc);
  EXPECT_EQ(At(p, 130, 39), clBlack);
  EXPECT_EQ(At(p, 130, 40), clWhite);
  EXPECT_EQ(At(p, 159, 39), clBlack);
  EXPECT_EQ(At(p, 160, 39), clWhite);  // the end pixel, inside P1's square
  EXPECT_EQ(At(p, 97, 40), clNavy);    // the construction points' squares
  EXPECT_EQ(At(p, 157, 40), clNavy);
}

TEST_F(DrawRenderTest, PendingArcFollowsTheSignOfItsRadius) {
  for (Extended rad : {Extended(7), Extended(-7)}) {
    SCOPED_TRACE(double(rad));
    auto dc = Shaft();
    dc->drawtest = true;
    dc->DrawWhich = 2;
    dc->HowManyPoints = 3;
    dc->MPoints[0] = {100, 100};
    dc->MPoints[1] = {160, 100};
    dc->MPoints[2] = {130, 100};
    dc->Polomery[0] = rad;
    Redraw(*dc);
    TBitmap* p = Pic(*dc);
    const bool upper = rad > 0;
    EXPECT_EQ(NearRow(p, 130, 70, clBlack), upper);
    EXPECT_EQ(NearRow(p, 130, 130, clBlack), !upper);
  }
}

TEST_F(DrawRenderTest, OverlayArcDrawsItsFirstEndAndLeavesOutItsLast) {
  auto dc = Shaft();
  TBitmap* p = Pic(*dc);
  p->Canvas()->Brush()->SetColor(clWhite);
  p->Canvas()->FillRect(Rect(0, 0, 400, 300));
  p->Canvas()->Pen()->SetColor(clBlack);
  R(*dc).DrawCurve(100, 100, 160, 100, 130, 100, 1, false);
  EXPECT_EQ(At(p, 100, 100), clBlack);
  EXPECT_EQ(At(p, 160, 100), clWhite);
  EXPECT_TRUE(NearRow(p, 130, 70, clBlack));
  EXPECT_FALSE(NearRow(p, 130, 130, clBlack));
}

TEST_F(DrawRenderTest, ConstructionSquaresLeaveOutCentresAndGuidePoints) {
  struct Case {
    Integer tool;
    std::vector<Integer> skipped;
  } cases[] = {{1, {}}, {4, {2, 3, 5, 6}}, {5, {2, 3, 5, 6, 8, 9}}, {6, {2, 3, 6, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    auto dc = Shaft();
    dc->DrawWhich = c.tool;
    for (Integer k = 0; k < 11; ++k) dc->MPoints[k] = {20 + 30 * k, 30};
    TBitmap* p = Pic(*dc);
    p->Canvas()->Brush()->SetColor(clWhite);
    p->Canvas()->FillRect(Rect(0, 0, 400, 300));
    R(*dc).DrawSquare(11, clNavy);
    for (Integer k = 0; k < 11; ++k) {
      const bool skip = std::find(c.skipped.begin(), c.skipped.end(), k) != c.skipped.end();
      EXPECT_EQ(At(p, 20 + 30 * k - 3, 30), skip ? clWhite : clNavy) << k;
    }
    EXPECT_EQ(p->Canvas()->Pen()->Color(), clBlack);
  }
}

TEST_F(DrawRenderTest, MoveToolDrawsTheMoveBuffer) {
  auto dc = Shaft();
  dc->drawtest = true;
  dc->DrawWhich = 7;
  dc->HowManyPoints = 2;
  dc->MPoints[0] = {300, 20};
  dc->MPoints[1] = {340, 20};
  dc->Copy.LCObject = {Line(20, 25, 40, 25), Arc(60, 25, 70, 25, 65, 25, 5)};
  Redraw(*dc);
  TBitmap* p = Pic(*dc);
  EXPECT_EQ(At(p, dc->SizeToPixel(oMyPoint{30, 25})), clBlack);
  // The arc in pixels: about its centre pixel, with the start pixel's radius.
  const oMousePoint c = dc->SizeToPixel(oMyPoint{65, 25});
  const Integer r = c.x - dc->SizeToPixel(oMyPoint{60, 25}).x;
  EXPECT_TRUE(NearRow(p, c.x, c.y - r, clBlack));
  EXPECT_FALSE(NearRow(p, c.x, c.y + r, clBlack));
  EXPECT_EQ(At(p, 297, 20), clNavy);
}

TEST_F(DrawRenderTest, SkippingElementsOutsideTheViewKeepsThePicture) {
  // A wavy contour of lines and arcs, some of them large, drawn at the fit
  // and zoomed in on several spans, with face turning too: the background
  // comes out the same whether polygons outside the bitmap are skipped or
  // painted.
  auto contour = [] {
    oLCObject o{Line(-1, 30, 0, 10)};
    Extended z = 0, r = 10;
    for (int i = 0; i < 40; ++i) {
      const Extended nz = z + 2.5L;
      if (i % 3 == 2) {
        const Extended k = i % 2 ? 0 : 6;  // half circles and shallow bumps
        o.push_back(Arc(z, r, nz, r, z + 1.25L, r - k, std::sqrt(1.25L * 1.25L + k * k)));
      } else {
        const Extended nr = 8 + (i * 7 % 9);
        o.push_back(Line(z, r, nz, nr));
        r = nr;
      }
      z = nz;
    }
    o.push_back(Line(z, r, z + 1, 30));
    return o;
  };
  struct View {
    const char* name;
    bool face;
    Extended left, right, low, high;  // zoomed in on this span; none when left == right
  } views[] = {
      {"fit", false, 0, 0, 0, 0},         {"zoomed middle", false, 40, 46, 8, 16},
      {"zoomed edge", false, 0, 3, 9, 11}, {"zoomed on an arc", false, 55, 57, 14, 17},
      // Inside the top of the half circle from Z = 12.5 to 15 at radius 9:
      // all of the arc's ends lie outside the view.
      {"zoomed on a bulge", false, 13.4L, 14.1L, 9.7L, 10.1L},
      {"face, fit (below the bitmap)", true, 0, 0, 0, 0}, {"face, zoomed", true, 20, 27, 5, 15},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    TBitmap pictures[2];
    for (int skip = 0; skip < 2; ++skip) {
      auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 400, 300, v.face, 0);
      dc->LCObjects[0] = contour();
      dc->LCObjects[1] = contour();
      for (oLCObjectR& e : dc->LCObjects[1]) {
        e.StartPoint.y += 3;
        e.EndPoint.y += 3;
        e.Center.y += 3;
      }
      dc->Layers[0] = 1;
      dc->Layers[1] = 2;
      dc->SetScale();
      dc->init();
      if (v.left != v.right) {
        dc->Zoom = true;
        dc->LeftReal = {v.left, v.low};
        dc->RightReal = {v.right, v.high};
        dc->SetScaleZoom(true);
      }
      R(*dc).SkipOutsideView = skip == 1;
      dc->DrawProduct();
      pictures[skip].Assign(Bmp(*dc));
    }
    Integer differ = 0, filled = 0;
    for (Integer y = 0; y < 300; ++y)
      for (Integer x = 0; x < 400; ++x) {
        differ += At(&pictures[0], x, y) != At(&pictures[1], x, y);
        filled += At(&pictures[1], x, y) == Yellow || At(&pictures[1], x, y) == Blue;
      }
    EXPECT_EQ(differ, 0);
    if (v.face && v.left == v.right) continue;
    EXPECT_GT(filled, 0);  // some section shows
  }
}

// ---- the sample drawings -----------------------------------------------------------

// Opens a drawing as the program does and renders it with the program's own
// outlines and colours; the picture goes to the build folder as a PNG.
struct SampleCheck {
  Extended z, y;
  bool reflected;  // face turning: the left-hand copy
  TColor colour;
};

void RenderSample(const std::string& file, bool inch, const std::vector<SampleCheck>& checks,
                  bool longitudinal) {
  SCOPED_TRACE(file + (inch ? " in inches" : " in millimetres"));
  TDrawSetup setup;
  setup.Inch = inch;
  const std::string data = KESTRANE_SOURCE_DIR "/program/System/data/";
  LoadOutlineFile(setup.Spindle, FromUtf8(data + "spindle.dat"));
  LoadOutlineFile(setup.Tailstock, FromUtf8(data + "tailstock.dat"));
  SelectOutline(setup.Spindle, 0);
  SelectOutline(setup.Tailstock, 0);

  TDrawCurve dc(&setup, nullptr, 300, 100, 800, 600, false, 0);
  dc.RBTest = true;
  bool fileInch = false;
  dc.LoadFromFile(FromUtf8(KESTRANE_SOURCE_DIR "/program/Drawing/" + file), fileInch);
  if (fileInch && !setup.Inch) dc.InchToMM();
  if (!fileInch && setup.Inch) dc.MMToInch();
  dc.Layer = Byte(dc.Layers[0]);
  const oLCObject& o = dc.EditedLayer();
  dc.LeftReal = dc.LeftPointReal = o[1].StartPoint;
  dc.RightReal = dc.RightPointReal = o[o.size() - 2].EndPoint;
  dc.SetScale();
  dc.Left = dc.SizeToPixel(dc.LeftReal);
  dc.Right = dc.SizeToPixel(dc.RightReal);
  dc.DrawProduct();
  dc.CopyBitmapToImage();
  dc.Draw();
  ASSERT_EQ(dc.CelniSoustruzeni, !longitudinal);

  TDrawRender& r = *DrawRenderOf(dc);
  const std::filesystem::path out =
      std::filesystem::path(KESTRANE_PROGRAM_DIR).parent_path() / "artifacts" / "drawing";
  std::filesystem::create_directories(out);
  TPngImage png;
  png.Assign(r.Picture());
  const std::string stem = file.substr(0, file.find('.'));
  png.SaveToFile(FromUtf8((out / (stem + (inch ? "_inch" : "_mm") + ".png")).string()));

  const Extended unit = inch ? 25.4L : 1;
  for (const SampleCheck& c : checks) {
    const oMyPoint p{c.z / unit, c.y / unit};
    const oMousePoint q = c.reflected ? dc.SizeToPixelCelni(p) : dc.SizeToPixel(p);
    EXPECT_EQ(At(r.bitmap(), q), c.colour) << double(c.z) << ", " << double(c.y) << " at " << q.x << ", " << q.y;
    EXPECT_EQ(At(r.Picture(), q), c.colour);
  }
  // The overlay: border lines in their colours, the approach-point squares.
  EXPECT_EQ(At(r.Picture(), dc.Left.x, 3), setup.ColorLeftBorder);
  EXPECT_EQ(At(r.Picture(), dc.Right.x, 3), setup.ColorRightBorder);
  EXPECT_EQ(At(r.Picture(), dc.Knife[1].x - setup.PointSize, dc.Knife[1].y), setup.ColorPointKnife);
  if (longitudinal) {
    // The dash-dotted axis shows on its row.
    Integer red = 0;
    const Integer axis = Integer(Round(dc.CenterLiney));
    for (Integer x = 450; x < 480; ++x) red += At(r.bitmap(), x, axis) == setup.ColorCenterLine;
    EXPECT_GT(red, 10);
  }
}

TEST_F(DrawRenderTest, SampleDrawingsRenderIntoPngs) {
  const TColor white = clWhite;
  // The shaft: layer 1 (yellow) on top of the roughing outline of layer 2
  // (blue); the stock stands out of the chuck's jaws, left of the view.
  const std::vector<SampleCheck> shaft = {
      {20, 8, false, Yellow},      {20, -8, false, Yellow},  {20, 15.25L, false, Blue},
      {37, 12.25L, false, Blue},   {37, 11, false, Yellow},  {80, 30, false, white},
      {-3, 30, false, white},      {-3, -30, false, white},  {-3, 15, false, white},  {110, 10, false, Yellow},
  };
  // The disc, faced: both copies of the section, the recess, the bore gap
  // and the two rounded corners.
  std::vector<SampleCheck> disc;
  for (bool left : {false, true}) {
    const std::vector<SampleCheck> one = {
        {50, 10, left, Yellow},       {50, 25, left, white},         {5, 10, left, white},
        {77, 27, left, Yellow},       {77.8L, 27.8L, left, white},   {40.3L, 23.3L, left, Yellow},
        {41.5L, 24.5L, left, white},
    };
    disc.insert(disc.end(), one.begin(), one.end());
  }
  for (bool inch : {false, true}) {
    RenderSample("shaft.dw1", inch, shaft, true);
    RenderSample("face_disc.dw1", inch, disc, false);
  }
}

}  // namespace
