#pragma once
// Lists of pointers and of strings.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Object.h"

class TStream;

// ---- TList --------------------------------------------------------------

using TListSortCompare = std::function<Integer(void* Item1, void* Item2)>;
enum TListNotification : Byte { lnAdded, lnExtracted, lnDeleted };

// A growable list of untyped pointers. It never frees what the pointers name.
class TList : public TObject {
  KESTRANE_CLASS(TList, TObject)
public:
  TList() = default;
  ~TList() override;

  Integer Add(void* Item);
  virtual void Clear();
  void Delete(Integer Index);
  void Exchange(Integer Index1, Integer Index2);
  void* Extract(void* Item);
  void* First() const;
  void* Last() const;
  Integer IndexOf(void* Item) const;
  void Insert(Integer Index, void* Item);
  void Move(Integer CurIndex, Integer NewIndex);
  Integer Remove(void* Item);
  void Pack();  // removes the nil items
  void Sort(const TListSortCompare& Compare);
  void Assign(const TList* Source);

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  void SetCount(Integer NewCount);
  Integer Capacity() const { return static_cast<Integer>(FList.capacity()); }
  void SetCapacity(Integer NewCapacity);
  void* Items(Integer Index) const;
  void SetItems(Integer Index, void* Item);
  void* const* List() const { return FList.data(); }

  // Raises EListError with the message made from Msg (a Format pattern) and Data.
  [[noreturn]] static void Error(const String& Msg, Integer Data);

protected:
  // Told of every item added or removed. The list's own destructor runs after
  // a descendant's is gone, so a descendant that frees its items here clears
  // the list in its own destructor.
  virtual void Notify(void* Ptr, TListNotification Action) {}

private:
  void CheckIndex(Integer Index) const;
  std::vector<void*> FList;
};

// ---- TStrings -----------------------------------------------------------

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The abstract string list: every member is written on top of the few
// abstract ones, so a control's item list and TStringList share them.
class TStrings : public TPersistent {
  KESTRANE_CLASS(TStrings, TPersistent)
public:
  virtual Integer Count() const = 0;
  String Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const String& S) { Put(Index, S); }
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

  virtual Integer Add(const String& S);
  // The same for a text the caller gives up: a list may take the text's
  // buffer instead of copying it (a string list copies it into its blocks
  // and leaves the buffer as it was).
  Integer Add(String&& S) { return AddTaken(S); }
  virtual Integer AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  virtual void AddStrings(const TStrings* Strings);
  void Assign(const TPersistent* Source) override;
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Insert(Integer Index, const String& S) = 0;
  void InsertObject(Integer Index, const String& S, TObject* AObject);
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  bool Equals(const TStrings* Strings) const;

  virtual Integer IndexOf(const String& S) const;
  Integer IndexOfName(const String& Name) const;
  Integer IndexOfObject(TObject* AObject) const;

  // "name=value" lines: Names(i) is the text before the first '=' (empty
  // without one); Values(name) the text after it of the first line of that
  // name; SetValues with an empty value deletes the line.
  String Names(Integer Index) const;
  String Values(const String& Name) const;
  void SetValues(const String& Name, const String& Value);
  String ValueFromIndex(Integer Index) const;

  // Every line followed by CR LF; setting splits at CR LF, LF or CR.
  String Text() const;
  // Every line in UTF-8 followed by `LineBreak`, appended to `Into` in one
  // pass (SaveToFile writes this with CR LF).
  virtual void AppendUtf8Lines(std::string& Into, std::string_view LineBreak) const;
  virtual void SetText(const String& Value);
  // Lines separated by ',', quoted with '"' when they hold blanks, commas or
  // quotes; setting splits at commas and at blanks outside quotes.
  String CommaText() const;
  void SetCommaText(const String& Value);

  // Files and streams follow the text-file rules: written UTF-8 with CR LF,
  // read as UTF-8 or else Windows-1250. Files are replaced atomically; a
  // file that cannot be read raises EFOpenError, one that cannot be written
  // EFCreateError, both naming the file.
  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName) const;
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream) const;

  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

protected:
  // Adds S, which it may leave empty; by default a copy through Add.
  virtual Integer AddTaken(String& S) { return Add(static_cast<const String&>(S)); }
  virtual String Get(Integer Index) const = 0;
  virtual void Put(Integer Index, const String& S);
  virtual TObject* GetObject(Integer Index) const { return nullptr; }
  virtual void PutObject(Integer Index, TObject* AObject) {}
  virtual void SetUpdateState(bool Updating) {}
  // How two lines compare for IndexOf and IndexOfName.
  virtual Integer CompareStrings(const String& S1, const String& S2) const { return CompareText(S1, S2); }
  [[noreturn]] void Error(const String& Msg, Integer Data) const;

private:
  Integer FUpdateCount = 0;
};

// ---- TStringList --------------------------------------------------------

enum TDuplicates : Byte { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
  KESTRANE_CLASS(TStringList, TStrings)
public:
  TStringList() = default;
  ~TStringList() override;

  Integer Count() const override { return static_cast<Integer>(FList.size()); }
  using TStrings::Add;
  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  void Exchange(Integer Index1, Integer Index2) override;
  Integer IndexOf(const String& S) const override;
  // Binary search of a sorted list: true when found; Index is where S is or
  // would be inserted (the first of equal lines).
  virtual bool Find(const String& S, Integer& Index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  Integer AddTaken(String& S) override;
  String Get(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
  Integer CompareStrings(const String& S1, const String& S2) const override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(Integer Index, const String& S, TObject* AObject);

public:
  void AppendUtf8Lines(std::string& Into, std::string_view LineBreak) const override;

private:
  // A line's text lies in the list's own blocks (see TLineBlocks): a list
  // of many lines, a generated listing above all, holds them with no
  // allocation of their own.
  struct TStringItem {
    const Char* FText = nullptr;
    size_t FSize = 0;
    TObject* FObject = nullptr;
    std::u16string_view View() const { return {FText, FSize}; }
  };
  // Texts are appended to the last block, never moved while they are kept;
  // a line replaced or deleted leaves its text behind until the list
  // gathers the texts it still holds into new blocks (see Keep).
  class TLineBlocks {
  public:
    // A copy of the text, kept until Clear. Most lines fit into the room
    // left in the last block.
    const Char* Keep(std::u16string_view S) {
      const size_t n = S.size();
      if (n == 0 || n > FRoom) return KeepElsewhere(S);
      Char* const text = FFree;
      FFree += n;
      FRoom -= n;
      FStored += n;
      std::memcpy(text, S.data(), n * sizeof(Char));
      return text;
    }
    void Clear();
    size_t Stored() const { return FStored; }

  private:
    // An empty text, or one in a new block.
    const Char* KeepElsewhere(std::u16string_view S);
    std::vector<std::unique_ptr<Char[]>> FBlocks;
    Char* FFree = nullptr;
    size_t FRoom = 0;       // in the last block, from FFree
    size_t FNextSize = 0;   // of the next block
    size_t FStored = 0;     // characters kept since Clear
  };
  TStringItem MakeItem(std::u16string_view S, TObject* AObject) { return {FBlocks.Keep(S), S.size(), AObject}; }
  // A line's text no longer needed: the texts still held are gathered into
  // new blocks once the ones left behind outweigh them.
  void Forget(size_t Size);
  void CheckIndex(Integer Index) const;
  std::vector<TStringItem> FList;
  TLineBlocks FBlocks;
  size_t FLive = 0;   // characters of the lines held
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};
