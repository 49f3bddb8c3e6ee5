#pragma once
// List boxes whose items carry check boxes.
#include <vector>

#include "classlib/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
  KESTRANE_CLASS(TCheckListBox, TCustomListBox)
public:
  explicit TCheckListBox(TComponent* AOwner);
  // Raise EListError for an index out of range.
  bool Checked(Integer Index) const { return State(Index) == cbChecked; }
  void SetChecked(Integer Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State(Integer Index) const;
  void SetState(Integer Index, TCheckBoxState Value);
  bool ItemEnabled(Integer Index) const;
  void SetItemEnabled(Integer Index, bool Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  // The user toggled a check (OnClickCheck); code that sets one fires nothing.
  TNotifyEvent OnClickCheck;

  void NativeCheckChanged(Integer Index, TCheckBoxState Value);

protected:
  void ItemsChanged(Integer Kind, Integer Index) override;
  void ConfigureItem(void* Item, Integer Index) override;
  QWidget* CreateNativeWidget() override;
  void CheckIndex(Integer Index) const;
  struct TCheckState {
    TCheckBoxState state = cbUnchecked;
    bool enabled = true;
  };
  std::vector<TCheckState> FStates;
  bool FAllowGrayed = false;
};
