#pragma once
// Two small windows of the ribbon: the popup in which a compact ribbon group
// shows its full content, and the little arrow button that scrolls a row of
// tabs or groups.
#include <memory>

#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/ToolBarHosts.h"

class TTimer;
class TAdvCustomToolBar;

enum TScrollArrow : Byte { saLeft, saTop, saRight, saBottom, saNone };

// A small vista-style button with an arrow; holding it down repeats its
// click (first after 400 ms, then every 100 ms).
class TAdvPageScrollButton : public TCustomControl {
  KESTRANE_CLASS(TAdvPageScrollButton, TCustomControl)
public:
  explicit TAdvPageScrollButton(TComponent* AOwner);
  ~TAdvPageScrollButton() override;

  TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(const TGlowButtonAppearance* Value) { FAppearance->Assign(Value); }
  TButtonPosition ButtonPosition() const { return FButtonPosition; }
  // Stores the place in a row without repainting.
  void SetButtonPosition(TButtonPosition Value) { FButtonPosition = Value; }
  TScrollArrow ScrollArrow() const { return FScrollArrow; }
  void SetScrollArrow(TScrollArrow Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  bool RepeatClick() const { return FRepeatClick; }
  void SetRepeatClick(bool Value) { FRepeatClick = Value; }
  bool Hot() const { return FMouseEnter; }
  bool MouseIsDown() const { return FMouseDown; }
  TTimer* RepeatTimer() const { return FRepeatTimer; }
  // One tick of the repeat timer (public so tests can drive it).
  void RepeatTimerTick(TObject* Sender);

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
  TTimer* FRepeatTimer = nullptr;
  Cardinal FInitRepeatPause = 400, FRepeatPause = 100;
  bool FRepeatClick = true;
};

// The borderless popup in which a compact ribbon group shows its full
// content. The toolbar makes, fills, sizes and shows it (through
// CompactWindowMaker, which this unit installs); the window hides itself
// about 1 ms after it loses activation and tells the toolbar.
class TCompactWindow : public TCustomForm, public IToolBarCompactWindow {
  KESTRANE_CLASS(TCompactWindow, TCustomForm)
public:
  TCompactWindow(TComponent* AOwner, Integer Dummy);
  ~TCompactWindow() override;
  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetToolBar(TAdvCustomToolBar* ToolBar) override { FAdvToolBar = ToolBar; }
  TAdvGlowButton* DropDownButton() const { return FDropDownButton; }
  void SetDropDownButton(TAdvGlowButton* Value) override { FDropDownButton = Value; }
  // Toolbar size + 2, the toolbar at (1, 1), the styler's background colour.
  void SetWindowSize() override;
  void UpdateWindowRegion() override;
  bool HideOnDeActivate() const { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
  TTimer* HideTimer() const { return FHideTimer; }
  // One tick of the hide timer (public so tests can drive it).
  void HideTimerTick(TObject* Sender);
  void WMActivate(TMessage& Message) override;
  void WMNCHitTest(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

private:
  void Hidden();
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  bool FHideOnDeActivate = true;
  TComponent* FOwner = nullptr;
  TTimer* FHideTimer = nullptr;
  TAdvGlowButton* FDropDownButton = nullptr;
};

// Installs the maker of compact windows for the toolbars (done when this
// unit starts; callable again after a test replaced it).
void InstallCompactWindowMaker();

class TAdvToolBarPager;
class TAdvPage;

// The floating ribbon of a collapsed ribbon: a borderless popup below the
// tabs that shows a clone of the chosen page, into which the page's
// toolbars move while it shows.
class TMinimizedRibbonWindow : public TCustomForm, public IToolBarMinimizedRibbon {
  KESTRANE_CLASS(TMinimizedRibbonWindow, TCustomForm)
public:
  TMinimizedRibbonWindow(TComponent* AOwner, Integer Dummy);
  ~TMinimizedRibbonWindow() override;
  TAdvToolBarPager* AdvToolBarPager() const { return FAdvToolBarPager; }
  void SetAdvToolBarPager(TAdvToolBarPager* Value) { FAdvToolBarPager = Value; }
  TAdvPage* AdvPage() const { return FAdvPage; }
  void SetAdvPage(TAdvPage* Value) { FAdvPage = Value; }
  TWinControl* Pager() const override;
  bool HideOnDeActivate() const override { return FHideOnDeActivate; }
  void SetHideOnDeActivate(bool Value) override { FHideOnDeActivate = Value; }
  bool CanHideOnDeactivate() { return CloseQuery() && FHideOnDeActivate; }
  // Page size + 3, the page at (2, 0).
  void SetWindowSize();
  TTimer* HideTimer() const { return FHideTimer; }
  void HideTimerTick(TObject* Sender);
  void WMActivate(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

private:
  bool FHideOnDeActivate = true;
  TComponent* FOwner = nullptr;
  TTimer* FHideTimer = nullptr;
  TAdvToolBarPager* FAdvToolBarPager = nullptr;
  TAdvPage* FAdvPage = nullptr;
};
