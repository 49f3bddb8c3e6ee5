#pragma once
// The geometry a two-tool (OCI) run steps and samples by: the other layer's
// height along Z for a run that steps through it in order, how far a bend
// of it lies from the straight move between two steps, how far a chord of
// an arc it walks lies from the arc, and the turns its arcs' steps take.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "cam/ModelParts.h"
#include "cam/Compilation.h"

// Whether a straight element runs along Z at all; an arc always does.
inline bool HasZExtent(const oLCObjectR& e, Extended slack) {
  return e.ObjType != 0 || std::fabs(e.EndPoint.x - e.StartPoint.x) > slack;
}

// The cosine and sine of the angles a run turns its points by. A
// contour's arcs come in few sizes (fillets of one radius, a pattern drawn
// again further along), and each step of an arc turns by a whole number of
// its step angle: the same angles come back from arc to arc, and each is
// worked out once while it stays in the table. An angle is found by its
// bits, so that the answer is the one the functions give for it.
class TTurnTable {
public:
  TTurnTable() { FEntries.fill({std::bit_cast<uint64_t>(0.0), 1.0, 0.0}); }
  void CosSin(double a, double& cosine, double& sine) {
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    Entry& e = FEntries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - cBits)];
    if (e.Bits != bits) e = {bits, std::cos(a), std::sin(a)};
    cosine = e.Cos;
    sine = e.Sin;
  }

private:
  static constexpr int cBits = 8;
  struct Entry {
    uint64_t Bits;
    double Cos, Sin;
  };
  std::array<Entry, size_t(1) << cBits> FEntries;
};

// Height lookups along one layer for a run that steps through it in order:
// the search starts at the element of the last answer, so every step finds
// its element in constant time. The answer is the one LayerHeightAtZ gives
// (the first element, from element 0, whose Z range holds the point), except
// where an element without Z extent stands at the point (a shoulder, or the
// approach line at the layer's end): of every element there the highest
// counts, so that the sampled tool does not cut the shoulder's corner on its
// way to the next step and leaves the layer at its approach point, clear of
// the stock. A Z within `slack` of an element's range counts as in it: a Z
// the other unit puts a rounding error beyond a shoulder finds the same
// height.
class TLayerCursor {
public:
  TLayerCursor(const oLCObject& layer, Extended slack) : FLayer(layer), FSlack(slack), FReach(layer.size()) {
    // How far back an earlier element may still hold a Z, worked out once.
    Extended maxEnd = -std::numeric_limits<Extended>::infinity();
    for (size_t k = 0; k < layer.size(); ++k) {
      FReach[k] = maxEnd + FSlack;
      maxEnd = std::max(maxEnd, layer[k].EndPoint.x);
    }
    if (!layer.empty()) Hint(0);
  }
  // The look-ups that follow start from the layer's first element, else
  // its last: a walk from either end of it finds each answer near the one
  // before, where from the other end it would pass the whole layer first.
  void StartAt(bool last) {
    if (!FLayer.empty()) Hint(last ? FLayer.size() - 1 : 0);
  }
  bool HeightAt(oMyPoint& point) {
    const Extended z = point.x;
    if (FLayer.empty()) return false;
    // Mostly the element of the last answer alone holds z: no earlier one
    // reaches it and the next one does not begin before it.
    const size_t hint = FHint;
    if (!(FHintReach >= z) && FHintFrom <= z && z <= FHintTo && !(FNextFrom <= z && z <= FNextTo)) {
      point.y = FHintFlat ? Height(hint, z) : HintHeight(z);
      return true;
    }
    size_t k = hint;
    // Back while an earlier element may still hold z.
    while (k > 0 && FReach[k] >= z) --k;
    for (; k < FLayer.size(); ++k) {
      if (!Holds(k, z)) continue;
      if (k != FHint) Hint(k);
      point.y = Height(k, z);
      for (size_t j = k + 1; j < FLayer.size() && Holds(j, z); ++j) point.y = std::max(point.y, Height(j, z));
      return true;
    }
    return false;
  }

private:
  // Element k becomes the one looked at first; what its heights take is
  // worked out once for the look-ups it answers.
  // The bounds its look-ups compare with are worked out here too, as Holds
  // and Height work them out: a step mostly needs nothing else.
  void Hint(size_t k) {
    FHint = k;
    const oLCObjectR& e = FLayer[k];
    FHintFlat = !HasZExtent(e, FSlack);
    if (e.ObjType != 0) FHintRadius = PointDistance(e.StartPoint, e.Center);
    FHintReach = FReach[k];
    FHintFrom = e.StartPoint.x - FSlack;
    FHintTo = e.EndPoint.x + FSlack;
    FHintStartAt = e.StartPoint.x + FSlack;
    FHintEndAt = e.EndPoint.x - FSlack;
    // No next element holds any Z.
    FNextFrom = std::numeric_limits<Extended>::infinity();
    FNextTo = -std::numeric_limits<Extended>::infinity();
    if (k + 1 < FLayer.size()) {
      FNextFrom = FLayer[k + 1].StartPoint.x - FSlack;
      FNextTo = FLayer[k + 1].EndPoint.x + FSlack;
    }
  }
  // Height(FHint, z) of an element with a Z extent.
  Extended HintHeight(Extended z) const {
    const oLCObjectR& e = FLayer[FHint];
    if (z <= FHintStartAt) return e.StartPoint.y;
    if (z >= FHintEndAt) return e.EndPoint.y;
    return e.ObjType != 0 ? machining::Part::ArcHeightAtZ(e, z, FHintRadius)
                          : machining::Part::LineHeightAtZ(e, z);
  }
  bool Holds(size_t k, Extended z) const {
    const oLCObjectR& e = FLayer[k];
    return e.StartPoint.x - FSlack <= z && z <= e.EndPoint.x + FSlack;
  }
  // The height of element k at z; an element without Z extent gives its
  // higher end, and a Z at an end (within the slack) that end's height:
  // where an arc ends across Z, a Z a billionth inside it would move the
  // height by thousands of that.
  Extended Height(size_t k, Extended z) const {
    const oLCObjectR& e = FLayer[k];
    if (!HasZExtent(e, FSlack)) return std::max(e.StartPoint.y, e.EndPoint.y);
    if (z <= e.StartPoint.x + FSlack) return e.StartPoint.y;
    if (z >= e.EndPoint.x - FSlack) return e.EndPoint.y;
    return e.ObjType != 0 ? machining::Part::ArcHeightAtZ(e, z) : machining::Part::LineHeightAtZ(e, z);
  }

  const oLCObject& FLayer;
  Extended FSlack;
  // Of each element, the largest end Z of the elements before it plus the
  // slack: an earlier element may hold a Z up to there.
  std::vector<Extended> FReach;
  size_t FHint = 0;
  bool FHintFlat = false;         // the hint has no Z extent
  Extended FHintRadius = 0;       // the hint's radius, where it is an arc
  // The hint's reach back, the Zs it holds and the Zs within the slack of
  // its ends; the Zs the next element holds.
  Extended FHintReach = 0, FHintFrom = 0, FHintTo = 0, FHintStartAt = 0, FHintEndAt = 0;
  Extended FNextFrom = 0, FNextTo = 0;
};

// How far p lies from the nearest point of the segment a-b, along Z and X.
inline oMyPoint SegmentOffset(const oMyPoint& p, const oMyPoint& a, const oMyPoint& b) {
  const Extended dz = b.x - a.x, dx = b.y - a.y, len2 = dz * dz + dx * dx;
  const Extended t = len2 > 0 ? std::clamp(((p.x - a.x) * dz + (p.y - a.y) * dx) / len2, Extended(0), Extended(1)) : 0;
  return {p.x - a.x - t * dz, p.y - a.y - t * dx};
}

// The distance of p from the segment a-b.
inline Extended SegmentDistance(const oMyPoint& p, const oMyPoint& a, const oMyPoint& b) {
  const oMyPoint d = SegmentOffset(p, a, b);
  return std::hypot(d.x, d.y);
}

// Whether p lies farther than `limit` from the segment a-b: the distance
// SegmentDistance gives, compared. Its square settles it outside a band
// far wider than the rounding of either (a few units of the 64th bit);
// only within the band is the distance itself taken.
inline bool FartherThan(const oMyPoint& p, const oMyPoint& a, const oMyPoint& b, Extended limit) {
  const oMyPoint d = SegmentOffset(p, a, b);
  const Extended square = d.x * d.x + d.y * d.y, limitSquare = limit * limit;
  if (square < limitSquare * (1 - 1e-9L)) return false;
  if (square > limitSquare * (1 + 1e-9L)) return true;
  return std::hypot(d.x, d.y) > limit;
}

// The sagitta of the chord that turns by `angle` degrees on a circle of
// radius r.
inline Extended Sagitta(Extended r, Extended angle) {
  return r * (1 - std::cos(angle * std::numbers::pi_v<Extended> / 360));
}

// Whether Sagitta(r, angle) exceeds `limit`. One less the cosine of x, half
// the turn in radians, lies between x²/2 - x⁴/24 and x²/2; the cosine, a unit of
// its last place off at most, is taken only where those bounds, widened
// far beyond any rounding, leave it open.
inline bool SagittaAbove(Extended r, Extended angle, Extended limit) {
  const Extended x = angle * std::numbers::pi_v<Extended> / 360;
  const Extended high = x * x / 2, low = high - high * high / 6;
  if (r >= 0 && std::isfinite(x)) {
    if (r * high * (1 + 1e-12L) + r * 1e-17L < limit) return false;
    if (r * low * (1 - 1e-12L) - r * 1e-17L > limit) return true;
  }
  return Sagitta(r, angle) > limit;
}
