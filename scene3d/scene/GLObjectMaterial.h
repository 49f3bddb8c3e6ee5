#pragma once
// What the drawing of a scene object needs of its material: Apply before the
// object draws, UnApply after (true asks for another pass), whether it blends,
// and the handles it holds. The material unit derives its material class from
// this base and registers how to make one; until then objects get the plain
// base, which changes no state.
#include <functional>

#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/scene/GLRenderContextInfo.h"

class TGLAbstractObjectMaterial : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLAbstractObjectMaterial, TGLUpdateAbleObject)
public:
  explicit TGLAbstractObjectMaterial(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {}
  virtual void Apply(TRenderContextInfo& rci) {}
  // True when the object is to be drawn once more.
  virtual bool UnApply(TRenderContextInfo& rci) { return false; }
  virtual bool Blended() const { return false; }
  virtual void Loaded() {}
  virtual void DestroyHandles() {}
  // The plain base holds nothing to copy.
  void Assign(const TPersistent* Source) override {
    if (Source && Source->ClassLink() == StaticClassLink() && ClassLink() == StaticClassLink()) return;
    TGLUpdateAbleObject::Assign(Source);
  }
};

using TGLObjectMaterialFactory = std::function<TGLAbstractObjectMaterial*(TPersistent* AOwner)>;
// The class every scene object's material is made of (the last one
// registered); nothing given goes back to the plain base. Returns the factory
// it replaces.
TGLObjectMaterialFactory RegisterObjectMaterialClass(const TGLObjectMaterialFactory& factory);
// A new material for AOwner (two-step construction done).
TGLAbstractObjectMaterial* CreateObjectMaterial(TPersistent* AOwner);
