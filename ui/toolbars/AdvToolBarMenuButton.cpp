// The menu button's look: the button's states with the root item of the
// styler's menu styler standing in for the styler's button colours.
#include "ui/toolbars/AdvToolBar.h"

#include "ui/foundation/menus/AdvMenuStylers.h"

// Works out the colours, gradient direction and glyph the button is painted with in its present
// state. It first settles three colour sources: the button's own appearance, the toolbar styler's
// button appearance when the parent styler is in use, and the root item of the styler's menu
// styler when the toolbar has a menu. The state tests then run in order of precedence, disabled
// first and normal last, and the first that holds fills the look.
TAdvCustomToolBarButton::TLook TAdvToolBarMenuButton::CurrentLook() const {
  AdvToolBar::TButtonAppearance* A = FAppearance.get();
  TCustomAdvToolBarStyler* styler = FParentStyler && FAdvToolBar ? FAdvToolBar->CurrentToolBarStyler() : nullptr;
  AdvToolBar::TButtonAppearance* S = styler ? styler->ButtonAppearance() : A;
  TRootItem* M = nullptr;
  // M stays null unless the styler, the toolbar's menu and a menu styler are all there; the
  // branches below then fall back to S or A.
  if (styler && FAdvToolBar->Menu() && styler->CurrentAdvMenuStyler())
    M = styler->CurrentAdvMenuStyler()->RootItem();
  auto dir = [](AdvMenu::TGradientDirection d) {
    return d == AdvMenu::gdHorizontal ? AdvToolBar::gdHorizontal : AdvToolBar::gdVertical;
  };
  const bool hot = FHot || FPropHot;
  TLook k;
  if (!Enabled() || FState == absDisabled) {
    k.Kind = lkDisabled;
    k.Color = k.DropColor = FTransparent ? clNone : A->Color();
    k.ColorTo = k.DropColorTo = FTransparent ? clNone : A->ColorTo();
    k.Border = FTransparent ? clNone : A->BorderColor();
    k.Text = A->CaptionTextColor();
    k.Direction = A->GradientDirection();
    k.Glyph = FGlyphDisabled.get();
  } else if (FState == absDown || FState == absExclusive || (hot && FState == absDropDown) || FMouseDownInControl) {
    // A dropped-down button with the mouse on it lands here; it reaches the checked branch only
    // without the mouse.
    k.Kind = lkPressed;
    k.Color = M ? M->GetSelectedColor(0) : S->ColorDown();
    k.ColorTo = M ? M->GetSelectedColor(1) : S->ColorDownTo();
    // The drop part takes the hover colours here; in the other branches it shares the colours of
    // the face.
    k.DropColor = M ? M->GetHoverColor(0) : S->ColorHot();
    k.DropColorTo = M ? M->GetHoverColor(1) : S->ColorHotTo();
    k.Border = M ? M->SelectedBorderColor() : S->BorderDownColor();
    k.Text = M ? M->SelectedTextColor() : S->CaptionTextColorDown();
    k.Direction = M ? dir(M->SelectedGradientDirection()) : S->GradientDirectionDown();
    k.Glyph = FGlyphDown.get();
  } else if (FState == absDropDown) {
    k.Kind = lkChecked;
    k.Color = k.DropColor = A->ColorChecked();
    k.ColorTo = k.DropColorTo = A->ColorCheckedTo();
    k.Border = A->BorderCheckedColor();
    k.Text = A->CaptionTextColorChecked();
    k.Direction = A->GradientDirectionChecked();
    k.Glyph = FGlyphChecked.get();
  } else if (hot) {
    k.Kind = lkHot;
    k.Color = k.DropColor = M ? M->GetHoverColor(0) : S->ColorHot();
    k.ColorTo = k.DropColorTo = M ? M->GetHoverColor(1) : S->ColorHotTo();
    k.Border = M ? M->HoverBorderColor() : S->BorderHotColor();
    k.Text = M ? M->HoverTextColor() : S->CaptionTextColorHot();
    k.Direction = M ? dir(M->HoverGradientDirection()) : S->GradientDirectionHot();
    k.Glyph = FGlyphHot.get();
  } else {
    k.Kind = lkNormal;
    k.Text = M ? M->Font()->Color() : A->CaptionTextColor();
    k.Glyph = FGlyph.get();
    // A transparent button keeps the look's initial face, border and direction; only text and
    // glyph are set.
    if (!FTransparent) {
      k.Color = k.DropColor = M ? M->GetColor(0) : A->Color();
      k.ColorTo = k.DropColorTo = M ? M->GetColor(1) : A->ColorTo();
      k.Border = A->BorderColor();
      k.Direction = M ? dir(M->GradientDirection()) : A->GradientDirection();
    }
  }
  return k;
}
