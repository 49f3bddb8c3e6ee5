// The drawing tools: how each tool lays out its construction points between
// the marked points, snapping a marked point to the contour's features and
// selecting the element under a Z.
#include <cmath>
#include <cstdlib>

#include "drawing/DrawCurve.h"

oMyPoint TDrawCurve::Raised(oMyPoint p, Integer k) const {
  const Int64 row = Round(CenterLiney - p.y * Scale);
  p.y = (CenterLiney - Extended(row - k)) / Scale;
  if (!std::isfinite(p.y)) throw EStop();
  return p;
}

oMyPoint TDrawCurve::DefaultArcCenter(const oMyPoint& A, const oMyPoint& B) const {
  // The arc touches, at its lower end, a circle about a point 100 units
  // outside the span, raised by half the span.
  if (B.y >= A.y) return Center_TangentFromCircuit(oMyPoint{-100, A.y + (B.x - A.x) / 2}, A, B);
  return Center_TangentFromCircuit(oMyPoint{B.x + 100, B.y + (B.x - A.x) / 2}, B, A);
}

void TDrawCurve::LayOutPoints() {
  oMousePointsReal& P = MPointsReal;
  oMousePoints& Px = MPoints;
  const oMyPoint L = LeftReal;
  const oMyPoint R = RightReal;
  const Extended w = R.x - L.x;
  auto chord = [&](Extended z) { return Center_Testy(L, R, z); };
  auto pixel = [&](int k) { Px[k] = SizeToPixel(P[k]); };
  // The arc k0 -> k1 about k2 with middle k3 and radius r, from its default
  // centre.
  auto defaultArc = [&](int k0, int k1, int k2, int k3, Extended& r) {
    P[k2] = DefaultArcCenter(P[k0], P[k1]);
    SpocitejPolomer(P[k0], P[k1], P[k2], r);
    P[k3] = CenterOfCurve(P[k0], P[k1], P[k2], r);
    for (int k : {k0, k1, k2, k3}) pixel(k);
  };
  // The arc k0 -> k1 solved to touch a line or a circle, its ends in place.
  auto tangentArc = [&](int k0, int k1, int k2, int k3, bool line, bool left, int guide,
                        Extended& r) {
    const oMyPoint g = P[guide];
    pixel(k0);
    pixel(k1);
    ResolveArc(P[k0], P[k1], P[k2], P[k3], Px[k0], Px[k1], Px[k2], Px[k3], false, false, line,
               left, g, r, P[k0], P[k1]);
  };

  switch (DrawWhich) {
    case 1:
    case 7:
      P[0] = L;
      P[1] = R;
      Px[0] = Left;
      Px[1] = Right;
      break;
    case 2: {
      const oLCObject& o = EditedLayer();
      const oMyPoint& a = LeftPointReal;
      const oMyPoint& b = RightPointReal;
      const oLCObjectR* host = nullptr;
      for (const oLCObjectR& e : o) {
        const bool holds = (a.x > e.StartPoint.x || a == e.StartPoint) &&
                           (b.x < e.EndPoint.x || b == e.EndPoint);
        if (holds && !(a == e.StartPoint && b == e.EndPoint)) {
          host = &e;
          break;
        }
      }
      if (host && host->ObjType == 1) {
        // Inside an existing arc the new arc starts on its circle.
        P[0] = a;
        P[1] = b;
        P[2] = host->Center;
        Polomery[0] = host->Radius;
        P[3] = CenterOfCurve(P[0], P[1], P[2], Polomery[0]);
        for (int k : {0, 1, 2, 3}) pixel(k);
      } else {
        P[0] = L;
        P[1] = R;
        defaultArc(0, 1, 2, 3, Polomery[0]);
      }
      break;
    }
    case 3: {
      const Extended t = w / 3;
      P[0] = L;
      P[1] = oMyPoint{L.x + t, L.y};
      P[2] = oMyPoint{R.x - t, R.y};
      P[5] = R;
      pixel(0);
      pixel(5);
      defaultArc(1, 2, 3, 4, Polomery[0]);
      break;
    }
    case 4:
      P[0] = L;
      P[1] = chord(L.x + w / 2);
      P[4] = R;
      P[7] = Raised(chord(L.x - w / 10), 2);
      pixel(4);
      pixel(7);
      tangentArc(0, 1, 2, 3, true, true, 7, Polomery[0]);
      tangentArc(1, 4, 5, 6, false, true, 2, Polomery[1]);
      break;
    case 5: {
      const Extended t = w / 3;
      P[0] = L;
      P[1] = chord(L.x + t);
      P[4] = chord(R.x - t);
      P[7] = R;
      P[10] = Raised(chord(L.x - w / 10), 2);
      pixel(10);
      tangentArc(0, 1, 2, 3, true, true, 10, Polomery[0]);
      tangentArc(1, 4, 5, 6, false, true, 2, Polomery[1]);
      tangentArc(4, 7, 8, 9, false, true, 5, Polomery[2]);
      break;
    }
    case 6: {
      const Extended t = w / 3;
      P[0] = L;
      P[1] = Raised(chord(L.x + t), -1);
      P[4] = Raised(chord(R.x - t), 1);
      P[5] = R;
      tangentArc(0, 1, 2, 3, true, false, 4, Polomery[0]);
      tangentArc(4, 5, 6, 7, true, true, 1, Polomery[1]);
      break;
    }
    default: break;
  }
}

void TDrawCurve::SetPoints() {
  if (DrawWhich < 1 || DrawWhich > 7) return;
  const oMousePointsReal points = MPointsReal;
  const oMousePoints pixels = MPoints;
  const oPolomery radii = Polomery;
  try {
    LayOutPoints();
  } catch (const EStop&) {
    // A half-built construction would be committed as it stands: the tool
    // is abandoned instead and the points return to what they were.
    MPointsReal = points;
    MPoints = pixels;
    Polomery = radii;
    DrawWhich = 0;
    HowManyPoints = 0;
    drawtest = false;
    throw;
  }
}

bool TDrawCurve::TestPart_Border(Integer x, oMyPoint& xy, bool FirstPoint) {
  const oLCObject& o = EditedLayer();
  if (o.size() < 2) return false;
  const oMyPoint saved = xy;
  auto near = [&](Extended z) {
    const Int64 col = Round(z * Scale + margin);
    return std::llabs(Int64(x) - col) < Int64(Setup->SnapRange);
  };
  const Integer H = static_cast<Integer>(o.size()) - 1;
  bool snapped = false;
  if (near(CenterMirror)) {
    oMyPoint p{CenterMirror, xy.y};
    Test(p, true);
    xy = p;
    snapped = true;
  } else if (near(o[1].StartPoint.x)) {
    xy = o[1].StartPoint;
    snapped = true;
  } else {
    for (Integer k = 1; k <= H && !snapped; ++k) {
      const oMyPoint& p = FirstPoint ? o[k].EndPoint : o[k].StartPoint;
      if (near(p.x)) {
        xy = p;
        snapped = true;
      }
    }
  }
  if (!snapped) return false;
  // A snap that would put both marked points on one Z does not count.
  if (LeftReal.x == RightReal.x) {
    xy = saved;
    return false;
  }
  return true;
}

void TDrawCurve::TestPart_SetPoints(Extended x) {
  const oLCObject& o = EditedLayer();
  const Integer H = static_cast<Integer>(o.size()) - 1;
  for (Integer i = 1; i <= H - 1; ++i) {
    if (!(o[i].StartPoint.x <= x && x <= o[i].EndPoint.x)) continue;
    SelectedPart = i;
    if (o[i - 1].EndPoint.x >= 0 && o[i + 1].StartPoint.x <= WHCad.width) {
      LeftReal = o[i - 1].EndPoint;
      RightReal = o[i + 1].StartPoint;
      LeftPointReal = LeftReal;
      RightPointReal = RightReal;
      Left = SizeToPixel(LeftReal);
      Right = SizeToPixel(RightReal);
    }
    return;
  }
}
