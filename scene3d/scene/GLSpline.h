#pragma once
// Natural cubic splines through values given at the whole parameters
// 0, 1, ..., n-1, one spline per coordinate.
#include <array>
#include <vector>

#include "classlib/Object.h"
#include "scene3d/foundation/GLVectorGeometry.h"

// Per segment k the coefficients a, b, c, d of a t^3 + b t^2 + c t + d in the
// global parameter t (not t - k).
using TCubicSplineMatrix = std::vector<std::array<Single, 4>>;

class TCubicSpline : public TObject {
  KESTRANE_CLASS(TCubicSpline, TObject)
public:
  // Any of the arrays may be null: that coordinate's spline stays empty and
  // evaluates to 0. Each given array holds nb values; a spline needs nb >= 2.
  TCubicSpline(const Single* X, const Single* Y, const Single* Z, const Single* W, Integer nb);

  Single SplineX(Single t) const { return Value(matX, t); }
  Single SplineY(Single t) const { return Value(matY, t); }
  Single SplineZ(Single t) const { return Value(matZ, t); }
  Single SplineW(Single t) const { return Value(matW, t); }
  void SplineXY(Single t, Single& X, Single& Y) const;
  void SplineXYZ(Single t, Single& X, Single& Y, Single& Z) const;
  void SplineXYZW(Single t, Single& X, Single& Y, Single& Z, Single& W) const;
  TVector3f SplineAffineVector(Single t) const;
  void SplineAffineVector(Single t, TVector3f& vector) const { vector = SplineAffineVector(t); }
  TVector4f SplineVector(Single t) const;
  void SplineVector(Single t, TVector4f& vector) const { vector = SplineVector(t); }

  Single SplineSlopeX(Single t) const { return Slope(matX, t); }
  Single SplineSlopeY(Single t) const { return Slope(matY, t); }
  Single SplineSlopeZ(Single t) const { return Slope(matZ, t); }
  Single SplineSlopeW(Single t) const { return Slope(matW, t); }
  TVector3f SplineSlopeVector(Single t) const;

  // The point where the X spline takes the value X, searched by bisection
  // over [0, nb]; false (outputs untouched) when X is outside the range the
  // curve spans there. The other two do the same for Y and for Z.
  bool SplineIntersecYZ(Single X, Single& Y, Single& Z) const;
  bool SplineIntersecXZ(Single Y, Single& X, Single& Z) const;
  bool SplineIntersecXY(Single Z, Single& X, Single& Y) const;

  Integer Count() const { return FNb; }

private:
  static TCubicSplineMatrix Build(const Single* y, Integer n);
  Integer SegmentIndex(Single t) const;
  Single Value(const TCubicSplineMatrix& m, Single t) const;
  Single Slope(const TCubicSplineMatrix& m, Single t) const;
  bool Intersect(const TCubicSplineMatrix& along, Single value, Single& t) const;

  TCubicSplineMatrix matX, matY, matZ, matW;
  Integer FNb;
};
