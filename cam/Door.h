#pragma once
// The door between machine coordinates and the profile's terms (U along
// the profile, H its height: Z and the radius in longitudinal turning, the
// radius and Z in face turning). What a listing's moves, the fixtures'
// outlines and the post's variables are given in is machine coordinates;
// the model, the stock and the ways are asked in the profile's terms. The
// turning mode is read here, where one is turned into the other, and where
// the drawing's stock is read.
#include <algorithm>
#include <cmath>

namespace machining {

struct ZX {
  double z = 0, x = 0;   // machine coordinates, x a radius
};

// A point in the profile's terms.
struct UH {
  double U = 0, H = 0;
};

// A value of its own, so that a loop that turns every move keeps it at
// hand rather than reading it through the model.
class Door {
public:
  explicit Door(bool face = false) : FFace(face) {}
  bool FaceTurning() const { return FFace; }
  UH InProfile(const ZX& p) const { return FFace ? UH{p.x, p.z} : UH{p.z, p.x}; }
  ZX Machine(const UH& p) const { return FFace ? ZX{p.H, p.U} : ZX{p.U, p.H}; }
  // The same at the precision of the caller's own points (P has a U and
  // an H): from a machine Z and X, and back.
  template <class P, class T>
  P InProfile(T z, T x) const {
    return FFace ? P{x, z} : P{z, x};
  }
  template <class P>
  decltype(P::U) MachineZ(const P& p) const {
    return FFace ? p.H : p.U;
  }
  template <class P>
  decltype(P::U) MachineX(const P& p) const {
    return FFace ? p.U : p.H;
  }
  // Where tool A of a two-tool run stands beside the first tool at x:
  // `distance` further along the profile, at `height`. The reader places
  // tool A by it on every move, the way planner on every leg it plans.
  template <class P>
  static P ToolAAt(const P& x, double distance, decltype(P::H) height) {
    return {x.U + distance, height};
  }
  // The same of a machine point, asked of every move the reader places
  // tool A on: written out rather than turned there and back.
  ZX ToolAAt(const ZX& x, double distance, double height) const {
    return FFace ? ZX{height, x.x + distance} : ZX{x.z + distance, height};
  }
  // Of a machine point's Z and X, in whatever precision they are held,
  // the one along the profile and the one that is its height.
  template <class T>
  T& Along(T& z, T& x) const {
    return FFace ? x : z;
  }
  template <class T>
  T& Height(T& z, T& x) const {
    return FFace ? z : x;
  }
  // The machine's Z and X of a point (u, h) in the profile's terms held
  // in another precision (a drawing's point is given so).
  template <class T>
  void Machine(T u, T h, T& z, T& x) const {
    Along(z, x) = u;
    Height(z, x) = h;
  }
  // A point turned about the axis onto the half the stock's positions
  // lie on: its radius taken positive.
  UH OnHalf(const ZX& p) const { return FFace ? UH{std::fabs(p.x), p.z} : UH{p.z, std::fabs(p.x)}; }
  // A height on that half: a radius taken positive (heights are radii on
  // either side of the axis in longitudinal turning; in face turning a
  // height is a Z, on one side of nothing).
  double HeightOnHalf(double h) const { return FFace ? h : std::fabs(h); }
  // The lowest height a circle about machine point c of radius r reaches
  // on the stock's half: in longitudinal turning one about a point that
  // near the axis reaches the axis.
  double LowestOfCircle(const ZX& c, double r) const {
    const double h = OnHalf(c).H;
    return !FFace && h <= r ? 0 : h - r;
  }
  // Whether heights are radii, on either side of the axis (longitudinal
  // turning): a position's material lies between its bore, or the axis,
  // and its top. In face turning a height is a Z, and a disc's material
  // reaches down through its back.
  bool HeightsAreRadii() const { return !FFace; }
  // The band a span of heights [h0, h1] (either order) covers on the
  // stock's half: radii across the axis reach the axis.
  void BandOnHalf(double h0, double h1, double& lo, double& hi) const {
    lo = std::min(h0, h1);
    hi = std::max(h0, h1);
    if (!HeightsAreRadii()) return;
    lo = (h0 < 0) != (h1 < 0) ? 0 : std::min(std::fabs(h0), std::fabs(h1));
    hi = std::max(std::fabs(h0), std::fabs(h1));
  }
  // The lowest height a position's material reaches over its bore
  // `inner` (minus infinity: none): never below the axis where heights
  // are radii.
  double Floor(double inner) const { return HeightsAreRadii() ? std::max(inner, 0.0) : inner; }
  // Whether a run that comes straight to its first step (a selection, a
  // two-tool run led from the right) comes there along the profile at the
  // reference point's height, as over a bar; in front of a disc it comes
  // across at its layer's approach point's height.
  bool FirstStepAtHomeLevel() const { return !FFace; }
  // Whether the jaws hold the stock behind its front, below the heights a
  // way runs at (a disc in face turning): a way comes no farther back than
  // the front of the material or its higher end, and a step along the
  // profile takes the tool no farther from the chuck. A bar is held at the
  // profile's end: a step along the axis leaves the chuck or the tailstock.
  bool HeldBehindTheFront() const { return FFace; }
  // A height moved `step` farther from the axis, on the side it stands.
  double AwayFromTheAxis(double h, double step) const { return h < 0 && HeightsAreRadii() ? h - step : h + step; }
  // The drawing's stock, drawn `width` along the profile and `height`
  // across it: its top (a radius, or a disc's thickness) and its diameter.
  template <class T>
  T StockTop(T height) const {
    return FFace ? height : height / 2;
  }
  template <class T>
  T StockDiameter(T width, T height) const {
    return FFace ? 2 * width : height;
  }
  // Whether a leg along the profile (or away from it) runs along the
  // machine's X: the profile runs along Z, or along X in face turning.
  bool AlongX(bool alongProfile) const { return alongProfile == FFace; }
  // Whether turning the profile's terms into the machine's swaps the axes,
  // and so turns the sense of an arc over.
  bool TurnsArcsOver() const { return FFace; }
  // Whether the profile runs out from the axis: in face turning a
  // position along it is a radius, and no tool walks it past the axis.
  bool ProfileFromTheAxis() const { return FFace; }
  // The span a straight path between two machine points covers along the
  // profile on the stock's half, and the lowest height it reaches there
  // (a path across the axis reaches the axis); Even: its height changes
  // evenly along the profile (it does not cross the axis in longitudinal
  // turning).
  struct Span {
    double Lo = 0, Hi = 0, Low = 0;
    bool Even = true;
  };
  // Asked of every move the check judges: kept where it can be inlined.
  Span SpanOf(const ZX& a, const ZX& b) const {
    // Radii on either side of the axis; a path across it (in face turning
    // across the axis of the disc) passes the axis.
    const bool across = a.x * b.x <= 0;
    Span s;
    if (FFace) {
      s.Lo = across ? 0 : std::min(std::fabs(a.x), std::fabs(b.x));
      s.Hi = std::max(std::fabs(a.x), std::fabs(b.x));
    } else {
      s.Lo = std::min(a.z, b.z);
      s.Hi = std::max(a.z, b.z);
    }
    s.Low = LowestOf(a, b);
    s.Even = FFace || std::min(a.x, b.x) >= 0 || std::max(a.x, b.x) <= 0;
    return s;
  }
  // Its lowest height alone, asked of most moves where nothing else of the
  // span is.
  double LowestOf(const ZX& a, const ZX& b) const {
    if (FFace) return std::min(a.z, b.z);
    return a.x * b.x <= 0 ? 0 : std::min(std::fabs(a.x), std::fabs(b.x));
  }

protected:
  bool FFace;
};

}  // namespace machining
