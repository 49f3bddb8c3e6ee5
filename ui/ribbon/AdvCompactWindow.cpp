#include "ui/ribbon/AdvCompactWindow.h"

#include "classlib/ExtCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/ribbon/RibbonPainting.h"

// ---- Scroll button -------------------------------------------------------------

TAdvPageScrollButton::TAdvPageScrollButton(TComponent* AOwner)
    : TCustomControl(AOwner), FAppearance(std::make_unique<TGlowButtonAppearance>()) {
  SetBounds(0, 0, 23, 22);
  TControlStyle style = ControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetParentFont(true);
  Font()->SetName(u"Tahoma");
  SetShowHint(false);
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
}

TAdvPageScrollButton::~TAdvPageScrollButton() { FAppearance->OnChange = nullptr; }

void TAdvPageScrollButton::SetScrollArrow(TScrollArrow Value) {
  FScrollArrow = Value;
  Invalidate();
}

void TAdvPageScrollButton::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  if (ComponentState().Contains(csDesigning) || FMouseEnter) return;
  FMouseEnter = true;
  if (Enabled()) Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvPageScrollButton::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  if (ComponentState().Contains(csDesigning) || !FMouseEnter) return;
  FMouseEnter = false;
  if (Enabled()) Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TAdvPageScrollButton::WMEraseBkgnd(TMessage& Message) {
  Message.Result = 1;
  TCustomControl::WMEraseBkgnd(Message);
}

void TAdvPageScrollButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || ComponentState().Contains(csDesigning)) return;
  if (FRepeatClick) {
    if (!FRepeatTimer) FRepeatTimer = CreateObject<TTimer>(this);
    FRepeatTimer->SetOnTimer([this](TObject* s) { RepeatTimerTick(s); });
    FRepeatTimer->SetInterval(FInitRepeatPause);
    FRepeatTimer->SetEnabled(true);
  }
  FMouseDown = true;
  Invalidate();
}

void TAdvPageScrollButton::RepeatTimerTick(TObject*) {
  if (!FRepeatTimer) return;
  FRepeatTimer->SetInterval(FRepeatPause);
  if (FMouseDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

void TAdvPageScrollButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (ComponentState().Contains(csDesigning)) return;
  Invalidate();
  FMouseDown = false;
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  if (Enabled()) Click();
}

void TAdvPageScrollButton::Paint() {
  TCanvas* c = Canvas();
  const TGlowButtonAppearance* a = FAppearance.get();
  TColor border, col, colTo, mir, mirTo;
  TGDIPGradient grad, gradMirror;
  if (!Enabled()) {
    border = a->BorderColorDisabled();
    col = a->ColorDisabled();
    colTo = a->ColorDisabledTo();
    mir = a->ColorMirrorDisabled();
    mirTo = a->ColorMirrorDisabledTo();
    grad = a->GradientDisabled();
    gradMirror = a->GradientMirrorDisabled();
  } else if (FMouseDown) {
    border = FButtonPosition == bpStandalone ? a->BorderColorDown() : a->BorderColor();
    col = a->ColorDown();
    colTo = a->ColorDownTo();
    mir = a->ColorMirrorDown();
    mirTo = a->ColorMirrorDownTo();
    grad = a->GradientDown();
    gradMirror = a->GradientMirrorDown();
  } else if (FMouseEnter) {
    border = a->BorderColorHot();
    col = a->ColorHot();
    colTo = a->ColorHotTo();
    mir = a->ColorMirrorHot();
    mirTo = a->ColorMirrorHotTo();
    grad = a->GradientHot();
    gradMirror = a->GradientMirrorHot();
  } else {
    border = a->BorderColor();
    col = a->Color();
    colTo = a->ColorTo();
    mir = a->ColorMirror();
    mirTo = a->ColorMirrorTo();
    grad = a->Gradient();
    gradMirror = a->GradientMirror();
  }
  const bool transparent = FTransparent && !FMouseEnter && !FMouseDown;
  Integer shape = Integer(FButtonPosition);
  bool rounded = true;
  if (GetGlassFlag()) {
    shape = Integer(bpStandalone);
    rounded = false;
  }
  DrawVistaButtonFace(c, ClientRect(), col, colTo, mir, mirTo, border, grad, gradMirror, transparent, true, shape,
                      FMouseEnter, rounded);

  // The arrow, in a colour halfway between black and the border.
  c->Pen()->SetColor(BlendColors(clBlack, border == clNone ? clBlack : border, 50));
  const Integer cx = Width() / 2, cy = Height() / 2;
  auto line = [c](Integer x1, Integer y1, Integer x2, Integer y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  if (FScrollArrow == saLeft) {
    c->SetPixels(cx - 1, cy, c->Pen()->Color());
    line(cx, cy - 1, cx, cy + 2);
    line(cx + 1, cy - 2, cx + 1, cy + 3);
  } else if (FScrollArrow == saRight) {
    line(cx - 1, cy - 2, cx - 1, cy + 3);
    line(cx, cy - 1, cx, cy + 2);
    c->SetPixels(cx + 1, cy, c->Pen()->Color());
  }
}
