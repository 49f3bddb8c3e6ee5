#pragma once
// A small owner-drawn list in a borderless stay-on-top window, painted with
// the parts of a menu styler. The control selector panel uses it for "Add or
// Remove Buttons": one item with the toolbar's caption whose sub-list holds
// a check item per control; checking shows or hides the control at once.
#include <memory>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "ui/styles/AdvToolBarAppearance.h"

class TAdvCustomToolBar;
class TCustomAdvMenuStyler;
class TATBPopupPanel;

// One item of the list tree; owns its children.
class TATBMenuItem {
public:
  TATBMenuItem() = default;
  ~TATBMenuItem() { Clear(); }
  TATBMenuItem(const TATBMenuItem&) = delete;
  TATBMenuItem& operator=(const TATBMenuItem&) = delete;

  void Clear();
  TATBMenuItem* Add();
  // Raises "Index out of bounds in list read access" outside the children.
  TATBMenuItem* GetItem(Integer Index) const;
  Integer GetCount() const { return Integer(FItems.size()); }
  bool HasChildren() const { return !FItems.empty(); }
  TATBMenuItem* ParentItem() const { return FParentItem; }

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // The toolbar control the item stands for.
  TObject* Objects() const { return FObjects; }
  void SetObjects(TObject* Value) { FObjects = Value; }
  TRect BoundRect{0, 0, 0, 0};

private:
  bool FEnabled = true;
  bool FVisible = true;
  std::vector<TATBMenuItem*> FItems;
  TATBMenuItem* FParentItem = nullptr;
  String FCaption;
  bool FChecked = false;
  bool FAutoCheck = false;
  TObject* FObjects = nullptr;
};

// The list's window.
class TATBPopupWindow : public TCustomForm {
  KESTRANE_CLASS(TATBPopupWindow, TCustomForm)
public:
  TATBPopupWindow(TComponent* AOwner, Integer Dummy);
  ~TATBPopupWindow() override;
  void BeforeDestruction() override;

  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { FAdvToolBar = Value; }
  TATBPopupPanel* PopupPanel() const { return FPopupPanel; }
  TATBMenuItem* Items() const { return FItems.get(); }
  bool HideOnDeActivate() const { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
  TTimer* HideTimer() const { return FHideTimer; }

  // A new root item, handed to the panel.
  void CreateItems();
  void SetWindowSize();
  // Closes the open sub-list and clears the hot item, then hides.
  void HidePopup();
  void HideTimerTick();

  TNotifyEvent OnDeActivateHide;

  void WMActivate(TMessage& Message) override;
  void WMNCHitTest(TMessage& Message) override;

private:
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  TATBPopupPanel* FPopupPanel = nullptr;
  bool FHideOnDeActivate = true;
  TComponent* FOwner = nullptr;
  TTimer* FHideTimer = nullptr;
  std::unique_ptr<TATBMenuItem> FItems;
};

// The face of the popups' panels: plain, or a stepped gradient from Color to
// ColorTo, inside a one-pixel frame in Border.
void PaintPopupPanelFace(TCanvas* C, const TRect& R, TColor Color, TColor ColorTo,
                         AdvToolBar::TGradientDirection Direction, TColor Border);

// A panel with a stepped-gradient face and a one-pixel frame.
class TATBCustomPopupPanel : public TCustomPanel {
  KESTRANE_CLASS(TATBCustomPopupPanel, TCustomPanel)
public:
  explicit TATBCustomPopupPanel(TComponent* AOwner);
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value) { FColorTo = Value; }
  AdvToolBar::TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(AdvToolBar::TGradientDirection Value) { FGradientDirection = Value; }
  TColor WindowBorderColor() const { return FWindowBorderColor; }
  void SetWindowBorderColor(TColor Value) { FWindowBorderColor = Value; }
  virtual Integer GetPanelHeight() { return Height(); }
  TNotifyEvent OnShouldHide;  // never raised

protected:
  void Paint() override;
  TComponent* FOwner = nullptr;
  TColor FColorTo = clNone;
  AdvToolBar::TGradientDirection FGradientDirection = AdvToolBar::gdHorizontal;
  TColor FWindowBorderColor = 0x00808080;
  Integer FMarginY = 2, FMarginX = 2;
};

// The list of one item's children.
class TATBPopupPanel : public TATBCustomPopupPanel {
  KESTRANE_CLASS(TATBPopupPanel, TATBCustomPopupPanel)
public:
  explicit TATBPopupPanel(TComponent* AOwner);

  TATBMenuItem* Items() const { return FItems; }
  void SetItems(TATBMenuItem* Value);
  TCustomAdvMenuStyler* AdvMenuStyler() const { return FAdvMenuStyler; }
  void SetAdvMenuStyler(TCustomAdvMenuStyler* Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value) { FItemHeight = Value; }
  bool ShowImageBar() const { return FShowImageBar; }
  void SetShowImageBar(bool Value) { FShowImageBar = Value; }
  bool ShowIconBar() const { return FShowIconBar; }
  void SetShowIconBar(bool Value) { FShowIconBar = Value; }
  Integer ImageBarSize() const { return FImageBarSize; }
  void SetImageBarSize(Integer Value) { FImageBarSize = Value; }
  Integer HotItem() const { return FHotItem; }
  Integer PopupItem() const { return FPopupItem; }
  TATBPopupWindow* ItemPopup() const { return FItemPopup; }

  void ArrangeItems();
  Integer IndexOfItemAt(Integer X, Integer Y) const;
  void SetHotItem(Integer Value);
  void ToggleCheck(Integer ItemIndex);
  void InvalidateItem(Integer ItemIndex);
  void ShowItemPopup();
  void HideItemPopup();
  void ResetPopupState();
  void ItemPopupHidden();
  void ItemPopupDeActivated();

  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseLeave(TMessage& Message) override;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void PaintItem(TCanvas* C, Integer Index);
  void PaintCheck(TCanvas* C, TATBMenuItem* Item, bool Hot, const TRect& Q);
  void PaintImage(TCanvas* C, TATBMenuItem* Item, const TRect& K);
  TATBMenuItem* FItems = nullptr;
  TCustomAdvMenuStyler* FAdvMenuStyler = nullptr;
  Integer FItemHeight = 24;
  Integer FHotItem = -1;
  Integer FPopupItem = -1;
  bool FShowImageBar = false;
  bool FShowIconBar = false;
  Integer FImageBarSize = 20;
  TColor FImageBarColorTo = clNone;
  TColor FImageBarColor = 0x00808080;
  TATBPopupWindow* FItemPopup = nullptr;
};
