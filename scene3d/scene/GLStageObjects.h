#pragma once
// The object classes that differ only in how they draw: objects with a
// material (drawn inside its Apply/UnApply passes), the scene's root, objects
// drawn without their material, camera-invariant objects, objects drawn by an
// event, render points with registered callbacks, and proxies that draw
// another object in their own place.
#include <vector>

#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLObjectMaterial.h"
#include "scene3d/scene/GLStageBuffer.h"

class TGLCustomSceneObject : public TGLBaseSceneObject {
  KESTRANE_CLASS(TGLCustomSceneObject, TGLBaseSceneObject)
public:
  explicit TGLCustomSceneObject(TComponent* AOwner);
  ~TGLCustomSceneObject() override;
  void Assign(const TPersistent* Source) override;
  void Loaded() override;
  bool Blended() override { return FMaterial->Blended(); }
  void DestroyHandle() override;
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;

  TGLAbstractObjectMaterial* Material() const { return FMaterial; }
  void SetMaterial(const TGLAbstractObjectMaterial* AValue);
  const String& Hint() const { return FHint; }
  void SetHint(const String& v) { FHint = v; }

private:
  TGLAbstractObjectMaterial* FMaterial = nullptr;
  String FHint;
};

class TGLStageObject : public TGLCustomSceneObject {
  KESTRANE_CLASS(TGLStageObject, TGLCustomSceneObject)
public:
  using TGLCustomSceneObject::TGLCustomSceneObject;
};

// The root of a scene's tree: made by the scene (its owner), draws nothing
// itself.
class TGLStageRootObject : public TGLBaseSceneObject {
  KESTRANE_CLASS(TGLStageRootObject, TGLBaseSceneObject)
public:
  // The owner must be a scene (else an assertion fails).
  explicit TGLStageRootObject(TComponent* AOwner);
};

class TGLImmaterialSceneObject : public TGLCustomSceneObject {
  KESTRANE_CLASS(TGLImmaterialSceneObject, TGLCustomSceneObject)
public:
  using TGLCustomSceneObject::TGLCustomSceneObject;
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;
};

enum TGLCameraInvarianceMode : Byte { cimNone, cimPosition, cimOrientation };

class TGLCameraInvariantObject : public TGLImmaterialSceneObject {
  KESTRANE_CLASS(TGLCameraInvariantObject, TGLImmaterialSceneObject)
public:
  using TGLImmaterialSceneObject::TGLImmaterialSceneObject;
  void Assign(const TPersistent* Source) override;
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;
  TGLCameraInvarianceMode CamInvarianceMode() const { return FCamInvarianceMode; }
  void SetCamInvarianceMode(TGLCameraInvarianceMode val);

private:
  TGLCameraInvarianceMode FCamInvarianceMode = cimNone;
};

// Drawn by its OnRender event: every frame, or compiled into a display list
// with UseBuildList.
class TGLDirectOpenGL : public TGLImmaterialSceneObject {
  KESTRANE_CLASS(TGLDirectOpenGL, TGLImmaterialSceneObject)
public:
  explicit TGLDirectOpenGL(TComponent* AOwner);
  void Assign(const TPersistent* Source) override;
  bool Blended() override { return FBlend; }
  TVector4f AxisAlignedDimensionsUnscaled() override { return {0, 0, 0, 0}; }
  void BuildList(TRenderContextInfo& rci) override;
  bool UseBuildList() const { return FUseBuildList; }
  void SetUseBuildList(bool val);
  bool Blend() const { return FBlend; }
  void SetBlend(bool val);
  TDirectRenderEvent OnRender;

private:
  bool FUseBuildList = false;
  bool FBlend = false;
};

// Calls the render events registered with it, in order. A registration is
// known by the key its registrant gives.
class TGLRenderPoint : public TGLImmaterialSceneObject {
  KESTRANE_CLASS(TGLRenderPoint, TGLImmaterialSceneObject)
public:
  explicit TGLRenderPoint(TComponent* AOwner);
  ~TGLRenderPoint() override;
  void BeforeDestruction() override;
  void BuildList(TRenderContextInfo& rci) override;
  void RegisterCallBack(const void* key, const TDirectRenderEvent& renderEvent, const TNotifyEvent& renderPointFreed);
  void UnRegisterCallBack(const void* key);
  // Tells every registrant, last first, and drops the registrations.
  void Clear();
  Integer CallBackCount() const { return static_cast<Integer>(FCallBacks.size()); }

private:
  std::vector<const void*> FKeys;
  std::vector<TDirectRenderEvent> FCallBacks;
  std::vector<TNotifyEvent> FFreeCallBacks;
};

enum TGLProxyObjectOption : Byte { pooEffects, pooObjects, pooTransformation };
using TGLProxyObjectOptions = TSet<TGLProxyObjectOption>;

class TGLProxyObject : public TGLBaseSceneObject {
  KESTRANE_CLASS(TGLProxyObject, TGLBaseSceneObject)
public:
  explicit TGLProxyObject(TComponent* AOwner);
  void BeforeDestruction() override;
  void Assign(const TPersistent* Source) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TVector4f BarycenterAbsolutePosition() override;
  TVector4f AxisAlignedDimensions() override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) override;
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;

  TGLBaseSceneObject* MasterObject() const { return FMasterObject; }
  virtual void SetMasterObject(TGLBaseSceneObject* Value);
  TGLProxyObjectOptions ProxyOptions() const { return FProxyOptions; }
  void SetProxyOptions(TGLProxyObjectOptions Value);

private:
  TGLBaseSceneObject* FMasterObject = nullptr;
  TGLProxyObjectOptions FProxyOptions{pooEffects, pooObjects, pooTransformation};
  bool FRendering = false;
};
