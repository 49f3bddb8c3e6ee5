#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/foundation/GLGeometryBB.h"

namespace {
bool V4Eq(const TVector4f& a, float x, float y, float z, float w) {
  return a.X == x && a.Y == y && a.Z == z && a.W == w;
}
}  // namespace

TEST(GLGeometryBB, CornerNumberingRoundTrip) {
  TAABB a{{-1, -2, -3}, {1, 2, 3}};
  THmgBoundingBox b = AABBToBoundingBox(a);
  EXPECT_TRUE(V4Eq(b.BBox[0], 1, 2, 3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[1], 1, -2, 3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[2], 1, -2, -3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[3], 1, 2, -3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[4], -1, 2, 3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[6], -1, -2, -3, 1));
  EXPECT_TRUE(V4Eq(b.BBox[7], -1, 2, -3, 1));
  TAABB back = BoundingBoxToAABB(b);
  EXPECT_TRUE(Vec3fEquals(back.Min, a.Min));
  EXPECT_TRUE(Vec3fEquals(back.Max, a.Max));
}

TEST(GLGeometryBB, GrowingAndComparing) {
  THmgBoundingBox unit = AABBToBoundingBox({{-1, -1, -1}, {1, 1, 1}});
  THmgBoundingBox two = AABBToBoundingBox({{-2, -2, -2}, {2, 2, 2}});
  THmgBoundingBox grown = AddBoundingBox(unit, two);
  EXPECT_TRUE(BoundingBoxesAreEqual(grown, two));
  EXPECT_TRUE(BoundingBoxesAreEqual(unit, two));  // the first argument grows in place
  // A smaller box changes nothing.
  THmgBoundingBox small = AABBToBoundingBox({{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
  AddBoundingBox(unit, small);
  EXPECT_TRUE(BoundingBoxesAreEqual(unit, two));
  // Bit comparison tells +0 from -0.
  THmgBoundingBox z1 = AABBToBoundingBox({{0, 0, 0}, {1, 1, 1}});
  THmgBoundingBox z2 = AABBToBoundingBox({{-0.0f, 0, 0}, {1, 1, 1}});
  EXPECT_FALSE(BoundingBoxesAreEqual(z1, z2));

  TAABB a{{0, 0, 0}, {1, 1, 1}};
  AddAABB(a, {{-1, 0.5f, 0}, {0.5f, 3, 1}});
  EXPECT_TRUE(Vec3fEquals(a.Min, {-1, 0, 0}));
  EXPECT_TRUE(Vec3fEquals(a.Max, {1, 3, 1}));
  // A NaN in the second box replaces the minimum (it never compares as smaller or equal).
  float nan = std::numeric_limits<float>::quiet_NaN();
  AddAABB(a, {{nan, 0, 0}, {0, 0, 0}});
  EXPECT_TRUE(std::isnan(a.Min.X));
}

TEST(GLGeometryBB, TransformsAndScaling) {
  TAABB a = AABBFromExtents({-1, 2, 3});
  EXPECT_TRUE(Vec3fEquals(a.Max, {1, 2, 3}));
  EXPECT_TRUE(Vec3fEquals(a.Min, {-1, -2, -3}));
  TAABB r = a;
  TransformAABB(r, Mat4fMultiply(Mat4fRotationZ(1.5707964f), Mat4fFromTranslation(TVector3f{10, 0, 0})));
  EXPECT_NEAR(r.Min.X, 8, 1e-5f);
  EXPECT_NEAR(r.Max.X, 12, 1e-5f);
  EXPECT_NEAR(r.Min.Y, -1, 1e-5f);
  EXPECT_NEAR(r.Max.Y, 1, 1e-5f);
  TAABB s = a;
  ScaleAABB(s, {2, 2, 2});
  EXPECT_TRUE(Vec3fEquals(s.Max, {2, 4, 6}));
  s = a;
  ScaleAABB(s, {-1, 1, 1});
  EXPECT_GT(s.Min.X, s.Max.X);  // nothing reorders the corners
  THmgBoundingBox b = AABBToBoundingBox(a);
  OffsetBoundingBox(b, {1, 1, 1});
  EXPECT_TRUE(V4Eq(b.BBox[0], 2, 3, 4, 1));
  TransformBoundingBox(b, Mat4fFromScale({2, 1, 1}));
  EXPECT_TRUE(V4Eq(b.BBox[0], 4, 3, 4, 1));
}

TEST(GLGeometryBB, PointsAndRays) {
  TAABB box{{-1, -1, -1}, {1, 1, 1}};
  EXPECT_TRUE(PointInAABB(TVector3f{1, 0, -1}, box));  // on the faces
  EXPECT_FALSE(PointInAABB(TVector3f{1.001f, 0, 0}, box));
  struct Ray { TVector4f o, d; bool hit; float tn, tf; };
  const float inf = std::numeric_limits<float>::infinity();
  const Ray rays[] = {
      {{0, 0, -5, 1}, {0, 0, 1, 0}, true, 4, 6},
      {{0, 0, 5, 1}, {0, 0, 1, 0}, false, 0, 0},   // box behind the origin
      {{2, 0, 0, 1}, {0, 0, 1, 0}, false, 0, 0},   // parallel slab missed
      {{0, 0, 0, 1}, {0, 0, 1, 0}, true, -1, 1},   // starting inside
      {{-5, -5, 0, 1}, {1, 1, 0, 0}, true, 4, 6},
      {{-5, 0, 0, 1}, {1, 3, 0, 0}, false, 0, 0},  // passes above
  };
  for (const Ray& r : rays) {
    float tn = 0, tf = 0;
    bool hit = RayCastAABBIntersect(r.o, r.d, box, tn, tf);
    ASSERT_EQ(hit, r.hit) << r.o.X << "," << r.o.Y << "," << r.o.Z;
    if (hit) {
      EXPECT_FLOAT_EQ(tn, r.tn);
      EXPECT_FLOAT_EQ(tf, r.tf);
    }
  }
  float tn, tf;
  EXPECT_TRUE(RayCastAABBIntersect({0, 0, 0, 1}, {0, 0, 0, 0}, box, tn, tf));  // a zero ray inside
  EXPECT_EQ(tn, -inf);
}

// A NaN corner replaces the minimum (it never compares as greater or
// equal) but never the maximum; a later ordinary corner replaces the NaN.
TEST(GLGeometryBB, NaNCornersInBoundingBoxToAABB) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  THmgBoundingBox box{};
  for (int i = 0; i < 8; ++i) box.BBox[i] = {Single(i), 1, 2, 1};
  box.BBox[7].X = nan;
  TAABB a = BoundingBoxToAABB(box);
  EXPECT_TRUE(std::isnan(a.Min.X));
  EXPECT_EQ(a.Max.X, 6);
  box.BBox[7].X = 7;
  box.BBox[3].Y = nan;
  a = BoundingBoxToAABB(box);
  EXPECT_EQ(a.Min.X, 0);
  EXPECT_EQ(a.Max.X, 7);
  EXPECT_EQ(a.Min.Y, 1);  // corner 4 replaced the NaN again
  EXPECT_EQ(a.Max.Y, 1);
}
