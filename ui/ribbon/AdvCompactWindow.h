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
