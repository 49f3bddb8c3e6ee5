/*
 * Paints the tabs, page backgrounds, progress bars and captions of a pager, and builds the
 * outlines of shaped tabs and insert buttons. A box-like body goes from DrawPagerVistaGradient
 * through PaintHalves to PaintHalf, which fills one half with GDI+; DrawShapedTab sends the same
 * two halves through a clip made by CreateTabPath. In both routines a visible progress bar takes
 * the place of the halves, and the border is stroked last. DrawTabText shortens a caption where
 * asked before measuring it, so the measured and the drawn text agree. The routines share no state
 * beyond their arguments.
 */
#include "ui/pager/AdvOfficePagerPainting.h"

#include <memory>

#include "ui/ribbon/RibbonPainting.h"

namespace AdvOfficePager {

namespace {

// Position and size in whole pixels, unlike TRect, which holds the right and bottom edges. F
// converts it for GDI+.
struct RectF {
  Integer X, Y, W, H;
};

// One half of a box: solid base, then a gradient brush over its fill rectangle.
struct Half {
  // Filled first, so pixels that the gradient's fill rectangle leaves out still get a colour.
  RectF Base;
  // Sets where the colours begin and end, apart from the area filled. A linear brush repeats
  // outside this rectangle, so a fill that reaches past it starts the gradient anew.
  RectF LinearBrush;  // with the colours From -> To
  TColor From, To;
  // Replaces LinearBrush for the two diagonal gradients; colours and fill rectangle stay the same.
  RectF DiagonalBrush;
  RectF LinearFill;
  // Carries SurroundColor on its boundary, while Centre carries CentreColor. A path gradient
  // paints nothing outside its path, so Base stays visible there.
  RectF Ellipse;
  TGPPointF Centre;
  TColor CentreColor, SurroundColor;
  RectF RadialFill;
  TGDIPGradient Gradient;
};

TGPRectF F(const RectF& R) { return MakeGPRectF(Single(R.X), Single(R.Y), Single(R.W), Single(R.H)); }

// Fills the base and then exactly one gradient over it. AcrossIsVertical is true for top and
// bottom tabs, whose depth runs vertically.
void PaintHalf(TGPGraphics& G, const Half& Hf, TColor BaseColor, bool AcrossIsVertical) {
  TGPSolidBrush Solid(ColorToARGB(BaseColor));
  G.FillRectangle(&Solid, F(Hf.Base));
  if (Hf.Gradient == ggRadial) {
    TGPGraphicsPath Path;
    Path.AddEllipse(F(Hf.Ellipse));
    TGPPathGradientBrush Brush(&Path);
    Brush.SetCenterPoint(Hf.Centre);
    Brush.SetCenterColor(ColorToARGB(Hf.CentreColor));
    ARGB Surround = ColorToARGB(Hf.SurroundColor);
    // A single surround colour serves the whole boundary of the ellipse.
    Integer Count = 1;
    Brush.SetSurroundColors(&Surround, Count);
    G.FillRectangle(&Brush, F(Hf.RadialFill));
    return;
  }
  // Every gradient that is neither radial nor diagonal lands here, and its direction comes from
  // the side of the tab, not from the gradient's name: ggVertical on a left tab runs horizontally.
  LinearGradientMode Mode = AcrossIsVertical ? LinearGradientModeVertical : LinearGradientModeHorizontal;
  RectF BrushRect = Hf.LinearBrush;
  if (Hf.Gradient == ggDiagonalForward || Hf.Gradient == ggDiagonalBackward) {
    Mode = Hf.Gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal : LinearGradientModeBackwardDiagonal;
    BrushRect = Hf.DiagonalBrush;
  }
  TGPLinearGradientBrush Brush(F(BrushRect), ColorToARGB(Hf.From), ColorToARGB(Hf.To), Mode);
  G.FillRectangle(&Brush, F(Hf.LinearFill));
}

}  // namespace

// R is a copy, so the adjustments per side below do not reach the caller. Position is the side to
// paint for, which DrawShapedTab may pass as tpTop for a side tab.
void DrawTabProgress(TTabProgress* Progress, TGPGraphics* Graphics, TRect R, bool Rotated, TTabPosition Position) {
  if (!Progress || !Graphics) return;
  switch (Position) {
    case tpTop: R.Top += 1; R.Right += 2; break;
    case tpBottom: R.Right += 1; break;
    case tpLeft: R.Bottom -= 1; break;
    case tpRight: R.Right += 2; break;
  }
  // The bar runs up or down only on a rotated side tab; otherwise it fills from left to right. The
  // colour gradient runs across the bar, at right angles to its progress.
  const bool Vertical = (Position == tpLeft || Position == tpRight) && Rotated;
  const LinearGradientMode Mode = Vertical ? LinearGradientModeHorizontal : LinearGradientModeVertical;
  TColor C1 = Progress->Color(), C2 = Progress->ColorTo();
  TColor D1 = Progress->CompleteColor(), D2 = Progress->CompleteColorTo();
  // On the right side the outer edge is the right one, so swapping puts Color there, as the mirror
  // image of a left tab.
  if (Vertical && Position == tpRight) {
    std::swap(C1, C2);
    std::swap(D1, D2);
  }
  const Integer Length = Vertical ? R.Bottom - R.Top : R.Right - R.Left;
  // Counted from Min and kept inside the bar.
  const Integer Done = Progress->CompletedLength(Length);
  const TGPRectF Whole = MakeGPRectF(Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top));
  // Asks the property and not C2, because after the swap C2 holds Color and would hide a clNone.
  if (Progress->ColorTo() == clNone) {
    TGPSolidBrush B(ColorToARGB(Progress->Color()));
    Graphics->FillRectangle(&B, Whole);
  } else {
    TGPLinearGradientBrush B(Whole, ColorToARGB(C1), ColorToARGB(C2), Mode);
    Graphics->FillRectangle(&B, Whole);
  }
  // Nothing completed leaves just the background, and no gradient brush is built on an empty
  // rectangle.
  if (Done <= 0) return;
  TGPRectF Part;
  // A left tab fills from the bottom up, a right tab from the top down. With R from 0 to 100 after
  // the adjustment and Done 30, the left part covers 70 to 100 and the right part 0 to 30.
  if (!Vertical)
    Part = MakeGPRectF(Single(R.Left), Single(R.Top), Single(Done), Single(R.Bottom - R.Top));
  else if (Position == tpLeft)
    Part = MakeGPRectF(Single(R.Left), Single(R.Bottom - Done), Single(R.Right - R.Left), Single(Done));
  else
    Part = MakeGPRectF(Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(Done));
  if (Progress->CompleteColorTo() == clNone) {
    TGPSolidBrush B(ColorToARGB(Progress->CompleteColor()));
    Graphics->FillRectangle(&B, Part);
  } else {
    TGPLinearGradientBrush B(Part, ColorToARGB(D1), ColorToARGB(D2), Mode);
    Graphics->FillRectangle(&B, Part);
  }
}

namespace {

// The two halves of a box (main at the outer edge, mirror at the inner edge).
// Bordered selects the main half's fill rectangle that leaves the border free.
void PaintHalves(TGPGraphics& G, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                 TColor ColorMirrorTo, bool Bordered, TGDIPGradient Gradient, TGDIPGradient GradientMirror,
                 bool Rotated, bool MultiLine, TTabPosition Position) {
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  // The halves round down: a height of 21 gives hH 10.
  const Integer W = Rt - L, H = B - T, hH = H / 2, hW = W / 2;
  // Serves only as a flag for the comparison in the tpTop case; the value 0 is never painted.
  const TColor BorderColor = Bordered ? TColor(0) : clNone;
    auto P = [](Single X, Single Y) { return TGPPointF{X, Y}; };
  Half Mirror{}, Main{};
  // The initialisers follow the field order of Half, so a new field there shifts every list here.
  // On each side the linear colours run from the outer edge inwards as Color, ColorTo,
  // ColorMirror, ColorMirrorTo, which is why tpBottom and tpRight swap From and To.
  switch (Position) {
    case tpTop:
      // For R of 100 by 20 at the origin the base is rows 10 to 20. The ellipse box is rows 10 to
      // 30, so its middle is the centre of the bottom edge, and a radial gradient spreads from the
      // inner edge.
      Mirror = {{L, T + hH, W, hH}, {L, T + hH, W, hH}, ColorMirror, ColorMirrorTo, {L, T + hH, W, hH},
                Rotated && !MultiLine ? RectF{L + 1, T + hH + 1, W - 1, hH + 1} : RectF{L + 1, T + hH + 1, W - 1, hH - 1},
                {L, T + hH, W, H}, P(L + hW, B), ColorMirrorTo, ColorMirror, {L + 1, T + hH, W - 1, hH + 1},
                GradientMirror};
      // The ellipse is moved up by half the height, which puts its middle on the outer edge.
      Main = {{L, T, W, hH}, {L, T, W, hH + 1}, Color, ColorTo, {L, T, W, H},
              BorderColor == clNone ? RectF{L, T + 1, W, hH} : RectF{L + 1, T + 1, W - 1, hH},
              {L, T - hH, W, H}, P(L + hW, T), ColorTo, Color, {L + 1, T + 1, W - 1, H - hH - 1}, Gradient};
      break;
    case tpBottom:
      Mirror = {{L, T, W, hH}, {L, T, W, hH}, ColorMirrorTo, ColorMirror, {L, T, W, hH}, {L + 1, T + 1, W - 1, hH + 1},
                {L, T, W, hH}, P(L + hW, T), ColorMirrorTo, ColorMirror, {L + 1, T, W - 1, hH + 1}, GradientMirror};
      // The brush starts one row before the fill, so the filled rows lie inside it and the
      // gradient does not repeat within them.
      Main = {{L, T + hH, W, hH}, {L, T + hH - 1, W, hH}, ColorTo, Color, {L, T + hH, W, H},
              {L + 1, T + hH, W - 1, hH - 1}, {L, B - hH, W, H}, P(L + hW, B), ColorTo, Color,
              {L + 1, T + hH + 1, W - 1, hH - 1}, Gradient};
      break;
    case tpLeft:
      // With L 0 and W 40 the linear fill runs from column 21 to 39 for multi-line tabs and to 42
      // otherwise.
      Mirror = {{L + hW, T, hW, H}, {L + hW, T, hW, H}, ColorMirror, ColorMirrorTo, {L + hW, T, hW, H},
                MultiLine ? RectF{L + hW + 1, T, hW - 2, H - 2} : RectF{L + hW + 1, T, hW + 1, H - 1},
                {L + hW, T, W, H}, P(Rt, T + hH), ColorMirrorTo, ColorMirror, {L + hW, T, hW + 1, H - 1},
                GradientMirror};
      Main = {{L, T, hW, H}, {L, T, hW, H}, Color, ColorTo, {L, T, W, H}, {L + 1, T + 1, hW - 1, H - 1},
              {L - hW, T, W, H}, P(L, T + hH), ColorTo, Color, {L + 1, T + 1, hW - 1, H - 1}, Gradient};
      break;
    case tpRight:
      Main = {{Rt - hW, T, hW, H}, {Rt - hW, T, hW, H}, ColorTo, Color, {Rt - hW, T, W, H},
              {Rt - hW, T + 1, hW, H - 1}, {Rt - hW, T, W, H}, P(Rt, T + hH), ColorTo, Color,
              {Rt - hW + 1, T + 1, hW - 1, H - 1}, Gradient};
      Mirror = {{L, T, hW, H}, {L, T, hW + 2, H}, ColorMirrorTo, ColorMirror, {L, T, hW, H}, {L, T, hW + 2, H - 1},
                {L - hW, T, W, H}, P(L, T + hH), ColorMirrorTo, ColorMirror, {L, T, hW + 1, H - 1}, GradientMirror};
      break;
  }
  const bool Across = Position == tpTop || Position == tpBottom;
  // The halves overlap and the later one wins. On the right side the mirror fill is hW + 2 wide:
  // with L 0 and W 40 it covers columns 20 and 21 of the main half, so it must come second. On the
  // other sides the main half comes last.
  if (Position == tpRight) {
    PaintHalf(G, Main, Color, Across);
    PaintHalf(G, Mirror, ColorMirror, Across);
  } else {
    PaintHalf(G, Mirror, ColorMirror, Across);
    PaintHalf(G, Main, Color, Across);
  }
}

}  // namespace

// Paints the body in one of three ways, progress bar, single colour or two halves, and then the
// border if there is one.
void DrawPagerVistaGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                            TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                            TGDIPGradient GradientMirror, bool RoundEdges, bool Rotated, TTabProgress* Progress,
                            bool OpenBorder, bool MultiLine, TTabPosition Position) {
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  const Integer W = Rt - L, H = B - T;
  TGPGraphics G(Canvas->Handle());
  if (Progress && Progress->Visible()) {
    // The width is cut by 2 because DrawTabProgress adds to it per side: for Rt 100 it gets 98,
    // which becomes 100 for top and right, 99 for bottom and stays 98 for left.
    DrawTabProgress(Progress, &G, Rect(L, T, Rt - 2, B), Rotated, Position);
  } else if (ColorTo == clNone && ColorMirror == clNone) {
    // Needs both ColorTo and ColorMirror to be clNone; ColorMirrorTo and the gradients are then
    // ignored. With just one of them clNone the halves are painted.
    TGPSolidBrush Solid(ColorToARGB(Color));
    G.FillRectangle(&Solid, MakeGPRectF(Single(L), Single(T), Single(W), Single(H)));
  } else {
    PaintHalves(G, R, Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor != clNone, Gradient, GradientMirror,
                Rotated, MultiLine, Position);
  }
  // Set after the body, so the fills are made without it and just the border is smoothed.
  G.SetSmoothingMode(SmoothingModeAntiAlias);
  if (BorderColor == clNone) return;
  TGPPen Pen(ColorToARGB(BorderColor), 1);
  // An open border takes precedence over RoundEdges and moves lines just outside R. With L 0 and W
  // 100 a top or bottom tab has its side lines at -1 and 100, where the closed box below has them
  // at 0 and 99.
  if (OpenBorder) {
    switch (Position) {
      case tpTop:
      case tpBottom: DrawRectPath(&G, &Pen, Single(L - 1), Single(T), Single(W + 1), Single(H - 1)); break;
      case tpLeft: DrawRectPath(&G, &Pen, Single(L), Single(T), Single(W), Single(H - 1)); break;
      case tpRight: DrawRectPath(&G, &Pen, Single(L - 1), Single(T), Single(W), Single(H - 1)); break;
    }
  } else if (RoundEdges) {
    DrawRoundRectPath(&G, &Pen, Single(L), Single(T), Single(W - 1), Single(H - 1), 3);
  } else {
    DrawRectPath(&G, &Pen, Single(L), Single(T), Single(W - 1), Single(H - 1));
  }
}

// Graphics and Font are used only with UseGDIP, and Canvas only without it, so the unused ones may
// be null.
String ShortenText(const String& Text, const TRect& R, bool UseGDIP, TGPGraphics* Graphics, TCanvas* Canvas,
                   TGPFont* Font, bool AddEllipsis, TTabPosition Direction, bool WordWrap) {
  if (WordWrap) return Text;
  const Integer Avail = (Direction == tpLeft || Direction == tpRight) ? R.Bottom - R.Top : R.Right - R.Left;
  const String Ellipsis = AddEllipsis ? u"..." : u"";
  String S = Text;
  if (UseGDIP) {
    // The format has no vertical flag, so the measured width is the length along the text, even
    // for a side tab whose available length is R's height.
    TGPStringFormat Format;
    auto Width = [&](const String& Str) {
      TGPRectF Box{};
      Graphics->MeasureString(Str, Integer(Str.size()), Font,
                              MakeGPRectF(Single(R.Left), Single(R.Top), 1000, Single(R.Bottom - R.Top)), &Format,
                              Box);
      return Box.Width;
    };
    // The whole text is tried first without the ellipsis. Two pixels stay free: with Avail 100 the
    // width must be below 98.
    if (Avail - 2 > Width(S)) return S;
    for (size_t i = 0; i <= Text.size(); ++i) {
      // The empty test keeps pop_back off an empty string; the result is then the ellipsis alone,
      // even if that is too wide. A text of 4 characters is cut at most 4 times.
      if (Avail - 2 > Width(S + Ellipsis) || S.empty()) break;
      S.pop_back();
    }
  } else {
    Canvas->RequireState(false, false, true);
    auto Right = [&](const String& Str) {
      // DT_CALCRECT draws nothing and sets the right edge to the text's end; as the box starts at
      // 0, that edge is the width.
      RECT Box{0, 0, 1000, 100};
      DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(Str.c_str()), Integer(Str.size()), &Box,
               DT_CALCRECT | DT_SINGLELINE);
      return Box.right;
    };
    if (Right(S) < Avail) return S;
    for (size_t i = 0; i <= Text.size(); ++i) {
      if (Right(S + Ellipsis) < Avail || S.empty()) break;
      S.pop_back();
    }
  }
  return S + Ellipsis;
}

// TextRect is set before the Draw test, so a measuring call gets the same box as a drawing one.
// For an empty caption, or a failure before measuring, it keeps its former value.
void DrawTabText(TCanvas* Canvas, TAlignment Alignment, const TRect& R, const String& Caption,
                 const String& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                 TTabPosition Direction, bool Ellipsis, bool WordWrap, TRect& TextRect) {
  if (Caption.empty() && WideCaption.empty()) return;
  String Text = Caption.empty() ? WideCaption : Caption;
  const TGPRectF Layout = MakeGPRectF(Single(R.Left), Single(R.Top), Single(R.Right - R.Left), Single(R.Bottom - R.Top));
  try {
    if (AntiAlias != aaNone) {
      TGPGraphics G(Canvas->Handle());
      String Family = Font->Name();
      {
        // The probe checks that the family exists before the real font is built; a missing one is
        // replaced by Arial.
        TGPFontFamily Probe(Family);
        if (Probe.lastResult == FontFamilyNotFound || Probe.lastResult == FontStyleNotFound) Family = u"Arial";
      }
      // The intersection passes on bold, italic and underline and drops any other style.
      TGPFont GFont(Family, Single(Font->Size()), Font->Style() * TFontStyles{fsBold, fsItalic, fsUnderline});
      G.SetSmoothingMode(SmoothingModeAntiAlias);
      TGPStringFormat Format(Direction == tpRight ? StringFormatFlagsDirectionVertical : 0);
      Format.SetAlignment(Alignment == taRightJustify ? StringAlignmentFar
                          : Alignment == taCenter   ? StringAlignmentCenter
                                                    : StringAlignmentNear);
      Format.SetLineAlignment(StringAlignmentCenter);
      // An ampersand in the caption underlines the next character instead of being drawn.
      Format.SetHotkeyPrefix(HotkeyPrefixShow);
      G.SetTextRenderingHint(AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias);
      if (Ellipsis) Text = ShortenText(Text, R, true, &G, Canvas, &GFont, true, Direction, WordWrap);
      TGPRectF Box{};
      G.MeasureString(Text, Integer(Text.size()), &GFont, Layout, &Format, Box);
      TextRect = Rect(Integer(Round(Box.X)), Integer(Round(Box.Y)), Integer(Round(Box.X + Box.Width)),
                      Integer(Round(Box.Y + Box.Height)));
      if (Draw) {
        TGPSolidBrush Brush(ColorToARGB(Enabled ? Font->Color() : TColor(0x808080)));
        G.DrawString(Text, Integer(Text.size()), &GFont, Layout, &Format, &Brush);
      }
    } else {
      Canvas->Font()->Assign(Font);
      if (Ellipsis) Text = ShortenText(Text, R, false, nullptr, Canvas, nullptr, true, Direction, WordWrap);
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->RequireState(false, true, true);  // the caption's font and colour into the device context
      // The very wide box keeps lines from being broken at the tab's width. It starts at the
      // corner of R whatever the alignment, and so does TextRect in this branch.
      RECT Box{LONG(Round(Layout.X)), LONG(Round(Layout.Y)), LONG(Round(Layout.X)) + 65535, LONG(Round(Layout.Y))};
      const Integer Height =
          DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &Box,
                   DT_CALCRECT | (Ellipsis ? DT_END_ELLIPSIS : DT_WORDBREAK));
      TextRect = Rect(Box.left, Box.top, Box.right, Box.top + Height);
      if (Draw) {
        // The shift by 3 pixels applies to drawing only; TextRect is without it.
        RECT D{LONG(Round(Layout.X)) + 3, LONG(Round(Layout.Y)), LONG(Round(Layout.X + Layout.Width)) + 3,
               LONG(Round(Layout.Y + Layout.Height))};
        Canvas->Brush()->SetStyle(bsClear);
        UINT Flags = DT_SINGLELINE | DT_VCENTER;
        if (Alignment == taRightJustify) Flags |= DT_RIGHT;
        if (Alignment == taCenter) Flags |= DT_CENTER;
        DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &D, Flags);
      }
    }
  } catch (...) {
    // A caption that cannot be measured or drawn leaves the tab blank.
  }
}

}  // namespace AdvOfficePager

namespace AdvOfficePager {

// Describes the outline once, as a top tab, and lets At place each point. For a tsRectangle top
// tab of 100 by 30 at the origin with Rounding 4 it runs from (0,30) up to (0,12), through (4,4)
// to (12,0), along to (88,0), through (96,4) to (100,12) and down to (100,30).
TGPGraphicsPath* CreateTabPath(const TRect& R, TAdvTabShape Shape, Integer Rounding, bool RotateLeftRight,
                               TTabPosition Position) {
  const bool Side = Position == tpLeft || Position == tpRight;
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  const Integer Len = Side ? H : W, D = Side ? W : H;
  const Integer a = Rounding, q = Rounding / 2;
  const Integer t = Side ? (RotateLeftRight ? W / 3 : H / 3) : H / 3;
  // The outline of a top tab in (along, depth from the outer edge), turned
  // onto the real side.
  auto At = [&](Integer u, Integer v) -> TGPPointF {
    // In a rectangle of 100 by 30 at the origin, At(10, 5) is (10,5) for top, (10,25) for bottom,
    // (5,20) for left and (95,10) for right. A left tab thus runs upwards and a right tab
    // downwards.
    switch (Position) {
      case tpTop: return TGPPointF{Single(R.Left + u), Single(R.Top + v)};
      case tpBottom: return TGPPointF{Single(R.Left + u), Single(R.Bottom - v)};
      case tpLeft: return TGPPointF{Single(R.Left + v), Single(R.Bottom - u)};
      case tpRight: break;
    }
    return TGPPointF{Single(R.Right - v), Single(R.Top + u)};
  };
  auto* Path = new TGPGraphicsPath();
  auto Line = [&](TGPPointF A, TGPPointF B) { Path->AddLine(A, B); };
  auto Spline = [&](TGPPointF A, TGPPointF B, TGPPointF C) {
    const TGPPointF Pts[3] = {A, B, C};
    TGPPoint IPts[3] = {{Integer(Pts[0].X), Integer(Pts[0].Y)}, {Integer(Pts[1].X), Integer(Pts[1].Y)},
                        {Integer(Pts[2].X), Integer(Pts[2].Y)}};
    // A cardinal spline passes through all its points, so the corner really touches the middle
    // one.
    Path->AddCurve(IPts, 3, 0.8f);
  };
  const bool LeftRamp = Shape == tsLeftRamp || Shape == tsLeftRightRamp;
  const bool RightRamp = Shape == tsRightRamp || Shape == tsLeftRightRamp;
  const Integer lc = LeftRamp ? a : (Shape == tsRectangle ? a : q);   // corner size on the plain left side
  const Integer rc = RightRamp ? a : (Shape == tsRectangle ? a : q);
  if (LeftRamp) {
    // With Rounding 4 and t 10 the ramp reaches the outer edge 22 pixels along, where TopFrom
    // continues.
    Path->AddBezier(At(0, D), At(3 * a, D - a), At(t, a), At(3 * a + t, 0));
  } else {
    Line(At(0, D), At(0, 3 * lc));
    Spline(At(0, 3 * lc), At(lc, lc), At(3 * lc, 0));
  }
  // The tab must be long enough for TopFrom to stay at or before TopTo, or the line runs
  // backwards: two tsRectangle corners with Rounding 4 need a length of 24.
  const Integer TopFrom = LeftRamp ? 3 * a + t : 3 * lc;
  const Integer TopTo = RightRamp ? Len - 3 * a - t : Len - 3 * rc;
  Line(At(TopFrom, 0), At(TopTo, 0));
  if (RightRamp) {
    Path->AddBezier(At(Len - 3 * a - t, 0), At(Len - t, a), At(Len - 3 * a, D - a), At(Len, D));
    Line(At(Len, D), At(0, D));
  } else {
    Spline(At(Len - 3 * rc, 0), At(Len - rc, rc), At(Len, 3 * rc));
    Line(At(Len, 3 * rc), At(Len, D));
  }
  Path->CloseFigure();
  return Path;
}

void DrawShapedTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                   TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror,
                   TAdvTabShape Shape, Integer Rounding, bool RotateLeftRight, TTabPosition Position,
                   TTabProgress* Progress) {
  TGPGraphics G(Canvas->Handle());
  std::unique_ptr<TGPGraphicsPath> Path(CreateTabPath(R, Shape, Rounding, RotateLeftRight, Position));
  // PaintHalves and DrawTabProgress know only rectangles; the clip gives their fill the tab's
  // shape.
  G.SetClip(Path.get());
  TTabPosition Effective = Position;
  // A side tab that is not rotated is coloured from top to bottom like a top tab, while its
  // outline keeps the real side.
  if ((Position == tpLeft || Position == tpRight) && !RotateLeftRight) Effective = tpTop;
  if (Progress && Progress->Visible())
    DrawTabProgress(Progress, &G, R, RotateLeftRight, Effective);
  else
    PaintHalves(G, R, Color, ColorTo, ColorMirror, ColorMirrorTo, true, Gradient, GradientMirror, RotateLeftRight,
                false, Effective);
  if (Rounding > 0) G.SetSmoothingMode(SmoothingModeAntiAlias);
  if (BorderColor == clNone) return;
  // The pen is centred on the outline, so with the clip in place its outer half would be cut off.
  G.ResetClip();
  TGPPen Pen(ColorToARGB(BorderColor), 1.6f);
  G.DrawPath(&Pen, Path.get());
}

TGPGraphicsPath* CreateInsertButtonPath(const TRect& R, Integer Kind, Integer Radius, TTabPosition Position) {
  auto* Path = new TGPGraphicsPath();
  // Keeps the radius between 1 and 6, so the arcs below never get an empty box: 0 becomes 1 and 10
  // becomes 6.
  const Integer r = std::min<Integer>(std::max<Integer>(Radius, 1), 6);
  const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  if (Kind == 0) {
    const bool Horz = Position == tpTop || Position == tpBottom;
    // The box is inset along the row of tabs only: left and right for top and bottom tabs, top and
    // bottom for side tabs.
    const Single X0 = Single(Horz ? L + 2 : L), X1 = Single(Horz ? Rt - 1 : Rt);
    const Single Y0 = Single(Horz ? T : T + 2), Y1 = Single(Horz ? B : B - 2);
    const Single Rr = Single(r), D = Single(2 * r);
    Path->AddLine(X0 + Rr, Y0, X1 - Rr, Y0);
    // Angles are in degrees, clockwise from the right; 270 with a sweep of 90 is the top right
    // corner. The lines and arcs go round clockwise, each starting where the last one ended.
    Path->AddArc(X1 - D, Y0, D, D, 270, 90);
    Path->AddLine(X1, Y0 + Rr, X1, Y1 - Rr);
    Path->AddArc(X1 - D, Y1 - D, D, D, 0, 90);
    Path->AddLine(X1 - Rr, Y1, X0 + Rr, Y1);
    Path->AddArc(X0, Y1 - D, D, D, 90, 90);
    Path->AddLine(X0, Y1 - Rr, X0, Y0 + Rr);
    Path->AddArc(X0, Y0, D, D, 180, 90);
    Path->CloseFigure();
  } else if (Kind == 3) {
    // A leads along one side and C returns along the other, starting where A ends. For tpTop with
    // R of 20 by 16 at the origin and r 3, A is (0,0), (15,1), (20,16) and C is (20,16), (5,15),
    // (0,0).
    TGPPoint A[3], C[3];
    switch (Position) {
      case tpTop:
        A[0] = {L, T}, A[1] = {Rt - r - 2, T + 1}, A[2] = {Rt, B};
        C[0] = {Rt, B}, C[1] = {L + r + 2, B - 1}, C[2] = {L, T};
        break;
      case tpBottom:
        A[0] = {Rt, T}, A[1] = {L + r + 2, T + 1}, A[2] = {L, B};
        C[0] = {L, B}, C[1] = {Rt - r - 2, B - 1}, C[2] = {Rt, T};
        break;
      case tpLeft:
        A[0] = {L, T}, A[1] = {Rt - r, T + r}, A[2] = {Rt, B};
        C[0] = {Rt, B}, C[1] = {L + r, B - r}, C[2] = {L, T};
        break;
      case tpRight:
        A[0] = {Rt, T}, A[1] = {L + r, T + r}, A[2] = {L, B};
        C[0] = {L, B}, C[1] = {Rt - r, B - r}, C[2] = {Rt, T};
        break;
    }
    Path->AddCurve(A, 3, 0.3f);
    Path->AddCurve(C, 3, 0.3f);
    Path->CloseFigure();
  }
  return Path;
}

}  // namespace AdvOfficePager
