// The application-events object.
#include "classlib/AppEvnts.h"

#include <algorithm>

namespace {
// The dispatch running now was cancelled by a handler.
bool gCancelled = false;
}  // namespace

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
  if (Application) Application->AddApplicationEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (Application) Application->RemoveApplicationEvents(this);
}

void TApplicationEvents::CancelDispatch() { gCancelled = true; }

void DispatchApplicationEvents(const std::vector<TApplicationEvents*>& Events,
                               const std::function<void(TApplicationEvents*)>& Call) {
  // A copy: a handler may free events objects or make new ones.
  std::vector<TApplicationEvents*> list = Events;
  bool outer = gCancelled;
  gCancelled = false;
  for (auto it = list.rbegin(); it != list.rend() && !gCancelled; ++it)
    if (std::find(Events.begin(), Events.end(), *it) != Events.end()) Call(*it);
  gCancelled = outer;
}
