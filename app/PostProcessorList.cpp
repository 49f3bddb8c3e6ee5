#include "app/PostProcessorList.h"

#include <algorithm>
#include <filesystem>

#include "classlib/StdCtrls.h"
#include "classlib/SysUtils.h"

std::vector<String> ListPostProcessors(const String& DebugFolder) {
  namespace fs = std::filesystem;
  std::vector<String> names;
  if (DebugFolder.empty()) return names;
  std::error_code ec;
  const fs::path root(ToUtf8(DebugFolder));
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.empty() || n[0] == '.') continue;
    std::error_code e2;
    if (!fs::is_directory(it->path(), e2)) continue;
    if (fs::is_regular_file(it->path() / (n + ".itm"), e2) && fs::is_regular_file(it->path() / (n + ".pos"), e2))
      names.push_back(FromUtf8(n));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void UpdateCombo(TCustomComboBox* Combo, const String& DebugFolder, const String& PostProcessorsName) {
  if (!Combo) return;
  const std::vector<String> names = ListPostProcessors(DebugFolder);
  TStrings* items = Combo->Items();
  items->BeginUpdate();
  items->Clear();
  for (const String& n : names) items->Add(n);
  items->EndUpdate();
  Combo->SetItemIndex(items->IndexOf(PostProcessorsName));
}
