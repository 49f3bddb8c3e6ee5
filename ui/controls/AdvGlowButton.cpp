#include "ui/controls/AdvGlowButton.h"

namespace {
// A colour given as its red, green and blue bytes.
constexpr TColor RGBColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
}  // namespace

TGlowButtonAppearance::TGlowButtonAppearance() {
  // Through the setters, as the stored defaults are meant; no handler is set yet.
  SetColor(RGBColor(255, 255, 255));
  SetColorTo(RGBColor(255, 255, 255));
  SetColorMirror(RGBColor(192, 192, 192));
  SetColorMirrorTo(RGBColor(255, 255, 255));
  SetBorderColor(RGBColor(192, 192, 192));
  SetGradient(ggVertical);
  SetGradientMirror(ggVertical);

  SetColorHot(RGBColor(225, 240, 245));
  SetColorHotTo(RGBColor(178, 210, 249));
  SetColorMirrorHot(RGBColor(173, 200, 245));
  SetColorMirrorHotTo(RGBColor(244, 248, 255));
  SetBorderColorHot(RGBColor(0, 0, 255));
  SetGradientHot(ggRadial);
  SetGradientMirrorHot(ggRadial);

  // The pressed look is the hot one darkened by 10 % in red and green.
  SetColorDown(RGBColor(202, 216, 245));
  SetColorDownTo(RGBColor(160, 189, 249));
  SetColorMirrorDown(RGBColor(156, 180, 245));
  SetColorMirrorDownTo(RGBColor(220, 223, 255));
  SetBorderColorDown(RGBColor(0, 0, 128));
  SetGradientDown(ggRadial);
  SetGradientMirrorDown(ggRadial);

  SetColorChecked(RGBColor(202, 216, 245));
  SetColorCheckedTo(RGBColor(160, 189, 249));
  SetColorMirrorChecked(RGBColor(156, 180, 245));
  SetColorMirrorCheckedTo(RGBColor(220, 223, 255));
  SetBorderColorChecked(RGBColor(0, 0, 255));
  SetGradientChecked(ggRadial);
  SetGradientMirrorChecked(ggVertical);

  // The disabled look is the normal one darkened by 5 %.
  SetColorDisabled(RGBColor(242, 242, 242));
  SetColorDisabledTo(RGBColor(242, 242, 242));
  SetColorMirrorDisabled(RGBColor(182, 182, 182));
  SetColorMirrorDisabledTo(RGBColor(242, 242, 242));
  SetBorderColorDisabled(RGBColor(128, 128, 128));
  SetGradientDisabled(ggRadial);
  SetGradientMirrorDisabled(ggRadial);

  SetBorderColorFocused(RGBColor(137, 173, 228));
  SetTextColorHot(clBlack);
  SetTextColorDown(clBlack);
  SetTextColorChecked(clBlack);
  SetSystemFont(true);
}

void TGlowButtonAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGlowButtonAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetColor(s->Color());
  SetColorTo(s->ColorTo());
  SetColorMirror(s->ColorMirror());
  SetColorMirrorTo(s->ColorMirrorTo());
  SetGradient(s->Gradient());
  SetGradientMirror(s->GradientMirror());
  SetColorHot(s->ColorHot());
  SetColorHotTo(s->ColorHotTo());
  SetColorMirrorHot(s->ColorMirrorHot());
  SetColorMirrorHotTo(s->ColorMirrorHotTo());
  SetGradientHot(s->GradientHot());
  SetGradientMirrorHot(s->GradientMirrorHot());
  SetColorDown(s->ColorDown());
  SetColorDownTo(s->ColorDownTo());
  SetColorMirrorDown(s->ColorMirrorDown());
  SetColorMirrorDownTo(s->ColorMirrorDownTo());
  SetGradientDown(s->GradientDown());
  SetGradientMirrorDown(s->GradientMirrorDown());
  SetColorChecked(s->ColorChecked());
  SetColorCheckedTo(s->ColorCheckedTo());
  SetColorMirrorChecked(s->ColorMirrorChecked());
  SetColorMirrorCheckedTo(s->ColorMirrorCheckedTo());
  SetGradientChecked(s->GradientChecked());
  SetGradientMirrorChecked(s->GradientMirrorChecked());
  SetColorDisabled(s->ColorDisabled());
  SetColorDisabledTo(s->ColorDisabledTo());
  SetColorMirrorDisabled(s->ColorMirrorDisabled());
  SetColorMirrorDisabledTo(s->ColorMirrorDisabledTo());
  SetGradientDisabled(s->GradientDisabled());
  SetGradientMirrorDisabled(s->GradientMirrorDisabled());
  SetBorderColor(s->BorderColor());
  SetBorderColorHot(s->BorderColorHot());
  SetBorderColorDown(s->BorderColorDown());
  SetBorderColorChecked(s->BorderColorChecked());
  SetBorderColorDisabled(s->BorderColorDisabled());
  SetTextColorHot(s->TextColorHot());
  SetTextColorDown(s->TextColorDown());
  SetTextColorChecked(s->TextColorChecked());
  SetSystemFont(s->SystemFont());
  TranspHover = s->TranspHover;
  NoBorderDefault = s->NoBorderDefault;
}
