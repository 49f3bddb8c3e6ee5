#include "classlib/IniFiles.h"

#include <sys/stat.h>

#include <cmath>

#include "classlib/Lists.h"
#include "classlib/TextFiles.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

// ---- TCustomIniFile -----------------------------------------------------

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  String s = ReadString(Section, Ident, String());
  Integer v;
  return TryStrToInt(s, v) ? v : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  String s = ReadString(Section, Ident, String());
  Extended v;
  // A value beyond the range of doubles ("1e999") is no number the file can
  // mean: it would come back as an infinity.
  return TryStrToFloat(s, v) && std::isfinite(static_cast<double>(v)) ? static_cast<double>(v) : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

void TCustomIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  TStringList keys;
  ReadSection(Section, &keys);
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (Integer i = 0; i < keys.Count(); ++i)
      Strings->Add(keys.Strings(i) + u"=" + ReadString(Section, keys.Strings(i), String()));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

// ---- TIniFile -----------------------------------------------------------

TIniFile::TIniFile(const String& FileName)
    : TCustomIniFile(FileName), FProfile(std::make_unique<platform::ProfileFile>()) {}

TIniFile::~TIniFile() = default;

TIniFile::TFileLook TIniFile::Look() const {
  TFileLook look;
  look.Writes = platform::AtomicWritesSoFar();
  struct stat st {};
  if (::stat(ToUtf8(FileName()).c_str(), &st) != 0) return look;
  look.Exists = true;
  look.Device = st.st_dev;
  look.Inode = st.st_ino;
  look.Size = static_cast<unsigned long long>(st.st_size);
  look.Modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  look.Changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return look;
}

// Reading answers from memory while the file looks as it did: same status
// and no save in this process since (a save here may reuse an inode number
// within one tick of the file clock, which the status alone would miss).
// Another program's change shows in the status, unless it came within the
// same tick of the file system's clock as the one before: a file changed
// that lately is read again each time. A write always reads the bytes
// again, so it never builds on a stale copy; they are parsed again only
// when they differ.
void TIniFile::Refresh(bool ForWrite) {
  // The clock is asked before the status is taken: whatever changes the
  // file after that is stamped later still.
  const long long now = platform::FileStatusClock();
  const TFileLook look = Look();
  if (!ForWrite && FLoaded && FSettled && look == FLook) return;
  FSettled = !look.Exists || !platform::FileChangedLately(look.Modified, look.Changed, now);
  std::string bytes, error;
  struct stat st {};
  // A link standing at the name is replaced by the write (Save), so what it
  // points to is no part of the file written either: a link planted in a
  // shared folder must not copy another user's file into ours.
  if (ForWrite && ::lstat(ToUtf8(FileName()).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    bytes.clear();
  } else if (!platform::ReadWholeFile(ToUtf8(FileName()), bytes, error)) {
    // A file that is there but cannot be read must not be replaced by the
    // few lines this object knows.
    if (ForWrite && look.Exists)
      throw EIniFileException(u"Unable to write to \"" + FileName() + u"\": " + FromUtf8(error));
    bytes.clear();
  }
  FLook = look;
  if (FLoaded && bytes == FBytes) return;
  FProfile->SetText(TextAsUtf8(bytes));
  FBytes = std::move(bytes);
  FLoaded = true;
}

void TIniFile::Save() {
  std::string error, bytes = FProfile->Text();
  // Ini files are the program's own (settings, window placements), often in
  // a folder others may write to: a link at the name is replaced, never
  // written through.
  if (!platform::WriteFileAtomically(ToUtf8(FileName()), bytes, error, platform::TLinkAtTarget::ReplaceLink)) {
    FLoaded = false;  // the next look reads what the file really holds
    throw EIniFileException(u"Unable to write to \"" + FileName() + u"\": " + FromUtf8(error));
  }
  FBytes = std::move(bytes);
  FLook = Look();
  FSettled = false;  // just written: a change within the same tick would not show
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  Refresh();
  std::string v;
  return FProfile->Read(ToUtf8(Section), ToUtf8(Ident), v) ? FromUtf8(v) : Default;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  Refresh(true);
  FProfile->Write(ToUtf8(Section), ToUtf8(Ident), ToUtf8(Value));
  Save();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Refresh();
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const auto& k : FProfile->Keys(ToUtf8(Section))) Strings->Add(FromUtf8(k));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* Strings) {
  Refresh();
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const auto& s : FProfile->Sections()) Strings->Add(FromUtf8(s));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TIniFile::EraseSection(const String& Section) {
  Refresh(true);
  if (FProfile->EraseSection(ToUtf8(Section))) Save();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  Refresh(true);
  if (FProfile->DeleteKey(ToUtf8(Section), ToUtf8(Ident))) Save();
}
