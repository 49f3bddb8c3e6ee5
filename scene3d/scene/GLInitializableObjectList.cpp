#include "scene3d/scene/GLInitializableObjectList.h"

#include <vector>

void TGLInitializableObjectList::InitializeAll(TObject* ASender, TRenderContextInfo& rci) {
  // Taken out first: an object may queue another while it initialises.
  std::vector<IGLInitializable*> items;
  for (Integer i = 0; i < Count(); ++i) items.push_back(Items(i));
  Clear();
  for (IGLInitializable* item : items)
    if (item) item->InitializeObject(ASender, rci);
}
