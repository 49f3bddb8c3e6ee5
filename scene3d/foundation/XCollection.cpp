/*
 * Keeps an ordered list of owned items, each of a class that can be registered by name, and saves
 * and loads that list. An item built with a pending owner enters the owner's list itself in
 * AfterConstruction, while Add takes in one that already exists; both ask CanAdd first. The item's
 * FOwner and the collection's FList describe the same link from two sides and must change
 * together. Loading finds classes by name in the registry, so a class has to be registered before
 * a stream that names it is read.
 */
#include "scene3d/foundation/XCollection.h"

#include <algorithm>

#include "scene3d/foundation/GLAssert.h"

std::function<void(TObject* Sender)> OnXCollectionDestroyed;

namespace {

// A function-local static is built on first use, so registrations made during static
// initialization work in whatever order the units start.
std::vector<TXCollectionItemClass>& Registry() {
  static std::vector<TXCollectionItemClass> registry;
  return registry;
}

void Require(bool ok, const String& text, int line) { glassert::Check(ok, text, "XCollection", line); }

// The signature's four bytes X, C, O, L read as a little-endian integer.
constexpr Integer kXColSignature = 0x4C4F4358;

// Names are written as short 8-bit texts where the writer can.
void WriteShortText(TVirtualWriter* writer, const String& text) {
  if (auto* bw = dynamic_cast<TBinaryWriter*>(writer))
    bw->WriteAnsiString(ToUtf8(text));
  else
    writer->WriteString(text);
}

struct TFreeObject {
  void operator()(TObject* o) const { FreeObject(o); }
};

}  // namespace

void RegisterXCollectionItemClass(TXCollectionItemClass aClass) {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), aClass) == r.end()) r.push_back(aClass);
}

void UnregisterXCollectionItemClass(TXCollectionItemClass aClass) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), aClass), r.end());
}

TXCollectionItemClass FindXCollectionItemClass(const String& ClassName) {
  for (TXCollectionItemClass c : Registry())
    if (ClassName == c->Name()) return c;
  return nullptr;
}

// ---- TXCollectionItem -----------------------------------------------------------

void TXCollectionItem::AfterConstruction() {
  TGLInterfacedPersistent::AfterConstruction();
  // A class that forgot to name itself would answer for its base.
  Require(ItemClass()->Link == ClassLink(), ClassName() + u" does not declare its item class", 0);
  // The pending owner is taken and cleared before the check, and FOwner is set only after it, so a
  // rejected item never appears in the list.
  TXCollection* owner = FPendingOwner;
  FPendingOwner = nullptr;
  if (!owner) return;
  Require(owner->CanAdd(ItemClass()),
          u"Addition of " + ClassName() + u" to " + owner->ClassName() + u" rejected.", 345);
  FOwner = owner;
  owner->FList.push_back(this);
}

void TXCollectionItem::BeforeDestruction() {
  // Delete and Clear null FOwner before freeing, so this block runs only for an item freed
  // directly, which must take itself out of the list.
  if (FOwner) {
    auto& l = FOwner->FList;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    FOwner = nullptr;
  }
  TGLInterfacedPersistent::BeforeDestruction();
}

TPersistent* TXCollectionItem::GetOwner() const { return FOwner; }

String TXCollectionItem::GetNamePath() const {
  if (!FOwner) return TGLInterfacedPersistent::GetNamePath();
  return Format(u"%s[%d]", {FOwner->GetNamePath(), Index()});
}

// The -1 for an item without owner also makes MoveUp and MoveDown do nothing, so neither touches a
// null FOwner.
Integer TXCollectionItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TXCollectionItem::MoveUp() {
  Integer i = Index();
  if (i > 0) std::swap(FOwner->FList[i], FOwner->FList[i - 1]);
}

void TXCollectionItem::MoveDown() {
  Integer i = Index();
  if (i >= 0 && i < FOwner->Count() - 1) std::swap(FOwner->FList[i], FOwner->FList[i + 1]);
}

// Copies the name alone; owner and position stay those of the target.
void TXCollectionItem::Assign(const TPersistent* Source) {
  if (auto* item = dynamic_cast<const TXCollectionItem*>(Source)) {
    FName = item->FName;
    return;
  }
  TGLInterfacedPersistent::Assign(Source);
}

void TXCollectionItem::WriteToFiler(TVirtualWriter* writer) {
  writer->WriteInteger(0);
  WriteShortText(writer, FName);
}

void TXCollectionItem::ReadFromFiler(TVirtualReader* reader) {
  Integer version = reader->ReadInteger();
  Require(version == 0, String(), 409);
  FName = reader->ReadString();
}

// ---- TXCollection --------------------------------------------------------------

TXCollection::~TXCollection() {
  // Items still here when the collection goes without its two-step
  // destruction are freed all the same.
  if (!FList.empty()) Clear();
}

void TXCollection::BeforeDestruction() {
  // The hook runs before Clear, so a handler still finds the items in place.
  if (OnXCollectionDestroyed) OnXCollectionDestroyed(this);
  Clear();
  TPersistent::BeforeDestruction();
}

String TXCollection::GetNamePath() const {
  String s = ClassName();
  if (FOwner) {
    String p = FOwner->GetNamePath();
    if (!p.empty()) s = p + u".XCollection";
  }
  return s;
}

TXCollectionItem* TXCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FList[Index];
}

// Uniqueness is tested in both directions. If A is unique and B derives from A, a present B blocks
// A through the first test, and a present A blocks B through the second.
bool TXCollection::CanAdd(TXCollectionItemClass aClass) const {
  if (!aClass->CanAddTo(this)) return false;
  for (TXCollectionItem* item : FList) {
    TXCollectionItemClass present = item->ItemClass();
    if (aClass->UniqueItem && present->InheritsFrom(aClass)) return false;
    if (present->UniqueItem && aClass->InheritsFrom(present)) return false;
  }
  return true;
}

Integer TXCollection::Add(TXCollectionItem* anItem) {
  Require(anItem->ItemClass()->InheritsFrom(ItemsClass()), String(), 754);
  if (anItem->FOwner == this) return IndexOf(anItem);
  Require(CanAdd(anItem->ItemClass()), String(), 755);
  // The checks come before this detaching, so a refused item stays in its former collection.
  if (anItem->FOwner) {
    auto& l = anItem->FOwner->FList;
    l.erase(std::remove(l.begin(), l.end(), anItem), l.end());
  }
  anItem->FOwner = this;
  FList.push_back(anItem);
  return Count() - 1;
}

// IndexOfClass also accepts descendants, so the item returned may be of a class derived from
// aClass.
TXCollectionItem* TXCollection::GetOrCreate(TXCollectionItemClass aClass) {
  Require(aClass->InheritsFrom(ItemsClass()), String(), 773);
  Integer i = IndexOfClass(aClass);
  if (i >= 0) return FList[i];
  return aClass->Create(this);
}

void TXCollection::Delete(Integer Index) {
  Require(Index >= 0 && Index < Count(), String(), 785);
  TXCollectionItem* item = FList[Index];
  // With the owner cleared, the item's BeforeDestruction leaves FList alone; otherwise the entry
  // would already be gone and the erase below would hit the next item or run past the end.
  item->FOwner = nullptr;
  FreeObject(item);
  FList.erase(FList.begin() + Index);
}

void TXCollection::Remove(TXCollectionItem* anItem) {
  Integer i = IndexOf(anItem);
  if (i >= 0) Delete(i);
}

void TXCollection::Clear() {
  std::vector<TXCollectionItem*> items;
  // The list is emptied before the first item is freed, so code running in a destructor sees an
  // empty collection and not half-freed entries.
  items.swap(FList);
  for (TXCollectionItem* item : items) {
    item->FOwner = nullptr;
    FreeObject(item);
  }
}

Integer TXCollection::IndexOf(const TXCollectionItem* anItem) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == anItem) return static_cast<Integer>(i);
  return -1;
}

Integer TXCollection::IndexOfClass(TXCollectionItemClass aClass) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->ClassLink()->InheritsFrom(aClass->Link)) return static_cast<Integer>(i);
  return -1;
}

TXCollectionItem* TXCollection::GetByClass(TXCollectionItemClass aClass) const {
  Integer i = IndexOfClass(aClass);
  return i >= 0 ? FList[i] : nullptr;
}

Integer TXCollection::IndexOfName(const String& aName) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->Name() == aName) return static_cast<Integer>(i);
  return -1;
}

void TXCollection::Loaded() {
  for (TXCollectionItem* item : FList) item->Loaded();
}

void TXCollection::Assign(const TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (Source->ClassLink() == ClassLink()) {
    // Must come before Clear, or assigning a collection to itself would destroy its items.
    if (Source == this) return;
    auto* src = static_cast<const TXCollection*>(Source);
    Clear();
    for (TXCollectionItem* item : src->FList) {
      TXCollectionItem* copy = item->ItemClass()->Create(this);
      copy->Assign(item);
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TXCollection::WriteToFiler(TVirtualWriter* writer) {
  FArchiveVersion = 1;
  writer->WriteInteger(kXColSignature);
  writer->WriteInteger(FArchiveVersion);
  writer->WriteInteger(Count());
  // A class is written by name the first time and afterwards by its place in this list. Items of
  // classes A, B, A give "A", "B", 0.
  std::vector<const TClassLink*> classes;
  for (TXCollectionItem* item : FList) {
    const TClassLink* link = item->ClassLink();
    auto it = std::find(classes.begin(), classes.end(), link);
    if (it == classes.end()) {
      WriteShortText(writer, item->ClassName());
      classes.push_back(link);
    } else {
      writer->WriteInteger(static_cast<Integer>(it - classes.begin()));
    }
    item->WriteToFiler(writer);
  }
}

void TXCollection::ReadFromFiler(TVirtualReader* reader) {
  Clear();
  Integer first = 0;
  bool isInteger = false;
  // The first value may be a tagged integer or four raw bytes. Raw 58 43 4F 4C (hex) combine,
  // lowest byte first, to 0x4C4F4358, the signature. A failed read counts as 0, which leads to an
  // empty collection.
  try {
    TValueType t = reader->NextValue();
    if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
      first = reader->ReadInteger();
      isInteger = true;
    } else {
      Byte raw[4];
      reader->Read(raw, 4);
      first = Integer(raw[0] | (raw[1] << 8) | (raw[2] << 16) | (std::uint32_t(raw[3]) << 24));
    }
  } catch (const Exception&) {
    first = 0;
    isInteger = false;
  }
  Integer count;
  if (first == kXColSignature) {
    FArchiveVersion = reader->ReadInteger();
    count = reader->ReadInteger();
  } else {
    // The form before the signature: the first value is the count.
    FArchiveVersion = 0;
    count = isInteger ? first : 0;
  }
  TStream* s = reader->Stream();
  // An item takes at least one byte, so a count above the bytes left cannot be right: 1000 items
  // with 40 bytes remaining raises before anything is created.
  if (count < 0 || count > s->Size() - s->Position())
    throw EReadError(u"XCollection: item count " + IntToStr(count) + u" exceeds the data");
  std::vector<TXCollectionItemClass> classes;
  for (Integer i = 0; i < count; ++i) {
    TXCollectionItemClass cls;
    TValueType t = reader->NextValue();
    if (t == vaString || t == vaLString) {
      String name = reader->ReadString();
      cls = FindXCollectionItemClass(name);
      Require(cls != nullptr, u"Class " + name + u" unknown. Add the relevant unit to your \"uses\".", 681);
      // Names are appended in reading order, which reproduces the numbering WriteToFiler used.
      classes.push_back(cls);
    } else {
      Integer idx = reader->ReadInteger();
      // An index can refer only to a class already named, so the first item must carry a name.
      Require(idx >= 0 && idx < static_cast<Integer>(classes.size()),
              u"Invalid classlistIndex: " + IntToStr(idx), 693);
      cls = classes[idx];
    }
    // No explicit add is needed, since the item joins the list during construction; the CanAdd
    // rules therefore hold for loaded items too.
    TXCollectionItem* item = cls->Create(this);
    item->ReadFromFiler(reader);
  }
}
