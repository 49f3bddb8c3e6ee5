#pragma once
// TRegistry over the ini-backed registry store of the platform layer.
#include <cstdint>
#include <functional>
#include <memory>

#include "classlib/IniFiles.h"
#include "classlib/Object.h"

class TStrings;
namespace platform {
class RegistryStore;
}

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

enum TRegDataType : Byte { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Key paths use '\'. A path starting with '\' counts from the root key,
// any other from the open key. Reading a missing string gives ""; reading
// a missing or mistyped integer or Boolean raises ERegistryException, and
// so does a write that fails or goes to a key opened read-only.
class TRegistry : public TObject {
  KESTRANE_CLASS(TRegistry, TObject)
public:
  TRegistry();
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value);
  // The open key's path below the root, without a leading '\'.
  const String& CurrentPath() const { return FCurrentPath; }

  bool OpenKey(const String& Key, bool CanCreate);
  bool OpenKeyReadOnly(const String& Key);
  void CloseKey();
  bool CreateKey(const String& Key);
  bool KeyExists(const String& Key);
  bool DeleteKey(const String& Key);
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  bool ValueExists(const String& Name);
  TRegDataType GetDataType(const String& Name);  // rdUnknown when missing
  bool DeleteValue(const String& Name);
  String ReadString(const String& Name);
  void WriteString(const String& Name, const String& Value);
  Integer ReadInteger(const String& Name);
  void WriteInteger(const String& Name, Integer Value);
  bool ReadBool(const String& Name);
  void WriteBool(const String& Name, bool Value);

private:
  std::string FullPath(const String& Key) const;  // "HKCU\a\b"
  String ResolvePath(const String& Key) const;    // below the root
  std::string OpenPath() const;

  std::unique_ptr<platform::RegistryStore> FStore;
  HKEY FRootKey = HKEY_CURRENT_USER;
  String FCurrentPath;
  bool FOpen = false;
  bool FReadOnly = false;
};

// The ini-file interface over the registry: the file name is a key path
// under the current user, sections are its sub-keys and idents its values.
// Integers are written as integer values, or as decimal strings where a
// string value of that name exists, and read from either.
class TRegistryIniFile : public TCustomIniFile {
  KESTRANE_CLASS(TRegistryIniFile, TCustomIniFile)
public:
  explicit TRegistryIniFile(const String& FileName);
  ~TRegistryIniFile() override;
  TRegistry* RegIniFile() { return FReg.get(); }

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}

private:
  // Opens the section's sub-key (created for writing); false when missing.
  bool OpenSection(const String& Section, bool ForWrite);
  String SectionPath(const String& Section) const;
  std::unique_ptr<TRegistry> FReg;
};

// A registry object with ini-file members: the file name is a key under
// the current user (opened, and made when missing, on creation); sections
// are its sub-keys (an empty section: the key itself) and idents their
// values. Unlike TRegistryIniFile it keeps integers and booleans as
// strings, and reads strings back into them.
class TRegIniFile : public TRegistry {
  KESTRANE_CLASS(TRegIniFile, TRegistry)
public:
  explicit TRegIniFile(const String& FileName);
  const String& FileName() const { return FFileName; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;
  String ReadString(const String& Section, const String& Ident, const String& Default);
  void WriteString(const String& Section, const String& Ident, const String& Value);
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  void WriteInteger(const String& Section, const String& Ident, Integer Value);
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  void ReadSection(const String& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void EraseSection(const String& Section);
  void DeleteKey(const String& Section, const String& Ident);

private:
  // Runs `Action` with the section's key open (made when `Create`); the
  // file's own key is open again afterwards. False when the section is missing.
  bool InSection(const String& Section, bool Create, const std::function<void()>& Action);
  String FFileName;
};
