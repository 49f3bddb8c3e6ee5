#pragma once
// Bounding boxes: the eight-corner homogeneous box that can be carried
// through any matrix, and the axis-aligned box used for culling and hits.
#include "scene3d/foundation/GLVectorGeometry.h"

// Corner numbering of an axis-aligned eight-corner box (min/max per axis):
//   0 (+,+,+) 1 (+,-,+) 2 (+,-,-) 3 (+,+,-) 4 (-,+,+) 5 (-,-,+) 6 (-,-,-) 7 (-,+,-)
struct THmgBoundingBox {
  TVector4f BBox[8];
};

struct TAABB {
  TVector3f Min, Max;
};

void SetBoundingBoxFace(THmgBoundingBox& box, Integer face, Double value);
bool BoundingBoxesAreEqual(const THmgBoundingBox& b1, const THmgBoundingBox& b2);
THmgBoundingBox AddBoundingBox(THmgBoundingBox& b1, const THmgBoundingBox& b2);
void AddAABB(TAABB& a, const TAABB& b);
TAABB AABBFromExtents(const TVector3f& halfExtents);
void TransformBoundingBox(THmgBoundingBox& box, const TMatrix4f& m);
void TransformAABB(TAABB& aabb, const TMatrix4f& m);
void ScaleAABB(TAABB& aabb, const TVector3f& factors);
TAABB BoundingBoxToAABB(const THmgBoundingBox& box);
THmgBoundingBox AABBToBoundingBox(const TAABB& aabb);
void OffsetBoundingBox(THmgBoundingBox& box, const TVector3f& v);
bool PointInAABB(const TVector3f& p, const TAABB& aabb);
bool PointInAABB(const TVector4f& p, const TAABB& aabb);
bool RayCastAABBIntersect(const TVector4f& origin, const TVector4f& direction, const TAABB& aabb, Single& tNear,
                          Single& tFar);
