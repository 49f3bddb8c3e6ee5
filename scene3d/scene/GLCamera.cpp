/*
 * Builds the view and projection matrices of a scene's eye, and moves or turns the camera and its
 * target. Apply and ApplyPerspective multiply their matrix with the one already in the pipeline,
 * so the caller prepares the starting matrices. With a target the view direction comes from the
 * two positions, without one from the camera's own Direction. ApplyPerspective also leaves the
 * near plane distance in FNearPlane, from which Reset and ZoomAll work out how far back to place
 * the camera.
 */
#include "scene3d/scene/GLCamera.h"

#include <cmath>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"

namespace {
constexpr const char* kUnit = "GLStage";

// Clears W, so that the difference of two points is treated as a direction and not moved by
// translations.
TVector4f Dir(const TVector4f& v) { return {v.X, v.Y, v.Z, 0}; }
}  // namespace

namespace {
const bool cPublished = [] {
  TPublished<TGLCamera>()
      .Real(u"FocalLength", &TGLCamera::FocalLength, &TGLCamera::SetFocalLength)
      .Real(u"DepthOfView", &TGLCamera::DepthOfView, &TGLCamera::SetDepthOfView)
      .Real(u"NearPlaneBias", &TGLCamera::NearPlaneBias, &TGLCamera::SetNearPlaneBias)
      .Object(u"TargetObject", &TGLCamera::TargetObject, &TGLCamera::SetTargetObject)
      .Enum(u"CameraStyle", &TGLCamera::CameraStyle, &TGLCamera::SetCameraStyle,
            {u"csPerspective", u"csOrthogonal", u"csOrtho2D", u"csCustom", u"csInfinitePerspective",
             u"csPerspectiveKeepFOV"})
      .Enum(u"KeepFOVMode", &TGLCamera::KeepFOVMode, &TGLCamera::SetKeepFOVMode,
            {u"ckmHorizontalFOV", u"ckmVerticalFOV"})
      .Real(u"SceneScale", &TGLCamera::SceneScale, &TGLCamera::SetSceneScale)
      .Object(u"Position", &TGLCamera::Position, &TGLCamera::SetPosition)
      .Object(u"Direction", &TGLCamera::Direction, &TGLCamera::SetDirection)
      .Object(u"Up", &TGLCamera::Up, &TGLCamera::SetUp);
  return true;
}();
}  // namespace

TGLCamera::TGLCamera(TComponent* AOwner) : TGLBaseSceneObject(AOwner) {
  Direction()->Initialize({0, 0, -1, 0});
}

TGLCamera::~TGLCamera() = default;

void TGLCamera::BeforeDestruction() {
  // Going through the setter also withdraws the free notification from the target.
  SetTargetObject(nullptr);
  // A buffer drawing through this camera must not keep it once it is gone.
  if (TGLStage* scene = Scene())
    for (Integer i = scene->BufferCount() - 1; i >= 0; --i)
      if (scene->Buffers(i)->Camera() == this) scene->Buffers(i)->SetCamera(nullptr);
  TGLBaseSceneObject::BeforeDestruction();
}

void TGLCamera::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FTargetObject) SetTargetObject(nullptr);
  TGLBaseSceneObject::Notification(AComponent, Operation);
}

void TGLCamera::Assign(const TPersistent* Source) {
  if (!Source) return;
  TGLBaseSceneObject::Assign(Source);
  auto* cam = const_cast<TGLCamera*>(dynamic_cast<const TGLCamera*>(Source));
  // A source that is not a camera has handed over its scene object properties by now and has
  // nothing more to give.
  if (!cam) return;
  SetDepthOfView(cam->FDepthOfView);
  SetFocalLength(cam->FFocalLength);
  SetCameraStyle(cam->FCameraStyle);
  SetSceneScale(cam->FSceneScale);
  SetNearPlaneBias(cam->FNearPlaneBias);
  SetScene(cam->Scene());
  SetKeepFOVMode(cam->FKeepFOVMode);
  // A camera with a parent shares the source's target. One without a parent takes the source's
  // absolute position and is turned towards the target without keeping a reference to it.
  if (Parent()) {
    SetTargetObject(cam->FTargetObject);
  } else {
    // The position must be set before the direction, which is measured from this camera's own new
    // position.
    Position()->SetAsVector(cam->AbsolutePosition());
    if (cam->FTargetObject)
      Direction()->SetAsVector(Dir4fNormalized(Vec4fSub(cam->FTargetObject->AbsolutePosition(), AbsolutePosition())));
  }
}

// ---- Settings -------------------------------------------------------------------------------

void TGLCamera::SetFocalLength(Single AValue) {
  if (!(AValue > 0)) AValue = 1;  // zero, negative and not-a-number
  if (FFocalLength == AValue) return;
  FFocalLength = AValue;
  // A negative value marks the stored view angles as out of date; ApplyPerspective measures them
  // again when the style keeps the field of view.
  FFOVY = -1;
  if (!Loading()) TransformationChanged();
}

void TGLCamera::SetDepthOfView(Single AValue) {
  if (FDepthOfView == AValue) return;
  FDepthOfView = AValue;
  FFOVY = -1;
  if (!Loading()) TransformationChanged();
}

void TGLCamera::SetNearPlaneBias(Single AValue) {
  if (AValue <= 0) AValue = 1;
  if (FNearPlaneBias == AValue) return;
  FNearPlaneBias = AValue;
  FFOVY = -1;
  NotifyChange(this);
}

void TGLCamera::SetSceneScale(Single AValue) {
  // Zero would be a divisor in ApplyPerspective.
  if (AValue == 0) AValue = 1;
  if (FSceneScale == AValue) return;
  FSceneScale = AValue;
  FFOVY = -1;
  NotifyChange(this);
}

void TGLCamera::SetCameraStyle(TGLCameraStyle AValue) {
  if (FCameraStyle == AValue) return;
  FCameraStyle = AValue;
  FFOVY = -1;
  NotifyChange(this);
}

void TGLCamera::SetKeepFOVMode(TGLCameraKeepFOVMode AValue) {
  if (FKeepFOVMode == AValue) return;
  FKeepFOVMode = AValue;
  FFOVY = -1;
  // The other styles do not use this mode, so their picture does not change.
  if (FCameraStyle == csPerspectiveKeepFOV) NotifyChange(this);
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject* val) {
  if (FTargetObject == val) return;
  // The notification moves from the old target to the new one, so that Notification can clear the
  // pointer when the target is destroyed.
  if (FTargetObject) FTargetObject->RemoveFreeNotification(this);
  FTargetObject = val;
  if (FTargetObject) FTargetObject->FreeNotification(this);
  if (!Loading()) TransformationChanged();
}

Single TGLCamera::GetFieldOfView(Single AViewportDimension) const {
  if (FFocalLength == 0) return 0;
  // A viewport dimension of 100 with a focal length of 50 gives 2 * atan(50 / 50), which is 90
  // degrees.
  return FloatRadiansToDegrees(2 * std::atan2(AViewportDimension / 2, FFocalLength));
}

void TGLCamera::SetFieldOfView(Single AFieldOfView, Single AViewportDimension) {
  // The inverse of GetFieldOfView: 90 degrees over a dimension of 100 gives 100 / (2 * 1) = 50. A
  // result that is not positive becomes 1 in SetFocalLength.
  SetFocalLength(AViewportDimension / (2 * std::tan(FloatDegreesToRadians(AFieldOfView / 2))));
}

// ---- View and projection --------------------------------------------------------------------

void TGLCamera::Apply() {
  // A DeferredApply handler replaces the whole step: neither the view matrix nor FLastDirection is
  // set here.
  if (DeferredApply) {
    FireSceneEvent(DeferredApply, this);
    return;
  }
  TVector4f eye = AbsolutePosition();
  TVector4f centre, up;
  if (FTargetObject) {
    centre = FTargetObject->AbsolutePosition();
    FLastDirection = Dir4fNormalized(Vec4fSub(centre, eye));
    up = Up()->AsVector();
  } else {
    // Direction and Up are stored relative to the parent, so its matrix brings them into absolute
    // space before they are combined with the absolute eye position.
    TMatrix4f m = Parent() ? Parent()->AbsoluteMatrix() : IdentityHmgMatrix;
    TVector4f d = Vec4fTransform(Direction()->AsVector(), m);
    FLastDirection = d;
    up = Vec4fTransform(Up()->AsVector(), m);
    centre = Vec4fAdd(eye, d);
    centre.W = 1;
  }
  TGLTransformation* t = CurrentGLContext()->PipelineTransformation();
  t->SetViewMatrix(Mat4fMultiply(Mat4fLookAt(eye, centre, up), t->ViewMatrix()));
  ClearStructureChanged();
}

void TGLCamera::ApplyPerspective(const TRectangle& AViewport, Integer AWidth, Integer AHeight, Integer ADPI) {
  // A window without area leaves all matrices and stored values as they were, and the divisions
  // below never see a zero size.
  if (AWidth < 1 || AHeight < 1) return;
  TGLTransformation* t = CurrentGLContext()->PipelineTransformation();
  if (FCameraStyle == csOrtho2D) {
    // One unit is one pixel, with the origin in the lower left corner.
    TMatrix4f p = Mat4fOrtho(0, Single(AWidth), 0, Single(AHeight), -1, 1);
    FNearPlane = -1;
    t->SetProjectionMatrix(Mat4fMultiply(p, t->ProjectionMatrix()));
    // Half the diagonal in pixels: 500 for a window of 800 by 600.
    FViewPortRadius = std::sqrt(Double(AWidth) * AWidth + Double(AHeight) * AHeight) / 2;
    return;
  }
  if (FCameraStyle == csCustom) {
    // The handler alone supplies the projection; the radius is given a pixel value before the
    // call.
    FViewPortRadius = std::sqrt(Double(AWidth) * AWidth + Double(AHeight) * AHeight) / 2;
    if (OnCustomPerspective) {
      // Calling through a local copy keeps the call valid if the handler reassigns the event.
      TOnCustomPerspective handler = OnCustomPerspective;
      handler(AViewport, AWidth, AHeight, ADPI, FViewPortRadius);
    }
    return;
  }
  const Double w = AWidth, h = AHeight;
  const Double maxDim = std::max(w, h);
  const bool perspective = FCameraStyle != csOrthogonal;
  // For the perspective styles the bias scales both this window and the near plane distance, so it
  // moves the near plane without changing the angle of view. SceneScale divides the window only,
  // so a larger scale narrows the view. A parallel projection gains nothing from a nearer plane,
  // so there the focal length divides the window instead; at 100 both formulas agree.
  Double vx = perspective ? FNearPlaneBias / (w * FSceneScale)
                          : FNearPlaneBias * 100.0 / (w * FFocalLength * FSceneScale);
  Double vy = perspective ? FNearPlaneBias / (h * FSceneScale)
                          : FNearPlaneBias * 100.0 / (h * FFocalLength * FSceneScale);
  // The edges are those of the viewport rectangle within the full window. At 800 by 600 with bias
  // and scale 1, the full viewport spans -0.5 to 0.5 across and -0.375 to 0.375 up. Its right half
  // alone, with Left 400 and Width 400, spans 0 to 0.5, so parts drawn separately fit together.
  Double right = w * (2.0 * AViewport.Width + 2.0 * AViewport.Left - w) * vx / (2 * maxDim);
  Double left = -w * (w - 2.0 * AViewport.Left) * vx / (2 * maxDim);
  Double top = h * (2.0 * AViewport.Height + 2.0 * AViewport.Top - h) * vy / (2 * maxDim);
  Double bottom = -h * (h - 2.0 * AViewport.Top) * vy / (2 * maxDim);
  // A focal length of 50 at 96 DPI with a longer side of 800 gives about 0.47. The far plane lies
  // FDepthOfView beyond this distance, not beyond the eye.
  FNearPlane = Single(FFocalLength * 2.0 * ADPI / (25.4 * maxDim) * FNearPlaneBias);
  Single n = FNearPlane;
  Single farPlane = FNearPlane + FDepthOfView;
  TMatrix4f p;
  switch (FCameraStyle) {
    case csPerspective:
      p = Mat4fFrustum(Single(left), Single(right), Single(bottom), Single(top), n, farPlane);
      break;
    case csOrthogonal:
      p = Mat4fOrtho(Single(left), Single(right), Single(bottom), Single(top), n, farPlane);
      break;
    case csInfinitePerspective: {
      // This style ignores the far plane. The small e keeps infinitely distant points just inside
      // the clip range: the direction (0, 0, -1, 0) gets depth 1 - e, while a point on the near
      // plane still gets -1.
      const Single e = 1e-4f;
      p = IdentityHmgMatrix;
      p.X.X = Single(2 * n / (right - left));
      p.Y.Y = Single(2 * n / (top - bottom));
      p.Z.X = Single((right + left) / (right - left));
      p.Z.Y = Single((top + bottom) / (top - bottom));
      p.Z.Z = e - 1;
      p.Z.W = -1;
      p.W.Z = (e - 2) * n;
      p.W.W = 0;
      break;
    }
    case csPerspectiveKeepFOV: {
      // The angles are measured on the first call after a setting changed and then kept, so
      // resizing the window does not alter the angle that is held.
      if (FFOVY < 0) {
        FFOVY = 2 * std::atan2(top - bottom, 2.0 * n);
        FFOVX = 2 * std::atan2(right - left, 2.0 * n);
      }
      Double x, y;
      switch (FKeepFOVMode) {
        // The width follows from the kept angle and the height from the window's shape: with x at
        // 0.5 in a window of 800 by 600, y is 0.375. The vertical mode works the other way round.
        case ckmHorizontalFOV:
          x = std::tan(FFOVX / 2) * n;
          y = x * h / w;
          break;
        case ckmVerticalFOV:
          y = std::tan(FFOVY / 2) * n;
          x = y * w / h;
          break;
        default:
          glassert::Fail(u"Unknown keep camera angle mode", kUnit, 6069);
      }
      p = Mat4fFrustum(Single(-x), Single(x), Single(-y), Single(y), n, farPlane);
      // The radius below is taken from right and top, so they have to describe the frustum really
      // used.
      right = x;
      top = y;
      break;
    }
    default:
      glassert::Fail(String(), kUnit, 6091);
  }
  t->SetProjectionMatrix(Mat4fMultiply(p, t->ProjectionMatrix()));
  // Here the radius is the distance from axis to corner divided by the near distance, not a pixel
  // count as in the two styles that return early. With 0.5 and 0.375 at a near plane of 0.5 it is
  // 0.625 / 0.5 = 1.25.
  FViewPortRadius = Single(std::sqrt(right * right + top * top) / FNearPlane);
}

// ---- Target vectors -------------------------------------------------------------------------

TVector4f TGLCamera::AbsoluteVectorToTarget() {
  if (!FTargetObject) return AbsoluteDirection();
  return Dir4fNormalized(Dir(Vec4fSub(FTargetObject->AbsolutePosition(), AbsolutePosition())));
}

TVector4f TGLCamera::AbsoluteRightVectorToTarget() {
  if (!FTargetObject) return AbsoluteRight();
  TVector4f v = Dir(Vec4fSub(FTargetObject->AbsolutePosition(), AbsolutePosition()));
  // Normalized because the vector to the target has the length of the distance, and the up vector
  // need not be at right angles to it.
  return Dir4fNormalized(Dir4fCross(v, AbsoluteUp()));
}

TVector4f TGLCamera::AbsoluteUpVectorToTarget() {
  if (!FTargetObject) return AbsoluteUp();
  // Up is rebuilt from the other two vectors, so it stands at right angles to the line of sight
  // even when the camera's own up does not.
  return Dir4fCross(AbsoluteRightVectorToTarget(), AbsoluteVectorToTarget());
}

TVector4f TGLCamera::AbsoluteEyeSpaceVector(Single forwardDistance, Single rightDistance, Single upDistance) {
  TVector4f r{0, 0, 0, 0};
  // Each vector is worked out only if its distance is not zero.
  if (forwardDistance != 0) Vec4fAddScaledInPlace(r, AbsoluteVectorToTarget(), forwardDistance);
  if (rightDistance != 0) Vec4fAddScaledInPlace(r, AbsoluteRightVectorToTarget(), rightDistance);
  if (upDistance != 0) Vec4fAddScaledInPlace(r, AbsoluteUpVectorToTarget(), upDistance);
  return r;
}

Single TGLCamera::DistanceToTarget() {
  // Without a target the distance counts as 1.
  if (!FTargetObject) return 1;
  return Vec4fDistance3(AbsolutePosition(), FTargetObject->AbsolutePosition());
}

bool TGLCamera::PointInFront(const TVector4f& point) {
  // Measured against the camera's own direction even when there is a target; a point level with
  // the camera is not in front.
  return Vec4fDot3(Vec4fSub(point, AbsolutePosition()), AbsoluteDirection()) > 0;
}

// ---- Navigation -----------------------------------------------------------------------------

void TGLCamera::MoveAroundTarget(Single pitchDelta, Single turnDelta) {
  MoveObjectAround(FTargetObject, pitchDelta, turnDelta);
}

void TGLCamera::MoveAllAroundTarget(Single pitchDelta, Single turnDelta) {
  MoveObjectAllAround(FTargetObject, pitchDelta, turnDelta);
}

void TGLCamera::AdjustDistanceToTarget(Single distanceRatio) {
  if (!FTargetObject) return;
  TVector4f t = FTargetObject->AbsolutePosition();
  TVector4f p = AbsolutePosition();
  TVector4f v = Vec4fSub(p, t);
  // The camera moves along the line to the target: at distance 10 a ratio of 0.5 brings it to 5, a
  // ratio of 1 leaves it and 2 takes it to 20.
  Vec4fScaleInPlace(v, -(1 - distanceRatio));
  TVector4f newPos = Vec4fAdd(p, v);
  // W must be 1 so that the conversion treats the value as a point and takes the parent's position
  // into account.
  newPos.W = 1;
  if (Parent()) newPos = Parent()->AbsoluteToLocal(newPos);
  Position()->SetAsVector(newPos);
}

void TGLCamera::MoveInEyeSpace(Single forwardDistance, Single rightDistance, Single upDistance) {
  TVector4f v = AbsoluteEyeSpaceVector(forwardDistance, rightDistance, upDistance);
  // Position is relative to the parent, so the absolute offset is converted before it is added.
  if (Parent()) v = Parent()->AbsoluteToLocal(v);
  Position()->Translate(v);
}

void TGLCamera::MoveTargetInEyeSpace(Single forwardDistance, Single rightDistance, Single upDistance) {
  if (!FTargetObject) return;
  TVector4f v = AbsoluteEyeSpaceVector(forwardDistance, rightDistance, upDistance);
  // The directions are the camera's, but the offset must be expressed in the space of the target's
  // own parent.
  if (FTargetObject->Parent()) v = FTargetObject->Parent()->AbsoluteToLocal(v);
  FTargetObject->Position()->Translate(v);
}

void TGLCamera::RotateObject(TGLBaseSceneObject* obj, Single pitchDelta, Single turnDelta, Single rollDelta) {
  if (!obj) return;
  TVector4f u = AbsoluteUp(), f, r;
  // With a target the up axis is rebuilt at right angles to the line of sight, so that turning and
  // pitching follow what is seen.
  if (FTargetObject) {
    f = AbsoluteVectorToTarget();
    r = Dir4fCross(f, u);
    u = Dir4fCross(r, f);
  } else {
    f = AbsoluteDirection();
    r = Dir4fCross(f, u);
  }
  // Scale and position are saved, because the matrix loses its scale below and SetMatrix replaces
  // the whole transformation; both are put back at the end.
  TVector4f scale = obj->Scale()->AsVector();
  TVector4f pos = obj->Position()->AsVector();
  TMatrix4f m = obj->Matrix();
  Mat4fOrthonormalizeInPlace(m);
  const Single deltas[3] = {rollDelta, turnDelta, pitchDelta};
  const TVector4f* axes[3] = {&f, &u, &r};
  // Roll is applied first, then turn, then pitch. The object itself does not change until
  // SetMatrix, so all the axes are converted with its starting orientation.
  for (int i = 0; i < 3; ++i) {
    if (deltas[i] == 0) continue;
    TVector4f axis = obj->AbsoluteToLocal(*axes[i]);
    m = Mat4fMultiply(Mat4fRotationAxis(Vec3fFromVec4f(axis), FloatDegreesToRadians(deltas[i])), m);
  }
  obj->SetMatrix(m);
  obj->Scale()->SetAsVector(scale);
  obj->Position()->SetAsVector(pos);
}

void TGLCamera::RotateTarget(Single pitchDelta, Single turnDelta, Single rollDelta) {
  if (FTargetObject) RotateObject(FTargetObject, pitchDelta, turnDelta, rollDelta);
}

void TGLCamera::AutoLeveling(Single Factor) {
  TVector4f up = Up()->AsVector();
  // A unit Up along Y can give a cosine a hair beyond 1: kept in range so the
  // angle stays a number.
  Single a = FloatRadiansToDegrees(FloatArcCos(FloatClamp(Vec3fDot({up.X, up.Y, up.Z}, YVector), -1, 1)));
  // The axis that carries Y to the current up. It has no length when up points along Y or straight
  // against it, and then nothing is turned.
  TVector4f v = Dir4fCross({0, 1, 0, 0}, up);
  if (a > 1 && Vec4fLength3(v) > 0) {
    // The right vector is taken before up changes; crossing the new up with it gives a direction
    // at right angles to the new up.
    TVector4f r = Dir4fCross(Direction()->AsVector(), up);
    // Only part of the tilt is removed in a call: a tilt of 30 gives a step of 3 with a Factor of
    // 1 and 1.5 with a Factor of 2.
    Vec4fRotateInPlace(up, v, a / (Factor * 10));
    up = Dir4fNormalized(up);
    Up()->SetDirectVector(up);
    Direction()->SetDirectVector(Dir4fCross(up, r));
    Rotation()->SetZ(-FloatRadiansToDegrees(std::atan2(r.Y, std::sqrt(r.X * r.X + r.Z * r.Z))));
  }
}

void TGLCamera::Reset(TGLStageBuffer* aSceneBuffer) {
  Rotation()->SetZ(0);
  FFocalLength = 50;
  // Called for its FNearPlane, which must match the new focal length before the distance below is
  // derived from it. This needs a current GL context.
  ApplyPerspective(aSceneBuffer->ViewPort(), aSceneBuffer->Width(), aSceneBuffer->Height(),
                   aSceneBuffer->RenderDPI());
  Up()->SetDirectVector({0, 1, 0, 0});
  Single d = Single(std::min(aSceneBuffer->Width(), aSceneBuffer->Height()));
  // With a shorter window side of 600 and a near plane of 0.5, the camera is placed 0.5 * 600 *
  // 0.25 = 75 along Z, looking back at the origin.
  Position()->SetAsVector({0, 0, FNearPlane * d * 0.25f, 1});
  Direction()->SetVector(0, 0, -1);
  TransformationChanged();
}

void TGLCamera::ZoomAll(TGLStageBuffer* aSceneBuffer) {
  Single d = Single(std::min(aSceneBuffer->Width(), aSceneBuffer->Height()));
  Position()->SetDirectVector({0, 0, 0, 1});
  // Backs away from the origin along the present view direction, by the distance Reset uses but
  // with the near plane of the latest ApplyPerspective call.
  Move(-FNearPlane * d * 0.25f);
  TVector4f p = Position()->AsVector();
  // The negated position points from the camera back to the origin.
  Direction()->SetVector(-p.X, -p.Y, -p.Z);
}

TVector4f TGLCamera::ViewVector() {
  if (FTargetObject) return Dir(Vec4fSub(FTargetObject->AbsolutePosition(), AbsolutePosition()));
  return Direction()->AsVector();
}

TVector4f TGLCamera::ScreenDeltaToVector(Integer deltaX, Integer deltaY, Single ratio, const TVector4f& planeNormal) {
  TVector4f v = ViewVector();
  // Removes the part of the view along the normal, leaving the forward direction within the plane;
  // planeNormal has to be of unit length for this. A view of (0, -3, -4) over a plane with normal
  // Y becomes (0, 0, -1), and r is (1, 0, 0), so deltaX moves along X and deltaY away from the
  // viewer.
  Vec4fAddScaledInPlace(v, planeNormal, -Vec4fDot(v, planeNormal));
  v = Dir4fNormalized(v);
  TVector4f r = Dir4fCross(v, planeNormal);
  TVector4f result{0, 0, 0, 0};
  Vec4fAddScaledInPlace(result, r, deltaX * ratio);
  Vec4fAddScaledInPlace(result, v, deltaY * ratio);
  return result;
}

TVector4f TGLCamera::ScreenDeltaToVectorXY(Integer deltaX, Integer deltaY, Single ratio) {
  TVector4f v = ViewVector();
  Single l = std::sqrt(v.X * v.X + v.Y * v.Y);
  // Dividing by l makes the result independent of the view's length. Looking straight along Z
  // leaves l near 0, so the division is skipped and the result is close to zero. For a view of (0,
  // 2, -1), deltas 10 and 5 and a ratio of 1, f is 0.5 and the result is (10, 5, 0, 0).
  Single f = l <= 1e-10f ? ratio : ratio / l;
  Single b = deltaX * f, c = deltaY * f;
  return {v.Y * b + v.X * c, v.Y * c - v.X * b, 0, 0};
}

TVector4f TGLCamera::ScreenDeltaToVectorXZ(Integer deltaX, Integer deltaY, Single ratio) {
  TVector4f v = ViewVector();
  Single l = std::sqrt(v.X * v.X + v.Z * v.Z);
  Single f = l <= 1e-10f ? ratio : ratio / l;
  Single b = deltaX * f, c = deltaY * f;
  // Works as the XY form does, with Z as the depth axis: a view of (0, -1, -2) with deltas 10 and
  // 5 and a ratio of 1 gives (10, 0, -5, 0).
  return {-v.Z * b + v.X * c, 0, v.Z * c + v.X * b, 0};
}

TVector4f TGLCamera::ScreenDeltaToVectorYZ(Integer deltaX, Integer deltaY, Single ratio) {
  TVector4f v = ViewVector();
  Single l = std::sqrt(v.Y * v.Y + v.Z * v.Z);
  Single f = l <= 1e-10f ? ratio : ratio / l;
  Single b = deltaX * f, c = deltaY * f;
  // For a view of (-5, 0, 2) with the same deltas and ratio this gives (0, 10, 5, 0).
  return {0, v.Z * b + v.Y * c, v.Z * c - v.Y * b, 0};
}

void TGLCamera::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  // The camera draws nothing of its own and ignores ARenderSelf. The count is tested because an
  // empty list would give the range 0 to -1.
  if (ARenderChildren && Count() > 0) RenderChildren(0, Count() - 1, ARci);
}
