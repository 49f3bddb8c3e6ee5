/*
 * Draws a glossy button and runs its hover, press, check, group, drop-down and key-tip behaviour.
 * Mouse, keyboard and action handlers change a few state fields and ask for a repaint; Paint turns
 * those fields into one colour set, packs it with texts and images into a TGlowButtonPaint and
 * hands that to DrawGlowButton, which draws or just measures. A timer steps the hover and push
 * percentages by which Paint mixes two colour sets. Auto-sizing happens inside Paint, so a new
 * size is requested by a flag and a repaint. Event handlers and menus may free the button, so code
 * that calls out holds the shared alive token and tests it before touching a field again.
 */
#include "ui/controls/AdvGlowButton.h"

#include <algorithm>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "platform/Touch.h"

using namespace advglowbutton;

// Milliseconds between animation steps, shared by the glow buttons of the program. StartGlowTimer
// creates no timer for a value of zero or less, which is how SetColorTones switches the animation
// off.
Integer GlowAnimationInterval = 20;

namespace {
// A colour given as its red, green and blue bytes.
constexpr TColor RGBColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
// A COLORREF keeps red in its lowest byte, so shift 0 reads red, 8 green and 16 blue. For RGB(178,
// 210, 249) a shift of 8 gives 210.
int Channel(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }
TColor FromChannels(int r, int g, int b) { return RGBColor(r & 0xFF, g & 0xFF, b & 0xFF); }

// One state's colour set: upper pair, mirror pair, border, two gradients.
struct TFaceSet {
  // The builders below fill this by position, so the order of these members must match the order
  // of their lists: colour, its partner, the mirror pair, the border, then the two gradients.
  TColor C, CT, CM, CMT, B;
  TGDIPGradient G, GM;
};
TFaceSet NormalSet(const TGlowButtonAppearance* a) {
  return {a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(), a->BorderColor(), a->Gradient(),
          a->GradientMirror()};
}
TFaceSet HotSet(const TGlowButtonAppearance* a) {
  return {a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(), a->BorderColorHot(),
          a->GradientHot(), a->GradientMirrorHot()};
}
TFaceSet DownSet(const TGlowButtonAppearance* a) {
  return {a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(), a->ColorMirrorDownTo(), a->BorderColorDown(),
          a->GradientDown(), a->GradientMirrorDown()};
}
TFaceSet CheckedSet(const TGlowButtonAppearance* a) {
  return {a->ColorChecked(), a->ColorCheckedTo(), a->ColorMirrorChecked(), a->ColorMirrorCheckedTo(),
          a->BorderColorChecked(), a->GradientChecked(), a->GradientMirrorChecked()};
}
TFaceSet DisabledSet(const TGlowButtonAppearance* a) {
  return {a->ColorDisabled(), a->ColorDisabledTo(), a->ColorMirrorDisabled(), a->ColorMirrorDisabledTo(),
          a->BorderColorDisabled(), a->GradientDisabled(), a->GradientMirrorDisabled()};
}
// The four face colours (and the border when asked) of f become the mix of a and b.
void MixFace(TFaceSet& f, const TFaceSet& a, const TFaceSet& b, Integer step, bool border) {
  // The step is the share of a in percent: 100 gives a, 0 gives b. The old face colours of f are
  // overwritten rather than mixed in, while its gradients stay as they were.
  f.C = MixGlowColors(a.C, b.C, step);
  f.CT = MixGlowColors(a.CT, b.CT, step);
  f.CM = MixGlowColors(a.CM, b.CM, step);
  f.CMT = MixGlowColors(a.CMT, b.CMT, step);
  if (border) f.B = MixGlowColors(a.B, b.B, step);
}
bool IsOffice2003(TKSStyle s) {
  return s == tsOffice2003Blue || s == tsOffice2003Silver || s == tsOffice2003Olive || s == tsOffice2003Classic;
}
}  // namespace

// ---- Colour arithmetic ---------------------------------------------------------------

TColor ShiftColor(TColor Color, Integer R, Integer G, Integer B) {
  // System colours such as clBtnFace are resolved to real red, green and blue first, as the
  // arithmetic below works on single channels.
  const COLORREF c = ColorToRGB(Color);
  auto shift = [](int ch, Integer a) {
    // A channel of zero cannot be scaled, so a positive amount is taken as its new value: 0 with
    // +10 gives 10. A negative amount leaves it at zero.
    if (ch == 0) return a > 0 ? int(a & 0xFF) : 0;
    // The factor is capped at 100 percent, so a channel above zero is darkened but not brightened:
    // 200 with -10 gives 180, and 200 with +10 stays 200.
    return int(Round(Extended(ch) * std::min<Integer>(100 + a, 100) / 100) & 0xFF);
  };
  return FromChannels(shift(Channel(c, 0), R), shift(Channel(c, 8), G), shift(Channel(c, 16), B));
}

TColor BlendColors(TColor Color1, TColor Color2, Integer Percent) {
  if (Percent >= 100) return Color1;
  if (Percent <= 0) return Color2;
  const COLORREF a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  const Extended p = Extended(Percent) / 100;
  auto mix = [&](int shift) {
    return int(std::min<Int64>(255, Round(p * Channel(a, shift) + (1 - p) * Channel(b, shift))));
  };
  return FromChannels(mix(0), mix(8), mix(16));
}

// Guards BlendColors against clNone, which marks "no colour" and has no channels to mix. Half way
// between clNone and a colour the result is that colour. The end points are tested first, so at
// 100 or 0 a clNone is handed back as it is.
TColor MixGlowColors(TColor C1, TColor C2, Integer P) {
  if (P >= 100) return C1;
  if (P <= 0) return C2;
  if (C1 == clNone) return C2;
  if (C2 == clNone) return C1;
  return BlendColors(C1, C2, P);
}

// Applies one percentage to the three channels alike; -10 turns a grey of 200 into 180.
TColor advglowbutton::ShadeColor(TColor Color, Integer A) { return ShiftColor(Color, A, A, A); }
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
  // Worked from the hot colour 178, 210, 249: 178 x 0.9 = 160.2 gives 160, 210 x 0.9 gives 189,
  // and blue stays at 249. A changed hot default needs the same sum here.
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
  // The normal mirror grey of 192 times 0.95 is 182.4, hence 182; the white of the other three
  // becomes 242 in the same way.
  SetColorMirrorDisabled(RGBColor(182, 182, 182));
  SetColorMirrorDisabledTo(RGBColor(242, 242, 242));
  SetBorderColorDisabled(RGBColor(128, 128, 128));
  SetGradientDisabled(ggRadial);
  SetGradientMirrorDisabled(ggRadial);

  SetBorderColorFocused(RGBColor(137, 173, 228));
  SetTextColorHot(clBlack);
  SetTextColorDown(clBlack);
  SetTextColorChecked(clBlack);
  // With this set, Paint swaps the font's name for the default user-interface font and keeps its
  // other attributes.
  SetSystemFont(true);
}

void TGlowButtonAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGlowButtonAppearance*>(Source);
  // A source of another class goes to the base class, which decides what to do with it; nothing
  // has been copied at that point.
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
  // These two are written directly and not through a setter. SetAppearance runs AppearanceChanged
  // after this method, and that repaint is what makes them show.
  TranspHover = s->TranspHover;
  NoBorderDefault = s->NoBorderDefault;
}

// ---- Drawing routines -----------------------------------------------------------------

void FillGlowHalf(TGPGraphics* Graphics, const TRect& R, TColor A, TColor B, TGDIPGradient Gradient, bool Upper) {
  if (!Graphics) return;
  // A missing colour borrows its partner, so the half becomes one flat colour. The flat styles
  // depend on this: they set the second colour of a pair to clNone.
  if (A == clNone)
    A = B;
  else if (B == clNone)
    B = A;
  if (A == clNone) return;  // both without colour: nothing to paint
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  // An empty rectangle has to leave here, because a GDI+ gradient brush cannot be made over an
  // area without width or height.
  if (W <= 0 || H <= 0) return;
  const TGPRectF area = MakeGPRectF(Single(R.Left), Single(R.Top), Single(W), Single(H));
  // The flat fill comes first because the radial brush paints just inside its ellipse. The corners
  // outside it keep this colour, which equals the brush's surround colour, so no edge shows.
  TGPSolidBrush solid(ColorToARGB(Upper ? B : A));
  Graphics->FillRectangle(&solid, area);
  if (Gradient == ggRadial) {
    TGPGraphicsPath ellipse;
    // The upper ellipse is pushed up so that the glow sits on the top edge: for a height of 20 it
    // starts 8 pixels above the rectangle. The lower ellipse starts at the top of its half and
    // glows from the bottom edge.
    ellipse.AddEllipse(Single(R.Left), Single(Upper ? R.Top - (H / 2 - 2) : R.Top), Single(W), Single(H));
    TGPPathGradientBrush brush(&ellipse);
    brush.SetCenterPoint(MakeGPPoint(R.Left + W / 2, Upper ? R.Top : R.Bottom));
    brush.SetCenterColor(ColorToARGB(Upper ? A : B));
    ARGB surround = ColorToARGB(Upper ? B : A);
    Integer count = 1;
    // One surround colour serves the whole outline. The count is a variable because GDI+ writes
    // back how many colours it used.
    brush.SetSurroundColors(&surround, count);
    Graphics->FillRectangle(&brush, area);
  } else {
    const LinearGradientMode mode = Gradient == ggVertical          ? LinearGradientModeVertical
                                    : Gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
    // The gradient runs from B to A. DrawGlowButton passes the upper half as ColorTo and Color, so
    // it goes from Color at the top to ColorTo, and the lower half as mirror and mirror-to, so
    // that one goes from mirror-to down to mirror.
    TGPLinearGradientBrush brush(area, ColorToARGB(B), ColorToARGB(A), mode);
    Graphics->FillRectangle(&brush, area);
  }
}

namespace {
void RoundFramePath(TGPGraphicsPath& path, Single x, Single y, Single w, Single h, Single r) {
  // Each corner is a quarter of a circle in a box of side 2r. With a radius of 3 the boxes are 6
  // wide and the straight edges begin 3 pixels in from the corners. The pieces run clockwise from
  // the top edge, so each starts where the last one ended.
  const Single d = 2 * r;
  path.AddLine(x + r, y, x + w - r, y);
  path.AddArc(x + w - d, y, d, d, 270, 90);
  path.AddLine(x + w, y + r, x + w, y + h - r);
  path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
  path.AddLine(x + w - r, y + h, x + r, y + h);
  path.AddArc(x, y + h - d, d, d, 90, 90);
  path.AddLine(x, y + h - r, x, y + r);
  path.AddArc(x, y, d, d, 180, 90);
  path.CloseFigure();
}
void StrokeRoundFrame(TGPGraphics* g, TColor Color, Integer X, Integer Y, Integer W, Integer H, Integer Radius,
                      bool Dotted) {
  if (!g || Color == clNone) return;
  TGPPen pen(ColorToARGB(Color), 1);
  if (Dotted) pen.SetDashStyle(DashStyleDot);
  // A radius of zero would give arcs without size, so a square frame is drawn as a plain
  // rectangle. In both cases the line reaches X + W and Y + H, which is why callers pass a width
  // and height one less than the area.
  if (Radius <= 0) {
    g->DrawRectangle(&pen, Single(X), Single(Y), Single(W), Single(H));
    return;
  }
  TGPGraphicsPath path;
  RoundFramePath(path, Single(X), Single(Y), Single(W), Single(H), Single(Radius));
  g->DrawPath(&pen, &path);
}
void Line(TGPGraphics* g, TColor c, Single x1, Single y1, Single x2, Single y2) {
  TGPPen pen(ColorToARGB(c), 1);
  g->DrawLine(&pen, x1, y1, x2, y2);
}
// The left edge shared by the middle and right parts of a joined row.
void JoinedLeftEdge(TGPGraphics* g, TColor Border, Single x, Single y, Single h, bool HotOrChecked) {
  // A hot or checked part gets a full-height edge in its border colour, darkened by 5 percent. At
  // rest the edge is a pale grey (255 less 10 percent, about 230) kept 2 pixels short at both
  // ends, so that the parts read as one row.
  if (HotOrChecked)
    Line(g, ShadeColor(Border, -5), x, y, x, y + h);
  else
    Line(g, ShadeColor(clWhite, -10), x, y + 2, x, y + h - 2);
}
void DrawLeftFrame(TGPGraphics* g, TColor Border, Integer X, Integer Y, Integer W, Integer H, Integer r) {
  if (Border == clNone) return;
  const Single x = Single(X), y = Single(Y), w = Single(W), h = Single(H), rr = Single(r), d = 2 * rr;
  TGPPen pen(ColorToARGB(Border), 1);
  TGPGraphicsPath path;
  // The path runs from the bottom right round the left side to the top right and is left open,
  // since the right edge is a shared seam and is drawn on its own below.
  path.AddLine(x + w, y + h, x + rr, y + h);
  if (r > 0) path.AddArc(x, y + h - d, d, d, 90, 90);
  path.AddLine(x, y + h - rr, x, y + rr);
  if (r > 0) path.AddArc(x, y, d, d, 180, 90);
  path.AddLine(x + rr, y, x + w, y);
  g->DrawPath(&pen, &path);
  // Under the scenic ribbon flag the seam stops 2 pixels short of the top and bottom lines;
  // otherwise it runs the full height.
  const Single cut = GetScenicRibbonFlag() ? 2 : 0;
  Line(g, ShadeColor(Border, -5), x + w, y + cut, x + w, y + h - cut);
}
void DrawMiddleFrame(TGPGraphics* g, TColor Border, Integer X, Integer Y, Integer W, Integer H, bool HotOrChecked) {
  if (Border == clNone) return;
  const Single x = Single(X), y = Single(Y), w = Single(W), h = Single(H);
  // The two horizontal lines start one pixel left of the part, so they meet the seam of the
  // neighbour without a gap.
  Line(g, Border, x - 1, y, x + w, y);
  Line(g, Border, x - 1, y + h, x + w, y + h);
  const Single cut = GetScenicRibbonFlag() ? 2 : 0;
  Line(g, ShadeColor(Border, -5), x + w, y + cut, x + w, y + h - cut);
  JoinedLeftEdge(g, Border, x, y, h, HotOrChecked);
}
void DrawRightFrame(TGPGraphics* g, TColor Border, Integer X, Integer Y, Integer W, Integer H, Integer r,
                    bool HotOrChecked) {
  if (Border == clNone) return;
  const Single x = Single(X), y = Single(Y), w = Single(W), h = Single(H), rr = Single(r), d = 2 * rr;
  TGPPen pen(ColorToARGB(Border), 1);
  TGPGraphicsPath path;
  // The mirror image of the left part: the outline is open on the left, where JoinedLeftEdge draws
  // the seam in its hot or resting look.
  path.AddLine(x, y, x + w - rr, y);
  if (r > 0) path.AddArc(x + w - d, y, d, d, 270, 90);
  path.AddLine(x + w, y + rr, x + w, y + h - rr);
  if (r > 0) path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
  path.AddLine(x + w - rr, y + h, x, y + h);
  g->DrawPath(&pen, &path);
  JoinedLeftEdge(g, Border, x, y, h, HotOrChecked);
}
// The colour of the bottom-left pixel of a BMP held in a picture.
bool BitmapKeyColor(const TGDIPPicture* Picture, TColor& Key) {
  // The bitmap is loaded from a copy, so the read position of the picture's own stream is not
  // moved.
  TMemoryStream copy;
  const TMemoryStream& data = Picture->Datastream();
  if (data.Size() <= 0) return false;
  copy.Write(data.Memory(), Integer(data.Size()));
  copy.SetPosition(0);
  TBitmap bmp;
  try {
    bmp.LoadFromStream(&copy);
  } catch (const Exception&) {
    // Data that cannot be read as a bitmap yields no key; DrawPictureAt then draws the picture
    // without a transparent colour.
    return false;
  }
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return false;
  Key = bmp.Canvas()->Pixels(0, bmp.Height() - 1);
  return true;
}
}  // namespace

void DrawRoundFrame(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer Width, Integer Height,
                    Integer Radius) {
  StrokeRoundFrame(Graphics, Color, X, Y, Width, Height, Radius, false);
}

void DrawFocusFrame(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer Width, Integer Height,
                    Integer Radius) {
  StrokeRoundFrame(Graphics, Color, X, Y, Width, Height, Radius, true);
}

void DrawArrow(TCanvas* Canvas, Integer X, Integer Y, TColor Color, bool Down, bool Highlight) {
  if (!Canvas) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  if (Down) {
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide and the arrow fills
    // 5 by 3 pixels from X, Y. DrawGlowButton counts on that size when it centres the arrow.
    Canvas->MoveTo(X, Y);
    Canvas->LineTo(X + 5, Y);
    Canvas->MoveTo(X + 1, Y + 1);
    Canvas->LineTo(X + 4, Y + 1);
    Canvas->SetPixels(X + 2, Y + 2, Color);
    if (Highlight) {
      // White pixels just below the sloping sides give the arrow a raised look.
      for (const TPoint& p : {Point(X, Y + 1), Point(X + 4, Y + 1), Point(X + 1, Y + 2), Point(X + 3, Y + 2),
                              Point(X + 2, Y + 3)})
        Canvas->SetPixels(p.X, p.Y, clWhite);
    }
  } else {
    // The same triangle turned to point right: columns of 5, 3 and 1 pixels, so it is 3 wide and 5
    // high.
    Canvas->MoveTo(X, Y);
    Canvas->LineTo(X, Y + 5);
    Canvas->MoveTo(X + 1, Y + 1);
    Canvas->LineTo(X + 1, Y + 4);
    Canvas->SetPixels(X + 2, Y + 2, Color);
    if (Highlight) {
      for (const TPoint& p : {Point(X + 2, Y + 1), Point(X + 1, Y + 4), Point(X + 3, Y + 2)})
        Canvas->SetPixels(p.X, p.Y, clWhite);
    }
  }
}

void DrawGPArrow(TCanvas* Canvas, const TPoint& P, TColor Color) {
  if (!Canvas) return;
  TGPGraphics g(Canvas->Handle());
  // An alpha of 200 out of 255 lets a little of the background through.
  TGPPen pen(ColorToARGBAlpha(200, Color), 1);
  TGPGraphicsPath path;
  // Three lines, each one pixel lower and shorter at both ends, from X to X + 5 down to X + 2 to X
  // + 3, make a small triangle that points down.
  for (int i = 0; i <= 2; ++i)
    path.AddLine(Single(P.X + i), Single(P.Y + i), Single(P.X + 5 - i), Single(P.Y + i));
  path.CloseFigure();
  g.DrawPath(&pen, &path);
}

void DrawImageGrayed(HDC DC, TCustomImageList* Images, Integer Index, Integer X, Integer Y) {
  // An index outside the list is ignored here, so callers need not check it first.
  if (!DC || !Images || Index < 0 || Index >= Images->Count()) return;
  const Integer w = Images->Width(), h = Images->Height();
  // The image drawn once on white and once on black: a pixel that comes out
  // the same on both is the image's own, one that differs is transparent.
  TBitmap onWhite, onBlack;
  for (auto [bmp, color] : {std::pair{&onWhite, clWhite}, std::pair{&onBlack, clBlack}}) {
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(color);
    bmp->Canvas()->FillRect(Rect(0, 0, w, h));
    Images->Draw(bmp->Canvas(), 0, 0, Index, true);
  }
  HDC white = onWhite.Canvas()->Handle(), black = onBlack.Canvas()->Handle();
  for (Integer j = 0; j < h; ++j)
    for (Integer i = 0; i < w; ++i) {
      // A half-transparent pixel also differs between the two copies, so it is skipped like a
      // fully transparent one and the target keeps its background there.
      const COLORREF c = GetPixel(white, i, j);
      if (c != GetPixel(black, i, j)) continue;
      // The weights of red, green and blue add up to 100, so the result stays within 0 to 255.
      // Pure red, 255, becomes 76.
      const int g = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      SetPixelV(DC, X + i, Y + j, RGB(g, g, g));
    }
}

void DrawPictureAt(TGPGraphics* Graphics, Integer X, Integer Y, TGDIPPicture* Picture, Integer MaxWidth,
                   Integer MaxHeight) {
  if (!Graphics || !Picture || Picture->Empty()) return;
  TColor key = clNone;
  // Bitmaps get a transparent colour, taken from their bottom-left pixel. Other formats are drawn
  // with whatever transparency they carry themselves.
  const bool isBmp = Picture->PictureFormat() == pfBMP && BitmapKeyColor(Picture, key);
  WithGdipImage(Picture->Datastream(), [&](TGPImage& image) {
    const Integer iw = Integer(image.GetWidth()), ih = Integer(image.GetHeight());
    // A limit of zero or less means no limit, and a limit above the picture's own size is ignored,
    // so the picture is not enlarged.
    const Integer w = MaxWidth > 0 && MaxWidth < iw ? MaxWidth : iw;
    const Integer h = MaxHeight > 0 && MaxHeight < ih ? MaxHeight : ih;
    if (isBmp) {
      TGPImageAttributes attr;
      attr.SetColorKey(ColorToARGB(key), ColorToARGB(key));
      Graphics->DrawImage(&image, MakeGPRectF(Single(X), Single(Y), Single(iw), Single(ih)), 0, 0, Single(w),
                          Single(h), UnitPixel, &attr);
    } else {
      // The two sides are limited separately, so a picture wider than the limit but not taller is
      // squeezed rather than scaled in proportion.
      Graphics->DrawImage(&image, Single(X), Single(Y), Single(w), Single(h));
    }
  });
}

void StretchPicture(TGPGraphics* Graphics, TCanvas* Canvas, const TRect& R, TGDIPPicture* Picture) {
  if (!Picture || Picture->Empty()) return;
  // A bitmap goes through the canvas, because TBitmap can treat one colour as transparent while
  // stretching. It therefore needs Canvas, and the other formats need Graphics; each path draws
  // nothing without its own target.
  if (Picture->PictureFormat() == pfBMP) {
    if (!Canvas) return;
    TMemoryStream copy;
    copy.Write(Picture->Datastream().Memory(), Integer(Picture->Datastream().Size()));
    copy.SetPosition(0);
    TBitmap bmp;
    try {
      bmp.LoadFromStream(&copy);
    } catch (const Exception&) {
      // Unreadable data leaves the area as it was instead of raising an error in the middle of
      // painting.
      return;
    }
    bmp.SetTransparent(true);
    Canvas->StretchDraw(R, &bmp);
    return;
  }
  if (!Graphics) return;
  WithGdipImage(Picture->Datastream(), [&](TGPImage& image) {
    Graphics->DrawImage(&image, Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top));
  });
}

UINT GetHidePrefixFlag(TControl* Button) {
  if (!Button) return 0;
  TControl* top = Button;
  while (top->Parent()) top = top->Parent();
  auto* w = dynamic_cast<TWinControl*>(top);
  // HandleAllocated is asked before Handle, since reading Handle would create a window for a form
  // that has none yet.
  if (!w || !w->HandleAllocated()) return 0;
  // The top window keeps the state that says whether accelerator underlines are hidden until the
  // keyboard is used. DrawGlowButton hands the flag to DrawTextW and sets the matching GDI+ hotkey
  // mode.
  const LRESULT state = SendMessage(w->Handle(), WM_QUERYUISTATE, 0, 0);
  return (state & UISF_HIDEACCEL) ? UINT(DT_HIDEPREFIX) : 0u;
}

// ---- The face painter -------------------------------------------------------------------

namespace {
// Layout, separator, arrow and the click test in MouseDown reckon with 14 pixels; the shading of a
// split face and the hover test in MouseMove reckon with the 12 below.
constexpr Integer DropDownPartSize = 14;
constexpr Integer SplitPartSize = 12;

// The values are GDI+ style bits, so bold and underlined together give 1 + 4 = 5. Strike-out is
// not carried over.
Integer GPStyleBits(TFont* F) {
  Integer s = 0;
  if (F->Style().Contains(fsBold)) s |= 1;
  if (F->Style().Contains(fsItalic)) s |= 2;
  if (F->Style().Contains(fsUnderline)) s |= 4;
  return s;
}
// A GDI+ font of a class-library font; a family GDI+ does not find is "Arial".
std::unique_ptr<TGPFontFamily> FamilyOf(TFont* F) {
  auto family = std::make_unique<TGPFontFamily>(F->Name());
  // Both the call result and the native pointer are tested, since a font built on a family without
  // a native object could not draw.
  if (family->lastResult != Ok || !family->nativeFamily) family = std::make_unique<TGPFontFamily>(u"Arial");
  return family;
}
// GDI+ draws a caption only in a TrueType font the system has (the face the
// platform substitutes for the name, in the screen's font list); any other
// font goes to GDI text output.
bool IsInstalledTrueTypeFont(TCanvas* Canvas, TFont* F) {
  TFont saved;
  saved.Assign(Canvas->Font());
  Canvas->SetFont(F);
  Canvas->RequireState(false, false, true);
  TEXTMETRIC tm{};
  // The metrics describe the font now selected in the device context, which is why F is put on the
  // canvas first and the saved copy back right after.
  const bool trueType = GetTextMetrics(Canvas->Handle(), &tm) && (tm.tmPitchAndFamily & TMPF_TRUETYPE);
  Canvas->SetFont(&saved);
  if (!trueType) return false;
  WCHAR face[LF_FACESIZE] = {};
  GetSubstituteFontName(F->Name().c_str(), face, LF_FACESIZE);
  return Screen->Fonts()->IndexOf(String(face)) >= 0;
}
// Going on behind the inserted text keeps a replacement that contains the search text from being
// found again. The search text must not be empty, or the loop would not end.
String ReplaceAll(String s, const String& from, const String& to) {
  size_t at = 0;
  while ((at = s.find(from, at)) != String::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}
String JoinLines(TStrings* Notes) {
  String r;
  for (Integer i = 0; i < Notes->Count(); ++i) {
    // Breaks go between lines and not after the last, so the measured height holds no empty line
    // at the end.
    if (i) r += u"\r\n";
    r += Notes->Strings(i);
  }
  return r;
}
bool IsVerticalLayout(TButtonLayout l) {
  return l == blGlyphTop || l == blGlyphBottom || l == blGlyphTopAdjusted || l == blGlyphBottomAdjusted;
}
}  // namespace

// Works through numbered steps whose order matters, since later steps draw over earlier ones.
// ResultSize is the size of picture and text with their spacing; margins and the drop-down part
// are added by the callers. With MeasureOnly the border, focus frame, text, picture and arrow are
// left out, but the sizes are worked out by the same code that places them.
void DrawGlowButton(TGlowButtonPaint& P, TSize& ResultSize) {
  ResultSize = TSize{0, 0};
  TCanvas* Canvas = P.Canvas;
  if (!Canvas) return;
  TRect R = P.R;
  TButtonLayout layout = P.Layout;
  const bool hasNotes = P.Notes && P.Notes->Count() > 0;
  // Notes stand under the caption as a block beside the picture, so they override the layout that
  // was asked for.
  if (hasNotes) layout = blGlyphLeftAdjusted;

  // 1. The drop-down part and the face rectangle left for the content.
  TRect face = R, ddRect = R;
  // With the drop-down part on the right, a button 100 wide leaves 86 for the content. The face
  // colours still cover the whole of R.
  if (P.DropDownButton) {
    if (P.DropDownPos == dpRight) {
      ddRect.Left = R.Right - DropDownPartSize;
      face.Right = ddRect.Left;
    } else {
      ddRect.Top = R.Bottom - DropDownPartSize;
      face.Bottom = ddRect.Top;
    }
  }

  // 2. Mirror colours.
  TColor c = P.Color, ct = P.ColorTo, cm = P.ColorMirror, cmt = P.ColorMirrorTo;
  // A missing mirror colour falls back to the upper main colour, not to its partner. A main colour
  // that is itself clNone passes through and is dealt with in FillGlowHalf.
  if (cm == clNone && cmt == clNone) cmt = c;
  if (cm == clNone) cm = c;
  if (cmt == clNone) cmt = c;

  const Integer radius = P.Rounded ? 3 : 0;
  // A button told to show no face still gets one while its menu is open or while it is checked;
  // otherwise that state could not be seen.
  const bool drawFace = !P.NoFace || P.DroppedDown || P.Checked;
  {
    // This GDI+ surface lives in a block of its own, so it is released before the steps below draw
    // on the same device context.
    TGPGraphics g(Canvas->Handle());
    // 3. The face.
    auto halves = [&](const TRect& r, TColor uc, TColor uct, TColor mc, TColor mct, TGDIPGradient ug,
                      TGDIPGradient mg, bool upperOnly) {
      // The halves overlap so that no seam shows. For a height of 41 half is 20: the lower part
      // covers 19 to 41 and is painted first, then the upper part covers 0 to 21. The upper pair
      // is passed swapped because FillGlowHalf takes the colour at its outer edge second.
      const Integer half = (r.Bottom - r.Top) / 2;
      if (!upperOnly) FillGlowHalf(&g, Rect(r.Left, r.Top + half - 1, r.Right, r.Bottom), mc, mct, mg, false);
      FillGlowHalf(&g, upperOnly ? r : Rect(r.Left, r.Top, r.Right, r.Bottom - half), uct, uc, ug, true);
    };
    if (drawFace) {
      // DrawDwLine is set for a highlighted button, so at rest the split is not visible and the
      // face is painted in one piece.
      if (P.DropDownButton && P.DropDownSplit && P.DrawDwLine) {
        TRect mainPart = R, ddPart = R;
        if (P.DropDownPos == dpRight) {
          mainPart.Right = R.Right - SplitPartSize;
          ddPart.Left = mainPart.Right;
        } else {
          mainPart.Bottom = R.Bottom - SplitPartSize;
          ddPart.Top = mainPart.Bottom;
        }
        const bool shade = !P.TranspHover;
        auto sh = [&](TColor x, bool on) { return on && shade && x != clNone ? ShadeColor(x, -10) : x; };
        // CursorPart is 1 over the drop-down strip, 2 over the main part and 0 elsewhere. The part
        // away from the cursor is darkened by 10 percent, so the one that a click would hit stands
        // out.
        const bool mainDark = P.CursorPart != 2;
        halves(mainPart, sh(c, mainDark), sh(ct, mainDark), sh(cm, mainDark), sh(cmt, mainDark), P.Gradient,
               P.GradientMirror, false);
        const bool ddDark = P.CursorPart == 2;
        // The lit strip uses a radial glow. A strip at the bottom is too low for two halves and
        // gets the upper fill alone.
        halves(ddPart, sh(c, ddDark), sh(ct, ddDark), sh(cm, ddDark), sh(cmt, ddDark),
               ddDark ? P.Gradient : ggRadial, P.GradientMirror, P.DropDownPos == dpBottom);
      } else {
        halves(R, c, ct, cm, cmt, P.Gradient, P.GradientMirror, false);
      }
    }
    // 4. Anti-aliased from here on.
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // 5. Border.
    const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
    // NoBorderDefault drops the border of a button at rest but not under the mouse or with an open
    // menu. A button without a face gets no border either.
    if (P.DrawBorder && (!P.NoBorderDefault || P.MouseInside || P.DroppedDown) && drawFace && !P.MeasureOnly) {
      const bool hotOrChecked = P.MouseInside || P.Checked;
      switch (P.ButtonPosition) {
        // Width and height go in less one, since the frame's last line lies on X + W; for a button
        // 100 wide it must fall on pixel 99.
        case bpStandalone: DrawRoundFrame(&g, P.BorderColor, R.Left, R.Top, W - 1, H - 1, radius); break;
        case bpLeft: DrawLeftFrame(&g, P.BorderColor, R.Left, R.Top, W - 1, H - 1, radius); break;
        case bpMiddle: DrawMiddleFrame(&g, P.BorderColor, R.Left, R.Top, W - 1, H - 1, hotOrChecked); break;
        case bpRight: DrawRightFrame(&g, P.BorderColor, R.Left, R.Top, W - 1, H - 1, radius, hotOrChecked); break;
      }
    }
    // 6. Focus frame.
    if (P.Focus && !P.MeasureOnly) {
      // The solid frame lies one pixel inside the border and the dotted one two pixels inside. For
      // a width of 100 they run from 1 to 98 and from 2 to 97.
      DrawRoundFrame(&g, P.BorderColorFocused, R.Left + 1, R.Top + 1, W - 3, H - 3, radius);
      DrawFocusFrame(&g, RGBColor(128, 128, 128), R.Left + 2, R.Top + 2, W - 5, H - 5, radius);
    }
  }

  // 7. A left-adjusted layout keeps the horizontal margin.
  if (layout == blGlyphLeftAdjusted && !P.MeasureOnly) face.Left += P.MarginHorz;

  // 8. Picture size.
  Integer pw = 0, ph = 0;
  // A bitmap of 1 by 1 is the callers' placeholder for "no glyph", so a real one must exceed 1 in
  // at least one direction.
  const bool hasGlyph = P.Glyph && !P.Glyph->Empty() && (P.Glyph->Width() > 1 || P.Glyph->Height() > 1);
  const bool hasPicture = P.Picture && !P.Picture->Empty();
  // One source wins: the glyph, then the picture, then the image list. The drawing step below
  // follows the same order, so the measured size belongs to the image that is drawn.
  if (hasGlyph) {
    pw = P.Glyph->Width();
    ph = P.Glyph->Height();
  } else if (hasPicture) {
    P.Picture->GetImageSizes();
    pw = P.Picture->Width();
    ph = P.Picture->Height();
  } else if (P.Images && P.ImageIndex >= 0) {
    pw = P.Images->Width();
    ph = P.Images->Height();
  }
  // The forced size replaces that of a glyph or picture; images from a list keep the list's size.
  if ((hasGlyph || hasPicture) && P.ForcedSize.cx > 0 && P.ForcedSize.cy > 0) {
    pw = P.ForcedSize.cx;
    ph = P.ForcedSize.cy;
  }
  const bool hasCaption = P.DrawCaption && (!P.Caption.empty() || !P.WideCaption.empty());
  // From here on pw and ph may include the gap to the text, while picW and picH stay the bare
  // image. Placement uses the first pair, drawing the second.
  const Integer picW = pw, picH = ph;  // the picture's own size, for drawing
  if (hasCaption) {
    if ((layout == blGlyphLeft || layout == blGlyphRight || layout == blGlyphLeftAdjusted ||
         layout == blGlyphRightAdjusted) && pw > 0)
      pw += P.Spacing;
    if ((layout == blGlyphTop || layout == blGlyphTopAdjusted) && ph > 0) ph += P.Spacing;
  }
  // This stands as the result for a button with a picture and no caption; with text the switch
  // below replaces it.
  ResultSize = TSize{pw, ph};

  const Integer S = P.Spacing;
  const Integer x0 = face.Left, y0 = face.Top, W = face.Right - face.Left, H = face.Bottom - face.Top;
  Integer picX = x0 + std::max(0, (W - picW) / 2), picY = y0 + std::max(0, (H - picH) / 2);
  TFont* font = P.Font ? P.Font : Canvas->Font();

  // 9. Text.
  // An empty button is measured by "!" in its font, so that it keeps a
  // text's height; a picture alone measures as the picture.
  if (!P.Caption.empty() || !P.WideCaption.empty() || (P.MeasureOnly && pw == 0 && ph == 0)) {
    String caption = P.Caption.empty() ? P.WideCaption : P.Caption;
    if (P.MeasureOnly && P.Caption.empty() && P.WideCaption.empty()) caption = u"!";
    // A caption that the owner draws itself is not painted here, but it is still measured so that
    // room is kept for it.
    if (!P.DrawCaption && !P.MeasureOnly) caption.clear();
    String drawn = caption;
    // A backslash followed by the letter n, as typed in a stored caption, stands for a line break.
    // In the small states, which force the image size, it becomes a space.
    if (!P.MeasureOnly)
      drawn = ReplaceAll(drawn, u"\\n", (P.ForcedSize.cx > 0 && P.ForcedSize.cy > 0) ? String(u" ") : String(u"\n\r"));
    // Decides between two text paths. Both must fill tw, th, bx and the size of the notes, as the
    // placement below relies on them whichever path ran.
    const bool useGdip = P.AntiAlias != aaNone && IsInstalledTrueTypeFont(Canvas, font);
    const UINT hidePrefix = P.AlwaysShowAccel ? 0 : GetHidePrefixFlag(P.Button);

    TRect layoutRect = face;
    if (P.MeasureOnly) {
      // The button's largest allowed size bounds the text; 4096 where none is set.
      Integer maxW = 4096, maxH = 4096;
      if (P.Button && P.Button->Constraints()) {
        if (P.Button->Constraints()->MaxWidth() > 0) maxW = P.Button->Constraints()->MaxWidth();
        if (P.Button->Constraints()->MaxHeight() > 0) maxH = P.Button->Constraints()->MaxHeight();
      }
      // The face rectangle is replaced by the largest allowed area, so the present size of the
      // button does not limit the measured text.
      layoutRect = Rect(face.Left, face.Top, face.Left + maxW, face.Top + maxH);
    }

    Integer tw = 0, th = 0, bx = x0, nw = 0, nh = 0;
    TGPGraphics g(Canvas->Handle());
    auto family = FamilyOf(font);
    TGPFont gpFont(family.get(), Single(font->Size()), GPStyleBits(font), UnitPoint);
    TFont* notesFont = P.NotesFont ? P.NotesFont : font;
    auto notesFamily = FamilyOf(notesFont);
    TGPFont gpNotesFont(notesFamily.get(), Single(notesFont->Size()), GPStyleBits(notesFont), UnitPoint);
    TGPStringFormat format(P.WordWrap ? 0 : StringFormatFlagsNoWrap, 0);
    // Near and far stand for left and right here. The same format object measures and draws, so
    // the measured place of the text is where it will appear.
    format.SetAlignment(layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                        : layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                         : StringAlignmentCenter);
    format.SetLineAlignment(layout == blGlyphTopAdjusted      ? StringAlignmentNear
                            : layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                              : StringAlignmentCenter);
    format.SetHotkeyPrefix(hidePrefix ? HotkeyPrefixHide : HotkeyPrefixShow);
    format.SetTrimming(P.Trimming);
    const String notesText = hasNotes ? JoinLines(P.Notes) : String();

    if (useGdip) {
      TGPRectF box{};
      const TGPRectF lr = MakeGPRectF(Single(layoutRect.Left), Single(layoutRect.Top),
                                      Single(layoutRect.Right - layoutRect.Left),
                                      Single(layoutRect.Bottom - layoutRect.Top));
      g.MeasureString(P.MeasureOnly ? caption : drawn, -1, &gpFont, lr, &format, box);
      tw = Integer(Round(box.Width));
      th = Integer(Round(box.Height));
      // The left edge of the measured text, with the alignment applied; the left layouts put the
      // picture relative to it.
      bx = Integer(Round(box.X));
      if (hasNotes) {
        TGPRectF nbox{};
        // The notes share the width with the picture and the gap, and a narrow button must not
        // produce a negative width.
        const TGPRectF nr = MakeGPRectF(lr.X, lr.Y, std::max<Single>(0, lr.Width - Single(pw + S)), lr.Height);
        g.MeasureString(notesText, -1, &gpNotesFont, nr, &format, nbox);
        nw = Integer(Round(nbox.Width));
        nh = Integer(Round(nbox.Height));
      }
    } else {
      Canvas->SetFont(font);
      TRect cr = layoutRect;
      String t = P.MeasureOnly ? caption : drawn;
      // DT_CALCRECT draws nothing and just adjusts the rectangle to the text.
      DrawTextW(Canvas->Handle(), reinterpret_cast<LPCWSTR>(t.c_str()), -1, &cr,
                DT_CALCRECT | (P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | hidePrefix);
      tw = cr.Right - cr.Left;
      th = cr.Bottom - cr.Top;
      // The calculated rectangle stays at the left, so the centred position is worked out by hand
      // to match what GDI+ reports.
      bx = x0 + (W - tw) / 2;
      if (hasNotes) {
        Canvas->SetFont(notesFont);
        TRect nr = Rect(layoutRect.Left, layoutRect.Top, layoutRect.Right - pw, layoutRect.Bottom);
        DrawTextW(Canvas->Handle(), reinterpret_cast<LPCWSTR>(notesText.c_str()), -1, &nr,
                  DT_CALCRECT | (P.WordWrap ? UINT(DT_WORDBREAK) : 0u));
        nw = nr.Right - nr.Left;
        nh = nr.Bottom - nr.Top;
        // The notes font was selected for measuring; the caption font has to be back on the canvas
        // for what follows.
        Canvas->SetFont(font);
      }
    }

    switch (layout) {
      case blGlyphTop: case blGlyphBottom: case blGlyphTopAdjusted: case blGlyphBottomAdjusted:
        // Stacked layouts need the wider of text and picture, and the sum of their heights.
        ResultSize.cx = std::max(tw + S, pw + S);
        ResultSize.cy = useGdip ? th + ph : th + ph + S;
        break;
      case blGlyphLeft: case blGlyphLeftAdjusted:
        // Side by side the widths add up. With a gap of 4, a 16 pixel image (pw 20, ph 16) and a
        // text of 60 by 13, the result is 60 + 20 + 4 = 84 wide and the larger of 17 and 20 high.
        ResultSize.cx = (useGdip || layout == blGlyphLeftAdjusted) ? std::max(tw, nw) + pw + S : tw + pw + S;
        ResultSize.cy = std::max(th + S + nh, ph + S);
        break;
      case blGlyphRight: case blGlyphRightAdjusted:
        ResultSize.cx = useGdip ? std::max(tw, nw) + pw + S : tw + pw + S;
        ResultSize.cy = useGdip ? std::max(th + S + nh, ph + S) : std::max(th + S, ph + S);
        break;
    }

    // Placement of text and picture.
    TRect tr = face;
    switch (layout) {
      case blGlyphLeft: case blGlyphLeftAdjusted:
        tr.Left = x0 + pw + 2;
        // Centres picture and text as a pair by moving the picture half its width left of the
        // centred text. In a face of 100 with a text of 40 and pw 20, bx is 30 and the picture
        // starts at 20, the same as (100 - 40 - 20) / 2 on the GDI path.
        picX = std::max<Integer>(2, useGdip ? bx - pw / 2 : x0 + (W - tw - pw) / 2);
        if (layout == blGlyphLeftAdjusted) picX = std::max<Integer>(2, bx - pw / 2) + P.MarginHorz;
        picY = y0 + std::max(0, (H - ph) / 2);
        break;
      case blGlyphTop: case blGlyphTopAdjusted:
        // The text area begins below the picture and its gap and keeps 2 pixels free at the
        // bottom; a face too low for both gives a height of zero, not a negative one.
        tr.Top = y0 + ph;
        tr.Bottom = tr.Top + std::max(0, H - ph - 2);
        picX = x0 + std::max(0, (W - pw) / 2);
        if (layout == blGlyphTopAdjusted)
          picY = std::max<Integer>(2, y0);
        else
          picY = std::max<Integer>(2, y0 + std::max(0, (H - ph - th) / 2) - (useGdip ? 0 : 4));
        break;
      case blGlyphRight: case blGlyphRightAdjusted: {
        tr.Left = x0 + 2;
        tr.Right = tr.Left + std::max(0, W - pw - 4);
        if (layout == blGlyphRightAdjusted) {
          picX = x0 + W - pw - 2;
        } else {
          picX = x0 + std::max(0, (W - pw - tw) / 2) + tw + 4;
          // A long text would push the picture out of the face, so it is pulled back to 2 pixels
          // from the right end.
          if (picX > x0 + W - pw) picX = x0 + W - pw - 2;
        }
        // pw includes the gap, and in these layouts the gap lies on the left of the picture, so
        // the image moves right by that amount.
        picX += S;
        picY = y0 + std::max(0, (H - ph) / 2);
        break;
      }
      case blGlyphBottom: case blGlyphBottomAdjusted: {
        tr.Top = y0 + 2;
        tr.Bottom = tr.Top + std::max(0, H - ph - (layout == blGlyphBottomAdjusted && !useGdip ? 4 : 2));
        picX = x0 + std::max(0, (W - pw) / 2);
        if (layout == blGlyphBottomAdjusted && !useGdip) {
          picY = y0 + H - ph - 2;
        } else {
          picY = y0 + (layout == blGlyphBottomAdjusted ? std::max(0, H / 2) : std::max(0, (H - ph - th) / 2)) + th +
                 (useGdip ? 2 : 5);
          // Keeps the picture inside the face when text and picture together are higher than it.
          if (picY > y0 + H - ph) picY = y0 + H - ph - 2;
        }
        break;
      }
    }
    // The text may use the whole button, over the picture. The glyph must therefore be drawn here,
    // before the text; the picture step further down is skipped for this mode.
    if (P.OverlappedText) {
      tr = R;
      if (hasGlyph && P.DrawPic && !P.MeasureOnly) Canvas->Draw(picX, picY, P.Glyph);
    }

    if (!P.MeasureOnly && P.DrawCaption && !drawn.empty()) {
      const TColor textColor = P.Enabled ? font->Color() : RGBColor(128, 128, 128);
      if (useGdip) {
        // ClearType needs to know the background behind the letters, which glass does not give, so
        // grey-scale smoothing is used there.
        g.SetTextRenderingHint(P.AntiAlias == aaClearType && !P.OnGlassQAT ? TextRenderingHintClearTypeGridFit
                                                                            : TextRenderingHintAntiAlias);
        Single top = Single(tr.Top), height = Single(tr.Bottom - tr.Top);
        if (hasNotes) {
          // Caption and notes are centred as one block: in a height of 40 with 13 for each, the
          // caption starts 7 pixels down and the notes follow 13 below it. Top alignment keeps the
          // format from centring the caption a second time.
          format.SetLineAlignment(StringAlignmentNear);
          top += (height - th - nh) / 2;
        }
        TGPSolidBrush brush(ColorToARGB(textColor));
        const TGPRectF rf = MakeGPRectF(Single(tr.Left - 1), top, Single(tr.Right - tr.Left), height);
        g.DrawString(drawn, -1, &gpFont, rf, &format, &brush);
        if (hasNotes) {
          TGPSolidBrush notesBrush(ColorToARGB(P.Enabled ? notesFont->Color() : RGBColor(128, 128, 128)));
          g.DrawString(notesText, -1, &gpNotesFont, MakeGPRectF(rf.X, rf.Y + th, rf.Width, Single(nh)), &format,
                       &notesBrush);
        }
      } else {
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->SetFont(font);
        Canvas->Font()->SetColor(textColor);
        UINT flags = (P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | hidePrefix;
        switch (layout) {
          case blGlyphTop: case blGlyphTopAdjusted: flags |= DT_CENTER | DT_TOP; break;
          case blGlyphLeftAdjusted: flags |= DT_LEFT | DT_VCENTER; tr.Left += 2; break;
          case blGlyphRightAdjusted: flags |= DT_RIGHT | DT_VCENTER; break;
          case blGlyphBottomAdjusted: flags |= DT_CENTER | DT_BOTTOM; break;
          default: flags |= DT_CENTER | DT_VCENTER; break;
        }
        // DT_VCENTER and DT_BOTTOM work for single-line text alone, so a wrapped caption is
        // measured on a copy of the rectangle and its top is set by hand.
        if (P.WordWrap) {
          TRect calc = tr;
          DrawTextW(Canvas->Handle(), reinterpret_cast<LPCWSTR>(drawn.c_str()), -1, &calc, DT_CALCRECT | flags);
          const Integer h = calc.Bottom - calc.Top;
          // Here the text hangs directly under the picture instead of being centred in the space
          // that is left.
          if (layout == blGlyphTop)
            tr.Top = picY + picH;
          else if (layout == blGlyphBottomAdjusted)
            tr.Top = tr.Bottom - h;
          else if (layout != blGlyphTopAdjusted)
            tr.Top = tr.Top + (tr.Bottom - tr.Top - h) / 2;
        }
        SetBkMode(Canvas->Handle(), TRANSPARENT);
        DrawTextW(Canvas->Handle(), reinterpret_cast<LPCWSTR>(drawn.c_str()), -1, &tr, flags);
        if (hasNotes) {
          Canvas->SetFont(notesFont);
          TRect nr = Rect(tr.Left, tr.Top + th, tr.Right, tr.Top + th + nh);
          DrawTextW(Canvas->Handle(), reinterpret_cast<LPCWSTR>(notesText.c_str()), -1, &nr, flags);
        }
      }
    }
  }

  // 10. Picture.
  if (P.DrawPic && !P.OverlappedText && !P.MeasureOnly) {
    TRect area = face;
    // A picture without a caption is centred on the whole button and not on the face, with 8
    // pixels taken off for the arrow.
    if (!hasCaption) area = R;
    if (P.DropDownButton) {
      if (P.DropDownPos == dpRight)
        area.Right -= 8;
      else
        area.Bottom -= 8;
    }
    const Integer aw = area.Right - area.Left, ah = area.Bottom - area.Top;
    const Integer cx = area.Left + (aw - picW) / 2, cy = area.Top + (ah - picH) / 2;
    // With a caption the position comes from the placement switch; without one that switch may not
    // have run, so the centred values are used.
    const Integer x = hasCaption ? picX : cx, y = hasCaption ? picY : cy;
    const bool forced = P.ForcedSize.cx > 0 && P.ForcedSize.cy > 0;
    if (hasGlyph) {
      if (forced) {
        P.Glyph->SetTransparent(true);
        Canvas->StretchDraw(Bounds(x, y, P.ForcedSize.cx, P.ForcedSize.cy), P.Glyph);
      } else {
        Canvas->Draw(x, y, P.Glyph);
      }
    } else if (hasPicture) {
      if (forced) {
        TGPGraphics g(Canvas->Handle());
        StretchPicture(&g, Canvas, Bounds(x, y, P.ForcedSize.cx, P.ForcedSize.cy), P.Picture);
      } else {
        TGPGraphics g(Canvas->Handle());
        // Next to a caption the picture may be no larger than the face. Zero means no limit, so a
        // picture alone keeps its own size.
        DrawPictureAt(&g, x, y, P.Picture, hasCaption ? W : 0, hasCaption ? H : 0);
      }
    } else if (!hasCaption && P.Icon && !P.Icon->Empty()) {
      Canvas->StretchDraw(Bounds(cx, cy, picW, picH), P.Icon);
    } else if (P.Images && P.ImageIndex != -1) {
      // A disabled button without a disabled list shows its image grey
      // rather than as the flat embossed shape.
      if (!P.Enabled && !P.DisabledImages && IsVistaOrLater())
        DrawImageGrayed(Canvas->Handle(), P.Images, P.ImageIndex, x, y);
      else
        P.Images->Draw(Canvas, x, y, P.ImageIndex, P.EnabledImage);
    }
  }

  // 11. The drop-down part's separator and arrow.
  if (P.DropDownButton && !P.MeasureOnly) {
    // The separator is part of the highlight: it needs DrawDwLine, a split button and a border
    // colour. The arrow below is drawn without these.
    if (P.DrawDwLine && P.DropDownSplit && P.BorderColor != clNone) {
      Canvas->Pen()->SetColor(P.BorderColor);
      if (P.DropDownPos == dpRight) {
        Canvas->MoveTo(ddRect.Left, ddRect.Top);
        Canvas->LineTo(ddRect.Left, ddRect.Bottom);
      } else {
        Canvas->MoveTo(ddRect.Left, ddRect.Top);
        Canvas->LineTo(ddRect.Right, ddRect.Top);
      }
    }
    // Centres an arrow of 5 by 3 pixels. In a strip 14 wide and 41 high it starts 4 pixels from
    // the left and 20 from the top.
    const Integer ax = ddRect.Left + (ddRect.Right - ddRect.Left - 5) / 2;
    const Integer ay = ddRect.Top + (ddRect.Bottom - ddRect.Top - 3) / 2 + 1;
    const TColor arrow = P.Enabled ? clBlack : RGBColor(128, 128, 128);
    // On glass the GDI+ arrow is used, as plain GDI pixels carry no alpha there.
    if (P.OnGlassQAT || (GetGlassFlag() && GetScenicRibbonFlag()))
      DrawGPArrow(Canvas, Point(ax, ay), arrow);
    else
      DrawArrow(Canvas, ax, ay, arrow, P.ArrowDown, false);
  }
}

// ---- The key-tip window -------------------------------------------------------------------

TShortCutHintWindow::TShortCutHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void TShortCutHintWindow::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Invalidate();
}
void TShortCutHintWindow::SetColorTo(TColor Value) {
  if (FColorTo == Value) return;
  FColorTo = Value;
  Invalidate();
}

void TShortCutHintWindow::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // A one-letter tip is never narrower than a wide letter and its margins.
  TBitmap probe;
  // The tip's own font is selected first, so the minimum width follows the font in use. A scratch
  // bitmap supplies the canvas, which works before the window has a handle.
  probe.Canvas()->SetFont(Font());
  AWidth = std::max<Integer>(AWidth, probe.Canvas()->TextWidth(u"O") + 8);
  THintWindow::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// A result of 1 reports the background as erased. Paint fills the whole client area, so erasing
// first would just flicker.
void TShortCutHintWindow::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TShortCutHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // Paint draws its own rounded outline, so the window border and the class shadow are taken away
  // after the base class has set its style.
  Params.Style &= ~WS_BORDER;
  if (Params.WindowClassStyle & CS_DROPSHADOW) Params.WindowClassStyle &= ~CS_DROPSHADOW;
  Params.ExStyle |= WS_EX_TOPMOST;
}

void TShortCutHintWindow::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const Integer n = 16;
  const COLORREF from = ColorToRGB(FColor), to = ColorToRGB(FColorTo);
  // The band height is kept as a fraction. For a height of 20 each band is 1.25 pixels, and the
  // tops are rounded one by one so that the error does not add up.
  const Extended band = Extended(r.Bottom - r.Top) / n;
  for (Integer i = 0; i < n; ++i) {
    // Band i lies i sixteenths of the way: from 255 to 55, band 8 is 155. The last band stops one
    // sixteenth short of the end colour.
    auto ch = [&](int s) { return Channel(from, s) + int(Round(Extended(i) * (Channel(to, s) - Channel(from, s)) / n)); };
    const TColor col = FromChannels(ch(0), ch(8), ch(16));
    c->Pen()->SetColor(col);
    c->Brush()->SetColor(col);
    c->Brush()->SetStyle(bsSolid);
    const Integer top = r.Top + Integer(Round(i * band));
    // One extra pixel of height makes neighbouring bands overlap and closes the gaps that rounding
    // could leave.
    c->Rectangle(r.Left, top, r.Right, top + Integer(Round(band)) + 1);
  }
  c->SetFont(Font());
  c->Brush()->SetStyle(bsClear);
  TRect tr = r;
  const String text = Caption();
  SetBkMode(c->Handle(), TRANSPARENT);
  DrawTextW(c->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  c->Pen()->SetColor(RGBColor(128, 128, 128));
  // The brush is clear by now, so this draws the outline and leaves the text and gradient inside
  // it alone.
  c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 3, 3);
}

// ---- The button: construction and lifetime ------------------------------------------------------

TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // Double clicks arrive as plain presses.
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Include(csClickEvents);
  // With the mouse captured, moves and the release reach the button even outside its area, which
  // MouseMove and WMLButtonUp need to tell a click from an abandoned press.
  FControlStyle.Include(csCaptureMouse);
  SetDoubleBuffered(true);
  FTabStop = false;
  FWidth = 100;
  FHeight = 41;
  // The remembered large-state layout starts out equal to the current one, so a first switch back
  // to bsLarge has something to restore.
  FOldLayout = FLayout;
  FOldDropDownPosition = FDropDownPosition;
  FIPicture = std::make_unique<TGDIPPicture>();
  FIDisabledPicture = std::make_unique<TGDIPPicture>();
  FIHotPicture = std::make_unique<TGDIPPicture>();
  // The handlers below keep their own reference to this token. The flag therefore outlives the
  // button and can still be read by a late notification, while fields of the button cannot.
  auto alive = FAlive;
  FIPicture->OnChange = [this, alive](TObject* s) { if (*alive) PictureChanged(s); };
  FIDisabledPicture->OnChange = [this, alive](TObject* s) { if (*alive) PictureChanged(s); };
  FAppearance = std::make_unique<TGlowButtonAppearance>();
  FAppearance->OnChange = [this, alive](TObject* s) { if (*alive) AppearanceChanged(s); };
  FOfficeHint = std::make_unique<TAdvHintInfo>();
  FNotes = std::make_unique<TStringList>();
  FNotes->OnChange = [this, alive](TObject* s) { if (*alive) NotesChanged(s); };
  FNotesFont = std::make_unique<TFont>();
  FNotesFont->SetName(u"Tahoma");
  FNotesFont->SetSize(8);
  // A change inside one of the three image lists reaches the button through its link and repaints
  // it, without a new measurement.
  for (auto* link : {&FImageChangeLink, &FDisabledImageChangeLink, &FHotImageChangeLink}) {
    *link = std::make_unique<TChangeLink>();
    (*link)->OnChange = [this, alive](TObject*) { if (*alive) Invalidate(); };
  }
}

TAdvCustomGlowButton::~TAdvCustomGlowButton() {
  // Nothing that runs from here on (a timer tick, a menu returning) may find
  // the button: the timers go first, and every handler checks the token.
  *FAlive = false;
  // The links leave their lists now, while the lists may still be alive.
  FImageChangeLink.reset();
  FDisabledImageChangeLink.reset();
  FHotImageChangeLink.reset();
  FreeGlowTimer();
  if (FRepeatTimer) {
    // The field is emptied before the timer is freed, so code that runs meanwhile finds null and
    // not an object being destroyed.
    TTimer* t = FRepeatTimer;
    FRepeatTimer = nullptr;
    FreeObject(t);
  }
  if (FShortCutHint) {
    TShortCutHintWindow* w = FShortCutHint;
    FShortCutHint = nullptr;
    FreeObject(w);
  }
  FOfficeHint.reset();
  FAppearance.reset();
  FIPicture.reset();
  FIDisabledPicture.reset();
  FIHotPicture.reset();
  FNotes.reset();
  FNotesFont.reset();
  FIcon.reset();
}

// Paint and StartGlowTimer read a non-null FTimer as "animation running", so the field is cleared
// before the timer is freed. GlowTimerTick calls this from inside the timer's own event. With no
// timer it does nothing.
void TAdvCustomGlowButton::FreeGlowTimer() {
  if (!FTimer) return;
  TTimer* t = FTimer;
  FTimer = nullptr;
  FreeObject(t);
}

void TAdvCustomGlowButton::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TAdvCustomGlowButton*>(Source);
  // A source of another class is ignored without an error. Appearance, layout, style, group and
  // drop-down settings are not among what is copied below.
  if (!s) return;
  SetAlign(s->Align());
  // The action goes in early, because ActionChange pushes the action's values into the button; the
  // setters that follow then have the last word.
  SetAction(s->Action());
  SetAnchors(s->Anchors());
  SetAntiAlias(s->AntiAlias());
  SetAutoSize(s->AutoSize());
  SetBorderStyle(s->BorderStyle());
  SetCancel(s->Cancel());
  SetCaption(s->Caption());
  SetConstraints(s->Constraints());
  SetDefault(s->Default());
  SetFont(s->Font());
  SetImageIndex(s->ImageIndex());
  SetImages(s->Images());
  SetDisabledImages(s->DisabledImages());
  SetDisabledPicture(s->DisabledPicture());
  SetDragMode(s->DragMode());
  SetDragKind(s->DragKind());
  SetFocusType(s->FocusType());
  SetHotImages(s->HotImages());
  SetHotPicture(s->HotPicture());
  SetMarginVert(s->MarginVert());
  SetMarginHorz(s->MarginHorz());
  SetModalResult(s->ModalResult());
  SetNotes(s->Notes());
  SetNotesFont(s->NotesFont());
  SetOfficeHint(s->OfficeHint());
  SetParentFont(s->ParentFont());
  SetPicture(s->Picture());
  SetPopupMenu(s->PopupMenu());
  SetPosition(s->Position());
  SetInitRepeatPause(s->InitRepeatPause());
  SetRepeatPause(s->RepeatPause());
  SetRepeatClick(s->RepeatClick());
  SetRounded(s->Rounded());
  SetShortCutHint(s->ShortCutHint());
  SetShortCutHintPos(s->ShortCutHintPos());
  SetShowCaption(s->ShowCaption());
  SetShowDisabled(s->ShowDisabled());
  SetSpacing(s->Spacing());
  SetTransparent(s->Transparent());
  SetTrimming(s->Trimming());
  SetWordWrap(s->WordWrap());
  SetShowHint(s->ShowHint());
  SetParentShowHint(s->ParentShowHint());
  SetTabOrder(s->TabOrder());
  SetTabStop(s->TabStop());
  SetVisible(s->Visible());
}

void TAdvCustomGlowButton::Loaded() {
  TCustomControl::Loaded();
  // Applies the state that SetDown noted while the properties were being read, now that style and
  // group are known.
  if (FInitialDown != FDownChecked) SetDown(FInitialDown);
  FIsVista = IsVistaOrLater();
  if (FAutoSize) UpdateSize();
}

void TAdvCustomGlowButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Just the removal of a component matters. The setters asked the lists and the menu for this
  // notice, and without it the pointers would dangle once such a component is freed.
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FDisabledImages) FDisabledImages = nullptr;
  if (AComponent == FHotImages) FHotImages = nullptr;
  if (AComponent == FInternalImages) FInternalImages = nullptr;
  if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
  if (AComponent == FTimer) FTimer = nullptr;
  if (AComponent == FRepeatTimer) FRepeatTimer = nullptr;
  if (AComponent == FShortCutHint) FShortCutHint = nullptr;
}

void TAdvCustomGlowButton::CreateParams(TCreateParams& Params) { TCustomControl::CreateParams(Params); }

void TAdvCustomGlowButton::CreateWnd() {
  TCustomControl::CreateWnd();
  FActive = FDefault;
  FParentForm = GetParentForm(this);
  // A window can be made again in the middle of a hover or a press, and the messages that would
  // end it then go to the old window. Mouse and animation state therefore start afresh, while a
  // button meant to start down keeps its state.
  FGlowState = gsNone;
  FMouseInControl = FMouseEnter = FHot = FInButton = FMouseDown = FLeftDown = false;
  if (!FInitialDown) {
    FState = absUp;
    FDown = false;
  }
  FDragging = false;
  // Makes the next Paint measure an auto-sized button again, since fonts and sizes are certain
  // once the window exists.
  FFirstPaint = true;
  FStepHover = 0;
  if (MouseCapture()) SetMouseCapture(false);
  FreeGlowTimer();
}

// ---- Property writers ---------------------------------------------------------------------------

void TAdvCustomGlowButton::AppearanceChanged(TObject*) {
  Invalidate();
  // The key-tip window takes its gradient from the appearance, from white to the normal colour, so
  // an open tip follows a change at once.
  if (FShortCutHint) {
    FShortCutHint->SetColor(clWhite);
    FShortCutHint->SetColorTo(FAppearance->Color());
  }
}
void TAdvCustomGlowButton::PictureChanged(TObject*) { UpdateSize(); }
void TAdvCustomGlowButton::NotesChanged(TObject*) {
  if (FAutoSize) UpdateSize();
}

void TAdvCustomGlowButton::UpdateSize() {
  if (!FAutoSize) {
    Invalidate();
    return;
  }
  // Measuring needs the canvas, so it is left to Paint: the flag asks for it and Repaint carries
  // it out at once. A button without a window is measured by its first paint instead.
  FDoAutoSize = true;
  Invalidate();
  auto alive = FAlive;
  if (Parent() && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning) &&
      HandleAllocated())
    Repaint();
  // Repaint may run handlers that free the button, so the flag is reset only while the button
  // still exists.
  if (*alive) FDoAutoSize = false;
}

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias Value) {
  if (FAntiAlias == Value) return;
  FAntiAlias = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  UpdateSize();
}
void TAdvCustomGlowButton::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  UpdateSize();
}
void TAdvCustomGlowButton::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The link must leave the old list before FImages is overwritten, since afterwards the old list
  // can no longer be reached from here.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  // Asks to be told when the list is freed, so that Notification can clear the pointer.
  if (FImages) FImages->FreeNotification(this);
  UpdateSize();
  if (FImages) FImages->RegisterChanges(FImageChangeLink.get());
  Invalidate();
}
void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  if (FDisabledImages) FDisabledImages->UnRegisterChanges(FDisabledImageChangeLink.get());
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  if (FDisabledImages) FDisabledImages->RegisterChanges(FDisabledImageChangeLink.get());
  Invalidate();
}
void TAdvCustomGlowButton::SetHotImages(TCustomImageList* Value) {
  if (FHotImages == Value) return;
  if (FHotImages) FHotImages->UnRegisterChanges(FHotImageChangeLink.get());
  FHotImages = Value;
  if (Value) Value->FreeNotification(this);
  if (FHotImages) FHotImages->RegisterChanges(FHotImageChangeLink.get());
  Invalidate();
}
void TAdvCustomGlowButton::SetPicture(const TGDIPPicture* Value) {
  // The contents are copied into the button's own picture object; the caller keeps its object. The
  // copy's change event leads to PictureChanged, which deals with the size.
  FIPicture->Assign(Value);
  Invalidate();
}
void TAdvCustomGlowButton::SetDisabledPicture(const TGDIPPicture* Value) {
  FIDisabledPicture->Assign(Value);
  Invalidate();
}
void TAdvCustomGlowButton::SetHotPicture(const TGDIPPicture* Value) { FIHotPicture->Assign(Value); }
void TAdvCustomGlowButton::SetImageListType(TImageListType Value) {
  if (FImageListType == Value) return;
  FImageListType = Value;
  UpdateSize();
  Invalidate();
}
void TAdvCustomGlowButton::SetMarginVert(Integer Value) {
  if (FMarginVert == Value) return;
  FMarginVert = Value;
  UpdateSize();
}
void TAdvCustomGlowButton::SetMarginHorz(Integer Value) {
  if (FMarginHorz == Value) return;
  FMarginHorz = Value;
  UpdateSize();
}
void TAdvCustomGlowButton::SetNotes(const TStrings* Value) {
  FNotes->Assign(Value);
  Invalidate();
}
void TAdvCustomGlowButton::SetNotesFont(const TFont* Value) {
  FNotesFont->Assign(Value);
  Invalidate();
}
void TAdvCustomGlowButton::SetPosition(TButtonPosition Value) {
  FButtonPosition = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetRounded(bool Value) {
  if (FRounded == Value) return;
  FRounded = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetShowCaption(bool Value) {
  FShowCaption = Value;
  UpdateSize();
  Invalidate();
}
void TAdvCustomGlowButton::SetShowDisabled(bool Value) {
  FShowDisabled = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetTrimming(StringTrimming Value) {
  if (FTrimming == Value) return;
  FTrimming = Value;
  Invalidate();
}
String TAdvCustomGlowButton::Version() const {
  const Cardinal v = Cardinal(GetVersionNr());
  return IntToStr(Integer(v >> 24)) + u"." + IntToStr(Integer((v >> 16) & 0xFF)) + u"." +
         IntToStr(Integer((v >> 8) & 0xFF)) + u"." + IntToStr(Integer(v & 0xFF));
}
void TAdvCustomGlowButton::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetAppearance(const TGlowButtonAppearance* Value) {
  FAppearance->Assign(Value);
  AppearanceChanged(nullptr);
}
void TAdvCustomGlowButton::SetWideCaption(const String& Value) {
  if (FWideCaption == Value) return;
  FWideCaption = Value;
  // Follows the same idea as UpdateSize: the flag asks Paint to measure, at once if there is a
  // window and the form is neither loading nor being designed.
  if (FAutoSize) {
    FDoAutoSize = true;
    if (HandleAllocated() && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning))
      Repaint();
    else
      Invalidate();
  } else {
    Invalidate();
  }
}
void TAdvCustomGlowButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // Tells the others in the group. They react only when this button is down, so the call changes
  // nothing for a button that is up.
  UpdateExclusive();
}
void TAdvCustomGlowButton::SetAlwaysShowAccel(bool Value) {
  if (FAlwaysShowAccel == Value) return;
  FAlwaysShowAccel = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A button that is down when it joins a group raises the member that was down there, so the
  // group does not hold two.
  UpdateExclusive();
}
void TAdvCustomGlowButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState Value) {
  if (FMaxButtonSizeState == Value) return;
  FMaxButtonSizeState = Value;
  // The new maximum is also taken as the present state, whereas the minimum below changes the
  // state only when the present one is smaller.
  SetButtonSizeState(Value);
}
void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState Value) {
  if (FMinButtonSizeState == Value) return;
  FMinButtonSizeState = Value;
  if (FButtonSizeState < Value) SetButtonSizeState(Value);
}
void TAdvCustomGlowButton::SetDropDownButton(bool Value) {
  if (FDropDownButton == Value) return;
  FDropDownButton = Value;
  UpdateSize();
  Invalidate();
}
void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition Value) {
  if (FDropDownPosition == Value) return;
  FDropDownPosition = Value;
  // The side of the arrow affects the size only if there is a drop-down part.
  if (FDropDownButton) UpdateSize();
  Invalidate();
}
void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection Value) {
  if (FDropDownDirection == Value) return;
  FDropDownDirection = Value;
  Invalidate();
}
void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* Value) {
  FDropDownMenu = Value;
  // Lets Notification clear the pointer if the menu is freed before the button.
  if (Value) Value->FreeNotification(this);
}

// ---- Painting ------------------------------------------------------------------------------

void TAdvCustomGlowButton::WMPaint(TMessage& Message) { TCustomControl::WMPaint(Message); }

// Paint covers the whole client area or draws the parent's background itself, so no erasing is
// wanted.
void TAdvCustomGlowButton::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Lets the parent draw itself into the control's device context, limited to Clip. Returns false
// when the control was freed meanwhile; with no parent or no context there is nothing to do and
// the answer is true.
bool PaintParentBackground(TControl* Control, HDC DC, const TRect& Clip) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent || !DC) return true;
  const int saved = SaveDC(DC);
  // The clip is given in the control's own coordinates, so it must be set before the origin moves.
  IntersectClipRect(DC, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
  POINT old{};
  // Moves the origin so that the parent's point (Left, Top) falls on the control's corner: for a
  // control at 40, what the parent draws at 45 appears at 5.
  SetWindowOrgEx(DC, Control->Left(), Control->Top(), &old);
  auto alive = Control->AliveToken();
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  // The background message can run the parent's code and with it free the control, so the token is
  // read before the second message and again for the result.
  if (*alive) parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  RestoreDC(DC, saved);
  return *alive;
}

void TAdvCustomGlowButton::PaintParentBackground(HDC DC, const TRect& Clip) {
  // Restoring the context also brings back the old pen, brush and font, which the canvas does not
  // know; Refresh makes it select its own again. The call comes first in the condition, so Parent
  // is not read on a freed button.
  if (::PaintParentBackground(this, DC, Clip) && Parent() && DC) Canvas()->Refresh();
}

namespace {
// Clears the re-entry guard of Paint on every way out, unless the button
// itself is gone.
struct TPaintGuard {
  // A reference into the button, so it may be used only while the token is true. The token is held
  // by value for that reason.
  bool& Flag;
  std::shared_ptr<bool> Alive;
  ~TPaintGuard() {
    if (*Alive) Flag = false;
  }
};
}  // namespace

void TAdvCustomGlowButton::Paint() {
  // The parent's painting, SetBounds and event handlers below can cause another paint of this
  // button; a nested call returns at once.
  if (FPainting) return;
  FPainting = true;
  auto alive = FAlive;
  TPaintGuard guard{FPainting, alive};
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();

  // 2. A transparent button at rest shows its parent.
  if (FTransparent && (FAppearance->TranspHover || !FMouseInControl || FStaticButton))
    PaintParentBackground(canvas->Handle(), client);
  if (!*alive) return;

  // 3. State.
  if (!Enabled()) {
    FState = absDisabled;
    FDragging = false;
  } else if (FState == absDisabled) {
    // A button enabled again gets its look back from FDownChecked, since the disabled state has
    // overwritten FState.
    FState = (FDownChecked && FGroupIndex != 0) ? absExclusive : absUp;
  }
  // Check buttons show "checked" as absDown and grouped buttons as absExclusive. Tests for the
  // checked look therefore have to consider style and state together.
  if (FStyle == bsCheck && FDownChecked) FState = absDown;
  if (FKeepDown) {
    FState = absDown;
    FDown = true;
  }

  // 4. Colours.
  const TGlowButtonAppearance* a = FAppearance.get();
  TFaceSet f{};
  bool highlighted = false, checkedSet = false;
  // The first match wins: pressed, then checked, then hot, then normal. Without FShowDisabled a
  // disabled button keeps its ordinary colours.
  if (Enabled() || !FShowDisabled) {
    if (FState == absDown && FStyle == bsButton) {
      f = DownSet(a);
      highlighted = true;
    } else if (FState == absExclusive || (FState == absDown && FStyle == bsCheck)) {
      f = CheckedSet(a);
      checkedSet = true;
    } else if (FHot) {
      f = HotSet(a);
      highlighted = true;
    } else {
      f = NormalSet(a);
    }
  } else {
    f = DisabledSet(a);
  }
  // While the push animation runs, a checked face moves between the pressed and the checked
  // colours. FStepPush is the share of the checked set, so 100 is the plain checked look.
  if (checkedSet && FTimer) {
    if (FMouseInControl || (FStyle != bsCheck && (FGroupIndex == 0 || FState == absDown)) ||
        (FMouseEnter && FStyle == bsCheck && FDownChecked))
      MixFace(f, CheckedSet(a), DownSet(a), FStepPush, false);
  }
  // A missing mirror pair repeats the upper pair, so the lower half does not drop out.
  if (f.CM == clNone) f.CM = f.C;
  if (f.CMT == clNone) f.CMT = f.CT;

  // 5. Glow blending while the animation runs.
  const bool downCheck = FStyle == bsCheck && FDownChecked;
  // The steps are percentages. FStepHover is the share of hot over normal, so 40 means 40 percent
  // hot; FStepPush is the share of pressed over hot. These mixes replace the colours chosen above,
  // and without a timer the chosen set stands.
  if (FTimer) {
    if (!FDown && !FTransparent && FState != absExclusive && !downCheck)
      MixFace(f, HotSet(a), NormalSet(a), FStepHover, true);
    else if (downCheck && FDown)
      MixFace(f, FMouseEnter ? CheckedSet(a) : DownSet(a), FMouseEnter ? DownSet(a) : CheckedSet(a), FStepPush,
              false);
    else if (FDown && FState != absExclusive && !FKeepDown)
      MixFace(f, DownSet(a), HotSet(a), FStepPush, true);
  }

  // 6. Cursor part; a pressed joined button under an Office 2003 style keeps its normal border.
  Integer cursorPart = 0;
  // 1 means the cursor is over the drop-down strip, 2 over the main part; 0, away from the button,
  // leaves the strip lit and the main part shaded.
  if (FDropDownButton && (FMouseInControl || FMouseDown)) cursorPart = FInButton ? 1 : 2;
  if (FButtonPosition != bpStandalone && FDown && FMouseInControl && IsOffice2003(FCompStyle))
    f.B = a->BorderColor();

  // 7. Disabled and focused looks.
  if (!Enabled() && FShowDisabled) f = DisabledSet(a);
  // With these focus types the focus is shown through the hot colours. The border drawn inside the
  // button is decided separately, by HasFocusBorder.
  if (FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FDown) {
    f = HotSet(a);
    highlighted = true;
  }

  // 8. Font.
  TFont font;
  // Works on a copy, since colouring the button's own font would change the property and ask for
  // another repaint. The tests below run from weak to strong: the checked text colour overrides
  // the pressed one, and that the hot one.
  font.Assign(Font());
  if (FHot) font.SetColor(a->TextColorHot());
  if (FState == absDown) font.SetColor(a->TextColorDown());
  if (downCheck) font.SetColor(a->TextColorChecked());
  if (a->SystemFont()) font.SetName(DefaultUIFontName());

  // 9. Images, picture, caption.
  TGlowButtonPaint p;
  p.Button = this;
  p.Canvas = canvas;
  p.R = client;
  p.Color = f.C;
  p.ColorTo = f.CT;
  p.ColorMirror = f.CM;
  p.ColorMirrorTo = f.CMT;
  p.BorderColor = f.B;
  p.BorderColorFocused = a->BorderColorFocused();
  p.Gradient = f.G;
  p.GradientMirror = f.GM;
  p.Font = &font;
  // A separate disabled list already holds the dimmed images, so they are drawn as enabled ones
  // and not dimmed a second time.
  if (!Enabled() && FDisabledImages) {
    p.Images = FDisabledImages;
    p.EnabledImage = true;
  } else {
    p.Images = (FHot && FHotImages) ? FHotImages : FImages;
    p.EnabledImage = Enabled();
  }
  p.DisabledImages = FDisabledImages;
  TGDIPPicture* picture = FIPicture.get();
  if (!Enabled() && !FIDisabledPicture->Empty())
    picture = FIDisabledPicture.get();
  else if (FHot && !FIHotPicture->Empty())
    picture = FIHotPicture.get();
  if (!p.Images) {
    p.Images = FInternalImages;
    p.EnabledImage = true;
  }
  // The images of the action's list, where the button has none of its own
  // or is told to take the action's.
  if (auto* act = dynamic_cast<TCustomAction*>(Action());
      act && act->ImageIndex() >= 0 && (!p.Images || FImageListType == ipActionList))
    if (TCustomImageList* list = act->ActionList() ? act->ActionList()->Images() : nullptr) {
      p.Images = list;
      p.EnabledImage = Enabled();
      // Written directly, because SetImageIndex would call UpdateSize and so ask for a repaint
      // from within a paint.
      FImageIndex = act->ImageIndex();
    }
  if (FShowCaption) {
    p.Caption = Caption();
    p.WideCaption = FWideCaption;
  }
  TBitmap glyph;
  // Starts as the 1 by 1 placeholder. If InitBitmap leaves it at that size, DrawGlowButton takes
  // the picture or the image list instead.
  glyph.SetSize(1, 1);
  InitBitmap(&glyph);
  GetPicture(picture);
  p.Picture = picture;
  p.Icon = FIcon.get();
  p.ImageIndex = FImageIndex;

  // 11. Small states.
  if (FAutoSize && (FButtonSizeState == bsGlyph || FButtonSizeState == bsLabel)) {
    // Both small states use a 16 by 16 image, and an image from a list is preferred to scaling
    // down the picture. The glyph state also drops the caption.
    p.ForcedSize = TSize{16, 16};
    if (p.Images && p.ImageIndex >= 0) p.Picture = nullptr;
    if (FButtonSizeState == bsGlyph) p.Caption = p.WideCaption = String();
  }

  p.ImageIndex = FImageIndex;
  p.Layout = FLayout;
  p.DropDownButton = FDropDownButton;
  // Set for the pressed, hot and focus-hot looks, so the separator and the split shading appear
  // together with the highlight.
  p.DrawDwLine = highlighted;
  p.Enabled = Enabled();
  p.Focus = HasFocusBorder();
  p.DropDownPos = FDropDownPosition;
  p.AntiAlias = FAntiAlias;
  p.DrawPic = FDefaultPicDrawing;
  p.DrawCaption = FDefaultCaptionDrawing;
  p.Glyph = &glyph;
  p.CursorPart = cursorPart;
  // No face for a transparent button at rest, or for a static one unless its menu is open or it is
  // checked.
  p.NoFace = (FTransparent && !FMouseInControl && FState != absDown && !FHot) ||
             (FStaticButton && !FDroppedDown && !downCheck);
  p.MouseInside = FMouseInControl;
  p.ButtonPosition = FButtonPosition;
  p.DropDownSplit = FDropDownSplit;
  p.DrawBorder = HasBorder();
  p.OverlappedText = FOverlappedText;
  p.WordWrap = FWordWrap;
  p.Rounded = FRounded;
  p.ArrowDown = FDropDownDirection == ddDown;
  p.Spacing = FSpacing;
  p.Trimming = FTrimming;
  p.Notes = FNotes.get();
  p.NotesFont = FNotesFont.get();
  p.Checked = downCheck || FState == absExclusive;
  p.DroppedDown = FDroppedDown;
  p.TranspHover = a->TranspHover && FTransparent;
  p.OnGlassQAT = FInternalIsOnGlassQAT;
  p.MarginHorz = FMarginHorz;
  p.MarginVert = FMarginVert;
  p.NoBorderDefault = a->NoBorderDefault;
  p.AlwaysShowAccel = FAlwaysShowAccel;

  // 12. Measuring.
  if (FDoAutoSize || (FFirstPaint && FAutoSize)) {
    // Measures with a copy, so the values for drawing stay untouched. The great height gives
    // wrapped text room to grow.
    TGlowButtonPaint m = p;
    m.MeasureOnly = true;
    m.R.Bottom = m.R.Top + 4096;
    TSize sz{0, 0};
    DrawGlowButton(m, sz);
    if (FAutoSize) {
      // Adds what DrawGlowButton leaves out. With a spacing of 2, a margin of 2 and a content
      // width of 60 this is 6 + 60 + 4 + 2 = 72, plus 14 for a drop-down part on the right.
      Integer w = 3 * FSpacing + sz.cx + 2 * FMarginHorz + 2;
      Integer h = IsVerticalLayout(FLayout) ? 2 * FMarginVert + sz.cy : 2 * FSpacing + sz.cy + 2 * FMarginVert;
      if (FDropDownButton) {
        if (FDropDownPosition == dpBottom)
          h += DropDownPartSize;
        else
          w += DropDownPartSize;
      }
      // The event comes before the size is applied. SetBounds is called only for a real
      // difference, since each resize brings a further paint.
      Fire(FOnSetButtonSize, this, w, h);
      if (!*alive) return;
      if (w != Width() || h != Height()) SetBounds(Left(), Top(), w, h);
      if (!*alive) return;
      // The client area may have changed just now, so the rectangle taken before measuring is out
      // of date.
      p.R = ClientRect();
    }
    FFirstPaint = false;
  }

  // 13. The face, then the hooks.
  TSize sz{0, 0};
  DrawGlowButton(p, sz);
  AfterPaint();
  // AfterPaint and OnDrawButton are outside code, so the token is tested after both before any
  // field is read.
  if (!*alive) return;
  TGlowButtonState gs = FState == absDown ? gsDown : FMouseEnter ? gsHot : gsNormal;
  Fire(OnDrawButton, this, canvas, client, gs);
  if (!*alive) return;

  // 14. The corners the rounded frame leaves open show the parent.
  if (Parent() && FRounded && (!FTransparent || FMouseInControl || FState == absDown || FHot)) {
    const Integer w = client.Right, h = client.Bottom;
    auto corner = [&](Integer x, Integer y) {
      for (const TPoint& q : {Point(x, y)}) PaintParentBackground(canvas->Handle(), Rect(q.X, q.Y, q.X + 1, q.Y + 1));
    };
    // In a joined row the inner corners meet a neighbour, so only the outer ends of the row are
    // treated. The parent paints for each corner, hence the token test between them.
    const bool left = FButtonPosition == bpStandalone || FButtonPosition == bpLeft;
    const bool right = FButtonPosition == bpStandalone || FButtonPosition == bpRight;
    if (left) {
      corner(0, 0);
      if (*alive) corner(0, h - 1);
    }
    if (right && *alive) {
      corner(w - 1, 0);
      if (*alive) corner(w - 1, h - 1);
    }
  }
}

// ---- Glow animation ------------------------------------------------------------------------------

void TAdvCustomGlowButton::StartGlowTimer() { StartGlowTimer(GlowAnimationInterval); }

void TAdvCustomGlowButton::StartGlowTimer(Integer Interval) {
  // A running timer is kept, so callers may start it freely and then set the step and direction;
  // the next tick uses the new values. Zero or less means no animation.
  if (FTimer || Interval <= 0) return;
  FTimer = CreateObject<TTimer>(this);
  FTimer->SetInterval(Cardinal(Interval));
  auto alive = FAlive;
  FTimer->SetOnTimer([this, alive](TObject* s) {
    if (*alive) GlowTimerTick(s);
  });
  FTimer->SetEnabled(true);
}

void TAdvCustomGlowButton::GlowTimerTick(TObject*) {
  Integer* step = FGlowState == gsHover ? &FStepHover : FGlowState == gsPush ? &FStepPush : nullptr;
  // With no animation under way a late tick changes nothing.
  if (!step) return;
  *step += FTimeInc;
  // The run ends once the step passes its limit, not when it reaches it. A hover from 0 by 20
  // repaints at 20, 40, 60, 80 and 100 and ends on the sixth tick; a release from 100 by 10 ends
  // on the eleventh.
  if (!((*step > 100 && FTimeInc > 0) || (*step < 0 && FTimeInc < 0))) {
    Invalidate();
    return;
  }
  *step = std::clamp<Integer>(*step, 0, 100);
  auto alive = FAlive;
  // The end of a release also ends the hover: the leave message resets the hot state. That message
  // sets up a fading hover of its own, which the two lines at the end cancel.
  if (FGlowState == gsPush && FTimeInc < 0) {
    FDown = false;
    FLeftDown = false;
    Perform(CM_MOUSELEAVE, 0, 0);
    if (!*alive) return;
  }
  FGlowState = gsNone;
  FreeGlowTimer();
}

// ---- Mouse ---------------------------------------------------------------------------------------

void TAdvCustomGlowButton::CMMouseEnter(TMessage& Message) {
  auto alive = FAlive;
  TCustomControl::CMMouseEnter(Message);
  // A non-zero LParam marks an enter that is about a child control and not the button itself.
  if (!*alive || Message.LParam != 0) return;
  // FMouseEnter filters repeated messages, so the animation does not start over while the cursor
  // stays inside.
  if (ComponentState().Contains(csDesigning) || FMouseEnter) return;
  FHot = true;
  // The cursor was dragged out with the button held and has come back, so the pressed look
  // returns.
  if (FLeftDown) FDown = true;
  StartGlowTimer();
  // A running push animation has priority over the hover glow.
  if (!FDown && FGlowState != gsPush) {
    FTimeInc = 20;
    FGlowState = gsHover;
  }
  Invalidate();
  FMouseInControl = true;
  FMouseEnter = true;
}

void TAdvCustomGlowButton::CMMouseLeave(TMessage& Message) {
  auto alive = FAlive;
  TCustomControl::CMMouseLeave(Message);
  if (!*alive || Message.LParam != 0) return;
  if (ComponentState().Contains(csDesigning) || !FMouseEnter) return;
  FMouseEnter = FMouseInControl = FHot = FInButton = false;
  // Leaving with the mouse button held gives up the pressed look, but FLeftDown remembers the
  // press for CMMouseEnter. The hover then fades from its present step; in the other branch it
  // fades from full.
  if (FMouseDown) {
    FDown = false;
    FTimeInc = -20;
    FGlowState = gsHover;
    FLeftDown = true;
  } else {
    FDown = false;
    FStepHover = 100;
    FTimeInc = -20;
    FGlowState = gsHover;
  }
  StartGlowTimer();
  Invalidate();
}

void TAdvCustomGlowButton::UpdateTracking() {
  if (!Enabled()) return;
  POINT p{};
  GetCursorPos(&p);
  TControl* under = FindDragTarget(p, true);
  const bool other = under != this;
  // FMouseInControl should be the opposite of other; when both are equal the flag is out of date.
  // If the cursor is over something else while the flag still says inside, the missed leave
  // message is made up for.
  if (other == FMouseInControl) {
    FMouseInControl = !other;
    Perform(other ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
  }
}

void TAdvCustomGlowButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  auto alive = FAlive;
  TCustomControl::MouseMove(Shift, X, Y);
  if (!*alive || ComponentState().Contains(csDesigning)) return;
  // The strip under the cursor is noted only when there is a drop-down part, and a repaint follows
  // only on crossing its edge, not on each move.
  const bool inButton = FDropDownButton && (FDropDownPosition == dpRight ? X >= Width() - SplitPartSize
                                                                         : Y >= Height() - SplitPartSize);
  if (inButton != FInButton) {
    FInButton = inButton;
    Invalidate();
  }
  if (FDragging) {
    // The capture delivers moves from outside the button too, so the position is compared with the
    // client area.
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    TAdvButtonState s = inside ? absDown : absUp;
    // A button that is already checked keeps its checked look while the press is dragged in or
    // out.
    if (FDownChecked) s = (FStyle == bsCheck) ? absDown : absExclusive;
    if (s != FState) {
      FState = s;
      Invalidate();
    }
  } else if (!FMouseInControl) {
    UpdateTracking();
  }
}

void TAdvCustomGlowButton::WMLButtonDown(TMessage& Message) {
  // Marks that a press began here. WMLButtonUp turns it into a click, and MouseDown clears it when
  // the press opens a menu instead. It must be set before the base class calls MouseDown.
  FGotButtonClick = true;
  TCustomControl::WMLButtonDown(Message);
}

void TAdvCustomGlowButton::WMLButtonDblClk(TMessage& Message) {
  // Double clicks count as presses.
  Message.Msg = WM_LBUTTONDOWN;
  // Runs the normal press handler directly, with the message number changed so that the base class
  // sees an ordinary press.
  WMLButtonDown(Message);
}

void TAdvCustomGlowButton::PopupDropDownMenu() {
  // The menu opens below the button or, for the other direction, at its right edge, level with the
  // top. FDropDownMenu must be set; the callers test it.
  TPoint pt = FDropDownDirection == ddDown ? Point(0, Height()) : Point(Width(), 0);
  pt = ClientToScreen(pt);
  // A right-aligned or centred menu takes the point as its right end or middle, so the point moves
  // by the whole or half the width.
  if (FDropDownMenu->Alignment() == paRight)
    pt.X += Width();
  else if (FDropDownMenu->Alignment() == paCenter)
    pt.X += Width() / 2;
  // Popup returns when the menu has closed, and the chosen item's handler may have run by then.
  FDropDownMenu->Popup(pt.X, pt.Y);
}

void TAdvCustomGlowButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = FAlive;
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  // A finger or a pen never hovered over the button: the press enters it
  // first, so it glows as under the mouse. (A non-zero LParam would read as
  // a child's enter, so the press position is not passed on.)
  const bool touchOrPen = IsTouchOrPenMessage(GetMessageExtraInfo());
  if (touchOrPen) {
    Perform(CM_MOUSEENTER, 0, 0);
    if (!*alive) return;
  }
  if (Button != mbLeft) return;

  if (FRepeatClick) {
    // The timer is made at the first press and kept. It begins with the longer first pause, and
    // UpdateRepeatClick then switches to the repeat pause. The floor of 1 is there because an
    // interval of 0 would stop it.
    if (!FRepeatTimer) FRepeatTimer = CreateObject<TTimer>(this);
    FRepeatTimer->SetOnTimer([this, alive](TObject* s) {
      if (*alive) UpdateRepeatClick(s);
    });
    FRepeatTimer->SetInterval(Cardinal(std::max<Integer>(1, FInitRepeatPause)));
    FRepeatTimer->SetEnabled(true);
  }

  FDown = true;
  FMouseDown = true;
  // Setting the focus runs enter and exit handlers, hence the test of the token after it.
  if (FTabStop && CanFocus()) SetFocus();
  if (!*alive) return;
  StartGlowTimer();
  FTimeInc = 20;
  FGlowState = gsPush;

  const bool onPart = FDropDownPosition == dpRight ? X > Width() - DropDownPartSize : Y > Height() - DropDownPartSize;
  // A press opens the menu in three cases: a plain menu button, a press on the strip of a split
  // button, and any press on an unsplit drop-down button that is neither a check button nor in a
  // group.
  const bool menuPath = (!FDropDownButton && IsMenuButton()) || (FDropDownButton && onPart && FDropDownSplit) ||
                        (FDropDownButton && !FDropDownSplit && FStyle == bsButton && FGroupIndex < 1);
  if (menuPath) {
    // The press belongs to the menu: its release clicks nothing.
    FGotButtonClick = false;
    // Without csClicked the base class does not turn the following release into a click.
    FControlState.Exclude(csClicked);
    FMouseInControl = false;
    Fire(OnDropDown, this);
    if (!*alive) return;
    if (FDropDownMenu) {
      FDropDownMenu->SetPopupComponent(this);
      // A split button keeps its main part up while the menu is open; an unsplit one looks pressed
      // as a whole.
      if (!FDropDownSplit) FState = absDown;
      FDroppedDown = true;
      // The cursor may leave while the menu is open and no message tells of it. Clearing the flag
      // lets the next enter message count as a new one.
      FMouseEnter = false;
      Invalidate();
      PopupDropDownMenu();
      // The menu's handlers may have freed the button.
      if (!*alive) return;
      FDown = false;
      FDroppedDown = false;
      if (!FDropDownSplit) FState = absUp;
      POINT p{};
      GetCursorPos(&p);
      // Looks up where the cursor is after the menu has closed and drops the hover state if it is
      // elsewhere.
      if (FindDragTarget(p, true) != this) FMouseEnter = FMouseInControl = FHot = FInButton = false;
      Invalidate();
    }
    Invalidate();
    return;
  }

  if (FStyle == bsCheck) {
    // The toggle happens at the press. For an unchecked result SetDown leaves the button up, so
    // the pressed look is set again until the release.
    SetDown(!FDownChecked);
    if (!*alive) return;
    FState = absDown;
    Repaint();
  } else if (!FDownChecked) {
    FState = absDown;
    Invalidate();
  }
  if (!*alive) return;
  // Turns on the in and out tracking of MouseMove and the release handling in WMLButtonUp.
  FDragging = true;
  // The press animates even where hovering does not (no animation interval).
  if (touchOrPen) StartGlowTimer(TouchGlowInterval);
}

void TAdvCustomGlowButton::WMLButtonUp(TMessage& Message) {
  auto alive = FAlive;
  // The release glow runs down from full, whatever step the press had reached.
  FStepPush = 100;
  FTimeInc = -10;
  FGlowState = gsPush;
  FMouseDown = false;
  FLeftDown = false;
  StartGlowTimer();
  bool baseDone = false;
  const Integer X = Message.XPos(), Y = Message.YPos();

  // A plain menu button has no press to finish here, since its menu handling took place in
  // MouseDown.
  if (FDragging && (FDropDownButton || !IsMenuButton())) {
    FDragging = false;
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    if (FGroupIndex != 0) {
      auto* act = dynamic_cast<TCustomAction*>(Action());
      // Here the action goes along with the button's state, so the toggle is left to the click
      // that the base class handles; toggling as well would undo it.
      if (act && (act->Checked() == FDownChecked || act->GroupIndex() == FGroupIndex)) {
        TCustomControl::WMLButtonUp(Message);
        return;
      }
      if (inside) {
        // Toggles only for a release inside. SetDown refuses to raise the one that is down unless
        // FAllowAllUp permits it.
        SetDown(!FDownChecked);
        if (!*alive) return;
        if (FDownChecked) Invalidate();
      } else if (FDownChecked) {
        // Released outside: the press is dropped and a checked button takes back its checked look.
        FState = absExclusive;
        Invalidate();
      }
    } else {
      FState = absUp;
      FMouseInControl = false;
      auto* act = dynamic_cast<TCustomAction*>(Action());
      if (FStyle == bsCheck && act) {
        // The base class clicks only if this flag is set, and the click is what executes the
        // action.
        if (FGotButtonClick) FControlState.Include(csClicked);
        FGotButtonClick = false;
        TCustomControl::WMLButtonUp(Message);
        if (!*alive) return;
        // Remembers that the base class has seen the release, so the common path below does not
        // click a second time.
        baseDone = true;
        if (act->Checked() == FDownChecked || act->AutoCheck()) return;
      }
      if (FStyle == bsCheck && !inside && FDownChecked) {
        // The press had already checked the button, so a release outside takes that back.
        SetDown(false);
        if (!*alive) return;
      }
      FMouseInControl = true;
      Invalidate();
    }
    // Compares the hover flags with the real cursor position, as they were changed by hand above.
    UpdateTracking();
    if (!*alive) return;
  }

  if (FGotButtonClick) FControlState.Include(csClicked);
  FGotButtonClick = false;
  // With a menu still open, or the release already handled, the base class is not called and the
  // click mark is cleared.
  if (!baseDone && !FDroppedDown) {
    TCustomControl::WMLButtonUp(Message);
    // A click handler may have freed the button.
    if (!*alive) return;
  } else {
    FControlState.Exclude(csClicked);
  }
  if (FStyle == bsCheck || FGroupIndex > 0) Repaint();
  if (*alive) Invalidate();
}

void TAdvCustomGlowButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = FAlive;
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!*alive) return;
  // Stops the repeated clicks but keeps the timer for the next press.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TAdvCustomGlowButton::UpdateRepeatClick(TObject*) {
  if (!FRepeatTimer) return;
  FRepeatTimer->SetInterval(Cardinal(std::max<Integer>(1, FRepeatPause)));
  // Ticks while the cursor is outside do not click, since leaving cleared FDown, but the timer
  // goes on and clicking resumes when the cursor returns.
  if (FDown && MouseCapture()) {
    auto alive = FAlive;
    try {
      Click();
    } catch (...) {
      // Without this, a click handler that fails would report its error again at each tick. The
      // exception still travels on to the caller.
      if (*alive && FRepeatTimer) FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

void TAdvCustomGlowButton::Click() {
  auto alive = FAlive;
  // The modal result is set before the click handlers run, so a handler can still change it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  Fire(FOnInternalClick, this);
  // The internal handler may have freed the button, in which case the normal click must not
  // follow.
  if (!*alive) return;
  TCustomControl::Click();
}

void TAdvCustomGlowButton::CNCommand(TMessage& Message) {
  // A high word of 0 is the "clicked" notification of a button control; other notifications are
  // ignored.
  if (HIWORD(Message.WParam) == 0) Click();
}

// ---- Check and group behaviour -----------------------------------------------------------------------

void TAdvCustomGlowButton::SetDown(bool Value) {
  // While loading, or without a window, the value is also noted so that Loaded can apply it and
  // CreateWnd does not reset the state.
  if (ComponentState().Contains(csLoading) || !HandleAllocated()) FInitialDown = Value;
  // A plain button outside a group cannot stay down, so the request is dropped together with the
  // noted start value.
  if (FStyle == bsButton && FGroupIndex == 0) {
    FInitialDown = false;
    return;
  }
  // Check buttons stand alone: no group rule applies and no sibling is told.
  if (FStyle == bsCheck) {
    FDownChecked = Value;
    FState = Value ? absDown : absUp;
    Repaint();
    return;
  }
  if (Value == FDownChecked) return;
  // In a group one button has to stay down unless FAllowAllUp is set. It goes up through
  // CMButtonPressed when another is pressed, not through this method.
  if (FDownChecked && !FAllowAllUp) return;
  FDownChecked = Value;
  if (Value) {
    if (FState == absUp) Invalidate();
    FState = absExclusive;
    // The state is complete before the broadcast, because the receivers ask this button whether it
    // is down.
    UpdateExclusive();
  } else {
    FState = absUp;
    Repaint();
  }
}

void TAdvCustomGlowButton::UpdateExclusive() {
  // Group 0 means no group. The message goes to all controls of the parent, this one included, and
  // CMButtonPressed sorts out who is meant.
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage m;
  m.Msg = CM_BUTTONPRESSED;
  m.WParam = WPARAM(FGroupIndex);
  m.LParam = reinterpret_cast<LPARAM>(this);
  Parent()->Broadcast(m);
}

void TAdvCustomGlowButton::CMButtonPressed(TMessage& Message) {
  if (Integer(Message.WParam) != FGroupIndex) return;
  // Toolbar and shape buttons of the same group send this too; a sender of
  // any other kind is not read at all.
  IGroupButton* sender = GroupButtonOf(Message.LParam);
  // The pointer is compared as an IGroupButton, since the interface part of an object can have
  // another address than the object itself.
  if (!sender || sender == static_cast<IGroupButton*>(this)) return;
  // Only a sender that is down raises this button. A broadcast caused by a changed group index or
  // FAllowAllUp of a button that is up has no effect.
  if (sender->Down() && FDownChecked) {
    FDownChecked = false;
    FState = absUp;
    Invalidate();
  }
}

// ---- Drop-down and keyboard ---------------------------------------------------------------------------

void TAdvCustomGlowButton::DoDropDown() {
  if (!IsMenuButton() && !FDropDownMenu) return;
  auto alive = FAlive;
  if (FDropDownMenu) {
    Fire(FOnInternalDropDown, this);
    // The handler may have freed the button or taken its menu away, so both are tested after each
    // event before going on.
    if (!*alive || !FDropDownMenu) return;
    FDropDownMenu->SetPopupComponent(this);
    FState = absDown;
    Fire(OnDropDown, this);
    if (!*alive || !FDropDownMenu) return;
    FDroppedDown = true;
    Invalidate();
    PopupDropDownMenu();
    if (!*alive) return;
    // Popup has returned, so the menu is closed and the pressed look ends here.
    FDroppedDown = false;
    FState = absUp;
    Repaint();
    if (!*alive) return;
  }
  Invalidate();
}

void TAdvCustomGlowButton::ExecuteClick() {
  auto alive = FAlive;
  // The keyboard form of the menu test in MouseDown. There is no cursor position, so a split
  // button is clicked and its menu opens through F4 or its accelerator key.
  if ((!FDropDownButton && IsMenuButton()) ||
      (FDropDownButton && FStyle == bsButton && FGroupIndex < 1 && !FDropDownSplit)) {
    if (FDropDownMenu)
      DoDropDown();
    else
      Click();
    return;
  }
  if (FStyle == bsCheck) {
    SetDown(!FDownChecked);
    if (!*alive) return;
    // SetDown may have left the button up, so the pressed look is put back for the time of the
    // click.
    FState = absDown;
    Repaint();
    if (!*alive) return;
  }
  Click();
}

void TAdvCustomGlowButton::KeyDown(Word& Key, TShiftState Shift) {
  auto alive = FAlive;
  TCustomControl::KeyDown(Key, Shift);
  if (!*alive) return;
  if (Key == VK_RETURN || Key == VK_SPACE) {
    // Shows the pressed look only; the click follows in KeyPress and the release look in KeyUp.
    FDown = true;
    FState = absDown;
    Repaint();
    if (!*alive) return;
  }
  if (Key == VK_F4 && Shift.Empty()) {
    // F4 without modifiers opens the menu, and DoDropDown returns at once for a button that has
    // none.
    DoDropDown();
    if (!*alive) return;
  }
  Fire(FOnInternalKeyDown, this, Key, Shift);
}

void TAdvCustomGlowButton::WMGetDlgCode(TMessage& Message) {
  // Without this answer the form would use the arrow keys to move the focus, and the internal key
  // handler would not get them.
  if (FOnInternalKeyDown)
    Message.Result = DLGC_WANTARROWS;
  else
    TCustomControl::WMGetDlgCode(Message);
}

void TAdvCustomGlowButton::KeyPress(Char& Key) {
  auto alive = FAlive;
  TCustomControl::KeyPress(Key);
  if (!*alive) return;
  if (Key == Char(VK_SPACE) || Key == Char(VK_RETURN)) {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    // Fires the click event directly and not through Click, so FOnInternalClick is not raised on
    // this path.
    Fire(OnClick, this);
  }
}

void TAdvCustomGlowButton::KeyUp(Word& Key, TShiftState Shift) {
  auto alive = FAlive;
  TCustomControl::KeyUp(Key, Shift);
  if (!*alive) return;
  if (Key == VK_RETURN || Key == VK_SPACE) {
    // In a group the release of the key toggles the checked state and tells the others; elsewhere
    // the button simply comes up again.
    if (FGroupIndex != 0) {
      const bool wasDown = FDown;
      FDown = !FDown;
      FDownChecked = !FDownChecked;
      if (!wasDown) FState = absExclusive;
      UpdateExclusive();
      if (!*alive) return;
    } else {
      FDown = false;
      FState = absUp;
    }
  }
  Repaint();
}

void TAdvCustomGlowButton::CMDialogKey(TMessage& Message) {
  const Word key = Message.CharCode();
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  // Return belongs to the active button and Escape to the cancel button, and only without modifier
  // keys. A button that cannot take the focus lets the key pass on.
  if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && shift.Empty() && CanFocus()) {
    auto alive = FAlive;
    ExecuteClick();
    if (!*alive) {
      // The message belongs to the sender and can be answered even though the button is gone. The
      // key counts as used, so no other control acts on it.
      Message.Result = 1;
      return;
    }
    // A grouped button keeps the state that the click gave it.
    if (FGroupIndex == 0) {
      FState = absUp;
      FDown = false;
      Invalidate();
    }
    Message.Result = 1;
    return;
  }
  TCustomControl::CMDialogKey(Message);
}

void TAdvCustomGlowButton::CMDialogChar(TMessage& Message) {
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  const bool inToolBar = Parent() && Parent()->ClassName() == u"TAdvToolBar";
  // On a toolbar of this class a letter counts only together with Alt; elsewhere the bare letter
  // is enough.
  if (shift.Contains(ssAlt) || !inToolBar) {
    const String text = Caption().empty() ? FWideCaption : Caption();
    if (IsAccel(Message.CharCode(), text) && CanFocus()) {
      // With a menu the accelerator opens it instead of clicking, for a split button as well.
      if (IsMenuButton() || FDropDownMenu)
        DoDropDown();
      else
        Click();
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::CMDialogChar(Message);
}

void TAdvCustomGlowButton::WMSetFocus(TMessage& Message) {
  TCustomControl::WMSetFocus(Message);
  FHasFocus = true;
}

void TAdvCustomGlowButton::WMKillFocus(TMessage& Message) {
  auto alive = FAlive;
  TCustomControl::WMKillFocus(Message);
  if (!*alive) return;
  // The field decides on the focus look in Paint, so it is cleared before the repaint is asked
  // for.
  FHasFocus = false;
  Invalidate();
}

void TAdvCustomGlowButton::DoEnter() {
  auto alive = FAlive;
  TCustomControl::DoEnter();
  if (!*alive) return;
  FHasFocus = true;
  Invalidate();
}

void TAdvCustomGlowButton::DoExit() {
  auto alive = FAlive;
  TCustomControl::DoExit();
  if (!*alive) return;
  FHasFocus = false;
  // Losing the focus drops a half-finished key press. A grouped button is left alone, because its
  // state is its checked state.
  if (FGroupIndex == 0) {
    FDown = false;
    FState = absUp;
  }
  Invalidate();
}

void TAdvCustomGlowButton::CMFocusChanged(TMessage& Message) {
  auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
  // When the focus goes to a glow button, that one becomes active and answers Return; the others
  // step back. When it goes to any other control, the one marked as default answers again.
  if (dynamic_cast<TAdvCustomGlowButton*>(focused))
    FActive = focused == this;
  else
    FActive = FDefault;
  TCustomControl::CMFocusChanged(Message);
}

void TAdvCustomGlowButton::WMSetText(TMessage& Message) {
  TCustomControl::WMSetText(Message);
  // The text is part of the measured size, so a new text needs a new measurement and not just a
  // repaint.
  if (FAutoSize) UpdateSize();
}
void TAdvCustomGlowButton::CMEnabledChanged(TMessage& Message) {
  TCustomControl::CMEnabledChanged(Message);
  Invalidate();
}
void TAdvCustomGlowButton::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  if (FAutoSize) UpdateSize();
  Invalidate();
}
void TAdvCustomGlowButton::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  Invalidate();
}

void TAdvCustomGlowButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto alive = FAlive;
  TCustomControl::ActionChange(Sender, CheckDefaults);
  if (!*alive) return;
  auto* act = dynamic_cast<TCustomAction*>(Sender);
  if (!act) return;
  // The group comes before the checked state: SetDown ignores a plain button that is in no group.
  if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(act->GroupIndex());
  SetImageIndex(act->ImageIndex());
  SetDown(act->Checked());
  if (FAutoSize && Parent() && HandleAllocated()) {
    // Measures once more after the values have been taken over, as the action may have brought
    // another caption or image.
    FDoAutoSize = true;
    Repaint();
    if (*alive) FDoAutoSize = false;
  }
}

TControl::TControlActionLinkClass TAdvCustomGlowButton::GetActionLinkClass() const {
  // The caller gets a function that makes the link, not the link itself. The cast holds because
  // the function is handed out by buttons of this class for their own use.
  return [](TControl* Client) -> std::unique_ptr<TControlActionLink> {
    return std::make_unique<TAdvGlowButtonActionLink>(static_cast<TAdvCustomGlowButton*>(Client));
  };
}

TAdvGlowButtonActionLink::TAdvGlowButtonActionLink(TAdvCustomGlowButton* AClient)
    : TControlActionLink(AClient), FButton(AClient) {}

void TAdvGlowButtonActionLink::SetAction(TBasicAction* Value) {
  TControlActionLink::SetAction(Value);
  // Notes the action's index, against which IsImageIndexLinked later tells whether the two still
  // agree.
  if (auto* act = dynamic_cast<TCustomAction*>(Value)) FImageIndex = act->ImageIndex();
}

bool TAdvGlowButtonActionLink::IsCheckedLinked() {
  auto* act = dynamic_cast<TCustomAction*>(FAction);
  // Linked means that the button still agrees with its action. Once the button has been changed on
  // its own, SetChecked no longer passes the action's changes on. The answer is also stored in the
  // button.
  const bool linked = TControlActionLink::IsCheckedLinked() && act && act->Checked() == FButton->Down();
  FButton->FCheckLinked = linked;
  return linked;
}

bool TAdvGlowButtonActionLink::IsGroupIndexLinked() {
  auto* act = dynamic_cast<TCustomAction*>(FAction);
  // The same rule for the group index: the action's changes are followed only while both hold the
  // same number.
  const bool linked = act && act->GroupIndex() == FButton->GroupIndex();
  FButton->FGroupIndexLinked = linked;
  return linked;
}

bool TAdvGlowButtonActionLink::IsImageIndexLinked() {
  auto* act = dynamic_cast<TCustomAction*>(FAction);
  // Compares with the index noted in this link and not with the button's, which Paint may
  // overwrite from the action.
  return TControlActionLink::IsImageIndexLinked() && act && act->ImageIndex() == FImageIndex;
}

void TAdvGlowButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FButton->SetDown(Value);
}

void TAdvGlowButtonActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) FButton->SetGroupIndex(Value);
}

void TAdvGlowButtonActionLink::SetImageIndex(Integer Value) {
  if (!IsImageIndexLinked()) return;
  // Noted before the setter runs, so the link already holds the new index when the button
  // repaints.
  FImageIndex = Value;
  FButton->Invalidate();
  FButton->SetImageIndex(Value);
}

// ---- Key tips ------------------------------------------------------------------------------------

void TAdvCustomGlowButton::ShowShortCutHint() {
  // The window is made on first use, kept hidden until it is placed, and owned by the button. It
  // is reused for later tips.
  if (!FShortCutHint) {
    FShortCutHint = CreateObject<TShortCutHintWindow>(this);
    FShortCutHint->SetVisible(false);
    FShortCutHint->SetColor(clWhite);
    FShortCutHint->SetColorTo(FAppearance->Color());
  }
  // A local copy, so a handler's choice holds for this showing and does not change the stored
  // position.
  TShortCutHintPos pos = FShortCutHintPos;
  auto alive = FAlive;
  Fire(FOnGetShortCutHintPos, this, FButtonSizeState, pos);
  if (!*alive || !FShortCutHint) return;
  ShowShortCutHintWindow(FShortCutHint, FShortCutHintText, this, pos);
}

void ShowShortCutHintWindow(TShortCutHintWindow* Window, const String& Text, TControl* Control, TShortCutHintPos Pos) {
  Window->SetCaption(Text);
  TBitmap probe;
  probe.Canvas()->SetFont(Window->Font());
  const TSize ext = probe.Canvas()->TextExtent(Text);
  // The text size plus a margin of 6 across and 4 down. A scratch bitmap does the measuring, so
  // the tip needs no window for it.
  const Integer hw = ext.cx + 6, hh = ext.cy + 4;
  const TPoint o = Control->ClientToScreen(Point(0, 0));
  const Integer X = o.X, Y = o.Y, bw = Control->Width(), bh = Control->Height();
  Integer l = X, t = Y;
  switch (Pos) {
    case shpLeft: l = X + 6; t = Y + (bh - hh) / 2; break;
    // The tip is centred and straddles the top edge. For a button at 200, 50 that is 100 wide and
    // a tip of 20 by 18, the corner lies at 240, 41; the "above" positions subtract the full
    // height and give 32.
    case shpTop: case shpAuto: l = X + (bw - hw) / 2; t = Y - hh / 2; break;
    case shpRight: l = X + bw - hw / 2; t = Y + (bh - hh) / 2; break;
    case shpBottom: l = X + (bw - hw) / 2; t = Y + bh - hh / 2; break;
    case shpCenter: l = X + (bw - hw) / 2; t = Y + (bh - hh) / 2; break;
    case shpTopLeft: l = X + 6; t = Y - hh / 2; break;
    case shpTopRight: l = X + bw - hw + 1; t = Y - hh / 2; break;
    case shpAboveTop: l = X + (bw - hw) / 2; t = Y - hh; break;
    case shpAboveTopLeft: l = X + 6; t = Y - hh; break;
    case shpAboveTopRight: l = X + bw - hw + 1; t = Y - hh; break;
    case shpBottomLeft: l = X + 6; t = Y + bh - hh / 2; break;
    case shpBottomRight: l = X + bw - hw + 1; t = Y + bh - hh / 2; break;
    case shpBelowBottom: l = X + (bw - hw) / 2; t = Y + bh; break;
    case shpBelowBottomLeft: l = X + 6; t = Y + bh; break;
    case shpBelowBottomRight: l = X + bw - hw + 1; t = Y + bh; break;
    case shpBelowBottomCenter: l = X + (bw - hw) / 2; t = Y + bh; break;
  }
  Window->SetBounds(l, t, hw, hh);
  Window->SetVisible(true);
  // Brings the tip to the front without activating it, so the focus stays where it was and the
  // next key still reaches the form.
  SetWindowPos(Window->Handle(), HWND_TOPMOST, l, t, hw, hh, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Window->Invalidate();
}

void TAdvCustomGlowButton::HideShortCutHint() {
  if (FShortCutHint) FShortCutHint->SetVisible(false);
}

// ---- Size states --------------------------------------------------------------------------------

void TAdvCustomGlowButton::SetButtonSizeState(TButtonSizeState Value) {
  if (Value == FButtonSizeState) return;
  // Layout and drop-down side are saved when the button leaves the large state, and only then, so
  // a change between the two small states does not overwrite them.
  if (FButtonSizeState == bsLarge) {
    FOldLayout = FLayout;
    FOldDropDownPosition = FDropDownPosition;
  }
  FButtonSizeState = Value;
  if (FAutoSize) {
    if (Value == bsLarge) {
      FLayout = FOldLayout;
      FDropDownPosition = FOldDropDownPosition;
    } else {
      // The small states use one fixed arrangement, image on the left and arrow on the right, if
      // the button sizes itself.
      FLayout = blGlyphLeft;
      FDropDownPosition = dpRight;
    }
  }
  // Makes the next Paint measure for the new state.
  FFirstPaint = true;
  if (HandleAllocated()) Repaint();
}

// Works out how large the button would be in state S without switching to it. It gathers the same
// inputs as Paint, applies the rules of S and lets DrawGlowButton measure; the button's own state
// and size stay as they are.
void TAdvGlowButton::CalcSizeForState(TButtonSizeState S, TSize& Size) {
  // 1. Sources as the painter chooses them, in the normal colours.
  const TGlowButtonAppearance* a = FAppearance.get();
  TGlowButtonPaint p;
  p.Button = this;
  // Measuring needs no window: a scratch surface serves.
  TBitmap surface;
  surface.SetSize(1, 1);
  p.Canvas = surface.Canvas();
  // The present size serves only as a starting rectangle, since in measuring mode the text is
  // bounded by the size constraints.
  p.R = Rect(0, 0, Width(), Height());
  const TFaceSet f = NormalSet(a);
  p.Color = f.C;
  p.ColorTo = f.CT;
  p.ColorMirror = f.CM;
  p.ColorMirrorTo = f.CMT;
  p.BorderColor = f.B;
  p.Gradient = f.G;
  p.GradientMirror = f.GM;
  p.Font = Font();
  if (!Enabled() && FDisabledImages) {
    p.Images = FDisabledImages;
  } else {
    p.Images = (FHot && FHotImages) ? FHotImages : FImages;
    p.EnabledImage = Enabled();
  }
  if (!p.Images) p.Images = FInternalImages;
  TGDIPPicture* picture = FIPicture.get();
  if (!Enabled() && !FIDisabledPicture->Empty())
    picture = FIDisabledPicture.get();
  else if (FHot && !FIHotPicture->Empty())
    picture = FIHotPicture.get();
  if (FShowCaption) {
    p.Caption = Caption();
    p.WideCaption = FWideCaption;
  }
  p.ImageIndex = FImageIndex;
  p.Focus = HasFocusBorder();
  // 2. The scratch bitmap.
  TBitmap glyph;
  glyph.SetSize(1, 1);
  InitBitmap(&glyph);
  GetPicture(picture);
  p.Picture = picture;
  p.Glyph = &glyph;
  TButtonLayout layout = FLayout;
  TDropDownPosition ddPos = FDropDownPosition;
  // 3. The state's own rules.
  if (FAutoSize) {
    if (S == bsGlyph || S == bsLabel) {
      p.ForcedSize = TSize{16, 16};
      // No glyph was supplied, so the picture is drawn into the scratch bitmap and then counts as
      // the glyph, in the forced size of 16 by 16.
      if (glyph.Width() == 1 && picture && !picture->Empty()) {
        picture->GetImageSizes();
        glyph.SetSize(std::max(1, picture->Width()), std::max(1, picture->Height()));
        TGPGraphics g(glyph.Canvas()->Handle());
        DrawPictureAt(&g, 0, 0, picture, 0, 0);
        p.Picture = nullptr;
      }
      // As in Paint, an image from a list is preferred to the picture in the small states.
      if (p.Images && p.ImageIndex >= 0) p.Picture = nullptr;
    }
    if (S == bsGlyph) p.Caption = p.WideCaption = String();
    if (S == bsLarge) {
      // The current fields describe the large state only while the button is in it; otherwise the
      // saved values do.
      layout = FButtonSizeState == bsLarge ? FLayout : FOldLayout;
      ddPos = FButtonSizeState == bsLarge ? FDropDownPosition : FOldDropDownPosition;
    } else {
      layout = blGlyphLeft;
      ddPos = dpRight;
    }
  }
  p.Layout = layout;
  p.DropDownPos = ddPos;
  p.DropDownButton = FDropDownButton;
  p.AntiAlias = FAntiAlias;
  p.Spacing = FSpacing;
  p.WordWrap = FWordWrap;
  p.Rounded = FRounded;
  p.Notes = FNotes.get();
  p.NotesFont = FNotesFont.get();
  p.MarginHorz = FMarginHorz;
  p.MarginVert = FMarginVert;
  p.Trimming = FTrimming;
  p.Icon = FIcon.get();
  // 4. Measure.
  p.MeasureOnly = true;
  TSize sz{0, 0};
  DrawGlowButton(p, sz);
  // 5. Margins and the drop-down part.
  sz.cx += 3 * FSpacing + 2 * FMarginHorz + 2;
  // As for the width, the margins count on both sides. With a content height of 20, a spacing of 2
  // and a margin of 2 this gives 28.
  sz.cy += 2 * FSpacing + 2 * FMarginVert;
  if (FDropDownButton) {
    if (ddPos == dpBottom)
      sz.cy += DropDownPartSize;
    else
      sz.cx += DropDownPartSize;
  }
  Size = sz;
}

// ---- Styles and colour tones ------------------------------------------------------------------

namespace {
struct TStateColors {
  TColor C, CT, CM, CMT, B;
};
constexpr TColor Keep = TColor(-0x7FFFFFFF);  // a cell that leaves the property as it is
void SetNormal(TGlowButtonAppearance* a, const TStateColors& s) {
  a->SetColor(s.C);
  a->SetColorTo(s.CT);
  a->SetColorMirror(s.CM);
  a->SetColorMirrorTo(s.CMT);
  // A border given as Keep is left alone, so a style can set face colours without touching the
  // border of the earlier style.
  if (s.B != Keep) a->SetBorderColor(s.B);
}
void SetHot(TGlowButtonAppearance* a, const TStateColors& s) {
  a->SetColorHot(s.C);
  a->SetColorHotTo(s.CT);
  a->SetColorMirrorHot(s.CM);
  a->SetColorMirrorHotTo(s.CMT);
  if (s.B != Keep) a->SetBorderColorHot(s.B);
}
void SetDownColors(TGlowButtonAppearance* a, const TStateColors& s) {
  a->SetColorDown(s.C);
  a->SetColorDownTo(s.CT);
  a->SetColorMirrorDown(s.CM);
  a->SetColorMirrorDownTo(s.CMT);
  if (s.B != Keep) a->SetBorderColorDown(s.B);
}
void SetChecked(TGlowButtonAppearance* a, const TStateColors& s) {
  a->SetColorChecked(s.C);
  a->SetColorCheckedTo(s.CT);
  a->SetColorMirrorChecked(s.CM);
  a->SetColorMirrorCheckedTo(s.CMT);
  if (s.B != Keep) a->SetBorderColorChecked(s.B);
}
void SetDisabledColors(TGlowButtonAppearance* a, const TStateColors& s) {
  a->SetColorDisabled(s.C);
  a->SetColorDisabledTo(s.CT);
  a->SetColorMirrorDisabled(s.CM);
  a->SetColorMirrorDisabledTo(s.CMT);
  if (s.B != Keep) a->SetBorderColorDisabled(s.B);
}
// One colour in all four places gives a flat face, whatever gradient is set.
TStateColors All(TColor c, TColor b) { return {c, c, c, c, b}; }
constexpr TColor RGBc(int r, int g, int b) { return RGBColor(r, g, b); }
}  // namespace

void TAdvCustomGlowButton::SetComponentStyle(TKSStyle AStyle) {
  TGlowButtonAppearance* a = FAppearance.get();
  // These styles show their hover over the parent's background, so Paint draws the parent even
  // under the mouse when the button is transparent.
  a->TranspHover = AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver || AStyle == tsOffice2010Black ||
                   AStyle == tsOffice2013White || AStyle == tsOffice2013LightGray || AStyle == tsOffice2013Gray;
  FCompStyle = AStyle;
  // Reset first, because the Windows 8 and Office 2013 branches set white; without this it would
  // remain after a change to another style.
  a->SetTextColorChecked(clBlack);
  SetRounded(!(AStyle == tsCustom || AStyle == tsWindows8 || AStyle == tsOffice2013White ||
               AStyle == tsOffice2013LightGray || AStyle == tsOffice2013Gray));

  // The custom and terminal styles keep their gradients; the others get vertical ones for each
  // state but the disabled.
  if (AStyle != tsCustom && AStyle != tsTerminal) {
    a->SetGradient(ggVertical);
    a->SetGradientMirror(ggVertical);
    a->SetGradientHot(ggVertical);
    a->SetGradientMirrorHot(ggVertical);
    a->SetGradientDown(ggVertical);
    a->SetGradientMirrorDown(ggVertical);
    a->SetGradientChecked(ggVertical);
    a->SetGradientMirrorChecked(ggVertical);
  }

  switch (AStyle) {
    case tsOffice2003Blue: case tsOffice2003Silver: case tsOffice2003Olive: case tsOffice2003Classic:
    case tsOffice2007Luna: case tsOffice2007Obsidian: case tsWhidbey: case tsOffice2007Silver: {
      // The eight styles differ in their normal colours alone, chosen here; the other looks are
      // shared and follow after this inner switch.
      switch (AStyle) {
        case tsOffice2003Blue: case tsOffice2007Luna:
          SetNormal(a, {RGBc(200, 219, 238), RGBc(201, 221, 246), RGBc(192, 212, 237), RGBc(208, 225, 247),
                        RGBc(155, 185, 224)});
          break;
        case tsOffice2003Silver:
          SetNormal(a, {RGBc(226, 233, 230), RGBc(216, 216, 230), RGBc(226, 233, 230), RGBc(179, 178, 200),
                        RGBc(118, 116, 146)});
          break;
        case tsOffice2003Olive:
          SetNormal(a, {RGBc(234, 240, 207), RGBc(234, 240, 207), RGBc(234, 240, 207), RGBc(177, 192, 140),
                        RGBc(177, 192, 140)});
          break;
        case tsOffice2003Classic:
          SetNormal(a, {RGBc(255, 255, 255), RGBc(213, 209, 201), RGBc(255, 255, 255), RGBc(213, 209, 201),
                        RGBc(0, 0, 0)});
          break;
        case tsOffice2007Obsidian:
          SetNormal(a, {RGBc(214, 222, 223), RGBc(219, 226, 228), RGBc(206, 213, 215), RGBc(224, 229, 231),
                        RGBc(178, 188, 192)});
          break;
        case tsWhidbey:
          SetNormal(a, {RGBc(255, 255, 255), RGBc(240, 237, 223), RGBc(240, 237, 223), RGBc(240, 237, 223),
                        RGBc(172, 168, 153)});
          break;
        default:  // tsOffice2007Silver
          SetNormal(a, {RGBc(241, 243, 243), RGBc(243, 245, 245), RGBc(231, 234, 238), RGBc(246, 247, 248),
                        RGBc(201, 202, 204)});
          break;
      }
      // The orange hot, down and checked looks.
      SetHot(a, {RGBc(255, 253, 235), RGBc(255, 236, 172), RGBc(255, 218, 89), RGBc(255, 233, 164),
                 RGBc(219, 206, 153)});
      SetDownColors(a, {RGBc(241, 175, 118), RGBc(243, 144, 65), RGBc(241, 114, 14), RGBc(253, 159, 76),
                        RGBc(123, 102, 69)});
      // Just the three Office 2007 styles bring a checked border of their own; the others in this
      // group keep the one already set.
      const bool checkedBorder =
          AStyle == tsOffice2007Luna || AStyle == tsOffice2007Obsidian || AStyle == tsOffice2007Silver;
      SetChecked(a, {RGBc(251, 219, 181), RGBc(254, 199, 120), RGBc(253, 235, 159), RGBc(254, 180, 86),
                     checkedBorder ? RGBc(123, 102, 69) : Keep});
      break;
    }
    case tsWindowsXP:
      SetNormal(a, {RGBc(255, 255, 255), RGBc(220, 216, 185), RGBc(220, 216, 185), RGBc(220, 216, 185),
                    RGBc(220, 216, 185)});
      SetHot(a, All(RGBc(198, 211, 239), clHighlight));
      SetDownColors(a, All(RGBc(132, 146, 181), clHighlight));
      SetChecked(a, All(RGBc(220, 216, 185), RGBc(0, 0, 0)));
      break;
    case tsWindowsVista:
      SetNormal(a, {RGBc(241, 248, 253), RGBc(241, 248, 253), RGBc(213, 239, 252), RGBc(241, 248, 253),
                    RGBc(153, 222, 253)});
      // The missing first colour borrows its partner in FillGlowHalf, so the upper half is flat.
      SetHot(a, {clNone, RGBc(240, 250, 255), RGBc(240, 250, 255), RGBc(240, 250, 255), RGBc(218, 242, 252)});
      SetDownColors(a, {RGBc(213, 239, 252), RGBc(213, 239, 252), RGBc(227, 244, 253), RGBc(227, 244, 253),
                        RGBc(154, 223, 254)});
      SetChecked(a, {RGBc(213, 239, 252), RGBc(198, 233, 250), RGBc(162, 218, 247), RGBc(211, 237, 251),
                     RGBc(154, 223, 254)});
      break;
    case tsWindows7:
      SetNormal(a, {RGBc(220, 235, 252), RGBc(193, 219, 252), RGBc(193, 219, 252), RGBc(193, 219, 252),
                    RGBc(125, 162, 206)});
      SetHot(a, {RGBc(250, 251, 253), RGBc(235, 243, 253), RGBc(235, 243, 253), RGBc(250, 251, 253),
                 RGBc(184, 214, 251)});
      SetDownColors(a, {RGBc(220, 235, 252), RGBc(193, 219, 252), RGBc(193, 219, 252), RGBc(220, 235, 252),
                        RGBc(125, 162, 206)});
      SetChecked(a, {RGBc(250, 251, 253), RGBc(235, 243, 253), RGBc(220, 235, 252), RGBc(220, 235, 252),
                     clHighlight});
      break;
    case tsTerminal:
      // System colours are stored as they are and resolved when painting, so this style follows
      // the user's colour scheme.
      SetNormal(a, All(clBtnFace, Keep));
      SetHot(a, All(RGBc(192, 192, 192), RGBc(128, 128, 128)));
      SetDownColors(a, All(clHighlight, clHighlight));
      SetChecked(a, All(RGBc(128, 128, 128), RGBc(128, 128, 128)));
      break;
    case tsOffice2010Blue: case tsOffice2010Silver: case tsOffice2010Black:
      if (AStyle == tsOffice2010Blue)
        SetNormal(a, {RGBc(239, 246, 253), RGBc(199, 218, 240), RGBc(199, 218, 240), RGBc(199, 218, 240),
                      RGBc(159, 178, 199)});
      else if (AStyle == tsOffice2010Silver)
        SetNormal(a, {RGBc(255, 255, 255), RGBc(224, 229, 237), RGBc(224, 229, 237), RGBc(224, 229, 237),
                      RGBc(200, 205, 210)});
      else
        SetNormal(a, {RGBc(191, 191, 191), RGBc(145, 145, 145), RGBc(145, 145, 145), RGBc(145, 145, 145),
                      RGBc(109, 109, 109)});
      SetHot(a, {RGBc(253, 227, 138), RGBc(253, 249, 217), RGBc(253, 249, 217), RGBc(253, 227, 138),
                 RGBc(241, 202, 88)});
      SetDownColors(a, {RGBc(255, 208, 108), RGBc(255, 238, 123), RGBc(255, 238, 123), RGBc(255, 208, 108),
                        RGBc(194, 138, 48)});
      SetChecked(a, {RGBc(253, 249, 217), RGBc(255, 208, 108), RGBc(255, 208, 108), RGBc(255, 208, 108),
                     RGBc(194, 138, 48)});
      break;
    case tsWindows8:
      // With clNone as the second colour of each pair, FillGlowHalf paints flat halves. Both
      // halves share one colour, so the whole face is even.
      SetNormal(a, {RGBc(245, 246, 247), clNone, RGBc(245, 246, 247), clNone, RGBc(226, 227, 228)});
      SetHot(a, {RGBc(232, 239, 247), clNone, RGBc(232, 239, 247), clNone, RGBc(164, 206, 249)});
      SetDownColors(a, {RGBc(201, 224, 247), clNone, RGBc(201, 224, 247), clNone, RGBc(98, 162, 228)});
      SetChecked(a, {RGBc(38, 160, 218), clNone, RGBc(38, 160, 218), clNone, RGBc(38, 160, 218)});
      // Disabled colours are set by the Windows 8 and Office 2013 branches alone; the other styles
      // leave those of the appearance untouched.
      SetDisabledColors(a, {RGBc(247, 247, 247), clNone, RGBc(247, 247, 247), clNone, Keep});
      a->SetTextColorChecked(RGBc(255, 255, 255));
      break;
    case tsOffice2013White: case tsOffice2013LightGray: case tsOffice2013Gray:
      if (AStyle == tsOffice2013White)
        SetNormal(a, {RGBc(255, 255, 255), clNone, RGBc(255, 255, 255), clNone, RGBc(212, 212, 212)});
      else if (AStyle == tsOffice2013LightGray)
        SetNormal(a, {RGBc(246, 246, 246), clNone, RGBc(246, 246, 246), clNone, RGBc(198, 198, 198)});
      else
        SetNormal(a, {RGBc(229, 229, 229), clNone, RGBc(229, 229, 229), clNone, RGBc(171, 171, 171)});
      SetHot(a, {RGBc(228, 240, 252), clNone, RGBc(228, 240, 252), clNone, RGBc(126, 180, 234)});
      SetDownColors(a, {RGBc(200, 226, 252), clNone, RGBc(200, 226, 252), clNone, RGBc(86, 157, 229)});
      SetChecked(a, {RGBc(51, 153, 255), clNone, RGBc(51, 153, 255), clNone, RGBc(51, 153, 255)});
      SetDisabledColors(a, {RGBc(238, 238, 238), clNone, RGBc(238, 238, 238), clNone, RGBc(172, 172, 172)});
      a->SetTextColorChecked(RGBc(255, 255, 255));
      break;
    case tsCustom:
      // The custom style changes no colour, so what the appearance holds stays in force.
      break;
  }
  Invalidate();
  if (FShortCutHint) {
    FShortCutHint->SetColor(clWhite);
    FShortCutHint->SetColorTo(a->Color());
  }
}

void TAdvCustomGlowButton::SetColorTones(TColorTones ATones) {
  TGlowButtonAppearance* a = FAppearance.get();
  a->SetColor(ATones.Background.BrushColor);
  a->SetColorMirror(ATones.Background.BrushColor);
  // An empty second colour makes FillGlowHalf repeat the first, which gives the flat look of the
  // tones.
  a->SetColorTo(clNone);
  a->SetColorMirrorTo(clNone);
  a->SetBorderColor(ATones.Background.BorderColor);

  a->SetColorHot(ATones.Hover.BrushColor);
  a->SetColorMirrorHot(ATones.Hover.BrushColor);
  a->SetColorHotTo(clNone);
  a->SetColorMirrorHotTo(clNone);
  a->SetBorderColorHot(ATones.Hover.BorderColor);
  a->SetTextColorHot(ATones.Hover.TextColor);

  a->SetTextColorDown(ATones.Selected.TextColor);
  a->SetColorDown(ATones.Selected.BrushColor);
  a->SetColorMirrorDown(ATones.Selected.BrushColor);
  a->SetColorDownTo(clNone);
  a->SetColorMirrorDownTo(clNone);
  a->SetBorderColorDown(ATones.Selected.BorderColor);

  // A disabled button keeps the background tone and shows its state through the border, which
  // takes the disabled text colour.
  a->SetColorDisabled(ATones.Background.BrushColor);
  a->SetColorDisabledTo(ATones.Background.BrushColor);
  a->SetColorMirrorDisabled(ATones.Background.BrushColor);
  a->SetColorMirrorDisabledTo(ATones.Background.BrushColor);
  a->SetBorderColorDisabled(ATones.Disabled.TextColor);

  a->SetColorChecked(ATones.Selected.BrushColor);
  a->SetColorCheckedTo(clNone);
  // Both mirror colours may be empty here: Paint fills them from the upper pair, so the checked
  // face comes out in one colour.
  a->SetColorMirrorChecked(clNone);
  a->SetColorMirrorCheckedTo(clNone);
  a->SetBorderColorChecked(ATones.Selected.BorderColor);

  // Flat tones do not animate: the interval is shared by every glow button.
  GlowAnimationInterval = 0;
  SetRounded(false);
  // This changes the button's own font, not a painting copy, so the colour stays until it is set
  // again.
  Font()->SetColor(ATones.Background.TextColor);
  Font()->SetName(DefaultUIFontName());
}

// ---- Published properties ----------------------------------------------------------------------
// Readable and writable by name, for language, theme and customizer files.

namespace {
// Builds the published name, the getter and the setter from one word: ColorHot gives u"ColorHot",
// ColorHot and SetColorHot. A property fits this macro only if its accessors follow that pattern.
#define KS_GLOW_COLOR(Name) .Color(u## #Name, &TGlowButtonAppearance::Name, &TGlowButtonAppearance::Set##Name)
#define KS_GLOW_GRADIENT(Name)                                                        \
  .Enum(u## #Name, &TGlowButtonAppearance::Name, &TGlowButtonAppearance::Set##Name, \
        {u"ggRadial", u"ggVertical", u"ggDiagonalForward", u"ggDiagonalBackward"})
// An object at namespace scope: its chain of calls runs during static initialisation, so it must
// not depend on objects from other source files being ready.
const auto appearanceProps = TPublished<TGlowButtonAppearance>()
    KS_GLOW_COLOR(BorderColor) KS_GLOW_COLOR(BorderColorHot) KS_GLOW_COLOR(BorderColorDown)
    KS_GLOW_COLOR(BorderColorChecked) KS_GLOW_COLOR(BorderColorDisabled) KS_GLOW_COLOR(BorderColorFocused)
    KS_GLOW_COLOR(Color) KS_GLOW_COLOR(ColorTo) KS_GLOW_COLOR(ColorChecked) KS_GLOW_COLOR(ColorCheckedTo)
    KS_GLOW_COLOR(ColorDisabled) KS_GLOW_COLOR(ColorDisabledTo) KS_GLOW_COLOR(ColorDown) KS_GLOW_COLOR(ColorDownTo)
    KS_GLOW_COLOR(ColorHot) KS_GLOW_COLOR(ColorHotTo) KS_GLOW_COLOR(ColorMirror) KS_GLOW_COLOR(ColorMirrorTo)
    KS_GLOW_COLOR(ColorMirrorHot) KS_GLOW_COLOR(ColorMirrorHotTo) KS_GLOW_COLOR(ColorMirrorDown)
    KS_GLOW_COLOR(ColorMirrorDownTo) KS_GLOW_COLOR(ColorMirrorChecked) KS_GLOW_COLOR(ColorMirrorCheckedTo)
    KS_GLOW_COLOR(ColorMirrorDisabled) KS_GLOW_COLOR(ColorMirrorDisabledTo) KS_GLOW_GRADIENT(Gradient)
    KS_GLOW_GRADIENT(GradientMirror) KS_GLOW_GRADIENT(GradientHot) KS_GLOW_GRADIENT(GradientMirrorHot)
    KS_GLOW_GRADIENT(GradientDown) KS_GLOW_GRADIENT(GradientMirrorDown) KS_GLOW_GRADIENT(GradientChecked)
    KS_GLOW_GRADIENT(GradientMirrorChecked) KS_GLOW_GRADIENT(GradientDisabled)
    KS_GLOW_GRADIENT(GradientMirrorDisabled)
    .Bool(u"SystemFont", &TGlowButtonAppearance::SystemFont, &TGlowButtonAppearance::SetSystemFont)
    KS_GLOW_COLOR(TextColorChecked) KS_GLOW_COLOR(TextColorDown) KS_GLOW_COLOR(TextColorHot);
#undef KS_GLOW_COLOR
#undef KS_GLOW_GRADIENT

using TB = TAdvCustomGlowButton;
// Entries made with Object have a getter and no setter. The button keeps its own notes, fonts and
// pictures, and their contents are edited in place.
const auto buttonProps =
    TPublished<TAdvCustomGlowButton>()
        .Str(u"Caption", [](const TB& b) { return b.Caption(); }, [](TB& b, const String& v) { b.SetCaption(v); })
        .Str(u"Hint", [](const TB& b) { return b.Hint(); }, [](TB& b, const String& v) { b.SetHint(v); })
        .Bool(u"ShowHint", [](const TB& b) { return b.ShowHint(); }, [](TB& b, bool v) { b.SetShowHint(v); })
        .Enum(u"AntiAlias", &TB::AntiAlias, &TB::SetAntiAlias, {u"aaNone", u"aaClearType", u"aaAntiAlias"})
        .Bool(u"AutoSize", &TB::AutoSize, &TB::SetAutoSize)
        .Bool(u"Cancel", &TB::Cancel, &TB::SetCancel)
        .Bool(u"Default", &TB::Default, &TB::SetDefault)
        .Int(u"ImageIndex", &TB::ImageIndex, &TB::SetImageIndex)
        .Enum(u"FocusType", &TB::FocusType, &TB::SetFocusType, {u"ftBorder", u"ftHot", u"ftHotBorder", u"ftNone"})
        .Int(u"MarginVert", &TB::MarginVert, &TB::SetMarginVert)
        .Int(u"MarginHorz", &TB::MarginHorz, &TB::SetMarginHorz)
        .Int(u"ModalResult", &TB::ModalResult, &TB::SetModalResult)
        .Object(u"Notes", &TB::Notes)
        .Object(u"NotesFont", &TB::NotesFont)
        .Object(u"OfficeHint", &TB::OfficeHint)
        .Object(u"Picture", &TB::Picture)
        .Object(u"DisabledPicture", &TB::DisabledPicture)
        .Object(u"HotPicture", &TB::HotPicture)
        .Enum(u"Position", &TB::Position, &TB::SetPosition, {u"bpStandalone", u"bpLeft", u"bpMiddle", u"bpRight"})
        .Int(u"InitRepeatPause", &TB::InitRepeatPause, &TB::SetInitRepeatPause)
        .Int(u"RepeatPause", &TB::RepeatPause, &TB::SetRepeatPause)
        .Bool(u"RepeatClick", &TB::RepeatClick, &TB::SetRepeatClick)
        .Bool(u"Rounded", &TB::Rounded, &TB::SetRounded)
        .Str(u"ShortCutHint", &TB::ShortCutHint, &TB::SetShortCutHint)
        .Bool(u"ShowCaption", &TB::ShowCaption, &TB::SetShowCaption)
        .Bool(u"ShowDisabled", &TB::ShowDisabled, &TB::SetShowDisabled)
        .Int(u"Spacing", &TB::Spacing, &TB::SetSpacing)
        .Bool(u"Transparent", &TB::Transparent, &TB::SetTransparent)
        .Str(u"Version", &TB::Version, &TB::SetVersion)
        .Bool(u"WordWrap", &TB::WordWrap, &TB::SetWordWrap);

using TG = TAdvGlowButton;
// Adds what TAdvGlowButton publishes beyond the list above. Down is written through SetDown, so
// the rules for groups and plain buttons hold for values set by name as well.
const auto glowProps =
    TPublished<TAdvGlowButton>()
        .Bool(u"AllowAllUp", &TG::AllowAllUp, &TG::SetAllowAllUp)
        .Bool(u"AlwaysShowAccel", &TG::AlwaysShowAccel, &TG::SetAlwaysShowAccel)
        .Object(u"Appearance", &TG::Appearance)
        .Bool(u"Down", &TG::Down, [](TG& b, bool v) { b.SetDown(v); })
        .Bool(u"Enabled", [](const TG& b) { return b.Enabled(); }, [](TG& b, bool v) { b.SetEnabled(v); })
        .Int(u"GroupIndex", &TG::GroupIndex, &TG::SetGroupIndex)
        .Enum(u"Layout", &TG::Layout, &TG::SetLayout,
              {u"blGlyphLeft", u"blGlyphTop", u"blGlyphRight", u"blGlyphBottom", u"blGlyphLeftAdjusted",
               u"blGlyphRightAdjusted", u"blGlyphTopAdjusted", u"blGlyphBottomAdjusted"})
        .Enum(u"Style", &TG::Style, &TG::SetStyle, {u"bsButton", u"bsCheck"})
        .Enum(u"MaxButtonSizeState", &TG::MaxButtonSizeState, &TG::SetMaxButtonSizeState,
              {u"bsGlyph", u"bsLabel", u"bsLarge"})
        .Enum(u"MinButtonSizeState", &TG::MinButtonSizeState, &TG::SetMinButtonSizeState,
              {u"bsGlyph", u"bsLabel", u"bsLarge"})
        .Bool(u"DropDownButton", &TG::DropDownButton, &TG::SetDropDownButton)
        .Enum(u"DropDownPosition", &TG::DropDownPosition, &TG::SetDropDownPosition, {u"dpRight", u"dpBottom"})
        .Enum(u"DropDownDirection", &TG::DropDownDirection, &TG::SetDropDownDirection, {u"ddDown", u"ddRight"})
        .Bool(u"DropDownSplit", &TG::DropDownSplit, &TG::SetDropDownSplit);
}  // namespace
