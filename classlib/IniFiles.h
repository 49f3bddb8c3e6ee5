#pragma once
// Ini files with the semantics of the platform's private-profile functions:
// sections and keys compare without regard to ASCII case, values are
// trimmed, lines that are not "key=value" stay where they are, new keys go
// after the last key of their section and new sections at the end of the
// file. Every write goes to the file at once (atomically); a missing or
// unreadable file reads as empty, so every read gives its default.
#include <memory>
#include <string>

#include "classlib/Object.h"

class TStrings;
namespace platform {
class ProfileFile;
}

class TCustomIniFile : public TObject {
  KESTRANE_CLASS(TCustomIniFile, TObject)
public:
  explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
  const String& FileName() const { return FFileName; }

  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Decimal, "$hex" or "0xhex"; anything else gives Default.
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  // Written "1"/"0"; read as an integer, true when not 0.
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  // With '.' as the decimal separator; anything else gives Default.
  virtual double ReadFloat(const String& Section, const String& Ident, double Default);
  virtual void WriteFloat(const String& Section, const String& Ident, double Value);

  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  // "key=value" lines of the section.
  virtual void ReadSectionValues(const String& Section, TStrings* Strings);
  // True when the section holds at least one key.
  bool SectionExists(const String& Section);
  bool ValueExists(const String& Section, const String& Ident);
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual void UpdateFile() = 0;

private:
  String FFileName;
};

// Reads the file once and answers from memory until the file changes (its
// status, or a save anywhere in this process, tells; a file changed a
// moment ago is read again on each look, its bytes compared), and writes every
// change through at once. The file is the program's own: a symbolic link at
// its name is replaced by the first write, never written through, and
// nothing is carried from where it points. Two objects on one file see each other's writes. A write that cannot be saved raises EIniFileException
// naming the file and leaves the file as it was.
class TIniFile : public TCustomIniFile {
  KESTRANE_CLASS(TIniFile, TCustomIniFile)
public:
  explicit TIniFile(const String& FileName);
  ~TIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}  // every change is already on disk

private:
  void Refresh(bool ForWrite = false);
  void Save();
  std::unique_ptr<platform::ProfileFile> FProfile;
  struct TFileLook {
    bool Exists = false;
    unsigned long long Device = 0, Inode = 0, Size = 0;
    long long Modified = 0, Changed = 0;  // nanoseconds
    unsigned long Writes = 0;             // saves in this process so far
    bool operator==(const TFileLook&) const = default;
  };
  TFileLook Look() const;
  std::string FBytes;  // the file as last read or written
  TFileLook FLook;     // what the file looked like then
  bool FLoaded = false;
  bool FSettled = false;  // FLook is old enough to tell every change
};
