#pragma once
// The camera: its placement and aim give the view matrix, its optical
// settings (focal length, depth of view, near-plane bias, scene scale, style)
// the projection of a viewport. With a target object it always looks at the
// target. It also offers the navigation of interactive viewers: orbiting the
// target, changing the distance to it, moving in eye space.
#include <functional>

#include "scene3d/scene/GLBaseSceneObject.h"

class TGLStageBuffer;

enum TGLCameraStyle : Byte {
  csPerspective, csOrthogonal, csOrtho2D, csCustom, csInfinitePerspective, csPerspectiveKeepFOV
};
enum TGLCameraKeepFOVMode : Byte { ckmHorizontalFOV, ckmVerticalFOV };

using TOnCustomPerspective = std::function<void(const TRectangle& viewport, Integer width, Integer height,
                                                Integer DPI, Single& viewPortRadius)>;

class TGLCamera : public TGLBaseSceneObject {
  KESTRANE_CLASS(TGLCamera, TGLBaseSceneObject)
public:
  explicit TGLCamera(TComponent* AOwner);
  ~TGLCamera() override;
  void BeforeDestruction() override;
  void Assign(const TPersistent* Source) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  Single FocalLength() const { return FFocalLength; }
  void SetFocalLength(Single AValue);
  Single DepthOfView() const { return FDepthOfView; }
  void SetDepthOfView(Single AValue);
  Single NearPlaneBias() const { return FNearPlaneBias; }
  void SetNearPlaneBias(Single AValue);
  Single SceneScale() const { return FSceneScale; }
  void SetSceneScale(Single AValue);
  TGLCameraStyle CameraStyle() const { return FCameraStyle; }
  void SetCameraStyle(TGLCameraStyle AValue);
  TGLCameraKeepFOVMode KeepFOVMode() const { return FKeepFOVMode; }
  void SetKeepFOVMode(TGLCameraKeepFOVMode AValue);
  TGLBaseSceneObject* TargetObject() const { return FTargetObject; }
  void SetTargetObject(TGLBaseSceneObject* val);
  Single NearPlane() const { return FNearPlane; }
  Single ViewPortRadius() const { return FViewPortRadius; }
  const TVector4f& LastDirection() const { return FLastDirection; }

  Single GetFieldOfView(Single AViewportDimension) const;
  void SetFieldOfView(Single AFieldOfView, Single AViewportDimension);

  // The view matrix onto the current context's transformation stack.
  void Apply();
  // The projection of the viewport onto the current context's stack.
  void ApplyPerspective(const TRectangle& AViewport, Integer AWidth, Integer AHeight, Integer ADPI);

  TVector4f AbsoluteVectorToTarget();
  TVector4f AbsoluteRightVectorToTarget();
  TVector4f AbsoluteUpVectorToTarget();
  TVector4f AbsoluteEyeSpaceVector(Single forwardDistance, Single rightDistance, Single upDistance);
  Single DistanceToTarget();
  bool PointInFront(const TVector4f& point);

  void MoveAroundTarget(Single pitchDelta, Single turnDelta);
  void MoveAllAroundTarget(Single pitchDelta, Single turnDelta);
  void AdjustDistanceToTarget(Single distanceRatio);
  void MoveInEyeSpace(Single forwardDistance, Single rightDistance, Single upDistance);
  void MoveTargetInEyeSpace(Single forwardDistance, Single rightDistance, Single upDistance);
  void RotateObject(TGLBaseSceneObject* obj, Single pitchDelta, Single turnDelta, Single rollDelta = 0);
  void RotateTarget(Single pitchDelta, Single turnDelta, Single rollDelta = 0);
  void AutoLeveling(Single Factor);
  void Reset(TGLStageBuffer* aSceneBuffer);
  void ZoomAll(TGLStageBuffer* aSceneBuffer);
  TVector4f ScreenDeltaToVector(Integer deltaX, Integer deltaY, Single ratio, const TVector4f& planeNormal);
  TVector4f ScreenDeltaToVectorXY(Integer deltaX, Integer deltaY, Single ratio);
  TVector4f ScreenDeltaToVectorXZ(Integer deltaX, Integer deltaY, Single ratio);
  TVector4f ScreenDeltaToVectorYZ(Integer deltaX, Integer deltaY, Single ratio);

  bool RayCastIntersect(const TVector4f&, const TVector4f&, TVector4f* = nullptr, TVector4f* = nullptr) override {
    return false;
  }
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;

  TNotifyEvent DeferredApply;
  TOnCustomPerspective OnCustomPerspective;

private:
  // The vector towards the target, or the stored Direction without one.
  TVector4f ViewVector();

  Single FFocalLength = 50;
  Single FDepthOfView = 100;
  Single FNearPlane = 0;
  Single FNearPlaneBias = 1;
  Single FViewPortRadius = 0;
  TGLBaseSceneObject* FTargetObject = nullptr;
  TVector4f FLastDirection{0, 0, -1, 0};
  TGLCameraStyle FCameraStyle = csPerspective;
  TGLCameraKeepFOVMode FKeepFOVMode = ckmHorizontalFOV;
  Single FSceneScale = 1;
  bool FDesign = false;
  Double FFOVY = -1;
  Double FFOVX = -1;
};
