#pragma once
// The material model every move of a listing is judged against (the moves
// come from the listing reader, cam/ListingReader.h): the finished part,
// the solids no tool may enter (the chuck, the tailstock, the bar in the
// spindle) and the stock, from which each feed removes what it cuts.
//
// The stock is a solid of revolution over the coordinate the profile runs
// along (u: Z in longitudinal turning, the radius X in face turning): at
// each u it holds the heights (h: the radius, or Z in face turning) from an
// inner bound up to a top. In longitudinal turning the inner bound is the
// bore a feed along the axis (a drill) leaves; the bar outside it stays. In
// face turning each u is a radius already, so a drill on the axis lowers
// the top there and nowhere else. A feed removes what lies between its path
// and the surface it came from; a rapid move must find nothing there. The
// bounds are kept at sample positions: a fine even grid and any positions
// the caller adds.
//
// The generator reads every listing back through this model before it
// hands it out, and the tests read theirs through it too.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <cstdint>
#include <vector>

#include "cam/Door.h"
#include "cam/ListingReader.h"
#include "classlib/SysUtils.h"
#include "drawing/DrawTypes.h"

namespace machining {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// How far a feed move may pass into the finished part, in millimetres: the
// straight steps of the runs follow the part's arcs this closely.
constexpr double kPartToleranceMm = 0.002;

// The stock keeps its heights every hundredth of a millimetre along the
// profile: a feed's path and the part's arcs are followed that finely. A
// longer stock keeps fewer positions, at most a million, so that reading a
// listing costs no more than the listing is long. The check's stock and the
// planner measure on the same step, so that the planner finds the material
// where the check will look for it. In the listing's unit (`unitMm`
// millimetres), for a stock `extent` long along the profile.
constexpr double kGridMm = 0.01;
constexpr double kMostPositions = 1e6;
inline double GridStep(double unitMm, double extent = 0) {
  return std::max(kGridMm / unitMm, extent / kMostPositions);
}

// How close a move may come to a surface and only touch it, in the
// listing's unit, from the finest to the coarsest:
// - the material: its surfaces are where the listing's own feeds left them,
//   read from the same numbers as the move that comes back to them, so only
//   the arithmetic's rounding lies between a move and the surface it
//   touches (relative to the lengths involved where those are large);
// - a fixture: its outline is drawn, not cut, and a move the listing writes
//   along it lies within the listing's last digit of it (five decimals, as
//   the shipped post writes coordinates): a hundred times the material's;
// - the planner's own room (kRoom in WayPlanner.cpp, 1e-4) is ten fixture touches, so that a way it plans clear of a solid
//   still passes the check once the listing has rounded it.
constexpr double kMaterialTouch = 1e-7;
constexpr double kFixtureTouch = 1e-5;

// The finished part: a layer's profile (its approach elements left out) in
// drawing terms, u along the profile and h its height.
//
// The part lies on the side of the profile its approach elements do not
// come from: below an outside profile, whose tool comes from above; above
// an inside one (a bore's wall), whose tool comes up out of the open bore
// below it. An approach that leads to the axis says nothing (nothing lies
// below the axis), nor does one level with the profile; a layer is an
// inside one only where its approaches say so and none says otherwise.
// Without `bores` (face turning, where every tool comes from in front of
// the disc) every profile is an outside one.
//
// Of several layers the part is what lies on the part's side of every
// profile that spans its u (the deepest outside profile, the widest bore),
// as deep as the nearest of them.
class Part {
public:
  Part() = default;
  explicit Part(const oLCObject& layer, bool bores = true);
  explicit Part(const std::vector<const oLCObject*>& layers, bool bores = true);
  // Of profiles built already (each one layer's), which it shares: a
  // caller that asks of the layers one by one builds each only once.
  explicit Part(const std::vector<std::shared_ptr<const Part>>& profiles);
  bool Empty() const { return FElements.empty() && FProfiles.empty(); }
  // The profiles of several layers (empty for one).
  const std::vector<std::shared_ptr<const Part>>& Profiles() const { return FProfiles; }
  // Whether the part lies above this profile (one layer's).
  bool Inside() const { return FInside; }
  // The same of a layer, read from its approach elements alone: what a
  // part built of it with bores would answer, without building it.
  static bool InsideLayer(const oLCObject& layer);
  // The u range the profile spans (of several profiles, no farther than
  // where one closes onto the axis: see PastAClosedEnd).
  double First() const { return FFirst; }
  double Last() const { return FLast; }
  // Of several profiles (where heights are radii), the height the part
  // stands no higher than at u: past the end of an outside profile whose
  // end face comes down from it (drawn in it, or as the lead-in or
  // lead-out down that face) the part stands no higher than that face's
  // foot, the axis where it reaches it.
  // A run that finishes that face takes everything beyond it above its
  // foot: what another profile draws there (a roughing outline's allowance
  // past the end face) is stock to be taken, not finished part. Infinite
  // where no such end lies behind u.
  double CapAt(double u) const {
    return u > FClosedAbove ? FCapAbove : u < FClosedBelow ? FCapBelow : std::numeric_limits<double>::infinity();
  }
  // Whether the part lies above any of its profiles.
  bool AnyInside() const;
  // The band the part fills at u: above `floor` (the widest bore's wall;
  // kNone: none spans u) and below `ceiling` (the deepest outside
  // profile's; infinite: none spans u).
  void Band(double u, double& floor, double& ceiling) const;
  // The profile's wall over u: the highest element of an outside profile,
  // the lowest of an inside one (of several profiles the lowest of those);
  // kNone where none spans it.
  double Height(double u) const;
  // One profile's height at u where the element its last ask found spans
  // u alone (none before it reaches u, the next begins past it), as Height
  // would find it: most asks fall there. False where it must be searched.
  bool HeightAlone(double u, double& h) const {
    const size_t j = FLastAlone, n = FElements.size();
    if (j >= n) return false;
    const Element& e = FElements[j];
    if (!(e.Lo <= u && u <= e.Hi && (j == 0 || FHiSoFar[j - 1] < u) && (j + 1 == n || FElements[j + 1].Lo > u)))
      return false;
    h = e.HeightAt(u);
    return true;
  }
  // The height no point of the part rises above at u: kNone where no
  // profile spans u, infinite where only inside profiles do.
  double Ceiling(double u) const;
  // How deep (u, h) lies inside the part: its distance from the profile
  // where it lies on the part's side of it, else 0.
  double Penetration(double u, double h) const;
  // How far (u, h) stands from the lines of the part's profiles, as far
  // as `within`: that where none lies nearer. `finished`: not from the
  // elements of a profile over a span it shares with another that it
  // stands over all along it (a roughing outline's there, whose allowance
  // is stock a later run takes, not a surface of the part).
  double Distance(double u, double h, double within, bool finished = false) const;
  // The deepest point of the heights lo to hi at u (a move straight across
  // the profile): the part is a band there, between the bores below and
  // the outside profiles above.
  double Penetration(double u, double lo, double hi) const;
  // The highest the profile reaches over a span (an arc's top where its
  // circle has one): kNone where none of it lies there. A bound, not the
  // height.
  double BoundOver(double lo, double hi) const;
  // Whether a straight path keeps within `clear` of the profile's wall all
  // along [from, to] on the side away from the part (above an outside
  // profile, below a bore's), the profile spanning every point of it: no
  // point of the path then lies deeper than `clear` in what the profile
  // finishes. The path runs from (u0, h0) to (u1, h1), heights on one side of
  // the axis. Each element's side of the gap between wall and path is
  // bounded where it can be largest: at the ends of the element's part of
  // the span and, along an arc, where the arc runs parallel to the path; or,
  // along an arc, by the path's distance from it (see CloseToArc). A bound
  // within the arithmetic's error of `clear`, and a path or element too
  // steep for that error to be small, prove nothing.
  bool KeepsClearOf(double u0, double h0, double u1, double h1, double from, double to, double clear) const;
  // ---- the layer's heights in the drawing's own numbers ----
  // The runs step along a layer and write the heights these give, and a
  // way keeps clear of each layer's: they are worked in the drawing's
  // precision from the layer itself, not from the elements kept below for
  // the check.
  //
  // X (the height) of a straight element at Z, linear through its ends. A
  // vertical element has no single height: it gives its end point's, where
  // the contour goes on from.
  static Extended LineHeightAtZ(const oLCObjectR& element, Extended z);
  // X of an arc element at Z on the side of its centre its radius sign
  // names (0 or more: above), r being its start's distance from the
  // centre. A Z a rounding error off the circle gives the centre's height,
  // not a NaN.
  static Extended ArcHeightAtZ(const oLCObjectR& element, Extended z, Extended r) {
    Extended d = r * r - (z - element.Center.x) * (z - element.Center.x);
    if (d < 0) d = 0;
    return element.Radius >= 0 ? element.Center.y + std::sqrt(d) : element.Center.y - std::sqrt(d);
  }
  static Extended ArcHeightAtZ(const oLCObjectR& element, Extended z);
  // The highest an element reaches over the part of [lo, hi] it spans (a
  // vertical one its higher end); `none` where it spans none of it.
  static Extended ElementHeightWithin(const oLCObjectR& element, Extended lo, Extended hi, Extended none);
  // Replaces point.y by the X of the first element of the layer (from
  // element 0) whose Z range holds point.x. False, with the point
  // unchanged, where none does.
  static bool LayerHeightAtZ(const oLCObject& layer, oMyPoint& point);
  // The highest the elements of the layer the part was built from (its
  // approach elements left out) reach over [lo, hi], at least `none`; of
  // several layers the highest of them. The layer is read where it stands:
  // it must stay as it is while the part is asked.
  Extended Highest(Extended lo, Extended hi, Extended none) const;

  // Calls f(lo, hi, element) for each element of one profile, in order of lo.
  template <class F> void ForEach(F f) const {
    for (const Element& e : FElements) f(e.Lo, e.Hi, e);
  }
  // The same for the elements of one profile that reach into [lo, hi]:
  // the search starts at the first that reaches lo, so a short span costs
  // its own elements, not the whole profile's.
  template <class F> void ForEachOver(double lo, double hi, F f) const {
    for (size_t k = FElements.empty() ? 0 : FirstReaching(lo); k < FElements.size() && FElements[k].Lo <= hi; ++k)
      if (FElements[k].Hi >= lo) f(FElements[k].Lo, FElements[k].Hi, FElements[k]);
  }
  struct Element {
    double Lo = 0, Hi = 0;              // its u range
    double Su = 0, Sh = 0, Eu = 0, Eh = 0;
    bool Arc = false;
    double Cu = 0, Ch = 0, R = 0;       // an arc's centre and radius
    bool Upper = true;                  // the arc is its circle's upper part
    // Asked for every position of the stock a profile spans, and for every
    // sample between them: kept where the callers can inline it.
    double HeightAt(double u) const {
      if (Lo == Hi) return std::max(Sh, Eh);
      if (!Arc) return Sh + (u - Su) * (Eh - Sh) / (Eu - Su);
      const double w = std::sqrt(std::max(0.0, R * R - (u - Cu) * (u - Cu)));
      return Upper ? Ch + w : Ch - w;
    }
    double DistanceTo(double u, double h) const;
    // How far from an arc (as DistanceTo measures it) a point of the
    // straight path from (a, ha) to (b, hb) lies at most, to a rounding
    // error; infinite where that cannot be told this way.
    double FarthestAlong(double a, double ha, double b, double hb) const;
    // Raises each of `tops` to the height at its position, clamped to
    // [lo, hi], as HeightAt gives it: a whole row of positions in one loop
    // for the kind of element it is.
    void RaiseTo(const double* u, size_t n, double lo, double hi, double* tops) const {
      if (Lo == Hi) {
        const double h = std::max(Sh, Eh);
        for (size_t j = 0; j < n; ++j) tops[j] = std::max(tops[j], h);
      } else if (!Arc) {
        for (size_t j = 0; j < n; ++j)
          tops[j] = std::max(tops[j], Sh + (std::clamp(u[j], lo, hi) - Su) * (Eh - Sh) / (Eu - Su));
      } else {
        for (size_t j = 0; j < n; ++j) {
          const double d = std::clamp(u[j], lo, hi) - Cu;
          const double w = std::sqrt(std::max(0.0, R * R - d * d));
          tops[j] = std::max(tops[j], Upper ? Ch + w : Ch - w);
        }
      }
    }
  };

private:
  void FindEndFaces(const oLCObject& layer);
  // How far q stands above p at most where it stands at or above it all
  // along the span they share; -1 where it does not.
  static double StandsOver(const Part& q, const Part& p);
  // Height(u) of one profile (not of several), its search begun at `at`
  // (the answer before, kept there, no farther than the last element):
  // for asks that come in order of u. Asked for every element end of two
  // profiles: kept where the caller can inline it.
  double HeightFrom(double u, size_t& at) const {
    const size_t n = FHiSoFar.size();
    // The first element whose range, or an earlier one's, reaches u.
    while (at > 0 && FHiSoFar[at - 1] >= u) --at;
    while (at < n && FHiSoFar[at] < u) ++at;
    double best = kNone;
    for (size_t k = at; k < n && FElements[k].Lo <= u; ++k) {
      const Element& e = FElements[k];
      if (u < e.Lo || u > e.Hi) continue;
      const double h = e.HeightAt(u);
      if (best == kNone || (FInside ? h < best : h > best)) best = h;
    }
    return best;
  }
  std::vector<Element> FElements;       // sorted by Lo
  std::vector<double> FHiSoFar;         // the largest Hi of the elements up to each
  // The first element whose FHiSoFar reaches u, for u at even steps over
  // the profile's span (FStepAt): a position's search runs between the
  // steps around it.
  std::vector<double> FStepAt;
  std::vector<size_t> FStepFrom;
  // The last two answers of FirstReaching, the latest first: the positions
  // asked come in the order of the moves, mostly at or beside one of them
  // (the second tool of a run asks a step along from the first).
  mutable size_t FLastReaching[2] = {0, 0};
  // The last element Height found spanning its u alone.
  mutable size_t FLastAlone = 0;
  // The first index whose FHiSoFar (never falling) reaches u: the last
  // answer or the one behind it where they are that. Asked for every
  // element walk and height: kept where the callers can inline it.
  size_t FirstReaching(double u) const {
    const size_t n = FHiSoFar.size();
    auto holds = [&](size_t k) { return k < n && FHiSoFar[k] >= u && (k == 0 || FHiSoFar[k - 1] < u); };
    for (size_t& last : FLastReaching)
      for (size_t k = last; k <= last + 1; ++k)
        if (holds(k)) {
          // The one found stays first: of two tools a step apart, each
          // finds its own.
          if (&last != &FLastReaching[0]) std::swap(FLastReaching[0], FLastReaching[1]);
          return FLastReaching[0] = k;
        }
    FLastReaching[1] = FLastReaching[0];
    return FLastReaching[0] = SearchReaching(u);
  }
  size_t SearchReaching(double u) const;
  double FFirst = 0, FLast = 0;
  // One profile's end faces: the foot of a face coming down from its
  // first and its last end (kNone: none). Of several, where the part ends
  // at such a face and how high it stands past it (see CapAt).
  double FFootFirst = kNone, FFootLast = kNone;
  bool FRadii = false;                  // built with bores: heights are radii
  double FClosedBelow = -std::numeric_limits<double>::infinity();
  double FClosedAbove = std::numeric_limits<double>::infinity();
  double FCapBelow = std::numeric_limits<double>::infinity(), FCapAbove = FCapBelow;
  bool FInside = false;
  std::vector<std::shared_ptr<const Part>> FProfiles;
  // Of each profile, the spans it shares with others that it stands over
  // (see Distance), found when first asked, as only a rapid near the part
  // asks it.
  const std::vector<std::vector<std::pair<double, double>>>& Outlines() const;
  mutable std::vector<std::vector<std::pair<double, double>>> FOutline;
  mutable bool FOutlinesFound = false;
  // The layer itself, for its heights in its own numbers. Its elements are
  // summed up in runs of kRun, in the layer's order: the span along Z a run
  // covers and the highest its elements reach each over its own span. A run
  // wholly within a span asked answers at once, one wholly outside it is
  // passed over; the elements behind the last whole run are asked one by
  // one. Worked out when first asked: most parts never are.
  const oLCObject* FLayer = nullptr;
  static constexpr size_t kRun = 32;
  struct Run {
    Extended Lo, Hi, Top;
  };
  mutable std::vector<Run> FRuns;
  mutable bool FRunsMade = false;
  // Each run begins and ends no nearer the layer's start along Z than the
  // one before it (a layer drawn along the axis): those that end before a
  // span asked, and those that begin past it, are found by their place.
  mutable bool FRunsRise = false;
  void MakeRuns() const;
};

// Part::KeepsClearOf's measure of an arc: whether a straight path over [a, b] (within an arc's span) keeps within
// `clear` of the arc, measured across it rather than straight up: a chord
// near an end where the arc runs steeply across the profile lies far below
// the arc there but close to it, and no point lies deeper in what the arc
// finishes than its distance from the arc.
inline bool CloseToArc(const Part::Element& e, double a, double b, double u0, double h0, double slope,
                double scale, double clear) {
  constexpr double cRelative = 1e-9;
  const double farthest = e.FarthestAlong(a, h0 + (a - u0) * slope, b, h0 + (b - u0) * slope);
  return farthest + cRelative * (scale + std::fabs(e.Cu) + std::fabs(e.Ch) + 4 * e.R) <= clear;
}

// Asked of most moves a later run is judged against: kept where the check
// can inline it.
inline bool Part::KeepsClearOf(double u0, double h0, double u1, double h1, double from, double to, double clear) const {
  constexpr double cSteepest = 1e4, cRelative = 1e-9, cAlongArc = 1e-7;
  const double side = Inside() ? -1 : 1;
  const bool across = u0 == u1;
  const double slope = across ? 0 : (h1 - h0) / (u1 - u0);
  if (!across && !(std::fabs(slope) <= cSteepest)) return false;
  const double scale = 1 + std::fabs(u0) + std::fabs(u1) + std::fabs(h0) + std::fabs(h1);
  // Across the profile the path stands at one u, from its lowest to its
  // highest point.
  const double flat = side > 0 ? std::min(h0, h1) : std::max(h0, h1);
  double covered = from;
  bool clearAll = true, spans = true;
  ForEachOver(from, to, [&](double, double, const Element& e) {
    if (!clearAll || !spans) return;
    if (e.Lo > covered) spans = false;
    covered = std::max(covered, e.Hi);
    const double a = std::max(e.Lo, from), b = std::min(e.Hi, to);
    double slack = cRelative * (scale + std::fabs(e.Sh) + std::fabs(e.Eh));
    if (e.Arc)
      slack += cAlongArc * e.R + cRelative * (std::fabs(e.Cu) + std::fabs(e.Ch));
    else if (e.Lo != e.Hi && !(std::fabs(e.Eh - e.Sh) <= cSteepest * std::fabs(e.Eu - e.Su))) {
      clearAll = false;
      return;
    }
    // Most paths stand well clear of most elements: the element's extreme
    // on the part's side (an arc's crest, a line's higher end) against the
    // path's nearest end over [a, b] bounds every gap measured below. Only
    // where that bound, with the slack taken twice (far more than the
    // measuring's rounding), proves the element clear is the measuring
    // skipped: it could only agree.
    const double pa = across ? flat : h0 + (a - u0) * slope, pb = across ? flat : h0 + (b - u0) * slope;
    const double crest = side > 0 ? (e.Arc ? (e.Upper ? e.Ch + e.R : e.Ch) : std::max(e.Sh, e.Eh))
                                  : (e.Arc ? (e.Upper ? e.Ch : e.Ch - e.R) : std::min(e.Sh, e.Eh));
    if (side * (crest - (side > 0 ? std::min(pa, pb) : std::max(pa, pb))) + 2 * slack <= clear) return;
    // The places the gap is measured at, gathered first and measured in one
    // loop (each its own call was dearer than the measuring).
    double at[5] = {a, b};
    size_t places = 2;
    if (e.Arc) {
      const double a1 = std::max(a, e.Cu - e.R), b1 = std::min(b, e.Cu + e.R);
      if (a1 <= b1) {
        // The circle's slope matches the path's here.
        const double shift = slope * e.R / std::sqrt(1 + slope * slope);
        at[places++] = std::clamp(e.Upper ? e.Cu - shift : e.Cu + shift, a1, b1);
        if (a1 != a) at[places++] = a1;
        if (b1 != b) at[places++] = b1;
      }
    }
    double most = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < places; ++i)
      most = std::max(most, side * (e.HeightAt(at[i]) - (across ? flat : h0 + (at[i] - u0) * slope)));
    clearAll = clearAll && (most + slack <= clear || (e.Arc && !across && CloseToArc(e, a, b, u0, h0, slope, scale, clear)));
  });
  return clearAll && spans && covered >= to;
}

// A profile's wall along one path, as the profile's Height gives it: the
// elements that reach into the path's span are gathered once, and each
// point's search steps from the last point's. A span over more elements
// than are held asks the profile at each point.
class WallAlong {
public:
  void Start(const Part& profile, double lo, double hi) {
    FProfile = &profile;
    FCount = FAt = 0;
    FHeld = true;
    double reach = kNone;
    profile.ForEachOver(lo, hi, [&](double, double, const Part::Element& e) {
      if (FCount == cHeld) {
        FHeld = false;
        return;
      }
      FElements[FCount] = &e;
      FHiSoFar[FCount++] = reach = std::max(reach, e.Hi);
    });
  }
  // u lies in the span Start was given.
  double Height(double u) {
    if (!FHeld) return FProfile->Height(u);
    // Every element that spans u lies at or after the first whose running
    // largest Hi reaches u, and before the first that begins past u.
    FAt = StepTo(std::span<const double>(FHiSoFar.data(), FCount), FAt, u);
    const bool inside = FProfile->Inside();
    double best = kNone;
    for (size_t k = FAt; k < FCount && FElements[k]->Lo <= u; ++k) {
      const Part::Element& e = *FElements[k];
      if (u < e.Lo || u > e.Hi) continue;
      const double h = e.HeightAt(u);
      if (best == kNone || (inside ? h < best : h > best)) best = h;
    }
    return best;
  }

private:
  // The first entry of a rising sequence at or above u (where a search would
  // land), stepped to from an earlier answer: a path's points come a grid
  // step apart, so the answer moves by a step or two.
  static size_t StepTo(std::span<const double> rising, size_t k, double u) {
    k = std::min(k, rising.size());
    while (k > 0 && rising[k - 1] >= u) --k;
    while (k < rising.size() && rising[k] < u) ++k;
    return k;
  }
  static constexpr size_t cHeld = 16;
  const Part* FProfile = nullptr;
  std::array<const Part::Element*, cHeld> FElements;
  std::array<double, cHeld> FHiSoFar;
  size_t FCount = 0, FAt = 0;
  bool FHeld = true;
};

// A solid no tool may enter, feed or rapid: the chuck, the tailstock, the
// bar held in the spindle. A polygon in the machine's plane (Z, and X as a
// radius) turned about the axis: a point lies in it where its radius, on
// either side of the axis, lies in the polygon.
class Solid {
public:
  Solid() = default;
  explicit Solid(std::vector<ZX> outline);
  // Fewer than three corners enclose nothing.
  bool Empty() const { return FEdges.empty(); }
  // How deep a point lies in the solid: its distance from the outline, 0
  // outside.
  double Depth(const ZX& p) const;
  // Whether a move (a line or an arc) passes deeper than `touch` into the
  // solid; `where` receives the point where it enters. A move along the
  // outline touches it and no more.
  bool Meets(const Move& m, double touch, ZX& where) const;
  // How close the straight path from a to b comes to the solid: 0 where it
  // touches it, below 0 where it enters it, infinite for an empty solid. A
  // way keeps its clearance from a chuck by it.
  double Clearance(const ZX& a, const ZX& b) const;
  // Whether that path keeps farther than `d` from the solid's box, by more
  // than rounding could take from the distance Clearance works out: then
  // Clearance is no less than `d`, and need not be worked out.
  bool Apart(const ZX& a, const ZX& b, double d) const {
    if (Empty()) return false;
    const double zLo = std::min(a.z, b.z), zHi = std::max(a.z, b.z);
    const double xLo = std::min(a.x, b.x), xHi = std::max(a.x, b.x);
    const double gap = std::max({zLo - FZHi, FZLo - zHi, xLo - FXHi, FXLo - xHi});
    const double slack = 1e-9 * (1 + std::fabs(zLo) + std::fabs(zHi) + std::fabs(xLo) + std::fabs(xHi) +
                                 std::fabs(FZLo) + std::fabs(FZHi) + FXHi);
    return gap > d + slack;
  }
  // The highest the solid reaches away from the axis over [lo, hi] along
  // it: its largest radius over those Z, or in face turning its largest Z
  // over those radii (as `door` turns them); kNone where it spans none.
  double Highest(double lo, double hi, const Door& door) const;
  // How far a point stands from the solid: 0 inside.
  double Clearance(const ZX& p) const;

private:
  struct Edge {
    ZX a, b;
  };
  // The outline and its mirror image across the axis, as two loops.
  std::vector<Edge> FEdges;
  size_t FHalf = 0;   // the mirror's edges begin here
  double FZLo = 0, FZHi = 0, FXLo = 0, FXHi = 0;
  bool Inside(const ZX& p, size_t first, size_t last) const;
  double Distance(const ZX& p, size_t first, size_t last) const;
};

// What holds the stock and what no tool may enter, as they stand while it
// is held: the chuck's jaws where they grip the stock, the bar that runs on
// into the spindle behind the stock's face, the tailstock. The check judges
// every move against them and the generator plans its ways around them.
enum class FixtureKind { Chuck, Bar, Tailstock };
struct Fixture {
  machining::Solid Solid;
  FixtureKind Kind = FixtureKind::Chuck;
  double Diameter = 0;                     // the bar's
  double ZLo = 0, ZHi = 0, XHi = 0;        // its box: X from -XHi to XHi
};

class Fixtures {
public:
  Fixtures() = default;
  // In machine coordinates (Z, X a radius): the chuck's outline drawn from
  // the stock's left face (its back in face turning), the tailstock's from
  // its other end; a stock `length` long along the profile and `top` high
  // (its radius, or its thickness in face turning), whose bar runs on
  // `behind` into the spindle.
  Fixtures(const Door& door, double length, double top, const std::vector<ZX>& chuck, const std::vector<ZX>& tailstock,
           double behind);
  // Whether the chuck can hold the stock: a collet's nose (an outline
  // closed to the axis at its face) holds only a stock thinner than its
  // face, whose radius ColletFace gives.
  bool Holds() const { return FHolds; }
  double ColletFace() const { return FColletFace; }
  // A tailstock holds the stock's end.
  bool HasCentre() const { return FCentre; }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }
  // Z strictly between these lies clear of every solid's box.
  double FreeLo() const { return FFreeLo; }
  double FreeHi() const { return FFreeHi; }
  // How close the straight path from a to b comes to the chuck or the
  // tailstock (infinite where neither is drawn), which of the two that is,
  // and whether it enters the bar (running along its face does not).
  struct Room {
    double Distance = std::numeric_limits<double>::infinity();
    bool Tailstock = false;
    bool IntoBar = false;
  };
  Room RoomAlong(const ZX& a, const ZX& b) const;
  // The highest the chuck and the tailstock reach away from the part (a
  // radius, or a Z in face turning) over [lo, hi] along it; kNone where
  // neither does.
  double Top(double lo, double hi) const;

private:
  // Adds the solid of that outline, unless it encloses nothing (false).
  bool Add(std::vector<ZX> outline, FixtureKind kind, double diameter);
  std::vector<Fixture> FList;
  Door FDoor;
  bool FHolds = true, FCentre = false;
  double FColletFace = 0;
  double FMiddle = 0;                      // the stock's middle along Z
  double FFreeLo = -std::numeric_limits<double>::infinity();
  double FFreeHi = std::numeric_limits<double>::infinity();
};

class Stock {
public:
  // The door turns a move's Z and X into u and h: in face turning u is the
  // radius and h the Z; otherwise u is Z and h the radius.
  // The stock lies between u0 and u1 (its end faces) up to `top`; heights
  // are kept every `grid`, at the positions of `extra`, and at every
  // position a move ends at (added as the moves come, between the grid's).
  Stock(const Door& door, double u0, double u1, double top, double grid, const std::vector<double>& extra = {});

  double U(const ZX& p) const { return FDoor.InProfile(p).U; }
  double H(const ZX& p) const { return FDoor.InProfile(p).H; }
  // The machine's point at position u and height h.
  ZX At(double u, double h) const { return FDoor.Machine({u, h}); }

  // Applies one move; answers the thickness it cut (feed) or how deep a
  // rapid ran into the material (0 when clear). With a part given (see
  // SetPart), `into` receives how deep the move passes into it, where it
  // passes deeper than `tolerance`.
  double Apply(const Move& m);
  double Apply(const Move& m, double tolerance, double& into) {
    // In longitudinal turning the positions lie on both sides of the axis
    // alike: every move is applied as it stands.
    return FDoor.FaceTurning() ? ApplyFace(m, tolerance, into) : ApplySide(m, tolerance, into);
  }

  // A feed straight across the profile through the whole material (an end
  // face down to the axis or into the bore; in face turning the rim down
  // to the disc's back, past which it goes on into the spindle), with no
  // more than `reach` standing between it and the stock's free end (beyond
  // the end face; outside the rim): the tool's body stands there, and it
  // took what stood there above its lower end, as a facing tool takes the
  // allowance in front of it. More than that in front is a piece parted
  // off, not taken (by default nothing is: a reach of 0).
  void SetFrontReach(double reach) { FFrontReach = reach; }

  // How thick a layer the last feed applied took across its path (its
  // depth of cut: a move along the profile takes its height, a plunge
  // straight across it nothing).
  double CutAcross() const { return FAcross; }
  // Where that layer was thickest: the position, the height of the path
  // there, whether it was cut from the bore (or the axis) outwards, and the
  // whole height of material the path met there.
  struct CutPlace {
    double U = 0, H = 0;
    bool Bore = false;
    double Full = 0;
  };
  const CutPlace& DeepestCut() const { return FDeepest; }
  // A feed's depth of cut is how far the material it takes lies from the
  // surface the run leaves there: the run's path, the feed's own and the
  // feeds on either side of its corners, not the height of a wall it
  // crosses. A wall the path goes down (or up) beside, as thin as a
  // finishing allowance on a face, is that thin however tall it stands.
  // Measured only where the layer across the path is thicker than
  // `bound` (set first, SetDepthBound): the positions where it is are kept
  // as the feed is applied, and DepthFromPath measures them again from
  // the path, machine moves (the feed among them). It answers the depth,
  // no more than CutAcross, and DeepestCut is then that place.
  void SetDepthBound(double bound) { FDepthBound = bound; }
  double DepthFromPath(const std::vector<Move>& path);
  // How far from `face` along the profile, on the side `toward` (+1: past
  // it, -1: before it), the positions where the last feed took a layer
  // thicker than the bound run on without a gap wider than `gap`; 0 where
  // none lies within `gap` of it.
  double ThickReach(double face, double toward, double gap) const;
  // The lower end of the last feed's plunge (see CutAlong).
  double PlungeBottom() const { return FPlunge.Lo; }
  // Where it plunged: the middle of the positions it spans, its upper
  // end, and the bore below the material there before it (kNone: none).
  void PlungePlace(double& u, double& top, double& inner) const {
    u = (FPlunge.ULo + FPlunge.UHi) / 2;
    top = FPlunge.Hi;
    inner = FPlunge.Inner;
  }
  // How far the last feed, where it plunged across the profile (straight,
  // or further across than along it, a line or an arc), ran through
  // material that stood on both sides of its path for `width` along the
  // profile: the tool buried in solid, taking what lies ahead of it (the
  // share of its path across the profile). A plunge down a face, or beside a layer no wider than
  // `width`, cuts that layer across its path and answers 0. A plunge
  // through no more than `width` of material answers at most `width`
  // (how much it ran through), its sides unread.
  // Most feeds plunge through nothing: answered here without a call.
  double CutAlong(double width) const {
    if (!FPlunge.Valid || FPlunge.Top == kNone || !(width > 0)) return 0;
    return PlungeCutAlong(width);
  }

  // A drill of that radius fed along the axis (a move of a drilling
  // cycle): its hole is as wide as the drill. The feed itself (applied
  // first) takes only the axis. Answers the thickest wall of material it
  // took (0: it ran in its hole, or in air).
  double Drill(const Move& m, double radius);

  // A move that reaches the stock only within `slack` of an end face (a
  // lead-in that ends on the face, a feed down the face) touches that face
  // and cuts nothing: the listing's digits decide where the face is.
  // The same slack decides where a face of the part is.
  void SetFaceTouch(double slack) { FFaceTouch = slack; }

  // The part the feeds must keep out of.
  void SetPart(const Part* part);

  // The highest top (the outer bound: a bore does not lower it) between two
  // positions; kNone where no stock lies.
  double Highest(double a, double b) const;
  // How far the material between two Z reaches radially past a radius:
  // beyond it (`outward`) or inside it towards the axis; 0 where none does.
  // A threading pass along Z finds there what lies past its crest. In face
  // turning a position counts where its material rises above `clear` past
  // the lower Z.
  double PastRadius(double za, double zb, double radius, bool outward, double clear) const;

  // How far a point stands from the material (a radius on either side of
  // the axis), as far as `within`: that where none lies nearer.
  double Clearance(const ZX& p, double within) const;
  // The material's bounds at a position: its top and the bore below it
  // (kNone: none).
  void Bounds(double u, double& top, double& inner) const;

  // The grid's positions and those given at the start, and their heights.
  // The even grid's are counted, not kept: the list is made when asked.
  const std::vector<double>& Positions() const;
  size_t Count() const { return FCount; }
  double Position(size_t k) const { return P(k); }
  // The first position at or after u, and the first after u.
  // On the even grid the index is computed: it lies where u's quotient by
  // the step says, or one beside it where that rounds the other way; the
  // positions themselves decide, as a search would.
  size_t FirstFrom(double u) const {
    if (FGrid > 0 && u >= FU0 && u <= FU0 + static_cast<double>(FCount) * FGrid) {
      size_t k = static_cast<size_t>((u - FU0) / FGrid);
      if (k > FCount) k = FCount;
      if (k > 0 && P(k - 1) >= u) --k;
      else if (k < FCount && P(k) < u) ++k;
      if ((k == 0 || P(k - 1) < u) && (k == FCount || P(k) >= u)) return k;
    }
    return FirstFromSearched(u);
  }
  size_t FirstPast(double u) const {
    if (FGrid > 0 && u >= FU0 && u <= FU0 + static_cast<double>(FCount) * FGrid) {
      size_t k = static_cast<size_t>((u - FU0) / FGrid);
      if (k > FCount) k = FCount;
      if (k > 0 && P(k - 1) > u) --k;
      else if (k < FCount && P(k) <= u) ++k;
      if ((k == 0 || P(k - 1) <= u) && (k == FCount || P(k) > u)) return k;
    }
    return FirstPastSearched(u);
  }
  double Top(size_t k) const { return FCol.Has(k / kBlock) ? FCol.Top[k] : GivenTop(k); }
  // The bore's radius there (kNone: none; a drill on the axis leaves 0).
  double Inner(size_t k) const { return FCol.Bored(k / kBlock) ? FCol.Inner[k] : kNone; }

private:
  struct Sample {
    // Left unset where the pool grows: a sample is written whole when a
    // cell takes it, and the pool's free room is never read.
    Sample() {}
    Sample(double u, double top, double inner, double part) : U(u), Top(top), Inner(inner), Part(part) {}
    double U, Top, Inner, Part;
  };
  // The first sample at or after u (less a rounding error), and the first
  // after u.
  size_t Lower(double u) const;
  size_t Upper(double u) const;
  // Where the positions are the even grid alone, its index near u.
  size_t GridGuess(double u) const;
  size_t FirstFromSearched(double u) const;
  size_t FirstPastSearched(double u) const;
  // Adds a sample at u, between the grid's, unless one is there. A move
  // begins where the last one ended: the few positions ensured last are
  // known to be there without a search (samples are never taken away).
  void Ensure(double u) {
    if (u == FEnsured[0] || u == FEnsured[1] || u == FEnsured[2] || u == FEnsured[3]) return;
    FEnsured[FNextEnsured++ % 4] = u;
    EnsureSearched(u);
  }
  void EnsureSearched(double u);
  // CutAlong of a plunge that met material.
  double PlungeCutAlong(double width) const;
  // Whether the stock's low end is the axis (a disc's centre), not an end
  // face: its positions run out from the axis, and the material beside a
  // position below it is that at the same radius on the other side.
  bool StartsAtTheAxis() const { return FDoor.ProfileFromTheAxis() && FU0 <= 0; }
  // Calls f(u, top, inner, partTop) for every sample in [lo, hi], in order;
  // of a whole block in range only where skip(block, its first position,
  // the next block's) says it cannot pass it over by its summary.
  template <class F> void ForSamples(double lo, double hi, F f);
  template <class Skip, class F> void ForSamples(double lo, double hi, Skip skip, F f);
  Door FDoor;
  double FU0, FU1, FStockTop;
  double FGrid = 0;          // the even grid's step; 0 when other positions are mixed in
  // The positions where they are not the even grid alone (else made only
  // for Positions), and how many there are.
  mutable std::vector<double> FU;
  size_t FCount = 0;
  // The first and the last position (none without positions).
  double FFirstPos = 0, FLastPos = 0;
  double P(size_t k) const { return FGrid > 0 ? FU0 + static_cast<double>(static_cast<long>(k)) * FGrid : FU[k]; }
  // The samples added between FU[k] and FU[k + 1], by k, sorted: each
  // position's run of them lies in one pool, with room to grow in place
  // (a run that outgrows it moves to the pool's end), so that adding one
  // costs no allocation of its own.
  struct Cell {
    uint32_t First, Count, Room;
  };
  // The positions' tops and part tops, kept for a block of positions only
  // once a move or a sample reaches it, and their bores only once a bore
  // reaches it: a block nothing has come near stands as the stock was
  // given, its memory untouched, so that a long bar costs no more than the
  // part of it the listing works. (A page of memory first touched costs
  // as much as a few hundred moves' checks.)
  struct Columns {
    std::unique_ptr<double[]> Top, Inner, PartTop;
    std::vector<uint64_t> Filled, HasBore;   // a bit a block
    size_t Size = 0;
    Columns() = default;
    explicit Columns(size_t n);
    Columns(const Columns& other);
    Columns& operator=(const Columns& other);
    Columns(Columns&&) noexcept = default;
    Columns& operator=(Columns&&) noexcept = default;
    bool Has(size_t b) const { return (Filled[b / 64] >> (b % 64)) & 1; }
    bool Bored(size_t b) const { return (HasBore[b / 64] >> (b % 64)) & 1; }
  } FCol;
  // Gives block b (filled) its bores, none yet.
  void Bore(size_t b);
  // The cells that hold any, by position: a bit a position says which do,
  // and a word of those bits (a block's positions) has its cells in a list
  // in order of position, so that a cell is found by counting the bits
  // before its own, with no search, and the bar keeps room for the
  // positions the moves end between, not for all of them.
  struct CellTable {
    std::vector<uint64_t> Bits;
    std::vector<std::vector<Cell>> Words;
    void Reset(size_t positions) {
      Bits.assign((positions + 63) / 64, 0);
      Words.assign(Bits.size(), {});
    }
    bool Holds(size_t k) const { return (Bits[k / 64] >> (k % 64)) & 1; }
    // How many positions before k in its word hold a cell.
    size_t Rank(size_t k) const {
      // Bits counted in place: a library's count is a call where the
      // machine is not known to count them in one instruction.
      uint64_t v = Bits[k / 64] & ((uint64_t(1) << (k % 64)) - 1);
      v = v - ((v >> 1) & 0x5555555555555555ull);
      v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
      v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
      return static_cast<size_t>((v * 0x0101010101010101ull) >> 56);
    }
    const Cell* Find(size_t k) const { return Holds(k) ? &Words[k / 64][Rank(k)] : nullptr; }
    Cell* Find(size_t k) { return Holds(k) ? &Words[k / 64][Rank(k)] : nullptr; }
    // The cell of k, added empty where it has none.
    Cell& Add(size_t k) {
      std::vector<Cell>& word = Words[k / 64];
      const size_t rank = Rank(k);
      if (Holds(k)) return word[rank];
      Bits[k / 64] |= uint64_t(1) << (k % 64);
      // The moves end between most positions they pass: room for a run of them.
      if (word.empty()) word.reserve(16);
      return *word.insert(word.begin() + static_cast<std::ptrdiff_t>(rank), Cell{0, 0, 0});
    }
  } FCells;
  // A position's top as the stock was given.
  double GivenTop(size_t k) const { return P(k) >= FU0 && P(k) <= FU1 ? FStockTop : kNone; }
  // Block b's columns as the stock was given, the part's tops over them.
  void Fill(size_t b) {
    if (!FCol.Has(b)) FillBlock(b);
  }
  void FillBlock(size_t b);
  // Block b's positions, each computed once for the block's loops.
  void BlockPositions(size_t b, double* positions) const;
  void FillPartTops(size_t b, const double* positions);
  std::vector<Sample> FPool;
  size_t FPoolUsed = 0;   // the pool's samples given to cells; those after it are free
  static constexpr size_t kPoolChunk = 1024;
  // The samples of a cell that holds any (HasBetween).
  Sample* CellBegin(size_t k) { return FPool.data() + FCells.Find(k)->First; }
  Sample* CellEnd(size_t k) {
    const Cell* c = FCells.Find(k);
    return FPool.data() + c->First + c->Count;
  }
  const Sample* CellBegin(size_t k) const { return FPool.data() + FCells.Find(k)->First; }
  const Sample* CellEnd(size_t k) const {
    const Cell* c = FCells.Find(k);
    return FPool.data() + c->First + c->Count;
  }
  // The samples of cell k, found once.
  std::span<Sample> Between(size_t k) {
    const Cell* c = FCells.Find(k);
    return {FPool.data() + c->First, c->Count};
  }
  // Whether cell k holds any: looked at for every position a move passes,
  // and scanned a word at a time over a span.
  bool HasBetween(size_t k) const { return FCells.Holds(k); }
  // The positions in blocks of kBlock, each summed up (with the cells of its
  // positions) by the highest top of its material and the lowest bore
  // under it (kNone where a sample has none), so that a span reads whole
  // blocks at once. What a feed changes, it marks stale, and the block is
  // summed up again only when next asked.
public:
  static constexpr size_t kBlock = 64;
  // The summary of block b (positions b * kBlock on): its highest top
  // (kNone: no material) and its lowest bore.
  void BlockBounds(size_t b, double& top, double& inner) const {
    Summed(b);
    top = FBlockTop[b];
    inner = FBlockInner[b];
  }

private:
  mutable std::vector<double> FBlockTop, FBlockInner;
  mutable std::vector<uint64_t> FStale;
  void Summed(size_t b) const;
  void Stale(size_t k);
  // Apply on the side of the axis the stock's positions lie on, and in
  // face turning on either side of it.
  double ApplySide(const Move& m, double tolerance, double& into);
  double ApplyFace(const Move& m, double tolerance, double& into);
  // One move's pass over the samples, and its walks along a straight move
  // and along an arc.
  struct Pass;
  void PassLine(const Move& m, Pass& pass);
  void PassArc(const Move& m, Pass& pass);
  // The last move's walk over [Lo, Hi], where it saw every sample there
  // (Valid, until anything else is walked or added): the highest top and
  // part top it left. A move over the same span, above all of it, need not
  // walk it again.
  struct Walk {
    bool Valid = false;
    double Lo = 0, Hi = 0, Top = kNone, Part = kNone;
  } FWalk;
  void Walked(double lo, double hi, const Pass& pass, bool whole);
  // Whether a line over [lo, hi] with heights low to high passes above
  // that walk's material and within reach of its part tops.
  bool PassesAboveWalk(double lo, double hi, double low, double high, const Pass& pass) const;
  // The span [lo, hi] of a move's positions a feed walks: to an end face
  // where it ends within the face touch short of it.
  void ToFaces(const Pass& pass, double& lo, double& hi) const;
  const Part* FPart = nullptr;
  // How deep the heights lo to hi at u lie in the part, deeper than
  // `tolerance` only where they do within the face touch either side of u.
  double PartDepth(double u, double lo, double hi, double tolerance) const;
  double FAcross = 0;
  double FFaceTouch = 0;
  CutPlace FDeepest;
  // The last feed where it plunged across the profile: the positions it
  // spans, the heights it ran between, the material there before it (the
  // highest top and bore) and the share of its path across the profile.
  struct Plunge {
    bool Valid = false;
    double ULo = 0, UHi = 0, Lo = 0, Hi = 0, Top = 0, Inner = 0, Weight = 1;
    // A straight feed's share is measured only where it is asked (most
    // plunges meet no material): from its steps along and across the
    // profile, where Weight is below 0.
    double Du = 0, Dh = 0;
    double Share() const { return Weight >= 0 ? Weight : std::fabs(Dh) / std::sqrt(Du * Du + Dh * Dh); }
    // Takes the material at a position of the span before the feed.
    void Before(double top, double inner) {
      if (!Valid || top == kNone) return;
      Top = Top == kNone ? top : std::max(Top, top);
      if (inner != kNone) Inner = Inner == kNone ? inner : std::max(Inner, inner);
    }
  } FPlunge;
  Plunge PlungeOf(double uLo, double uHi, double hLo, double hHi, bool valid, double weight) const;
  // Takes what stands beyond `u` above `low`, or above the lower stock
  // running on past the front reach (see SetFrontReach).
  void TakeFront(double u, double low);
  // Whether a feed at u down to `low` runs down the face the finished part
  // ends at (a shaft's end face, a disc's rim), nothing of the part
  // standing above `low` past it; with `from` (where a slanted feed
  // begins along the profile), whether all of it runs at or beyond that
  // face.
  bool DownTheEndFace(double u, double low, double from = std::numeric_limits<double>::quiet_NaN()) const;
  // In face turning, a feed down a wall at radius u whose other side, in
  // towards the axis, is open above `low` (a drilled hole, the axis) past
  // no more than the front reach of material: the ring between is what the
  // tool took on its way down, as a boring tool takes the wall of the hole
  // it widens. Material of the drawn part is never taken so.
  void TakeTowardsTheAxis(double u, double low);
  double FFrontReach = 0;
  // A straight feed's, `du` along the profile and `dh` across it.
  Plunge StraightPlungeOf(double uLo, double uHi, double hLo, double hHi, double du, double dh) const {
    Plunge p = PlungeOf(uLo, uHi, hLo, hHi, true, -1);
    p.Du = du;
    p.Dh = dh;
    return p;
  }
  double FEnsured[4] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  unsigned FNextEnsured = 0;
  // Kept last, out of the way of what every move reads and writes.
  // The positions the last feed took a layer thicker than the depth bound
  // at: the heights it took there, and what CutPlace says of them.
  struct Thick {
    double U, Lo, Hi, Layer;
    CutPlace At;
  };
  std::vector<Thick> FThick;
  // Called from the walks only on their paths marked unlikely, which the
  // compiler keeps out of the loop. Past the first a move keeps, a layer
  // thicker than FKeepAbove is kept (infinite before).
  void KeepThick(const Thick& t);
  bool FKeepBothSides = false;
  double FKeepAbove = std::numeric_limits<double>::infinity();
  double FDepthBound = std::numeric_limits<double>::infinity();
  // How far the heights lo to hi at u lie from the path at most, as far as
  // it is worth knowing: no answer below `known` counts.
  double FarthestFromPath(double u, double lo, double hi, const std::vector<Move>& path, double known) const;
};

// No point of the straight span from a to b (machine points) stands
// farther from a run's path (its moves, lines and arcs) than this: what
// lets FarthestFromPath leave a span without halving it.
double FarthestOnSpan(const ZX& a, const ZX& b, const std::vector<Move>& path);

}  // namespace machining
