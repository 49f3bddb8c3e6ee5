#pragma once
// The button of a menu-bar toolbar: one per top-level menu item. It drops
// its item's sub-menu instead of clicking and looks like a menu-bar item,
// with the colours of the menu styler's root item in menu-bar mode.
#include "ui/toolbars/AdvToolBar.h"

class TAdvToolBarMenuButton : public TAdvCustomToolBarButton {
  KESTRANE_CLASS(TAdvToolBarMenuButton, TAdvCustomToolBarButton)
public:
  explicit TAdvToolBarMenuButton(TComponent* AOwner);
  void AfterConstruction() override;
  bool IsMenuButton() const override { return true; }

protected:
  TLook CurrentLook() const override;
};

// Whether a toolbar is in menu-bar mode (its Menu set); the unit that builds
// menu-bar mode installs it. Until then no toolbar counts as a menu bar.
using TMenuBarModeQuery = bool (*)(const TAdvCustomToolBar* ToolBar);
inline TMenuBarModeQuery ToolBarInMenuBarMode = nullptr;
