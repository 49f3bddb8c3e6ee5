// Standard actions.
#include "classlib/StdActns.h"

bool ExecuteActionIn(TControl* Control, TBasicAction* Action) {
  if (!Control || !Action) return false;
  if (Control->Perform(CM_ACTIONEXECUTE, 0, reinterpret_cast<LPARAM>(Action)) != 0) return true;
  // Windowed controls alone have children to search; the walk stops at the first nonzero answer
  // and leaves later siblings unasked.
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (Integer i = 0; i < w->ControlCount(); ++i)
      if (ExecuteActionIn(w->Controls(i), Action)) return true;
  return false;
}
