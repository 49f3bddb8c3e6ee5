/*
 * Supplies the value types, constants and free functions from which 3-D transforms, visibility
 * tests and rotations are built. Small records are filled by the inline construction helpers,
 * combined by the arithmetic functions, and carried through matrices by the transform functions. A
 * matrix can also be turned into six frustum planes for the sphere and box tests, and angles can
 * become quaternions and then a matrix. Functions ending in InPlace overwrite their first
 * argument, while those ending in To write to an output reference. The constants are immutable, so
 * the data a caller passes in is what links one call to the next.
 */
#pragma once
// Single-precision vector, matrix, plane, ray, frustum and quaternion math of
// the 3-D code, with the scalar helpers it needs.
//
// Conventions: vectors are row vectors transformed as v x M; matrices are
// row-major with the translation in row W; W = 1 for points and 0 for
// directions. Angles are radians unless a name says degrees. Every component
// is computed in double precision and rounded to single once when stored.
// Nothing here allocates or raises (except the rotation-order check of
// QuatFromEulerAngles): a zero vector normalises to zero, a (nearly)
// singular matrix inverts to the identity.
#include <cstdint>
#include <cstring>

#include "classlib/Types.h"

// ---- Value types ----------------------------------------------------------
// Each record can be addressed as an array of its components in field order.

struct TVector2f {
  Single X, Y;
  // Indexing steps from the address of X, so index 0 is X and 1 is Y. The index is not range
  // checked, here or in the other records, and must stay below the number of fields.
  Single& operator[](int i) { return (&X)[i]; }
  const Single& operator[](int i) const { return (&X)[i]; }
};

struct TVector3f {
  Single X, Y, Z;
  Single& operator[](int i) { return (&X)[i]; }
  const Single& operator[](int i) const { return (&X)[i]; }
};
using TAffineVector = TVector3f;

struct TVector4f {
  Single X, Y, Z, W;
  Single& operator[](int i) { return (&X)[i]; }
  const Single& operator[](int i) const { return (&X)[i]; }
};
using TVector = TVector4f;

struct TVector4i {
  Integer X, Y, Z, W;
  Integer& operator[](int i) { return (&X)[i]; }
  const Integer& operator[](int i) const { return (&X)[i]; }
};

// Three rows of three, so m[i][j] is row i, column j. There is no fourth row, hence nowhere to
// keep a translation.
struct TMatrix3f {
  TVector3f X, Y, Z;
  TVector3f& operator[](int i) { return (&X)[i]; }
  const TVector3f& operator[](int i) const { return (&X)[i]; }
};

// The first index picks the row and the second the column. Under the row-vector convention m[3][0]
// to m[3][2] hold the translation, and column 3 of the four rows produces the W of a transformed
// vector.
struct TMatrix4f {
  TVector4f X, Y, Z, W;
  TVector4f& operator[](int i) { return (&X)[i]; }
  const TVector4f& operator[](int i) const { return (&X)[i]; }
};

struct TTexPoint {
  Single S, T;
};

// Holds an origin and extents, not two opposite corners: the right edge is Left + Width. With Left
// 10 and Width 100 it lies at 110.
struct TRectangle {
  Integer Left, Top, Width, Height;
};

// Six planes, each stored in one four-component vector. The sides run left, top, right, bottom,
// which matters when the record is filled from a braced list, because the fields share one type
// and a wrong order still compiles.
struct TFrustum {
  TVector4f pLeft, pTop, pRight, pBottom, pNear, pFar;
};

// Double-precision counterpart of TVector3f. It has no index operator, so its components are
// reached by name.
struct TVector3d {
  Double X, Y, Z;
};

// The vector part comes before the scalar part, so a braced value is written {{x, y, z}, w}. Code
// that expects the scalar first has to reorder the components.
struct TQuaternion {
  TVector3f Imag;
  Single Real;
};

// The values run from 0 to 5 in the listed order. The underlying type is fixed to Byte, so a cast
// can also produce values with no named order, such as 6, and a switch over this type has to allow
// for them.
enum TRotationOrder : Byte { roXYZ, roXZY, roYXZ, roYZX, roZXY, roZYX };

// Scale XYZ, shear XY XZ YZ, rotate XYZ, translate XYZ, perspective XYZW.
struct TMatrixDecomposition {
  // The slots follow the order given above: 0 to 2 scale, 3 to 5 shear, 6 to 8 rotation, 9 to 11
  // translation and 12 to 15 perspective. The Y translation is therefore V[10].
  Single V[16];
  Single& operator[](int i) { return V[i]; }
  const Single& operator[](int i) const { return V[i]; }
};

// Index operators and runs of elements depend on components lying side by side without padding.
// These sizes pin that down: 3, 4 and 16 singles of 4 bytes each. Adding a field or stricter
// alignment stops the build here instead of shifting every later component.
static_assert(sizeof(TVector3f) == 12 && sizeof(TVector4f) == 16 && sizeof(TMatrix4f) == 64);
static_assert(sizeof(TTexPoint) == 8 && sizeof(TQuaternion) == 16);

// Runs of elements addressed through a pointer and a count.
using TFloatVector = Single;
using PFloatVector = Single*;
using TIntegerVector = Integer;
using TByteVector = Byte;
using TLongWordVector = LongWord;
using TAffineVectorArray = TVector3f;
using TVectorArray = TVector4f;
using TTexPointArray = TTexPoint;

// ---- Constants ------------------------------------------------------------
inline constexpr TMatrix4f IdentityHmgMatrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// Every element is zero, including the last diagonal one, so this is not a neutral transform: it
// sends points to W = 0 as well. IdentityHmgMatrix is the one that leaves vectors unchanged.
inline constexpr TMatrix4f EmptyHmgMatrix{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
// The origin as a point. Since W is 1, multiplying it by a matrix yields that matrix's row W,
// which is the translation.
inline constexpr TVector4f NullHmgPoint{0, 0, 0, 1};
// With W = 0 too, this stays zero under any finite matrix and is not moved by a translation,
// unlike NullHmgPoint.
inline constexpr TVector4f NullHmgVector{0, 0, 0, 0};
inline constexpr TVector3f NullVector{0, 0, 0};
inline constexpr TVector3f XVector{1, 0, 0};
inline constexpr TVector3f YVector{0, 1, 0};
inline constexpr TVector3f ZVector{0, 0, 1};
// A real part of 1 with no vector part has unit length and stands for no rotation. All zeros would
// not be a rotation at all.
inline constexpr TQuaternion IdentityQuaternion{{0, 0, 0}, 1};
// This is below the smallest normal single, about 1.18e-38, so it is held as a subnormal. If the
// processor is set to treat subnormals as zero, comparisons against it become comparisons against
// zero.
inline constexpr Single cDeterminantThreshold = 1e-40f;
// Representable as a normal single, but its square, 1e-60, is not and would become zero. A test on
// squared quantities that uses the squared value has to be done in double precision.
inline constexpr Single cEpsilon = 1e-30f;
// Multiplying degrees by this gives radians: 90 becomes about 1.5708. It and its counterpart below
// are both rounded, so converting there and back may change the last bit.
inline constexpr Single cPIdiv180 = 0.017453292519943295f;
inline constexpr Single c180divPI = 57.29577951308232f;
// The L suffix keeps the digits beyond double precision in the literal until it is converted to
// Extended. Without it the value would already be rounded to double.
inline constexpr Extended cPIdiv180Ext = 0.0174532925199432957692369076848861271L;
inline constexpr Extended c180divPIExt = 57.2957795130823208767981548141051703L;
// Turns a division by 360 into a multiplication: 90 degrees gives about 0.25 of a turn. The stored
// reciprocal is rounded, so a multiple of 360 need not give an exact whole number.
inline constexpr Single cInv360 = 1.0f / 360.0f;
inline constexpr Single c180 = 180.0f;
inline constexpr Single c360 = 360.0f;

// ---- Construction and copying ---------------------------------------------
inline TVector3f Vec3fMake(Single x, Single y, Single z) { return {x, y, z}; }
inline TVector3f Vec3fBuild(Single x, Single y, Single z) { return {x, y, z}; }
// The components arrive by value, so they may be read from v itself: Vec3fAssign(v, v.Y, v.X, v.Z)
// swaps X and Y correctly.
inline void Vec3fAssign(TVector3f& v, Single x, Single y, Single z) { v = {x, y, z}; }
inline void Vec3fAssignXYZ(TVector3f& v, Single x, Single y, Single z) { v = {x, y, z}; }
// W is dropped, not divided out. {2, 4, 6, 2} gives {2, 4, 6}, so a point with W other than 1
// needs its division done beforehand.
inline TVector3f Vec3fFromVec4f(const TVector4f& v) { return {v.X, v.Y, v.Z}; }
inline void Vec3fAssignFromVec4f(TVector3f& out, const TVector4f& v) { out = {v.X, v.Y, v.Z}; }
inline void Vec3fCopy(const TVector3f& src, TVector3f& dst) { dst = src; }
inline TVector3f Vec3fClone(const TVector3f& v) { return v; }
// Widening single to double is exact, but it does not bring back digits already lost when the
// single was stored.
inline void Vec3dAssignFromVec3f(TVector3d& out, const TVector3f& v) { out = {v.X, v.Y, v.Z}; }
inline TVector4f Vec4fMake(Single x, Single y, Single z, Single w) { return {x, y, z, w}; }
inline void Vec4fAssign(TVector4f& v, Single x, Single y, Single z, Single w) { v = {x, y, z, w}; }
// The caller's W decides how the result behaves under a matrix: 1 lets the translation act on it,
// 0 leaves it out.
inline TVector4f Vec4fFromVec3f(const TVector3f& v, Single w) { return {v.X, v.Y, v.Z, w}; }
inline void Vec4fAssignFromVec3f(TVector4f& out, const TVector3f& v, Single w) { out = {v.X, v.Y, v.Z, w}; }
inline void Vec4fCopy(const TVector4f& src, TVector4f& dst) { dst = src; }
inline TVector4f Point4fMake(Single x, Single y, Single z) { return {x, y, z, 1}; }
inline void Point4fAssign(TVector4f& v, Single x, Single y, Single z) { v = {x, y, z, 1}; }
inline TVector4f Point4fFromVec3f(const TVector3f& v) { return {v.X, v.Y, v.Z, 1}; }
inline void Point4fAssignFromVec3f(TVector4f& out, const TVector3f& v) { out = {v.X, v.Y, v.Z, 1}; }
// W is overwritten with 1 without dividing X, Y and Z by the old W. out may be the same variable
// as v, because the new value is complete before it is assigned.
inline void Point4fAssignFromVec4f(TVector4f& out, const TVector4f& v) { out = {v.X, v.Y, v.Z, 1}; }
inline void Dir4fAssign(TVector4f& v, Single x, Single y, Single z) { v = {x, y, z, 0}; }
inline void Dir4fAssignFromVec3f(TVector4f& out, const TVector3f& v) { out = {v.X, v.Y, v.Z, 0}; }
// Clearing W turns a point into a direction with the same X, Y and Z, so later translations no
// longer move it. As above, out and v may be one variable.
inline void Dir4fAssignFromVec4f(TVector4f& out, const TVector4f& v) { out = {v.X, v.Y, v.Z, 0}; }
// W is cleared as well, which leaves a zero direction. To reset a variable to the origin as a
// point, use NullHmgPoint.
inline void Vec4fClear(TVector4f& v) { v = {0, 0, 0, 0}; }
inline TVector2f Vec2fMake(Single x, Single y) { return {x, y}; }
inline TVector4i Vec4iMake(Integer x, Integer y, Integer z, Integer w) { return {x, y, z, w}; }

// ---- Sums, differences, scaling ----------------------------------------------
void Vec3fAddTo(const TVector3f& a, const TVector3f& b, TVector3f& out);
void Vec3fAddTo(const TVector4f& a, const TVector4f& b, TVector4f& out);
TVector4f Vec4fAdd(const TVector4f& a, const TVector4f& b);
void Vec4fAddInPlace(TVector4f& a, const TVector4f& b);
void Vec3fAddInPlace(TVector3f& a, const TVector3f& b);
void Vec3fAddInPlace(TVector4f& a, const TVector4f& b);
void Point4fAddInPlace(TVector4f& a, const TVector4f& b);
void Point4fAddInPlace(TVector4f& a, const TVector3f& b);
TVector3f Vec3fSub(const TVector3f& a, const TVector3f& b);
void Vec3fSubTo(const TVector3f& a, const TVector3f& b, TVector3f& out);
void Vec3fSubOf4fTo(const TVector4f& a, const TVector4f& b, TVector3f& out);
void Vec3fSubInPlace(TVector3f& a, const TVector3f& b);
TVector4f Vec4fSub(const TVector4f& a, const TVector4f& b);
void Vec4fSubTo(const TVector4f& a, const TVector4f& b, TVector4f& out);
void Vec4fSubInPlace(TVector4f& a, const TVector4f& b);
// The factor is taken by reference, unlike in the scaling functions below. If it is a component of
// a, pass a copy, so that it keeps its value whatever order the components are written in.
void Vec3fAddScaledInPlace(TVector3f& a, const TVector3f& b, const Single& f);
void Vec3fAddScaledInPlace(TVector4f& a, const TVector4f& b, const Single& f);
void Vec4fAddScaledInPlace(TVector4f& a, const TVector4f& b, const Single& f);
void Vec4fCombineTo(const TVector4f& v1, const TVector4f& v2, Single f, TVector4f& out);
TVector3f Vec3fCombine(const TVector3f& v1, const TVector3f& v2, Single f);
TVector3f Vec3fWeightedSum(const TVector3f& v1, const TVector3f& v2, Single f1, Single f2);
TVector3f Vec3fWeightedSum3(const TVector3f& v1, const TVector3f& v2, const TVector3f& v3, Single f1,
                            Single f2, Single f3);
TVector4f Vec4fWeightedSum(const TVector4f& v1, const TVector4f& v2, Single f1, Single f2);
void Vec3fScaleInPlace(TVector3f& v, Single f);
void Vec3fScaleInPlace(TVector4f& v, Single f);
void Vec4fScaleInPlace(TVector4f& v, Single f);
void Vec3fScaleTo(const TVector4f& v, Single f, TVector3f& out);
void Vec3fScaleOf4fTo(const TVector4f& v, Single f, TVector4f& out);
void Vec4fScaleTo(const TVector4f& v, Single f, TVector4f& out);
void Vec3fMulInPlace(TVector3f& a, const TVector3f& b);
void Vec4fMulInPlace(TVector4f& a, const TVector4f& b);
TVector3f Vec3fNegated(const TVector3f& v);
TVector4f Vec4fNegated(const TVector4f& v);
void Vec3fNegateInPlace(TVector3f& v);
void Vec3fNegateInPlace(TVector4f& v);
void Vec4fNegateInPlace(TVector4f& v);
TVector4f Vec4fAbs(const TVector4f& v);
void Vec4fMaxInPlace(TVector4f& a, const TVector4f& b);
// Bare pointers carry no length, so the caller must provide n readable elements at src and n
// writable ones at dest. The same holds for the other array functions with a count.
void Vec3fArrayTranslate(const TVector3f* src, const TVector3f& delta, TVector3f* dest, Integer n);
void TexPointArrayTranslate(const TTexPoint* src, const TTexPoint& delta, TTexPoint* dest, Integer n);
// The offset comes before the scale although both have the same type, so exchanging them compiles
// without complaint. The count also sits in the middle here instead of at the end.
void TexPointArrayScaleAndTranslate(const TTexPoint* src, const TTexPoint& delta, Integer n,
                                    const TTexPoint& scale, TTexPoint* dest);

// ---- Products, lengths, normalisation, comparison ------------------------------
Single Vec3fDot(const TVector3f& a, const TVector3f& b);
Single Vec4fDot3(const TVector4f& a, const TVector4f& b);
Single Vec4fDot(const TVector4f& a, const TVector4f& b);
Single Vec3fPointProject(const TVector3f& p, const TVector3f& origin, const TVector3f& direction);
Single Vec4fPointProject(const TVector4f& p, const TVector4f& origin, const TVector4f& direction);
TVector3f Vec3fCross(const TVector3f& a, const TVector3f& b);
void Vec3fCrossTo(const TVector4f& a, const TVector4f& b, TVector4f& out);
TVector3f Vec3fCrossOf4f(const TVector4f& a, const TVector4f& b);
TVector4f Dir4fCross(const TVector4f& a, const TVector4f& b);
Single Vec2fLength(Single x, Single y);
Single Vec3fLength(const TVector3f& v);
Single Vec4fLength3(const TVector4f& v);
Single Vec3fLengthSq(const TVector3f& v);
Single Vec4fLengthSq3(const TVector4f& v);
// Nothing is returned to report a zero input. A caller that relies on unit length afterwards has
// to check the length itself.
void Vec3fNormalizeInPlace(TVector3f& v);
void Vec3fNormalizeInPlace(TVector4f& v);  // X, Y, Z only, W untouched
void Vec3fNormalizeTo(const TVector3f& v, TVector3f& out);
void Vec3fArrayNormalize(TVector3f* list, Integer n);
void Dir4fNormalizeInPlace(TVector4f& v);
TVector4f Dir4fNormalized(const TVector4f& v);
Single Vec3fAngleCosine(const TVector3f& a, const TVector3f& b);
TVector3f Vec3fOrthogonalPart(const TVector3f& v, const TVector3f& n);
Single Vec3fSpacing(const TVector3f& a, const TVector3f& b);
Single Vec3fDistance(const TVector3f& a, const TVector3f& b);
Single Vec4fDistance3(const TVector4f& a, const TVector4f& b);
Single Vec3fDistanceSq(const TVector3f& a, const TVector3f& b);
Single Vec4fDistanceSq3(const TVector4f& a, const TVector4f& b);
Single Vec3fMaxComponent(const TVector3f& v);
bool Vec4fEquals(const TVector4f& a, const TVector4f& b);
bool Vec3fEquals(const TVector3f& a, const TVector3f& b);
bool Vec4fEquals3(const TVector4f& a, const TVector4f& b);
bool Mat4fEquals(const TMatrix4f& a, const TMatrix4f& b);
bool Vec4iEquals(const TVector4i& a, const TVector4i& b);
bool TexPointEquals(const TTexPoint& a, const TTexPoint& b);
bool Vec3fIsZero(const TVector3f& v);

// ---- Interpolation ----------------------------------------------------------
TVector3f Vec3fLerp(const TVector3f& v1, const TVector3f& v2, Single t);
TVector4f Vec4fLerp(const TVector4f& v1, const TVector4f& v2, Single t);
// The count precedes dest here, whereas the translate functions above put it last.
void Vec3fArrayLerp(const TVector3f* src1, const TVector3f* src2, Single t, Integer n, TVector3f* dest);
void Vec4fArrayLerp(const TVector4f* src1, const TVector4f* src2, Single t, Integer n, TVector4f* dest);
void TexPointArrayLerp(const TTexPoint* src1, const TTexPoint* src2, Single t, Integer n, TTexPoint* dest);

// ---- Rotating vectors --------------------------------------------------------
void Vec4fRotateInPlace(TVector4f& v, const TVector4f& axis, Single angle);
void Vec4fRotateAboutAxisInPlace(TVector4f& v, const TVector3f& axis, Single angle);
void Vec3fRotateAboutYInPlace(TVector3f& v, Single angle);
void Vec3fRotateAboutYInPlace(TVector4f& v, Single angle);

// ---- Matrices -----------------------------------------------------------------
TMatrix3f Mat3fFromMat4f(const TMatrix4f& m);
TMatrix4f Mat4fFromScale(const TVector3f& v);
TMatrix4f Mat4fFromTranslation(const TVector3f& v);
TMatrix4f Mat4fFromTranslation4f(const TVector4f& v);
TMatrix4f Mat4fFromScaleAndTranslation(const TVector3f& scale, const TVector3f& translation);
// Cosine comes before sine, the reverse of the output order of FloatSinCos. Both are singles, so a
// mix-up compiles. A quarter turn is passed as (0, 1).
TMatrix4f Mat4fRotationZFromCosSin(Single c, Single s);
TMatrix4f Mat4fRotationZ(Single angle);
// Turns about the axis in the opposite sense to Mat4fRotationZ: the matrix of
// axis Z and angle a equals Mat4fRotationZ(-a). Callers rely on both senses.
TMatrix4f Mat4fRotationAxis(const TVector3f& axis, Single angle);
void Mat4fRotationAxisTo(const TVector3f& axis, Single angle, TMatrix4f& out);
// out must be a third variable, neither a nor b.
void Mat4fMultiplyTo(const TMatrix4f& a, const TMatrix4f& b, TMatrix4f& out);
// With row vectors, v x (a x b) applies a first and then b. Scaling by 2 and then moving by 5
// takes x = 1 to 7, while the opposite order gives 12. The result is returned by value, so
// assigning it back to a or b is allowed, unlike with Mat4fMultiplyTo.
TMatrix4f Mat4fMultiply(const TMatrix4f& a, const TMatrix4f& b);
TVector4f Vec4fTransform(const TVector4f& v, const TMatrix4f& m);
TVector3f Vec3fTransformPoint(const TVector3f& v, const TMatrix4f& m);
// A 3x3 matrix has no translation row, so this suits normals and other directions; a position
// would miss its offset.
TVector3f Vec3fTransformByMat3f(const TVector3f& v, const TMatrix3f& m);
Single Mat3fDeterminant(Single a1, Single a2, Single a3, Single b1, Single b2, Single b3, Single c1,
                        Single c2, Single c3);
// A small determinant does not by itself mean a degenerate matrix: a uniform scale of 0.01 is
// perfectly invertible yet has the determinant 0.000001.
Single Mat4fDeterminant(const TMatrix4f& m);
void Mat4fAdjointInPlace(TMatrix4f& m);
void Mat4fScaleInPlace(TMatrix4f& m, Single factor);
void Mat4fTransposeInPlace(TMatrix4f& m);
void Mat4fOrthonormalizeInPlace(TMatrix4f& m);
// The identity fallback is not reported, and it is also the true inverse of the identity. A caller
// that must tell these apart has to examine the matrix before it is overwritten.
void Mat4fInvertInPlace(TMatrix4f& m);
void Mat4fInvertTo(const TMatrix4f& m, TMatrix4f& out);
void Mat4fAffineInverseTo(const TMatrix4f& m, TMatrix4f& out);
bool Mat4fDecompose(const TMatrix4f& m, TMatrixDecomposition& t);
TMatrix4f Mat4fLookAt(const TVector4f& eye, const TVector4f& centre, const TVector4f& up);
// The bounds are given left, right, bottom, top as edge positions, unlike TRectangle, which holds
// a corner and a size.
TMatrix4f Mat4fFrustum(Single left, Single right, Single bottom, Single top, Single znear, Single zfar);
// The field of view is in degrees, an exception to the radian convention: pass 60, not 1.047.
TMatrix4f Mat4fPerspective(Single fovyDegrees, Single aspect, Single znear, Single zfar);
TMatrix4f Mat4fOrtho(Single left, Single right, Single bottom, Single top, Single znear, Single zfar);
TMatrix4f Mat4fPickRegion(Single x, Single y, Single deltaX, Single deltaY, const TRectangle& viewport);
bool ProjectToViewport(const TVector4f& point, const TMatrix4f& m, const TRectangle& viewport, TVector4f& out);
bool UnprojectFromViewport(const TVector4f& windowPoint, const TMatrix4f& m, const TRectangle& viewport,
                           TVector4f& out);

// ---- Planes and triangles ------------------------------------------------------
TVector3f Vec3fTriangleNormal(const TVector3f& p1, const TVector3f& p2, const TVector3f& p3);
TVector3f Vec3fTriangleNormalOf4f(const TVector4f& p1, const TVector4f& p2, const TVector4f& p3);
void PlaneNormalizeInPlace(TVector4f& plane);
Single PlaneEvaluatePoint(const TVector4f& plane, const TVector3f& p);
Single PlaneEvaluatePoint(const TVector4f& plane, const TVector4f& p);
bool PointInFrontOfPlane(const TVector3f& p, const TVector3f& planePoint, const TVector3f& planeNormal);

// ---- Rays and spheres -------------------------------------------------------------
bool RayHitsPlane(const TVector4f& rayStart, const TVector4f& rayVector, const TVector4f& planePoint,
                  const TVector4f& planeNormal, TVector4f* intersection = nullptr);
// The result is an Integer, where RayHitsPlane gives a bool. Both output pointers may be left out,
// and to receive only the second point pass nullptr for i1.
Integer RayHitsSphere(const TVector4f& rayStart, const TVector4f& rayVector, const TVector4f& sphereCentre,
                      Single sphereRadius, TVector4f* i1 = nullptr, TVector4f* i2 = nullptr);
Single SphereApparentRadius(Single distance, Single radius);

// ---- Frustum -----------------------------------------------------------------------
TFrustum FrustumFromMatrix(const TMatrix4f& m);
bool SphereOutsideFrustum(const TVector3f& centre, const TFrustum& frustum, Single radius);
bool SphereOutsideFrustum(const TVector4f& centre, const TFrustum& frustum, Single radius);
bool BoxSphereOutsideFrustum(const TVector3f& corner1, const TVector3f& corner2, const TFrustum& frustum);

// ---- Quaternions ---------------------------------------------------------------------
Single QuatMagnitude(const TQuaternion& q);
void QuatNormalizeInPlace(TQuaternion& q);
// Quaternion products do not commute, so l and r cannot be exchanged: i times j is k, but j times
// i is -k.
TQuaternion QuatMultiply(const TQuaternion& l, const TQuaternion& r);
TMatrix4f QuatToMatrix(const TQuaternion& q);
// Takes degrees, whereas the matrix rotations take radians. An angle held in radians must go
// through FloatRadiansToDegrees first.
TQuaternion QuatFromAxisAngle(const TVector3f& axis, Single angleDegrees);
// Does not raise for an invalid order, so the caller must pass one of the six named values. The
// angles are given as X, Y, Z whatever the order is; order alone selects the sequence.
TQuaternion QuatFromEulerAnglesRaw(TRotationOrder order, Single angleX, Single angleY, Single angleZ);
TQuaternion QuatFromEulerAngles(TRotationOrder order, Single angleX, Single angleY, Single angleZ);
TQuaternion QuatSlerp(const TQuaternion& qStart, const TQuaternion& qEnd, Single t);
TVector3f Vec3fAngleLerp(const TVector3f& a, const TVector3f& b, Single t);

// ---- Angles and trigonometry ------------------------------------------------------------
Single FloatDegreesToRadians(Single x);
Single FloatRadiansToDegrees(Single x);
Extended ExtDegreesToRadians(Extended x);
Extended ExtRadiansToDegrees(Extended x);
Single FloatNormalizeDegrees(Single x);
// Sine is the first output and cosine the second. They must be two different variables, or one
// result overwrites the other.
void FloatSinCos(Single theta, Single& sine, Single& cosine);
void FloatSinCosRadius(Single theta, Single radius, Single& sine, Single& cosine);
void DoubleSinCos(Double theta, Double& sine, Double& cosine);
// An arc cosine exists only for -1 to 1. Rounding can push the dot product of two unit vectors
// just past 1, and FloatClamp(x, -1, 1) beforehand brings it back into range.
Single FloatArcCos(Single x);
Extended ExtArcCos(Extended x);
Extended ExtArcSin(Extended x);
// y comes before x: (1, 0) gives a quarter turn, about 1.5708, and (0, 1) gives 0.
Single FloatArcTan2(Single y, Single x);
Extended ExtArcTan2(Extended y, Extended x);
Extended ExtTan(Extended x);
Single FloatInvSqrt(Single x);

// ---- Rounding and sign -------------------------------------------------------------------
// Nearest integer in the current rounding mode (halves to the even neighbour);
// no range check beyond what the conversion saturates.
Integer FloatRound(Single x);
Single FloatRoundToWhole(Single x);
// Truncation and floor part ways below zero: -1.5 truncates to -1, while its floor is -2.
Integer FloatTrunc(Single x);
Extended ExtInt(Extended x);
Single FloatFrac(Single x);
Integer FloatCeil(Single x);
Integer FloatFloor(Single x);
Integer FloatSign(Single x);
Single FloatPower(Single base, Single exponent);
Single IntPower(Single base, Integer n);

// ---- Minimum, maximum, clamping, runs of singles ---------------------------------------------
Single FloatMin(Single a, Single b);
Single FloatMax(Single a, Single b);
Single FloatMax3(Single a, Single b, Single c);
Double DoubleMax(Double a, Double b);
Integer IntMin(Integer a, Integer b);
Integer IntMax(Integer a, Integer b);
// min must not exceed max, otherwise no value can satisfy both limits. With limits 0 and 1, an x
// of 5 gives 1.
Single FloatClamp(Single x, Single min, Single max);
// The smallest of no values has no meaning, so count should be at least 1. This applies to the
// other minimum and maximum searches below too.
Single FloatArrayMin(const Single* values, Integer count);
Single FloatArrayMax(const Single* values, Integer count);
Single FloatMinOfRun(const Single* values, Integer count);
Single FloatMaxOfRun(const Single* values, Integer count);
// count is in singles, not in vectors: four TVector3f elements amount to 12.
void FloatArrayScale(Single* values, Integer count, Single factor);
void FloatArrayOffset(Single* values, Integer count, Single delta);
// The destination comes first here, while the vector array functions take their sources first.
// Both runs need count elements.
void FloatArrayAddArray(Single* dest, const Single* src, Integer count);
