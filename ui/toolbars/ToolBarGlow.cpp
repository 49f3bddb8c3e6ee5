#include "ui/toolbars/ToolBarGlow.h"

#include "ui/controls/AdvGlowButton.h"
#include "ui/styles/AdvToolBarStylers.h"

// The interface is tried only when the class cast fails, so a control that is both counts as real
// and at most one pointer is set. A null Control gives an empty wrapper.
TToolBarGlow::TToolBarGlow(TControl* Control)
    : FReal(dynamic_cast<TAdvCustomGlowButton*>(Control)),
      FFace(FReal ? nullptr : dynamic_cast<IToolBarGlowButton*>(Control)) {}

Byte TToolBarGlow::GlowSizeState() const { return FReal ? Byte(FReal->ButtonSizeState()) : FFace->GlowSizeState(); }
Byte TToolBarGlow::GlowMinSizeState() const {
  return FReal ? Byte(FReal->MinButtonSizeState()) : FFace->GlowMinSizeState();
}
Byte TToolBarGlow::GlowMaxSizeState() const {
  return FReal ? Byte(FReal->MaxButtonSizeState()) : FFace->GlowMaxSizeState();
}
bool TToolBarGlow::GlowAutoSize() const { return FReal ? FReal->AutoSize() : FFace->GlowAutoSize(); }

Integer TToolBarGlow::GlowWidthForState(Byte State) {
  if (!FReal) return FFace->GlowWidthForState(State);
  // Only this subclass is asked to compute a size for another state; any other real button answers
  // with its current width, whatever State is.
  if (auto* b = dynamic_cast<TAdvGlowButton*>(FReal)) {
    TSize size{FReal->Width(), FReal->Height()};
    b->CalcSizeForState(TButtonSizeState(State), size);
    return size.cx;
  }
  return FReal->Width();
}

void TToolBarGlow::SetGlowSizeState(Byte State) {
  if (!FReal) {
    FFace->SetGlowSizeState(State);
    return;
  }
  FReal->SetButtonSizeState(TButtonSizeState(State));
  SizeGlowButtonNow(FReal);
}

void SizeGlowButtonNow(TControl* Control) {
  // An automatic glow button takes its size at its next paint; the ribbon
  // fitting measures groups right away, so the size is taken now.
  auto* b = dynamic_cast<TAdvGlowButton*>(Control);
  if (!b || !b->AutoSize()) return;
  TSize size{b->Width(), b->Height()};
  b->CalcSizeForState(b->ButtonSizeState(), size);
  Integer w = size.cx, h = size.cy;
  if (b->FOnSetButtonSize) b->FOnSetButtonSize(b, w, h);
  if (w != b->Width() || h != b->Height()) b->SetBounds(b->Left(), b->Top(), w, h);
}

String TToolBarGlow::GlowKeyTip() const { return FReal ? FReal->ShortCutHint() : FFace->GlowKeyTip(); }
void TToolBarGlow::ShowGlowKeyTip() {
  if (FReal)
    FReal->ShowShortCutHint();
  else
    FFace->ShowGlowKeyTip();
}
void TToolBarGlow::HideGlowKeyTip() {
  if (FReal)
    FReal->HideShortCutHint();
  else
    FFace->HideGlowKeyTip();
}

void TToolBarGlow::GlowKeyClick() {
  if (!FReal) {
    FFace->GlowKeyClick();
    return;
  }
  // Focus, repaint, the keyboard's click; a grouped button stays down.
  auto alive = FReal->AliveToken();
  if (FReal->CanFocus()) FReal->SetFocus();
  FReal->Invalidate();
  FReal->ExecuteClick();
  if (*alive && FReal->GroupIndex() > 0) FReal->SetDown(true);
}

TToolBarGlow GlowButtonOf(TControl* Control) { return TToolBarGlow(Control); }

Integer GlowAnimationPace() { return GlowAnimationInterval; }

bool IsGlowButton(const TControl* Control) {
  return dynamic_cast<const TAdvCustomGlowButton*>(Control) != nullptr ||
         dynamic_cast<const IToolBarGlowButton*>(Control) != nullptr;
}

bool IsSmallGlowButton(const TControl* Control) {
  auto glow = GlowButtonOf(const_cast<TControl*>(Control));
  // GlowGlyph and GlowLabel give true; an empty wrapper stops at the first test and gives false.
  return glow && glow.GlowSizeState() != GlowLarge;
}

bool ApplyStylerToGlowButton(TControl* Control, TCustomAdvToolBarStyler* Styler, bool Compact) {
  auto* b = dynamic_cast<TAdvCustomGlowButton*>(Control);
  if (!b || !Styler) return false;
  b->SetAppearance(Compact ? Styler->CompactGlowButtonAppearance() : Styler->GlowButtonAppearance());
  return true;
}
