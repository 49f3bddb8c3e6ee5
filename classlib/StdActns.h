#pragma once
// Standard actions: the hint action the application hands to its controls
// when its hint changes, and how a control is offered an action.
#include "classlib/ActnList.h"

// Asks a control to carry out the action in LParam (a TBasicAction*); a
// control that does answers 1.
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 69;

// Carries the application's new hint (its Hint) to whoever shows hints.
class THintAction : public TCustomAction {
  KESTRANE_CLASS(THintAction, TCustomAction)
public:
  explicit THintAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// Offers Action to Control and then to its children, depth first, until one
// carries it out; whether one did.
bool ExecuteActionIn(TControl* Control, TBasicAction* Action);
