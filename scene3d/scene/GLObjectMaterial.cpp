#include "scene3d/scene/GLObjectMaterial.h"

namespace {
TGLObjectMaterialFactory& Factory() {
  static TGLObjectMaterialFactory f;
  return f;
}
}  // namespace

void RegisterObjectMaterialClass(const TGLObjectMaterialFactory& factory) { Factory() = factory; }

TGLAbstractObjectMaterial* CreateObjectMaterial(TPersistent* AOwner) {
  if (Factory()) return Factory()(AOwner);
  return CreateObject<TGLAbstractObjectMaterial>(AOwner);
}
