// Speed buttons.
#include "classlib/Buttons.h"

#include "classlib/Forms.h"

// Draws a button with glyph and caption that can act once per click or stay down as one of a
// group. FDown is the lasting state, while FState is what shows at the moment; mouse handlers and
// setters change them, and Paint turns FState into edge, fill, glyph and text colour. Buttons
// under one parent with the same nonzero FGroupIndex are kept in step by UpdateExclusive. The
// glyph's change callback and MouseUp test a copy of FAlive before they touch the button.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks, csSetCaption, csReplicatable};
  FWidth = 23;
  FHeight = 22;
  FColor = clBtnFace;
  auto alive = FAlive;
  FGlyph->OnChange = [this, alive](TObject*) {
    if (*alive) Invalidate();
  };
}
TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}
void TSpeedButton::SetDown(bool Value) {
  // A button outside a group cannot stay down.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // With FAllowAllUp off, a button that is down goes up only when another of its group goes down,
  // through UpdateExclusive.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    // After a mouse press FState is bsDown, not bsUp, and MouseUp does the repainting itself.
    if (FState == bsUp) Invalidate();
    FState = bsExclusive;
  } else {
    FState = bsUp;
    Repaint();
  }
  if (Value) UpdateExclusive();
}
void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}
void TSpeedButton::UpdateExclusive() {
  // Without a parent there are no siblings to search, so nothing is passed on.
  if (FGroupIndex == 0 || !FParent) return;
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(FParent->Controls(i));
    if (!b || b == this || b->FGroupIndex != FGroupIndex) continue;
    if (FDown && b->FDown) {
      // Written directly, because SetDown(false) would refuse while FAllowAllUp is off.
      b->FDown = false;
      b->FState = bsUp;
      b->Invalidate();
    }
    // The setting belongs to the whole group, so the button that changed last hands its value to
    // the others.
    b->FAllowAllUp = FAllowAllUp;
  }
}
void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}
void TSpeedButton::SetGlyph(const TBitmap* Value) {
  FGlyph->Assign(Value);
  // Takes the number of glyphs from the shape of the strip, assuming square parts: 64 by 16 gives
  // 4. A strip of 80 by 16 would give 5, which is out of range, so FNumGlyphs stays as it was.
  if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
    Integer n = Value->Width() / Value->Height();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}
void TSpeedButton::SetNumGlyphs(Integer Value) {
  FNumGlyphs = std::clamp<Integer>(Value, 1, 4);
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
void TSpeedButton::SetSpacing(Integer Value) {
  FSpacing = Value;
  Invalidate();
}
void TSpeedButton::SetMargin(Integer Value) {
  // -1 stands for no margin, and Paint then centres the block.
  FMargin = std::max<Integer>(Value, -1);
  Invalidate();
}
void TSpeedButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && FEnabled) {
    if (!FDown) {
      FState = bsDown;
      Invalidate();
    }
    // Set for a button that is already down too, so that MouseUp can release it.
    FDragging = true;
  }
}
void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  // Starts from the state shown when the pointer is outside, so dragging off the button shows it
  // unpressed and dragging back presses it again.
  TButtonState s = FDown ? bsExclusive : bsUp;
  if (X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight()) s = FDown ? bsExclusive : bsDown;
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}
void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = FAlive;
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // A handler called by the inherited method may have freed the button, so the flag is read before
  // any member.
  if (!*alive || !FDragging) return;
  FDragging = false;
  bool doClick = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (FGroupIndex == 0) {
    FState = bsUp;
    FMouseInControl = false;
    Invalidate();
  } else if (doClick) {
    // This may be refused when the button is down and FAllowAllUp is off; it then stays down, yet
    // Click still follows.
    SetDown(!FDown);
    if (FDown) Repaint();
  } else {
    if (FDown) FState = bsExclusive;
    Repaint();
  }
  // Comes last, since a click handler may free the button and no member is used afterwards.
  if (doClick) Click();
}
void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMDialogChar(TMessage& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && FEnabled && FVisible && FParent && FParent->Showing()) {
    Click();
    // Marks the character as handled; other characters go on to the inherited method.
    Message.Result = 1;
    return;
  }
  TGraphicControl::CMDialogChar(Message);
}
void TSpeedButton::CMTextChanged(TMessage& Message) {
  Invalidate();
  TGraphicControl::CMTextChanged(Message);
}
void TSpeedButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::CMMouseEnter(Message);
  if (!FMouseInControl && FEnabled) {
    FMouseInControl = true;
    // Only a flat button looks different under the pointer, as its edge appears then.
    if (FFlat) Invalidate();
  }
}
void TSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::CMMouseLeave(Message);
  if (FMouseInControl) {
    FMouseInControl = false;
    if (FFlat) Invalidate();
  }
}
void TSpeedButton::CMEnabledChanged(TMessage& Message) {
  // Enabling the button again brings back the held state from FDown, which disabling left alone.
  FState = FEnabled ? (FDown ? bsExclusive : bsUp) : bsDisabled;
  TGraphicControl::CMEnabledChanged(Message);
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  bool pressed = FState == bsDown || FState == bsExclusive;
  // Brings FState in line with FEnabled before the glyph and the text colour are chosen from it.
  if (!FEnabled) FState = bsDisabled;
  else if (FState == bsDisabled) FState = FDown ? bsExclusive : bsUp;
  if (!FFlat || !FTransparent || pressed) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FState == bsExclusive && !FFlat ? clBtnHighlight : FColor);
    c->FillRect(r);
  }
  // A flat button at rest gets no edge; under the pointer or pressed it gets a thinner one than a
  // normal button.
  if (!FFlat || FMouseInControl || pressed) {
    RECT e = r;
    DrawEdge(c->Handle(), &e, pressed ? (FFlat ? BDR_SUNKENOUTER : EDGE_SUNKEN) : (FFlat ? BDR_RAISEDINNER : EDGE_RAISED),
             BF_RECT);
  }
  Integer offset = pressed ? 1 : 0;
  // Glyph and caption, laid out as one block.
  Integer gw = 0, gh = 0;
  if (!FGlyph->Empty()) {
    // Width of one part of the strip: 64 pixels with 4 glyphs gives 16.
    gw = FGlyph->Width() / std::max<Integer>(FNumGlyphs, 1);
    gh = FGlyph->Height();
  }
  c->SetFont(FFont);
  String text = Caption();
  RECT tr{0, 0, 0, 0};
  if (!text.empty()) {
    c->RequireState(false, false, true);
    // DT_CALCRECT only measures. As tr starts at 0,0, its right and bottom become the width and
    // height of the text, and both stay 0 for an empty caption.
    DrawText(c->Handle(), text.c_str(), -1, &tr, DT_CALCRECT | DT_SINGLELINE);
  }
  Integer tw = tr.right, th = tr.bottom;
  bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  // The gap counts only when there are both a glyph and a text to separate.
  Integer spacing = (gw > 0 && tw > 0) ? FSpacing : 0;
  Integer totalW = horizontal ? gw + spacing + tw : std::max(gw, tw);
  Integer totalH = horizontal ? std::max(gh, th) : gh + spacing + th;
  // The margin applies along the direction of the layout; the other direction is always centred. A
  // lone 16 pixel glyph in a width of 23 starts at (23 - 16) / 2 = 3.
  Integer x0 = FMargin >= 0 && horizontal ? FMargin : (FWidth - totalW) / 2;
  Integer y0 = FMargin >= 0 && !horizontal ? FMargin : (FHeight - totalH) / 2;
  Integer gx = x0, gy = y0, tx = x0, ty = y0;
  // Places both parts inside the block. For blGlyphLeft with x0 10, gw 16 and spacing 4, the text
  // starts at 30.
  switch (FLayout) {
    case blGlyphLeft: gy = y0 + (totalH - gh) / 2; tx = x0 + gw + spacing; ty = y0 + (totalH - th) / 2; break;
    case blGlyphRight: tx = x0; ty = y0 + (totalH - th) / 2; gx = x0 + tw + spacing; gy = y0 + (totalH - gh) / 2; break;
    case blGlyphTop: gx = x0 + (totalW - gw) / 2; tx = x0 + (totalW - tw) / 2; ty = y0 + gh + spacing; break;
    case blGlyphBottom: tx = x0 + (totalW - tw) / 2; ty = y0; gx = x0 + (totalW - gw) / 2; gy = y0 + th + spacing; break;
  }
  if (gw > 0) {
    Integer index = 0;
    // The strip holds normal, disabled, pressed and held pictures in that order. A state whose
    // picture is missing falls back to the first.
    if (FState == bsDisabled && FNumGlyphs > 1) index = 1;
    else if (FState == bsDown && FNumGlyphs > 2) index = 2;
    else if (FState == bsExclusive && FNumGlyphs > 3) index = 3;
    // The part is copied to its own bitmap so that it can be drawn transparent, letting the face
    // of the button show through.
    TBitmap part;
    part.SetSize(gw, gh);
    part.Canvas()->CopyRect(Rect(0, 0, gw, gh), FGlyph->Canvas(), Rect(index * gw, 0, index * gw + gw, gh));
    part.SetTransparent(true);
    c->Draw(gx + offset, gy + offset, &part);
  }
  if (tw > 0) {
    c->Brush()->SetStyle(bsClear);
    if (FState == bsDisabled) c->Font()->SetColor(clGrayText);
    c->RequireState(false, true, true);
    RECT t{tx + offset, ty + offset, tx + offset + tw, ty + offset + th};
    DrawText(c->Handle(), text.c_str(), -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

namespace {
// Built during static initialization, it ties property names to getters and setters. Down goes
// through SetDown, so setting it by name follows the group rules as well.
const auto speedProps = TPublished<TSpeedButton>()
                            .Str(u"Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption)
                            .Str(u"Hint", &TSpeedButton::Hint, &TSpeedButton::SetHint)
                            .Bool(u"ShowHint", &TSpeedButton::ShowHint, &TSpeedButton::SetShowHint)
                            .Bool(u"Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
}  // namespace
