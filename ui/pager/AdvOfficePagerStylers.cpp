#include "ui/pager/AdvOfficePagerStylers.h"


TAdvOfficePagerOfficeStyler::TAdvOfficePagerOfficeStyler(TComponent* AOwner)
    : TCustomAdvOfficePagerStyler(AOwner) {
  FTones = CreateSystemTones();
  FMetroColor = FTones.Selected.BrushColor;
  FMetroTextColor = 0;
  FMetroStyle = msLight;
  // The Luna preset sets every property the XP preset sets, so a new styler
  // holds exactly the Luna values.
  SetStyle(psWindowsXP);
  SetStyle(psOffice2007Luna);
}

void TAdvOfficePagerOfficeStyler::Loaded() {
  TCustomAdvOfficePagerStyler::Loaded();
  if (!ComponentState().Contains(csDesigning)) AdaptToOfficeTheme();
  if (FMetro) SetControlsColorTones(FTones);
}

void TAdvOfficePagerOfficeStyler::SetAutoThemeAdapt(bool Value) {
  if (FAutoThemeAdapt == Value) return;
  FAutoThemeAdapt = Value;
  if (Value) AdaptToOfficeTheme();
}

void TAdvOfficePagerOfficeStyler::SetMetro(bool Value) {
  if (FMetro == Value) return;
  FMetro = Value;
  if (Value && ComponentState().Contains(csDesigning)) FOfficePagerStyle = psCustom;
  if (Value) ChangeTones();
}

void TAdvOfficePagerOfficeStyler::SetMetroColor(TColor Value) {
  if (FMetroColor == Value) return;
  FMetroColor = Value;
  ChangeTones();
}

void TAdvOfficePagerOfficeStyler::SetMetroTextColor(TColor Value) {
  if (FMetroTextColor == Value) return;
  FMetroTextColor = Value;
  ChangeTones();
}

void TAdvOfficePagerOfficeStyler::SetMetroStyle(TMetroStyle Value) {
  if (FMetroStyle == Value) return;
  FMetroStyle = Value;
  ChangeTones();
}

void TAdvOfficePagerOfficeStyler::ChangeTones() {
  FTones = CreateMetroTones(FMetroStyle == msLight, FMetroColor, FMetroTextColor);
  if (FOfficePagerStyle == psCustom && FMetro) SetControlsColorTones(FTones);
}

void TAdvOfficePagerOfficeStyler::AdaptToOfficeTheme() {
  if (!FAutoThemeAdapt || ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  const TOfficeTheme Theme = DetectOfficeTheme();
  if (Theme != FOldOfficeTheme) {
    FOfficePagerStyle = psCustom;  // so that the next SetStyle is never skipped
    switch (Theme) {
      case ot2003Blue: SetStyle(psOffice2003Blue); break;
      case ot2003Silver: SetStyle(psOffice2003Silver); break;
      case ot2003Olive: SetStyle(psOffice2003Olive); break;
      case ot2003Classic: SetStyle(psOffice2003Classic); break;
      case ot2007Blue: SetStyle(psOffice2007Luna); break;
      case ot2007Silver: SetStyle(psOffice2007Silver); break;
      case ot2007Black: SetStyle(psOffice2007Obsidian); break;
      case ot2010Blue: SetStyle(psOffice2010Blue); break;
      case ot2010Silver: SetStyle(psOffice2010Silver); break;
      case ot2010Black: SetStyle(psOffice2010Black); break;
      default: break;
    }
  }
  FOldOfficeTheme = Theme;
}

void TAdvOfficePagerOfficeStyler::SetStyle(TOfficePagerStyle Value) {
  if (FOfficePagerStyle == Value) return;
  FOfficePagerStyle = Value;
  FBlendFactor = 50;
  SetShow3D(true);
  SetShowShadow(true);
  FGlowButtonAppearance->SetBorderColorDisabled(0xD3D3D3);
  const bool Flat = Value == psWindows8 || Value == psOffice2013White || Value == psOffice2013LightGray ||
                    Value == psOffice2013Gray;
  SetRoundEdges(!Flat);
  SetTabRounding(FRoundEdges ? 1 : 0);
  switch (Value) {
    case psOffice2007Luna: ApplyLuna(); break;
    case psWindowsXP:
    case psWindowsVista:
    case psWindows7:
    case psTerminal:
    case psOffice2010Blue:
    case psOffice2010Silver:
    case psOffice2010Black:
      // These arms turn the round edges off again (TabRounding stays).
      SetRoundEdges(false);
      break;
    default: break;
  }
  NotifyControls(2);
}

void TAdvOfficePagerOfficeStyler::ApplyLuna() {
  AdvOfficePager::TTabAppearance* T = FTabAppearance.get();
  T->BackGround()->SetColor(0xFFDBBF);
  T->BackGround()->SetColorTo(clNone);
  T->SetBorderColor(clNone);
  T->SetBorderColorDisabled(clNone);
  T->SetBorderColorHot(0xEABC99);
  T->SetBorderColorSelected(0xE3B28D);
  T->SetBorderColorSelectedHot(0x60CCF9);
  T->SetTextColor(0x8B4215);
  T->SetTextColorHot(0x8B4215);
  T->SetTextColorSelected(0x8B4215);
  T->SetTextColorDisabled(0x808080);
  T->SetColorSelected(0xFEF6F0);
  T->SetColorSelectedTo(0xFAF1E9);
  T->SetColorMirrorSelected(0xFAF1E9);
  T->SetColorMirrorSelectedTo(0xF6EAE0);
  T->SetColorDisabled(clWhite);
  T->SetColorMirrorDisabled(clWhite);
  T->SetColorDisabledTo(0xC0C0C0);
  T->SetColorMirrorDisabledTo(0xC0C0C0);
  T->SetColorHot(0xDDE5E4);
  T->SetColorHotTo(0xFFDEC5);
  T->SetColorMirrorHot(0xD5DFDD);
  T->SetColorMirrorHotTo(0xA3D3E1);
  T->SetGradient(ggVertical);
  T->SetGradientDisabled(ggVertical);
  T->SetGradientMirrorDisabled(ggVertical);
  T->SetGradientMirrorHot(ggVertical);
  T->SetGradientMirrorSelected(ggVertical);
  T->SetGradientSelected(ggVertical);
  T->SetGradientHot(ggRadial);
  T->SetShadowColor(0xE8C7AE);
  T->SetHighLightColor(0xFFFABF);
  T->SetHighLightColorSelected(0x63CCF8);
  T->SetHighLightColorSelectedHot(0xBDFFFF);
  T->SetHighLightColorDown(0xFFFBD0);
  T->SetHighLightColorHot(0xFDF4ED);

  AdvOfficePager::TVistaBackground* P = FPageAppearance.get();
  P->SetBorderColor(0xE3B28D);
  P->SetColor(0xFAF1E9);
  P->SetColorTo(0xEDD8C7);
  P->SetColorMirror(0xEDD8C7);
  P->SetColorMirrorTo(0xFFF2E7);
  P->SetGradient(ggVertical);
  P->SetGradientMirror(ggVertical);

  TGlowButtonAppearance* G = FGlowButtonAppearance.get();
  G->SetColor(0xEEDBC8);
  G->SetColorTo(0xF6DDC9);
  G->SetColorMirror(0xEDD4C0);
  G->SetColorMirrorTo(0xF7E1D0);
  G->SetBorderColor(0xE0B99B);
  G->SetColorHot(0xEBFDFF);
  G->SetColorHotTo(0xACECFF);
  G->SetColorMirrorHot(0x59DAFF);
  G->SetColorMirrorHotTo(0xA4E9FF);
  G->SetBorderColorHot(0x99CEDB);
  G->SetColorDown(0x76AFF1);
  G->SetColorDownTo(0x4190F3);
  G->SetColorMirrorDown(0x0E72F1);
  G->SetColorMirrorDownTo(0x4C9FFD);
  G->SetBorderColorDown(0x45667B);
  G->SetColorChecked(0xB5DBFB);
  G->SetColorCheckedTo(0x78C7FE);
  G->SetColorMirrorChecked(0x9FEBFD);
  G->SetColorMirrorCheckedTo(0x56B4FE);
  G->SetBorderColorChecked(0x45667B);
  for (auto Set : {&TGlowButtonAppearance::SetGradient, &TGlowButtonAppearance::SetGradientMirror,
                   &TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                   &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                   &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked})
    (G->*Set)(ggVertical);
}
