// The small buttons of the ribbon's tab row: the MDI buttons of a maximised
// child window, the help button and the expand/collapse button.
#include <algorithm>

#include "classlib/Forms.h"
#include "platform/Resources.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {
// Creates, styles and places the small buttons at the end of the ribbon's tab row. The Update
// methods make a button when it is first needed, take its look from the pager's tones or the
// current styler, and place it by the matching rectangle method. Those rectangles build on one
// another: the help button keeps clear of the MDI buttons, and the expand/collapse button of both,
// so a change to one must refresh its neighbours. The MDI buttons act on the form's active child
// and read its state again at each click, while the rectangles and the hiding rest on the stored
// FMDIButtonsVisible.
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

TAdvGlowButton* MakeButton(TAdvToolBarPager* Pager, Integer Size, TNotifyEvent Click) {
  auto* b = CreateObject<TAdvGlowButton>(Pager);
  b->SetShowCaption(false);
  b->SetTransparent(true);
  b->SetBounds(0, 0, Size, Size);
  b->OnClick = std::move(Click);
  b->SetParent(Pager);
  return b;
}

void SetButtonHint(TAdvGlowButton* B, const String& Text) {
  // A button not created yet is skipped, so HintsChanged can pass all its buttons without checking
  // which exist.
  if (!B) return;
  B->SetHint(Text);
  B->SetShowHint(!Text.empty());
  // The text is the button's Office hint title too, so it shows in the
  // Office hint's own layout as every other hint of the ribbon does.
  B->OfficeHint()->SetTitle(Text);
}
}  // namespace

// With neither source at hand the button keeps the look it already has.
void TAdvToolBarPager::StyleSmallButton(TAdvGlowButton* Button) {
  if (!Button) return;
  // In the tones look the pager's own flat button colours, else the
  // styler's.
  if (FItones && FGlowButtonAppearance) ApplyGlowAppearance(Button);
  else if (FCurrentToolBarStyler) Button->Appearance()->Assign(FCurrentToolBarStyler->GlowButtonAppearance());
}

void TAdvToolBarPager::ApplyGlowAppearance(TAdvGlowButton* Button) {
  if (!Button || !FGlowButtonAppearance) return;
  Button->Appearance()->Assign(FGlowButtonAppearance.get());
  // Corners and font are set on the button itself, after its colours. Segoe UI comes with Windows
  // Vista, so older systems get Tahoma.
  Button->SetRounded(false);
  Button->Font()->SetName(IsVistaOrLater() ? u"Segoe UI" : u"Tahoma");
}

// Changes only the hot and pressed colours. StyleSmallButton assigns a whole appearance, so
// calling it afterwards replaces these colours.
void TAdvToolBarPager::ApplyWin7CloseButtonColors(TAdvGlowButton* Button) {
  if (!Button) return;
  TGlowButtonAppearance* a = Button->Appearance();
  a->SetColorHot(TColor(0x008384FF));
  a->SetColorHotTo(TColor(0x008384FF));
  a->SetColorMirrorHot(TColor(0x007373F1));
  a->SetColorMirrorHotTo(TColor(0x006261E3));
  a->SetBorderColorHot(TColor(0x003D3D9B));
  // The four pressed colours are the same, so the pressed face is one flat colour without a
  // gradient.
  for (auto set : {&TGlowButtonAppearance::SetColorDown, &TGlowButtonAppearance::SetColorDownTo,
                   &TGlowButtonAppearance::SetColorMirrorDown, &TGlowButtonAppearance::SetColorMirrorDownTo})
    (a->*set)(TColor(0x006666FF));
  a->SetBorderColorDown(TColor(0x00363689));
}

// Zero switches the tab glow off: TAdvPage::StartGlow returns at once without a positive interval.
// A negative speed such as -5 is stored as 0.
void TAdvToolBarPager::SetGlowSpeed(Integer Speed) { GlowAnimationInterval = std::max<Integer>(0, Speed); }

void TAdvToolBarPager::ShapeButtonRefreshed() {
  // Compares the exact class name, ignoring case, so a derived class does not match; the search
  // ends at the first hit.
  for (Integer i = 0; i < ControlCount(); ++i)
    if (UpperCase(Controls(i)->ClassName()) == u"TADVSHAPEBUTTON") {
      Controls(i)->Invalidate();
      return;
    }
}

// ---- MDI buttons -------------------------------------------------------------------

void TAdvToolBarPager::SetAutoMDIButtons(bool Value) {
  if (FAutoMDIButtons == Value) return;
  FAutoMDIButtons = Value;
  // While designing or loading only the flag is stored; CreateWnd hooks the form later, when the
  // pager gets its window.
  if (Designing(this) || ComponentState().Contains(csLoading)) return;
  // Forget the old child; UpdateMDIButtonsVisibility looks it up again.
  FMDIChildForm = nullptr;
  // The form's moves and sizes reach the pager through its own hook in the
  // form's window procedure (see HookParentForm), not a slot shared with
  // other components.
  if (Value) HookParentForm();
  ResetTabLayout();
  FitTabs();
  UpdateMDIButtons(true);
  Invalidate();
}

TRect TAdvToolBarPager::GetMDIButtonsRect() const {
  // Both flags count: switching FAutoMDIButtons off does not reset FMDIButtonsVisible.
  if (!FMDIButtonsVisible || !FAutoMDIButtons) return Rect(-1, -1, -1, -1);
  const TRect t = GetTabsRect();
  // Room for three buttons, each with a gap after it. With t.Right 500, buttons 18 wide and a
  // space of 2, it runs from 502 to 562.
  return Rect(t.Right + 2, t.Top, t.Right + 3 * (FMDIButtonsWidth + FMDIButtonsSpace) + 2, t.Bottom);
}

void TAdvToolBarPager::UpdateMDIButtonsVisibility() {
  if (ComponentState().Contains(csDestroying)) return;
  TCustomForm* form = ParentForm();
  FMDIChildForm = FAutoMDIButtons && form ? form->ActiveMDIChild() : nullptr;
  const bool visible = FAutoMDIButtons && FMDIChildForm && FMDIChildForm->WindowState() == wsMaximized;
  // FormWndProc calls this at every WM_WINDOWPOSCHANGED while automatic MDI buttons are on, so the
  // buttons are rebuilt only when the answer changes.
  if (visible == FMDIButtonsVisible) return;
  // Store the flag before the updates below: they and the rectangles read it.
  FMDIButtonsVisible = visible;
  UpdateMDIButtons(true);
  UpdateHelpButton();
  UpdateExpandCollapsButton();
}

void TAdvToolBarPager::UpdateMDIButtons(bool Redraw) {
  if (Designing(this) || ComponentState().Contains(csDestroying)) return;
  TCustomForm* form = ParentForm();
  TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
  // A missing child does not hide the buttons by itself; they then stay up, disabled by the empty
  // icon set below.
  const bool hide = !FMDIButtonsVisible || !FAutoMDIButtons || !form || form->BorderIcons().Empty() ||
                    (child && child->WindowState() != wsMaximized);
  if (hide) {
    // Hidden, not freed: MDICloseClick and MDIMaxClick reach this from inside the click of one of
    // these very buttons.
    for (TAdvGlowButton* b : {FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn})
      if (b) b->SetVisible(false);
    return;
  }
  if (!FMDIMinBtn) FMDIMinBtn = MakeButton(this, FMDIButtonsWidth, [this](TObject* s) { MDIMinClick(s); });
  if (!FMDIMaxBtn) FMDIMaxBtn = MakeButton(this, FMDIButtonsWidth, [this](TObject* s) { MDIMaxClick(s); });
  if (!FMDICloseBtn) FMDICloseBtn = MakeButton(this, FMDIButtonsWidth, [this](TObject* s) { MDICloseClick(s); });
  // Has to follow the creation above, since hints are set only on buttons that exist.
  HintsChanged(nullptr);
  for (TAdvGlowButton* b : {FMDICloseBtn, FMDIMinBtn, FMDIMaxBtn}) StyleSmallButton(b);
  const TRect r = GetMDIButtonsRect();
  // Centred in the band, then raised by 4: a band at 10 that is 30 high puts a button 20 high at
  // 10 + 5 - 4 = 11.
  const Integer top = r.Top + (r.Height() - FMDICloseBtn->Height()) / 2 - 4;
  FMDIMinBtn->SetBounds(r.Left, top, FMDIButtonsWidth, FMDIButtonsWidth);
  FMDIMaxBtn->SetBounds(FMDIMinBtn->Left() + FMDIMinBtn->Width() + FMDIButtonsSpace, top, FMDIButtonsWidth,
                        FMDIButtonsWidth);
  FMDICloseBtn->SetBounds(FMDIMaxBtn->Left() + FMDIMaxBtn->Width() + FMDIButtonsSpace, top, FMDIButtonsWidth,
                          FMDIButtonsWidth);
  // The glyphs are drawn in the styler's caption text colour, so without a styler the pictures
  // stay as they are.
  if (Redraw && FCurrentToolBarStyler) {
    const TColor c = FCurrentToolBarStyler->PagerCaption()->TextColor();
    LoadGlyphPicture(FMDICloseBtn->Picture(), [&](TCanvas* cv, const TRect& rr) { DrawCloseGlyph(cv, rr, c, 7, 1); });
    if (child)
      LoadGlyphPicture(FMDIMaxBtn->Picture(), [&](TCanvas* cv, const TRect& rr) { DrawRestoreGlyph(cv, rr, c); });
    LoadGlyphPicture(FMDIMinBtn->Picture(), [&](TCanvas* cv, const TRect& rr) { DrawMinimizeGlyph(cv, rr, c); });
  }
  // The child's own border icons decide what can be clicked; closing depends on biSystemMenu.
  const TBorderIcons icons = child ? child->BorderIcons() : TBorderIcons{};
  FMDICloseBtn->SetEnabled(icons.Contains(biSystemMenu));
  FMDIMinBtn->SetEnabled(icons.Contains(biMinimize));
  FMDIMaxBtn->SetEnabled(icons.Contains(biMaximize));
  for (TAdvGlowButton* b : {FMDIMinBtn, FMDIMaxBtn, FMDICloseBtn}) {
    b->SetVisible(true);
    b->BringToFront();
  }
}

void TAdvToolBarPager::MDICloseClick(TObject*) {
  TCustomForm* form = ParentForm();
  TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
  if (!FAutoMDIButtons || !child || child->WindowState() != wsMaximized || !FMDIButtonsVisible) return;
  // The child may refuse to close or be gone afterwards, so it is not touched again and the state
  // is read afresh.
  child->Close();
  UpdateMDIButtonsVisibility();
  // Needed besides the call above, which returns early if another maximised child takes over: the
  // buttons must then follow that child's icons.
  UpdateMDIButtons(true);
}

void TAdvToolBarPager::MDIMaxClick(TObject*) {
  TCustomForm* form = ParentForm();
  TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
  if (!FAutoMDIButtons || !child || child->WindowState() != wsMaximized || !FMDIButtonsVisible) return;
  // Only a maximised child gets this far, so the maximise button always restores.
  if (child->BorderIcons().Contains(biMaximize)) child->SetWindowState(wsNormal);
  UpdateMDIButtonsVisibility();
  UpdateMDIButtons(true);
}

void TAdvToolBarPager::MDIMinClick(TObject*) {
  TCustomForm* form = ParentForm();
  TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
  if (!FAutoMDIButtons || !child || child->WindowState() != wsMaximized || !FMDIButtonsVisible) return;
  if (child->BorderIcons().Contains(biMinimize)) child->SetWindowState(wsMinimized);
  UpdateMDIButtonsVisibility();
}

// ---- Help button -------------------------------------------------------------------

void TAdvToolBarPager::SetShowHelpButton(bool Value) {
  if (FShowHelpButton == Value) return;
  FShowHelpButton = Value;
  UpdateHelpButton();
  // The expand/collapse button is placed off the help button and has to move when that comes or
  // goes.
  if (FShowExpandCollapsButton) UpdateExpandCollapsButton();
}

TRect TAdvToolBarPager::GetHelpButtonRect() const {
  if (!FShowHelpButton) return Rect(-1, -1, -1, -1);
  const TRect band = GetTabRowRect();
  // Centres the 20 pixel button and lowers it by one: a band at 0 that is 26 high gives 3 + 1 = 4.
  const Integer top = band.Top + (band.Height() - 20) / 2 + 1;
  Integer right = band.Right - (GetPageBorderInset() + 2);
  // Visible MDI buttons take over as the right limit: if they start at 502, this button spans 480
  // to 500.
  if (FMDIButtonsVisible && FAutoMDIButtons) right = GetMDIButtonsRect().Left - 2;
  return Rect(right - 20, top, right, top + 20);
}

void TAdvToolBarPager::UpdateHelpButton() {
  if (ComponentState().Contains(csDestroying)) return;
  if (!FShowHelpButton) {
    if (FHelpBtn) {
      TAdvGlowButton* b = FHelpBtn;
      // Clear the field before freeing, so that code running during the release finds no button.
      FHelpBtn = nullptr;
      FreeObject(b);
    }
    return;
  }
  if (!FHelpBtn) {
    FHelpBtn = MakeButton(this, 20, [this](TObject* s) { HelpClick(s); });
    SetButtonHint(FHelpBtn, FHints->HelpBtnHint());
    // A new button has no picture yet, so one must be loaded below.
    FUpdateHelpButtonRes = true;
  }
  if (FUpdateHelpButtonRes && !FHelpButtonPicture->Empty()) {
    // The program's own picture replaces the resource's question mark.
    FHelpBtn->Picture()->Assign(FHelpButtonPicture.get());
  } else if (FUpdateHelpButtonRes) {
    const bool scenic = GetScenicRibbonFlag() && UsesGlass(true);
    FHelpBtn->Picture()->LoadFromResourceName(HInstance,
                                              scenic || GroupStyle() != gsClassic ? u"ATBHELP_BTN2" : u"ATBHELP_BTN");
  }
  StyleSmallButton(FHelpBtn);
  FHelpBtn->SetBoundsRect(GetHelpButtonRect());
  FHelpBtn->BringToFront();
}

void TAdvToolBarPager::SetHelpButtonPicture(const TGDIPPicture* Value) {
  FHelpButtonPicture->Assign(Value);
  // Asks for the picture to be loaded again; if the assigned one is empty, the resource's question
  // mark returns.
  FUpdateHelpButtonRes = true;
  UpdateHelpButton();
}

void TAdvToolBarPager::SetBrandingPicture(const TGDIPPicture* Value) {
  FIBrandingPicture->Assign(Value);
  Invalidate();
  if (TAdvPage* page = ActivePage()) page->Invalidate();
}

void TAdvToolBarPager::HelpClick(TObject*) {
  // The handler receives the pager as sender, not the button.
  if (OnHelpClick) OnHelpClick(this);
}

void TAdvToolBarPager::HintsChanged(TObject*) {
  SetButtonHint(FMDICloseBtn, FHints->MDICloseBtnHint());
  SetButtonHint(FMDIMinBtn, FHints->MDIMinimizeBtnHint());
  SetButtonHint(FMDIMaxBtn, FHints->MDIMaximizeBtnHint());
  SetButtonHint(FHelpBtn, FHints->HelpBtnHint());
}

// ---- Expand/collapse button --------------------------------------------------------

void TAdvToolBarPager::SetShowExpandCollapsButton(bool Value) {
  if (FShowExpandCollapsButton == Value) return;
  FShowExpandCollapsButton = Value;
  UpdateExpandCollapsButton();
}

TRect TAdvToolBarPager::GetExpandCollapsButtonRect() const {
  if (!FShowExpandCollapsButton) return Rect(-1, -1, -1, -1);
  const TRect band = GetTabRowRect();
  const Integer top = band.Top + (band.Height() - 20) / 2 + 1;
  Integer right;
  // Uses the help button's calculated rectangle, not the control, so it need not exist yet. With
  // the help button at 480 to 500, this one spans 459 to 479.
  if (FShowHelpButton)
    right = GetHelpButtonRect().Left - 1;
  else if (FMDIButtonsVisible && FAutoMDIButtons)
    right = GetMDIButtonsRect().Left - 2;
  else
    right = band.Right - (GetPageBorderInset() + 2);
  return Rect(right - 20, top, right, top + 20);
}

void TAdvToolBarPager::UpdateExpandCollapsButton() {
  if (ComponentState().Contains(csDestroying)) return;
  if (!FShowExpandCollapsButton) {
    if (FExpCollapsBtn) {
      TAdvGlowButton* b = FExpCollapsBtn;
      FExpCollapsBtn = nullptr;
      FreeObject(b);
    }
    return;
  }
  if (!FExpCollapsBtn) {
    // The click handler is empty because the toggling hangs on the mouse release below.
    FExpCollapsBtn = MakeButton(this, 20, [](TObject*) {});
    FExpCollapsBtn->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
      ExpandCollapsMouseUp(s, b, sh, x, y);
    };
  }
  StyleSmallButton(FExpCollapsBtn);
  UpdateExpandCollapsPicture();
  FExpCollapsBtn->SetBoundsRect(GetExpandCollapsButtonRect());
  FExpCollapsBtn->BringToFront();
}

void TAdvToolBarPager::UpdateExpandCollapsPicture() {
  if (!FExpCollapsBtn) return;
  // Up while expanded, down while collapsed, a pin while the floating
  // ribbon shows; the flat set for every group style but the classic one.
  const bool flat = GroupStyle() != gsClassic;
  // The floating ribbon is tested first, as it shows while FExpanded is false and would otherwise
  // get the down arrow. Collapsed without it, in a non-classic style, the name is ATBECDOWNF_BTN.
  const char16_t* name = !FExpanded && IsFloatingRibbonShowing() ? (flat ? u"ATBECNCHF_BTN" : u"ATBECNCH_BTN")
                         : FExpanded                             ? (flat ? u"ATBECUPF_BTN" : u"ATBECUP_BTN")
                                                                 : (flat ? u"ATBECDOWNF_BTN" : u"ATBECDOWN_BTN");
  FExpCollapsBtn->Picture()->LoadFromResourceName(HInstance, name);
  FExpCollapsBtn->Invalidate();
}

void TAdvToolBarPager::ExpandCollapsMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  if (FExpanded || !IsFloatingRibbonShowing()) {
    if (FExpanded)
      Collaps();
    else
      Expand();
  }
}
