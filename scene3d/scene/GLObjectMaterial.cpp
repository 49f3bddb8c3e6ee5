/*
 * Keeps the single material factory that registration swaps and creation calls, with the plain
 * base as fallback.
 */
#include "scene3d/scene/GLObjectMaterial.h"

namespace {
TGLObjectMaterialFactory& Factory() {
  // Built on first use, so registration works during static initialisation.
  static TGLObjectMaterialFactory f;
  return f;
}
}  // namespace

TGLObjectMaterialFactory RegisterObjectMaterialClass(const TGLObjectMaterialFactory& factory) {
  TGLObjectMaterialFactory previous = Factory();
  Factory() = factory;
  return previous;
}

TGLAbstractObjectMaterial* CreateObjectMaterial(TPersistent* AOwner) {
  if (Factory()) return Factory()(AOwner);
  return CreateObject<TGLAbstractObjectMaterial>(AOwner);
}
