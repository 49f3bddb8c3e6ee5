// Mouse editing of a drawing: what a press grabs, placing the marked points
// on the edited layer's contour, and dragging construction points, approach
// points, the reference point and the move tool's span. A drag step whose
// geometry has no allowed answer is dropped and the construction stays as
// the last accepted step left it.
#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/DrawCurve.h"

namespace {

Extended Cross(const oMyPoint& A, const oMyPoint& B, const oMyPoint& C) {
  return (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
}

bool AllFinite(const oMousePointsReal& points, const oPolomery& radii) {
  for (const oMyPoint& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  for (Extended r : radii)
    if (!std::isfinite(r)) return false;
  return true;
}

}  // namespace

void TDrawCurve::OnMouseDown(Integer x, Integer y) {
  const Integer size = Setup->PointSize;
  // In 64 bits: a point far off the picture has a saturated pixel.
  auto hit = [&](const oMousePoint& p) {
    const Int64 px = p.x, py = p.y, s = size;
    return x > px - s - 1 && x < px + s + 1 && y > py - s - 1 && y < py + s + 1;
  };
  BorderPress = false;
  PointKnifePress = false;
  PointPress = false;
  RBPress = false;
  // Construction points exist only while a construction is pending; after a
  // confirm their old places must not catch the presses meant for the marks.
  if (drawtest) {
    const Integer n = std::min<Integer>(HowManyPoints, static_cast<Integer>(MPoints.size()));
    for (Integer k = n - 1; k >= 0; --k) {
      if (hit(MPoints[k])) {
        PointPress = true;
        WhichPoint = k + 1;
        return;
      }
    }
  }
  for (Integer k = 0; k < 2; ++k) {
    if (hit(Knife[k])) {
      PointKnifePress = true;
      WhichKnifePoint = k + 1;
      return;
    }
  }
  if (RBTest && hit(SizeToPixel(ReferencniBod)))
    RBPress = true;
  else
    BorderPress = true;
}

void TDrawCurve::PlaceBorderPoint(oMyPoint& point, Integer xInt, bool first) {
  if (!TestPart_Border(xInt, point, first)) Test(point, first);
}

void TDrawCurve::OnMouseDownBorder(Integer x, Integer y, TMouseButton Button) {
  if (drawtest) return;
  const oLCObject& o = EditedLayer();
  if (o.size() < 3) return;
  Integer xInt = x, yInt = y;
  Extended xReal = 0, yReal = 0;
  Step(xInt, yInt, xReal, yReal);
  const Integer button = static_cast<Integer>(Button);
  if (button == 0 || button == 1) {
    SelectedPart = -1;
    const Extended gapCol = CelniMezera * Scale + margin;
    const Extended endCol = WHCad.width * Scale + margin;
    const bool ownLeft = (button == 0) == (MainBorder == 0);
    auto placeLeft = [&] {
      LeftReal.x = xReal;
      PlaceBorderPoint(LeftReal, xInt, true);
      Left = SizeToPixel(LeftReal);
    };
    auto placeRight = [&] {
      RightReal.x = xReal;
      PlaceBorderPoint(RightReal, xInt, false);
      Right = SizeToPixel(RightReal);
    };
    // The other point takes the opposite role; the button keeps its point.
    auto rightBecomesLeft = [&] {
      LeftReal = RightReal;
      Test(LeftReal, true);
      Left = SizeToPixel(LeftReal);
      MainBorder = MainBorder == 0 ? 1 : 0;
    };
    auto leftBecomesRight = [&] {
      RightReal = LeftReal;
      Test(RightReal, false);
      Right = SizeToPixel(RightReal);
      MainBorder = MainBorder == 0 ? 1 : 0;
    };
    if (gapCol <= xInt && xInt <= endCol && xInt != Left.x && xInt != Right.x) {
      if (ownLeft) {
        if (xInt < Right.x) {
          placeLeft();
        } else {
          rightBecomesLeft();
          placeRight();
        }
      } else {
        if (xInt > Left.x) {
          placeRight();
        } else {
          leftBecomesRight();
          placeLeft();
        }
      }
    } else if (xInt < gapCol && Left.x > gapCol) {
      if (!ownLeft) leftBecomesRight();
      LeftReal = o.front().EndPoint;
      Left = SizeToPixel(LeftReal);
    } else if (xInt > endCol && Right.x < endCol) {
      if (ownLeft) rightBecomesLeft();
      RightReal = o.back().StartPoint;
      Right = SizeToPixel(RightReal);
    }
  }
  LeftPointReal = LeftReal;
  RightPointReal = RightReal;
}

void TDrawCurve::DragMoveBuffer(Integer which, Extended yReal) {
  oLCObject& buffer = Copy.LCObject;
  if (buffer.empty()) return;
  const oLCObject saved = buffer;
  try {
    const Extended d = which == 0 ? yReal - buffer.front().StartPoint.y
                                  : yReal - buffer.back().EndPoint.y;
    for (oLCObjectR& e : buffer) {
      e.StartPoint.y += d;
      e.EndPoint.y += d;
      if (e.ObjType == 1) e.Center.y += d;
      // The span may not touch or cross the axis.
      if (!(e.StartPoint.y > 0) || !(e.EndPoint.y > 0)) throw ECopyStop();
      if (e.ObjType == 1 && CenterErrorBorder(e.StartPoint, e.EndPoint, e.Center, e.Radius))
        throw ECopyStop();
    }
  } catch (const ECopyStop&) {
    buffer = saved;
  }
  MPointsReal[0].y = buffer.front().StartPoint.y;
  MPointsReal[1].y = buffer.back().EndPoint.y;
  MPoints[0].y = static_cast<Integer>(Round(CenterLiney - MPointsReal[0].y * Scale));
  MPoints[1].y = static_cast<Integer>(Round(CenterLiney - MPointsReal[1].y * Scale));
  LeftPointReal.y = MPointsReal[0].y;
  RightPointReal.y = MPointsReal[1].y;
}

void TDrawCurve::PlacePointPixel(int k) {
  MPoints[k] = SizeToPixel(MPointsReal[k]);
}

void TDrawCurve::ResolveDraggedArc(const TDragStep& s, int a, int b, int c, int m, bool levy, bool same,
                                   bool line, bool left, int move, const oMyPoint& guide, Extended& r,
                                   Integer row) {
  oMousePointsReal& P = MPointsReal;
  oMousePoints& Px = MPoints;
  BorderPointOfCurve(s.xInt, row, P[a], P[b], P[c], P[m], Px[a], Px[b], Px[c], Px[m], levy, same, line,
                     left, move, guide, r);
}

// The centre slides along the chord's bisector to the pointer's height.
void TDrawCurve::SlideArcCentre(const TDragStep& s, int a, int b, int c, int m, Extended& r) {
  oMousePointsReal& P = MPointsReal;
  const oMyPoint C = Center_Test(P[a], P[b], s.yReal);
  Extended rad = r;
  SpocitejPolomer(P[a], P[b], C, rad);
  if (CenterErrorBorder(P[a], P[b], C, rad)) throw EStop();
  const oMyPoint M = CenterOfCurve(P[a], P[b], C, rad);
  P[c] = C;
  P[m] = M;
  r = rad;
  PlacePointPixel(c);
  PlacePointPixel(m);
}

// The middle point slides along the bisector; the arc stays less than a
// half circle and not too flat to hold.
void TDrawCurve::SlideArcMiddle(const TDragStep& s, int a, int b, int c, int m, Extended& r) {
  if (!s.above) return;
  oMousePointsReal& P = MPointsReal;
  const oMyPoint M = Center_Test(P[a], P[b], s.yReal);
  const Extended s1 = Cross(P[a], P[b], M);
  if (s1 == 0) return;
  const oMyPoint C = Center_ThreePoints(P[a], P[b], M);
  const Extended s2 = Cross(P[a], P[b], C);
  Extended rad = r;
  SpocitejPolomer(P[a], P[b], C, rad);
  if (CenterErrorBorder(P[a], P[b], C, rad)) throw EStop();
  if ((s1 <= 0 && s2 <= 0) || (s1 >= 0 && s2 >= 0)) throw EStop();
  if (std::fabs(C.x) > 2000000 || std::fabs(C.y) > 2000000) throw EStop();
  P[c] = C;
  P[m] = M;
  r = rad;
  PlacePointPixel(c);
  PlacePointPixel(m);
}

namespace {

// The construction points of arc k of a chain of tangent arcs: its start,
// end, centre and middle. The first runs from point 0 to point 1, each
// following one from the end of the one before; the guide comes behind the
// last arc's points.
std::array<int, 4> TangentArcPoints(int k) {
  if (k == 0) return {0, 1, 2, 3};
  return {3 * k - 2, 3 * k + 1, 3 * k + 2, 3 * k + 3};
}
int TangentGuidePoint(int arcs) { return 3 * arcs + 1; }

}  // namespace

// The tangent guide of the tangent-arc tools: the first arc touches the
// line from the guide, each following arc the circle of the one before.
void TDrawCurve::DragTangentGuide(const TDragStep& s, int arcs) {
  if (!(s.xInt <= Left.x)) return;
  const int guideIndex = TangentGuidePoint(arcs);
  const oMyPoint G{s.xReal, s.yReal};
  // Solved on copies: a step without an answer leaves every point as it was.
  oMousePointsReal Q = MPointsReal;
  oPolomery R = Polomery;
  for (int n = 0; n < arcs; ++n) {
    const std::array<int, 4> k = TangentArcPoints(n);
    Q[k[2]] = n == 0 ? Center_TangentFromTwoPoints(G, Q[k[0]], Q[k[1]])
                     : Center_TangentFromCircuit(Q[TangentArcPoints(n - 1)[2]], Q[k[0]], Q[k[1]]);
    SpocitejPolomer(Q[k[0]], Q[k[1]], Q[k[2]], R[n]);
    if (CenterErrorBorder(Q[k[0]], Q[k[1]], Q[k[2]], R[n])) throw EStop();
  }
  for (int n = 0; n < arcs; ++n) {
    const std::array<int, 4> k = TangentArcPoints(n);
    Q[k[3]] = CenterOfCurve(Q[k[0]], Q[k[1]], Q[k[2]], R[n]);
  }
  Q[guideIndex] = G;
  MPointsReal = Q;
  Polomery = R;
  for (int n = 0; n < arcs; ++n) {
    PlacePointPixel(TangentArcPoints(n)[2]);
    PlacePointPixel(TangentArcPoints(n)[3]);
  }
  PlacePointPixel(guideIndex);
}

void TDrawCurve::DragLinePoint(const TDragStep& s, Integer point) {
  if ((point == 0 || point == 1) && s.above) {
    MPointsReal[point].y = s.yReal;
    MPoints[point].y = s.yInt;
    if (point == 0)
      LeftPointReal = MPointsReal[0];
    else
      RightPointReal = MPointsReal[1];
  }
}

void TDrawCurve::DragArcPoint(const TDragStep& s, Integer point) {
  oMousePointsReal& P = MPointsReal;
  oPolomery& Rd = Polomery;
  switch (point) {
    case 0:
      ResolveDraggedArc(s, 0, 1, 2, 3, true, true, false, false, 1, P[2], Rd[0], s.yInt);
      LeftPointReal = P[0];
      break;
    case 1:
      ResolveDraggedArc(s, 0, 1, 2, 3, false, true, false, false, 1, P[2], Rd[0], s.yInt);
      RightPointReal = P[1];
      break;
    case 2: SlideArcCentre(s, 0, 1, 2, 3, Rd[0]); break;
    case 3: SlideArcMiddle(s, 0, 1, 2, 3, Rd[0]); break;
  }
}

void TDrawCurve::DragArcBetweenLinesPoint(const TDragStep& s, Integer point) {
  oMousePointsReal& P = MPointsReal;
  oMousePoints& Px = MPoints;
  oPolomery& Rd = Polomery;
  switch (point) {
    case 0:
      if (!s.above) break;
      ResolveDraggedArc(s, 1, 2, 3, 4, true, true, false, false, 1, P[3], Rd[0], s.yInt);
      P[0].y = s.yReal;
      Px[0].y = s.yInt;
      LeftPointReal = P[0];
      break;
    case 1:
      if (Px[0].x < s.xInt && s.xInt < Px[2].x)
        ResolveDraggedArc(s, 1, 2, 3, 4, true, true, false, false, -1, P[3], Rd[0], 0);
      break;
    case 2:
      if (Px[1].x < s.xInt && s.xInt < Px[5].x)
        ResolveDraggedArc(s, 1, 2, 3, 4, false, true, false, false, -1, P[3], Rd[0], 0);
      break;
    case 3: SlideArcCentre(s, 1, 2, 3, 4, Rd[0]); break;
    case 4: SlideArcMiddle(s, 1, 2, 3, 4, Rd[0]); break;
    case 5:
      if (!s.above) break;
      ResolveDraggedArc(s, 1, 2, 3, 4, false, true, false, false, 1, P[3], Rd[0], s.yInt);
      P[5].y = s.yReal;
      Px[5].y = s.yInt;
      RightPointReal = P[5];
      break;
  }
}

void TDrawCurve::DragTangentArcsPoint(const TDragStep& s, Integer point, int arcs) {
  oMousePointsReal& P = MPointsReal;
  oMousePoints& Px = MPoints;
  oPolomery& Rd = Polomery;
  const int guide = TangentGuidePoint(arcs);
  const int last = TangentArcPoints(arcs - 1)[1];
  // Arc k re-solved for its moved end; the first follows the line from the
  // guide, each other the circle of the arc before.
  const auto resolve = [&](int k, bool levy, int move, const oMyPoint& g) {
    const std::array<int, 4> a = TangentArcPoints(k);
    ResolveDraggedArc(s, a[0], a[1], a[2], a[3], levy, false, k == 0, true, move, g, Rd[k], s.yInt);
  };
  // The arcs from `from` on keep touching the one before.
  const auto follow = [&](int from) {
    for (int k = from; k < arcs; ++k) resolve(k, false, 0, P[TangentArcPoints(k - 1)[2]]);
  };
  if (point == 0) {
    // The guide moves up and down with the first point.
    const Extended before = P[0].y;
    const oMyPoint G{P[guide].x, P[guide].y + (s.yReal - P[0].y)};
    resolve(0, true, 1, G);
    follow(1);
    if (P[0].y != before) {
      P[guide] = G;
      PlacePointPixel(guide);
    }
    LeftPointReal = P[0];
  } else if (point == guide) {
    DragTangentGuide(s, arcs);
  } else if (point == last) {
    resolve(arcs - 1, false, 1, P[TangentArcPoints(arcs - 2)[2]]);
    RightPointReal = P[last];
  } else {
    // A point where two arcs meet moves between the ends of both.
    for (int k = 0; k + 1 < arcs; ++k) {
      if (point != TangentArcPoints(k)[1]) continue;
      if (Px[TangentArcPoints(k)[0]].x < s.xInt && s.xInt < Px[TangentArcPoints(k + 1)[1]].x) {
        resolve(k, false, 2, k == 0 ? P[guide] : P[TangentArcPoints(k - 1)[2]]);
        follow(k + 1);
      }
    }
  }
}

void TDrawCurve::DragArcsAboutLinePoint(const TDragStep& s, Integer point) {
  oMousePointsReal& P = MPointsReal;
  oMousePoints& Px = MPoints;
  oPolomery& Rd = Polomery;
  bool moved = true;
  switch (point) {
    case 0:
      ResolveDraggedArc(s, 0, 1, 2, 3, true, false, true, false, 1, P[4], Rd[0], s.yInt);
      ResolveDraggedArc(s, 4, 5, 6, 7, false, false, true, true, 0, P[1], Rd[1], s.yInt);
      break;
    case 1:
      if (Px[0].x < s.xInt && s.xInt < Px[4].x) {
        ResolveDraggedArc(s, 0, 1, 2, 3, false, false, true, false, 2, P[4], Rd[0], s.yInt);
        ResolveDraggedArc(s, 4, 5, 6, 7, false, false, true, true, 0, P[1], Rd[1], s.yInt);
      }
      break;
    case 4:
      if (Px[1].x < s.xInt && s.xInt < Px[5].x) {
        ResolveDraggedArc(s, 4, 5, 6, 7, true, false, true, true, 2, P[1], Rd[1], s.yInt);
        ResolveDraggedArc(s, 0, 1, 2, 3, false, false, true, false, 0, P[4], Rd[0], s.yInt);
      }
      break;
    case 5: ResolveDraggedArc(s, 4, 5, 6, 7, false, false, true, true, 1, P[1], Rd[1], s.yInt); break;
    default: moved = false;
  }
  // Both arcs must stay allowed on their own, so both keep touching the
  // middle line.
  if (moved && (CenterErrorBorder(P[0], P[1], P[2], Rd[0]) || CenterErrorBorder(P[4], P[5], P[6], Rd[1])))
    throw EStop();
}

void TDrawCurve::DragConstructionPoint(Integer xInt, Integer yInt, Extended xReal, Extended yReal) {
  const TDragStep s{xInt, yInt, xReal, yReal, yInt < CenterLiney};
  const Integer point = WhichPoint - 1;
  switch (DrawWhich) {
    case 1: DragLinePoint(s, point); break;
    case 2: DragArcPoint(s, point); break;
    case 3: DragArcBetweenLinesPoint(s, point); break;
    case 4: DragTangentArcsPoint(s, point, 2); break;
    case 5: DragTangentArcsPoint(s, point, 3); break;
    case 6: DragArcsAboutLinePoint(s, point); break;
    case 7:
      if ((point == 0 || point == 1) && s.above) DragMoveBuffer(point, yReal);
      break;
    default: break;
  }
}

void TDrawCurve::OnMouseMove(TShiftState, Integer xInt, Integer yInt) {
  Extended xReal = 0, yReal = 0;
  Step(xInt, yInt, xReal, yReal);
  const bool above = yInt < CenterLiney;

  if (PointKnifePress) {
    if (WhichKnifePoint == 1) {
      if ((Setup->FreeLeadingPoint || (above && xReal <= CelniMezera)) && xReal < WHCad.width) {
        Knife[0] = oMousePoint{xInt, yInt};
        for (oLCObject& layer : LCObjects)
          if (!layer.empty()) layer.front().StartPoint = oMyPoint{xReal, yReal};
      }
    } else if (WhichKnifePoint == 2) {
      if ((Setup->FreeLeadingPoint || (above && xReal >= WHCad.width)) && xReal > 0) {
        Knife[1] = oMousePoint{xInt, yInt};
        for (oLCObject& layer : LCObjects)
          if (!layer.empty()) layer.back().EndPoint = oMyPoint{xReal, yReal};
      }
    }
    return;
  }
  if (RBPress) {
    ReferencniBod = oMyPoint{xReal, yReal};
    return;
  }
  if (!PointPress) return;

  const oMousePointsReal points = MPointsReal;
  const oMousePoints pixels = MPoints;
  const oPolomery radii = Polomery;
  const oMyPoint leftEnd = LeftPointReal, rightEnd = RightPointReal;
  auto rollBack = [&] {
    MPointsReal = points;
    MPoints = pixels;
    Polomery = radii;
    LeftPointReal = leftEnd;
    RightPointReal = rightEnd;
  };
  try {
    DragConstructionPoint(xInt, yInt, xReal, yReal);
  } catch (const EStop&) {
    rollBack();
    return;
  } catch (const EZeroDivide&) {
    rollBack();
    return;
  } catch (const EInvalidOp&) {
    rollBack();
    return;
  }
  if (!AllFinite(MPointsReal, Polomery)) rollBack();
}
