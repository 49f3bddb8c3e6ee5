#include "app/PostProcessorList.h"

#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "classlib/StdCtrls.h"
#include "classlib/SysUtils.h"

namespace {

// The folders (and, for the languages, any entries) of Folder whose names do
// not begin with '.'.
template <class Keep>
void ListEntries(const String& Folder, TStrings* List, Keep keep) {
  if (!List || Folder.empty()) return;
  const String dir = IncludeTrailingPathDelimiter(Folder);
  TSearchRec f;
  if (FindFirst(dir + u"*", faAnyFile | faDirectory, f) == 0) {
    do {
      if (f.Name.empty() || f.Name.front() == u'.') continue;
      if (keep(dir, f)) List->Add(f.Name);
    } while (FindNext(f) == 0);
  }
  FindClose(f);
}

void Fill(TComboBox* Combo, const String& Current, const std::function<void(TStrings*)>& fill) {
  if (!Combo) return;
  TStrings* items = Combo->Items();
  items->BeginUpdate();
  items->Clear();
  fill(items);
  items->EndUpdate();
  Integer index = -1;
  for (Integer i = 0; i < items->Count(); ++i)
    if (items->Strings(i) == Current) index = i;
  Combo->SetItemIndex(index);
}

}  // namespace

void ListPostProcessors(const String& Folder, TStrings* List) {
  ListEntries(Folder, List, [](const String& dir, const TSearchRec& f) {
    if ((f.Attr & faDirectory) == 0) return false;
    // Listed whatever stands under the two names: a folder left out here
    // would vanish without a word, where loading it says what is wrong.
    const String base = dir + f.Name + u"/" + f.Name;
    const auto there = [](const String& p) { return FileExists(p) || DirectoryExists(p); };
    return there(base + u".itm") && there(base + u".pos");
  });
}

void ListLanguages(const String& SystemFolder, TStrings* List) {
  if (SystemFolder.empty()) return;
  ListEntries(IncludeTrailingPathDelimiter(SystemFolder) + u"Localization/", List,
              [](const String&, const TSearchRec&) { return true; });
}

void UpdateCombo(TComboBox* Combo, const String& Folder, const String& Current) {
  Fill(Combo, Current, [&](TStrings* items) { ListPostProcessors(Folder, items); });
}
