#pragma once
// The registry stand-in: a small hierarchical store of named values kept in
// an ini file in the user's configuration folder. Every key is a section
// named by its full path ("HKCU\Software\Kestrane"); values are lines
// name=sz:"text" or name=dword:123. Key and value names compare without
// regard to ASCII case; paths use '\'.
//
// The current user's "Shell Folders" key answers its "Desktop" and
// "Personal" values from the user's real folders and cannot be written.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// $KESTRANE_REGISTRY_FILE, else $XDG_CONFIG_HOME/kestrane/registry.ini, else
// $HOME/.config/kestrane/registry.ini.
std::string RegistryFilePath();

// The program's folder in the user's configuration folder:
// $XDG_CONFIG_HOME/kestrane, else $HOME/.config/kestrane.
std::string UserConfigFolder();

// The user's desktop and documents folders (from the user-dirs file of the
// configuration folder, else $HOME/Desktop and $HOME/Documents).
std::string UserDesktopFolder();
std::string UserDocumentsFolder();

// The full path of the shell-folders key under the current user.
extern const char* const kShellFoldersKey;

struct RegValue {
  enum Kind { None, Text, Number } Type = None;
  std::string Str;
  std::int32_t Int = 0;
};

// Changes meant to reach the store together (RegistryStore::Apply), in the
// order they were added.
class RegistryBatch {
public:
  // Removes the key, its values and every sub-key; a missing key is no error.
  void DeleteKey(const std::string& key) { FOps.push_back({Op::Delete, key, {}, {}}); }
  void CreateKey(const std::string& key) { FOps.push_back({Op::Create, key, {}, {}}); }
  void WriteValue(const std::string& key, const std::string& name, const RegValue& value) {
    FOps.push_back({Op::Write, key, name, value});
  }
  bool Empty() const { return FOps.empty(); }

private:
  friend class RegistryStore;
  struct Op {
    enum Kind { Delete, Create, Write } Type;
    std::string Key, Name;
    RegValue Value;
  };
  std::vector<Op> FOps;
};

class RegistryStore {
public:
  explicit RegistryStore(std::string file = RegistryFilePath()) : FFile(std::move(file)) {}
  const std::string& File() const { return FFile; }

  // Keys are full paths: root name, then sub-keys, joined by '\'.
  bool KeyExists(const std::string& key) const;
  // Creates the key (and its parents implicitly); false with a reason when
  // the store cannot be written.
  bool CreateKey(const std::string& key, std::string& error);
  // Removes the key, its values and every sub-key.
  bool DeleteKey(const std::string& key, std::string& error);
  std::vector<std::string> KeyNames(const std::string& key) const;    // direct sub-keys
  std::vector<std::string> ValueNames(const std::string& key) const;
  bool ReadValue(const std::string& key, const std::string& name, RegValue& value) const;
  bool WriteValue(const std::string& key, const std::string& name, const RegValue& value, std::string& error);
  bool DeleteValue(const std::string& key, const std::string& name, std::string& error);
  // Applies every change of the batch to the store as it is now and writes
  // the result once, atomically. On any failure (a store that cannot be
  // read or written, a change to a read-only key, a value without type)
  // nothing at all is written, the old store stays as it was and `error`
  // says why.
  bool Apply(const RegistryBatch& batch, std::string& error);
  // True for keys whose values the store answers itself and will not change.
  static bool IsReadOnlyKey(const std::string& key);

private:
  std::string FFile;
};

}  // namespace platform
