#pragma once
// The popup that shows a docked toolbar's hidden controls (and the quick
// access toolbar's overflow): a borderless stay-on-top window holding a panel
// that takes the controls over as its children and lays them out in lines.
// Below them the panel can offer "Add or Remove Buttons" (a checklist of
// all the toolbar's controls) and "Options" (the toolbar's option menu).
#include <memory>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "ui/styles/AdvToolBarAppearance.h"
#include "ui/styles/AdvToolBarStylers.h"

class TAdvCustomToolBar;
class TAdvToolBarSeparator;
class TPopupMenu;
class TOptionSelectorPanel;
class TATBPopupWindow;

// The popup window. Not a child of the control it belongs to: it is a
// top-level window owned by that control's top-level window.
class TOptionSelectorWindow : public TCustomForm {
  KESTRANE_CLASS(TOptionSelectorWindow, TCustomForm)
public:
  explicit TOptionSelectorWindow(TComponent* AOwner);
  TOptionSelectorWindow(TComponent* AOwner, Integer Dummy);

  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { FAdvToolBar = Value; }
  TOptionSelectorPanel* OptionsPanel() const { return FOptionsPanel; }
  void SetOptionsPanel(TOptionSelectorPanel* Value) { FOptionsPanel = Value; }
  bool HideOnDeActivate() const { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
  // The control whose top-level window owns the popup (kept above it).
  TWinControl* PopupParent() const { return FPopupParent; }
  void SetPopupParent(TWinControl* Value) { FPopupParent = Value; }
  TTimer* HideTimer() const { return FHideTimer; }

  // Height from the panel's popup height, width from the panel.
  void SetWindowSize();
  void HideTimerTick();

  void WMActivate(TMessage& Message) override;
  void WMNCHitTest(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void DoHide() override;

private:
  void Init();
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  TOptionSelectorPanel* FOptionsPanel = nullptr;
  bool FHideOnDeActivate = true;
  TComponent* FOwner = nullptr;
  TTimer* FHideTimer = nullptr;
  TWinControl* FPopupParent = nullptr;
};

// The base panel: a plain or stepped-gradient face with a one-pixel frame.
class TOptionSelectorPanel : public TCustomPanel {
  KESTRANE_CLASS(TOptionSelectorPanel, TCustomPanel)
public:
  explicit TOptionSelectorPanel(TComponent* AOwner);

  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value) { FColorTo = Value; }
  AdvToolBar::TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(AdvToolBar::TGradientDirection Value) { FGradientDirection = Value; }
  TColor WindowBorderColor() const { return FWindowBorderColor; }
  void SetWindowBorderColor(TColor Value) { FWindowBorderColor = Value; }
  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { FAdvToolBar = Value; }
  TWinControl* AdvQuickAccessToolBar() const { return FAdvQuickAccessToolBar; }
  void SetAdvQuickAccessToolBar(TWinControl* Value) { FAdvQuickAccessToolBar = Value; }
  Integer MarginX() const { return FMarginX; }
  Integer MarginY() const { return FMarginY; }

  // The height the popup window must have.
  virtual Integer GetPopupHeight() { return Height(); }
  // The popup window hid.
  virtual void PopupHidden() {}

  TNotifyEvent OnShouldHide;  // never raised

protected:
  void Paint() override;
  TComponent* FOwner = nullptr;
  TColor FColorTo = clNone;
  AdvToolBar::TGradientDirection FGradientDirection = AdvToolBar::gdHorizontal;
  TColor FWindowBorderColor = 0x00808080;
  Integer FMarginY = 3, FMarginX = 3;
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  TWinControl* FAdvQuickAccessToolBar = nullptr;
};

// The customizer's "Customize" entry, shown in a popup of its own beside
// "Options" for a toolbar that has a customizer and no option menu. It
// opens the customizer dialog.
class TCustomizeOption : public TOptionSelectorPanel {
  KESTRANE_CLASS(TCustomizeOption, TOptionSelectorPanel)
public:
  explicit TCustomizeOption(TComponent* AOwner);

  const String& CustomizeText() const { return FCustomizeText; }
  void SetCustomizeText(const String& Value) { FCustomizeText = Value; }
  // 25 pixels high, as wide as the text and the margins.
  void UpdateSize();
  // The panel inside its margins.
  TRect GetButtonRect() const;
  bool CustomizeBtnHot() const { return FCustomizeBtnHot; }
  bool CustomizeBtnDown() const { return FCustomizeBtnDown; }

  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseLeave(TMessage& Message) override;

protected:
  void Paint() override;

private:
  bool FCustomizeBtnHot = false, FCustomizeBtnDown = false;
  String FCustomizeText = u"Customize";
};

// One entry drawn by the control selector panel.
class TSelectorItem {
public:
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { FHeight = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  // The entry's rectangle on the panel; empty when it is not shown.
  TRect BRect{0, 0, 0, 0};

private:
  Integer FHeight = 20;
  String FCaption;
  Integer FWidth = 30;
};

// The panel of hidden controls with its two entries.
class TControlSelectorPanel : public TOptionSelectorPanel {
  KESTRANE_CLASS(TControlSelectorPanel, TOptionSelectorPanel)
public:
  explicit TControlSelectorPanel(TComponent* AOwner);
  ~TControlSelectorPanel() override;
  void BeforeDestruction() override;

  // Re-parents the control into the panel and lists it (once); -1 for nullptr.
  Integer AddControl(TControl* AControl);
  // Takes the control off the panel and out of the list, then re-arranges.
  void RemoveControl(TControl* AControl);
  // A separator of the panel's own, copied from the given one, added as a
  // group break; freed when the popup hides.
  TAdvToolBarSeparator* AddSeparatorCopy(TAdvToolBarSeparator* Separator);
  void ClearControls();
  Integer ControlListCount() const { return FControlList->Count(); }
  TControl* ControlListItem(Integer Index) const;
  void ArrangeControls();
  // No controls and neither entry shown.
  bool IsEmpty() const;
  void MeasureSelectorItems();

  Integer GetPopupHeight() override { return Height(); }
  void PopupHidden() override;

  TSelectorItem* AddAndRemoveBtn() const { return FAddAndRemoveBtn.get(); }
  TSelectorItem* OptionsBtn() const { return FOptionsBtn.get(); }
  bool AddAndRemoveBtnHot() const { return FAddAndRemoveBtnHot; }
  bool AddAndRemoveBtnDown() const { return FAddAndRemoveBtnDown; }
  bool OptionsBtnHot() const { return FOptionsBtnHot; }
  bool OptionsBtnDown() const { return FOptionsBtnDown; }
  bool ShowAddAndRemoveBtn() const { return FShowAddAndRemoveBtn; }
  void SetShowAddAndRemoveBtn(bool Value) { FShowAddAndRemoveBtn = Value; }
  // "Options" shows while there is an option menu or a customizer.
  bool GetShowOptionsBtn() const { return FOptionsMenu != nullptr || FCustomizer != nullptr; }
  // The toolbar's customizer (a TAdvToolBarCustomizer), or nullptr.
  TComponent* Customizer() const { return FCustomizer; }
  void SetCustomizer(TComponent* Value);
  // The popup of the "Customize" entry and its panel (made on first use).
  TOptionSelectorWindow* CustomizeOptionWindow() const { return FCustomizeOptionWindow; }
  TCustomizeOption* CustomizeOptionPanel() const { return FCustomizeOptionPanel; }
  void CustomizeWindowHidden();
  TPopupMenu* OptionsMenu() const { return FOptionsMenu; }
  void SetOptionsMenu(TPopupMenu* Value);
  String GetTextAutoOptionMenu() const { return FAddAndRemoveBtn->Caption(); }
  void SetTextAutoOptionMenu(const String& Value);
  String GetTextOptionMenu() const { return FOptionsBtn->Caption(); }
  void SetTextOptionMenu(const String& Value);
  Integer SeparatorSize() const { return FSeparatorSize; }
  Integer SeparatorCopyCount() const { return FSeparatorList->Count(); }

  void SetItemColorHot(TColor Value) { FItemColorHot = Value; }
  void SetItemColorHotTo(TColor Value) { FItemColorHotTo = Value; }
  void SetItemColorDown(TColor Value) { FItemColorDown = Value; }
  void SetItemColorDownTo(TColor Value) { FItemColorDownTo = Value; }
  void SetItemTextColor(TColor Value) { FItemTextColor = Value; }
  void SetItemTextColorHot(TColor Value) { FItemTextColorHot = Value; }
  void SetItemTextColorDown(TColor Value) { FItemTextColorDown = Value; }
  TColor ItemColorHot() const { return FItemColorHot; }
  TColor ItemColorHotTo() const { return FItemColorHotTo; }
  TColor ItemColorDown() const { return FItemColorDown; }
  TColor ItemColorDownTo() const { return FItemColorDownTo; }
  TColor ItemTextColor() const { return FItemTextColor; }
  TColor ItemTextColorHot() const { return FItemTextColorHot; }
  TColor ItemTextColorDown() const { return FItemTextColorDown; }

  // The checklist popup of "Add or Remove Buttons" (made on first use).
  TATBPopupWindow* AddAndRemovePopup() const { return FAddAndRemovePopup; }
  void ShowAddAndRemovePopup();
  void HideAddAndRemovePopup();
  void AddAndRemovePopupHidden();
  void AddAndRemovePopupDeactivated();
  void ShowOptions();
  void ReopenTimerTick();
  TTimer* ReopenTimer() const { return FTimer; }

  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMControlChange(TMessage& Message) override;
  void CMControlListChange(TMessage& Message) override;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TOptionSelectorWindow* OwnerWindow() const;
  // Lets the quick access toolbar drop controls that left it and this panel.
  void PurgeQuickAccessList();
  void PaintEntry(TCanvas* C, TSelectorItem* Item, bool Hot, bool Down, bool First);
  // Hides the customize popup without taking the option window along.
  void HideCustomizeWindow();
  std::unique_ptr<TDbgList> FControlList;
  std::unique_ptr<TSelectorItem> FAddAndRemoveBtn;
  bool FAddAndRemoveBtnHot = false, FAddAndRemoveBtnDown = false;
  TColor FItemColorDown = 0x00808080;
  TColor FItemColorHot = 0x00D2BDB6;
  Integer FSeparatorSize = 8;
  TColor FItemColorDownTo = clNone, FItemColorHotTo = clNone;
  TColor FItemTextColorHot = clWhite;
  TColor FItemTextColor = clBlack;
  TColor FItemTextColorDown = clBlack;
  TATBPopupWindow* FAddAndRemovePopup = nullptr;
  bool FShowAddAndRemoveBtn = true;
  std::unique_ptr<TSelectorItem> FOptionsBtn;
  bool FOptionsBtnHot = false, FOptionsBtnDown = false;
  TPopupMenu* FOptionsMenu = nullptr;
  TTimer* FTimer = nullptr;
  std::unique_ptr<TDbgList> FSeparatorList;
  bool FArranging = false;
  bool FInternalHiding = false;
  TComponent* FCustomizer = nullptr;
  TCustomizeOption* FCustomizeOptionPanel = nullptr;
  TOptionSelectorWindow* FCustomizeOptionWindow = nullptr;
};
