#pragma once
// The borderless stay-on-top window a toolbar floats in: it frames the
// toolbar with a coloured border and sizes itself to it.
#include "classlib/Forms.h"
#include "ui/toolbars/ToolBarHosts.h"

class TAdvCustomToolBar;

class TFloatingWindow : public TCustomForm, public IToolBarFloatingWindow {
  KESTRANE_CLASS(TFloatingWindow, TCustomForm)
public:
  explicit TFloatingWindow(TComponent* AOwner);
  TAdvCustomToolBar* AdvCustomToolBar() const { return FAdvCustomToolBar; }
  void SetAdvCustomToolBar(TAdvCustomToolBar* Value);
  void SetToolBar(TAdvCustomToolBar* ToolBar) override { SetAdvCustomToolBar(ToolBar); }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  // The toolbar plus border and one pixel on each side; the toolbar sits
  // inside the border.
  void SetWindowSize() override;

  enum TResizingClip : Byte { rcLeft, rcTop, rcRight, rcBottom };
  bool Resizing() const { return FResizing; }

  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  void Paint() override;
  void WMClose(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TAdvCustomToolBar* FAdvCustomToolBar = nullptr;
  TComponent* FOwner = nullptr;
  Integer FBorderWidth = 2;
  TColor FBorderColor = 0x006D6D6D;
  TCursor FOldCursor = crDefault;
  bool FResizing = false;
  Integer FMouseX = 0, FMouseY = 0;
  Integer FResizingDir = 0;  // 0 none yet, 1 outward, 2 inward
  TResizingClip FResizingClip = rcRight;
};

// Installs the maker the toolbar tears off with (done when this unit loads;
// tests call it again after replacing the maker).
void InstallFloatingWindowMaker();
