// The gradient style and its band painters.
#include "ui/controls/GradientStyle.h"

#include <algorithm>

namespace {

// Gives pen and brush the same colour, so that a Rectangle drawn next shows no outline of its own.
// Only the colours are set; the styles are up to the caller.
void PlainPen(TCanvas* Canvas, TColor Color) {
  Canvas->Pen()->SetColor(Color);
  Canvas->Brush()->SetColor(Color);
}

}  // namespace

// Each band gets the start colour plus i steps of a straight line towards ToColor. The last band
// stops one step short of it: from 0 to 255 in 128 steps, a step is about 1.99 and band 127 gets
// 253.
void PaintGradientBands(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& Rect,
                        bool Horizontal) {
  // Also catches negative counts. It prevents a division by zero below and leaves one band in
  // FromColor.
  if (Steps <= 0) Steps = 1;
  // System colours such as clHighlight are indexes, not RGB values, and must be resolved before
  // they are split into channels.
  const COLORREF from = ColorToRGB(FromColor);
  const COLORREF to = ColorToRGB(ToColor);
  const int r0 = GetRValue(from), g0 = GetGValue(from), b0 = GetBValue(from);
  // Kept as a signed fraction: a channel may fall as well as rise, and integer steps would lose
  // small differences altogether.
  const double rStep = double(GetRValue(to) - r0) / Steps;
  const double gStep = double(GetGValue(to) - g0) / Steps;
  const double bStep = double(GetBValue(to) - b0) / Steps;
  const Integer extent = Horizontal ? Rect.Right - Rect.Left : Rect.Bottom - Rect.Top;
  const Integer edge = Horizontal ? Rect.Right : Rect.Bottom;
  const double band = double(extent) / Steps;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetStyle(psSolid);
  for (Integer i = 0; i < Steps; ++i) {
    const int r = r0 + int(Round(i * rStep));
    const int g = g0 + int(Round(i * gStep));
    const int b = b0 + int(Round(i * bStep));
    PlainPen(Canvas, TColor(RGB(BYTE(r), BYTE(g), BYTE(b))));
    // Starts are rounded from the exact band size, so errors do not add up. With 20 pixels and 16
    // steps a band is 1.25 pixels; band 3 starts at 4 and ends at 4 + 1 + 1 = 6.
    const Integer start = (Horizontal ? Rect.Left : Rect.Top) + Integer(Round(i * band));
    // The extra pixel closes rounding gaps, and the limit keeps it inside the rectangle: in the
    // same example band 15 starts at 19 and would end at 21, so it is cut to 20.
    const Integer end = std::min<Integer>(start + Integer(Trunc(band)) + 1, edge);
    if (Horizontal)
      Canvas->Rectangle(start, Rect.Top, end, Rect.Bottom);
    else
      Canvas->Rectangle(Rect.Left, start, Rect.Right, end);
  }
}

void PaintMirrorGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor MirrorFrom, TColor MirrorTo,
                         TColor BorderColor, const TRect& Rect) {
  // Without a FromColor the face is left as it was, but the frame below is still drawn.
  if (FromColor != clNone) {
    if (MirrorFrom == clNone) {
      PaintGradientBands(Canvas, FromColor, ToColor, 128, Rect, false);
    } else {
      // An odd height gives its spare row to the lower half: 21 rows split into 10 and 11.
      const Integer m = Rect.Top + (Rect.Bottom - Rect.Top) / 2;
      PaintGradientBands(Canvas, FromColor, ToColor, 128, ::Rect(Rect.Left, Rect.Top, Rect.Right, m), false);
      PaintGradientBands(Canvas, MirrorFrom, MirrorTo, 128, ::Rect(Rect.Left, m, Rect.Right, Rect.Bottom), false);
    }
  }
  // FrameRect paints with the brush, not the pen. It comes last so that the bands cannot cover it.
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(Rect);
  }
}

void PaintRoundedGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor MirrorFrom, TColor MirrorTo,
                          TColor BorderColor, TColor CornerColor, TColor OuterCornerColor, const TRect& Rect,
                          Integer Sides) {
  // B is the row of the bottom edge line itself. The fills below stop just above it.
  const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom - 1;
  if (ToColor == clNone) {
    Canvas->Brush()->SetStyle(bsSolid);
    PlainPen(Canvas, FromColor);
    Canvas->FillRect(::Rect(L, T, R, B));
  } else if (MirrorFrom == clNone) {
    PaintGradientBands(Canvas, FromColor, ToColor, 16, ::Rect(L, T, R, B), false);
  } else {
    const Integer M = T + (B - T) / 2;
    PaintGradientBands(Canvas, FromColor, ToColor, 16, ::Rect(L, T, R, M), false);
    PaintGradientBands(Canvas, MirrorFrom, MirrorTo, 16, ::Rect(L, M, R, B), false);
  }

  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetColor(BorderColor);
  // LineTo leaves out its end point. For L = 0 and R = 20 the top line covers 2 to 17, which
  // leaves two pixels at each end for the corner.
  Canvas->MoveTo(L + 2, T);
  Canvas->LineTo(R - 2, T);
  Canvas->MoveTo(L + 2, B);
  Canvas->LineTo(R - 2, B);
  Canvas->MoveTo(R - 1, T + 2);
  Canvas->LineTo(R - 1, B - 1);
  Canvas->MoveTo(L, T + 2);
  Canvas->LineTo(L, B - 1);

  // A cut corner is three pixels in CornerColor around one in OuterCornerColor. Sides affects
  // these pixels alone; all four edge lines are drawn whatever its value.
  if (Sides == 0 || Sides == 1) {
    for (const TPoint& p : {Point(L + 1, T), Point(L + 1, T + 1), Point(L, T + 1), Point(L + 1, B),
                            Point(L + 1, B - 1), Point(L, B - 1)})
      Canvas->SetPixels(p.X, p.Y, CornerColor);
    Canvas->SetPixels(L, T, OuterCornerColor);
    Canvas->SetPixels(L, B, OuterCornerColor);
  }
  if (Sides == 0 || Sides == 2) {
    for (const TPoint& p : {Point(R - 2, T), Point(R - 2, T + 1), Point(R - 1, T + 1), Point(R - 2, B),
                            Point(R - 2, B - 1), Point(R - 1, B - 1)})
      Canvas->SetPixels(p.X, p.Y, CornerColor);
    Canvas->SetPixels(R - 1, T, OuterCornerColor);
    Canvas->SetPixels(R - 1, B, OuterCornerColor);
  }
}

void TGradientStyle::Changed() {
  if (OnChange) OnChange(this);
}

// These setters go through Store, so writing the value already held raises no notice.
void TGradientStyle::SetBorderColor(TColor Value) { Store(FBorderColor, Value); }
void TGradientStyle::SetColorFrom(TColor Value) { Store(FColorFrom, Value); }
void TGradientStyle::SetColorTo(TColor Value) { Store(FColorTo, Value); }
void TGradientStyle::SetColorMirrorFrom(TColor Value) { Store(FColorMirrorFrom, Value); }
void TGradientStyle::SetColorMirrorTo(TColor Value) { Store(FColorMirrorTo, Value); }
void TGradientStyle::SetDirection(bool Value) { Store(FDirection, Value); }
void TGradientStyle::SetRounded(bool Value) { Store(FRounded, Value); }

// Writes the fields directly, so the listener runs after all five are in place and never sees a
// mixture. The notice comes even when nothing differed.
void TGradientStyle::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGradientStyle*>(Source);
  if (!src) return;
  FBorderColor = src->FBorderColor;
  FColorTo = src->FColorTo;
  FColorFrom = src->FColorFrom;
  FColorMirrorTo = src->FColorMirrorTo;
  FColorMirrorFrom = src->FColorMirrorFrom;
  Changed();
}

void TGradientStyle::Draw(TCanvas* Canvas, const TRect& Rect) {
  // Tested first: without a ColorTo the fill is flat, and Rounded, the mirror colours and the
  // border colour play no part.
  if (FColorTo == clNone) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetStyle(psSolid);
    PlainPen(Canvas, FColorFrom);
    Canvas->Rectangle(Rect);
  } else if (FRounded) {
    // The outermost corner pixels get the window colour, so the corners look cut away on a
    // background of that colour.
    PaintRoundedGradient(Canvas, FColorFrom, FColorTo, FColorMirrorFrom, FColorMirrorTo, FBorderColor, FBorderColor,
                         clWindow, Rect, 0);
  } else {
    PaintMirrorGradient(Canvas, FColorFrom, FColorTo, FColorMirrorFrom, FColorMirrorTo, FBorderColor, Rect);
  }
}

void TGradientStyle::SetStyle(TKSStyle AStyle) {
  // Happens before the style is looked at, so styles without a preset lose their rounding too.
  // Going from one rounded preset to another changes Rounded twice and so tells OnChange twice for
  // it.
  SetRounded(false);
  struct Preset {
    bool Rounded;
    TColor Border, From, To, MirrorFrom, MirrorTo;
  };
  // The zeros are never applied: each case that reaches the setters fills p, and the default
  // returns.
  Preset p{};
  switch (AStyle) {
    case tsOffice2003Blue:
    case tsOffice2003Silver:
    case tsOffice2003Olive:
    case tsOffice2003Classic:
      // ColorTo stays clNone, which makes Draw fill flat with the one colour.
      p = {false, clNone, TColor(0xC2EEFF), clNone, clNone, clNone};
      break;
    case tsOffice2007Luna:
    case tsOffice2007Obsidian:
    case tsOffice2007Silver:
      p = {true, TColor(0xC0C0C0), TColor(0xEBFDFF), TColor(0xABEBFF), TColor(0x69D6FF), TColor(0x96E4FF)};
      break;
    case tsWindowsXP:
    case tsWhidbey:
      p = {false, clNone, clHighlight, clNone, clNone, clNone};
      break;
    case tsWindowsVista:
      p = {true, TColor(0xFDDE99), TColor(0xFDF8F1), TColor(0xFCEFD5), clNone, clNone};
      break;
    case tsWindows7:
      p = {true, TColor(0xCEA27D), TColor(0xFCEBDC), TColor(0xFCDBC1), clNone, clNone};
      break;
    case tsTerminal:
      // Both ends are the same colour on purpose of the path taken in Draw: with ColorTo set to
      // clNone the flat branch would run and the grey border would not appear.
      p = {false, TColor(0x808080), clBtnFace, clBtnFace, clNone, clNone};
      break;
    case tsOffice2010Blue:
    case tsOffice2010Silver:
    case tsOffice2010Black:
      // The lower half runs the upper pair backwards, so both halves meet in 0x6CD0FF at the
      // middle.
      p = {true, TColor(0x308AC2), TColor(0x7BEEFF), TColor(0x6CD0FF), TColor(0x6CD0FF), TColor(0x7BEEFF)};
      break;
    default:
      return;  // custom, Windows 8 and the Office 2013 styles keep their colours
  }
  SetRounded(p.Rounded);
  SetBorderColor(p.Border);
  SetColorFrom(p.From);
  SetColorTo(p.To);
  SetColorMirrorFrom(p.MirrorFrom);
  SetColorMirrorTo(p.MirrorTo);
}
