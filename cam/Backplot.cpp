#include "cam/Backplot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cam/ListingReader.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/TextNum.h"
#include "core/Units.h"

namespace {

constexpr Extended kCrossZoomLimit = 500;   // pixels per millimetre across
constexpr Extended kZLimit = 1000;          // pixels per millimetre along Z

Extended Dist(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

}  // namespace

bool ArcCenterFromRadius(const oMyPoint& a0, const oMyPoint& b0, Extended radius, bool side, oMyPoint& result) {
  if (a0 == b0) return false;  // no chord: the centre is undetermined
  const bool swap = a0.x == b0.x;
  const oMyPoint A = swap ? oMyPoint{a0.y, a0.x} : a0;
  const oMyPoint B = swap ? oMyPoint{b0.y, b0.x} : b0;
  const oMyPoint M{(A.x + B.x) / 2, (A.y + B.y) / 2};
  auto back = [swap](const oMyPoint& p) { return swap ? oMyPoint{p.y, p.x} : p; };
  if (Dist(A, B) / 2 == std::fabs(radius)) {
    result = back(M);
    return true;
  }
  const oMyPoint d{B.x - A.x, B.y - A.y};
  const Extended n = d.x * d.x + d.y * d.y;
  const Extended K = -(d.x * M.x + d.y * M.y);
  const Extended D = radius * radius * n - K * K - d.x * d.x * B.x * B.x - 2 * d.x * B.x * (d.y * B.y + K) -
                     d.y * d.y * B.y * B.y - 2 * d.y * K * B.y;
  if (!(D >= 0) || !(n > 0)) return false;
  const Extended root = d.x * std::sqrt(D);
  const Extended y = (d.x * d.x * B.y - d.x * d.y * B.x - d.y * K + (side ? -root : root)) / n;
  const Extended x = (-d.y * y - K) / d.x;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  result = back(oMyPoint{x, y});
  return true;
}

namespace {

// The contour element of one move of tool X: an arc about the centre the
// reader gives it, its radius signed as the picture draws it (positive
// for the arc's upper side). An arc without a chord, or with a radius
// shorter than half of it by more than `reach` (the listing's rounding, as
// a control allows it), has no centre: it is drawn straight.
oLCObjectR ElementOf(const machining::Move& m, double reach) {
  oLCObjectR e;
  e.StartPoint = {m.from.z, m.from.x};
  e.EndPoint = {m.to.z, m.to.x};
  if (m.motion != 2 && m.motion != 3) return e;
  const double chord = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
  if (!(chord > 0) || !(std::fabs(m.r) >= chord / 2 - reach)) return e;
  const machining::ZX c = machining::ArcCentre(m);
  const double rc = std::hypot(m.from.z - c.z, m.from.x - c.x);
  if (!std::isfinite(rc)) return e;
  const bool clockwise = m.motion == 2, forward = m.to.z > m.from.z;
  e.ObjType = 1;
  e.Center = {c.z, c.x};
  e.Radius = forward == clockwise ? rc : -rc;
  return e;
}

// Where the listing, read from an unknown place, first states a Z and an X
// (a cycle's words are where it cuts to, not where the tool stands) before
// the first line the control refuses: NaN for a coordinate it never states
// there.
machining::ZX FirstStated(const TStrings& program, const TSimulationInputs& inputs, const machining::Door& door) {
  const double unknown = std::numeric_limits<double>::quiet_NaN();
  machining::ListingReader reader({unknown, unknown}, door);
  reader.KeepText = false;
  if (inputs.AssumeDiameters) reader.AssumeDiameters();
  machining::Program p;
  machining::ZX first{unknown, unknown};
  for (Integer i = 0; i < program.Count() && (std::isnan(first.z) || std::isnan(first.x)); ++i) {
    p.moves.clear();
    reader.Read(program.Strings(i), static_cast<size_t>(i), p);
    if (!p.refused.empty()) break;
    for (const machining::Move& m : p.moves) {
      if (m.cycle) continue;
      if (std::isnan(first.z) && !std::isnan(m.to.z)) first.z = m.to.z;
      if (std::isnan(first.x) && !std::isnan(m.to.x)) first.x = m.to.x;
    }
  }
  return first;
}

}  // namespace

void SimulateProgram(TBackplot& bp, const TStrings& program, const TSimulationInputs& inputs,
                     const TBackplotProgress& progress) {
  const machining::Setup setup =
      machining::BuildSetup(TDrawingMode(inputs.Inch, inputs.Turning.FaceTurning()), inputs.ReferencePoint);
  SimulateProgram(bp, program, setup, inputs, progress);
}

void SimulateProgram(TBackplot& bp, const TStrings& program, const machining::Setup& setup,
                     const TSimulationInputs& inputs, const TBackplotProgress& progress) {
  for (auto& layer : bp.Paths) layer.clear();
  bp.StoppedAt = -1;
  // The setup's distance is a machine's, in millimetres, whatever the
  // drawing's unit.
  bp.XADistance = setup.InUnit(inputs.XADistance);
  oMyPoint start = !inputs.UseRefPoint ? oMyPoint{inputs.StartZ, inputs.StartX} : oMyPoint{setup.HomeZ, setup.HomeX};
  // Tool A waits at the start until its first A word moves it: at the
  // start's cross position, or its Z in face turning.
  const double aHeight = double(setup.Turning.Height(start.x, start.y));
  if (!inputs.UseRefPoint) {
    // Where the tool stands before the program is not known, and a move
    // from the start fields to the listing's first point is one the control
    // never makes: the X tool begins at the first Z and X the listing states
    // (the start fields stand in for a word it never states).
    const machining::ZX first = FirstStated(program, inputs, setup.Turning);
    if (!std::isnan(first.z)) start.x = first.z;
    if (!std::isnan(first.x)) start.y = first.x;
  }
  bp.StartPoint = start;

  // Tool A's distance for a line: that of the two-tool run it belongs to
  // (the run before it, or before the first run the first), the setup's in
  // a listing without any.
  auto distanceAt = [&](Integer line) -> double {
    const std::vector<TToolDistance>& runs = inputs.ToolDistances;
    if (runs.empty()) return double(bp.XADistance);
    double d = double(runs.front().Distance);
    for (const TToolDistance& run : runs)
      if (run.FirstLine <= line) d = double(run.Distance);
    return d;
  };

  oLCObject& pathX = bp.Paths[0];
  oLCObject& pathA = bp.Paths[1];
  machining::ListingReader reader({double(start.x), double(start.y)}, setup.Turning);
  reader.KeepText = false;
  reader.SetToolAHeight(aHeight);
  if (inputs.AssumeDiameters) reader.AssumeDiameters();
  machining::Program p;
  // How far a radius may fall short of half its chord and still name the
  // half circle, in the listing's unit.
  const double reach = setup.Inch ? 0.0002 : 0.002;
  const Integer count = program.Count();
  for (Integer i = 0; i < count; ++i) {
    if (progress.OnProgress) progress.OnProgress(i, count);
    if (progress.OnProcessMessages) progress.OnProcessMessages();
    p.moves.clear();
    reader.SetToolADistance(distanceAt(i));
    reader.Read(program.Strings(i), static_cast<size_t>(i), p);
    // The control stops at a line it refuses: no move after it is cut.
    if (!p.refused.empty()) {
      bp.StoppedAt = i;
      break;
    }
    for (const machining::Move& m : p.moves) {
      pathX.push_back(ElementOf(m, reach));
      // Tool A moves straight beside tool X, where the reader places it.
      oLCObjectR a;
      a.StartPoint = {m.aFrom.z, m.aFrom.x};
      a.EndPoint = {m.aTo.z, m.aTo.x};
      pathA.push_back(a);
    }
  }
  if (progress.OnProgress) progress.OnProgress(count, count);
}

// ---- view ---------------------------------------------------------------------

oMyPoint UnitsToPixelReal(const TBackplot& bp, const oMyPoint& p) {
  return oMyPoint{p.x * bp.scale + bp.margin, bp.baseline - p.y * bp.scale};
}

namespace {
Integer ClampPixel(Extended v) {
  if (std::isnan(v)) return 0;
  return static_cast<Integer>(Round(std::clamp(v, -cBackplotPixelLimit, cBackplotPixelLimit)));
}
}  // namespace

oMousePoint UnitsToPixel(const TBackplot& bp, const oMyPoint& p) {
  const oMyPoint r = UnitsToPixelReal(bp, p);
  return oMousePoint{ClampPixel(r.x), ClampPixel(r.y)};
}

oMyPoint PixelToUnits(const TBackplot& bp, const oMousePoint& p) {
  return oMyPoint{(p.x - bp.margin) / bp.scale, -(p.y - bp.baseline) / bp.scale};
}

void SetBackplotStock(TBackplot& bp, const machining::Setup& setup) {
  SetBackplotStock(bp, setup.Drawing.Stock, setup.Turning, setup.Inch);
}

void SetBackplotStock(TBackplot& bp, const oWHCad& stock, const machining::Door& door, bool inch) {
  // The drawing's stock: its width along the profile, its height across.
  door.Machine(stock.width, stock.height, bp.rangeZ, bp.rangeX);
  bp.UnitFactor = inch ? MillimetresPerInch : 1.0L;
}

namespace {

// The stock's own fit: its length across the picture, the axis two thirds
// down.
void FitStock(TBackplot& bp, Extended W, Extended H) {
  bp.margin = Round(W / 30);
  bp.scale = (W - 2 * bp.margin) / bp.rangeZ;
  if (H < bp.rangeX * bp.scale * 2) {
    bp.scale = H / 2 / bp.rangeX;
    bp.margin = Round((W - bp.scale * bp.rangeZ) / 2);
  }
  // A stock without extent leaves no scale to fit: keep the picture usable.
  if (!std::isfinite(bp.scale) || !(bp.scale > 0)) {
    bp.scale = 1;
    bp.margin = Round(W / 30);
  }
  bp.baseline = H - H / 3;
}

}  // namespace

void FitBackplotView(TBackplot& bp, Integer width, Integer height) {
  bp.Width = width;
  bp.Height = height;
  const Extended W = width, H = height;
  FitStock(bp, W, H);

  // Everything the program moves through, with its mirror below the axis:
  // the stock's length, the paths of the tools drawn (an arc by its whole
  // circle's box) and the start point. The stock's fit stands when all of
  // it shows.
  // A point a hundred stock sizes away is no place a tool goes: such a
  // program is wrong, and its far moves leave the picture rather than
  // shrinking the part to a dot.
  Extended zmin = 0, zmax = std::isfinite(bp.rangeZ) ? std::max<Extended>(bp.rangeZ, 0) : 0, ymax = 0;
  const Extended size = std::max<Extended>({zmax, std::isfinite(bp.rangeX) ? std::fabs(bp.rangeX) : 0, 1});
  auto take = [&](Extended z, Extended y) {
    if (!std::isfinite(z) || !std::isfinite(y) || std::fabs(z) > 100 * size || std::fabs(y) > 100 * size) return;
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
    ymax = std::max(ymax, std::fabs(y));
  };
  for (const oLCObject* path : {&bp.Paths[0], &bp.Paths[1]}) {
    if (path == &bp.Paths[0] ? !bp.ShowX : !bp.ShowA) continue;
    for (const oLCObjectR& e : *path) {
      take(e.StartPoint.x, e.StartPoint.y);
      take(e.EndPoint.x, e.EndPoint.y);
      // An arc runs between its ends in Z, above its centre for a positive
      // radius and below it for a negative one: its crest lies over the
      // centre when the centre's Z lies between the ends.
      if (e.ObjType == 1 && std::min(e.StartPoint.x, e.EndPoint.x) <= e.Center.x &&
          e.Center.x <= std::max(e.StartPoint.x, e.EndPoint.x))
        take(e.Center.x, e.Radius >= 0 ? e.Center.y + std::fabs(e.Radius) : e.Center.y - std::fabs(e.Radius));
    }
  }
  auto shows = [&](Extended z, Extended y) {
    const oMyPoint p = UnitsToPixelReal(bp, {z, y});
    return p.x >= 0 && p.x <= W - 1 && p.y >= 0 && p.y <= H - 1;
  };
  if (shows(zmin, ymax) && shows(zmax, ymax) && shows(zmin, -ymax) && shows(zmax, -ymax)) return;

  // Otherwise the box of it all, centred, the axis across the middle.
  const Extended m = Round(W / 30);
  const Extended spanZ = zmax - zmin, spanY = 2 * ymax;
  Extended scale = spanZ > 0 ? (W - 2 * m) / spanZ : std::numeric_limits<Extended>::infinity();
  if (spanY > 0) scale = std::min(scale, (H - 2 * m) / spanY);
  if (!std::isfinite(scale) || !(scale > 0)) return;
  bp.scale = scale;
  bp.margin = Round((W - spanZ * scale) / 2 - zmin * scale);
  bp.baseline = H / 2;
}

namespace {

void Normalise(oMousePoint& a, oMousePoint& b) {
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
}

// The scale a zoom to the rectangle asks for, and whether that is refused.
bool ZoomScale(const TBackplot& bp, oMousePoint a, oMousePoint b, Extended& scale) {
  Normalise(a, b);
  const oMyPoint ua = PixelToUnits(bp, a), ub = PixelToUnits(bp, b);
  // The limits are pixels per millimetre: a drawing unit holds UnitFactor
  // millimetres.
  if (b.y - a.y > b.x - a.x) {
    scale = bp.Height / std::fabs(ua.y - ub.y);
    return !(scale <= kCrossZoomLimit * bp.UnitFactor);
  }
  scale = bp.Width / std::fabs(ub.x - ua.x);
  return !(scale <= kZLimit * bp.UnitFactor);
}

}  // namespace

void BackplotMouseZoom(TBackplot& bp, const oMousePoint& press, const oMousePoint& pointer, bool ctrl,
                       bool leftHeld) {
  const Extended W = bp.Width, H = bp.Height;
  if (ctrl) {
    bp.Gesture = bgCtrlClick;
  } else if (bp.Zoomed) {
    oMousePoint a = press, b = pointer;
    Normalise(a, b);
    bp.ZoomStart = a;
    bp.ZoomEnd = b;
    bp.Gesture = bgRectangle;
    if (b.x - a.x < 20 && b.y - a.y < 20) {
      const Integer dx = static_cast<Integer>(Round(W / 4)), dy = static_cast<Integer>(Round(H / 4));
      bp.ZoomStart = {pointer.x - dx, pointer.y - dy};
      bp.ZoomEnd = {pointer.x + dx, pointer.y + dy};
      bp.Gesture = bgClick;
    }
  }
  if (leftHeld && ctrl) {
    bp.ZoomStart = {static_cast<Integer>(Round(-W / 10)), static_cast<Integer>(Round(-H / 10))};
    bp.ZoomEnd = {static_cast<Integer>(Round(W + W / 10)), static_cast<Integer>(Round(H + H / 10))};
  }
}

bool BackplotZoomRefused(const TBackplot& bp, const oMousePoint& from, const oMousePoint& to, bool ctrlZoomOut) {
  Extended scale = 0;
  if (ZoomScale(bp, from, to, scale)) return true;
  return ctrlZoomOut && bp.scale < 0.1L;
}

bool ZoomToRect(TBackplot& bp, bool record) {
  oMousePoint a = bp.ZoomStart, b = bp.ZoomEnd;
  Normalise(a, b);
  const oMyPoint ua = PixelToUnits(bp, a), ub = PixelToUnits(bp, b);
  if (record) bp.ZoomHistory.push_back(oZoomSimulMemmory{ua, ub});
  Extended scale = 0;
  if (ZoomScale(bp, a, b, scale) || !std::isfinite(scale)) {
    if (record) bp.ZoomHistory.pop_back();
    return false;
  }
  bp.scale = scale;
  bp.margin = -Round(std::min(ua.x, ub.x) * scale);
  bp.baseline = ((ua.y + ub.y) / 2) * scale + Extended(bp.Height) / 2;
  bp.ZoomStart = {0, 0};
  bp.ZoomEnd = {bp.Width, bp.Height};
  return true;
}

void ZoomOutStep(TBackplot& bp) {
  const Extended W = bp.Width, H = bp.Height;
  bp.ZoomStart = {static_cast<Integer>(Round(-W / 10)), static_cast<Integer>(Round(-H / 10))};
  bp.ZoomEnd = {static_cast<Integer>(Round(W + W / 10)), static_cast<Integer>(Round(H + H / 10))};
  bp.ZoomHistory.push_back(oZoomSimulMemmory{PixelToUnits(bp, bp.ZoomStart), PixelToUnits(bp, bp.ZoomEnd)});
  ZoomToRect(bp, false);
}

void ZoomBack(TBackplot& bp) {
  if (bp.ZoomHistory.size() < 2) {
    bp.ZoomHistory.clear();
    bp.Zoomed = false;
    bp.ZoomOutMode = false;
    FitBackplotView(bp, bp.Width, bp.Height);
    return;
  }
  const oZoomSimulMemmory& e = bp.ZoomHistory[bp.ZoomHistory.size() - 2];
  bp.ZoomStart = UnitsToPixel(bp, e.zoomstart);
  bp.ZoomEnd = UnitsToPixel(bp, e.zoomend);
  bp.ZoomHistory.pop_back();
  ZoomToRect(bp, false);
}

void TrimToView(TBackplot& bp) {
  const Integer W = bp.Width, H = bp.Height;
  const Integer n = static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size()));
  Integer firstIdx = -1, lastIdx = -1;
  for (Integer i = 0; i < n && firstIdx < 0; ++i) {
    const oMousePoint &x = bp.PointsX[i], &a = bp.PointsA[i];
    if ((x.x >= 0 && x.y <= H) || (a.x >= 0 && a.y <= H)) firstIdx = i;
  }
  for (Integer i = n - 1; i >= 0 && lastIdx < 0; --i) {
    const oMousePoint &x = bp.PointsX[i], &a = bp.PointsA[i];
    if ((x.x <= W && x.y <= H) || (a.x <= W && a.y <= H)) lastIdx = i;
  }
  if (firstIdx < 0 || lastIdx < firstIdx) {
    bp.PointsX.clear();
    bp.PointsA.clear();
    bp.N = 0;
    return;
  }
  bp.PointsX = oSouradnice(bp.PointsX.begin() + firstIdx, bp.PointsX.begin() + lastIdx + 1);
  bp.PointsA = oSouradnice(bp.PointsA.begin() + firstIdx, bp.PointsA.begin() + lastIdx + 1);
  bp.N = lastIdx - firstIdx;
}

// ---- rasterising ----------------------------------------------------------------

namespace {

// One element in pixels, ready for stepping.
struct TPixelElement {
  oMyPoint s, e, c;
  Extended r = 0;
  bool arc = false;
  bool exchanged = false;
  Extended span = 0;
};

bool Finite(const oMyPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Inside(const oMyPoint& p) {
  return std::fabs(p.x) <= cBackplotPixelLimit && std::fabs(p.y) <= cBackplotPixelLimit;
}
oMyPoint ClampPoint(const oMyPoint& p) {
  auto c = [](Extended v) { return std::isnan(v) ? 0 : std::clamp(v, -cBackplotPixelLimit, cBackplotPixelLimit); };
  return oMyPoint{c(p.x), c(p.y)};
}

// Cuts the line s-e to the square of the pixel limit (the part a picture can
// show keeps its direction); a line wholly outside is pressed onto the square.
void ClipLine(oMyPoint& s, oMyPoint& e) {
  if (Inside(s) && Inside(e)) return;
  if (!Finite(s) || !Finite(e)) {
    s = ClampPoint(s);
    e = ClampPoint(e);
    return;
  }
  Extended t0 = 0, t1 = 1;
  const Extended dx = e.x - s.x, dy = e.y - s.y;
  const Extended L = cBackplotPixelLimit;
  const Extended p[4] = {-dx, dx, -dy, dy};
  const Extended q[4] = {s.x + L, L - s.x, s.y + L, L - s.y};
  bool visible = true;
  for (int k = 0; k < 4 && visible; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) visible = false;
      continue;
    }
    const Extended t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) visible = false;
  }
  if (!visible) {
    s = ClampPoint(s);
    e = ClampPoint(e);
    return;
  }
  const oMyPoint ns{s.x + t0 * dx, s.y + t0 * dy}, ne{s.x + t1 * dx, s.y + t1 * dy};
  s = ClampPoint(ns);
  e = ClampPoint(ne);
}

TPixelElement ToPixels(const TBackplot& bp, const oLCObjectR& el) {
  TPixelElement p;
  p.s = UnitsToPixelReal(bp, el.StartPoint);
  p.e = UnitsToPixelReal(bp, el.EndPoint);
  p.arc = el.ObjType == 1;
  if (p.arc) {
    p.c = UnitsToPixelReal(bp, el.Center);
    p.r = el.Radius * -bp.scale;
    // An arc whose circle reaches beyond the pixel range is drawn as its chord.
    if (!Inside(p.s) || !Inside(p.e) || !Inside(p.c) || !(std::fabs(p.r) <= 2 * cBackplotPixelLimit)) p.arc = false;
  }
  if (!p.arc) ClipLine(p.s, p.e);
  if (std::fabs(p.e.x - p.s.x) < std::fabs(p.e.y - p.s.y)) {
    p.exchanged = true;
    std::swap(p.s.x, p.s.y);
    std::swap(p.e.x, p.e.y);
    if (p.arc) {
      std::swap(p.c.x, p.c.y);
      const Extended d = Dist(p.s, p.c);
      p.r = p.c.y > (p.s.y + p.e.y) / 2 ? -d : d;
    }
  }
  p.span = std::fabs(p.e.x - p.s.x);
  return p;
}

oMousePoint StepPoint(const TPixelElement& p, Integer count, Extended divisor) {
  Extended x;
  if (p.s.x <= p.e.x) x = std::min<Extended>(Round(p.s.x + count / divisor), p.e.x);
  else x = std::max<Extended>(Round(p.s.x - count / divisor), p.e.x);
  Extended y;
  if (!p.arc) {
    y = p.s.x == p.e.x ? p.s.y : p.s.y + (x - p.s.x) * (p.e.y - p.s.y) / (p.e.x - p.s.x);
  } else {
    const Extended r = std::max(Dist(p.s, p.c), Dist(p.e, p.c));
    const Extended t = std::sqrt(std::max<Extended>(0, r * r - (x - p.c.x) * (x - p.c.x)));
    y = p.r >= 0 ? p.c.y + t : p.c.y - t;
  }
  const Integer ix = ClampPixel(x), iy = ClampPixel(y);
  return p.exchanged ? oMousePoint{iy, ix} : oMousePoint{ix, iy};
}

// The element's end point in pixels.
oMousePoint EndPixel(const TPixelElement& p) {
  const Integer ix = ClampPixel(p.e.x), iy = ClampPixel(p.e.y);
  return p.exchanged ? oMousePoint{iy, ix} : oMousePoint{ix, iy};
}

void ChooseView(TBackplot& bp, bool fromMouse) {
  if (!bp.Zoomed) {
    FitBackplotView(bp, bp.Width, bp.Height);
    return;
  }
  const Integer h = static_cast<Integer>(bp.ZoomHistory.size()) - 1;
  if (bp.Gesture == bgCtrlClick && bp.ZoomHistory.empty()) bp.ZoomOutMode = true;
  if (bp.Gesture == bgClick && bp.ZoomHistory.empty()) bp.ZoomOutMode = false;
  if (!fromMouse) {
    ZoomToRect(bp, false);
    return;
  }
  switch (bp.Gesture) {
    case bgRectangle:
      if (bp.ZoomOutMode) {
        bp.ZoomHistory.clear();
        bp.ZoomOutMode = false;
      }
      ZoomToRect(bp, true);
      break;
    case bgClick:
      if (bp.ZoomOutMode) ZoomBack(bp);
      else ZoomToRect(bp, true);
      break;
    case bgCtrlClick:
      if (!bp.ZoomOutMode) ZoomBack(bp);
      else if (h <= 10) ZoomOutStep(bp);
      else ZoomToRect(bp, false);
      break;
  }
}

}  // namespace

void RasterisePaths(TBackplot& bp, Integer width, Integer height, bool fromMouse, const TBackplotProgress& progress) {
  bp.Width = width;
  bp.Height = height;
  bp.PointsX.clear();
  bp.PointsA.clear();
  bp.Truncated = false;
  ChooseView(bp, fromMouse);

  const oLCObject& px = bp.Paths[0];
  const oLCObject& pa = bp.Paths[1];
  const Integer count = static_cast<Integer>(std::min(px.size(), pa.size()));
  for (Integer j = 0; j < count && !bp.Truncated; ++j) {
    if (progress.OnProgress) progress.OnProgress(j, count);
    const TPixelElement ex = ToPixels(bp, px[j]);
    const TPixelElement ea = ToPixels(bp, pa[j]);
    const Extended spanLong = std::max(ex.span, ea.span);
    // An element shorter than a pixel still gives its start (the end of the
    // one before); a dense profile keeps its shape at any zoom.
    Integer steps = std::max<Integer>(1, static_cast<Integer>(Round(spanLong)));
    // A long span is walked in at most cBackplotMaxSteps points: the
    // longer element then advances more than one pixel per point.
    Extended k = 1;
    if (steps > cBackplotMaxSteps) {
      steps = cBackplotMaxSteps;
      k = steps / spanLong;
    }
    auto divisorOf = [&](Extended span) {
      if (span == spanLong) return k;
      if (span == 0) return std::numeric_limits<Extended>::infinity();
      return k * spanLong / span;
    };
    const Extended dx = divisorOf(ex.span), da = divisorOf(ea.span);
    if (bp.PointsX.size() + static_cast<size_t>(std::max(steps, 0)) > cBackplotMaxPoints) {
      bp.Truncated = true;
      break;
    }
    for (Integer c = 0; c < steps; ++c) {
      bp.PointsX.push_back(StepPoint(ex, c, dx));
      bp.PointsA.push_back(StepPoint(ea, c, da));
    }
  }
  // The last element's end point closes the trace.
  if (count > 0 && !bp.Truncated && bp.PointsX.size() < cBackplotMaxPoints) {
    bp.PointsX.push_back(EndPixel(ToPixels(bp, px[count - 1])));
    bp.PointsA.push_back(EndPixel(ToPixels(bp, pa[count - 1])));
  }
  if (progress.OnProgress) progress.OnProgress(count, count);
  bp.N = std::max<Integer>(static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size())) - 1, 0);
  if (bp.Zoomed) TrimToView(bp);
}

// ---- playback -------------------------------------------------------------------

Integer BackplotAxisRow(const TBackplot& bp) { return ClampPixel(bp.baseline); }

std::vector<TBackplotSegment> DrawPathSegments(TBackplot& bp, Integer count, bool showX, bool showA) {
  std::vector<TBackplotSegment> out;
  const Integer size = static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size()));
  auto mirror = [&bp](oMousePoint p) {
    p.y = ClampPixel(2 * bp.baseline - p.y);
    return p;
  };
  for (Integer i = bp.Current + 1; i <= bp.Current + count && i <= bp.N && i < size; ++i) {
    if (i < 0) continue;
    const Integer from = i == 0 ? 0 : i - 1;
    if (showX) {
      out.push_back({bp.PointsX[from], bp.PointsX[i], 0});
      out.push_back({mirror(bp.PointsX[from]), mirror(bp.PointsX[i]), 0});
    }
    if (showA) {
      out.push_back({bp.PointsA[from], bp.PointsA[i], 1});
      out.push_back({mirror(bp.PointsA[from]), mirror(bp.PointsA[i]), 1});
    }
  }
  bp.Current += count;
  return out;
}

TToolSymbol ToolSymbolAt(const oMousePoint& tip, Extended angle, char16_t caption) {
  TToolSymbol s;
  s.caption = caption;
  const Integer offsets[5][2] = {{0, 0}, {-5, -15}, {-5, -50}, {5, -50}, {5, -15}};
  const Extended c = std::cos(angle), si = std::sin(angle);
  for (int k = 0; k < 5; ++k) {
    const Extended dx = offsets[k][0], dy = offsets[k][1];
    s.corners[k] = oMousePoint{tip.x + static_cast<Integer>(Round(c * dx - si * dy)),
                               tip.y + static_cast<Integer>(Round(si * dx + c * dy))};
  }
  Integer minX = s.corners[1].x, maxX = minX, minY = s.corners[1].y, maxY = minY;
  for (int k = 2; k < 5; ++k) {
    minX = std::min(minX, s.corners[k].x);
    maxX = std::max(maxX, s.corners[k].x);
    minY = std::min(minY, s.corners[k].y);
    maxY = std::max(maxY, s.corners[k].y);
  }
  s.captionCentre = oMousePoint{(minX + maxX) / 2 + 1, (minY + maxY) / 2};
  return s;
}

std::vector<TToolSymbol> DrawTools(const TBackplot& bp, Integer i, Extended angleDegrees, bool showX, bool showA) {
  std::vector<TToolSymbol> out;
  const Extended angle = DegreesToRadians(angleDegrees);
  if (showX && i >= 0 && i < static_cast<Integer>(bp.PointsX.size()))
    out.push_back(ToolSymbolAt(bp.PointsX[i], angle, u'X'));
  if (showA && i >= 0 && i < static_cast<Integer>(bp.PointsA.size()))
    out.push_back(ToolSymbolAt(bp.PointsA[i], angle, u'A'));
  return out;
}
