/*
 * Converts between an eight-corner box and a min/max box, and grows, transforms and tests both.
 * The kFaces table links the two forms: face 2 * axis holds an axis's maximum and face 2 * axis +
 * 1 its minimum, and the conversions and AddBoundingBox rely on that numbering. A min/max box is
 * carried through a matrix by way of its eight corners, because a rotation would tilt its sides.
 */
#include "scene3d/foundation/GLGeometryBB.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The four corners of each face and the axis component the face fixes.
struct TFace {
  int corners[4];
  int component;
};
// Ordered +x, -x, +y, -y, +z, -z to match the corner numbering. Face 3, for example, lists corners
// 1, 5, 6 and 2, the ones with minimum y, and fixes component 1.
constexpr TFace kFaces[6] = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 0}, {{0, 4, 7, 3}, 1},
                             {{1, 5, 6, 2}, 1}, {{0, 1, 5, 4}, 2}, {{2, 3, 7, 6}, 2}};

}  // namespace

void SetBoundingBoxFace(THmgBoundingBox& box, Integer face, Double value) {
  const TFace& f = kFaces[face];
  for (int k : f.corners) {
    box.BBox[k][f.component] = static_cast<Single>(value);
    box.BBox[k].W = 1;
  }
}

// Compares bits, W included, so 0.0 and -0.0 count as different.
bool BoundingBoxesAreEqual(const THmgBoundingBox& b1, const THmgBoundingBox& b2) {
  return std::memcmp(&b1, &b2, sizeof(THmgBoundingBox)) == 0;
}

// Grows b1 itself and returns a copy. Moving a whole face at once keeps b1 axis-aligned, which the
// face numbering presupposes.
THmgBoundingBox AddBoundingBox(THmgBoundingBox& b1, const THmgBoundingBox& b2) {
  for (const TVector4f& c : b2.BBox) {
    for (int axis = 0; axis < 3; ++axis) {
      const TFace& maxFace = kFaces[2 * axis];
      for (int k : maxFace.corners)
        if (!(b1.BBox[k][axis] >= c[axis])) SetBoundingBoxFace(b1, 2 * axis, c[axis]);
      const TFace& minFace = kFaces[2 * axis + 1];
      for (int k : minFace.corners)
        if (b1.BBox[k][axis] > c[axis]) SetBoundingBoxFace(b1, 2 * axis + 1, c[axis]);
    }
  }
  return b1;
}

void AddAABB(TAABB& a, const TAABB& b) {
  for (int i = 0; i < 3; ++i) {
    if (!(a.Min[i] <= b.Min[i])) a.Min[i] = b.Min[i];
    if (b.Max[i] > a.Max[i]) a.Max[i] = b.Max[i];
  }
}

TAABB AABBFromExtents(const TVector3f& h) {
  TAABB r;
  r.Max = {std::fabs(h.X), std::fabs(h.Y), std::fabs(h.Z)};
  r.Min = Vec3fNegated(r.Max);
  return r;
}

void TransformBoundingBox(THmgBoundingBox& box, const TMatrix4f& m) {
  for (TVector4f& c : box.BBox) c = Vec4fTransform(c, m);
}

// Starts from the first transformed corner rather than from zero, so the result does not take in
// the origin by accident.
void TransformAABB(TAABB& aabb, const TMatrix4f& m) {
  THmgBoundingBox box = AABBToBoundingBox(aabb);
  TVector3f first = Vec3fTransformPoint(Vec3fFromVec4f(box.BBox[0]), m);
  TAABB r{first, first};
  for (int i = 1; i < 8; ++i) {
    TVector3f p = Vec3fTransformPoint(Vec3fFromVec4f(box.BBox[i]), m);
    for (int c = 0; c < 3; ++c) {
      if (p[c] < r.Min[c]) r.Min[c] = p[c];
      if (p[c] > r.Max[c]) r.Max[c] = p[c];
    }
  }
  aabb = r;
}

void ScaleAABB(TAABB& aabb, const TVector3f& factors) {
  Vec3fMulInPlace(aabb.Min, factors);
  Vec3fMulInPlace(aabb.Max, factors);
}

TAABB BoundingBoxToAABB(const THmgBoundingBox& box) {
  TAABB r;
  r.Min = r.Max = Vec3fFromVec4f(box.BBox[0]);
  for (int i = 1; i < 8; ++i)
    for (int c = 0; c < 3; ++c) {
      // Written as "not greater or equal", so a NaN corner replaces the
      // minimum as it does in the other box-growing routines.
      if (!(box.BBox[i][c] >= r.Min[c])) r.Min[c] = box.BBox[i][c];
      if (box.BBox[i][c] > r.Max[c]) r.Max[c] = box.BBox[i][c];
    }
  return r;
}

THmgBoundingBox AABBToBoundingBox(const TAABB& aabb) {
  THmgBoundingBox box{};
  for (int i = 0; i < 3; ++i) {
    SetBoundingBoxFace(box, 2 * i, aabb.Max[i]);
    SetBoundingBoxFace(box, 2 * i + 1, aabb.Min[i]);
  }
  return box;
}

void OffsetBoundingBox(THmgBoundingBox& box, const TVector3f& v) {
  for (TVector4f& c : box.BBox) Point4fAddInPlace(c, v);
}

bool PointInAABB(const TVector3f& p, const TAABB& a) {
  return a.Min.X <= p.X && p.X <= a.Max.X && a.Min.Y <= p.Y && p.Y <= a.Max.Y && a.Min.Z <= p.Z &&
         p.Z <= a.Max.Z;
}
bool PointInAABB(const TVector4f& p, const TAABB& a) { return PointInAABB(Vec3fFromVec4f(p), a); }

// Clips the ray against one pair of planes per axis and keeps the overlap. With origin 0,
// direction 2 and a box from 4 to 6 on an axis, that axis gives 2 to 3, in multiples of direction.
// From inside the box tNear is negative.
bool RayCastAABBIntersect(const TVector4f& origin, const TVector4f& direction, const TAABB& aabb, Single& tNear,
                          Single& tFar) {
  tNear = -std::numeric_limits<Single>::infinity();
  tFar = std::numeric_limits<Single>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these planes never crosses them: it misses if it starts outside, else this
    // axis sets no limit.
    if (direction[i] == 0) {
      if (origin[i] < aabb.Min[i] || origin[i] > aabb.Max[i]) return false;
      continue;
    }
    double inv = 1.0 / direction[i];
    Single t1 = static_cast<Single>((double(aabb.Min[i]) - origin[i]) * inv);
    Single t2 = static_cast<Single>((double(aabb.Max[i]) - origin[i]) * inv);
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) tNear = t1;
    if (t2 < tFar || std::isnan(tFar)) tFar = t2;
    // An empty overlap is a miss, and a negative tFar means the box lies behind the origin.
    if (tNear > tFar || !(tFar >= 0)) return false;
  }
  return true;
}
