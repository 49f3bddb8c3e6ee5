// Check list boxes over the list widget's checkable items.
#include "classlib/CheckLst.h"

#include <QListWidget>

#include "classlib/internal/NativeQt.h"

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCheckListBox::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= FItems->Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}
TCheckBoxState TCheckListBox::State(Integer Index) const {
  CheckIndex(Index);
  // FStates may be shorter than the item list, so an item past its end reads as unchecked here and
  // as enabled in ItemEnabled.
  return Index < static_cast<Integer>(FStates.size()) ? FStates[Index].state : cbUnchecked;
}
void TCheckListBox::SetState(Integer Index, TCheckBoxState Value) {
  CheckIndex(Index);
  // Growing to the item count gives Index a slot; slots added on the way start unchecked and
  // enabled.
  FStates.resize(FItems->Count());
  FStates[Index].state = Value;
  if (auto* l = qobject_cast<QListWidget*>(FWidget); l && Index < l->count()) {
    bool saved = FUpdating;
    // The flag makes the itemChanged handler ignore this write, so OnClickCheck stays silent for
    // changes made by code. The old value is put back, so a surrounding update keeps its own
    // guard.
    FUpdating = true;
    ConfigureItem(l->item(Index), Index);
    FUpdating = saved;
  }
}
bool TCheckListBox::ItemEnabled(Integer Index) const {
  CheckIndex(Index);
  return Index < static_cast<Integer>(FStates.size()) ? FStates[Index].enabled : true;
}
void TCheckListBox::SetItemEnabled(Integer Index, bool Value) {
  CheckIndex(Index);
  FStates.resize(FItems->Count());
  FStates[Index].enabled = Value;
  if (auto* l = qobject_cast<QListWidget*>(FWidget); l && Index < l->count()) {
    bool saved = FUpdating;
    FUpdating = true;
    ConfigureItem(l->item(Index), Index);
    FUpdating = saved;
  }
}
void TCheckListBox::ItemsChanged(Integer Kind, Integer Index) {
  switch (Kind) {
    case TItemStrings::icInsert:
      // States move with their items: inserting at 1 into states A, B gives A, default, B. An
      // index equal to the size appends.
      if (Index >= 0 && Index <= static_cast<Integer>(FStates.size())) FStates.insert(FStates.begin() + Index, TCheckState{});
      break;
    case TItemStrings::icDelete:
      if (Index >= 0 && Index < static_cast<Integer>(FStates.size())) FStates.erase(FStates.begin() + Index);
      break;
    case TItemStrings::icClear:
      FStates.clear();
      break;
    default:
      break;
  }
  // Evens out any remaining difference in length before the base class handles the change, because
  // ConfigureItem reads FStates by item index.
  FStates.resize(FItems->Count());
  TCustomListBox::ItemsChanged(Kind, Index);
}
void TCheckListBox::ConfigureItem(void* Item, Integer Index) {
  auto* it = static_cast<QListWidgetItem*>(Item);
  TCheckState st = Index < static_cast<Integer>(FStates.size()) ? FStates[Index] : TCheckState{};
  Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
  if (st.enabled) f |= Qt::ItemIsEnabled;
  if (FAllowGrayed) f |= Qt::ItemIsUserTristate;
  it->setFlags(f);
  it->setCheckState(st.state == cbChecked ? Qt::Checked : st.state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}
QWidget* TCheckListBox::CreateNativeWidget() {
  QWidget* w = TCustomListBox::CreateNativeWidget();
  auto* l = qobject_cast<QListWidget*>(w);
  auto alive = FAlive;
  QObject::connect(l, &QListWidget::itemChanged, l, [this, alive, l](QListWidgetItem* it) {
    // Ignores signals after the control is gone, from a widget since replaced, or caused by code.
    if (!*alive || FWidget != l || FUpdating) return;
    Integer i = l->row(it);
    TCheckBoxState s = it->checkState() == Qt::Checked          ? cbChecked
                       : it->checkState() == Qt::PartiallyChecked ? cbGrayed
                                                                  : cbUnchecked;
    NativeCheckChanged(i, s);
  });
  return w;
}
void TCheckListBox::NativeCheckChanged(Integer Index, TCheckBoxState Value) {
  if (Index < 0 || Index >= FItems->Count()) return;
  FStates.resize(FItems->Count());
  // Qt reports itemChanged for other item data too, such as text; an unchanged check state ends
  // here without an event.
  if (FStates[Index].state == Value) return;
  FStates[Index].state = Value;
  Fire(OnClickCheck, this);
}
