// Actions and action lists.
#include "classlib/ActnList.h"

#include <algorithm>

#include "classlib/Graphics.h"

// Packs a key and its shift states into one word, and passes commands and changes between actions,
// lists and links. A link's Execute reaches its action; a TCustomAction first updates itself and
// stops if disabled, then the list's OnExecute is asked, and the action's own OnExecute runs if
// the list left it unhandled. A property change goes the other way: the setter tells the links,
// stores the value, then calls Change. Loops that notify links run on a copy of FClients, since a
// link may unregister during its call.
TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The high byte is kept for the shift bits, so a key that uses it cannot be packed. Key 0x53
  // with ssCtrl gives 0x4053.
  if (Key & 0xFF00) return 0;
  TShortCut s = Key;
  if (Shift.Contains(ssShift)) s |= scShift;
  if (Shift.Contains(ssCtrl)) s |= scCtrl;
  if (Shift.Contains(ssAlt)) s |= scAlt;
  return s;
}
// Takes a shortcut apart again: 0x6053 gives Key 0x53 with ssShift and ssCtrl. Earlier contents of
// Shift are dropped.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
  Key = ShortCut & 0xFF;
  Shift = TShiftState();
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

// ---- TBasicAction ---------------------------------------------------------------
TBasicAction::~TBasicAction() {
  // FClients is emptied first, so a link that unregisters meanwhile finds nothing to erase.
  // ActionFreed makes the link drop its pointer; otherwise the link's destructor would call into a
  // destroyed action.
  std::vector<TActionLink*> clients = FClients;
  FClients.clear();
  for (TActionLink* l : clients) l->ActionFreed();
}
bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  Fire(OnExecute, this);
  return true;
}
bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  Fire(OnUpdate, this);
  return true;
}
// A link registered twice is stored once, so it hears each change once.
void TBasicAction::RegisterChanges(TActionLink* Value) {
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}
void TBasicAction::UnRegisterChanges(TActionLink* Value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
}
void TBasicAction::Change() {
  std::vector<TActionLink*> clients = FClients;
  for (TActionLink* l : clients) l->Change();
}

// ---- TContainedAction ------------------------------------------------------------
TContainedAction::~TContainedAction() {
  // Runs before ~TBasicAction, so the action has left its list by the time the links are told.
  if (FActionList) FActionList->RemoveAction(this);
}
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value) return;
  // An action is in one list at most. AddAction and RemoveAction write FActionList, which keeps
  // both sides in agreement; a null Value just takes the action out.
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}
Integer TContainedAction::Index() const { return FActionList ? FActionList->IndexOfAction(this) : -1; }
bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}
bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// ---- TCustomAction -----------------------------------------------------------------
#define KESTRANE_ACTION_SETTER(Name, Type, Field)                   \
  void TCustomAction::Set##Name(Type Value) {                       \
    if (Field == Value) return;                                     \
    std::vector<TActionLink*> clients = FClients;                   \
    for (TActionLink* l : clients) l->Set##Name(Value);             \
    Field = Value;                                                  \
    Change();                                                       \
  }
// The links are called while the field still holds the old value, because TControlActionLink
// compares that with its control. If both say "Open" and "Save" is set, the control follows; a
// control that says "Load" keeps its text. Storing first would break the match for every control
// that should follow.
KESTRANE_ACTION_SETTER(Caption, const String&, FCaption)
KESTRANE_ACTION_SETTER(Enabled, bool, FEnabled)
KESTRANE_ACTION_SETTER(Visible, bool, FVisible)
KESTRANE_ACTION_SETTER(Hint, const String&, FHint)
KESTRANE_ACTION_SETTER(ShortCut, TShortCut, FShortCut)
KESTRANE_ACTION_SETTER(ImageIndex, Integer, FImageIndex)
KESTRANE_ACTION_SETTER(GroupIndex, Integer, FGroupIndex)
KESTRANE_ACTION_SETTER(HelpContext, Integer, FHelpContext)
#undef KESTRANE_ACTION_SETTER

void TCustomAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  std::vector<TActionLink*> clients = FClients;
  for (TActionLink* l : clients) l->SetChecked(Value);
  FChecked = Value;
  // Checking one action of a group unchecks the others of its list.
  if (Value && FGroupIndex > 0 && ActionList()) {
    for (Integer i = 0; i < ActionList()->ActionCount(); ++i) {
      auto* a = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
      // The nested call passes false, so it does not search the group again, and it returns at
      // once for an action that is already unchecked.
      if (a && a != this && a->FGroupIndex == FGroupIndex) a->SetChecked(false);
    }
  }
  Change();
}

bool TCustomAction::Execute() {
  // OnUpdate may change FEnabled, so the test has to come after it.
  Update();
  if (!FEnabled) return false;
  // The toggle comes before the handlers, so OnExecute sees the new state. A checked action in a
  // group above 0 stays checked, as a radio item does.
  if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

// ---- Links --------------------------------------------------------------------------
TActionLink::~TActionLink() {
  if (FAction) FAction->UnRegisterChanges(this);
}
void TActionLink::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  // Without this the old action would keep a pointer to a link that no longer follows it.
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction) FAction->RegisterChanges(this);
}
bool TActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  FAction->SetActionComponent(AComponent);
  bool r = false;
  try {
    r = FAction->Execute();
  } catch (...) {
    // FAction is tested again because the handler may have freed the action, in which case
    // ActionFreed has set it to null.
    if (FAction) FAction->SetActionComponent(nullptr);
    throw;
  }
  if (FAction) FAction->SetActionComponent(nullptr);
  return r;
}
bool TActionLink::Update() { return FAction && FAction->Update(); }

static TCustomAction* CustomOf(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }

bool TControlActionLink::IsCaptionLinked() {
  // The inherited test comes first and proves that FAction is a TCustomAction, so CustomOf cannot
  // return null here.
  return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomOf(FAction)->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomOf(FAction)->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient->Hint() == CustomOf(FAction)->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomOf(FAction)->Visible();
}
void TControlActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::ActionFreed() { FAction = nullptr; }

// ---- TCustomActionList ------------------------------------------------------------------
TCustomActionList::~TCustomActionList() {
  // The actions are not deleted, only detached. The copy is needed because RemoveAction erases
  // from FActions.
  std::vector<TContainedAction*> actions = FActions;
  for (TContainedAction* a : actions) RemoveAction(a);
}
void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Drops the pointer when the image list is destroyed; SetImages asked for this call through
  // FreeNotification.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}
TContainedAction* TCustomActionList::Actions(Integer Index) const {
  if (Index < 0 || Index >= ActionCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FActions[Index];
}
void TCustomActionList::AddAction(TContainedAction* Action) {
  // Adding a member again changes nothing, so its position in the list stays.
  if (!Action || IndexOfAction(Action) >= 0) return;
  if (Action->ActionList()) Action->ActionList()->RemoveAction(Action);
  FActions.push_back(Action);
  Action->FActionList = this;
}
void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  // An action of another list is left as it is, including its FActionList.
  if (it == FActions.end()) return;
  FActions.erase(it);
  Action->FActionList = nullptr;
}
Integer TCustomActionList::IndexOfAction(const TContainedAction* Action) const {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  return it == FActions.end() ? -1 : static_cast<Integer>(it - FActions.begin());
}
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  Fire(OnExecute, Action, handled);
  return handled;
}
bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  Fire(OnUpdate, Action, handled);
  return handled;
}
bool TCustomActionList::IsShortCut(Word Key, TShiftState Shift) {
  TShortCut sc = ::ShortCut(Key, Shift);
  if (sc == scNone) return false;
  std::vector<TContainedAction*> actions = FActions;
  for (TContainedAction* c : actions) {
    auto* a = dynamic_cast<TCustomAction*>(c);
    if (!a || a->ShortCut() != sc) continue;
    a->Update();
    // The first match decides: if it is disabled, later actions with the same shortcut are not
    // tried.
    if (!a->Enabled()) return false;
    a->Execute();
    return true;
  }
  return false;
}
void TCustomActionList::UpdateActions() {
  // An update may free or remove other actions. The copy keeps the loop valid, and IndexOfAction
  // only compares pointers, so an action that has gone is skipped without being touched.
  std::vector<TContainedAction*> actions = FActions;
  for (TContainedAction* a : actions)
    if (IndexOfAction(a) >= 0) a->Update();
}
