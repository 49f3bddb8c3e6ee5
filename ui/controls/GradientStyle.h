#pragma once
// A small colour set that fills a rectangle flat, as a two-colour gradient,
// with a separate lower half, or as a rounded button face; the check list
// paints its selected item with it.
#include "classlib/Graphics.h"
#include "ui/foundation/style/AdvStyleIF.h"

// Fills Rect with Steps bands from FromColor to ToColor, left to right when
// Horizontal, else top to bottom. Bands overlap by up to a pixel so that no
// gap remains; Steps 0 counts as 1.
void PaintGradientBands(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& Rect,
                        bool Horizontal);
// A vertical 128-step gradient, split into an upper and a lower (mirror) half
// when MirrorFrom is a colour; a one-pixel frame in BorderColor unless clNone.
void PaintMirrorGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor MirrorFrom, TColor MirrorTo,
                         TColor BorderColor, const TRect& Rect);
// A rounded face one pixel shorter than Rect with cut corners. Sides: 0 both,
// 1 left only, 2 right only.
void PaintRoundedGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor MirrorFrom, TColor MirrorTo,
                          TColor BorderColor, TColor CornerColor, TColor OuterCornerColor, const TRect& Rect,
                          Integer Sides);

class TGradientStyle : public TPersistent {
  KESTRANE_CLASS(TGradientStyle, TPersistent)
public:
  TGradientStyle() = default;
  // Copies the five colours (not Direction, not Rounded) from another
  // gradient style and tells OnChange once; other sources are ignored.
  void Assign(const TPersistent* Source) override;

  void Draw(TCanvas* Canvas, const TRect& Rect);
  // Applies the preset of a library-wide style; every style first switches
  // Rounded off.
  void SetStyle(TKSStyle AStyle);

  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor ColorFrom() const { return FColorFrom; }
  void SetColorFrom(TColor Value);
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value);
  TColor ColorMirrorFrom() const { return FColorMirrorFrom; }
  void SetColorMirrorFrom(TColor Value);
  TColor ColorMirrorTo() const { return FColorMirrorTo; }
  void SetColorMirrorTo(TColor Value);
  // Stored only; the drawing does not use it.
  bool Direction() const { return FDirection; }
  void SetDirection(bool Value);
  bool Rounded() const { return FRounded; }
  void SetRounded(bool Value);

  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  template <class T>
  void Store(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
  TColor FColorTo = clNone;
  TColor FColorFrom = clHighlight;
  TColor FBorderColor = clHighlight;
  bool FDirection = false;
  TColor FColorMirrorFrom = clNone;
  TColor FColorMirrorTo = clNone;
  bool FRounded = false;
};
