/*
 * Converts between window and world positions, and turns depth-buffer values into distances and
 * world points. ScreenToWorld and WorldToScreen do the matrix work; the vector and plane functions
 * build on them by subtracting or adding the camera position. Most of it relies on matrices left
 * in the buffer's transformation stack by an earlier set-up; the single-point WorldToScreen
 * repeats that set-up first. Pixel reads activate the context for the length of the call, and the
 * distance functions combine a depth read with the angle between the pixel's ray and the view
 * axis.
 */
#include "scene3d/scene/GLScreenConversions.h"

#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/scene/GLCamera.h"

namespace {

TGLTransformation* Stack(TGLStageBuffer* b) { return b->RenderingContext()->PipelineTransformation(); }

// Scope guard that pairs Activate with Deactivate, so the early returns after it also release the
// context. Construct it after the null test on the rendering context, which it dereferences.
struct Activation {
  TGLContext* c;
  explicit Activation(TGLStageBuffer* b) : c(b->RenderingContext()) { c->Activate(); }
  ~Activation() { c->Deactivate(); }
};

}  // namespace

TVector3f ScreenToWorld(TGLStageBuffer* buffer, const TVector3f& aPoint) {
  if (!buffer->Camera() || !buffer->RenderingContext()) return aPoint;
  TVector4f out;
  if (!UnprojectFromViewport(Vec4fFromVec3f(aPoint, 1), Stack(buffer)->ViewProjectionMatrix(), buffer->ViewPort(),
                             out))
    return aPoint;
  return Vec3fFromVec4f(out);
}

TVector4f ScreenToWorld(TGLStageBuffer* buffer, const TVector4f& aPoint) {
  return Vec4fFromVec3f(ScreenToWorld(buffer, Vec3fFromVec4f(aPoint)), 1);
}

TVector3f ScreenToWorld(TGLStageBuffer* buffer, Integer screenX, Integer screenY) {
  // Flips Y from pixel to window coordinates: in a buffer 600 high, pixel row 100 becomes window Y
  // 500.
  return ScreenToWorld(buffer, TVector3f{Single(screenX), Single(buffer->Height() - screenY), 0});
}

TVector3f WorldToScreen(TGLStageBuffer* buffer, const TVector3f& aPoint) {
  if (!buffer->RenderingContext()) return aPoint;
  Activation a(buffer);
  // Must come before the matrix is read below, or the projection would use whatever the stack held
  // before.
  buffer->PrepareRenderingMatrices(buffer->ViewPort(), buffer->RenderDPI());
  if (!buffer->Camera()) return aPoint;
  TVector4f out;
  if (!ProjectToViewport(Vec4fFromVec3f(aPoint, 1), Stack(buffer)->ViewProjectionMatrix(), buffer->ViewPort(), out))
    return aPoint;
  return Vec3fFromVec4f(out);
}

TVector4f WorldToScreen(TGLStageBuffer* buffer, const TVector4f& aPoint) {
  return Vec4fFromVec3f(WorldToScreen(buffer, Vec3fFromVec4f(aPoint)), 0);
}

// Unlike the single-point version, this neither activates the context nor repeats the matrix
// set-up. The W of each point goes into the projection as given, and a point that fails to project
// keeps its old value.
void WorldToScreen(TGLStageBuffer* buffer, TVector4f* points, Integer nbPoints) {
  if (!buffer->Camera() || !buffer->RenderingContext()) return;
  const TMatrix4f m = Stack(buffer)->ViewProjectionMatrix();
  for (Integer i = 0; i < nbPoints; ++i) {
    TVector4f out;
    if (ProjectToViewport(points[i], m, buffer->ViewPort(), out)) points[i] = out;
  }
}

// Vector from the camera to the unprojected point. It is not normalised, so its length depends on
// the depth in aPoint.Z.
TVector3f ScreenToVector(TGLStageBuffer* buffer, const TVector3f& aPoint) {
  return Vec3fSub(ScreenToWorld(buffer, aPoint), Vec3fFromVec4f(buffer->CameraAbsolutePosition()));
}

TVector4f ScreenToVector(TGLStageBuffer* buffer, const TVector4f& aPoint) {
  return Vec4fFromVec3f(ScreenToVector(buffer, Vec3fFromVec4f(aPoint)), 0);
}

// Takes y as it is, without the flip that the integer ScreenToWorld applies.
TVector4f ScreenToVector(TGLStageBuffer* buffer, Integer x, Integer y) {
  return Vec4fFromVec3f(ScreenToVector(buffer, TVector3f{Single(x), Single(y), 0}), 0);
}

TVector3f VectorToScreen(TGLStageBuffer* buffer, const TVector3f& VectToCam) {
  TVector3f p = VectToCam;
  Vec3fAddInPlace(p, Vec3fFromVec4f(buffer->CameraAbsolutePosition()));
  return WorldToScreen(buffer, p);
}

bool ScreenVectorIntersectWithPlane(TGLStageBuffer* buffer, const TVector4f& aScreenPoint,
                                    const TVector4f& planePoint, const TVector4f& planeNormal,
                                    TVector4f& intersectPoint) {
  if (!buffer->Camera()) return false;
  const TVector4f v = ScreenToVector(buffer, aScreenPoint);
  const bool hit = RayHitsPlane(buffer->CameraAbsolutePosition(), v, planePoint, planeNormal, &intersectPoint);
  // Set on a miss too, so the return value alone tells whether the point is usable.
  intersectPoint.W = 1;
  return hit;
}

bool ScreenVectorIntersectWithPlaneXY(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single z,
                                      TVector4f& intersectPoint) {
  const bool hit = ScreenVectorIntersectWithPlane(buffer, aScreenPoint, {0, 0, z, 1}, {0, 0, 1, 0}, intersectPoint);
  // The axis-plane variants replace the W of 1 from the general function with 0; the YZ and XZ
  // versions below do the same.
  intersectPoint.W = 0;
  return hit;
}

bool ScreenVectorIntersectWithPlaneYZ(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single x,
                                      TVector4f& intersectPoint) {
  const bool hit = ScreenVectorIntersectWithPlane(buffer, aScreenPoint, {x, 0, 0, 1}, {1, 0, 0, 0}, intersectPoint);
  intersectPoint.W = 0;
  return hit;
}

bool ScreenVectorIntersectWithPlaneXZ(TGLStageBuffer* buffer, const TVector4f& aScreenPoint, Single y,
                                      TVector4f& intersectPoint) {
  const bool hit = ScreenVectorIntersectWithPlane(buffer, aScreenPoint, {0, y, 0, 1}, {0, 1, 0, 0}, intersectPoint);
  intersectPoint.W = 0;
  return hit;
}

TVector3f OrthoScreenToWorld(TGLStageBuffer* buffer, Integer screenX, Integer screenY) {
  TGLCamera* cam = buffer->Camera();
  if (!cam) return {0, 0, 0};
  TVector3f up, right;
  if (cam->TargetObject()) {
    up = Vec3fFromVec4f(cam->AbsoluteUpVectorToTarget());
    right = Vec3fFromVec4f(cam->AbsoluteRightVectorToTarget());
  } else {
    up = Vec3fFromVec4f(cam->AbsoluteUp());
    right = Vec3fFromVec4f(cam->AbsoluteRight());
  }
  const Integer w = buffer->Width(), h = buffer->Height();
  // World units per pixel, once divided by the larger side. With a bias of 1, focal length 50,
  // scale 1 and an 800 x 600 buffer, f is 2 / 800 = 0.0025, so screenX 600 lies (600 - 400) *
  // 0.0025 = 0.5 to the right of the camera.
  Single f = 100 * cam->NearPlaneBias() / (cam->FocalLength() * cam->SceneScale());
  f /= w > h ? Single(w) : Single(h);
  TVector3f r = Vec3fFromVec4f(buffer->CameraAbsolutePosition());
  Vec3fAddScaledInPlace(r, up, Single(screenY - h / 2) * f);
  Vec3fAddScaledInPlace(r, right, Single(screenX - w / 2) * f);
  return r;
}

TColor GetPixelColor(TGLStageBuffer* buffer, Integer x, Integer y) {
  if (!buffer->Camera() || !buffer->RenderingContext()) return 0;
  Activation a(buffer);
  Byte rgb[4] = {0, 0, 0, 0};
  CurrentGL()->ReadPixels(x, buffer->Height() - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  // Red goes into the lowest byte: (255, 128, 0) gives 0x0080FF.
  return TColor(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
}

Single GetPixelDepth(TGLStageBuffer* buffer, Integer x, Integer y) {
  if (!buffer->Camera() || !buffer->RenderingContext()) return 0;
  Activation a(buffer);
  Single d = 0;
  CurrentGL()->ReadPixels(x, buffer->Height() - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
  return d;
}

Single PixelDepthToDistance(TGLStageBuffer* buffer, Single aDepth) {
  TGLCamera* cam = buffer->Camera();
  if (!cam) return 0;
  const Single dov = cam->CameraStyle() == csOrtho2D ? 2.0f : cam->DepthOfView();
  const Single n = cam->NearPlane();
  const Single a = n + dov;
  // Inverts the non-linear depth of a perspective projection. With n = 1 and dov = 99, a is 100:
  // depth 0 gives 1, depth 1 gives 100, but depth 0.5 gives only 100 / 50.5, about 1.98.
  return n * a / (a - dov * aDepth);
}

Single PixelToDistance(TGLStageBuffer* buffer, Integer x, Integer y) {
  if (!buffer->Camera()) return 0;
  const Single dist = PixelDepthToDistance(buffer, GetPixelDepth(buffer, x, y));
  const TVector3f ray = ScreenToVector(buffer, TVector3f{Single(x), Single(y), 0});
  const TVector3f axis =
      ScreenToVector(buffer, TVector3f{Single(buffer->Width() / 2), Single(buffer->Height() / 2), 0});
  // The depth distance is measured along the view axis, so dividing by the cosine stretches it
  // along the pixel's own ray: 10 units at 60 degrees off the axis become 20.
  return dist / Vec3fAngleCosine(ray, axis);
}

TVector3f PixelRayToWorld(TGLStageBuffer* buffer, Integer x, Integer y) {
  TGLCamera* cam = buffer->Camera();
  if (!cam) return {0, 0, 0};
  const Single dist = PixelDepthToDistance(buffer, GetPixelDepth(buffer, x, y));
  TVector3f ray = ScreenToVector(buffer, TVector3f{Single(x), Single(buffer->Height() - y), 0});
  // Needs unit length, because t below is a distance along the ray and scales it directly.
  Vec3fNormalizeInPlace(ray);
  const TVector3f axis = ScreenToVector(buffer, TVector3f{buffer->Width() * 0.5f, buffer->Height() * 0.5f, 0});
  const Single t = dist / Vec3fAngleCosine(axis, ray);
  TVector3f r = Vec3fFromVec4f(cam->AbsolutePosition());
  Vec3fAddScaledInPlace(r, ray, t);
  return r;
}
