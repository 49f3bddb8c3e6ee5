/*
 * Draws scene objects in several ways and publishes their streamable properties at program start.
 * Drawing enters through DoRender, whose flags choose the object itself, its children or both;
 * except for proxies, the object's own part ends in DrawSelf, which picks immediate commands or a
 * display list from the object's style. Materials wrap that step in passes, and camera-invariant
 * objects replace the matrices around it. A proxy holds a pointer to a master it does not own,
 * redirects drawing and geometry queries to it, and relies on free notifications to drop the
 * pointer in time.
 */
#include "scene3d/scene/GLStageObjects.h"

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLBehaviours.h"
#include "scene3d/scene/GLStage.h"

namespace {
constexpr const char* kUnit = "GLStage";

// Draws the object itself: its display list, or its commands directly.
void DrawSelf(TGLBaseSceneObject* obj, TRenderContextInfo& rci) {
  // While amalgamating, the commands are issued directly even for an object that normally has a
  // list, because OpenGL cannot start compiling one display list inside another.
  if (obj->ObjectStyle().Contains(osDirectDraw) || rci.amalgamating)
    obj->BuildList(rci);
  else
    rci.GLStates->CallList(obj->GetHandle(rci));
}
}  // namespace

namespace {
// The value itself carries nothing; initialising it runs the lambda once during static
// initialisation, which registers the properties.
const bool cPublished = [] {
  TPublished<TGLStageObject> stage;
  PublishSceneObjectProperties(stage);
  stage.Str(u"Hint", &TGLStageObject::Hint, &TGLStageObject::SetHint)
      .Object(u"Material", &TGLStageObject::Material, &TGLStageObject::SetMaterial);
  TPublished<TGLImmaterialSceneObject> immaterial;
  PublishSceneObjectProperties(immaterial);
  immaterial.Str(u"Hint", &TGLImmaterialSceneObject::Hint, &TGLImmaterialSceneObject::SetHint);
  TPublished<TGLDirectOpenGL>()
      .Bool(u"UseBuildList", &TGLDirectOpenGL::UseBuildList, &TGLDirectOpenGL::SetUseBuildList)
      .Bool(u"Blend", &TGLDirectOpenGL::Blend, &TGLDirectOpenGL::SetBlend);
  TPublished<TGLProxyObject> proxy;
  PublishSceneObjectProperties(proxy);
  // The option names stand in the order of the TGLProxyObjectOption enumerators, so a change to
  // the enum has to be made here too.
  proxy.Object(u"MasterObject", &TGLProxyObject::MasterObject, &TGLProxyObject::SetMasterObject)
      .Set(u"ProxyOptions", &TGLProxyObject::ProxyOptions, &TGLProxyObject::SetProxyOptions,
           {u"pooEffects", u"pooObjects", u"pooTransformation"});
  return true;
}();
}  // namespace

// ==== Objects with a material ================================================================

TGLCustomSceneObject::TGLCustomSceneObject(TComponent* AOwner) : TGLBaseSceneObject(AOwner) {
  FMaterial = CreateObjectMaterial(this);
}

TGLCustomSceneObject::~TGLCustomSceneObject() { FreeObject(FMaterial); }

void TGLCustomSceneObject::Assign(const TPersistent* Source) {
  // The material is copied by content, since each object frees its own in the destructor. A source
  // of another class skips this block but still reaches the base Assign.
  if (auto* src = dynamic_cast<const TGLCustomSceneObject*>(Source)) {
    FMaterial->Assign(src->FMaterial);
    FHint = src->FHint;
  }
  TGLBaseSceneObject::Assign(Source);
}

void TGLCustomSceneObject::Loaded() {
  TGLBaseSceneObject::Loaded();
  FMaterial->Loaded();
}

void TGLCustomSceneObject::DestroyHandle() {
  TGLBaseSceneObject::DestroyHandle();
  FMaterial->DestroyHandles();
}

// Copies the settings of AValue into the owned material; the caller keeps AValue.
void TGLCustomSceneObject::SetMaterial(const TGLAbstractObjectMaterial* AValue) {
  FMaterial->Assign(AValue);
  NotifyChange(this);
}

void TGLCustomSceneObject::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  if (ARenderSelf) {
    if (ARci.ignoreMaterials) {
      DrawSelf(this, ARci);
    } else {
      FMaterial->Apply(ARci);
      // The body runs at least once, and UnApply returning true asks for another pass: a material
      // that answers true and then false has the geometry drawn twice. Children come after the
      // last UnApply, outside this object's passes.
      do {
        DrawSelf(this, ARci);
      } while (FMaterial->UnApply(ARci));
    }
  }
  if (ARenderChildren) RenderChildren(0, Count() - 1, ARci);
}

// ==== The root and immaterial objects ========================================================

TGLStageRootObject::TGLStageRootObject(TComponent* AOwner) : TGLBaseSceneObject(AOwner) {
  // The check has to come before the static_cast below, which verifies nothing at run time. A null
  // owner fails it as well.
  glassert::Check(dynamic_cast<TGLStage*>(AOwner) != nullptr, String(), kUnit, 5796);
  FObjectStyle.Include(osDirectDraw);
  SetScene(static_cast<TGLStage*>(AOwner));
}

void TGLImmaterialSceneObject::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  if (ARenderSelf) DrawSelf(this, ARci);
  if (ARenderChildren) RenderChildren(0, Count() - 1, ARci);
}

void TGLCameraInvariantObject::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLCameraInvariantObject*>(Source))
    FCamInvarianceMode = src->FCamInvarianceMode;
  TGLImmaterialSceneObject::Assign(Source);
}

void TGLCameraInvariantObject::SetCamInvarianceMode(TGLCameraInvarianceMode val) {
  if (FCamInvarianceMode == val) return;
  FCamInvarianceMode = val;
  NotifyChange(this);
}

// Both modes change the view matrix and then load the object's own matrix alone as model matrix,
// so transformations accumulated from its parents do not reach it.
void TGLCameraInvariantObject::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  if (FCamInvarianceMode == cimNone) {
    TGLImmaterialSceneObject::DoRender(ARci, ARenderSelf, ARenderChildren);
    return;
  }
  TGLTransformation* t = ARci.PipelineTransformation;
  t->Push();
  // Pops on every way out, including an exception thrown while drawing, so the matrix stack stays
  // balanced.
  struct TPop {
    TGLTransformation* t;
    ~TPop() { t->Pop(); }
  } pop{t};
  switch (FCamInvarianceMode) {
    case cimPosition:
      // Moving the world by the camera position first cancels the translation in the view, while
      // its rotation still applies. With the camera at (10,0,0), an object at (1,0,0) is shifted
      // to (11,0,0) and so appears one unit from the camera.
      t->SetViewMatrix(Mat4fMultiply(Mat4fFromTranslation4f(ARci.cameraPosition), t->ViewMatrix()));
      break;
    case cimOrientation:
      // The camera's view is discarded entirely, rotation and translation alike; only a flip of
      // the Y and Z axes remains.
      t->SetViewMatrix(Mat4fFromScale({1, -1, -1}));
      break;
    default:
      glassert::Fail(String(), kUnit, 6690);
  }
  t->SetModelMatrix(Matrix());
  if (ARenderSelf) DrawSelf(this, ARci);
  if (ARenderChildren) RenderChildren(0, Count() - 1, ARci);
}

TGLDirectOpenGL::TGLDirectOpenGL(TComponent* AOwner) : TGLImmaterialSceneObject(AOwner) {
  FObjectStyle.Include(osDirectDraw);
}

void TGLDirectOpenGL::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLDirectOpenGL*>(Source)) {
    // Goes through the setter so that osDirectDraw follows the copied flag.
    SetUseBuildList(src->FUseBuildList);
    OnRender = src->OnRender;
    FBlend = src->FBlend;
  }
  TGLImmaterialSceneObject::Assign(Source);
}

// Keeps the flag and the style opposite: osDirectDraw is present exactly when no build list is
// wanted, and DrawSelf looks only at the style.
void TGLDirectOpenGL::SetUseBuildList(bool val) {
  if (FUseBuildList == val) return;
  FUseBuildList = val;
  if (val)
    FObjectStyle.Exclude(osDirectDraw);
  else
    FObjectStyle.Include(osDirectDraw);
}

void TGLDirectOpenGL::SetBlend(bool val) {
  if (FBlend == val) return;
  FBlend = val;
  StructureChanged();
}

void TGLDirectOpenGL::BuildList(TRenderContextInfo& rci) {
  if (!OnRender) return;
  CurrentMultitextureCoordinator()->MapTexCoordToMain();
  FireSceneEvent(OnRender, this, rci);
}

TGLRenderPoint::TGLRenderPoint(TComponent* AOwner) : TGLImmaterialSceneObject(AOwner) {
  FObjectStyle.Include(osDirectDraw);
}

TGLRenderPoint::~TGLRenderPoint() = default;

// Registrants are told here, before the destructors run, so the sender they receive is still a
// complete object.
void TGLRenderPoint::BeforeDestruction() {
  Clear();
  TGLImmaterialSceneObject::BeforeDestruction();
}

void TGLRenderPoint::BuildList(TRenderContextInfo& rci) {
  for (size_t i = 0; i < FCallBacks.size(); ++i) FireSceneEvent(FCallBacks[i], this, rci);
}

// The three vectors run in parallel: one index is one registration, so each change must touch all
// three. Keys are not checked for duplicates; a key given twice is called twice.
void TGLRenderPoint::RegisterCallBack(const void* key, const TDirectRenderEvent& renderEvent,
                                      const TNotifyEvent& renderPointFreed) {
  FKeys.push_back(key);
  FCallBacks.push_back(renderEvent);
  FFreeCallBacks.push_back(renderPointFreed);
}

// Removes the earliest registration with this key and leaves later duplicates. An unknown key
// changes nothing, and the freed event is not fired.
void TGLRenderPoint::UnRegisterCallBack(const void* key) {
  for (size_t i = 0; i < FKeys.size(); ++i)
    if (FKeys[i] == key) {
      FKeys.erase(FKeys.begin() + i);
      FCallBacks.erase(FCallBacks.begin() + i);
      FFreeCallBacks.erase(FFreeCallBacks.begin() + i);
      return;
    }
}

void TGLRenderPoint::Clear() {
  while (!FCallBacks.empty()) {
    // The event is copied and its entry removed before the call, so a registrant that unregisters
    // in response no longer finds this entry. Registrations A, B, C are told in the order C, B, A.
    TNotifyEvent freed = FFreeCallBacks.back();
    FKeys.pop_back();
    FCallBacks.pop_back();
    FFreeCallBacks.pop_back();
    FireSceneEvent(freed, this);
  }
}

// ==== Proxies ================================================================================

TGLProxyObject::TGLProxyObject(TComponent* AOwner) : TGLBaseSceneObject(AOwner) {}

void TGLProxyObject::BeforeDestruction() {
  // Withdraws the free notification, so the master does not keep a reference to a destroyed proxy.
  SetMasterObject(nullptr);
  TGLBaseSceneObject::BeforeDestruction();
}

void TGLProxyObject::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLProxyObject*>(Source)) SetMasterObject(src->FMasterObject);
  TGLBaseSceneObject::Assign(Source);
}

void TGLProxyObject::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FMasterObject) SetMasterObject(nullptr);
  TGLBaseSceneObject::Notification(AComponent, Operation);
}

// Moves the free notification from the old master to the new one; Notification relies on it to
// clear the pointer when the master is removed. Null is allowed and leaves the proxy without a
// master.
void TGLProxyObject::SetMasterObject(TGLBaseSceneObject* Value) {
  if (FMasterObject == Value) return;
  if (FMasterObject) FMasterObject->RemoveFreeNotification(this);
  FMasterObject = Value;
  if (FMasterObject) FMasterObject->FreeNotification(this);
  StructureChanged();
}

void TGLProxyObject::SetProxyOptions(TGLProxyObjectOptions Value) {
  if (FProxyOptions == Value) return;
  FProxyOptions = Value;
  StructureChanged();
}

TVector4f TGLProxyObject::BarycenterAbsolutePosition() {
  if (!FMasterObject) return TGLBaseSceneObject::BarycenterAbsolutePosition();
  // Takes the master's offset from origin to barycentre and shifts the proxy's position by it just
  // long enough to read the absolute result. For a master at (5,0,0) with barycentre (5,1,0), an
  // unparented proxy at (2,0,0) answers (2,1,0).
  TVector4f offset = Vec4fSub(FMasterObject->BarycenterAbsolutePosition(), FMasterObject->AbsolutePosition());
  offset.W = 0;
  Position()->Translate(offset);
  TVector4f r = AbsolutePosition();
  Position()->Translate(Vec4fNegated(offset));
  return r;
}

TVector4f TGLProxyObject::AxisAlignedDimensionsUnscaled() {
  return FMasterObject ? FMasterObject->AxisAlignedDimensionsUnscaled()
                       : TGLBaseSceneObject::AxisAlignedDimensionsUnscaled();
}

TVector4f TGLProxyObject::AxisAlignedDimensions() {
  if (!FMasterObject) return TGLBaseSceneObject::AxisAlignedDimensions();
  TVector4f r = FMasterObject->AxisAlignedDimensionsUnscaled();
  // One scale is applied, not both: the master's with pooTransformation, otherwise the proxy's.
  // Unscaled dimensions (1,2,3) with a chosen scale of (2,2,2) give (2,4,6).
  TVector4f s = FProxyOptions.Contains(pooTransformation) ? FMasterObject->Scale()->AsVector() : Scale()->AsVector();
  r.X *= s.X;
  r.Y *= s.Y;
  r.Z *= s.Z;
  return r;
}

bool TGLProxyObject::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                      TVector4f* intersectPoint, TVector4f* intersectNormal) {
  if (!FMasterObject) return false;
  // The ray is carried through the proxy's local space to the place where the master really
  // stands, and the hit is carried back. With an unrotated proxy at (10,0,0) and master at the
  // origin, a start of (10,0,5) becomes (0,0,5), and a hit at (0,0,1) returns as (10,0,1).
  TVector4f start = FMasterObject->LocalToAbsolute(AbsoluteToLocal(rayStart));
  TVector4f vec = Dir4fNormalized(FMasterObject->LocalToAbsolute(AbsoluteToLocal(rayVector)));
  if (!FMasterObject->RayCastIntersect(start, vec, intersectPoint, intersectNormal)) return false;
  if (intersectPoint) *intersectPoint = LocalToAbsolute(FMasterObject->AbsoluteToLocal(*intersectPoint));
  if (intersectNormal) *intersectNormal = LocalToAbsolute(FMasterObject->AbsoluteToLocal(*intersectNormal));
  return true;
}

TGLSilhouette* TGLProxyObject::GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) {
  return FMasterObject ? FMasterObject->GenerateSilhouette(silhouetteParameters) : nullptr;
}

void TGLProxyObject::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  // A master whose subtree holds this proxy reaches it again: the cycle is
  // drawn once.
  if (FRendering) return;
  FRendering = true;
  // Clears the guard even when drawing throws; left set, it would keep the proxy from drawing
  // again.
  struct TReset {
    bool& f;
    ~TReset() { f = false; }
  } reset{FRendering};
  bool drawEffects = FMasterObject && FProxyOptions.Contains(pooEffects) && FMasterObject->Effects()->Count() > 0;
  if (FMasterObject && FProxyOptions.Contains(pooObjects)) {
    bool saved = ARci.proxySubObject;
    ARci.proxySubObject = true;
    // Restored at the end of this block, so the proxy's own children below are drawn with the
    // caller's value.
    struct TRestore {
      TRenderContextInfo& r;
      bool v;
      ~TRestore() { r.proxySubObject = v; }
    } restore{ARci, saved};
    if (FProxyOptions.Contains(pooTransformation))
      ARci.PipelineTransformation->SetModelMatrix(
          Mat4fMultiply(FMasterObject->Matrix(), ARci.PipelineTransformation->ModelMatrix()));
    // The master's children are drawn whenever it has some, regardless of ARenderChildren, which
    // governs only the proxy's own children.
    FMasterObject->DoRender(ARci, ARenderSelf, FMasterObject->Count() > 0);
  }
  if (ARenderChildren && Count() > 0) RenderChildren(0, Count() - 1, ARci);
  if (drawEffects) FMasterObject->Effects()->RenderPostEffects(ARci);
  ClearStructureChanged();
}
