// The timer component.
#include "classlib/ExtCtrls.h"

#include "classlib/Forms.h"

// Runs the timer, and draws and lays out panels, bevels, shapes, images and radio groups. Property
// setters store a value and then restart the timer, realign the children, rearrange the buttons or
// ask for a repaint; the Paint methods work from the stored fields. Panels and bevels share
// Frame3D, which shrinks the rectangle it is given so that successive frames nest. Callbacks hold
// a copy of the FAlive token and test it before they touch their object. Flags such as FChanging
// and FDrawing keep an object from reacting to changes it makes itself.
TTimer::~TTimer() {
  *FAlive = false;
  if (FId) KillTimer(nullptr, FId);
}

void TTimer::SetEnabled(bool Value) {
  // An unchanged value must not reach UpdateTimer, which would begin the running interval anew.
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}
void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}
void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

// Drops the running timer and sets a new one if all three conditions hold, so a change starts a
// full interval. FId is 0 while no timer runs.
void TTimer::UpdateTimer() {
  if (FId) KillTimer(nullptr, FId);
  FId = 0;
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  auto alive = FAlive;
  FId = SetTimer(nullptr, 0, FInterval, [this, alive](HWND, UINT, UINT_PTR, DWORD) {
    if (!*alive) return;
    try {
      Timer();
    } catch (...) {
      // The handler may free the timer and then throw; the exception is then reported with a null
      // sender.
      if (Application) Application->HandleException(*alive ? this : nullptr);
    }
  });
}

void TTimer::Timer() {
  // A copy: the handler may replace itself or free the timer.
  TNotifyEvent handler = FOnTimer;
  if (handler) handler(this);
}

// ==== Frames ==============================================================================
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  // Right and Bottom become the last pixels inside for drawing, and are turned back after the
  // loop. With Width 1, (0, 0, 10, 10) is drawn along 0 and 9 and comes back as (1, 1, 9, 9).
  --Rect.Bottom;
  --Rect.Right;
  for (Integer i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(TopColor);
    TPoint top[3] = {Point(Rect.Left, Rect.Bottom), Point(Rect.Left, Rect.Top), Point(Rect.Right, Rect.Top)};
    Canvas->Polyline(top, 3);
    Canvas->Pen()->SetColor(BottomColor);
    // A polyline leaves out its last point, so it runs to Left - 1 to cover the corner pixel. The
    // top right corner is likewise left to BottomColor.
    TPoint bottom[3] = {Point(Rect.Right, Rect.Top), Point(Rect.Right, Rect.Bottom), Point(Rect.Left - 1, Rect.Bottom)};
    Canvas->Polyline(bottom, 3);
    InflateRect(Rect, -1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// ==== TPanel ===============================================================================
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable, csParentBackground};
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  FParentColor = false;
}
void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  // Bevels take room from ClientRect, so the children are aligned again before the repaint.
  // SetAlignment moves only the caption and needs no Realign.
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(Integer Value) {
  FBevelWidth = std::max<Integer>(Value, 1);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Realign();
  Invalidate();
}
TRect TCustomPanel::ClientRect() const {
  TRect r = TCustomControl::ClientRect();
  // The insets add up on each side. A border width of 2, one bevel of width 1 and a single border
  // give 2 + 1 + 1 = 4, so a base area of 185 by 41 leaves 177 by 33.
  Integer inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  if (FBorderStyle == bsSingle) inset += 1;
  InflateRect(r, -inset, -inset);
  // Insets larger than half the panel would leave the right edge before the left, or the bottom
  // above the top.
  KeepRectUpright(r);
  return r;
}
void TCustomPanel::AlignControls(TControl* AControl, TRect& Rect) {
  // Replaces the caller's rectangle, so that aligned children stay inside the border and bevels.
  Rect = ClientRect();
  TCustomControl::AlignControls(AControl, Rect);
}
void TCustomPanel::CMTextChanged(TMessage& Message) {
  Invalidate();
  TCustomControl::CMTextChanged(Message);
}
void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  // The base class's rectangle is taken because the fill and the frames cover the insets that the
  // panel's own ClientRect leaves out. Each frame then shrinks r towards that inner area, where
  // the caption goes.
  TRect r = TCustomControl::ClientRect();
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (FBorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // A bvSpace bevel is drawn in the panel's own colour: it cannot be seen but still uses up its
    // width.
    if (cut == bvSpace) top = bottom = FColor;
    Frame3D(c, r, top, bottom, FBevelWidth);
  };
  bevel(FBevelOuter);
  InflateRect(r, -FBorderWidth, -FBorderWidth);
  bevel(FBevelInner);
  String text = Caption();
  if (text.empty()) return;
  c->SetFont(FFont);
  // A clear brush keeps the text from painting a background box over the panel.
  c->Brush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
  // Left alignment needs no flag, since DT_LEFT is zero.
  if (FAlignment == taCenter) flags |= DT_CENTER;
  else if (FAlignment == taRightJustify) flags |= DT_RIGHT;
  c->RequireState(false, true, true);
  RECT rr = r;
  DrawText(c->Handle(), text.c_str(), -1, &rr, flags);
}

// ==== TBevel ===============================================================================
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 50;
  FHeight = 50;
}
void TBevel::SetShape(TBevelShape Value) {
  FShape = Value;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle Value) {
  FStyle = Value;
  Invalidate();
}
void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  TRect r = ClientRect();
  c->Pen()->SetWidth(1);
  // LineTo leaves out its end point, so ending at FWidth or FHeight still covers the last pixel of
  // the control.
  auto line = [&](TColor col, Integer x1, Integer y1, Integer x2, Integer y2) {
    c->Pen()->SetColor(col);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (FShape) {
    case bsBox: Frame3D(c, r, c1, c2, 1); break;
    case bsFrame: {
      // Two frames of one colour each, a pixel apart, give a groove or ridge. At 50 by 50 the
      // first lies along 1 and 49 and the second along 0 and 48; the second is drawn later and
      // wins where they cross.
      TRect inner = Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
      Frame3D(c, inner, c2, c2, 1);
      TRect outer = Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
      Frame3D(c, outer, c1, c1, 1);
      break;
    }
    case bsTopLine: line(c1, 0, 0, FWidth, 0); line(c2, 0, 1, FWidth, 1); break;
    case bsBottomLine: line(c1, 0, FHeight - 2, FWidth, FHeight - 2); line(c2, 0, FHeight - 1, FWidth, FHeight - 1); break;
    case bsLeftLine: line(c1, 0, 0, 0, FHeight); line(c2, 1, 0, 1, FHeight); break;
    case bsRightLine: line(c1, FWidth - 2, 0, FWidth - 2, FHeight); line(c2, FWidth - 1, 0, FWidth - 1, FHeight); break;
    case bsSpacer: break;
  }
}

// ==== TShape ===============================================================================
TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 65;
  auto alive = FAlive;
  // Pen() hands out the shape's own pen, so a change made directly on it repaints only through
  // this handler; the brush below works alike.
  FPen->OnChange = [this, alive](TObject*) {
    if (*alive) Invalidate();
  };
  FBrush->OnChange = [this, alive](TObject*) {
    if (*alive) Invalidate();
  };
}
TShape::~TShape() = default;
void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}
void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(FPen.get());
  c->SetBrush(FBrush.get());
  Integer pw = FPen->Width();
  // The pen is centred on the outline, so the outline moves in by half its width. At a width of
  // 65, a pen of 3 gives x = 1 and w = 63, and the stroke reaches pixels 0 to 64.
  Integer x = pw / 2, y = x;
  Integer w = FWidth - pw + 1, h = FHeight - pw + 1;
  // A pen width of 0 would otherwise give FWidth + 1, one pixel beyond the control.
  if (pw == 0) {
    --w;
    --h;
  }
  // The equal-sided shapes take the shorter side and are centred along the longer one: 40 by 60
  // becomes 40 by 40, moved down by 10.
  if (w < h && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (FShape) {
    case stRectangle: case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect: case stRoundSquare: {
      Integer s = std::min(w, h) / 4;
      c->RoundRect(x, y, x + w, y + h, s, s);
      break;
    }
    case stEllipse: case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ==== TImage ===============================================================================
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
  auto alive = FAlive;
  FPicture->OnChange = [this, alive](TObject* s) {
    if (*alive) PictureChanged(s);
  };
}
TImage::~TImage() = default;
TCanvas* TImage::Canvas() {
  TGraphic* g = FPicture->Graphic();
  // Asking the empty picture for its bitmap gives it one, which is then sized to the control.
  if (!g) {
    TBitmap* b = FPicture->Bitmap();
    b->SetSize(FWidth, FHeight);
    g = b;
  }
  auto* bmp = dynamic_cast<TBitmap*>(g);
  if (!bmp) throw EInvalidOperation(u"Can only modify an image if it contains a bitmap");
  return bmp->Canvas();
}
void TImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}
void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}
void TImage::SetProportional(bool Value) {
  FProportional = Value;
  Invalidate();
}
void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  // With no picture yet only the field is kept; PictureChanged passes it on when one arrives.
  if (FPicture->Graphic()) FPicture->Graphic()->SetTransparent(Value);
  Invalidate();
}
void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // An empty picture leaves the size alone, so the control does not collapse to nothing.
  if (Value && FPicture->Width() > 0 && FPicture->Height() > 0) SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
}
void TImage::PictureChanged(TObject*) {
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
  if (FPicture->Graphic() && FTransparent) FPicture->Graphic()->SetTransparent(true);
  // Drawing may itself report a change of the picture; a repaint asked for then would lead to
  // another without end.
  if (!FDrawing) Invalidate();
}
TRect TImage::DestRect() const {
  Integer w = FPicture->Width(), h = FPicture->Height();
  Integer cw = FWidth, ch = FHeight;
  // Proportional without Stretch only shrinks a picture that is too large; together with Stretch
  // it enlarges as well.
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    if (FProportional && w > 0 && h > 0) {
      double xy = double(w) / h;
      // The full width is tried first. In a 100 by 100 control, a 200 by 100 picture has xy = 2
      // and becomes 100 by 50; a 100 by 200 one would need a height of 200, so the height is fixed
      // and it becomes 50 by 100.
      if (cw / xy <= ch) {
        h = Round(cw / xy);
        w = cw;
      } else {
        w = Round(ch * xy);
        h = ch;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // For a picture larger than the control the offsets are negative, which cuts it equally on both
  // sides: width 200 in 100 starts at -50.
  if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}
void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  FDrawing = true;
  try {
    // The base class must be named, because TImage::Canvas() returns the canvas of the picture's
    // bitmap and not that of the control.
    TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
  } catch (...) {
    // If the flag stayed set after an exception, later picture changes would no longer repaint.
    FDrawing = false;
    throw;
  }
  FDrawing = false;
}

// ==== TRadioGroup ============================================================================
TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TItemStrings>([this](Integer, Integer) { UpdateButtons(); })) {
  FControlStyle.Exclude(csAcceptsControls);
}
TCustomRadioGroup::~TCustomRadioGroup() {
  *FAlive = false;
  // reset() clears the pointer before it deletes the list, so a change reported during the
  // deletion stops at the first test in UpdateButtons.
  FItems.reset();
}
TRadioButton* TCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= static_cast<Integer>(FButtons.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FButtons[Index];
}
// Brings the buttons in line with Items: surplus ones are freed from the end, missing ones are
// added, and the rest are reused with new captions.
void TCustomRadioGroup::UpdateButtons() {
  if (!FItems) return;
  auto alive = FAlive;
  while (static_cast<Integer>(FButtons.size()) > FItems->Count()) {
    TRadioButton* b = FButtons.back();
    // Taken out of the list before it is freed, so the list never holds a dead button.
    FButtons.pop_back();
    FreeObject(b);
  }
  while (static_cast<Integer>(FButtons.size()) < FItems->Count()) {
    auto* b = CreateObject<TRadioButton>(nullptr);
    // The handler keeps the button, not its index; ButtonClick looks up the current position.
    b->OnClick = [this, alive, b](TObject*) {
      if (*alive) ButtonClick(b);
    };
    b->SetParent(this);
    FButtons.push_back(b);
  }
  // SetChecked can raise OnClick, and ButtonClick ignores it while this flag is set, so a rebuild
  // does not look like a user's choice.
  FChanging = true;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    FButtons[i]->SetCaption(FItems->Strings(i));
    FButtons[i]->SetChecked(i == FItemIndex);
    FButtons[i]->SetTabStop(i == FItemIndex || (FItemIndex < 0 && i == 0));
    FButtons[i]->SetEnabled(FEnabled);
  }
  FChanging = false;
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  ArrangeButtons();
}
void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  TRect r = ClientRect();
  Integer cols = std::max<Integer>(FColumns, 1);
  Integer n = static_cast<Integer>(FButtons.size());
  // Rounds up, so that the last column may be short. Buttons run down each column first: 7 in 3
  // columns give 3 rows, and button 4 stands in column 1, row 1, counted from 0.
  Integer rows = (n + cols - 1) / cols;
  Integer colWidth = (r.Width() - 10) / cols;
  Integer rowHeight = rows > 0 ? std::max<Integer>((r.Height() - 4) / rows, 1) : 1;
  for (Integer i = 0; i < n; ++i) {
    Integer col = i / rows, row = i % rows;
    // Buttons are at most 20 high and centred in their row; a row of 30 leaves 5 above.
    Integer h = std::min<Integer>(rowHeight, 20);
    FButtons[i]->SetBounds(r.Left + 8 + col * colWidth, r.Top + 2 + row * rowHeight + (rowHeight - h) / 2, colWidth - 2, h);
  }
}
void TCustomRadioGroup::WMSize(TMessage& Message) {
  TCustomGroupBox::WMSize(Message);
  ArrangeButtons();
}
void TCustomRadioGroup::ButtonClick(TRadioButton* Button) {
  if (FChanging) return;
  auto it = std::find(FButtons.begin(), FButtons.end(), Button);
  // Only the button that has become checked sets the index; a click event from one being unchecked
  // is dropped.
  if (it == FButtons.end() || !Button->Checked()) return;
  FItemIndex = static_cast<Integer>(it - FButtons.begin());
  Click();
}
void TCustomRadioGroup::SetItemIndex(Integer Value) {
  // An index out of range unchecks all the buttons instead of raising an error.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  if (FItemIndex == Value) return;
  FItemIndex = Value;
  FChanging = true;
  for (Integer i = 0; i < static_cast<Integer>(FButtons.size()); ++i) FButtons[i]->SetChecked(i == Value);
  FChanging = false;
  // Setting the index from code calls Click just as a user's choice does, but once and only when
  // the value changes.
  Click();
}
void TCustomRadioGroup::SetColumns(Integer Value) {
  FColumns = std::clamp<Integer>(Value, 1, 16);
  ArrangeButtons();
}

namespace {
const auto panelProps = TPublished<TCustomPanel>().Str(u"Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption);
// SetItemIndex turns an index beyond the present Items into -1, so code that sets both by name
// must fill Items first.
const auto radioGroupProps = TPublished<TCustomRadioGroup>()
                                 .Object(u"Items", &TCustomRadioGroup::Items)
                                 .Int(u"ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex);
}  // namespace
