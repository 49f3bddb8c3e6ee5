#pragma once
// The popup that shows controls which did not fit their bar (the overflow
// of the ribbon's quick access toolbar): a borderless stay-on-top form that
// hides when it loses activation, holding a panel that flows the controls
// in rows.
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Forms.h"

class TControlSelectorPanel : public TCustomControl {
  KESTRANE_CLASS(TControlSelectorPanel, TCustomControl)
public:
  explicit TControlSelectorPanel(TComponent* AOwner);
  // Parents the control to the panel and lists it once.
  void AddControl(TControl* AControl);
  // Unlists the control and arranges the rest.
  void RemoveControl(TControl* AControl);
  void ClearControls() { FControlList.clear(); }
  // Flows the listed visible controls left to right in rows of at most
  // MaxRowWidth, and sizes the panel around them.
  void ArrangeControls();
  bool IsEmpty() const { return FControlList.empty(); }
  const std::vector<TControl*>& ControlList() const { return FControlList; }
  Integer MaxRowWidth() const { return FMaxRowWidth; }
  void SetMaxRowWidth(Integer Value) { FMaxRowWidth = Value; }
  void SetItemColors(TColor Hot, TColor HotTo, TColor Down, TColor DownTo) {
    FItemColorHot = Hot;
    FItemColorHotTo = HotTo;
    FItemColorDown = Down;
    FItemColorDownTo = DownTo;
  }
  void SetItemTextColors(TColor Text, TColor Hot, TColor Down) {
    FItemTextColor = Text;
    FItemTextColorHot = Hot;
    FItemTextColorDown = Down;
  }
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value) { FColorTo = Value; }
  TColor WindowBorderColor() const { return FWindowBorderColor; }
  void SetWindowBorderColor(TColor Value) { FWindowBorderColor = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Paint() override;

private:
  std::vector<TControl*> FControlList;
  Integer FMaxRowWidth = 300;
  TColor FItemColorHot = clNone, FItemColorHotTo = clNone, FItemColorDown = clNone, FItemColorDownTo = clNone;
  TColor FItemTextColor = clBlack, FItemTextColorHot = clBlack, FItemTextColorDown = clBlack;
  TColor FColorTo = clNone, FWindowBorderColor = clGray;
};

class TOptionSelectorWindow : public TCustomForm {
  KESTRANE_CLASS(TOptionSelectorWindow, TCustomForm)
public:
  TOptionSelectorWindow(TComponent* AOwner, Integer Dummy);
  TControlSelectorPanel* OptionsPanel() const { return FOptionsPanel; }
  void SetOptionsPanel(TControlSelectorPanel* Value) { FOptionsPanel = Value; }
  // Sizes the window to its panel.
  void SetWindowSize();
  bool HideOnDeActivate() const { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
  void WMActivate(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  TControlSelectorPanel* FOptionsPanel = nullptr;
  bool FHideOnDeActivate = true;
};
