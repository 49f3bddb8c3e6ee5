#pragma once
// The node of the scene tree. Its place in the tree (parent and children,
// kept apart from component ownership: the owner frees a node, the parent
// draws and transforms it), its placement (Position, Direction, Up, Scale and
// the recorded pitch, turn and roll angles), the local, absolute and inverse
// absolute matrices derived from them lazily under change flags, movement and
// orbits, bounding boxes and hit tests, and the render walk every object of a
// scene takes part in: culling, model matrix, display list, children in
// their sorting order.
#include <memory>
#include <utility>
#include <vector>

#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/foundation/GLGeometryBB.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "scene3d/foundation/GLSilhouette.h"
#include "scene3d/scene/GLRenderContextInfo.h"

class TGLBehaviours;
class TGLObjectEffects;
class TGLBaseBehaviour;
struct TXCollectionItemClassInfo;
class TGLCamera;

// Calls an event through a copy of its handler, so a handler that frees the
// object holding it still runs to its end.
template <class F, class... A>
void FireSceneEvent(const F& Handler, A&&... Args) {
  if (!Handler) return;
  F copy = Handler;
  copy(std::forward<A>(Args)...);
}

enum TGLObjectStyle : Byte { osDirectDraw, osIgnoreDepthBuffer, osNoVisibilityCulling };
using TGLObjectStyles = TSet<TGLObjectStyle>;
enum TObjectChange : Byte { ocTransformation, ocAbsoluteMatrix, ocInvAbsoluteMatrix, ocStructure };
using TObjectChanges = TSet<TObjectChange>;
enum TObjectBBChange : Byte { oBBcChild, oBBcStructure };
using TObjectBBChanges = TSet<TObjectBBChange>;

class TGLBaseSceneObject : public TGLCoordinatesUpdateAbleComponent {
  KESTRANE_CLASS(TGLBaseSceneObject, TGLCoordinatesUpdateAbleComponent)
public:
  explicit TGLBaseSceneObject(TComponent* AOwner);
  ~TGLBaseSceneObject() override;
  // Leaves the tree while the object is still whole: cameras of the subtree
  // are freed first, then the object leaves its parent and frees the
  // children that remain; then the component's own steps.
  void BeforeDestruction() override;

  // A new object of class T owned by aParentOwner and added as its child.
  template <class T>
  static T* CreateAsChild(TGLBaseSceneObject* aParentOwner) {
    T* obj = CreateObject<T>(aParentOwner);
    aParentOwner->AddChild(obj);
    return obj;
  }

  // ---- The tree ---------------------------------------------------------------
  virtual void SetScene(TGLStage* Value);
  TGLStage* Scene() const { return FScene; }
  TGLBaseSceneObject* Parent() const { return FParent; }
  void SetParent(TGLBaseSceneObject* Value) { MoveTo(Value); }
  // A new child of class T whose component owner is this object's owner.
  template <class T>
  T* AddNewChild() {
    T* obj = CreateObject<T>(Owner());
    AddChild(obj);
    return obj;
  }
  template <class T>
  T* AddNewChildFirst() {
    T* obj = CreateObject<T>(Owner());
    Insert(0, obj);
    return obj;
  }
  virtual void AddChild(TGLBaseSceneObject* AChild);
  virtual void Insert(Integer AIndex, TGLBaseSceneObject* AChild);
  virtual void Remove(TGLBaseSceneObject* aChild, bool keepChildren);
  virtual void MoveTo(TGLBaseSceneObject* newParent);
  virtual void DeleteChildren();
  Integer Count() const { return FChildren ? FChildren->Count() : 0; }
  // The i-th child; nullptr without children.
  TGLBaseSceneObject* Children(Integer i) const;
  TGLBaseSceneObject* Get(Integer i) const { return Children(i); }
  Integer IndexOfChild(TGLBaseSceneObject* aChild) const;
  Integer Index() const;
  void SetIndex(Integer aValue);
  bool HasSubChildren() const;
  TGLBaseSceneObject* FindChild(const String& aName, bool ownChildrenOnly) const;
  void ExchangeChildren(Integer anIndex1, Integer anIndex2);
  void ExchangeChildrenSafe(Integer anIndex1, Integer anIndex2);
  void MoveChildUp(Integer anIndex);
  void MoveChildDown(Integer anIndex);
  void MoveChildFirst(Integer anIndex);
  void MoveChildLast(Integer anIndex);
  void MoveUp();
  void MoveDown();
  void MoveFirst();
  void MoveLast();
  // Releases the display list (names in every context); descendants with
  // more GPU objects extend it.
  virtual void DestroyHandle();
  // DestroyHandle on every child subtree, then on this object.
  void DestroyHandles();
  bool ListHandleAllocated();
  TGLListHandle* ListHandle() const { return FListHandle.get(); }

  // ---- Component framework ----------------------------------------------------
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The parent component of window streams: the scene for a child of the
  // root object, otherwise the parent. Setting it joins a tree.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return FParent != nullptr; }
  void SetParentComponent(TComponent* Value) override;
  // The children written with a window stream: all but owned sub-components.
  std::vector<TGLBaseSceneObject*> GetChildren() const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // A streamed child takes its place among its siblings.
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void Assign(const TPersistent* Source) override;

  // ---- Coordinates and matrices -----------------------------------------------
  TGLCoordinates3* Position() const { return FPosition; }
  void SetPosition(const TGLCoordinates3* Value);
  TGLCoordinates3* Direction() const { return FDirection; }
  void SetDirection(const TGLCoordinates3* Value);
  TGLCoordinates3* Up() const { return FUp; }
  void SetUp(const TGLCoordinates3* Value);
  TGLCoordinates3* Scale() const { return FScaling; }
  void SetScale(const TGLCoordinates3* Value);
  TGLCoordinates3* Rotation() const { return FRotation; }
  void SetRotation(const TGLCoordinates3* Value);

  const TMatrix4f& Matrix();
  const TMatrix4f* MatrixAsAddress();
  void SetMatrix(const TMatrix4f& AValue);
  void ForceLocalMatrix(const TMatrix4f& aMatrix);
  const TMatrix4f& AbsoluteMatrix() { return *AbsoluteMatrixAsAddress(); }
  const TMatrix4f* AbsoluteMatrixAsAddress();
  void SetAbsoluteMatrix(const TMatrix4f& Value);
  const TMatrix4f& InvAbsoluteMatrix() { return *InvAbsoluteMatrixAsAddress(); }
  const TMatrix4f* InvAbsoluteMatrixAsAddress();
  void RebuildMatrix();
  TObjectChanges Changes() const { return FChanges; }

  TVector4f AbsolutePosition() { return AbsoluteMatrixAsAddress()->W; }
  const TVector4f* AbsolutePositionAsAddress() { return &AbsoluteMatrixAsAddress()->W; }
  void SetAbsolutePosition(const TVector4f& v);
  TVector4f AbsoluteDirection();
  void SetAbsoluteDirection(const TVector4f& v);
  TVector4f AbsoluteUp();
  void SetAbsoluteUp(const TVector4f& v);
  TVector4f AbsoluteRight();
  TVector4f AbsoluteLeft();
  TVector4f AbsoluteXVector();
  TVector4f AbsoluteYVector();
  TVector4f AbsoluteZVector();
  TVector4f AbsoluteScale();
  void SetAbsoluteScale(const TVector4f& v);
  TVector3f AbsoluteAffinePosition() { return Vec3fFromVec4f(AbsolutePosition()); }
  void SetAbsoluteAffinePosition(const TVector3f& v) { SetAbsolutePosition(Vec4fFromVec3f(v, 1)); }
  TVector3f AbsoluteAffineDirection() { return Vec3fFromVec4f(AbsoluteDirection()); }
  void SetAbsoluteAffineDirection(const TVector3f& v) { SetAbsoluteDirection(Vec4fFromVec3f(v, 0)); }
  TVector3f AbsoluteAffineUp() { return Vec3fFromVec4f(AbsoluteUp()); }
  void SetAbsoluteAffineUp(const TVector3f& v) { SetAbsoluteUp(Vec4fFromVec3f(v, 0)); }
  TVector3f AbsoluteAffineScale() { return Vec3fFromVec4f(AbsoluteScale()); }
  void SetAbsoluteAffineScale(const TVector3f& v);
  TVector4f AbsoluteToLocal(const TVector4f& v);
  TVector3f AbsoluteToLocal(const TVector3f& v);
  TVector4f LocalToAbsolute(const TVector4f& v);
  TVector3f LocalToAbsolute(const TVector3f& v);
  TVector4f Right() const;
  TVector4f LeftVector() const;
  TVector3f AffineRight() const { return Vec3fFromVec4f(Right()); }
  TVector3f AffineLeftVector() const { return Vec3fFromVec4f(LeftVector()); }
  Single DistanceTo(TGLBaseSceneObject* anObject);
  Single DistanceTo(const TVector4f& pt);
  Single DistanceTo(const TVector3f& pt);
  Single SqrDistanceTo(TGLBaseSceneObject* anObject);
  Single SqrDistanceTo(const TVector4f& pt);
  Single SqrDistanceTo(const TVector3f& pt);
  Single BarycenterSqrDistanceTo(const TVector4f& pt);

  // ---- Visibility and update --------------------------------------------------
  virtual bool GetVisible() const { return FVisible; }
  bool Visible() const { return GetVisible(); }
  virtual void SetVisible(bool aValue);
  virtual bool GetPickable() const { return FPickable; }
  bool Pickable() const { return GetPickable(); }
  virtual void SetPickable(bool aValue);
  bool ShowAxes() const { return FShowAxes; }
  void SetShowAxes(bool aValue);
  TGLObjectsSorting ObjectsSorting() const { return FObjectsSorting; }
  void SetObjectsSorting(TGLObjectsSorting aValue);
  TGLVisibilityCulling VisibilityCulling() const { return FVisibilityCulling; }
  void SetVisibilityCulling(TGLVisibilityCulling aValue);
  TGLObjectStyles ObjectStyle() const { return FObjectStyle; }
  void SetObjectStyle(TGLObjectStyles v) { FObjectStyle = v; }
  virtual bool Blended() { return false; }
  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate();
  bool IsUpdating() const;
  void NotifyChange(TObject* Sender) override;
  void StructureChanged();
  void ClearStructureChanged();
  void TransformationChanged();
  void CoordinateChanged(TGLCustomCoordinates* Sender) override;
  void DoProgress(const TProgressTimes& progressTime) override;
  Single TagFloat() const { return FTagFloat; }
  void SetTagFloat(Single v) { FTagFloat = v; }
  TObject* TagObject() const { return FTagObject; }
  void SetTagObject(TObject* v) { FTagObject = v; }

  TGLProgressEvent OnProgress;
  TNotifyEvent OnAddedToParent;
  TNotifyEvent OnPicked;

  // ---- Behaviours and effects -------------------------------------------------
  TGLBehaviours* Behaviours();
  void SetBehaviours(const TGLBehaviours* Value);
  TGLObjectEffects* Effects();
  void SetEffects(const TGLObjectEffects* Value);
  bool HasBehaviours() const { return FGLBehaviours != nullptr; }
  bool HasEffects() const { return FGLObjectEffects != nullptr; }
  TGLBaseBehaviour* GetOrCreateBehaviour(const TXCollectionItemClassInfo* aBehaviour);
  TGLBaseBehaviour* AddNewBehaviour(const TXCollectionItemClassInfo* aBehaviour);
  TGLBaseBehaviour* GetOrCreateEffect(const TXCollectionItemClassInfo* anEffect);
  TGLBaseBehaviour* AddNewEffect(const TXCollectionItemClassInfo* anEffect);
  // The binary properties "BehavioursData" and "EffectsData": stored only
  // when the collection exists and holds an item.
  static constexpr const char16_t* BehavioursDataName = u"BehavioursData";
  static constexpr const char16_t* EffectsDataName = u"EffectsData";
  bool BehavioursDataStored() const;
  bool EffectsDataStored() const;
  void WriteBehaviours(TStream* stream);
  void ReadBehaviours(TStream* stream);
  void WriteEffects(TStream* stream);
  void ReadEffects(TStream* stream);

  // ---- Movement and orientation -----------------------------------------------
  void Move(Single ADistance);
  void Lift(Single ADistance);
  void Slide(Single ADistance);
  void Translate(Single tx, Single ty, Single tz);
  void Turn(Single angle);
  void Pitch(Single angle);
  void Roll(Single angle);
  Single PitchAngle() const { return FRotation->X(); }
  void SetPitchAngle(Single AValue);
  Single TurnAngle() const { return FRotation->Y(); }
  void SetTurnAngle(Single AValue);
  Single RollAngle() const { return FRotation->Z(); }
  void SetRollAngle(Single AValue);
  void ResetRotations();
  void ResetAndPitchTurnRoll(Single degX, Single degY, Single degZ);
  void RotateAbsolute(Single rx, Single ry, Single rz);
  void RotateAbsolute(const TVector3f& axis, Single angle);
  void PointTo(TGLBaseSceneObject* ATargetObject, const TVector4f& AUpVector);
  void PointTo(const TVector4f& AAbsolutePosition, const TVector4f& AUpVector);
  void MoveObjectAround(TGLBaseSceneObject* anObject, Single pitchDelta, Single turnDelta);
  void MoveObjectAllAround(TGLBaseSceneObject* anObject, Single pitchDelta, Single turnDelta);

  // ---- Bounds and hit tests ---------------------------------------------------
  virtual TVector4f BarycenterAbsolutePosition() { return AbsolutePosition(); }
  virtual TVector4f AxisAlignedDimensions();
  virtual TVector4f AxisAlignedDimensionsUnscaled() { return {0.5f, 0.5f, 0.5f, 0}; }
  Single BoundingSphereRadius();
  Single BoundingSphereRadiusUnscaled();
  TAABB AxisAlignedBoundingBox(bool AIncludeChilden = true);
  TAABB AxisAlignedBoundingBoxUnscaled(bool AIncludeChilden = true);
  TAABB AxisAlignedBoundingBoxAbsolute(bool AIncludeChilden = true, bool AUseBaryCenter = false);
  THmgBoundingBox BoundingBox(bool AIncludeChilden = true, bool AUseBaryCenter = false);
  THmgBoundingBox BoundingBoxUnscaled(bool AIncludeChilden = true, bool AUseBaryCenter = false);
  THmgBoundingBox BoundingBoxAbsolute(bool AIncludeChilden = true, bool AUseBaryCenter = false);
  virtual void CalculateBoundingBoxPersonalUnscaled(THmgBoundingBox& ANewBoundingBox);
  const THmgBoundingBox& BoundingBoxPersonalUnscaledEx();
  const THmgBoundingBox& BoundingBoxOfChildrenEx();
  const THmgBoundingBox& BoundingBoxIncludingChildrenEx();
  TAABB AxisAlignedBoundingBoxEx();
  TAABB AxisAlignedBoundingBoxAbsoluteEx();
  TObjectBBChanges BBChanges() const { return FBBChanges; }
  void SetBBChanges(TObjectBBChanges Value);
  virtual bool PointInObject(const TVector4f& point);
  virtual bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                TVector4f* intersectPoint = nullptr, TVector4f* intersectNormal = nullptr);
  // A new silhouette, owned by the caller.
  virtual TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters);

  // ---- Rendering --------------------------------------------------------------
  void Render(TRenderContextInfo& ARci);
  virtual void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren);
  virtual void RenderChildren(Integer firstChildIndex, Integer lastChildIndex, TRenderContextInfo& rci);
  virtual Cardinal GetHandle(TRenderContextInfo& rci);
  virtual void BuildList(TRenderContextInfo& rci) {}
  static void AxesBuildList(TRenderContextInfo& rci, Word pattern, Single AxesLength);

protected:
  virtual void DoOnAddedToParent();
  // Flags the absolute matrices of this object and its subtree as stale.
  void InvalidateAbsoluteMatrices();
  // Frees the cameras of the subtree; their remaining children stay.
  void DeleteCameras();
  // True while the component is read from a window stream.
  bool Loading() const { return ComponentState().Contains(csLoading); }
  // The object's frame drawn into: model matrix of the walk.
  void SetModelMatrixOf(TRenderContextInfo& rci);

  TGLObjectStyles FObjectStyle;
  TObjectChanges FChanges{ocTransformation, ocAbsoluteMatrix, ocInvAbsoluteMatrix, ocStructure};
  bool FIsCalculating = false;

private:
  void DoRenderSelf(TRenderContextInfo& rci, bool renderChildren);
  void RotateUpAndDirection(const TMatrix4f& m);

  std::unique_ptr<TMatrix4f[]> FAbsoluteMatrices;  // absolute, then inverse absolute
  TMatrix4f FLocalMatrix = IdentityHmgMatrix;
  std::unique_ptr<TGLListHandle> FListHandle;
  TGLCoordinates3* FPosition = nullptr;
  TGLCoordinates3* FDirection = nullptr;
  TGLCoordinates3* FUp = nullptr;
  TGLCoordinates3* FScaling = nullptr;
  TGLCoordinates3* FRotation = nullptr;
  TGLBaseSceneObject* FParent = nullptr;
  TGLStage* FScene = nullptr;
  TObjectBBChanges FBBChanges{oBBcChild, oBBcStructure};
  THmgBoundingBox FBoundingBoxPersonalUnscaled{};
  THmgBoundingBox FBoundingBoxOfChildren{};
  THmgBoundingBox FBoundingBoxIncludingChildren{};
  std::unique_ptr<TPersistentObjectList> FChildren;
  bool FVisible = true;
  Integer FUpdateCount = 0;
  bool FShowAxes = false;
  TGLObjectsSorting FObjectsSorting = osInherited;
  TGLVisibilityCulling FVisibilityCulling = vcInherited;
  TGLBehaviours* FGLBehaviours = nullptr;
  TGLObjectEffects* FGLObjectEffects = nullptr;
  bool FPickable = true;
  TObject* FTagObject = nullptr;
  Single FTagFloat = 0;
  bool FTornDown = false;
};

// Publishes the placement and visibility properties every drawable scene
// object class shows by name.
template <class T>
void PublishSceneObjectProperties(TPublished<T>& p) {
  p.Enum(u"ObjectsSorting", &T::ObjectsSorting, &T::SetObjectsSorting,
         {u"osInherited", u"osNone", u"osRenderFarthestFirst", u"osRenderBlendedLast", u"osRenderNearestFirst"})
      .Enum(u"VisibilityCulling", &T::VisibilityCulling, &T::SetVisibilityCulling,
            {u"vcInherited", u"vcNone", u"vcObjectBased", u"vcHierarchical"})
      .Object(u"Direction", &T::Direction, &T::SetDirection)
      .Real(u"PitchAngle", &T::PitchAngle, &T::SetPitchAngle)
      .Object(u"Position", &T::Position, &T::SetPosition)
      .Real(u"RollAngle", &T::RollAngle, &T::SetRollAngle)
      .Object(u"Scale", &T::Scale, &T::SetScale)
      .Bool(u"ShowAxes", &T::ShowAxes, &T::SetShowAxes)
      .Real(u"TurnAngle", &T::TurnAngle, &T::SetTurnAngle)
      .Object(u"Up", &T::Up, &T::SetUp)
      .Bool(u"Visible", [](const T& o) { return o.Visible(); }, [](T& o, bool v) { o.SetVisible(v); })
      .Bool(u"Pickable", [](const T& o) { return o.Pickable(); }, [](T& o, bool v) { o.SetPickable(v); });
}

// The scene-object classes are registered with the class registry by name.
void RegisterSceneObjectClasses();
