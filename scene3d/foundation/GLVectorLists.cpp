/*
 * Keeps growable arrays of fixed-size items in one raw byte block, on which typed lists of
 * vectors, texture points, numbers and 4-byte values are built. The base class handles storage,
 * growth, shifting, copying and archiving purely by item size, and the typed classes view the same
 * block through List() or V3(). Storage has to be grown before items are written and the count
 * raised, and a pointer into the block is stale once the capacity changes. The block is either
 * owned or borrowed, which decides whether it is freed. Shared templates at the top supply sorting
 * and minimum/maximum picking, and a static initializer at the end registers classes for
 * streaming.
 */
#include "scene3d/foundation/GLVectorLists.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLAssert.h"

namespace {
// The number is handed on with the unit name, so that a failed check can be told from the others.
void Require(bool ok, int line) { glassert::Check(ok, String(), "GLVectorLists", line); }

// The first of n items, or 0 for none, replaced by every later one that
// beats the one kept so far; kept as an R.
template <class R, class T, class TBeats>
R PickItem(const T* a, Integer n, TBeats beats) {
  // An empty run gives 0, which a caller cannot tell from a real 0 without looking at the count.
  if (n == 0) return 0;
  R m = static_cast<R>(a[0]);
  for (Integer i = 1; i < n; ++i)
    if (beats(a[i], m)) m = static_cast<R>(a[i]);
  return m;
}

// Orders keys[L..R] ascending; exchange(i, j) swaps two items of the keys
// and of whatever runs parallel to them. Two items are compared directly
// where withPairShortcut says so.
template <class K, class TExchange>
void QuickSortKeys(Integer L, Integer R, const K* k, bool withPairShortcut, const TExchange& exchange) {
  // The pair test leaves two equal keys in place, while the partition below would exchange them.
  // It also makes an empty or one-item range harmless. Without it the caller must pass at least
  // two items, because L = 0 with R = -1 would give a huge pivot index.
  if (withPairShortcut) {
    if (R <= L) return;
    if (R == L + 1) {
      if (k[R] < k[L]) exchange(L, R);
      return;
    }
  }
  Integer I;
  do {
    I = L;
    Integer J = R;
    K pivot = k[static_cast<std::uint32_t>(L + R) >> 1];
    do {
      while (k[I] < pivot) ++I;
      while (k[J] > pivot) --J;
      // Items equal to the pivot stop both scans and are exchanged too, so each scan has a stopper
      // and cannot run out of the range. The order of equal keys is therefore not kept.
      if (I <= J) {
        exchange(I, J);
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the right part is handled by the outer loop with a new L. The
    // pair shortcut is tested on entry only, so the right part goes through the partition even
    // when it has two items.
    if (L < J) QuickSortKeys(L, J, k, withPairShortcut, exchange);
    L = I;
  } while (I < R);
}
}  // namespace

// ---- TBaseList ------------------------------------------------------------------

TBaseList::TBaseList(Integer itemSize) : FItemSize(itemSize) {}

// Going through Clear frees an own block but merely lets go of a borrowed one.
TBaseList::~TBaseList() { Clear(); }

// Grows the capacity to exactly Value when it is too small and never shrinks it. Added items are
// zeroed only with bloSetCountResetsMemory set; otherwise they hold whatever the storage held. The
// zeroing must come before FCount changes, since the old count marks where the new items start.
void TBaseList::SetCount(Integer Value) {
  Require(Value >= 0, 980);
  if (FCapacity < Value) SetCapacity(Value);
  if (Value > FCount && FOptions.Contains(bloSetCountResetsMemory))
    std::memset(FBaseList + static_cast<size_t>(FCount) * FItemSize, 0,
                static_cast<size_t>(Value - FCount) * FItemSize);
  FCount = Value;
  ++FRevision;
}

// Every change of block size ends up here. Afterwards the block may lie elsewhere, so pointers
// taken from the list earlier must be fetched again. A request for the present capacity does
// nothing, which also leaves a borrowed block in use.
void TBaseList::SetCapacity(Integer Value) {
  if (Value < 0) Value = 0;
  if (Value == FCapacity) return;
  // The capacity never cuts items silently: lowering it below the count
  // lowers the count first.
  if (Value < FCount) FCount = Value;
  size_t bytes = static_cast<size_t>(Value) * static_cast<size_t>(FItemSize);
  if (FOptions.Contains(bloExternalMemory)) {
    // Leave the borrowed block (it stays with its lender) and carry the
    // items into an own one.
    Byte* block = nullptr;
    if (bytes > 0) {
      block = static_cast<Byte*>(std::malloc(bytes));
      if (!block) throw EOutOfMemory(u"Out of memory");
      std::memcpy(block, FBaseList, static_cast<size_t>(FCount) * FItemSize);
    }
    // The flag is cleared only after the allocation succeeded, so a failed one leaves the list on
    // its borrowed block. From here on the block is owned and later calls may free or reallocate
    // it.
    FOptions.Exclude(bloExternalMemory);
    FBaseList = block;
  } else if (bytes == 0) {
    std::free(FBaseList);
    FBaseList = nullptr;
  } else {
    // The result goes to a local first: when realloc fails the old block is still valid, and
    // overwriting FBaseList would lose it.
    Byte* block = static_cast<Byte*>(std::realloc(FBaseList, bytes));
    if (!block) throw EOutOfMemory(u"Out of memory");
    FBaseList = block;
  }
  FCapacity = Value;
  ++FRevision;
}

void TBaseList::AdjustCapacityToAtLeast(Integer Size) {
  if (FCapacity < Size) SetCapacity(Size);
}

void TBaseList::SetSetCountResetsMemory(bool Value) {
  if (Value)
    FOptions.Include(bloSetCountResetsMemory);
  else
    FOptions.Exclude(bloSetCountResetsMemory);
}

// The count goes first and the storage after it, so the list ends with no items and no block.
void TBaseList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

// Raises the capacity in steps of Delta() until k more items fit, which needs a positive step.
// With steps of 16, a capacity of 16, 15 items and k = 3, the 18 needed slots lead to a capacity
// of 32. The count is left to the caller.
void TBaseList::GrowForMany(Integer k) {
  Integer needed = FCount + k;
  Integer cap = FCapacity;
  while (cap < needed) cap += Delta();
  if (cap != FCapacity) SetCapacity(cap);
}

void TBaseList::AddNulls(Integer n) {
  if (n > 0) {
    GrowExactly(FCount + n);
    std::memset(FBaseList + static_cast<size_t>(FCount) * FItemSize, 0, static_cast<size_t>(n) * FItemSize);
    FCount += n;
  }
  ++FRevision;
}

// Opens a gap of n zeroed items at index, which must lie in 0..FCount. With 5 items, index 2 and n
// = 2, items 2..4 move to 4..6 and slots 2 and 3 are cleared.
void TBaseList::InsertNulls(Integer index, Integer n) {
  if (n <= 0) return;
  GrowExactly(FCount + n);
  // Taken after the growth, which may have moved the block.
  Byte* at = FBaseList + static_cast<size_t>(index) * FItemSize;
  if (index < FCount) std::memmove(at + static_cast<size_t>(n) * FItemSize, at, static_cast<size_t>(FCount - index) * FItemSize);
  std::memset(at, 0, static_cast<size_t>(n) * FItemSize);
  FCount += n;
  ++FRevision;
}

// The index is not checked here. Lowering the count first makes FCount - index the number of items
// behind the deleted one: with 5 items and index 2, two items move down. The capacity stays as it
// was.
void TBaseList::Delete(Integer index) {
  --FCount;
  if (index < FCount) {
    Byte* at = FBaseList + static_cast<size_t>(index) * FItemSize;
    std::memmove(at, at + FItemSize, static_cast<size_t>(FCount - index) * FItemSize);
  }
  ++FRevision;
}

// The range has to lie within the list. A range that reaches the end needs no shifting, so only
// the count drops.
void TBaseList::DeleteItems(Integer index, Integer n) {
  if (n <= 0) return;
  if (index + n < FCount) {
    Byte* at = FBaseList + static_cast<size_t>(index) * FItemSize;
    std::memmove(at, at + static_cast<size_t>(n) * FItemSize, static_cast<size_t>(FCount - index - n) * FItemSize);
  }
  FCount -= n;
  ++FRevision;
}

// Four-byte items go through a local variable, other sizes through the scratch buffer FBufferItem,
// which Move uses as well. The block is never reallocated, so pointers into it stay valid, as the
// key sort relies on.
void TBaseList::Exchange(Integer i, Integer j) {
  Byte* a = FBaseList + static_cast<size_t>(i) * FItemSize;
  Byte* b = FBaseList + static_cast<size_t>(j) * FItemSize;
  if (FItemSize == 4) {
    std::uint32_t t;
    std::memcpy(&t, a, 4);
    std::memcpy(a, b, 4);
    std::memcpy(b, &t, 4);
  } else {
    FBufferItem.resize(FItemSize);
    std::memcpy(FBufferItem.data(), a, FItemSize);
    std::memcpy(a, b, FItemSize);
    std::memcpy(b, FBufferItem.data(), FItemSize);
  }
  ++FRevision;
}

// The item ends at newIndex as counted after the move. Moving 1 to 3 slides items 2 and 3 down to
// 1 and 2; moving 3 to 1 slides items 1 and 2 up to 2 and 3. The item is saved first because the
// slide overwrites its slot.
void TBaseList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  FBufferItem.resize(FItemSize);
  Byte* base = FBaseList;
  size_t sz = FItemSize;
  std::memcpy(FBufferItem.data(), base + curIndex * sz, sz);
  if (curIndex < newIndex)
    std::memmove(base + curIndex * sz, base + (curIndex + 1) * sz, (newIndex - curIndex) * sz);
  else
    std::memmove(base + (newIndex + 1) * sz, base + newIndex * sz, (curIndex - newIndex) * sz);
  std::memcpy(base + newIndex * sz, FBufferItem.data(), sz);
  ++FRevision;
}

// Swaps from both ends towards the middle, so the middle item of an odd count stays put.
void TBaseList::Reverse() {
  for (Integer i = 0, j = FCount - 1; i < j; ++i, --j) Exchange(i, j);
  ++FRevision;
}

// Puts the list onto a block lent by the caller, whose size is given in bytes: 100 bytes hold 8
// items of 12. If the present items do not fit, the call does nothing. The lender must keep the
// block alive until the list leaves it through a capacity change or is destroyed.
void TBaseList::UseMemory(void* rangeStart, Integer rangeCapacity) {
  Integer n = rangeCapacity / FItemSize;
  if (n < FCount) return;
  // The items must be carried over before the old block is freed.
  if (FCount > 0) std::memmove(rangeStart, FBaseList, static_cast<size_t>(FCount) * FItemSize);
  if (!FOptions.Contains(bloExternalMemory)) std::free(FBaseList);
  FOptions.Include(bloExternalMemory);
  FBaseList = static_cast<Byte*>(rangeStart);
  FCapacity = n;
}

// A null source empties the list, and a source that is no TBaseList is passed to the inherited
// method. Otherwise the capacity is cut to the source's count, and the growth step and tag string
// come along with the items.
void TBaseList::Assign(const TPersistent* Src) {
  if (!Src) {
    Clear();
    return;
  }
  auto* src = dynamic_cast<const TBaseList*>(Src);
  if (!src) {
    TPersistentObject::Assign(Src);
    return;
  }
  // Assigning a list to itself must stop here, as nothing would be gained by trimming and copying
  // a block onto itself.
  if (src == this) return;
  SetCapacity(src->FCount);
  FGrowthDelta = src->FGrowthDelta;
  FTagString = src->FTagString;
  FCount = src->FCount;
  size_t bytes = static_cast<size_t>(FCount) * FItemSize;
  // Items of another class cannot be taken over: they start as zeros.
  if (src->ClassLink() == ClassLink())
    std::memcpy(FBaseList, src->FBaseList, bytes);
  else if (bytes > 0)
    std::memset(FBaseList, 0, bytes);
  ++FRevision;
}

// The order is the inherited part, version 0, count, item size, the raw item bytes and, for
// classes that ask for it, a closing 0. ReadFromFiler takes them back in the same order, so both
// must change together.
void TBaseList::WriteToFiler(TVirtualWriter* writer) {
  TPersistentObject::WriteToFiler(writer);
  writer->WriteInteger(0);
  writer->WriteInteger(FCount);
  writer->WriteInteger(FItemSize);
  if (FCount > 0) writer->Write(FBaseList, FCount * FItemSize);
  if (ArchiveHasTrailer()) writer->WriteInteger(0);
}

void TBaseList::ReadFromFiler(TVirtualReader* reader) {
  TPersistentObject::ReadFromFiler(reader);
  Integer version = reader->ReadInteger();
  if (version != 0) RaiseUnknownArchiveVersion(version);
  Integer count = reader->ReadInteger();
  Integer itemSize = reader->ReadInteger();
  // Items of another size would be addressed with the wrong stride.
  if (itemSize != FItemSize)
    throw EFilerException(ClassName() + u" : archive item size " + IntToStr(itemSize) + u" does not match " +
                          IntToStr(FItemSize));
  TStream* s = reader->Stream();
  // The count is checked against the bytes left before anything is allocated, so a damaged count
  // cannot cause a huge request. The product is formed in 64 bits because it could overflow an
  // Integer.
  if (count < 0 || Int64(count) * FItemSize > s->Size() - s->Position())
    throw EReadError(ClassName() + u" : archive item count " + IntToStr(count) + u" exceeds the data");
  // Storage has to exist before the raw read; the former items are overwritten.
  SetCapacity(count);
  FCount = count;
  if (count > 0) reader->Read(FBaseList, count * FItemSize);
  ++FRevision;
  if (ArchiveHasTrailer()) {
    Integer trailer = reader->ReadInteger();
    if (trailer != 0) RaiseUnknownArchiveVersion(trailer);
  }
}

// Writes each byte as two hex digits, high half first, so the byte 47 becomes "2F". SetItemsText
// is the inverse.
String TBaseList::ItemsText() {
  static const char16_t* kDigits = u"0123456789ABCDEF";
  std::string bytes = SaveToString();
  String text;
  text.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

// Takes upper and lower case digits. Decoding stops at the first pair that is not hex, and a
// single digit left at the end is ignored; the bytes gathered so far are what gets loaded.
void TBaseList::SetItemsText(const String& Text) {
  auto nibble = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(Text.size() / 2 + 1);
  for (size_t i = 0; i + 1 < Text.size(); i += 2) {
    int hi = nibble(Text[i]), lo = nibble(Text[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  LoadFromString(bytes);
}

// ---- TBaseVectorList ----------------------------------------------------------

void TBaseVectorList::GetExtents(TVector3f& min, TVector3f& max) const {
  const Single inf = std::numeric_limits<Single>::infinity();
  min = {inf, inf, inf};
  max = {-inf, -inf, -inf};
  for (Integer i = 0; i < FCount; ++i) {
    const TVector3f& v = V3(i);
    for (int c = 0; c < 3; ++c) {
      if (v[c] < min[c]) min[c] = v[c];
      if (v[c] > max[c]) max[c] = v[c];
    }
  }
}

TVector3f TBaseVectorList::Sum() const {
  TVector3f s{0, 0, 0};
  for (Integer i = 0; i < FCount; ++i) Vec3fAddInPlace(s, V3(i));
  return s;
}

void TBaseVectorList::Normalize() {
  for (Integer i = 0; i < FCount; ++i) Vec3fNormalizeInPlace(V3(i));
  ++FRevision;
}

// The lists are compared item by item and must have equal counts. Two empty lists give 0.
Single TBaseVectorList::MaxSpacing(const TBaseVectorList* list2) const {
  Require(list2 && list2->FCount == FCount, 1328);
  Single m = 0;
  for (Integer i = 0; i < FCount; ++i) m = FloatMax(m, Vec3fSpacing(V3(i), list2->V3(i)));
  return m;
}

void TBaseVectorList::Translate(const TVector3f& delta) {
  for (Integer i = 0; i < FCount; ++i) Vec3fAddInPlace(V3(i), delta);
  ++FRevision;
}

// The delta list may be longer than this one; its surplus items are ignored.
void TBaseVectorList::Translate(const TBaseVectorList* delta) {
  Require(delta && delta->FCount >= FCount, 1356);
  for (Integer i = 0; i < FCount; ++i) Vec3fAddInPlace(V3(i), delta->V3(i));
  ++FRevision;
}

void TBaseVectorList::TranslateInv(const TBaseVectorList* delta) {
  Require(delta && delta->FCount >= FCount, 1368);
  for (Integer i = 0; i < FCount; ++i) Vec3fSubInPlace(V3(i), delta->V3(i));
  ++FRevision;
}

// Has no general form, because the item type decides which interpolation applies. Calling it on a
// class without an override throws.
void TBaseVectorList::Lerp(const TBaseVectorList*, const TBaseVectorList*, Single) {
  throw EAssertionFailed(u"Abstract Error: " + ClassName() + u".Lerp");
}

// Adds factor times the matching item of list2 to each item. A longer list2 is accepted, whereas
// AngleCombine insists on equal counts.
void TBaseVectorList::Combine(const TBaseVectorList* list2, Single factor) {
  Require(list2 && list2->FCount >= FCount, 1423);
  for (Integer i = 0; i < FCount; ++i) Vec3fAddScaledInPlace(V3(i), list2->V3(i), factor);
  ++FRevision;
}

// The ends t = 0 and t = 1, and two identical sources, are plain copies through Assign, which also
// takes over the source's growth step and tag string. Other values of t interpolate item by item
// into this list.
void TBaseVectorList::AngleLerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) {
  Require(list1 && list2 && list1->FCount == list2->FCount, 1380);
  if (list1 == list2 || t == 0) {
    Assign(list1);
  } else if (t == 1) {
    Assign(list2);
  } else {
    SetCapacity(list1->FCount);
    FCount = list1->FCount;
    for (Integer i = 0; i < FCount; ++i) V3(i) = Vec3fAngleLerp(list1->V3(i), list2->V3(i), t);
  }
  ++FRevision;
}

void TBaseVectorList::AngleCombine(const TBaseVectorList* list1, Single intensity) {
  Require(list1 && list1->FCount == FCount, 1409);
  for (Integer i = 0; i < FCount; ++i) Vec3fAddScaledInPlace(V3(i), list1->V3(i), intensity);
  ++FRevision;
}

// Common body of the typed Lerp overrides. If either source is not an L, it returns false and
// leaves this list as it was; sources of the right type must have equal counts. lerpRun does the
// arithmetic on whole runs.
template <class L, class TLerpRun>
bool TBaseVectorList::LerpItems(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t, int line,
                                TLerpRun lerpRun) {
  auto* a = dynamic_cast<const L*>(list1);
  auto* b = dynamic_cast<const L*>(list2);
  if (!a || !b) return false;
  Require(a->FCount == b->FCount, line);
  SetCapacity(a->FCount);
  FCount = a->FCount;
  // The List() pointers are fetched after the capacity change, so they are right even when this
  // list is one of the sources.
  lerpRun(a->List(), b->List(), t, FCount, static_cast<L*>(this)->List());
  return true;
}

// ---- TAffineVectorList --------------------------------------------------------

TAffineVectorList::TAffineVectorList() : TBaseVectorList(sizeof(TVector3f)) { FGrowthDelta = 16; }

void TAffineVectorList::Put(Integer i, const TVector3f& v) {
  List()[i] = v;
  ++FRevision;
}

Integer TAffineVectorList::Add(const TVector3f& item) {
  Integer r = AddItem(item);
  ++FRevision;
  return r;
}

void TAffineVectorList::Add(const TVector3f& i1, const TVector3f& i2) {
  AddItems({i1, i2});
  ++FRevision;
}

void TAffineVectorList::Add(const TVector3f& i1, const TVector3f& i2, const TVector3f& i3) {
  AddItems({i1, i2, i3});
  ++FRevision;
}

void TAffineVectorList::Add(const TAffineVectorList* list) {
  if (!list || list->FCount == 0) return;
  AddRun(list->List(), list->FCount);
  ++FRevision;
}

void TAffineVectorList::Insert(Integer index, const TVector3f& item) {
  InsertItem(index, item);
  ++FRevision;
}

// The revision changes only when the item was not found and had to be appended.
Integer TAffineVectorList::FindOrAdd(const TVector3f& item) {
  Integer i = IndexOf(item);
  if (i < 0) {
    i = Add(item);
    ++FRevision;
  }
  return i;
}

// An empty list gives the zero vector and stays unchanged, so check the count where a zero vector
// could be a real item.
TVector3f TAffineVectorList::Pop() {
  if (FCount == 0) return {0, 0, 0};
  TVector3f v = PopItem<TVector3f>();
  ++FRevision;
  return v;
}

void TAffineVectorList::Translate(const TVector3f& delta) {
  Vec3fArrayTranslate(List(), delta, List(), FCount);
  ++FRevision;
}

// Works on items base to base + nb - 1, which must exist; nothing here checks them. A count of
// zero or less moves nothing.
void TAffineVectorList::Translate(const TVector3f& delta, Integer base, Integer nb) {
  if (nb > 0) Vec3fArrayTranslate(List() + base, delta, List() + base, nb);
  ++FRevision;
}

void TAffineVectorList::TranslateItem(Integer index, const TVector3f& delta) {
  Vec3fAddInPlace(List()[index], delta);
  ++FRevision;
}

void TAffineVectorList::TranslateItems(Integer index, const TVector3f& delta, Integer nb) {
  Translate(delta, index, nb);
}

void TAffineVectorList::CombineItem(Integer index, const TVector3f& vector, Single f) {
  Vec3fAddScaledInPlace(List()[index], vector, f);
  ++FRevision;
}

void TAffineVectorList::TransformAsPoints(const TMatrix4f& m) {
  for (Integer i = 0; i < FCount; ++i) List()[i] = Vec3fTransformPoint(List()[i], m);
  ++FRevision;
}

// Reducing the matrix to 3x3 drops its translation, so directions are turned and scaled but not
// shifted, unlike in TransformAsPoints.
void TAffineVectorList::TransformAsVectors(const TMatrix4f& m) {
  if (FCount > 0) TransformAsVectors(Mat3fFromMat4f(m));
}

void TAffineVectorList::TransformAsVectors(const TMatrix3f& m) {
  for (Integer i = 0; i < FCount; ++i) List()[i] = Vec3fTransformByMat3f(List()[i], m);
  ++FRevision;
}

void TAffineVectorList::Normalize() {
  Vec3fArrayNormalize(List(), FCount);
  ++FRevision;
}

void TAffineVectorList::Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) {
  if (LerpItems<TAffineVectorList>(list1, list2, t, 1835, Vec3fArrayLerp)) ++FRevision;
}

// Treats the items as one flat run of Singles, three per vector, so 4 vectors are scaled as 12
// numbers. A factor of 1 returns early and leaves the revision alone.
void TAffineVectorList::Scale(Single factor) {
  if (FCount == 0 || factor == 1) return;
  FloatArrayScale(reinterpret_cast<Single*>(FBaseList), FCount * 3, factor);
  ++FRevision;
}

void TAffineVectorList::Scale(const TVector3f& factors) {
  for (Integer i = 0; i < FCount; ++i) Vec3fMulInPlace(List()[i], factors);
  ++FRevision;
}

// ---- TVectorList ----------------------------------------------------------------

TVectorList::TVectorList() : TBaseVectorList(sizeof(TVector4f)) { FGrowthDelta = 16; }

// All three points get the same w.
void TVectorList::Add(const TVector3f& i1, const TVector3f& i2, const TVector3f& i3, Single w) {
  AddItems({Vec4fFromVec3f(i1, w), Vec4fFromVec3f(i2, w), Vec4fFromVec3f(i3, w)});
}

Integer TVectorList::FindOrAdd(const TVector4f& item) {
  Integer i = IndexOf(item);
  return i >= 0 ? i : Add(item);
}

void TVectorList::Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) {
  LerpItems<TVectorList>(list1, list2, t, 2079, Vec4fArrayLerp);
}

// ---- TTexPointList ----------------------------------------------------------------

TTexPointList::TTexPointList() : TBaseVectorList(sizeof(TTexPoint)) { FGrowthDelta = 16; }

Integer TTexPointList::IndexOf(const TTexPoint& item) const {
  for (Integer i = 0; i < FCount; ++i)
    if (TexPointEquals(List()[i], item)) return i;
  return -1;
}

// The search is linear and uses TexPointEquals, so filling a large list this way takes quadratic
// time.
Integer TTexPointList::FindOrAdd(const TTexPoint& item) {
  Integer i = IndexOf(item);
  return i >= 0 ? i : Add(item);
}

void TTexPointList::Translate(const TTexPoint& delta) { TexPointArrayTranslate(List(), delta, List(), FCount); }

void TTexPointList::ScaleAndTranslate(const TTexPoint& scale, const TTexPoint& delta) {
  TexPointArrayScaleAndTranslate(List(), delta, FCount, scale, List());
}

// The same operation on nb items from base on. The helper takes the translation before the scale,
// the reverse of the order here.
void TTexPointList::ScaleAndTranslate(const TTexPoint& scale, const TTexPoint& delta, Integer base, Integer nb) {
  if (nb > 0) TexPointArrayScaleAndTranslate(List() + base, delta, nb, scale, List() + base);
}

void TTexPointList::Lerp(const TBaseVectorList* list1, const TBaseVectorList* list2, Single t) {
  LerpItems<TTexPointList>(list1, list2, t, 2346, TexPointArrayLerp);
}

// ---- TIntegerList -------------------------------------------------------------------

TIntegerList::TIntegerList() : TBaseList(sizeof(Integer)) { FGrowthDelta = 16; }

void TIntegerList::Add(Integer i1, Integer i2) { AddItems({i1, i2}); }

void TIntegerList::Add(Integer i1, Integer i2, Integer i3) { AddItems({i1, i2, i3}); }

Integer TIntegerList::MinInteger() const {
  return PickItem<Integer>(List(), FCount, [](Integer x, Integer m) { return x < m; });
}

Integer TIntegerList::MaxInteger() const {
  return PickItem<Integer>(List(), FCount, [](Integer x, Integer m) { return m < x; });
}

// The count test is needed because the sort runs without the pair shortcut and must not see an
// empty range.
void TIntegerList::Sort() {
  Integer* a = List();
  if (FCount > 1) QuickSortKeys(0, FCount - 1, a, false, [a](Integer i, Integer j) { std::swap(a[i], a[j]); });
}

// Sorting brings equal values together, then each value that differs from the last kept one is
// moved down: {3, 1, 3, 2} becomes {1, 2, 3, 3} and then {1, 2, 3}. The capacity is unchanged.
void TIntegerList::SortAndRemoveDuplicates() {
  if (FCount < 2) return;
  Sort();
  Integer* a = List();
  Integer kept = 1;
  for (Integer i = 1; i < FCount; ++i)
    if (a[i] != a[kept - 1]) a[kept++] = a[i];
  FCount = kept;
}

Integer TIntegerList::BinarySearch(Integer value) const {
  bool found;
  return BinarySearch(value, false, found);
}

// Needs an ascending list. Without a match it returns -1, or with returnBestFit the last index
// whose value is smaller, which is -1 when there is none. Among duplicates, the one probed first
// is returned, not necessarily the first in the list.
Integer TIntegerList::BinarySearch(Integer value, bool returnBestFit, bool& found) const {
  found = false;
  if (FCount == 0) return -1;
  const Integer* a = List();
  // Both bounds start outside the list: items up to lo are at most value, items from hi on are
  // greater. For 30 in {10, 20, 40}, mid 1 sets lo to 1, mid 2 sets hi to 2, and the best fit is
  // 1. As the bounds are at least 2 apart inside the loop, lo + hi is never negative.
  Integer lo = -1, hi = FCount, result = -1;
  do {
    Integer mid = static_cast<Integer>(static_cast<std::uint32_t>(lo + hi) >> 1);
    if (a[mid] <= value) {
      if (a[mid] == value) {
        result = mid;
        found = true;
        break;
      }
      lo = mid;
    } else {
      hi = mid;
    }
  } while (lo + 1 != hi);
  if (returnBestFit) return found ? result : lo;
  return result;
}

// Inserts right behind the best fit, which keeps the order: 30 goes to index 2 of {10, 20, 40},
// and a new smallest value gets -1 + 1 = 0. Returns the new index, or -1 when a duplicate was
// ignored.
Integer TIntegerList::AddSorted(Integer value, bool ignoreDuplicates) {
  bool found;
  Integer i = BinarySearch(value, true, found);
  if (ignoreDuplicates && found) return -1;
  Insert(i + 1, value);
  return i + 1;
}

// Removes one occurrence at most; further duplicates stay.
void TIntegerList::RemoveSorted(Integer value) {
  Integer i = BinarySearch(value);
  if (i >= 0) Delete(i);
}

void TIntegerList::Offset(Integer delta) {
  for (Integer i = 0; i < FCount; ++i) List()[i] += delta;
}

void TIntegerList::Offset(Integer delta, Integer base, Integer nb) {
  for (Integer i = 0; i < nb; ++i) List()[base + i] += delta;
}

// ---- TSingleList ----------------------------------------------------------------------

TSingleList::TSingleList() : TBaseList(sizeof(Single)) { FGrowthDelta = 16; }

void TSingleList::Add(Single i1, Single i2) { AddItems({i1, i2}); }

// Appends aCount values, each the one before plus aDelta: base 1 and delta 0.5 give 1, 1.5, 2.
// Every step is rounded to Single, so rounding errors can add up over a long series.
void TSingleList::AddSerie(Single aBase, Single aDelta, Integer aCount) {
  if (aCount <= 0) return;
  GrowExactly(FCount + aCount);
  Single v = aBase;
  for (Integer i = 0; i < aCount; ++i) {
    List()[FCount + i] = v;
    v = static_cast<Single>(double(v) + aDelta);
  }
  FCount += aCount;
}

void TSingleList::Offset(Single delta) { FloatArrayOffset(List(), FCount, delta); }

// A missing list or a different count throws before any item is changed.
void TSingleList::Offset(const TSingleList* delta) {
  if (!delta || delta->FCount != FCount) throw Exception(u"SingleList count do not match");
  FloatArrayAddArray(List(), delta->List(), FCount);
}

void TSingleList::Scale(Single factor) { FloatArrayScale(List(), FCount, factor); }

void TSingleList::Sqr() {
  for (Integer i = 0; i < FCount; ++i) List()[i] = List()[i] * List()[i];
}

// A negative item becomes NaN.
void TSingleList::Sqrt() {
  for (Integer i = 0; i < FCount; ++i) List()[i] = std::sqrt(List()[i]);
}

// The sum is kept in Extended and narrowed once at the end, so items are not added in Single
// steps.
Single TSingleList::Sum() const {
  Extended s = 0;
  for (Integer i = 0; i < FCount; ++i) s += List()[i];
  return static_cast<Single>(s);
}

Single TSingleList::Min() const { return FloatMinOfRun(List(), FCount); }
Single TSingleList::Max() const { return FloatMaxOfRun(List(), FCount); }

// ---- TDoubleList ------------------------------------------------------------------------

TDoubleList::TDoubleList() : TBaseList(sizeof(Double)) { FGrowthDelta = 16; }

void TDoubleList::Offset(Double delta) {
  for (Integer i = 0; i < FCount; ++i) List()[i] += delta;
}

void TDoubleList::Offset(const TDoubleList* delta) {
  if (!delta || delta->FCount != FCount) throw Exception(u"DoubleList count do not match");
  for (Integer i = FCount - 1; i >= 0; --i) List()[i] += delta->List()[i];
}

void TDoubleList::Scale(Double factor) {
  for (Integer i = 0; i < FCount; ++i) List()[i] *= factor;
}

void TDoubleList::Sqr() {
  for (Integer i = 0; i < FCount; ++i) List()[i] *= List()[i];
}

void TDoubleList::Sqrt() {
  for (Integer i = 0; i < FCount; ++i) List()[i] = std::sqrt(List()[i]);
}

Double TDoubleList::Sum() const {
  Extended s = 0;
  for (Integer i = 0; i < FCount; ++i) s += List()[i];
  return static_cast<Double>(s);
}

// The kept value is narrowed to Single at each pick and later items are compared with that rounded
// value, so the result has Single precision only.
Single TDoubleList::Min() const {
  return PickItem<Single>(List(), FCount, [](Double x, Single m) { return x < m; });
}

Single TDoubleList::Max() const {
  return PickItem<Single>(List(), FCount, [](Double x, Single m) { return x > m; });
}

// ---- TByteList -----------------------------------------------------------------------

TByteList::TByteList() : TBaseList(sizeof(Byte)) { FGrowthDelta = 16; }

// ---- T4ByteList ----------------------------------------------------------------------

T4ByteList::T4ByteList() : TBaseList(sizeof(T4ByteData)) { FGrowthDelta = 16; }

void T4ByteList::Put(Integer i, const T4ByteData& v) {
  List()[i] = v;
  ++FRevision;
}

Integer T4ByteList::Add(const T4ByteData& item) {
  Integer r = AddItem(item);
  ++FRevision;
  return r;
}

// Copies the bits of each value without converting it, so a Single and an Integer may share a list
// and must be read back as the type they were stored as. V has to be 4 bytes wide.
template <class V>
void T4ByteList::AddValues(std::initializer_list<V> values) {
  Integer k = static_cast<Integer>(values.size());
  GrowForMany(k);
  for (V v : values) std::memcpy(&List()[FCount++], &v, 4);
  ++FRevision;
}

// With a capacity of 16 and 15 items, this append already enlarges the storage although the item
// would still fit.
void T4ByteList::Add(Single i1) {
  // This form grows one append early, when the next item fills the storage.
  if (FCount + 1 >= FCapacity) SetCapacity(FCapacity + Delta());
  std::memcpy(&List()[FCount++], &i1, 4);
  ++FRevision;
}
void T4ByteList::Add(Single i1, Single i2) { AddValues({i1, i2}); }
void T4ByteList::Add(Single i1, Single i2, Single i3) { AddValues({i1, i2, i3}); }
void T4ByteList::Add(Single i1, Single i2, Single i3, Single i4) { AddValues({i1, i2, i3, i4}); }
void T4ByteList::Add(Integer i1) { AddValues({i1}); }
void T4ByteList::Add(Integer i1, Integer i2) { AddValues({i1, i2}); }
void T4ByteList::Add(Integer i1, Integer i2, Integer i3) { AddValues({i1, i2, i3}); }
void T4ByteList::Add(Integer i1, Integer i2, Integer i3, Integer i4) { AddValues({i1, i2, i3, i4}); }
void T4ByteList::Add(Cardinal i1) { AddValues({i1}); }
void T4ByteList::Add(Cardinal i1, Cardinal i2) { AddValues({i1, i2}); }
void T4ByteList::Add(Cardinal i1, Cardinal i2, Cardinal i3) { AddValues({i1, i2, i3}); }
void T4ByteList::Add(Cardinal i1, Cardinal i2, Cardinal i3, Cardinal i4) { AddValues({i1, i2, i3, i4}); }

void T4ByteList::Add(const T4ByteList* list) {
  if (!list || list->FCount == 0) return;
  AddRun(list->List(), list->FCount);
  ++FRevision;
}

void T4ByteList::Insert(Integer index, const T4ByteData& item) {
  InsertItem(index, item);
  ++FRevision;
}

// An empty list yields an all-zero item and keeps its revision.
T4ByteData T4ByteList::Pop() {
  if (FCount == 0) return T4ByteData{};
  T4ByteData v = PopItem<T4ByteData>();
  ++FRevision;
  return v;
}

// ---- TLongWordList ---------------------------------------------------------------------

TLongWordList::TLongWordList() : TBaseList(sizeof(LongWord)) { FGrowthDelta = 16; }

void TLongWordList::Add(LongWord i1, LongWord i2) { AddItems({i1, i2}); }

void TLongWordList::Add(LongWord i1, LongWord i2, LongWord i3) { AddItems({i1, i2, i3}); }

// ---- Key sorts ----------------------------------------------------------------------------

void QuickSortSingleList(Integer L, Integer R, TSingleList* keys, TList* objects) {
  QuickSortKeys(L, R, keys->List(), true, [keys, objects](Integer i, Integer j) {
    keys->Exchange(i, j);
    objects->Exchange(i, j);
  });
}

// Swaps directly in both arrays instead of calling Exchange, so the keys' revision does not
// change. Only pointers trade places. Neither list may be resized while the sort runs, as both
// array pointers are fetched once.
void QuickSortSingleListWithObjects(Integer L, Integer R, TSingleList* keys, TPersistentObjectList* objects) {
  Single* k = keys->List();
  TObject** o = objects->List();
  QuickSortKeys(L, R, k, true, [k, o](Integer i, Integer j) {
    std::swap(k[i], k[j]);
    std::swap(o[i], o[j]);
  });
}

namespace {
// The lambda runs during static initialization for the sake of its registrations; the bool merely
// gives it something to initialize.
const bool kRegistered = [] {
  RegisterClass<TAffineVectorList>();
  RegisterClass<TVectorList>();
  RegisterClass<TTexPointList>();
  RegisterClass<TSingleList>();
  RegisterClass<TDoubleList>();
  RegisterClass<T4ByteList>();
  RegisterClass<TLongWordList>();
  // In component streams every list carries its archive as the text "Items",
  // written also for an empty list.
  RegisterDefineProperties<TBaseList>(+[](TBaseList& l, TFiler& f) {
    f.DefineProperty(
        TBaseList::ItemsPropertyName, [&l](TReader& r) { l.SetItemsText(r.ReadString()); },
        [&l](TWriter& w) { w.WriteString(l.ItemsText()); }, true);
  });
  return true;
}();
}  // namespace
