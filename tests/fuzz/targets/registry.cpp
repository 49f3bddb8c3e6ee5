// The registry stand-in's store file: any content reads without a fault;
// writing a value back as it was read, or writing a value of a new key,
// leaves every other value reading as before.
#include <algorithm>
#include <map>
#include <tuple>

#include "fuzz/FuzzTargets.h"
#include "platform/RegistryStore.h"

namespace {

using TValues = std::map<std::pair<std::string, std::string>, std::tuple<int, std::string, std::int32_t>>;

// Names compare without regard to ASCII case: a key listed under another
// spelling after a write is the same key.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The most keys walked: a store is read whole for each call.
constexpr std::size_t kMaxKeys = 64;

// Every value under the roots, key by key; false when the store holds more
// keys than are walked.
bool ReadAll(const platform::RegistryStore& store, TValues& values) {
  values.clear();
  std::vector<std::string> keys = {"HKCU", "HKLM"};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k == kMaxKeys) return false;
    const std::string key = keys[k];
    for (const std::string& child : store.KeyNames(key)) keys.push_back(key + "\\" + child);
    if (platform::RegistryStore::IsReadOnlyKey(key)) continue;  // the user's folders, not the file
    for (const std::string& name : store.ValueNames(key)) {
      platform::RegValue v;
      if (store.ReadValue(key, name, v)) values[{Lower(key), Lower(name)}] = {int(v.Type), v.Str, v.Int};
    }
  }
  return true;
}

TValues ReadAll(const platform::RegistryStore& store) {
  TValues values;
  ReadAll(store, values);
  return values;
}

}  // namespace

void fuzz::CheckRegistry(const std::uint8_t* data, std::size_t size) {
  platform::RegistryStore store(ToUtf8(fuzz::Put("registry.ini", data, size)));
  TValues before;
  if (!ReadAll(store, before)) return;  // too many keys to compare after each write
  std::string error;
  // A value written back as it was read (below a root: the store keeps no
  // values of its own in a root and refuses to write one there).
  const auto belowRoot = std::find_if(before.begin(), before.end(),
                                      [](const auto& e) { return e.first.first.find('\\') != std::string::npos; });
  if (belowRoot != before.end()) {
    const auto& [where, value] = *belowRoot;
    platform::RegValue v;
    v.Type = platform::RegValue::Kind(std::get<0>(value));
    v.Str = std::get<1>(value);
    v.Int = std::get<2>(value);
    platform::RegistryBatch batch;
    batch.WriteValue(where.first, where.second, v);
    fuzz::Check(store.Apply(batch, error), "a value read cannot be written back");
    fuzz::Check(ReadAll(store) == before, "a value written back as read changed what the store reads");
  }
  // A value of a key the store did not have.
  platform::RegistryBatch batch;
  platform::RegValue probe;
  probe.Type = platform::RegValue::Text;
  probe.Str = " probe = \"value\" ";
  batch.WriteValue("HKCU\\Software\\Fuzz probe\\Key", "Probe", probe);
  if (store.KeyExists("HKCU\\Software\\Fuzz probe")) return;
  fuzz::Check(store.Apply(batch, error), "a new value cannot be written");
  platform::RegValue back;
  fuzz::Check(store.ReadValue("HKCU\\Software\\Fuzz probe\\Key", "Probe", back) && back.Str == probe.Str,
              "a new value reads back otherwise");
  TValues after = ReadAll(store);
  after.erase({"hkcu\\software\\fuzz probe\\key", "probe"});
  fuzz::Check(after == before, "a new value changed what the store reads elsewhere");
}
