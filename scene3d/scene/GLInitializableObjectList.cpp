#include "scene3d/scene/GLInitializableObjectList.h"

#include <vector>

void TGLInitializableObjectList::InitializeAll(TObject* ASender, TRenderContextInfo& rci) {
  // Taken out first: an object may queue another while it initialises, and
  // that one waits for the next walk.
  std::vector<IGLInitializable*> items;
  for (Integer i = 0; i < Count(); ++i) items.push_back(Items(i));
  Clear();
  // From the last to the first. When one fails, those not reached yet stay
  // queued (ahead of any queued meanwhile) and the failure propagates.
  while (!items.empty()) {
    IGLInitializable* item = items.back();
    items.pop_back();
    if (!item) continue;
    try {
      item->InitializeObject(ASender, rci);
    } catch (...) {
      for (Integer i = 0; i < static_cast<Integer>(items.size()); ++i) Insert(i, items[size_t(i)]);
      throw;
    }
  }
}
