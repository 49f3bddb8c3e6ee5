#pragma once
// TRegistry over the ini-backed registry store of the platform layer.
#include <cstdint>
#include <memory>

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
