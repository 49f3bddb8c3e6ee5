// Committing a pending construction: the marked span of the edited layer is
// cut out and the construction's elements take its place. Also the element
// helpers the transformations share: appending a chain so that it stays
// continuous and re-attaching the approach moves.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "drawing/DrawCurve.h"

namespace {

// Ends closer than this are the same point (reflections and shifts leave a
// last bit of difference).
constexpr Extended Tiny = 1e-9L;

bool Finite(const oMyPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

oLCObjectR MakeLine(const oMyPoint& a, const oMyPoint& b) {
  if (!Finite(a) || !Finite(b)) throw EStop();
  oLCObjectR e;
  e.StartPoint = a;
  e.EndPoint = b;
  e.ObjType = 0;
  e.Speed = -1;
  e.Feed = -1;
  e.ThreeD = 0;
  return e;
}

oLCObjectR MakeArc(const oMyPoint& a, const oMyPoint& b, const oMyPoint& c, Extended r) {
  if (!Finite(c) || !std::isfinite(r)) throw EStop();
  oLCObjectR e = MakeLine(a, b);
  e.ObjType = 1;
  e.Center = c;
  e.Radius = r;
  return e;
}

// A piece of element e from a to b: its kind, centre and signed radius, with
// the default speed, feed and 3-D value.
oLCObjectR Piece(const oLCObjectR& e, const oMyPoint& a, const oMyPoint& b) {
  return e.ObjType == 0 ? MakeLine(a, b) : MakeArc(a, b, e.Center, e.Radius);
}

}  // namespace

void TDrawCurve::InsertJoined(size_t at, const std::vector<oLCObjectR>& chain, bool joinFirst, bool joinLast) {
  // Pieces that meet at one Z at different heights are joined by a straight
  // shoulder, so the contour stays one chain that a tool can follow. An
  // approach move is not joined: it is re-attached to the contour instead.
  // The chain goes in where the span was cut out, so that a shoulder at the
  // Z where the kept contour goes on stands before it.
  std::vector<oLCObjectR> out;
  bool first = true;
  oMyPoint a;
  // Joins the chain's end a to the point b where the next piece starts;
  // the point that piece then starts at. A shoulder that the next piece
  // goes on from at the same Z (the rest of a step the cut fell on) is no
  // shoulder of its own: that piece starts at a instead, so the profile has
  // one vertical there, not two at one Z in a row; running against each
  // other, the two would leave a fin of no width.
  auto bridge = [&](const oMyPoint& b, const oLCObjectR* next) {
    if (std::fabs(a.x - b.x) < Tiny && std::fabs(a.y - b.y) < Tiny) return a;
    if (std::fabs(a.x - b.x) < Tiny) {
      const oMyPoint top{a.x, b.y};
      const bool goesOn = next && next->ObjType == 0 && std::fabs(next->EndPoint.x - a.x) < Tiny;
      if (goesOn) return a;
      out.push_back(MakeLine(a, top));
      return top;
    }
    if (a.x < b.x) out.push_back(MakeLine(a, b));
    return b;
  };
  for (size_t k = 0; k < chain.size(); ++k) {
    const oLCObjectR& e = chain[k];
    const bool last = k + 1 == chain.size();
    const bool join = !(k == 1 && !joinFirst) && !(last && !joinLast);
    if (std::fabs(e.StartPoint.x - e.EndPoint.x) < Tiny && std::fabs(e.StartPoint.y - e.EndPoint.y) < Tiny) {
      // A remainder of no length (a cut exactly at an element's end) adds
      // nothing, but the kept contour goes on where it stands: a step the
      // cut fell on is rebuilt from the construction's end to there.
      if (k == 0 && joinFirst) {
        a = e.StartPoint;
        first = false;
      } else if (last && join && !first) {
        bridge(e.EndPoint, nullptr);
      }
      continue;
    }
    oLCObjectR next = e;
    if (!first && join) next.StartPoint = bridge(next.StartPoint, &next);
    // The rest of a step that ends where the construction does: nothing of
    // it is left.
    if (std::fabs(next.StartPoint.x - next.EndPoint.x) < Tiny && std::fabs(next.StartPoint.y - next.EndPoint.y) < Tiny)
      continue;
    out.push_back(next);
    a = next.EndPoint;
    first = false;
  }
  oLCObject& o = EditedLayer();
  o.insert(o.begin() + static_cast<std::ptrdiff_t>(std::min(at, o.size())), out.begin(), out.end());
}

void TDrawCurve::CloseApproachEnds() {
  oLCObject& o = EditedLayer();
  if (o.size() < 2) return;
  const size_t H = o.size() - 1;
  if (o[0].EndPoint.y != o[1].StartPoint.y) o[0].EndPoint = o[1].StartPoint;
  if (o[H].StartPoint.y != o[H - 1].EndPoint.y) o[H].StartPoint = o[H - 1].EndPoint;
  Knife[0] = SizeToPixel(o.front().StartPoint);
  Knife[1] = SizeToPixel(o.back().EndPoint);
}

void TDrawCurve::SetUpArray() {
  if (DrawWhich < 1 || DrawWhich > 6) return;
  oLCObject& o = EditedLayer();
  if (o.size() < 2) return;

  const oLCObject savedLayer = o;
  const oMyPoint savedL = LeftReal, savedR = RightReal;
  const oMousePoint savedLeft = Left, savedRight = Right;
  const oMousePoints savedKnife = Knife;
  try {
    Integer H = static_cast<Integer>(o.size()) - 1;
    // At the contour's ends the construction's own end is the cut, so the
    // approach move is cut there.
    if (LeftReal.x == o[0].EndPoint.x) {
      LeftReal = LeftPointReal;
      Left = SizeToPixel(LeftReal);
    }
    if (RightReal.x == o[H].StartPoint.x) {
      RightReal = RightPointReal;
      Right = SizeToPixel(RightReal);
    }
    const oMyPoint L = LeftReal, R = RightReal;

    Integer j = 0;
    while (j <= H && o[j].EndPoint.x != L.x) ++j;
    if (j > H) {
      j = 0;
      while (j <= H && !(o[j].EndPoint.x >= L.x)) ++j;
      if (j > H) j = H;  // the right approach point lies left of L
    }
    Integer g = 0;
    while (g <= H && o[g].StartPoint.x != R.x) ++g;
    if (g > H) {
      g = 0;
      while (g < H && !(o[g].EndPoint.x > R.x)) ++g;
    }
    if (g < j) throw EStop();

    const oLCObjectR left = o[j];
    const oLCObjectR right = o[g];
    const oMousePointsReal& P = MPointsReal;
    const oPolomery& Rd = Polomery;

    std::vector<oLCObjectR> chain;
    chain.push_back(Piece(left, left.StartPoint, L));
    switch (DrawWhich) {
      case 1: chain.push_back(MakeLine(P[0], P[1])); break;
      case 2: chain.push_back(MakeArc(P[0], P[1], P[2], Rd[0])); break;
      case 3:
        chain.push_back(MakeLine(P[0], P[1]));
        chain.push_back(MakeArc(P[1], P[2], P[3], Rd[0]));
        chain.push_back(MakeLine(P[2], P[5]));
        break;
      case 4:
        chain.push_back(MakeArc(P[0], P[1], P[2], Rd[0]));
        chain.push_back(MakeArc(P[1], P[4], P[5], Rd[1]));
        break;
      case 5:
        chain.push_back(MakeArc(P[0], P[1], P[2], Rd[0]));
        chain.push_back(MakeArc(P[1], P[4], P[5], Rd[1]));
        chain.push_back(MakeArc(P[4], P[7], P[8], Rd[2]));
        break;
      case 6:
        chain.push_back(MakeArc(P[0], P[1], P[2], Rd[0]));
        chain.push_back(MakeLine(P[1], P[4]));
        chain.push_back(MakeArc(P[4], P[5], P[6], Rd[1]));
        break;
    }
    chain.push_back(Piece(right, R, right.EndPoint));

    o.erase(o.begin() + j, o.begin() + g + 1);
    InsertJoined(static_cast<size_t>(j), chain, j != 0, g != H);
    Sort();
    CloseApproachEnds();

    Test(LeftReal, true);
    Test(RightReal, false);
    Left = SizeToPixel(LeftReal);
    Right = SizeToPixel(RightReal);
  } catch (...) {
    EditedLayer() = savedLayer;
    LeftReal = savedL;
    RightReal = savedR;
    Left = savedLeft;
    Right = savedRight;
    Knife = savedKnife;
    throw;
  }
  DrawProduct();
}
