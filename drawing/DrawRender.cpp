#include "drawing/DrawRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "classlib/Graphics.h"

namespace {

// Overlay lines are not clamped to +-32767 like polygon vertices, but a
// pixel must still fit the platform's 32-bit coordinates.
Integer ToCoord(Int64 v) { return static_cast<Integer>(std::clamp<Int64>(v, INT32_MIN, INT32_MAX)); }

Integer RoundPixel(Extended v) { return ToCoord(Round(v)); }

// A point's square, d pixels each way; a point far off the picture has a
// saturated pixel, so the sides are worked out in 64 bits.
void SquareAt(TCanvas* c, const oMousePoint& p, Integer d) {
  const Int64 x = p.x, y = p.y;
  c->Rectangle(ToCoord(x - d), ToCoord(y - d), ToCoord(x + d), ToCoord(y + d));
}

// Round (halves to even) without leaving the arc walk's loop: adding and
// taking away 1.5 * 2^63 leaves no bits below the units in an 80-bit value,
// so the addition rounds in the current rounding mode, as Round does.
// Values too large for the trick (and NaN) go through Round.
inline Int64 RoundInline(Extended v) {
  constexpr Extended magic = 0x1.8p63L;
  if (!(std::fabs(v) < 0x1p62L)) return Round(v);
  const Extended rounded = (v + magic) - magic;
  return static_cast<Int64>(rounded);
}

// Has the walk (now at X, Y) passed its target end T on the circle about C?
bool PassedTarget(bool forward, Int64 X, Int64 Y, Integer Tx, Integer Ty, Integer Cx, Integer Cy) {
  if (forward) {
    if (Ty < Cy && Tx < Cx) return X > Tx || Y < Ty;
    if (Ty <= Cy && Tx >= Cx) return X > Cx && (X > Tx || Y > Ty);
    if (Ty > Cy) return Y > Cy && (X < Tx || Y > Ty);
    return false;
  }
  if (Ty > Cy && Tx >= Cx) return X < Tx || Y > Ty;
  if (Ty >= Cy && Tx < Cx) return X < Cx && (X < Tx || Y < Ty);
  if (Ty < Cy) return Y < Cy && (X > Tx || Y < Ty);
  return false;
}

// Visit(x, y, first) gets the first end, every step and the final end.
template <typename Visit>
void WalkArc(Integer startx, Integer starty, Integer endx, Integer endy, Integer centerx, Integer centery,
             Extended Rad, bool Mirror, Visit&& visit) {
  const Extended sdx = Extended(startx) - centerx;
  const Extended sdy = Extended(starty) - centery;
  const Extended r = std::sqrt(sdx * sdx + sdy * sdy);
  if (r == 0) {
    visit(startx, starty, true);
    visit(endx, endy, false);
    return;
  }
  const Extended theta = std::max<Extended>(1, r / 100) / r;
  const Extended cosT = std::cos(theta);
  const Extended sinT = std::sin(theta);
  const bool forward = (Rad > 0 && !Mirror) || (Rad < 0 && Mirror);
  const Integer fromx = forward ? startx : endx;
  const Integer fromy = forward ? starty : endy;
  const Integer tox = forward ? endx : startx;
  const Integer toy = forward ? endy : starty;

  Extended dx = Extended(fromx) - centerx;
  Extended dy = Extended(fromy) - centery;
  visit(fromx, fromy, true);
  if (dx == 0 && dy == 0) {
    // A backward walk whose end lies on the centre pixel: turning a zero
    // offset leaves it zero, so every step would land on the same point.
    // The first step decides the whole walk; the points it would repeat
    // up to the step limit are the first end again and add no pixel.
    if (PassedTarget(forward, centerx, centery, tox, toy, centerx, centery)) visit(tox, toy, false);
    return;
  }
  for (Integer step = 0; step < TDrawRender::MaxArcSteps; ++step) {
    const Extended ndx = dx * cosT - dy * sinT;
    dy = dx * sinT + dy * cosT;
    dx = ndx;
    const Int64 X = RoundInline(centerx + dx);
    const Int64 Y = RoundInline(centery + dy);
    if (PassedTarget(forward, X, Y, tox, toy, centerx, centery)) {
      visit(tox, toy, false);
      return;
    }
    visit(X, Y, false);
  }
}

// The box (in pixels, both ends included) that holds every vertex a polygon
// of the layer can get: its line ends and, for an arc, the circle about its
// centre through the farther of its two ends with a pixel of rounding. A
// polygon's fill and outline stay inside the box of its vertices, so a box
// outside the bitmap means nothing of the polygon shows.
struct PixelBox {
  Int64 left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  void Add(const oMousePoint& p) {
    left = std::min<Int64>(left, p.x);
    right = std::max<Int64>(right, p.x);
    top = std::min<Int64>(top, p.y);
    bottom = std::max<Int64>(bottom, p.y);
  }
  void AddArc(const oMousePoint& s, const oMousePoint& e, const oMousePoint& c) {
    Add(s);
    Add(e);
    auto dist = [&c](const oMousePoint& p) {
      const Extended dx = Extended(p.x) - c.x, dy = Extended(p.y) - c.y;
      return std::sqrt(dx * dx + dy * dy);
    };
    const Int64 r = static_cast<Int64>(std::ceil(std::max(dist(s), dist(e)))) + 1;
    left = std::min<Int64>(left, c.x - r);
    right = std::max<Int64>(right, c.x + r);
    top = std::min<Int64>(top, c.y - r);
    bottom = std::max<Int64>(bottom, c.y + r);
  }
  bool Outside(Integer width, Integer height) const {
    return right < 0 || bottom < 0 || left >= width || top >= height;
  }
};

TPoint ClampedPoint(Int64 x, Int64 y) {
  return Point(TDrawCurve::OrezCisloNaInt(x), TDrawCurve::OrezCisloNaInt(y));
}

}  // namespace

// ---- creation -----------------------------------------------------------------

TDrawRender::TDrawRender(TDrawCurve& dc)
    : FDC(&dc), FBitmap(std::make_unique<TBitmap>()), FPicture(std::make_unique<TBitmap>()) {
  FBitmap->SetPixelFormat(pf16bit);
  FBitmap->SetSize(std::max<Integer>(dc.Width, 0), std::max<Integer>(dc.Height, 0));
  FPicture->SetSize(std::max<Integer>(dc.Width, 0), std::max<Integer>(dc.Height, 0));
  BitmapCanvas()->Brush()->SetColor(dc.Setup->ColorBackground);
  PictureCanvas()->Brush()->SetColor(dc.Setup->ColorBackground);
}

TDrawRender::~TDrawRender() = default;

TCanvas* TDrawRender::BitmapCanvas() const { return FBitmap->Canvas(); }
TCanvas* TDrawRender::PictureCanvas() const { return FPicture->Canvas(); }

void TDrawRender::ResizeImage(TDrawCurve& dc, Integer width, Integer height) {
  FDC = &dc;
  FPicture->SetSize(std::max<Integer>(width, 0), std::max<Integer>(height, 0));
}

void TDrawRender::ResizeBitmaps(TDrawCurve& dc) {
  FDC = &dc;
  FBitmap->SetSize(FPicture->Width(), FPicture->Height());
}

void TDrawRender::CopyBitmapToImage(TDrawCurve& dc) {
  FDC = &dc;
  PictureCanvas()->Draw(0, 0, FBitmap.get());
}

TColor TDrawRender::DarkerLayerColor(TColor color) {
  return static_cast<TColor>(static_cast<uint32_t>(color) - 100u);
}

// ---- background -------------------------------------------------------------------

void TDrawRender::DrawProduct(TDrawCurve& dc) {
  FDC = &dc;
  const TDrawSetup& S = *dc.Setup;
  TCanvas* c = BitmapCanvas();
  // Each pass leaves the brush at the background colour; taking the colour
  // here as well makes a changed background show on the very next pass.
  c->Brush()->SetColor(S.ColorBackground);
  c->FillRect(Rect(0, 0, dc.Width, dc.Height));
  if (S.SpindleShow) DrawSpindle();

  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(S.ColorCenterLine);
  c->Pen()->SetStyle(S.StyleCenterLine);
  const Integer cx = RoundPixel(dc.centerLinex);
  c->MoveTo(cx, dc.Height);
  c->LineTo(cx, 0);

  c->Pen()->SetColor(S.ColorLine);
  c->Pen()->SetStyle(S.StyleLine);
  DrawToBitmap();
  c->Brush()->SetColor(S.ColorBackground);

  if (!dc.CelniSoustruzeni) {
    c->Pen()->SetColor(S.ColorCenterLine);
    c->Pen()->SetStyle(S.StyleCenterLine);
    const Integer axis = RoundPixel(dc.CenterLiney);
    c->MoveTo(dc.Width, axis);
    c->LineTo(0, axis);
    c->Pen()->SetColor(S.colorLimitUpLine);
    c->Pen()->SetStyle(S.StyleLimitUpLine);
    const Integer up = RoundPixel(dc.CenterLiney - dc.Limit);
    c->MoveTo(0, up);
    c->LineTo(dc.Width, up);
  }
  c->Pen()->SetColor(S.ColorLimitLine);
  c->Pen()->SetStyle(S.StyleLimitLine);
  const Extended h = dc.WHCad.height;
  const Integer stock = RoundPixel(dc.CelniSoustruzeni ? dc.CenterLiney - h * dc.Scale
                                                       : dc.CenterLiney - (h / 2) * dc.Scale);
  c->MoveTo(0, stock);
  c->LineTo(dc.Width, stock);

  c->Pen()->SetStyle(S.StyleLine);
  c->Pen()->SetColor(S.ColorLine);
}

void TDrawRender::DrawSpindle() {
  const TDrawSetup& S = *FDC->Setup;
  TCanvas* c = BitmapCanvas();
  const TColor oldBrush = c->Brush()->Color();
  const TColor oldPen = c->Pen()->Color();
  c->Brush()->SetColor(S.ColorSpindleBrush);
  c->Pen()->SetColor(S.ColorSpindlePen);
  if (!FDC->SpindleInt.empty()) c->Polygon(FDC->SpindleInt);
  if (!FDC->TailStockInt.empty()) c->Polygon(FDC->TailStockInt);
  c->Brush()->SetColor(oldBrush);
  c->Pen()->SetColor(oldPen);
}

void TDrawRender::DrawLineToBitmap(Integer startx, Integer starty, Integer endx, Integer endy,
                                   oPoleSouradnic& PS) {
  PS.push_back(ClampedPoint(startx, starty));
  PS.push_back(ClampedPoint(endx, endy));
}

void TDrawRender::DrawCurveToBitmap(Integer startx, Integer starty, Integer endx, Integer endy,
                                    Integer centerx, Integer centery, Extended Rad, bool Mirror,
                                    oPoleSouradnic& PS) {
  WalkArc(startx, starty, endx, endy, centerx, centery, Rad, Mirror,
          [&PS](Int64 x, Int64 y, bool) { PS.push_back(ClampedPoint(x, y)); });
}

// One element of the painted layer as one or two filled polygons: the section
// between the element and its mirror image, or with face turning the area
// between the element and the axis row, once as drawn and once reflected
// about the face.
void TDrawRender::PaintElement(const oLCObjectR& e, oPoleSouradnic& PS) {
  TDrawCurve& dc = *FDC;
  TCanvas* c = BitmapCanvas();
  // An element mostly starts where the one before it ended: its pixels are
  // taken over instead of mapped again.
  oMousePoint PS_, MS;
  if (FLastEnd.valid && FLastEnd.at.x == e.StartPoint.x && FLastEnd.at.y == e.StartPoint.y) {
    PS_ = FLastEnd.p;
    MS = FLastEnd.m;
  } else {
    PS_ = dc.SizeToPixel(e.StartPoint);
    MS = dc.SizeToPixelMirror(e.StartPoint);
  }
  const oMousePoint PE = dc.SizeToPixel(e.EndPoint);
  const oMousePoint ME = dc.SizeToPixelMirror(e.EndPoint);
  FLastEnd = {e.EndPoint, PE, ME, true};
  const bool arc = e.ObjType == 1;
  // A polygon wholly outside the bitmap is neither stepped nor painted.
  auto hidden = [this](const PixelBox& box) { return SkipOutsideView && box.Outside(FViewWidth, FViewHeight); };

  PS.clear();
  if (!dc.CelniSoustruzeni) {
    PixelBox box;
    if (!arc) {
      for (const oMousePoint* p : std::initializer_list<const oMousePoint*>{&PS_, &PE, &ME, &MS}) box.Add(*p);
      if (hidden(box)) return;
      DrawLineToBitmap(PS_.x, PS_.y, PE.x, PE.y, PS);
      DrawLineToBitmap(ME.x, ME.y, MS.x, MS.y, PS);
    } else {
      const oMousePoint PC = dc.SizeToPixel(e.Center);
      const oMousePoint MC = dc.SizeToPixelMirror(e.Center);
      box.AddArc(PS_, PE, PC);
      box.AddArc(MS, ME, MC);
      if (hidden(box)) return;
      DrawCurveToBitmap(PS_.x, PS_.y, PE.x, PE.y, PC.x, PC.y, e.Radius, false, PS);
      DrawCurveToBitmap(MS.x, MS.y, ME.x, ME.y, MC.x, MC.y, e.Radius, true, PS);
    }
    c->Polygon(PS);
    return;
  }

  const oMousePoint QS = dc.SizeToPixelCelni(e.StartPoint);
  const oMousePoint QE = dc.SizeToPixelCelni(e.EndPoint);
  const oMousePoint QAS = dc.SizeToPixelMirrorCelni(e.StartPoint);
  const oMousePoint QAE = dc.SizeToPixelMirrorCelni(e.EndPoint);
  if (!arc) {
    PixelBox first, second;
    for (const oMousePoint* p : std::initializer_list<const oMousePoint*>{&PS_, &PE, &ME, &MS}) first.Add(*p);
    for (const oMousePoint* p : {&QE, &QS, &QAS, &QAE}) second.Add(*p);
    if (!hidden(first)) {
      DrawLineToBitmap(PS_.x, PS_.y, PE.x, PE.y, PS);
      DrawLineToBitmap(ME.x, ME.y, MS.x, MS.y, PS);
      c->Polygon(PS);
    }
    if (!hidden(second)) {
      PS.clear();
      DrawLineToBitmap(QE.x, QE.y, QS.x, QS.y, PS);
      DrawLineToBitmap(QAS.x, QAS.y, QAE.x, QAE.y, PS);
      c->Polygon(PS);
    }
    return;
  }
  const bool positive = e.Radius > 0;
  const oMousePoint PC = dc.SizeToPixel(e.Center);
  PixelBox first;
  first.AddArc(PS_, PE, PC);
  first.Add(ME);
  first.Add(MS);
  if (!hidden(first)) {
    DrawCurveToBitmap(PS_.x, PS_.y, PE.x, PE.y, PC.x, PC.y, e.Radius, false, PS);
    if (positive)
      DrawLineToBitmap(ME.x, ME.y, MS.x, MS.y, PS);
    else
      DrawLineToBitmap(MS.x, MS.y, ME.x, ME.y, PS);
    c->Polygon(PS);
  }
  const oMousePoint QC = dc.SizeToPixelCelni(e.Center);
  PixelBox second;
  second.AddArc(QE, QS, QC);
  second.Add(QAS);
  second.Add(QAE);
  if (!hidden(second)) {
    PS.clear();
    DrawCurveToBitmap(QE.x, QE.y, QS.x, QS.y, QC.x, QC.y, e.Radius, false, PS);
    if (positive)
      DrawLineToBitmap(QAS.x, QAS.y, QAE.x, QAE.y, PS);
    else
      DrawLineToBitmap(QAE.x, QAE.y, QAS.x, QAS.y, PS);
    c->Polygon(PS);
  }
}

void TDrawRender::DrawToBitmap() {
  TDrawCurve& dc = *FDC;
  const TDrawSetup& S = *dc.Setup;
  TCanvas* c = BitmapCanvas();
  const Byte edited = dc.Layer;

  Integer shown = 0;
  while (shown < static_cast<Integer>(dc.Layers.size()) && dc.Layers[shown] != 0) ++shown;

  FViewWidth = FBitmap->Width();
  FViewHeight = FBitmap->Height();
  oPoleSouradnic PS;
  for (Integer k = shown - 1; k >= 0; --k) {
    const Integer n = dc.Layers[k];
    if (n < 1 || n > 10) continue;  // a stored list with a stray number
    dc.Layer = static_cast<Byte>(n);
    const TColor fill = S.LayerBackgroundProduct[n - 1];
    c->Brush()->SetColor(fill);
    if (n == edited) {
      c->Pen()->SetColor(S.ColorLine);
      c->Pen()->SetStyle(S.StyleLine);
    } else {
      c->Pen()->SetColor(DarkerLayerColor(fill));
    }

    const oLCObject& o = dc.EditedLayer();
    FLastEnd.valid = false;
    for (size_t i = 1; i + 1 < o.size(); ++i) PaintElement(o[i], PS);

    c->Brush()->SetColor(S.ColorBackground);

    // The vertical line at the middle of the stock, unless an element starts
    // right there and draws its own edge.
    bool startsThere = false;
    for (size_t i = 1; i < o.size(); ++i)
      if (o[i].StartPoint.x == dc.CenterMirror) startsThere = true;
    if (!startsThere) {
      oMyPoint p{dc.CenterMirror, 0};
      dc.Test(p, true);
      c->Pen()->SetColor(S.ColorCenterLine);
      c->Pen()->SetStyle(S.StyleCenterLine);
      const oMousePoint a = dc.SizeToPixel(p);
      const oMousePoint b = dc.SizeToPixelMirror(p);
      c->MoveTo(a.x, a.y);
      c->LineTo(b.x, b.y);
      c->Pen()->SetStyle(S.StyleLine);
    }
  }
  dc.Layer = edited;
}

// ---- overlay ------------------------------------------------------------------------

void TDrawRender::Draw(TDrawCurve& dc) {
  FDC = &dc;
  const TDrawSetup& S = *dc.Setup;
  TCanvas* c = PictureCanvas();

  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(S.ColorKnife);
  c->Pen()->SetStyle(S.StyleKnife);
  const oLCObject& o = dc.EditedLayer();
  if (!o.empty()) {
    for (const oLCObjectR* e : {&o.front(), &o.back()}) {
      const oMousePoint a = dc.SizeToPixel(e->StartPoint);
      const oMousePoint b = dc.SizeToPixel(e->EndPoint);
      c->MoveTo(a.x, a.y);
      c->LineTo(b.x, b.y);
    }
  }

  c->Pen()->SetColor(S.ColorLine);
  c->Pen()->SetStyle(S.StyleLine);
  if (dc.Right.x >= 0) {
    c->Pen()->SetColor(dc.MainBorder == 0 ? S.ColorRightBorder : S.ColorLeftBorder);
    c->MoveTo(dc.Right.x, 0);
    c->LineTo(dc.Right.x, dc.Height);
    c->Pen()->SetColor(S.ColorLine);
  }
  if (dc.Left.x >= 0) {
    c->Pen()->SetColor(dc.MainBorder == 0 ? S.ColorLeftBorder : S.ColorRightBorder);
    c->MoveTo(dc.Left.x, 0);
    c->LineTo(dc.Left.x, dc.Height);
    c->Pen()->SetColor(S.ColorLine);
  }

  DrawSquareKnife(S.ColorPointKnife);
  if (dc.RBTest) KresliReferencniBod();
  if (dc.drawtest) {
    DrawSquare(dc.HowManyPoints, S.ColorPoint);
    try {
      DrawConstruction();
    } catch (const EZeroDivide&) {
    } catch (const EInvalidOp&) {
    }
  }
}

void TDrawRender::DrawConstruction() {
  TDrawCurve& dc = *FDC;
  const oMousePoints& P = dc.MPoints;
  const oPolomery& R = dc.Polomery;
  auto line = [&](int a, int b) { DrawLine(P[a].x, P[a].y, P[b].x, P[b].y); };
  auto arc = [&](int a, int b, int centre, int r) {
    DrawCurve(P[a].x, P[a].y, P[b].x, P[b].y, P[centre].x, P[centre].y, R[r], false);
  };
  switch (dc.DrawWhich) {
    case 1:
      line(0, 1);
      break;
    case 2:
      arc(0, 1, 2, 0);
      break;
    case 3:
      line(0, 1);
      arc(1, 2, 3, 0);
      line(2, 5);
      break;
    case 4:
      arc(0, 1, 2, 0);
      arc(1, 4, 5, 1);
      line(0, 7);
      break;
    case 5:
      arc(0, 1, 2, 0);
      arc(1, 4, 5, 1);
      arc(4, 7, 8, 2);
      line(0, 10);
      break;
    case 6:
      arc(0, 1, 2, 0);
      line(1, 4);
      arc(4, 5, 6, 1);
      break;
    case 7:
      DrawMove();
      break;
    default:
      break;
  }
}

void TDrawRender::DrawSquare(Integer number, TColor color) {
  TDrawCurve& dc = *FDC;
  const Integer d = dc.Setup->PointSize;
  TCanvas* c = PictureCanvas();
  const TColor oldPen = c->Pen()->Color();
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(color);
  const Integer count = std::clamp<Integer>(number, 0, static_cast<Integer>(dc.MPoints.size()));
  for (Integer k = 0; k < count; ++k) {
    bool skip = false;
    switch (dc.DrawWhich) {
      case 4:
        skip = k == 2 || k == 3 || k == 5 || k == 6;
        break;
      case 5:
        skip = k == 2 || k == 3 || k == 5 || k == 6 || k == 8 || k == 9;
        break;
      case 6:
        skip = k == 2 || k == 3 || k == 6 || k == 7;
        break;
      default:
        break;
    }
    if (skip) continue;
    SquareAt(c, dc.MPoints[k], d);
  }
  c->Pen()->SetColor(oldPen);
}

void TDrawRender::DrawSquareKnife(TColor color) {
  TDrawCurve& dc = *FDC;
  const Integer d = dc.Setup->PointSize;
  TCanvas* c = PictureCanvas();
  const TColor oldPen = c->Pen()->Color();
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(color);
  for (int k = 0; k < 2; ++k) {
    SquareAt(c, dc.Knife[k], d);
  }
  c->Pen()->SetColor(oldPen);
}

void TDrawRender::DrawLine(Integer startx, Integer starty, Integer endx, Integer endy) {
  TCanvas* c = PictureCanvas();
  c->Pen()->SetColor(FDC->Setup->ColorLine);
  c->MoveTo(startx, ToCoord(Int64(starty) - 1));
  c->LineTo(endx, ToCoord(Int64(endy) - 1));
}

void TDrawRender::DrawCurve(Integer startx, Integer starty, Integer endx, Integer endy, Integer centerx,
                            Integer centery, Extended Rad, bool Mirror) {
  TCanvas* c = PictureCanvas();
  WalkArc(startx, starty, endx, endy, centerx, centery, Rad, Mirror, [c](Int64 x, Int64 y, bool first) {
    if (first)
      c->MoveTo(ToCoord(x), ToCoord(y));
    else
      c->LineTo(ToCoord(x), ToCoord(y));
  });
}

void TDrawRender::DrawMove() {
  TDrawCurve& dc = *FDC;
  TCanvas* c = PictureCanvas();
  for (const oLCObjectR& e : dc.Copy.LCObject) {
    const oMousePoint a = dc.SizeToPixel(e.StartPoint);
    const oMousePoint b = dc.SizeToPixel(e.EndPoint);
    if (e.ObjType == 1) {
      const oMousePoint m = dc.SizeToPixel(e.Center);
      DrawCurve(a.x, a.y, b.x, b.y, m.x, m.y, e.Radius, false);
    } else {
      c->MoveTo(a.x, a.y);
      c->LineTo(b.x, b.y);
    }
  }
}

void TDrawRender::KresliReferencniBod() {
  TDrawCurve& dc = *FDC;
  const TDrawSetup& S = *dc.Setup;
  TCanvas* c = PictureCanvas();
  const oMousePoint p = dc.SizeToPixel(dc.ReferencniBod);
  const Integer d = S.PointSize;
  const TColor oldPen = c->Pen()->Color();
  const TColor oldBrush = c->Brush()->Color();
  const TColor symbol = S.ColorBackground == 0 ? clWhite : clBlack;
  c->Brush()->SetColor(S.ColorBackground == 0 ? clBlack : clWhite);
  c->Pen()->SetColor(symbol);

  const Int64 px = p.x, py = p.y, dd = d;
  c->Ellipse(ToCoord(px - dd), ToCoord(py - dd), ToCoord(px + dd + 1), ToCoord(py + dd + 1));
  c->MoveTo(ToCoord(px), ToCoord(py - 2 * dd));
  c->LineTo(ToCoord(px), ToCoord(py + 2 * dd + 1));
  c->MoveTo(ToCoord(px + 2 * dd), ToCoord(py));
  c->LineTo(ToCoord(px - 2 * dd - 1), ToCoord(py));

  // The two quarters are filled up to the circle and the cross. A symbol too
  // small to enclose its quarters would let the fill run over the whole
  // picture, so the fill stays inside the circle's box.
  c->Brush()->SetColor(symbol);
  HDC h = c->Handle();
  HRGN oldClip = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(h, oldClip) == 1;
  IntersectClipRect(h, ToCoord(px - dd), ToCoord(py - dd), ToCoord(px + dd + 1), ToCoord(py + dd + 1));
  c->FloodFill(ToCoord(px - 1), ToCoord(py + 1), symbol, fsBorder);
  c->FloodFill(ToCoord(px + 1), ToCoord(py - 1), symbol, fsBorder);
  SelectClipRgn(h, hadClip ? oldClip : nullptr);
  DeleteObject(oldClip);

  c->Pen()->SetColor(oldPen);
  c->Brush()->SetColor(oldBrush);
}

// ---- installation ---------------------------------------------------------------------

void InstallDrawRender() {
  DrawCurveRendererFactory = [](TDrawCurve& dc) -> std::unique_ptr<TDrawCurveRenderer> {
    return std::make_unique<TDrawRender>(dc);
  };
}

TDrawRender* DrawRenderOf(TDrawCurve& dc) { return dynamic_cast<TDrawRender*>(dc.Renderer.get()); }
