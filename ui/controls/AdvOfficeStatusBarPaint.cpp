// The status bar's painter: panel backgrounds, splitters, size grip, the
// content of every panel style, the progress bar and shortened paths.
#include <algorithm>
#include <cmath>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "ui/controls/AdvOfficeStatusBar.h"

using namespace AdvOfficeStatusBar;

namespace {
// Pen and brush share one colour, so the Rectangle calls that follow paint plain blocks with no
// visible outline. Pen width and style are left as the caller set them.
void SetPenBrush(TCanvas* C, TColor Color) {
  C->Pen()->SetColor(Color);
  C->Brush()->SetColor(Color);
  C->Brush()->SetStyle(bsSolid);
}

// A band from Start to End across the far side of R; a one-pixel-wide
// vertical band is drawn as a line.
void GradientBand(TCanvas* C, const TRect& R, Integer Start, Integer End, bool Horizontal) {
  if (Horizontal) {
    C->Rectangle(R.Left + Start, R.Top, R.Left + End, R.Bottom);
  } else if (R.Right - R.Left == 1) {
    C->MoveTo(R.Left, R.Top + Start);
    C->LineTo(R.Right, R.Top + End);
  } else {
    C->Rectangle(R.Left, R.Top + Start, R.Right, R.Top + End);
  }
}
}  // namespace

// Splits R into N bands, band i coloured A + i * (B - A) / N. The last band therefore stops one
// step short of B: black to a red of 200 in 4 steps gives 0, 50, 100 and 150. The canvas keeps the
// last band's pen and brush afterwards.
void FillStatusGradient(TCanvas* Canvas, TColor A, TColor B, Integer N, const TRect& R, bool Horizontal) {
  // N is a divisor below, so zero or a negative count becomes a single band of colour A.
  if (N <= 0) N = 1;
  // System colours have to be resolved to real RGB values before their channels can be read.
  COLORREF a = ColorToRGB(A), b = ColorToRGB(B);
  Double sr = (Double(GetRValue(b)) - GetRValue(a)) / N;
  Double sg = (Double(GetGValue(b)) - GetGValue(a)) / N;
  Double sb = (Double(GetBValue(b)) - GetBValue(a)) / N;
  Double d = Double(Horizontal ? R.Right - R.Left : R.Bottom - R.Top) / N;
  for (Integer i = 0; i < N; ++i) {
    // The value is clamped before the cast because narrowing to BYTE would wrap an out-of-range
    // channel round to a wrong shade.
    auto ch = [&](BYTE base, Double s) { return BYTE(std::clamp(std::nearbyint(base + i * s), 0.0, 255.0)); };
    SetPenBrush(Canvas, TColor(RGB(ch(GetRValue(a), sr), ch(GetGValue(a), sg), ch(GetBValue(a), sb))));
    Integer start = Integer(Word(std::nearbyint(i * d)));
    // The extra pixel makes bands overlap, and the next band paints over the surplus. With 25
    // pixels in 10 steps d is 2.5, so bands start at 0, 2, 5, 8 and d rounds to 2. Without the + 1
    // the second band would end before row 4 and the third begin at 5, leaving a hole.
    Integer end = start + Integer(std::nearbyint(d)) + 1;
    GradientBand(Canvas, R, start, end, Horizontal);
  }
}

// Drops leading folders one by one until the text fits, measured with the canvas's current font.
// For C:\One\Two\f.txt the results are C:\...\Two\f.txt, C:\...\f.txt, ...\f.txt and finally
// f.txt. The file name itself is not cut, so the result can still be wider than Width.
String FitPath(TCanvas* Canvas, const String& Path, Integer Width) {
  String result = Path;
  size_t slash = Path.find_last_of(u'\\');
  String d = slash == String::npos ? String() : Path.substr(0, slash + 1);
  String n = slash == String::npos ? Path : Path.substr(slash + 1);
  String v;
  // The drive goes into v so that folders can disappear from behind it. A path without a drive
  // leaves v empty and goes through the same loop.
  if (d.size() >= 2 && d[1] == u':') {
    v = d.substr(0, 2);
    d = d.substr(2);
  }
  auto shorten = [](String s) {
    if (s.empty()) return s;
    // A bare root has no folder to replace with dots, so it vanishes: C:\f.txt becomes C:f.txt,
    // and the next pass removes the drive.
    if (s == u"\\") return String();
    bool lead = false;
    if (s[0] == u'\\') {
      lead = true;
      s.erase(0, 1);
    }
    // Removes the "...\" left by the previous pass, so the search below finds the next real folder
    // and the dots do not pile up.
    if (!s.empty() && s[0] == u'.') s.erase(0, std::min<size_t>(4, s.size()));
    size_t p = s.find(u'\\');
    if (p != String::npos) s = u"...\\" + s.substr(p + 1);
    else s.clear();
    if (lead) s = u"\\" + s;
    return s;
  };
  while ((!v.empty() || !d.empty()) && Canvas->TextWidth(result) > Width) {
    // No folder names are left here, so the drive goes next while the dots stay for one more pass.
    if (d == u"\\...\\") {
      v.clear();
      d = u"...\\";
    } else if (!d.empty()) {
      d = shorten(d);
    } else {
      v.clear();
    }
    result = v + d + n;
  }
  return result;
}

namespace {
// Cuts a smooth bar into blocks by wiping two-pixel gaps, nine pixels apart. For a bar from 0 to
// 20 the gaps cover pixels 8-9 and 17-18. The loop stops at a gap that would touch or pass the
// right edge, so the bar does not end in a gap.
void DrawGaugeGaps(TCanvas* C, const TRect& B, TColor Background, TBitmap* Saved, const TRect& Origin) {
  for (Integer k = 0;; ++k) {
    Integer l = B.Left + 8 + 9 * k, r = B.Left + 10 + 9 * k;
    if (r >= B.Right) break;
    TRect g = Rect(l, B.Top, r, B.Bottom + 1);
    if (Background != clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Background);
      C->FillRect(g);
    } else if (Saved) {
      // With no background colour the gap shows what was on the canvas before the gauge. Saved
      // starts at 0,0, so canvas coordinates are shifted back by Origin.
      C->CopyRect(g, Saved->Canvas(), Rect(g.Left - Origin.Left, g.Top - Origin.Top, g.Right - Origin.Left,
                                           g.Bottom - Origin.Top));
    }
  }
}

void GaugeBar(TCanvas* C, const TRect& B, TColor Clr, TColor ClrTo, const TGaugeSettings& S) {
  // Small values can give a zero or negative width. FillStatusGradient would still draw bands for
  // such a rectangle.
  if (B.Right <= B.Left) return;
  if (S.ShowGradient) {
    // The two gradients run in opposite directions and meet at the middle row, so Clr is strongest
    // there and ClrTo lies towards the top and bottom edges.
    Integer m = B.Top + (B.Bottom - B.Top) / 2;
    FillStatusGradient(C, ClrTo, Clr, S.Steps, Rect(B.Left, B.Top, B.Right, m), false);
    FillStatusGradient(C, Clr, ClrTo, S.Steps, Rect(B.Left, m, B.Right, B.Bottom), false);
  } else {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Clr);
    C->FillRect(B);
  }
}
}  // namespace

// Paints in a fixed order: background and border, then the filled part, then the text on top.
// Value is a percentage that sets the bar's length and colours, while S.Position is used just for
// the caption.
void DrawGauge(TCanvas* Canvas, TRect R, Integer Value, const TGaugeSettings& S) {
  if (IsRectEmpty(R)) return;
  // R shrinks when there is a border, but the saved bitmap covers the full rectangle, so its
  // original corner is kept for DrawGaugeGaps.
  TRect origin = R;
  TBitmap saved;
  saved.SetSize(R.Width(), R.Height());
  // The copy must be taken before anything is painted, otherwise the gaps of a transparent gauge
  // would show the gauge's own border or bar.
  saved.Canvas()->CopyRect(Rect(0, 0, R.Width(), R.Height()), Canvas, R);
  Integer q = R.Width();
  Canvas->Brush()->SetColor(S.BackgroundColor);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  if (S.ShowBorder) {
    Canvas->Pen()->SetColor(S.BorderColor);
    InflateRect(R, -1, -1);
  } else {
    Canvas->Pen()->SetColor(S.BackgroundColor);
  }
  if (S.BackgroundColor != clNone) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Rectangle(R);
  } else if (S.ShowBorder) {
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(R);
  }
  // q is the bar length at 100 percent. A gauge 100 pixels wide gets 98, or 94 with a border.
  q -= 2;
  if (S.ShowBorder) q -= 4;
  if (Value > 0 && S.Stacked) {
    Integer top = R.Top + 1, bottom = R.Bottom - 2;
    Integer x = R.Left + 1;
    // Each segment starts where the last one ended, because x moves on by the width just drawn.
    // The block pattern starts afresh at each segment's left edge.
    auto segment = [&](Integer w, TColor c, TColor ct) {
      TRect b = Rect(x, top, x + w, bottom);
      GaugeBar(Canvas, b, c, ct, S);
      if (!S.CompletionSmooth) DrawGaugeGaps(Canvas, Rect(b.Left, b.Top + 1, b.Right, b.Bottom - 1), S.BackgroundColor, &saved, origin);
      x += w;
    };
    // The first segment covers the share up to Level1Perc; the later ones cover just the part of
    // Value above their own threshold.
    Integer w0 = Integer(std::nearbyint(std::min(Value, S.Level1Perc) / 100.0 * q));
    segment(w0, S.Level0Color, S.Level0ColorTo);
    if (Value >= S.Level1Perc) {
      Integer w1 = Integer(std::nearbyint(q * (std::min(Value, S.Level2Perc) - S.Level1Perc) / 100.0));
      segment(w1, S.Level1Color, S.Level1ColorTo);
      if (Value >= S.Level2Perc) {
        // At 100 the last segment takes whatever is left, so rounding cannot make the bar too long
        // or too short. With q = 98 and thresholds 70 and 90 the widths are 69, 20 and 9; rounding
        // the last share separately would give 10 and a total of 99.
        Integer w2 = Value == 100 ? q - w0 - w1 : Integer(std::nearbyint(q * (Value - S.Level2Perc) / 100.0));
        segment(w2, S.Level2Color, S.Level2ColorTo);
      }
    }
  } else if (Value > 0) {
    TColor c, ct;
    // An unstacked bar has one colour pair for its whole length, chosen by the first test that
    // matches. The Level3 pair needs a Value above 99 that has also reached Level2Perc; stacked
    // bars do not use it.
    if (Value < S.Level1Perc) c = S.Level0Color, ct = S.Level0ColorTo;
    else if (Value < S.Level2Perc) c = S.Level1Color, ct = S.Level1ColorTo;
    else if (Value > 99) c = S.Level3Color, ct = S.Level3ColorTo;
    else c = S.Level2Color, ct = S.Level2ColorTo;
    if (S.CompletionSmooth) {
      GaugeBar(Canvas, Rect(R.Left + 1, R.Top + 1, R.Left + 1 + Integer(std::nearbyint(Value / 100.0 * q)), R.Bottom - 2),
               c, ct, S);
    } else {
      // The left edge is inset by 2, but the right edge is counted from R.Left. With q = 94 a
      // Value of 2 gives a right edge of 2 and an empty bar; 3 gives one pixel.
      TRect b = Rect(R.Left + 2, R.Top + 2, R.Left + Integer(std::nearbyint(Value * q / 100.0)), R.Bottom - 3);
      GaugeBar(Canvas, b, c, ct, S);
      DrawGaugeGaps(Canvas, b, S.BackgroundColor, &saved, origin);
    }
  }
  String text;
  if (S.ShowPercentage)
    text = S.Prefix + (S.IsPercent ? IntToStr(Value) + u"%" : IntToStr(S.Position)) + S.Suffix;
  else
    text = S.Text;
  if (!text.empty()) {
    // A clear brush keeps TextOut from painting a filled box over the bar behind the caption.
    Canvas->Brush()->SetStyle(bsClear);
    if (S.Font) Canvas->SetFont(S.Font);
    TSize ext = Canvas->TextExtent(text);
    Canvas->TextOut(R.Left + R.Width() / 2 - ext.cx / 2, R.Top + R.Height() / 2 - ext.cy / 2, text);
  }
}

// ==== The bar's painting ====================================================================================
TColor TAdvOfficeStatusBar::RibbonFrameColor() const {
  // The ribbon pager lives above this library: it is found by its class
  // name and its styler's caption colour read as a published property.
  TColor c = RGB(128, 128, 128);
  if (auto form = dynamic_cast<TCustomForm*>(Parent())) {
    for (Integer i = 0; i < form->ControlCount(); ++i) {
      TControl* ctl = form->Controls(i);
      if (ctl->ClassName() != u"TAdvToolBarPager") continue;
      try {
        // If the property can't be read, the exception skips the assignment and c keeps its
        // earlier value. The loop does not stop at the first pager, so the last readable one
        // decides.
        c = StringToColor(GetPropValue(ctl, u"CurrentToolBarStyler.CaptionAppearance.CaptionTextColor"));
      } catch (const Exception&) {
        // A pager without a styler keeps the grey.
      }
    }
  }
  // A border colour set on the bar's own styler wins over both the pager's colour and the grey.
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone)
    c = FOfficeStatusBarStyler->BorderColor();
  return c;
}

// Panels go first, since their backgrounds would cover the corner and edge lines drawn here.
void TAdvOfficeStatusBar::Paint() {
  ++FPaintCount;
  DrawPanels();
  TCanvas* c = Canvas();
  Integer w = Width(), h = Height();
  if (Parent() && Parent()->ClassName() == u"TAdvToolBarForm" && !IsVistaOrLater()) {
    TColor col = RibbonFrameColor();
    if (ColorToRGB(col) == RGB(255, 255, 255)) col = clBlack;
    c->Pen()->SetColor(col);
    c->Pen()->SetWidth(1);
    auto line = [c](Integer x1, Integer y1, Integer x2, Integer y2) {
      c->MoveTo(x1, y1);
      c->LineTo(x2, y2);
    };
    // These lines thicken the two bottom corners. LineTo leaves out its end point, so ending at h
    // still reaches the last row, h - 1. For the same reason the right-hand lines run to w - 8 and
    // w - 5 to cover seven and four pixels.
    line(0, h - 7, 0, h);
    line(1, h - 4, 1, h);
    line(0, h - 1, 7, h - 1);
    line(1, h - 2, 4, h - 2);
    line(w - 1, h - 7, w - 1, h);
    line(w - 2, h - 4, w - 2, h);
    line(w - 1, h - 1, w - 8, h - 1);
    line(w - 1, h - 2, w - 5, h - 2);
  }
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone) {
    c->Pen()->SetColor(FOfficeStatusBarStyler->BorderColor());
    c->Pen()->SetWidth(1);
    // Drawn last, this replaces the paler top edge that DrawPanels leaves.
    c->MoveTo(0, 0);
    c->LineTo(w, 0);
  }
}

void TAdvOfficeStatusBar::DrawPanels() {
  Integer w = Width(), h = Height();
  if (FSimplePanel) {
    DrawSimplePanel();
  } else {
    for (Integer i = 0; i < FPanels->Count(); ++i) {
      auto alive = AliveToken();
      DrawPanel(FPanels->GetItem(i), PaintPanelRect(i));
      if (!*alive) return;
    }
  }
  // The grip goes on top of the last panel's background. DrawPanel keeps that panel's content 15
  // pixels away from the right edge to leave room for it.
  if (ShowsSizeGrip()) DrawSizeGrip(Rect(w - 18, 0, w - 3, h - 1));
  if (!FMetro) {
    TCanvas* c = Canvas();
    TColor border = FCurrentOfficeStatusBarStyler->BorderColor();
    // The rectangle is one smaller each way because the lines are drawn on these coordinates, and
    // w - 1 and h - 1 are the last visible column and row.
    TRect r = Rect(0, 0, w - 1, h - 1);
    c->Pen()->SetColor(border);
    c->Pen()->SetWidth(1);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Left, r.Bottom);
    c->LineTo(r.Right, r.Bottom);
    c->LineTo(r.Right, r.Top);
    c->Pen()->SetColor(BlendColors(border, RGB(255, 255, 255), 80));
    c->MoveTo(r.Left, r.Top);
    // One pixel further than r.Right, because LineTo does not draw its end point and the corner
    // would keep the darker colour.
    c->LineTo(r.Right + 1, r.Top);
  }
}

// clNone switches parts off: no Clr means no fill, no Mirror means one gradient over the full
// height instead of two halves, and no Border means no frame. The frame is painted over the fill.
void TAdvOfficeStatusBar::DrawVistaBox(const TRect& R, TColor Clr, TColor ClrTo, TColor Mirror, TColor MirrorTo,
                                       TColor Border) {
  TCanvas* c = Canvas();
  if (Clr != clNone) {
    if (Mirror == clNone) {
      FillStatusGradient(c, Clr, ClrTo, 128, R, false);
    } else {
      Integer m = R.Top + (R.Bottom - R.Top) / 2;
      FillStatusGradient(c, Clr, ClrTo, 128, Rect(R.Left, R.Top, R.Right, m), false);
      FillStatusGradient(c, Mirror, MirrorTo, 128, Rect(R.Left, m, R.Right, R.Bottom), false);
    }
  }
  if (Border != clNone) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Border);
    c->FrameRect(R);
  }
}

void TAdvOfficeStatusBar::DrawSimplePanel() {
  TVistaBackground* a = FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
  Integer w = Width(), h = Height();
  DrawVistaBox(Rect(0, 0, w, h), a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(), clNone);
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Font()->SetColor(a->TextColor());
  c->Brush()->SetStyle(bsClear);
  TRect t = Rect(3, 1, w - 3, h - 1);
  // Leaves 15 pixels for the size grip; the right edge of t is what right-to-left text is lined up
  // against.
  if (ShowsSizeGrip()) t.Right -= 15;
  TRect hr = Rect(2, 2, w - 1, h - 1);
  String av, sv, fv;
  Integer xs = 0, ys = 0, hl = 0, ml = -1;
  TRect rr{};
  if (BiDiMode() == bdRightToLeft) {
    // This first call is for measuring: it returns the text width in xs, which places the left
    // edge for the real drawing below. In a bar 300 wide with a grip, t.Right is 282, so text of
    // 100 pixels starts at 182.
    DrawHtmlText(c, FSimpleText, hr, FImages, 0, 0, -1, -1, 1, false, true, false, false, FTimerCount > 5, false, true,
                 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), av, sv, fv, xs, ys, hl, ml, rr,
                 FPictureCache.get(), FContainer, 0);
    hr.Left = t.Right - xs;
  }
  DrawHtmlText(c, FSimpleText, hr, FImages, 0, 0, -1, -1, 1, false, false, false, false, FTimerCount > 5, false, true,
               1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), av, sv, fv, xs, ys, hl, ml, rr, FPictureCache.get(),
               FContainer, 0);
}

void TAdvOfficeStatusBar::DrawPanelBackground(TAdvOfficeStatusPanel* Panel, const TRect& R) {
  TVistaBackground* a = Panel->AppearanceStyle() == psDark ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                                           : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
  Integer idx = Panel->Index();
  TColor border, clr, clrTo, mir, mirTo;
  // Down is tested before hot, so a pressed button under the mouse looks pressed. Panels that are
  // not buttons keep the normal colours whatever the two indexes say.
  if (Panel->Button() && idx == FDownPanelIndex) {
    border = a->BorderColorDown(), clr = a->ColorDown(), clrTo = a->ColorDownTo(), mir = a->ColorMirrorDown(),
    mirTo = a->ColorMirrorDownTo();
  } else if (Panel->Button() && idx == FHotPanelIndex) {
    border = a->BorderColorHot(), clr = a->ColorHot(), clrTo = a->ColorHotTo(), mir = a->ColorMirrorHot(),
    mirTo = a->ColorMirrorHotTo();
  } else {
    border = a->BorderColor(), clr = a->Color(), clrTo = a->ColorTo(), mir = a->ColorMirror(),
    mirTo = a->ColorMirrorTo();
  }
  TRect box = R;
  bool splitter = idx > 0 && FShowSplitter;
  // Frees two columns at the left for the splitter, so the box's fill and border do not run under
  // it.
  if (splitter) box.Left += 2;
  DrawVistaBox(box, clr, clrTo, mir, mirTo, border);
  Integer l = R.Left, m = R.Top + (R.Bottom - R.Top) / 2;
  if (splitter && !FMetro) {
    TColor k = a->ColorTo();
    TColor b = BlendColors(k, RGB(255, 255, 255), 70), e = BlendColors(k, RGB(255, 255, 255), 10),
           f = BlendColors(k, RGB(255, 255, 255), 50);
    TCanvas* c = Canvas();
    // The splitter is two one-pixel columns, each shading to the middle and back. Being one pixel
    // wide, they take the line branch of GradientBand. The upper halves reach to m + 1 so that no
    // row is missed at the join.
    FillStatusGradient(c, b, k, 40, Rect(l, R.Top, l + 1, m + 1), false);
    FillStatusGradient(c, k, b, 40, Rect(l, m, l + 1, R.Bottom), false);
    FillStatusGradient(c, f, e, 40, Rect(l + 1, R.Top, l + 2, m + 1), false);
    FillStatusGradient(c, e, f, 40, Rect(l + 1, m, l + 2, R.Bottom), false);
  }
  if (FMetro && idx > 0) {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(FCurrentOfficeStatusBarStyler->BorderColor());
    c->Pen()->SetWidth(1);
    c->MoveTo(l, R.Top);
    c->LineTo(l, R.Bottom + 1);
  }
}

void TAdvOfficeStatusBar::DrawSizeGrip(const TRect& R) {
  TCanvas* c = Canvas();
  Integer l = R.Left, b = R.Bottom;
  // Offsets from the left and up from the bottom, for six dots in a triangle: three in the lowest
  // row, two above, one on top.
  static const Integer spots[6][2] = {{5, 4}, {9, 4}, {13, 4}, {13, 8}, {13, 12}, {9, 8}};
  if (!FMetro) {
    SetPenBrush(c, BlendColors(FCurrentOfficeStatusBarStyler->PanelAppearanceDark()->Color(), RGB(255, 255, 255), 50));
    for (auto& s : spots) c->Rectangle(l + s[0], b - s[1], l + s[0] + 2, b - s[1] + 2);
  }
  SetPenBrush(c, FCurrentOfficeStatusBarStyler->BorderColor());
  // The same dots one pixel up and to the left, over the blended ones, which then show as an edge
  // at the lower right. Metro style has just these.
  for (auto& s : spots) c->Rectangle(l + s[0] - 1, b - s[1] - 1, l + s[0] + 1, b - s[1] + 1);
}

// Draws one line of text by GDI+ or by GDI DrawText, and reports its extent in Measured. Alignment
// counts in the GDI+ branch, while the GDI branch takes its alignment from Flags. Empty text
// leaves Measured at zero.
void TAdvOfficeStatusBar::DrawPanelText(TAlignment Alignment, Integer Flags, TRect& Measured, bool AddEllipsis,
                                        bool Draw, bool Enabled, TFont* Font, String Text, const TRect& R) {
  Measured = Rect(0, 0, 0, 0);
  if (Text.empty()) return;
  TCanvas* c = Canvas();
  c->Font()->SetName(Font->Name());
  c->RequireState(false, true, true);
  bool outline = false;
  if (FAntiAlias != aaNone) {
    TEXTMETRICW tm{};
    GetTextMetrics(c->Handle(), &tm);
    TGPFontFamily probe(Font->Name());
    // GDI+ cannot draw bitmap fonts, so smoothing is used when the font is an outline font and
    // GDI+ accepts its family. Otherwise the text goes through DrawText below.
    outline = (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) && probe.lastResult == Ok;
  }
  if (outline) {
    if (Flags & DT_PATH_ELLIPSIS) Text = FitPath(c, Text, R.Width());
    TGPGraphics g(c->Handle());
    TGPFontFamily family(Font->Name());
    TGPFont font(&family, Single(Font->Size()), FontStyleRegular, UnitPoint);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPRectF layout = MakeGPRectF(Single(R.Left), Single(R.Top), Single(R.Width()), Single(R.Height()));
    TGPStringFormat fmt;
    fmt.SetAlignment(Alignment == taRightJustify ? StringAlignmentFar
                     : Alignment == taCenter     ? StringAlignmentCenter
                                                 : StringAlignmentNear);
    fmt.SetLineAlignment(StringAlignmentCenter);
    fmt.SetHotkeyPrefix(HotkeyPrefixNone);
    g.SetTextRenderingHint(FAntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias);
    TGPSolidBrush brush(Enabled ? ColorToARGB(Font->Color()) : ColorToARGB(TColor(RGB(128, 128, 128))));
    auto measure = [&](const String& s, Single width) {
      TGPRectF box{};
      TGPRectF wide = MakeGPRectF(layout.X, layout.Y, width, layout.Height);
      g.MeasureString(s, Integer(s.size()), &font, wide, &fmt, box);
      return box;
    };
    // When drawing, the text is measured in a width of 1000 so that an overflow of R can show up;
    // limited to the layout width it could not. For centred or right-aligned text the measured X
    // then refers to that wide box, so the width is the useful part.
    TGPRectF box = measure(Text, Draw ? 1000.0f : layout.Width);
    Measured = Rect(Integer(std::nearbyint(box.X)), Integer(std::nearbyint(box.Y)),
                    Integer(std::nearbyint(box.X + box.Width)), Integer(std::nearbyint(box.Y + box.Height)));
    if (!Draw) return;
    if (Measured.Width() > R.Width()) {
      String suffix = AddEllipsis ? u"..." : u"";
      // Characters come off the end until the rest plus the suffix fits. If nothing fits, the
      // suffix alone is drawn.
      while (!Text.empty()) {
        Text.pop_back();
        if (measure(Text + suffix, 1000.0f).Width <= Single(R.Width())) break;
      }
      Text += suffix;
    }
    g.DrawString(Text, Integer(Text.size()), &font, layout, &fmt, &brush);
    return;
  }
  SetBkMode(c->Handle(), TRANSPARENT);
  if (Flags & DT_PATH_ELLIPSIS) Text = FitPath(c, Text, R.Width());
  Measured = Rect(0, 0, 1000, 100);
  // DT_CALCRECT measures without drawing. Here Measured is the text's size from 0,0, not its place
  // inside R.
  DrawText(c->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &Measured,
           DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
  if (Draw) {
    TRect r = R;
    DrawText(c->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &r, UINT(Flags));
  }
}

// Paints the background over the full panel, then shrinks r3 step by step to the room left for
// content, and lets the panel's style choose what goes there.
void TAdvOfficeStatusBar::DrawPanel(TAdvOfficeStatusPanel* Panel, const TRect& R) {
  if (IsRectEmpty(R) || !FCurrentOfficeStatusBarStyler || ComponentState().Contains(csDestroying)) return;
  TRect r3 = R;
  // Keeps the top and bottom rows free for the border lines that DrawPanels and Paint add later.
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler->BorderColor() != clNone && !FMetro) InflateRect(r3, 0, -1);
  if (FMetro) InflateRect(r3, 1, 0);
  TAlignment e = Panel->Alignment();
  if (SysLocaleMiddleEast && BiDiMode() == bdRightToLeft) e = taRightJustify;
  DrawPanelBackground(Panel, r3);
  r3.Left += 2;
  r3.Right -= 2;
  if (Panel->Index() == FPanels->Count() - 1 && ShowsSizeGrip()) {
    // The background is already painted, so just the content gives way to the grip. A panel too
    // narrow for both shows no content.
    r3.Right -= 15;
    if (IsRectEmpty(r3)) return;
  }
  TVistaBackground* a = Panel->AppearanceStyle() == psDark ? FCurrentOfficeStatusBarStyler->PanelAppearanceDark()
                                                           : FCurrentOfficeStatusBarStyler->PanelAppearanceLight();
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Font()->SetStyle(a->TextStyle());
  Integer idx = Panel->Index();
  TColor tc = a->TextColor();
  if (Panel->Button() && idx == FDownPanelIndex) tc = a->TextColorDown();
  else if (Panel->Button() && idx == FHotPanelIndex) tc = a->TextColorHot();
  // Comes after the hot and down colours so that grey wins for a disabled panel.
  if (!Panel->Enabled()) tc = RGB(128, 128, 128);
  c->Font()->SetColor(tc);
  c->Brush()->SetStyle(bsClear);

  auto flagsFor = [](TAlignment al, bool path) {
    Integer base = path ? 0x4824 : 0x8824;
    // Right adds 2 and centre adds 1, which works because both bases have their two lowest bits
    // clear.
    return al == taRightJustify ? base + 2 : al == taCenter ? base + 1 : base;
  };
  auto text = [&](TAlignment flagsAl, TAlignment gdipAl, bool path, const TRect& rr) {
    TRect m{};
    // Enabled() here is the bar's own state; a disabled panel is already grey through the canvas
    // font. Paths pass no AddEllipsis because FitPath puts in its own dots.
    DrawPanelText(gdipAl, flagsFor(flagsAl, path), m, !path, true, Enabled(), c->Font(), Panel->Text(), rr);
  };
  auto drawImage = [&](TCustomImageList* list, Integer index, Integer x, Integer y) {
    if (Panel->Enabled()) list->Draw(c, x, y, index, true);
    else if (FDisabledImages) FDisabledImages->Draw(c, x, y, index, true);
    else list->Draw(c, x, y, index, false);
  };

  switch (Panel->Style()) {
    case psHTML: {
      TRect h = Rect(r3.Left + Panel->HTMLOffsetX(), r3.Top + Panel->HTMLOffsetY(), r3.Right, r3.Bottom);
      String av, sv, fv;
      Integer xs = 0, ys = 0, hl = 0, ml = -1;
      TRect hr{};
      if (e == taRightJustify || e == taCenter) {
        // Right-aligned and centred HTML needs its width first, so this call measures into xs and
        // the one after the if draws.
        DrawHtmlText(c, Panel->Text(), h, FImages, 0, 0, -1, -1, 1, false, true, false, false, FTimerCount > 5, false,
                     true, 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), av, sv, fv, xs, ys, hl, ml, hr,
                     FPictureCache.get(), FContainer, 0);
        if (e == taRightJustify) {
          // With h.Right at 200, a width of 60 and an offset of 2, the text starts at 138. Text
          // too wide for the panel keeps its left edge, so its beginning stays visible.
          if (xs < h.Width()) h.Left = h.Right - xs - Panel->HTMLOffsetX();
        } else {
          h.Left += (h.Width() - xs) / 2;
        }
      }
      DrawHtmlText(c, Panel->Text(), h, FImages, 0, 0, -1, -1, 1, false, false, false, false, FTimerCount > 5, false,
                   true, 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), av, sv, fv, xs, ys, hl, ml, hr,
                   FPictureCache.get(), FContainer, 0);
      break;
    }
    case psProgress: {
      TProgressStyle* p = Panel->Progress();
      TGaugeSettings s{};
      s.Level0Color = p->Level0Color();
      s.Level0ColorTo = p->Level0ColorTo();
      s.Level1Color = p->Level1Color();
      s.Level1ColorTo = p->Level1ColorTo();
      s.Level2Color = p->Level2Color();
      s.Level2ColorTo = p->Level2ColorTo();
      s.Level3Color = p->Level3Color();
      s.Level3ColorTo = p->Level3ColorTo();
      s.Level1Perc = p->Level1Perc();
      s.Level2Perc = p->Level2Perc();
      s.ShowBorder = p->ShowBorder();
      s.Stacked = p->Stacked();
      s.ShowPercentage = p->ShowPercentage();
      s.CompletionSmooth = p->CompletionSmooth();
      s.ShowGradient = p->ShowGradient();
      s.BackgroundColor = p->BackGround();
      s.BorderColor = p->BorderColor();
      s.Position = p->Position();
      s.Suffix = p->Suffix();
      s.Prefix = p->Prefix();
      s.IsPercent = p->Indication() == piPercentage;
      // The canvas font already has the panel's text style and colour, so the caption follows the
      // hot, down and disabled states.
      s.Font = c->Font();
      s.Orientation = goHorizontal;
      s.Steps = 11;
      s.Text = Panel->Text();
      // One rule for the fraction, (Position - Min) / (Max - Min), held to 0..100.
      DrawGauge(c, r3, p->Percent(), s);
      break;
    }
    case psImage: {
      if (FImages) {
        Integer iw = FImages->Width(), ih = FImages->Height();
        if (e == taRightJustify) r3.Left = r3.Right - iw - 2;
        else if (e == taCenter) r3.Left += (r3.Width() - iw) / 2;
        else r3.Left += 2;
        drawImage(FImages, Panel->ImageIndex(), r3.Left, r3.Top + (r3.Height() - ih) / 2);
        if (e == taRightJustify) r3.Right -= iw;
        else r3.Left += iw;
      }
      r3.Left += 2;
      text(Panel->Alignment(), e, false, r3);
      break;
    }
    case psImageList:
      if (FImages && Panel->ImageCount() > 0) {
        for (Integer i = 0; i < Panel->ImageCount(); ++i) {
          // Images run from the left with two pixels before each, whatever the alignment: 16-pixel
          // images land at 2, 20 and 38 from the starting edge.
          r3.Left += 2;
          drawImage(FImages, Panel->ImageIndexes(i), r3.Left, r3.Top + (r3.Height() - FImages->Height()) / 2);
          r3.Left += FImages->Width();
        }
      }
      break;
    case psAnimation: {
      if (TCustomImageList* frames = Panel->AnimationImages()) {
        r3.Left += 2;
        // A panel that is not animated shows its first frame. With no image list the text takes
        // the whole width.
        Integer frame = Panel->Animated() ? Panel->AnimIndex() : 0;
        frames->Draw(c, r3.Left, r3.Top + (r3.Height() - frames->Height()) / 2, frame, Panel->Enabled());
        r3.Left += frames->Width();
      }
      r3.Left += 2;
      text(Panel->Alignment(), Panel->Alignment(), false, r3);
      break;
    }
    case psEllipsText:
      if (e == taLeftJustify) r3.Left += 2;
      text(e, Panel->Alignment(), false, r3);
      break;
    case psFileEllipsText:
      if (e == taLeftJustify) r3.Left += 2;
      text(e, Panel->Alignment(), true, r3);
      break;
    default:
      // The handler gets the whole panel rectangle R, not the reduced r3, and draws over the
      // finished background. With no handler set, an owner-drawn panel falls through and shows its
      // text like a plain one.
      if (Panel->Style() == psOwnerDraw && OnDrawPanel) {
        Fire(OnDrawPanel, this, Panel, R);
        break;
      }
      InflateRect(r3, -2, 0);
      text(e, Panel->Alignment(), false, r3);
      break;
  }
}
