/*
 * Streams the add-on items of a scene object, builds the name paths of their collections, and
 * passes clock ticks and drawing calls on to the items. Each item class writes its parent's data
 * first and then its own version number 0, and reading follows the same order from the parent
 * down. The two collections divide the item classes between them through CanAdd: one refuses
 * effect classes, the other accepts nothing else.
 */
#include "scene3d/scene/GLBehaviours.h"

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/scene/GLBaseSceneObject.h"

namespace {
constexpr const char* kUnit = "GLStage";

// The archive version of the collection an item is read into.
Integer CollectionArchiveVersion(const TXCollectionItem* item) {
  // An item outside a collection counts as version 0, which makes both readers below skip the
  // inherited part.
  return item->Owner() ? item->Owner()->ArchiveVersion() : 0;
}
}  // namespace

TGLBaseSceneObject* TGLBaseBehaviour::OwnerBaseSceneObject() const {
  // Two steps up: the item's owner is the collection, and the collection's owner is the scene
  // object.
  return Owner() ? dynamic_cast<TGLBaseSceneObject*>(Owner()->Owner()) : nullptr;
}

void TGLBaseBehaviour::WriteToFiler(TVirtualWriter* writer) {
  TXCollectionItem::WriteToFiler(writer);
  writer->WriteInteger(0);
}

void TGLBaseBehaviour::ReadFromFiler(TVirtualReader* reader) {
  // With archive version 0 the inherited read is skipped, so the next integer in the stream is
  // taken as this class's own version number.
  if (CollectionArchiveVersion(this) > 0) TXCollectionItem::ReadFromFiler(reader);
  glassert::Check(reader->ReadInteger() == 0, String(), kUnit, 5463);
}

void TGLObjectEffect::WriteToFiler(TVirtualWriter* writer) {
  TGLBaseBehaviour::WriteToFiler(writer);
  writer->WriteInteger(0);
}

void TGLObjectEffect::ReadFromFiler(TVirtualReader* reader) {
  // Above version 0 an effect reads the item data, then the behaviour's 0, then its own 0.
  if (CollectionArchiveVersion(this) > 0) TGLBaseBehaviour::ReadFromFiler(reader);
  glassert::Check(reader->ReadInteger() == 0, String(), kUnit, 5577);
}

// ---- Collections ----------------------------------------------------------------------------

TGLBehaviours::TGLBehaviours(TPersistent* aOwner) : TXCollection(aOwner) {
  glassert::Check(dynamic_cast<TGLBaseSceneObject*>(aOwner) != nullptr, String(), kUnit, 5493);
}

String TGLBehaviours::GetNamePath() const {
  String s = ClassName();
  if (Owner()) {
    String p = Owner()->GetNamePath();
    if (!p.empty()) s = p + u".Behaviours";
  }
  return s;
}

bool TGLBehaviours::CanAdd(TXCollectionItemClass aClass) const {
  if (aClass->InheritsFrom(XCollectionItemClassOf<TGLObjectEffect>())) return false;
  return TXCollection::CanAdd(aClass);
}

TGLBehaviour* TGLBehaviours::Behaviour(Integer index) const { return static_cast<TGLBehaviour*>(Items(index)); }

void TGLBehaviours::DoProgress(const TProgressTimes& progressTimes) {
  // Count() is read again on each pass, so the bound follows items added or removed by a tick.
  for (Integer i = 0; i < Count(); ++i) static_cast<TGLBaseBehaviour*>(Items(i))->DoProgress(progressTimes);
}

TGLObjectEffects::TGLObjectEffects(TPersistent* aOwner) : TXCollection(aOwner) {
  glassert::Check(dynamic_cast<TGLBaseSceneObject*>(aOwner) != nullptr, String(), kUnit, 5599);
}

String TGLObjectEffects::GetNamePath() const {
  String s = ClassName();
  if (Owner()) {
    String p = Owner()->GetNamePath();
    if (!p.empty()) s = p + u".Effects";
  }
  return s;
}

bool TGLObjectEffects::CanAdd(TXCollectionItemClass aClass) const {
  if (!aClass->InheritsFrom(XCollectionItemClassOf<TGLObjectEffect>())) return false;
  return TXCollection::CanAdd(aClass);
}

TGLObjectEffect* TGLObjectEffects::ObjectEffect(Integer index) const {
  return static_cast<TGLObjectEffect*>(Items(index));
}

void TGLObjectEffects::DoProgress(const TProgressTimes& progressTime) {
  for (Integer i = 0; i < Count(); ++i) static_cast<TGLBaseBehaviour*>(Items(i))->DoProgress(progressTime);
}

void TGLObjectEffects::RenderPostEffects(TRenderContextInfo& rci) {
  for (Integer i = 0; i < Count(); ++i)
    if (auto* e = dynamic_cast<TGLObjectPostEffect*>(Items(i))) e->Render(rci);
}
