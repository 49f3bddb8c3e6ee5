#pragma once
// The quick access toolbar: a small row of command buttons in the ribbon's
// caption bar (right of the application button) or in a full-width row
// below the ribbon. Buttons that do not fit move into an overflow popup
// reached through a scroll button; an optional customize button drops a
// menu; a small application icon opens the window's system menu.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/toolbars/ToolBarHosts.h"

class TPopupMenu;
class TCustomImageList;
class TCustomAdvToolBarStyler;
class TAdvToolBarPager;
class TOptionSelectorWindow;
class TControlSelectorPanel;

enum TArrowStyle : Byte { asSingle, asDouble, asWithLine };

// The small vista-style graphic button of the quick access toolbar: the
// customize button (arrow down) and the overflow button (double arrow).
class TAdvVistaButton : public TGraphicControl {
  KESTRANE_CLASS(TAdvVistaButton, TGraphicControl)
public:
  explicit TAdvVistaButton(TComponent* AOwner);
  ~TAdvVistaButton() override;
  TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(const TGlowButtonAppearance* Value) { FAppearance->Assign(Value); }
  TButtonPosition ButtonPosition() const { return FButtonPosition; }
  void SetButtonPosition(TButtonPosition Value) { FButtonPosition = Value; }
  TScrollArrow ScrollArrow() const { return FScrollArrow; }
  void SetScrollArrow(TScrollArrow Value);
  TArrowStyle ArrowStyle() const { return FArrowStyle; }
  void SetArrowStyle(TArrowStyle Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  bool Hot() const { return FMouseEnter; }
  // What the last paint did: whether a face was painted.
  bool LastPaintedFace() const { return FLastPaintedFace; }
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;

private:
  bool FMouseEnter = false;
  std::unique_ptr<TGlowButtonAppearance> FAppearance;
  bool FTransparent = false;
  TButtonPosition FButtonPosition = bpStandalone;
  bool FMouseDown = false;
  TScrollArrow FScrollArrow = saLeft;
  TArrowStyle FArrowStyle = asSingle;
  bool FDown = false;
  bool FLastPaintedFace = false;
};

// The application icon on the quick access toolbar.
class TAppIconGlowButton : public TAdvGlowButton {
  KESTRANE_CLASS(TAppIconGlowButton, TAdvGlowButton)
public:
  using TAdvGlowButton::TAdvGlowButton;
};

class TAdvCustomQuickAccessToolBar : public TCustomControl, public IToolBarQuickAccessToolBar {
  KESTRANE_CLASS(TAdvCustomQuickAccessToolBar, TCustomControl)
public:
  explicit TAdvCustomQuickAccessToolBar(TComponent* AOwner);
  ~TAdvCustomQuickAccessToolBar() override;
  void Loaded() override;
  // Only a ribbon pager may hold it ("Invalid Parent").
  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Update() override;

  // ---- Controls ----
  void AddToolBarControl(TControl* AControl);
  void RemoveToolBarControl(TControl* AControl);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  // The shown controls ordered by Left, and those moved to the overflow
  // popup in left-to-right order.
  const std::vector<TControl*>& ShownControls() const { return FCtrlList; }
  const std::vector<TControl*>& HiddenControls() const { return FHiddenCtrlList; }

  // ---- Layout ----
  void RebuildControlList();
  void UpdateSize();
  void PositionControls(bool UpdateSizeToo);
  void UpdateOverflow();
  void PurgeHiddenControls() override;
  bool InternalUpdatingControlPos() const override { return FInternalUpdatingControlPos; }
  TRect GetPaintRect() const;
  Integer GetLeftMargin() const;
  Integer GetRightMargin() const;
  TRect GetButtonsRect() const;
  TRect GetScrollButtonRect() const;
  Integer GetMinWidth() const { return 60; }
  Integer GetNeededWidth() const;
  bool FullSize() const { return FFullSize; }
  void SetFullSize(bool Value);
  virtual bool IsOffice2013Style() const;
  Integer ButtonWidth() const { return FButtonWidth; }

  // ---- Overflow popup ----
  void PrepareOverflowWindow();
  void ShowOverflowWindow(Integer X = 0, Integer Y = 0, bool UsePosition = false);
  void HideOverflowWindow() override;
  TOptionSelectorWindow* OverflowWindow() const { return FOverflowWindow; }
  TControlSelectorPanel* OverflowWindowPanel() const { return FOverflowWindowPanel; }
  TAdvVistaButton* ScrollButton() const { return FScrollButton; }
  TAdvVistaButton* CustomizeButton() const { return FCustomizeButton; }
  void SetScrollButtonVisible(bool Value);
  void OverflowWindowHidden(TObject* Sender);

  // ---- Customize button ----
  bool ShowCustomizeOption() const { return FShowCustomizeOption; }
  void SetShowCustomizeOption(bool Value);
  const String& CustomizeHint() const { return FCustomizeHint; }
  void SetCustomizeHint(const String& Value);
  TPopupMenu* DropDownPopupMenu() const { return FDropDownPopupMenu; }
  void SetDropDownPopupMenu(TPopupMenu* Value) { FDropDownPopupMenu = Value; }
  void CustomizeButtonClick(TObject* Sender);
  TNotifyEvent OnCustomizeClick;

  // ---- Application icon ----
  TAppIconGlowButton* App() const { return FApp; }
  void UpdateAppButton();
  // First click: the window's system menu at the icon; a second click within
  // 300 ms closes the form (its close query runs).
  void AppButtonClick(TObject* Sender);
  bool AppIconAlphaBlended() const { return FAppIconAlphaBlended; }
  void SetAppIconAlphaBlended(bool Value);

  // ---- Images and styling ----
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TCustomImageList* QATImages() const override { return FImages; }
  TCustomImageList* QATDisabledImages() const override { return FDisabledImages; }
  TCustomAdvToolBarStyler* QATStyler() const override { return GetPagerStyler(); }
  TCustomAdvToolBarStyler* GetPagerStyler() const;
  TAdvToolBarPager* Pager() const;
  void StylerChanged(Integer Kind);
  void ApplyStylerToControls();
  void SetColorTones(const TColorTones& Tones);
  void SetAeroVista(bool Value);
  bool IsAeroVista() const { return FIsAeroVista; }

  // ---- Key tips ----
  void ShowShortCutHints();
  void HideShortCutHints();
  // Clicks the glow button whose key tip is typed; counts the key tips that
  // still start with it and hides the others.
  bool HandleShortCutChars(const String& Chars, Integer& Count);

  Integer VisibleButtonCount() const;
  void CMControlChange(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  // Paints every shown glow button at once and invalidates it.
  void RefreshGlowButtons();

  // Time source of the application-icon double click (tests replace it).
  std::function<DWORD()> TickSource;

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void RequestAlign() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  bool IsSpecial(const TControl* C) const;
  void ScrollButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void LayoutChain();

  DWORD FAppButtonTime = 0;
  TAppIconGlowButton* FApp = nullptr;
  bool FFullSize = false;
  bool FShowCustomizeOption = false;
  std::vector<TControl*> FCtrlList, FHiddenCtrlList;
  bool FInternalUpdatingControlPos = false, FInternalUpdatingSize = false;
  TAdvVistaButton* FCustomizeButton = nullptr;
  TAdvVistaButton* FScrollButton = nullptr;
  TOptionSelectorWindow* FOverflowWindow = nullptr;
  TControlSelectorPanel* FOverflowWindowPanel = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FImages = nullptr;
  Integer FButtonWidth = 14, FButtonGap = 2;
  TPopupMenu* FDropDownPopupMenu = nullptr;
  Integer FUpdateCount = 0;
  String FCustomizeHint;
  bool FIsAeroVista = false;
  bool FVisibleChanged = false;
  bool FAppIconAlphaBlended = true;
};

class TAdvQuickAccessToolBar : public TAdvCustomQuickAccessToolBar {
  KESTRANE_CLASS(TAdvQuickAccessToolBar, TAdvCustomQuickAccessToolBar)
public:
  using TAdvCustomQuickAccessToolBar::TAdvCustomQuickAccessToolBar;
};
