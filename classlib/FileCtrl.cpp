// The filter combo box.
#include "classlib/FileCtrl.h"

#include "platform/Dialogs.h"

TFilterComboBox::TFilterComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  FStyle = csDropDownList;
  SetFilter(u"All files (*.*)|*.*");
}
void TFilterComboBox::SetFilter(const String& Value) {
  FFilter = Value;
  FMasks.clear();
  FItems->BeginUpdate();
  FItems->Clear();
  // FItems and FMasks grow in step, so an item's index also finds its mask; the default filter
  // gives one item with the mask "*.*".
  for (auto& [desc, mask] : platform::SplitFilter(Value)) {
    FItems->Add(desc);
    FMasks.push_back(mask);
  }
  FItems->EndUpdate();
  // An empty list gets index -1, which Mask answers with "*.*".
  SetItemIndex(FItems->Count() > 0 ? 0 : -1);
}
String TFilterComboBox::Mask() const {
  Integer i = ItemIndex();
  return i >= 0 && i < static_cast<Integer>(FMasks.size()) ? FMasks[i] : String(u"*.*");
}

namespace {
const auto filterProps = TPublished<TFilterComboBox>().Str(u"Filter", &TFilterComboBox::Filter, &TFilterComboBox::SetFilter);
}  // namespace
