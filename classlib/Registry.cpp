/*
 * Gives access to a tree of keys and values in a store addressed by text paths such as
 * HKCU\Software\App. TRegistry holds a root, a current path and open and read-only flags, and
 * turns them into the full path a store call needs. TRegistryIniFile presents the tree as sections
 * and values: it opens a section's key for an operation and closes it again, leaving no key open
 * in between. TRegIniFile keeps its base key open instead, and InSection steps into a section and
 * back.
 */
#include "classlib/Registry.h"

#include "classlib/Lists.h"
#include "platform/RegistryStore.h"

namespace {

const char* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKCR";
    case HKEY_LOCAL_MACHINE: return "HKLM";
    case HKEY_USERS: return "HKU";
    case HKEY_CURRENT_CONFIG: return "HKCC";
    // HKEY_CURRENT_USER and roots not listed above give HKCU.
    default: return "HKCU";
  }
}

// Turns slashes into backslashes and drops leading, doubled and trailing ones: "/Software//App/"
// becomes "Software\App".
String NormalizeRelative(const String& Key) {
  String r;
  for (Char c : Key) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && (r.empty() || r.back() == u'\\')) continue;
    r.push_back(c);
  }
  while (!r.empty() && r.back() == u'\\') r.pop_back();
  return r;
}

}  // namespace

TRegistry::TRegistry() : FStore(std::make_unique<platform::RegistryStore>()) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY Value) {
  // Setting the same root again keeps the open key. Another root closes it, since the current path
  // belongs to the old one.
  if (Value == FRootKey) return;
  CloseKey();
  FRootKey = Value;
}

String TRegistry::ResolvePath(const String& Key) const {
  // A leading slash makes the key absolute; otherwise it is relative to the open key. With
  // Software\App open, "Fonts" gives Software\App\Fonts, "\Fonts" gives Fonts, and an empty key
  // gives Software\App itself.
  bool absolute = !Key.empty() && (Key[0] == u'\\' || Key[0] == u'/');
  String rel = NormalizeRelative(Key);
  if (absolute || !FOpen || FCurrentPath.empty()) return rel;
  if (rel.empty()) return FCurrentPath;
  return FCurrentPath + u"\\" + rel;
}

std::string TRegistry::FullPath(const String& Key) const {
  String path = ResolvePath(Key);
  std::string r = RootName(FRootKey);
  if (!path.empty()) r += "\\" + ToUtf8(path);
  return r;
}

std::string TRegistry::OpenPath() const {
  // With no key open this is the bare root, so reads and writes of values then address the root
  // itself.
  std::string r = RootName(FRootKey);
  if (FOpen && !FCurrentPath.empty()) r += "\\" + ToUtf8(FCurrentPath);
  return r;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
  // Resolved while the old key is still current, because a relative name builds on it. On failure
  // the old key stays open with its flags unchanged.
  String path = ResolvePath(Key);
  std::string full = FullPath(Key);
  if (!FStore->KeyExists(full)) {
    std::string error;
    if (!CanCreate || !FStore->CreateKey(full, error)) return false;
  }
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& Key) {
  String path = ResolvePath(Key);
  if (!FStore->KeyExists(FullPath(Key))) return false;
  FCurrentPath = path;
  FOpen = true;
  // The value writes and DeleteValue check this flag.
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
}

bool TRegistry::CreateKey(const String& Key) {
  // The new key is not opened; the current one stays. Failure raises, so the result is true
  // whenever the call returns.
  std::string error;
  if (!FStore->CreateKey(FullPath(Key), error)) throw ERegistryException(u"Failed to create key " + Key);
  return true;
}

bool TRegistry::KeyExists(const String& Key) { return FStore->KeyExists(FullPath(Key)); }

bool TRegistry::DeleteKey(const String& Key) {
  std::string full = FullPath(Key);
  std::string error;
  bool ok = FStore->DeleteKey(full, error);
  // Deleting the open key (or one above it) leaves no key open.
  if (ok && FOpen) {
    // The path must match in full or end at a backslash, ignoring case. Deleting HKCU\Software\App
    // closes an open HKCU\Software\App\Fonts but not HKCU\Software\Apps. The size test comes first
    // so that the character after the prefix is read only when there is one.
    std::string open = OpenPath();
    if (open.size() >= full.size() && (open.size() == full.size() || open[full.size()] == '\\') &&
        SameText(FromUtf8(open.substr(0, full.size())), FromUtf8(full)))
      CloseKey();
  }
  return ok;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  Strings->Clear();
  for (const auto& n : FStore->KeyNames(OpenPath())) Strings->Add(FromUtf8(n));
}

void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->Clear();
  for (const auto& n : FStore->ValueNames(OpenPath())) Strings->Add(FromUtf8(n));
}

bool TRegistry::ValueExists(const String& Name) {
  platform::RegValue v;
  return FStore->ReadValue(OpenPath(), ToUtf8(Name), v);
}

bool TRegistry::DeleteValue(const String& Name) {
  // A read-only key gives false here, where the write methods raise.
  if (FReadOnly) return false;
  std::string error;
  return FStore->DeleteValue(OpenPath(), ToUtf8(Name), error);
}

TRegDataType TRegistry::GetDataType(const String& Name) {
  platform::RegValue v;
  // rdUnknown means the value is missing; the ini classes test for it to keep the caller's
  // default.
  if (!FStore->ReadValue(OpenPath(), ToUtf8(Name), v)) return rdUnknown;
  return v.Type == platform::RegValue::Number ? rdInteger : rdString;
}

String TRegistry::ReadString(const String& Name) {
  platform::RegValue v;
  // A missing value reads as empty text, while ReadInteger raises for one. A number raises here
  // and is not converted.
  if (!FStore->ReadValue(OpenPath(), ToUtf8(Name), v)) return String();
  if (v.Type != platform::RegValue::Text) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  return FromUtf8(v.Str);
}

Integer TRegistry::ReadInteger(const String& Name) {
  platform::RegValue v;
  if (!FStore->ReadValue(OpenPath(), ToUtf8(Name), v))
    throw ERegistryException(u"Failed to get data for '" + Name + u"'");
  if (v.Type != platform::RegValue::Number) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  return v.Int;
}

bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteString(const String& Name, const String& Value) {
  platform::RegValue v;
  v.Type = platform::RegValue::Text;
  v.Str = ToUtf8(Value);
  std::string error;
  // The read-only test comes first, so the store is not touched when writing is refused.
  if (FReadOnly || !FStore->WriteValue(OpenPath(), ToUtf8(Name), v, error))
    throw ERegistryException(u"Failed to set data for '" + Name + u"'");
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
  platform::RegValue v;
  v.Type = platform::RegValue::Number;
  v.Int = Value;
  std::string error;
  if (FReadOnly || !FStore->WriteValue(OpenPath(), ToUtf8(Name), v, error))
    throw ERegistryException(u"Failed to set data for '" + Name + u"'");
}

// Stored as the number 1 or 0, so ReadBool can read it back through ReadInteger.
void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// ---- TRegistryIniFile ---------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const String& FileName)
    : TCustomIniFile(FileName), FReg(std::make_unique<TRegistry>()) {
  FReg->SetRootKey(HKEY_CURRENT_USER);
}

TRegistryIniFile::~TRegistryIniFile() = default;

String TRegistryIniFile::SectionPath(const String& Section) const {
  // The leading backslash added below makes the path absolute.
  String base = FileName();
  while (!base.empty() && (base.back() == u'\\' || base.back() == u'/')) base.pop_back();
  // The leading backslash makes the path absolute, whatever key is open. File name "Software\App\"
  // and section "Fonts" give "\Software\App\Fonts"; an empty section gives the file's own key.
  String path = u"\\" + base;
  if (!Section.empty()) path += u"\\" + Section;
  return path;
}

bool TRegistryIniFile::OpenSection(const String& Section, bool ForWrite) {
  FReg->CloseKey();
  // Writing creates a missing section or raises, so writers can ignore the result. Reading returns
  // false for a missing section and creates nothing.
  if (ForWrite) {
    if (!FReg->OpenKey(SectionPath(Section), true))
      throw ERegistryException(u"Failed to create key " + SectionPath(Section));
    return true;
  }
  return FReg->OpenKeyReadOnly(SectionPath(Section));
}

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  String r = Default;
  if (OpenSection(Section, false)) {
    // The type is asked first because TRegistry's ReadString raises on a number; a stored 5 comes
    // back as "5".
    TRegDataType t = FReg->GetDataType(Ident);
    if (t == rdInteger) r = IntToStr(FReg->ReadInteger(Ident));
    else if (t != rdUnknown) r = FReg->ReadString(Ident);
  }
  FReg->CloseKey();
  return r;
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  OpenSection(Section, true);
  try {
    FReg->WriteString(Ident, Value);
  } catch (...) {
    // The key is closed on failure too, so the next operation starts with none open.
    FReg->CloseKey();
    throw;
  }
  FReg->CloseKey();
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  Integer r = Default;
  if (OpenSection(Section, false)) {
    TRegDataType t = FReg->GetDataType(Ident);
    // Text is parsed: "12" gives 12, and "abc" gives Default.
    if (t == rdInteger) r = FReg->ReadInteger(Ident);
    else if (t != rdUnknown) r = StrToIntDef(FReg->ReadString(Ident), Default);
  }
  FReg->CloseKey();
  return r;
}

void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  OpenSection(Section, true);
  try {
    // A value stored as text stays text: writing 7 over "5" stores "7". A missing value or a
    // number is stored as a number.
    if (FReg->GetDataType(Ident) == rdString) FReg->WriteString(Ident, IntToStr(Value));
    else FReg->WriteInteger(Ident, Value);
  } catch (...) {
    FReg->CloseKey();
    throw;
  }
  FReg->CloseKey();
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->Clear();
  if (OpenSection(Section, false)) FReg->GetValueNames(Strings);
  FReg->CloseKey();
}

void TRegistryIniFile::ReadSections(TStrings* Strings) {
  Strings->Clear();
  // The empty section opens the file's own key, whose subkeys are the sections.
  if (OpenSection(String(), false)) FReg->GetKeyNames(Strings);
  FReg->CloseKey();
}

void TRegistryIniFile::EraseSection(const String& Section) {
  FReg->CloseKey();
  FReg->DeleteKey(SectionPath(Section));
}

void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) {
  // Opened for reading first, so a missing section is not created just to delete from it. It is
  // then opened again for writing, because DeleteValue refuses a read-only key.
  if (OpenSection(Section, false)) {
    FReg->CloseKey();
    OpenSection(Section, true);
    FReg->DeleteValue(Ident);
  }
  FReg->CloseKey();
}

// ---- TRegIniFile ------------------------------------------------------------

TRegIniFile::TRegIniFile(const String& FileName) : FFileName(FileName) {
  // The root comes before OpenKey, since changing it afterwards would close the key.
  SetRootKey(HKEY_CURRENT_USER);
  OpenKey(FileName, true);
}

// Runs Action with the section's key open, then returns to the key that was open before, also when
// Action raises. An empty section runs Action on the current key. The result is false, and Action
// is not run, when the section cannot be opened.
bool TRegIniFile::InSection(const String& Section, bool Create, const std::function<void()>& Action) {
  String base = CurrentPath();
  bool open = Section.empty() || (Create ? OpenKey(Section, true) : OpenKeyReadOnly(u"\\" + base + u"\\" + Section));
  if (!open) {
    // Returning through OpenKey also clears the read-only flag a section read has set, so later
    // writes are accepted.
    OpenKey(u"\\" + base, true);
    return false;
  }
  try {
    Action();
  } catch (...) {
    if (!Section.empty()) OpenKey(u"\\" + base, true);
    throw;
  }
  if (!Section.empty()) OpenKey(u"\\" + base, true);
  return true;
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  String r = Default;
  InSection(Section, false, [&] {
    TRegDataType t = GetDataType(Ident);
    if (t == rdInteger) r = IntToStr(ReadInteger(Ident));
    else if (t != rdUnknown) r = ReadString(Ident);
  });
  return r;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  InSection(Section, true, [&] { WriteString(Ident, Value); });
}

Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  // A number comes back as text and is parsed again. Missing, empty or unreadable text gives
  // Default.
  String s = ReadString(Section, Ident, String());
  return s.empty() ? Default : StrToIntDef(s, Default);
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  // Stored as text, unlike TRegistryIniFile, which stores a new value as a number.
  WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  // Any number but 0 is true; text that is no number gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->Clear();
  InSection(Section, false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStrings* Strings) {
  Strings->Clear();
  // Lists the subkeys of the open key, which InSection restores after each section.
  GetKeyNames(Strings);
}

void TRegIniFile::EraseSection(const String& Section) {
  // An empty name would resolve to the open key itself and delete it, so it is skipped.
  if (!Section.empty()) TRegistry::DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
  // Entering read-only keeps a missing section from being created. Inside, CurrentPath is the
  // section's own path; it is opened again for writing so that DeleteValue accepts it, and
  // InSection then returns to the base key.
  InSection(Section, false, [&] {
    String base = CurrentPath();
    OpenKey(u"\\" + base, true);
    DeleteValue(Ident);
  });
}
