/*
 * Copies, resets and reports changes of the look settings of tabbed pagers, and shares one set of
 * them among many pagers. A write to a setting may call the OnChange hook of its object; in the
 * styler those hooks lead to NotifyControls, which passes a kind number to each linked pager. The
 * Assign methods mix direct field writes, which stay silent, with setter calls, which may report,
 * so the choice between the two decides how often pagers are told. The styler holds plain pointers
 * to its pagers, so links have to be undone before either side is destroyed.
 */
#include "ui/pager/AdvOfficePagerAppearance.h"

#include <algorithm>

#include "ui/pager/AdvOfficePager.h"


// ---- TPagerTabSettings -------------------------------------------------------------

void TPagerTabSettings::SetGlass(bool Value) {
  // An equal value returns here, before both the frame update and the OnChange report.
  if (FGlass == Value) return;
  FGlass = Value;
  // The glass frame is only redrawn while designing; at run time this is a no-op.
  if (FPager) FPager->UpdateGlassFrame();
  Changed();
}

void TPagerTabSettings::Assign(const TPersistent* Source) {
  // A null Source also makes this cast yield null, so it takes the same base-class path as a
  // source of another type.
  auto* S = dynamic_cast<const TPagerTabSettings*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Spacing is not copied.
  SetLeftMargin(S->FLeftMargin);
  // Every copy here goes through a setter, so OnChange runs once per differing field, up to 13
  // times, and a handler can see a half-copied object. FPager and OnChange keep their own values.
  SetRightMargin(S->FRightMargin);
  SetHeight(S->FHeight);
  SetStartMargin(S->FStartMargin);
  SetEndMargin(S->FEndMargin);
  SetWidth(S->FWidth);
  SetWordWrap(S->FWordWrap);
  SetImagePosition(S->FImagePosition);
  SetShape(S->FShape);
  SetRounding(S->FRounding);
  SetAlignment(S->FAlignment);
  // The setter matters here: a direct write to FGlass would skip the pager's glass frame update.
  SetGlass(S->FGlass);
  SetButtonBorder(S->FButtonBorder);
}

namespace AdvOfficePager {

// ---- TGradientBackground -------------------------------------------------------------

void TGradientBackground::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TGradientBackground*>(Source);
  if (!S) return;  // other sources are ignored
  // Plain field writes keep this copy silent, so an owner that needs a repaint after it must
  // report the change itself.
  FColor = S->FColor;
  FColorTo = S->FColorTo;
  FDirection = S->FDirection;
  FSteps = S->FSteps;
}

// ---- TVistaBackground ---------------------------------------------------------------

void TVistaBackground::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TVistaBackground*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FSteps = S->FSteps;
  FColor = S->FColor;
  FColorTo = S->FColorTo;
  FColorMirror = S->FColorMirror;
  FColorMirrorTo = S->FColorMirrorTo;
  FBorderColor = S->FBorderColor;
  // The gradients go through setters after the colours are in place, so OnChange runs zero, one or
  // two times, depending on how many gradients differ.
  SetGradient(S->FGradient);
  SetGradientMirror(S->FGradientMirror);
}

// ---- TCustomTabAppearance -----------------------------------------------------------

TCustomTabAppearance::TCustomTabAppearance()
    : FBackGround(std::make_unique<TGradientBackground>()), FFont(std::make_unique<TFont>()) {
  // Background writes are passed on as a change of the whole appearance, so an owner needs to hook
  // just this object.
  FBackGround->OnChange = [this](TObject*) { Changed(); };
  FFont->SetName(u"Tahoma");
  FFont->SetSize(8);
  FFont->SetStyle({});
  // Hooked after the default name, size and style are set. Font changes go to OnFontChange and not
  // OnChange, which lets the styler send kind 5 instead of kind 1.
  FFont->OnChange = [this](TObject*) {
    if (OnFontChange) OnFontChange(this);
  };
}

TCustomTabAppearance::~TCustomTabAppearance() {
  // Both hooks hold a raw pointer to this object, so they are cut before its members are torn
  // down.
  FBackGround->OnChange = nullptr;
  FFont->OnChange = nullptr;
}

void TCustomTabAppearance::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TCustomTabAppearance*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FBorderColor = S->FBorderColor;
  FBorderColorHot = S->FBorderColorHot;
  FBorderColorSelectedHot = S->FBorderColorSelectedHot;
  FBorderColorDown = S->FBorderColorDown;
  FColor = S->FColor;
  FColorTo = S->FColorTo;
  FColorHot = S->FColorHot;
  FColorHotTo = S->FColorHotTo;
  FColorSelectedTo = S->FColorSelectedTo;
  FBorderColorDisabled = S->FBorderColorDisabled;
  FBorderColorSelected = S->FBorderColorSelected;
  FColorDisabled = S->FColorDisabled;
  FColorDisabledTo = S->FColorDisabledTo;
  FColorSelected = S->FColorSelected;
  FColorMirror = S->FColorMirror;
  FColorMirrorTo = S->FColorMirrorTo;
  FColorMirrorHot = S->FColorMirrorHot;
  FColorMirrorHotTo = S->FColorMirrorHotTo;
  FGradientMirror = S->FGradientMirror;
  FGradientMirrorHot = S->FGradientMirrorHot;
  FGradient = S->FGradient;
  FGradientHot = S->FGradientHot;
  FColorMirrorDisabledTo = S->FColorMirrorDisabledTo;
  FColorMirrorDisabled = S->FColorMirrorDisabled;
  FColorMirrorSelectedTo = S->FColorMirrorSelectedTo;
  FColorMirrorSelected = S->FColorMirrorSelected;
  FGradientSelected = S->FGradientSelected;
  FGradientDisabled = S->FGradientDisabled;
  FGradientMirrorSelected = S->FGradientMirrorSelected;
  FGradientMirrorDisabled = S->FGradientMirrorDisabled;
  FTextColorDisabled = S->FTextColorDisabled;
  FTextColorSelected = S->FTextColorSelected;
  // Reports made by the font during its copy arrive through OnFontChange, separately from the
  // colour changes.
  FFont->Assign(S->FFont.get());
  // Of all the steps in this copy, just the two text colour setters can raise OnChange, each when
  // its colour differs.
  SetTextColor(S->FTextColor);
  SetTextColorHot(S->FTextColorHot);
  FShadowColor = S->FShadowColor;
  FHighLightColor = S->FHighLightColor;
  FHighLightColorHot = S->FHighLightColorHot;
  FHighLightColorDown = S->FHighLightColorDown;
  FHighLightColorSelected = S->FHighLightColorSelected;
  FHighLightColorSelectedHot = S->FHighLightColorSelectedHot;
  FBackGround->Assign(S->FBackGround.get());
}

void TCustomTabAppearance::ClearValues() {
  // Writing through pointers bypasses the setters, so a caller that wants a repaint must ask for
  // it. A colour field added to the class has to be added to this list and to Assign as well.
  for (TColor* C : {&FBorderColor, &FBorderColorHot, &FColor, &FColorTo, &FColorHot, &FColorHotTo,
                    &FColorSelectedTo, &FBorderColorDisabled, &FBorderColorSelected, &FColorDisabled,
                    &FColorDisabledTo, &FColorSelected, &FColorMirror, &FColorMirrorTo, &FColorMirrorHot,
                    &FColorMirrorHotTo, &FColorMirrorDisabledTo, &FColorMirrorDisabled, &FColorMirrorSelectedTo,
                    &FColorMirrorSelected, &FTextColorDisabled, &FTextColorSelected, &FTextColor, &FTextColorHot,
                    &FBorderColorSelectedHot, &FBorderColorDown, &FShadowColor, &FHighLightColor,
                    &FHighLightColorHot, &FHighLightColorDown, &FHighLightColorSelected,
                    &FHighLightColorSelectedHot})
    *C = clNone;
}

// ---- TDbgList ------------------------------------------------------------------------

void* TDbgList::GetItemsEx(Integer Index) const {
  // The index must be below Count: with 3 items, 2 is the last one accepted, and an empty list
  // refuses 0.
  if (Index >= Count()) throw Exception(u"Index out of bounds in list read access");
  return Items(Index);  // a negative index meets the list's own check
}

void TDbgList::SetItemsEx(Integer Index, void* Value) {
  // An index equal to Count is refused too, so this replaces existing entries and cannot append.
  if (Index >= Count()) throw Exception(u"Index out of bounds in list write access");
  SetItems(Index, Value);
}

}  // namespace AdvOfficePager

// ---- TTabProgress --------------------------------------------------------------------

void TTabProgress::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TTabProgress*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Direct writes followed by one Changed call mean that a handler never sees the new Max with the
  // old Min or Position. The report is sent even when nothing differs.
  FColor = S->FColor;
  FColorTo = S->FColorTo;
  FCompleteColor = S->FCompleteColor;
  FCompleteColorTo = S->FCompleteColorTo;
  FMin = S->FMin;
  FMax = S->FMax;
  FPosition = S->FPosition;
  FVisible = S->FVisible;
  Changed();
}

Integer TTabProgress::CompletedLength(Integer Length) const {
  // The range counts from Min, and a position outside it must not paint a bar
  // longer than the tab or a negative one.
  const double Range = double(FMax) - double(FMin);
  // The limits were widened to double before subtracting, so extreme values cannot overflow. Equal
  // or reversed limits stop here, which also avoids a division by zero.
  if (Range <= 0 || Length <= 0) return 0;
  double Part = (double(FPosition) - double(FMin)) / Range;
  Part = std::clamp(Part, 0.0, 1.0);
  // With Min 0, Max 100 and Length 80, Position 50 gives 0.5 and 40 pixels, while Position 150
  // gives 1.5, is clamped to 1 and fills all 80.
  return Integer(Round(Part * Length));
}

// ---- TCustomAdvOfficePagerStyler -----------------------------------------------------

TCustomAdvOfficePagerStyler::TCustomAdvOfficePagerStyler(TComponent* AOwner)
    : TComponent(AOwner),
      FControlList(std::make_unique<AdvOfficePager::TDbgList>()),
      FTabAppearance(std::make_unique<AdvOfficePager::TTabAppearance>()),
      FPageAppearance(std::make_unique<AdvOfficePager::TVistaBackground>()),
      FGlowButtonAppearance(std::make_unique<TGlowButtonAppearance>()) {
  // Each hook turns a change in an owned object into a kind number, so pagers can tell what
  // changed.
  FTabAppearance->OnChange = [this](TObject*) { NotifyControls(1); };
  FTabAppearance->OnFontChange = [this](TObject*) { NotifyControls(5); };
  FPageAppearance->OnChange = [this](TObject*) { NotifyControls(2); };
  TGlowButtonAppearance* G = FGlowButtonAppearance.get();
  G->SetColor(0xEEDBC8);
  G->SetColorTo(0xF6DDC9);
  G->SetColorMirror(0xEDD4C0);
  G->SetColorMirrorTo(0xF7E1D0);
  G->SetBorderColor(0xE0B99B);
  G->SetGradient(ggVertical);
  G->SetGradientMirror(ggVertical);
  G->SetColorHot(0xEBFDFF);
  G->SetColorHotTo(0xACECFF);
  G->SetColorMirrorHot(0x59DAFF);
  G->SetColorMirrorHotTo(0xA4E9FF);
  G->SetBorderColorHot(0x99CEDB);
  G->SetGradientHot(ggVertical);
  G->SetGradientMirrorHot(ggVertical);
  G->SetColorDown(0x76AFF1);
  G->SetColorDownTo(0x4190F3);
  G->SetColorMirrorDown(0x0E72F1);
  G->SetColorMirrorDownTo(0x4C9FFD);
  G->SetBorderColorDown(0x45667B);
  G->SetGradientDown(ggVertical);
  G->SetGradientMirrorDown(ggVertical);
  G->SetColorChecked(0xB5DBFB);
  G->SetColorCheckedTo(0x78C7FE);
  G->SetColorMirrorChecked(0x9FEBFD);
  G->SetColorMirrorCheckedTo(0x56B4FE);
  G->SetBorderColorChecked(0x45667B);
  G->SetGradientChecked(ggVertical);
  G->SetGradientMirrorChecked(ggVertical);
  // Hooked last, so that setting the default colours above does not run NotifyControls over and
  // over.
  G->OnChange = [this](TObject*) { NotifyControls(4); };
}

TCustomAdvOfficePagerStyler::~TCustomAdvOfficePagerStyler() {
  // The change hooks must not reach pagers once the styler is going.
  FTabAppearance->OnChange = nullptr;
  FTabAppearance->OnFontChange = nullptr;
  FPageAppearance->OnChange = nullptr;
  FGlowButtonAppearance->OnChange = nullptr;
  // Every pager still linked lets go now, while the lists it unregisters
  // from still exist (the base destructor's notification comes too late).
  for (Integer i = FControlList->Count() - 1; i >= 0; --i) {
    // Unlinking one pager may remove more than one entry. If the list shrinks from 3 to 1 while i
    // is 2, index 1 is skipped here and 0 is still handled.
    if (i >= FControlList->Count()) continue;
    // Entries were stored as TComponent pointers, so the void pointer must be cast back to that
    // type first. The static cast to a pager relies on AddControl being the way in.
    auto* P = static_cast<TAdvOfficePager*>(static_cast<TComponent*>(FControlList->Items(i)));
    if (P->AdvOfficePagerStyler() != this) continue;
    // A pager already being destroyed is told through StylerGone, while a live one goes through
    // its ordinary property setter.
    if (P->ComponentState().Contains(csDestroying))
      P->StylerGone(this);
    else
      P->SetAdvOfficePagerStyler(nullptr);
  }
}

void TCustomAdvOfficePagerStyler::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TCustomAdvOfficePagerStyler*>(Source);
  if (!S) {
    TComponent::Assign(Source);
    return;
  }
  // Both appearances are copied before SetRoundEdges, which sends kind 3 even for an equal value.
  // The control list, glow-button appearance, tab rounding and AutoThemeAdapt of this styler stay
  // as they are.
  FTabAppearance->Assign(S->FTabAppearance.get());
  FPageAppearance->Assign(S->FPageAppearance.get());
  SetRoundEdges(S->FRoundEdges);
  FBlendFactor = S->FBlendFactor;
  SetShowShadow(S->FShowShadow);
  SetShow3D(S->FShow3D);
}

void TCustomAdvOfficePagerStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // During its own destruction the styler leaves the list alone, because the destructor is walking
  // it.
  if (Destroying() || Operation != opRemove) return;
  Integer i = FControlList->IndexOf(AComponent);
  if (i >= 0) FControlList->Delete(i);
}

void TCustomAdvOfficePagerStyler::AddControl(TAdvOfficePager* Pager) {
  // The cast fixes the address that IndexOf later compares. Duplicates are not filtered: a pager
  // added twice is told twice and needs two RemoveControl calls.
  FControlList->Add(static_cast<TComponent*>(Pager));
}

void TCustomAdvOfficePagerStyler::RemoveControl(TAdvOfficePager* Pager) {
  Integer i = FControlList->IndexOf(static_cast<TComponent*>(Pager));
  if (i >= 0) FControlList->Delete(i);
}

void TCustomAdvOfficePagerStyler::NotifyControls(Integer Kind) {
  if (Destroying()) return;
  // A pager may unlink itself while it is told; walk a copy.
  std::vector<void*> Items(FControlList->List(), FControlList->List() + FControlList->Count());
  for (void* Item : Items) {
    // An earlier pager's reaction may have removed this one, so its pointer is looked up before it
    // is used. With A, B and C in the copy, B is skipped if A's handler unlinks it; a pager added
    // meanwhile is not told.
    if (FControlList->IndexOf(Item) < 0) continue;
    auto* C = static_cast<TComponent*>(Item);
    if (auto* P = dynamic_cast<TAdvOfficePager*>(C)) P->StylerChanged(Kind);
  }
}

void TCustomAdvOfficePagerStyler::SetControlsColorTones(const TColorTones& Tones) {
  if (Destroying()) return;
  // The same copy-and-recheck walk as in NotifyControls. The tones are passed on and not kept, so
  // a pager linked later does not receive them from here.
  std::vector<void*> Items(FControlList->List(), FControlList->List() + FControlList->Count());
  for (void* Item : Items) {
    if (FControlList->IndexOf(Item) < 0) continue;
    if (auto* P = dynamic_cast<TAdvOfficePager*>(static_cast<TComponent*>(Item))) P->SetColorTones(Tones);
  }
}

void TCustomAdvOfficePagerStyler::SetRoundEdges(bool Value) {
  FRoundEdges = Value;
  NotifyControls(3);
}

void TCustomAdvOfficePagerStyler::SetShowShadow(bool Value) {
  if (FShowShadow == Value) return;
  // Stored before notifying, so a pager that reads the styler back while handling the change finds
  // the new value.
  FShowShadow = Value;
  NotifyControls(1);
}

void TCustomAdvOfficePagerStyler::SetShow3D(bool Value) {
  if (FShow3D == Value) return;
  FShow3D = Value;
  NotifyControls(1);
}

void TCustomAdvOfficePagerStyler::SetTabRounding(TTabRounding Value) {
  if (FTabRounding == Value) return;
  // The type is a plain Byte, so nothing here enforces the 0..8 range; callers have to keep to it.
  FTabRounding = Value;
  NotifyControls(2);
}
