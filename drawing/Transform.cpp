// Transformations of the marked span of the edited layer: flip end for end,
// mirror across the main border, copy into the program-wide clipboard or the
// drawing's move buffer, paste the clipboard and put the move buffer back.
#include <cmath>

#include "drawing/DrawCurve.h"

// Each change to the layer replaces the stretch between two cut points. FindCuts picks the
// elements where the cuts fall, ReflectedSpan or a stored copy supplies the new elements, and
// RebuildSpan splices them in and renews the marks. The flip, the mirror and the paste first take
// a TSpanState; on an exception they restore it and rethrow, and they redraw only once the edit
// has succeeded. Copying leaves the layer alone but may move the marks through BorderStartRule.
oClipBoard ClipBoard;

namespace {

// What an edit of the span touches, taken before it and put back when the
// edit fails half-way.
struct TSpanState {
  oLCObject layer;
  oMyPoint L, R, LP, RP;
  oMousePoint Left, Right;
  oMousePoints Knife;
  explicit TSpanState(TDrawCurve& dc)
      : layer(dc.EditedLayer()), L(dc.LeftReal), R(dc.RightReal), LP(dc.LeftPointReal),
        RP(dc.RightPointReal), Left(dc.Left), Right(dc.Right), Knife(dc.Knife) {}
  void Restore(TDrawCurve& dc) const {
    dc.EditedLayer() = layer;
    dc.LeftReal = L;
    dc.RightReal = R;
    dc.LeftPointReal = LP;
    dc.RightPointReal = RP;
    dc.Left = Left;
    dc.Right = Right;
    dc.Knife = Knife;
  }
};

// Used for the two remainders outside the cuts; the elements put between them keep their own
// Speed, Feed and ThreeD.
oLCObjectR WithDefaults(oLCObjectR e) {
  e.Speed = -1;
  e.Feed = -1;
  e.ThreeD = 0;
  return e;
}

// Center and Radius stay those of e, so a piece of an arc still lies on the same circle.
oLCObjectR PieceOf(const oLCObjectR& e, const oMyPoint& a, const oMyPoint& b) {
  oLCObjectR p = e;
  p.StartPoint = a;
  p.EndPoint = b;
  return p;
}

// e reflected about Z = A: start and end swap, so it runs left to right.
oLCObjectR Reflected(const oLCObjectR& e, Extended A) {
  oLCObjectR r = e;
  r.StartPoint = oMyPoint{2 * A - e.EndPoint.x, e.EndPoint.y};
  r.EndPoint = oMyPoint{2 * A - e.StartPoint.x, e.StartPoint.y};
  r.Center.x = 2 * A - e.Center.x;
  return r;
}

Extended HeightOf(const oLCObjectR& e, Extended x) {
  return e.ObjType == 0
             ? TDrawCurve::GetYLine(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, x)
             : TDrawCurve::GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y,
                                     e.Center.x, e.Center.y, x, e.Radius);
}

}  // namespace

// Only a mark exactly on the inner end of the first or last element moves, to its stored point.
// The pixel position is recomputed with it so that the two agree.
void TDrawCurve::BorderStartRule() {
  const oLCObject& o = EditedLayer();
  if (o.size() < 2) return;
  if (LeftReal.x == o.front().EndPoint.x) {
    LeftReal = LeftPointReal;
    Left = SizeToPixel(LeftReal);
  }
  if (RightReal.x == o.back().StartPoint.x) {
    RightReal = RightPointReal;
    Right = SizeToPixel(RightReal);
  }
}

// An exact element boundary is preferred, and then the cut element lies outside the span. With
// elements 0-10, 10-20 and 20-30, P = 10 and Q = 20 give i = 0 and j = 2, while P = 12 and Q = 18
// give i = j = 1. The first match wins, so a vertical face at P.x belongs to the span and one at
// Q.x does not.
void TDrawCurve::FindCuts(const oMyPoint& P, const oMyPoint& Q, Integer& i, Integer& j) const {
  const oLCObject& o = EditedLayer();
  const Integer n = static_cast<Integer>(o.size()) - 1;
  i = 0;
  while (i <= n && o[i].EndPoint.x != P.x) ++i;
  if (i > n) {
    i = 0;
    while (i < n && !(o[i].EndPoint.x >= P.x)) ++i;
  }
  j = 0;
  while (j <= n && o[j].StartPoint.x != Q.x) ++j;
  if (j > n) {
    j = 0;
    while (j < n && !(o[j].EndPoint.x > Q.x)) ++j;
  }
}

namespace {

// The span [P, Q] of the layer between the cut elements i and j, reflected
// about Z = A.
std::vector<oLCObjectR> ReflectedSpan(const oLCObject& o, const oMyPoint& P, const oMyPoint& Q,
                                      Integer i, Integer j, Extended A) {
  std::vector<oLCObjectR> out;
  if (i == j) {
    oLCObjectR e = Reflected(o[j], A);
    e.StartPoint = oMyPoint{2 * A - Q.x, Q.y};
    e.EndPoint = oMyPoint{2 * A - P.x, P.y};
    out.push_back(e);
    return out;
  }
  // Reflection reverses the order, so the walk goes from j down to i. A cut on an element boundary
  // adds no piece, which would have no length.
  if (Q.x != o[j].StartPoint.x) out.push_back(Reflected(PieceOf(o[j], o[j].StartPoint, Q), A));
  for (Integer k = j - 1; k > i; --k) out.push_back(Reflected(o[k], A));
  if (P.x != o[i].EndPoint.x) out.push_back(Reflected(PieceOf(o[i], P, o[i].EndPoint), A));
  return out;
}

}  // namespace

void TDrawCurve::RebuildSpan(oMyPoint P, oMyPoint Q, const std::vector<oLCObjectR>& middle) {
  oLCObject& o = EditedLayer();
  Integer i = 0, j = 0;
  FindCuts(P, Q, i, j);
  // The cuts are in the wrong order; erasing from i to j would be an invalid range.
  if (j < i) throw EStop();
  const oLCObjectR left = o[i], right = o[j];

  // The whole replacement is built and checked before the layer is touched; left and right are
  // copies because the erase below removes their originals.
  std::vector<oLCObjectR> chain;
  chain.push_back(WithDefaults(PieceOf(left, left.StartPoint, P)));
  chain.insert(chain.end(), middle.begin(), middle.end());
  chain.push_back(WithDefaults(PieceOf(right, Q, right.EndPoint)));
  for (const oLCObjectR& e : chain) {
    if (!std::isfinite(e.StartPoint.x) || !std::isfinite(e.StartPoint.y) ||
        !std::isfinite(e.EndPoint.x) || !std::isfinite(e.EndPoint.y) ||
        (e.ObjType == 1 && (!std::isfinite(e.Center.x) || !std::isfinite(e.Center.y) ||
                            !std::isfinite(e.Radius))))
      throw EStop();
  }

  const Integer n = static_cast<Integer>(o.size()) - 1;
  o.erase(o.begin() + i, o.begin() + j + 1);
  // The flags say whether an element remains before and after the chain. Of five elements with i =
  // 0 and j = 2, only the right side has a neighbour.
  InsertJoined(static_cast<size_t>(i), chain, i != 0, j != n);
  Sort();
  CloseApproachEnds();

  // The marks are tested against the finished layer, so this must follow Sort and
  // CloseApproachEnds.
  Test(LeftReal, true);
  LeftPointReal = LeftReal;
  Left = SizeToPixel(LeftReal);
  Test(RightReal, false);
  RightPointReal = RightReal;
  Right = SizeToPixel(RightReal);
}

void TDrawCurve::Turn_Round() {
  if (EditedLayer().size() < 3) return;
  // Taken before BorderStartRule, which may already move the marks.
  const TSpanState saved(*this);
  try {
    BorderStartRule();
    if (!(LeftReal.x < RightReal.x)) {
      saved.Restore(*this);
      return;
    }
    // Reflecting about the middle maps the span onto itself: for marks at 20 and 50, C is 35 and
    // 20 becomes 50.
    const Extended C = LeftReal.x + (RightReal.x - LeftReal.x) / 2;
    Integer i = 0, j = 0;
    FindCuts(LeftReal, RightReal, i, j);
    if (j < i) throw EStop();
    RebuildSpan(LeftReal, RightReal, ReflectedSpan(EditedLayer(), LeftReal, RightReal, i, j, C));
  } catch (...) {
    saved.Restore(*this);
    throw;
  }
  DrawProduct();
}

void TDrawCurve::Mirror() {
  const oLCObject& o = EditedLayer();
  if (o.size() < 3) return;
  const TSpanState saved(*this);
  try {
    if (LeftReal.x == o.front().EndPoint.x) {
      if (MainBorder == 0) return;
      LeftReal = LeftPointReal;
      Left = SizeToPixel(LeftReal);
    }
    if (RightReal.x == o.back().StartPoint.x) {
      if (MainBorder == 1) {
        // The left mark may have been moved above, so even this quiet exit has to restore it.
        saved.Restore(*this);
        return;
      }
      RightReal = RightPointReal;
      Right = SizeToPixel(RightReal);
    }
    oMyPoint P = LeftReal, Q = RightReal;
    Extended A;
    oMyPoint T1, T2;
    if (MainBorder == 0) {
      A = P.x;
      // The image may not pass the face gap: it is shortened to end there.
      if (P.x - CelniMezera < Q.x - P.x) {
        // With P.x = 10, a gap of 2 and Q.x = 30, Q.x becomes 18 and its image falls exactly on 2.
        Q.x = 2 * P.x - CelniMezera;
        Test(Q, false);
      }
      T1 = oMyPoint{2 * P.x - Q.x, 0};
      T2 = oMyPoint{P.x, 0};
    } else {
      A = Q.x;
      // Nor the stock's end.
      if (WHCad.width - Q.x < Q.x - P.x) {
        // With a width of 100, Q.x = 80 and P.x = 50, P.x becomes 60 and its image falls exactly
        // on 100.
        P.x = 2 * Q.x - WHCad.width;
        Test(P, true);
      }
      T1 = oMyPoint{Q.x, 0};
      T2 = oMyPoint{2 * Q.x - P.x, 0};
    }
    // With no room at all on the other side there is nothing to mirror.
    if (!(P.x < Q.x) || !(T1.x < T2.x)) {
      saved.Restore(*this);
      return;
    }
    Integer i = 0, j = 0;
    FindCuts(P, Q, i, j);
    if (j < i) throw EStop();
    // The image is taken from the source span P-Q, whereas RebuildSpan replaces the neighbouring
    // stretch T1-T2 and finds its own cuts there.
    const std::vector<oLCObjectR> middle = ReflectedSpan(EditedLayer(), P, Q, i, j, A);
    Test(T1, true);
    Test(T2, false);
    RebuildSpan(T1, T2, middle);
  } catch (...) {
    saved.Restore(*this);
    throw;
  }
  DrawProduct();
}

// With fewer than three elements Objects stays as it was; a span that yields no piece empties it.
void TDrawCurve::ClipBoard_Init(oLCObject& Objects, bool CB) {
  const oLCObject& o = EditedLayer();
  if (o.size() < 3) return;
  BorderStartRule();
  const oMyPoint L = LeftReal, R = RightReal;
  Integer i = 0, j = 0;
  FindCuts(L, R, i, j);
  oLCObject part;
  if (i == j) {
    part.push_back(PieceOf(o[j], L, R));
  } else if (i < j) {
    if (L.x != o[i].EndPoint.x) part.push_back(PieceOf(o[i], L, o[i].EndPoint));
    for (Integer k = i + 1; k < j; ++k) part.push_back(o[k]);
    if (R.x != o[j].StartPoint.x) part.push_back(PieceOf(o[j], o[j].StartPoint, R));
  }
  if (CB) {
    ClipBoard.Width = WHCad.width;
    ClipBoard.Height = WHCad.height;
    if (MainBorder == 1) {
      // Taken from the right border: pasted from the left it runs the other way.
      oLCObject flipped;
      const Extended A = (L.x + R.x) / 2;
      for (auto it = part.rbegin(); it != part.rend(); ++it) flipped.push_back(Reflected(*it, A));
      part = std::move(flipped);
    }
  }
  Objects = std::move(part);
}

void TDrawCurve::ClipBoard_SetUpArray(oLCObject& ObjectsActual, bool CB) {
  const oLCObject& o = EditedLayer();
  if (o.size() < 3 || ObjectsActual.empty()) return;
  // The shift and the trimming work on a copy, so the clipboard can be pasted again elsewhere.
  oLCObject elements = ObjectsActual;
  const TSpanState saved(*this);
  try {
    oMyPoint P, Q;
    if (CB) {
      const oMyPoint anchor = MainBorder != 0 ? RightReal : LeftReal;
      const Extended dx = anchor.x - elements.front().StartPoint.x;
      for (oLCObjectR& e : elements) {
        e.StartPoint.x += dx;
        e.EndPoint.x += dx;
        e.Center.x += dx;
      }
      // Nothing of the copy fits before the contour's end: nothing is pasted.
      const Extended E = o[o.size() - 2].EndPoint.x;
      if (!(anchor.x < E)) return;
      if (elements.back().EndPoint.x > E) {
        size_t k = 0;
        while (k + 1 < elements.size() && !(elements[k].EndPoint.x >= E)) ++k;
        // The height is computed from the element's old end before that end is overwritten. If E =
        // 100 and the copy runs 80-95, 95-110, the second element is cut at 100 and later ones are
        // dropped.
        elements[k].EndPoint = oMyPoint{E, HeightOf(elements[k], E)};
        elements.resize(k + 1);
      }
      // Adding dx may leave a rounding error; the start must meet the left remainder, which ends
      // at the anchor.
      elements.front().StartPoint.x = anchor.x;
      P = anchor;
      Q = elements.back().EndPoint;
      Test(P, true);
      Test(Q, false);
    } else {
      // The move buffer goes back unshifted, in place of whatever lies between the current marks.
      P = LeftReal;
      Q = RightReal;
    }
    RebuildSpan(P, Q, elements);
    // Emptied only after the rebuild succeeded, so a failed attempt keeps the moved elements.
    if (!CB) ObjectsActual.clear();
  } catch (...) {
    saved.Restore(*this);
    throw;
  }
  DrawProduct();
}
