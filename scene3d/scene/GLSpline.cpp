/*
 * Fits a cubic spline to each coordinate and evaluates, differentiates and inverts it. The
 * constructor has Build turn each value array into per-segment polynomials; Value and Slope pick a
 * segment through SegmentIndex and evaluate it. Intersect bisects one coordinate for its
 * parameter, and the SplineIntersec methods evaluate the other two there.
 */
#include "scene3d/scene/GLSpline.h"

#include <cmath>

TCubicSpline::TCubicSpline(const Single* X, const Single* Y, const Single* Z, const Single* W, Integer nb)
    : FNb(nb) {
  matX = Build(X, nb);
  matY = Build(Y, nb);
  matZ = Build(Z, nb);
  matW = Build(W, nb);
}

// The node derivatives D solve M D = B with M tridiagonal (1 beside the
// diagonal 2, 4, ..., 4, 2: natural ends), through M's Cholesky factor.
TCubicSplineMatrix TCubicSpline::Build(const Single* y, Integer n) {
  TCubicSplineMatrix m;
  // A missing array or fewer than two values gives an empty matrix, which Value and Slope check
  // before calling SegmentIndex.
  if (!y || n < 2) return m;
  std::vector<Double> B(n), l(n), s(n), z(n), D(n);
  B[0] = 3.0 * (Double(y[1]) - y[0]);
  B[n - 1] = 3.0 * (Double(y[n - 1]) - y[n - 2]);
  for (Integer j = 1; j < n - 1; ++j) B[j] = 3.0 * (Double(y[j + 1]) - y[j - 1]);
  // l is the diagonal of the factor and s the entries beside it. The squares of s stay at or below
  // 0.5, so the roots below are taken of positive numbers.
  l[0] = std::sqrt(2.0);
  s[0] = 1.0 / l[0];
  for (Integer j = 1; j < n - 1; ++j) {
    l[j] = std::sqrt(4.0 - s[j - 1] * s[j - 1]);
    s[j] = 1.0 / l[j];
  }
  l[n - 1] = std::sqrt(2.0 - s[n - 2] * s[n - 2]);
  z[0] = B[0] / l[0];
  // Forward substitution yields z; the backward pass after it yields D, starting from the last
  // node.
  for (Integer j = 1; j < n; ++j) z[j] = (B[j] - z[j - 1] * s[j - 1]) / l[j];
  D[n - 1] = z[n - 1] / l[n - 1];
  for (Integer j = n - 2; j >= 0; --j) D[j] = (z[j] - D[j + 1] * s[j]) / l[j];

  m.resize(n - 1);
  for (Integer k = 0; k < n - 1; ++k) {
    const Double c = y[k];
    const Double e = Double(y[k + 1]) - y[k];
    const Double p = 3 * e - 2 * D[k] - D[k + 1];
    const Double q = D[k] + D[k + 1] - 2 * e;
    const Double f = 3.0 * k * q;
    // q, p, D[k] and c are the coefficients in t - k, expanded here to powers of t. For values 0,
    // 1, 0 the derivatives are 1.5, 0, -1.5, and segment 1 becomes 0.5, -3, 4.5, -1, which gives 1
    // at t = 1 and 0 at t = 2.
    m[k] = {Single(q), Single(p - f), Single(D[k] + k * (f - 2 * p)), Single(c + k * (k * (p - k * q) - D[k]))};
  }
  return m;
}

Integer TCubicSpline::SegmentIndex(Single t) const {
  Integer i;
  if (t <= 0)
    i = 0;
  else if (t > FNb - 1)
    i = FNb - 1;
  else
    i = static_cast<Integer>(std::trunc(t));
  // The last node begins no segment, so it uses the one before it. With four values, t = 3 and t =
  // 5 both give segment 2; parameters outside the nodes thus extend the end polynomials.
  if (i == FNb - 1) i = FNb - 2;
  return i;
}

Single TCubicSpline::Value(const TCubicSplineMatrix& m, Single t) const {
  if (m.empty()) return 0;
  const auto& k = m[SegmentIndex(t)];
  return ((k[0] * t + k[1]) * t + k[2]) * t + k[3];
}

Single TCubicSpline::Slope(const TCubicSplineMatrix& m, Single t) const {
  if (m.empty()) return 0;
  const auto& k = m[SegmentIndex(t)];
  return (3 * k[0] * t + 2 * k[1]) * t + k[2];
}

void TCubicSpline::SplineXY(Single t, Single& X, Single& Y) const {
  X = SplineX(t);
  Y = SplineY(t);
}

void TCubicSpline::SplineXYZ(Single t, Single& X, Single& Y, Single& Z) const {
  X = SplineX(t);
  Y = SplineY(t);
  Z = SplineZ(t);
}

void TCubicSpline::SplineXYZW(Single t, Single& X, Single& Y, Single& Z, Single& W) const {
  SplineXYZ(t, X, Y, Z);
  W = SplineW(t);
}

TVector3f TCubicSpline::SplineAffineVector(Single t) const { return {SplineX(t), SplineY(t), SplineZ(t)}; }

TVector4f TCubicSpline::SplineVector(Single t) const { return {SplineX(t), SplineY(t), SplineZ(t), SplineW(t)}; }

TVector3f TCubicSpline::SplineSlopeVector(Single t) const {
  return {SplineSlopeX(t), SplineSlopeY(t), SplineSlopeZ(t)};
}

bool TCubicSpline::Intersect(const TCubicSplineMatrix& along, Single value, Single& t) const {
  const Single start = Value(along, 0), end = Value(along, Single(FNb));
  const bool increasing = end > start;
  // Rejected before t is written, so callers leave their outputs alone.
  if (increasing ? (value < start || value > end) : (value < end || value > start)) return false;
  Single lo = 0, hi = Single(FNb);
  Single vlo = start, vhi = end;
  Single h;
  for (;;) {
    h = (lo + hi) / 2;
    // Stops when the bracket's values are within 1e-4, or when the midpoint equals a bound because
    // Single cannot split the interval further.
    if (std::fabs(vhi - vlo) <= 1e-4f || h == lo || h == hi) break;
    const Single m = Value(along, h);
    // Keeps the half whose end values enclose the target, for rising and falling curves alike. If
    // the curve turns back on itself, one of several crossings is found.
    if (increasing == (value >= m)) {
      lo = h;
      vlo = m;
    } else {
      hi = h;
      vhi = m;
    }
  }
  t = h;
  return true;
}

bool TCubicSpline::SplineIntersecYZ(Single X, Single& Y, Single& Z) const {
  Single t;
  if (!Intersect(matX, X, t)) return false;
  Y = SplineY(t);
  Z = SplineZ(t);
  return true;
}

bool TCubicSpline::SplineIntersecXZ(Single Y, Single& X, Single& Z) const {
  Single t;
  if (!Intersect(matY, Y, t)) return false;
  X = SplineX(t);
  Z = SplineZ(t);
  return true;
}

bool TCubicSpline::SplineIntersecXY(Single Z, Single& X, Single& Y) const {
  Single t;
  if (!Intersect(matZ, Z, t)) return false;
  X = SplineX(t);
  Y = SplineY(t);
  return true;
}
