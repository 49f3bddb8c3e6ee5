// The toolbar container: binding its children to the toolbar, the inner
// margin and the frame.
#include "ui/toolbars/AdvToolBarContainer.h"

#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/AdvToolBar.h"

// Without csOpaque the parent's background counts as visible behind the container, which Paint
// relies on.
TAdvToolBarContainer::TAdvToolBarContainer(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Exclude(csOpaque);
  FControlStyle.Include(csAcceptsControls);
  SetDoubleBuffered(true);
  FColor = std::make_unique<TGradientBackground>();
  FColor->OnChange = [this](TObject*) {
    TCustomControl::SetColor(FColor->Color());
    Invalidate();
  };
  FOfficeHint = std::make_unique<TAdvHintInfo>();
}

TAdvToolBarContainer::~TAdvToolBarContainer() = default;

// The handler captures the toolbar, not the container, so it must be hooked anew when the toolbar
// changes; SetAdvToolBar does this for its children. Before a toolbar is bound, nothing is hooked.
void TAdvToolBarContainer::HookGlowButton(TControl* C) {
  auto* g = dynamic_cast<TAdvCustomGlowButton*>(C);
  if (!g || !FAdvToolBar) return;
  TAdvCustomToolBar* t = FAdvToolBar;
  g->FOnInternalKeyDown = [t](TObject* Sender, Word& Key, TShiftState Shift) { t->ToolBarKeyDown(Sender, Key, Shift); };
}

void TAdvToolBarContainer::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (Value == FAdvToolBar) return;
  FAdvToolBar = Value;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(c)) item->FAdvToolBar = Value;
    HookGlowButton(c);
  }
  Invalidate();
}

// Glow buttons receive a copy of the styler's appearance. The style value is passed on just when
// the styler offers IKSStyle and is not tsCustom, and to children that offer the interface too.
void TAdvToolBarContainer::ApplyToolBarStyler() {
  if (!FAdvToolBar || !FAdvToolBar->CurrentToolBarStyler()) return;
  TCustomAdvToolBarStyler* s = FAdvToolBar->CurrentToolBarStyler();
  auto* styleSource = dynamic_cast<IKSStyle*>(static_cast<TComponent*>(s));
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) g->Appearance()->Assign(s->GlowButtonAppearance());
    if (styleSource && s->VUZStyle() != tsCustom)
      if (auto* target = dynamic_cast<IKSStyle*>(c)) target->SetComponentStyle(s->VUZStyle());
  }
}

void TAdvToolBarContainer::SetCaption(const String& Value) {
  FCaption = Value;
  Invalidate();
}

void TAdvToolBarContainer::SetLineColor(TColor Value) {
  FLineColor = Value;
  Invalidate();
}

void TAdvToolBarContainer::SetParentStyler(bool Value) {
  FParentStyler = Value;
  Invalidate();
}

void TAdvToolBarContainer::SetLine3D(bool Value) {
  FLine3D = Value;
  Invalidate();
}

// Accepts 0 to 14; other values are ignored and the old margin stays.
void TAdvToolBarContainer::SetMargins(Integer Value) {
  if (Value == FMargins || Value < 0 || Value > 14) return;
  FMargins = Value;
  KeepControlsInside();
}

// Moves children without resizing them. With width 100, margin 5 and a child 30 wide at 80, the
// right end 110 exceeds 95, so it moves to 65. The right and bottom limits are applied last and
// win when a child is too large for both.
void TAdvToolBarContainer::KeepControlsInside() {
  if (FInternalUpdating) return;
  // SetBounds can cause a new alignment, and AlignControls calls this method again; the flag stops
  // that recursion.
  FInternalUpdating = true;
  const Integer m = FMargins;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    Integer l = c->Left(), t = c->Top();
    if (l < m) l = m;
    if (t < m) t = m;
    if (l + c->Width() > Width() - m) l = Width() - m - c->Width();
    if (t + c->Height() > Height() - m) t = Height() - m - c->Height();
    if (l != c->Left() || t != c->Top()) c->SetBounds(l, t, c->Width(), c->Height());
  }
  FInternalUpdating = false;
}

// Aligned children are laid out inside the margin: a 100 by 60 area with margin 3 becomes 3, 3 to
// 97, 57.
void TAdvToolBarContainer::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Left += FMargins;
  Rect.Top += FMargins;
  Rect.Right -= FMargins;
  Rect.Bottom -= FMargins;
}

void TAdvToolBarContainer::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  KeepControlsInside();
}

void TAdvToolBarContainer::Loaded() {
  TCustomControl::Loaded();
  // A container built inside a toolbar binds itself to it.
  if (!FAdvToolBar)
    if (auto* t = dynamic_cast<TAdvCustomToolBar*>(Parent())) SetAdvToolBar(t);
  // Comes after the binding above, since without a toolbar there is no styler to apply.
  ApplyToolBarStyler();
  Invalidate();
}

// A zero LParam means a child is leaving, and nothing more is done then.
void TAdvToolBarContainer::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  auto* c = reinterpret_cast<TControl*>(Message.WParam);
  if (!c || !Message.LParam) return;
  HookGlowButton(c);
  if (ComponentState().Contains(csDesigning)) {
    // In the designer a new child goes to the right of the others: one at 10 with width 50 puts it
    // at 60, provided that lies within the container.
    Integer x = 0;
    for (Integer i = 0; i < ControlCount(); ++i)
      if (Controls(i) != c) x = std::max(x, Controls(i)->Left() + Controls(i)->Width());
    if (x > 0 && x < Width()) c->SetLeft(x);
  }
}

void TAdvToolBarContainer::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  Invalidate();
}

void TAdvToolBarContainer::Paint() {
  const Integer W = Width(), H = Height(), m = FMargin;
  TCanvas* c = Canvas();
  // The parent paints its own background under the container, so the
  // container looks transparent (gradients, pictures and all).
  if (TWinControl* parent = Parent(); parent && c->Handle()) {
    HDC dc = c->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, W, H);
    POINT old{};
    // Shifts the origin so the parent can draw in its own coordinates: with Left 40, the parent's
    // x = 40 lands on the container's x = 0.
    SetWindowOrgEx(dc, Left(), Top(), &old);
    // The parent's handlers may destroy the container. The token outlives it, and after the calls
    // no member is touched until it has been checked; RestoreDC needs just the local values.
    auto alive = AliveToken();
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (*alive) parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
    if (!*alive) return;
    // RestoreDC changed the selected objects behind the canvas's back, so the canvas must select
    // its own again.
    c->Refresh();
  }
  TColor line = FLineColor;
  bool line3D = FLine3D;
  if (FParentStyler && FAdvToolBar && FAdvToolBar->CurrentToolBarStyler()) {
    line = FAdvToolBar->CurrentToolBarStyler()->ContainerAppearance()->LineColor();
    line3D = FAdvToolBar->CurrentToolBarStyler()->ContainerAppearance()->Line3D();
  }
  // With no line colour the caption is left out as well as the frame.
  if (line == clNone) return;
  c->Brush()->SetStyle(bsClear);
  auto segment = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  const Integer top = m + 2;
  // Leaves a gap for the caption, which starts at x = 10: a text 40 wide gives a line from 0 to 9
  // and another from 51 on.
  auto topLine = [&](Integer y, TColor color) {
    if (FCaption.empty()) {
      segment(0, y, W - m, y, color);
    } else {
      const Integer tw = c->TextWidth(FCaption);
      segment(0, y, 9, y, color);
      segment(11 + tw, y, W - m, y, color);
    }
  };
  if (!FCaption.empty()) {
    c->Font()->SetColor(clBlack);
    c->TextOut(10, 0, FCaption);
  }
  topLine(top, line);
  if (line3D) topLine(top + 1, clWhite);
  segment(0, top, 0, H - m, line);
  segment(0, H - m, W - m, H - m, line);
  segment(W - m, H - m, W - m, top, line);
  // White lines one pixel beside the frame give it an etched look; with m = 2 the top line is at y
  // = 4 and its white partner at 5.
  if (line3D) {
    segment(1, m + 3, 1, H - m, clWhite);
    segment(1, H - m + 1, W - m + 1, H - m + 1, clWhite);
    segment(W - m + 1, H - m + 1, W - m + 1, m + 2, clWhite);
  }
}
