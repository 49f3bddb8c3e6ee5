#include "ui/styles/AdvToolBarAppearance.h"

#include "ui/foundation/style/AdvStyleIF.h"

using namespace AdvToolBar;

void SetToolBarDefaultFont(TFont* Font, bool Flag) {
  if (Flag) {
    Font->SetName(u"Segoe UI");
    Font->SetSize(9);
  } else {
    Font->SetName(u"Tahoma");
    Font->SetSize(8);
  }
}

namespace {
// The default toolbar font's face at 8 pt, as tabs and the pager caption start.
std::unique_ptr<TFont> SmallToolBarFont() {
  auto f = std::make_unique<TFont>();
  SetToolBarDefaultFont(f.get(), IsVistaOrLater());
  f->SetSize(8);
  return f;
}
std::unique_ptr<TFont> DefaultToolBarFont() {
  auto f = std::make_unique<TFont>();
  SetToolBarDefaultFont(f.get(), IsVistaOrLater());
  return f;
}
}  // namespace

// ---- TButtonAppearance ------------------------------------------------------------
TButtonAppearance::TButtonAppearance() : FCaptionFont(DefaultToolBarFont()) {}

void TButtonAppearance::SetCaptionFont(const TFont* Value) {
  FCaptionFont->Assign(Value);
  Changed();
}

void TButtonAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetToolBarDefaultFont(FCaptionFont.get(), IsVistaOrLater());
}

void TButtonAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TButtonAppearance*>(Source);
  if (!s) return;  // a foreign source is ignored
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorDown = s->FColorDown;
  FColorDownTo = s->FColorDownTo;
  FColorChecked = s->FColorChecked;
  FColorCheckedTo = s->FColorCheckedTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionTextColorHot = s->FCaptionTextColorHot;
  FCaptionTextColorDown = s->FCaptionTextColorDown;
  FCaptionTextColorChecked = s->FCaptionTextColorChecked;
  FGradientDirection = s->FGradientDirection;
  FBorderColor = s->FBorderColor;
  FBorderHotColor = s->FBorderHotColor;
  FBorderDownColor = s->FBorderDownColor;
  FBorderCheckedColor = s->FBorderCheckedColor;
}

// ---- Gradients --------------------------------------------------------------------
TGradientBackground::TGradientBackground() {
  SetColor(clWhite);
  SetColorTo(clBtnFace);
  SetDirection(gdHorizontal);
  SetSteps(64);
}

void TGradientBackground::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGradientBackground*>(Source);
  if (!s) return;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FDirection = s->FDirection;
  FSteps = s->FSteps;
}

void TVistaGradientBackground::Assign(const TPersistent* Source) {
  TGradientBackground::Assign(Source);
  if (auto* s = dynamic_cast<const TVistaGradientBackground*>(Source)) FMirror->Assign(s->FMirror.get());
}

void TMirrorGradient::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TMirrorGradient*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
}

void TContainerAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TContainerAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetLineColor(s->FLineColor);
  SetLine3D(s->FLine3D);
}

// ---- Tabs -------------------------------------------------------------------------
TCustomTabAppearance::TCustomTabAppearance()
    : FFont(SmallToolBarFont()), FBackGround(std::make_unique<TGradientBackground>()) {
  FBackGround->OnChange = [this](TObject*) { Changed(); };
}

void TCustomTabAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TCustomTabAppearance::ClearValues() {
  for (TColor* c : {&FBorderColor, &FBorderColorHot, &FBorderColorSelected, &FBorderColorSelectedHot,
                    &FBorderColorDisabled, &FBorderColorDown, &FColor, &FColorTo, &FColorSelected,
                    &FColorSelectedTo, &FColorDisabled, &FColorDisabledTo, &FColorHot, &FColorHotTo,
                    &FColorMirror, &FColorMirrorTo, &FColorMirrorHot, &FColorMirrorHotTo, &FColorMirrorSelected,
                    &FColorMirrorSelectedTo, &FColorMirrorDisabled, &FColorMirrorDisabledTo, &FTextColor,
                    &FTextColorHot, &FTextColorSelected, &FTextColorDisabled, &FShadowColor, &FHighLightColor,
                    &FHighLightColorHot, &FHighLightColorSelected, &FHighLightColorSelectedHot,
                    &FHighLightColorDown})
    *c = clNone;
}

void TCustomTabAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TCustomTabAppearance*>(Source);
  if (!s) return;  // a foreign source is ignored
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
  FBorderColorSelectedHot = s->FBorderColorSelectedHot;
  FBorderColorDown = s->FBorderColorDown;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorSelectedTo = s->FColorSelectedTo;
  FBorderColorDisabled = s->FBorderColorDisabled;
  FBorderColorSelected = s->FBorderColorSelected;
  FColorDisabled = s->FColorDisabled;
  FColorDisabledTo = s->FColorDisabledTo;
  FColorSelected = s->FColorSelected;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FColorMirrorHot = s->FColorMirrorHot;
  FColorMirrorHotTo = s->FColorMirrorHotTo;
  FGradient = s->FGradient;
  FGradientMirror = s->FGradientMirror;
  FGradientHot = s->FGradientHot;
  FGradientMirrorHot = s->FGradientMirrorHot;
  FGradientSelected = s->FGradientSelected;
  FGradientMirrorSelected = s->FGradientMirrorSelected;
  FGradientDisabled = s->FGradientDisabled;
  FGradientMirrorDisabled = s->FGradientMirrorDisabled;
  FColorMirrorDisabledTo = s->FColorMirrorDisabledTo;
  FColorMirrorDisabled = s->FColorMirrorDisabled;
  FColorMirrorSelectedTo = s->FColorMirrorSelectedTo;
  FColorMirrorSelected = s->FColorMirrorSelected;
  FTextColorDisabled = s->FTextColorDisabled;
  FTextColorSelected = s->FTextColorSelected;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  FHighLightColorHot = s->FHighLightColorHot;
  FHighLightColorSelected = s->FHighLightColorSelected;
  FHighLightColorSelectedHot = s->FHighLightColorSelectedHot;
  FHighLightColorDown = s->FHighLightColorDown;
  FFont->Assign(s->FFont.get());
  SetTextColor(s->FTextColor);
  SetTextColorHot(s->FTextColorHot);
  FBackGround->Assign(s->FBackGround.get());
}

// ---- Vista backgrounds ------------------------------------------------------------
void TVistaBackground::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TVistaBackground*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  SetGradient(s->FGradient);
  SetGradientMirror(s->FGradientMirror);
}

TVistaTextBackground::TVistaTextBackground() : FFont(SmallToolBarFont()) {}

void TVistaTextBackground::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TVistaTextBackground::Assign(const TPersistent* Source) {
  TVistaBackground::Assign(Source);
  if (auto* s = dynamic_cast<const TVistaTextBackground*>(Source)) {
    SetTextColor(s->FTextColor);
    SetTextColorExtended(s->FTextColorExtended);
    FFont->Assign(s->FFont.get());
  }
}

// ---- Captions, toolbars, groups ---------------------------------------------------
void TCaptionAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TCaptionAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FCaptionColor = s->FCaptionColor;
  FCaptionColorTo = s->FCaptionColorTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionBorderColor = s->FCaptionBorderColor;
  FCaptionBorderColorHot = s->FCaptionBorderColorHot;
  FCaptionColorHot = s->FCaptionColorHot;
  SetCaptionColorHotTo(s->FCaptionColorHotTo);
  SetCaptionTextColorHot(s->FCaptionTextColorHot);
}

TToolBarAppearance::TToolBarAppearance()
    : FColor(std::make_unique<TGradientBackground>()), FColorHot(std::make_unique<TGradientBackground>()) {
  FColorHot->SetColor(clNone);
  FColorHot->SetColorTo(clNone);
}

void TToolBarAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TToolBarAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FColor->Assign(s->FColor.get());
  FColorHot->Assign(s->FColorHot.get());
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
}

TGroupAppearance::TGroupAppearance()
    : FCaptionAppearance(std::make_unique<TCaptionAppearance>()),
      FPageAppearance(std::make_unique<TVistaPageBackground>()),
      FToolBarAppearance(std::make_unique<TToolBarAppearance>()),
      FTabAppearance(std::make_unique<TCustomTabAppearance>()),
      FFont(DefaultToolBarFont()) {
  auto report = [this](TObject*) { Changed(); };
  FCaptionAppearance->OnChange = report;
  FPageAppearance->OnChange = report;
  FToolBarAppearance->OnChange = report;
  FTabAppearance->OnChange = report;
}

void TGroupAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TGroupAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGroupAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FBackground = s->FBackground;
  FCaptionAppearance->Assign(s->FCaptionAppearance.get());
  FPageAppearance->Assign(s->FPageAppearance.get());
  FTabAppearance->Assign(s->FTabAppearance.get());
  FToolBarAppearance->Assign(s->FToolBarAppearance.get());
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FTextColor = s->FTextColor;
  FFont->Assign(s->FFont.get());
  SetGradient(s->FGradient);
  SetGradientMirror(s->FGradientMirror);
}

void TQATAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TQATAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FBorderColor = s->FBorderColor;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FFullSizeBorderColor = s->FFullSizeBorderColor;
  FFullSizeColor = s->FFullSizeColor;
  SetFullSizeColorTo(s->FFullSizeColorTo);
}

void TAppColor::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TAppColor*>(Source);
  if (!s) return;  // a foreign source is ignored
  FAppButtonColor = s->FAppButtonColor;
  FAppButtonHoverColor = s->FAppButtonHoverColor;
  FTextColor = s->FTextColor;
  FHoverColor = s->FHoverColor;
  FHoverTextColor = s->FHoverTextColor;
  FSelectedColor = s->FSelectedColor;
  FSelectedTextColor = s->FSelectedTextColor;
  FSelectedBorderColor = s->FSelectedBorderColor;
}
