/*
 * Saves objects as tagged binary values, reads them back, and keeps a growable list of object
 * pointers that can archive itself. A one-byte tag before each value tells the reader its width or
 * encoding and lets it look ahead. Saving and loading through streams, files and strings meet in
 * SaveToStreamWith and LoadFromStreamWith, which handle the signature and then call WriteToFiler
 * or ReadFromFiler; Assign takes the same path through memory. Objects that are not archived
 * themselves become numbers in a reference table, which resolve only if the reader is given the
 * writer's table. Reads must follow the order of the writes.
 */
#include "scene3d/foundation/GLPersistentClasses.h"

#include <cstring>
#include <limits>

#include "scene3d/foundation/GLApplicationFileIO.h"

// ReadFloat and WriteFloat copy the first 10 bytes of a long double as they lie in memory, which
// is the archive's format only with this type.
static_assert(std::numeric_limits<long double>::digits == 64, "Extended must be the 80-bit format");

namespace {

// Stores the lowest n bytes, low byte first, whatever the byte order of the machine: 0x1234 with n
// = 2 becomes 34 12.
void PutLE(Byte* p, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<Byte>(v >> (8 * i));
}
std::uint64_t GetLE(const Byte* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

// 8-bit text is the system code page: UTF-8 here, and texts of older files
// that are not valid UTF-8 are taken as Windows-1250.
String AnsiToString(const std::string& bytes) { return DecodeText(bytes); }

// The lenient UTF-8 decoding of tag 20: the lead byte gives the number of
// continuation bytes, and decoding stops at the end of the data (a partial
// last character becomes U+FFFD).
String DecodeUtf8Lenient(const std::string& s) {
  // The sum of the marker bits that the lead and continuation bytes add to v, removed in one
  // subtraction. C3 A9 adds up to 0x3169, and less 0x3080 that is 0xE9.
  static const std::uint32_t kOffsets[6] = {0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080u, 0x82082080u};
  String out;
  size_t i = 0, n = s.size();
  while (i < n) {
    Byte lead = static_cast<Byte>(s[i]);
    // Bytes below 0xC0 stand alone, so a stray continuation byte becomes the character of its own
    // value instead of an error.
    int extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
    if (i + extra >= n) {
      out.push_back(0xFFFD);
      break;
    }
    std::uint32_t v = 0;
    for (int k = 0; k <= extra; ++k) {
      v = (v << 6) + static_cast<Byte>(s[i + k]);
    }
    v -= kOffsets[extra];
    i += extra + 1;
    if (v <= 0xFFFF) {
      out.push_back(static_cast<char16_t>(v));
    } else if (v <= 0x10FFFF) {
      // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 leaves 0xF600, which gives
      // 0xD83D and 0xDE00.
      v -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(0xFFFD);
    }
  }
  return out;
}

// A reference number for an object that is not archived itself: 0 for nil,
// else its 1-based place in the table beside the archive.
Integer ReferenceNumber(TObjectReferenceTable& table, TObject* obj) {
  // Looking the object up first gives a repeated object the same number each time.
  if (!obj) return 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == obj) return static_cast<Integer>(i + 1);
  table.push_back(obj);
  return static_cast<Integer>(table.size());
}

// Zero, a negative number, a number past the end and a missing table all give null, so a damaged
// number cannot index outside the table.
TObject* ResolveReferenceNumber(const TObjectReferenceTable* table, Integer number) {
  if (number <= 0 || !table || static_cast<size_t>(number) > table->size()) return nullptr;
  return (*table)[number - 1];
}

// Lets a unique_ptr release its object through FreeObject when an exception cuts a creation short.
struct TFreeObject {
  void operator()(TObject* o) const { FreeObject(o); }
};

struct TDepthGuard {
  explicit TDepthGuard(TVirtualReader* r) : reader(r) {
    // The destructor does not run when the constructor throws, so the count is taken back here
    // first.
    if (++reader->Depth > cMaxArchiveDepth) {
      --reader->Depth;
      throw EReadError(reader->ClassName() + u", archive nested too deeply");
    }
  }
  ~TDepthGuard() { --reader->Depth; }
  TVirtualReader* reader;
};

}  // namespace

// ---- TVirtualReader / TVirtualWriter ------------------------------------------

void TVirtualReader::ReadTypeError() { throw EReadError(ClassName() + u", read type error"); }

void TVirtualReader::ReadTStrings(TStrings* aStrings) {
  bool storeObjects = ReadBoolean();
  Integer count = ReadInteger();
  // Each text takes at least one byte, so a count above the bytes left cannot be genuine and is
  // refused before the loop starts.
  if (count < 0 || count > FStream->Size() - FStream->Position())
    throw EReadError(ClassName() + u", invalid count of texts");
  // Without a target the texts and numbers are still read, which leaves the stream at the value
  // after the list.
  if (!aStrings) {
    for (Integer i = 0; i < count; ++i) {
      ReadString();
      if (storeObjects) ReadInteger();
    }
    return;
  }
  aStrings->BeginUpdate();
  try {
    aStrings->Clear();
    for (Integer i = 0; i < count; ++i) {
      String s = ReadString();
      if (storeObjects)
        aStrings->AddObject(s, ResolveReferenceNumber(References, ReadInteger()));
      else
        aStrings->Add(s);
    }
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the list would stay in its
    // updating state.
    aStrings->EndUpdate();
    throw;
  }
  aStrings->EndUpdate();
}

// Writes the flag, the count, then each text, followed by its object's number if the flag is set.
// A null list is written as an empty one. Without a References table the numbering ends with this
// call, so the objects cannot be resolved later.
void TVirtualWriter::WriteTStrings(const TStrings* aStrings, bool storeObjects) {
  TObjectReferenceTable local;
  TObjectReferenceTable& table = References ? *References : local;
  WriteBoolean(storeObjects);
  Integer count = aStrings ? aStrings->Count() : 0;
  WriteInteger(count);
  for (Integer i = 0; i < count; ++i) {
    WriteString(aStrings->Strings(i));
    if (storeObjects) WriteInteger(ReferenceNumber(table, aStrings->Objects(i)));
  }
}

// ---- TBinaryReader -------------------------------------------------------------

void TBinaryReader::Read(void* Buf, Integer Count) {
  if (Count <= 0) return;
  CheckAvailable(Count);
  FStream->ReadBuffer(Buf, Count);
}

// Also called with a declared length before a buffer of that size is allocated, so a damaged
// length raises EReadError instead of claiming memory.
void TBinaryReader::CheckAvailable(Int64 Count) {
  if (Count < 0 || Count > FStream->Size() - FStream->Position())
    throw EReadError(ClassName() + u", unexpected end of data");
}

TValueType TBinaryReader::ReadValue() {
  Byte b;
  Read(&b, 1);
  return static_cast<TValueType>(b);
}

// Peeks by reading the tag and moving back, so the stream must be able to seek. At the end of the
// data it throws like any other read.
TValueType TBinaryReader::NextValue() {
  Int64 pos = FStream->Position();
  TValueType v = ReadValue();
  FStream->SetPosition(pos);
  return v;
}

// Accepts each of the three widths WriteInteger may choose. The casts to signed types restore the
// sign: a single byte 0xFF comes back as -1.
Integer TBinaryReader::ReadInteger() {
  Byte buf[4];
  switch (ReadValue()) {
    case vaInt8:
      Read(buf, 1);
      return static_cast<std::int8_t>(buf[0]);
    case vaInt16:
      Read(buf, 2);
      return static_cast<std::int16_t>(GetLE(buf, 2));
    case vaInt32:
      Read(buf, 4);
      return static_cast<std::int32_t>(GetLE(buf, 4));
    default:
      ReadTypeError();
  }
}

bool TBinaryReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaFalse: return false;
    case vaTrue: return true;
    default: ReadTypeError();
  }
}

String TBinaryReader::ReadString() {
  Byte buf[4];
  TValueType t = ReadValue();
  switch (t) {
    case vaString:
    case vaLString:
    case vaUTF8String: {
      std::uint32_t n;
      // Only vaString has a one-byte length; the other two tags store it in four bytes.
      if (t == vaString) {
        Read(buf, 1);
        n = buf[0];
      } else {
        Read(buf, 4);
        n = static_cast<std::uint32_t>(GetLE(buf, 4));
      }
      CheckAvailable(n);
      std::string bytes(n, '\0');
      Read(bytes.data(), static_cast<Integer>(n));
      return t == vaUTF8String ? DecodeUtf8Lenient(bytes) : AnsiToString(bytes);
    }
    case vaWString: {
      Read(buf, 4);
      std::uint32_t n = static_cast<std::uint32_t>(GetLE(buf, 4));
      // The length counts 16-bit units. Doubling it in 64 bits keeps 0x80000000 from wrapping to 0
      // and passing the check.
      CheckAvailable(Int64(n) * 2);
      std::string bytes(size_t(n) * 2, '\0');
      Read(bytes.data(), static_cast<Integer>(bytes.size()));
      String s(n, u'\0');
      for (std::uint32_t i = 0; i < n; ++i)
        s[i] = static_cast<char16_t>(GetLE(reinterpret_cast<const Byte*>(bytes.data()) + 2 * i, 2));
      return s;
    }
    default:
      ReadTypeError();
  }
}

Extended TBinaryReader::ReadFloat() {
  if (ReadValue() != vaExtended) ReadTypeError();
  // Only 10 bytes are read, so the zero also clears the padding bytes of the variable.
  Extended x = 0;
  Read(&x, 10);
  return x;
}

void TBinaryReader::ReadListBegin() {
  if (ReadValue() != vaList) ReadTypeError();
}

void TBinaryReader::ReadListEnd() {
  if (ReadValue() != vaNull) ReadTypeError();
}

// Only peeks at the end marker; ReadListEnd must still consume it.
bool TBinaryReader::EndOfList() { return NextValue() == vaNull; }

// ---- TBinaryWriter -------------------------------------------------------------

void TBinaryWriter::Write(const void* Buf, Integer Count) {
  if (Count > 0) FStream->WriteBuffer(Buf, Count);
}

void TBinaryWriter::WriteValue(TValueType v) {
  Byte b = v;
  Write(&b, 1);
}

// Picks the narrowest width that holds the value. 100 takes two bytes with its tag, while 200 is
// above 127 and takes three: the vaInt16 tag, C8, 00.
void TBinaryWriter::WriteInteger(Integer anInteger) {
  Byte buf[5];
  if (anInteger >= -128 && anInteger <= 127) {
    buf[0] = vaInt8;
    PutLE(buf + 1, static_cast<std::uint32_t>(anInteger), 1);
    Write(buf, 2);
  } else if (anInteger >= -32768 && anInteger <= 32767) {
    buf[0] = vaInt16;
    PutLE(buf + 1, static_cast<std::uint32_t>(anInteger), 2);
    Write(buf, 3);
  } else {
    buf[0] = vaInt32;
    PutLE(buf + 1, static_cast<std::uint32_t>(anInteger), 4);
    Write(buf, 5);
  }
}

void TBinaryWriter::WriteBoolean(bool aBoolean) { WriteValue(aBoolean ? vaTrue : vaFalse); }

// Uses the 16-bit form for all text, so no character depends on a code page.
void TBinaryWriter::WriteString(const String& aString) { WriteWideString(aString); }

void TBinaryWriter::WriteFloat(Extended aFloat) {
  Byte buf[11];
  buf[0] = vaExtended;
  std::memcpy(buf + 1, &aFloat, 10);
  Write(buf, 11);
}

void TBinaryWriter::WriteListBegin() { WriteValue(vaList); }
void TBinaryWriter::WriteListEnd() { WriteValue(vaNull); }

// The length of the short form fits one byte, so 255 bytes is its limit and 256 already needs
// vaLString.
void TBinaryWriter::WriteAnsiString(const std::string& aString) {
  Byte buf[5];
  if (aString.size() <= 255) {
    buf[0] = vaString;
    buf[1] = static_cast<Byte>(aString.size());
    Write(buf, 2);
  } else {
    buf[0] = vaLString;
    PutLE(buf + 1, aString.size(), 4);
    Write(buf, 5);
  }
  Write(aString.data(), static_cast<Integer>(aString.size()));
}

// The length is in 16-bit units, not bytes: "ab" becomes the tag, 02 00 00 00, then 61 00 62 00.
// Tag, length and text go out in one write.
void TBinaryWriter::WriteWideString(const String& aString) {
  std::string bytes(5 + aString.size() * 2, '\0');
  Byte* p = reinterpret_cast<Byte*>(bytes.data());
  p[0] = vaWString;
  PutLE(p + 1, aString.size(), 4);
  for (size_t i = 0; i < aString.size(); ++i) PutLE(p + 5 + 2 * i, aString[i], 2);
  Write(bytes.data(), static_cast<Integer>(bytes.size()));
}

// ---- TPersistentObject ---------------------------------------------------------

void RaiseUnknownArchiveVersion(const String& className, Integer archiveVersion) {
  throw EFilerException(className + u" : unknown archive version " + IntToStr(archiveVersion));
}

void TPersistentObject::RaiseUnknownArchiveVersion(Integer archiveVersion) const {
  ::RaiseUnknownArchiveVersion(ClassName(), archiveVersion);
}

// Creates the object from the class registered under this name, then copies by Assign. The class
// links are compared because another class could be registered under the same name. The holder
// frees the half-made copy if Assign throws; after release the caller owns it.
TPersistentObject* TPersistentObject::CreateClone() const {
  TPersistentClass cls = FindClass(ClassName());
  std::unique_ptr<TPersistent, TFreeObject> obj(cls->Create());
  auto* clone = dynamic_cast<TPersistentObject*>(obj.get());
  if (!clone || clone->ClassLink() != ClassLink())
    throw EFilerException(u"Cannot clone " + ClassName() + u": the registered class differs");
  clone->Assign(this);
  obj.release();
  return clone;
}

void TPersistentObject::WriteToFiler(TVirtualWriter* writer) {
  if (!writer) throw EAssertionFailed(u"Assertion failure (GLPersistentClasses, line 768)");
}

void TPersistentObject::ReadFromFiler(TVirtualReader* reader) {
  if (!reader) throw EAssertionFailed(u"Assertion failure (GLPersistentClasses, line 777)");
}

void TPersistentObject::SaveToStreamWith(TStream* stream, TVirtualWriterClass writerClass,
                                         TObjectReferenceTable* refs) {
  if (!writerClass) writerClass = &WriterClass<TBinaryWriter>;
  std::unique_ptr<TVirtualWriter> wr = writerClass(stream);
  wr->References = refs;
  // The signature goes out as raw bytes without a tag, ahead of the first value, and a class with
  // an empty signature writes none.
  std::string sig = FileSignature();
  if (!sig.empty()) wr->Write(sig.data(), static_cast<Integer>(sig.size()));
  WriteToFiler(wr.get());
}

void TPersistentObject::LoadFromStreamWith(TStream* stream, TVirtualReaderClass readerClass,
                                           TObjectReferenceTable* refs) {
  if (!readerClass) readerClass = &ReaderClass<TBinaryReader>;
  std::unique_ptr<TVirtualReader> rd = readerClass(stream);
  rd->References = refs;
  std::string sig = FileSignature();
  if (!sig.empty()) {
    std::string got(sig.size(), '\0');
    // Taken straight from the stream before the reader is used. A short read counts as a wrong
    // signature, so an empty or cut-off file is refused here.
    Integer n = stream->Read(got.data(), static_cast<Integer>(got.size()));
    if (n != static_cast<Integer>(sig.size()) || got != sig) throw EInvalidFileSignature(u"Invalid file signature");
  }
  ReadFromFiler(rd.get());
}

void TPersistentObject::SaveToStream(TStream* stream, TVirtualWriterClass writerClass) {
  SaveToStreamWith(stream, writerClass, nullptr);
}

void TPersistentObject::LoadFromStream(TStream* stream, TVirtualReaderClass readerClass) {
  LoadFromStreamWith(stream, readerClass, nullptr);
}

void TPersistentObject::SaveToFile(const String& fileName, TVirtualWriterClass writerClass) {
  // The default for files comes from FileVirtualWriter, whereas SaveToStream falls back to
  // TBinaryWriter; LoadFromFile makes the same distinction.
  if (!writerClass) writerClass = FileVirtualWriter();
  SaveFileStream(fileName, [&](TStream* stream) { SaveToStream(stream, writerClass); });
}

void TPersistentObject::LoadFromFile(const String& fileName, TVirtualReaderClass readerClass) {
  if (!readerClass) readerClass = FileVirtualReader();
  std::unique_ptr<TStream> stream = OpenFileStream(fileName, fmGLReadDenyWrite);
  LoadFromStream(stream.get(), readerClass);
}

std::string TPersistentObject::SaveToString(TVirtualWriterClass writerClass) {
  TStringStream ss;
  SaveToStream(&ss, writerClass);
  return ss.Bytes();
}

void TPersistentObject::LoadFromString(const std::string& data, TVirtualReaderClass readerClass) {
  TStringStream ss(data);
  LoadFromStream(&ss, readerClass);
}

// Copies an object of exactly the same class by writing it to memory and reading it back. Both
// passes share refs, so objects stored only as numbers come back as the same pointers. Any other
// source goes to the base class.
void TPersistentObject::Assign(const TPersistent* Source) {
  if (Source && Source->ClassLink() == ClassLink()) {
    // WriteToFiler is not a const method, so the constness of the source has to be dropped to
    // archive it.
    auto* src = const_cast<TPersistentObject*>(static_cast<const TPersistentObject*>(Source));
    TObjectReferenceTable refs;
    TMemoryStream mem;
    src->SaveToStreamWith(&mem, nullptr, &refs);
    // Writing left the position at the end; reading has to start at the first byte.
    mem.SetPosition(0);
    LoadFromStreamWith(&mem, nullptr, &refs);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TPersistentObjectList -----------------------------------------------------

TPersistentObjectList::~TPersistentObjectList() { Clear(); }

// Cutting the capacity below the count drops the items beyond it from the list without freeing
// them.
void TPersistentObjectList::SetCapacity(Integer Value) {
  if (Value < 0) Value = 0;
  if (Value == Capacity()) return;
  if (FCount > Value) FCount = Value;
  FList.resize(static_cast<size_t>(Value), nullptr);
  if (Value == 0) FList.shrink_to_fit();
}

void TPersistentObjectList::SetCount(Integer Value) {
  if (Value < 0) Value = 0;
  if (Capacity() < Value) SetCapacity(Value);
  // Slots above the count may still hold pointers left by Delete or Pop, so they are cleared
  // before they become visible again.
  for (Integer i = FCount; i < Value; ++i) FList[i] = nullptr;
  FCount = Value;
}

void TPersistentObjectList::ListIndexError(Integer Index) { throw EListError(u"Invalid list index"); }

TPersistentObjectList* TPersistentObjectList::Expand() {
  if (FCount == Capacity()) SetCapacity(Capacity() + FGrowthDelta);
  return this;
}

void TPersistentObjectList::RequiredCapacity(Integer aCapacity) {
  if (Capacity() < aCapacity) SetCapacity(aCapacity);
}

// Forgets the items and gives the storage back, but does not free the objects; Clean does that.
void TPersistentObjectList::Clear() {
  if (!FList.empty()) {
    SetCount(0);
    SetCapacity(0);
  }
}

// Closes the gaps in place and keeps the order. The write position j never overtakes i, so no item
// is overwritten before it is read.
void TPersistentObjectList::Pack() {
  Integer j = 0;
  for (Integer i = 0; i < FCount; ++i)
    if (FList[i]) FList[j++] = FList[i];
  FCount = j;
}

Integer TPersistentObjectList::Add(TObject* item) {
  // Grows by at least one slot, so a growth delta of zero still leaves room for the item.
  if (FCount == Capacity()) SetCapacity(Capacity() + (FGrowthDelta > 0 ? FGrowthDelta : 1));
  FList[FCount] = item;
  return FCount++;
}

void TPersistentObjectList::AddNils(Integer nbVals) {
  if (nbVals <= 0) return;
  RequiredCapacity(FCount + nbVals);
  for (Integer i = 0; i < nbVals; ++i) FList[FCount + i] = nullptr;
  FCount += nbVals;
}

// Returns the index of the first added item. The count is taken beforehand and slots are reached
// by index, so a list can also be added to itself.
Integer TPersistentObjectList::AddObjects(const TPersistentObjectList* objectList) {
  if (!objectList) return 0;
  Integer first = FCount;
  Integer n = objectList->FCount;
  RequiredCapacity(FCount + n);
  for (Integer i = 0; i < n; ++i) FList[FCount + i] = objectList->FList[i];
  FCount += n;
  return first;
}

// Index must lie in 0..FCount, where FCount appends. Items move up from the end so that none is
// overwritten.
void TPersistentObjectList::Insert(Integer Index, TObject* Item) {
  if (FCount == Capacity()) SetCapacity(Capacity() + (FGrowthDelta > 0 ? FGrowthDelta : 1));
  for (Integer i = FCount; i > Index; --i) FList[i] = FList[i - 1];
  FList[Index] = Item;
  ++FCount;
}

void TPersistentObjectList::InsertNils(Integer index, Integer nbVals) {
  if (nbVals <= 0) return;
  RequiredCapacity(FCount + nbVals);
  // Runs from the top down because the ranges can overlap: going upwards, an item would be copied
  // over one that has not moved yet.
  for (Integer i = FCount - 1; i >= index; --i) FList[i + nbVals] = FList[i];
  for (Integer i = 0; i < nbVals; ++i) FList[index + i] = nullptr;
  FCount += nbVals;
}

// Takes the entry out without freeing the object, and the later items keep their order. The index
// must be below FCount.
void TPersistentObjectList::Delete(Integer index) {
  for (Integer i = index; i < FCount - 1; ++i) FList[i] = FList[i + 1];
  --FCount;
}

// The caller must keep index + nbVals within FCount, since the count drops by the full nbVals;
// DeleteAndFreeItems clips its range before calling.
void TPersistentObjectList::DeleteItems(Integer index, Integer nbVals) {
  if (nbVals <= 0) return;
  for (Integer i = index + nbVals; i < FCount; ++i) FList[i - nbVals] = FList[i];
  FCount -= nbVals;
}

Integer TPersistentObjectList::Remove(TObject* Item) {
  Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Removes one occurrence for each entry of objectList, so an item held twice here stays once if it
// is listed once.
void TPersistentObjectList::RemoveObjects(const TPersistentObjectList* objectList) {
  if (!objectList) return;
  for (Integer i = 0; i < objectList->FCount; ++i) Remove(objectList->FList[i]);
}

void TPersistentObjectList::Exchange(Integer Index1, Integer Index2) { std::swap(FList[Index1], FList[Index2]); }

// NewIndex is the place the item has afterwards: moving 0 to 2 in A, B, C, D gives B, C, A, D.
void TPersistentObjectList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  TObject* item = FList[CurIndex];
  if (CurIndex < NewIndex)
    for (Integer i = CurIndex; i < NewIndex; ++i) FList[i] = FList[i + 1];
  else
    for (Integer i = CurIndex; i > NewIndex; --i) FList[i] = FList[i - 1];
  FList[NewIndex] = item;
}

// Finds the first match or gives -1. Searching for null finds the first empty slot.
Integer TPersistentObjectList::IndexOf(const TObject* Item) const {
  for (Integer i = 0; i < FCount; ++i)
    if (FList[i] == Item) return i;
  return -1;
}

TObject* TPersistentObjectList::Pop() {
  if (FCount == 0) return nullptr;
  return FList[--FCount];
}

void TPersistentObjectList::DeleteAndFree(Integer index) {
  TObject* obj = FList[index];
  // The entry leaves the list before the object is destroyed, so code run by its destructor no
  // longer finds it here.
  Delete(index);
  FreeObject(obj);
}

void TPersistentObjectList::DeleteAndFreeItems(Integer index, Integer nbVals) {
  if (nbVals <= 0) return;
  // Clips the range to the list: with 5 items, index 3 and nbVals 10 free only items 3 and 4.
  Integer end = std::min(index + nbVals, FCount);
  for (Integer i = index; i < end; ++i) {
    TObject* obj = FList[i];
    FList[i] = nullptr;
    FreeObject(obj);
  }
  DeleteItems(index, end - index);
}

Integer TPersistentObjectList::RemoveAndFree(TObject* item) {
  Integer i = IndexOf(item);
  // An item that is not in this list is not freed.
  if (i >= 0) {
    Delete(i);
    FreeObject(item);
  }
  return i;
}

void TPersistentObjectList::PopAndFree() { FreeObject(Pop()); }

// Frees the objects as well as the entries. Going backwards means that an item which removes
// itself while being destroyed shifts no entry still to be visited.
void TPersistentObjectList::Clean() {
  for (Integer i = FCount - 1; i >= 0; --i) {
    // Destroying an item may remove it (or others) from this list.
    if (i >= FCount) continue;
    FreeObject(FList[i]);
  }
  Clear();
}

// Destroys the list itself too, so the caller must not use it afterwards.
void TPersistentObjectList::CleanFree() {
  Clean();
  FreeObject(this);
}

void TPersistentObjectList::Sort(const TObjectListSortCompare& compareFunc) {
  if (FCount > 1) QuickSort(0, FCount - 1, compareFunc);
}

// Sorts in place; items that compare equal may change their order. The comparison must be
// consistent, since the inner scans have no bounds check and rely on it to stop.
void TPersistentObjectList::QuickSort(Integer L, Integer R, const TObjectListSortCompare& compare) {
  Integer I;
  do {
    I = L;
    Integer J = R;
    TObject* pivot = FList[static_cast<Integer>(static_cast<std::uint32_t>(L + R) >> 1)];
    do {
      while (compare(FList[I], pivot) < 0) ++I;
      while (compare(FList[J], pivot) > 0) --J;
      if (I <= J) {
        std::swap(FList[I], FList[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Recurses into the left part only; the right part is handled by the outer loop with a new L.
    if (L < J) QuickSort(L, J, compare);
    L = I;
  } while (I < R);
}

// Writes a version, then the entries between list markers. A class name is written at its first
// item, and later items of that class carry its index: two items of one class give the name and
// data, then 0 and data.
void TPersistentObjectList::WriteToFiler(TVirtualWriter* writer) {
  TObjectReferenceTable local;
  TObjectReferenceTable& refs = writer->References ? *writer->References : local;
  std::vector<const TClassLink*> classes;
  writer->WriteInteger(0);
  writer->WriteListBegin();
  for (Integer i = 0; i < FCount; ++i) {
    TObject* obj = FList[i];
    auto* po = dynamic_cast<TPersistentObject*>(obj);
    // Null and objects that cannot be archived are stored as a false flag and a reference number.
    // The flag's tag differs from those of a name or an index, which is how the reader tells them
    // apart.
    if (!po) {
      writer->WriteBoolean(false);
      writer->WriteInteger(ReferenceNumber(refs, obj));
      continue;
    }
    const TClassLink* link = po->ClassLink();
    Integer idx = -1;
    for (size_t k = 0; k < classes.size(); ++k)
      if (classes[k] == link) idx = static_cast<Integer>(k);
    if (idx < 0) {
      writer->WriteString(po->ClassName());
      classes.push_back(link);
    } else {
      writer->WriteInteger(idx);
    }
    po->WriteToFiler(writer);
  }
  writer->WriteListEnd();
}

void TPersistentObjectList::ReadFromFiler(TVirtualReader* reader) {
  ReadFromFilerWithEvent(reader, [this](TObject* Sender) { AfterItemCreatedByReader(Sender); });
}

namespace {

// An item a failed read made. A plain object list read in full holds items
// that read made too (its other entries are references, which stay): they
// go with it.
void FreeReadItem(TObject* item) {
  // Only the exact list class is emptied item by item; a derived list is passed to FreeObject as
  // it stands.
  auto* list = dynamic_cast<TPersistentObjectList*>(item);
  if (list && list->ClassLink() == TPersistentObjectList::StaticClassLink()) {
    for (Integer i = list->Count() - 1; i >= 0; --i) {
      TObject* inner = list->Items(i);
      // The slot is emptied before its object goes, so the list does not point to a freed object
      // in the meantime.
      list->SetItems(i, nullptr);
      if (dynamic_cast<TPersistentObject*>(inner)) FreeReadItem(inner);
    }
    list->Clear();
  }
  FreeObject(item);
}

}  // namespace

void TPersistentObjectList::ReadFromFilerWithEvent(TVirtualReader* reader,
                                                   const TAfterItemCreated& afterSenderObjectCreated) {
  // A list nested in this one comes back here with the same reader, whose counter therefore limits
  // the recursion on deeply nested data.
  TDepthGuard depth(reader);
  // The old items are freed before anything is read, so they are gone even if the version is then
  // refused.
  Clean();
  Integer version = reader->ReadInteger();
  if (version != 0) RaiseUnknownArchiveVersion(version);
  reader->ReadListBegin();
  std::vector<TPersistentClass> classes;
  // The items this read has made: when a later item (or a list nested in
  // one) fails, they are freed and the list is left empty rather than half
  // filled with objects nobody frees.
  std::vector<TObject*> made;
  try {
    ReadItemsFromFiler(reader, afterSenderObjectCreated, classes, made);
  } catch (...) {
    // Empties the list before the items are freed, newest first, so it never points to freed
    // objects.
    Clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it) FreeReadItem(*it);
    throw;
  }
  reader->ReadListEnd();
}

// Reads entries up to the end marker, which is left for the caller. The tag of the next value
// decides the kind of entry: an integer repeats a known class, a text names a new one, a boolean
// announces a reference.
void TPersistentObjectList::ReadItemsFromFiler(TVirtualReader* reader,
                                               const TAfterItemCreated& afterSenderObjectCreated,
                                               std::vector<TPersistentClass>& classes, std::vector<TObject*>& made) {
  while (!reader->EndOfList()) {
    TPersistentClass cls = nullptr;
    switch (reader->NextValue()) {
      case vaInt8:
      case vaInt16:
      case vaInt32: {
        Integer idx = reader->ReadInteger();
        if (idx < 0 || idx >= static_cast<Integer>(classes.size()))
          throw EListError(Format(u"List index out of bounds (%d)", {idx}));
        cls = classes[idx];
        break;
      }
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: {
        String name = reader->ReadString();
        cls = FindClass(name);
        // Added in the order the names appear, which is the order the writer numbered them in, so
        // the indexes agree.
        classes.push_back(cls);
        break;
      }
      case vaFalse:
      case vaTrue:
        // Only the tag matters here, so the value is dropped. An unresolved number adds null,
        // which keeps the positions of the items after it.
        reader->ReadBoolean();
        Add(ResolveReferenceNumber(reader->References, reader->ReadInteger()));
        continue;
      default:
        throw Exception(u"Broken ObjectList archive");
    }
    // Owns the new object until it is noted in made, so a failure while it reads its data frees it
    // here and not a second time in the caller.
    std::unique_ptr<TPersistent, TFreeObject> created(cls->Create());
    auto* item = dynamic_cast<TPersistentObject*>(created.get());
    if (!item) throw EFilerException(cls->ClassName() + u" is not a persistent object");
    // Runs before the item reads its data, so a handler can prepare the item but sees none of the
    // archived values yet.
    if (afterSenderObjectCreated) afterSenderObjectCreated(item);
    item->ReadFromFiler(reader);
    // Noted before ownership is released and before Add, so if either step of storing it throws,
    // exactly one owner frees the item.
    made.push_back(item);
    created.release();
    Add(item);
  }
}

namespace {
// Registers the list class during static initialisation, so that FindClass can resolve its name
// for nested lists and clones. The comma expression merely supplies a value for the constant.
const bool kListRegistered = (RegisterClass<TPersistentObjectList>(), true);
}
