// Pens, brushes, paths and matrices: ownership of copies, the wrapper's own
// checks and the statuses each call answers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GdipTestSupport.h"

using namespace gdip_test;

namespace {
std::unique_ptr<TGPGraphicsPath> Square() {
  auto p = std::make_unique<TGPGraphicsPath>();
  // A rectangle is stored as four points, with the closing edge kept as a flag and not as a fifth
  // point. The surround colour test depends on that count.
  p->AddRectangle(MakeGPRectF(0, 0, 10, 10));
  return p;
}
}  // namespace

TEST(GdipPens, BrushOfAPenIsACopyOfItsKind) {
  TGPPen solid(0xFF123456, 2);
  // GetBrush hands back a new wrapper that the caller must free, so the result goes straight into
  // a unique_ptr.
  std::unique_ptr<TGPBrush> b1(solid.GetBrush());
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->ClassName(), u"TGPSolidBrush");
  EXPECT_EQ(b1->lastResult, Ok);
  EXPECT_NE(b1->nativeBrush, nullptr);
  EXPECT_EQ(solid.GetPenType(), PenTypeSolidColor);

  TGPLinearGradientBrush grad(MakeGPRectF(0, 0, 20, 20), 0xFFFF0000, 0xFF0000FF, LinearGradientModeHorizontal);
  TGPPen gradPen(&grad, 20);
  EXPECT_EQ(gradPen.GetPenType(), PenTypeLinearGradient);
  std::unique_ptr<TGPBrush> b2(gradPen.GetBrush());
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->ClassName(), u"TGPLinearGradientBrush");
  // The copy works, so it reports no failure.
  EXPECT_EQ(b2->lastResult, Ok);
  Surface s(20, 4);
  {
    // The graphics object sits in its own block so that its destructor has run before the pixels
    // are read back.
    TGPGraphics g(s.DC());
    EXPECT_EQ(g.FillRectangle(b2.get(), 0, 0, 20, 4), Ok);
  }
  // Red turns to blue over 20 pixels, about 12.75 per channel and pixel. The middle of the first
  // pixel is therefore some 6 away from pure red, within the tolerance of 8; the next pixel's
  // middle would be about 19 away.
  EXPECT_TRUE(Near(s.Px(0, 1), kRed, 8));
  b2.reset();

  auto path = Square();
  TGPPathGradientBrush pg(path.get());
  TGPPen pathPen(&pg, 1);
  std::unique_ptr<TGPBrush> b3(pathPen.GetBrush());
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(b3->ClassName(), u"TGPPathGradientBrush");
  EXPECT_EQ(b3->lastResult, Ok);

  // Freeing the copies leaves the pens working.
  b1.reset();
  b3.reset();
  Surface t(20, 20);
  {
    TGPGraphics g(t.DC());
    // The order matters: this pen is 20 wide and centred on y = 10, so it covers the whole
    // surface. The solid line must come second or it would be painted over.
    EXPECT_EQ(g.DrawLine(&gradPen, 0, 10, 20, 10), Ok);
    EXPECT_EQ(g.DrawLine(&solid, 0, 2, 20, 2), Ok);
  }
  EXPECT_TRUE(Near(t.Px(0, 10), kRed, 8));
  // The 2-pixel line centred on y = 2 covers this row with an opaque colour, so no tolerance is
  // needed. RGB takes the channels of 0xFF123456 in the order red, green, blue.
  EXPECT_TRUE(Near(t.Px(10, 2), RGB(0x12, 0x34, 0x56), 0));
}

TEST(GdipBrushes, InterpolationColoursAreChecked) {
  const ARGB colors[2] = {0xFF000000, 0xFFFFFFFF};
  const Single positions[2] = {0, 1};
  TGPLinearGradientBrush line(MakeGPRectF(0, 0, 10, 10), 0xFF000000, 0xFFFFFFFF, LinearGradientModeVertical);
  EXPECT_EQ(line.SetInterpolationColors(colors, positions, 0), InvalidParameter);
  EXPECT_EQ(line.SetInterpolationColors(colors, positions, 2), Ok);
  auto path = Square();
  TGPPathGradientBrush pg(path.get());
  EXPECT_EQ(pg.SetInterpolationColors(colors, positions, 0), InvalidParameter);
  // The count of 2 is valid here, so it is the null colour array alone that gets the call refused.
  EXPECT_EQ(pg.SetInterpolationColors(nullptr, positions, 2), InvalidParameter);
  EXPECT_EQ(pg.SetInterpolationColors(colors, positions, 2), Ok);
  // Positions must run from 0 to 1.
  const Single bad[2] = {0.2f, 1};
  EXPECT_EQ(line.SetInterpolationColors(colors, bad, 2), InvalidParameter);
}

TEST(GdipBrushes, SurroundColoursAndTheirOwnStatuses) {
  auto path = Square();  // four points
  TGPPathGradientBrush pg(path.get());
  ASSERT_EQ(pg.GetPointCount(), 4);
  std::vector<ARGB> five(5, 0xFF00FF00);
  // The count is passed as a variable because the call can write to it. A refused call leaves it
  // as it was, here at 5.
  Integer count = 5;
  EXPECT_EQ(pg.SetSurroundColors(five.data(), count), InvalidParameter);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(pg.lastResult, InvalidParameter);
  // A later call answers its own status; the failure waits in lastResult.
  EXPECT_EQ(pg.SetCenterColor(0xFF0000FF), Ok);
  ARGB centre = 0;
  EXPECT_EQ(pg.GetCenterColor(centre), Ok);
  EXPECT_EQ(centre, 0xFF0000FFu);
  // Reading the lastResult field does not clear it, and the two successful calls above did not
  // overwrite it, so the first failure is still there.
  EXPECT_EQ(pg.lastResult, InvalidParameter);

  count = 4;
  EXPECT_EQ(pg.SetSurroundColors(five.data(), count), Ok);
  EXPECT_EQ(count, 4);
  ARGB got[4] = {};
  // One less than the four colours held, so the call must refuse and not fill the array partly.
  Integer small = 3;
  EXPECT_EQ(pg.GetSurroundColors(got, small), InsufficientBuffer);
  Integer enough = 4;
  EXPECT_EQ(pg.GetSurroundColors(got, enough), Ok);
  EXPECT_EQ(enough, 4);
  // The last element is checked because it shows that the whole array was filled.
  EXPECT_EQ(got[3], 0xFF00FF00u);
  EXPECT_EQ(pg.SetSurroundColors(nullptr, count), InvalidParameter);

  TGPPointF c{};
  EXPECT_EQ(pg.GetCenterPoint(c), Ok);
  EXPECT_FLOAT_EQ(c.X, 5);  // the centroid of the square
  EXPECT_FLOAT_EQ(c.Y, 5);
}

TEST(GdipBrushes, EmptyBrushes) {
  TGPBrush plain;
  // The base brush and the linear gradient have no usable default form and say so at once. A
  // default solid brush reports Ok although it holds no native brush yet.
  EXPECT_EQ(plain.lastResult, NotImplemented);
  TGPLinearGradientBrush line;
  EXPECT_EQ(line.lastResult, NotImplemented);
  TGPSolidBrush solid;
  EXPECT_EQ(solid.lastResult, Ok);
  EXPECT_EQ(solid.nativeBrush, nullptr);
}

TEST(GdipPaths, FiguresPointsAndBounds) {
  TGPGraphicsPath p;
  p.AddLine(0, 0, 10, 0);
  p.AddArc(0, 0, 20, 20, 0, 90);  // continues the figure with a connecting line
  p.CloseFigure();
  p.AddEllipse(0, 0, 10, 10);
  const Integer n = p.GetPointCount();
  // The line gives 2 points, the connecting line to the arc's start 1, the quarter arc 3 Bezier
  // points, and the ellipse a start plus four Beziers of 3, that is 13. The sum is 19.
  ASSERT_EQ(n, 2 + 1 + 3 + 13);
  std::vector<Byte> types(static_cast<size_t>(n));
  ASSERT_EQ(p.GetPathTypes(types.data(), n), Ok);
  EXPECT_EQ(types[0], PathPointTypeStart);
  EXPECT_EQ(types[2], PathPointTypeLine);
  EXPECT_EQ(types[3], PathPointTypeBezier);
  // CloseFigure adds no point; it sets a flag on the last point of the arc. That is why the
  // ellipse begins at index 6 with a new start point.
  EXPECT_EQ(types[5], PathPointTypeBezier | PathPointTypeCloseSubpath);
  EXPECT_EQ(types[6], PathPointTypeStart);
  std::vector<TGPPointF> pts(static_cast<size_t>(n));
  ASSERT_EQ(p.GetPathPoints(pts.data(), n), Ok);
  // The arc starts at angle 0 on the right and ends at 90 degrees, below.
  EXPECT_NEAR(pts[2].X, 20, 1e-4);
  // The arc's 20 by 20 box has its centre at (10, 10) and a radius of 10. Angle 0 is thus (20,
  // 10), and since y grows downwards a sweep of 90 ends at (10, 20).
  EXPECT_NEAR(pts[2].Y, 10, 1e-4);
  EXPECT_NEAR(pts[5].X, 10, 1e-4);
  EXPECT_NEAR(pts[5].Y, 20, 1e-4);
  EXPECT_EQ(p.GetPathPoints(pts.data(), n - 1), InsufficientBuffer);

  TGPRectF b{};
  TGPPen pen(0xFF000000, 4);
  EXPECT_EQ(p.GetBounds(b, nullptr, &pen), Ok);
  // The figures span x from 0 to 20. Half of the 4-wide pen lies outside on both sides, which
  // gives -2 to 22 and a width of 24.
  EXPECT_NEAR(b.X, -2, 1e-3);
  EXPECT_NEAR(b.Width, 24, 1e-3);
  EXPECT_EQ(p.Reset(), Ok);
  EXPECT_EQ(p.GetPointCount(), 0);
}

TEST(GdipPaths, BeziersCurvesAndChecks) {
  TGPGraphicsPath a, b;
  a.AddBezier(MakeGPPoint(0, 0), MakeGPPoint(5, 10), MakeGPPoint(15, 10), MakeGPPoint(20, 0));
  b.AddBezier(MakeGPPointF(0, 0), MakeGPPointF(5, 10), MakeGPPointF(15, 10), MakeGPPointF(20, 0));
  TGPPointF pa[4], pb[4];
  ASSERT_EQ(a.GetPathPoints(pa, 4), Ok);
  ASSERT_EQ(b.GetPathPoints(pb, 4), Ok);
  for (int i = 0; i < 4; ++i) {
    // Exact comparison works because small whole numbers convert to float without loss.
    EXPECT_EQ(pa[i].X, pb[i].X);
    EXPECT_EQ(pa[i].Y, pb[i].Y);
  }

  // A curve runs through its points; tension 0 puts the handles on them.
  const TGPPoint pts[3] = {{0, 0}, {10, 10}, {20, 0}};
  TGPGraphicsPath c;
  ASSERT_EQ(c.AddCurve(pts, 3, 0.0f), Ok);
  // One start point and three points for both of the two segments make 7. Index 3 is the middle
  // point of the curve, and 1 and 2 are the handles of the first segment.
  ASSERT_EQ(c.GetPointCount(), 7);
  TGPPointF cp[7];
  c.GetPathPoints(cp, 7);
  EXPECT_EQ(cp[3].X, 10);
  EXPECT_EQ(cp[3].Y, 10);
  EXPECT_EQ(cp[1].X, 0);
  EXPECT_EQ(cp[2].X, 10);
  TGPGraphicsPath d;
  d.AddCurve(pts, 3);  // default tension: handles pulled along the neighbours
  TGPPointF dp[7];
  d.GetPathPoints(dp, 7);
  // The handle before the middle point is moved back by tension / 3 times the distance between its
  // neighbours: 10 - 20 * 0.5 / 3 = 6.67. Both neighbours have y = 0, so y stays at 10.
  EXPECT_NEAR(dp[2].X, 10 - 20 * 0.5 / 3, 1e-4);
  EXPECT_NEAR(dp[2].Y, 10, 1e-4);

  TGPGraphicsPath e;
  // A curve needs two points, a polygon three, and an arc a box with some width.
  EXPECT_EQ(e.AddCurve(pts, 1), InvalidParameter);
  EXPECT_EQ(e.AddPolygon(pts, 2), InvalidParameter);
  EXPECT_EQ(e.AddArc(0, 0, 0, 10, 0, 90), InvalidParameter);
  EXPECT_EQ(e.lastResult, InvalidParameter);
}

TEST(GdipMatrices, ElementsRotationAndClones) {
  TGPMatrix m(1, 0, 0, 1, 5, 7);
  EXPECT_EQ(m.OffsetX(), 5);
  EXPECT_EQ(m.OffsetY(), 7);
  EXPECT_FALSE(m.IsIdentity());
  EXPECT_EQ(m.Reset(), Ok);
  EXPECT_TRUE(m.IsIdentity());

  for (MatrixOrder order : {MatrixOrderPrepend, MatrixOrderAppend}) {
    TGPMatrix r;
    // The matrix starts as the identity, so both orders must agree. The point lies 10 to the right
    // of the centre, and a quarter turn puts it 10 below, at (10, 20).
    EXPECT_EQ(r.RotateAt(90, MakeGPPointF(10, 10), order), Ok);
    TGPPointF p = MakeGPPointF(20, 10);
    r.TransformPoints(&p);
    EXPECT_NEAR(p.X, 10, 1e-4) << order;
    EXPECT_NEAR(p.Y, 20, 1e-4) << order;
  }

  // Prepend applies the new step first, append last.
  TGPMatrix pre, app;
  pre.Scale(2, 2);
  // The origin is moved to 1 and then doubled to 2. With append it is doubled first, staying 0,
  // and then moved to 1.
  pre.Translate(1, 0, MatrixOrderPrepend);
  app.Scale(2, 2);
  app.Translate(1, 0, MatrixOrderAppend);
  TGPPointF a = MakeGPPointF(0, 0), b = MakeGPPointF(0, 0);
  pre.TransformPoints(&a);
  app.TransformPoints(&b);
  EXPECT_EQ(a.X, 2);
  EXPECT_EQ(b.X, 1);

  TGPMatrix singular(0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(singular.IsInvertible());
  EXPECT_EQ(singular.Invert(), InvalidParameter);
  // The failure is not read yet: the clone refuses.
  EXPECT_EQ(singular.Clone(), nullptr);
  // GetLastStatus returns the failure and clears it, which is what lets the next Clone succeed.
  EXPECT_EQ(singular.GetLastStatus(), InvalidParameter);
  std::unique_ptr<TGPMatrix> clone(singular.Clone());
  EXPECT_NE(clone, nullptr);

  // Three points: the rectangle onto a parallelogram.
  const TGPPointF plg[3] = {{10, 10}, {30, 10}, {10, 50}};
  // The three points receive the top left, top right and bottom left corners. Width 10 becomes 20
  // and height 20 becomes 40, so the corner (10, 20) lands on (10 + 20, 10 + 40).
  TGPMatrix map(MakeGPRectF(0, 0, 10, 20), plg);
  TGPPointF corner = MakeGPPointF(10, 20);
  map.TransformPoints(&corner);
  EXPECT_NEAR(corner.X, 30, 1e-4);
  EXPECT_NEAR(corner.Y, 50, 1e-4);
}

TEST(GdipRegions, UnionAndExcludeClipTogether) {
  TGPRegion r(MakeGPRectF(0, 0, 10, 10));
  TGPRegion other(MakeGPRectF(20, 0, 10, 10));
  EXPECT_EQ(r.Union(&other), Ok);
  TGPGraphicsPath hole;
  hole.AddRectangle(MakeGPRectF(2, 2, 4, 4));
  EXPECT_EQ(r.Exclude(&hole), Ok);
  Surface s(30, 10);
  {
    TGPGraphics g(s.DC());
    g.SetClip(&r);
    TGPSolidBrush b(0xFF000000);
    g.FillRectangle(&b, 0, 0, 30, 10);
  }
  // The probes fall in the first square, in the hole cut from it, in the gap between the squares
  // and in the second square.
  EXPECT_TRUE(Near(s.Px(1, 1), kBlack, 0));
  EXPECT_TRUE(Near(s.Px(3, 3), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(15, 5), kWhite, 0));
  EXPECT_TRUE(Near(s.Px(25, 5), kBlack, 0));
}
