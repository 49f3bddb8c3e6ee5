#pragma once
// Extensible collections: open-ended lists of add-ons (behaviours, effects)
// whose item classes the collection does not know. Items are stored with
// their class name and rebuilt through a registry of item classes ('XCOL').
#include <functional>
#include <vector>

#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLPersistentClasses.h"

class TXCollection;
class TXCollectionItem;

// What the collection needs to know of an item class without an item: its
// identity, how to make one, and its class-level answers.
struct TXCollectionItemClassInfo {
  const TClassLink* Link;
  std::function<TXCollectionItem*(TXCollection*)> Create;
  String FriendlyName;
  String FriendlyDescription;
  String ItemCategory;
  bool UniqueItem;
  std::function<bool(const TXCollection*)> CanAddTo;

  const char16_t* Name() const { return Link->Name; }
  bool InheritsFrom(const TXCollectionItemClassInfo* other) const { return Link->InheritsFrom(other->Link); }
};
using TXCollectionItemClass = const TXCollectionItemClassInfo*;

// The class record of T, built from T's static answers (FriendlyName,
// FriendlyDescription, ItemCategory, UniqueItem, CanAddTo), which a
// derived class redeclares to change them.
template <class T>
TXCollectionItemClass XCollectionItemClassOf();

// Each item class names itself with this line so that a collection can ask
// an item for its class record.
#define KESTRANE_XCOLLECTION_ITEM(Name, Base)                                       \
  KESTRANE_CLASS(Name, Base)                                                        \
  TXCollectionItemClass ItemClass() const override { return XCollectionItemClassOf<Name>(); }

class TXCollectionItem : public TGLInterfacedPersistent {
  KESTRANE_CLASS(TXCollectionItem, TGLInterfacedPersistent)
public:
  // With an owner the item joins it in AfterConstruction, if the
  // collection accepts its class (else an assertion fails).
  explicit TXCollectionItem(TXCollection* aOwner) : FPendingOwner(aOwner) {}
  void AfterConstruction() override;
  void BeforeDestruction() override;

  virtual TXCollectionItemClass ItemClass() const { return XCollectionItemClassOf<TXCollectionItem>(); }
  static String FriendlyName() { return String(); }
  static String FriendlyDescription() { return String(); }
  static String ItemCategory() { return String(); }
  static bool UniqueItem() { return false; }
  static bool CanAddTo(const TXCollection*) { return true; }

  TXCollection* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override;
  String GetNamePath() const override;
  const String& Name() const { return FName; }
  virtual void SetName(const String& Value) { FName = Value; }
  virtual String GetItemName() const { return FName; }
  Integer Index() const;
  void MoveUp();
  void MoveDown();
  virtual void Loaded() {}

  // Copies Name from another item; descendants copy their settings too.
  void Assign(const TPersistent* Source) override;
  // Version 0, then Name; descendants write their data after these.
  virtual void WriteToFiler(TVirtualWriter* writer);
  virtual void ReadFromFiler(TVirtualReader* reader);

private:
  friend class TXCollection;
  TXCollection* FOwner = nullptr;
  TXCollection* FPendingOwner;
  String FName;
};

// Called with the collection at the start of every collection's destruction.
extern std::function<void(TObject* Sender)> OnXCollectionDestroyed;

class TXCollection : public TPersistent {
  KESTRANE_CLASS(TXCollection, TPersistent)
public:
  explicit TXCollection(TPersistent* aOwner = nullptr) : FOwner(aOwner) {}
  ~TXCollection() override;
  void BeforeDestruction() override;

  TPersistent* Owner() const { return FOwner; }
  void SetOwner(TPersistent* Value) { FOwner = Value; }
  TPersistent* GetOwner() const override { return FOwner; }
  String GetNamePath() const override;
  Integer Count() const { return static_cast<Integer>(FList.size()); }
  Integer ArchiveVersion() const { return FArchiveVersion; }
  // Raises EListError outside 0..Count-1.
  TXCollectionItem* Items(Integer Index) const;

  virtual TXCollectionItemClass ItemsClass() const { return XCollectionItemClassOf<TXCollectionItem>(); }
  virtual bool CanAdd(TXCollectionItemClass aClass) const;

  // Moves the item here (out of another collection first).
  Integer Add(TXCollectionItem* anItem);
  TXCollectionItem* GetOrCreate(TXCollectionItemClass aClass);
  void Delete(Integer Index);
  void Remove(TXCollectionItem* anItem);
  void Clear();
  Integer IndexOf(const TXCollectionItem* anItem) const;
  Integer IndexOfClass(TXCollectionItemClass aClass) const;
  TXCollectionItem* GetByClass(TXCollectionItemClass aClass) const;
  Integer IndexOfName(const String& aName) const;
  void Loaded();

  // Same class: independent copies of the items; nothing: cleared.
  void Assign(const TPersistent* Source) override;
  void WriteToFiler(TVirtualWriter* writer);
  void ReadFromFiler(TVirtualReader* reader);

private:
  friend class TXCollectionItem;
  TPersistent* FOwner;
  std::vector<TXCollectionItem*> FList;
  Integer FArchiveVersion = 0;
};

void RegisterXCollectionItemClass(TXCollectionItemClass aClass);
void UnregisterXCollectionItemClass(TXCollectionItemClass aClass);
// Exact, case-sensitive class name; nullptr when not registered.
TXCollectionItemClass FindXCollectionItemClass(const String& ClassName);

template <class T>
TXCollectionItemClass XCollectionItemClassOf() {
  static const TXCollectionItemClassInfo info{
      T::StaticClassLink(),
      [](TXCollection* owner) -> TXCollectionItem* { return CreateObject<T>(owner); },
      T::FriendlyName(),
      T::FriendlyDescription(),
      T::ItemCategory(),
      T::UniqueItem(),
      [](const TXCollection* c) { return T::CanAddTo(c); }};
  return &info;
}
