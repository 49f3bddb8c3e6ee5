// The application menu's own painting routines: row and band faces, their
// outlines, text, arrows and stepped gradients.
#include "platform/Gdi.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {

// ggRadial has no linear counterpart and would come out as backward diagonal here, so callers must
// send it to FillRadial first, as PaintGlowButtonFace does.
LinearGradientMode ModeOf(TGDIPGradient Kind) {
  return Kind == ggVertical          ? LinearGradientModeVertical
         : Kind == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                     : LinearGradientModeBackwardDiagonal;
}

// BrushRect sets where the two colours lie and Fill sets what gets painted. A linear brush repeats
// outside its rectangle, so Fill should stay within BrushRect or the first colour shows up again
// at the far edge.
void FillLinear(TGPGraphics& g, TColor From, TColor To, TGDIPGradient Kind, const TGPRectF& BrushRect,
                const TGPRectF& Fill) {
  TGPLinearGradientBrush brush(BrushRect, ColorToOpaqueARGB(From), ColorToOpaqueARGB(To), ModeOf(Kind));
  g.FillRectangle(&brush, Fill);
}

// A half lit from Centre (on one of its edges) in CentreColour, fading to
// Surround at the ellipse's rim.
void FillRadial(TGPGraphics& g, const TGPRectF& Ellipse, const TGPPointF& Centre, TColor CentreColour,
                TColor Surround, const TGPRectF& Fill) {
  TGPGraphicsPath path;
  path.AddEllipse(Ellipse.X, Ellipse.Y, Ellipse.Width, Ellipse.Height);
  // A path gradient paints nothing outside its path, so the corners of Fill beyond the ellipse
  // keep what is already there. Callers therefore lay a solid base in the Surround colour first,
  // which makes the rim blend in.
  TGPPathGradientBrush brush(&path);
  brush.SetCenterPoint(Centre);
  brush.SetCenterColor(ColorToOpaqueARGB(CentreColour));
  ARGB around = ColorToOpaqueARGB(Surround);
  Integer count = 1;
  brush.SetSurroundColors(&around, count);
  g.FillRectangle(&brush, Fill);
}

void MenuLine(TGPGraphics* g, TColor Colour, Single X1, Single Y1, Single X2, Single Y2) {
  TGPPen pen(ColorToOpaqueARGB(Colour), 1);
  g->DrawLine(&pen, X1, Y1, X2, Y2);
}

// These codes are not the GDI DT_ values: here 1 is right and 2 is centre, and any other value
// means left.
TAlignment AlignmentOf(Integer HAlign) {
  return HAlign == 1 ? taRightJustify : HAlign == 2 ? taCenter : taLeftJustify;
}

}  // namespace

// Paints two halves split at H / 2 and then the outline. A half whose first colour is clNone is
// left unpainted, and a clNone second colour leaves it solid. The enabled flag and the font are
// ignored, so a disabled look has to come from the colours passed in.
void PaintGlowButtonFace(TCanvas* Canvas, const TRect& R, TColor Color, TButtonPosition Position, bool Rounded,
                         bool, TFont*, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo, TColor BorderColor,
                         TGDIPGradient Gradient, TGDIPGradient GradientMirror) {
  if (!Canvas) return;
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top, hw = W / 2, hh = H / 2;
  const Single L = Single(R.Left), T = Single(R.Top);
  TGPGraphics g(Canvas->Handle());
  // The lower half first: its solid base, then the mirror gradient running
  // from ColorMirror at the middle down to ColorMirrorTo.
  if (ColorMirror != clNone) {
    TGPSolidBrush solid(ColorToOpaqueARGB(ColorMirror));
    g.FillRectangle(&solid, MakeGPRectF(L, T + hh, Single(W), Single(H - hh)));
    if (ColorMirrorTo != clNone) {
      if (GradientMirror == ggRadial)
        FillRadial(g, MakeGPRectF(L, T + hh, Single(W), Single(H)), MakeGPPointF(L + hw, Single(R.Bottom)),
                   ColorMirrorTo, ColorMirror, MakeGPRectF(L + 1, T + hh, Single(W - 1), Single(hh)));
      else
        FillLinear(g, ColorMirror, ColorMirrorTo, GradientMirror, MakeGPRectF(L, T + hh, Single(W), Single(hh)),
                   MakeGPRectF(L + 1, T + hh + 1, Single(W - 1), Single(hh - 1)));
    }
  }
  // The upper half comes second because its linear fill runs one row past the middle. With T = 0
  // and H = 22, hh is 11: the solid covers rows 0 to 10, but the gradient covers rows 1 to 11 and
  // so replaces the first row of the lower base. The lower gradient starts at row 12 to meet it.
  if (Color != clNone) {
    TGPSolidBrush solid(ColorToOpaqueARGB(Color));
    g.FillRectangle(&solid, MakeGPRectF(L, T, Single(W), Single(hh)));
    if (ColorTo != clNone) {
      if (Gradient == ggRadial)
        FillRadial(g, MakeGPRectF(L, T - hh, Single(W), Single(H)), MakeGPPointF(L + hw, T), ColorTo, Color,
                   MakeGPRectF(L + 1, T + 1, Single(W - 1), Single(H - hh - 1)));
      else
        FillLinear(g, Color, ColorTo, Gradient,
                   Gradient == ggVertical ? MakeGPRectF(L, T, Single(W), Single(hh + 1))
                                          : MakeGPRectF(L, T, Single(W), Single(H)),
                   MakeGPRectF(L + 1, T + 1, Single(W - 1), Single(hh)));
    }
  }
  if (BorderColor == clNone) return;
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPPen pen(ColorToOpaqueARGB(BorderColor), 1);
  // The pen is one pixel wide and its coordinates are inclusive, so the far edges lie at width - 1
  // and height - 1. A face 50 wide has its right line at 49, still inside R.
  const Single w = Single(W - 1), h = Single(H - 1);
  if (!Rounded) {
    DrawMenuRectPath(&g, &pen, L, T, w, h);
    return;
  }
  // Only the outer ends of a button group are rounded, so that neighbours join along straight
  // sides. Any position other than left, middle or right gets all four corners rounded.
  switch (Position) {
    case bpLeft:
      DrawMenuFrameLeft(&g, BorderColor, L, T, w, h, 3);
      break;
    case bpMiddle:
      DrawMenuFrameMiddle(&g, BorderColor, L, T, w, h);
      break;
    case bpRight:
      DrawMenuFrameRight(&g, BorderColor, L, T, w, h, 3);
      break;
    default:
      DrawMenuRoundRectPath(&g, &pen, L, T, w, h, 3);
      break;
  }
}

// Enabled and Font are passed along but have no effect on the face.
void PaintMenuFace(TCanvas* Canvas, const TRect& R, TColor Color, TButtonPosition Position, bool Rounded,
                   bool Enabled, TFont* Font, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                   TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror) {
  PaintGlowButtonFace(Canvas, R, Color, Position, Rounded, Enabled, Font, ColorTo, ColorMirror, ColorMirrorTo,
                      BorderColor, Gradient, GradientMirror);
}

// The menu's rounded and square outlines have the geometry of the toolbar
// module's paths.
void DrawMenuRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single W, Single H, Single R) {
  DrawRoundRectPath(Graphics, Pen, X, Y, W, H, R);
}

void DrawMenuRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single W, Single H) {
  DrawRectPath(Graphics, Pen, X, Y, W, H);
}

// A left or middle row of the menu has the outline of a row of ribbon
// buttons; only the right end differs (its bottom line starts at the arc).
void DrawMenuFrameLeft(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single R) {
  DrawVistaFrameLeft(Graphics, Color, X, Y, W, H, R);
}

void DrawMenuFrameMiddle(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H) {
  DrawVistaFrameMiddle(Graphics, Color, X, Y, W, H, 0, false);
}

void DrawMenuFrameRight(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single R) {
  if (!Graphics) return;
  // Arcs are given by the box of their full circle, hence the diameter. With X = 0, W = 49 and R =
  // 3 the top line ends at 43, the arc's box spans 43 to 49 and the arc itself begins at 46; GDI+
  // joins the gap between them. Angles run clockwise from the right, so 270 is the top.
  const Single d = 2 * R;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  TGPGraphicsPath path;
  path.AddLine(X, Y, X + W - d, Y);
  path.AddArc(X + W - d, Y, d, d, 270, 90);
  path.AddLine(X + W, Y + R, X + W, Y + H - d);
  path.AddArc(X + W - d, Y + H - d, d, d, 0, 90);
  path.AddLine(X + W - d, Y + H, X, Y + H);
  Graphics->DrawPath(&pen, &path);
  // The path is left open on the left, so this line is the only one on that side. It stops two
  // pixels short at both ends and separates the button from its left neighbour.
  MenuLine(Graphics, ShiftColorPercent(clWhite, -10), X, Y + 2, X, Y + H - 2);
}

// Measures the text into Bounds and paints it only if Draw is set. HAlign and VAlign count only
// for anti-aliased text; plain GDI text takes its alignment from Format. With no text, canvas or
// font, Bounds is left unchanged.
void DrawMenuText(TCanvas* Canvas, Integer HAlign, Integer VAlign, TRect& Bounds, TAntiAlias AntiAlias, bool Draw,
                  bool Enabled, TFont* Font, const String& WideText, const String& Text, const TRect& Layout,
                  UINT Format) {
  if ((Text.empty() && WideText.empty()) || !Canvas || !Font) return;
  if (AntiAlias != aaNone) {
    // A single-line row stays on one line: the anti-aliased text is wider
    // than the GDI text and would otherwise wrap in a column measured narrow.
    shapebutton::DrawShapeButtonText(Canvas, nullptr, AlignmentOf(HAlign), Bounds, AntiAlias, Draw, Enabled, Font,
                                     WideText, Text, Layout, VAlign == 1 ? 1 : 0, (Format & DT_SINGLELINE) != 0);
    return;
  }
  const String& text = Text.empty() ? WideText : Text;
  // The font is copied to the canvas before it is recoloured, so greying a disabled row does not
  // alter the caller's Font. The canvas keeps this font after the call.
  Canvas->Font()->Assign(Font);
  Canvas->Font()->SetColor(Enabled ? Font->Color() : TColor(0x00808080));
  // The text goes to the device context itself, so the font and colour are
  // put on it here rather than left to the canvas.
  const HDC dc = Canvas->Handle();
  const HGDIOBJ oldFont = SelectObject(dc, Canvas->Font()->Handle());
  const COLORREF oldColour = SetTextColor(dc, ColorToRGB(Canvas->Font()->Color()));
  // DT_CALCRECT widens this tiny rectangle to fit the text, so the measured width does not depend
  // on the width of Layout. Wrapping text would be measured only as wide as its longest word.
  RECT m{Layout.Left, Layout.Top, Layout.Left + 2, Layout.Top + 2};
  const Integer height =
      DrawText(dc, reinterpret_cast<LPCWSTR>(text.c_str()), Integer(text.size()), &m, DT_CALCRECT | Format);
  Bounds = TRect{m.left, m.top, m.right, m.top + height};
  if (Draw) {
    RECT r{Layout.Left, Layout.Top, Layout.Right, Layout.Bottom};
    // A transparent background keeps the face already painted behind the letters.
    const Integer oldMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, reinterpret_cast<LPCWSTR>(text.c_str()), Integer(text.size()), &r, Format);
    SetBkMode(dc, oldMode);
  }
  // The old colour and font go back on the device context, as other code may share it and the
  // canvas's font should not stay selected.
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
}

void DrawMenuButtonCaption(TCanvas* Canvas, TGPGraphics* Graphics, Integer HAlign, TRect& Bounds,
                           TAntiAlias AntiAlias, bool Draw, bool Enabled, TFont* Font, const String& WideText,
                           const String& Text, const TRect& Layout) {
  shapebutton::DrawShapeButtonText(Canvas, Graphics, AlignmentOf(HAlign), Bounds, AntiAlias, Draw, Enabled, Font,
                                   WideText, Text, Layout, 1);
}

// Draws a solid triangle pointing right, one column at a time. LineTo leaves out its end pixel, so
// Size = 7 gives columns of 7, 5, 3 and 1 pixels; an even size ends in a blunt tip of 2.
void DrawMenuArrow(TCanvas* Canvas, Integer X, Integer Y, TColor Color, Integer Size) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  for (Integer k = 0; k <= (Size - 1) / 2; ++k) {
    Canvas->MoveTo(X + k, Y + k);
    Canvas->LineTo(X + k, Y + Size - k);
  }
}

void FillStepGradientRect(TCanvas* Canvas, TColor Color1, TColor Color2, bool Horizontal, const TRect& R,
                          Integer Steps) {
  if (!Canvas) return;
  // A count of zero or less becomes one band in Color1, which also avoids dividing by zero below.
  if (Steps <= 0) Steps = 1;
  // System colours must be resolved to real RGB values before their bytes can be split; red is the
  // lowest byte.
  const TColor a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  const Integer r1 = a & 0xFF, g1 = (a >> 8) & 0xFF, b1 = (a >> 16) & 0xFF;
  const Integer dr = (b & 0xFF) - r1, dg = ((b >> 8) & 0xFF) - g1, db = ((b >> 16) & 0xFF) - b1;
  // Kept fractional so that rounding does not add up from band to band. For 52 pixels in 5 steps
  // the size is 10.4 and the bands start at 0, 10, 21, 31 and 42. Bands of just 10 would leave
  // pixel 20 bare, hence the extra pixel in the width.
  const double size = double(Horizontal ? R.Right - R.Left : R.Bottom - R.Top) / Steps;
  Canvas->Brush()->SetStyle(bsSolid);
  for (Integer n = 0; n < Steps; ++n) {
    // The fraction is n / Steps, so the last band stops one step short of Color2: from 0 to 200 in
    // 4 steps gives 0, 50, 100 and 150.
    const TColor c = TColor((r1 + Integer(Round(double(n) * dr / Steps))) |
                            ((g1 + Integer(Round(double(n) * dg / Steps))) << 8) |
                            ((b1 + Integer(Round(double(n) * db / Steps))) << 16));
    // Rectangle outlines with the pen and fills with the brush, so both need the band's colour or
    // lines would show between bands.
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    // Each band reaches one pixel into the next.
    const Integer start = Integer(Round(n * size)), band = Integer(Round(size)) + 1;
    if (Horizontal) Canvas->Rectangle(R.Left + start, R.Top, R.Left + start + band, R.Bottom);
    else Canvas->Rectangle(R.Left, R.Top + start, R.Right, R.Top + start + band);
  }
}
