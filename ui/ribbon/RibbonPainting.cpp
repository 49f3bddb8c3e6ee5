// The toolbar module's shared painting routines.
#include "ui/ribbon/RibbonPainting.h"

#include <algorithm>
#include <memory>

#include "classlib/Forms.h"
#include "classlib/Lists.h"
#include "platform/ComStream.h"
#include "platform/Profile.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "platform/Window.h"
#include "ui/foundation/style/AdvDWM.h"
#include "ui/foundation/style/AdvStyleIF.h"

namespace {

// Shift picks the channel of a COLORREF, whose bytes run red, green, blue from the low end: 0
// gives red, 8 green, 16 blue. With 0x00E4AD89, shift 0 yields 0x89 and shift 16 yields 0xE4.
int Channel(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

// The BYTE casts keep only the low eight bits, so callers must pass channels already within 0 to
// 255; a value of 256 would come out as 0.
TColor FromChannels(int r, int g, int b) { return TColor(RGB(BYTE(r), BYTE(g), BYTE(b))); }

// A surface made on the canvas for one call when the caller gave none.
struct SurfaceFor {
  // Owns the surface only when this object had to make one. A surface given by the caller is
  // borrowed through g and outlives this object.
  std::unique_ptr<TGPGraphics> own;
  TGPGraphics* g = nullptr;
  // A given surface wins over the canvas and keeps its own smoothing mode, because antiAliased is
  // applied only to a surface made here. With neither argument g stays null, which is why each
  // user tests s.g before drawing.
  SurfaceFor(TGPGraphics* given, TCanvas* canvas, bool antiAliased) {
    if (given) {
      g = given;
    } else if (canvas) {
      own = std::make_unique<TGPGraphics>(canvas->Handle());
      if (antiAliased) own->SetSmoothingMode(SmoothingModeAntiAlias);
      g = own.get();
    }
  }
};

// The brush rectangle and the filled rectangle are the same on purpose: a GDI+ linear brush
// repeats outside its own rectangle, so a mismatch would show the ramp starting over inside the
// fill.
void FillVertical(TGPGraphics& g, Single x, Single y, Single w, Single h, ARGB top, ARGB bottom) {
  TGPLinearGradientBrush brush(MakeGPRectF(x, y, w, h), top, bottom, LinearGradientModeVertical);
  g.FillRectangle(&brush, MakeGPRectF(x, y, w, h));
}

ARGB WithAlpha(Byte alpha, TColor color) { return ColorToARGBAlpha(alpha, color); }

}  // namespace

// ---- Environment -----------------------------------------------------------------

bool IsCompositionEnabled() {
  BOOL enabled = FALSE;
  // Any result other than S_OK counts as composition being off, so a failed query makes callers
  // take the plain path.
  if (AdvDWM::DwmIsCompositionEnabled(&enabled) != S_OK) return false;
  return enabled != FALSE;
}

bool IsTaskBarAutoHide() {
  APPBARDATA data;
  data.cbSize = 36;  // the record size the query was written against
  return (SHAppBarMessage(ABM_GETSTATE, &data) & ABS_AUTOHIDE) != 0;
}

// Visible() is a control's own flag, so the whole parent chain is walked; one hidden ancestor is
// enough for false. A null control is reported as not visible.
bool IsControlChainVisible(const TControl* Control) {
  if (!Control) return false;
  for (const TControl* c = Control; c; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

// True when the focused window is a descendant of the pager. The climb starts at the parent of the
// focused window, so focus resting on the pager itself gives false, as does a disabled pager or
// one without a window.
bool PagerHasFocus(TWinControl* Pager) {
  if (!Pager || !Pager->Enabled() || !Pager->HandleAllocated()) return false;
  const HWND pager = Pager->Handle();
  HWND focus = GetFocus();
  if (!focus) return false;
  HWND w = GetParent(focus);
  // The climb looks at no more than 50 ancestors, which bounds the work even for an unusually deep
  // window chain; a pager further up than that is not found.
  for (int steps = 0; w && steps < 50; ++steps) {
    if (w == pager) return true;
    w = GetParent(w);
  }
  return false;
}

// Filters the list in place. Its entries must be TControl pointers, as the cast is unchecked,
// though null entries are tolerated and stay in the list. Controls that are not window controls
// stay too, unless they match the container class.
void RemoveUnfocusableControls(TList* List) {
  if (!List) return;
  Integer i = 0;
  while (i < List->Count()) {
    auto* control = static_cast<TControl*>(List->Items(i));
    bool drop = false;
    if (control) {
      // The container class is matched by name through InheritsFrom, so descendants of that class
      // are dropped as well. This test comes before CanFocus, so hint windows and containers go
      // even if they could take the focus.
      if (dynamic_cast<THintWindow*>(control) || control->InheritsFrom(u"TAdvToolBarContainer"))
        drop = true;
      else if (auto* win = dynamic_cast<TWinControl*>(control))
        drop = !win->CanFocus();
    }
    // The index advances only when nothing was deleted. After Delete(1) the former entry 2 sits at
    // index 1 and still has to be tested; stepping on would skip it.
    if (drop)
      List->Delete(i);
    else
      ++i;
  }
}

// Corner radius in pixels: square corners while the scenic flag is set, otherwise 3.
Integer BackgroundCornerRadius() { return GetScenicRibbonFlag() ? 0 : 3; }

// ---- Colour arithmetic -----------------------------------------------------------

Cardinal ColorToOpaqueARGB(TColor Color) {
  // ColorToRGB comes first because a TColor may be a system colour constant rather than a plain
  // RGB value. The channels are then swapped round, since ARGB keeps red in the high position:
  // 0x00E4AD89 becomes 0xFF89ADE4.
  const COLORREF c = ColorToRGB(Color);
  return 0xFF000000u | (Cardinal(Channel(c, 0)) << 16) | (Cardinal(Channel(c, 8)) << 8) | Cardinal(Channel(c, 16));
}

// Percent is handed to DarkenColor unchanged; the glow shadow in RibbonText uses 35.
TColor ShadeColor(TColor Color, Integer Percent) { return DarkenColor(Color, Percent); }

// The glow button unit's shift, one adjustment for all three channels.
TColor ShiftColorPercent(TColor Color, Integer Delta) { return ShiftColor(Color, Delta, Delta, Delta); }

void ClearGlowButtonAppearance(TGlowButtonAppearance* Appearance) {
  // Each colour set below becomes clNone, the value the painters here read as "leave this part
  // unpainted". A null appearance is ignored.
  if (!Appearance) return;
  TGlowButtonAppearance& a = *Appearance;
  a.SetBorderColor(clNone);
  a.SetBorderColorHot(clNone);
  a.SetBorderColorDown(clNone);
  a.SetColor(clNone);
  a.SetColorTo(clNone);
  a.SetColorDown(clNone);
  a.SetColorDownTo(clNone);
  a.SetColorHot(clNone);
  a.SetColorHotTo(clNone);
  a.SetColorMirror(clNone);
  a.SetColorMirrorTo(clNone);
  a.SetColorMirrorHot(clNone);
  a.SetColorMirrorHotTo(clNone);
  a.SetColorMirrorDown(clNone);
  a.SetColorMirrorDownTo(clNone);
  a.SetColorDisabled(clNone);
  a.SetColorDisabledTo(clNone);
}

// ---- Gradient fills --------------------------------------------------------------

void FillStepGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& R,
                      bool Horizontal) {
  if (!Canvas) return;
  // A step count of zero or less becomes one, which avoids dividing by zero and paints the whole
  // rectangle in FromColor.
  if (Steps <= 0) Steps = 1;
  const COLORREF from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  // One pixel is taken off the extent because each band is drawn one pixel longer than its rounded
  // size. With Top 0, Bottom 81 and 40 steps the band is 2; the last one starts at 78 and ends
  // before 81, exactly at the edge.
  const Extended band =
      Horizontal ? Extended((R.Right - 1) - R.Left) / Steps : Extended((R.Bottom - 1) - R.Top) / Steps;
  const Integer roundedBand = Integer(Round(band));
  for (Integer i = 0; i < Steps; ++i) {
    // Colours are sampled at i / Steps, so the first band is exactly FromColor and the last stops
    // one step short of ToColor. From 0 to 200 in 40 steps, channel values go up by 5 and end at
    // 195.
    auto ch = [&](int s) {
      return Channel(from, s) + int(Round(Extended(i) * (Channel(to, s) - Channel(from, s)) / Steps));
    };
    const TColor c = FromChannels(ch(0), ch(8), ch(16));
    // Pen and brush get the same colour because Rectangle draws its border with the pen; another
    // pen colour would show as stripes. Both keep the last band's colour when the routine returns.
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    Canvas->Brush()->SetStyle(bsSolid);
    if (Horizontal) {
      // Each start is rounded from i * band instead of adding up rounded sizes, so errors do not
      // accumulate. The extra pixel in the width closes the gaps rounding leaves: with a band of
      // 2.4 the starts are 0, 2, 5, 7, and a width of 3 reaches from 2 to 5.
      const Integer x = R.Left + Integer(Round(i * band));
      Canvas->Rectangle(x, R.Top, x + roundedBand + 1, R.Bottom);
    } else {
      const Integer y = R.Top + Integer(Round(i * band));
      Canvas->Rectangle(R.Left, y, R.Right, y + roundedBand + 1);
    }
  }
}

// Blends colour and opacity together from top to bottom. The height is one more than that of R, so
// the row at R.Bottom is painted too; FillAlphaRampRect and FillGlassHighlight stop before that
// row.
void FillAlphaGradientRect(HDC DC, const TRect& R, TColor TopColor, TColor BottomColor, Byte TopAlpha,
                           Byte BottomAlpha) {
  TGPGraphics g(DC);
  FillVertical(g, Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top + 1),
               WithAlpha(TopAlpha, TopColor), WithAlpha(BottomAlpha, BottomColor));
}

// One colour with only the opacity changing; an alpha of 0 at one end makes it fade out completely
// there.
void FillAlphaFadeRect(HDC DC, const TRect& R, TColor Color, Byte TopAlpha, Byte BottomAlpha) {
  FillAlphaGradientRect(DC, R, Color, Color, TopAlpha, BottomAlpha);
}

// The opacity runs from 5 at the top to 130 at the bottom. The channels are taken from the raw
// value without ColorToRGB, so Color has to be a plain RGB value and not a system colour constant.
void FillAlphaRampRect(HDC DC, const TRect& R, TColor Color) {
  TGPGraphics g(DC);
  const Cardinal raw = Cardinal(Color);
  const Byte red = Byte(raw & 0xFF), green = Byte((raw >> 8) & 0xFF), blue = Byte((raw >> 16) & 0xFF);
  FillVertical(g, Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top),
               ComposeARGB(5, red, green, blue), ComposeARGB(130, red, green, blue));
}

// A fixed pale yellow that grows from nearly clear (alpha 8) at the top to about half opaque
// (alpha 128) at the bottom.
void FillGlassHighlight(HDC DC, const TRect& R) {
  TGPGraphics g(DC);
  FillVertical(g, Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top),
               ComposeARGB(8, 255, 255, 100), ComposeARGB(128, 255, 255, 100));
}

void DrawAlphaGradientBox(HDC DC, const TRect& R, TColor FillColor, TColor BorderColor) {
  TGPGraphics g(DC);
  // The extra pixel in h carries the fill through the row at R.Bottom. The outline uses the same
  // height but starts one pixel higher: for Top 10 and Bottom 30 the fill covers rows 10 to 30,
  // and the outline runs from 9 to 30, closing on the last filled row.
  const Single w = Single(R.Right - R.Left), h = Single(R.Bottom - R.Top + 1);
  FillVertical(g, Single(R.Left), Single(R.Top), w, h, WithAlpha(150, FillColor), WithAlpha(200, FillColor));
  TGPPen pen(WithAlpha(255, BorderColor), 1);
  g.DrawRectangle(&pen, Single(R.Left), Single(R.Top - 1), w, h);
}

// Paints an even fade up to 40 pixels from the right edge, then thin strips whose opacity falls
// away to the right. R has to be wider than 40 pixels, because the main fill is W - 40 wide and
// the strips are placed from there.
void FillAlphaFadeRectSoftRight(HDC DC, const TRect& R, TColor Color, Byte TopAlpha, Byte BottomAlpha) {
  TGPGraphics g(DC);
  const Integer W = R.Right - R.Left;
  const Single h = Single(R.Bottom - R.Top + 1);
  FillVertical(g, Single(R.Left), Single(R.Top), Single(W - 40), h, WithAlpha(TopAlpha, Color),
               WithAlpha(BottomAlpha, Color));
  // The alphas are held as integers so that the step below can test for the lower limit before
  // anything is narrowed to a byte.
  Integer top = TopAlpha, bottom = BottomAlpha;
  // Eighteen strips of 2 pixels cover 36 of the last 40, leaving the final 4 pixels untouched.
  for (Integer i = 0; i < 18; ++i) {
    const Single x = Single(R.Left + W - 40 + 2 * i);
    FillVertical(g, x, Single(R.Top), 2, h, WithAlpha(Byte(top), Color), WithAlpha(Byte(bottom), Color));
    // Clamping at 0 matters because of the Byte cast above: 5 - 10 would wrap to 251 and flash an
    // almost opaque strip. With a TopAlpha of 100 the strips run 100, 90, down to 10, then stay at
    // 0.
    top = top < 10 ? 0 : top - 10;
    bottom = bottom < 12 ? 0 : bottom - 12;
  }
}

void FillVistaHalf(TGPGraphics* Graphics, const TRect& R, TColor FromColor, TColor ToColor, TGDIPGradient Gradient,
                   bool Upper) {
  if (!Graphics) return;
  const Integer H = R.Bottom - R.Top, W = R.Right - R.Left;
  // The solid base covers Right x Bottom from the corner, as the ribbon has
  // always painted it; the gradient then covers the same area.
  const TGPRectF area = MakeGPRectF(Single(R.Left), Single(R.Top), Single(R.Right), Single(R.Bottom));
  // The base is the colour that belongs at the rim of the radial form: FromColor for the upper
  // half, ToColor for the lower. A path gradient paints nothing outside its ellipse, so the base
  // is what shows in the corners.
  const TColor base = Upper ? FromColor : ToColor;
  if (base != clNone) {
    TGPSolidBrush solid(ColorToARGB(base));
    Graphics->FillRectangle(&solid, area);
  }
  // With only one colour given the half stays flat in its base colour. This test must follow the
  // base fill, or single-colour faces would not be painted at all.
  if (FromColor == clNone || ToColor == clNone) return;
  TGPGraphicsPath ellipse;
  ellipse.AddEllipse(Single(R.Left), Single(Upper ? R.Top - H / 2 + 2 : R.Top), Single(R.Right), Single(R.Bottom));
  if (Gradient == ggRadial) {
    TGPPathGradientBrush brush(&ellipse);
    // The bright point sits on the outer edge of the half, top for the upper and bottom for the
    // lower, so the glow appears to come from the rim of the button. The centre colour is the one
    // not used as the base.
    brush.SetCenterPoint(MakeGPPoint(R.Left + W / 2, Upper ? R.Top : R.Bottom));
    brush.SetCenterColor(ColorToARGB(Upper ? ToColor : FromColor));
    ARGB surround = ColorToARGB(Upper ? FromColor : ToColor);
    // The call takes the number of colours by reference, so it needs a variable and not a literal.
    // One surround colour applies to the whole ellipse.
    Integer count = 1;
    brush.SetSurroundColors(&surround, count);
    Graphics->FillRectangle(&brush, area);
  } else {
    // Anything that is neither radial, vertical nor forward diagonal is drawn as backward
    // diagonal.
    const LinearGradientMode mode = Gradient == ggVertical          ? LinearGradientModeVertical
                                    : Gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
    TGPLinearGradientBrush brush(MakeGPRectF(Single(R.Left), Single(R.Top), Single(W), Single(H)),
                                 ColorToARGB(FromColor), ColorToARGB(ToColor), mode);
    Graphics->FillRectangle(&brush, area);
  }
}

// Draws on Graphics when given, otherwise on a surface made on Canvas, and paints nothing when
// both are null. A ToColor of clNone leaves a flat fill of FromColor.
void FillGradientRect(TGPGraphics* Graphics, TCanvas* Canvas, TColor FromColor, TColor ToColor, const TRect& R) {
  SurfaceFor s(Graphics, Canvas, true);
  if (!s.g) return;
  FillVistaHalf(s.g, R, FromColor, ToColor, ggVertical, true);
}

void DrawMirrorGradientFrame(TCanvas* Canvas, const TRect& R, Integer TopHeight, TColor Color, TColor ColorTo,
                             TColor MirrorColor, TColor MirrorColorTo, TColor BorderColor, Integer Radius) {
  if (!Canvas) return;
  // The upper band reaches one row into the lower one so that no seam can open between them. For R
  // from 0 to 100 and a TopHeight of 40, upper is 0 to 41 and lower 40 to 100; lower is drawn
  // second and so owns row 40.
  TRect upper = Rect(R.Left, R.Top, R.Right, R.Top + TopHeight + 1);
  const TRect lower = Rect(R.Left, R.Top + TopHeight, R.Right, R.Bottom);
  // Without mirror colours nothing would paint the lower part, so the upper band is stretched over
  // the whole of R.
  if (Color != clNone && MirrorColor == clNone && MirrorColorTo == clNone) upper = R;
  // Three outcomes: no start colour skips the band, a start colour alone gives a flat fill, and
  // two colours give a vertical gradient in 40 steps.
  auto band = [&](TColor from, TColor to, const TRect& r) {
    if (from == clNone) return;
    if (to != clNone) {
      FillStepGradient(Canvas, from, to, 40, r, false);
    } else {
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(from);
      Canvas->FillRect(r);
    }
  };
  band(Color, ColorTo, upper);
  band(MirrorColor, MirrorColorTo, lower);
  if (BorderColor != clNone) {
    // The outline is drawn after the bands so that they cannot cover it. Width and height lose one
    // pixel because a GDI+ outline includes its far edge: x + w is then R.Right - 1, the last
    // column inside R.
    TGPGraphics g(Canvas->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(ColorToOpaqueARGB(BorderColor), 1);
    const Single x = Single(R.Left), y = Single(R.Top), w = Single(R.Right - R.Left - 1),
                 h = Single(R.Bottom - R.Top - 1);
    // A radius of zero goes to the plain rectangle, as an arc needs a box with some size.
    if (Radius > 0)
      DrawRoundRectPath(&g, &pen, x, y, w, h, Single(Radius));
    else
      DrawRectPath(&g, &pen, x, y, w, h);
  }
}

// ---- Lines, outlines, glyphs -----------------------------------------------------

void DrawGripLine(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, bool Raised, bool Vertical) {
  if (!Canvas) return;
  // Swapping the two colours is all that separates raised from sunken: the light edge lies on one
  // side for the first and on the other for the second.
  const TColor first = Raised ? clWhite : clBtnShadow, second = Raised ? clBtnShadow : clWhite;
  Canvas->Pen()->SetColor(first);
  // The outline is three pixels thick, one either side of the line from P1 to P2. P1 is taken as
  // the upper end here and as the left end in the other branch. LineTo omits its end pixel, so the
  // corner where the colours meet takes the second colour, which starts there.
  if (Vertical) {
    Canvas->MoveTo(P1.X - 1, P1.Y - 1);
    Canvas->LineTo(P2.X - 1, P2.Y);
    Canvas->LineTo(P2.X + 1, P2.Y);
    Canvas->Pen()->SetColor(second);
    Canvas->MoveTo(P2.X + 1, P2.Y);
    Canvas->LineTo(P2.X + 1, P1.Y);
    Canvas->LineTo(P2.X - 1, P1.Y);
  } else {
    Canvas->MoveTo(P1.X - 1, P1.Y + 1);
    Canvas->LineTo(P1.X - 1, P1.Y - 1);
    Canvas->LineTo(P2.X + 1, P2.Y - 1);
    Canvas->Pen()->SetColor(second);
    Canvas->MoveTo(P2.X + 1, P2.Y - 1);
    Canvas->LineTo(P2.X + 1, P2.Y + 1);
    Canvas->LineTo(P1.X, P1.Y + 1);
  }
}

// Built from lines of 5, 3 and 1 pixels. LineTo leaves out its end pixel, so x to x + 5 paints
// five. The pen's current width is used as it is, so it must be 1 on entry for the shape to come
// out right.
void DrawSmallArrow(TCanvas* Canvas, const TPoint& P, TColor Color, TSmallArrowDirection Direction) {
  if (!Canvas) return;
  const Integer x = P.X, y = P.Y;
  Canvas->Pen()->SetColor(Color);
  switch (Direction) {
    case sadDown:
      // P is the left end of the widest row. With P at (10, 10) the rows are 10 to 14, 11 to 13
      // and the single pixel (12, 12).
      Canvas->MoveTo(x, y);
      Canvas->LineTo(x + 5, y);
      Canvas->MoveTo(x + 1, y + 1);
      Canvas->LineTo(x + 4, y + 1);
      Canvas->SetPixels(x + 2, y + 2, Color);
      break;
    case sadLeft:
      // P is the top of the tall column on the right, and the tip lies two pixels to its left.
      Canvas->MoveTo(x, y);
      Canvas->LineTo(x, y + 5);
      Canvas->MoveTo(x - 1, y + 1);
      Canvas->LineTo(x - 1, y + 4);
      Canvas->SetPixels(x - 2, y + 2, Color);
      break;
    case sadRight:
      // Here P.X is the column of the tip, and the tall column lies two to its left. The arrow
      // thus fills the same box, x - 2 to x, as the left one, so a caller can switch direction
      // without moving P.
      Canvas->MoveTo(x - 2, y);
      Canvas->LineTo(x - 2, y + 5);
      Canvas->MoveTo(x - 1, y + 1);
      Canvas->LineTo(x - 1, y + 4);
      Canvas->SetPixels(x, y + 2, Color);
      break;
  }
}

// Centres a box of the given size in R, in place. Right and Bottom must be computed first, while
// Left and Top still hold the old edges. From 10 to 50 with Width 20: Right = (10 + 50 + 20) / 2 =
// 40, Left = 20. A larger size spills over both sides.
void CenterRectOfSize(TRect& R, Integer Width, Integer Height) {
  R.Right = (R.Left + R.Right + Width) / 2;
  R.Bottom = (R.Top + R.Bottom + Height) / 2;
  R.Left = R.Right - Width;
  R.Top = R.Bottom - Height;
}

// DX and DY are offsets from the start point, not the coordinates of the end. The smoothing and
// pen are the caller's; a null surface or pen draws nothing.
void DrawPathLine(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single DX, Single DY) {
  if (!Graphics || !Pen) return;
  TGPGraphicsPath path;
  path.AddLine(X, Y, X + DX, Y + DY);
  path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

// Offsets again, as in DrawPathLine, but on a surface of its own with the default smoothing and an
// opaque pen one unit wide.
void DrawLineOnDC(HDC DC, TColor Color, Single X, Single Y, Single DX, Single DY) {
  TGPGraphics g(DC);
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  g.DrawLine(&pen, X, Y, X + DX, Y + DY);
}

// The arc is part of the ellipse inscribed in the given box, with GDI+ angles: degrees, clockwise,
// from the positive x axis. Close adds the straight chord from the end of the arc back to its
// start.
void DrawArcPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height,
                 Single StartAngle, Single SweepAngle, bool Close) {
  if (!Graphics || !Pen) return;
  TGPGraphicsPath path;
  path.AddArc(X, Y, Width, Height, StartAngle, SweepAngle);
  if (Close) path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

// Walks clockwise from the top edge. A path joins each piece to the previous one, so the order
// matters: with X 0, Width 100 and Radius 3 the top line ends at 94, the corner arc begins at 97,
// and the path bridges the gap. The outline reaches X + Width and Y + Height, so callers staying
// inside a rectangle pass sizes one smaller.
void DrawRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height,
                       Single Radius) {
  if (!Graphics || !Pen) return;
  const Single r = Radius, d = 2 * Radius;
  TGPGraphicsPath path;
  path.AddLine(X + r, Y, X + Width - d, Y);
  path.AddArc(X + Width - d, Y, d, d, 270, 90);
  path.AddLine(X + Width, Y + r, X + Width, Y + Height - d);
  path.AddArc(X + Width - d, Y + Height - d, d, d, 0, 90);
  path.AddLine(X + Width - d, Y + Height, X + r, Y + Height);
  path.AddArc(X, Y + Height - d, d, d, 90, 90);
  path.AddLine(X, Y + Height - d, X, Y + r);
  path.AddArc(X, Y, d, d, 180, 90);
  path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

// Only three sides are added; CloseFigure supplies the left one and makes a proper join at the
// starting corner. As in DrawRoundRectPath, the far edges lie on X + Width and Y + Height.
void DrawRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height) {
  if (!Graphics || !Pen) return;
  TGPGraphicsPath path;
  path.AddLine(X, Y, X + Width, Y);
  path.AddLine(X + Width, Y, X + Width, Y + Height);
  path.AddLine(X + Width, Y + Height, X, Y + Height);
  path.CloseFigure();
  Graphics->DrawPath(Pen, &path);
}

void DrawRectOutline(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, const TRect& R) {
  SurfaceFor s(Graphics, Canvas, true);
  if (!s.g) return;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  // No pixel is taken off the size, so the right and bottom edges fall on R.Right and R.Bottom,
  // just outside R in the usual exclusive sense. Pass a rectangle one smaller to keep the outline
  // inside.
  DrawRectPath(s.g, &pen, Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top));
}

// The GDI+ counterpart of the downward DrawSmallArrow, with P again at the left end of the top
// row. The rows become one closed path, so the surface's smoothing softens its sloping sides.
void DrawDropDownArrow(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, const TPoint& P) {
  SurfaceFor s(Graphics, Canvas, true);
  if (!s.g) return;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  const Single x = Single(P.X), y = Single(P.Y);
  TGPGraphicsPath path;
  path.AddLine(x, y, x + 5, y);
  path.AddLine(x + 1, y + 1, x + 4, y + 1);
  path.AddLine(x + 2, y + 2, x + 2, y + 2);
  path.CloseFigure();
  s.g->DrawPath(&pen, &path);
}

void DrawCloseGlyph(TCanvas* Canvas, const TRect& R, TColor Color, Integer Size, Integer PenWidth) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(PenWidth);
  // A third of the spare room goes before the glyph, so it sits above and left of the middle. In a
  // box 22 wide with Size 10, dx is (22 - 10) / 3 = 4, leaving 8 on the right.
  const Integer dx = (R.Right - R.Left - Size) / 3, dy = (R.Bottom - R.Top - Size) / 3;
  Canvas->MoveTo(R.Left + dx, R.Top + dy + Size);
  Canvas->LineTo(R.Left + dx + Size, R.Top + dy);
  Canvas->MoveTo(R.Left + dx, R.Top + dy);
  Canvas->LineTo(R.Left + dx + Size, R.Top + dy + Size);
  // The width goes back to 1 because the pen belongs to the canvas, and routines such as
  // DrawSmallArrow draw with whatever width they find.
  Canvas->Pen()->SetWidth(1);
}

namespace {

void Segment(TCanvas* c, Integer x1, Integer y1, Integer x2, Integer y2) {
  c->MoveTo(x1, y1);
  c->LineTo(x2, y2);
}

}  // namespace

void DrawRestoreGlyph(TCanvas* Canvas, const TRect& R, TColor Color) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  // The glyph counts as 8 pixels across and is placed by thirds like the close glyph, so the two
  // line up when given equal boxes and a Size of 8. For a box 26 wide it starts 6 pixels in.
  const Integer x = R.Left + (R.Right - R.Left - 8) / 3, y = R.Top + (R.Bottom - R.Top - 8) / 3;
  Segment(Canvas, x + 2, y, x + 8, y);
  Segment(Canvas, x + 2, y + 1, x + 8, y + 1);
  Segment(Canvas, x + 8, y, x + 8, y + 6);
  // The front window starts three rows lower and two columns further left than the back one. Its
  // doubled top line, like the one above, stands for a title bar.
  Segment(Canvas, x, y + 3, x + 7, y + 3);
  Segment(Canvas, x, y + 4, x + 7, y + 4);
  Canvas->MoveTo(x, y + 4);
  Canvas->LineTo(x, y + 8);
  Canvas->LineTo(x + 6, y + 8);
  Canvas->LineTo(x + 6, y + 4);
}

void DrawMaximizeGlyph(TCanvas* Canvas, const TRect& R, TColor Color) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  const Integer x = R.Left + (R.Right - R.Left - 8) / 3, y = R.Top + (R.Bottom - R.Top - 8) / 3;
  // Three rows make the title bar. The end pixel of each segment is left out, so x to x + 9 paints
  // nine pixels and meets the right side drawn at x + 8.
  Segment(Canvas, x, y, x + 9, y);
  Segment(Canvas, x, y + 1, x + 9, y + 1);
  Segment(Canvas, x, y + 2, x + 9, y + 2);
  Canvas->MoveTo(x, y + 2);
  Canvas->LineTo(x, y + 8);
  Canvas->LineTo(x + 8, y + 8);
  Canvas->LineTo(x + 8, y + 2);
}

void DrawMinimizeGlyph(TCanvas* Canvas, const TRect& R, TColor Color) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  // Nine is subtracted here because this bar is nine pixels wide. Only the horizontal position
  // goes by thirds; the two rows start at half the height of R.
  const Integer x = R.Left + (R.Right - R.Left - 9) / 3, y = R.Top + (R.Bottom - R.Top) / 2;
  Segment(Canvas, x, y, x + 9, y);
  Segment(Canvas, x, y + 1, x + 9, y + 1);
}

// ---- Composite painters ----------------------------------------------------------

namespace {

// Lays a gradient over a half that is already filled, and does nothing unless both colours are
// given. The brush area is separate from the filled area so that the ramp can span a half while
// the fill stays clear of its border. The ellipse is used only in the radial case; radialFromTo
// puts "to" at the centre and "from" at the rim.
void FillShapeHalf(TGPGraphics& g, TGPGraphicsPath* ellipse, TGDIPGradient gradient, const TGPRectF& linearArea,
                   const TGPRectF& fillArea, TColor from, TColor to, const TGPPoint& centre, bool radialFromTo) {
  if (from == clNone || to == clNone) return;
  if (gradient == ggRadial) {
    TGPPathGradientBrush brush(ellipse);
    brush.SetCenterPoint(centre);
    brush.SetCenterColor(ColorToARGB(radialFromTo ? to : from));
    ARGB surround = ColorToARGB(radialFromTo ? from : to);
    Integer count = 1;
    brush.SetSurroundColors(&surround, count);
    g.FillRectangle(&brush, fillArea);
  } else {
    const LinearGradientMode mode = gradient == ggVertical          ? LinearGradientModeVertical
                                    : gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
    TGPLinearGradientBrush brush(linearArea, ColorToARGB(from), ColorToARGB(to), mode);
    g.FillRectangle(&brush, fillArea);
  }
}

}  // namespace

// Works from back to front: the lower half, the upper half, the border, the focus rings and
// finally the caption. Solid bases go through the canvas and gradients through GDI+ on the same
// device context, so each base must be painted before its gradient.
void DrawVistaGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                       TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                       TGDIPGradient MirrorGradient, const String& Caption, TFont* Font, bool Enabled, bool Focus,
                       TAntiAlias AntiAlias, bool Rounded) {
  if (!Canvas) return;
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom, W = Rt - L, H = B - T;
  Integer s = H / 2;
  TGPGraphics g(Canvas->Handle());

  // Shared by the flat and the gradient forms. The x and w arguments count only for square
  // corners; the rounded outline is always taken from R, one pixel smaller so that it stays
  // inside.
  auto border = [&](TGPGraphics& on, Single x, Single w) {
    if (BorderColor == clNone) return;
    on.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(ColorToOpaqueARGB(BorderColor), 1);
    if (Rounded)
      DrawRoundRectPath(&on, &pen, Single(L), Single(T), Single(W - 1), Single(H - 1), 3);
    else
      DrawRectPath(&on, &pen, x, Single(T), w, Single(H - 1));
  };

  // With neither a second colour nor a mirror colour the face is one flat fill and its border, and
  // the routine ends here, before the focus and caption steps.
  if (ColorTo == clNone && ColorMirror == clNone) {
    TGPSolidBrush solid(ColorToOpaqueARGB(Color));
    g.FillRectangle(&solid, MakeGPRectF(Single(L - 1), Single(T), Single(W), Single(H)));
    border(g, Single(L - 2), Single(W + 1));
    return;
  }

  // Lower (mirror) part.
  Canvas->Brush()->SetStyle(bsSolid);
  if (ColorMirror != clNone) {
    Canvas->Brush()->SetColor(ColorMirror);
    Canvas->FillRect(Rect(L, T + s, Rt, B));
  }
  {
    TGPGraphicsPath ellipse;
    // The ellipse is as tall as the whole face but starts at the middle, so its centre falls on
    // the bottom edge. For H 20 it spans T + 10 to T + 30, centred on T + 20, which is B; only its
    // upper half shows.
    ellipse.AddEllipse(Single(L), Single(T + s), Single(W), Single(H));
    const bool radial = MirrorGradient == ggRadial;
    const TGPRectF fill = radial ? MakeGPRectF(Single(L + 1), Single(T + s), Single(W - 1), Single(s + 1))
                                 : MakeGPRectF(Single(L + 1), Single(T + s + 1), Single(W - 1), Single(s + 1));
    FillShapeHalf(g, &ellipse, MirrorGradient, MakeGPRectF(Single(L), Single(T + s), Single(W), Single(s)), fill,
                  ColorMirror, ColorMirrorTo, MakeGPPoint(L + W / 2, B), true);
  }

  // Upper part, on a surface of its own.
  if (Color != clNone) {
    Canvas->Brush()->SetColor(Color);
    Canvas->FillRect(Rect(L, T, Rt, T + s));
  }
  TGPGraphics upper(Canvas->Handle());
  {
    TGPGraphicsPath ellipse;
    // The mirror image of the lower ellipse: moved up by half the height, its centre lies on the
    // top edge and only its lower half shows.
    ellipse.AddEllipse(Single(L), Single(T - s), Single(W), Single(H));
    const TGPRectF linear = Gradient == ggVertical ? MakeGPRectF(Single(L), Single(T), Single(W), Single(s))
                                                   : MakeGPRectF(Single(L), Single(T), Single(W), Single(H));
    // For odd heights the upper fill has to give up a row to the taller lower half. With H 21, s
    // goes from 10 to 11 and the fill covers T + 1 to T + 9; without this it would also cover T +
    // 10, the lower half's first row. The ellipse, the brush area and the bases need the old s, so
    // this must stay after them.
    if (H % 2 == 1) ++s;
    const TGPRectF fill = MakeGPRectF(Single(L + 1), Single(T + 1), Single(W - 1), Single(H - s - 1));
    FillShapeHalf(upper, &ellipse, Gradient, linear, fill, Color, ColorTo, MakeGPPoint(L + W / 2, T), true);
  }
  // Drawn only now because the gradients reach the right column and would cover it.
  border(upper, Single(L), Single(W - 1));

  if (Focus) {
    upper.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen focus(ColorToOpaqueARGB(TColor(0x00E4AD89)), 1);
    DrawRoundRectPath(&upper, &focus, Single(L + 1), Single(T + 1), Single(Rt - 3), Single(B - 3), 3);
    TGPPen dots(ColorToOpaqueARGB(clGray), 1);
    dots.SetDashStyle(DashStyleDot);
    DrawRoundRectPath(&upper, &dots, Single(L + 2), Single(T + 2), Single(Rt - 5), Single(B - 5), 3);
  }

  if (!Caption.empty() && Font) {
    const TColor textColor = Enabled ? Font->Color() : clGray;
    // Plain GDI text. Neither the caption flags here nor the hotkey setting of the other branch
    // turns prefixes off, so "&" marks an access key in both.
    if (AntiAlias == aaNone) {
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->Font()->Assign(Font);
      Canvas->Font()->SetColor(textColor);
      RECT r = Rect(L, T, Rt, B);
      DrawTextW(Canvas->Handle(), Caption.c_str(), Integer(Caption.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      // The clear brush was needed only to keep the text from painting its background. It goes
      // back to solid because later fills on this canvas rely on it.
      Canvas->Brush()->SetStyle(bsSolid);
    } else {
      TGPFontFamily family(Font->Name().empty() ? String(u"Arial") : Font->Name());
      std::unique_ptr<TGPFontFamily> fallback;
      TGPFontFamily* use = &family;
      // A family that GDI+ cannot open reports it through lastResult. Arial then takes its place,
      // so that the caption still appears.
      if (family.lastResult != Ok) {
        fallback = std::make_unique<TGPFontFamily>(u"Arial");
        use = fallback.get();
      }
      // The bits 1, 2 and 4 are the GDI+ bold, italic and underline styles, the same ones
      // GdipStyle names. Strikeout is not carried over.
      Integer style = 0;
      if (Font->Style().Contains(fsBold)) style |= 1;
      if (Font->Style().Contains(fsItalic)) style |= 2;
      if (Font->Style().Contains(fsUnderline)) style |= 4;
      TGPFont font(use, Single(Font->Size()), style, UnitPoint);
      TGPStringFormat format(0, 0);
      format.SetAlignment(StringAlignmentCenter);
      format.SetLineAlignment(StringAlignmentCenter);
      format.SetHotkeyPrefix(HotkeyPrefixShow);
      TGPSolidBrush brush(ColorToOpaqueARGB(textColor));
      upper.SetTextRenderingHint(AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                          : TextRenderingHintAntiAlias);
      upper.DrawString(Caption, Integer(Caption.size()), &font,
                       MakeGPRectF(Single(L), Single(T), Single(W), Single(H)), &format, &brush);
    }
  }
}

// The closed form, for a button standing alone. The three variants below draw a button inside a
// group, where neighbours share their edges.
void DrawVistaFrame(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single Radius) {
  if (!Graphics) return;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  DrawRoundRectPath(Graphics, &pen, X, Y, W, H, Radius);
}

namespace {

// The left side of a middle or right button. The full separator runs the whole height in a
// slightly shifted border colour; the other is a near-white line that stops two pixels short of
// top and bottom.
void LeftEdge(TGPGraphics* g, TColor color, Single x, Single y, Single h, bool fullSeparator) {
  if (fullSeparator) {
    TGPPen pen(ColorToOpaqueARGB(ShiftColorPercent(color, -5)), 1);
    g->DrawLine(&pen, x, y, x, y + h);
  } else {
    TGPPen pen(ColorToOpaqueARGB(ShiftColorPercent(clWhite, -10)), 1);
    g->DrawLine(&pen, x, y + 2, x, y + h - 2);
  }
}

void RightSeparator(TGPGraphics* g, TColor color, Single x, Single y, Single w, Single h) {
  TGPPen pen(ColorToOpaqueARGB(ShiftColorPercent(color, -5)), 1);
  g->DrawLine(&pen, x + w, y, x + w, y + h);
}

}  // namespace

// Rounded on the left and open on the right: the path is deliberately not closed, so that the
// right side can be drawn by RightSeparator in its shifted shade and not in the border colour.
void DrawVistaFrameLeft(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single Radius) {
  if (!Graphics) return;
  const Single r = Radius, d = 2 * Radius;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  TGPGraphicsPath path;
  path.AddLine(X + W, Y + H, X + r, Y + H);
  path.AddArc(X, Y + H - d, d, d, 90, 90);
  path.AddLine(X, Y + H - d, X, Y + r);
  path.AddArc(X, Y, d, d, 180, 90);
  path.AddLine(X + r, Y, X + W, Y);
  Graphics->DrawPath(&pen, &path);
  RightSeparator(Graphics, Color, X, Y, W, H);
}

void DrawVistaFrameMiddle(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H,
                          Single Radius, bool FullSeparator) {
  if (!Graphics) return;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  // The top and bottom lines start one pixel to the left of X so that they meet the lines of the
  // button before. Radius plays no part, since a middle button has no corners.
  Graphics->DrawLine(&pen, X - 1, Y + H, X + W, Y + H);
  Graphics->DrawLine(&pen, X - 1, Y, X + W, Y);
  RightSeparator(Graphics, Color, X, Y, W, H);
  LeftEdge(Graphics, Color, X, Y, H, FullSeparator);
}

void DrawVistaFrameRight(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H,
                         Single Radius, bool FullSeparator) {
  if (!Graphics) return;
  const Single r = Radius, d = 2 * Radius;
  TGPPen pen(ColorToOpaqueARGB(Color), 1);
  TGPGraphicsPath path;
  // The reverse of the left form: the path runs clockwise from the top left, round both right
  // corners, and stops at the bottom left. The open side is left to LeftEdge.
  path.AddLine(X, Y, X + W - d, Y);
  path.AddArc(X + W - d, Y, d, d, 270, 90);
  path.AddLine(X + W, Y + r, X + W, Y + H - d);
  path.AddArc(X + W - d, Y + H - d, d, d, 0, 90);
  path.AddLine(X + W, Y + H, X, Y + H);
  Graphics->DrawPath(&pen, &path);
  LeftEdge(Graphics, Color, X, Y, H, FullSeparator);
}

void DrawVistaButtonFace(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                         TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                         TGDIPGradient MirrorGradient, bool Transparent, bool DrawFrame, Integer Shape,
                         bool FullSeparator, bool Rounded) {
  // A transparent button gets neither fill nor frame.
  if (!Canvas || Transparent) return;
  TGPGraphics g(Canvas->Handle());
  const Integer s = (R.Bottom - R.Top) / 2;
  // The mirror colours go in swapped: as FromColor and ToColor of a lower half, ColorMirrorTo
  // becomes the bright point at the bottom and ColorMirror the base. The half starts one row above
  // the middle, and the upper half is painted afterwards, so it settles the overlap.
  FillVistaHalf(&g, Rect(R.Left, R.Top + s - 1, R.Right, R.Bottom), ColorMirrorTo, ColorMirror, MirrorGradient,
                false);
  FillVistaHalf(&g, Rect(R.Left, R.Top, R.Right, R.Bottom - s), Color, ColorTo, Gradient, true);
  // Smoothing is switched on only after the fills, so it affects the frame and not the edges of
  // the two halves.
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  if (!DrawFrame || BorderColor == clNone) return;
  const Single radius = Rounded ? 3 : 0;
  const Single x = Single(R.Left), y = Single(R.Top), w = Single(R.Right - 1), h = Single(R.Bottom - 1);
  // Shape gives the place in a group: 1 for the left end, 2 for the middle, 3 for the right end.
  // Any other value is a button on its own with a closed frame.
  switch (Shape) {
    case 1:
      DrawVistaFrameLeft(&g, BorderColor, x, y, w, h, radius);
      break;
    case 2:
      DrawVistaFrameMiddle(&g, BorderColor, x, y, w, h, radius, FullSeparator);
      break;
    case 3:
      DrawVistaFrameRight(&g, BorderColor, x, y, w, h, radius, FullSeparator);
      break;
    default:
      DrawVistaFrame(&g, BorderColor, x, y, w, h, radius);
      break;
  }
}

// ---- Text, pictures and the glass caption ---------------------------------------

namespace {

// Strikeout is optional because the callers differ: DrawAntiAliasText asks for it, while the
// ribbon caption painters do without.
Integer GdipStyle(const TFont* font, bool withStrikeOut) {
  Integer style = 0;
  if (font->Style().Contains(fsBold)) style |= FontStyleBold;
  if (font->Style().Contains(fsItalic)) style |= FontStyleItalic;
  if (font->Style().Contains(fsUnderline)) style |= FontStyleUnderline;
  if (withStrikeOut && font->Style().Contains(fsStrikeOut)) style |= FontStyleStrikeout;
  return style;
}

// The font's family, or "Arial" when the drawing layer does not know it.
struct FamilyOf {
  // Text routines here take the raw pointer and use it later for both the font and the glyph
  // paths, so the FamilyOf object must live until the last of these calls.
  std::unique_ptr<TGPFontFamily> family;
  explicit FamilyOf(const TFont* font) {
    family = std::make_unique<TGPFontFamily>(font->Name());
    if (family->lastResult != Ok) family = std::make_unique<TGPFontFamily>(u"Arial");
  }
};

// The callers' numbering is 0 for left, 1 for right and anything else for centred. GdiAlignmentOf
// must keep the same mapping, or text would jump when antialiasing is turned on or off.
StringAlignment AlignmentOf(Integer alignment) {
  return alignment == 0 ? StringAlignmentNear : alignment == 1 ? StringAlignmentFar : StringAlignmentCenter;
}

UINT GdiAlignmentOf(Integer alignment) {
  return alignment == 0 ? DT_LEFT : alignment == 1 ? DT_RIGHT : DT_CENTER;
}

TextRenderingHint HintOf(TAntiAlias mode) {
  return mode == aaClearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias;
}

TRect RoundedBox(const TGPRectF& box) {
  return Rect(LONG(Round(box.X)), LONG(Round(box.Y)), LONG(Round(box.X + box.Width)),
              LONG(Round(box.Y + box.Height)));
}

TGPRectF LayoutOf(const TRect& r) {
  return MakeGPRectF(Single(r.Left), Single(r.Top), Single(r.Right - r.Left), Single(r.Bottom - r.Top));
}

// Scale and em size of glowing caption text by the screen's resolution.
void GlowSize(const TFont* font, bool ninetySixSpecial, Single& size, Single& scale) {
  // Without a Screen object 96 is assumed. Only the exact values 120, 144 and 192 scale the text;
  // other resolutions keep a scale of 1. A 9 point font at 120 gives size 11 and scale 1.25, and
  // callers multiply the two to get 13.75.
  const Integer ppi = Screen ? Screen->PixelsPerInch() : 96;
  size = Single(font->Size() + 2);
  scale = 1.0f;
  if (ppi == 96 && ninetySixSpecial) size = Single(font->Size() + 3);
  if (ppi == 120) scale = 1.25f;
  if (ppi == 144) scale = 1.5f;
  if (ppi == 192) scale = 2.0f;
}

void DrawKeyedImage(TGPGraphics* g, TGPImage& image, const TPoint& p, bool key, ARGB keyColour) {
  const Single w = Single(image.GetWidth()), h = Single(image.GetHeight());
  if (!key) {
    // Width and height are passed explicitly so that the picture is drawn pixel for pixel and is
    // not resized by the resolution stored in it.
    g->DrawImageRect(&image, p.X, p.Y, Integer(w), Integer(h));
    return;
  }
  TGPImageAttributes attributes;
  // The key is made opaque so that it can match the opaque pixels of the picture. Using it as both
  // ends of the range makes only that exact colour vanish; a shade one step off stays visible.
  keyColour |= 0xFF000000u;
  attributes.SetColorKey(keyColour, keyColour, ColorAdjustTypeDefault);
  g->DrawImage(&image, MakeGPRectF(Single(p.X), Single(p.Y), w, h), 0, 0, w, h, UnitPixel, &attributes);
}

}  // namespace

namespace {

// The picture's bytes to the drawing layer inside a paint, where a failure
// to get memory for them draws nothing.
void TryWithGdipImage(const TMemoryStream& bytes, const std::function<void(TGPImage&)>& use) {
  try {
    WithGdipImage(bytes, use);
  } catch (const Exception&) {
  }
}

}  // namespace

// Tells whether GDI+ can draw the canvas font: it must be an outline font, not a device font, and
// its family must be known to GDI+. The metrics come from the font currently selected in the
// canvas, so the caller sets that font first.
bool IsScalableScreenFont(TCanvas* Canvas) {
  if (!Canvas) return false;
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(Canvas->Handle(), &tm)) return false;
  if (!(tm.tmPitchAndFamily & TMPF_VECTOR) || (tm.tmPitchAndFamily & TMPF_DEVICE)) return false;
  TGPFontFamily family(Canvas->Font()->Name());
  return family.lastResult == Ok;
}

void DrawAntiAliasText(TCanvas* Canvas, Integer Alignment, UINT Format, const TRect& R, const String& Caption,
                       const String&, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, bool Ellipsis,
                       bool WordWrap, TRect& TextRect) {
  // The result starts out empty, so a caller that passes no caption, canvas or font gets a zero
  // rectangle and not an old value.
  TextRect = Rect(0, 0, 0, 0);
  if (Caption.empty() || !Canvas || !Font) return;
  // This has to come before IsScalableScreenFont, which judges the canvas font and not the Font
  // argument. The canvas keeps the new name afterwards.
  Canvas->Font()->SetName(Font->Name());
  const TColor colour = Enabled ? Font->Color() : clGray;
  if (AntiAlias != aaNone && IsScalableScreenFont(Canvas)) {
    TGPGraphics g(Canvas->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    FamilyOf family(Font);
    TGPFont font(family.family.get(), Single(Font->Size()), GdipStyle(Font, true), UnitPoint);
    const TGPRectF layout = LayoutOf(R);
    // A layout 1000 units wide lets the text be measured on one line, which gives its natural
    // width without wrapping inside R.
    const TGPRectF wide = MakeGPRectF(layout.X, layout.Y, 1000, layout.Height);
    TGPStringFormat format(0, 0);
    format.SetAlignment(Alignment == 0 ? StringAlignmentNear : Alignment == 1 ? StringAlignmentFar
                                                                               : StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    format.SetHotkeyPrefix(HotkeyPrefixShow);
    TGPSolidBrush brush(ColorToOpaqueARGB(colour));
    g.SetTextRenderingHint(HintOf(AntiAlias));
    TGPRectF box{};
    // Measuring for the caller, or drawing text that may wrap, uses the real rectangle. Drawing a
    // single line uses the wide one, because only the natural width can show whether the text has
    // to be shortened.
    const bool inLayout = !Draw || (!Ellipsis && WordWrap);
    g.MeasureString(Caption, Integer(Caption.size()), &font, inLayout ? layout : wide, &format, box);
    // Taken before any shortening, so TextRect describes the full caption even when less of it is
    // drawn.
    TextRect = RoundedBox(box);
    if (!Draw) return;
    String text = Caption;
    // Shortens from the end, one character at a time, until text and suffix fit. With Ellipsis and
    // room for six characters, "Document" ends up as about "Doc..."; without it the text is simply
    // cut. If nothing fits, the loop stops on empty text and the suffix alone is drawn.
    if (box.Width > Single(R.Right - R.Left) && (Ellipsis || !WordWrap)) {
      const String suffix = Ellipsis ? String(u"...") : String();
      for (;;) {
        const String probe = text + suffix;
        TGPRectF m{};
        g.MeasureString(probe, Integer(probe.size()), &font, wide, &format, m);
        if (m.Width <= Single(R.Right - R.Left) || text.empty()) break;
        text.pop_back();
      }
      text += suffix;
    }
    g.DrawString(text, Integer(text.size()), &font, layout, &format, &brush);
    return;
  }
  // The plain GDI path. DT_CALCRECT keeps the origin and adjusts the size, so TextRect starts at
  // (0, 0) here and not at R; only its width and height are meaningful. Ellipsis and WordWrap are
  // not looked at: the caller's Format decides the layout.
  TextRect = Rect(0, 0, 1000, 100);
  Canvas->Font()->Assign(Font);
  Canvas->Font()->SetColor(colour);
  DrawTextW(Canvas->Handle(), Caption.c_str(), Integer(Caption.size()), &TextRect, DT_CALCRECT | DT_SINGLELINE);
  if (Draw) {
    RECT r = R;
    Canvas->Brush()->SetStyle(bsClear);
    DrawTextW(Canvas->Handle(), Caption.c_str(), Integer(Caption.size()), &r, Format);
    Canvas->Brush()->SetStyle(bsSolid);
  }
}

namespace {

// The shared body of the two glass caption painters; Shadow is clNone for
// the canvas form.
void RibbonText(HDC dc, TCanvas* canvas, Integer alignment, const TRect& R, const String& text, TFont* Font,
                bool enabled, bool draw, TAntiAlias antiAlias, bool glow, bool dcForm, TColor shadow,
                bool throughBitmap, TColor bitmapColour, TRect& textRect) {
  const TColor colour = enabled ? Font->Color() : clGray;
  TGPGraphics g(dc);
  if (!(glow && draw)) g.SetSmoothingMode(SmoothingModeAntiAlias);
  FamilyOf family(Font);
  const Integer style = GdipStyle(Font, false);
  TGPFont font(family.family.get(), Single(Font->Size()), style, UnitPoint);
  const TGPRectF layout = LayoutOf(R);
  TGPStringFormat format(0, 0);
  format.SetAlignment(AlignmentOf(alignment));
  format.SetLineAlignment(StringAlignmentCenter);
  format.SetHotkeyPrefix(HotkeyPrefixShow);
  format.SetTrimming(StringTrimmingNone);
  TGPSolidBrush brush(ColorToOpaqueARGB(colour));
  g.SetTextRenderingHint(HintOf(antiAlias));

  // The DC form measures and draws its plain text through GDI+ even with antialiasing off. Only
  // the canvas form uses GDI text, and so it measures with GDI as well.
  if (antiAlias != aaNone || dcForm) {
    TGPRectF box{};
    g.MeasureString(text, Integer(text.size()), &font, layout, &format, box);
    textRect = RoundedBox(box);
  } else {
    RECT calc = Rect(R.Left, R.Top, R.Left + 2, R.Top);
    const HGDIOBJ old = SelectObject(dc, Font->Handle());
    const int height = DrawTextW(dc, text.c_str(), Integer(text.size()), &calc, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    calc.Bottom = calc.Top + height;
    textRect = calc;
  }
  // A measuring call ends here with textRect filled in and nothing painted.
  if (!draw) return;

  const TRect rounded = RoundedBox(layout);
  // The text is drawn on a bitmap, which is then copied with a see-through colour.
  // DrawGraphicTransparent takes that colour from the pixel at (0, 0), so the background filled in
  // here disappears as long as the text leaves that corner free. bitmapColour must differ from the
  // text colour, or the text would vanish too.
  if (glow && throughBitmap && canvas && !dcForm) {
    TBitmap bitmap;
    bitmap.SetSize(rounded.Right - rounded.Left, rounded.Bottom - rounded.Top);
    if (bitmapColour != clNone) {
      bitmap.Canvas()->Brush()->SetColor(bitmapColour);
      bitmap.Canvas()->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    }
    bitmap.Canvas()->Font()->Assign(Font);
    bitmap.Canvas()->Font()->SetColor(colour);
    bitmap.Canvas()->Brush()->SetStyle(bsClear);
    RECT r = Rect(0, 0, bitmap.Width(), bitmap.Height());
    DrawTextW(bitmap.Canvas()->Handle(), text.c_str(), Integer(text.size()), &r,
              GdiAlignmentOf(alignment) | DT_SINGLELINE | DT_VCENTER);
    DrawGraphicTransparent(nullptr, canvas, Point(rounded.Left + 2, rounded.Top + 1), &bitmap, true);
    return;
  }
  if (glow) {
    Single size = 0, scale = 1;
    // The "ninety-six special" applies to the canvas form only: at 96 pixels per inch it adds 3 to
    // the font size where the DC form adds 2.
    GlowSize(Font, !dcForm, size, scale);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    // The DC form draws bold outlines twice: first a darkened shadow one pixel lower, then the
    // text itself on top. The order matters, since the shadow would otherwise cover the letters.
    if (dcForm) {
      TGPGraphicsPath shadowPath;
      const TGPRectF moved = MakeGPRectF(layout.X, layout.Y + 1, layout.Width, layout.Height);
      shadowPath.AddString(text, Integer(text.size()), family.family.get(), FontStyleBold, size * scale, moved,
                           &format);
      TGPSolidBrush shade(ColorToOpaqueARGB(ShadeColor(shadow, 35)));
      // A shadow colour of clNone means the text is drawn without one.
      if (shadow != clNone) g.FillPath(&shade, &shadowPath);
      TGPGraphicsPath path;
      path.AddString(text, Integer(text.size()), family.family.get(), FontStyleBold, size * scale, layout, &format);
      g.FillPath(&brush, &path);
    } else {
      TGPGraphicsPath path;
      path.AddString(text, Integer(text.size()), family.family.get(), FontStyleRegular, size * scale, layout,
                     &format);
      TGPSolidBrush halo(ColorToOpaqueARGB(BlendColors(colour, clWhite, 60)));
      g.FillPath(&halo, &path);
      g.FillPath(&brush, &path);
    }
    return;
  }
  if (antiAlias != aaNone || dcForm) {
    g.DrawString(text, Integer(text.size()), &font, layout, &format, &brush);
    return;
  }
  // Plain GDI text on a device context that belongs to the caller. Font, background mode and
  // colour are saved as they are changed and put back in reverse, so the caller's next output is
  // unaffected.
  RECT r = rounded;
  const HGDIOBJ old = SelectObject(dc, Font->Handle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, ColorToRGB(colour));
  DrawTextW(dc, text.c_str(), Integer(text.size()), &r, GdiAlignmentOf(alignment) | DT_SINGLELINE | DT_VCENTER);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

}  // namespace

void DrawRibbonText(TCanvas* Canvas, Integer Alignment, const TRect& R, const String& Caption,
                    const String& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                    bool ThroughBitmap, TColor BitmapColor, bool Glow, TRect& TextRect) {
  // Cleared before the checks so that a call that draws nothing still returns a defined, empty
  // rectangle.
  TextRect = Rect(0, 0, 0, 0);
  if ((Caption.empty() && WideCaption.empty()) || !Canvas || !Font) return;
  // WideCaption is only a substitute for an empty Caption; when both have text, Caption is the one
  // drawn.
  const String& text = Caption.empty() ? WideCaption : Caption;
  RibbonText(Canvas->Handle(), Canvas, Alignment, R, text, Font, Enabled, Draw, AntiAlias, Glow, false, clNone,
             ThroughBitmap, BitmapColor, TextRect);
}

void DrawRibbonTextLine(TCanvas* Canvas, Integer Alignment, const TRect& R, const String& Caption, TFont* Font,
                        TAntiAlias AntiAlias, bool PathEllipsis) {
  // An empty or inverted width draws nothing, since there is no room even for an ellipsis.
  if (Caption.empty() || !Canvas || !Font || R.Right <= R.Left) return;
  // A caption is a window's title, often a file's path: an "&" in it is a
  // character of the name, not an access key.
  if (AntiAlias != aaNone) {
    TGPGraphics g(Canvas->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    FamilyOf family(Font);
    TGPFont font(family.family.get(), Single(Font->Size()), GdipStyle(Font, false), UnitPoint);
    // Wrapping is off so that a long title is shortened and not carried on to a second line. Path
    // trimming removes the middle and tries to keep the file name, while the other kind cuts the
    // end.
    TGPStringFormat format(StringFormatFlagsNoWrap, 0);
    format.SetAlignment(AlignmentOf(Alignment));
    format.SetLineAlignment(StringAlignmentCenter);
    format.SetHotkeyPrefix(HotkeyPrefixNone);
    format.SetTrimming(PathEllipsis ? StringTrimmingEllipsisPath : StringTrimmingEllipsisCharacter);
    TGPSolidBrush brush(ColorToOpaqueARGB(Font->Color()));
    g.SetTextRenderingHint(HintOf(AntiAlias));
    g.DrawString(Caption, Integer(Caption.size()), &font, LayoutOf(R), &format, &brush);
    return;
  }
  const HDC dc = Canvas->Handle();
  // The same layout in GDI terms: single line, no access keys, and the matching ellipsis style. A
  // change to one branch needs its twin here, or the caption would differ with the antialiasing
  // setting.
  RECT r = R;
  const HGDIOBJ old = SelectObject(dc, Font->Handle());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, ColorToRGB(Font->Color()));
  DrawTextW(dc, Caption.c_str(), Integer(Caption.size()), &r,
            GdiAlignmentOf(Alignment) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                (PathEllipsis ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS));
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

void DrawRibbonTextDC(HDC DC, Integer Alignment, const TRect& R, const String& Caption, const String& WideCaption,
                      TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, TColor ShadowColor, bool Glow,
                      TRect& TextRect) {
  TextRect = Rect(0, 0, 0, 0);
  if ((Caption.empty() && WideCaption.empty()) || !DC || !Font) return;
  // With glow only the caption itself is used.
  const String& text = Glow || !Caption.empty() ? Caption : WideCaption;
  // This second test is needed because glow ignores WideCaption: an empty Caption with a filled
  // WideCaption passes the first check but leaves nothing to draw.
  if (text.empty()) return;
  RibbonText(DC, nullptr, Alignment, R, text, Font, Enabled, Draw, AntiAlias, Glow, true, ShadowColor, false,
             clNone, TextRect);
}

// Measures through the DC painter with Draw off, inside a 1000 by 100 area, so nothing is painted.
// Text wider than that area wraps and does not report its full width. A missing canvas or font, or
// two empty captions, gives 0.
Integer MeasureRibbonTextWidth(TCanvas* Canvas, const String& Caption, const String& WideCaption, TFont* Font,
                               TAntiAlias AntiAlias) {
  if (!Canvas) return 0;
  TRect box{};
  DrawRibbonTextDC(Canvas->Handle(), 0, Rect(0, 0, 1000, 100), Caption, WideCaption, Font, true, false, AntiAlias,
                   clNone, false, box);
  return box.Right - box.Left;
}

// Draws a caption that runs downwards and underlines its access key by hand. The position sums
// expect the canvas font to be turned already: distance along the text is added to Y, and the text
// height lies to the left of P.
void DrawVerticalHotkeyText(TCanvas* Canvas, const String& Text, const TPoint& P) {
  if (!Canvas) return;
  String plain;
  Integer hotKey = 0;  // 1-based position in the plain text
  for (size_t i = 0; i < Text.size(); ++i) {
    // "&&" yields one literal "&", a single "&" marks the character after it, and one at the very
    // end is dropped. In "A&&B&C" the plain text becomes "A&BC" and hotKey 4. When several
    // characters are marked, the last one wins.
    if (Text[i] == u'&') {
      if (i + 1 < Text.size() && Text[i + 1] == u'&') {
        plain += u'&';
        ++i;
      } else if (i + 1 < Text.size()) {
        hotKey = Integer(plain.size()) + 1;
      }
      continue;
    }
    plain += Text[i];
  }
  Canvas->TextOut(P.X, P.Y, plain);
  if (hotKey == 0) return;
  const Integer h = Canvas->TextHeight(plain);
  // The width of the text before the key gives the start of the underline and the width of the key
  // its length. In "A&BC" with hotKey 4 these are the widths of "A&B" and "C".
  const Integer w = Canvas->TextWidth(plain.substr(0, size_t(hotKey - 1)));
  const Integer cw = Canvas->TextWidth(plain.substr(size_t(hotKey - 1), 1));
  Canvas->Pen()->SetColor(Canvas->Font()->Color());
  Canvas->MoveTo(P.X - h + 1, P.Y + w);
  Canvas->LineTo(P.X - h + 1, P.Y + w + cw);
}

void DrawImageListTransparent(TGPGraphics* Graphics, TCanvas* Canvas, const TPoint& P, TCustomImageList* Images,
                              Integer Index, bool Enabled) {
  // A missing list or a negative index simply draws nothing; an upper bound is not tested here.
  if (!Images || Index < 0) return;
  SurfaceFor s(Graphics, Canvas, true);
  if (!s.g) return;
  TBitmap bitmap;
  // The entry is rendered to a bitmap of the list's size and passed on as a stream, because the
  // drawing layer loads pictures from bytes.
  bitmap.SetSize(Images->Width(), Images->Height());
  Images->Draw(bitmap.Canvas(), 0, 0, Index, Enabled);
  TMemoryStream bytes;
  bitmap.SaveToStream(&bytes);
  // A block that cannot be had would raise inside a paint (a message box,
  // a repaint, the box again): draw nothing instead.
  TryWithGdipImage(bytes, [&](TGPImage& image) {
    TGPBitmap* asBitmap = dynamic_cast<TGPBitmap*>(&image);
    // The bottom left pixel supplies the see-through colour, so an image must have background
    // there; pixels of exactly that colour elsewhere vanish as well. If the loaded image is not a
    // bitmap, the same pixel is read from the canvas.
    ARGB key = 0;
    if (asBitmap)
      asBitmap->GetPixel(0, Integer(image.GetHeight()) - 1, key);
    else
      key = ColorToARGB(bitmap.Canvas()->Pixels(0, bitmap.Height() - 1));
    DrawKeyedImage(s.g, image, P, true, key);
  });
}

void DrawGraphicTransparent(TGPGraphics* Graphics, TCanvas* Canvas, const TPoint& P, TGraphic* Picture,
                            bool Transparent) {
  if (!Picture) return;
  SurfaceFor s(Graphics, Canvas, true);
  if (!s.g) return;
  TMemoryStream bytes;
  Picture->SaveToStream(&bytes);
  TryWithGdipImage(bytes, [&](TGPImage& image) {
    // A PNG carries its own transparency, so it gets no key colour even when Transparent is set.
    // For other formats the key is the top left pixel, unlike the bottom left one used for image
    // lists.
    const bool key = Transparent && image.GetFormat() != ifPNG;
    ARGB colour = 0;
    if (key) {
      if (auto* bmp = dynamic_cast<TBitmap*>(Picture))
        colour = ColorToARGB(bmp->Canvas()->Pixels(0, 0));
      else {
        // A picture that is not a bitmap has no pixels to read, so it is drawn on a bitmap of one
        // pixel: only its top left corner lands there, and that is the key colour.
        TBitmap probe;
        probe.SetSize(1, 1);
        probe.Canvas()->Draw(0, 0, Picture);
        colour = ColorToARGB(probe.Canvas()->Pixels(0, 0));
      }
    }
    DrawKeyedImage(s.g, image, P, key, colour);
  });
}

namespace {

using OpenThemeDataFn = HTHEME (*)(HWND, const char16_t*);
using CloseThemeDataFn = HRESULT (*)(HTHEME);
using GetThemeSysFontFn = HRESULT (*)(HTHEME, int, LOGFONTW*);

}  // namespace

void DrawGlassText(HDC DC, const String& Text, Integer Length, const TRect& R, HTHEME Theme, DWORD Flags) {
  DTTOPTS options;
  options.dwSize = 64;
  // The flags name the members that count, here the text colour and the glow size. DTT_COMPOSITED
  // expects a 32-bit top-down bitmap in DC, which is what DrawGlassCaptionText prepares.
  options.dwFlags = DTT_TEXTCOLOR | DTT_GLOWSIZE | DTT_COMPOSITED;
  options.crText = 0;
  options.iGlowSize = 12;
  RECT r = R;
  AdvXPVS::DrawThemeTextEx(Theme, DC, 1, 1, Text.c_str(), Length, Flags, &r, &options);
}

void DrawGlassQATFrame(HDC DC, const TRect& R) {
  TGPGraphics g(DC);
  if (GetScenicRibbonFlag()) {
    // Each separator is a wide translucent white line with a thin dark one drawn over its middle,
    // so the dark line has a light rim on both sides. The white line runs two pixels further down.
    TGPPen light(ColorToARGBAlpha(100, clWhite), 3.0f);
    g.DrawLine(&light, Single(R.Left + 22), Single(R.Top + 7), Single(R.Left + 22), Single(R.Top + 20));
    g.DrawLine(&light, Single(R.Right - 3), Single(R.Top + 7), Single(R.Right - 3), Single(R.Top + 20));
    TGPPen dark(ColorToARGBAlpha(150, TColor(0x00706A63)), 1.0f);
    g.DrawLine(&dark, Single(R.Left + 22), Single(R.Top + 7), Single(R.Left + 22), Single(R.Top + 18));
    g.DrawLine(&dark, Single(R.Right - 3), Single(R.Top + 7), Single(R.Right - 3), Single(R.Top + 18));
    return;
  }
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPPen pen(ComposeARGB(200, 128, 128, 128), 1.5f);
  const Single m = Single(R.Top + (R.Bottom - R.Top) / 2);
  TGPGraphicsPath path;
  path.AddLine(Single(R.Left), Single(R.Top), Single(R.Right - 10), Single(R.Top));
  // The right end bulges: the curve passes through the middle of the height at R.Right, and its
  // ends start 15 pixels further in, 4 above and 4 below R.
  const TGPPointF right[3] = {MakeGPPointF(Single(R.Right - 15), Single(R.Top - 4)),
                              MakeGPPointF(Single(R.Right), m),
                              MakeGPPointF(Single(R.Right - 15), Single(R.Bottom + 4))};
  path.AddCurve(right, 3);
  path.AddLine(Single(R.Left + 12), Single(R.Bottom), Single(R.Right - 10), Single(R.Bottom));
  // The left end leans instead, from 12 pixels in at the bottom to 2 at the top. The points run
  // upwards so that CloseFigure can join the last one to the start of the top line.
  const TGPPointF left[3] = {MakeGPPointF(Single(R.Left + 12), Single(R.Bottom)),
                             MakeGPPointF(Single(R.Left + 10), m - 2),
                             MakeGPPointF(Single(R.Left + 2), Single(R.Top))};
  path.AddCurve(left, 3);
  path.CloseFigure();
  g.DrawPath(&pen, &path);
}

void DrawGlassCaptionText(TWinControl* Control, TCanvas*, const String& Caption, const TRect& CaptionRect,
                          const TRect&, Integer, bool DrawQATFrame, const TRect& QATRect, TColor HighlightColor,
                          bool Sheen) {
  // Testing for an existing window first means that painting the caption does not go on to ask for
  // a handle the control has not got.
  if (!Control || !Control->HandleAllocated()) return;
  auto open = reinterpret_cast<OpenThemeDataFn>(AdvXPVS::ThemeEntryPoint("OpenThemeData"));
  auto close = reinterpret_cast<CloseThemeDataFn>(AdvXPVS::ThemeEntryPoint("CloseThemeData"));
  auto sysFont = reinterpret_cast<GetThemeSysFontFn>(AdvXPVS::ThemeEntryPoint("GetThemeSysFont"));
  // Opening and closing the theme are both required, since a theme that cannot be closed would
  // leak. The font lookup is optional and is tested again where it is used.
  if (!open || !close) return;
  const HWND wnd = Control->Handle();
  HTHEME theme = open(wnd, u"CompositedWindow::Window");
  if (!theme) return;
  HDC windowDC = GetDC(wnd);
  // The caption is composed in memory and copied over in one step. Each resource is tested before
  // use, and the clean-up runs in reverse order, so a failure half way releases exactly what was
  // obtained.
  HDC memDC = windowDC ? CreateCompatibleDC(windowDC) : nullptr;
  if (memDC) {
    const Integer w = CaptionRect.Right - CaptionRect.Left, h = CaptionRect.Bottom - CaptionRect.Top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    // The negative height makes the bitmap top-down, with its first row at the top. Composited
    // theme text needs this together with the 32 bits per pixel that hold the alpha channel.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
      const HGDIOBJ oldBitmap = SelectObject(memDC, dib);
      HFONT font = nullptr;
      HGDIOBJ oldFont = nullptr;
      LOGFONTW lf{};
      // If the theme supplies no font, or the font cannot be created, the memory context keeps its
      // default one and the text is still drawn.
      if (sysFont && sysFont(theme, 801, &lf) == S_OK) {
        font = CreateFontIndirectW(&lf);
        if (font) oldFont = SelectObject(memDC, font);
      }
      // HighlightColor acts only as a switch, because FillGlassHighlight uses a fixed colour. The
      // layers go from back to front, highlight, sheen, frame and text, so the text is never
      // covered.
      if (HighlightColor != clNone) FillGlassHighlight(memDC, CaptionRect);
      if (Sheen) FillAlphaFadeRect(memDC, CaptionRect, clWhite, 0, 20);
      if (DrawQATFrame) DrawGlassQATFrame(memDC, QATRect);
      DrawGlassText(memDC, Caption, Integer(Caption.size()), Rect(4, CaptionRect.Top + 6, w, h), theme,
                    DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS);
      BitBlt(windowDC, CaptionRect.Left, CaptionRect.Top, w, h, memDC, 0, 0, SRCCOPY);
      // GDI objects must not be deleted while selected, so the old bitmap and font go back in
      // first. oldFont is null when no font was selected, and nothing is restored then.
      SelectObject(memDC, oldBitmap);
      if (oldFont) SelectObject(memDC, oldFont);
      if (font) DeleteObject(font);
      DeleteObject(dib);
    }
    DeleteDC(memDC);
  }
  // Pairs with GetDC above and runs even when the memory context could not be made. The theme is
  // closed last, as the drawing in between still used its handle.
  if (windowDC) ReleaseDC(wnd, windowDC);
  close(theme);
}

// ---- Application-button menu glyphs ----------------------------------------------

void DrawDefaultMenuShape(TCanvas* Canvas, const TGPRectF& R, TColor Color) {
  if (!Canvas) return;
  // Centres a glyph 28 wide and 12 high, one pixel lower than the exact middle. In an area at 0, 0
  // of 40 by 24, x0 is (40 - 28) / 2 = 6 and y0 is 1 + 6 = 7.
  const Single x0 = R.X + (R.Width - 28) / 2, y0 = R.Y + 1 + (R.Height - 12) / 2;
  {
    // The surface lives only inside this block, so GDI+ is finished with the device context before
    // the arrow is drawn on the canvas with GDI.
    TGPGraphics g(Canvas->Handle());
    g.SetSmoothingMode(SmoothingModeHighSpeed);
    TGPPen outline(ColorToARGBAlpha(40, clBlack), 1);
    g.DrawRectangle(&outline, x0, y0, 16, 12);
    TGPSolidBrush solid(ColorToARGBAlpha(255, Color));
    g.FillRectangle(&solid, x0 + 1, y0, 4, 11);
    TGPLinearGradientBrush shade(MakeGPRectF(x0 + 2, y0 + 2, 2, 9), ColorToARGBAlpha(0, clWhite),
                                 ColorToARGBAlpha(50, TColor(0x00808080)), LinearGradientModeVertical);
    g.FillRectangle(&shade, x0 + 2, y0 + 2, 2, 9);
    TGPSolidBrush light(ColorToARGBAlpha(200, Color));
    g.FillRectangle(&light, x0 + 5, y0, 1, 11);
    g.FillRectangle(&solid, x0 + 6, y0, 2, 11);
    g.FillRectangle(&solid, x0 + 14, y0, 2, 11);
    TGPPen wide(ColorToARGBAlpha(255, Color), 2);
    g.DrawLine(&wide, x0 + 6, y0 + 1, x0 + 14, y0 + 1);
    g.DrawLine(&wide, x0 + 6, y0 + 10, x0 + 14, y0 + 10);
    TGPPen thin(ColorToARGBAlpha(255, Color), 1);
    // Three thin lines in the space between the two wide lines, at distances 4, 6 and 8 from the
    // top of the shape.
    for (Single dy : {4.0f, 6.0f, 8.0f}) g.DrawLine(&thin, x0 + 6, y0 + dy, x0 + 14, y0 + dy);
    // A triangle drawn in the faint outline pen as a rim round the arrow. It spans 19 to 28 pixels
    // from the left, and the arrow placed at 21 fits inside it.
    const TGPPointF frame[3] = {{x0 + 19, y0 + 4}, {x0 + 28, y0 + 4}, {x0 + 23.5f, y0 + 10}};
    TGPGraphicsPath path;
    path.AddPolygon(frame, 3);
    g.DrawPath(&outline, &path);
  }
  // The arrow itself: rows of 5, 3 and 1 pixels centred under the frame.
  DrawSmallArrow(Canvas, Point(Integer(x0) + 21, Integer(y0) + 5), Color, sadDown);
}

void DrawMetroMenuGlyph(TCanvas* Canvas, const TRect& R, TColor Color) {
  if (!Canvas) return;
  // The shape is 13 pixels high and centred: in a rectangle 33 high it starts 10 below R.Top.
  const Integer y0 = R.Top + (R.Bottom - R.Top - 13) / 2;
  Canvas->Pen()->SetColor(Color);
  // With a clear brush Rectangle draws only its outline and leaves the background showing. The
  // brush goes back to solid straight after for the painters that follow.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Rectangle(R.Left + 8, y0, R.Left + 24, y0 + 13);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->MoveTo(R.Left + 13, y0);
  Canvas->LineTo(R.Left + 13, y0 + 13);
  for (Integer dy : {3, 5, 7, 9}) {
    Canvas->MoveTo(R.Left + 16, y0 + dy);
    Canvas->LineTo(R.Left + 21, y0 + dy);
  }
  // The arrow is centred on its own, apart from the 13-pixel shape, so its row follows the height
  // of R and not y0.
  const Integer y1 = R.Top + (R.Bottom - R.Top - 2) / 2;
  DrawSmallArrow(Canvas, Point(R.Left + 33, y1), Color, sadDown);
}
