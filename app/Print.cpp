/*
 * Draws the section of a turned part, with centre lines, joint lines and upright labels, on a
 * canvas of a given resolution. The constructor brings the layer to millimetres; PrintFromXY or
 * MeasureFromScale then prepares the label font and sets the scales, margins and axis position,
 * and DrawToBitmap paints with them. The pixel conversions, the arc walk and the label placing
 * read those fields, so they give useful results only after one of the two has run. The functions
 * at the end read the current printer's geometry from its device context.
 */
#include "app/Print.h"

#include <algorithm>
#include <cmath>

#include "classlib/Forms.h"
#include "classlib/Printers.h"
#include "classlib/SysUtils.h"
#include "core/Units.h"
#include "drawing/DrawCurve.h"
#include "platform/Gdi.h"

namespace {

Extended px(Extended a, Extended r) { return TPrint::mmToPixel(a, r); }
Integer Rnd(Extended v) { return Integer(Round(v)); }
Integer ScreenPpi() { return Screen ? Screen->PixelsPerInch() : 96; }

}  // namespace

TPrint::TPrint(TCanvas* cnvs, const oLCObject& lco, bool inch_puvodni, Extended W, Extended H, bool cs,
               Extended pm)
    : bitmap(std::make_unique<TBitmap>()) {
  bitmap->SetSize(8, 8);
  pomer = pm;
  canvas = cnvs;
  celnisoustruzeni = cs;
  inch = inch_puvodni;
  if (!inch) {
    LCObject = lco;
    WHCAD = {W, H};
  } else {
    // The fields are converted one by one, so a field added to oLCObjectR keeps its default for
    // inch drawings until it is copied here. A radius of -0.5 in becomes -12.7 mm: the sign stays,
    // as DrawCurve takes its direction from it.
    LCObject.resize(lco.size());
    for (size_t i = 0; i < lco.size(); ++i) {
      const oLCObjectR& s = lco[i];
      oLCObjectR& d = LCObject[i];
      d = oLCObjectR{};
      d.StartPoint = {s.StartPoint.x * MillimetresPerInch, s.StartPoint.y * MillimetresPerInch};
      d.EndPoint = {s.EndPoint.x * MillimetresPerInch, s.EndPoint.y * MillimetresPerInch};
      d.Center = {s.Center.x * MillimetresPerInch, s.Center.y * MillimetresPerInch};
      d.Radius = s.Radius * MillimetresPerInch;
      d.ObjType = s.ObjType;
    }
    WHCAD = {W * MillimetresPerInch, H * MillimetresPerInch};
  }
  line = {clBlack, Rnd(2 * pomer), psSolid};
  cline = {clRed, Rnd(pomer), psDashDot};
  colorbackground = clWhite;
  txt = oTextStyle{};
}

TPrint::~TPrint() = default;

// At q = 1 the size is 10. A q of 0.8 gives 8.6, rounded to 9, while 0.5 gives 6.5 and 2 gives 17,
// which the limits turn into 8 and 12.
Integer TPrint::LabelSize(Extended q) {
  Integer s = Rnd((1 - (1 - q) * 0.7L) * 10);
  return std::clamp<Integer>(s, 8, 12);
}

// Finds the greatest height above the axis among elements 1 to N - 1, or 0 if there are none. An
// arc counts with the top of its full circle, even where it stops short of it; with a negative
// radius that term is the circle's lowest point, so the end points decide.
void TPrint::SetHeight(Extended& y) const {
  y = 0;
  const Integer N = Elements();
  for (Integer i = 1; i <= N - 1; ++i) {
    const oLCObjectR& e = LCObject[size_t(i)];
    y = std::max({y, e.StartPoint.y, e.EndPoint.y});
    if (e.ObjType == 1) y = std::max(y, e.Center.y + e.Radius);
  }
}

// A negative font height asks Windows for the height of the characters themselves. Size 10 with
// pomer 1, at 300 pixels per inch and a 96 ppi screen, gives -31.25, rounded to -31.
Integer TPrint::FontHeight() const { return Rnd(-txt.size * pomer * resolutionx / ScreenPpi()); }

String TPrint::Label(Extended v, bool thousands) const {
  const Integer d = inch ? 4 : 3;
  if (inch) v /= MillimetresPerInch;
  return FloatToStrF(v, thousands ? ffNumber : ffFixed, 15, d);
}

// Must run before text is measured or drawn, as FontHeight uses the size and resolution stored
// here. The result is the pixel length of a sample label; because labels stand upright, the
// callers reserve it as height above and below the picture. Without labels it is 0, but the font
// is still set.
Extended TPrint::PrepareLabels(Extended rozlisenix, Extended rozliseniy, bool kotovani, Extended secondNumber,
                               const String& suffix) {
  txt.size = LabelSize(proxscale);
  resolutionx = rozlisenix;
  resolutiony = rozliseniy;
  TFont* f = bitmap->Canvas()->Font();
  f->SetColor(txt.color);
  f->SetName(txt.font);
  f->SetStyle(txt.style);
  f->SetHeight(FontHeight());
  if (!kotovani) return 0;
  return bitmap->Canvas()->TextWidth(Label(WHCAD.width, false) + u" / " + Label(secondNumber, false) + suffix);
}

void TPrint::PrintFromXY(Extended Wmm, Extended Hmm, Extended rx, Extended ry, Extended oWmm, Extended oHmm,
                         bool kotovani, bool svisle_cary, bool centerline, const String&) {
  const Extended P = PrepareLabels(rx, ry, kotovani, Hmm, String());
  const Extended l = P / ry * MillimetresPerInch;
  // Keeping Scalex / Scaley equal to this ratio leaves shapes undistorted when the resolutions
  // across and down differ.
  const Extended u = rx / ry;
  const Extended w = WHCAD.width;
  Extended y = 0;
  SetHeight(y);
  if (!celnisoustruzeni) y = 2 * y;
  const Extended AW = Rnd(px(Wmm - 2 * oWmm, rx));
  const Extended AH = Rnd(px(Hmm - 2 * oHmm - 2 * l, ry));
  const Extended WP = px(Wmm, rx), HP = px(Hmm, ry);
  MarginY = Rnd(px(oHmm, ry));
  if (!celnisoustruzeni) {
    margin = Rnd(px(oWmm, rx));
    Scalex = AW / w;
    Scaley = Scalex / u;
    // The scale was first chosen to fill the width. If that picture is too tall with its labels
    // and margins, the height sets a smaller scale, and a new margin centres the narrower picture.
    if (HP < y * Scaley + 2 * P + 2 * MarginY) {
      Scaley = AH / (2 * l + y);
      Scalex = Scaley * u;
      margin = Rnd((WP - w * Scalex) / 2);
    }
    CenterLineX = Rnd(WP / 2);
    CenterLiney = Rnd(HP / 2);
  } else {
    margin = Rnd(WP / 2);
    Scalex = AW / (2 * w);
    Scaley = Scalex / u;
    if (HP < 2 * P + y * Scaley + 2 * MarginY) {
      Scaley = AH / (2 * l + y);
      Scalex = Scaley * u;
    }
    CenterLineX = Rnd(WP / 2);
    // The axis is the picture's lower edge here, so it lies half the spare height above the
    // bottom: 1000 pixels with a picture of 400 give 700.
    CenterLiney = Rnd(HP - (HP - y * Scaley) / 2);
  }
  PictureHeightmm = Hmm;
  pictureHeight = HP;
  DrawToBitmap(WP, HP, kotovani, svisle_cary, centerline);
}

void TPrint::MeasureFromScale(Extended& Wmm, Extended& Hmm, Extended sc, Extended rx, Extended ry, Extended oWmm,
                              Extended oHmm, bool kotovani) {
  Extended y = 0;
  SetHeight(y);
  const Extended P = PrepareLabels(rx, ry, kotovani, y, u"M");
  const Extended l = P / ry * MillimetresPerInch;
  const Extended u = rx / ry;
  const Extended w = WHCAD.width;
  const Extended yf = celnisoustruzeni ? y : 2 * y;
  Wmm = 2 * oWmm + sc * w;
  Hmm = 2 * l + 2 * oHmm + sc * yf;
  const Extended IW = Rnd(px(sc * w, rx));
  const Extended WP = px(Wmm, rx), HP = px(Hmm, ry);
  (void)WP;
  MarginY = Rnd(px(oHmm, ry));
  CenterLineX = Rnd(px(Wmm, rx) / 2);
  if (!celnisoustruzeni) {
    margin = Rnd(px(oWmm, rx));
    Scalex = IW / w;
    Scaley = Scalex / u;
    CenterLiney = Rnd(HP / 2);
  } else {
    margin = Rnd(px(Wmm, rx) / 2);
    Scalex = IW / (2 * w);
    Scaley = Scalex / u;
    CenterLiney = Rnd(HP - (HP - y * Scaley) / 2);
  }
  PictureHeightmm = Hmm;
  pictureHeight = HP;
  PictureWidth = px(oWmm, rx) + IW;
}

void TPrint::PrintFromScale(Extended& Wmm, Extended& Hmm, Extended sc, Extended rx, Extended ry, Extended oWmm,
                            Extended oHmm, bool kotovani, bool svisle_cary, bool centerline, const String&) {
  MeasureFromScale(Wmm, Hmm, sc, rx, ry, oWmm, oHmm, kotovani);
  if (bmp) bmp->SetSize(Rnd(px(5, rx) + PictureWidth), Rnd(px(5, ry) + pictureHeight));
  DrawToBitmap(px(Wmm, rx), px(Hmm, ry), kotovani, svisle_cary, centerline);
}

// y is subtracted because it points up in the drawing and down on the canvas. With scales of 10,
// margin 100 and CenterLiney 500, the point 5, 20 goes to column 150, row 300.
oMousePoint TPrint::SizeToPixel(const oMyPoint& s) const {
  return {Rnd(s.x * Scalex + margin), Rnd(CenterLiney - s.y * Scaley)};
}
oMousePoint TPrint::SizeToPixelMirror(const oMyPoint& s) const {
  return {Rnd(s.x * Scalex + margin), celnisoustruzeni ? Rnd(CenterLiney) : Rnd(CenterLiney + s.y * Scaley)};
}
oMousePoint TPrint::SizeToPixelCelni(const oMyPoint& s) const {
  return {Rnd(-s.x * Scalex + margin), Rnd(CenterLiney - s.y * Scaley)};
}
oMousePoint TPrint::SizeToPixelMirrorCelni(const oMyPoint& s) const {
  return {Rnd(-s.x * Scalex + margin), Rnd(CenterLiney)};
}

void TPrint::DrawLine(Integer startx, Integer starty, Integer endx, Integer endy) {
  canvas->MoveTo(startx, starty);
  canvas->LineTo(endx, endy);
}

// Draws an arc as short chords by turning the vector from the centre anticlockwise in drawing
// coordinates. The sign of Rad tells where such a walk starts: a negative radius runs from S to E,
// a positive one from E to S, and Mirror swaps the two because a reflection reverses the turn.
Integer TPrint::DrawCurve(const oMyPoint& S, const oMyPoint& E, const oMyPoint& C, Extended Rad, bool Mirror) {
  const Extended r = std::sqrt(Mysqr(S.x - C.x) + Mysqr(S.y - C.y));
  // Chords are about 1 mm long from a radius of 10 mm up and shorter below it: r = 50 gives 0.02
  // radians, r = 5 gives 0.1 radians or half a millimetre.
  const Extended th = 1 / std::max<Extended>(r, 10);
  const Extended cs = std::cos(th), sn = std::sin(th);
  const bool forward = (Rad < 0 && !Mirror) || (Rad > 0 && Mirror);
  const oMyPoint from = forward ? S : E, to = forward ? E : S;
  Extended dx = from.x - C.x, dy = from.y - C.y;
  oMousePoint p = SizeToPixel(from);
  canvas->MoveTo(p.x, p.y);
  const oMousePoint target = SizeToPixel(to);
  for (Integer step = 1; step <= 100000; ++step) {
    const Extended nx = dx * cs - dy * sn, ny = dx * sn + dy * cs;
    dx = nx, dy = ny;
    const Extended X = C.x + dx, Y = C.y + dy;
    bool stop = false;
    // The steps need not land on the end point, so the tests ask whether the walk has passed it,
    // according to the target's side of the centre. The target is E here and S in the other
    // branch.
    if (forward) {
      if (E.y < C.y && E.x <= C.x)
        stop = X >= E.x || Y <= E.y;
      else if (E.y <= C.y && E.x > C.x)
        stop = X > C.x && (E.x <= C.x + 2 || Y >= E.y);
      else if (E.y > C.y)
        stop = Y > C.y && (X <= E.x || Y >= E.y);
    } else {
      if (S.y >= C.y && S.x >= C.x)
        stop = X <= S.x || Y >= S.y;
      else if (S.y >= C.y && S.x < C.x)
        stop = X < C.x && (X <= S.x || Y <= S.y);
      else if (S.y < C.y)
        stop = Y < C.y && (X >= S.x || Y <= S.y);
    }
    // The last chord goes to the target itself, so the arc joins its neighbour without the step's
    // overshoot.
    if (stop) {
      canvas->LineTo(target.x, target.y);
      return step;
    }
    p = SizeToPixel({X, Y});
    canvas->LineTo(p.x, p.y);
  }
  return 100000;
}

// Orientation is in tenths of a degree, so 900 makes the text run upwards from y. With MarginY 59
// and a text 200 pixels long, an upper label starts at row 260 and ends just below the margin.
// LabelPlaces repeats this arithmetic for its boxes, so change both together.
void TPrint::myTextOut(Integer x, const String& str, bool up) {
  TFont* f = canvas->Font();
  f->SetName(txt.font);
  f->SetStyle(txt.style);
  f->SetColor(txt.color);
  f->SetHeight(FontHeight());
  f->SetOrientation(0);
  canvas->Brush()->SetStyle(bsClear);
  const TSize ext = canvas->TextExtent(str);
  const Integer y = up ? MarginY + ext.cx + 1 : Rnd(pictureHeight - MarginY);
  f->SetOrientation(900);
  canvas->TextOut(x - Rnd(ext.cy / 2.0L), y, str);
  f->SetOrientation(0);
}

// The order matters: the background covers what was there, and the labels come last so that the
// profile does not run over their letters.
void TPrint::DrawToBitmap(Extended W, Extended H, bool kotovani, bool svisle_cary, bool centerline) {
  const Integer N = Elements();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(colorbackground);
  canvas->FillRect(Rect(0, 0, Rnd(W), Rnd(H)));
  auto usePen = [&](const oLineStyle& s) {
    canvas->Pen()->SetColor(s.color);
    canvas->Pen()->SetStyle(s.style);
    canvas->Pen()->SetWidth(std::max<Integer>(1, s.width));
  };
  // The labels' places first: the centre lines leave them out.
  const std::vector<TLabelPlace> labels = kotovani && N >= 2 ? LabelPlaces() : std::vector<TLabelPlace>{};
  if (centerline) {
    usePen(cline);
    std::vector<TLabelPlace> clear = labels;
    if (Heading.right > Heading.left && Heading.bottom > Heading.top)
      clear.push_back(TLabelPlace{String(), 0, true, Heading});
    if (!celnisoustruzeni) DrawLineAround(0, Rnd(CenterLiney), Rnd(W), Rnd(CenterLiney), clear);
    DrawLineAround(CenterLineX, 0, CenterLineX, Rnd(H), clear);
  }
  if (N < 2) return;  // only the approach moves: no profile
  usePen(line);
  auto L = [&](oMousePoint a, oMousePoint b) { DrawLine(a.x, a.y, b.x, b.y); };
  auto P = [&](const oMyPoint& p) { return SizeToPixel(p); };
  auto M = [&](const oMyPoint& p) { return SizeToPixelMirror(p); };
  auto Q = [&](const oMyPoint& p) { return SizeToPixelCelni(p); };
  auto QM = [&](const oMyPoint& p) { return SizeToPixelMirrorCelni(p); };
  for (Integer i = 1; i <= N - 1; ++i) {
    const oLCObjectR& e = LCObject[size_t(i)];
    if (e.ObjType != 1) {
      L(P(e.StartPoint), P(e.EndPoint));
      if (!celnisoustruzeni)
        L(M(e.StartPoint), M(e.EndPoint));
      else
        L(Q(e.StartPoint), Q(e.EndPoint));
    } else {
      DrawCurve(e.StartPoint, e.EndPoint, e.Center, e.Radius, false);
      // The mirror image tells DrawCurve of its reversed turn by the flag; the left half in face
      // turning gets the same effect by exchanging start and end.
      if (!celnisoustruzeni)
        DrawCurve(SizeMirror(e.StartPoint), SizeMirror(e.EndPoint), SizeMirror(e.Center), e.Radius, true);
      else
        DrawCurve(SizeCelni(e.EndPoint), SizeCelni(e.StartPoint), SizeCelni(e.Center), e.Radius, false);
    }
  }
  // N is at least 2 here, so both indices exist. These lines close the outline at its two ends; in
  // face turning they drop to the axis, where a base line joins them.
  const oMyPoint A = LCObject[1].StartPoint, B = LCObject[size_t(N - 1)].EndPoint;
  L(M(A), P(A));
  L(M(B), P(B));
  if (celnisoustruzeni) {
    L(M(B), M(A));
    L(QM(A), Q(A));
    L(QM(B), Q(B));
    L(QM(B), QM(A));
  }
  // Bridges the step where an element ends at another height than the next one starts. The loop
  // stops at N - 2 because it looks one element ahead.
  for (Integer k = 1; k <= N - 2; ++k) {
    const oMyPoint Ek = LCObject[size_t(k)].EndPoint, Sk = LCObject[size_t(k + 1)].StartPoint;
    if (!celnisoustruzeni) L(M(Ek), M(Sk));
    L(P(Ek), P(Sk));
    if (svisle_cary) DrawLine(P(Sk).x, P(Sk).y, P(Sk).x, M(Sk).y);
    if (celnisoustruzeni) {
      L(Q(Ek), Q(Sk));
      if (svisle_cary) DrawLine(Q(Sk).x, Q(Sk).y, Q(Sk).x, QM(Sk).y);
    }
  }
  for (const TLabelPlace& label : labels) myTextOut(label.X, label.Text, label.Up);
}

std::vector<TPrint::TLabelPlace> TPrint::LabelPlaces() const {
  std::vector<TLabelPlace> places;
  const Integer N = Elements();
  if (N < 1) return places;
  TCanvas* measure = bitmap->Canvas();
  // A label written upwards is as wide as a line of its text is high: two
  // labels of a row stand at least that far apart, with a gap between, and
  // never closer than the font's size in points.
  const Integer th = measure->TextHeight(u"0 / 9");
  const Integer points = Rnd(std::abs(FontHeight()) * 72.0L / ScreenPpi());
  const Integer s = std::max(points, th + std::max<Integer>(2, Rnd(th / 4.0L)));
  auto place = [&](Integer x, const String& text, bool up) {
    const Integer tw = measure->TextWidth(text);
    const Integer y = up ? MarginY + tw + 1 : Rnd(pictureHeight - MarginY);
    const Integer left = x - Rnd(th / 2.0L);
    places.push_back(TLabelPlace{text, x, up, Rect(left, y - tw, left + th, y + 1)});
  };
  // Starting from column 0, the first labels keep off the paper's edge.
  Integer lastX = 0, lastR = 0;
  // Element 0 is not drawn, but its end point is labelled too. The two rows keep separate last
  // columns, so they do not push each other: with s = 20, vertices at columns 100, 110 and 150 are
  // written at 100, 120 and 150.
  for (Integer i = 0; i <= N - 1; ++i) {
    const oLCObjectR& e = LCObject[size_t(i)];
    Integer Xl = SizeToPixel(e.EndPoint).x;
    if (Xl < lastX + s) Xl = lastX + s;
    place(Xl, Label(e.EndPoint.x, true) + u" / " + Label(e.EndPoint.y, true), true);
    lastX = Xl;
    if (i >= 1 && e.ObjType == 1) {
      const Integer sx = SizeToPixel(e.StartPoint).x;
      Integer Xr = Rnd(sx + (Xl - sx) / 2.0L);
      if (Xr < lastR + s) Xr = lastR + s;
      place(Xr, u"R " + Label(std::abs(e.Radius), false), false);
      lastR = Xr;
    }
  }
  return places;
}

// The pen must be set before the call, as its width widens the cuts. On a line from 0 to 100 with
// cuts 20 to 40 and 30 to 50, the stretches 0 to 20 and 50 to 100 are drawn.
void TPrint::DrawLineAround(Integer startx, Integer starty, Integer endx, Integer endy,
                            const std::vector<TLabelPlace>& labels) {
  // The line runs along one axis; the stretches of it that labels cover
  // (with the pen's width and a pixel to spare) are cut out.
  const bool across = starty == endy;
  const Integer from = across ? std::min(startx, endx) : std::min(starty, endy);
  const Integer to = across ? std::max(startx, endx) : std::max(starty, endy);
  const Integer at = across ? starty : startx;
  const Integer spare = canvas->Pen()->Width() + 1;
  std::vector<std::pair<Integer, Integer>> cuts;
  for (const TLabelPlace& l : labels) {
    const Integer lo = across ? l.Box.top : l.Box.left, hi = across ? l.Box.bottom : l.Box.right;
    if (at < lo - spare || at >= hi + spare) continue;
    cuts.emplace_back(across ? l.Box.left - spare : l.Box.top - spare,
                      across ? l.Box.right + spare : l.Box.bottom + spare);
  }
  std::sort(cuts.begin(), cuts.end());
  Integer p = from;
  auto segment = [&](Integer a, Integer b) {
    if (b <= a) return;
    if (across)
      DrawLine(a, at, b, at);
    else
      DrawLine(at, a, at, b);
  };
  for (const auto& [a, b] : cuts) {
    segment(p, std::min(a, to));
    p = std::max(p, b);
  }
  segment(p, to);
}

// ---- the printer's geometry -------------------------------------------------

namespace {
Integer Caps(int index) { return GetDeviceCaps(Printer()->Handle(), index); }
}  // namespace

// The offset is the strip at the paper's edge that the printer cannot reach. The cast keeps the
// division from dropping fractions of an inch: 100 pixels at 600 per inch give 4.23 mm.
Extended PrinterOffsetXmm() { return Extended(Caps(PHYSICALOFFSETX)) / Caps(LOGPIXELSX) * MillimetresPerInch; }
Extended PrinterOffsetYmm() { return Extended(Caps(PHYSICALOFFSETY)) / Caps(LOGPIXELSY) * MillimetresPerInch; }
Integer PrinterPaperWidthMm() { return Rnd(Extended(Caps(PHYSICALWIDTH)) / Caps(LOGPIXELSX) * MillimetresPerInch); }
Integer PrinterPaperHeightMm() { return Rnd(Extended(Caps(PHYSICALHEIGHT)) / Caps(LOGPIXELSY) * MillimetresPerInch); }
Integer PrinterDpiX() { return Caps(LOGPIXELSX); }
Integer PrinterDpiY() { return Caps(LOGPIXELSY); }
