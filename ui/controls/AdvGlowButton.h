#pragma once
// The glow button unit. For now it holds the button's colour set, which the
// toolbar stylers and their colour schemes fill before any button exists;
// the button itself joins this unit later.
#include "classlib/Graphics.h"

// How a face half is shaded.
enum TGDIPGradient : Byte { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

// The colour set of one glow button: per state (normal, hot, down, checked,
// disabled) an upper colour pair, a mirror (lower half) colour pair, a border
// colour and two gradients. Every setter fires OnChange only when the value
// differs; TranspHover and NoBorderDefault are plain fields the painter reads.
class TGlowButtonAppearance : public TPersistent {
  KESTRANE_CLASS(TGlowButtonAppearance, TPersistent)
public:
  TGlowButtonAppearance();
  void Assign(const TPersistent* Source) override;

#define KS_GLOW_PROP(Type, Name)                     \
  Type Name() const { return F##Name; }              \
  void Set##Name(Type Value) {                       \
    if (F##Name == Value) return;                    \
    F##Name = Value;                                 \
    Changed();                                       \
  }
  KS_GLOW_PROP(TColor, BorderColor)
  KS_GLOW_PROP(TColor, BorderColorHot)
  KS_GLOW_PROP(TColor, BorderColorDown)
  KS_GLOW_PROP(TColor, BorderColorChecked)
  KS_GLOW_PROP(TColor, BorderColorDisabled)
  KS_GLOW_PROP(TColor, BorderColorFocused)
  KS_GLOW_PROP(TColor, Color)
  KS_GLOW_PROP(TColor, ColorTo)
  KS_GLOW_PROP(TColor, ColorChecked)
  KS_GLOW_PROP(TColor, ColorCheckedTo)
  KS_GLOW_PROP(TColor, ColorDisabled)
  KS_GLOW_PROP(TColor, ColorDisabledTo)
  KS_GLOW_PROP(TColor, ColorDown)
  KS_GLOW_PROP(TColor, ColorDownTo)
  KS_GLOW_PROP(TColor, ColorHot)
  KS_GLOW_PROP(TColor, ColorHotTo)
  KS_GLOW_PROP(TColor, ColorMirror)
  KS_GLOW_PROP(TColor, ColorMirrorTo)
  KS_GLOW_PROP(TColor, ColorMirrorHot)
  KS_GLOW_PROP(TColor, ColorMirrorHotTo)
  KS_GLOW_PROP(TColor, ColorMirrorDown)
  KS_GLOW_PROP(TColor, ColorMirrorDownTo)
  KS_GLOW_PROP(TColor, ColorMirrorChecked)
  KS_GLOW_PROP(TColor, ColorMirrorCheckedTo)
  KS_GLOW_PROP(TColor, ColorMirrorDisabled)
  KS_GLOW_PROP(TColor, ColorMirrorDisabledTo)
  KS_GLOW_PROP(TGDIPGradient, Gradient)
  KS_GLOW_PROP(TGDIPGradient, GradientMirror)
  KS_GLOW_PROP(TGDIPGradient, GradientHot)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorHot)
  KS_GLOW_PROP(TGDIPGradient, GradientDown)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorDown)
  KS_GLOW_PROP(TGDIPGradient, GradientChecked)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorChecked)
  KS_GLOW_PROP(TGDIPGradient, GradientDisabled)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorDisabled)
  KS_GLOW_PROP(TColor, TextColorHot)
  KS_GLOW_PROP(TColor, TextColorDown)
  KS_GLOW_PROP(TColor, TextColorChecked)
  KS_GLOW_PROP(bool, SystemFont)
#undef KS_GLOW_PROP

  TNotifyEvent OnChange;
  // A transparent button keeps its parent's background while hot too.
  bool TranspHover = false;
  // No frame in the normal state.
  bool NoBorderDefault = false;

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  TColor FBorderColor = clNone, FBorderColorHot = clNone, FBorderColorDown = clNone;
  TColor FBorderColorChecked = clNone, FBorderColorDisabled = clNone, FBorderColorFocused = clNone;
  TColor FColor = clNone, FColorTo = clNone, FColorChecked = clNone, FColorCheckedTo = clNone;
  TColor FColorDisabled = clNone, FColorDisabledTo = clNone, FColorDown = clNone, FColorDownTo = clNone;
  TColor FColorHot = clNone, FColorHotTo = clNone, FColorMirror = clNone, FColorMirrorTo = clNone;
  TColor FColorMirrorHot = clNone, FColorMirrorHotTo = clNone, FColorMirrorDown = clNone;
  TColor FColorMirrorDownTo = clNone, FColorMirrorChecked = clNone, FColorMirrorCheckedTo = clNone;
  TColor FColorMirrorDisabled = clNone, FColorMirrorDisabledTo = clNone;
  TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical, FGradientHot = ggVertical;
  TGDIPGradient FGradientMirrorHot = ggVertical, FGradientDown = ggVertical, FGradientMirrorDown = ggVertical;
  TGDIPGradient FGradientChecked = ggVertical, FGradientMirrorChecked = ggVertical;
  TGDIPGradient FGradientDisabled = ggVertical, FGradientMirrorDisabled = ggVertical;
  TColor FTextColorHot = clBlack, FTextColorDown = clBlack, FTextColorChecked = clBlack;
  bool FSystemFont = true;
};
