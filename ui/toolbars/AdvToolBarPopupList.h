/*
 * Shows a tree of items as a popup: the window owns the root, and its panel lays the items out,
 * paints them and answers the mouse. CreateItems makes an empty root and hands it to the panel;
 * once the items are added, the panel's ArrangeItems and then the window's SetWindowSize must run
 * before showing. For a sub-list the panel holds a second window, whose panel borrows the children
 * of the hot item, and keeps its own window from hiding meanwhile. A sub-list that closes through
 * lost activation takes its parent windows with it.
 */
#pragma once
// The option popup list: a small owner-drawn menu in a borderless stay-on-top
// window, painted with the parts of a menu styler. Its items can stand for
// toolbar controls: clicking such a check item shows or hides the control.
// Items with children open a sub-list beside them.
#include <memory>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "ui/styles/AdvToolBarAppearance.h"

class TAdvCustomToolBar;
class TCustomAdvMenuStyler;
class TATBPopupPanel;

// A node owns its children and points back to its parent without owning it. The root is not drawn;
// its children form the first list.
class TATBMenuItem {
public:
  TATBMenuItem() = default;
  ~TATBMenuItem() { Clear(); }
  TATBMenuItem* Add();
  void Clear();
  TATBMenuItem* GetItem(Integer Index) const;
  Integer GetCount() const { return Integer(FItems.size()); }
  bool HasChildren() const { return !FItems.empty(); }
  void RemoveItem(Integer) {}
  TATBMenuItem* ParentItem() const { return FParentItem; }
  // Changes the back pointer alone; the item stays in the list that owns it.
  void SetParentItem(TATBMenuItem* Value) { FParentItem = Value; }

  bool Enabled = true;
  bool Visible = true;
  // In the panel's client coordinates. Empty until ArrangeItems runs, so no point hits the item
  // before that.
  TRect BoundRect{0, 0, 0, 0};
  Integer Height = 0, Width = 0;
  String Caption;
  // Starts false whatever the control shows; ToggleCheck then copies the control's visibility into
  // it.
  bool Checked = false;
  String Hint;
  // Without it a click leaves the control alone and no check mark is drawn.
  bool AutoCheck = false;
  TObject* Objects = nullptr;  // the toolbar control the item stands for

private:
  std::vector<std::unique_ptr<TATBMenuItem>> FItems;
  TATBMenuItem* FParentItem = nullptr;
};

class TATBPopupWindow : public TCustomForm {
  KESTRANE_CLASS(TATBPopupWindow, TCustomForm)
public:
  // The library's popups are made this way: panel, hide timer, settings.
  TATBPopupWindow(TComponent* AOwner, Integer Dummy);
  ~TATBPopupWindow() override;
  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetAdvToolBar(TAdvCustomToolBar* Value) { FAdvToolBar = Value; }
  TATBPopupPanel* PopupPanel() const { return FPopupPanel; }
  // Null until CreateItems, and it stays null in sub-list windows, whose panel shows items owned
  // further up.
  TATBMenuItem* Items() const { return FItems.get(); }
  bool HideOnDeActivate() const { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
  void CreateItems();
  void SetWindowSize();
  void Hide();
  void HideTimerTick();
  TTimer* HideTimer() const { return FHideTimer; }
  // Raised after the window closed through lost activation, its own or its sub-list's; a plain
  // Hide does not raise it.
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

// A panel with a gradient background and a one-pixel border.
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
  // SetWindowSize takes its height from here, so a derived panel can ask for another one.
  virtual Integer GetPanelHeight() const { return Height(); }
  Integer MarginX() const { return FMarginX; }
  Integer MarginY() const { return FMarginY; }

protected:
  void Paint() override;
  TComponent* FOwner = nullptr;
  TColor FColorTo = clNone;
  AdvToolBar::TGradientDirection FGradientDirection = AdvToolBar::gdHorizontal;
  TColor FWindowBorderColor = TColor(0x808080);
  Integer FMarginY = 2, FMarginX = 2;
};

class TATBPopupPanel : public TATBCustomPopupPanel {
  KESTRANE_CLASS(TATBPopupPanel, TATBCustomPopupPanel)
public:
  explicit TATBPopupPanel(TComponent* AOwner);
  TATBMenuItem* Items() const { return FItems; }
  void SetItems(TATBMenuItem* Value);
  TCustomAdvMenuStyler* AdvMenuStyler() const { return FAdvMenuStyler; }
  // Not owned and may be null; the bars, the highlight, the check marks and the arrows are then
  // not painted.
  void SetAdvMenuStyler(TCustomAdvMenuStyler* Value) { FAdvMenuStyler = Value; }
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

  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseLeave(TMessage& Message) override;

protected:
  void Paint() override;

private:
  void PaintItem(TCanvas* C, Integer Index);
  void ItemPopupHidden();
  void ItemPopupDeActivated();
  TATBMenuItem* FItems = nullptr;
  TCustomAdvMenuStyler* FAdvMenuStyler = nullptr;
  Integer FItemHeight = 24;
  Integer FHotItem = -1;
  // The item whose sub-list is open, or -1; it stays -1 while the hot item has no children.
  Integer FPopupItem = -1;
  bool FShowImageBar = false;
  bool FShowIconBar = false;
  Integer FImageBarSize = 20;
  TColor FImageBarColorTo = clNone;
  TColor FImageBarColor = TColor(0x808080);
  TATBPopupWindow* FItemPopup = nullptr;
};
