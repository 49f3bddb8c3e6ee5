// Scripted presses and drags on construction points, marked points,
// approach points and the reference point, with the steps the model refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

struct MouseFixture : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc = NewDrawing(setup, 100, 40);

  void Press(const oMousePoint& p) { dc->OnMouseDown(p.x, p.y); }
  void Move(Extended x, Extended y) {
    const oMousePoint p = PixelOf(*dc, x, y);
    dc->OnMouseMove(TShiftState{}, p.x, p.y);
  }
  void PressBorder(Extended x, TMouseButton button) {
    const oMousePoint p = PixelOf(*dc, x, 10);
    dc->OnMouseDown(p.x, p.y);
    ASSERT_TRUE(dc->BorderPress);
    dc->OnMouseDownBorder(p.x, p.y, button);
  }

  // Everything a refused step must leave alone.
  struct Snapshot {
    oMousePointsReal points;
    oMousePoints pixels;
    oPolomery radii;
    oMyPoint LP, RP;
    oLCObject buffer;
    oLCObjects layers;
    explicit Snapshot(const TDrawCurve& d)
        : points(d.MPointsReal), pixels(d.MPoints), radii(d.Polomery), LP(d.LeftPointReal),
          RP(d.RightPointReal), buffer(d.Copy.LCObject), layers(d.LCObjects) {}
    bool operator==(const Snapshot& o) const {
      return points == o.points && pixels == o.pixels && radii == o.radii && LP == o.LP &&
             RP == o.RP && buffer == o.buffer && layers == o.layers;
    }
  };
};

Extended Cross(const oMyPoint& A, const oMyPoint& B, const oMyPoint& P) {
  return (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
}

}  // namespace

TEST_F(MouseFixture, PressGrabsTheHighestPointThenApproachPointsThenTheReferencePoint) {
  MarkSpan(*dc, 20, 70);
  StartTool(*dc, 2);
  // Put construction points 1 and 3 on one pixel: the higher index wins.
  dc->MPoints[3] = dc->MPoints[1];
  Press(dc->MPoints[1]);
  EXPECT_TRUE(dc->PointPress);
  EXPECT_EQ(dc->WhichPoint, 4);

  // The reference point lying on the right approach point does not hide it.
  dc->RBTest = true;
  dc->ReferencniBod = dc->EditedLayer().back().EndPoint;
  Press(dc->Knife[1]);
  EXPECT_TRUE(dc->PointKnifePress);
  EXPECT_EQ(dc->WhichKnifePoint, 2);
  EXPECT_FALSE(dc->RBPress);
  EXPECT_FALSE(dc->PointPress);

  dc->ReferencniBod = {50, 30};
  Press(dc->SizeToPixel(dc->ReferencniBod));
  EXPECT_TRUE(dc->RBPress);
  dc->RBTest = false;
  Press(dc->SizeToPixel(dc->ReferencniBod));
  EXPECT_FALSE(dc->RBPress);
  EXPECT_TRUE(dc->BorderPress);

  // A hit is within PointSize pixels in both directions.
  const oMousePoint c = dc->MPoints[0];
  dc->OnMouseDown(c.x + setup.PointSize, c.y - setup.PointSize);
  EXPECT_TRUE(dc->PointPress);
  dc->OnMouseDown(c.x + setup.PointSize + 1, c.y);
  EXPECT_FALSE(dc->PointPress);

  // Once the construction is confirmed its old points catch nothing.
  Confirm(*dc);
  Press(c);
  EXPECT_FALSE(dc->PointPress);
  EXPECT_TRUE(dc->BorderPress);
}

TEST_F(MouseFixture, MarkedPointsFollowTheirButtonsAndSwapRolesWhenTheyPass) {
  PressBorder(20, LeftButton);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{20, 20}));
  PressBorder(70, RightButton);
  EXPECT_EQ(dc->RightReal, (oMyPoint{70, 20}));
  EXPECT_EQ(dc->SelectedPart, -1);

  // The left button drags its point past the right one.
  PressBorder(80, LeftButton);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{70, 20}));
  EXPECT_EQ(dc->RightReal, (oMyPoint{80, 20}));
  EXPECT_EQ(dc->MainBorder, 1);
  // ... and keeps dragging the same point, now the right one.
  PressBorder(90, LeftButton);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{70, 20}));
  EXPECT_EQ(dc->RightReal, (oMyPoint{90, 20}));
  EXPECT_EQ(dc->LeftPointReal, dc->LeftReal);
  EXPECT_EQ(dc->RightPointReal, dc->RightReal);
  EXPECT_EQ(dc->Right, dc->SizeToPixel(dc->RightReal));

  // Beyond the stock the button's point goes to the contour's end.
  PressBorder(104, LeftButton);
  EXPECT_EQ(dc->RightReal, (oMyPoint{100, 20}));
  // Left of the face gap, the right button's point (the left one now)
  // goes to the contour's start.
  PressBorder(-4, RightButton);
  EXPECT_EQ(dc->LeftReal, (oMyPoint{0, 20}));
  EXPECT_EQ(dc->RightReal, (oMyPoint{100, 20}));

  // While a construction is pending the marks stay.
  MarkSpan(*dc, 20, 70);
  StartTool(*dc, 1);
  PressBorder(40, LeftButton);
  EXPECT_EQ(dc->LeftReal.x, 20);
}

TEST_F(MouseFixture, ApproachPointsMoveInEveryLayerWithinTheirLimits) {
  setup.FreeLeadingPoint = false;
  Press(dc->Knife[0]);
  ASSERT_TRUE(dc->PointKnifePress);
  Move(-8, 30);
  for (const oLCObject& o : dc->LCObjects) EXPECT_EQ(o.front().StartPoint, (oMyPoint{-8, 30}));
  EXPECT_EQ(dc->Knife[0], PixelOf(*dc, -8, 30));
  struct Refused {
    Extended x, y;
  } refused[] = {{5, 30},     // right of the face gap
                 {-8, -2}};   // below the axis
  for (const Refused& r : refused) {
    Move(r.x, r.y);
    EXPECT_EQ(dc->EditedLayer().front().StartPoint, (oMyPoint{-8, 30}));
  }
  // Freely placed, only the stock's end limits the left approach point.
  setup.FreeLeadingPoint = true;
  Move(5, -2);
  EXPECT_EQ(dc->LayerObjects(7).front().StartPoint, (oMyPoint{5, -2}));
  Move(100, 30);
  EXPECT_EQ(dc->LayerObjects(7).front().StartPoint, (oMyPoint{5, -2}));

  Press(dc->Knife[1]);
  ASSERT_EQ(dc->WhichKnifePoint, 2);
  Move(0, 25);
  EXPECT_EQ(dc->LayerObjects(10).back().EndPoint, (oMyPoint{105, 40}));
  Move(60, 25);
  EXPECT_EQ(dc->LayerObjects(10).back().EndPoint, (oMyPoint{60, 25}));
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(MouseFixture, ReferencePointFollowsThePointer) {
  dc->RBTest = true;
  Press(dc->SizeToPixel(dc->ReferencniBod));
  ASSERT_TRUE(dc->RBPress);
  Move(110, -5);
  EXPECT_EQ(dc->ReferencniBod, (oMyPoint{110, -5}));
}

TEST_F(MouseFixture, ArcCentreAndMiddleDragsAndTheirRefusals) {
  MarkSpan(*dc, 30, 70);
  StartTool(*dc, 2);
  const oMousePointsReal& P = dc->MPointsReal;

  // The centre slides down the bisector: a flatter arc through the same ends.
  DragPoint(*dc, 2, 0, 5);
  EXPECT_EQ(P[2], (oMyPoint{50, 5}));
  EXPECT_NEAR(double(dc->Polomery[0]), 25, 1e-9);
  EXPECT_NEAR(double(Dist(P[3], P[2])), 25, 1e-9);

  // The middle point pulled up: the centre through three points follows.
  DragPoint(*dc, 3, 0, 32);
  EXPECT_EQ(P[3], (oMyPoint{50, 32}));
  EXPECT_NEAR(double(P[2].y), 28.0 / 3, 1e-9);
  EXPECT_NEAR(double(Dist(P[2], P[0]) - Dist(P[2], P[3])), 0, 1e-9);
  EXPECT_GT(dc->Polomery[0], 0);

  // Refused: a middle point on the chord, and one so far from it that the
  // arc would be more than a half circle.
  const Snapshot before(*dc);
  for (Extended y : {Extended(20), Extended(45)}) {
    SCOPED_TRACE(double(y));
    DragPoint(*dc, 3, 50, y);
    EXPECT_TRUE(Snapshot(*dc) == before);
  }

  // Below the chord the arc turns concave, its centre above the chord.
  DragPoint(*dc, 3, 50, 15);
  EXPECT_EQ(P[3], (oMyPoint{50, 15}));
  EXPECT_NEAR(double(P[2].y), 57.5, 1e-9);
  EXPECT_LT(dc->Polomery[0], 0);
}

TEST_F(MouseFixture, ArcCentreThatWouldBringTheArcDownToTheAxisIsRefused) {
  auto thin = NewDrawing(setup, 100, 4);  // the profile at radius 2
  MarkSpan(*thin, 30, 70);
  StartTool(*thin, 2);
  const Snapshot before(*thin);
  DragPoint(*thin, 2, 50, 10);
  EXPECT_TRUE(Snapshot(*thin) == before);
  DragPoint(*thin, 2, 50, -30);
  EXPECT_EQ(thin->MPointsReal[2], (oMyPoint{50, -30}));
}

TEST_F(MouseFixture, ArcEndDragsKeepTheCircleOrFallBackToTheLimitingArc) {
  MarkSpan(*dc, 30, 70);
  StartTool(*dc, 2);
  const oMousePointsReal& P = dc->MPointsReal;
  DragPoint(*dc, 0, 30, 22);
  EXPECT_EQ(P[0], (oMyPoint{30, 22}));
  EXPECT_EQ(dc->LeftPointReal, P[0]);
  EXPECT_NEAR(double(Dist(P[2], P[0]) - Dist(P[2], P[1])), 0, 1e-9);
  EXPECT_FALSE(TDrawCurve::CenterErrorBorder(P[0], P[1], P[2], dc->Polomery[0]));

  DragPoint(*dc, 1, 70, 39);
  EXPECT_EQ(P[1], (oMyPoint{70, 39}));
  EXPECT_EQ(dc->RightPointReal, P[1]);
  EXPECT_NEAR(double(Dist(P[2], P[0]) - Dist(P[2], P[1])), 0, 1e-9);
  EXPECT_FALSE(TDrawCurve::CenterErrorBorder(P[0], P[1], P[2], dc->Polomery[0]));
}

TEST_F(MouseFixture, LineArcLineJunctionsMoveOnlyBetweenTheirNeighbours) {
  MarkSpan(*dc, 10, 70);
  StartTool(*dc, 3);
  const oMousePointsReal& P = dc->MPointsReal;
  DragPoint(*dc, 1, 25, 35);
  EXPECT_EQ(P[1], (oMyPoint{25, 20}));  // Z only, the line stays level
  const Snapshot before(*dc);
  DragPoint(*dc, 1, 5, 20);  // left of point 0: refused
  EXPECT_TRUE(Snapshot(*dc) == before);
  DragPoint(*dc, 5, 70, 24);
  EXPECT_EQ(P[5].y, 24);
  EXPECT_EQ(P[2].y, 24);
  EXPECT_EQ(dc->RightPointReal, P[5]);
  Confirm(*dc);
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(MouseFixture, ArcArcDragsKeepTheArcsTangent) {
  MarkSpan(*dc, 20, 80);
  StartTool(*dc, 4);
  const oMousePointsReal& P = dc->MPointsReal;
  auto tangent = [&] {
    const Extended c = Cross(P[2], P[1], P[5]) / (Dist(P[2], P[1]) * Dist(P[1], P[5]));
    return std::fabs(double(c)) < 1e-9;
  };
  DragPoint(*dc, 1, 45, 23);
  EXPECT_EQ(P[1], (oMyPoint{45, 23}));
  EXPECT_TRUE(tangent());
  const oMyPoint guide = P[7];
  DragPoint(*dc, 0, 20, 21);
  EXPECT_EQ(P[0].y, 21);
  EXPECT_EQ(P[7].y, guide.y + 1);  // the tangent guide rises with it
  EXPECT_TRUE(tangent());
  DragPoint(*dc, 7, 10, 25);
  EXPECT_EQ(P[7], (oMyPoint{10, 25}));
  EXPECT_TRUE(tangent());
  Confirm(*dc);
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(MouseFixture, MultiArcStepsWithoutAnAllowedArcAreDropped) {
  struct Case {
    Integer tool, point;
    Extended x, y;
  } cases[] = {{4, 1, 21, 39},   // the junction far up next to the left end
               {5, 1, 21, 39},   // the same with three arcs
               {6, 1, 21, 1}};   // the middle line nearly vertical
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    auto d = NewDrawing(setup, 100, 40);
    MarkSpan(*d, 20, 80);
    StartTool(*d, c.tool);
    const Snapshot before(*d);
    DragPoint(*d, c.point, c.x, c.y);
    EXPECT_TRUE(Snapshot(*d) == before);
  }
}

TEST_F(MouseFixture, MoveToolStopsBeforeTheAxis) {
  // A groove 5 deep inside the moved span.
  oLCObject& o = dc->EditedLayer();
  o = {Line(-5, 40, 0, 20), Line(0, 20, 40, 20), Line(40, 20, 40, 15), Line(40, 15, 50, 15),
       Line(50, 15, 50, 20), Line(50, 20, 100, 20), Line(100, 20, 105, 40)};
  MarkSpan(*dc, 30, 60);
  StartTool(*dc, 7);
  ASSERT_EQ(dc->Copy.LCObject.size(), 5u);
  DragPoint(*dc, 0, 30, 12);
  EXPECT_EQ(dc->Copy.LCObject.front().StartPoint.y, 12);
  EXPECT_EQ(dc->Copy.LCObject[2].StartPoint.y, 7);
  EXPECT_EQ(dc->MPointsReal[1].y, 12);
  EXPECT_EQ(dc->RightPointReal.y, 12);
  // Lower by 7 the groove's bottom would reach the axis.
  const Snapshot before(*dc);
  DragPoint(*dc, 1, 60, 5);
  EXPECT_TRUE(Snapshot(*dc) == before);
  EXPECT_EQ(dc->MPoints[1].y, Round(dc->CenterLiney - 12 * dc->Scale));
  DragPoint(*dc, 1, 60, 5.5);
  EXPECT_EQ(dc->Copy.LCObject[2].StartPoint.y, 0.5);
  Confirm(*dc);
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(MouseFixture, ArcLineArcAndThreeArcDragsKeepTheirJoinsSmooth) {
  const oMousePointsReal& P = dc->MPointsReal;
  auto touchesLine = [](const oMyPoint& centre, const oMyPoint& at, const oMyPoint& other) {
    return std::fabs(double((centre.x - at.x) * (other.x - at.x) + (centre.y - at.y) * (other.y - at.y)) /
                     double(Dist(centre, at) * Dist(other, at))) < 1e-9;
  };
  auto collinear = [](const oMyPoint& a, const oMyPoint& b, const oMyPoint& c) {
    return std::fabs(double(Cross(a, b, c) / (Dist(a, b) * Dist(b, c)))) < 1e-9;
  };
  MarkSpan(*dc, 20, 80);
  StartTool(*dc, 6);
  DragPoint(*dc, 1, 35, 17);
  EXPECT_EQ(P[1], (oMyPoint{35, 17}));
  DragPoint(*dc, 4, 62, 23);
  EXPECT_EQ(P[4], (oMyPoint{62, 23}));
  EXPECT_TRUE(touchesLine(P[2], P[1], P[4]));
  EXPECT_TRUE(touchesLine(P[6], P[4], P[1]));
  // Tool 6 leaves the construction ends where the marks are.
  EXPECT_EQ(dc->LeftPointReal, dc->LeftReal);
  Confirm(*dc);
  EXPECT_TRUE(ContourInvariants(*dc));

  MarkSpan(*dc, 20, 80);
  StartTool(*dc, 5);
  DragPoint(*dc, 4, 62, 22);
  EXPECT_EQ(P[4], (oMyPoint{62, 22}));
  DragPoint(*dc, 7, 80, 21);
  EXPECT_EQ(P[7], (oMyPoint{80, 21}));
  EXPECT_EQ(dc->RightPointReal, P[7]);
  EXPECT_TRUE(collinear(P[2], P[1], P[5]));
  EXPECT_TRUE(collinear(P[5], P[4], P[8]));
  Confirm(*dc);
  EXPECT_TRUE(ContourInvariants(*dc));
}
