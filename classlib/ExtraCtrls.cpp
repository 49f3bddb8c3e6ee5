// A paint box, a scroll bar, a scroll box and a splitter.
#include "classlib/ExtraCtrls.h"

#include <QScrollBar>

#include <algorithm>

#include "platform/Gdi.h"

// ==== TPaintBox =====================================================================================
TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
}

void TPaintBox::Paint() {
  // Font and brush are set before OnPaint fires, so a handler that sets neither draws with the
  // control's own; no background is filled here.
  Canvas()->SetFont(FFont);
  Canvas()->Brush()->SetColor(FColor);
  Fire(OnPaint, this);
}

// ==== TScrollBar ====================================================================================
TScrollBar::TScrollBar(TComponent* AOwner) : TNativeControl(AOwner) {
  FWidth = 121;
  FHeight = 17;
  FTabStop = true;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121; during loading the bounds are
  // left alone.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  if (auto* b = qobject_cast<QScrollBar*>(FWidget))
    b->setOrientation(Value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  if (AMax < AMin) throw EInvalidOperation(u"Scroll bar property out of range");
  // The last page has to fit, so with Min 0, Max 100 and a page of 10 the top is 91; a page of 0
  // or 1 gives 100. A page larger than the range leaves Min as the top.
  Integer top = std::max(AMin, AMax - std::max(FPageSize - 1, 0));
  APosition = std::clamp(APosition, AMin, top);
  bool changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  PushToWidget();
  if (changed) Fire(OnChange, this);
}

void TScrollBar::SetPageSize(Integer Value) {
  if (Value < 0 || Value > FMax - FMin + 1 || Value == FPageSize) return;
  FPageSize = Value;
  // The old position is clamped to the new top: at 95 in a range of 0 to 100, a page growing to 10
  // moves it to 91 and fires OnChange.
  SetParams(FPosition, FMin, FMax);
}

void TScrollBar::SetSmallChange(Integer Value) {
  FSmallChange = std::max(1, Value);
  PushToWidget();
}

void TScrollBar::SetLargeChange(Integer Value) {
  FLargeChange = std::max(1, Value);
  PushToWidget();
}

void TScrollBar::PushToWidget() {
  auto* b = qobject_cast<QScrollBar*>(FWidget);
  if (!b) return;
  FUpdating = true;
  // The range goes in before the value, since Qt clamps a value to the range in force at that
  // moment.
  b->setRange(FMin, std::max(FMin, FMax - std::max(FPageSize - 1, 0)));
  b->setPageStep(std::max(FPageSize, FLargeChange));
  b->setSingleStep(FSmallChange);
  b->setValue(FPosition);
  FUpdating = false;
}

QWidget* TScrollBar::CreateNativeWidget() {
  auto* b = new QScrollBar(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  // PushToWidget works on FWidget, so the pointer has to be stored before the call.
  FWidget = b;
  PushToWidget();
  auto alive = FAlive;
  QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this, alive, b](int action) {
    // The captured flag can still be read once the scroll bar is gone; the other tests drop
    // actions from a replaced widget or raised during PushToWidget.
    if (!*alive || FWidget != b || FUpdating) return;
    TScrollCode code = scPosition;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      case QAbstractSlider::SliderMove: code = scTrack; break;
      default: code = scPosition; break;
    }
    // Qt has already moved the slider position here but not yet the value, so value() would still
    // give the old one.
    NativeScrolled(code, b->sliderPosition());
  });
  return b;
}

void TScrollBar::NativeScrolled(TScrollCode Code, Integer Pos) {
  Integer top = std::max(FMin, FMax - std::max(FPageSize - 1, 0));
  Pos = std::clamp(Pos, FMin, top);
  auto alive = FAlive;
  // The handler may change Pos, which SetPosition then clamps again, or free the bar, so no member
  // is touched before the flag is checked.
  Fire(OnScroll, this, Code, Pos);
  if (!*alive) return;
  SetPosition(Pos);
}

// ==== TScrollBox ====================================================================================
TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FWidth = 185;
  FHeight = 41;
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Invalidate();
}

void TScrollBox::ScrollBy(Integer DeltaX, Integer DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  DisableAlign();
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
  }
  EnableAlign();
  // The position runs against the movement: ScrollBy(0, -20) takes a child's top from 50 to 30 and
  // the position from 0 to 20.
  FScrollPos = Point(FScrollPos.x - DeltaX, FScrollPos.y - DeltaY);
  Invalidate();
}

void TScrollBox::ScrollInView(TControl* Control) {
  if (!Control || Control->Parent() != this) return;
  TRect client = ClientRect();
  Integer dx = 0, dy = 0;
  // Past the far edge the shift is the overhang, but at most Left, so the near edge stays visible.
  // In a client 185 wide, a control at 150 with width 60 moves by -25, one at 10 with width 300
  // only by -10.
  if (Control->Left() < 0) dx = -Control->Left();
  else if (Control->Left() + Control->Width() > client.Right)
    dx = -std::min(Control->Left(), Control->Left() + Control->Width() - client.Right);
  if (Control->Top() < 0) dy = -Control->Top();
  else if (Control->Top() + Control->Height() > client.Bottom)
    dy = -std::min(Control->Top(), Control->Top() + Control->Height() - client.Bottom);
  ScrollBy(dx, dy);
}

void TScrollBox::Paint() {
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(ClientRect());
  if (FBorderStyle != bsNone) {
    RECT r = ClientRect();
    DrawEdge(Canvas()->Handle(), &r, EDGE_SUNKEN, BF_RECT);
  }
}

// ==== TSplitter =====================================================================================
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  FAlign = alLeft;
  FWidth = 3;
  FHeight = 100;
  FCursor = crHSplit;
  FColor = clBtnFace;
}

void TSplitter::SetBeveled(bool Value) {
  FBeveled = Value;
  Invalidate();
}

TControl* TSplitter::FindControl() const {
  if (!FParent || (FAlign != alLeft && FAlign != alRight && FAlign != alTop && FAlign != alBottom)) return nullptr;
  // The visible control of the same alignment that touches the splitter on
  // the side it is aligned to.
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != FAlign) continue;
    bool touches = false;
    switch (FAlign) {
      // The edges must meet exactly: a control at 0 with width 150 matches a splitter at 150, not
      // one at 151.
      case alLeft: touches = c->Left() + c->Width() == FLeft; break;
      case alRight: touches = c->Left() == FLeft + FWidth; break;
      case alTop: touches = c->Top() + c->Height() == FTop; break;
      case alBottom: touches = c->Top() == FTop + FHeight; break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(r);
  if (FBeveled) {
    RECT e = r;
    DrawEdge(Canvas()->Handle(), &e, EDGE_RAISED, BF_RECT);
  }
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FControl = FindControl();
  if (!FControl) return;
  FDown = true;
  bool horizontal = FAlign == alLeft || FAlign == alRight;
  // Adding FLeft or FTop gives the pointer in the parent's coordinates, which stay comparable when
  // the splitter itself moves during the drag.
  FDownPos = horizontal ? FLeft + X : FTop + Y;
  FStartSize = horizontal ? FControl->Width() : FControl->Height();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDown || !FControl) return;
  bool horizontal = FAlign == alLeft || FAlign == alRight;
  MoveTo(horizontal ? FLeft + X : FTop + Y);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDown) return;
  FDown = false;
  if (FControl) Fire(OnMoved, this);
  FControl = nullptr;
}

void TSplitter::MoveTo(Integer Pos) {
  Integer delta = Pos - FDownPos;
  // A control on the right or bottom grows as the pointer moves back: from a start size of 150, a
  // move of -30 gives 180. Counting from FStartSize keeps earlier clamping from adding up.
  if (FAlign == alRight || FAlign == alBottom) delta = -delta;
  Integer size = FStartSize + delta;
  // Room left for the other controls: what the parent's client area holds
  // besides the resized control, the splitter and the other controls of
  // the same kind must keep MinSize.
  bool horizontal = FAlign == alLeft || FAlign == alRight;
  TRect client = FParent->ClientRect();
  Integer total = horizontal ? client.Width() : client.Height();
  Integer used = 0;
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (c == FControl || !c->Visible()) continue;
    bool sameAxis = horizontal ? (c->Align() == alLeft || c->Align() == alRight)
                               : (c->Align() == alTop || c->Align() == alBottom);
    if (sameAxis) used += horizontal ? c->Width() : c->Height();
  }
  // The splitter is aligned too and so is part of used: a client width of 400, a splitter of 3 and
  // a MinSize of 30 leave at most 367.
  Integer most = total - used - FMinSize;
  size = std::min(size, most);
  // Applied last, so MinSize wins when the parent is too small for both limits.
  size = std::max(size, FMinSize);
  bool accept = true;
  // The handler can change size or refuse it; what it leaves is applied without another clamp.
  Fire(OnCanResize, this, size, accept);
  if (!accept) return;
  Integer current = horizontal ? FControl->Width() : FControl->Height();
  if (size == current) return;
  if (horizontal) FControl->SetWidth(size);
  else FControl->SetHeight(size);
}
