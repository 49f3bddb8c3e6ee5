/*
 * Implements the node of the scene tree: its place among parent and children, its position and
 * orientation, its bounds, and its drawing. Position, Direction, Up and Scaling are the source
 * from which a local matrix is built; absolute matrices, bounding boxes and the display list are
 * derived from them on demand and kept until a flag in FChanges or FBBChanges marks them stale.
 * Transformation changes mark the subtree below, while box changes travel up to the ancestors.
 * Render culls, sets the model matrix, draws the object between its effects and then walks the
 * children, and DoProgress carries the time step through the same tree. Changes reach the scene
 * through NotifyChange, which is silent during updates and loading.
 */
#include "scene3d/scene/GLBaseSceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLVectorLists.h"
#include "scene3d/scene/GLBehaviours.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLSelection.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {

constexpr const char* kUnit = "GLStage";

// Sets a flag for the duration of a scope, also when an exception passes.
class TCalculating {
public:
  explicit TCalculating(bool& flag) : FFlag(flag) { FFlag = true; }
  // Writes false, not the earlier value, so two guards on the same flag must not be nested: the
  // inner one would end the protection of the outer.
  ~TCalculating() { FFlag = false; }

private:
  bool& FFlag;
};

// Pops the transformation stack at the end of a scope.
class TStackLevel {
public:
  explicit TStackLevel(TGLTransformation* t) : FT(t) { FT->Push(); }
  ~TStackLevel() { FT->Pop(); }

private:
  TGLTransformation* FT;
};

// Holds an object's updates for a scope: the EndUpdate runs also when an
// exception passes, so a failure never leaves the object silenced.
template <class T>
class TUpdateScope {
public:
  explicit TUpdateScope(T* target) : FTarget(target) { FTarget->BeginUpdate(); }
  // EndUpdate may throw, so the destructor is allowed to pass an exception on. While another
  // exception is already unwinding the stack, a second one would end the program, so in that case
  // it is swallowed.
  ~TUpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FTarget->EndUpdate();
      } catch (...) {
      }
    } else {
      FTarget->EndUpdate();
    }
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
  T* FTarget;
  // The count at the start of the scope. Comparing with it tells an exception raised inside this
  // scope from one that was already under way when the scope began.
  int FUncaught = std::uncaught_exceptions();
};

// A box with zeros throughout stands for "no extent". The functions that merge boxes leave such a
// box out.
bool IsNullBox(const THmgBoundingBox& box) {
  static const THmgBoundingBox nullBox{};
  return BoundingBoxesAreEqual(box, nullBox);
}

// A W of 0 marks a direction, which a matrix turns and scales but does not move.
TVector4f Dir4fOfRow(const TVector4f& v) { return {v.X, v.Y, v.Z, 0}; }

TVector4f Normalized3(TVector4f v) {
  Vec3fNormalizeInPlace(v);
  return v;
}

// A row of an absolute matrix as a direction of unit length.
TVector4f UnitDir4fOfRow(const TVector4f& v) { return Dir4fOfRow(Normalized3(v)); }

// An absolute vector in the frame of the parent, or as it is without one.
TVector4f InParentFrame(TGLBaseSceneObject* parent, const TVector4f& v) {
  // The W of v decides the outcome: 1 for a point, which also takes the parent's translation into
  // account, 0 for a direction.
  return parent ? parent->AbsoluteToLocal(v) : v;
}

// Turns up and direction together by a radians about an axis and keeps both
// of unit length.
void TurnUpAndDirection(TGLCoordinates3* up, TGLCoordinates3* direction, const TVector4f& axis, Single a) {
  // Both vectors are copied and turned before either is written back, so the result does not
  // depend on which is stored first.
  TVector4f u = up->AsVector(), d = direction->AsVector();
  Vec4fRotateInPlace(u, axis, a);
  Vec4fRotateInPlace(d, axis, a);
  up->SetDirectVector(Normalized3(u));
  direction->SetDirectVector(Normalized3(d));
}

// The inverse of a rotation-plus-translation matrix.
TMatrix4f RigidInverse(const TMatrix4f& m) {
  // The inverse of a pure rotation is its transpose. The translation is then turned back and
  // negated: with no rotation, an offset of (5, 0, 0) becomes (-5, 0, 0). A scaled matrix would
  // give a wrong result, so the caller checks the scaling first.
  TMatrix4f r = IdentityHmgMatrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
  // Subtracting from 0.0f gives +0 for a zero offset, where a plain negation would give -0.
  for (int j = 0; j < 3; ++j) r.W[j] = 0.0f - (m.W.X * m[j].X + m.W.Y * m[j].Y + m.W.Z * m[j].Z);
  return r;
}

// The recorded angle of Turn, Pitch and Roll: the elevation of one vector
// out of a reference plane (a) against its length in the plane (b, c), taken
// beyond a quarter turn when the vector points backwards, so the angle one
// step applies from rest reads back as that angle.
Single RecordedAngle(Single a, Single b, Single c, bool backwards) {
  // The arc tangent covers just -90 to 90 degrees. With a = -0.5 and a length of 0.866 in the
  // plane, t is 30; if the vector points backwards the same numbers mean 150. For a = 0.5 the
  // results are -30 and -150.
  Single t = -FloatRadiansToDegrees(std::atan2(a, std::sqrt(b * b + c * c)));
  if (backwards) t = t >= 0 ? 180 - t : -180 - t;
  return t;
}

}  // namespace

// ==== Construction and destruction ===========================================================

TGLBaseSceneObject::TGLBaseSceneObject(TComponent* AOwner) : TGLCoordinatesUpdateAbleComponent(AOwner) {
  // Position is a point, the other four are vectors. The object starts at the origin, looking
  // along +Z with +Y up and a scale of 1, which makes the local matrix the identity.
  FPosition = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, NullHmgPoint, CsPoint);
  FRotation = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, NullHmgVector, CsVector);
  FDirection = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 0, 1, 0}, CsVector);
  FUp = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 1, 0, 0}, CsVector);
  FScaling = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {1, 1, 1, 0}, CsVector);
}

TGLBaseSceneObject::~TGLBaseSceneObject() {
  // The coordinates go last, because the teardown in BeforeDestruction still works on an object
  // that has them.
  FreeObject(FPosition);
  FreeObject(FRotation);
  FreeObject(FDirection);
  FreeObject(FUp);
  FreeObject(FScaling);
}

void TGLBaseSceneObject::BeforeDestruction() {
  // The flag makes a second call skip the teardown. The object leaves its parent before its
  // children are deleted, so the parent's Remove takes the lights of the whole subtree out of the
  // scene while the subtree still exists.
  if (!FTornDown) {
    FTornDown = true;
    // Cameras go first and hand their own children to the object above them, so those children are
    // still found and deleted below.
    DeleteCameras();
    FreeAndNil(FGLObjectEffects);
    FreeAndNil(FGLBehaviours);
    FListHandle.reset();
    // With keepChildren false the children stay attached to this object and are not passed on to
    // the parent.
    if (FParent) FParent->Remove(this, false);
    if (FChildren) {
      DeleteChildren();
      FChildren.reset();
    }
  }
  TGLCoordinatesUpdateAbleComponent::BeforeDestruction();
}

// ==== The tree ===============================================================================

void TGLBaseSceneObject::SetScene(TGLStage* Value) {
  if (Value == FScene) return;
  // The display lists of the subtree are released before the scene changes. They are built again
  // when the object is next drawn.
  if (FScene) DestroyHandles();
  FScene = Value;
  for (Integer i = 0; i < Count(); ++i) Children(i)->SetScene(Value);
}

// Appends AChild as the last child and makes it leave its old parent. The checks on the ancestors
// come before any change, so a refused child is still where it was.
void TGLBaseSceneObject::AddChild(TGLBaseSceneObject* AChild) {
  // An object inside its own subtree would make the tree a cycle that every
  // walk follows for ever.
  for (TGLBaseSceneObject* p = this; p; p = p->FParent)
    glassert::Check(p != AChild, u"An object cannot become a child of itself or of its own subtree", kUnit, 0);
  // A child still listed by another parent would be drawn and freed twice.
  if (AChild->FParent) AChild->FParent->Remove(AChild, false);
  if (FScene) FScene->AddLights(AChild);
  if (!FChildren) FChildren = std::make_unique<TPersistentObjectList>();
  FChildren->Add(AChild);
  AChild->FParent = this;
  // Passes the scene on to the child's whole subtree. Without a scene here, the child loses the
  // one it had.
  AChild->SetScene(FScene);
  TransformationChanged();
  AChild->TransformationChanged();
  AChild->DoOnAddedToParent();
  // The boxes that include children are now stale, here and in the ancestors, to which
  // SetBBChanges passes the news.
  SetBBChanges(FBBChanges + TObjectBBChanges{oBBcChild});
}

// Like AddChild, but at a given place. An index outside the list is moved to its nearest end.
void TGLBaseSceneObject::Insert(Integer AIndex, TGLBaseSceneObject* AChild) {
  for (TGLBaseSceneObject* p = this; p; p = p->FParent)
    glassert::Check(p != AChild, u"An object cannot become a child of itself or of its own subtree", kUnit, 0);
  if (!FChildren) FChildren = std::make_unique<TPersistentObjectList>();
  if (AChild->FParent) AChild->FParent->Remove(AChild, false);
  // Clamped after the child has left its old parent, which may be this object. With three
  // children, moving the first to index 3 finds two left and so inserts at 2, the end.
  AIndex = std::clamp<Integer>(AIndex, 0, FChildren->Count());
  FChildren->Insert(AIndex, AChild);
  AChild->FParent = this;
  if (AChild->FScene != FScene) AChild->DestroyHandles();
  AChild->SetScene(FScene);
  if (FScene) FScene->AddLights(AChild);
  AChild->TransformationChanged();
  AChild->DoOnAddedToParent();
}

// Takes the child out of the tree without freeing it, which is left to the caller. Nothing happens
// for null or for an object with another parent. With keepChildren the child's own children move
// up to this object.
void TGLBaseSceneObject::Remove(TGLBaseSceneObject* aChild, bool keepChildren) {
  if (!FChildren || !aChild || aChild->FParent != this) return;
  if (FScene) FScene->RemoveLights(aChild);
  // An object owned as a component by this one would otherwise still be freed along with it.
  if (aChild->Owner() == this) RemoveComponent(aChild);
  FChildren->Remove(aChild);
  aChild->FParent = nullptr;
  if (!keepChildren) {
    NotifyChange(this);
    return;
  }
  // Holds back this object's own change notices, so the grandchildren that arrive do not each
  // cause one.
  TUpdateScope<TGLBaseSceneObject> update(this);
  // MoveTo takes the grandchild out of the list being walked; going backwards keeps the remaining
  // indices valid.
  for (Integer i = aChild->Count() - 1; i >= 0; --i) {
    TGLBaseSceneObject* grandChild = aChild->Children(i);
    // Sub-components belong to the removed child itself and stay with it.
    if (!IsOwnedSubComponent(grandChild)) grandChild->MoveTo(this);
  }
}

// Changes the parent. With nullptr the object leaves the tree and its scene, and its subtree's
// display lists are released.
void TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* newParent) {
  if (newParent == FParent) return;
  if (FParent) {
    FParent->Remove(this, false);
    FParent = nullptr;
  }
  if (newParent)
    newParent->AddChild(this);
  else
    SetScene(nullptr);
}

void TGLBaseSceneObject::DeleteChildren() {
  // Children of cameras move up to this object here and are then freed with the rest in the loop
  // below.
  DeleteCameras();
  // The lights of the subtrees that go; this object stays where it is (when
  // it goes itself, it left its parent and the light slots already).
  if (FScene)
    for (Integer i = 0; i < Count(); ++i) FScene->RemoveLights(Children(i));
  while (FChildren && FChildren->Count() > 0) {
    auto* child = static_cast<TGLBaseSceneObject*>(FChildren->Pop());
    // Cleared before the child is freed. Otherwise its BeforeDestruction would call Remove on this
    // object while the list is being emptied.
    child->FParent = nullptr;
    FreeObject(child);
  }
  SetBBChanges(FBBChanges + TObjectBBChanges{oBBcChild});
}

// Deletes the cameras in the subtree but keeps what hangs below them. The index stays put after a
// removal because the next child has slid into that place. Children handed up by a camera join the
// end of the list and are visited as well.
void TGLBaseSceneObject::DeleteCameras() {
  Integer i = 0;
  while (i < Count()) {
    TGLBaseSceneObject* child = Children(i);
    child->DeleteCameras();
    if (dynamic_cast<TGLCamera*>(child)) {
      Remove(child, true);
      FreeObject(child);
    } else {
      ++i;
    }
  }
}

// Without a list the answer is nullptr for any index; with one, an index out of range raises
// EListError.
TGLBaseSceneObject* TGLBaseSceneObject::Children(Integer i) const {
  if (!FChildren) return nullptr;
  if (i < 0 || i >= FChildren->Count()) throw EListError(Format(u"List index out of bounds (%d)", {i}));
  return static_cast<TGLBaseSceneObject*>(FChildren->Items(i));
}

Integer TGLBaseSceneObject::IndexOfChild(TGLBaseSceneObject* aChild) const {
  return FChildren ? FChildren->IndexOf(aChild) : -1;
}

Integer TGLBaseSceneObject::Index() const { return FParent ? FParent->IndexOfChild(const_cast<TGLBaseSceneObject*>(this)) : -1; }

// Moves the object among its siblings by taking it out and inserting it again. The index is
// clamped first: with three children, 7 becomes 2 and -1 becomes 0. Nothing happens without a
// parent or when the place stays the same.
void TGLBaseSceneObject::SetIndex(Integer aValue) {
  if (!FParent) return;
  Integer count = FParent->Count();
  if (aValue < 0) aValue = 0;
  if (aValue >= count) aValue = count - 1;
  if (aValue == Index()) return;
  TGLStage* scene = FScene;
  if (scene) scene->BeginUpdate();
  // Kept in a local variable because Remove sets FParent to null before Insert is called.
  TGLBaseSceneObject* parent = FParent;
  try {
    parent->Remove(this, false);
    parent->Insert(aValue, this);
  } catch (...) {
    // The scene's update count has to come down on the failing path too, or the scene would stay
    // silent.
    if (scene) scene->EndUpdate();
    throw;
  }
  if (scene) scene->EndUpdate();
}

bool TGLBaseSceneObject::HasSubChildren() const {
  for (Integer i = 0; i < Count(); ++i)
    if (IsOwnedSubComponent(Children(i))) return true;
  return false;
}

TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const String& aName, bool ownChildrenOnly) const {
  if (!FChildren) return nullptr;
  TGLBaseSceneObject* direct = nullptr;
  for (Integer i = 0; i < Count(); ++i)
    if (SameText(Children(i)->Name(), aName)) {
      direct = Children(i);
      break;
    }
  if (ownChildrenOnly) return direct;
  // The search below the children comes before the direct match is returned, so an object of that
  // name deeper in the tree wins over a direct child. Callers that want the direct child must set
  // ownChildrenOnly.
  for (Integer i = 0; i < Count(); ++i)
    if (TGLBaseSceneObject* deep = Children(i)->FindChild(aName, false)) return deep;
  return direct;
}

// Raises EListError for a bad index, where ExchangeChildrenSafe quietly does nothing. Both require
// that a child list exists.
void TGLBaseSceneObject::ExchangeChildren(Integer anIndex1, Integer anIndex2) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4782);
  if (anIndex1 < 0 || anIndex1 >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {anIndex1}));
  if (anIndex2 < 0 || anIndex2 >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {anIndex2}));
  FChildren->Exchange(anIndex1, anIndex2);
  NotifyChange(this);
}

void TGLBaseSceneObject::ExchangeChildrenSafe(Integer anIndex1, Integer anIndex2) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4792);
  if (anIndex1 < Count() && anIndex2 < Count() && anIndex1 >= 0 && anIndex2 >= 0 && anIndex1 != anIndex2) {
    FChildren->Exchange(anIndex1, anIndex2);
    NotifyChange(this);
  }
}

// Swaps the child with the one before it. The first child stays where it is.
void TGLBaseSceneObject::MoveChildUp(Integer anIndex) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4806);
  if (anIndex > 0) {
    FChildren->Exchange(anIndex, anIndex - 1);
    NotifyChange(this);
  }
}

void TGLBaseSceneObject::MoveChildDown(Integer anIndex) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4819);
  if (anIndex < Count() - 1) {
    FChildren->Exchange(anIndex, anIndex + 1);
    NotifyChange(this);
  }
}

// Moves the child instead of swapping it, so the others keep their order: moving index 2 of A, B,
// C gives C, A, B.
void TGLBaseSceneObject::MoveChildFirst(Integer anIndex) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4832);
  if (anIndex != 0) {
    FChildren->Move(anIndex, 0);
    NotifyChange(this);
  }
}

// The others close up in their old order: moving index 0 of A, B, C gives B, C, A.
void TGLBaseSceneObject::MoveChildLast(Integer anIndex) {
  glassert::Check(FChildren != nullptr, u"No children found!", kUnit, 4845);
  if (anIndex != Count() - 1) {
    FChildren->Move(anIndex, Count() - 1);
    NotifyChange(this);
  }
}

void TGLBaseSceneObject::MoveUp() {
  if (FParent) FParent->MoveChildUp(Index());
}
void TGLBaseSceneObject::MoveDown() {
  if (FParent) FParent->MoveChildDown(Index());
}
void TGLBaseSceneObject::MoveFirst() {
  if (FParent) FParent->MoveChildFirst(Index());
}
void TGLBaseSceneObject::MoveLast() {
  if (FParent) FParent->MoveChildLast(Index());
}

void TGLBaseSceneObject::DestroyHandle() {
  if (FListHandle) FListHandle->DestroyHandle();
}

// Releases the display lists of the whole subtree, children first.
void TGLBaseSceneObject::DestroyHandles() {
  for (Integer i = 0; i < Count(); ++i) Children(i)->DestroyHandles();
  DestroyHandle();
}

// True when a list exists and still matches the object. A pending structure change makes the list
// count as missing.
bool TGLBaseSceneObject::ListHandleAllocated() {
  return FListHandle && FListHandle->Handle() != 0 && !FChanges.Contains(ocStructure);
}

void TGLBaseSceneObject::DoOnAddedToParent() { FireSceneEvent(OnAddedToParent, this); }

// ==== Component framework ====================================================================

void TGLBaseSceneObject::Loaded() {
  TGLCoordinatesUpdateAbleComponent::Loaded();
  // Position has to stay a point with W 1, because its four components become the translation row
  // of the local matrix.
  FPosition->SetW(1);
  if (FGLBehaviours) FGLBehaviours->Loaded();
  if (FGLObjectEffects) FGLObjectEffects->Loaded();
}

void TGLBaseSceneObject::Notification(TComponent* AComponent, TOperation Operation) {
  TGLCoordinatesUpdateAbleComponent::Notification(AComponent, Operation);
}

TComponent* TGLBaseSceneObject::GetParentComponent() const {
  // A child of the scene's root object names the scene itself as its parent. SetParentComponent
  // does the reverse and puts such an object under the scene's root.
  if (FParent && FScene && FParent == static_cast<TGLBaseSceneObject*>(FScene->Objects()))
    return FScene;
  return FParent;
}

void TGLBaseSceneObject::SetParentComponent(TComponent* Value) {
  if (Value == FParent) return;
  if (auto* scene = dynamic_cast<TGLStage*>(Value))
    scene->Objects()->AddChild(this);
  else if (auto* obj = dynamic_cast<TGLBaseSceneObject*>(Value))
    obj->AddChild(this);
  else
    MoveTo(nullptr);
}

// Leaves out the sub-components that this object made for itself.
std::vector<TGLBaseSceneObject*> TGLBaseSceneObject::GetChildren() const {
  std::vector<TGLBaseSceneObject*> r;
  for (Integer i = 0; i < Count(); ++i)
    if (!IsOwnedSubComponent(Children(i))) r.push_back(Children(i));
  return r;
}

void TGLBaseSceneObject::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Walks over a copy of the list, so Proc may add or remove children.
  for (TGLBaseSceneObject* child : GetChildren()) Proc(child);
}

// Children of another parent are ignored; a component that is not a scene object fails the
// assertion.
void TGLBaseSceneObject::SetChildOrder(TComponent* Child, Integer Order) {
  auto* obj = dynamic_cast<TGLBaseSceneObject*>(Child);
  glassert::Check(obj != nullptr, String(), "GLStage", 0);
  if (obj->Parent() == this) obj->SetIndex(Order);
}

// Makes this object a copy of Source together with its subtree: the settings first, then new
// children, then behaviours and effects. The children it had before are deleted. A source of
// another kind goes to the inherited Assign.
void TGLBaseSceneObject::Assign(const TPersistent* Source) {
  // The const is cast away because RebuildMatrix updates the matrix kept in the source.
  auto* src = const_cast<TGLBaseSceneObject*>(dynamic_cast<const TGLBaseSceneObject*>(Source));
  if (!src) {
    TGLCoordinatesUpdateAbleComponent::Assign(Source);
    return;
  }
  DestroyHandles();
  FVisible = src->FVisible;
  src->RebuildMatrix();
  // SetMatrix splits the matrix into position, direction, up and scale again, so those four need
  // no copying of their own.
  SetMatrix(src->FLocalMatrix);
  FShowAxes = src->FShowAxes;
  FObjectsSorting = src->FObjectsSorting;
  FVisibilityCulling = src->FVisibilityCulling;
  // The recorded angles cannot be read out of the matrix and are copied separately.
  FRotation->Assign(src->FRotation);
  DeleteChildren();
  if (FScene) FScene->BeginUpdate();
  try {
    for (Integer i = 0; i < src->Count(); ++i) {
      TGLBaseSceneObject* srcChild = src->Children(i);
      // The new child is of the same class as the source's child and gets this object's owner. A
      // class that cannot be made is skipped with its subtree.
      auto* made = dynamic_cast<TGLBaseSceneObject*>(CreateByClassName(srcChild->ClassName(), Owner()));
      if (!made) continue;
      AddChild(made);
      // Repeats the whole procedure one level down, after the new child has joined the tree and
      // its scene.
      made->Assign(srcChild);
    }
  } catch (...) {
    if (FScene) FScene->EndUpdate();
    throw;
  }
  if (FScene) FScene->EndUpdate();
  OnProgress = src->OnProgress;
  // Going through Behaviours() creates the collection if it is needed. If the source has none, an
  // existing one is freed here.
  if (src->FGLBehaviours)
    Behaviours()->Assign(src->FGLBehaviours);
  else
    FreeAndNil(FGLBehaviours);
  if (src->FGLObjectEffects)
    Effects()->Assign(src->FGLObjectEffects);
  else
    FreeAndNil(FGLObjectEffects);
  SetTag(src->Tag());
  FTagFloat = src->FTagFloat;
}

// ==== Coordinates and matrices ===============================================================

void TGLBaseSceneObject::SetPosition(const TGLCoordinates3* Value) {
  FPosition->SetPoint(Value->X(), Value->Y(), Value->Z());
}

void TGLBaseSceneObject::SetDirection(const TGLCoordinates3* Value) {
  // A zero vector has no direction and is ignored, so the present orientation stays.
  if (Value->X() == 0 && Value->Y() == 0 && Value->Z() == 0) return;
  FDirection->SetVector(Value->X(), Value->Y(), Value->Z());
}

void TGLBaseSceneObject::SetUp(const TGLCoordinates3* Value) {
  if (Value->X() == 0 && Value->Y() == 0 && Value->Z() == 0) return;
  FUp->SetVector(Value->X(), Value->Y(), Value->Z());
}

void TGLBaseSceneObject::SetScale(const TGLCoordinates3* Value) {
  FScaling->Assign(Value);
  TransformationChanged();
}

void TGLBaseSceneObject::SetRotation(const TGLCoordinates3* Value) {
  FRotation->Assign(Value);
  TransformationChanged();
}

// Builds the local matrix if something has changed since the last time. The rows are left, up and
// direction, each times its scale, then the position. At rest with a scale of (2, 1, 1) the first
// row is (2, 0, 0, 0). Rotation is not read here: the recorded angles merely accompany Up and
// Direction.
void TGLBaseSceneObject::RebuildMatrix() {
  if (!FChanges.Contains(ocTransformation)) return;
  const TVector4f& s = FScaling->AsVector();
  TVector4f left = LeftVector();
  Vec4fScaleTo(left, s.X, FLocalMatrix.X);
  Vec4fScaleTo(FUp->AsVector(), s.Y, FLocalMatrix.Y);
  Vec4fScaleTo(FDirection->AsVector(), s.Z, FLocalMatrix.Z);
  FLocalMatrix.W = FPosition->AsVector();
  FChanges.Exclude(ocTransformation);
  // A new local matrix makes both absolute matrices stale.
  FChanges.Include(ocAbsoluteMatrix);
  FChanges.Include(ocInvAbsoluteMatrix);
}

const TMatrix4f& TGLBaseSceneObject::Matrix() {
  RebuildMatrix();
  return FLocalMatrix;
}

const TMatrix4f* TGLBaseSceneObject::MatrixAsAddress() {
  RebuildMatrix();
  return &FLocalMatrix;
}

// Splits a matrix into the coordinates from which RebuildMatrix makes it again. The lengths of the
// rows become the scale. The first row gives nothing but its length, because that axis is later
// derived from Up and Direction; a shear or a mirrored axis therefore does not survive.
void TGLBaseSceneObject::SetMatrix(const TMatrix4f& AValue) {
  FLocalMatrix = AValue;
  FDirection->SetDirectVector(Normalized3(Dir4fOfRow(AValue.Z)));
  FUp->SetDirectVector(Normalized3(Dir4fOfRow(AValue.Y)));
  FScaling->SetVector(Vec4fLength3(AValue.X), Vec4fLength3(AValue.Y), Vec4fLength3(AValue.Z));
  FPosition->SetDirectVector(AValue.W);
  TransformationChanged();
}

// Puts a matrix in place without touching the coordinates. Clearing ocTransformation stops
// RebuildMatrix from overwriting it; the next change of a coordinate sets the flag again and
// replaces the matrix.
void TGLBaseSceneObject::ForceLocalMatrix(const TMatrix4f& aMatrix) {
  FLocalMatrix = aMatrix;
  FChanges.Exclude(ocTransformation);
  FChanges.Include(ocAbsoluteMatrix);
  FChanges.Include(ocInvAbsoluteMatrix);
}

const TMatrix4f* TGLBaseSceneObject::AbsoluteMatrixAsAddress() {
  if (FChanges.Contains(ocAbsoluteMatrix)) {
    RebuildMatrix();
    // One array for two matrices: the absolute one at 0, its inverse at 1.
    if (!FAbsoluteMatrices) FAbsoluteMatrices = std::make_unique<TMatrix4f[]>(2);
    // Below the scene's root, or without a parent, the local matrix is already the absolute one.
    // Elsewhere the parent's matrix is brought up to date first, so a call can climb to the top of
    // the tree.
    if (!FParent || dynamic_cast<TGLStageRootObject*>(FParent))
      FAbsoluteMatrices[0] = FLocalMatrix;
    else
      Mat4fMultiplyTo(FLocalMatrix, *FParent->AbsoluteMatrixAsAddress(), FAbsoluteMatrices[0]);
    FChanges.Exclude(ocAbsoluteMatrix);
    FChanges.Include(ocInvAbsoluteMatrix);
  }
  return &FAbsoluteMatrices[0];
}

const TMatrix4f* TGLBaseSceneObject::InvAbsoluteMatrixAsAddress() {
  if (FChanges.Contains(ocInvAbsoluteMatrix)) {
    // Without scaling of its own, the object can take the cheap inverse of its local matrix and
    // join it to the parent's: the inverse of local times parent is the parent's inverse times the
    // local inverse. With scaling, the absolute matrix is inverted in full.
    if (Vec4fEquals(FScaling->AsVector(), TVector4f{1, 1, 1, 0})) {
      if (!FAbsoluteMatrices) {
        FAbsoluteMatrices = std::make_unique<TMatrix4f[]>(2);
        // The array has just been made and its first matrix is not filled in yet, so it must be
        // marked as stale.
        FChanges.Include(ocAbsoluteMatrix);
      }
      RebuildMatrix();
      TMatrix4f inv = RigidInverse(FLocalMatrix);
      if (FParent)
        Mat4fMultiplyTo(*FParent->InvAbsoluteMatrixAsAddress(), inv, FAbsoluteMatrices[1]);
      else
        FAbsoluteMatrices[1] = inv;
    } else {
      TMatrix4f abs = *AbsoluteMatrixAsAddress();
      Mat4fInvertTo(abs, FAbsoluteMatrices[1]);
    }
    FChanges.Exclude(ocInvAbsoluteMatrix);
  }
  return &FAbsoluteMatrices[1];
}

void TGLBaseSceneObject::SetAbsoluteMatrix(const TMatrix4f& Value) {
  // Compares byte by byte and returns if nothing would change. The call also brings the absolute
  // matrix, and so the array written to next, into being.
  if (std::memcmp(&Value, AbsoluteMatrixAsAddress(), sizeof(TMatrix4f)) == 0) return;
  FAbsoluteMatrices[0] = Value;
  if (FParent)
    SetMatrix(Mat4fMultiply(Value, *FParent->InvAbsoluteMatrixAsAddress()));
  else
    SetMatrix(Value);
}

// Set W to 1 in v, or the parent's translation is left out.
void TGLBaseSceneObject::SetAbsolutePosition(const TVector4f& v) {
  FPosition->SetAsVector(InParentFrame(FParent, v));
}

TVector4f TGLBaseSceneObject::AbsoluteDirection() { return UnitDir4fOfRow(AbsoluteMatrixAsAddress()->Z); }

void TGLBaseSceneObject::SetAbsoluteDirection(const TVector4f& v) {
  FDirection->SetAsVector(InParentFrame(FParent, v));
}

TVector4f TGLBaseSceneObject::AbsoluteUp() { return UnitDir4fOfRow(AbsoluteMatrixAsAddress()->Y); }

void TGLBaseSceneObject::SetAbsoluteUp(const TVector4f& v) {
  FUp->SetAsVector(InParentFrame(FParent, v));
}

TVector4f TGLBaseSceneObject::AbsoluteRight() { return UnitDir4fOfRow(AbsoluteMatrixAsAddress()->X); }

TVector4f TGLBaseSceneObject::AbsoluteLeft() { return Vec4fNegated(AbsoluteRight()); }

// Unlike AbsoluteDirection and AbsoluteUp, these keep the length of the matrix row, which holds
// the scale.
TVector4f TGLBaseSceneObject::AbsoluteXVector() { return Dir4fOfRow(AbsoluteMatrixAsAddress()->X); }
TVector4f TGLBaseSceneObject::AbsoluteYVector() { return Dir4fOfRow(AbsoluteMatrixAsAddress()->Y); }
TVector4f TGLBaseSceneObject::AbsoluteZVector() { return Dir4fOfRow(AbsoluteMatrixAsAddress()->Z); }

TVector4f TGLBaseSceneObject::AbsoluteScale() {
  const TMatrix4f& m = *AbsoluteMatrixAsAddress();
  return {m.X.X, m.Y.Y, m.Z.Z, 0};
}

void TGLBaseSceneObject::SetAbsoluteScale(const TVector4f& v) {
  FScaling->SetAsVector(InParentFrame(FParent, v));
}

void TGLBaseSceneObject::SetAbsoluteAffineScale(const TVector3f& v) {
  SetAbsoluteScale(Vec4fFromVec3f(v, AbsoluteScale().W));
}

// The four-component form follows the W it is given, so it serves points (1) and directions (0).
// The three-component form treats its argument as a point.
TVector4f TGLBaseSceneObject::AbsoluteToLocal(const TVector4f& v) {
  return Vec4fTransform(v, *InvAbsoluteMatrixAsAddress());
}
TVector3f TGLBaseSceneObject::AbsoluteToLocal(const TVector3f& v) {
  return Vec3fTransformPoint(v, *InvAbsoluteMatrixAsAddress());
}
TVector4f TGLBaseSceneObject::LocalToAbsolute(const TVector4f& v) {
  return Vec4fTransform(v, *AbsoluteMatrixAsAddress());
}
TVector3f TGLBaseSceneObject::LocalToAbsolute(const TVector3f& v) {
  return Vec3fTransformPoint(v, *AbsoluteMatrixAsAddress());
}

// At rest this is (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). The matrix's first row is built from
// LeftVector, the opposite.
TVector4f TGLBaseSceneObject::Right() const { return Dir4fCross(FDirection->AsVector(), FUp->AsVector()); }
TVector4f TGLBaseSceneObject::LeftVector() const { return Dir4fCross(FUp->AsVector(), FDirection->AsVector()); }

// A null object counts as distance 0, and so it does in SqrDistanceTo.
Single TGLBaseSceneObject::DistanceTo(TGLBaseSceneObject* anObject) {
  return anObject ? Vec4fDistance3(AbsolutePosition(), anObject->AbsolutePosition()) : 0;
}
Single TGLBaseSceneObject::DistanceTo(const TVector4f& pt) { return Vec4fDistance3(AbsolutePosition(), pt); }
Single TGLBaseSceneObject::DistanceTo(const TVector3f& pt) {
  return Vec3fDistance(Vec3fFromVec4f(AbsolutePosition()), pt);
}
Single TGLBaseSceneObject::SqrDistanceTo(TGLBaseSceneObject* anObject) {
  return anObject ? Vec4fDistanceSq3(AbsolutePosition(), anObject->AbsolutePosition()) : 0;
}
Single TGLBaseSceneObject::SqrDistanceTo(const TVector4f& pt) { return Vec4fDistanceSq3(AbsolutePosition(), pt); }
Single TGLBaseSceneObject::SqrDistanceTo(const TVector3f& pt) {
  return Vec3fDistanceSq(Vec3fFromVec4f(AbsolutePosition()), pt);
}
// RenderChildren uses this as its sort key; the square keeps the order and saves the root.
Single TGLBaseSceneObject::BarycenterSqrDistanceTo(const TVector4f& pt) {
  return Vec4fDistanceSq3(BarycenterAbsolutePosition(), pt);
}

// ==== Visibility and update ==================================================================

void TGLBaseSceneObject::SetVisible(bool aValue) {
  // The same pattern as in the setters below: an unchanged value causes no notice and so no
  // redraw.
  if (FVisible == aValue) return;
  FVisible = aValue;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetPickable(bool aValue) {
  if (FPickable == aValue) return;
  FPickable = aValue;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetShowAxes(bool aValue) {
  if (FShowAxes == aValue) return;
  FShowAxes = aValue;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetObjectsSorting(TGLObjectsSorting aValue) {
  if (FObjectsSorting == aValue) return;
  FObjectsSorting = aValue;
  NotifyChange(this);
}

void TGLBaseSceneObject::SetVisibilityCulling(TGLVisibilityCulling aValue) {
  if (FVisibilityCulling == aValue) return;
  FVisibilityCulling = aValue;
  NotifyChange(this);
}

void TGLBaseSceneObject::EndUpdate() {
  // Checked before the count goes down, so a surplus EndUpdate is caught before the count turns
  // negative.
  glassert::Check(FUpdateCount >= 1, u"Unbalanced Begin/EndUpdate", kUnit, 2814);
  --FUpdateCount;
  // The notice goes out at the end of the outermost update, whether or not something changed
  // during it.
  if (FUpdateCount == 0) NotifyChange(this);
}

// Reading and loading count as an update, so a scene being streamed in is not told of each
// property.
bool TGLBaseSceneObject::IsUpdating() const {
  return FUpdateCount != 0 || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

void TGLBaseSceneObject::NotifyChange(TObject* Sender) {
  // The scene hears of this object, whoever Sender is.
  if (FScene && !IsUpdating()) FScene->NotifyChange(this);
}

// Marks the display list as outdated. Further changes before the next drawing add no notice, since
// the flag is already set.
void TGLBaseSceneObject::StructureChanged() {
  if (!FChanges.Contains(ocStructure)) {
    FChanges.Include(ocStructure);
    NotifyChange(this);
  } else if (FObjectStyle.Contains(osDirectDraw)) {
    // An object that draws directly does not pass through GetHandle, which would clear the flag.
    // It therefore reports each change, or the first would silence the rest.
    NotifyChange(this);
  }
}

// Called by GetHandle when the list is about to be rebuilt. The object's own bounding box depends
// on the same structure and is marked for recalculation here.
void TGLBaseSceneObject::ClearStructureChanged() {
  FChanges.Exclude(ocStructure);
  SetBBChanges(FBBChanges + TObjectBBChanges{oBBcStructure});
}

void TGLBaseSceneObject::TransformationChanged() {
  // A change is already pending and the subtree was marked with it. RebuildMatrix clears the flag,
  // after which the next change counts again.
  if (FChanges.Contains(ocTransformation)) return;
  FChanges.Include(ocTransformation);
  InvalidateAbsoluteMatrices();
  if (!Loading()) NotifyChange(this);
}

void TGLBaseSceneObject::InvalidateAbsoluteMatrices() {
  // Both flags set means the children were marked earlier: a child that computed its matrix since
  // would have refreshed this object's too. Stopping here keeps repeated moves cheap in a deep
  // tree.
  if (FChanges.Contains(ocAbsoluteMatrix) && FChanges.Contains(ocInvAbsoluteMatrix)) return;
  FChanges.Include(ocAbsoluteMatrix);
  FChanges.Include(ocInvAbsoluteMatrix);
  for (Integer i = 0; i < Count(); ++i) Children(i)->InvalidateAbsoluteMatrices();
}

// Keeps Up and Direction of unit length and at right angles after one of them was set from
// outside. The vector that was set keeps its heading and the other gives way.
void TGLBaseSceneObject::CoordinateChanged(TGLCustomCoordinates* Sender) {
  // The corrections below write to the same coordinates; the flag stops them from starting this
  // function again. Turn, Pitch, Roll and the angle setters use it for the same purpose.
  if (FIsCalculating) return;
  TCalculating guard(FIsCalculating);
  // The right vector; a Direction along Up falls back on fixed axes.
  auto rightOf = [this]() {
    TVector4f r = Dir4fCross(FDirection->AsVector(), FUp->AsVector());
    // With Direction and Up both (0, 1, 0) the product is zero. The fallback gives (-1, 0, 0) as
    // the right vector, and Up then becomes (0, 0, -1). If Up lies along Z, that fallback vanishes
    // too and the X axis takes over.
    if (Vec4fLength3(r) < 1e-5f) {
      r = Dir4fCross(TVector4f{0, 0, 1, 0}, FUp->AsVector());
      if (Vec4fLength3(r) < 1e-5f) r = Dir4fCross(TVector4f{1, 0, 0, 0}, FUp->AsVector());
    }
    return r;
  };
  if (Sender == FDirection) {
    // A zero vector cannot be normalised, so the default direction takes its place.
    if (Vec4fLength3(FDirection->AsVector()) == 0) FDirection->SetDirectVector({0, 0, 1, 0});
    FDirection->SetDirectVector(Normalized3(FDirection->AsVector()));
    TVector4f r = rightOf();
    FUp->SetDirectVector(Normalized3(Dir4fCross(r, FDirection->AsVector())));
  } else if (Sender == FUp) {
    if (Vec4fLength3(FUp->AsVector()) == 0) FUp->SetDirectVector({0, 1, 0, 0});
    FUp->SetDirectVector(Normalized3(FUp->AsVector()));
    TVector4f r = rightOf();
    // The factors stand in this order so that the rest position is kept: (0, 1, 0) x (-1, 0, 0) =
    // (0, 0, 1).
    FDirection->SetDirectVector(Normalized3(Dir4fCross(FUp->AsVector(), r)));
  }
  TransformationChanged();
}

void TGLBaseSceneObject::DoProgress(const TProgressTimes& progressTime) {
  // Children take their step before the object itself. Going backwards, a child that leaves the
  // tree during its own step does not make the loop skip a sibling.
  for (Integer i = Count() - 1; i >= 0; --i) Children(i)->DoProgress(progressTime);
  if (FGLBehaviours) FGLBehaviours->DoProgress(progressTime);
  if (FGLObjectEffects) FGLObjectEffects->DoProgress(progressTime);
  FireSceneEvent(OnProgress, this, progressTime.deltaTime, progressTime.newTime);
}

// ==== Behaviours and effects =================================================================

TGLBehaviours* TGLBaseSceneObject::Behaviours() {
  // Made on first use, so objects without behaviours carry no collection. Code that just wants to
  // know whether there are any should look at the field.
  if (!FGLBehaviours) FGLBehaviours = CreateObject<TGLBehaviours>(this);
  return FGLBehaviours;
}

void TGLBaseSceneObject::SetBehaviours(const TGLBehaviours* Value) { Behaviours()->Assign(Value); }

TGLObjectEffects* TGLBaseSceneObject::Effects() {
  if (!FGLObjectEffects) FGLObjectEffects = CreateObject<TGLObjectEffects>(this);
  return FGLObjectEffects;
}

void TGLBaseSceneObject::SetEffects(const TGLObjectEffects* Value) { Effects()->Assign(Value); }

// Returns the behaviour of that class or makes one, whereas AddNewBehaviour makes a new one on
// each call and fails if the collection does not accept the class.
TGLBaseBehaviour* TGLBaseSceneObject::GetOrCreateBehaviour(const TXCollectionItemClassInfo* aBehaviour) {
  return static_cast<TGLBaseBehaviour*>(Behaviours()->GetOrCreate(aBehaviour));
}

TGLBaseBehaviour* TGLBaseSceneObject::AddNewBehaviour(const TXCollectionItemClassInfo* aBehaviour) {
  glassert::Check(Behaviours()->CanAdd(aBehaviour), String(), kUnit, 3108);
  // The new item joins the collection by itself in AfterConstruction, so no Add follows.
  return static_cast<TGLBaseBehaviour*>(aBehaviour->Create(Behaviours()));
}

TGLBaseBehaviour* TGLBaseSceneObject::GetOrCreateEffect(const TXCollectionItemClassInfo* anEffect) {
  return static_cast<TGLBaseBehaviour*>(Effects()->GetOrCreate(anEffect));
}

TGLBaseBehaviour* TGLBaseSceneObject::AddNewEffect(const TXCollectionItemClassInfo* anEffect) {
  glassert::Check(Effects()->CanAdd(anEffect), String(), kUnit, 3127);
  return static_cast<TGLBaseBehaviour*>(anEffect->Create(Effects()));
}

// Looks at the field on purpose: calling Behaviours() would create an empty collection merely to
// find nothing to store.
bool TGLBaseSceneObject::BehavioursDataStored() const { return FGLBehaviours && FGLBehaviours->Count() > 0; }
bool TGLBaseSceneObject::EffectsDataStored() const { return FGLObjectEffects && FGLObjectEffects->Count() > 0; }

void TGLBaseSceneObject::WriteBehaviours(TStream* stream) {
  TBinaryWriter writer(stream);
  Behaviours()->WriteToFiler(&writer);
}

void TGLBaseSceneObject::ReadBehaviours(TStream* stream) {
  TBinaryReader reader(stream);
  Behaviours()->ReadFromFiler(&reader);
}

void TGLBaseSceneObject::WriteEffects(TStream* stream) {
  TBinaryWriter writer(stream);
  Effects()->WriteToFiler(&writer);
}

void TGLBaseSceneObject::ReadEffects(TStream* stream) {
  TBinaryReader reader(stream);
  Effects()->ReadFromFiler(&reader);
}

// ==== Movement and orientation ===============================================================

void TGLBaseSceneObject::Move(Single ADistance) {
  // Direction is of unit length, so ADistance is measured in the parent's units: at rest, Move(2)
  // adds 2 to Z.
  FPosition->AddScaledVector(ADistance, FDirection->AsVector());
  TransformationChanged();
}

void TGLBaseSceneObject::Lift(Single ADistance) {
  FPosition->AddScaledVector(ADistance, FUp->AsVector());
  TransformationChanged();
}

void TGLBaseSceneObject::Slide(Single ADistance) {
  // Right() is (-1, 0, 0) at rest, so a positive distance lowers X there.
  FPosition->AddScaledVector(ADistance, Right());
  TransformationChanged();
}

void TGLBaseSceneObject::Translate(Single tx, Single ty, Single tz) {
  FPosition->Translate(TVector3f{tx, ty, tz});
}

// Turns the object about its own Up and records the angle. The guard ends with the inner block,
// and after it the change is announced once.
void TGLBaseSceneObject::Turn(Single angle) {
  {
    TCalculating guard(FIsCalculating);
    TVector4f axis = FUp->AsVector();
    Single a = FloatDegreesToRadians(angle);
    TurnUpAndDirection(FUp, FDirection, axis, a);
    const TVector4f& d = FDirection->AsVector();
    // The angle is read back from the new Direction, not added up. A Direction with negative Z has
    // passed a quarter turn.
    FRotation->SetY(RecordedAngle(d.X, d.Y, d.Z, d.Z < 0));
  }
  TransformationChanged();
}

void TGLBaseSceneObject::Pitch(Single angle) {
  {
    TCalculating guard(FIsCalculating);
    TVector4f axis = Right();
    Single a = -FloatDegreesToRadians(angle);
    TurnUpAndDirection(FUp, FDirection, axis, a);
    const TVector4f& d = FDirection->AsVector();
    // The same reading as in Turn, but with the height of Direction above the XZ plane.
    FRotation->SetX(RecordedAngle(d.Y, d.X, d.Z, d.Z < 0));
  }
  TransformationChanged();
}

void TGLBaseSceneObject::Roll(Single angle) {
  {
    TCalculating guard(FIsCalculating);
    TVector4f axis = FDirection->AsVector();
    Single a = FloatDegreesToRadians(angle);
    TurnUpAndDirection(FUp, FDirection, axis, a);
    TVector4f r = Right();
    // Roll leaves Direction as it is, so the right vector is measured instead. At rest it points
    // along -X, which is why a positive X means "backwards" here.
    FRotation->SetZ(RecordedAngle(r.Y, r.X, r.Z, r.X > 0));
  }
  TransformationChanged();
}

// Applies one rotation to both vectors, which keeps the angle between them. Normalising stops
// rounding errors from growing over many small steps.
void TGLBaseSceneObject::RotateUpAndDirection(const TMatrix4f& m) {
  FUp->SetDirectVector(Normalized3(Vec4fTransform(FUp->AsVector(), m)));
  FDirection->SetDirectVector(Normalized3(Vec4fTransform(FDirection->AsVector(), m)));
}

// Turns by the difference between the recorded and the new angle, old minus new: going from 10 to
// 30 gives a rotation of -20 degrees about the right axis. During loading the angle is merely
// recorded, because Up and Direction come with their own values.
void TGLBaseSceneObject::SetPitchAngle(Single AValue) {
  if (AValue == FRotation->X()) return;
  if (!Loading()) {
    TCalculating guard(FIsCalculating);
    Extended a = ExtDegreesToRadians(Extended(FRotation->X()) - AValue);
    RotateUpAndDirection(Mat4fRotationAxis(AffineRight(), Single(a)));
    TransformationChanged();
  }
  FRotation->SetDirectX(FloatNormalizeDegrees(AValue));
}

// Works like SetPitchAngle, about the object's own Up.
void TGLBaseSceneObject::SetTurnAngle(Single AValue) {
  if (AValue == FRotation->Y()) return;
  if (!Loading()) {
    TCalculating guard(FIsCalculating);
    Extended a = ExtDegreesToRadians(Extended(FRotation->Y()) - AValue);
    RotateUpAndDirection(Mat4fRotationAxis(FUp->AsAffineVector(), Single(a)));
    TransformationChanged();
  }
  FRotation->SetDirectY(FloatNormalizeDegrees(AValue));
}

// Works like SetPitchAngle, about the object's own Direction.
void TGLBaseSceneObject::SetRollAngle(Single AValue) {
  if (AValue == FRotation->Z()) return;
  if (!Loading()) {
    TCalculating guard(FIsCalculating);
    Extended a = ExtDegreesToRadians(Extended(FRotation->Z()) - AValue);
    RotateUpAndDirection(Mat4fRotationAxis(FDirection->AsAffineVector(), Single(a)));
    TransformationChanged();
  }
  FRotation->SetDirectZ(FloatNormalizeDegrees(AValue));
}

// Brings the object back to its rest orientation and keeps position and scale.
void TGLBaseSceneObject::ResetRotations() {
  const TVector4f& s = FScaling->AsVector();
  FLocalMatrix = Mat4fFromScale({s.X, s.Y, s.Z});
  FLocalMatrix.W = FPosition->AsVector();
  FRotation->SetDirectVector(NullHmgVector);
  FDirection->SetDirectVector({0, 0, 1, 0});
  FUp->SetDirectVector({0, 1, 0, 0});
  TransformationChanged();
  // FLocalMatrix was written directly above and already fits the coordinates, so it need not be
  // built again. The call before was still needed to mark the absolute matrices of the subtree.
  FChanges.Exclude(ocTransformation);
}

// Starts from rest and applies pitch, turn and roll in this order. Each step uses the axis as the
// previous step left it, so another order would give another orientation.
void TGLBaseSceneObject::ResetAndPitchTurnRoll(Single degX, Single degY, Single degZ) {
  ResetRotations();
  constexpr Single k = 0.0174532924f;
  RotateUpAndDirection(Mat4fRotationAxis(AffineRight(), degX * k));
  FRotation->SetDirectX(FloatNormalizeDegrees(degX));
  RotateUpAndDirection(Mat4fRotationAxis(FUp->AsAffineVector(), degY * k));
  FRotation->SetDirectY(FloatNormalizeDegrees(degY));
  RotateUpAndDirection(Mat4fRotationAxis(FDirection->AsAffineVector(), degZ * k));
  FRotation->SetDirectZ(FloatNormalizeDegrees(degZ));
  // ResetRotations left the local matrix marked as current; after the three rotations it has to be
  // marked as outdated again.
  TransformationChanged();
  NotifyChange(this);
}

// Turns about the scene's axes. The object is not changed until SetMatrix at the end, so the three
// axes are converted with the orientation it had at the start.
void TGLBaseSceneObject::RotateAbsolute(Single rx, Single ry, Single rz) {
  TMatrix4f m = Matrix();
  const Single angles[3] = {rx, ry, rz};
  for (int i = 0; i < 3; ++i) {
    if (angles[i] == 0) continue;
    // The absolute axis is a direction: taken into the local frame without
    // the object's translation, which would tilt it.
    TVector4f axis{0, 0, 0, 0};
    axis[i] = 1;
    TVector4f local = AbsoluteToLocal(axis);
    // The rotation stands on the left of m and so acts in the local frame, before scale,
    // orientation and position. The position therefore stays the same.
    m = Mat4fMultiply(Mat4fRotationAxis(Vec3fFromVec4f(local), -FloatDegreesToRadians(angles[i])), m);
  }
  SetMatrix(m);
}

void TGLBaseSceneObject::RotateAbsolute(const TVector3f& axis, Single angle) {
  if (angle == 0) return;
  // A W of 0 keeps the object's position out of the axis.
  TVector4f local = AbsoluteToLocal(Vec4fFromVec3f(axis, 0));
  SetMatrix(Mat4fMultiply(Mat4fRotationAxis(Vec3fFromVec4f(local), FloatDegreesToRadians(angle)), Matrix()));
}

void TGLBaseSceneObject::PointTo(TGLBaseSceneObject* ATargetObject, const TVector4f& AUpVector) {
  PointTo(ATargetObject->AbsolutePosition(), AUpVector);
}

// Makes the object look at a point. From the origin towards (0, 0, 5) with up (0, 1, 0), d is (0,
// 0, 1), r is (-1, 0, 0) and u is (0, 1, 0). AUpVector must not be parallel to the line of sight,
// or r would be a zero vector.
void TGLBaseSceneObject::PointTo(const TVector4f& AAbsolutePosition, const TVector4f& AUpVector) {
  TVector4f p = AbsolutePosition();
  TVector4f d = Dir4fNormalized(Vec4fSub(AAbsolutePosition, p));
  TVector4f r = Dir4fNormalized(Dir4fCross(d, AUpVector));
  // AUpVector need not be at right angles to d; this product gives the part of it that is.
  TVector4f u = Dir4fCross(r, d);
  // d and u are absolute, but Direction and Up are stored in the parent's frame.
  if (FParent) {
    FDirection->SetAsVector(FParent->AbsoluteToLocal(d));
    FUp->SetAsVector(FParent->AbsoluteToLocal(u));
  } else {
    FDirection->SetAsVector(d);
    FUp->SetAsVector(u);
  }
  TransformationChanged();
}

// Moves the object on a sphere around the target and keeps its distance. Just Position changes;
// turning towards the target is left to the caller.
void TGLBaseSceneObject::MoveObjectAround(TGLBaseSceneObject* anObject, Single pitchDelta, Single turnDelta) {
  if (!anObject) return;
  TVector4f t = anObject->AbsolutePosition();
  TVector4f p = AbsolutePosition();
  TVector4f v = Vec4fSub(p, t);
  Single dist = Vec4fLength3(v);
  TVector4f n = Dir4fNormalized(v);
  TVector4f a = AbsoluteUp();
  TVector4f right = Dir4fCross(a, n);
  // Straight above or below the target the product vanishes, and a fixed axis stands in.
  if (Vec4fLength3(right) < 0.001f)
    right = {1, 0, 0, 0};
  else
    Vec3fNormalizeInPlace(right);
  // Rounding can push the cosine of two unit vectors just past 1 (the object
  // straight above or below its target); its arccos would be NaN and would
  // stay in Position for good.
  Single pitchNow = FloatArcCos(FloatClamp(Vec4fDot(a, n), -1, 1));
  // The angle is measured from the up vector and kept a little short of both poles, where the turn
  // would lose its meaning. From 90 degrees, a delta of 10 gives 1.745; a delta of 120 would give
  // 3.665 and is held at 3.1165926.
  pitchNow = FloatClamp(pitchNow + FloatDegreesToRadians(pitchDelta), 0.025f, 3.1165926f);
  // The new offset starts as the up vector, is tilted down by the pitch angle, turned about up and
  // stretched to the old distance.
  TVector4f w = a;
  Vec4fRotateInPlace(w, right, -pitchNow);
  Vec4fRotateInPlace(w, a, -FloatDegreesToRadians(turnDelta));
  Vec4fScaleInPlace(w, dist);
  // v is p minus the target, so p + (w - v) is the target plus the new offset.
  TVector4f newPos = Vec4fAdd(p, Vec4fSub(w, v));
  newPos.W = 1;
  if (FParent) newPos = FParent->AbsoluteToLocal(newPos);
  FPosition->SetAsVector(newPos);
}

// Circles the target without a limit at the poles. To pass over them it also carries Up along and
// turns Direction to the target at the end.
void TGLBaseSceneObject::MoveObjectAllAround(TGLBaseSceneObject* anObject, Single pitchDelta, Single turnDelta) {
  if (!anObject) return;
  TVector4f t = anObject->AbsolutePosition();
  TVector4f p = AbsolutePosition();
  TVector4f f = Dir4fNormalized(Vec4fSub(t, p));
  TVector4f u = Dir4fNormalized(AbsoluteUp());
  TVector4f right;
  // When the line of sight and Up are well apart, Up is made perpendicular to the line. When they
  // nearly coincide, that product would be too short to use and a fixed axis replaces Up.
  if (std::fabs(Vec4fDot3(f, u)) <= 0.99f) {
    right = Dir4fCross(f, u);
    u = Dir4fCross(right, f);
  } else {
    TVector4f a{1, 0, 0, 0};
    if (std::fabs(Vec4fDot3(a, f)) > 0.99f) a = {0, 1, 0, 0};
    u = Dir4fCross(a, f);
    right = Dir4fCross(f, u);
  }
  TVector4f w = Vec4fSub(AbsolutePosition(), t);
  // The offset is a direction; W 0 makes it rotate without any translation.
  w.W = 0;
  Vec4fRotateInPlace(w, right, Single(-ExtDegreesToRadians(pitchDelta)));
  Vec4fRotateInPlace(w, u, Single(-ExtDegreesToRadians(turnDelta)));
  TVector4f newPos = Vec4fAdd(t, w);
  newPos.W = 1;
  SetAbsolutePosition(newPos);
  TVector4f newUp = u;
  // Up gets the same pitch as the offset, so it does not flip when the object passes over a pole.
  Vec4fRotateInPlace(newUp, right, Single(-ExtDegreesToRadians(pitchDelta)));
  SetAbsoluteUp(newUp);
  // AbsolutePosition is read again here because the object has moved.
  TVector4f dir = Vec4fSub(t, AbsolutePosition());
  dir.W = 0;
  SetAbsoluteDirection(dir);
}

// ==== Bounds and hit tests ===================================================================

TVector4f TGLBaseSceneObject::AxisAlignedDimensions() {
  // The dimensions are half sizes, measured from the centre to the faces, as the tests in
  // PointInObject show.
  TVector4f r = AxisAlignedDimensionsUnscaled();
  const TVector4f& s = FScaling->AsVector();
  r.X *= s.X;
  r.Y *= s.Y;
  r.Z *= s.Z;
  return r;
}

// The length of the half diagonal, so the sphere reaches the corners of the box: half sizes of 1,
// 2 and 2 give a radius of 3.
Single TGLBaseSceneObject::BoundingSphereRadius() { return Vec4fLength3(AxisAlignedDimensions()); }
Single TGLBaseSceneObject::BoundingSphereRadiusUnscaled() { return Vec4fLength3(AxisAlignedDimensionsUnscaled()); }

TAABB TGLBaseSceneObject::AxisAlignedBoundingBoxUnscaled(bool AIncludeChilden) {
  TAABB box = AABBFromExtents(Vec3fFromVec4f(AxisAlignedDimensionsUnscaled()));
  if (AIncludeChilden)
    for (Integer i = 0; i < Count(); ++i) {
      TGLBaseSceneObject* child = Children(i);
      TAABB c = child->AxisAlignedBoundingBoxUnscaled(true);
      // The child's matrix brings its box, scale included, into this object's frame before the two
      // are joined.
      TransformAABB(c, child->Matrix());
      AddAABB(box, c);
    }
  return box;
}

TAABB TGLBaseSceneObject::AxisAlignedBoundingBox(bool AIncludeChilden) {
  TAABB box = AxisAlignedBoundingBoxUnscaled(AIncludeChilden);
  // Scaling comes after the children were included, because they live in this object's scaled
  // space.
  ScaleAABB(box, FScaling->AsAffineVector());
  return box;
}

THmgBoundingBox TGLBaseSceneObject::BoundingBox(bool AIncludeChilden, bool AUseBaryCenter) {
  THmgBoundingBox r = AABBToBoundingBox(AxisAlignedBoundingBox(AIncludeChilden));
  if (AUseBaryCenter) {
    TVector4f shift = Vec4fSub(AbsoluteToLocal(BarycenterAbsolutePosition()), FPosition->AsVector());
    OffsetBoundingBox(r, Vec3fFromVec4f(shift));
  }
  return r;
}

THmgBoundingBox TGLBaseSceneObject::BoundingBoxUnscaled(bool AIncludeChilden, bool AUseBaryCenter) {
  THmgBoundingBox r = AABBToBoundingBox(AxisAlignedBoundingBoxUnscaled(AIncludeChilden));
  if (AUseBaryCenter) {
    TVector4f shift = Vec4fSub(AbsoluteToLocal(BarycenterAbsolutePosition()), FPosition->AsVector());
    OffsetBoundingBox(r, Vec3fFromVec4f(shift));
  }
  return r;
}

THmgBoundingBox TGLBaseSceneObject::BoundingBoxAbsolute(bool AIncludeChilden, bool AUseBaryCenter) {
  THmgBoundingBox r = BoundingBoxUnscaled(AIncludeChilden, false);
  // The absolute matrix already contains the scale, which is why the unscaled box is taken as the
  // start. The eight corners may end up as a tilted box.
  for (TVector4f& c : r.BBox) c = LocalToAbsolute(c);
  if (AUseBaryCenter)
    OffsetBoundingBox(r, Vec3fFromVec4f(Vec4fSub(BarycenterAbsolutePosition(), AbsolutePosition())));
  return r;
}

// An upright box around the possibly tilted one, so it can be larger than the object.
TAABB TGLBaseSceneObject::AxisAlignedBoundingBoxAbsolute(bool AIncludeChilden, bool AUseBaryCenter) {
  return BoundingBoxToAABB(BoundingBoxAbsolute(AIncludeChilden, AUseBaryCenter));
}

void TGLBaseSceneObject::CalculateBoundingBoxPersonalUnscaled(THmgBoundingBox& ANewBoundingBox) {
  ANewBoundingBox = AABBToBoundingBox(AxisAlignedBoundingBoxUnscaled(false));
  OffsetBoundingBox(ANewBoundingBox, Vec3fFromVec4f(AbsoluteToLocal(BarycenterAbsolutePosition())));
}

// Computes the object's own box once and returns the stored one until ClearStructureChanged marks
// it stale.
const THmgBoundingBox& TGLBaseSceneObject::BoundingBoxPersonalUnscaledEx() {
  if (FBBChanges.Contains(oBBcStructure)) {
    CalculateBoundingBoxPersonalUnscaled(FBoundingBoxPersonalUnscaled);
    FBBChanges.Exclude(oBBcStructure);
  }
  return FBoundingBoxPersonalUnscaled;
}

const THmgBoundingBox& TGLBaseSceneObject::BoundingBoxOfChildrenEx() {
  if (FBBChanges.Contains(oBBcChild)) {
    FBoundingBoxOfChildren = THmgBoundingBox{};
    bool first = true;
    for (Integer i = 0; i < Count(); ++i) {
      TGLBaseSceneObject* child = Children(i);
      // A copy, because the transformation below must not alter the box stored in the child.
      THmgBoundingBox c = child->BoundingBoxIncludingChildrenEx();
      // An empty child box would pull the joint box towards the child's origin, so it is left out.
      if (IsNullBox(c)) continue;
      TransformBoundingBox(c, child->Matrix());
      if (first) {
        FBoundingBoxOfChildren = c;
        first = false;
      } else {
        AddBoundingBox(FBoundingBoxOfChildren, c);
      }
    }
    FBBChanges.Exclude(oBBcChild);
  }
  return FBoundingBoxOfChildren;
}

const THmgBoundingBox& TGLBaseSceneObject::BoundingBoxIncludingChildrenEx() {
  // With either flag set the two parts are fetched and joined again. Fetching clears the flag of
  // the part concerned, so the next call finds the stored box.
  if (!FBBChanges.Empty()) {
    const THmgBoundingBox& personal = BoundingBoxPersonalUnscaledEx();
    const THmgBoundingBox& children = BoundingBoxOfChildrenEx();
    if (IsNullBox(personal)) {
      FBoundingBoxIncludingChildren = children;
    } else {
      FBoundingBoxIncludingChildren = personal;
      if (!IsNullBox(children)) AddBoundingBox(FBoundingBoxIncludingChildren, children);
    }
  }
  return FBoundingBoxIncludingChildren;
}

TAABB TGLBaseSceneObject::AxisAlignedBoundingBoxEx() {
  TAABB r = BoundingBoxToAABB(BoundingBoxIncludingChildrenEx());
  ScaleAABB(r, FScaling->AsAffineVector());
  return r;
}

TAABB TGLBaseSceneObject::AxisAlignedBoundingBoxAbsoluteEx() {
  THmgBoundingBox b = BoundingBoxIncludingChildrenEx();
  TransformBoundingBox(b, AbsoluteMatrix());
  return BoundingBoxToAABB(b);
}

void TGLBaseSceneObject::SetBBChanges(TObjectBBChanges Value) {
  // An unchanged set means the ancestors were told before, and the climb ends here. Otherwise each
  // parent gets oBBcChild and passes it on in the same way.
  if (Value == FBBChanges) return;
  FBBChanges = Value;
  if (FParent) FParent->SetBBChanges(FParent->FBBChanges + TObjectBBChanges{oBBcChild});
}

// Takes an absolute point with W 1. The inverse matrix removes the scale, so both sides are
// compared scaled: with a half size of 1 and a scale of 2, a point at 1.5 becomes 0.75 and is
// tested as 1.5 against 2.
bool TGLBaseSceneObject::PointInObject(const TVector4f& point) {
  TVector4f p = Vec4fTransform(point, InvAbsoluteMatrix());
  TVector4f d = AxisAlignedDimensions();
  const TVector4f& s = FScaling->AsVector();
  return std::fabs(s.X * p.X) <= d.X && std::fabs(s.Y * p.Y) <= d.Y && std::fabs(s.Z * p.Z) <= d.Z;
}

// Tests the bounding sphere, not the actual shape; classes with an exact shape have to override it
// for exact hits. Either result pointer may be null.
bool TGLBaseSceneObject::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                          TVector4f* intersectPoint, TVector4f* intersectNormal) {
  TVector4f centre = AbsolutePosition();
  TVector4f i1, i2;
  Integer hits = RayHitsSphere(rayStart, rayVector, centre, BoundingSphereRadius(), &i1, &i2);
  if (hits <= 0) return false;
  TVector4f hit = i1;
  // A ray can cross the sphere twice, and the crossing nearer to its start counts.
  if (hits > 1 && Vec4fDistanceSq3(rayStart, i2) < Vec4fDistanceSq3(rayStart, i1)) hit = i2;
  if (intersectPoint) *intersectPoint = hit;
  if (intersectNormal) {
    TVector4f n = Vec4fSub(hit, centre);
    // Makes the normal a direction, pointing from the centre outwards.
    n.W = 0;
    *intersectNormal = Dir4fNormalized(n);
  }
  return true;
}

// Approximates the outline of the object by a circle around its bounding sphere, at right angles
// to the view. The caller owns the result.
TGLSilhouette* TGLBaseSceneObject::GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) {
  Single radius = BoundingSphereRadiusUnscaled();
  Single d = Vec3fLength(silhouetteParameters.SeenFrom);
  if (silhouetteParameters.Style == ssOmni)
    radius = SphereApparentRadius(d, radius);
  else
    glassert::Check(silhouetteParameters.Style == ssParallel, String(), kUnit, 3808);
  TVector3f a = Vec3fCross(silhouetteParameters.SeenFrom, XVector);
  // Seen along the X axis the first product vanishes, and the Y axis is used instead.
  if (Vec3fLength(a) < 0.001f) a = Vec3fCross(silhouetteParameters.SeenFrom, YVector);
  TVector3f b = Vec3fCross(silhouetteParameters.SeenFrom, a);
  Vec3fNormalizeInPlace(a);
  Vec3fNormalizeInPlace(b);
  radius *= 0.98f;
  auto* result = new TGLSilhouette();
  result->SetParameters(silhouetteParameters);
  // A full circle divided by 21, so the points 0 to 20 go round once without meeting.
  constexpr Single step = 0.2991993f;
  for (Integer i = 0; i <= 20; ++i) {
    Single s, c;
    FloatSinCos(i * step, s, c);
    TVector3f v = Vec3fWeightedSum(a, b, radius * s, radius * c);
    result->Vertices()->AddPoint(v);
    // Joins each point to the next; the remainder leads point 20 back to 0.
    result->Indices()->Add(i, (i + 1) % 21);
    if (silhouetteParameters.CappingRequired) result->CapIndices()->Add(21, i, (i + 1) % 21);
  }
  // The centre is added after the 21 points and so gets index 21, which the cap triangles above
  // already use.
  if (silhouetteParameters.CappingRequired) result->Vertices()->Add(NullHmgPoint);
  return result;
}

// ==== Rendering ==============================================================================

void TGLBaseSceneObject::SetModelMatrixOf(TRenderContextInfo& rci) {
  // Inside a proxy the local matrix is applied on top of the current one, so the object appears
  // where the proxy stands. Its absolute matrix would put it at its own place in the scene.
  // FLocalMatrix is read as it is, so RebuildMatrix must have run.
  if (rci.proxySubObject)
    rci.PipelineTransformation->SetModelMatrix(
        Mat4fMultiply(FLocalMatrix, rci.PipelineTransformation->ModelMatrix()));
  else
    rci.PipelineTransformation->SetModelMatrix(*AbsoluteMatrixAsAddress());
}

void TGLBaseSceneObject::DoRenderSelf(TRenderContextInfo& rci, bool renderChildren) {
  if (FObjectStyle.Contains(osIgnoreDepthBuffer)) {
    // The depth test stays off for the children too, as they are drawn within DoRender.
    rci.GLStates->Disable(stDepthTest);
    DoRender(rci, true, renderChildren);
    rci.GLStates->Enable(stDepthTest);
  } else {
    DoRender(rci, true, renderChildren);
  }
}

void TGLBaseSceneObject::Render(TRenderContextInfo& ARci) {
  // While picking, an object that cannot be picked hides its whole subtree from the selection.
  if (ARci.drawState == dsPicking && !GetPickable()) return;
  bool renderSelf = true, renderChildren = false;
  switch (ARci.visibilityCulling) {
    case vcInherited:
    case vcNone:
      renderSelf = true;
      renderChildren = FChildren != nullptr;
      break;
    case vcObjectBased:
      // Just this object is tested by its sphere. The children are visited in either case and
      // tested for themselves, since they may lie far from their parent.
      renderSelf = FObjectStyle.Contains(osNoVisibilityCulling) ||
                   !SphereOutsideFrustum(BarycenterAbsolutePosition(), ARci.rcci.frustum, BoundingSphereRadius());
      renderChildren = FChildren != nullptr;
      break;
    case vcHierarchical: {
      // The box of the object and its subtree where it stands in the scene:
      // the frustum is in scene coordinates.
      TAABB box = AxisAlignedBoundingBoxAbsolute(true);
      renderSelf = FObjectStyle.Contains(osNoVisibilityCulling) ||
                   !BoxSphereOutsideFrustum(box.Min, box.Max, ARci.rcci.frustum);
      // The box covers the subtree, so if it is out of view nothing below it needs a visit.
      renderChildren = renderSelf && FChildren != nullptr;
      break;
    }
    default:
      glassert::Fail(String(), kUnit, 5085);
  }
  if (!renderSelf && !renderChildren) return;
  // Saves the matrices here and restores them on leaving the function, so siblings are not
  // affected.
  TStackLevel level(ARci.PipelineTransformation);
  RebuildMatrix();
  SetModelMatrixOf(ARci);
  // While picking, the selection technique names this object for what it
  // draws; a proxy's master is named only for the walk through the proxy.
  TGLBaseSelectTechnique* selector =
      ARci.drawState == dsPicking && ARci.buffer ? ARci.buffer->Selector() : nullptr;
  struct TRestoreCurrent {
    TGLBaseSelectTechnique* s = nullptr;
    TGLUpdateAbleComponent* previous = nullptr;
    // Runs on every way out, so the proxy's name is back in place even if drawing throws.
    ~TRestoreCurrent() {
      if (s) s->SetCurrentObject(previous);
    }
  } restoreCurrent;
  if (selector) {
    if (ARci.proxySubObject) {
      restoreCurrent.s = selector;
      restoreCurrent.previous = selector->CurrentObject();
    }
    selector->SetCurrentObject(this);
  }
  if (renderSelf) {
    if (FShowAxes)
      AxesBuildList(ARci, 0xCCCC, ARci.rcci.farClippingDistance - ARci.rcci.nearClippingDistance);
    if (FGLObjectEffects && FGLObjectEffects->Count() > 0) {
      {
        // A level of its own, so a transformation made by a pre-effect does not reach the object.
        TStackLevel pre(ARci.PipelineTransformation);
        FGLObjectEffects->RenderPreEffects(ARci);
      }
      // This level lasts until the post-effects are drawn and is undone after them.
      TStackLevel post(ARci.PipelineTransformation);
      DoRenderSelf(ARci, renderChildren);
      FGLObjectEffects->RenderPostEffects(ARci);
    } else {
      DoRenderSelf(ARci, renderChildren);
    }
  } else if (FObjectStyle.Contains(osIgnoreDepthBuffer) && ARci.buffer && ARci.buffer->DepthTest()) {
    // Reached when the object itself is culled but its children are not. They are drawn with the
    // same depth setting as if their parent were visible.
    ARci.GLStates->Disable(stDepthTest);
    DoRender(ARci, false, renderChildren);
    ARci.GLStates->Enable(stDepthTest);
  } else {
    DoRender(ARci, false, renderChildren);
  }
}

void TGLBaseSceneObject::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  if (ARenderSelf) {
    // Direct drawing issues the GL calls anew each time. Other objects replay a display list,
    // which GetHandle builds or refreshes when needed.
    if (FObjectStyle.Contains(osDirectDraw) || ARci.amalgamating)
      BuildList(ARci);
    else
      ARci.GLStates->CallList(GetHandle(ARci));
  }
  if (ARenderChildren) RenderChildren(0, Count() - 1, ARci);
}

// Returns the object's display list, compiling it first if its content is outdated.
Cardinal TGLBaseSceneObject::GetHandle(TRenderContextInfo& rci) {
  if (!FListHandle) FListHandle = std::make_unique<TGLListHandle>();
  Cardinal name = FListHandle->Handle();
  if (name == 0) name = FListHandle->AllocateHandle();
  if (FChanges.Contains(ocStructure)) {
    // Cleared before BuildList runs, so a structure change made while building sets the flag again
    // and leads to another build next time.
    ClearStructureChanged();
    FListHandle->NotifyChangesOfData();
  }
  if (!FListHandle->IsDataNeedUpdate()) return name;
  // GL_COMPILE records without drawing; the caller draws with CallList.
  rci.GLStates->NewList(name, GL_COMPILE);
  try {
    BuildList(rci);
  } catch (...) {
    // The list must be closed even after a failure, or later GL calls would go into it.
    // NotifyDataUpdated is skipped, so the next call tries again.
    rci.GLStates->EndList();
    throw;
  }
  rci.GLStates->EndList();
  FListHandle->NotifyDataUpdated();
  return name;
}

// Draws the children in the given index range, in the order that the sorting asks for. An empty
// range draws nothing.
void TGLBaseSceneObject::RenderChildren(Integer firstChildIndex, Integer lastChildIndex, TRenderContextInfo& rci) {
  if (!FChildren) return;
  TGLVisibilityCulling savedCulling = rci.visibilityCulling;
  // This object's culling mode applies to its children and, through rci, to those below that
  // inherit it. The old value returns at the end, also after an exception.
  if (FVisibilityCulling != vcInherited) rci.visibilityCulling = FVisibilityCulling;
  struct TRestoreCulling {
    TRenderContextInfo& r;
    TGLVisibilityCulling v;
    ~TRestoreCulling() { r.visibilityCulling = v; }
  } restoreCulling{rci, savedCulling};
  // A single child needs no sorting, so it takes a short way.
  if (firstChildIndex == lastChildIndex) {
    TGLBaseSceneObject* child = Children(firstChildIndex);
    if (child->Visible()) child->Render(rci);
    return;
  }
  if (firstChildIndex > lastChildIndex) return;
  TGLObjectsSorting savedSorting = rci.objectsSorting;
  if (FObjectsSorting != osInherited) rci.objectsSorting = FObjectsSorting;
  struct TRestoreSorting {
    TRenderContextInfo& r;
    TGLObjectsSorting v;
    ~TRestoreSorting() { r.objectsSorting = v; }
  } restoreSorting{rci, savedSorting};
  if (rci.objectsSorting == osNone) {
    for (Integer i = firstChildIndex; i <= lastChildIndex; ++i) {
      TGLBaseSceneObject* child = Children(i);
      if (child->Visible()) child->Render(rci);
    }
    return;
  }
  if (rci.objectsSorting != osRenderFarthestFirst && rci.objectsSorting != osRenderBlendedLast &&
      rci.objectsSorting != osRenderNearestFirst)
    glassert::Fail(String(), kUnit, 5101);
  TSingleList keys;
  TPersistentObjectList objects;
  // Room for the largest possible number at once, so the lists need not grow step by step.
  keys.SetGrowthDelta(lastChildIndex + 1);
  objects.SetGrowthDelta(lastChildIndex + 1);
  for (Integer i = firstChildIndex; i <= lastChildIndex; ++i) {
    TGLBaseSceneObject* child = Children(i);
    if (!child->Visible()) continue;
    switch (rci.objectsSorting) {
      case osRenderFarthestFirst:
        // The lists are drawn from the end, so the largest key comes first. Squared distances 4
        // and 25 give keys 5 and 26, and the farther child is drawn first.
        keys.Add(1 + child->BarycenterSqrDistanceTo(rci.cameraPosition));
        objects.Add(child);
        break;
      case osRenderBlendedLast:
        // Opaque children are drawn at once in tree order. Blended ones wait and follow from far
        // to near, so they mix with what is already behind them.
        if (!child->Blended()) {
          child->Render(rci);
        } else {
          keys.Add(1 + child->BarycenterSqrDistanceTo(rci.cameraPosition));
          objects.Add(child);
        }
        break;
      default:  // nearest first
        // Negative keys turn the order round: 4 and 25 give -5 and -26, and the nearer child is
        // now at the end and drawn first.
        keys.Add(-1 - child->BarycenterSqrDistanceTo(rci.cameraPosition));
        objects.Add(child);
        break;
    }
  }
  // Sorts the keys and moves the objects along with them, so the two lists stay matched.
  if (objects.Count() > 1) QuickSortSingleListWithObjects(0, objects.Count() - 1, &keys, &objects);
  for (Integer i = objects.Count() - 1; i >= 0; --i) static_cast<TGLBaseSceneObject*>(objects.Items(i))->Render(rci);
}

// Draws the local axes as stippled lines through the origin of the current model matrix. The
// states set here are not put back, so what is drawn next has to set its own.
void TGLBaseSceneObject::AxesBuildList(TRenderContextInfo& rci, Word pattern, Single AxesLength) {
  TGLStateCache* s = rci.GLStates;
  s->Disable(stLighting);
  if (!rci.ignoreBlendingRequests) {
    s->Enable(stBlend);
    s->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
  }
  s->SetLineWidth(1);
  s->Enable(stLineStipple);
  s->SetLineStippleFactor(1);
  s->SetLineStipplePattern(pattern);
  s->SetDepthWriteMask(true);
  s->SetDepthFunc(cfLEqual);
  if (rci.bufferDepthTest) s->Enable(stDepthTest);
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->Begin_(GL_LINES);
  auto segment = [gl](Single r, Single g, Single b, Single x, Single y, Single z) {
    gl->Color3f(r, g, b);
    gl->Vertex3f(0, 0, 0);
    gl->Vertex3f(x, y, z);
  };
  // The negative half of each axis gets half the brightness, so its direction can be told: red for
  // X, green for Y, blue for Z.
  segment(0.5f, 0, 0, -AxesLength, 0, 0);
  segment(1, 0, 0, AxesLength, 0, 0);
  segment(0, 0.5f, 0, 0, -AxesLength, 0);
  segment(0, 1, 0, 0, AxesLength, 0);
  segment(0, 0, 0.5f, 0, 0, -AxesLength);
  segment(0, 0, 1, 0, 0, AxesLength);
  gl->End_();
}

namespace {
// Behaviours and effects travel as the binary "BehavioursData" and
// "EffectsData". (The recorded angles are stored too: while a stream is read
// their writers only record them.)
const bool kStreamed = [] {
  // Runs at program start and tells the streaming system about the two extra properties, which
  // then go through the Read and Write functions above. The last argument leaves a property out
  // when there are no items.
  RegisterDefineProperties<TGLBaseSceneObject>(+[](TGLBaseSceneObject& o, TFiler& f) {
    f.DefineBinaryProperty(
        TGLBaseSceneObject::BehavioursDataName, [&o](TStream* s) { o.ReadBehaviours(s); },
        [&o](TStream* s) { o.WriteBehaviours(s); }, o.BehavioursDataStored());
    f.DefineBinaryProperty(
        TGLBaseSceneObject::EffectsDataName, [&o](TStream* s) { o.ReadEffects(s); },
        [&o](TStream* s) { o.WriteEffects(s); }, o.EffectsDataStored());
  });
  return true;
}();
}  // namespace

// Registers the component classes by name. The flag makes further calls harmless, so several
// callers may ask for it.
void RegisterSceneObjectClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TGLLightSource>();
  RegisterClass<TGLCamera>();
  RegisterClass<TGLProxyObject>();
  RegisterClass<TGLStage>();
  RegisterClass<TGLDirectOpenGL>();
  RegisterClass<TGLRenderPoint>();
  RegisterClass<TGLMemoryViewer>();
}
