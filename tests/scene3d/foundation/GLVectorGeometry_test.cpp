// The matrix and vector routines checked against an independent reference
// implementation (GLM), plus the degenerate cases the reference does not cover.
#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/intersect.hpp>

#include <cmath>
#include <limits>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLVectorGeometry.h"

namespace {

// With row vectors (v x M) our row-major matrix has the memory layout of the
// column-vector matrix the reference builds, so M[r][c] == ref[r][c].
void ExpectMatrixNear(const TMatrix4f& m, const glm::mat4& ref, float tol, const char* what) {
  // GLM's first index selects a column, ours a row, so equal indices compare equal memory. The
  // tolerance is absolute for elements up to 1 and relative above: with 1e-6 an element of 100 may
  // differ by 1e-4.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m[r][c], ref[r][c], tol * std::max(1.0f, std::fabs(ref[r][c])))
          << what << " element [" << r << "][" << c << "]";
}

// Copies index by index without transposing; the result acts on column vectors as the source acts
// on row vectors.
glm::mat4 ToGlm(const TMatrix4f& m) {
  glm::mat4 g;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g[r][c] = m[r][c];
  return g;
}

// The tolerance is absolute here, and 0 demands equal values.
void ExpectVecNear(const TVector4f& v, const glm::vec4& ref, float tol) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], ref[i], tol) << "component " << i;
}

void ExpectIdentity(const TMatrix4f& m, float tol) { ExpectMatrixNear(m, glm::mat4(1.0f), tol, "identity"); }

// Builds a repeatable matrix without a random generator: off-diagonal elements lie within -3..3,
// and the added 4 moves the diagonal to 1..7.
TMatrix4f Sample(float seed) {
  TMatrix4f m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = std::sin(seed * (r * 4 + c + 1)) * 3 + (r == c ? 4 : 0);
  return m;
}

}  // namespace

TEST(GLVectorGeometryReference, ProjectionMatrices) {
  struct Box { float l, r, b, t, n, f; };
  // Off-centre boxes bring in the shift terms that vanish when left = -right. The third has near =
  // -1, an ordinary value for ortho; for the frustum it merely exercises the formula.
  const Box boxes[] = {{-1, 1, -1, 1, 1, 100}, {-2, 3, -0.5f, 1.5f, 0.1f, 50}, {0, 640, 0, 480, -1, 1},
                       {-10, -2, 4, 9, 2, 3}};
  for (const Box& b : boxes) {
    ExpectMatrixNear(Mat4fFrustum(b.l, b.r, b.b, b.t, b.n, b.f), glm::frustum(b.l, b.r, b.b, b.t, b.n, b.f),
                     1e-6f, "frustum");
    ExpectMatrixNear(Mat4fOrtho(b.l, b.r, b.b, b.t, b.n, b.f), glm::ortho(b.l, b.r, b.b, b.t, b.n, b.f),
                     1e-6f, "ortho");
  }
  struct Persp { float fovy, aspect, n, f; };
  // Our field of view is in degrees, the reference's in radians, hence the conversion in the call
  // below.
  const Persp ps[] = {{60, 4.0f / 3, 0.1f, 100}, {45, 1, 1, 1000}, {120, 0.5f, 2, 10}, {1, 2, 0.5f, 5}};
  for (const Persp& p : ps)
    ExpectMatrixNear(Mat4fPerspective(p.fovy, p.aspect, p.n, p.f),
                     glm::perspective(glm::radians(p.fovy), p.aspect, p.n, p.f), 2e-6f, "perspective");
  // The field of view is clamped to 0..179.9 degrees before use.
  EXPECT_TRUE(Mat4fEquals(Mat4fPerspective(-10, 1, 1, 10), Mat4fPerspective(0, 1, 1, 10)));
  // Both sides reach the same clamped angle, so they must agree bit for bit, which Mat4fEquals
  // demands.
  EXPECT_TRUE(Mat4fEquals(Mat4fPerspective(200, 1, 1, 10), Mat4fPerspective(179.9f, 1, 1, 10)));
}

TEST(GLVectorGeometryReference, LookAtAndPickMatrix) {
  struct View { glm::vec3 eye, centre, up; };
  // Later views use up vectors that are neither perpendicular to the line of sight nor, in the
  // last case, of unit length, so the routine has to build its own orthogonal axes.
  const View views[] = {{{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
                        {{50, 30, 20}, {0, 0, 0}, {0, 1, 0}},
                        {{1, 2, 3}, {-4, 0.5f, 7}, {0, 0, 1}},
                        {{-3, 8, -2}, {2, 1, 0}, {0.3f, 1, 0.1f}}};
  for (const View& v : views) {
    TMatrix4f m = Mat4fLookAt(Point4fMake(v.eye.x, v.eye.y, v.eye.z), Point4fMake(v.centre.x, v.centre.y, v.centre.z),
                              Vec4fMake(v.up.x, v.up.y, v.up.z, 0));
    // The translation row cancels terms of the size of the eye distance.
    ExpectMatrixNear(m, glm::lookAt(v.eye, v.centre, v.up), 2e-5f, "look-at");
  }
  struct Pick { float x, y, dx, dy; TRectangle vp; };
  // For the first pick the scales are 640 / 4 = 160 and 480 / 4 = 120, with no shift because the
  // point is the viewport's centre. The third has a viewport origin other than zero: its x shift
  // is (200 - 2 * (150 - 100)) / 3, about 33.3.
  const Pick picks[] = {{320, 240, 4, 4, {0, 0, 640, 480}}, {10, 400, 8, 2, {0, 0, 640, 480}},
                        {150, 90, 3, 5, {100, 50, 200, 100}}};
  for (const Pick& p : picks)
    ExpectMatrixNear(Mat4fPickRegion(p.x, p.y, p.dx, p.dy, p.vp),
                     glm::pickMatrix(glm::vec2(p.x, p.y), glm::vec2(p.dx, p.dy),
                                     glm::ivec4(p.vp.Left, p.vp.Top, p.vp.Width, p.vp.Height)),
                     1e-6f, "pick");
  // A region of zero or negative size gives the exact identity, which avoids a division by zero
  // and leaves the projection unchanged.
  ExpectIdentity(Mat4fPickRegion(5, 5, 0, 4, {0, 0, 640, 480}), 0);
  ExpectIdentity(Mat4fPickRegion(5, 5, 4, -1, {0, 0, 640, 480}), 0);
}

TEST(GLVectorGeometryReference, ProjectAndUnproject) {
  // The offset of 10, 20 exposes code that forgets to add the viewport's origin, or to subtract it
  // on the way back.
  const TRectangle vp{10, 20, 640, 480};
  const glm::vec4 gvp(10, 20, 640, 480);
  TMatrix4f proj = Mat4fPerspective(50, 640.0f / 480, 1, 100);
  TMatrix4f view = Mat4fLookAt(Point4fMake(3, 4, 10), Point4fMake(0, 0, 0), Vec4fMake(0, 1, 0, 0));
  TMatrix4f mvp = Mat4fMultiply(view, proj);  // view applied first
  const glm::vec3 points[] = {{0, 0, 0}, {1, -2, 0.5f}, {-3, 1, 2}, {0.25f, 0.5f, -4}};
  for (const glm::vec3& p : points) {
    TVector4f w;
    ASSERT_TRUE(ProjectToViewport(Point4fMake(p.x, p.y, p.z), mvp, vp, w));
    // The combined matrix goes in as the projection and the identity as the model matrix, matching
    // our routine, which takes one matrix.
    glm::vec3 ref = glm::project(p, glm::mat4(1.0f), ToGlm(mvp), gvp);
    EXPECT_NEAR(w.X, ref.x, 2e-3f);
    EXPECT_NEAR(w.Y, ref.y, 2e-3f);
    EXPECT_NEAR(w.Z, ref.z, 1e-5f);
    TVector4f back;
    ASSERT_TRUE(UnprojectFromViewport(w, mvp, vp, back));
    glm::vec3 refBack = glm::unProject(ref, glm::mat4(1.0f), ToGlm(mvp), gvp);
    // Unprojection magnifies depth errors. At the origin, about 11.2 units from the eye, window
    // depth changes by roughly 0.008 per unit, so an error of 1e-5 in depth moves the point by
    // about 1e-3.
    EXPECT_NEAR(back.X, refBack.x, 2e-3f);
    EXPECT_NEAR(back.Y, refBack.y, 2e-3f);
    EXPECT_NEAR(back.Z, refBack.z, 2e-3f);
    EXPECT_NEAR(back.X, p.x, 5e-3f);
  }
  // Through the identity the origin lands in the middle of the viewport.
  TVector4f w;
  // Zero maps to (0 + 1) / 2 of the range on each axis: x = 320, y = 240 and depth 0.5. These are
  // exact in binary, so the tolerance is 0.
  ASSERT_TRUE(ProjectToViewport(Point4fMake(0, 0, 0), IdentityHmgMatrix, {0, 0, 640, 480}, w));
  ExpectVecNear(w, {320, 240, 0.5f, 1}, 0);
  TVector4f o;
  ASSERT_TRUE(UnprojectFromViewport(w, IdentityHmgMatrix, {0, 0, 640, 480}, o));
  ExpectVecNear(o, {0, 0, 0, 1}, 0);
  // W = 0 after the transform: false, and the undivided vector stays.
  TMatrix4f zeroW = IdentityHmgMatrix;
  // The point enters with W = 1, so clearing this element makes the transformed W exactly 0 while
  // X, Y and Z pass unchanged.
  zeroW.W.W = 0;
  EXPECT_FALSE(ProjectToViewport(Point4fMake(1, 2, 3), zeroW, {0, 0, 640, 480}, w));
  ExpectVecNear(w, {1, 2, 3, 0}, 0);
}

TEST(GLVectorGeometryReference, RotationSenses) {
  const float angles[] = {0.3f, -1.2f, 2.5f, 3.14159f};
  // The last two axes are not of unit length; Mat4fRotationAxis has to normalise them itself, or
  // the result would be scaled as well.
  const glm::vec3 axes[] = {{0, 0, 1}, {1, 0, 0}, {1, 2, 3}, {-0.5f, 0.2f, 0.9f}};
  for (float a : angles) {
    // Mat4fRotationZ turns counter-clockwise like the reference...
    ExpectMatrixNear(Mat4fRotationZ(a), glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1)), 1e-6f, "rotZ");
    // ...while the axis rotation turns the other way.
    for (const glm::vec3& ax : axes)
      ExpectMatrixNear(Mat4fRotationAxis({ax.x, ax.y, ax.z}, a),
                       glm::rotate(glm::mat4(1.0f), -a, glm::normalize(ax)), 2e-6f, "rotAxis");
    // The two routines turn in opposite senses, so the same angle about Z cancels out. Swapping
    // one for the other therefore means negating the angle.
    ExpectIdentity(Mat4fMultiply(Mat4fRotationAxis(ZVector, a), Mat4fRotationZ(a)), 1e-6f);
  }
  // A zero axis stays zero: only the cosine terms remain on the diagonal.
  TMatrix4f z = Mat4fRotationAxis({0, 0, 0}, 0.5f);
  // The missing axis raises no error, so a caller gets a scaling by cos(0.5), about 0.878, instead
  // of a rotation.
  EXPECT_FLOAT_EQ(z.X.X, std::cos(0.5f));
  EXPECT_EQ(z.X.Y, 0);
  TVector4f v{1, 0, 0, 1};
  // A quarter turn takes +X to -Y, the same clockwise sense as Mat4fRotationAxis; W passes
  // through.
  Vec4fRotateAboutAxisInPlace(v, ZVector, 1.5707964f);
  ExpectVecNear(v, {0, -1, 0, 1}, 1e-6f);
  TVector3f y{1, 5, 0};
  // This routine turns +X to -Z about Y. The height of 5 must come back exactly, since a turn
  // about Y has no reason to compute it anew.
  Vec3fRotateAboutYInPlace(y, 1.5707964f);
  EXPECT_NEAR(y.X, 0, 1e-6f);
  EXPECT_EQ(y.Y, 5);
  EXPECT_NEAR(y.Z, -1, 1e-6f);
}

TEST(GLVectorGeometryReference, ProductsInverseDeterminant) {
  for (float seed : {0.7f, 1.3f, 2.9f}) {
    TMatrix4f a = Sample(seed), b = Sample(seed + 0.4f);
    // With row vectors a acts first in a x b. The reference uses column vectors, where the right
    // factor acts first, so the operands trade places.
    ExpectMatrixNear(Mat4fMultiply(a, b), ToGlm(b) * ToGlm(a), 1e-5f, "product");
    // The allowed error grows with the determinant, since its terms are products of four elements.
    EXPECT_NEAR(Mat4fDeterminant(a), glm::determinant(ToGlm(a)),
                1e-4f * std::max(1.0f, std::fabs(glm::determinant(ToGlm(a)))));
    TMatrix4f inv;
    Mat4fInvertTo(a, inv);
    ExpectMatrixNear(inv, glm::inverse(ToGlm(a)), 1e-4f, "inverse");
    // The product may be written over an operand.
    TMatrix4f c = a;
    // The destination is also the left operand; a product that wrote its rows straight into it
    // would read altered elements for later columns.
    c = Mat4fMultiply(c, b);
    EXPECT_TRUE(Mat4fEquals(c, Mat4fMultiply(a, b)));
  }
  // A point has W = 1 and so picks up the translation row: 1 + 10, 2 + 20, 3 + 30.
  TVector4f t = Vec4fTransform({1, 2, 3, 1}, Mat4fFromTranslation(TVector3f{10, 20, 30}));
  ExpectVecNear(t, {11, 22, 33, 1}, 0);
  // Near-singular and scale matrices.
  TMatrix4f tiny = Mat4fFromScale({1e-14f, 1e-14f, 1e-13f});
  // The determinant is 1e-14 * 1e-14 * 1e-13 = 1e-41, too small to divide by, so the inversion
  // below yields the identity and not huge elements. The caller gets no other sign of this.
  ASSERT_LT(std::fabs(Mat4fDeterminant(tiny)), 1e-40f);
  Mat4fInvertInPlace(tiny);
  ExpectIdentity(tiny, 0);
  TMatrix4f s = Mat4fFromScale({2, 4, 8});
  // The factors are powers of two, so their reciprocals are exact and can be compared without
  // tolerance.
  Mat4fInvertInPlace(s);
  ExpectMatrixNear(s, glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.25f, 0.125f)), 0, "scale inverse");
  // Rigid inverse of a rotation followed by a translation.
  TMatrix4f rt = Mat4fMultiply(Mat4fRotationZ(FloatDegreesToRadians(30)), Mat4fFromTranslation(TVector3f{5, 0, 0}));
  TMatrix4f rtInv;
  // A rigid inverse transposes the rotation and turns the negated translation through it, which
  // holds just for matrices without scale or shear.
  Mat4fAffineInverseTo(rt, rtInv);
  ExpectIdentity(Mat4fMultiply(rt, rtInv), 1e-6f);
  // A matrix of zeros has no inverse; the output becomes the identity, overwriting the earlier
  // result.
  Mat4fAffineInverseTo(EmptyHmgMatrix, rtInv);
  ExpectIdentity(rtInv, 0);
}

TEST(GLVectorGeometryReference, Quaternions) {
  // This GLM constructor takes the real part first, although our structure stores it last.
  auto toGlm = [](const TQuaternion& q) { return glm::quat(q.Real, q.Imag.X, q.Imag.Y, q.Imag.Z); };
  auto expectQuat = [](const TQuaternion& q, const glm::quat& r, float tol) {
    EXPECT_NEAR(q.Imag.X, r.x, tol);
    EXPECT_NEAR(q.Imag.Y, r.y, tol);
    EXPECT_NEAR(q.Imag.Z, r.z, tol);
    EXPECT_NEAR(q.Real, r.w, tol);
  };
  // Angles are in degrees and the axes need not be of unit length; the reference calls convert and
  // normalise explicitly.
  TQuaternion a = QuatFromAxisAngle({1, 2, 3}, 40);
  TQuaternion b = QuatFromAxisAngle({-1, 0.5f, 0.2f}, 130);
  expectQuat(a, glm::angleAxis(glm::radians(40.0f), glm::normalize(glm::vec3(1, 2, 3))), 1e-6f);
  // Unlike the matrix product, the quaternion product keeps the reference's operand order.
  expectQuat(QuatMultiply(a, b), toGlm(a) * toGlm(b), 1e-6f);
  ExpectMatrixNear(QuatToMatrix(a), glm::mat4_cast(toGlm(a)), 1e-6f, "quat matrix");
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) expectQuat(QuatSlerp(a, b, t), glm::slerp(toGlm(a), toGlm(b), t), 2e-6f);

  // Slerp edge cases: the opposite quaternion is the same rotation (shorter arc).
  TQuaternion negA{{-a.Imag.X, -a.Imag.Y, -a.Imag.Z}, -a.Real};
  // Compared with a and not -a: the sign of the first operand decides which of the two equivalent
  // quaternions comes back.
  expectQuat(QuatSlerp(a, negA, 0.7f), toGlm(a), 1e-6f);
  // Two equal quaternions take the linear path and stay put.
  expectQuat(QuatSlerp(a, a, 0.3f), toGlm(a), 1e-6f);
  // Too small to normalise: the identity.
  ExpectIdentity(QuatToMatrix({{0, 0, 0}, 2}), 0);
  // An all-zero quaternion has no direction, and dividing by its length would fill the matrix with
  // NaN.
  ExpectIdentity(QuatToMatrix({{0, 0, 0}, 0}), 0);

  // Euler angles: the raw product applies Z first and X last for roXYZ.
  TQuaternion e = QuatFromEulerAngles(roXYZ, 10, 20, 30);
  // The right factor of a quaternion product acts first, so this turns 30 degrees about Z, then 20
  // about Y, then 10 about X.
  glm::quat ref = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
  expectQuat(e, ref, 1e-6f);
  // A middle angle of exactly 90 degrees takes the slerp between 89.999 and 90.001.
  TQuaternion lock = QuatFromEulerAngles(roXYZ, 10, 90, 20);
  TQuaternion lockRef = QuatSlerp(QuatFromEulerAnglesRaw(roXYZ, 10, 89.999f, 20),
                                  QuatFromEulerAnglesRaw(roXYZ, 10, 90.001f, 20), 0.5f);
  // Bytes are compared because the reference repeats the same computation; a small tolerance would
  // also accept the unblended 90-degree result.
  EXPECT_EQ(std::memcmp(&lock, &lockRef, sizeof lock), 0);
  // A value outside the rotation orders must be stopped by the assertion, not used to select axes.
  EXPECT_THROW(QuatFromEulerAngles(static_cast<TRotationOrder>(6), 0, 0, 0), EAssertionFailed);

  // Angle interpolation: equal inputs come back bit for bit; ends are equivalent rotations.
  TVector3f angles{0.1f, 0.2f, 0.3f};
  TVector3f same = Vec3fAngleLerp(angles, angles, 0.5f);
  EXPECT_TRUE(Vec3fEquals(same, angles));
  // With unequal angles the result passes through a rotation and back, so even a factor of 0
  // returns the start only to within 1e-5. Do not test the ends for exact equality.
  TVector3f start = Vec3fAngleLerp(angles, {0.5f, -0.4f, 1.0f}, 0);
  EXPECT_NEAR(start.X, 0.1f, 1e-5f);
  EXPECT_NEAR(start.Y, 0.2f, 1e-5f);
  EXPECT_NEAR(start.Z, 0.3f, 1e-5f);
}

TEST(GLVectorGeometryReference, RayAgainstSphere) {
  struct Case { glm::vec3 start, dir; };
  // In order: the sphere ahead gives two hits, at distances 4 and 6; a start at the centre gives
  // one, at 1; a sphere behind gives none. Then come an oblique ray, a diagonal one, and one
  // passing at distance 3, which misses.
  const Case cases[] = {{{0, 0, -5}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 5}, {0, 0, 1}},
                        {{0.3f, 0.2f, -4}, {0.1f, 0, 1}}, {{2, 2, 2}, {-1, -1, -1}}, {{0, 3, -5}, {0, 0, 1}}};
  const glm::vec3 centre(0, 0, 0);
  const float radius = 1;
  for (const Case& c : cases) {
    // With a unit direction the parameters t1 and t2 below are true distances from the start.
    glm::vec3 dir = glm::normalize(c.dir);
    // The nines mark outputs that were not written.
    TVector4f i1{9, 9, 9, 9}, i2{9, 9, 9, 9};
    Integer n = RayHitsSphere(Point4fMake(c.start.x, c.start.y, c.start.z), Vec4fMake(dir.x, dir.y, dir.z, 0),
                              Point4fMake(0, 0, 0), radius, &i1, &i2);
    // Reference: both crossings of the infinite line, kept when ahead of the start.
    glm::vec3 p1, n1, p2, n2;
    int expected = 0;
    glm::vec3 ahead[2];
    if (glm::intersectLineSphere(c.start, c.start + dir, centre, radius, p1, n1, p2, n2)) {
      float t1 = glm::dot(p1 - c.start, dir), t2 = glm::dot(p2 - c.start, dir);
      // Our routine reports the nearer hit first, while the reference's order is not relied upon.
      if (t1 > t2) { std::swap(p1, p2); std::swap(t1, t2); }
      // A start inside the sphere has t1 < 0 and t2 > 0, which moves the far crossing into the
      // first output.
      if (t1 >= 0) ahead[expected++] = p1;
      if (t2 >= 0) ahead[expected++] = p2;
    }
    ASSERT_EQ(n, expected) << "start " << c.start.x << "," << c.start.y << "," << c.start.z;
    if (n >= 1) ExpectVecNear(i1, glm::vec4(ahead[0], 1), 1e-5f);
    if (n == 2) ExpectVecNear(i2, glm::vec4(ahead[1], 1), 1e-5f);
    if (n == 0) ExpectVecNear(i1, {9, 9, 9, 9}, 0);  // outputs untouched
  }
  // The tangent cone has sine 3/10, so its tangent is 3 / sqrt(100 - 9); at distance 10 that spans
  // a radius of about 3.14, slightly more than the sphere's own 3.
  EXPECT_NEAR(SphereApparentRadius(10, 3), 3 * 10 / std::sqrt(91.0f), 1e-5f);
}

TEST(GLVectorGeometry, RayAgainstPlane) {
  TVector4f out{7, 7, 7, 7};
  // Parallel: false even when the start lies on the plane.
  EXPECT_FALSE(RayHitsPlane(Point4fMake(0, 0, 0), Vec4fMake(1, 0, 0, 0), Point4fMake(0, 0, 0),
                            Vec4fMake(0, 0, 1, 0), &out));
  // Plane behind the start: false, output untouched.
  EXPECT_FALSE(RayHitsPlane(Point4fMake(0, 0, 5), Vec4fMake(0, 0, 1, 0), Point4fMake(0, 0, 0),
                            Vec4fMake(0, 0, 1, 0), &out));
  ExpectVecNear(out, {7, 7, 7, 7}, 0);
  // The plane's normal faces the ray here, while the earlier planes face along it, so a hit does
  // not depend on which side is struck. The ray travels 8 units, from z = -5 to z = 3.
  ASSERT_TRUE(RayHitsPlane(Point4fMake(1, 2, -5), Vec4fMake(0, 0, 1, 0), Point4fMake(0, 0, 3),
                           Vec4fMake(0, 0, -1, 0), &out));
  ExpectVecNear(out, {1, 2, 3, 1}, 0);
  // Without an output only the direction test counts.
  EXPECT_TRUE(RayHitsPlane(Point4fMake(0, 0, 5), Vec4fMake(0, 0, 1, 0), Point4fMake(0, 0, 0), Vec4fMake(0, 0, 1, 0)));
}

TEST(GLVectorGeometry, FrustumCulling) {
  // The eye at z = 10 looks down -Z, which puts the near plane at z = 9 and the far plane at z =
  // -90.
  TMatrix4f view = Mat4fLookAt(Point4fMake(0, 0, 10), Point4fMake(0, 0, 0), Vec4fMake(0, 1, 0, 0));
  TFrustum f = FrustumFromMatrix(Mat4fMultiply(view, Mat4fPerspective(60, 1, 1, 100)));
  // Normals point inwards and are of unit length.
  for (const TVector4f* p : {&f.pLeft, &f.pTop, &f.pRight, &f.pBottom, &f.pNear, &f.pFar})
    EXPECT_NEAR(Vec4fLength3(*p), 1, 1e-6f);
  EXPECT_FALSE(SphereOutsideFrustum(TVector3f{0, 0, 0}, f, 1));
  EXPECT_TRUE(SphereOutsideFrustum(TVector3f{0, 0, 20}, f, 1));     // behind the eye
  EXPECT_TRUE(SphereOutsideFrustum(TVector3f{0, 0, -200}, f, 5));   // beyond far
  // The right plane leans 30 degrees, so the centre lies 50 * cos 30 - 10 * sin 30, about 38.3,
  // outside it. A radius of 1 cannot bridge that, but the 100 on the next line can.
  EXPECT_TRUE(SphereOutsideFrustum(TVector3f{50, 0, 0}, f, 1));     // far to the right
  EXPECT_FALSE(SphereOutsideFrustum(TVector3f{50, 0, 0}, f, 100));  // large enough to reach in
  EXPECT_FALSE(BoxSphereOutsideFrustum({-1, -1, -1}, {1, 1, 1}, f));
  EXPECT_TRUE(BoxSphereOutsideFrustum({40, 40, 0}, {42, 42, 2}, f));
  // A sphere exactly touching the outer side of a plane is kept.
  TFrustum box = FrustumFromMatrix(Mat4fOrtho(-1, 1, -1, 1, -1, 1));
  // The left plane is x = -1, so the centre is 2 outside, exactly the radius. At -3.01 the
  // distance of 2.01 exceeds it and the sphere is culled.
  EXPECT_FALSE(SphereOutsideFrustum(TVector3f{-3, 0, 0}, box, 2));
  EXPECT_TRUE(SphereOutsideFrustum(TVector3f{-3.01f, 0, 0}, box, 2));
}

TEST(GLVectorGeometry, NormalisationAndComparison) {
  TVector3f zero{0, 0, 0};
  // A zero vector has no direction and comes back unchanged instead of turning into NaN.
  Vec3fNormalizeInPlace(zero);
  EXPECT_TRUE(Vec3fEquals(zero, {0, 0, 0}));
  TVector3f v{3, 0, 4};
  Vec3fNormalizeInPlace(v);
  EXPECT_FLOAT_EQ(v.X, 0.6f);
  EXPECT_FLOAT_EQ(v.Z, 0.8f);
  // The incoming W of 1 neither counts towards the length nor survives: a direction has W = 0.
  ExpectVecNear(Dir4fNormalized({0, 0, 2, 1}), {0, 0, 1, 0}, 0);
  // Equality compares bits, so 0 and -0 differ while a NaN equals an identical NaN below.
  // Vec3fIsZero compares values and accepts -0.
  EXPECT_FALSE(Vec4fEquals({0, 0, 0, 0}, {-0.0f, 0, 0, 0}));
  EXPECT_TRUE(Vec3fIsZero({-0.0f, 0, 0}));
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Vec4fEquals({nan, 0, 0, 0}, {nan, 0, 0, 0}));
  TMatrix4f o = Mat4fRotationZ(0.7f);
  // These two changes upset the length of the X row and the right angle between X and Y, giving
  // the routine something to repair.
  o.X.X *= 1.1f;
  o.Y.X += 0.05f;
  Mat4fOrthonormalizeInPlace(o);
  // Rows end up orthogonal; Y keeps unit length, Z and X are not normalised again.
  EXPECT_NEAR(Vec4fDot3(o.X, o.Y), 0, 1e-6f);
  EXPECT_NEAR(Vec4fDot3(o.X, o.Z), 0, 1e-6f);
  EXPECT_NEAR(Vec4fLength3(o.Y), 1, 1e-6f);
  ExpectVecNear(o.W, {0, 0, 0, 1}, 0);
  EXPECT_NEAR(Vec3fAngleCosine({1, 0, 0}, {1, 1, 0}), std::sqrt(0.5f), 1e-6f);
  // The zero vector leads to 0 / 0. Callers that may pass one have to test for NaN themselves.
  EXPECT_TRUE(std::isnan(Vec3fAngleCosine({0, 0, 0}, {1, 1, 0})));
  // Corners running counter-clockwise give a normal towards the viewer, here +Z; reversing their
  // order would flip it.
  TVector3f n = Vec3fTriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(Vec3fEquals(n, {0, 0, 1}));
  // Two equal corners span no area, and the result is a zero vector rather than NaN.
  EXPECT_TRUE(Vec3fEquals(Vec3fTriangleNormal({1, 1, 1}, {1, 1, 1}, {2, 2, 2}), {0, 0, 0}));
}

TEST(GLVectorGeometry, Decompose) {
  TMatrixDecomposition t{};
  TMatrix4f noW = IdentityHmgMatrix;
  noW.W.W = 0;
  // A zero in the last diagonal element rules out the homogeneous division, so the call reports
  // failure.
  EXPECT_FALSE(Mat4fDecompose(noW, t));
  EXPECT_FALSE(Mat4fDecompose(EmptyHmgMatrix, t));
  ASSERT_TRUE(Mat4fDecompose(Mat4fRotationZ(0.5f), t));
  // Index 8 holds the turn about Z in radians, with the turns about X and Y at 6 and 7.
  // Translation starts at 9.
  EXPECT_NEAR(t[8], 0.5f, 1e-6f);
  EXPECT_NEAR(t[6], 0, 1e-6f);
  EXPECT_NEAR(t[7], 0, 1e-6f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], 1, 1e-6f);
  TMatrix4f st = Mat4fFromScaleAndTranslation({2, 3, 4}, {7, 8, 9});
  ASSERT_TRUE(Mat4fDecompose(st, t));
  EXPECT_NEAR(t[0], 4, 1e-5f);  // squared row lengths
  EXPECT_NEAR(t[1], 9, 1e-5f);
  EXPECT_NEAR(t[2], 16, 1e-5f);
  EXPECT_EQ(t[9], 7);
  EXPECT_EQ(t[11], 9);
}

TEST(GLVectorGeometry, Scalars) {
  struct R { float x; int round, trunc, floor, ceil; };
  // Halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Negative input separates the
  // other modes: -2.7 truncates to -2 and floors to -3. Whole numbers must not be moved by floor
  // or ceil.
  const R rs[] = {{2.5f, 2, 2, 2, 3}, {3.5f, 4, 3, 3, 4}, {-2.5f, -2, -2, -3, -2}, {-2.0f, -2, -2, -2, -2},
                  {2.7f, 3, 2, 2, 3}, {-2.7f, -3, -2, -3, -2}, {2.0f, 2, 2, 2, 2}, {2.1f, 2, 2, 2, 3}};
  for (const R& r : rs) {
    EXPECT_EQ(FloatRound(r.x), r.round) << r.x;
    EXPECT_EQ(FloatTrunc(r.x), r.trunc) << r.x;
    EXPECT_EQ(FloatFloor(r.x), r.floor) << r.x;
    EXPECT_EQ(FloatCeil(r.x), r.ceil) << r.x;
  }
  struct N { float in, out; };
  // Both ends of -180..180 are kept: 540 - 360 stays 180 and is not turned into -180. 190 passes
  // the end and becomes -170.
  for (N n : {N{540, 180}, N{-540, -180}, N{190, -170}, N{-190, 170}, N{45, 45}})
    EXPECT_FLOAT_EQ(FloatNormalizeDegrees(n.in), n.out) << n.in;
  // These are the cases a logarithm cannot handle: a zero base, and a negative base with a whole
  // exponent, which keeps its sign.
  EXPECT_EQ(FloatPower(0, 0), 1);
  EXPECT_EQ(FloatPower(-2, 3), -8);
  EXPECT_FLOAT_EQ(FloatPower(2, 0.5f), std::sqrt(2.0f));
  EXPECT_EQ(FloatPower(0, 2), 0);
  EXPECT_TRUE(std::isinf(FloatPower(0, -1)));
  EXPECT_FLOAT_EQ(IntPower(2, -3), 0.125f);
  EXPECT_EQ(FloatClamp(5, 0, 1), 1);
  EXPECT_EQ(FloatClamp(-1, 0, 1), 0);
  // With the limits reversed the lower one wins: 0.5 is below 1, so 1 comes back.
  EXPECT_EQ(FloatClamp(0.5f, 1, 0), 1);
  // An empty run gives 0 without touching the pointer; a negative count is treated the same way
  // below.
  EXPECT_EQ(FloatArrayMin(nullptr, 0), 0);
  const float run[] = {3, -1, 7};
  EXPECT_EQ(FloatMinOfRun(run, -1), 0);
  EXPECT_EQ(FloatMinOfRun(run, 3), -1);
  EXPECT_EQ(FloatMaxOfRun(run, 3), 7);
  float arr[] = {1, 2, 3};
  // Works in place, then the offset follows: 3 * 2 + 1 = 7.
  FloatArrayScale(arr, 3, 2);
  FloatArrayOffset(arr, 3, 1);
  EXPECT_EQ(arr[2], 7);
  EXPECT_EQ(FloatSign(-0.0f), 0);
  EXPECT_EQ(FloatSign(-3), -1);
  // Huge values saturate instead of invoking undefined conversions.
  EXPECT_EQ(FloatRound(1e20f), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation could not be
  // spelled as an int literal.
  EXPECT_EQ(FloatTrunc(-1e20f), -2147483647 - 1);
}

// Vectors whose squared length leaves the single range still normalise.
TEST(GLVectorGeometry, NormalisationOfVeryLargeAndVerySmallVectors) {
  // Squared in single precision, the largest value overflows to infinity and the smallest vanishes
  // to zero; either would ruin a plain length.
  const Single big = std::numeric_limits<Single>::max();
  const Single tiny = std::numeric_limits<Single>::denorm_min();
  struct Case {
    TVector3f v;
    TVector3f unit;
  };
  // 3e20 squared is 9e40, above the single limit of about 3.4e38, and 3e-25 squared is 9e-50,
  // below the smallest subnormal. Both vectors still have sides 3, 4, 5 and so give 0.6 and 0.8.
  const Case cases[] = {
      {{3e20f, 0, 4e20f}, {0.6f, 0, 0.8f}},
      {{big, big, 0}, {0.70710677f, 0.70710677f, 0}},
      {{3e-25f, -4e-25f, 0}, {0.6f, -0.8f, 0}},
      {{0, tiny, 0}, {0, 1, 0}},
      {{1e-30f, 0, 1e-30f}, {0.70710677f, 0, 0.70710677f}},
  };
  for (const Case& c : cases) {
    TVector3f v = c.v;
    Vec3fNormalizeInPlace(v);
    EXPECT_NEAR(v.X, c.unit.X, 1e-6f) << c.v.X;
    EXPECT_NEAR(v.Y, c.unit.Y, 1e-6f) << c.v.Y;
    EXPECT_NEAR(v.Z, c.unit.Z, 1e-6f) << c.v.Z;
    // W = 1 would swamp the tiny vectors if it entered the length; it has to be ignored and then
    // cleared.
    TVector4f d{c.v.X, c.v.Y, c.v.Z, 1};
    Dir4fNormalizeInPlace(d);
    EXPECT_NEAR(d.X, c.unit.X, 1e-6f);
    EXPECT_EQ(d.W, 0);
  }
  // An ordinary vector gives the same bits as before.
  TVector3f v{1, 2, 2};
  Vec3fNormalizeInPlace(v);
  // The length is sqrt(1 + 4 + 4) = 3. The reciprocal is formed in double and rounded once, and
  // EXPECT_EQ pins that exact result.
  EXPECT_EQ(v.X, Single(1.0 / std::sqrt(double(9.0f))));
}
