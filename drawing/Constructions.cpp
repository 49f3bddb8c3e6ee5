// Arc and tangent constructions: centres of circles through two points with a
// radius, through three points, tangent to a line or a circle; arc middle
// points; the arcs a lathe contour can hold; re-solving an arc whose end is
// dragged. Closed formulas in extended precision; every construction whose
// answer is not a finite point raises EStop, so no such value reaches a
// contour.
#include <algorithm>
#include <cmath>

#include "drawing/DrawCurve.h"

namespace {

bool Finite(Extended v) { return std::isfinite(v); }

oMyPoint Checked(Extended x, Extended y) {
  if (!Finite(x) || !Finite(y)) throw EStop();
  return oMyPoint{x, y};
}

Extended Distance(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt(TDrawCurve::Mysqr(a.x - b.x) + TDrawCurve::Mysqr(a.y - b.y));
}

// The y of a point of the perpendicular bisector of A->B on a circle about C
// of radius r; sign +1 takes the intersection on the left of A->B.
oMyPoint BisectorOnCircle(const oMyPoint& A, const oMyPoint& B, const oMyPoint& C, Extended r,
                          int sign) {
  const Extended dx = B.x - A.x;
  const Extended dy = B.y - A.y;
  const Extended n = dx * dx + dy * dy;
  const oMyPoint M{A.x + dx / 2, A.y + dy / 2};
  const Extended K = -(dx * M.x + dy * M.y);
  const Extended D = r * r * n - K * K - dx * dx * C.x * C.x - 2 * dx * C.x * (dy * C.y + K) -
                     dy * dy * C.y * C.y - 2 * dy * K * C.y;
  if (!(D >= 0)) throw EStop();
  const Extended s = std::sqrt(D);
  const Extended y = (dx * dx * C.y - dx * dy * C.x - dy * K + sign * dx * s) / n;
  const Extended x = (-dy * y - K) / dx;
  return Checked(x, y);
}

}  // namespace

bool TDrawCurve::WhereCenter(const oMyPoint& PointA, const oMyPoint& PointB, const oMyPoint& Center) {
  const Extended cross = (PointB.x - PointA.x) * (Center.y - PointA.y) -
                         (PointB.y - PointA.y) * (Center.x - PointA.x);
  return cross <= 0;
}

oMyPoint TDrawCurve::Center_TwoPointsAndRadius(const oMyPoint& PointA, const oMyPoint& PointB,
                                               Extended Radius, bool WhichSy) {
  const oMyPoint M{PointA.x + (PointB.x - PointA.x) / 2, PointA.y + (PointB.y - PointA.y) / 2};
  if (Distance(PointA, PointB) / 2 == std::fabs(Radius)) return Checked(M.x, M.y);
  // Of the two points of the bisector at |Radius| from B, WhichSy true takes
  // the one on the right of A->B.
  return BisectorOnCircle(PointA, PointB, PointB, std::fabs(Radius), WhichSy ? -1 : 1);
}

oMyPoint TDrawCurve::Center_ThreePoints(const oMyPoint& A, const oMyPoint& B, const oMyPoint& C) {
  const Extended dBx = B.x - A.x, dBy = B.y - A.y;
  const Extended dCx = C.x - A.x, dCy = C.y - A.y;
  const Extended E = (A.x + B.x) * dBx + (A.y + B.y) * dBy;
  const Extended F = (A.x + C.x) * dCx + (A.y + C.y) * dCy;
  const Extended G = 2 * ((C.y - B.y) * dBx - (C.x - B.x) * dBy);
  return Checked((dCy * E - dBy * F) / G, (dBx * F - dCx * E) / G);
}

oMyPoint TDrawCurve::Center_TangentFromTwoPoints(const oMyPoint& PointLine,
                                                 const oMyPoint& PointACircuit,
                                                 const oMyPoint& PointBCircuit) {
  // The normal to P->A at A meets the bisector of AB. A horizontal line P-A
  // makes the solution for y divide by zero: solve with the axes exchanged.
  const bool swap = PointLine.y == PointACircuit.y;
  auto sw = [swap](const oMyPoint& p) { return swap ? oMyPoint{p.y, p.x} : p; };
  const oMyPoint P = sw(PointLine), A = sw(PointACircuit), B = sw(PointBCircuit);
  const Extended u = A.x - P.x;
  const Extended v = A.y - P.y;
  const Extended c = -(u * A.x + v * A.y);
  const Extended L = (B.x * B.x + B.y * B.y) - (A.x * A.x + A.y * A.y);
  const Extended x = (L * v - 2 * (A.y - B.y) * c) / (2 * (A.y - B.y) * u - 2 * (A.x - B.x) * v);
  const Extended y = (-c - u * x) / v;
  return swap ? Checked(y, x) : Checked(x, y);
}

oMyPoint TDrawCurve::Center_TangentFromCircuit(const oMyPoint& Center, const oMyPoint& A,
                                               const oMyPoint& B) {
  if (B.y == A.y && Center.y == A.y) {
    const Extended lo = std::min(A.x, B.x), hi = std::max(A.x, B.x);
    return Checked(lo + (hi - lo) / 2, A.y);
  }
  // The line through the centre and A meets the bisector of AB.
  const Extended a = A.x - Center.x;
  const Extended b = A.y - Center.y;
  const Extended bb = a * b != 0 ? -b : b;
  const Extended c = -(bb * Center.x + a * Center.y);
  const Extended L = (B.x * B.x + B.y * B.y) - (A.x * A.x + A.y * A.y);
  const Extended x = (L * a - 2 * (A.y - B.y) * c) / (2 * (A.y - B.y) * bb - 2 * (A.x - B.x) * a);
  const Extended y = (-c - bb * x) / a;
  return Checked(x, y);
}

oMyPoint TDrawCurve::CenterOfCurve(const oMyPoint& PointA, const oMyPoint& PointB,
                                   const oMyPoint& Center, Extended Rad) {
  return BisectorOnCircle(PointA, PointB, Center, Distance(PointA, Center), Rad >= 0 ? 1 : -1);
}

oMyPoint TDrawCurve::Center_Test(const oMyPoint& A, const oMyPoint& B, Extended y) {
  const Extended dx = B.x - A.x, dy = B.y - A.y;
  const oMyPoint M{A.x + dx / 2, A.y + dy / 2};
  return Checked((dx * M.x + dy * M.y - dy * y) / dx, y);
}

oMyPoint TDrawCurve::Center_Testy(const oMyPoint& A, const oMyPoint& B, Extended x) {
  return Checked(x, A.y + (B.y - A.y) * (x - A.x) / (B.x - A.x));
}

bool TDrawCurve::CenterErrorBorder(const oMyPoint& PointA, const oMyPoint& PointB,
                                   const oMyPoint& Center, Extended Rad) {
  oMyPoint A = PointA, B = PointB, C = Center;
  if (!Finite(A.x) || !Finite(A.y) || !Finite(B.x) || !Finite(B.y) || !Finite(C.x) ||
      !Finite(C.y) || !Finite(Rad))
    return true;
  // Rounded to 4 decimals, the limiting arc (centre at the height of A on
  // its right, a vertical tangent at A) compares equal and passes.
  oMyPoint sizes{Distance(B, A), 2 * Distance(A, C)};
  CutExtended(A);
  CutExtended(B);
  CutExtended(C);
  CutExtended(sizes);
  if (sizes.y < sizes.x) return true;

  const Extended mid = A.x + (B.x - A.x) / 2;
  const Extended rA = Distance(A, C);
  const Extended rB = Distance(B, C);
  const Extended lowY = std::min(A.y, B.y), highY = std::max(A.y, B.y);
  const Extended midY = lowY + (highY - lowY) / 2;
  const bool inBand = lowY <= C.y && C.y <= highY;
  if (inBand && C.x >= mid && rA > C.x - A.x) return true;
  if (inBand && C.x <= mid && rB > B.x - C.x) return true;
  if (std::min(A.x, B.x) < C.x && C.x < std::max(A.x, B.x) && C.y >= midY && C.y <= -Rad)
    return true;
  return false;
}

void TDrawCurve::ResolveArc(oMyPoint& p1, oMyPoint& p2, oMyPoint& p3, oMyPoint& p4,
                            oMousePoint& a1, oMousePoint& a2, oMousePoint& a3, oMousePoint& a4,
                            bool LevyOkraj, bool Jednakruznice, bool TangentFromTwoPoints,
                            bool TangentLeft, const oMyPoint& TangentPoint, Extended& Rad,
                            const oMyPoint& oldP1, const oMyPoint& oldP2) {
  // p1, p2 hold the ends after the move, oldP1, oldP2 before it; p3 is the
  // centre before the move. Nothing is written until the arc is accepted.
  const bool side = WhereCenter(oldP1, oldP2, p3);
  const oMyPoint& fixed = LevyOkraj ? p2 : p1;
  const oMyPoint& moved = LevyOkraj ? p1 : p2;

  oMyPoint centre;
  if (Jednakruznice) {
    const Extended R = Distance(p3, fixed);
    try {
      centre = Center_TwoPointsAndRadius(p1, p2, R, side);
    } catch (const EStop&) {
      // The circle cannot reach the new end; the old centre stays and the
      // validity test below rejects the arc (its chord exceeds 2R).
      centre = p3;
    }
  } else {
    const oMyPoint& touching = TangentLeft ? p1 : p2;
    const oMyPoint& other = TangentLeft ? p2 : p1;
    centre = TangentFromTwoPoints ? Center_TangentFromTwoPoints(TangentPoint, touching, other)
                                  : Center_TangentFromCircuit(TangentPoint, touching, other);
  }

  Extended rad = Rad;
  SpocitejPolomer(fixed, moved, centre, rad);
  if (CenterErrorBorder(fixed, moved, centre, rad)) {
    if (DrawWhich >= 4 && DrawWhich <= 6) throw EStop();
    // The limiting arc: its centre at the height of one end, which it meets
    // with a vertical tangent.
    const oMyPoint* E;
    if (p1.y == p2.y)
      E = &p1;
    else if (side)
      E = p1.y < p2.y ? &p1 : &p2;
    else
      E = p1.y > p2.y ? &p1 : &p2;
    const oMyPoint& other = E == &p1 ? p2 : p1;
    centre = Center_TangentFromCircuit(oMyPoint{-100, E->y}, *E, other);
    SpocitejPolomer(p1, p2, centre, rad);
    if (CenterErrorBorder(p1, p2, centre, rad)) throw EStop();
  }
  const oMyPoint middle = CenterOfCurve(p1, p2, centre, rad);

  Rad = rad;
  p3 = centre;
  p4 = middle;
  (LevyOkraj ? a1 : a2) = SizeToPixel(moved);
  a3 = SizeToPixel(p3);
  a4 = SizeToPixel(p4);
}

void TDrawCurve::BorderPointOfCurve(Integer xInt, Integer yInt, oMyPoint& p1, oMyPoint& p2,
                                    oMyPoint& p3, oMyPoint& p4, oMousePoint& a1, oMousePoint& a2,
                                    oMousePoint& a3, oMousePoint& a4, bool LevyOkraj,
                                    bool Jednakruznice, bool TangentFromTwoPoints,
                                    bool TangentLeft, Integer ZmenPromenych, oMyPoint TangentPoint,
                                    Extended& Rad) {
  Extended xReal = 0, yReal = 0;
  Step(xInt, yInt, xReal, yReal);
  if (yInt >= CenterLiney) return;

  oMyPoint q1 = p1, q2 = p2;
  oMyPoint& end = LevyOkraj ? q1 : q2;
  switch (ZmenPromenych) {
    case 1: end.y = yReal; break;
    case -1: end.x = xReal; break;
    case 2: end = oMyPoint{xReal, yReal}; break;
    default: break;
  }
  oMyPoint q3 = p3, q4 = p4;
  oMousePoint b1 = a1, b2 = a2, b3 = a3, b4 = a4;
  Extended rad = Rad;
  ResolveArc(q1, q2, q3, q4, b1, b2, b3, b4, LevyOkraj, Jednakruznice, TangentFromTwoPoints,
             TangentLeft, TangentPoint, rad, p1, p2);
  p1 = q1;
  p2 = q2;
  p3 = q3;
  p4 = q4;
  a1 = b1;
  a2 = b2;
  a3 = b3;
  a4 = b4;
  Rad = rad;
}
