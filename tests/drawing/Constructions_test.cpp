// Arc and tangent constructions checked against closed-form properties of
// their answers, not against the formulas that produce them.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

using C = TDrawCurve;

// Twice the signed area of the triangle A, B, P: positive with P left of the direction from A to
// B, negative right of it, zero on the line. For A (0, 0), B (10, 0), P (5, 1) it is 10 * 1 - 0 *
// 5 = 10, so on a chord running left to right positive means above.
Extended Cross(const oMyPoint& A, const oMyPoint& B, const oMyPoint& P) {
  return (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
}

Extended Dot(const oMyPoint& a, const oMyPoint& b) { return a.x * b.x + a.y * b.y; }
oMyPoint Sub(const oMyPoint& a, const oMyPoint& b) { return {a.x - b.x, a.y - b.y}; }

constexpr double Tol = 1e-9;

}  // namespace

TEST(CenterTwoPointsAndRadius, CentreIsAtTheRadiusFromBothPointsOnTheChosenSide) {
  struct Case {
    oMyPoint A, B;
    // Only the magnitude sets the size of the circle; the side comes from the flag, so negative
    // radii must give the same two centres. The chord (0, 10) to (4, 6) has the half length 2.828,
    // which the radius 2.9 only just exceeds.
    Extended R;
  } cases[] = {{{0, 0}, {10, 0}, 6},  {{0, 20}, {10, 25}, 8},  {{2, 5}, {3, 30}, -20},
               {{0, 10}, {4, 6}, 2.9}, {{-5, 1}, {7, 13}, 100}, {{0, 0}, {10, 0}, -6}};
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.A.x << "," << c.A.y << " " << c.B.x << "," << c.B.y
                                      << " R " << double(c.R) << " right " << right);
      const oMyPoint O = C::Center_TwoPointsAndRadius(c.A, c.B, c.R, right);
      EXPECT_NEAR(double(Dist(O, c.A)), std::fabs(double(c.R)), Tol);
      EXPECT_NEAR(double(Dist(O, c.B)), std::fabs(double(c.R)), Tol);
      // The strict comparison holds because each radius here is longer than half its chord, which
      // keeps the centre off the chord line.
      EXPECT_EQ(Cross(c.A, c.B, O) < 0, right);
      EXPECT_EQ(C::WhereCenter(c.A, c.B, O), right);
    }
  }
  const oMyPoint O = C::Center_TwoPointsAndRadius({0, 0}, {10, 0}, 6, true);
  // The centre lies below the midpoint by sqrt(6 * 6 - 5 * 5) = 3.3166.
  EXPECT_NEAR(double(O.x), 5, Tol);
  EXPECT_NEAR(double(O.y), -3.31662479, 1e-8);
}

TEST(CenterTwoPointsAndRadius, HalfChordGivesTheMidpointAndShorterRadiiHaveNoCircle) {
  const oMyPoint M = C::Center_TwoPointsAndRadius({0, 0}, {10, 0}, 5, true);
  // Compared exactly: with the radius equal to half the chord the offset is the root of 25 - 25,
  // and no rounding may leak in or turn that root into a NaN.
  EXPECT_EQ(M.x, 5);
  EXPECT_EQ(M.y, 0);
  EXPECT_THROW(C::Center_TwoPointsAndRadius({0, 0}, {10, 0}, 4.999, true), EStop);
  try {
    C::Center_TwoPointsAndRadius({0, 0}, {10, 0}, 1, false);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Vyjimka EStop");
  }
  // Two points on one Z give no finite centre: refused, not a NaN.
  EXPECT_THROW(C::Center_TwoPointsAndRadius({3, 0}, {3, 8}, 10, true), EStop);
}

TEST(CenterThreePoints, CentreIsEquidistantAndCollinearPointsAreRefused) {
  const oMyPoint triples[][3] = {{{0, 0}, {10, 0}, {5, 5}},
                                 {{0, 20}, {7, 24}, {15, 21}},
                                 {{1, 1}, {2, 9}, {30, 4}},
                                 {{0, 10}, {0.001, 10.5}, {10, 10}}};
  for (const auto& t : triples) {
    const oMyPoint O = C::Center_ThreePoints(t[0], t[1], t[2]);
    const Extended r = Dist(O, t[0]);
    // Dividing by the radius makes the tolerance relative, so it means the same for small and
    // large circles.
    EXPECT_NEAR(double(Dist(O, t[1]) / r), 1, Tol);
    EXPECT_NEAR(double(Dist(O, t[2]) / r), 1, Tol);
  }
  EXPECT_THROW(C::Center_ThreePoints({0, 0}, {5, 5}, {10, 10}), EStop);
}

TEST(CenterTangentFromTwoPoints, CircleThroughBothPointsTouchesTheLineAtA) {
  struct Case {
    oMyPoint P, A, B;
  } cases[] = {{{-1, 19}, {0, 20}, {10, 20}},  // slanted line
               {{-5, 20}, {0, 20}, {10, 25}},  // horizontal line: the axes are exchanged
               {{30, 12}, {20, 14}, {5, 10}},  // the line comes from the right
               {{0, 0}, {1, 10}, {8, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.x << "," << c.P.y);
    // The centre is where the perpendicular to P-A at A meets the bisector of A-B. For P (-5, 20),
    // A (0, 20), B (10, 25) that is x = 0 and y = 32.5, at 12.5 from both points.
    const oMyPoint O = C::Center_TangentFromTwoPoints(c.P, c.A, c.B);
    EXPECT_NEAR(double(Dist(O, c.A) - Dist(O, c.B)), 0, Tol);
    // The radius at A is perpendicular to the line.
    EXPECT_NEAR(double(Dot(Sub(O, c.A), Sub(c.A, c.P)) / (Dist(O, c.A) * Dist(c.A, c.P))), 0, Tol);
  }
  // B on the line P-A: the circle degenerates to the line.
  EXPECT_THROW(C::Center_TangentFromTwoPoints({0, 0}, {1, 1}, {3, 3}), EStop);
}

TEST(CenterTangentFromCircuit, CirclesTouchAtAAndTheNewOnePassesThroughB) {
  struct Case {
    oMyPoint O, A, B;
  } cases[] = {{{-100, 25}, {0, 20}, {10, 30}},
               {{5, -3}, {10, 20}, {20, 15}},
               {{0, 10}, {4, 13}, {12, 5}}};
  for (const Case& c : cases) {
    // The new centre lies on the line through O and A, at equal distance from A and B. For O (0,
    // 10), A (4, 13), B (12, 5) it is (36, 37), 40 away from both.
    const oMyPoint N = C::Center_TangentFromCircuit(c.O, c.A, c.B);
    EXPECT_NEAR(double(Dist(N, c.A) - Dist(N, c.B)), 0, Tol);
    // Both centres and the touching point on one line.
    EXPECT_NEAR(double(Cross(c.O, c.A, N) / (Dist(c.O, c.A) * Dist(N, c.A))), 0, Tol);
  }
  // A level chord with the old centre at its height: the half circle.
  const oMyPoint H = C::Center_TangentFromCircuit({-100, 20}, {10, 20}, {0, 20});
  // The line through the old centre and A is the chord itself here, so the answer is the chord's
  // midpoint, also with B to the left of A.
  EXPECT_EQ(H.x, 5);
  EXPECT_EQ(H.y, 20);
  // A straight above the old centre: no finite answer.
  EXPECT_THROW(C::Center_TangentFromCircuit({4, 0}, {4, 10}, {8, 12}), EStop);
}

TEST(CenterOfCurve, MiddlePointLiesOnTheArcOnTheSideTheRadiusSays) {
  struct Case {
    oMyPoint A, B, O;
  } cases[] = {{{0, 0}, {10, 0}, {5, 0}}, {{0, 20}, {10, 25}, {8.75, 17.5}}, {{0, 10}, {10, 20}, {10, 10}}};
  for (const Case& c : cases) {
    for (Extended rad : {Extended(1), Extended(-1)}) {
      // The radius argument is 1 or -1 whatever the size of the circle: its sign picks the arc
      // above or below the chord, and the size follows from the centre and the end.
      const oMyPoint M = C::CenterOfCurve(c.A, c.B, c.O, rad);
      EXPECT_NEAR(double(Dist(M, c.O) - Dist(c.A, c.O)), 0, Tol);
      EXPECT_NEAR(double(Dist(M, c.A) - Dist(M, c.B)), 0, Tol);
      EXPECT_EQ(Cross(c.A, c.B, M) > 0, rad >= 0);
    }
  }
  // A radius of zero counts as positive and gives the upper arc.
  const oMyPoint up = C::CenterOfCurve({0, 0}, {10, 0}, {5, 0}, 0);
  EXPECT_NEAR(double(up.x), 5, Tol);
  EXPECT_NEAR(double(up.y), 5, Tol);
  const oMyPoint down = C::CenterOfCurve({0, 0}, {10, 0}, {5, 0}, -5);
  EXPECT_NEAR(double(down.y), -5, Tol);
  EXPECT_THROW(C::CenterOfCurve({2, 0}, {2, 10}, {0, 5}, 1), EStop);
}

TEST(GuideLines, BisectorAndChordPoints) {
  const oMyPoint A{0, 10}, B{10, 20};
  // The bisector of these points is x + y = 20, so the height 12 gives (8, 12), at sqrt(68) from
  // both ends.
  const oMyPoint m = C::Center_Test(A, B, 12);
  EXPECT_NEAR(double(Dist(m, A) - Dist(m, B)), 0, Tol);
  EXPECT_EQ(m.y, 12);
  const oMyPoint c = C::Center_Testy(A, B, 2.5);
  EXPECT_NEAR(double(c.y), 12.5, Tol);
  EXPECT_THROW(C::Center_Testy({3, 0}, {3, 5}, 3), EStop);
  // The bisector of a vertical chord is level, here at 2.5, so no single point of it answers to a
  // given height.
  EXPECT_THROW(C::Center_Test({3, 0}, {3, 5}, 1), EStop);
}

TEST(SignedRadius, SideOfTheChordAndTiesKeepTheIncomingSign) {
  EXPECT_TRUE(C::WhereCenter({0, 0}, {10, 0}, {20, 0}));  // on the chord line
  EXPECT_FALSE(C::WhereCenter({0, 0}, {10, 0}, {5, 1}));
  struct Case {
    oMyPoint O;
    Extended incoming, expected;
  } cases[] = {{{5, -3}, -1, 5.830951894845300}, {{5, 9}, 1, -10.295630140987001},
               {{5, 3}, 7, 5.830951894845300},   {{5, 3}, -7, -5.830951894845300},
               {{5, 3}, 0, -5.830951894845300}};
  for (const Case& c : cases) {
    Extended rad = c.incoming;
    // The radius goes in as a sign and comes back as the signed distance to the centre: positive
    // with the centre below the chord, negative above. (5, 3) is the chord's midpoint, so there
    // the incoming sign decides, and zero counts as negative, unlike in CenterOfCurve.
    C::SpocitejPolomer({0, 0}, {10, 6}, c.O, rad);
    EXPECT_NEAR(double(rad), double(c.expected), 1e-12);
  }
  // Only the sign of the radius counts for the height of an arc.
  EXPECT_NEAR(double(C::GetYCurve(0, 0, 10, 0, 5, 0, 5, 0.001)), 5, Tol);
  EXPECT_NEAR(double(C::GetYCurve(0, 0, 10, 0, 5, 0, 5, -99)), -5, Tol);
}

TEST(CenterErrorBorder, ArcsALatheContourCannotHold) {
  struct Case {
    const char* what;
    oMyPoint A, B, O;
    Extended rad;
    bool refused;
  } cases[] = {
      {"convex arc, centre below both ends", {0, 20}, {10, 20}, {5, 10}, 11.18, false},
      {"limiting arc, centre at the height of A on its right", {0, 10}, {10, 20}, {10, 10}, 10, false},
      {"centre inside the band on the right half", {0, 10}, {10, 20}, {9, 12}, 9.2, true},
      {"centre inside the band on the left half", {0, 10}, {10, 20}, {1, 18}, -8.06, true},
      {"limiting arc at the height of B on its left", {0, 20}, {10, 10}, {0, 10}, 10, false},
      {"radius shorter than half the chord", {0, 20}, {10, 20}, {3, 20}, 3, true},
      {"concave arc whose bottom reaches the axis", {0, 2}, {10, 2}, {5, 4}, -5.385, true},
      {"concave arc above the axis", {0, 20}, {10, 20}, {5, 30}, -11.18, false},
      {"ends not finite", {0, NAN}, {10, 20}, {5, 10}, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Extended rad = c.rad;
    // A centre height strictly between the two ends is refused, while one equal to an end's height
    // passes: for ends at 10 and 20, 12 fails and 10 is accepted. A concave arc also needs its
    // lowest point above the axis: 4 - 5.385 is below 0, 30 - 11.18 is not.
    EXPECT_EQ(C::CenterErrorBorder(c.A, c.B, c.O, rad), c.refused);
  }
}

namespace {

// Holds one arc both in drawing units and in pixels, with the radius sqrt(10 * 10 + 10 * 10) =
// 14.14 and its top p4 at y = 24.14. The setup is declared before the drawing because the
// drawing's initializer uses it.
struct ArcFixture : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc = NewDrawing(setup, 100, 40);
  // The arc from (40, 20) to (60, 20) about (50, 10): the upper part of its circle.
  oMyPoint p1{40, 20}, p2{60, 20}, p3{50, 10}, p4{50, 10 + std::sqrt(200.0L)};
  oMousePoint a1, a2, a3, a4;
  Extended rad = std::sqrt(200.0L);
  void SetUp() override {
    a1 = dc->SizeToPixel(p1);
    a2 = dc->SizeToPixel(p2);
    a3 = dc->SizeToPixel(p3);
    a4 = dc->SizeToPixel(p4);
  }
  // The members are updated in place, so a test reads the result from the points, their pixel
  // twins and rad. Successive calls in one test start from what the previous one left.
  void Drag(oMousePoint to, bool levy, bool same, bool line, bool left, Integer move,
            oMyPoint guide) {
    dc->BorderPointOfCurve(to.x, to.y, p1, p2, p3, p4, a1, a2, a3, a4, levy, same, line, left,
                           move, guide, rad);
  }
};

}  // namespace

TEST_F(ArcFixture, DraggedEndKeepsTheCircleSize) {
  Drag(dc->SizeToPixel(oMyPoint{40, 22}), true, true, false, false, 1, {});
  // Exact equality needs (40, 22) to survive the way to whole pixels and back, so it depends on
  // the size given to NewDrawing.
  EXPECT_EQ(p1.x, 40);
  EXPECT_EQ(p1.y, 22);
  EXPECT_NEAR(double(Dist(p3, p1)), std::sqrt(200.0), Tol);
  EXPECT_NEAR(double(Dist(p3, p2)), std::sqrt(200.0), Tol);
  EXPECT_NEAR(double(Dist(p4, p3)), std::sqrt(200.0), Tol);
  EXPECT_NEAR(double(Dist(p4, p1) - Dist(p4, p2)), 0, Tol);
  EXPECT_GT(rad, 0);
  EXPECT_EQ(a1, dc->SizeToPixel(p1));
  EXPECT_EQ(a3, dc->SizeToPixel(p3));
  EXPECT_EQ(a4, dc->SizeToPixel(p4));
  EXPECT_EQ(a2, dc->SizeToPixel(oMyPoint{60, 20}));
}

TEST_F(ArcFixture, PointerAtOrBelowTheAxisChangesNothing) {
  const oMyPoint before[] = {p1, p2, p3, p4};
  // Pixel rows grow downwards, so adding to the axis row moves the pointer below the axis.
  const Integer axisRow = static_cast<Integer>(std::ceil(dc->CenterLiney));
  Drag(oMousePoint{a1.x, axisRow + 5}, true, true, false, false, 2, {});
  EXPECT_EQ(p1, before[0]);
  EXPECT_EQ(p3, before[2]);
  EXPECT_EQ(p4, before[3]);
}

TEST_F(ArcFixture, ImpossibleArcFallsBackToTheLimitingArcOrIsRefusedForTheMultiArcTools) {
  // The left end pulled up to 42 with the radius kept: the chord (29.7)
  // exceeds the diameter (28.3), so the circle cannot be kept.
  const oMousePoint up = dc->SizeToPixel(oMyPoint{40, 42});
  const oMyPoint before[] = {p1, p2, p3, p4};
  const Extended radBefore = rad;
  // Each refusal must leave the points and the radius as they were; otherwise the next tool would
  // start from a half-changed arc.
  for (Integer tool : {4, 5, 6}) {
    dc->DrawWhich = tool;
    EXPECT_THROW(Drag(up, true, true, false, false, 1, {}), EStop);
    EXPECT_EQ(p1, before[0]);
    EXPECT_EQ(p3, before[2]);
    EXPECT_EQ(p4, before[3]);
    EXPECT_EQ(rad, radBefore);
  }
  dc->DrawWhich = 2;
  Drag(up, true, true, false, false, 1, {});
  EXPECT_EQ(p1.y, 42);
  // The limiting arc: its centre at the height of one end, on the bisector.
  EXPECT_NEAR(double(Dist(p3, p1) - Dist(p3, p2)), 0, Tol);
  // Either end may give the height. With the ends (40, 42) and (60, 20) the centre is (37.9, 20)
  // or (62.1, 42), and the radius is 22.1 in both cases.
  EXPECT_TRUE(std::fabs(double(p3.y - p1.y)) < Tol || std::fabs(double(p3.y - p2.y)) < Tol);
  EXPECT_FALSE(C::CenterErrorBorder(p1, p2, p3, rad));
}

TEST_F(ArcFixture, TangentToALineAtTheMovedEnd) {
  const oMyPoint guide{30, 15};
  Drag(dc->SizeToPixel(oMyPoint{40, 22}), true, false, true, true, 1, guide);
  EXPECT_EQ(p1.y, 22);
  // Tangency and the fixed end determine the circle, so its old size is given up: the centre
  // becomes (48.84, 9.375) and the radius about 15.41 instead of 14.14.
  EXPECT_NEAR(double(Dist(p3, p1) - Dist(p3, p2)), 0, Tol);
  // This product is not divided by the two lengths, hence the wider tolerance.
  EXPECT_NEAR(double(Dot(Sub(p3, p1), Sub(p1, guide))), 0, 1e-6);
}
