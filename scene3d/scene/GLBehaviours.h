#pragma once
// Behaviours and effects: the two open-ended collections of add-ons a scene
// object can carry. Behaviours act on the clock ticks that reach the object;
// effects take part in its drawing. Both are stored inside a window stream as
// the binary properties "BehavioursData" and "EffectsData".
#include "scene3d/foundation/XCollection.h"
#include "scene3d/scene/GLRenderContextInfo.h"

class TGLBaseSceneObject;

// The common item base: archive handling, tick entry point and the way to
// the scene object that carries the item.
class TGLBaseBehaviour : public TXCollectionItem {
  KESTRANE_XCOLLECTION_ITEM(TGLBaseBehaviour, TXCollectionItem)
public:
  using TXCollectionItem::TXCollectionItem;
  // The scene object owning the item's collection, or nullptr.
  TGLBaseSceneObject* OwnerBaseSceneObject() const;
  virtual void DoProgress(const TProgressTimes& progressTime) {}
  // The item's own data (version 0 and the name), then the behaviour's
  // archive version 0.
  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;
};

class TGLBehaviour : public TGLBaseBehaviour {
  KESTRANE_XCOLLECTION_ITEM(TGLBehaviour, TGLBaseBehaviour)
public:
  using TGLBaseBehaviour::TGLBaseBehaviour;
};

class TGLObjectEffect : public TGLBaseBehaviour {
  KESTRANE_XCOLLECTION_ITEM(TGLObjectEffect, TGLBaseBehaviour)
public:
  using TGLBaseBehaviour::TGLBaseBehaviour;
  // Everything a behaviour writes, then the effect's archive version 0.
  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;
  virtual void Render(TRenderContextInfo& rci) {}
};

// An effect drawn right after its object.
class TGLObjectPostEffect : public TGLObjectEffect {
  KESTRANE_XCOLLECTION_ITEM(TGLObjectPostEffect, TGLObjectEffect)
public:
  using TGLObjectEffect::TGLObjectEffect;
};

class TGLBehaviours : public TXCollection {
  KESTRANE_CLASS(TGLBehaviours, TXCollection)
public:
  // The owner must be a scene object (else an assertion fails).
  explicit TGLBehaviours(TPersistent* aOwner);
  String GetNamePath() const override;
  TXCollectionItemClass ItemsClass() const override { return XCollectionItemClassOf<TGLBehaviour>(); }
  // Effects are refused.
  bool CanAdd(TXCollectionItemClass aClass) const override;
  TGLBehaviour* Behaviour(Integer index) const;
  void DoProgress(const TProgressTimes& progressTimes);
};

class TGLObjectEffects : public TXCollection {
  KESTRANE_CLASS(TGLObjectEffects, TXCollection)
public:
  explicit TGLObjectEffects(TPersistent* aOwner);
  String GetNamePath() const override;
  TXCollectionItemClass ItemsClass() const override { return XCollectionItemClassOf<TGLObjectEffect>(); }
  // Only effects.
  bool CanAdd(TXCollectionItemClass aClass) const override;
  TGLObjectEffect* ObjectEffect(Integer index) const;
  void DoProgress(const TProgressTimes& progressTime);
  // No effect class of the pre-render kind exists, so this pass draws nothing.
  void RenderPreEffects(TRenderContextInfo& rci) {}
  // Every post effect in order.
  void RenderPostEffects(TRenderContextInfo& rci);
};
