/*
 * Keeps trees of components that own each other, ordered collections of items, a registry that
 * creates objects from class names, and text access to published properties. An object is linked
 * to its owner or collection in its constructor and announced in AfterConstruction;
 * BeforeDestruction announces its departure and the destructor repeats whatever has not been done
 * yet. Ownership, free-notification and item links are held on both sides, so both ends must be
 * cut together. Property access walks a dotted path to the object holding the last part, then uses
 * the descriptor found in per-class tables, searched from the derived class up to its bases.
 */
#include "classlib/Components.h"

#include <algorithm>
#include <deque>
#include <map>

#include "classlib/Graphics.h"
#include "classlib/Lists.h"

namespace {

[[noreturn]] void RaiseIndex(Integer Index) {
  throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

// An item that is not in the list is ignored, so teardown steps may cut a link that is already
// gone. The order of the remaining items is kept.
template <class T>
void EraseOne(std::vector<T*>& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- TComponent ---------------------------------------------------------

bool IsValidIdent(const String& Ident) {
  if (Ident.empty()) return false;
  // ASCII letters and the underscore only; digits are accepted after the first character, so
  // "Item1" passes while "1Item" and "Größe" fail.
  auto alpha = [](Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  if (!alpha(Ident[0])) return false;
  for (Char c : Ident)
    if (!alpha(c) && !(c >= u'0' && c <= u'9')) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  // Linked at once so that the owner frees the component whatever happens
  // next; the owner hears of it in AfterConstruction.
  if (AOwner) {
    // Insert makes the bare link with no name check and no Notification, as the derived parts of
    // this object do not exist yet.
    AOwner->Insert(this);
    for (TComponentStateItem s : {csLoading, csDesigning})
      if (AOwner->FComponentState.Contains(s)) FComponentState.Include(s);
  }
}

TComponent::~TComponent() {
  // Normally done in BeforeDestruction; here for an object deleted directly
  // or whose second construction step failed.
  Destroying();
  // The flag is set before anything is sent, so the announcement happens once whether it starts in
  // BeforeDestruction or here.
  if (!FNotifiedAway) {
    FNotifiedAway = true;
    SendFreeNotifications();
    if (FOwner) FOwner->RemoveComponent(this);
  }
  DestroyComponents();
  // Links made while the derived parts went away must not outlive us.
  SendFreeNotifications();
  // After a normal destruction RemoveComponent has already cleared FOwner and this does nothing.
  // It matters when the owner link is still there, since the owner would otherwise keep a pointer
  // to freed memory.
  if (FOwner) FOwner->Remove(this);
}

// The owner's handlers hear of the component here rather than in the constructor, where they would
// see a half-built object.
void TComponent::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (FOwner) FOwner->Notification(this, opInsert);
}

void TComponent::BeforeDestruction() {
  Destroying();
  if (!FNotifiedAway) {
    FNotifiedAway = true;
    SendFreeNotifications();
    if (FOwner) FOwner->RemoveComponent(this);
  }
  TPersistent::BeforeDestruction();
}

// Marks the whole owned subtree before any of it is freed. Notification reads this mark to tell a
// component that is dying from one that is changing owner. The early return keeps a marked subtree
// from being walked again.
void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SendFreeNotifications() {
  // Handlers may add or drop links while this runs, so the list is read afresh on each round and
  // the entry is taken off before its component is called. Links added meanwhile are handled too,
  // as the loop ends only on an empty list.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The other side's pointer back to this object goes first; left in place, it would dangle once
    // this object is freed.
    c->RemoveNotifyLink(this);
    // A component of the same owner hears of it through the owner, which
    // passes every removal on to all its components.
    if (!FOwner || c->FOwner != FOwner) c->Notification(this, opRemove);
  }
}

void TComponent::DestroyComponents() {
  // Each component leaves the list as it goes (its BeforeDestruction tells
  // the remaining ones through this owner; ~TComponent unlinks at the latest).
  while (!FComponents.empty()) FreeObject(FComponents.back());
}

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount()) RaiseIndex(Index);
  return FComponents[Index];
}

// The position among the owner's components, found by a linear search, or -1 without an owner.
Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  return static_cast<Integer>(std::find(v.begin(), v.end(), this) - v.begin());
}

// Out-of-range values are clamped, not refused. Value is the final position: moving A to 2 in A B
// C D first leaves B C D, then gives B C A D.
void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  auto& v = FOwner->FComponents;
  Integer cur = ComponentIndex();
  Value = std::clamp<Integer>(Value, 0, static_cast<Integer>(v.size()) - 1);
  if (cur == Value) return;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
}

// Sets both halves of the ownership link and nothing else. Checks, state flags and notifications
// are left to the constructor and InsertComponent.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  EraseOne(FComponents, AComponent);
  AComponent->FOwner = nullptr;
}

// All checks that can raise come before the first change, so a refused component stays with its
// former owner, name and state intact.
void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // An ownership cycle would free a component twice.
  for (const TComponent* c = this; c; c = c->FOwner)
    if (c == AComponent) throw EComponentError(u"A component cannot own itself");
  // The empty current name makes the check treat this as a new name. An unnamed component passes
  // at once, because both names are then equal.
  ValidateRename(AComponent, String(), AComponent->FName);
  // Owned twice, a component would be freed twice.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csLoading)) AComponent->FComponentState.Include(csLoading);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // Sent while the link still stands, so handlers can still find the component in the list and ask
  // for its owner.
  Notification(AComponent, opRemove);
  // A Notification handler may have moved or freed nothing else of ours,
  // but check the link again before cutting it.
  if (AComponent->FOwner == this) Remove(AComponent);
}

// Looks at directly owned components only, ignoring case. An empty name finds nothing, although
// unnamed components would compare equal to it.
TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) const {
  // A change of letter case alone, such as "Button1" to "BUTTON1", counts as no rename and skips
  // the search.
  if (!AComponent || SameText(CurName, NewName)) return;
  TComponent* other = FindComponent(NewName);
  if (other && other != AComponent) throw EComponentError(Format(u"A component named %s already exists", {NewName}));
}

// The comparison here is exact, so a change of case is still stored. FName is assigned only after
// the checks pass, which leaves the old name in place when one raises. Clearing the name is
// allowed.
void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(Format(u"'%s' is not a valid component name", {NewName}));
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  FName = NewName;
}

void TComponent::RemoveNotifyLink(TComponent* AComponent) { EraseOne(FFreeNotifies, AComponent); }

// The link is mutual: whichever of the two dies first tells the other and removes itself from its
// list. Each side is searched separately, so repeated calls add no duplicates.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotifyLink(AComponent);
  AComponent->RemoveNotifyLink(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Only a component that goes away loses its links: one that merely moves
  // to another owner keeps telling those that asked.
  if (Operation == opRemove && AComponent && AComponent->FComponentState.Contains(csDestroying))
    RemoveFreeNotification(AComponent);
  // Handlers may free components: walk down by index and re-check the bound.
  for (Integer i = ComponentCount() - 1; i >= 0; --i) {
    // If the handler at index 4 leaves only two components, indexes 3 and 2 are passed over and
    // the walk goes on at 1.
    if (i >= ComponentCount()) continue;
    FComponents[i]->Notification(AComponent, Operation);
  }
}

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value) FComponentState.Include(csDesigning);
  else FComponentState.Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

// Marks the whole owned subtree as loading; Loaded takes the mark off again, component by
// component.
void TComponent::BeginLoading() {
  FComponentState.Include(csLoading);
  for (TComponent* c : FComponents) c->BeginLoading();
}

void TComponent::Loaded() {
  FComponentState.Exclude(csLoading);
  FComponentState.Exclude(csReading);
  // A copy: Loaded handlers may create or free components.
  std::vector<TComponent*> owned = FComponents;
  // Membership is tested before c is dereferenced, because an earlier handler may have freed it.
  // The csLoading test skips components whose Loaded has already run.
  for (TComponent* c : owned)
    if (std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end() &&
        c->FComponentState.Contains(csLoading))
      c->Loaded();
}

namespace {
// Name is set through SetName, so a name given as text meets the same identifier and duplicate
// checks as one set in code.
const auto componentProps = TPublished<TComponent>()
                                .Str(u"Name", &TComponent::Name, &TComponent::SetName)
                                .Int(u"Tag", &TComponent::Tag, &TComponent::SetTag);
// A control's item list is set as a whole by files ("Items.Text").
const auto stringsProps = TPublished<TStrings>()
                              .Str(u"Text", &TStrings::Text, &TStrings::SetText)
                              .Str(u"CommaText", &TStrings::CommaText, &TStrings::SetCommaText);
}

// ---- TCollection --------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
  // Only links the item; the collection's Notify and Changed wait for AfterConstruction, when the
  // derived item is complete.
  if (Collection) Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() { Unlink(true); }

void TCollectionItem::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (FCollection) {
    FCollection->Notify(this, cnAdded);
    FCollection->Changed();
  }
}

void TCollectionItem::BeforeDestruction() {
  Unlink(true);
  TPersistent::BeforeDestruction();
}

// Notify runs while the item is still in the list, Changed after it has left, so an update sees
// the list without it. A second call finds no collection and returns, which lets both
// BeforeDestruction and the destructor call this.
void TCollectionItem::Unlink(bool Notify) {
  TCollection* c = FCollection;
  if (!c) return;
  if (Notify) c->Notify(this, cnExtracting);
  EraseOne(c->FItems, this);
  FCollection = nullptr;
  if (Notify) c->Changed();
}

// Moving to another collection puts the item last there and gives it a new ID from that
// collection. A null Value leaves it without a collection.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  Unlink(true);
  if (Value) {
    Value->InsertItem(this);
    Value->Notify(this, cnAdded);
    Value->Changed();
  }
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// The collection's own path with the item's position added: the third item of a collection whose
// path is "Columns" gives "Columns[2]".
String TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& v = FCollection->FItems;
  return static_cast<Integer>(std::find(v.begin(), v.end(), this) - v.begin());
}

// Unlike SetComponentIndex, a position out of range raises. An item without a collection is left
// alone. Changed(true) reports the whole list, since the items in between shift as well.
void TCollectionItem::SetIndex(Integer Value) {
  Integer cur = Index();
  if (cur < 0 || cur == Value) return;
  auto& v = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<Integer>(v.size())) RaiseIndex(Value);
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}

// Update gets the single changed item, or nullptr for a change to the list as a whole. Nothing is
// reported while an update is open.
void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(std::move(ItemClass)) {}

TCollection::~TCollection() {
  // The derived collection is gone: no change hooks from here on.
  FUpdateCount = 1;
  while (!FItems.empty()) FreeObject(FItems.back());
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs count upwards and are not handed out again after a deletion, so an ID keeps identifying
  // its item when positions change.
  Item->FID = FNextID++;
}

TCollectionItem* TCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndex(Index);
  return FItems[Index];
}

// Copies Value's content into the item already at Index; the item object itself stays.
void TCollection::SetItems(Integer Index, const TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::Add() {
  if (!FItemClass.Create) throw EComponentError(ClassName() + u" has no item class");
  return FItemClass.Create(this);
}

TCollectionItem* TCollection::Insert(Integer Index) {
  // Index may equal Count, which appends. With three items, Insert(1) creates the new one at 3 and
  // then moves it to 1. A bad index raises before anything is created.
  if (Index < 0 || Index > Count()) RaiseIndex(Index);
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

// The collection hears cnDeleting first, then cnExtracting when freeing the item unlinks it.
void TCollection::Delete(Integer Index) {
  TCollectionItem* item = Items(Index);
  Notify(item, cnDeleting);
  FreeObject(item);
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TCollectionUpdate update(this);
  while (!FItems.empty()) {
    TCollectionItem* item = FItems.back();
    Notify(item, cnDeleting);
    FreeObject(item);
  }
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Updates nest: only the call that brings the count back to zero reaches Update, and it does so
// even if nothing changed. A call without a matching BeginUpdate is ignored, which keeps the count
// from going negative.
void TCollection::EndUpdate() {
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(const TPersistent* Source) {
  auto src = dynamic_cast<const TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;  // clearing first would lose the items to copy
  TCollectionUpdate update(this);
  Clear();
  // New items are made by this collection's own item class and filled from the source's items, so
  // they get new IDs and share no item objects with the source.
  for (TCollectionItem* item : src->FItems) Add()->Assign(item);
}

// ---- Class registry -----------------------------------------------------

namespace {

// Orders class names without regard to case, so names that differ only in case are the same key.
struct CaseLess {
  bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};

std::map<String, TRegisteredClass, CaseLess>& ClassTable() {
  // Created on first use, so classes can be registered from start-up code of any unit, whatever
  // order the units are initialised in.
  static std::map<String, TRegisteredClass, CaseLess> table;
  return table;
}

}  // namespace

// AOwner matters only to components; an object from the persistent factory is created without it.
TPersistent* TRegisteredClass::Create(TComponent* AOwner) const {
  if (FComponentFactory) return FComponentFactory(AOwner);
  return FPersistentFactory();
}

void RegisterClassEntry(const String& ClassName, const TClassLink* Link, TComponentFactory ComponentFactory,
                        TPersistentFactory PersistentFactory) {
  auto& table = ClassTable();
  auto it = table.find(ClassName);
  if (it != table.end()) {
    // Registering the same class again under its name is harmless and keeps the first entry.
    // Another class, or an entry without a link, raises for a name already taken.
    if (Link && it->second.FLink == Link) return;
    throw EComponentError(Format(u"A class named %s already exists", {ClassName}));
  }
  TRegisteredClass entry;
  entry.FName = ClassName;
  entry.FLink = Link;
  entry.FComponentFactory = std::move(ComponentFactory);
  entry.FPersistentFactory = std::move(PersistentFactory);
  table.emplace(ClassName, std::move(entry));
}

// Erases the entry itself, so a TPersistentClass obtained earlier for this name must no longer be
// used.
void UnRegisterClass(const String& ClassName) { ClassTable().erase(ClassName); }

// The result points into the table and stays valid while other classes are added, as map entries
// do not move. An unknown name gives nullptr here and an exception in FindClass.
TPersistentClass GetClass(const String& ClassName) {
  auto& table = ClassTable();
  auto it = table.find(ClassName);
  return it == table.end() ? nullptr : &it->second;
}

TPersistentClass FindClass(const String& ClassName) {
  TPersistentClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound(Format(u"Class %s not found", {ClassName}));
  return c;
}

TPersistent* CreateByClassName(const String& ClassName, TComponent* AOwner) {
  return FindClass(ClassName)->Create(AOwner);
}

// ---- Published properties -----------------------------------------------

namespace {

// A deque: the TPropInfo pointers handed out stay valid as tables grow.
std::map<const TClassLink*, std::deque<TPropInfo>>& PropTables() {
  static std::map<const TClassLink*, std::deque<TPropInfo>> tables;
  return tables;
}

const TPropInfo* FindOwnProp(const TObject* Instance, const String& Name) {
  auto& tables = PropTables();
  // Goes from the object's own class towards its bases, so a property published again in a derived
  // class hides the inherited one.
  for (const TClassLink* c = Instance->ClassLink(); c; c = c->Parent ? c->Parent() : nullptr) {
    auto it = tables.find(c);
    if (it == tables.end()) continue;
    for (const TPropInfo& p : it->second)
      if (SameText(p.Name, Name)) return &p;
  }
  return nullptr;
}

[[noreturn]] void RaiseUnknown(const String& Name) {
  throw EPropertyError(Format(u"Property %s does not exist", {Name}));
}

// Walks a dotted path to the object that holds its last part. Raises for a
// part that is not an object property or whose object is nil, unless Quiet,
// which answers nullptr instead.
const TObject* WalkPath(const TObject* Instance, const String& Path, String& Last, bool Quiet) {
  const TObject* obj = Instance;
  size_t start = 0;
  for (;;) {
    size_t dot = Path.find(u'.', start);
    if (dot == String::npos) break;
    // For "Position.Coordinates.X" the first round moves obj to the Position object, the second to
    // its Coordinates, and Last becomes "X". Errors name the path up to the failing part, such as
    // "Position.Coordinates".
    String part = Path.substr(start, dot - start);
    const TPropInfo* p = obj ? FindOwnProp(obj, part) : nullptr;
    if (!p || p->Kind != pkClass) {
      if (Quiet) return nullptr;
      RaiseUnknown(Path.substr(0, dot));
    }
    obj = p->FGetObject(obj);
    if (!obj) {
      if (Quiet) return nullptr;
      throw EPropertyError(Format(u"Property %s is nil", {Path.substr(0, dot)}));
    }
    start = dot + 1;
  }
  Last = Path.substr(start);
  return obj;
}

// Returns the descriptor together with the object it applies to; the descriptor's accessors must
// be called on Holder, not on Instance. It raises rather than return nullptr.
const TPropInfo* ResolveProp(const TObject* Instance, const String& Path, const TObject*& Holder) {
  if (!Instance) throw EPropertyError(Format(u"Property %s of a nil object", {Path}));
  String last;
  Holder = WalkPath(Instance, Path, last, false);
  const TPropInfo* p = FindOwnProp(Holder, last);
  if (!p) RaiseUnknown(Path);
  return p;
}

}  // namespace

void AddPublishedProperty(const TClassLink* Class, TPropInfo Info) {
  auto& props = PropTables()[Class];
  for (TPropInfo& p : props)
    if (SameText(p.Name, Info.Name)) {
      // Overwritten in place, so the property keeps its position in the list and pointers already
      // handed out now show the new definition.
      p = std::move(Info);
      return;
    }
  props.push_back(std::move(Info));
}

String TPropInfo::GetValue(const TObject* Instance) const { return FGetText(Instance); }

void TPropInfo::SetValue(TObject* Instance, const String& Value) const {
  if (!FSetText) throw EPropertyError(Format(u"Property %s is read-only", {Name}));
  FSetText(Instance, Value);
}

TObject* TPropInfo::GetObject(const TObject* Instance) const {
  if (Kind != pkClass) throw EPropertyError(Format(u"Property %s is not an object property", {Name}));
  return FGetObject(Instance);
}

void TPropInfo::SetObject(TObject* Instance, TObject* Value) const {
  if (Kind != pkClass) throw EPropertyError(Format(u"Property %s is not an object property", {Name}));
  if (!FSetObject) throw EPropertyError(Format(u"Property %s is read-only", {Name}));
  FSetObject(Instance, Value);
}

// Answers nullptr instead of raising for an unknown name, a null Instance, or a path that passes
// through a nil object. IsPublishedProp is therefore false for a nested property while the object
// holding it is nil.
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName) {
  if (!Instance) return nullptr;
  String last;
  const TObject* holder = WalkPath(Instance, PropName, last, true);
  return holder ? FindOwnProp(holder, last) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TObject* Instance) {
  if (!Instance) return {};
  std::vector<const TClassLink*> chain;
  for (const TClassLink* c = Instance->ClassLink(); c; c = c->Parent ? c->Parent() : nullptr) chain.push_back(c);
  std::vector<const TPropInfo*> list;
  auto& tables = PropTables();
  // The chain was gathered from derived to base and is walked backwards, so inherited properties
  // come first.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    auto it = tables.find(*c);
    if (it == tables.end()) continue;
    for (const TPropInfo& p : it->second) {
      auto same = std::find_if(list.begin(), list.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
      if (same != list.end()) *same = &p;  // republished: the derived one, in the base's place
      else list.push_back(&p);
    }
  }
  return list;
}

String GetPropValue(const TObject* Instance, const String& PropName) {
  const TObject* holder = nullptr;
  const TPropInfo* p = ResolveProp(Instance, PropName, holder);
  return p->GetValue(holder);
}

void SetPropValue(TObject* Instance, const String& PropName, const String& Value) {
  const TObject* holder = nullptr;
  const TPropInfo* p = ResolveProp(Instance, PropName, holder);
  // Checked here so that the message carries the whole path, "Position.X"; SetValue knows only the
  // last part, "X".
  if (p->ReadOnly()) throw EPropertyError(Format(u"Property %s is read-only", {PropName}));
  // The path walk is shared with the reading functions and works on const objects; the holder was
  // reached from an Instance that the caller passed as modifiable.
  p->SetValue(const_cast<TObject*>(holder), Value);
}

TObject* GetObjectProp(const TObject* Instance, const String& PropName) {
  const TObject* holder = nullptr;
  const TPropInfo* p = ResolveProp(Instance, PropName, holder);
  return p->GetObject(holder);
}

void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
  const TObject* holder = nullptr;
  const TPropInfo* p = ResolveProp(Instance, PropName, holder);
  p->SetObject(const_cast<TObject*>(holder), Value);
}

namespace published_detail {

String IntText(Int64 v) { return IntToStr(v); }

// Parsed as 64 bits and then checked against the property's range, so "300" for a range of 0 to
// 255 raises instead of wrapping round.
Int64 TextInt(const String& s, Int64 lo, Int64 hi) {
  Int64 v = StrToInt64(s);
  if (v < lo || v > hi) throw EConvertError(Format(u"'%s' is out of range", {s}));
  return v;
}

String RealText(Extended v) { return FloatToStr(v); }
Extended TextReal(const String& s) { return StrToFloat(s); }

String BoolText(bool v) { return v ? u"True" : u"False"; }

bool TextBool(const String& s) {
  String t = Trim(s);
  if (SameText(t, u"True")) return true;
  if (SameText(t, u"False")) return false;
  throw EConvertError(Format(u"'%s' is not a valid boolean value", {s}));
}

// An ordinal without a name still gives text, namely its number: 7 with three names gives "7".
String EnumText(Int64 ordinal, const std::vector<String>& names) {
  if (ordinal >= 0 && ordinal < Int64(names.size())) return names[size_t(ordinal)];
  return IntToStr(ordinal);
}

Int64 TextEnum(const String& s, const std::vector<String>& names) {
  String t = Trim(s);
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], t)) return Int64(i);
  throw EConvertError(Format(u"'%s' is not a valid enumeration value", {s}));
}

// Bit i stands for names[i]: bits 5 with the names A, B, C gives "A,C", without brackets. Bits
// beyond the names do not appear in the text.
String SetText(UInt64 bits, const std::vector<String>& names) {
  String r;
  // The bound of 64 keeps the shift within the width of the mask.
  for (size_t i = 0; i < names.size() && i < 64; ++i)
    if (bits & (UInt64(1) << i)) {
      if (!r.empty()) r += u',';
      r += names[i];
    }
  return r;
}

UInt64 TextSet(const String& s, const std::vector<String>& names) {
  String t = Trim(s);
  if (!t.empty() && t.front() == u'[') {
    // A lone "[" fails here too, so at least two characters are left to strip below.
    if (t.back() != u']') throw EConvertError(Format(u"'%s' is not a valid set value", {s}));
    t = t.substr(1, t.size() - 2);
  }
  UInt64 bits = 0;
  size_t start = 0;
  // The bound includes the end, so the last piece is handled even when empty: "[]" gives 0 and
  // "A," gives A. An empty piece that ends at a comma, as in ",A" or "A,,B", raises.
  while (start <= t.size()) {
    size_t comma = t.find(u',', start);
    if (comma == String::npos) comma = t.size();
    String item = Trim(t.substr(start, comma - start));
    if (!item.empty()) bits |= UInt64(1) << TextEnum(item, names);
    else if (comma < t.size()) throw EConvertError(Format(u"'%s' is not a valid set value", {s}));
    start = comma + 1;
  }
  return bits;
}

// Searches among the components around Instance: its owner, or Instance itself when it has none,
// is tried by name first, then the components that one owns directly. An Instance that is not a
// component has nowhere to look and raises.
TObject* ResolveReference(const TObject* Instance, const String& Name) {
  auto comp = dynamic_cast<const TComponent*>(Instance);
  const TComponent* root = comp ? (comp->Owner() ? comp->Owner() : comp) : nullptr;
  TComponent* found = nullptr;
  if (root) {
    if (SameText(root->Name(), Name)) found = const_cast<TComponent*>(root);
    else found = root->FindComponent(Name);
  }
  if (!found) throw EPropertyError(Format(u"Component %s not found", {Name}));
  return found;
}

void RaiseInvalidObject(const String& PropName) {
  throw EPropertyError(Format(u"Invalid object for property %s", {PropName}));
}

}  // namespace published_detail
