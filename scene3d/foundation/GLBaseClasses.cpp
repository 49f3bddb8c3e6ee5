/*
 * Passes a change from owner to owner until one is not update-able, while an open update on an
 * object holds back its report.
 */
#include "scene3d/foundation/GLBaseClasses.h"

#include "scene3d/foundation/GLAssert.h"

void TGLUpdateAbleObject::NotifyChange(TObject* Sender) {
  if (FUpdating != 0) return;
  if (FOwner) {
    if (auto* o = dynamic_cast<TGLUpdateAbleObject*>(FOwner))
      o->NotifyChange(this);
    else if (auto* c = dynamic_cast<TGLUpdateAbleComponent*>(FOwner))
      c->NotifyChange(this);
  }
  if (OnNotifyChange) OnNotifyChange(this);
}

void TGLUpdateAbleObject::EndUpdate() {
  if (FUpdating <= 0) {
    FUpdating = 0;
    glassert::Fail(u"Assertion failure", "GLBaseClasses", 176);
  }
  --FUpdating;
  // After two BeginUpdate calls the count falls 2, 1, 0, and only the second EndUpdate notifies.
  if (FUpdating == 0) NotifyChange(this);
}

void TGLUpdateAbleComponent::NotifyChange(TObject* Sender) {
  if (auto* o = dynamic_cast<TGLUpdateAbleComponent*>(Owner())) o->NotifyChange(this);
}
