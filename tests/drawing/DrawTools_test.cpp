// The drawing tools' layouts between the marked points, checked by the
// geometry they promise (arcs through their ends, tangent joins, horizontal
// lines), snapping of marked points and element selection.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

// Bounds both the dimensionless sines and the lengths in drawing units below; ArcHolds uses its
// own looser 1e-6.
constexpr double Tol = 1e-9;

Extended Dot(const oMyPoint& a, const oMyPoint& b) { return a.x * b.x + a.y * b.y; }
oMyPoint Sub(const oMyPoint& a, const oMyPoint& b) { return {a.x - b.x, a.y - b.y}; }
// Twice the signed area of the triangle A, B, P, so zero means that P lies on the line AB. Divided
// by |AB| and |BP| it becomes the sine of the angle at B, which makes one tolerance fit long and
// short distances.
Extended Cross(const oMyPoint& A, const oMyPoint& B, const oMyPoint& P) {
  return (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
}

// A drawing whose first layer holds the given profile between the usual
// approach moves; the marked points are placed with the mouse.
struct ToolFixture : ::testing::Test {
  TDrawSetup setup;
  // Heights are radii: the diameter of 40 puts the untouched contour at y 20.
  std::unique_ptr<TDrawCurve> dc = NewDrawing(setup, 100, 40);

  // Replaces the whole edited layer, so the given elements must join up and there must be at least
  // one, as front() and back() are read after the assignment. The approach move takes index 0, so
  // the first given element becomes index 1.
  void Profile(std::initializer_list<oLCObjectR> inner) {
    oLCObject& o = dc->EditedLayer();
    const oLCObjectR lead = o.front(), out = o.back();
    o.assign(inner.begin(), inner.end());
    // The approach moves are fitted to the new ends, from (-5, 40) down to the first start and
    // from the last end up to (105, 40), which keeps the contour unbroken.
    o.insert(o.begin(), Line(-5, 40, o.front().StartPoint.x, o.front().StartPoint.y));
    o.push_back(Line(o.back().EndPoint.x, o.back().EndPoint.y, 105, 40));
    (void)lead;
    (void)out;
  }

  // An arc a -> b about c with radius r, every point in drawing units.
  ::testing::AssertionResult ArcHolds(int a, int b, int c, int m, Extended r) {
    const oMousePointsReal& P = dc->MPointsReal;
    if (std::fabs(double(Dist(P[a], P[c]) - Dist(P[b], P[c]))) > 1e-6)
      return ::testing::AssertionFailure() << "ends not on one circle";
    // Equal distance from the centre puts m on the circle, and equal distance from both ends puts
    // it on the chord's perpendicular bisector. Both arcs between a and b have such a point, so
    // this does not tell which side m is on.
    if (std::fabs(double(Dist(P[m], P[c]) - Dist(P[a], P[c]))) > 1e-6 ||
        std::fabs(double(Dist(P[m], P[a]) - Dist(P[m], P[b]))) > 1e-6)
      return ::testing::AssertionFailure() << "middle point off the arc";
    // The radius carries a sign, so its size alone is compared with the distance.
    if (std::fabs(double(std::fabs(r) - Dist(P[a], P[c]))) > 1e-6)
      return ::testing::AssertionFailure() << "radius " << double(r);
    if (TDrawCurve::CenterErrorBorder(P[a], P[b], P[c], r))
      return ::testing::AssertionFailure() << "arc not allowed";
    // The pixel copies have to follow the real points, or the screen would show another
    // construction than the one stored.
    for (int k : {a, b, c, m})
      if (!(dc->MPoints[k] == dc->SizeToPixel(P[k])))
        return ::testing::AssertionFailure() << "pixel of point " << k;
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

TEST_F(ToolFixture, LineAndMoveTakeTheMarkedPoints) {
  MarkSpan(*dc, 20, 70);
  for (Integer tool : {1, 7}) {
    StartTool(*dc, tool);
    EXPECT_EQ(dc->MPointsReal[0], dc->LeftReal);
    EXPECT_EQ(dc->MPointsReal[1], dc->RightReal);
    EXPECT_EQ(dc->MPoints[0], dc->Left);
    EXPECT_EQ(dc->MPoints[1], dc->Right);
  }
  // Read after the loop, so this is the state that tool 7, started last, leaves behind.
  ASSERT_EQ(dc->Copy.LCObject.size(), 1u);
  EXPECT_EQ(dc->Copy.LCObject[0].StartPoint, (oMyPoint{20, 20}));
  EXPECT_EQ(dc->Copy.LCObject[0].EndPoint, (oMyPoint{70, 20}));
}

TEST_F(ToolFixture, DefaultArcTouchesAtItsLowerEndACircleOutsideTheSpan) {
  struct Case {
    Extended ly, ry;
    bool fromRight;
  } cases[] = {{20, 20, false}, {10, 25, false}, {25, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.ly) << " -> " << double(c.ry));
    // The step stands at Z 30, between the marks at 10 and 50, so each mark lies on a level line
    // of its own height. For 20 -> 20 the wall has no length.
    Profile({Line(0, c.ly, 30, c.ly), Line(30, c.ly, 30, c.ry), Line(30, c.ry, 100, c.ry)});
    dc->LeftReal = {10, c.ly};
    dc->RightReal = {50, c.ry};
    // The marks are set without the mouse here, so their real, point and pixel forms are filled in
    // by hand to agree.
    dc->LeftPointReal = dc->LeftReal;
    dc->RightPointReal = dc->RightReal;
    dc->Left = dc->SizeToPixel(dc->LeftReal);
    dc->Right = dc->SizeToPixel(dc->RightReal);
    StartTool(*dc, 2);
    const oMousePointsReal& P = dc->MPointsReal;
    EXPECT_EQ(P[0], dc->LeftReal);
    EXPECT_EQ(P[1], dc->RightReal);
    EXPECT_TRUE(ArcHolds(0, 1, 2, 3, dc->Polomery[0]));
    // The centre of the circle to be touched lies far outside the span and 20 above the lower end.
    // For 25 -> 10 the lower end is (50, 10) on the right, giving (150, 30); for 10 -> 25 it is
    // (10, 10), giving (-100, 30).
    const oMyPoint O = c.fromRight ? oMyPoint{150, c.ry + 20} : oMyPoint{-100, c.ly + 20};
    const oMyPoint& touch = c.fromRight ? P[1] : P[0];
    // Two circles touch where their centres and the shared point lie on one line, so the sine at
    // the touching point must vanish.
    EXPECT_NEAR(double(Cross(O, touch, P[2]) / (Dist(O, touch) * Dist(P[2], touch))), 0, Tol);
  }
}

TEST_F(ToolFixture, ArcToolInsideAnArcStartsOnItsCircle) {
  // The convex arc (20, 20) -> (60, 20) about (40, 5).
  const Extended r = std::sqrt(625.0L);
  // From the centre to either end is 20 along Z and 15 in height, hence the radius 25.
  Profile({Line(0, 20, 20, 20), Arc(20, 20, 60, 20, 40, 5, r), Line(60, 20, 100, 20)});
  dc->LeftReal = {30, 0};
  // Test replaces the height 0 by that of the contour: at Z 30 it is 5 + sqrt(625 - 100), about
  // 27.91, and the same at Z 50 by symmetry.
  dc->Test(dc->LeftReal, true);
  dc->RightReal = {50, 0};
  dc->Test(dc->RightReal, false);
  dc->LeftPointReal = dc->LeftReal;
  dc->RightPointReal = dc->RightReal;
  StartTool(*dc, 2);
  EXPECT_EQ(dc->MPointsReal[2], (oMyPoint{40, 5}));
  EXPECT_EQ(dc->Polomery[0], r);
  EXPECT_TRUE(ArcHolds(0, 1, 2, 3, r));

  // On exactly the whole arc element the default arc is laid out instead.
  dc->LeftReal = dc->LeftPointReal = {20, 20};
  dc->RightReal = dc->RightPointReal = {60, 20};
  StartTool(*dc, 2);
  EXPECT_NE(dc->MPointsReal[2], (oMyPoint{40, 5}));
  EXPECT_TRUE(ArcHolds(0, 1, 2, 3, dc->Polomery[0]));
}

TEST_F(ToolFixture, MultiPartToolsJoinTheirPartsSmoothly) {
  MarkSpan(*dc, 10, 70);
  const oMousePointsReal& P = dc->MPointsReal;
  // The cosine between the radius at the joint and the line; zero means a right angle, so the line
  // is tangent to the arc there.
  auto touchesLine = [](const oMyPoint& centre, const oMyPoint& at, const oMyPoint& other) {
    return std::fabs(double(Dot(Sub(centre, at), Sub(other, at)) /
                            (Dist(centre, at) * Dist(other, at)))) < 1e-9;
  };
  // Given two centres with the shared end between them as b, a zero sine at b means that the arcs
  // meet without a corner.
  auto collinear = [](const oMyPoint& a, const oMyPoint& b, const oMyPoint& c) {
    return std::fabs(double(Cross(a, b, c) / (Dist(a, b) * Dist(b, c)))) < 1e-9;
  };

  // Line, arc, line: points 0-1 and 2-5 are the level lines. The span 10 to 70 is cut into thirds,
  // so the arc runs from 30 to 50.
  StartTool(*dc, 3);
  EXPECT_EQ(P[0], dc->LeftReal);
  EXPECT_EQ(P[5], dc->RightReal);
  EXPECT_EQ(P[1].y, P[0].y);
  EXPECT_EQ(P[2].y, P[5].y);
  EXPECT_NEAR(double(P[1].x), 30, Tol);
  EXPECT_NEAR(double(P[2].x), 50, Tol);
  EXPECT_TRUE(ArcHolds(1, 2, 3, 4, dc->Polomery[0]));

  // Two arcs sharing point 1. Point 7 is no arc end: it gives the direction of the tangent at the
  // left mark.
  StartTool(*dc, 4);
  EXPECT_TRUE(ArcHolds(0, 1, 2, 3, dc->Polomery[0]));
  EXPECT_TRUE(ArcHolds(1, 4, 5, 6, dc->Polomery[1]));
  EXPECT_LT(P[7].x, dc->LeftReal.x);
  EXPECT_TRUE(touchesLine(P[2], P[0], P[7]));
  EXPECT_TRUE(collinear(P[2], P[1], P[5]));

  // Three arcs joined at points 1 and 4, with point 10 giving the tangent at the left mark.
  StartTool(*dc, 5);
  EXPECT_TRUE(ArcHolds(0, 1, 2, 3, dc->Polomery[0]));
  EXPECT_TRUE(ArcHolds(1, 4, 5, 6, dc->Polomery[1]));
  EXPECT_TRUE(ArcHolds(4, 7, 8, 9, dc->Polomery[2]));
  EXPECT_TRUE(touchesLine(P[2], P[0], P[10]));
  EXPECT_TRUE(collinear(P[2], P[1], P[5]));
  EXPECT_TRUE(collinear(P[5], P[4], P[8]));
  EXPECT_EQ(P[7], dc->RightReal);

  // Arc, line, arc: the line from point 1 to point 4 must be tangent at both of its ends.
  StartTool(*dc, 6);
  EXPECT_TRUE(ArcHolds(0, 1, 2, 3, dc->Polomery[0]));
  EXPECT_TRUE(ArcHolds(4, 5, 6, 7, dc->Polomery[1]));
  EXPECT_TRUE(touchesLine(P[2], P[1], P[4]));
  EXPECT_TRUE(touchesLine(P[6], P[4], P[1]));
  EXPECT_EQ(P[5], dc->RightReal);
}

TEST_F(ToolFixture, ToolWithoutADefaultArcIsAbandonedWithItsPointsUntouched) {
  // A span of 1 on a level contour: the middle line of the arc-line-arc
  // tool, one pixel row off the chord, leaves no allowed arc.
  MarkSpan(*dc, 20, 21);
  // A tool that succeeds first fills the points and radii, so the copies taken next hold a real
  // construction to compare with after the failure.
  StartTool(*dc, 1);
  const oMousePointsReal points = dc->MPointsReal;
  const oMousePoints pixels = dc->MPoints;
  const oPolomery radii = dc->Polomery;
  const oLCObjects layers = dc->LCObjects;
  EXPECT_THROW(StartTool(*dc, 6), EStop);
  // No construction may stay pending after the exception.
  EXPECT_EQ(dc->DrawWhich, 0);
  EXPECT_FALSE(dc->drawtest);
  EXPECT_EQ(dc->MPointsReal, points);
  EXPECT_EQ(dc->MPoints, pixels);
  EXPECT_EQ(dc->Polomery, radii);
  EXPECT_EQ(dc->LCObjects, layers);

  // Marked points on one Z give no arc either; nothing non-finite is kept.
  dc->RightReal = dc->LeftReal;
  dc->RightPointReal = dc->LeftPointReal;
  for (Integer tool : {2, 3, 4, 5, 6}) {
    EXPECT_THROW(StartTool(*dc, tool), EStop);
    // These are still the points of the line tool on the span 20 to 21, although the marks have
    // moved since.
    EXPECT_EQ(dc->MPointsReal, points);
  }
}

// At Z 30 the contour has heights from 10 to 20; true takes the element ending there, false the
// one starting there, and neither gives a height on the wall between.
TEST_F(ToolFixture, TestOnAShoulderTakesTheLevelElementOnTheSideAsked) {
  Profile({Line(0, 20, 30, 20), Line(30, 20, 30, 10), Line(30, 10, 100, 10)});
  oMyPoint p{30, 0};
  dc->Test(p, true);
  EXPECT_EQ(p.y, 20);
  p = {30, 0};
  dc->Test(p, false);
  EXPECT_EQ(p.y, 10);
}

TEST_F(ToolFixture, MarkedPointsSnapToNearbyFeatures) {
  Profile({Line(0, 20, 30, 20), Line(30, 20, 30, 10), Line(30, 10, 100, 10)});
  const Integer near30 = dc->SizeToPixel(oMyPoint{30.5, 0}).x;
  const Integer near50 = dc->SizeToPixel(oMyPoint{49.5, 0}).x;
  const Integer nearStart = dc->SizeToPixel(oMyPoint{0.6, 0}).x;
  // Z 70 is 20 away from the mirror line and 30 from the contour's end.
  const Integer nowhere = dc->SizeToPixel(oMyPoint{70, 0}).x;
  dc->LeftReal = {10, 20};
  dc->RightReal = {80, 10};
  struct Case {
    Integer column;
    bool first;
    bool snaps;
    oMyPoint expected;
  } cases[] = {{near50, true, true, {50, 10}},     // the mirror line
               {nearStart, true, true, {0, 20}},   // the contour's start
               {near30, true, true, {30, 20}},     // the end of the level element
               {near30, false, true, {30, 20}},    // the start of the shoulder
               {nowhere, true, false, {1, 2}}};
  for (const Case& c : cases) {
    // A recognisable value that is no feature, so a refused snap can be seen to leave the point
    // alone.
    oMyPoint xy{1, 2};
    EXPECT_EQ(dc->TestPart_Border(c.column, xy, c.first), c.snaps);
    EXPECT_EQ(xy, c.expected);
  }
  // While both marked points stand on one Z nothing snaps.
  dc->RightReal.x = dc->LeftReal.x;
  oMyPoint xy{1, 2};
  EXPECT_FALSE(dc->TestPart_Border(near30, xy, true));
  EXPECT_EQ(xy, (oMyPoint{1, 2}));
}

TEST_F(ToolFixture, SelectingAnElementMarksItsEnds) {
  Profile({Line(0, 20, 30, 20), Line(30, 20, 30, 10), Line(30, 10, 100, 10)});
  dc->TestPart_SetPoints(50);
  // Counted from the approach move as 0, this is the level line at height 10 behind the shoulder.
  EXPECT_EQ(dc->SelectedPart, 3);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{30, 10}));
  EXPECT_EQ(dc->RightReal, (oMyPoint{100, 10}));
  EXPECT_EQ(dc->RightPointReal, dc->RightReal);
  EXPECT_EQ(dc->Right, dc->SizeToPixel(dc->RightReal));
  // Z 150 lies beyond the last move, which ends at 105; the selection still names element 3.
  dc->TestPart_SetPoints(150);
  EXPECT_EQ(dc->SelectedPart, 3);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{30, 10}));
}
