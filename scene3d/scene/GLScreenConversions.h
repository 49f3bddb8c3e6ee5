#pragma once
// Conversions between window positions and world positions with the matrices
// of a scene buffer's last camera set-up, single-pixel reads of colour and
// depth, and depth values turned into distances from the camera.
//
// Window coordinates have their origin at the lower-left corner of the
// viewport, Y upwards; pixel coordinates at the upper-left corner, Y
// downwards. Without a camera every operation answers its neutral value (the
// input point, 0, the zero vector or false); so does a buffer without a
// rendering context.
#include "classlib/GraphicsTypes.h"
#include "scene3d/scene/GLStageBuffer.h"

// Window point with a depth in Z -> world point (unchanged when the
// unprojection fails). Reads the transformation stack without activating.
TVector3f ScreenToWorld(TGLStageBuffer* buffer, const TVector3f& aPoint);
TVector4f ScreenToWorld(TGLStageBuffer* buffer, const TVector4f& aPoint);  // W := 1
// Pixel coordinates at depth 0.
TVector3f ScreenToWorld(TGLStageBuffer* buffer, Integer screenX, Integer screenY);
// World point -> window coordinates, after repeating the last frame's matrix
// set-up in the buffer's context.
TVector3f WorldToScreen(TGLStageBuffer* buffer, const TVector3f& aPoint);
TVector4f WorldToScreen(TGLStageBuffer* buffer, const TVector4f& aPoint);  // W := 0
// Projects the points in place with the current matrices.
void WorldToScreen(TGLStageBuffer* buffer, TVector4f* points, Integer nbPoints);
TVector3f ScreenToVector(TGLStageBuffer* buffer, const TVector3f& aPoint);
TVector4f ScreenToVector(TGLStageBuffer* buffer, const TVector4f& aPoint);  // W := 0
TVector4f ScreenToVector(TGLStageBuffer* buffer, Integer x, Integer y);     // window coordinates
TVector3f VectorToScreen(TGLStageBuffer* buffer, const TVector3f& VectToCam);
bool ScreenVectorIntersectWithPlane(TGLStageBuffer* buffer, const TVector4f& aScreenPoint,
                                    const TVector4f& planePoint, const TVector4f& planeNormal,
                                    TVector4f& intersectPoint);
bool ScreenVectorIntersectWithPlaneXY(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single z,
                                      TVector4f& intersectPoint);
bool ScreenVectorIntersectWithPlaneYZ(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single x,
                                      TVector4f& intersectPoint);
bool ScreenVectorIntersectWithPlaneXZ(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single y,
                                      TVector4f& intersectPoint);
// The world point in the camera's plane under a screen point (coordinates
// used as given).
TVector3f OrthoScreenToWorld(TGLStageBuffer* buffer, Integer screenX, Integer screenY);

// Pixel reads (pixel coordinates); each activates the buffer's context.
TColor GetPixelColor(TGLStageBuffer* buffer, Integer x, Integer y);
Single GetPixelDepth(TGLStageBuffer* buffer, Integer x, Integer y);
// A depth-buffer value as eye-space distance: near plane for 0, near plane
// plus depth of view for 1.
Single PixelDepthToDistance(TGLStageBuffer* buffer, Single aDepth);
Single PixelToDistance(TGLStageBuffer* buffer, Integer x, Integer y);
TVector3f PixelRayToWorld(TGLStageBuffer* buffer, Integer x, Integer y);
