/*
 * Declares commands as components, the links that tie them to clients, and the lists that group
 * them. An action keeps its links in FClients and sends them new values; a control link passes a
 * value on only while its control still matches the action. A list gives its own handlers the
 * first chance at an action and finds actions by shortcut. These classes point at one another
 * without ownership, so destructors on each side undo the connection.
 */
#pragma once
// Actions and action lists: one command with its caption, state and
// shortcut, shared by every control that shows it.
#include <vector>

#include "classlib/Components.h"
#include "classlib/Controls.h"

// Shortcuts: a virtual key with shift bits.
using TShortCut = Word;
// The three flags lie above 0xFF, so they can be combined with a key code in the low byte without
// overlap.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
// IsShortCut gives up on this value; otherwise a key that cannot be packed would match an action
// whose FShortCut is still 0.
constexpr TShortCut scNone = 0;
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);

class TActionLink;
class TCustomActionList;
class TCustomImageList;

// The part of an action that links need: two events and the list of clients. It has no caption or
// state, so links treat a plain TBasicAction as having nothing to pass on.
class TBasicAction : public TComponent {
  KESTRANE_CLASS(TBasicAction, TComponent)
public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  // Runs the action; true when something handled it.
  virtual bool Execute();
  // Asks the action to bring its state up to date; true when handled.
  virtual bool Update();
  // The component that set off the action. TActionLink::Execute sets it for the length of the call
  // and then clears it, so a handler has to read it while it runs.
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value) { FActionComponent = Value; }
  void RegisterChanges(TActionLink* Value);
  void UnRegisterChanges(TActionLink* Value);

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  // Tells the links that a change is complete. The setters call it last, when the new value can
  // already be read from the action.
  void Change();
  // Not owned. Links enter and leave through TActionLink::SetAction and leave in their destructor.
  std::vector<TActionLink*> FClients;
  TComponent* FActionComponent = nullptr;
};

class TContainedAction : public TBasicAction {
  KESTRANE_CLASS(TContainedAction, TBasicAction)
public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  ~TContainedAction() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value) { FCategory = Value; }
  Integer Index() const;
  bool Execute() override;
  bool Update() override;

private:
  friend class TCustomActionList;
  // Null while the action is in no list. TCustomActionList is a friend so that it can set this
  // together with its own FActions.
  TCustomActionList* FActionList = nullptr;
  String FCategory;
};

// Adds the values that clients show. Setters defined in the source file ignore an equal value,
// which also stops a change from going round in circles once the value is stored.
class TCustomAction : public TContainedAction {
  KESTRANE_CLASS(TCustomAction, TContainedAction)
public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool AutoCheck() const { return FAutoCheck; }
  // Stored without telling the links, since it only affects what Execute does.
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value);

  // Updates first; a disabled action does not run.
  bool Execute() override;

private:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  String FHint;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  // 0 means no group: SetChecked unchecks other actions only for values above 0.
  Integer FGroupIndex = 0;
  bool FAutoCheck = false;
  Integer FHelpContext = 0;
};

class TAction : public TCustomAction {
  KESTRANE_CLASS(TAction, TCustomAction)
public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// The bond between an action and one client: it passes the action's changes
// on while the client still shows the action's values.
class TActionLink : public TObject {
  KESTRANE_CLASS(TActionLink, TObject)
public:
  TActionLink() = default;
  ~TActionLink() override;
  TBasicAction* Action() const { return FAction; }
  // Moves the link from one action to another, and null detaches it. No values are copied to the
  // client here.
  virtual void SetAction(TBasicAction* Value);
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  // Here "linked" only means that the action has such a value at all. Null and a plain
  // TBasicAction both give false, since dynamic_cast of a null pointer is null.
  virtual bool IsCaptionLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsCheckedLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsEnabledLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsHintLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsVisibleLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsImageIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsGroupIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsHelpContextLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  virtual bool IsShortCutLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
  // These setters do nothing, so a subclass overrides just those its client can show. Actions call
  // them without asking the matching Is...Linked method, so an override has to ask it.
  virtual void SetCaption(const String& Value) {}
  virtual void SetChecked(bool Value) {}
  virtual void SetEnabled(bool Value) {}
  virtual void SetHint(const String& Value) {}
  virtual void SetVisible(bool Value) {}
  virtual void SetImageIndex(Integer Value) {}
  virtual void SetGroupIndex(Integer Value) {}
  virtual void SetHelpContext(Integer Value) {}
  virtual void SetShortCut(TShortCut Value) {}
  // Called after the action has stored the new value, unlike the setters above.
  virtual void Change() {}
  // The action goes away: the client forgets it.
  virtual void ActionFreed() { FAction = nullptr; }

protected:
  TBasicAction* FAction = nullptr;
};

// Follows caption, enabled, hint and visible; the other values end in the empty setters of the
// base. A control whose value was changed on its own stops following that value until the two are
// equal again.
class TControlActionLink : public TActionLink {
  KESTRANE_CLASS(TControlActionLink, TActionLink)
public:
  explicit TControlActionLink(TControl* AClient) : FClient(AClient) {}
  TControl* Client() const { return FClient; }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  void SetCaption(const String& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetVisible(bool Value) override;
  void ActionFreed() override;

protected:
  // Not owned. The Is...Linked overrides use it without a null test, so a link with a
  // TCustomAction needs a living control.
  TControl* FClient;
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

// Groups actions without owning them: destroying the list leaves the actions alive with no list.
class TCustomActionList : public TComponent {
  KESTRANE_CLASS(TCustomActionList, TComponent)
public:
  explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCustomActionList() override;
  Integer ActionCount() const { return static_cast<Integer>(FActions.size()); }
  TContainedAction* Actions(Integer Index) const;
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  Integer IndexOfAction(const TContainedAction* Action) const;
  // Lets OnExecute / OnUpdate of the list see the action first.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Runs the enabled action whose shortcut this is; true when one ran.
  bool IsShortCut(Word Key, TShiftState Shift);
  // Brings every action up to date (the application does it when idle).
  void UpdateActions();
  // The list the actions' ImageIndex refers to (nullptr: none).
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);

  // Runs before the action's own handler; setting Handled to true keeps that handler from running.
  TActionEvent OnExecute;
  TActionEvent OnUpdate;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // The order counts: it gives the index of an action and decides which one wins when two share a
  // shortcut.
  std::vector<TContainedAction*> FActions;
  TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
  KESTRANE_CLASS(TActionList, TCustomActionList)
public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};
