#pragma once
// Growable arrays of plain values in one contiguous block: vertex positions,
// homogeneous vertices, texture coordinates, indices, keys and flags. The
// block can be handed straight to the math routines, can be borrowed from
// outside, carries a change counter and archives itself through the filer
// (and, in window definitions, as one hexadecimal text "Items").
//
// Item indexes are not checked, as in every hot path of the 3-D code:
// callers keep them within 0..Count-1 (0..Count for Insert).
#include <cstring>
#include <initializer_list>
#include <vector>

#include "classlib/Lists.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLVectorGeometry.h"

enum TBaseListOption : Byte { bloExternalMemory, bloSetCountResetsMemory };
using TBaseListOptions = TSet<TBaseListOption>;

class TBaseList : public TPersistentObject {
  KESTRANE_CLASS(TBaseList, TPersistentObject)
public:
  ~TBaseList() override;

  Integer Count() const { return FCount; }
  // A negative count fails an assertion; growing zero-fills the new items
  // unless SetCountResetsMemory is off.
  void SetCount(Integer Value);
  Integer Capacity() const { return FCapacity; }
  // Leaving borrowed storage carries the items into an own block.
  virtual void SetCapacity(Integer Value);
  void AdjustCapacityToAtLeast(Integer Size);
  Integer GrowthDelta() const { return FGrowthDelta; }
  void SetGrowthDelta(Integer Value) { FGrowthDelta = Value; }
  Cardinal Revision() const { return FRevision; }
  void IncRevision() { ++FRevision; }
  const String& TagString() const { return FTagString; }
  void SetTagString(const String& Value) { FTagString = Value; }
  bool SetCountResetsMemory() const { return FOptions.Contains(bloSetCountResetsMemory); }
  void SetSetCountResetsMemory(bool Value);
  TBaseListOptions Options() const { return FOptions; }
  Integer ItemSize() const { return FItemSize; }
  Integer DataSize() const { return FItemSize * FCount; }
  Byte* BaseList() const { return FBaseList; }

  void Flush() { SetCount(0); }
  void Clear();
  void AddNulls(Integer n);
  void InsertNulls(Integer index, Integer n);
  void Delete(Integer index);
  void DeleteItems(Integer index, Integer n);
  void Exchange(Integer i, Integer j);
  void Move(Integer curIndex, Integer newIndex);
  void Reverse();
  // Uses rangeCapacity bytes at rangeStart as storage (never freed by the
  // list); nothing happens when they cannot hold the items.
  void UseMemory(void* rangeStart, Integer rangeCapacity);

  // From any list: capacity, count, growth delta and tag; the items when the
  // class is the same, else zeros. Nothing given: the list is cleared.
  void Assign(const TPersistent* Src) override;

  // Archive: version 0, count, item size, the raw items, and for the two
  // vector lists a trailing 0. An archive of another item size is refused.
  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;

  // The "Items" text of window definitions: the archive in hexadecimal.
  static constexpr const char16_t* ItemsPropertyName = u"Items";
  String ItemsText();
  void SetItemsText(const String& Text);
  virtual void ReadItemsData(TVirtualReader* reader) { SetItemsText(reader->ReadString()); }
  virtual void WriteItemsData(TVirtualWriter* writer) { writer->WriteString(ItemsText()); }

protected:
  explicit TBaseList(Integer itemSize);
  virtual bool ArchiveHasTrailer() const { return false; }

  // An append the caller has made room for: it never grows the storage. With
  // no room left it refuses (writing past the block would corrupt memory).
  template <class T>
  void AddItemNC(const T& v) {
    glassert::Check(FCount < FCapacity, u"AddNC without reserved capacity", "GLVectorLists", 0);
    Items<T>()[FCount++] = v;
  }

  // Appends of one item, of k items at once, and of a run (exactly sized).
  void GrowForOne() {
    if (FCount == FCapacity) SetCapacity(FCapacity + Delta());
  }
  void GrowForMany(Integer k);
  void GrowExactly(Integer needed) {
    if (FCapacity < needed) SetCapacity(needed);
  }
  Integer Delta() const { return FGrowthDelta > 0 ? FGrowthDelta : 1; }

  template <class T>
  T* Items() const {
    return reinterpret_cast<T*>(FBaseList);
  }
  template <class T>
  Integer AddItem(const T& v) {
    GrowForOne();
    Items<T>()[FCount] = v;
    return FCount++;
  }
  // Appends a few items at once: the storage grows as for one append of that many.
  template <class T>
  void AddItems(std::initializer_list<T> items) {
    GrowForMany(Integer(items.size()));
    for (const T& v : items) Items<T>()[FCount++] = v;
  }
  template <class T>
  void InsertItem(Integer index, const T& v) {
    GrowForOne();
    if (index < FCount) std::memmove(Items<T>() + index + 1, Items<T>() + index, sizeof(T) * (FCount - index));
    Items<T>()[index] = v;
    ++FCount;
  }
  template <class T>
  T PopItem() {
    if (FCount == 0) return T{};
    T v = Items<T>()[FCount - 1];
    Delete(FCount - 1);
    return v;
  }
  template <class T>
  Integer IndexOfBits(const T& v) const {
    for (Integer i = 0; i < FCount; ++i)
      if (std::memcmp(&Items<T>()[i], &v, sizeof(T)) == 0) return i;
    return -1;
  }
  template <class T>
  void RemoveItem(const T& v) {
    Integer i = IndexOfBits(v);
    if (i >= 0) Delete(i);
  }
  // Appends aCount items from aBase, each aDelta on from the one before.
  template <class T>
  void AddSerieItems(T aBase, T aDelta, Integer aCount) {
    if (aCount <= 0) return;
    GrowExactly(FCount + aCount);
    T v = aBase;
    for (Integer i = 0; i < aCount; ++i, v += aDelta) Items<T>()[FCount + i] = v;
    FCount += aCount;
  }
  template <class T>
  void AddRun(const T* src, Integer n) {
    if (!src || n <= 0) return;
    GrowExactly(FCount + n);
    std::memcpy(Items<T>() + FCount, src, sizeof(T) * n);
    FCount += n;
  }

  Integer FCount = 0;
  Integer FCapacity = 0;
  Integer FGrowthDelta = 0;
  Cardinal FRevision = 0;
  TBaseListOptions FOptions{bloSetCountResetsMemory};
  String FTagString;
  Byte* FBaseList = nullptr;
  Integer FItemSize;

private:
  std::vector<Byte> FBufferItem;  // scratch space of one item
};

// Lists whose items start with three singles (X, Y, Z).
class TBaseVectorList : public TBaseList {
  KESTRANE_CLASS(TBaseVectorList, TBaseList)
public:
  virtual void GetExtents(TVector3f& min, TVector3f& max) const;
  virtual TVector3f Sum() const;
  virtual void Normalize();
  virtual Single MaxSpacing(const TBaseVectorList* list2) const;
  virtual void Translate(const TVector3f& delta);
  virtual void Translate(const TBaseVectorList* delta);
  virtual void TranslateInv(const TBaseVectorList* delta);
  // Abstract here: lists that interpolate override it.
  virtual void Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t);
  virtual void Combine(const TBaseVectorList* list2, Single factor);
  void AngleLerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t);
  void AngleCombine(const TBaseVectorList* list1, Single intensity);
  Single* GetItemAddress(Integer index) const {
    return reinterpret_cast<Single*>(FBaseList + static_cast<std::ptrdiff_t>(index) * FItemSize);
  }

protected:
  using TBaseList::TBaseList;
  TVector3f& V3(Integer i) const { return *reinterpret_cast<TVector3f*>(GetItemAddress(i)); }
  // The Lerp of lists of class L: nothing when either list is of another
  // class (false), else as many items as they hold, each lerpRun(a, b, t,
  // count, into) of theirs (true).
  template <class L, class TLerpRun>
  bool LerpItems(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t, int line, TLerpRun lerpRun);
};

class TAffineVectorList : public TBaseVectorList {
  KESTRANE_CLASS(TAffineVectorList, TBaseVectorList)
public:
  TAffineVectorList();
  TVector3f* List() const { return Items<TVector3f>(); }
  TVector3f Get(Integer i) const { return List()[i]; }
  void Put(Integer i, const TVector3f& v);

  Integer Add(const TVector3f& item);
  Integer Add(const TVector4f& item) { return Add(Vec3fFromVec4f(item)); }
  Integer Add(const TVector2f& item) { return Add(TVector3f{item.X, item.Y, 0}); }
  Integer Add(const TTexPoint& item) { return Add(TVector3f{item.S, item.T, 0}); }
  Integer Add(Single x, Single y) { return Add(TVector3f{x, y, 0}); }
  Integer Add(Single x, Single y, Single z) { return Add(TVector3f{x, y, z}); }
  Integer Add(Integer x, Integer y, Integer z) { return Add(TVector3f{Single(x), Single(y), Single(z)}); }
  Integer Add(const Integer* xy, Integer z) { return Add(TVector3f{Single(xy[0]), Single(xy[1]), Single(z)}); }
  void Add(const TVector3f& i1, const TVector3f& i2);
  void Add(const TVector3f& i1, const TVector3f& i2, const TVector3f& i3);
  void Add(const TAffineVectorList* list);
  // Appends that the caller has made room for (AdjustCapacityToAtLeast).
  void AddNC(Integer x, Integer y, Integer z) { AddItemNC(TVector3f{Single(x), Single(y), Single(z)}); }
  void AddNC(const Integer* xy, Integer z) { AddItemNC(TVector3f{Single(xy[0]), Single(xy[1]), Single(z)}); }
  void Insert(Integer index, const TVector3f& item);
  Integer IndexOf(const TVector3f& item) const { return IndexOfBits(item); }
  Integer FindOrAdd(const TVector3f& item);
  Integer Push(const TVector3f& item) { return Add(item); }
  TVector3f Pop();

  using TBaseVectorList::Translate;
  void Translate(const TVector3f& delta) override;
  void Translate(const TVector3f& delta, Integer base, Integer nb);
  void TranslateItem(Integer index, const TVector3f& delta);
  void TranslateItems(Integer index, const TVector3f& delta, Integer nb);
  void CombineItem(Integer index, const TVector3f& vector, Single f);
  void TransformAsPoints(const TMatrix4f& m);
  void TransformAsVectors(const TMatrix4f& m);
  void TransformAsVectors(const TMatrix3f& m);
  void Normalize() override;
  void Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) override;
  void Scale(Single factor);
  void Scale(const TVector3f& factors);

protected:
  bool ArchiveHasTrailer() const override { return true; }
};

class TVectorList : public TBaseVectorList {
  KESTRANE_CLASS(TVectorList, TBaseVectorList)
public:
  TVectorList();
  TVector4f* List() const { return Items<TVector4f>(); }
  TVector4f Get(Integer i) const { return List()[i]; }
  void Put(Integer i, const TVector4f& v) { List()[i] = v; }
  Integer Add(const TVector4f& item) { return AddItem(item); }
  Integer Add(const TVector3f& item, Single w) { return AddItem(Vec4fFromVec3f(item, w)); }
  Integer Add(Single x, Single y, Single z, Single w) { return AddItem(TVector4f{x, y, z, w}); }
  void Add(const TVector3f& i1, const TVector3f& i2, const TVector3f& i3, Single w);
  Integer AddVector(const TVector3f& item) { return Add(item, 0); }
  Integer AddPoint(const TVector3f& item) { return Add(item, 1); }
  Integer AddPoint(Single x, Single y, Single z) { return Add(x, y, z, 1); }
  void Insert(Integer index, const TVector4f& item) { InsertItem(index, item); }
  Integer IndexOf(const TVector4f& item) const { return IndexOfBits(item); }
  Integer FindOrAdd(const TVector4f& item);
  Integer FindOrAddPoint(const TVector3f& item) { return FindOrAdd(Point4fFromVec3f(item)); }
  Integer Push(const TVector4f& item) { return Add(item); }
  TVector4f Pop() { return PopItem<TVector4f>(); }
  void Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) override;

protected:
  bool ArchiveHasTrailer() const override { return true; }
};

// Items of two singles: only Lerp and the archive of the vector-list
// operations apply.
class TTexPointList : public TBaseVectorList {
  KESTRANE_CLASS(TTexPointList, TBaseVectorList)
public:
  TTexPointList();
  TTexPoint* List() const { return Items<TTexPoint>(); }
  TTexPoint Get(Integer i) const { return List()[i]; }
  void Put(Integer i, const TTexPoint& v) { List()[i] = v; }
  Integer Add(const TTexPoint& item) { return AddItem(item); }
  Integer Add(const TVector2f& item) { return AddItem(TTexPoint{item.X, item.Y}); }
  Integer Add(Single s, Single t) { return AddItem(TTexPoint{s, t}); }
  Integer Add(Integer s, Integer t) { return AddItem(TTexPoint{Single(s), Single(t)}); }
  Integer Add(const Integer* st) { return Add(st[0], st[1]); }
  void AddNC(Integer s, Integer t) { AddItemNC(TTexPoint{Single(s), Single(t)}); }
  void AddNC(const Integer* st) { AddNC(st[0], st[1]); }
  void Insert(Integer index, const TTexPoint& item) { InsertItem(index, item); }
  Integer IndexOf(const TTexPoint& item) const;
  Integer FindOrAdd(const TTexPoint& item);
  Integer Push(const TTexPoint& item) { return Add(item); }
  TTexPoint Pop() { return PopItem<TTexPoint>(); }
  void Translate(const TTexPoint& delta);
  void ScaleAndTranslate(const TTexPoint& scale, const TTexPoint& delta);
  void ScaleAndTranslate(const TTexPoint& scale, const TTexPoint& delta, Integer base, Integer nb);
  void Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) override;
};

class TIntegerList : public TBaseList {
  KESTRANE_CLASS(TIntegerList, TBaseList)
public:
  TIntegerList();
  Integer* List() const { return Items<Integer>(); }
  Integer Get(Integer i) const { return List()[i]; }
  void Put(Integer i, Integer v) { List()[i] = v; }
  Integer Add(Integer item) { return AddItem(item); }
  void AddNC(Integer item) { AddItemNC(item); }
  void Add(Integer i1, Integer i2);
  void Add(Integer i1, Integer i2, Integer i3);
  void Add(const TIntegerList* list) { AddIntegers(list); }
  void AddSerie(Integer aBase, Integer aDelta, Integer aCount) { AddSerieItems(aBase, aDelta, aCount); }
  void AddIntegers(const Integer* first, Integer n) { AddRun(first, n); }
  void AddIntegers(const TIntegerList* list) {
    if (list) AddRun(list->List(), list->Count());
  }
  void AddIntegers(const std::vector<Integer>& values) { AddRun(values.data(), Integer(values.size())); }
  void Insert(Integer index, Integer item) { InsertItem(index, item); }
  void Remove(Integer item) { RemoveItem(item); }
  Integer IndexOf(Integer item) const { return IndexOfBits(item); }
  Integer Push(Integer item) { return Add(item); }
  Integer Pop() { return PopItem<Integer>(); }
  Integer MinInteger() const;
  Integer MaxInteger() const;
  void Sort();
  void SortAndRemoveDuplicates();
  Integer BinarySearch(Integer value) const;
  Integer BinarySearch(Integer value, bool returnBestFit, bool& found) const;
  Integer AddSorted(Integer value, bool ignoreDuplicates = false);
  void RemoveSorted(Integer value);
  void Offset(Integer delta);
  void Offset(Integer delta, Integer base, Integer nb);
};

class TSingleList : public TBaseList {
  KESTRANE_CLASS(TSingleList, TBaseList)
public:
  TSingleList();
  Single* List() const { return Items<Single>(); }
  Single Get(Integer i) const { return List()[i]; }
  void Put(Integer i, Single v) { List()[i] = v; }
  Integer Add(Single item) { return AddItem(item); }
  void Add(Single i1, Single i2);
  void AddSingles(const Single* first, Integer n) { AddRun(first, n); }
  void AddSingles(const std::vector<Single>& values) { AddRun(values.data(), Integer(values.size())); }
  void AddSerie(Single aBase, Single aDelta, Integer aCount);
  void Insert(Integer index, Single item) { InsertItem(index, item); }
  Integer Push(Single item) { return Add(item); }
  Single Pop() { return PopItem<Single>(); }
  void Offset(Single delta);
  // Raises Exception "SingleList count do not match" for another count.
  void Offset(const TSingleList* delta);
  void Scale(Single factor);
  void Sqr();
  void Sqrt();
  Single Sum() const;
  Single Min() const;
  Single Max() const;
};

class TDoubleList : public TBaseList {
  KESTRANE_CLASS(TDoubleList, TBaseList)
public:
  TDoubleList();
  Double* List() const { return Items<Double>(); }
  Double Get(Integer i) const { return List()[i]; }
  void Put(Integer i, Double v) { List()[i] = v; }
  Integer Add(Double item) { return AddItem(item); }
  void AddSerie(Double aBase, Double aDelta, Integer aCount) { AddSerieItems(aBase, aDelta, aCount); }
  void Insert(Integer index, Double item) { InsertItem(index, item); }
  Integer Push(Double item) { return Add(item); }
  Double Pop() { return PopItem<Double>(); }
  void Offset(Double delta);
  // Raises Exception "DoubleList count do not match" for another count.
  void Offset(const TDoubleList* delta);
  void Scale(Double factor);
  void Sqr();
  void Sqrt();
  Double Sum() const;
  Single Min() const;
  Single Max() const;
};

class TByteList : public TBaseList {
  KESTRANE_CLASS(TByteList, TBaseList)
public:
  TByteList();
  Byte* List() const { return Items<Byte>(); }
  Byte Get(Integer i) const { return List()[i]; }
  void Put(Integer i, Byte v) { List()[i] = v; }
  Integer Add(Byte item) { return AddItem(item); }
  void Insert(Integer index, Byte item) { InsertItem(index, item); }
};

// Four bytes seen as bytes, a signed or unsigned integer, a single or two words.
union T4ByteData {
  struct { Byte Value[4]; } Bytes;
  struct { Integer Value; } Int;
  struct { Cardinal Value; } UInt;
  struct { Single Value; } Float;
  struct { Word Value[2]; } Word;
};
static_assert(sizeof(T4ByteData) == 4);

class T4ByteList : public TBaseList {
  KESTRANE_CLASS(T4ByteList, TBaseList)
public:
  T4ByteList();
  T4ByteData* List() const { return Items<T4ByteData>(); }
  T4ByteData Get(Integer i) const { return List()[i]; }
  void Put(Integer i, const T4ByteData& v);
  Integer Add(const T4ByteData& item);
  void Add(Single i1);
  void Add(Single i1, Single i2);
  void Add(Single i1, Single i2, Single i3);
  void Add(Single i1, Single i2, Single i3, Single i4);
  void Add(Integer i1);
  void Add(Integer i1, Integer i2);
  void Add(Integer i1, Integer i2, Integer i3);
  void Add(Integer i1, Integer i2, Integer i3, Integer i4);
  void Add(Cardinal i1);
  void Add(Cardinal i1, Cardinal i2);
  void Add(Cardinal i1, Cardinal i2, Cardinal i3);
  void Add(Cardinal i1, Cardinal i2, Cardinal i3, Cardinal i4);
  void Add(const T4ByteList* list);
  void Insert(Integer index, const T4ByteData& item);
  Integer Push(const T4ByteData& item) { return Add(item); }
  T4ByteData Pop();

private:
  template <class V>
  void AddValues(std::initializer_list<V> values);
};

class TLongWordList : public TBaseList {
  KESTRANE_CLASS(TLongWordList, TBaseList)
public:
  TLongWordList();
  LongWord* List() const { return Items<LongWord>(); }
  LongWord Get(Integer i) const { return List()[i]; }
  void Put(Integer i, LongWord v) { List()[i] = v; }
  Integer Add(LongWord item) { return AddItem(item); }
  void AddNC(LongWord item) { AddItemNC(item); }
  void Add(LongWord i1, LongWord i2);
  void Add(LongWord i1, LongWord i2, LongWord i3);
  void Add(const TLongWordList* list) { AddLongWords(list); }
  void AddLongWords(const LongWord* first, Integer n) { AddRun(first, n); }
  void AddLongWords(const TLongWordList* list) {
    if (list) AddRun(list->List(), list->Count());
  }
  void AddLongWords(const std::vector<LongWord>& values) { AddRun(values.data(), Integer(values.size())); }
  void Insert(Integer index, LongWord item) { InsertItem(index, item); }
  void Remove(LongWord item) { RemoveItem(item); }
  Integer IndexOf(LongWord item) const { return IndexOfBits(item); }
  Integer Push(LongWord item) { return Add(item); }
  LongWord Pop() { return PopItem<LongWord>(); }
};

// Orders keys L..R ascending and applies every exchange to a parallel list.
void QuickSortSingleList(Integer L, Integer R, TSingleList* keys, TList* objects);
void QuickSortSingleListWithObjects(Integer L, Integer R, TSingleList* keys, TPersistentObjectList* objects);
