#pragma once
// The geometry a two-tool (OCI) run steps and samples by: the other layer's
// height along Z for a run that steps through it in order, how far a bend
// of it lies from the straight move between two steps, and how far a chord
// of an arc it walks lies from the arc.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "cam/NCGenerator.h"

// Whether a straight element runs along Z at all; an arc always does.
inline bool HasZExtent(const oLCObjectR& e, Extended slack) {
  return e.ObjType != 0 || std::fabs(e.EndPoint.x - e.StartPoint.x) > slack;
}

// The height of an arc of radius r (its start's distance from its centre)
// at z: ArcHeightAtZ with the radius given.
inline Extended ArcHeightAtZ(const oLCObjectR& element, Extended z, Extended r) {
  Extended d = r * r - (z - element.Center.x) * (z - element.Center.x);
  if (d < 0) d = 0;   // a Z a rounding error outside the circle
  return element.Radius >= 0 ? element.Center.y + std::sqrt(d) : element.Center.y - std::sqrt(d);
}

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
  TLayerCursor(const oLCObject& layer, Extended slack) : FLayer(layer), FSlack(slack), FSpans(layer.size() + 1) {
    // What every look-up compares and computes of an element, worked out
    // once with the same sums; a last span that holds nothing ends them.
    constexpr Extended infinity = std::numeric_limits<Extended>::infinity();
    Extended maxEnd = -infinity;
    for (size_t k = 0; k < layer.size(); ++k) {
      const oLCObjectR& e = layer[k];
      TSpan& span = FSpans[k];
      span.AfterEarlier = maxEnd + FSlack;
      maxEnd = std::max(maxEnd, e.EndPoint.x);
      span.From = e.StartPoint.x - FSlack;
      span.To = e.EndPoint.x + FSlack;
      span.Flat = !HasZExtent(e, FSlack);
      span.StartTo = e.StartPoint.x + FSlack;
      span.EndFrom = e.EndPoint.x - FSlack;
      if (e.ObjType != 0) span.Radius = PointDistance(e.StartPoint, e.Center);
    }
    FSpans.back().From = infinity;
    FSpans.back().To = -infinity;
  }
  bool HeightAt(oMyPoint& point) {
    const Extended z = point.x;
    if (FLayer.empty()) return false;
    // Mostly the element of the last answer alone holds z: no earlier one
    // reaches it and the next one does not begin before it.
    const TSpan& span = FSpans[FHint];
    const TSpan& next = FSpans[FHint + 1];
    if (!(span.AfterEarlier >= z) && span.From <= z && z <= span.To && !(next.From <= z && z <= next.To)) {
      point.y = Height(FHint, z);
      return true;
    }
    size_t k = FHint;
    // Back while an earlier element may still hold z.
    while (k > 0 && FSpans[k].AfterEarlier >= z) --k;
    for (; k < FLayer.size(); ++k) {
      if (!Holds(k, z)) continue;
      FHint = k;
      point.y = Height(k, z);
      for (size_t j = k + 1; j < FLayer.size() && Holds(j, z); ++j) point.y = std::max(point.y, Height(j, z));
      return true;
    }
    return false;
  }

private:
  struct TSpan {
    // The largest end Z of the elements before, plus the slack: an earlier
    // element may hold a Z up to there.
    Extended AfterEarlier = 0;
    Extended From = 0, To = 0;           // the Zs the element holds
    bool Flat = false;                   // no Z extent
    Extended StartTo = 0, EndFrom = 0;   // the Zs that take an end's height
    Extended Radius = 0;                 // of an arc
  };
  bool Holds(size_t k, Extended z) const { return FSpans[k].From <= z && z <= FSpans[k].To; }
  // The height of element k at z; an element without Z extent gives its
  // higher end, and a Z at an end (within the slack) that end's height:
  // where an arc ends across Z, a Z a billionth inside it would move the
  // height by thousands of that.
  Extended Height(size_t k, Extended z) const {
    const oLCObjectR& e = FLayer[k];
    const TSpan& span = FSpans[k];
    if (span.Flat) return std::max(e.StartPoint.y, e.EndPoint.y);
    if (z <= span.StartTo) return e.StartPoint.y;
    if (z >= span.EndFrom) return e.EndPoint.y;
    return e.ObjType != 0 ? ArcHeightAtZ(e, z, span.Radius) : LineHeightAtZ(e, z);
  }

  const oLCObject& FLayer;
  Extended FSlack;
  std::vector<TSpan> FSpans;
  size_t FHint = 0;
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
