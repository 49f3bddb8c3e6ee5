#include "platform/RegistryStore.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace platform {

const char* const kShellFoldersKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() { return Env("HOME"); }

std::string ConfigFolder() {
  std::string x = Env("XDG_CONFIG_HOME");
  if (!x.empty() && x[0] == '/') return x;
  return HomeFolder() + "/.config";
}

// One entry of the user-dirs file: XDG_DESKTOP_DIR="$HOME/Desktop".
std::string UserDir(const char* entry, const char* fallback) {
  std::string bytes, error;
  if (ReadWholeFile(ConfigFolder() + "/user-dirs.dirs", bytes, error)) {
    ProfileFile lines;
    lines.SetText(bytes);
    for (const auto& raw : lines.Lines()) {
      std::string l = ProfileFile::TrimBlanks(raw);
      if (l.empty() || l[0] == '#') continue;
      auto eq = l.find('=');
      if (eq == std::string::npos || l.substr(0, eq) != entry) continue;
      std::string v = l.substr(eq + 1);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
      else if (v.empty() || v[0] != '/') continue;
      while (v.size() > 1 && v.back() == '/') v.pop_back();
      // The home folder itself means the folder is switched off.
      if (v == HomeFolder()) break;
      return v;
    }
  }
  return HomeFolder() + "/" + fallback;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// "HKEY_CURRENT_USER\x\\y\" -> "HKCU\x\y".
std::string Normalize(const std::string& key) {
  std::string r;
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (r.empty() || r.back() == '\\')) continue;
    r.push_back(c);
  }
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return r;
}

bool IsUnder(const std::string& key, const std::string& parent) {
  return key.size() > parent.size() + 1 && key[parent.size()] == '\\' &&
         ProfileFile::SameAscii(key.substr(0, parent.size()), parent);
}

// A missing store is an empty one; a store that is there but cannot be read
// gives false (and is then never written over).
bool Load(const std::string& file, ProfileFile& profile, std::string* error = nullptr) {
  std::string bytes, reason;
  bool ok = ReadWholeFile(file, bytes, reason);
  profile.SetText(ok ? bytes : std::string());
  struct stat st {};
  if (ok || ::stat(file.c_str(), &st) != 0) return true;
  if (error) *error = reason;
  return false;
}

bool Store(const std::string& file, const ProfileFile& profile, std::string& error) {
  auto slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Create the configuration folder level by level.
    std::string folder = file.substr(0, slash);
    for (size_t i = 1; i <= folder.size(); ++i)
      if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
  }
  // The program's own file: a link at its name is replaced, not written through.
  return WriteFileAtomically(file, profile.Text(), error, TLinkAtTarget::ReplaceLink);
}

bool Encode(const RegValue& v, std::string& text) {
  // Quoted, so that blanks at either end survive the trimming of ini values.
  if (v.Type == RegValue::Text) text = "sz:\"" + v.Str + "\"";
  else if (v.Type == RegValue::Number) text = "dword:" + std::to_string(v.Int);
  else return false;
  return true;
}

bool Decode(const std::string& text, RegValue& v) {
  if (text.rfind("sz:", 0) == 0) {
    v.Type = RegValue::Text;
    v.Str = text.substr(3);
    if (v.Str.size() >= 2 && v.Str.front() == '"' && v.Str.back() == '"') v.Str = v.Str.substr(1, v.Str.size() - 2);
    return true;
  }
  if (text.rfind("dword:", 0) == 0) {
    // What Encode writes: decimal digits of a 32-bit value, nothing around
    // them. A value beyond 32 bits, or with blanks or a '+', is damage and
    // reads as no value, never as the number it would wrap or trim to.
    const std::string_view digits = std::string_view(text).substr(6);
    std::int32_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
    v.Type = RegValue::Number;
    v.Int = n;
    return true;
  }
  return false;
}

// The unnamed default value of a key.
std::string ValueKey(const std::string& name) { return name.empty() ? "@" : name; }

}  // namespace

std::string RegistryFilePath() {
  std::string over = Env("KESTRANE_REGISTRY_FILE");
  if (!over.empty()) return over;
  return UserConfigFolder() + "/registry.ini";
}

std::string UserConfigFolder() { return ConfigFolder() + "/kestrane"; }

std::string UserDesktopFolder() { return UserDir("XDG_DESKTOP_DIR", "Desktop"); }
std::string UserDocumentsFolder() { return UserDir("XDG_DOCUMENTS_DIR", "Documents"); }

bool RegistryStore::IsReadOnlyKey(const std::string& key) {
  return ProfileFile::SameAscii(Normalize(key), kShellFoldersKey);
}

bool RegistryStore::KeyExists(const std::string& rawKey) const {
  std::string key = Normalize(rawKey);
  if (key.empty()) return false;
  if (key.find('\\') == std::string::npos) return true;  // a root
  if (IsReadOnlyKey(key) || IsUnder(kShellFoldersKey, key)) return true;
  ProfileFile p;
  Load(FFile, p);
  for (const auto& s : p.Sections())
    if (ProfileFile::SameAscii(s, key) || IsUnder(s, key)) return true;
  return false;
}

bool RegistryStore::CreateKey(const std::string& rawKey, std::string& error) {
  if (KeyExists(rawKey)) return true;
  ProfileFile p;
  if (!Load(FFile, p, &error)) return false;
  p.AddSection(Normalize(rawKey));
  return Store(FFile, p, error);
}

bool RegistryStore::DeleteKey(const std::string& rawKey, std::string& error) {
  std::string key = Normalize(rawKey);
  if (key.find('\\') == std::string::npos || IsReadOnlyKey(key)) {
    error = "access denied";
    return false;
  }
  ProfileFile p;
  if (!Load(FFile, p, &error)) return false;
  bool changed = false;
  for (const auto& s : p.Sections())
    if (ProfileFile::SameAscii(s, key) || IsUnder(s, key)) changed = p.EraseSection(s) || changed;
  if (!changed) {
    error = "key not found";
    return false;
  }
  return Store(FFile, p, error);
}

std::vector<std::string> RegistryStore::KeyNames(const std::string& rawKey) const {
  std::string key = Normalize(rawKey);
  std::vector<std::string> names;
  auto add = [&](const std::string& full) {
    if (!IsUnder(full, key)) return;
    std::string rest = full.substr(key.size() + 1);
    std::string child = rest.substr(0, rest.find('\\'));
    // A section of a hand-edited store with a doubled '\\' names no key: an
    // empty name would list a key as its own sub-key, and a walk down the
    // tree would never end.
    if (child.empty()) return;
    for (const auto& n : names)
      if (ProfileFile::SameAscii(n, child)) return;
    names.push_back(child);
  };
  ProfileFile p;
  Load(FFile, p);
  // Only a section in the form keys are written in names a key, as a
  // section with a doubled '\\' names none: "[HKCU\Software/]" of a
  // hand-edited store would otherwise list Software a second time, its
  // values read through the key a write makes.
  for (const auto& s : p.Sections())
    if (Normalize(s) == s) add(s);
  add(kShellFoldersKey);
  return names;
}

std::vector<std::string> RegistryStore::ValueNames(const std::string& rawKey) const {
  if (IsReadOnlyKey(rawKey)) return {"Desktop", "Personal"};
  ProfileFile p;
  Load(FFile, p);
  std::vector<std::string> names = p.Keys(Normalize(rawKey));
  for (auto& n : names)
    if (n == "@") n.clear();
  return names;
}

bool RegistryStore::ReadValue(const std::string& rawKey, const std::string& name, RegValue& value) const {
  value = RegValue();
  if (IsReadOnlyKey(rawKey)) {
    std::string n = Lower(name);
    if (n != "desktop" && n != "personal") return false;
    value.Type = RegValue::Text;
    value.Str = n == "desktop" ? UserDesktopFolder() : UserDocumentsFolder();
    return true;
  }
  ProfileFile p;
  Load(FFile, p);
  std::string text;
  return p.Read(Normalize(rawKey), ValueKey(name), text) && Decode(text, value);
}

bool RegistryStore::WriteValue(const std::string& rawKey, const std::string& name, const RegValue& value,
                               std::string& error) {
  std::string text;
  if (IsReadOnlyKey(rawKey) || !Encode(value, text)) {
    error = "access denied";
    return false;
  }
  ProfileFile p;
  if (!Load(FFile, p, &error)) return false;
  p.Write(Normalize(rawKey), ValueKey(name), text);
  return Store(FFile, p, error);
}

bool RegistryStore::Apply(const RegistryBatch& batch, std::string& error) {
  if (batch.Empty()) return true;
  ProfileFile p;
  if (!Load(FFile, p, &error)) return false;
  // Everything is composed in memory first; the file is written only when
  // every change could be made.
  for (const RegistryBatch::Op& op : batch.FOps) {
    const std::string key = Normalize(op.Key);
    if (key.find('\\') == std::string::npos || IsReadOnlyKey(key)) {
      error = "access denied";
      return false;
    }
    switch (op.Type) {
      case RegistryBatch::Op::Delete:
        for (const auto& s : p.Sections())
          if (ProfileFile::SameAscii(s, key) || IsUnder(s, key)) p.EraseSection(s);
        break;
      case RegistryBatch::Op::Create:
        p.AddSection(key);
        break;
      case RegistryBatch::Op::Write: {
        std::string text;
        if (!Encode(op.Value, text)) {
          error = "invalid value type";
          return false;
        }
        p.Write(key, ValueKey(op.Name), text);
        break;
      }
    }
  }
  return Store(FFile, p, error);
}

bool RegistryStore::DeleteValue(const std::string& rawKey, const std::string& name, std::string& error) {
  if (IsReadOnlyKey(rawKey)) {
    error = "access denied";
    return false;
  }
  ProfileFile p;
  if (!Load(FFile, p, &error)) return false;
  if (!p.DeleteKey(Normalize(rawKey), ValueKey(name))) {
    error = "value not found";
    return false;
  }
  return Store(FFile, p, error);
}

}  // namespace platform
