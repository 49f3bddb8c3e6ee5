#pragma once
// The application button: the round (or rectangular) button at the top left
// of the ribbon that opens the application menu 100 ms after a click, placed
// over its own lower edge and kept inside the monitor's work area.
#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/style/AdvStyleIF.h"

class TAdvPreviewMenu;

namespace shapebutton {
// Each of red, green and blue moved towards white (Lighten) or black (Darken)
// by Percent (0..100), rounded as MulDiv rounds.
TColor LightenColor(TColor Color, Integer Percent);
TColor DarkenColor(TColor Color, Integer Percent);
// The glossy orb in R (anti-aliased).
void DrawOrbShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                  TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo);
// The x of the menu's left edge: moved left by what would pass the right
// edge of the work area.
Integer PlaceMenuX(Integer X, Integer MenuWidth, const TRect& WorkArea);
}  // namespace shapebutton


class TAdvCustomShapeButton : public TCustomControl, public IWinStyle {
  KESTRANE_CLASS(TAdvCustomShapeButton, TCustomControl)
public:
  explicit TAdvCustomShapeButton(TComponent* AOwner);
  ~TAdvCustomShapeButton() override;

  TAdvPreviewMenu* AdvPreviewMenu() const { return FAdvPreviewMenu; }
  void SetAdvPreviewMenu(TAdvPreviewMenu* Value);
  // Fires OnClick unless the click came from Enter or Space, then asks for
  // the menu; it opens when the 100 ms delay has passed.
  void Click() override;
  // Opens the menu now when a request is pending.
  void ShowMenu();
  bool MenuRequested() const { return FCanShowMenu; }
  TAdvButtonState State() const { return FState; }
  // Where the last opening moved the menu (0 or negative).
  Integer PreviewMenuOffSet() const { return FPreviewMenuOffSet; }

  // IWinStyle: what the ribbon pager asks of the button.
  void ChangeStyle(bool AWin7, Integer AStyle) override;
  void SetWinColor(TColor) override {}
  void UpdateMenuPosition() override;
  void HideMenu() override;
  void Reserved() override {}
  void FrameClosed() override {}

  TColor Color = TColor(0x00A0816A);
  TColor ColorTo = TColor(0x00603010);
  TColor ColorHot = TColor(0x00C0A080);
  TColor ColorHotTo = TColor(0x00805030);
  TColor ColorDown = TColor(0x00806040);
  TColor ColorDownTo = TColor(0x00402000);
  TColor BorderColor = TColor(0x00604020);
  TColor InnerBorderColor = clWhite;

  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void MenuPosition(Integer& X, Integer& Y);
  void PreviewMenuHidden();
  TAdvPreviewMenu* FAdvPreviewMenu = nullptr;
  TTimer* FShowMenuTimer = nullptr;
  bool FCanShowMenu = false;
  bool FMenuBeingShown = false;
  bool FInternalClick = false;
  bool FHot = false;
  bool FMouseDownOnButton = false;
  TAdvButtonState FState = absUp;
  Integer FPreviewMenuOffSet = 0;
};

class TAdvShapeButton : public TAdvCustomShapeButton {
  KESTRANE_CLASS(TAdvShapeButton, TAdvCustomShapeButton)
public:
  explicit TAdvShapeButton(TComponent* AOwner) : TAdvCustomShapeButton(AOwner) {}
};
