/*
 * Draws a thumbnail of a drawing file into an image control. LoadFromFile reads the file, SetScale
 * fits its dimensions to the picture, and DrawToPreview outlines the contour with its mirror
 * image, fills the silhouette and adds centre lines and size texts. The SizeToPixel functions
 * share the Scale, margin and CenterLiney that SetScale computes, so it has to run before any
 * drawing. When CelniSoustruzeni is set, the contour is mirrored left to right about the column at
 * margin and its lower side is flattened onto the axis.
 */
#include "app/Preview.h"

#include <algorithm>
#include <cmath>

#include "classlib/FileSys.h"
#include "classlib/SysUtils.h"
#include "core/Units.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawFile.h"
#include "drawing/DrawSetup.h"

namespace {
Integer Rnd(Extended v) { return Integer(Round(v)); }
}  // namespace

TPreview::TPreview(TDrawSetup* Set_up, TImage* Image) : Im(Image), Setup(Set_up) {
  Width = Image->Width();
  Height = Image->Height();
  Scale = 1;
  CenterLiney = 195;
}

TCanvas* TPreview::Canvas() const {
  TBitmap* b = Im->Picture()->Bitmap();
  // The pixel calculations use the size taken in the constructor, so a bitmap of any other size is
  // brought to it first.
  if (b->Width() != Width || b->Height() != Height) b->SetSize(Width, Height);
  return b->Canvas();
}

void TPreview::Blank(TImage* imx, TColor Color) {
  TBitmap* b = imx->Picture()->Bitmap();
  if (b->Width() != imx->Width() || b->Height() != imx->Height()) b->SetSize(imx->Width(), imx->Height());
  TCanvas* c = b->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color);
  c->FillRect(Rect(0, 0, b->Width(), b->Height()));
  // Drawing on the bitmap does not tell the control; the screen would keep
  // showing the picture it painted last.
  imx->Invalidate();
}

void TPreview::FillBackground() { Blank(Im, Setup->ColorBackground); }

void TPreview::LoadFromFile(const String& FileName, TImage* imx) {
  // Switched before the checks, so that a failed load blanks the new control and not the previous
  // one.
  Im = imx;
  if (FileName.empty() || !FileExists(FileName) || DirectoryExists(FileName)) {
    FillBackground();
    return;
  }
  TDrawingFileImage d;
  try {
    d = ReadDrawingFile(FileName);
  } catch (EDrawingFileError&) {
    // Not a drawing, or a damaged one: no thumbnail rather than the
    // previous file's picture or a half-read one.
    FillBackground();
    return;
  }
  WHCad = d.WHCad;
  CelniSoustruzeni = d.CelniSoustruzeni;
  CelniMezera = d.CelniMezera;
  LCPreview = d.LCObjects[0];
  SetScale();
  DrawToPreview(d.Inch);
}

// The part is fitted to the width first, then to the height if it would take more than half the
// picture. For a 300 by 200 picture and a part 100 wide and 60 high, margin 10 gives scale 2.8; 60
// * 2.8 * 2 = 336 exceeds 200, so the scale becomes 100 / 60 = 1.67 and margin 67 centres the
// part.
void TPreview::SetScale() {
  const Extended w = WHCad.width, h = WHCad.height, W = Width, H = Height;
  margin = Rnd(W / 30);
  Scale = (W - 2 * margin) / w;
  if (h * Scale * 2 > H) {
    Scale = (H / 2) / h;
    margin = Rnd((W - Scale * w) / 2);
  }
  CenterLiney = H / 2;
  // Here margin is the mirror column in the middle, and the two halves together take 14/15 of the
  // width. CenterLiney is lowered by half the scaled height, so that the band above it is centred:
  // at scale 1.4 a height of 40 spans rows 72 to 128 of a 200-row picture.
  if (CelniSoustruzeni) {
    margin = Rnd(W / 2);
    Scale = ((W - W / 15) / w) / 2;
    CenterLiney = h * Scale / 2 + H / 2;
  }
  // Half the height times the square root of 2, in pixels: the half diagonal of a square with side
  // h.
  Limit = Scale * std::sqrt((h / 2) * (h / 2) + (h / 2) * (h / 2));
}

oMousePoint TPreview::SizeToPixel(const oMyPoint& p) const {
  return {Rnd(p.x * Scale + margin), Rnd(CenterLiney - p.y * Scale)};
}
oMousePoint TPreview::SizeToPixelMirror(const oMyPoint& p) const {
  return {Rnd(p.x * Scale + margin), CelniSoustruzeni ? Rnd(CenterLiney) : Rnd(p.y * Scale + CenterLiney)};
}
oMousePoint TPreview::SizeToPixelCelni(const oMyPoint& p) const {
  return {Rnd(-p.x * Scale + margin), Rnd(CenterLiney - p.y * Scale)};
}
oMousePoint TPreview::SizeToPixelMirrorCelni(const oMyPoint& p) const {
  return {Rnd(-p.x * Scale + margin), Rnd(CenterLiney)};
}

Extended TPreview::Vzdalenost(const oMousePoint& p1, const oMousePoint& p2) {
  const Extended dx = p1.x - p2.x, dy = p1.y - p2.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Sets xy.y to the contour's height at xy.x, taken from the first element that spans it. When none
// does, y keeps the caller's value. The first and last list entries are left out, as they are when
// drawing.
void TPreview::Test(oMyPoint& xy) const {
  const Integer high = Integer(LCPreview.size()) - 1;
  for (Integer i = 1; i <= high - 1; ++i) {
    const oLCObjectR& e = LCPreview[size_t(i)];
    if (e.StartPoint.x <= xy.x && xy.x <= e.EndPoint.x) {
      if (e.ObjType == 1)
        xy.y = TDrawCurve::GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, e.Center.x,
                                     e.Center.y, xy.x, e.Radius);
      else
        xy.y = TDrawCurve::GetYLine(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, xy.x);
      return;
    }
  }
}

void TPreview::Segment(const oMousePoint& a, const oMousePoint& b) {
  TCanvas* c = Im->Picture()->Bitmap()->Canvas();
  c->MoveTo(a.x, a.y);
  c->LineTo(b.x, b.y);
}

void TPreview::Connector(const oMousePoint& a, const oMousePoint& b) {
  TCanvas* c = Im->Picture()->Bitmap()->Canvas();
  c->MoveTo(a.x, a.y);
  // Goes one pixel past b in the direction of travel, because LineTo stops short of its end point
  // and would leave a gap where the lines meet.
  c->LineTo(b.x, b.y + (b.y >= a.y ? 1 : -1));
}

// Draws an arc as short chords by rotating the radius vector about the centre. The rotation is
// always clockwise on the screen, so the sign of Rad and Mirror decide which end to start from.
void TPreview::DrawCurve(Integer startx, Integer starty, Integer endx, Integer endy, Integer centerx,
                         Integer centery, Extended Rad, bool Mirror) {
  TCanvas* c = Im->Picture()->Bitmap()->Canvas();
  const Extended r = std::sqrt(Extended(startx - centerx) * (startx - centerx) +
                               Extended(starty - centery) * (starty - centery));
  // The start lies on the centre, so there is no radius to divide by.
  if (r == 0) {
    Segment({startx, starty}, {endx, endy});
    return;
  }
  // An angle of 1 / r radians moves about one pixel along the arc; at r = 50 that is 0.02 radians.
  const Extended th = 1 / r, cs = std::cos(th), sn = std::sin(th);
  const bool toEnd = (Rad > 0 && !Mirror) || (Rad < 0 && Mirror);
  const Integer fx = toEnd ? startx : endx, fy = toEnd ? starty : endy;
  const Integer tx = toEnd ? endx : startx, ty = toEnd ? endy : starty;
  Extended dx = fx - centerx, dy = fy - centery;
  c->MoveTo(fx, fy);
  // The step limit ends the loop even if the stop test is never met.
  for (Integer step = 0; step < 100000; ++step) {
    const Extended nx = cs * dx - sn * dy, ny = sn * dx + cs * dy;
    dx = nx, dy = ny;
    const Integer x = Rnd(centerx + dx), y = Rnd(centery + dy);
    c->LineTo(x, y);
    // Rounded points can step over the target pixel, so the test compares positions around the
    // centre and does not wait for equality.
    bool stop;
    if (toEnd)
      stop = (ty < centery && tx < centerx && (x > tx || y < ty)) ||
             (ty <= centery && tx >= centerx && x > centerx && (x > tx || y > ty)) ||
             (ty > centery && y > centery && (x < tx || y > ty));
    else
      stop = (ty > centery && tx >= centerx && (x < tx || y > ty)) ||
             (ty >= centery && tx < centerx && x < centerx && (x < tx || y < ty)) ||
             (ty < centery && y < centery && (x > tx || y < ty));
    if (stop) {
      // Lands exactly on the target, so that the next element joins without a gap.
      c->LineTo(tx, ty);
      return;
    }
  }
}

void TPreview::DrawToPreview(bool inch) {
  FillBackground();
  TCanvas* c = Canvas();
  const TDrawSetup& s = *Setup;
  c->Pen()->SetColor(s.ColorLine);
  c->Pen()->SetStyle(s.StyleLine);
  c->Pen()->SetWidth(1);
  c->Brush()->SetColor(s.LayerBackgroundProduct[0]);
  const Integer high = Integer(LCPreview.size()) - 1;
  const bool face = CelniSoustruzeni;
  auto P = [&](const oMyPoint& p) { return SizeToPixel(p); };
  auto M = [&](const oMyPoint& p) { return SizeToPixelMirror(p); };
  auto Q = [&](const oMyPoint& p) { return SizeToPixelCelni(p); };
  auto QM = [&](const oMyPoint& p) { return SizeToPixelMirrorCelni(p); };
  // The rectangle between the contour's start and its mirror image, from the full height down to
  // the axis, closes the middle of the face view.
  if (face && high >= 2) {
    const oMyPoint q{LCPreview[1].StartPoint.x, WHCad.height};
    Segment(P(q), Q(q));
    Segment(Q(q), QM(q));
    Segment(QM(q), M(q));
    Segment(M(q), P(q));
  }
  for (Integer i = 1; i <= high - 1; ++i) {
    const oLCObjectR& e = LCPreview[size_t(i)];
    const oMousePoint ps = P(e.StartPoint), pe = P(e.EndPoint);
    if (e.ObjType != 1) {
      // An element that shrinks to one pixel has nothing to draw.
      if (ps == pe) continue;
      Segment(ps, pe);
      const oMousePoint ms = M(e.StartPoint), me = M(e.EndPoint);
      if (ms == me) continue;
      Segment(ms, me);
      // The uprights join the contour to its mirror and divide the silhouette into cells, which
      // the fill below visits one by one.
      Connector(ps, ms);
      Connector(pe, me);
      if (face) {
        const oMousePoint qs = Q(e.StartPoint), qe = Q(e.EndPoint);
        Segment(qe, qs);
        Segment(QM(e.EndPoint), QM(e.StartPoint));
        Connector(qs, QM(e.StartPoint));
        Connector(qe, QM(e.EndPoint));
      }
    } else {
      const oMousePoint pc = P(e.Center);
      if (ps == pe)
        c->SetPixels(ps.x, ps.y, s.ColorLine);
      else if (Vzdalenost(ps, pe) >= 3)
        DrawCurve(ps.x, ps.y, pe.x, pe.y, pc.x, pc.y, e.Radius, false);
      else
        Segment(ps, pe);
      const oMousePoint ms = M(e.StartPoint), me = M(e.EndPoint), mc = M(e.Center);
      if (ms == me) continue;
      if (face)
        Segment(ms, me);
      else
        DrawCurve(ms.x, ms.y, me.x, me.y, mc.x, mc.y, e.Radius, true);
      Connector(ps, ms);
      Connector(pe, me);
      if (face) {
        const oMousePoint qs = Q(e.StartPoint), qe = Q(e.EndPoint), qc = Q(e.Center);
        // Mirroring left to right reverses the arc's direction. Swapping its ends makes up for
        // that, so Radius keeps its sign and Mirror stays false.
        DrawCurve(qe.x, qe.y, qs.x, qs.y, qc.x, qc.y, e.Radius, false);
        Segment(QM(e.EndPoint), QM(e.StartPoint));
        Connector(qs, QM(e.StartPoint));
        Connector(qe, QM(e.EndPoint));
      }
    }
  }
  // The silhouette is filled column run by column run along the row just
  // above the axis, between the contour's ends.
  if (high >= 2) {
    // One row above the axis, because the face view has outline pixels on the axis itself. If the
    // axis falls below the picture, the bottom row is used.
    const Integer r = Rnd(CenterLiney) < Height ? Rnd(CenterLiney - 1) : Height - 1;
    const oMousePoint a = face ? Q(LCPreview[size_t(high - 1)].EndPoint) : P(LCPreview[1].StartPoint);
    const oMousePoint b = P(LCPreview[size_t(high - 1)].EndPoint);
    // Pixels outside the picture count as no line, so the scans need no bounds checks of their
    // own.
    auto line = [&](Integer x, Integer y) {
      return x >= 0 && y >= 0 && x < Width && y < Height && c->Pixels(x, y) == s.ColorLine;
    };
    Integer i = 0;
    while (i <= Width && line(i, r)) ++i;
    oMousePoint p{0, 0};
    // At the top of each pass i is the first column of a cell, just right of an outline pixel. The
    // two scans at the end cross the cell and then its right edge.
    while (i <= Width) {
      // Turns a column back into a drawing coordinate: with margin 10 and scale 2.8, column 150
      // gives 50. In the face view the left half uses the matching point on the right.
      Extended z = (i - margin) / Scale;
      if (face && z < 0 && -z < WHCad.width) z = -z;
      if (z > 0) {
        oMyPoint xy{z, 0};
        Test(xy);
        p = SizeToPixel(xy);
      }
      bool found = false;
      if (p.y < Height)
        for (Integer y = r - 1; y >= 0 && !found; --y) found = line(i, y);
      // Only columns strictly between the contour's ends are filled, as a fill started outside
      // them would spread over the background.
      if ((found || p.y < Height - 1) && a.x < i && i < b.x && r >= 0) c->FloodFill(i, r, s.ColorLine, fsBorder);
      while (i <= Width && !line(i, r)) ++i;
      while (i <= Width && line(i, r)) ++i;
    }
  }
  if (face && CelniMezera > 0 && high >= 2) {
    const oMyPoint q{LCPreview[1].StartPoint.x, WHCad.height};
    const oMousePoint from = Q(q), to = M(q);
    c->Brush()->SetColor(s.ColorBackground);
    // The offset of 1 and FillRect's open right and bottom edges keep the rectangle's outline
    // while its inside is cleared.
    c->FillRect(Rect(from.x + 1, from.y + 1, to.x, to.y));
  }
  // The centre lines come after the fill, which stops only at ColorLine and would paint over them.
  c->Pen()->SetColor(s.ColorCenterLine);
  c->Pen()->SetStyle(s.StyleCenterLine);
  c->Brush()->SetColor(s.ColorBackground);
  auto row = [&](Integer y, Integer x1, Integer x2) {
    c->MoveTo(x1, y);
    c->LineTo(x2, y);
  };
  if (face) {
    row(Rnd(CenterLiney - WHCad.height * Scale), 0, Width);
  } else {
    // Besides the axis, one row marks Limit and one the stock's upper edge, the latter only left
    // and right of the part.
    row(Rnd(CenterLiney), 0, Width);
    row(Rnd(CenterLiney - Limit), 0, Width);
    const Integer stock = Rnd(CenterLiney - WHCad.height / 2 * Scale);
    row(stock, 0, margin);
    row(stock, Rnd(WHCad.width * Scale + margin), Width);
  }
  // The conversion overwrites WHCad, so it has to follow all drawing: Scale belongs to the file's
  // own units. A file width of 50.8 mm is shown as 2 in.
  if (s.Inch != inch) {
    const Extended f = s.Inch ? 1 / MillimetresPerInch : MillimetresPerInch;
    WHCad.width *= f;
    WHCad.height *= f;
  }
  const Integer d = s.Inch ? 4 : 3;
  const String unit = s.Inch ? u" in" : u" mm";
  // The face view shows both halves of the width, so the doubled width is the height figure and
  // the drawing's height becomes the width figure.
  const Extended height = face ? 2 * WHCad.width : WHCad.height;
  const Extended width = face ? WHCad.height : WHCad.width;
  // A clear brush keeps the text from painting a box behind itself.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(s.ColorLine);
  // Right-aligned by their own widths, so that a long figure is not cut off.
  auto sizeText = [&](Integer y, const String& text) {
    c->TextOut(std::max<Integer>(2, Width - c->TextWidth(text) - 6), y, text);
  };
  sizeText(Height - 40, u"Height : " + FloatToStrF(height, ffNumber, 15, d) + unit);
  sizeText(Height - 20, u"Width : " + FloatToStrF(width, ffNumber, 15, d) + unit);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(s.ColorLine);
  c->Pen()->SetStyle(s.StyleLine);
  Im->Invalidate();
}
