/*
 * Pointer lists and string lists are kept here, with the text, file and stream forms of the
 * latter. TList wraps a vector of pointers and reports non-nil items coming and going through
 * Notify. TStrings builds its operations on a few virtual primitives (Get, Put, Insert, Delete,
 * Count), so a descendant supplies storage and inherits the rest. TStringList is such a storage:
 * its items point into shared text blocks, FLive counts the characters still in use, and Forget
 * regathers the blocks when too much is left behind. Its edits run between Changing and Changed,
 * which stay quiet inside BeginUpdate and EndUpdate.
 */
#include "classlib/Lists.h"

#include <algorithm>
#include <cstring>

#include "classlib/Streams.h"
#include "platform/AtomicFile.h"

namespace {
// The patterns with %d are filled in by the Error methods through Format; the last two have no
// place for a number and are thrown as they stand.
const char16_t* const SListIndexError = u"List index out of bounds (%d)";
const char16_t* const SListCapacityError = u"List capacity out of bounds (%d)";
const char16_t* const SListCountError = u"List count out of bounds (%d)";
const char16_t* const SDuplicateString = u"String list does not allow duplicates";
const char16_t* const SSortedListError = u"Operation not allowed on sorted list";
}  // namespace

// ---- TList --------------------------------------------------------------

TList::~TList() { Clear(); }

void TList::Error(const String& Msg, Integer Data) { throw EListError(Format(Msg, {Data})); }

void TList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}

Integer TList::Add(void* Item) {
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Clear() {
  // Each removal is notified, so a descendant that frees its items sees them all.
  while (!FList.empty()) {
    // The item leaves the vector before Notify runs, so a descendant's handler already sees the
    // list without it. Items go from the last to the first, which spares shifting the rest.
    void* p = FList.back();
    FList.pop_back();
    if (p) Notify(p, lnDeleted);
  }
  FList.shrink_to_fit();
}

// The pointer is read before the erase because Notify needs it afterwards. Nil items go without a
// notification, just as they came.
void TList::Delete(Integer Index) {
  CheckIndex(Index);
  void* p = FList[static_cast<size_t>(Index)];
  FList.erase(FList.begin() + Index);
  if (p) Notify(p, lnDeleted);
}

void TList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

// Reports lnExtracted instead of lnDeleted, so a descendant that frees deleted items can tell that
// this one is handed back to the caller.
void* TList::Extract(void* Item) {
  Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  FList.erase(FList.begin() + i);
  Notify(Item, lnExtracted);
  return Item;
}

void* TList::First() const { return Items(0); }
// On an empty list this asks for item -1, and CheckIndex raises EListError, as Items(0) does for
// First.
void* TList::Last() const { return Items(Count() - 1); }

Integer TList::IndexOf(void* Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

void TList::Insert(Integer Index, void* Item) {
  // Index may equal Count here, unlike in CheckIndex: that inserts behind the last item.
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

// NewIndex is the item's final position, counted once it has been taken out. Moving 0 to 2 in A B
// C D leaves B C D, then inserts at 2 and gives B C A D. No Notify is sent, since the item never
// leaves the list for good.
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex);
  CheckIndex(CurIndex);
  void* p = FList[static_cast<size_t>(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, p);
}

Integer TList::Remove(void* Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Closes the gaps in one pass and keeps the order of the rest. No notification is due, as nil
// items are not announced when added either.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

// Only a negative result of Compare counts as "before", and items that compare equal keep their
// order. An empty Compare leaves the list as it is.
void TList::Sort(const TListSortCompare& Compare) {
  if (Compare) std::stable_sort(FList.begin(), FList.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::Assign(const TList* Source) {
  Clear();
  if (Source)
    for (void* p : Source->FList) Add(p);
}

// Shrinking goes through Delete from the end, so each dropped non-nil item is notified; growing
// fills up with nil items, which are not.
void TList::SetCount(Integer NewCount) {
  if (NewCount < 0) Error(SListCountError, NewCount);
  while (Count() > NewCount) Delete(Count() - 1);
  FList.resize(static_cast<size_t>(NewCount), nullptr);
}

// A capacity below Count raises an error rather than dropping items. One between Count and the
// present capacity changes nothing: memory is not given back here.
void TList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < Count()) Error(SListCapacityError, NewCapacity);
  if (NewCapacity > Capacity()) FList.reserve(static_cast<size_t>(NewCapacity));
}

void* TList::Items(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)];
}

void TList::SetItems(Integer Index, void* Item) {
  CheckIndex(Index);
  void*& slot = FList[static_cast<size_t>(Index)];
  // Storing the same pointer again must not report lnDeleted, or a descendant that frees on it
  // would leave the slot naming a freed item.
  if (slot == Item) return;
  void* old = slot;
  // The new item is in place before either notification, so a handler that looks at the list finds
  // its final state.
  slot = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

// ---- TStrings -----------------------------------------------------------

void TStrings::Error(const String& Msg, Integer Data) const { throw EStringListError(Format(Msg, {Data})); }

Integer TStrings::Add(const String& S) {
  Integer r = Count();
  Insert(r, S);
  return r;
}

Integer TStrings::AddObject(const String& S, TObject* AObject) {
  Integer r = Add(S);
  PutObject(r, AObject);
  return r;
}

// The update bracket joins the additions into one change. It is closed on the exception path too,
// as otherwise the count would stay raised and later changes would go unreported.
void TStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  BeginUpdate();
  try {
    for (Integer i = 0; i < Strings->Count(); ++i) AddObject(Strings->Strings(i), Strings->Objects(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TStrings*>(Source)) {
    // Assigning a list to itself has to stop here, because the Clear below would empty the source
    // before it is copied.
    if (src == this) return;
    BeginUpdate();
    try {
      Clear();
      AddStrings(src);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// The general replacement for lists without one of their own: the object is fetched before Delete
// removes it with the line, then attached to the new text.
void TStrings::Put(Integer Index, const String& S) {
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  try {
    String s = Strings(Index1);
    TObject* o = Objects(Index1);
    SetStrings(Index1, Strings(Index2));
    SetObjects(Index1, Objects(Index2));
    SetStrings(Index2, s);
    SetObjects(Index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// As in TList, NewIndex counts positions after the line has been removed. Text and object are
// copied out first because Delete drops both.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    String s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Compares texts exactly, by their characters, and not through CompareStrings, so a difference in
// case counts even where IndexOf would ignore it. Objects are not compared.
bool TStrings::Equals(const TStrings* Strings) const {
  if (!Strings || Strings->Count() != Count()) return false;
  for (Integer i = 0; i < Count(); ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

Integer TStrings::IndexOf(const String& S) const {
  for (Integer i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

namespace {
// The name part of a "name=value" line; false without an '='.
bool SplitNameValue(const String& line, String& name, String& value) {
  // Only the first '=' divides the line: "a=b=c" gives the name "a" and the value "b=c". A line
  // that starts with '=' has an empty name and still counts as a pair.
  auto eq = line.find(u'=');
  if (eq == String::npos) return false;
  name = line.substr(0, eq);
  value = line.substr(eq + 1);
  return true;
}
}  // namespace

Integer TStrings::IndexOfName(const String& Name) const {
  String n, v;
  for (Integer i = 0; i < Count(); ++i)
    if (SplitNameValue(Get(i), n, v) && CompareStrings(n, Name) == 0) return i;
  return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
  for (Integer i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

String TStrings::Names(Integer Index) const {
  String n, v;
  return SplitNameValue(Get(Index), n, v) ? n : String();
}

// A missing name and a name with nothing after its '=' both give an empty text; IndexOfName tells
// them apart. The split needs no check, since IndexOfName returns only lines that split.
String TStrings::Values(const String& Name) const {
  Integer i = IndexOfName(Name);
  if (i < 0) return String();
  String n, v;
  SplitNameValue(Get(i), n, v);
  return v;
}

void TStrings::SetValues(const String& Name, const String& Value) {
  Integer i = IndexOfName(Name);
  // An empty value means removal, so this method never writes a bare "name=" line. A replaced line
  // takes the name as spelled by the caller, and only the first line of that name is touched.
  if (!Value.empty()) {
    if (i < 0) Add(Name + u"=" + Value);
    else SetStrings(i, Name + u"=" + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(Integer Index) const {
  String n, v;
  return SplitNameValue(Get(Index), n, v) ? v : String();
}

String TStrings::Text() const {
  String r;
  for (Integer i = 0; i < Count(); ++i) {
    r += Get(i);
    r += u"\r\n";
  }
  return r;
}

void TStrings::SetText(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0, i = 0;
    while (i < Value.size()) {
      Char c = Value[i];
      if (c == u'\r' || c == u'\n') {
        Add(Value.substr(start, i - start));
        // Steps onto the LF of a CR LF pair so that the pair ends one line, not two. In "a\r\nb"
        // the CR at 1 adds "a", i moves to 2, and the next line starts at 3.
        if (c == u'\r' && i + 1 < Value.size() && Value[i + 1] == u'\n') ++i;
        start = ++i;
      } else {
        ++i;
      }
    }
    // Only text behind the last break makes a further line, so "a\r\n" gives one line and the
    // output of Text reads back without an extra empty one.
    if (start < Value.size()) Add(Value.substr(start));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::CommaText() const {
  const Integer n = Count();
  // A single empty line is written as a pair of quotes, since an empty result already stands for a
  // list without lines.
  if (n == 1 && Get(0).empty()) return u"\"\"";
  String r;
  for (Integer i = 0; i < n; ++i) {
    if (i > 0) r += u',';
    String s = Get(i);
    bool quote = false;
    // Everything up to the blank counts as a separator when reading back, control characters
    // included, so such lines need quotes as well.
    for (Char c : s) quote = quote || c <= u' ' || c == u'"' || c == u',';
    if (!quote) {
      r += s;
      continue;
    }
    r += u'"';
    for (Char c : s) {
      // A quote inside the line is doubled: a"b is written as "a""b", which SetCommaText folds
      // back into one.
      if (c == u'"') r += u'"';
      r += c;
    }
    r += u'"';
  }
  return r;
}

// Reads one line per round, then the blanks and at most one comma behind it. The text a b,"c,d",
// gives four lines: a, b, then c,d from the quotes, and an empty one for the trailing comma. A
// quote that is not closed takes the rest of the text.
void TStrings::SetCommaText(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    const size_t n = Value.size();
    size_t p = 0;
    auto skipBlanks = [&] {
      while (p < n && Value[p] <= u' ') ++p;
    };
    skipBlanks();
    while (p < n) {
      String s;
      if (Value[p] == u'"') {
        ++p;
        while (p < n) {
          if (Value[p] == u'"') {
            if (p + 1 < n && Value[p + 1] == u'"') {
              s += u'"';
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += Value[p++];
        }
      } else {
        size_t b = p;
        while (p < n && Value[p] > u' ' && Value[p] != u',') ++p;
        // Blanks were skipped before, so an empty piece here means that p stands at a comma. The
        // line added is then empty, and the comma step below moves p on, which keeps the loop from
        // standing still.
        s = Value.substr(b, p - b);
      }
      Add(s);
      skipBlanks();
      if (p < n && Value[p] == u',') {
        if (p + 1 == n) Add(String());  // a trailing comma ends with an empty line
        ++p;
        skipBlanks();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::LoadFromFile(const String& FileName) {
  std::string bytes, error;
  // The whole file is read before SetText clears the list, so a failed read leaves the lines as
  // they were.
  if (!platform::ReadWholeFile(ToUtf8(FileName), bytes, error))
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + FromUtf8(error));
  SetText(DecodeText(bytes));
}

void TStrings::AppendUtf8Lines(std::string& Into, std::string_view LineBreak) const {
  for (Integer i = 0; i < Count(); ++i) {
    AppendUtf8(Get(i), Into);
    Into.append(LineBreak);
  }
}

void TStrings::SaveToFile(const String& FileName) const {
  std::string error, bytes;
  AppendUtf8Lines(bytes, "\r\n");
  if (!platform::WriteFileAtomically(ToUtf8(FileName), bytes, error))
    throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + FromUtf8(error));
}

void TStrings::LoadFromStream(TStream* Stream) {
  // Reads from the stream's present position to its end, not from its start. The buffer is then
  // cut to the number of bytes Read reports.
  Int64 size = Stream->Size() - Stream->Position();
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (!bytes.empty()) bytes.resize(static_cast<size_t>(Stream->Read(bytes.data(), static_cast<Integer>(bytes.size()))));
  SetText(DecodeText(bytes));
}

void TStrings::SaveToStream(TStream* Stream) const {
  std::string bytes;
  AppendUtf8Lines(bytes, "\r\n");
  Stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// Calls nest, and only the outermost pair reaches SetUpdateState. Each BeginUpdate needs its
// EndUpdate, on exceptions too; an EndUpdate too many is ignored.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStringList --------------------------------------------------------

namespace {
// The first block holds a few short lines, each next one twice as many up
// to the largest: a list of a few lines stays small, a listing's blocks
// are few. A line longer than a quarter of the largest takes a block of
// its own.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 32768;
// Texts left behind are gathered away once they outweigh the lines held by
// this many characters besides.
constexpr size_t kMostLeftBehind = 4096;
}  // namespace

// Handles what the inline Keep cannot: an empty text, which needs no storage and gets a null
// pointer, and one that does not fit the room left.
const Char* TStringList::TLineBlocks::KeepElsewhere(std::u16string_view S) {
  if (S.empty()) return nullptr;
  const size_t n = S.size();
  Char* text;
  if (n > kLargestBlock / 4) {
    // FFree and FRoom stay as they are, so the lines that follow go on filling the earlier block.
    text = FBlocks.emplace_back(new Char[n]).get();
  } else {
    // Sizes run 64, 128, 256 and so on up to 32768. A line larger than the size due gets a block
    // of just its length: 100 characters as the first line take a block of 100 with no room left.
    FNextSize = std::min(std::max(2 * FNextSize, kFirstBlock), kLargestBlock);
    const size_t size = std::max(FNextSize, n);
    text = FBlocks.emplace_back(new Char[size]).get();
    FFree = text + n;
    FRoom = size - n;
  }
  std::memcpy(text, S.data(), n * sizeof(Char));
  FStored += n;
  return text;
}

void TStringList::TLineBlocks::Clear() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FFree = nullptr;
  FRoom = 0;
  FNextSize = 0;
  FStored = 0;
}

// Call it once the line is out of FList or already has its new text, because the gathering copies
// what FList names at that moment.
void TStringList::Forget(size_t Size) {
  FLive -= Size;
  // With 1000 characters live, up to 6096 may be stored before the texts are gathered. The margin
  // grows with the list, so the copying stays rare in proportion to the edits.
  if (FBlocks.Stored() <= 2 * FLive + kMostLeftBehind) return;
  TLineBlocks kept;
  // Each item is pointed at its new copy while the old blocks still exist; the assignment below
  // frees them. Moving the blocks does not move the texts, so the new pointers stay valid.
  for (TStringItem& item : FList) item.FText = kept.Keep(item.View());
  FBlocks = std::move(kept);
}

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Calls the handlers directly, without the UpdateCount test: BeginUpdate and EndUpdate come here
// only at the outermost level. OnChange fires at the end of the bracket even if nothing was
// changed within it.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    if (OnChanging) OnChanging(this);
  } else if (OnChange) {
    OnChange(this);
  }
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

Integer TStringList::AddObject(const String& S, TObject* AObject) {
  Integer index;
  if (!FSorted) {
    // At the end, as a generated listing grows line by line.
    Changing();
    FList.push_back(MakeItem(S, AObject));
    FLive += S.size();
    Changed();
    return Count() - 1;
  }
  // Find sets index even when it finds nothing, and that is where the line belongs. For a line
  // already there, dupIgnore returns the old position and drops AObject, while dupAccept inserts
  // ahead of the equal lines. An unsorted list does not look at FDuplicates.
  if (Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError(SDuplicateString);
  }
  InsertItem(index, S, AObject);
  return index;
}

Integer TStringList::AddTaken(String& S) {
  if (FSorted) return AddObject(S, nullptr);
  // A generated listing hands over each line it has built: its text is
  // copied into the blocks and the buffer left to be built into again.
  Changing();
  FList.push_back(MakeItem(S, nullptr));
  FLive += S.size();
  Changed();
  return Count() - 1;
}

void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, MakeItem(S, AObject));
  FLive += S.size();
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  FList.clear();
  FList.shrink_to_fit();
  FBlocks.Clear();
  FLive = 0;
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  // The size is read before the erase destroys the item, and Forget runs after it, so that the
  // deleted text is not carried into new blocks.
  const size_t size = FList[static_cast<size_t>(Index)].FSize;
  FList.erase(FList.begin() + Index);
  Forget(size);
  Changed();
}

void TStringList::Insert(Integer Index, const String& S) {
  if (FSorted) throw EStringListError(SSortedListError);
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  InsertItem(Index, S, nullptr);
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

Integer TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  Integer i;
  return Find(S, i) ? i : -1;
}

// Needs the lines to be in the order of CompareStrings. Looking for "c" in a, c, c, e: mid 2 is
// not less, so hi is 2; mid 1 is not less, so hi is 1; mid 0 is less, so lo is 1, the first "c".
bool TStringList::Find(const String& S, Integer& Index) const {
  // The first line not less than S: equal lines are found at their first.
  Integer lo = 0, hi = Count();
  while (lo < hi) {
    Integer mid = lo + (hi - lo) / 2;
    if (CompareStrings(String(FList[static_cast<size_t>(mid)].View()), S) < 0) lo = mid + 1;
    else hi = mid;
  }
  Index = lo;
  return lo < Count() && CompareStrings(String(FList[static_cast<size_t>(lo)].View()), S) == 0;
}

void TStringList::Sort() {
  // The comparison takes texts of their own: made once for the sort.
  std::vector<String> texts;
  texts.reserve(FList.size());
  for (const TStringItem& item : FList) texts.emplace_back(item.View());
  // The indices handed over are positions from before the sort, which match texts because
  // CustomSort leaves FList alone until the order is settled.
  CustomSort([&texts](TStringList* list, Integer a, Integer b) {
    return list->CompareStrings(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FList.size() < 2 || !Compare) return;
  Changing();
  // Sort positions through the caller's comparison of indices, then reorder.
  std::vector<Integer> order(FList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return Compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  // An order of 2, 0, 1 puts the former third line first. Only the small items move; their texts
  // stay where they are in the blocks.
  for (Integer i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList = std::move(sorted);
  Changed();
}

// The lines are sorted before the flag is set, since Find and AddObject rely on the order as soon
// as FSorted is true. Duplicates already present remain, and switching off keeps the order.
void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // Find compares through CompareStrings, so the order must be made anew under the changed rule or
  // the binary search would miss lines.
  if (FSorted) Sort();
}

void TStringList::AppendUtf8Lines(std::string& Into, std::string_view LineBreak) const {
  // Room for the whole text at once where it is ASCII, as a listing is.
  size_t size = Into.size();
  for (const TStringItem& item : FList) size += item.FSize + LineBreak.size();
  // Written straight into that room, line after line; from the first line
  // that is not ASCII on, the rest is appended as UTF-8.
  size_t at = Into.size();
  // The room is taken once and made part of the text a few thousand
  // characters at a time, ahead of the lines: each step fills what it adds
  // with zeros before the lines overwrite it, and a short fill is cheap
  // where one of the whole text at once stores every byte in turn.
  constexpr size_t kStep = 1536;
  Into.reserve(size);
  char* text = Into.data();
  auto item = FList.begin();
  // The break (LF or CR LF) written by hand: a call to copy one or two
  // bytes costs more than the line's own narrowing.
  const char* const brk = LineBreak.data();
  const size_t brkSize = LineBreak.size();
  for (; item != FList.end(); ++item) {
    if (const size_t end = at + item->FSize + brkSize; end > Into.size()) {
      // Within the room reserved: the text stays where it is, but it is
      // asked for again rather than assumed.
      Into.resize(std::min(size, std::max(end, Into.size() + kStep)));
      text = Into.data();
    }
    // The line that fails is not counted in at, so the loop at the end writes it again from its
    // first character.
    if (!NarrowAscii(item->View(), text + at)) break;
    at += item->FSize;
    if (brkSize == 1) {
      text[at] = brk[0];
    } else if (brkSize == 2) {
      text[at] = brk[0];
      text[at + 1] = brk[1];
    } else {
      std::memcpy(text + at, brk, brkSize);
    }
    at += brkSize;
  }
  // Cuts off the zero fill not used and whatever the failed line may have left behind, so the
  // UTF-8 lines join directly onto the last complete one.
  Into.resize(at);
  for (; item != FList.end(); ++item) {
    AppendUtf8(item->View(), Into);
    Into.append(LineBreak);
  }
}

String TStringList::Get(Integer Index) const {
  CheckIndex(Index);
  // Returns a copy, so the caller's text outlives later edits that free or regather the blocks.
  return String(FList[static_cast<size_t>(Index)].View());
}

void TStringList::Put(Integer Index, const String& S) {
  if (FSorted) throw EStringListError(SSortedListError);
  CheckIndex(Index);
  Changing();
  TStringItem& item = FList[static_cast<size_t>(Index)];
  const size_t before = item.FSize;
  // The new text is stored and counted before the old one is forgotten: Forget may regather at
  // once, and must then find the new text in the item. Replacing "abc" by "hello" adds 5 to FLive
  // and takes off 3.
  item.FText = FBlocks.Keep(S);
  item.FSize = S.size();
  FLive += S.size();
  Forget(before);
  Changed();
}

TObject* TStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FObject = AObject;
  Changed();
}
