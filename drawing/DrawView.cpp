// View mapping of a drawing: drawing units to pixels and back, fitting the
// stock, zooming with its history, panning and grid snapping.
#include <algorithm>
#include <cmath>

#include "core/Units.h"
#include "drawing/DrawCurve.h"

namespace {

// Pixel values that do not fit an Integer saturate instead of wrapping.
Integer ToInteger(Int64 v) {
  return static_cast<Integer>(std::clamp<Int64>(v, INT32_MIN, INT32_MAX));
}

constexpr Extended ZoomStep = 1.2L;
// Pixels per millimetre; a scale counts pixels per drawing unit, so in
// inches the limit is 25.4 times as many pixels per unit.
constexpr Extended ZoomLimit = 10000;

}  // namespace

// Turns the per-millimetre zoom limit into one per drawing unit: 10000 stays as it is in
// millimetres and becomes 254000 in inches.
Extended TDrawCurve::UnitFactor() const { return Setup->Inch ? MillimetresPerInch : 1.0L; }

// ---- mapping -----------------------------------------------------------------

oMousePoint TDrawCurve::SizeToPixel(const oMyPoint& size) const {
  // Rows grow downwards, so y is subtracted. With Scale 2, margin 40 and CenterLiney 300, the
  // point (10, 5) lands on pixel (60, 290).
  return oMousePoint{ToInteger(Round(size.x * Scale + margin)),
                     ToInteger(Round(CenterLiney - size.y * Scale))};
}

TPoint TDrawCurve::SizeToPixel(const TPoint& size) const {
  return Point(OrezCisloNaInt(Round(Extended(size.x) * Scale + margin)),
               OrezCisloNaInt(Round(CenterLiney - Extended(size.y) * Scale)));
}

TPoint TDrawCurve::SizeToPixel2(const oMyPoint& size) const {
  return Point(OrezCisloNaInt(Round(size.x * Scale + margin)),
               OrezCisloNaInt(Round(CenterLiney - size.y * Scale)));
}

oMousePoint TDrawCurve::SizeToPixelMirror(const oMyPoint& size) const {
  const Integer x = ToInteger(Round(size.x * Scale + margin));
  // In face turning the mirrored point falls onto the centre line itself; otherwise it lies as far
  // below the line as the original lies above it.
  if (CelniSoustruzeni) return oMousePoint{x, ToInteger(Round(CenterLiney))};
  return oMousePoint{x, ToInteger(Round(CenterLiney + size.y * Scale))};
}

oMousePoint TDrawCurve::SizeToPixelCelni(const oMyPoint& size) const {
  return oMousePoint{ToInteger(Round(-size.x * Scale + margin)),
                     ToInteger(Round(CenterLiney - size.y * Scale))};
}

oMousePoint TDrawCurve::SizeToPixelMirrorCelni(const oMyPoint& size) const {
  return oMousePoint{ToInteger(Round(-size.x * Scale + margin)), ToInteger(Round(CenterLiney))};
}

oMyPoint TDrawCurve::PixelToSize(const oMousePoint& pixel) const {
  return oMyPoint{(pixel.x - margin) / Scale, (CenterLiney - pixel.y) / Scale};
}

Integer TDrawCurve::OrezCisloNaInt(Int64 cislo) {
  return static_cast<Integer>(std::clamp<Int64>(cislo, -32767, 32767));
}

// ---- scale -------------------------------------------------------------------

void TDrawCurve::FinishScale() {
  // Needs the final Scale and margin, so it runs after both are set. centerLinex is in pixels
  // while CenterMirror stays in drawing units.
  const Extended w = WHCad.width;
  const Extended h = WHCad.height;
  if (!CelniSoustruzeni) {
    centerLinex = w * Scale / 2 + margin;
    CenterMirror = w / 2;
  } else {
    centerLinex = margin;
    CenterMirror = 0;
  }
  Limit = std::sqrt(Mysqr(h / 2) + Mysqr(h / 2)) * Scale;
}

// Recomputes the stored pixel positions from the real coordinates, so it must follow every change
// of Scale, margin or CenterLiney. The real points are not touched, and rounding therefore does
// not build up over repeated zooms.
void TDrawCurve::Remap() {
  Left = SizeToPixel(LeftReal);
  Right = SizeToPixel(RightReal);
  const oLCObject& o = EditedLayer();
  if (!o.empty()) {
    Knife[0] = SizeToPixel(o.front().StartPoint);
    Knife[1] = SizeToPixel(o.back().EndPoint);
  }
  // The clamp keeps the loop inside the fixed array of 11 points, whatever HowManyPoints holds.
  const Integer n = std::clamp<Integer>(HowManyPoints, 0, static_cast<Integer>(MPoints.size()));
  for (Integer k = 0; k < n; ++k) MPoints[k] = SizeToPixel(MPointsReal[k]);
  setscaleSpindle();
}

void TDrawCurve::SetScale() {
  const Extended w = WHCad.width;
  const Extended h = WHCad.height;
  const Extended W = Width;
  const Extended H = Height;
  if (!CelniSoustruzeni) {
    margin = ToInteger(Round(W / 30));
    Scale = (W - 2 * margin) / w;
    // Example with a 900 x 600 window and stock 200 long: Scale is first 840 / 200 = 4.2. A height
    // of 50 needs 420 rows and fits; a height of 100 would need 840, so Scale drops to 300 / 100 =
    // 3 and margin becomes 150.
    if (H < 2 * h * Scale) {
      // The stock is too tall for the width: fit the height, centred.
      Scale = (H / 2) / h;
      margin = ToInteger(Round((W - Scale * w) / 2));
    }
    CenterLiney = H - H / 3;
  } else {
    // x = 0 sits in the middle column, so the width has to fit on both sides of it, hence the
    // extra division by 2.
    margin = ToInteger(Round(W / 2));
    Scale = (W - W / 15) / w / 2;
    CenterLiney = h * Scale + H / 2;
  }
  FinishScale();
  Remap();
}

void TDrawCurve::ResetToFit() {
  ZoomMemmory.clear();
  Zoom = false;
  SetScale();
}

// Bool true is a new zoom step that is recorded in the history; false recomputes the view without
// recording it. While zoomed out, a new step first undoes one zoom-out, and only an empty history
// lets it go on to the marked span.
void TDrawCurve::SetScaleZoom(bool Bool) {
  const Integer a = static_cast<Integer>(ZoomMemmory.size()) - 1;
  if (zoomminus) {
    if (!Bool) {
      SetScaleZoomMinus(false);
      return;
    }
    if (a > 0) {
      SetScaleZoomFromArray();
      return;
    }
    if (a == 0) {
      ResetToFit();
      return;
    }
    zoomminus = false;
  }

  const Extended W = Width;
  const Extended H = Height;
  Int64 m0 = Round(W / 30);
  const Extended span = RightReal.x - LeftReal.x;
  Extended S = (W - 2 * m0) / span;

  Extended top, bottom;
  if (!drawtest) {
    top = std::max(LeftReal.y, RightReal.y);
    bottom = std::min(LeftReal.y, RightReal.y);
  } else {
    // Arc centres and tangent guides of the multi-arc tools may lie far off;
    // they do not widen the view.
    auto excluded = [this](Integer k) {
      // These indices mirror the layout made by LayOutPoints and must change together with it: in
      // case 4, for instance, 2 and 5 are the arc centres and 7 is the tangent guide.
      switch (DrawWhich) {
        case 2: return k == 2;
        case 3: return k == 3;
        case 4: return k == 2 || k == 5 || k == 7;
        case 5: return k == 2 || k == 5 || k == 8 || k == 10;
        case 6: return k == 2 || k == 6;
        default: return false;
      }
    };
    top = bottom = MPointsReal[0].y;
    const Integer n = std::clamp<Integer>(HowManyPoints, 0, static_cast<Integer>(MPointsReal.size()));
    for (Integer k = 1; k < n; ++k) {
      if (excluded(k)) continue;
      top = std::max(top, MPointsReal[k].y);
      bottom = std::min(bottom, MPointsReal[k].y);
    }
  }

  // Height decides when the span is too tall, with 30 rows kept free. For a 900 x 600 window and a
  // span 50 wide and 50 high, S falls from 16.8 to 570 / 50 = 11.4 and m0 becomes 165, which
  // centres the span.
  if ((H - 30) < (top - bottom) * S) {
    S = (H - 30) / (top - bottom);
    m0 = Round((W - S * span) / 2);
  }
  // Beyond the zoom limit (also an infinite scale of a span without width or
  // height) the view stays as it is.
  if (!(S < ZoomLimit * UnitFactor())) return;

  Scale = S;
  // Puts the middle of the vertical range on the middle row: top 40, bottom 20, S 10 and H 600
  // give 600, so y = 30 maps to row 300. The margin below likewise brings LeftReal.x to column m0.
  CenterLiney = ((top - bottom) / 2 + bottom) * S + H / 2;
  margin = ToInteger(Round(Extended(m0 - Round(LeftReal.x * S))));
  FinishScale();
  Remap();

  if (Bool) {
    const oZoomMemmory view{top, bottom, LeftReal.x, RightReal.x};
    // An unchanged view is not stored twice, otherwise stepping back would spend a step without
    // any visible change.
    if (ZoomMemmory.empty() || !(ZoomMemmory.back() == view)) ZoomMemmory.push_back(view);
  }
}

void TDrawCurve::SetScaleZoomMinus(bool Bool) {
  const Integer a = static_cast<Integer>(ZoomMemmory.size()) - 1;
  // An empty history means the view is not zoomed in, so this call starts zooming out; the flag
  // then tells how the stored entries are to be read.
  if (a == -1) zoomminus = true;
  if (!zoomminus) {
    // Zooming out first walks back through the zoomed-in views.
    SetScaleZoomFromArray();
    return;
  }
  // A new step is accepted with up to 10 entries, so at most 11 markers pile up. The recompute
  // call allows one entry more, so that the view at the full depth can still be refreshed.
  if (Bool ? a > 9 : a > 10) return;

  const Extended W = Width;
  const Extended H = Height;
  const Extended w = WHCad.width;
  const Extended h = WHCad.height;
  const Extended S = Bool ? Scale / ZoomStep : Scale;
  const Integer m = CelniSoustruzeni ? ToInteger(Round(W / 2)) : ToInteger(Round((W - S * w) / 2));
  if (!(S < ZoomLimit * UnitFactor())) {
    ResetToFit();
  } else {
    Scale = S;
    margin = m;
    CenterLiney = H - H / 3;
    if (CelniSoustruzeni) CenterLiney += (h / 2) * S;
    FinishScale();
    Remap();
  }
  // The marker is pushed even after the reset above, because the number of entries is what counts
  // the zoom-out steps.
  if (Bool) ZoomMemmory.push_back(oZoomMemmory{0, h, 0, w});
}

void TDrawCurve::SetScaleZoomFromArray() {
  const Integer b = static_cast<Integer>(ZoomMemmory.size()) - 1;
  if (b <= 0) {
    ResetToFit();
    return;
  }
  // The last entry describes the current view, so the one before it is the target. With entries A
  // and B this shows A and then drops B; with a single entry the function has already gone back to
  // the fitted view.
  const oZoomMemmory e = ZoomMemmory[b - 1];
  const Extended W = Width;
  const Extended H = Height;
  const Extended w = WHCad.width;
  const Extended h = WHCad.height;
  const Extended span = e.RightRealX - e.LeftRealX;
  Extended S;
  Int64 m0;
  if (!zoomminus) {
    m0 = Round(W / 30);
    S = (W - 2 * m0) / span;
  } else {
    // Undoes one zoom-out step by the same factor, for example from 3.5 back to 4.2, instead of
    // using the stored span.
    S = Scale * ZoomStep;
    m0 = CelniSoustruzeni ? Round(W / 2) : Round((W - S * w) / 2);
  }
  // Zoom-out markers have a negative height and never take this branch.
  if ((H - 30) < (e.UpY - e.DownY) * S) {
    S = (H - 30) / (e.UpY - e.DownY);
    m0 = Round((W - S * span) / 2);
  }
  if (!(S < ZoomLimit * UnitFactor())) {
    ResetToFit();
    return;
  }
  Scale = S;
  if (!zoomminus) {
    CenterLiney = ((e.UpY - e.DownY) / 2 + e.DownY) * S + H / 2;
    margin = ToInteger(Round(Extended(m0 - Round(e.LeftRealX * S))));
  } else {
    CenterLiney = H - H / 3;
    if (CelniSoustruzeni) CenterLiney += (h / 2) * S;
    margin = ToInteger(m0);
  }
  FinishScale();
  ZoomMemmory.pop_back();
  Remap();
}

// ---- panning and snapping ----------------------------------------------------

void TDrawCurve::movepicture(Integer x, Integer y) {
  const Integer dx = x - MPicture.x;
  const Integer dy = y - MPicture.y;
  // All the checks come before the first change, so a refused move leaves the view whole. The
  // centre line may not reach the top row, and the contour without its first and last elements
  // must stay partly within the window's width.
  if (CenterLiney + dy <= 0) return;
  const oLCObject& o = EditedLayer();
  if (o.size() >= 2) {
    const Extended startZ = o[1].StartPoint.x;
    const Extended endZ = o[o.size() - 2].EndPoint.x;
    if (Round(startZ * Scale + margin + dx) >= Width - 1) return;
    if (Round(endZ * Scale + margin + dx) <= 0) return;
  }
  CenterLiney += dy;
  centerLinex += dx;
  margin = ToInteger(Round(Extended(margin) + dx));
  // The pixel positions must be current before painting, and the background is rebuilt before the
  // overlay is drawn over it.
  Remap();
  DrawProduct();
  Draw();
}

void TDrawCurve::Step(Integer& xInt, Integer& yInt, Extended& xReal, Extended& yReal) const {
  // The nearer grid line wins; a tie goes to the upper one.
  auto snap = [](Extended a, Extended step) {
    // With a step of 5, 12 lies between 10 and 15 and goes to 10, while 12.5 is a tie and goes to
    // 15.
    const Extended b = MyTrunc(a / step) * step;
    const Extended c = b + step;
    return (c - a) > (a - b) ? b : c;
  };
  const Extended ax = (xInt - margin) / Scale;
  if (Setup->stepx == 0) {
    xReal = ax;
  } else {
    xReal = snap(ax, Setup->stepx);
    // The pixel is moved onto the chosen grid line too, so that xInt and xReal describe the same
    // place; with a step of 0 it keeps its value.
    xInt = ToInteger(Round(xReal * Scale + margin));
  }
  const Extended ay = (CenterLiney - yInt) / Scale;
  if (Setup->stepy == 0) {
    yReal = ay;
  } else {
    yReal = snap(ay, Setup->stepy);
    yInt = ToInteger(Round(CenterLiney - yReal * Scale));
  }
}

void TDrawCurve::setscaleSpindle() {
  const Extended h = WHCad.height;
  auto place = [&](const std::vector<TPoint>& src, bool tailstock, oPoleSouradnic& dst) {
    dst.clear();
    dst.reserve(src.size());
    for (const TPoint& v : src) {
      oMyPoint p{Extended(v.x), Extended(v.y)};
      // The outlines are held in millimetres, so they are converted before the scale, which counts
      // pixels per drawing unit, is applied.
      if (Setup->Inch) {
        p.x /= MillimetresPerInch;
        p.y /= MillimetresPerInch;
      }
      // Face turning rotates the outline by a quarter turn: (10, 30) becomes (-30, 10), and a
      // tailstock with stock height 50 is also shifted, to (-30, 60).
      if (CelniSoustruzeni) p = tailstock ? oMyPoint{-p.y, p.x + h} : oMyPoint{-p.y, p.x};
      TPoint q = SizeToPixel2(p);
      if (tailstock && !CelniSoustruzeni)
        q.x = OrezCisloNaInt(Int64(q.x) + Round(WHCad.width * Scale));
      dst.push_back(q);
    }
  };
  place(Setup->Spindle.Vertices, false, SpindleInt);
  place(Setup->Tailstock.Vertices, true, TailStockInt);
}
