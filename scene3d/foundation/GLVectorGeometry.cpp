/*
 * Does the single-precision arithmetic of the 3-D code: vectors, matrices, projections, planes,
 * rays, frusta, quaternions and scalar helpers. Vectors are rows multiplied from the left of a
 * matrix, so translation sits in the fourth row and the left factor of a matrix product acts
 * first. Dot3, Cross3 and Normalize3 carry the vector functions, these carry the matrix and
 * quaternion code, and projection, culling and angle interpolation build on both. The functions
 * keep no state between calls; what callers must watch is whether W is used, whether an output may
 * be an input, and whether an angle is in degrees or radians.
 */
#include "scene3d/foundation/GLVectorGeometry.h"

#include <cmath>
#include <limits>

#include "scene3d/foundation/GLAssert.h"

// Intermediate results are held in double and rounded to single once, when
// they are stored.
using Wide = double;

namespace {

inline Single Rs(Wide x) { return static_cast<Single>(x); }

// Copying the bytes reads the representation without breaking the aliasing rules; RayHitsSphere
// uses it to test sign and zero.
inline std::uint32_t Bits(Single f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Reads three consecutive Singles. Callers pass the address of X, so the vector types must keep X,
// Y and Z adjacent; the W of a four-component vector takes no part. The sum is left in double for
// the caller to round.
inline Wide Dot3(const Single* a, const Single* b) {
  return Wide(a[0]) * b[0] + Wide(a[1]) * b[1] + Wide(a[2]) * b[2];
}

// The common normalisation: a zero vector keeps its (zero) factor.
// The squared length is taken in double: rounded to single it overflows to
// infinity above about 1.8e19 and underflows to zero below about 1e-23, and
// such vectors came out as (0, 0, 0). Where the single-precision square is an
// ordinary number the factor is computed from it as before.
inline void Normalize3(Single* v) {
  // For (3, 0, 4) the squared length is 25 and the factor 0.2, giving (0.6, 0, 0.8).
  Wide w = Dot3(v, v);
  Single s = Rs(w);
  Wide f;
  if (w == 0) f = 0;
  else if (std::isnormal(s)) f = 1.0 / std::sqrt(Wide(s));
  else f = 1.0 / std::sqrt(w);
  v[0] = Rs(v[0] * f);
  v[1] = Rs(v[1] * f);
  v[2] = Rs(v[2] * f);
}

inline void Cross3(const Single* a, const Single* b, Single* out) {
  // All three results exist before the first store, so out may be a or b.
  Single x = Rs(Wide(a[1]) * b[2] - Wide(a[2]) * b[1]);
  Single y = Rs(Wide(a[2]) * b[0] - Wide(a[0]) * b[2]);
  Single z = Rs(Wide(a[0]) * b[1] - Wide(a[1]) * b[0]);
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

}  // namespace

// ---- Sums, differences, scaling ----------------------------------------------
void Vec3fAddTo(const TVector3f& a, const TVector3f& b, TVector3f& out) {
  // The whole sum is built before it is assigned, so out may be one of the operands;
  // Vec3fAddInPlace depends on this.
  out = {Rs(Wide(a.X) + b.X), Rs(Wide(a.Y) + b.Y), Rs(Wide(a.Z) + b.Z)};
}
// W of out keeps its old value. The Vec3f functions that write a TVector4f follow this rule, while
// the Vec4f ones compute W as well.
void Vec3fAddTo(const TVector4f& a, const TVector4f& b, TVector4f& out) {
  out.X = Rs(Wide(a.X) + b.X);
  out.Y = Rs(Wide(a.Y) + b.Y);
  out.Z = Rs(Wide(a.Z) + b.Z);
}
TVector4f Vec4fAdd(const TVector4f& a, const TVector4f& b) {
  return {Rs(Wide(a.X) + b.X), Rs(Wide(a.Y) + b.Y), Rs(Wide(a.Z) + b.Z), Rs(Wide(a.W) + b.W)};
}
void Vec4fAddInPlace(TVector4f& a, const TVector4f& b) { a = Vec4fAdd(a, b); }
void Vec3fAddInPlace(TVector3f& a, const TVector3f& b) { Vec3fAddTo(a, b, a); }
void Vec3fAddInPlace(TVector4f& a, const TVector4f& b) { Vec3fAddTo(a, b, a); }
// Adding two points would sum their W to 2, so W is set back to 1 to keep the result a point.
void Point4fAddInPlace(TVector4f& a, const TVector4f& b) {
  Vec3fAddTo(a, b, a);
  a.W = 1;
}
void Point4fAddInPlace(TVector4f& a, const TVector3f& b) {
  a = {Rs(Wide(a.X) + b.X), Rs(Wide(a.Y) + b.Y), Rs(Wide(a.Z) + b.Z), 1};
}
TVector3f Vec3fSub(const TVector3f& a, const TVector3f& b) {
  return {Rs(Wide(a.X) - b.X), Rs(Wide(a.Y) - b.Y), Rs(Wide(a.Z) - b.Z)};
}
void Vec3fSubTo(const TVector3f& a, const TVector3f& b, TVector3f& out) { out = Vec3fSub(a, b); }
void Vec3fSubOf4fTo(const TVector4f& a, const TVector4f& b, TVector3f& out) {
  out = {Rs(Wide(a.X) - b.X), Rs(Wide(a.Y) - b.Y), Rs(Wide(a.Z) - b.Z)};
}
void Vec3fSubInPlace(TVector3f& a, const TVector3f& b) { a = Vec3fSub(a, b); }
TVector4f Vec4fSub(const TVector4f& a, const TVector4f& b) {
  return {Rs(Wide(a.X) - b.X), Rs(Wide(a.Y) - b.Y), Rs(Wide(a.Z) - b.Z), Rs(Wide(a.W) - b.W)};
}
void Vec4fSubTo(const TVector4f& a, const TVector4f& b, TVector4f& out) { out = Vec4fSub(a, b); }
void Vec4fSubInPlace(TVector4f& a, const TVector4f& b) { a = Vec4fSub(a, b); }
void Vec3fAddScaledInPlace(TVector3f& a, const TVector3f& b, const Single& f) {
  a = {Rs(a.X + Wide(b.X) * f), Rs(a.Y + Wide(b.Y) * f), Rs(a.Z + Wide(b.Z) * f)};
}
// Components are stored one by one and f is a reference, so f must not refer to a component of a:
// the later lines would use the changed value.
void Vec3fAddScaledInPlace(TVector4f& a, const TVector4f& b, const Single& f) {
  a.X = Rs(a.X + Wide(b.X) * f);
  a.Y = Rs(a.Y + Wide(b.Y) * f);
  a.Z = Rs(a.Z + Wide(b.Z) * f);
}
void Vec4fAddScaledInPlace(TVector4f& a, const TVector4f& b, const Single& f) {
  // Taking a copy keeps the factor independent of a, which f may refer into.
  Single k = f;
  a = {Rs(a.X + Wide(b.X) * k), Rs(a.Y + Wide(b.Y) * k), Rs(a.Z + Wide(b.Z) * k), Rs(a.W + Wide(b.W) * k)};
}
// Only v2 is scaled: the result is v1 + f * v2, in W too.
void Vec4fCombineTo(const TVector4f& v1, const TVector4f& v2, Single f, TVector4f& out) {
  out = {Rs(v1.X + Wide(f) * v2.X), Rs(v1.Y + Wide(f) * v2.Y), Rs(v1.Z + Wide(f) * v2.Z),
         Rs(v1.W + Wide(f) * v2.W)};
}
TVector3f Vec3fCombine(const TVector3f& v1, const TVector3f& v2, Single f) {
  return Vec3fWeightedSum(v1, v2, 1, f);
}
TVector3f Vec3fWeightedSum(const TVector3f& v1, const TVector3f& v2, Single f1, Single f2) {
  return {Rs(Wide(v1.X) * f1 + Wide(v2.X) * f2), Rs(Wide(v1.Y) * f1 + Wide(v2.Y) * f2),
          Rs(Wide(v1.Z) * f1 + Wide(v2.Z) * f2)};
}
TVector3f Vec3fWeightedSum3(const TVector3f& v1, const TVector3f& v2, const TVector3f& v3, Single f1,
                            Single f2, Single f3) {
  return {Rs(Wide(v1.X) * f1 + Wide(v2.X) * f2 + Wide(v3.X) * f3),
          Rs(Wide(v1.Y) * f1 + Wide(v2.Y) * f2 + Wide(v3.Y) * f3),
          Rs(Wide(v1.Z) * f1 + Wide(v2.Z) * f2 + Wide(v3.Z) * f3)};
}
TVector4f Vec4fWeightedSum(const TVector4f& v1, const TVector4f& v2, Single f1, Single f2) {
  return {Rs(Wide(v1.X) * f1 + Wide(v2.X) * f2), Rs(Wide(v1.Y) * f1 + Wide(v2.Y) * f2),
          Rs(Wide(v1.Z) * f1 + Wide(v2.Z) * f2), Rs(Wide(v1.W) * f1 + Wide(v2.W) * f2)};
}
void Vec3fScaleInPlace(TVector3f& v, Single f) {
  v = {Rs(Wide(v.X) * f), Rs(Wide(v.Y) * f), Rs(Wide(v.Z) * f)};
}
void Vec3fScaleInPlace(TVector4f& v, Single f) {
  v.X = Rs(Wide(v.X) * f);
  v.Y = Rs(Wide(v.Y) * f);
  v.Z = Rs(Wide(v.Z) * f);
}
void Vec4fScaleInPlace(TVector4f& v, Single f) {
  v = {Rs(Wide(v.X) * f), Rs(Wide(v.Y) * f), Rs(Wide(v.Z) * f), Rs(Wide(v.W) * f)};
}
void Vec3fScaleTo(const TVector4f& v, Single f, TVector3f& out) {
  out = {Rs(Wide(v.X) * f), Rs(Wide(v.Y) * f), Rs(Wide(v.Z) * f)};
}
void Vec3fScaleOf4fTo(const TVector4f& v, Single f, TVector4f& out) {
  out.X = Rs(Wide(v.X) * f);
  out.Y = Rs(Wide(v.Y) * f);
  out.Z = Rs(Wide(v.Z) * f);
}
void Vec4fScaleTo(const TVector4f& v, Single f, TVector4f& out) {
  out = {Rs(Wide(v.X) * f), Rs(Wide(v.Y) * f), Rs(Wide(v.Z) * f), Rs(Wide(v.W) * f)};
}
void Vec3fMulInPlace(TVector3f& a, const TVector3f& b) {
  a = {Rs(Wide(a.X) * b.X), Rs(Wide(a.Y) * b.Y), Rs(Wide(a.Z) * b.Z)};
}
void Vec4fMulInPlace(TVector4f& a, const TVector4f& b) {
  a = {Rs(Wide(a.X) * b.X), Rs(Wide(a.Y) * b.Y), Rs(Wide(a.Z) * b.Z), Rs(Wide(a.W) * b.W)};
}
TVector3f Vec3fNegated(const TVector3f& v) { return {-v.X, -v.Y, -v.Z}; }
TVector4f Vec4fNegated(const TVector4f& v) { return {-v.X, -v.Y, -v.Z, -v.W}; }
void Vec3fNegateInPlace(TVector3f& v) { v = {-v.X, -v.Y, -v.Z}; }
void Vec3fNegateInPlace(TVector4f& v) {
  v.X = -v.X;
  v.Y = -v.Y;
  v.Z = -v.Z;
}
void Vec4fNegateInPlace(TVector4f& v) { v = Vec4fNegated(v); }
TVector4f Vec4fAbs(const TVector4f& v) {
  return {std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z), std::fabs(v.W)};
}
// The comparison is false for NaN, so a NaN in b is ignored and one in a stays.
void Vec4fMaxInPlace(TVector4f& a, const TVector4f& b) {
  for (int i = 0; i < 4; ++i)
    if (b[i] > a[i]) a[i] = b[i];
}
// Each element is read before its own slot is written, so dest may be the same array as src. A
// count of zero or less does nothing.
void Vec3fArrayTranslate(const TVector3f* src, const TVector3f& delta, TVector3f* dest, Integer n) {
  for (Integer i = 0; i < n; ++i) Vec3fAddTo(src[i], delta, dest[i]);
}
void TexPointArrayTranslate(const TTexPoint* src, const TTexPoint& delta, TTexPoint* dest, Integer n) {
  for (Integer i = 0; i < n; ++i) dest[i] = {Rs(Wide(src[i].S) + delta.S), Rs(Wide(src[i].T) + delta.T)};
}
// Scales first, then shifts, so delta is not scaled: S = 0.5 with scale 2 and delta 0.25 gives
// 1.25.
void TexPointArrayScaleAndTranslate(const TTexPoint* src, const TTexPoint& delta, Integer n,
                                    const TTexPoint& scale, TTexPoint* dest) {
  for (Integer i = 0; i < n; ++i)
    dest[i] = {Rs(Wide(src[i].S) * scale.S + delta.S), Rs(Wide(src[i].T) * scale.T + delta.T)};
}

// ---- Products, lengths, normalisation, comparison ------------------------------
Single Vec3fDot(const TVector3f& a, const TVector3f& b) { return Rs(Dot3(&a.X, &b.X)); }
Single Vec4fDot3(const TVector4f& a, const TVector4f& b) { return Rs(Dot3(&a.X, &b.X)); }
Single Vec4fDot(const TVector4f& a, const TVector4f& b) {
  return Rs(Dot3(&a.X, &b.X) + Wide(a.W) * b.W);
}
// Gives the signed position of p along direction, measured from origin. It is a distance only when
// direction has unit length: p = (3, 0, 0), origin = (1, 0, 0) and direction = (2, 0, 0) give 4,
// not 2.
Single Vec3fPointProject(const TVector3f& p, const TVector3f& origin, const TVector3f& direction) {
  return Rs((Wide(p.X) - origin.X) * direction.X + (Wide(p.Y) - origin.Y) * direction.Y +
            (Wide(p.Z) - origin.Z) * direction.Z);
}
Single Vec4fPointProject(const TVector4f& p, const TVector4f& origin, const TVector4f& direction) {
  return Rs((Wide(p.X) - origin.X) * direction.X + (Wide(p.Y) - origin.Y) * direction.Y +
            (Wide(p.Z) - origin.Z) * direction.Z);
}
TVector3f Vec3fCross(const TVector3f& a, const TVector3f& b) {
  TVector3f r;
  Cross3(&a.X, &b.X, &r.X);
  return r;
}
// W of out is left alone here, whereas Dir4fCross sets it to 0.
void Vec3fCrossTo(const TVector4f& a, const TVector4f& b, TVector4f& out) { Cross3(&a.X, &b.X, &out.X); }
TVector3f Vec3fCrossOf4f(const TVector4f& a, const TVector4f& b) {
  TVector3f r;
  Cross3(&a.X, &b.X, &r.X);
  return r;
}
TVector4f Dir4fCross(const TVector4f& a, const TVector4f& b) {
  TVector4f r;
  Cross3(&a.X, &b.X, &r.X);
  r.W = 0;
  return r;
}
Single Vec2fLength(Single x, Single y) { return Rs(std::sqrt(Wide(x) * x + Wide(y) * y)); }
Single Vec3fLength(const TVector3f& v) { return Rs(std::sqrt(Dot3(&v.X, &v.X))); }
Single Vec4fLength3(const TVector4f& v) { return Rs(std::sqrt(Dot3(&v.X, &v.X))); }
Single Vec3fLengthSq(const TVector3f& v) { return Rs(Dot3(&v.X, &v.X)); }
Single Vec4fLengthSq3(const TVector4f& v) { return Rs(Dot3(&v.X, &v.X)); }
void Vec3fNormalizeInPlace(TVector3f& v) { Normalize3(&v.X); }
void Vec3fNormalizeInPlace(TVector4f& v) { Normalize3(&v.X); }
void Vec3fNormalizeTo(const TVector3f& v, TVector3f& out) {
  out = v;
  Normalize3(&out.X);
}
void Vec3fArrayNormalize(TVector3f* list, Integer n) {
  for (Integer i = 0; i < n; ++i) Normalize3(&list[i].X);
}
// W = 0 marks a direction: Vec4fTransform then multiplies the translation row by zero, so moving
// the frame does not change the vector.
void Dir4fNormalizeInPlace(TVector4f& v) {
  Normalize3(&v.X);
  v.W = 0;
}
TVector4f Dir4fNormalized(const TVector4f& v) {
  TVector4f r = v;
  Dir4fNormalizeInPlace(r);
  return r;
}
// Neither vector needs unit length, but neither may be zero: the division would be 0/0 and the
// result NaN.
Single Vec3fAngleCosine(const TVector3f& a, const TVector3f& b) {
  return Rs(Dot3(&a.X, &b.X) / std::sqrt(Dot3(&a.X, &a.X) * Dot3(&b.X, &b.X)));
}
// Removes from v its share along n, which must have unit length for the rest to be perpendicular.
// With v = (1, 2, 3) and n = (0, 1, 0), d is 2 and the result (1, 0, 3).
TVector3f Vec3fOrthogonalPart(const TVector3f& v, const TVector3f& n) {
  Wide d = Dot3(&v.X, &n.X);
  return {Rs(v.X - d * n.X), Rs(v.Y - d * n.Y), Rs(v.Z - d * n.Z)};
}
// Sums the absolute differences instead of taking the straight line: (0, 0, 0) and (3, 4, 0) are 7
// apart here and 5 in Vec3fDistance.
Single Vec3fSpacing(const TVector3f& a, const TVector3f& b) {
  return Rs(std::fabs(Wide(a.X) - b.X) + std::fabs(Wide(a.Y) - b.Y) + std::fabs(Wide(a.Z) - b.Z));
}
static Wide DistSq3(const Single* a, const Single* b) {
  Wide dx = Wide(a[0]) - b[0], dy = Wide(a[1]) - b[1], dz = Wide(a[2]) - b[2];
  return dx * dx + dy * dy + dz * dz;
}
Single Vec3fDistance(const TVector3f& a, const TVector3f& b) { return Rs(std::sqrt(DistSq3(&a.X, &b.X))); }
Single Vec4fDistance3(const TVector4f& a, const TVector4f& b) { return Rs(std::sqrt(DistSq3(&a.X, &b.X))); }
Single Vec3fDistanceSq(const TVector3f& a, const TVector3f& b) { return Rs(DistSq3(&a.X, &b.X)); }
Single Vec4fDistanceSq3(const TVector4f& a, const TVector4f& b) { return Rs(DistSq3(&a.X, &b.X)); }
Single Vec3fMaxComponent(const TVector3f& v) { return FloatMax3(v.X, v.Y, v.Z); }
// Compares bytes, not values: 0 and -0 count as different, and a NaN equals another with the same
// bits. TexPointEquals and Vec3fIsZero compare by value and behave the other way round.
bool Vec4fEquals(const TVector4f& a, const TVector4f& b) { return std::memcmp(&a, &b, 16) == 0; }
bool Vec3fEquals(const TVector3f& a, const TVector3f& b) { return std::memcmp(&a, &b, 12) == 0; }
bool Vec4fEquals3(const TVector4f& a, const TVector4f& b) { return std::memcmp(&a, &b, 12) == 0; }
bool Mat4fEquals(const TMatrix4f& a, const TMatrix4f& b) {
  return Vec4fEquals(a.X, b.X) && Vec4fEquals(a.Y, b.Y) && Vec4fEquals(a.Z, b.Z) && Vec4fEquals(a.W, b.W);
}
bool Vec4iEquals(const TVector4i& a, const TVector4i& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
}
bool TexPointEquals(const TTexPoint& a, const TTexPoint& b) { return a.S == b.S && a.T == b.T; }
bool Vec3fIsZero(const TVector3f& v) { return v.X == 0 && v.Y == 0 && v.Z == 0; }

// ---- Interpolation ----------------------------------------------------------
static inline Single LerpS(Single a, Single b, Single t) { return Rs(a + Wide(t) * (Wide(b) - a)); }
// t is not clamped, so values outside 0..1 extrapolate: from 2 to 4 with t = 1.5 gives 5.
TVector3f Vec3fLerp(const TVector3f& v1, const TVector3f& v2, Single t) {
  return {LerpS(v1.X, v2.X, t), LerpS(v1.Y, v2.Y, t), LerpS(v1.Z, v2.Z, t)};
}
TVector4f Vec4fLerp(const TVector4f& v1, const TVector4f& v2, Single t) {
  return {LerpS(v1.X, v2.X, t), LerpS(v1.Y, v2.Y, t), LerpS(v1.Z, v2.Z, t), LerpS(v1.W, v2.W, t)};
}
void Vec3fArrayLerp(const TVector3f* src1, const TVector3f* src2, Single t, Integer n, TVector3f* dest) {
  for (Integer i = 0; i < n; ++i) dest[i] = Vec3fLerp(src1[i], src2[i], t);
}
void Vec4fArrayLerp(const TVector4f* src1, const TVector4f* src2, Single t, Integer n, TVector4f* dest) {
  for (Integer i = 0; i < n; ++i) dest[i] = Vec4fLerp(src1[i], src2[i], t);
}
void TexPointArrayLerp(const TTexPoint* src1, const TTexPoint* src2, Single t, Integer n, TTexPoint* dest) {
  for (Integer i = 0; i < n; ++i) dest[i] = {LerpS(src1[i].S, src2[i].S, t), LerpS(src1[i].T, src2[i].T, t)};
}

// ---- Rotating vectors --------------------------------------------------------
void Vec4fRotateInPlace(TVector4f& v, const TVector4f& axis, Single angle) {
  v = Vec4fTransform(v, Mat4fRotationAxis(Vec3fFromVec4f(axis), angle));
}
void Vec4fRotateAboutAxisInPlace(TVector4f& v, const TVector3f& axis, Single angle) {
  v = Vec4fTransform(v, Mat4fRotationAxis(axis, angle));
}
// A quarter turn takes (1, 0, 0) to (0, 0, -1). Mat4fRotationAxis about +Y turns the opposite way
// and gives (0, 0, 1), so the two cannot be exchanged without negating the angle.
static void RotateAboutY(Single* v, Single angle) {
  Single c = Rs(std::cos(Wide(angle))), s = Rs(std::sin(Wide(angle)));
  // Both old values are needed for both results, so they are saved before v[0] is overwritten.
  Single x = v[0], z = v[2];
  v[0] = Rs(Wide(c) * x + Wide(s) * z);
  v[2] = Rs(Wide(c) * z - Wide(s) * x);
}
void Vec3fRotateAboutYInPlace(TVector3f& v, Single angle) { RotateAboutY(&v.X, angle); }
void Vec3fRotateAboutYInPlace(TVector4f& v, Single angle) { RotateAboutY(&v.X, angle); }

// ---- Matrices -----------------------------------------------------------------
TMatrix3f Mat3fFromMat4f(const TMatrix4f& m) {
  return {{m.X.X, m.X.Y, m.X.Z}, {m.Y.X, m.Y.Y, m.Y.Z}, {m.Z.X, m.Z.Y, m.Z.Z}};
}
TMatrix4f Mat4fFromScale(const TVector3f& v) {
  TMatrix4f m = IdentityHmgMatrix;
  m.X.X = v.X;
  m.Y.Y = v.Y;
  m.Z.Z = v.Z;
  return m;
}
TMatrix4f Mat4fFromTranslation(const TVector3f& v) {
  TMatrix4f m = IdentityHmgMatrix;
  m.W = {v.X, v.Y, v.Z, 1};
  return m;
}
TMatrix4f Mat4fFromTranslation4f(const TVector4f& v) {
  TMatrix4f m = IdentityHmgMatrix;
  m.W = {v.X, v.Y, v.Z, 1};
  return m;
}
// Scaling acts first and the translation is not scaled: x = 1 with scale 2 and translation 3
// becomes 5.
TMatrix4f Mat4fFromScaleAndTranslation(const TVector3f& scale, const TVector3f& translation) {
  TMatrix4f m = Mat4fFromScale(scale);
  m.W = {translation.X, translation.Y, translation.Z, 1};
  return m;
}
TMatrix4f Mat4fRotationZFromCosSin(Single c, Single s) {
  return {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}
TMatrix4f Mat4fRotationZ(Single angle) {
  return Mat4fRotationZFromCosSin(Rs(std::cos(Wide(angle))), Rs(std::sin(Wide(angle))));
}
// The angle is in radians. For row vectors the turn runs against that of Mat4fRotationZ: a quarter
// turn about +Z takes (1, 0, 0) to (0, -1, 0) here and to (0, 1, 0) there. A zero axis stays zero
// after normalisation and leaves cos(angle) on the diagonal, which is no rotation.
void Mat4fRotationAxisTo(const TVector3f& axis, Single angle, TMatrix4f& out) {
  TVector3f a = axis;
  Normalize3(&a.X);
  Wide x = a.X, y = a.Y, z = a.Z;
  Single cs = Rs(std::cos(Wide(angle))), sn = Rs(std::sin(Wide(angle)));
  Single ts = Rs(1.0 - cs);
  Wide c = cs, s = sn, t = ts;
  out.X = {Rs(t * x * x + c), Rs(t * x * y - z * s), Rs(t * x * z + y * s), 0};
  out.Y = {Rs(t * x * y + z * s), Rs(t * y * y + c), Rs(t * y * z - x * s), 0};
  out.Z = {Rs(t * x * z - y * s), Rs(t * y * z + x * s), Rs(t * z * z + c), 0};
  out.W = {0, 0, 0, 1};
}
TMatrix4f Mat4fRotationAxis(const TVector3f& axis, Single angle) {
  TMatrix4f m;
  Mat4fRotationAxisTo(axis, angle, m);
  return m;
}
// Rows of out are written while a and b are still being read, so out must be neither of them.
// Mat4fMultiply goes through a temporary and may be assigned back to an operand.
void Mat4fMultiplyTo(const TMatrix4f& a, const TMatrix4f& b, TMatrix4f& out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[r][c] = Rs(Wide(a[r][0]) * b[0][c] + Wide(a[r][1]) * b[1][c] + Wide(a[r][2]) * b[2][c] +
                     Wide(a[r][3]) * b[3][c]);
}
TMatrix4f Mat4fMultiply(const TMatrix4f& a, const TMatrix4f& b) {
  TMatrix4f t;
  Mat4fMultiplyTo(a, b, t);
  return t;
}
TVector4f Vec4fTransform(const TVector4f& v, const TMatrix4f& m) {
  TVector4f r;
  for (int c = 0; c < 4; ++c)
    r[c] = Rs(Wide(v.X) * m[0][c] + Wide(v.Y) * m[1][c] + Wide(v.Z) * m[2][c] + Wide(v.W) * m[3][c]);
  return r;
}
// Treats v as a point with W = 1, so the translation row is added in full. The fourth column is
// ignored and nothing is divided by W, so this suits affine matrices and not projections.
TVector3f Vec3fTransformPoint(const TVector3f& v, const TMatrix4f& m) {
  TVector3f r;
  for (int c = 0; c < 3; ++c)
    r[c] = Rs(Wide(v.X) * m[0][c] + Wide(v.Y) * m[1][c] + Wide(v.Z) * m[2][c] + Wide(m[3][c]));
  return r;
}
TVector3f Vec3fTransformByMat3f(const TVector3f& v, const TMatrix3f& m) {
  TVector3f r;
  for (int c = 0; c < 3; ++c) r[c] = Rs(Wide(v.X) * m[0][c] + Wide(v.Y) * m[1][c] + Wide(v.Z) * m[2][c]);
  return r;
}
// Expands along a1, b1, c1; the letters are rows when the caller passes elements row by row, as
// Minor does.
Single Mat3fDeterminant(Single a1, Single a2, Single a3, Single b1, Single b2, Single b3, Single c1,
                        Single c2, Single c3) {
  return Rs(a1 * (Wide(b2) * c3 - Wide(b3) * c2) - b1 * (Wide(a2) * c3 - Wide(a3) * c2) +
            c1 * (Wide(a2) * b3 - Wide(a3) * b2));
}

namespace {
// Determinant of the 3x3 minor of m without row `row` and column `col`.
Single Minor(const TMatrix4f& m, int row, int col) {
  // Collects the nine remaining elements row by row, the order Mat3fDeterminant expects.
  Single e[9];
  int k = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0; c < 4; ++c) {
      if (c == col) continue;
      e[k++] = m[r][c];
    }
  }
  return Mat3fDeterminant(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}
}  // namespace

// Expands along the first row with alternating signs. The four minors arrive already rounded to
// single, so the result for a nearly singular matrix carries their rounding error.
Single Mat4fDeterminant(const TMatrix4f& m) {
  Single d0 = Minor(m, 0, 0), d1 = Minor(m, 0, 1), d2 = Minor(m, 0, 2), d3 = Minor(m, 0, 3);
  return Rs(Wide(m[0][0]) * d0 - Wide(m[0][1]) * d1 + Wide(m[0][2]) * d2 - Wide(m[0][3]) * d3);
}
void Mat4fAdjointInPlace(TMatrix4f& m) {
  // Each minor reads elements from all over the matrix, so it must come from a copy and not from
  // the partly replaced m.
  TMatrix4f src = m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Row and column are swapped on purpose: the adjoint is the transpose of the cofactors,
      // which lets Mat4fInvertInPlace finish with a single scaling.
      Single d = Minor(src, c, r);
      m[r][c] = ((r + c) & 1) ? -d : d;
    }
}
void Mat4fScaleInPlace(TMatrix4f& m, Single factor) {
  for (int r = 0; r < 4; ++r) Vec4fScaleInPlace(m[r], factor);
}
// Visits only the elements above the diagonal; going over the whole matrix would swap each pair
// twice and change nothing.
void Mat4fTransposeInPlace(TMatrix4f& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(m[r][c], m[c][r]);
}
// Y keeps its direction and the others are rebuilt around it: Z from X and Y, then X from Y and Z.
// The order matters, since X is made perpendicular by using the new Z. Any translation in the
// fourth row is discarded.
void Mat4fOrthonormalizeInPlace(TMatrix4f& m) {
  Dir4fNormalizeInPlace(m.X);
  Dir4fNormalizeInPlace(m.Y);
  m.Z = Dir4fCross(m.X, m.Y);
  m.X = Dir4fCross(m.Y, m.Z);
  m.W = {0, 0, 0, 1};
}
void Mat4fInvertInPlace(TMatrix4f& m) {
  // The determinant has to be taken before the adjoint overwrites m.
  Single d = Mat4fDeterminant(m);
  // A nearly singular matrix becomes the identity and the caller gets no other signal. Small
  // scales count too, because the determinant shrinks with their cube: a uniform 0.01 gives
  // 0.000001.
  if (std::fabs(d) < cDeterminantThreshold) {
    m = IdentityHmgMatrix;
    return;
  }
  Mat4fAdjointInPlace(m);
  Mat4fScaleInPlace(m, Rs(1.0 / d));
}
void Mat4fInvertTo(const TMatrix4f& m, TMatrix4f& out) {
  out = m;
  Mat4fInvertInPlace(out);
}
// A shortcut for rotation, uniform scale and translation only. The squared length of the first row
// stands for all three axes, and the inverse is the transpose divided by it: with scale 2, s is 4
// and an element 2 becomes 0.5. Shear, unequal scales or a projection need Mat4fInvertTo.
void Mat4fAffineInverseTo(const TMatrix4f& m, TMatrix4f& out) {
  Single s = Rs(Dot3(&m.X.X, &m.X.X));
  if (std::fabs(s) < cDeterminantThreshold) {
    out = IdentityHmgMatrix;
    return;
  }
  TMatrix4f src = m;  // out may be m itself
  Wide f = 1.0 / s;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = Rs(f * src[c][r]);
  out[0][3] = out[1][3] = out[2][3] = 0;
  out[3][3] = 1;
  // The new translation is the old one negated and carried through the inverted 3x3 part, so that
  // part must be complete before this loop.
  for (int c = 0; c < 3; ++c)
    out[3][c] = Rs(-(Wide(out[0][c]) * src[3][0] + Wide(out[1][c]) * src[3][1] + Wide(out[2][c]) * src[3][2]));
}

// Fills t with the angles in 6..8, the translation in 9..11 and the perspective part in 12..15. It
// returns false, with t untouched, when element [3][3] is zero or the matrix without its
// perspective column is singular. The work is done on a copy of m.
bool Mat4fDecompose(const TMatrix4f& m, TMatrixDecomposition& t) {
  TMatrix4f l = m;
  if (l[3][3] == 0) return false;
  Single w = l[3][3];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) l[r][c] = Rs(Wide(l[r][c]) / w);
  TMatrix4f p = l;
  p[0][3] = p[1][3] = p[2][3] = 0;
  p[3][3] = 1;
  if (Mat4fDeterminant(p) == 0) return false;
  if (l[0][3] != 0 || l[1][3] != 0 || l[2][3] != 0) {
    // The perspective part solves a linear system whose right side is the fourth column, hence the
    // multiplication by the transposed inverse. p has that column cleared and was just found to
    // have a non-zero determinant.
    TVector4f rhs{l[0][3], l[1][3], l[2][3], l[3][3]};
    TMatrix4f q = p;
    Mat4fInvertInPlace(q);
    Mat4fTransposeInPlace(q);
    TVector4f persp = Vec4fTransform(rhs, q);
    for (int i = 0; i < 4; ++i) t[12 + i] = persp[i];
    l[0][3] = l[1][3] = l[2][3] = 0;
    l[3][3] = 1;
  } else {
    for (int i = 12; i < 16; ++i) t[i] = 0;
  }
  for (int i = 0; i < 3; ++i) {
    t[9 + i] = l[3][i];
    l[3][i] = 0;
  }
  TVector3f row[3];
  for (int i = 0; i < 3; ++i) row[i] = {l[i][0], l[i][1], l[i][2]};
  t[0] = Vec3fLengthSq(row[0]);
  t[3] = Vec3fDot(row[0], row[1]);
  row[1] = Vec3fCombine(row[1], row[0], -t[3]);
  t[1] = Vec3fLengthSq(row[1]);
  t[3] = Rs(Wide(t[3]) / t[1]);
  t[4] = Vec3fDot(row[0], row[2]);
  row[2] = Vec3fCombine(row[2], row[0], -t[4]);
  t[5] = Vec3fDot(row[1], row[2]);
  row[2] = Vec3fCombine(row[2], row[1], -t[5]);
  t[2] = Vec3fLengthSq(row[2]);
  t[4] = Rs(Wide(t[4]) / t[2]);
  t[5] = Rs(Wide(t[5]) / t[2]);
  // A negative triple product means mirrored axes. Negating all three rows makes it positive, so
  // the angles below are read from axes that a rotation can produce.
  if (Vec3fDot(row[0], Vec3fCross(row[1], row[2])) < 0) {
    for (int i = 0; i < 3; ++i) {
      t[i] = -t[i];
      Vec3fNegateInPlace(row[i]);
    }
  }
  t[7] = Rs(ExtArcSin(-row[0].Z));
  if (std::cos(Wide(t[7])) != 0) {
    t[6] = Rs(ExtArcTan2(row[1].Z, row[2].Z));
    t[8] = Rs(ExtArcTan2(row[0].Y, row[0].X));
  } else {
    t[6] = Rs(ExtArcTan2(row[1].X, row[1].Y));
    t[8] = 0;
  }
  return true;
}

// Builds a view matrix that puts the eye at the origin looking along -Z. With eye (0, 0, 5),
// centre at the origin and up +Y, the fourth row is (0, 0, -5, 1) and the centre lands at z = -5.
// up must not be parallel to the view direction, or the side vector is zero and the matrix
// collapses.
TMatrix4f Mat4fLookAt(const TVector4f& eye, const TVector4f& centre, const TVector4f& up) {
  TVector4f f = Vec4fSub(centre, eye);
  Dir4fNormalizeInPlace(f);
  TVector4f s = Dir4fCross(f, up);
  Dir4fNormalizeInPlace(s);
  TVector4f u = Dir4fCross(s, f);
  TMatrix4f m{s, u, Vec4fNegated(f), {0, 0, 0, 1}};
  // The axes were written as rows but must be columns, because a row vector is dotted with the
  // columns.
  Mat4fTransposeInPlace(m);
  TVector4f p{-eye.X, -eye.Y, -eye.Z, 1};
  // Uses the rotation just built while the fourth row is still (0, 0, 0, 1), so the negated eye is
  // turned into view space without an extra shift.
  m.W = Vec4fTransform(p, m);
  return m;
}
// Each pair of bounds must differ, since their differences are divisors. Depth ends at -1 on the
// near plane and 1 on the far plane after division by W.
TMatrix4f Mat4fFrustum(Single l, Single r, Single b, Single t, Single n, Single f) {
  TMatrix4f m = EmptyHmgMatrix;
  m[0][0] = Rs(2.0 * n / (Wide(r) - l));
  m[1][1] = Rs(2.0 * n / (Wide(t) - b));
  m[2][0] = Rs((Wide(r) + l) / (Wide(r) - l));
  m[2][1] = Rs((Wide(t) + b) / (Wide(t) - b));
  m[2][2] = Rs(-(Wide(f) + n) / (Wide(f) - n));
  // Copies -z into W, which makes the later division shrink distant points.
  m[2][3] = -1;
  m[3][2] = Rs(Wide(n) * (Wide(f) * -2.0) / (Wide(f) - n));
  return m;
}
TMatrix4f Mat4fPerspective(Single fovy, Single aspect, Single n, Single f) {
  // fovy is the full vertical angle in degrees. It is held below 180 because the tangent of its
  // half grows without bound there.
  Single a = FloatMin(FloatMax(fovy, 0), 179.9f);
  // y is half the height of the near plane: for 90 degrees and n = 1 it is 1, and an aspect of 2
  // makes x = 2.
  Single y = Rs(std::tan(Wide(a) * (Wide(cPIdiv180Ext) * 0.5)) * n);
  Single x = Rs(Wide(y) * aspect);
  return Mat4fFrustum(-x, x, -y, y, n, f);
}
// Maps the box to -1..1 on each axis and leaves W at 1. With l = 0 and r = 800, x = 200 gives 200
// * 0.0025 - 1 = -0.5.
TMatrix4f Mat4fOrtho(Single l, Single r, Single b, Single t, Single n, Single f) {
  TMatrix4f m = EmptyHmgMatrix;
  m[0][0] = Rs(2.0 / (Wide(r) - l));
  m[1][1] = Rs(2.0 / (Wide(t) - b));
  m[2][2] = Rs(-2.0 / (Wide(f) - n));
  m[3][0] = Rs((Wide(r) + l) / (Wide(l) - r));
  m[3][1] = Rs((Wide(t) + b) / (Wide(b) - t));
  m[3][2] = Rs((Wide(f) + n) / (Wide(n) - f));
  m[3][3] = 1;
  return m;
}
// Enlarges the rectangle of deltaX by deltaY around (x, y) to fill the viewport; it is meant to
// act after the projection. For a viewport 800 wide starting at 0, x = 600 and deltaX = 10 give
// scale 80 and shift -40, so the normalised position 0.5 of that x moves to 0. An empty region
// yields the identity.
TMatrix4f Mat4fPickRegion(Single x, Single y, Single deltaX, Single deltaY, const TRectangle& vp) {
  if (deltaX <= 0 || deltaY <= 0) return IdentityHmgMatrix;
  TMatrix4f m = Mat4fFromTranslation(TVector3f{Rs((vp.Width - (Wide(x) - vp.Left) * 2) / deltaX),
                                               Rs((vp.Height - (Wide(y) - vp.Top) * 2) / deltaY), 0});
  m[0][0] = Rs(Wide(vp.Width) / deltaX);
  m[1][1] = Rs(Wide(vp.Height) / deltaY);
  return m;
}
// Transforms the point with W taken as 1, divides by W and maps -1..1 to the viewport, with Z
// going to 0..1. out.W keeps the undivided W. For W = 0 it returns false and leaves the raw
// transformed vector in out. A negative W, as a frustum matrix gives behind the eye, still returns
// true, so callers who care must test it.
bool ProjectToViewport(const TVector4f& point, const TMatrix4f& m, const TRectangle& vp, TVector4f& out) {
  TVector4f v{point.X, point.Y, point.Z, 1};
  out = Vec4fTransform(v, m);
  if (out.W == 0) return false;
  Wide x = Wide(out.X) / out.W * 0.5 + 0.5;
  Wide y = Wide(out.Y) / out.W * 0.5 + 0.5;
  Wide z = Wide(out.Z) / out.W * 0.5 + 0.5;
  out.X = Rs(vp.Width * x + vp.Left);
  out.Y = Rs(vp.Height * y + vp.Top);
  out.Z = Rs(z);
  return true;
}
// Undoes ProjectToViewport and needs the same matrix and viewport, with a non-zero width and
// height. For a width of 800 starting at 0, X = 600 goes back to 0.5 before the inverse is
// applied. The division by the new W comes last, and W itself is left as computed.
bool UnprojectFromViewport(const TVector4f& wp, const TMatrix4f& m, const TRectangle& vp, TVector4f& out) {
  TMatrix4f q = m;
  Mat4fInvertInPlace(q);
  TVector4f v{Rs((Wide(wp.X) - vp.Left) / vp.Width * 2 - 1), Rs((Wide(wp.Y) - vp.Top) / vp.Height * 2 - 1),
              Rs(Wide(wp.Z) * 2 - 1), 1};
  out = Vec4fTransform(v, q);
  if (out.W == 0) return false;
  out.X = Rs(Wide(out.X) / out.W);
  out.Y = Rs(Wide(out.Y) / out.W);
  out.Z = Rs(Wide(out.Z) / out.W);
  return true;
}

// ---- Planes and triangles ------------------------------------------------------
TVector3f Vec3fTriangleNormal(const TVector3f& p1, const TVector3f& p2, const TVector3f& p3) {
  // Points running counter-clockwise give a normal towards the viewer: (0, 0, 0), (1, 0, 0), (0,
  // 1, 0) give (0, 0, 1). Collinear or repeated points with a zero cross product give the zero
  // vector.
  TVector3f n = Vec3fCross(Vec3fSub(p2, p1), Vec3fSub(p3, p1));
  Normalize3(&n.X);
  return n;
}
TVector3f Vec3fTriangleNormalOf4f(const TVector4f& p1, const TVector4f& p2, const TVector4f& p3) {
  return Vec3fTriangleNormal(Vec3fFromVec4f(p1), Vec3fFromVec4f(p2), Vec3fFromVec4f(p3));
}
// Only the normal sets the factor, but W is scaled with it so that the plane stays where it is:
// (0, 0, 2, -6) becomes (0, 0, 1, -3). From then on PlaneEvaluatePoint returns a true distance, 2
// for z = 5. The normal must not be zero, because FloatInvSqrt has no guard for it.
void PlaneNormalizeInPlace(TVector4f& plane) {
  Single f = FloatInvSqrt(Rs(Dot3(&plane.X, &plane.X)));
  Vec4fScaleInPlace(plane, f);
}
Single PlaneEvaluatePoint(const TVector4f& plane, const TVector3f& p) {
  return Rs(Dot3(&plane.X, &p.X) + plane.W);
}
Single PlaneEvaluatePoint(const TVector4f& plane, const TVector4f& p) {
  return Rs(Dot3(&plane.X, &p.X) + plane.W);
}
// A point exactly on the plane does not count as in front. The normal need not have unit length,
// since only the sign is used.
bool PointInFrontOfPlane(const TVector3f& p, const TVector3f& planePoint, const TVector3f& planeNormal) {
  return Vec3fPointProject(p, planePoint, planeNormal) > 0;
}

// ---- Rays and spheres -------------------------------------------------------------
bool RayHitsPlane(const TVector4f& rayStart, const TVector4f& rayVector, const TVector4f& planePoint,
                  const TVector4f& planeNormal, TVector4f* intersection) {
  // Vec4fDot includes W, so the ray vector and the normal are expected to be directions with W =
  // 0.
  Single d = Vec4fDot(rayVector, planeNormal);
  bool hit = d > cEpsilon || d < -cEpsilon;
  // Without an output pointer the answer only says that the ray is not parallel to the plane; a
  // plane behind the start still gives true.
  if (!hit || !intersection) return hit;
  // From z = 5 along (0, 0, -1) to a plane at z = 0 with normal (0, 0, 1), d is -1 and t is -5 *
  // -1 = 5. Results at or behind the start are refused.
  Single t = Rs(Wide(Vec4fDot(Vec4fSub(planePoint, rayStart), planeNormal)) * (1.0 / d));
  if (t <= 0) return false;
  *intersection = rayStart;
  Vec4fAddScaledInPlace(*intersection, rayVector, t);
  return true;
}

Integer RayHitsSphere(const TVector4f& rayStart, const TVector4f& rayVector, const TVector4f& sphereCentre,
                      Single sphereRadius, TVector4f* i1, TVector4f* i2) {
  // rayVector must have unit length, so that p is the distance to the point c of the line nearest
  // the centre. With the start at the origin, direction +X, centre (5, 0, 0) and radius 2, p is 5,
  // k is 4, h is 2 and the hits lie at 3 and 7.
  Single p = Vec4fPointProject(sphereCentre, rayStart, rayVector);
  TVector4f c = rayStart;
  Vec4fAddScaledInPlace(c, rayVector, p);
  Single k = Rs(Wide(sphereRadius) * sphereRadius - Vec4fDistanceSq3(sphereCentre, c));
  auto asInt = [](Single f) { return static_cast<std::int32_t>(Bits(f)); };
  // Read as a signed integer, the bits of a Single keep its sign, and only +0 gives zero. Negative
  // means the line misses the sphere, zero that it touches it in one point.
  if (asInt(k) < 0) return 0;
  if (asInt(k) == 0) {
    if (asInt(p) > 0) {
      if (i1) *i1 = c;
      return 1;
    }
    return 0;
  }
  Single h = Rs(std::sqrt(Wide(k)));
  auto at = [&](Single s) {
    TVector4f r = rayStart;
    Vec4fAddScaledInPlace(r, rayVector, s);
    return r;
  };
  // The start is outside, or on the surface, with the sphere ahead: both hits count and i1 is the
  // nearer.
  if (p >= h) {
    if (i1) *i1 = at(Rs(Wide(p) - h));
    if (i2) *i2 = at(Rs(Wide(p) + h));
    return 2;
  }
  // The start is inside the sphere, so only the exit lies ahead and i2 is not written. With p = 1
  // and h = 2 the exit is at 3.
  if (Wide(p) + h >= 0) {
    if (i1) *i1 = at(Rs(Wide(p) + h));
    return 1;
  }
  return 0;
}

Single SphereApparentRadius(Single distance, Single radius) {
  Single d2 = Rs(Wide(distance) * distance), r2 = Rs(Wide(radius) * radius);
  Wide e = std::sqrt(Wide(d2) - r2);
  Wide k = (Wide(d2) + r2 - e * e) / (2 * e);
  return Rs(std::sqrt(r2 + k * k));
}

// ---- Frustum -----------------------------------------------------------------------
TFrustum FrustumFromMatrix(const TMatrix4f& m) {
  // A clip coordinate is the dot product of a row vector with a column, so the planes come from
  // columns. The condition -w <= x becomes c3 + c0 >= 0 and x <= w becomes c3 - c0 >= 0, which
  // turns all the normals inwards. The planes lie in the space that m transforms from.
  auto col = [&](int k) { return TVector4f{m[0][k], m[1][k], m[2][k], m[3][k]}; };
  TVector4f c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
  TFrustum f;
  f.pLeft = Vec4fAdd(c3, c0);
  PlaneNormalizeInPlace(f.pLeft);
  f.pTop = Vec4fSub(c3, c1);
  PlaneNormalizeInPlace(f.pTop);
  f.pRight = Vec4fSub(c3, c0);
  PlaneNormalizeInPlace(f.pRight);
  f.pBottom = Vec4fAdd(c3, c1);
  PlaneNormalizeInPlace(f.pBottom);
  f.pFar = Vec4fSub(c3, c2);
  PlaneNormalizeInPlace(f.pFar);
  f.pNear = Vec4fAdd(c3, c2);
  PlaneNormalizeInPlace(f.pNear);
  return f;
}
bool SphereOutsideFrustum(const TVector3f& centre, const TFrustum& f, Single radius) {
  // The sphere is outside once its centre is more than the radius behind one plane, which needs
  // the normalised planes of FrustumFromMatrix. A false result does not prove visibility: near an
  // edge or corner a sphere may miss the frustum without being wholly behind a single plane.
  Single neg = -radius;
  return PlaneEvaluatePoint(f.pLeft, centre) < neg || PlaneEvaluatePoint(f.pTop, centre) < neg ||
         PlaneEvaluatePoint(f.pRight, centre) < neg || PlaneEvaluatePoint(f.pBottom, centre) < neg ||
         PlaneEvaluatePoint(f.pNear, centre) < neg || PlaneEvaluatePoint(f.pFar, centre) < neg;
}
bool SphereOutsideFrustum(const TVector4f& centre, const TFrustum& f, Single radius) {
  return SphereOutsideFrustum(Vec3fFromVec4f(centre), f, radius);
}
// Tests the sphere around the box, with the midpoint as centre and half the diagonal as radius. It
// encloses the box, so a true result holds for the box as well, while some boxes outside are kept.
bool BoxSphereOutsideFrustum(const TVector3f& corner1, const TVector3f& corner2, const TFrustum& f) {
  TVector3f centre = Vec3fWeightedSum(corner1, corner2, 0.5f, 0.5f);
  Single radius = Rs(Wide(Vec3fDistance(corner1, corner2)) * 0.5);
  return SphereOutsideFrustum(centre, f, radius);
}

// ---- Quaternions ---------------------------------------------------------------------
Single QuatMagnitude(const TQuaternion& q) {
  Single v = Rs(Dot3(&q.Imag.X, &q.Imag.X));
  return Rs(std::sqrt(Wide(v) + Wide(q.Real) * q.Real));
}
void QuatNormalizeInPlace(TQuaternion& q) {
  Single m = QuatMagnitude(q);
  // Dividing by a vanishing magnitude would give unusable components, so such a quaternion becomes
  // the identity, meaning no rotation.
  if (m > cEpsilon) {
    Single f = Rs(1.0 / m);
    Vec3fScaleInPlace(q.Imag, f);
    q.Real = Rs(Wide(q.Real) * f);
  } else {
    q = IdentityQuaternion;
  }
}
// The order matters: a vector transformed by QuatToMatrix of the product is turned by r first and
// then by l. The factors are read in full before the result is returned, so it may be assigned to
// either.
TQuaternion QuatMultiply(const TQuaternion& l, const TQuaternion& r) {
  Wide lx = l.Imag.X, ly = l.Imag.Y, lz = l.Imag.Z, lw = l.Real;
  Wide rx = r.Imag.X, ry = r.Imag.Y, rz = r.Imag.Z, rw = r.Real;
  TQuaternion q;
  q.Imag.X = Rs(lw * rx + lx * rw + ly * rz - lz * ry);
  q.Imag.Y = Rs(lw * ry + rw * ly + rx * lz - lx * rz);
  q.Imag.Z = Rs(lw * rz + rw * lz + lx * ry - rx * ly);
  q.Real = Rs(lw * rw - rx * lx - ly * ry - rz * lz);
  return q;
}
// Normalises a copy, so the input need not have unit length. The matrix is laid out for row
// vectors and turns the same way as Mat4fRotationZ, which is opposite to Mat4fRotationAxis for the
// same axis and angle.
TMatrix4f QuatToMatrix(const TQuaternion& quat) {
  TQuaternion q = quat;
  QuatNormalizeInPlace(q);
  Single x = q.Imag.X, y = q.Imag.Y, z = q.Imag.Z, w = q.Real;
  // Products are rounded to single before they are summed, so the results differ in the last bits
  // from an all-double computation.
  auto P = [](Single a, Single b) { return Wide(Rs(Wide(a) * b)); };
  Wide xx = P(x, x), yy = P(y, y), zz = P(z, z), xy = P(x, y), xz = P(x, z), yz = P(y, z);
  Wide xw = P(x, w), yw = P(y, w), zw = P(z, w);
  TMatrix4f m;
  m.X = {Rs(1 - 2 * (yy + zz)), Rs(2 * (xy + zw)), Rs(2 * (xz - yw)), 0};
  m.Y = {Rs(2 * (xy - zw)), Rs(1 - 2 * (zz + xx)), Rs(2 * (yz + xw)), 0};
  m.Z = {Rs(2 * (xz + yw)), Rs(2 * (yz - xw)), Rs(1 - 2 * (yy + xx)), 0};
  m.W = {0, 0, 0, 1};
  return m;
}
// Takes degrees, unlike the matrix rotations, and halves them. Dividing the sine by the axis
// length makes any non-zero axis work: 180 degrees about (0, 0, 2) gives f = 0.5 and the imaginary
// part (0, 0, 1).
TQuaternion QuatFromAxisAngle(const TVector3f& axis, Single angleDegrees) {
  Single h = Rs(Wide(angleDegrees) * 0.5 * cPIdiv180Ext);
  TQuaternion q;
  q.Real = Rs(std::cos(Wide(h)));
  Single f = Rs(std::sin(Wide(h)) / Vec3fLength(axis));
  q.Imag = axis;
  Vec3fScaleInPlace(q.Imag, f);
  return q;
}
TQuaternion QuatFromEulerAnglesRaw(TRotationOrder order, Single angleX, Single angleY, Single angleZ) {
  // Position (1..3) of qX, qY, qZ in the product q1 * (q2 * q3).
  static const int kPos[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1}};
  TQuaternion axisQ[3] = {QuatFromAxisAngle(XVector, angleX), QuatFromAxisAngle(YVector, angleY),
                          QuatFromAxisAngle(ZVector, angleZ)};
  TQuaternion q[3];
  int o = order < 6 ? order : 0;
  // Row {3, 1, 2} puts qX third, qY first and qZ second, giving qY * (qZ * qX), which turns about
  // X first.
  for (int a = 0; a < 3; ++a) q[kPos[o][a] - 1] = axisQ[a];
  return QuatMultiply(q[0], QuatMultiply(q[1], q[2]));
}
TQuaternion QuatFromEulerAngles(TRotationOrder order, Single angleX, Single angleY, Single angleZ) {
  if (order > roZYX) glassert::Fail(u"Assertion failure", "GLVectorGeometry", 7958);
  // Points at this function's own copies of the angles, so nudging them below does not reach the
  // caller.
  Single* middle;
  switch (order) {
    case roXYZ:
    case roZYX: middle = &angleY; break;
    case roXZY:
    case roYZX: middle = &angleZ; break;
    default: middle = &angleX; break;
  }
  // With the middle angle at 90 degrees the outer two axes coincide. The rotation is then taken
  // halfway between those 0.001 degrees on either side.
  if (std::fabs(std::fabs(Wide(*middle)) - 90) <= cEpsilon) {
    Single m = *middle;
    *middle = Rs(Wide(m) - 0.001);
    TQuaternion q1 = QuatFromEulerAnglesRaw(order, angleX, angleY, angleZ);
    *middle = Rs(Wide(m) + 0.001);
    TQuaternion q2 = QuatFromEulerAnglesRaw(order, angleX, angleY, angleZ);
    return QuatSlerp(q1, q2, 0.5f);
  }
  return QuatFromEulerAnglesRaw(order, angleX, angleY, angleZ);
}
TQuaternion QuatSlerp(const TQuaternion& qStart, const TQuaternion& qEnd, Single t) {
  Wide c = Dot3(&qStart.Imag.X, &qEnd.Imag.X) + Wide(qStart.Real) * qEnd.Real;
  TQuaternion e = qEnd;
  // q and -q describe the same rotation; flipping one end makes the path follow the shorter arc.
  if (c < 0) {
    c = -c;
    Vec3fNegateInPlace(e.Imag);
    e.Real = -e.Real;
  }
  Wide s0, s1;
  // For nearly equal rotations sin(a) approaches zero and the division loses its meaning, so plain
  // linear weights are used. They do not keep unit length, which the final normalisation restores.
  if (1 - c > cEpsilon) {
    Wide a = static_cast<Wide>(ExtArcCos(c));
    Wide s = std::sin(a);
    s0 = std::sin(a * (1 - Wide(t))) / s;
    s1 = std::sin(a * t) / s;
  } else {
    s0 = 1 - Wide(t);
    s1 = t;
  }
  TQuaternion r;
  r.Imag = {Rs(s0 * qStart.Imag.X + s1 * e.Imag.X), Rs(s0 * qStart.Imag.Y + s1 * e.Imag.Y),
            Rs(s0 * qStart.Imag.Z + s1 * e.Imag.Z)};
  r.Real = Rs(s0 * qStart.Real + s1 * e.Real);
  QuatNormalizeInPlace(r);
  return r;
}
TVector3f Vec3fAngleLerp(const TVector3f& a, const TVector3f& b, Single t) {
  // The route through quaternions and a matrix may return another set of angles for the same
  // rotation, so equal inputs are handed back unchanged.
  if (Vec3fEquals(a, b)) return a;
  TQuaternion qa = QuatFromEulerAngles(roZYX, FloatRadiansToDegrees(a.X), FloatRadiansToDegrees(a.Y),
                                       FloatRadiansToDegrees(a.Z));
  TQuaternion qb = QuatFromEulerAngles(roZYX, FloatRadiansToDegrees(b.X), FloatRadiansToDegrees(b.Y),
                                       FloatRadiansToDegrees(b.Z));
  // Blends the two orientations as one rotation instead of angle by angle. Inputs and results are
  // in radians, with degrees used only for the quaternion calls; slots 6 to 8 are the angles of
  // Mat4fDecompose.
  TMatrix4f m = QuatToMatrix(QuatSlerp(qa, qb, t));
  TMatrixDecomposition d{};
  Mat4fDecompose(m, d);
  return {d[6], d[7], d[8]};
}

// ---- Angles and trigonometry ------------------------------------------------------------
Single FloatDegreesToRadians(Single x) { return Rs(Wide(x) * cPIdiv180); }
Single FloatRadiansToDegrees(Single x) { return Rs(Wide(x) * c180divPI); }
Extended ExtDegreesToRadians(Extended x) { return x * cPIdiv180Ext; }
Extended ExtRadiansToDegrees(Extended x) { return x * c180divPIExt; }
// Drops whole turns, then folds the rest into -180..180 with both ends allowed: 725 gives 5, 270
// gives -90 and 540 stays at 180.
Single FloatNormalizeDegrees(Single x) {
  Single r = Rs(x - static_cast<Wide>(ExtInt(Wide(x) * cInv360)) * 360);
  if (r > 180) return Rs(Wide(r) - 360);
  if (r < -180) return Rs(Wide(r) + 360);
  return r;
}
void FloatSinCos(Single theta, Single& sine, Single& cosine) {
  sine = Rs(std::sin(Wide(theta)));
  cosine = Rs(std::cos(Wide(theta)));
}
void FloatSinCosRadius(Single theta, Single radius, Single& sine, Single& cosine) {
  sine = Rs(radius * std::sin(Wide(theta)));
  cosine = Rs(radius * std::cos(Wide(theta)));
}
void DoubleSinCos(Double theta, Double& sine, Double& cosine) {
  sine = std::sin(theta);
  cosine = std::cos(theta);
}
// x must lie within -1..1; beyond that the root is of a negative number and the result NaN.
// ExtArcCos and ExtArcSin have the same limit.
Single FloatArcCos(Single x) { return Rs(std::atan2(std::sqrt(1 - Wide(x) * x), Wide(x))); }
Extended ExtArcCos(Extended x) { return std::atan2(std::sqrt(1 - x * x), x); }
Extended ExtArcSin(Extended x) { return std::atan2(x, std::sqrt(1 - x * x)); }
Single FloatArcTan2(Single y, Single x) { return Rs(std::atan2(Wide(y), Wide(x))); }
Extended ExtArcTan2(Extended y, Extended x) { return std::atan2(y, x); }
Extended ExtTan(Extended x) { return std::tan(x); }
Single FloatInvSqrt(Single x) { return Rs(1.0 / std::sqrt(Wide(x))); }

// ---- Rounding and sign -------------------------------------------------------------------
namespace {
// Converting a floating value outside the integer's range is undefined in C++, so the limits are
// tested before the cast. NaN gives the smallest Integer.
Integer SaturateToInt(Wide v) {
  if (std::isnan(v)) return std::numeric_limits<Integer>::min();
  if (v >= 2147483647.0) return std::numeric_limits<Integer>::max();
  if (v <= -2147483648.0) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(v);
}
}  // namespace

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Integer FloatRound(Single x) { return SaturateToInt(std::nearbyint(Wide(x))); }
Single FloatRoundToWhole(Single x) { return std::nearbyint(x); }
Integer FloatTrunc(Single x) { return SaturateToInt(std::trunc(Wide(x))); }
Extended ExtInt(Extended x) { return std::trunc(x); }
Single FloatFrac(Single x) { return Rs(Wide(x) - std::trunc(Wide(x))); }
// The step of one cannot overflow, as a Single with a fraction is below 2^23 in size. 2.1 gives 3,
// while -2.1 has a negative fraction and truncates to -2.
Integer FloatCeil(Single x) { return FloatFrac(x) > 0 ? FloatTrunc(x) + 1 : FloatTrunc(x); }
Integer FloatFloor(Single x) { return FloatFrac(x) < 0 ? FloatTrunc(x) - 1 : FloatTrunc(x); }
Integer FloatSign(Single x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
Single IntPower(Single base, Integer n) {
  // Negating as unsigned stays defined even for the smallest Integer, whose positive value does
  // not fit.
  std::uint32_t e = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  Wide result = 1, b = base;
  // Squares b once per bit of the exponent and multiplies in the set bits: n = 5 is binary 101, so
  // the result is b * b^4. A negative n is inverted at the end.
  while (e) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  if (n < 0) result = 1 / result;
  return Rs(result);
}
Single FloatPower(Single base, Single exponent) {
  // The order of the tests decides the special cases: an exponent of 0 gives 1 even for base 0.
  // Whole exponents go to IntPower, so negative bases work, as in (-2)^3 = -8; with a fractional
  // exponent their logarithm is NaN.
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (FloatRoundToWhole(exponent) == exponent) return IntPower(base, FloatRound(exponent));
  return Rs(std::exp(Wide(exponent) * std::log(Wide(base))));
}

// ---- Minimum, maximum, clamping, runs of singles ---------------------------------------------
Single FloatMin(Single a, Single b) { return a <= b ? a : b; }
// A NaN in either argument makes the comparison false, so b is returned; FloatMin does the same.
Single FloatMax(Single a, Single b) { return a >= b ? a : b; }
Single FloatMax3(Single a, Single b, Single c) { return FloatMax(FloatMax(a, b), c); }
Double DoubleMax(Double a, Double b) { return a >= b ? a : b; }
Integer IntMin(Integer a, Integer b) { return a <= b ? a : b; }
Integer IntMax(Integer a, Integer b) { return a >= b ? a : b; }
// NaN fails both tests and is returned as it is. If min is above max, an x below min gives min.
Single FloatClamp(Single x, Single min, Single max) {
  if (x < min) return min;
  if (x > max) return max;
  return x;
}
// An empty run or null pointer gives 0, which a caller cannot tell from a real minimum of 0.
// FloatMaxOfRun does the same.
Single FloatMinOfRun(const Single* values, Integer count) {
  if (count <= 0 || !values) return 0;
  Single r = values[0];
  for (Integer i = 1; i < count; ++i)
    if (values[i] < r) r = values[i];
  return r;
}
Single FloatMaxOfRun(const Single* values, Integer count) {
  if (count <= 0 || !values) return 0;
  Single r = values[0];
  for (Integer i = 1; i < count; ++i)
    if (values[i] > r) r = values[i];
  return r;
}
Single FloatArrayMin(const Single* values, Integer count) { return FloatMinOfRun(values, count); }
Single FloatArrayMax(const Single* values, Integer count) { return FloatMaxOfRun(values, count); }
void FloatArrayScale(Single* values, Integer count, Single factor) {
  for (Integer i = 0; i < count; ++i) values[i] = Rs(Wide(values[i]) * factor);
}
void FloatArrayOffset(Single* values, Integer count, Single delta) {
  for (Integer i = 0; i < count; ++i) values[i] = Rs(Wide(values[i]) + delta);
}
void FloatArrayAddArray(Single* dest, const Single* src, Integer count) {
  for (Integer i = count - 1; i >= 0; --i) dest[i] = Rs(Wide(dest[i]) + src[i]);
}
