#pragma once
// The tagged binary filer of the 3-D code, the objects that archive
// themselves through it, and the persistent object list.
//
// Every value is a tag byte followed by a fixed little-endian payload. A
// reader checks every length against the bytes left in the stream and raises
// EReadError for a short or malformed stream; nothing read from a stream is
// ever taken as an address.
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Lists.h"
#include "classlib/Streams.h"

KESTRANE_EXCEPTION(EInvalidFileSignature, Exception)
KESTRANE_EXCEPTION(EFilerException, Exception)

// The value-type codes of the tags.
enum TValueType : Byte {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20
};

// Objects that are not archived themselves (a list may hold any object)
// are written as numbers into a table that lives beside one write and read
// in the same process (cloning). The table is what makes such a reference
// meaningful; a number that no table resolves reads back as nil.
using TObjectReferenceTable = std::vector<TObject*>;

class TVirtualReader : public TObject {
  KESTRANE_CLASS(TVirtualReader, TObject)
public:
  explicit TVirtualReader(TStream* Stream) : FStream(Stream) {}
  TStream* Stream() const { return FStream; }

  virtual void Read(void* Buf, Integer Count) = 0;
  virtual TValueType NextValue() = 0;
  virtual Integer ReadInteger() = 0;
  virtual bool ReadBoolean() = 0;
  virtual String ReadString() = 0;
  virtual Extended ReadFloat() = 0;
  virtual void ReadListBegin() = 0;
  virtual void ReadListEnd() = 0;
  virtual bool EndOfList() = 0;

  // Raises EReadError "<reader class>, read type error".
  [[noreturn]] void ReadTypeError();
  // Clears the list and refills it inside one BeginUpdate/EndUpdate.
  void ReadTStrings(TStrings* aStrings);

  TObjectReferenceTable* References = nullptr;
  // Nesting of archived objects inside archived objects, bounded so that a
  // hostile stream cannot exhaust the stack.
  Integer Depth = 0;

protected:
  TStream* FStream;
};

class TVirtualWriter : public TObject {
  KESTRANE_CLASS(TVirtualWriter, TObject)
public:
  explicit TVirtualWriter(TStream* Stream) : FStream(Stream) {}
  TStream* Stream() const { return FStream; }

  virtual void Write(const void* Buf, Integer Count) = 0;
  virtual void WriteInteger(Integer anInteger) = 0;
  virtual void WriteBoolean(bool aBoolean) = 0;
  virtual void WriteString(const String& aString) = 0;
  virtual void WriteFloat(Extended aFloat) = 0;
  virtual void WriteListBegin() = 0;
  virtual void WriteListEnd() = 0;

  // Storing objects writes the integer tag a list keeps beside each text;
  // a value that is not a small integer cannot be archived (EFilerException).
  void WriteTStrings(const TStrings* aStrings, bool storeObjects = true);

  TObjectReferenceTable* References = nullptr;

protected:
  TStream* FStream;
};

class TBinaryReader : public TVirtualReader {
  KESTRANE_CLASS(TBinaryReader, TVirtualReader)
public:
  using TVirtualReader::TVirtualReader;
  void Read(void* Buf, Integer Count) override;
  TValueType NextValue() override;
  Integer ReadInteger() override;
  bool ReadBoolean() override;
  String ReadString() override;
  Extended ReadFloat() override;
  void ReadListBegin() override;
  void ReadListEnd() override;
  bool EndOfList() override;

protected:
  TValueType ReadValue();
  // Raises EReadError unless Count bytes remain in the stream.
  void CheckAvailable(Int64 Count);
};

class TBinaryWriter : public TVirtualWriter {
  KESTRANE_CLASS(TBinaryWriter, TVirtualWriter)
public:
  using TVirtualWriter::TVirtualWriter;
  void Write(const void* Buf, Integer Count) override;
  void WriteInteger(Integer anInteger) override;
  void WriteBoolean(bool aBoolean) override;
  void WriteString(const String& aString) override;
  void WriteFloat(Extended aFloat) override;
  void WriteListBegin() override;
  void WriteListEnd() override;
  // 8-bit text: tag 6 up to 255 bytes, else tag 12.
  virtual void WriteAnsiString(const std::string& aString);
  // UTF-16 text: tag 18.
  virtual void WriteWideString(const String& aString);

protected:
  void WriteValue(TValueType v);
};

// The "virtual constructors" of readers and writers.
using TVirtualReaderClass = std::unique_ptr<TVirtualReader> (*)(TStream*);
using TVirtualWriterClass = std::unique_ptr<TVirtualWriter> (*)(TStream*);
template <class R>
std::unique_ptr<TVirtualReader> ReaderClass(TStream* s) {
  return std::make_unique<R>(s);
}
template <class W>
std::unique_ptr<TVirtualWriter> WriterClass(TStream* s) {
  return std::make_unique<W>(s);
}

class IPersistentObject {
public:
  static constexpr const char* IID = "{A9A0198A-F11B-4325-A92C-2F24DB41652B}";
  virtual void WriteToFiler(TVirtualWriter* writer) = 0;
  virtual void ReadFromFiler(TVirtualReader* reader) = 0;

protected:
  ~IPersistentObject() = default;
};

// Raises EFilerException "<class> : unknown archive version <n>".
[[noreturn]] void RaiseUnknownArchiveVersion(const String& className, Integer archiveVersion);

// The base of every object that archives itself through the filer.
class TPersistentObject : public TPersistent, public IPersistentObject {
  KESTRANE_CLASS(TPersistentObject, TPersistent)
public:
  TPersistentObject() = default;

  // Raw signature written before the archive; empty: none.
  virtual std::string FileSignature() const { return std::string(); }
  virtual TVirtualWriterClass FileVirtualWriter() const { return &WriterClass<TBinaryWriter>; }
  virtual TVirtualReaderClass FileVirtualReader() const { return &ReaderClass<TBinaryReader>; }

  // A new object of the same class (made through the class registry, so the
  // class must be registered, or a descendant overrides this), then Assign.
  virtual TPersistentObject* CreateClone() const;
  // A new object of class T made and then read from the reader (its archive
  // body, no signature); freed again when the read fails. The caller owns it.
  template <class T>
  static T* CreateFromFiler(TVirtualReader* reader) {
    static_assert(std::is_base_of_v<TPersistentObject, T>);
    T* obj = CreateObject<T>();
    try {
      obj->ReadFromFiler(reader);
    } catch (...) {
      FreeObject(obj);
      throw;
    }
    return obj;
  }
  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;
  virtual void SaveToStream(TStream* stream, TVirtualWriterClass writerClass = nullptr);
  virtual void LoadFromStream(TStream* stream, TVirtualReaderClass readerClass = nullptr);
  virtual void SaveToFile(const String& fileName, TVirtualWriterClass writerClass = nullptr);
  virtual void LoadFromFile(const String& fileName, TVirtualReaderClass readerClass = nullptr);
  // The archive as bytes, and back.
  virtual std::string SaveToString(TVirtualWriterClass writerClass = nullptr);
  virtual void LoadFromString(const std::string& data, TVirtualReaderClass readerClass = nullptr);

  // Same exact class: copied through an in-memory archive; anything else
  // goes to the persistent base.
  void Assign(const TPersistent* Source) override;

  [[noreturn]] void RaiseUnknownArchiveVersion(Integer archiveVersion) const;

protected:
  void SaveToStreamWith(TStream* stream, TVirtualWriterClass writerClass, TObjectReferenceTable* refs);
  void LoadFromStreamWith(TStream* stream, TVirtualReaderClass readerClass, TObjectReferenceTable* refs);
};

// A growable array of object references that archives itself, writing
// persistent elements in full. It never frees its items unless an
// operation's name says so.
class TPersistentObjectList : public TPersistentObject {
  KESTRANE_CLASS(TPersistentObjectList, TPersistentObject)
public:
  using TObjectListSortCompare = std::function<Integer(TObject* item1, TObject* item2)>;
  using TAfterItemCreated = std::function<void(TObject* Sender)>;

  TPersistentObjectList() = default;
  ~TPersistentObjectList() override;

  TObject** List() { return FList.data(); }
  Integer Count() const { return FCount; }
  void SetCount(Integer Value);
  Integer Capacity() const { return static_cast<Integer>(FList.size()); }
  void SetCapacity(Integer Value);
  Integer GrowthDelta() const { return FGrowthDelta; }
  void SetGrowthDelta(Integer Value) { FGrowthDelta = Value; }

  // Indexes are not checked: callers keep them within 0..Count-1.
  TObject* Items(Integer Index) const { return FList[Index]; }
  void SetItems(Integer Index, TObject* Item) { FList[Index] = Item; }
  TObject* Get(Integer Index) const { return FList[Index]; }
  void Put(Integer Index, TObject* Item) { FList[Index] = Item; }
  TObject* First() const { return FList[0]; }
  void SetFirst(TObject* Item) { FList[0] = Item; }
  TObject* Last() const { return FList[FCount - 1]; }
  void SetLast(TObject* Item) { FList[FCount - 1] = Item; }

  // Raises EListError "Invalid list index".
  [[noreturn]] virtual void ListIndexError(Integer Index);
  // Called for every element the reader creates, before it reads its body.
  virtual void AfterItemCreatedByReader(TObject* Sender) {}

  TPersistentObjectList* Expand();
  void RequiredCapacity(Integer aCapacity);
  virtual void Clear();
  void Pack();

  Integer Add(TObject* item);
  Integer Push(TObject* item) { return Add(item); }
  void AddNils(Integer nbVals);
  Integer AddObjects(const TPersistentObjectList* objectList);
  void Insert(Integer Index, TObject* Item);
  void InsertNils(Integer index, Integer nbVals);
  void Delete(Integer index);
  void DeleteItems(Integer index, Integer nbVals);
  Integer Remove(TObject* Item);
  void RemoveObjects(const TPersistentObjectList* objectList);
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  Integer IndexOf(const TObject* Item) const;
  TObject* Pop();

  void DeleteAndFree(Integer index);
  void DeleteAndFreeItems(Integer index, Integer nbVals);
  Integer RemoveAndFree(TObject* item);
  void PopAndFree();
  virtual void Clean();
  // Clean, then frees the list itself.
  void CleanFree();

  void Sort(const TObjectListSortCompare& compareFunc);

  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;
  void ReadFromFilerWithEvent(TVirtualReader* reader, const TAfterItemCreated& afterSenderObjectCreated);

private:
  void QuickSort(Integer L, Integer R, const TObjectListSortCompare& compare);
  void ReadItemsFromFiler(TVirtualReader* reader, const TAfterItemCreated& afterSenderObjectCreated,
                          std::vector<TPersistentClass>& classes, std::vector<TObject*>& made);

  std::vector<TObject*> FList;  // its size is the capacity
  Integer FCount = 0;
  Integer FGrowthDelta = 16;
};

// The deepest nesting of archived objects a reader accepts.
constexpr Integer cMaxArchiveDepth = 256;
