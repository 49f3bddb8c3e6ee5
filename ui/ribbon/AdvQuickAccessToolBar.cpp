// The quick access toolbar: its layout in the caption or below the ribbon,
// the overflow popup, the customize and application buttons, key tips and
// painting, and the small vista button it uses.
#include "ui/ribbon/AdvQuickAccessToolBar.h"

#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/SysUtils.h"
#include "platform/Menus.h"
#include "platform/Metrics.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/OptionSelector.h"

namespace {
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool Loading(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool IsBeingDestroyed(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
}  // namespace

// ---- Small arrow button ------------------------------------------------------------

TAdvVistaButton::TAdvVistaButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FAppearance(std::make_unique<TGlowButtonAppearance>()) {
  // The constructor sets a stand-alone size. The toolbar gives its own arrow buttons their width
  // from FButtonWidth and their height from the layout.
  SetBounds(0, 0, 23, 22);
  TControlStyle style = ControlStyle();
  // Capturing the mouse means the release still reaches this button when the pointer has left it
  // in between. Without that, FMouseDown would stay set and the pressed face would remain.
  style.Include(csCaptureMouse);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetParentFont(true);
  Font()->SetName(u"Tahoma");
  SetShowHint(false);
  // The appearance object holds a callback with a raw pointer to this button, so a changed colour
  // repaints at once. The destructor has to detach it again.
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
}

// The callback is cut before the members go, so nothing the appearance does while it is torn down
// can call Invalidate on a half-destroyed button.
TAdvVistaButton::~TAdvVistaButton() { FAppearance->OnChange = nullptr; }

void TAdvVistaButton::SetScrollArrow(TScrollArrow Value) {
  FScrollArrow = Value;
  Invalidate();
}

void TAdvVistaButton::SetArrowStyle(TArrowStyle Value) {
  if (FArrowStyle == Value) return;
  FArrowStyle = Value;
  Invalidate();
}

// FDown is a latch set from outside, separate from FMouseDown, which follows the physical mouse
// button. The toolbar uses it to keep an arrow button looking pressed while its popup or menu is
// open; Paint treats either flag as held.
void TAdvVistaButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  Invalidate();
}

void TAdvVistaButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::CMMouseEnter(Message);
  // FMouseEnter doubles as a guard: a repeated enter message does not fire OnMouseEnter again
  // until a leave has come in between. A latched button is not repainted here, since Paint ranks
  // the held colours above the hot ones.
  if (Designing(this) || FMouseEnter) return;
  FMouseEnter = true;
  if (Enabled() && !FDown) Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvVistaButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::CMMouseLeave(Message);
  if (Designing(this) || !FMouseEnter) return;
  FMouseEnter = false;
  if (Enabled() && !FDown) Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TAdvVistaButton::WMEraseBkgnd(TMessage& Message) {
  Message.Result = 1;
  TGraphicControl::WMEraseBkgnd(Message);
}

void TAdvVistaButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || Designing(this)) return;
  FMouseDown = true;
  Invalidate();
}

void TAdvVistaButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Designing(this)) return;
  Invalidate();
  FMouseDown = false;
  if (Enabled()) Click();
}

// One colour set is picked by rank: disabled, then held, then hot. In the normal state no face is
// drawn, and the normal border colour only serves to tint the glyph. The glyph is drawn last so
// that it lies on top of the face.
void TAdvVistaButton::Paint() {
  TCanvas* c = Canvas();
  const TGlowButtonAppearance* a = FAppearance.get();
  const bool held = FMouseDown || FDown;
  TColor border = a->BorderColor(), col = a->Color(), colTo = a->ColorTo(), mir = a->ColorMirror(),
         mirTo = a->ColorMirrorTo();
  TGDIPGradient grad = a->Gradient(), gradMirror = a->GradientMirror();
  bool face = true;
  if (!Enabled()) {
    border = a->BorderColorDisabled();
    col = a->ColorDisabled();
    colTo = a->ColorDisabledTo();
    mir = a->ColorMirrorDisabled();
    mirTo = a->ColorMirrorDisabledTo();
    grad = a->GradientDisabled();
    gradMirror = a->GradientMirrorDisabled();
  } else if (held) {
    // Only a stand-alone button changes its border when held. In other positions the normal border
    // colour stays, while the fill still switches to the down colours.
    if (FButtonPosition == bpStandalone) border = a->BorderColorDown();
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
    face = false;  // the normal state shows only the glyph
  }
  FLastPaintedFace = face;
  if (face)
    DrawVistaButtonFace(c, ClientRect(), col, colTo, mir, mirTo, border, grad, gradMirror,
                        FTransparent && !FMouseEnter && !FMouseDown, true, Integer(FButtonPosition), FMouseEnter,
                        true);

  // The glyph colour is black mixed with the border colour of the current state. clNone is a
  // marker and not a mixable colour, so black takes its place and the glyph comes out plain black.
  const TColor pen = BlendColors(clBlack, border == clNone ? clBlack : border, 50);
  c->Pen()->SetColor(pen);
  const Integer cx = Width() / 2, cy = Height() / 2;
  auto line = [c](Integer x1, Integer y1, Integer x2, Integer y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  const TRect r = ClientRect();
  switch (FScrollArrow) {
    case saLeft:
      // LineTo leaves out its end pixel, so the strokes run 1, 3 and 5 pixels high and form a
      // solid triangle. In a 23 by 22 button the centre is (11, 11): one pixel at x 10, rows 10 to
      // 12 at x 11, and rows 9 to 13 at x 12.
      c->SetPixels(cx - 1, cy, pen);
      line(cx, cy - 1, cx, cy + 2);
      line(cx + 1, cy - 2, cx + 1, cy + 3);
      break;
    case saRight:
      if (FArrowStyle == asSingle) {
        line(cx - 1, cy - 2, cx - 1, cy + 3);
        line(cx, cy - 1, cx, cy + 2);
        c->SetPixels(cx + 1, cy, pen);
      } else if (FArrowStyle == asDouble) {
        // The double arrow is measured from the right edge, not the centre. Black strokes come
        // first, then white ones one pixel to the right and lower, which gives an engraved look.
        // With a right edge of 23, the black strokes start at x 17 and 13, the white ones at 18
        // and 14.
        const Integer rt = r.Right, y0 = r.Top + 6;
        c->Pen()->SetColor(clBlack);
        line(rt - 6, y0 + 5, rt - 6, y0 + 8);
        line(rt - 6, y0 + 6, rt - 4, y0 + 6);
        line(rt - 10, y0 + 5, rt - 10, y0 + 8);
        line(rt - 10, y0 + 6, rt - 8, y0 + 6);
        c->Pen()->SetColor(clWhite);
        line(rt - 5, y0 + 7, rt - 5, y0 + 9);
        line(rt - 5, y0 + 7, rt - 3, y0 + 7);
        line(rt - 9, y0 + 7, rt - 9, y0 + 9);
        line(rt - 9, y0 + 7, rt - 7, y0 + 7);
      }
      break;
    case saBottom: {
      // A short bar with a triangle below it, measured from the lower right corner. At 23 by 22,
      // rt is 23 and bt is 18, so the bar lies on row 9 and the triangle runs from row 12 to its
      // tip on row 15. The white lines follow as the highlight.
      const Integer rt = r.Right, bt = r.Bottom - 4;
      c->Pen()->SetColor(clBlack);
      line(rt - 10, bt - 9, rt - 5, bt - 9);
      c->Brush()->SetColor(clBlack);
      const TPoint tri[3] = {Point(rt - 10, bt - 6), Point(rt - 4, bt - 6), Point(rt - 7, bt - 3)};
      c->Polygon(tri, 3);
      c->Pen()->SetColor(clWhite);
      line(rt - 10, bt - 8, rt - 5, bt - 8);
      line(rt - 10, bt - 5, rt - 7, bt - 2);
      line(rt - 7, bt - 2, rt - 5, bt - 5);
      break;
    }
    default:
      break;
  }
}

// ---- Quick access toolbar: creation ------------------------------------------------

TAdvCustomQuickAccessToolBar::TAdvCustomQuickAccessToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  // Glass needs composition, which our profile never has.
  FIsAeroVista = false;
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  // An opaque control promises to cover its whole area. Paint can return without drawing, for
  // example during an update or with no pager or styler, so the promise must not be made.
  style.Exclude(csOpaque);
  SetControlStyle(style);
  SetDoubleBuffered(true);
  SetBounds(0, 0, 100, 22);
  // AppButtonClick reads the time through this function. Replacing it makes the double-click
  // timing follow another clock.
  TickSource = [] { return GetTickCount(); };
}

TAdvCustomQuickAccessToolBar::~TAdvCustomQuickAccessToolBar() = default;

void TAdvCustomQuickAccessToolBar::Loaded() {
  // The base call has to come first because it ends the loading state. PositionControls and
  // UpdateOverflow do nothing while loading, so the LayoutChain call below is the first one that
  // really places the controls.
  TCustomControl::Loaded();
  UpdateAppButton();
  LayoutChain();
  ApplyStylerToControls();
}

void TAdvCustomQuickAccessToolBar::SetParent(TWinControl* AParent) {
  // Only a ribbon pager may hold the toolbar, because size, styler and caption state are all read
  // from it. Null is allowed and detaches. The check throws before anything has changed.
  if (AParent && !IsRibbonPager(AParent)) throw Exception(u"Invalid Parent");
  // When a toolbar in glass mode moves from one parent to another at run time, glass is kept only
  // if the new pager sits directly on a TAdvToolBarForm.
  if (FIsAeroVista && !Designing(this) && Parent() && AParent &&
      !(AParent->Parent() && AParent->Parent()->InheritsFrom(u"TAdvToolBarForm")))
    SetAeroVista(false);
  TCustomControl::SetParent(AParent);
}

TAdvToolBarPager* TAdvCustomQuickAccessToolBar::Pager() const { return dynamic_cast<TAdvToolBarPager*>(Parent()); }

TCustomAdvToolBarStyler* TAdvCustomQuickAccessToolBar::GetPagerStyler() const {
  TAdvToolBarPager* p = Pager();
  return p ? p->CurrentToolBarStyler() : nullptr;
}

bool TAdvCustomQuickAccessToolBar::IsOffice2013Style() const {
  TAdvToolBarPager* p = Pager();
  return p && p->UsesOffice2013Look();
}

bool TAdvCustomQuickAccessToolBar::IsSpecial(const TControl* C) const {
  // These are the toolbar's own parts. They are left out of the control list, the width sum and
  // Clear, so they neither overflow nor get freed with the user's controls.
  return C == FScrollButton || C == FCustomizeButton || C == FApp || C == FOverflowWindow ||
         C == FOverflowWindowPanel;
}

// ---- Controls ----------------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::AddToolBarControl(TControl* AControl) {
  if (!AControl || AControl->Parent() == this) return;
  // RebuildControlList orders controls by their Left, so placing a new one at the right edge at
  // design time makes it the last. At run time the control keeps the Left it came with, and that
  // decides its place.
  if (Designing(this)) AControl->SetBounds(Width(), AControl->Top(), AControl->Width(), AControl->Height());
  AControl->SetParent(this);
}

// The control is detached but not freed. It can sit on the toolbar, in the hidden list or in the
// popup panel, so all three are cleared before the layout closes the gap.
void TAdvCustomQuickAccessToolBar::RemoveToolBarControl(TControl* AControl) {
  if (!AControl) return;
  if (AControl->Parent() == this) AControl->SetParent(nullptr);
  FHiddenCtrlList.erase(std::remove(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), AControl), FHiddenCtrlList.end());
  if (FOverflowWindowPanel) FOverflowWindowPanel->RemoveControl(AControl);
  LayoutChain();
}

void TAdvCustomQuickAccessToolBar::Clear() {
  if (IsBeingDestroyed(this)) return;
  // The controls are gathered first, because freeing one changes the child list being walked. A
  // parked overflow control is both a child and in the hidden list, so the second loop checks for
  // duplicates; otherwise it would be freed twice.
  std::vector<TControl*> doomed;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (!IsSpecial(Controls(i))) doomed.push_back(Controls(i));
  for (TControl* c : FHiddenCtrlList)
    if (!IsSpecial(c) && std::find(doomed.begin(), doomed.end(), c) == doomed.end()) doomed.push_back(c);
  // Both lists are emptied before the first control is freed. A free can trigger a new layout,
  // which must not find pointers to controls that are already gone.
  FHiddenCtrlList.clear();
  FCtrlList.clear();
  if (FOverflowWindowPanel) FOverflowWindowPanel->ClearControls();
  for (TControl* c : doomed) FreeObject(c);
  if (FShowCustomizeOption && FCustomizeButton) FCustomizeButton->SetVisible(true);
  if (FScrollButton) FScrollButton->SetVisible(false);
  LayoutChain();
}

void TAdvCustomQuickAccessToolBar::BeginUpdate() {
  // Pairs may be nested; layout and painting wait while the count is above zero. Calls made while
  // the toolbar is hidden are not counted, and CMVisibleChanged lays it out when it is shown
  // again.
  if (!Visible()) return;
  ++FUpdateCount;
}

void TAdvCustomQuickAccessToolBar::EndUpdate() {
  // An extra EndUpdate with no open update is ignored, so the count cannot drop below zero. Only
  // the outermost one repaints and runs the layout, once for all changes made in between.
  if (!Visible() || FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    Invalidate();
    LayoutChain();
  }
}

void TAdvCustomQuickAccessToolBar::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  // The toolbar moves controls itself while it fills the popup, brings controls back or creates
  // its arrow buttons. Those moves arrive here too and are skipped, or a second layout would start
  // inside the first and alter the lists being walked.
  if (FInternalUpdatingControlPos || IsBeingDestroyed(this)) return;
  auto* c = reinterpret_cast<TControl*>(Message.WParam);
  if (!c || c == FOverflowWindow || c == FOverflowWindowPanel) return;
  const bool inserting = Message.LParam != 0;
  if (inserting) {
    // A control freed while it waits in the overflow popup must leave the
    // hidden list too.
    c->FreeNotification(this);
    if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(c)) {
      b->SetAdvQuickAccessToolBar(this);
      b->SetGlyphOffset(1);
    }
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c); g && c != FApp) {
      TCustomAdvToolBarStyler* s = GetPagerStyler();
      // During loading no look is assigned here, because Loaded applies the styler to all glow
      // buttons in one go at the end.
      if (s && !Loading(this) && !IsBeingDestroyed(c)) g->SetAppearance(s->GlowButtonAppearance());
      if (!Designing(this) && !IsBeingDestroyed(c)) {
        // A button may be sitting in the overflow popup when it is used. Clicking it or opening
        // its drop-down therefore closes the popup; on the toolbar itself the call finds no
        // visible popup and does nothing.
        g->FOnInternalClick = [this](TObject*) { HideOverflowWindow(); };
        g->FOnInternalDropDown = [this](TObject*) { HideOverflowWindow(); };
        g->FInternalIsOnGlassQAT = FIsAeroVista;
      }
    }
  } else {
    // A control taken away is not kept among the hidden ones either (unless
    // it only moved to the overflow panel).
    if (!FOverflowWindowPanel || c->Parent() != FOverflowWindowPanel)
      FHiddenCtrlList.erase(std::remove(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), c), FHiddenCtrlList.end());
  }
  LayoutChain();
}

void TAdvCustomQuickAccessToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove || IsBeingDestroyed(this)) return;
  // The image lists go through their setters, not a plain null assignment, so that the items
  // adjust their size and the toolbar repaints. The other pointers are just cleared, which lets
  // the null checks elsewhere work and allows the parts to be created anew.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
  if (AComponent == FDropDownPopupMenu) FDropDownPopupMenu = nullptr;
  FHiddenCtrlList.erase(std::remove(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), AComponent), FHiddenCtrlList.end());
  FCtrlList.erase(std::remove(FCtrlList.begin(), FCtrlList.end(), AComponent), FCtrlList.end());
  if (AComponent == FScrollButton) FScrollButton = nullptr;
  if (AComponent == FCustomizeButton) FCustomizeButton = nullptr;
  if (AComponent == FOverflowWindow) FOverflowWindow = nullptr;
  if (AComponent == FOverflowWindowPanel) FOverflowWindowPanel = nullptr;
  if (AComponent == FApp) FApp = nullptr;
}

// ---- Layout ------------------------------------------------------------------------

TRect TAdvCustomQuickAccessToolBar::GetPaintRect() const {
  TRect r = ClientRect();
  // At full size the whole client area is painted. In the caption looks other than scenic and
  // Office 2013, the right part is kept free for the arrow button, which lies outside the painted
  // band.
  if (FFullSize) return r;
  if (GetScenicRibbonFlag() || IsOffice2013Style()) {
    r.Left -= 1;
    r.Right += 1;
    r.Top += 1;
  } else {
    r.Right -= FButtonWidth + FButtonGap;
    r.Top += 3;
  }
  return r;
}

Integer TAdvCustomQuickAccessToolBar::GetLeftMargin() const {
  if (FFullSize) return 4;
  if ((GetGlassFlag() && GetScenicRibbonFlag()) || IsOffice2013Style()) return 11;
  // The margin clears the hollow left end, whose curve grows with the height. A height of 22 gives
  // 13. Paint uses the same margin to find where the outline of that end stops.
  return Height() / 2 + 2;
}

Integer TAdvCustomQuickAccessToolBar::GetRightMargin() const {
  if (FFullSize) return 4;
  if ((GetGlassFlag() && GetScenicRibbonFlag()) || IsOffice2013Style()) return 5;
  return 12;
}

TRect TAdvCustomQuickAccessToolBar::GetButtonsRect() const {
  TRect r = GetPaintRect();
  // The left edge is set outright, so the shift made by GetPaintRect does not count there, while
  // the right margin is taken off the painted edge. A normal caption toolbar 22 high gets rows 3
  // to 20, so 18 pixels in which to centre the buttons.
  r.Left = GetLeftMargin();
  r.Right -= GetRightMargin();
  r.Bottom -= 1;
  return r;
}

TRect TAdvCustomQuickAccessToolBar::GetScrollButtonRect() const {
  // The scroll and customize buttons share this slot at the right edge. PositionControls places
  // the customize button while nothing is hidden and the scroll button once something is.
  return Rect(Width() - FButtonWidth, 1, Width(), Height());
}

// This is the width at which everything would fit, overflowed controls included. If they were left
// out, UpdateSize would keep the toolbar small and they could not return. Three buttons of 23, one
// of them hidden, at height 22 in the normal caption look need 69 + 13 + 12 = 94, plus
// FButtonWidth and FButtonGap.
Integer TAdvCustomQuickAccessToolBar::GetNeededWidth() const {
  const bool design = Designing(this);
  Integer w = 0;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if ((!c->Visible() && !design) || IsSpecial(c)) continue;
    // A parked control is still a child of the toolbar. It is skipped here because the loop over
    // the hidden list below adds its width.
    if (std::find(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), c) != FHiddenCtrlList.end()) continue;
    w += c->Width();
  }
  for (TControl* c : FHiddenCtrlList)
    if (!IsSpecial(c)) w += c->Width();
  return w + GetLeftMargin() + GetRightMargin() + FButtonWidth + FButtonGap;
}

void TAdvCustomQuickAccessToolBar::RebuildControlList() {
  FCtrlList.clear();
  const bool design = Designing(this);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if ((!c->Visible() && !design) || IsSpecial(c)) continue;
    if (std::find(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), c) != FHiddenCtrlList.end()) continue;
    // Insertion sort by Left. The strict comparison puts a control after those with the same Left,
    // so ties keep their child order. With Lefts of 0, 46 and 23, the third control is inserted
    // before the second.
    auto at = std::find_if(FCtrlList.begin(), FCtrlList.end(), [c](TControl* o) { return o->Left() > c->Left(); });
    FCtrlList.insert(at, c);
  }
  PurgeHiddenControls();
}

void TAdvCustomQuickAccessToolBar::PurgeHiddenControls() {
  // A hidden entry is valid only while its control belongs to the toolbar or to the popup panel.
  // Anything given to another parent has left for good. The test reads the control, so freed ones
  // must already have been dropped, which Notification does.
  FHiddenCtrlList.erase(std::remove_if(FHiddenCtrlList.begin(), FHiddenCtrlList.end(),
                                       [this](TControl* c) {
                                         return c->Parent() != this &&
                                                (!FOverflowWindowPanel || c->Parent() != FOverflowWindowPanel);
                                       }),
                        FHiddenCtrlList.end());
}

void TAdvCustomQuickAccessToolBar::UpdateSize() {
  TAdvToolBarPager* p = Pager();
  if (!p || FInternalUpdatingSize) return;
  // The flag stops a resize from starting another one. The base SetBounds is called by name below,
  // because this class's own override would run the layout again.
  FInternalUpdatingSize = true;
  const TRect q = p->GetQATRect();
  if (FFullSize) {
    TCustomControl::SetBounds(q.Left, q.Top, std::max(GetMinWidth(), q.Width()), q.Height());
  } else if (p->Caption()->Visible() && q.Right >= 0) {
    // The toolbar takes the width it needs, limited by the pager's slot but not below the minimum.
    // With a slot of 200, a need of 94 gives 94 and a need of 260 gives 200; the rest then
    // overflows. With the caption hidden or a negative right edge, the old bounds stay.
    TCustomControl::SetBounds(q.Left, q.Top, std::max(GetMinWidth(), std::min(GetNeededWidth(), q.Width())),
                              q.Height());
  }
  FInternalUpdatingSize = false;
}

void TAdvCustomQuickAccessToolBar::PositionControls(bool UpdateSizeToo) {
  // During loading, inside an update or in a nested call nothing is moved; Loaded, EndUpdate or
  // the outer call does the work.
  if (Loading(this) || FUpdateCount > 0 || FInternalUpdatingControlPos) return;
  FInternalUpdatingControlPos = true;
  const TRect r = GetButtonsRect();
  // The extra 15 pixels make room for the application icon. In the Office 2013 look the margin is
  // 11, so the first button starts at 26, past the 16-pixel icon and the divider that Paint draws
  // at x 21.
  Integer x = ((GetScenicRibbonFlag() || IsOffice2013Style()) && !FFullSize) ? r.Left + 15 : r.Left;
  auto hidden = [this](TControl* c) {
    return std::find(FHiddenCtrlList.begin(), FHiddenCtrlList.end(), c) != FHiddenCtrlList.end();
  };
  for (TControl* c : FCtrlList) {
    if (hidden(c)) {
      c->SetBounds(c->Left(), -c->Height() - 2, c->Width(), c->Height());
      continue;
    }
    // Each control is centred in height and starts where the last one ended. In an 18-pixel band
    // that begins at row 3, a 16-pixel button lands on row 4.
    c->SetBounds(x, r.Top + (r.Height() - c->Height()) / 2, c->Width(), c->Height());
    x += c->Width();
  }
  // Hidden controls still on the toolbar are parked above it.
  for (TControl* c : FHiddenCtrlList)
    if (c->Parent() == this) c->SetBounds(c->Left(), -c->Height() - 2, c->Width(), c->Height());
  // At full size the customize button follows the last control. Otherwise it sits at the right
  // end. With hidden controls present, it leaves its place to the scroll button.
  if (FCustomizeButton && FCustomizeButton->Visible() && FHiddenCtrlList.empty()) {
    Integer left = FFullSize ? x
                   : (GetScenicRibbonFlag() || IsOffice2013Style()) ? GetScrollButtonRect().Left
                                                                    : Width() - FCustomizeButton->Width();
    FCustomizeButton->SetBounds(left, r.Top, FCustomizeButton->Width(), r.Bottom - r.Top);
  }
  if (FScrollButton && FScrollButton->Visible() && !FHiddenCtrlList.empty()) {
    Integer left = FFullSize ? x : GetScrollButtonRect().Left;
    FScrollButton->SetBounds(left, r.Top, FScrollButton->Width(), r.Bottom - r.Top);
  }
  FInternalUpdatingControlPos = false;
  if (UpdateSizeToo) UpdateSize();
}

// Decides from the controls' present Left values which of them fit, so PositionControls must have
// run before. It only changes the lists, the arrow buttons and the Left of returning controls; a
// second PositionControls is needed to park or line them up.
void TAdvCustomQuickAccessToolBar::UpdateOverflow() {
  TAdvToolBarPager* p = Pager();
  if (!p || FUpdateCount > 0 || FInternalUpdatingControlPos || FInternalUpdatingSize || Loading(this)) return;
  if ((GetScenicRibbonFlag() || IsOffice2013Style()) && FApp) FApp->SetVisible(p->Caption()->Visible());
  Integer limit = GetButtonsRect().Right;
  if ((GetGlassFlag() && GetScenicRibbonFlag()) || IsOffice2013Style()) limit -= 14;
  // Everything from the first control past the limit goes, even a narrower one that would still
  // fit, so the order is kept. With a limit of 70 and three 23-pixel buttons from 13, the right
  // edges are 36, 59 and 82, and the third overflows.
  auto first = std::find_if(FCtrlList.begin(), FCtrlList.end(),
                            [limit](TControl* c) { return c->Left() + c->Width() > limit; });
  if (first != FCtrlList.end()) {
    SetScrollButtonVisible(true);
    // From the last shown back to the first that does not fit: each goes to
    // the front of the hidden list, so the list stays in left-to-right order.
    for (auto it = FCtrlList.end(); it != first;) {
      --it;
      // With E already hidden and C and D no longer fitting, D goes in first and then C, which
      // gives C, D, E.
      FHiddenCtrlList.insert(FHiddenCtrlList.begin(), *it);
    }
    if (FCustomizeButton && FCustomizeButton->Visible() && FCustomizeButton->Parent() == this)
      FCustomizeButton->SetVisible(false);
  } else if (!FHiddenCtrlList.empty()) {
    Integer x = FCtrlList.empty() ? GetButtonsRect().Left : FCtrlList.back()->Left() + FCtrlList.back()->Width();
    // Room has been gained, so controls return from the front of the hidden list until one does
    // not fit. With 41 pixels free, the first 23-pixel button returns and leaves 18; the next one
    // of 23 stays hidden.
    Integer free = limit - x;
    // Taking a control back from the popup changes its parent, which reports to CMControlChange.
    // The flag keeps that from running a layout while this loop edits the hidden list.
    FInternalUpdatingControlPos = true;
    while (!FHiddenCtrlList.empty() && free > 0 && free >= FHiddenCtrlList.front()->Width()) {
      TControl* c = FHiddenCtrlList.front();
      FHiddenCtrlList.erase(FHiddenCtrlList.begin());
      if (FOverflowWindowPanel && c->Parent() == FOverflowWindowPanel) {
        FOverflowWindowPanel->RemoveControl(c);
        c->SetParent(this);
      }
      // The new Left makes the control sort last in RebuildControlList, behind those already
      // shown.
      c->SetBounds(x, c->Top(), c->Width(), c->Height());
      x += c->Width();
      free -= c->Width();
    }
    FInternalUpdatingControlPos = false;
    if (FHiddenCtrlList.empty()) {
      SetScrollButtonVisible(false);
      if (FShowCustomizeOption && (!FCustomizeButton || FCustomizeButton->Parent() != this ||
                                   !FCustomizeButton->Visible())) {
        // The popup may have taken the customize button. The setter returns at once when the value
        // is unchanged, so the flag is cleared first to make it bring the button back and show it.
        FShowCustomizeOption = false;
        SetShowCustomizeOption(true);
      }
    }
  } else {
    return;
  }
  RebuildControlList();
}

// The order matters: the list gives the sequence, the size gives the room, the first placing gives
// the Left values that UpdateOverflow measures, and the second placing applies what it moved in or
// out of the hidden list.
void TAdvCustomQuickAccessToolBar::LayoutChain() {
  if (IsBeingDestroyed(this)) return;
  RebuildControlList();
  UpdateSize();
  PositionControls(false);
  UpdateOverflow();
  PositionControls(false);
}

void TAdvCustomQuickAccessToolBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // UpdateSize has the last word: with a pager that offers a slot, the bounds asked for here are
  // replaced by those of the slot. Then overflow is judged against the width that results.
  if (FInternalUpdatingSize || IsBeingDestroyed(this)) return;
  UpdateSize();
  UpdateOverflow();
  PositionControls(false);
}

void TAdvCustomQuickAccessToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
}

// The first alignment after the toolbar is shown again paints its glow
// buttons at once, so they do not stay blank until the next paint round.
void TAdvCustomQuickAccessToolBar::RequestAlign() {
  TCustomControl::RequestAlign();
  if (!Parent()) return;
  if (FVisibleChanged) {
    // The flag is set by CMVisibleChanged and cleared here, so the immediate repaint happens once
    // for each time the toolbar is shown.
    FVisibleChanged = false;
    if (FUpdateCount == 0 && Pager() && !Designing(this)) RefreshGlowButtons();
  }
  Parent()->Invalidate();
}

void TAdvCustomQuickAccessToolBar::RefreshGlowButtons() {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvCustomGlowButton*>(Controls(i)); b && b->Visible()) {
      b->Repaint();
      b->Invalidate();
    }
}

// Does more than flush pending painting: the icon, the layout and the button looks are all
// refreshed, so it also serves after a change of styler or ribbon look.
void TAdvCustomQuickAccessToolBar::Update() {
  TCustomControl::Update();
  UpdateAppButton();
  LayoutChain();
  ApplyStylerToControls();
}

void TAdvCustomQuickAccessToolBar::SetFullSize(bool Value) {
  if (FFullSize == Value) return;
  FFullSize = Value;
  // Margins, paint area and slot all depend on the new mode, so the layout is redone from the list
  // on. The icon comes last because full size moves it over to the pager.
  RebuildControlList();
  UpdateSize();
  PositionControls(false);
  UpdateOverflow();
  PositionControls(false);
  UpdateAppButton();
}

void TAdvCustomQuickAccessToolBar::CMVisibleChanged(TMessage& Message) {
  TCustomControl::CMVisibleChanged(Message);
  if (Visible()) {
    FVisibleChanged = true;
    // An empty update pair looks idle, but its closing half repaints and runs the layout. It must
    // come after the toolbar is visible, since neither half does anything while it is hidden.
    BeginUpdate();
    EndUpdate();
  }
  if (TAdvToolBarPager* p = Pager(); p && !Designing(this)) p->QATVisibleChanged();
}

// ---- Overflow popup ----------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::PrepareOverflowWindow() {
  if (Designing(this)) return;
  if (!FOverflowWindow) {
    FOverflowWindow = CreateObject<TOptionSelectorWindow>(this, 0);
    FOverflowWindow->SetPopupParent(this);
    FOverflowWindow->SetBorderIcons(TBorderIcons{});
    FOverflowWindow->SetBorderStyle(bsNone);
    FOverflowWindow->SetFormStyle(fsStayOnTop);
    FOverflowWindow->SetAutoScroll(false);
    FOverflowWindow->FreeNotification(this);
    FOverflowWindow->SetVisible(false);
    FOverflowWindow->OnHide = [this](TObject* s) { OverflowWindowHidden(s); };
  }
  if (!FOverflowWindowPanel) {
    FOverflowWindowPanel = CreateObject<TControlSelectorPanel>(FOverflowWindow);
    FOverflowWindowPanel->FreeNotification(this);
    FOverflowWindowPanel->SetParent(FOverflowWindow);
    // The customize button goes into the popup itself; the panel's own
    // entries are the docked toolbar's.
    FOverflowWindowPanel->SetShowAddAndRemoveBtn(false);
    FOverflowWindowPanel->SetAdvQuickAccessToolBar(this);
    FOverflowWindow->SetOptionsPanel(FOverflowWindowPanel);
  }
  if (TCustomAdvToolBarStyler* s = GetPagerStyler()) {
    AdvToolBar::TButtonAppearance* b = s->ButtonAppearance();
    FOverflowWindowPanel->SetItemColorHot(b->ColorHot());
    FOverflowWindowPanel->SetItemColorHotTo(b->ColorHotTo());
    FOverflowWindowPanel->SetItemColorDown(b->ColorDown());
    FOverflowWindowPanel->SetItemColorDownTo(b->ColorDownTo());
    FOverflowWindowPanel->SetItemTextColor(b->CaptionTextColor());
    FOverflowWindowPanel->SetItemTextColorHot(b->CaptionTextColorHot());
    FOverflowWindowPanel->SetItemTextColorDown(b->CaptionTextColorDown());
    FOverflowWindowPanel->SetWindowBorderColor(s->QATAppearance()->FullSizeBorderColor());
    FOverflowWindowPanel->SetColor(s->TabAppearance()->BackGround()->Color());
    FOverflowWindowPanel->SetColorTo(s->TabAppearance()->BackGround()->Color());
  }
  // Handing controls to the panel changes their parent. Without the flag, CMControlChange would
  // run a layout that could edit the hidden list while the loop below walks it.
  FInternalUpdatingControlPos = true;
  FOverflowWindowPanel->ClearControls();
  for (TControl* c : FHiddenCtrlList) FOverflowWindowPanel->AddControl(c);
  // While controls overflow, the scroll button occupies the customize button's slot. The popup is
  // then the place where the customize button can be reached.
  if (FShowCustomizeOption && FCustomizeButton) {
    FOverflowWindowPanel->AddControl(FCustomizeButton);
    FCustomizeButton->SetVisible(true);
  }
  FInternalUpdatingControlPos = false;
  FOverflowWindowPanel->ArrangeControls();
  FOverflowWindow->SetWindowSize();
}

void TAdvCustomQuickAccessToolBar::ShowOverflowWindow(Integer X, Integer Y, bool UsePosition) {
  PrepareOverflowWindow();
  // The window is null at design time, when preparing it does nothing. An empty panel opens no
  // popup.
  if (!FOverflowWindow || FOverflowWindowPanel->IsEmpty()) return;
  // The default anchor lies just below the toolbar near its right end. Left and Top are relative
  // to the parent, so the parent does the conversion to screen coordinates. A toolbar at (50, 2)
  // sized 100 by 22 gives (138, 25) before the conversion.
  TPoint pt = UsePosition ? Point(X, Y) : Point(Left() + Width() - 12, Top() + Height() + 1);
  if (!UsePosition && Parent()) pt = Parent()->ClientToScreen(pt);
  RECT work = platform::WorkAreaRect();
  // The work area of the monitor nearest the anchor is used, so on a second screen the popup stays
  // there. If the query fails, the general work area remains.
  if (HMONITOR m = MonitorFromPoint(POINT{pt.X, pt.Y}, MONITOR_DEFAULTTONEAREST)) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(m, &info)) work = info.rcWork;
  }
  const Integer w = FOverflowWindow->Width(), h = FOverflowWindow->Height();
  // A popup that would pass the lower or right edge is moved back inside. With a work area ending
  // at 1040, a height of 60 and a start at 1000, the top becomes 978.
  if (pt.Y + h + 2 > work.bottom) pt.Y = work.bottom - h - 2;
  if (pt.X + w > work.right) pt.X = work.right - w;
  FOverflowWindow->SetBounds(pt.X, pt.Y, w, h);
  FOverflowWindow->Show();
}

void TAdvCustomQuickAccessToolBar::HideOverflowWindow() {
  if (FOverflowWindow && FOverflowWindow->Visible()) FOverflowWindow->Hide();
}

void TAdvCustomQuickAccessToolBar::OverflowWindowHidden(TObject*) {
  // The popup can close in several ways, by a click on a button in it among others. Releasing the
  // scroll button in the hide handler covers them all.
  if (FScrollButton) FScrollButton->SetDown(false);
}

void TAdvCustomQuickAccessToolBar::ScrollButtonMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  if (FScrollButton) FScrollButton->SetDown(true);
  ShowOverflowWindow();
}

void TAdvCustomQuickAccessToolBar::SetScrollButtonVisible(bool Value) {
  if (FScrollButton && FScrollButton->Visible() == Value) return;
  if (!Value) {
    if (FScrollButton) FScrollButton->SetVisible(false);
    return;
  }
  if (!FScrollButton) {
    // Setting the parent reports a new child. The flag keeps this from starting a layout, since
    // UpdateOverflow calls this method in the middle of one.
    FInternalUpdatingControlPos = true;
    FScrollButton = CreateObject<TAdvVistaButton>(this);
    FScrollButton->SetArrowStyle(asDouble);
    FScrollButton->SetScrollArrow(saRight);
    FScrollButton->SetParent(this);
    FScrollButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
      ScrollButtonMouseDown(s, b, sh, x, y);
    };
    FInternalUpdatingControlPos = false;
  }
  const TRect r = GetScrollButtonRect();
  FScrollButton->SetBounds(r.Left, r.Top, FButtonWidth, Height());
  if (TCustomAdvToolBarStyler* s = GetPagerStyler()) FScrollButton->SetAppearance(s->GlowButtonAppearance());
  FScrollButton->SetVisible(true);
}

// ---- Customize button --------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::SetShowCustomizeOption(bool Value) {
  // The early return is why UpdateOverflow first clears the flag when it needs the button
  // restored.
  if (FShowCustomizeOption == Value) return;
  FShowCustomizeOption = Value;
  if (Value) {
    FInternalUpdatingControlPos = true;
    if (!FCustomizeButton) {
      FCustomizeButton = CreateObject<TAdvVistaButton>(this);
      FCustomizeButton->SetArrowStyle(asWithLine);
      FCustomizeButton->SetScrollArrow(saBottom);
      FCustomizeButton->OnClick = [this](TObject* s) { CustomizeButtonClick(s); };
      FCustomizeButton->SetHint(FCustomizeHint);
    } else {
      FCustomizeButton->SetVisible(false);
    }
    FCustomizeButton->SetBounds(FCustomizeButton->Left(), FCustomizeButton->Top(), FButtonWidth, Height());
    // The button may be a child of the popup panel at this point, so the parent is set each time,
    // not only at creation. The flag set above keeps the move from starting a layout.
    FCustomizeButton->SetParent(this);
    if (TCustomAdvToolBarStyler* s = GetPagerStyler()) FCustomizeButton->SetAppearance(s->GlowButtonAppearance());
    FCustomizeButton->SetVisible(true);
    FInternalUpdatingControlPos = false;
  } else if (FCustomizeButton) {
    FCustomizeButton->SetVisible(false);
    FCustomizeButton->SetBounds(FCustomizeButton->Left(), FCustomizeButton->Top(), 0, 0);
  }
  // The customize button is not part of the control list, so the list need not be rebuilt. Size,
  // places and overflow are still worked out again with the button shown or gone.
  UpdateSize();
  PositionControls(false);
  UpdateOverflow();
}

void TAdvCustomQuickAccessToolBar::SetCustomizeHint(const String& Value) {
  // The hint is kept here as well, because the button is created only when the option is switched
  // on and picks the text up then.
  FCustomizeHint = Value;
  if (FCustomizeButton) FCustomizeButton->SetHint(Value);
}

void TAdvCustomQuickAccessToolBar::CustomizeButtonClick(TObject*) {
  // The click handler or a menu command may destroy the toolbar. The token tells whether it still
  // exists, so it is tested after each outside call before a member is touched.
  auto alive = AliveToken();
  if (OnCustomizeClick) OnCustomizeClick(this);
  if (!*alive || !FDropDownPopupMenu || !FCustomizeButton) return;
  const TPoint p = FCustomizeButton->ClientToScreen(Point(0, FCustomizeButton->Height()));
  // The button stays latched while the menu is open and is released once Popup returns.
  FCustomizeButton->SetDown(true);
  FDropDownPopupMenu->Popup(p.X, p.Y);
  if (!*alive || !FCustomizeButton) return;
  FCustomizeButton->SetDown(false);
  FCustomizeButton->Invalidate();
}

// ---- Application icon --------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::UpdateAppButton() {
  // The icon is created once, also for looks that do not show it. Those get it hidden and with
  // zero width, so a later change of look only has to show it again.
  if (!FApp) {
    FApp = CreateObject<TAppIconGlowButton>(this);
    FApp->FreeNotification(this);
    FApp->SetBounds(0, 5, 16, 16);
    FApp->SetParent(this);
    FApp->SetStaticButton(true);
    FApp->SetFocusType(ftNone);
    FApp->SetTransparent(true);
    FApp->SetCaption(String());
    FApp->OnClick = [this](TObject* s) { AppButtonClick(s); };
  }
  if (!GetScenicRibbonFlag() && !IsOffice2013Style()) {
    FApp->SetVisible(false);
    FApp->SetBounds(FApp->Left(), FApp->Top(), 0, FApp->Height());
    return;
  }
  FApp->SetBounds(FApp->Left(), FApp->Top(), 16, FApp->Height());
  FApp->SetVisible(true);
  TAdvToolBarPager* p = Pager();
  if (FFullSize && p) {
    // At full size the toolbar is no longer in the caption, so the icon becomes a child of the
    // pager to stay there. Otherwise it returns to the left end of the toolbar.
    FApp->SetParent(p);
    FApp->SetBounds(6, 7, 16, 16);
  } else {
    FApp->SetParent(this);
    FApp->SetBounds(0, 5, 16, 16);
  }
}

void TAdvCustomQuickAccessToolBar::SetAppIconAlphaBlended(bool Value) {
  FAppIconAlphaBlended = Value;
  if (!Designing(this)) UpdateAppButton();
}

void TAdvCustomQuickAccessToolBar::AppButtonClick(TObject*) {
  TCustomForm* form = nullptr;
  // The walk goes on to the top and keeps the last form found, so with nested forms the outermost
  // one gets the menu and the close.
  for (TWinControl* w = Parent(); w; w = w->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(w)) form = f;
  const DWORD now = TickSource ? TickSource() : GetTickCount();
  // The first click opens the window's system menu; one within 300 ms of it closes the window. The
  // unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x64 it is 116 ms.
  if (FAppButtonTime == 0 || now - FAppButtonTime > 300) {
    // Zero means that no first click is pending, so a real tick of zero is stored as one.
    FAppButtonTime = now == 0 ? 1 : now;
    if (!form || !form->HandleAllocated() || !FApp) return;
    const TPoint anchor = FApp->ClientToScreen(Point(0, FApp->Height()));
    HMENU menu = GetSystemMenu(form->Handle(), false);
    if (!menu) return;
    // TPM_RETURNCMD makes the call return the chosen command and not post it, so it is sent on as
    // WM_SYSCOMMAND below. Zero means the menu was closed without a choice.
    const UINT cmd = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, anchor.X, anchor.Y, 0,
                                         form->Handle(), nullptr));
    if (cmd) SendMessage(form->Handle(), WM_SYSCOMMAND, cmd, 0);
    return;
  }
  // A second click within 300 ms closes the window. For the main form this
  // ends the program too, but through Close, so the close query (which saves
  // modified drawings) runs first.
  FAppButtonTime = 0;
  if (form) form->Close();
}

// ---- Images and styling ------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  const Integer oldHeight = FImages ? FImages->Height() : 0;
  const bool hadOld = FImages != nullptr;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  if (hadOld) {
    // The toolbar's height follows the change between two lists: going from 16 to 24 pixel images
    // makes it 8 pixels higher. A first list leaves the height as it is.
    const Integer delta = FImages ? FImages->Height() - oldHeight : -oldHeight;
    SetBounds(Left(), Top(), Width(), Height() + delta);
  }
  // Each item that adjusts its size could set off a layout. The flag holds that back, and
  // PositionControls then places all items once and updates the toolbar's size.
  FInternalUpdatingControlPos = true;
  for (TControl* c : FCtrlList)
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(c)) item->AdjustSize();
  FInternalUpdatingControlPos = false;
  PositionControls(true);
  if (FImages)
    for (TControl* c : FCtrlList) {
      if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(c)) item->AdjustSize();
      if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(c)) b->BuildGlyphShade();
    }
  Invalidate();
}

void TAdvCustomQuickAccessToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (FDisabledImages) FDisabledImages->FreeNotification(this);
  for (TControl* c : FCtrlList)
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(c)) item->AdjustSize();
  Invalidate();
}

void TAdvCustomQuickAccessToolBar::StylerChanged(Integer Kind) {
  // Kind 0 both repaints and restyles the buttons. Kinds 10 to 12 only repaint, 2 and 7 only
  // restyle, and other values are ignored.
  if (Kind == 0 || (Kind >= 10 && Kind <= 12)) Invalidate();
  if (Kind == 0 || Kind == 2 || Kind == 7) ApplyStylerToControls();
}

void TAdvCustomQuickAccessToolBar::ApplyStylerToControls() {
  TCustomAdvToolBarStyler* s = GetPagerStyler();
  if (!s) return;
  auto apply = [s, this](TControl* c) {
    // The application icon keeps the look UpdateAppButton gave it.
    if (c == FApp) return;
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) g->SetAppearance(s->GlowButtonAppearance());
  };
  for (Integer i = 0; i < ControlCount(); ++i) apply(Controls(i));
  // Overflowed controls may be children of the popup panel, where the loop over the toolbar's own
  // children does not find them.
  for (TControl* c : FHiddenCtrlList) apply(c);
  if (FCustomizeButton) FCustomizeButton->SetAppearance(s->GlowButtonAppearance());
}

void TAdvCustomQuickAccessToolBar::SetColorTones(const TColorTones& Tones) {
  TAdvToolBarPager* p = Pager();
  // Empty tones, or a pager that does not use tones, leave the looks given by the styler in place.
  if (IsEmptyTones(Tones) || !p || !p->UsesColorTones()) return;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(Controls(i))) g->SetColorTones(Tones);
  for (TControl* c : FHiddenCtrlList)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) g->SetColorTones(Tones);
  if (FScrollButton && FScrollButton->Visible() && !FHiddenCtrlList.empty()) {
    TGlowButtonAppearance* a = FScrollButton->Appearance();
    a->SetColor(Tones.Background.BrushColor);
    a->SetColorMirror(Tones.Background.BrushColor);
    a->SetBorderColor(Tones.Background.BorderColor);
    a->SetColorHot(Tones.Hover.BrushColor);
    a->SetColorMirrorHot(Tones.Hover.BrushColor);
    a->SetBorderColorHot(Tones.Hover.BorderColor);
    a->SetColorDown(Tones.Selected.BrushColor);
    a->SetColorMirrorDown(Tones.Selected.BrushColor);
    a->SetBorderColorDown(Tones.Selected.BorderColor);
    for (auto set : {&TGlowButtonAppearance::SetColorTo, &TGlowButtonAppearance::SetColorMirrorTo,
                     &TGlowButtonAppearance::SetColorHotTo, &TGlowButtonAppearance::SetColorMirrorHotTo,
                     &TGlowButtonAppearance::SetColorDownTo, &TGlowButtonAppearance::SetColorMirrorDownTo})
      (a->*set)(clNone);
  }
}

void TAdvCustomQuickAccessToolBar::SetAeroVista(bool Value) {
  if ((Value && Designing(this)) || FIsAeroVista == Value) return;
  FIsAeroVista = Value;
  TControlStyle style = ControlStyle();
  // Glass mode swaps two settings: the parent's background shows through and double buffering is
  // off. Leaving the mode restores both. It cannot be switched on at design time, but it can be
  // switched off there.
  if (Value)
    style.Include(csParentBackground);
  else
    style.Exclude(csParentBackground);
  SetControlStyle(style);
  SetDoubleBuffered(!Value);
}

// ---- Key tips ----------------------------------------------------------------------

void TAdvCustomQuickAccessToolBar::ShowShortCutHints() {
  // The control list holds only what fits on the toolbar, so overflowed buttons get no key tip.
  for (TControl* c : FCtrlList)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c); g && g->Enabled() && g->Visible() && g->Parent() == this)
      g->ShowShortCutHint();
}

void TAdvCustomQuickAccessToolBar::HideShortCutHints() {
  for (TControl* c : FCtrlList)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) g->HideShortCutHint();
}

// Matching ignores case. An exact match ends the search and returns true, even when the button is
// disabled and so is not clicked. Otherwise Count grows by the tips that begin with the typed
// text, and the rest are hidden. Typing 0 with the tips 01, 02 and 1 adds two and hides the last.
bool TAdvCustomQuickAccessToolBar::HandleShortCutChars(const String& Chars, Integer& Count) {
  const String typed = UpperCase(Chars);
  for (TControl* c : FCtrlList) {
    auto* g = dynamic_cast<TAdvCustomGlowButton*>(c);
    if (!g) continue;
    const String tip = UpperCase(g->ShortCutHint());
    if (tip == typed) {
      if (g->Enabled() && g->Visible()) {
        if (g->CanFocus()) g->SetFocus();
        g->Repaint();
        g->ExecuteClick();
      }
      // Focus goes back to the control that had it before the key tips, and only after the click
      // has run.
      if (TAdvToolBarPager* p = Pager(); p && !Designing(this)) p->RestoreFocusedControl();
      return true;
    }
    if (!tip.empty() && tip.compare(0, typed.size(), typed) == 0)
      ++Count;
    else
      g->HideShortCutHint();
  }
  return false;
}

// ---- Painting ----------------------------------------------------------------------

Integer TAdvCustomQuickAccessToolBar::VisibleButtonCount() const {
  Integer n = 0;
  const bool design = Designing(this);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if ((!c->Visible() && !design) || c == FApp) continue;
    if (dynamic_cast<TAdvCustomToolBarButton*>(c) || dynamic_cast<TAdvCustomGlowButton*>(c)) ++n;
  }
  return n;
}

void TAdvCustomQuickAccessToolBar::WMEraseBkgnd(TMessage& Message) {
  Message.Result = 1;
  // The background is erased except on glass in the caption, where the parent's drawing must stay
  // visible.
  if (!FIsAeroVista || FFullSize) TCustomControl::WMEraseBkgnd(Message);
}

void TAdvCustomQuickAccessToolBar::Paint() {
  TAdvToolBarPager* p = Pager();
  TCustomAdvToolBarStyler* s = GetPagerStyler();
  // Colours come from the pager's styler, so nothing is drawn without both. During an update
  // drawing waits too; the closing EndUpdate invalidates the toolbar.
  if (!p || !s || FUpdateCount > 0) return;
  TCanvas* c = Canvas();
  TQATAppearance* qa = s->QATAppearance();
  if (IsOffice2013Style()) {
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    TRect r = GetPaintRect();
    r.Top = 0;
    r.Bottom -= 1;
    r.Right -= FButtonWidth + 2;
    c->Pen()->SetColor(clGray);
    // The paint area starts at -1 in this look, so the divider stands at x 21, between the icon
    // and the first button. It covers rows 7 to 19.
    c->MoveTo(r.Left + 22, 7);
    c->LineTo(r.Left + 22, 20);
    if (ControlCount() >= 3) {
      c->Pen()->SetColor(clSilver);
      c->MoveTo(r.Right - 3, 7);
      c->LineTo(r.Right - 3, 20);
    }
    return;
  }
  if (FFullSize) {
    const TRect r = GetPaintRect();
    c->Brush()->SetColor(qa->FullSizeColor());
    c->Pen()->SetColor(qa->BorderColor());
    // clNone as the second colour means a plain fill: one rectangle with its border and no
    // gradient or double edge.
    if (qa->FullSizeColorTo() == clNone) {
      c->Rectangle(r);
      return;
    }
    FillStepGradient(c, qa->FullSizeColor(), qa->FullSizeColorTo(), 80, r, false);
    const Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    auto line = [c](Integer x1, Integer y1, Integer x2, Integer y2) {
      c->MoveTo(x1, y1);
      c->LineTo(x2, y2);
    };
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(qa->FullSizeBorderColor());
    // The lines stop one pixel short of the corners, which makes them look rounded. At a width of
    // 100 the top line covers x 1 to 98. The light lines that follow lie one pixel further in or
    // out and give the edge depth.
    line(L + 1, T, R - 1, T);
    line(R - 1, T + 1, R - 1, B - 2);
    line(L + 1, B - 2, R - 1, B - 2);
    line(L, T + 1, L, B - 2);
    c->Pen()->SetColor(BlendColors(clWhite, qa->FullSizeColor(), 50));
    line(L + 1, T + 1, R - 1, T + 1);
    line(R, T, R, B - 1);
    line(L + 1, B - 1, R, B - 1);
    line(L + 1, T + 1, L + 1, B - 2);
    return;
  }
  // In the caption: the caption band behind the toolbar, then the rounded
  // band the buttons sit on (square left end hollowed by an ellipse, round
  // right end).
  TVistaTextBackground* pc = s->PagerCaption();
  const TRect cap = p->GetCaptionRect();
  // The caption rectangle is in the pager's coordinates, so the toolbar's position is subtracted.
  // The gradient then runs through at the same height as in the pager, with no visible seam.
  DrawVistaGradient(c, Rect(cap.Left - Left(), cap.Top - Top(), cap.Right - Left(), cap.Bottom + 1 - Top()), pc->Color(),
                    pc->ColorTo(), pc->ColorMirror(), pc->ColorMirrorTo(), clNone, pc->Gradient(), pc->GradientMirror(),
                    String(), nullptr, true, false, aaNone, false);
  TRect r = GetPaintRect();
  r.Bottom -= 1;
  const Integer h = Height();
  if (GetScenicRibbonFlag()) return;  // the scenic frame is drawn on glass only
  const HDC dc = c->Handle();
  // The shape is built in three steps: a strip, plus an ellipse for the round right end, minus an
  // ellipse for the hollow left end. At height 22 the hollow one starts at -13 and is 23 or 24
  // wide, so it cuts up to about x 10.
  HRGN clip = CreateRectRgn(r.Left, r.Top - 1, r.Left + (r.Right - h / 2), r.Top - 1 + r.Bottom + 1);
  HRGN round = CreateEllipticRgn(r.Right - h - 6, r.Top - 2, r.Right - 2, r.Top - 2 + h - 1);
  CombineRgn(clip, clip, round, RGN_OR);
  const Integer hollowW = s->QatSharpCurve() ? h + 2 : h + 1;
  HRGN hollow = CreateEllipticRgn(r.Left + h / 3 - h + 2, r.Top, r.Left + h / 3 - h + 2 + hollowW, r.Top + h / 3 + h + 3);
  CombineRgn(clip, clip, hollow, RGN_DIFF);
  // The device context takes a copy of the region, so the handle still belongs to this method.
  // Selecting null afterwards lifts the clipping for the next step.
  SelectClipRgn(dc, clip);
  FillGradientRect(nullptr, c, qa->Color(), qa->ColorTo(), Rect(r.Left + 1, r.Top, r.Right, r.Bottom - 1));
  SelectClipRgn(dc, nullptr);
  // The outline: only the round right end and the hollow left end; the
  // band between them has no border of its own.
  HRGN ends = CreateRectRgn(0, 0, Width(), Height());
  // Taking the middle out of the full area leaves just the two ends. Whole ellipses can then be
  // drawn below, and only their outer arcs appear.
  HRGN band = CreateRectRgn(GetLeftMargin() - 1, r.Top, r.Right - h / 2, r.Bottom);
  CombineRgn(ends, ends, band, RGN_DIFF);
  SelectClipRgn(dc, ends);
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(qa->BorderColor());
  c->Ellipse(r.Right - h - 6, r.Top - 2, r.Right - 3, r.Top - 2 + h - 1);
  c->Ellipse(r.Left + h / 3 - h + 2, r.Top, r.Left + h / 3 + 4, r.Top + h / 3 + h + 4);
  SelectClipRgn(dc, nullptr);
  // Top and bottom edges, blended with the caption colours.
  c->Pen()->SetColor(BlendColors(pc->Color(), qa->BorderColor(), 60));
  c->MoveTo(r.Left, r.Top - 1);
  c->LineTo(r.Left + (r.Right - r.Left - 10), r.Top - 1);
  c->Pen()->SetColor(BlendColors(pc->ColorMirror(), qa->BorderColor(), 40));
  c->MoveTo(r.Left + h / 3 + 4, r.Bottom);
  c->LineTo(r.Left + h / 3 + 4 + (r.Right - r.Left - 20), r.Bottom);
  // All five regions are freed here, after the last clipping is lifted. The early returns above
  // come before they are created, so none is left behind to use up GDI handles from one paint to
  // the next.
  for (HRGN g : {clip, round, hollow, ends, band}) DeleteObject(g);
}
