// OCI runs: two tools on two layers at once. Tool X works on layer LayerX,
// tool A on layer LayerA at the Z of tool X plus ToolDiferenc. The run walks
// one layer in steps of at most the post-processor's OCI step, samples the
// other layer at the matching Z and emits one line per step.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/OciSampling.h"
#include "cam/NCGenerator.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "classlib/SysUtils.h"

namespace {

// Halving an arc's step angle more often than this cannot shorten a step
// any further in double precision.
constexpr Integer cMaxHalvings = 64;

// How far a straight move may leave the contour of either layer, in
// millimetres: a chord of a convex arc lies inside the finished part by its
// sagitta. The contour runs write arcs as arcs and keep to it with the
// listing's digits. The sampled layer's arcs are cut into pieces whose
// chords keep to half of it, and a straight move of the sampled tool passes
// its bends within the other half; the walked layer's own steps keep to a
// little less than half, so that a run that samples the layer it walks
// needs no extra step.
constexpr Extended cOciChordTolerance = 0.002L;
constexpr Extended cWalkedShare = 0.8L;

// A drawing and its conversion to the other unit hold the same lengths to
// a rounding error: a quotient or a comparison of two of them may come out
// a few units of the last place apart. Within this share of the values
// compared they count as equal, so that the same program makes the same
// steps in millimetres and in inches.
constexpr Extended cUnitSlack = 1e-9L;
// Positions along Z closer than this share of the step are one: a drawing
// saved in the other unit and read again holds its points to ten decimals
// of that unit, so an element that stood across Z (a shoulder) may lean by
// a few billionths, and a Z a step lands on exactly may lie that far beside
// an element's end.
constexpr Extended cPlaceSlack = 1e-6L;

// The quotient, a rounding error from a whole or a half number, taken as
// that number.
Extended Quotient(Extended a, Extended b) {
  const Extended q = a / b;
  const Extended half = std::nearbyint(q * 2) / 2;
  return std::fabs(q - half) <= cUnitSlack * std::max<Extended>(1, std::fabs(q)) ? half : q;
}

// The number of steps of a straight segment of this length: the quotient
// rounded (halves away from zero), one more unless it is whole. Kept as a
// real so that a tiny step cannot overflow a count.
Extended LineStepCount(Extended length, Extended step) {
  const Extended q = Quotient(length, step);
  const Extended n = RoundHalfAway(q);
  return q == std::floor(q) ? n : n + 1;
}

}  // namespace

Extended RoundHalfAway(Extended x) {
  // Taken in double precision, as the count always was. A double beyond
  // 2^52 is whole already, and trunc leaves it as it is.
  const double d = static_cast<double>(x);
  if (!std::isfinite(d)) return WholeAsText(d);
  const double whole = std::trunc(d);
  return std::fabs(d - whole) >= 0.5 ? whole + (d < 0 ? -1.0 : 1.0) : whole;
}

oMyPoint PointOnLineAtZ(const oMyPoint& start, const oMyPoint& end, Extended z) {
  if (start == end) return start;
  if (end.x == start.x) return {z, end.y};
  const Extended k = (end.y - start.y) / (end.x - start.x);
  const Extended b = end.y - k * end.x;
  return {z, k * z + b};
}

Extended ArcCentralAngle(const oMyPoint& start, const oMyPoint& end, const oMyPoint& centre) {
  if (start.y == centre.y && end.y == centre.y && start.x != end.x) return 180;
  const Extended r = PointDistance(start, centre);
  if (r == 0) return 0;
  const Extended ratio = std::min<Extended>(1, PointDistance(start, end) / (2 * r));
  return 2 * std::asin(ratio) * 180 / std::numbers::pi_v<Extended>;
}

namespace {

// RotatePointAboutCentre, for the loops of a run to take in line; with a
// table, the angles it has seen are not worked out again.
inline oMyPoint Rotated(const oMyPoint& point, const oMyPoint& centre, Extended angle, Extended radius,
                        TTurnTable* turns = nullptr) {
  Extended a = angle * std::numbers::pi_v<Extended> / 180;
  if (radius >= 0) a = -a;
  const Extended dz = point.x - centre.x;
  const Extended dx = point.y - centre.y;
  // The sine and cosine in double: far finer than the listing's digits,
  // where the extended functions reduce every angle beyond 45 degrees the
  // slow way.
  double c, s;
  if (turns) {
    turns->CosSin(static_cast<double>(a), c, s);
  } else {
    c = std::cos(static_cast<double>(a));
    s = std::sin(static_cast<double>(a));
  }
  const Extended cosine = c, sine = s;
  return {centre.x + dz * cosine - dx * sine, centre.y + dz * sine + dx * cosine};
}

}  // namespace

oMyPoint RotatePointAboutCentre(const oMyPoint& point, const oMyPoint& centre, Extended angle, Extended radius) {
  return Rotated(point, centre, angle, radius);
}

// The Z increment of one step along a straight segment; 0 when the segment
// yields no step.
Extended LineStepZ(const oMyPoint& start, const oMyPoint& end, Extended step) {
  const Extended n = LineStepCount(PointDistance(start, end), step);
  if (n == 0 || end.x == start.x) return 0;
  return (end.x - start.x) / n;
}

// The angle of one step along an arc: the central angle halved until one
// step is no longer than `step`.
namespace {

// The same from the arc's central angle.
Extended ArcStepAngleOf(Extended a, const oMyPoint& start, const oMyPoint& centre, Extended step,
                        TTurnTable* turns = nullptr) {
  for (Integer h = 0; h < cMaxHalvings; ++h) {
    if (PointDistance(start, Rotated(start, centre, a, 1, turns)) <= step * (1 + cUnitSlack)) break;
    a /= 2;
  }
  return a;
}

}  // namespace

Extended ArcStepAngle(const oMyPoint& start, const oMyPoint& end, const oMyPoint& centre, Extended step) {
  return ArcStepAngleOf(ArcCentralAngle(start, end, centre), start, centre, step);
}

namespace {

// The step angle of a walked arc: no step longer than `step`, and no chord
// further than `tolerance` from the arc.
// The same from the arc's central angle.
Extended FineArcStepAngle(const oLCObjectR& e, Extended angle, Extended step, Extended tolerance,
                          TTurnTable* turns = nullptr) {
  Extended a = ArcStepAngleOf(angle, e.StartPoint, e.Center, step, turns);
  const Extended r = PointDistance(e.StartPoint, e.Center);
  for (Integer h = 0; h < cMaxHalvings && SagittaAbove(r, a, tolerance * (1 + cUnitSlack)); ++h) a /= 2;
  return a;
}

}  // namespace

struct TNCGenerator::TOciRun {
  const PosMacro* Macro = nullptr;
  const oLCObject* Sampled = nullptr;
  std::unique_ptr<TLayerCursor> Cursor;
  Extended TD = 0;
  Extended Step = 0;
  bool Backward = false;
  bool HasPrevious = false;
  Extended Previous = 0;
  Extended Feed = -1;
  Extended Speed = -1;
  // Half of the tolerance, in the drawing's unit, and a thousandth of that:
  // a bend closer to a step than this is at the step.
  Extended Tolerance = 0, Margin = 0;
  // The Z range of the sampled layer, and how near to one of its ends a Z
  // counts as at that end.
  Extended SampledFrom = 0;
  Extended SampledTo = 0;
  Extended Slack = 0;
  // The same widened, and the Z a sample is taken at at most.
  Extended InsideFrom = 0, InsideTo = 0, SampledUpTo = 0;
  void SetSampledRange(Extended from, Extended to, Extended slack) {
    SampledFrom = from;
    SampledTo = to;
    Slack = slack;
    InsideFrom = from - slack;
    InsideTo = to + slack;
    SampledUpTo = std::max(from, to);
  }
  bool Outside(Extended z) const { return !(z >= InsideFrom && z <= InsideTo); }
  // Where the sampled layer, in the order the run meets it, ends with a
  // line across the profile that climbs away from the part (a drawn
  // approach line up the bar's face): the sampled tool's last step comes
  // to the line's foot at Z, and the climb to its top is a step apart. A
  // step straight to the top would cut across the corner the foot stands
  // in, leaving the end of the surface beside it unfinished. ClimbLeft:
  // the run stopped at the foot, the climb not written.
  struct TClimb {
    bool Has = false;
    Extended Z = 0, Foot = 0, Top = 0;
    // How far up it the material ends.
    Extended Until = 0;
  } Climb;
  bool ClimbLeft = false, AtStop = false;
  // Whether the element stepped holds the walked point where the other
  // tool comes to the climb: only its steps need to ask.
  bool ClimbHere = false;
  void WatchClimbOn(const oLCObjectR& e) {
    if (!Climb.Has) return;
    const Extended z = Backward ? Climb.Z + TD : Climb.Z - TD;
    const Extended reach = Slack + Margin;
    Extended lo = std::min(e.StartPoint.x, e.EndPoint.x), hi = std::max(e.StartPoint.x, e.EndPoint.x);
    if (e.ObjType != 0) {
      // An arc may bulge past its ends along Z, no farther than its circle.
      const Extended r = PointDistance(e.StartPoint, e.Center);
      lo = e.Center.x - r;
      hi = e.Center.x + r;
    }
    ClimbHere = z >= lo - reach && z <= hi + reach;
  }
  bool AtClimb(Extended z) const { return Climb.Has && std::fabs(z - Climb.Z) <= Slack; }
  void SetClimb(const oLCObject& sampled) {
    Climb = {};
    if (sampled.empty()) return;
    const oLCObjectR& e = Backward ? sampled.front() : sampled.back();
    const oMyPoint& foot = Backward ? e.EndPoint : e.StartPoint;
    const oMyPoint& top = Backward ? e.StartPoint : e.EndPoint;
    if (e.ObjType != 0 || HasZExtent(e, Slack) || !(top.y > foot.y + Margin)) return;
    Climb = {true, foot.x, foot.y, top.y, foot.y};
  }
  // The Zs where the sampled layer's contour bends: the ends of its
  // elements and, along its arcs, points close enough together that a
  // straight move between two of them keeps to the tolerance. Ascending.
  std::vector<Extended> Bends;
  // The step emitted last: its walked point, the Z the other layer was
  // sampled at, and what the sampling found.
  bool HasLast = false;
  oMyPoint LastPoint;
  Extended LastSampleZ = 0;
  TOciSample LastSample;
  // The bends put in between two steps, kept from step to step so that a
  // step does not allocate them anew.
  struct TBendScratch {
    std::vector<oMyPoint> Chain;
    std::vector<TOciSample> Samples;
    std::vector<bool> Keep;
    std::vector<std::pair<size_t, size_t>> Parts;
  } Scratch;
  // Where the last step's bends began: the next step's lie near them.
  size_t BendHint = 0;
  // The walked layer, and of each of its arcs the central angle and the
  // angle of one step: counting the steps and taking them turn by the same
  // angles, worked out once.
  const oLCObject* Walked = nullptr;
  struct TArcSteps {
    Extended Angle = 0, Step = 0;
  };
  std::vector<TArcSteps> ArcSteps;
  TArcSteps ArcStepsOf(const oLCObjectR& e);
  // The angles the run turns its arcs' points by.
  TTurnTable Turns;
  // Where the run's material ends, for both tools (Stops): the walked
  // tool's last step is StopPoint, on the element StopIndex of the order
  // walked; past it, to the run's end, neither tool takes any. Index: the
  // element being stepped; Stopped: the last step is written. The way
  // the walked tool came to there (along the profile, its height), which
  // tells the way off its surface.
  bool Stops = false, Stopped = false;
  size_t Index = 0, StopIndex = 0;
  oMyPoint StopPoint;
  machining::UH WalkedWay;
  // Where the tail's stop stands while the run stops at its gaps first.
  bool TailStops = false;
  size_t TailIndex = 0;
  oMyPoint TailPoint;
  machining::UH TailWay;
  // Where the run comes in beside its path after air it leaves out (Has):
  // at To, on the element ToIndex of the order walked.
  struct THead {
    bool Has = false;
    size_t ToIndex = 0;
    oMyPoint To;
  };
  // The air before the run's first material, where it runs farther than
  // is worth leaving.
  THead Head;
  // Stretches between two of its materials where neither tool takes any,
  // farther than is worth leaving, in the order walked: from where the
  // material ends (From, on the element FromIndex; the walked tool's way
  // there, WalkedWay) to where it begins again (In). NextGap: the one
  // whose start is the run's next stop.
  struct TGap {
    size_t FromIndex = 0;
    oMyPoint From;
    machining::UH WalkedWay;
    THead In;
  };
  std::vector<TGap> Gaps;
  size_t NextGap = 0;
  // The way in beside the path planned (PlanOciEntry): its legs, then
  // tool A alone to its height there where the legs leave it elsewhere
  // (AToo), then tool X alone to its own (XAlone), then the feed to the
  // head's end, both tools at once.
  struct TEntry {
    THead In;
    TWayPlan Plan;
    bool AToo = false, XAlone = false;
    TWayPoint Level, Beside;
    // Over the top of a corner first: the walked tool's point there and
    // what the other tool's layer gives.
    bool Corner = false;
    oMyPoint Walked;
    TOciSample Sample;
  } Entry;
  // Steps up to the point the entry fed to (SkipTo, on the element
  // SkipIndex) are left out: that feed wrote them.
  bool Skipping = false;
  size_t SkipIndex = 0;
  oMyPoint SkipTo;
  // The element whose steps need a look of their own: where the skipped
  // steps end while Skipping, else where the run Stops; none otherwise.
  size_t Watch = std::numeric_limits<size_t>::max();
  void WatchNext() { Watch = Skipping ? SkipIndex : Stops ? StopIndex : std::numeric_limits<size_t>::max(); }
  // Where the values every step publishes stand in the variables' table,
  // for the table's generation and size they were found in; All when every
  // one is there.
  struct TStepSlots {
    Int64 Generation = -1;
    size_t Size = 0;
    Integer Along = -1, Height = -1, Sampled = -1, Speed = -1, Feed = -1;
    bool All = false;
  } Slots;
};

TNCGenerator::TOciRun::TArcSteps TNCGenerator::TOciRun::ArcStepsOf(const oLCObjectR& e) {
  if (Walked && !Walked->empty() && &e >= Walked->data() && &e < Walked->data() + Walked->size())
    return ArcSteps[static_cast<size_t>(&e - Walked->data())];
  const Extended angle = ArcCentralAngle(e.StartPoint, e.EndPoint, e.Center);
  return {angle, FineArcStepAngle(e, angle, Step, Tolerance * cWalkedShare, &Turns)};
}

namespace {

// How many steps a segment takes, without stepping it; an arc's central
// angle and the angle of its step given.
Extended SegmentStepCount(const oLCObjectR& e, Extended step, Extended angle, Extended arcStep) {
  if (e.ObjType == 0) {
    if (!HasZExtent(e, step * cPlaceSlack)) return 0;
    return LineStepCount(PointDistance(e.StartPoint, e.EndPoint), step) + 1;
  }
  return arcStep > 0 ? std::round(angle / arcStep) + 1 : 1;
}

// The bends of a layer a run samples (see TOciRun::Bends); false when there
// would be more than any listing can hold.
bool LayerBends(const oLCObject& layer, Extended tolerance, Extended slack, std::vector<Extended>& bends,
                TTurnTable& turns) {
  bends.clear();
  // Each element's in the order of travel: a contour that runs along Z
  // gives them in order, and they need no sorting.
  for (const oLCObjectR& e : layer) {
    bends.push_back(e.StartPoint.x);
    if (e.ObjType != 0) {
      const Extended r = PointDistance(e.StartPoint, e.Center);
      const Extended angle = ArcCentralAngle(e.StartPoint, e.EndPoint, e.Center);
      if (r > tolerance && angle > 0) {
        // The largest turn whose chord keeps to the tolerance, in degrees.
        const Extended most = 2 * std::acos(1 - tolerance / r) * 180 / std::numbers::pi_v<Extended>;
        const Extended n = std::ceil(Quotient(angle, most));
        if (n > 1) {
          if (n + Extended(bends.size()) + 1 > cMaxGeneratedLines) return false;
          for (Extended k = 1; k < n; k += 1)
            bends.push_back(Rotated(e.StartPoint, e.Center, angle * k / n, e.Radius, &turns).x);
        }
      }
    }
    bends.push_back(e.EndPoint.x);
  }
  std::erase_if(bends, [](Extended z) { return !std::isfinite(static_cast<double>(z)); });
  if (!std::is_sorted(bends.begin(), bends.end())) std::sort(bends.begin(), bends.end());
  bends.erase(std::unique(bends.begin(), bends.end(), [slack](Extended a, Extended b) { return b - a <= slack; }),
              bends.end());
  // Held for the whole run: no room beyond them (the joints shared by two
  // elements came twice).
  bends.shrink_to_fit();
  return true;
}

oLCObjectR StraightSegment(const oLCObjectR& like, const oMyPoint& from, const oMyPoint& to) {
  oLCObjectR s = like;
  s.StartPoint = from;
  s.EndPoint = to;
  s.ObjType = 0;
  return s;
}

// The walked tool's straight runs beyond the ends of its layer, at the
// height of each end, before and after its contour. The run ends where the
// walked tool reaches its layer's end; the other tool, the tool distance
// apart, may then still be short of its own end (tool A behind tool X, or
// tool X behind tool A from the right) and would leave its contour
// unfinished. So the walked tool goes on beyond its end until the sampled Z
// reaches the sampled layer's end, and starts before its beginning until
// the sampled Z starts at the sampled layer's beginning. Forward, the lead-in
// that brings tool A onto its contour before tool X starts stays as it was.
// In the order of travel: `In` before the contour, `Out` after it; each as
// an element walked in the run's direction.
// In face turning a lead runs along the radius: it goes no further past
// the axis than the walked layer itself. Where the other tool would need
// the walked one past it to reach its layer's start, `PastAxis` says from
// where to where.
struct TOciLeads {
  bool In = false, Out = false;
  oLCObjectR InSegment, OutSegment;
  bool PastAxis = false;
  oMyPoint Near, Far;
};

TOciLeads OciLeads(const oLCObject& walked, const oLCObject& sampled, bool backward, Extended td, Extended slack,
                   const machining::Door& door) {
  TOciLeads leads;
  const oMyPoint first = walked.front().StartPoint, last = walked.back().EndPoint;
  const Extended sampledFrom = sampled.front().StartPoint.x, sampledTo = sampled.back().EndPoint.x;
  // The walked position at which the other tool reaches its layer's start.
  const Extended needed = backward ? sampledFrom + td : sampledFrom - td;
  const Extended axis =
      door.ProfileFromTheAxis() ? std::min<Extended>(first.x, 0) : -std::numeric_limits<Extended>::infinity();
  if (needed < axis - slack) {
    leads.PastAxis = true;
    leads.Near = first;
    leads.Far = {needed, first.y};
  }
  if (!backward) {
    // Tool A at the walked Z plus the distance.
    const Extended inZ = std::max(std::min(td > 0 ? first.x - td : first.x, sampledFrom - td), axis);
    if (inZ < first.x - slack) {
      leads.In = true;
      leads.InSegment = StraightSegment(walked.front(), {inZ, first.y}, first);
    }
    const Extended outZ = sampledTo - td;
    if (outZ > last.x + slack) {
      leads.Out = true;
      leads.OutSegment = StraightSegment(walked.back(), last, {outZ, last.y});
    }
  } else {
    // Tool X at the walked Z less the distance, walking towards smaller Z;
    // a backward element is stepped from its end point to its start point.
    const Extended inZ = sampledTo + td;
    if (inZ > last.x + slack) {
      leads.In = true;
      leads.InSegment = StraightSegment(walked.back(), last, {inZ, last.y});
    }
    const Extended outZ = std::max(sampledFrom + td, axis);
    if (outZ < first.x - slack) {
      leads.Out = true;
      leads.OutSegment = StraightSegment(walked.front(), {outZ, first.y}, first);
    }
  }
  return leads;
}

// The first point the walked tool steps to: the start of a lead-in, else
// the near end of the first element with a Z extent in the order walked.
oMyPoint FirstWalkedPoint(const oLCObject& walked, bool backward, const TOciLeads& leads, Extended slack) {
  if (leads.In) return backward ? leads.InSegment.EndPoint : leads.InSegment.StartPoint;
  auto steps = [slack](const oLCObjectR& e) { return HasZExtent(e, slack); };
  if (!backward) {
    for (const oLCObjectR& e : walked)
      if (steps(e)) return e.StartPoint;
    return walked.front().StartPoint;
  }
  for (size_t k = walked.size(); k-- > 0;)
    if (steps(walked[k])) return walked[k].EndPoint;
  return walked.back().EndPoint;
}

// In face turning the tools stand along the radius, the other tool
// `shift` further out than the walked one (a negative shift: nearer the
// axis). Where the walked layer runs in nearer the axis than -shift, the
// other tool would follow it past the axis, onto the far side of the part:
// the walked tool stops where the other reaches the axis. `kept` receives
// the walked layer from there on, `dropped` what lies nearer the axis (an
// element across the cut split there); false where nothing is dropped.
bool WalkedClearOfTheAxis(const oLCObject& walked, Extended shift, Extended slack, oLCObject& kept,
                          oLCObject& dropped) {
  const Extended cut = -shift;
  if (walked.empty() || !(walked.front().StartPoint.x < cut - slack)) return false;
  kept.clear();
  dropped.clear();
  for (const oLCObjectR& e : walked) {
    const Extended lo = std::min(e.StartPoint.x, e.EndPoint.x), hi = std::max(e.StartPoint.x, e.EndPoint.x);
    if (hi <= cut + slack) {
      dropped.push_back(e);
    } else if (lo >= cut - slack) {
      kept.push_back(e);
    } else {
      // Across the cut, from the axis outwards as the layer runs.
      const oMyPoint at{cut, e.ObjType == 0 ? PointOnLineAtZ(e.StartPoint, e.EndPoint, cut).y
                                             : machining::Part::ArcHeightAtZ(e, cut)};
      oLCObjectR inner = e, outer = e;
      inner.EndPoint = at;
      outer.StartPoint = at;
      dropped.push_back(inner);
      kept.push_back(outer);
    }
  }
  return true;
}

// How far over p a tool stands `off` from the material, at most `off`:
// all of it where the material comes within `touching` of p, else less by
// how far p already stands above it.
double RiseOver(const machining::Model& material, const machining::UH& p, double off, double touching) {
  if (material.PassesWithin(p, p, touching)) return off;
  double lo = 0, hi = off;
  for (int i = 0; i < 20; ++i) {
    const double mid = (lo + hi) / 2;
    const machining::UH q{p.U, p.H + mid};
    (material.PassesWithin(q, q, off) ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace

void TNCGenerator::SampleOci(TOciRun& run, Extended sampleZ, TOciSample& sample) {
  sample = TOciSample();
  if (run.Outside(sampleZ)) return;
  oMyPoint q{std::clamp(sampleZ, run.SampledFrom, run.SampledUpTo), 0};
  if (run.Cursor->HeightAt(q)) {
    sample.Has = sample.Fresh = true;
    sample.Height = q.y;
    run.HasPrevious = true;
    run.Previous = q.y;
  } else if (run.HasPrevious) {
    // A contour that turns back in Z: the last height stays.
    sample.Has = true;
    sample.Height = run.Previous;
  }
}

namespace {

// The first index of the sorted `values` whose value is not `before` (a
// partition of them: every value before it is), found from `hint` outwards:
// a run's steps look up bends next to the ones they looked up last. The
// same index as a binary search over all of them finds.
template <class Before>
size_t PartitionFrom(const std::vector<Extended>& values, size_t hint, Before before) {
  const size_t n = values.size();
  hint = std::min(hint, n);
  size_t lo = 0, hi = n;   // the index lies in [lo, hi]
  if (hint < n && before(values[hint])) {
    // Forward: galloping until a value that is not before.
    size_t step = 1;
    lo = hint + 1;
    while (lo + step - 1 < n && before(values[lo + step - 1])) {
      lo += step;
      step *= 2;
    }
    hi = std::min(n, lo + step - 1);
  } else {
    // Backward: galloping until a value that is before.
    hi = hint;
    size_t step = 1;
    while (hi >= step && !before(values[hi - step])) {
      hi -= step;
      step *= 2;
    }
    lo = hi >= step ? hi - step + 1 : 0;
  }
  return static_cast<size_t>(std::partition_point(values.begin() + static_cast<std::ptrdiff_t>(lo),
                                                  values.begin() + static_cast<std::ptrdiff_t>(hi), before) -
                             values.begin());
}

// Marks the points of the chain (its ends kept) that a straight move from
// one kept point to the next would pass farther than `tolerance` from: the
// farthest one is kept, and the parts on both sides of it are looked at
// again.
void KeepBends(const std::vector<oMyPoint>& chain, Extended tolerance, std::vector<bool>& keep,
               std::vector<std::pair<size_t, size_t>>& parts) {
  parts.assign(1, {0, chain.size() - 1});
  while (!parts.empty()) {
    const auto [from, to] = parts.back();
    parts.pop_back();
    size_t far = from;
    Extended worst = tolerance;
    for (size_t k = from + 1; k < to; ++k) {
      // Of two points about as far, the first: the same in either unit.
      const Extended d = SegmentDistance(chain[k], chain[from], chain[to]);
      if (d > worst * (1 + cUnitSlack)) {
        worst = d;
        far = k;
      }
    }
    if (far == from) continue;
    keep[far] = true;
    parts.push_back({from, far});
    parts.push_back({far, to});
  }
}

}  // namespace

void TNCGenerator::EmitOciStep(TOciRun& run, const oMyPoint& p) {
  // The elements before the way in's point the run passes by whole (see
  // RunOci); only on the watched one does a step need a look of its own.
  // The rest of an element left for air that ends on a later one is
  // watched, and passed by.
  if (run.Index == run.Watch) {
    if (run.Stopped || (run.Skipping && run.Index < run.SkipIndex)) return;
    auto past = [&run](const oMyPoint& p, const oMyPoint& q) {
      return run.Backward ? p.x < q.x - run.Margin : p.x > q.x + run.Margin;
    };
    auto at = [&run](const oMyPoint& p, const oMyPoint& q) {
      return std::fabs(p.x - q.x) <= run.Margin && std::fabs(p.y - q.y) <= run.Margin;
    };
    if (run.Skipping) {
      // The steps the entry's feed passed by are left out: the run goes on
      // with the first step beyond its point.
      if (!past(p, run.SkipTo)) {
        if (at(p, run.SkipTo)) run.Skipping = false;
        return;
      }
      run.Skipping = false;
    }
    if (run.Stops && run.Index == run.StopIndex) {
      // The step that reaches where the material ends is the run's last;
      // one that would pass it goes there instead.
      const oMyPoint stop = run.StopPoint;
      const bool there = at(p, stop), beyond = past(p, stop);
      if (there || beyond) {
        run.Stops = false;
        run.AtStop = true;
        EmitOciStep(run, there ? p : stop);
        run.AtStop = false;
        if (run.NextGap < run.Gaps.size()) {
          // A gap's start: the run leaves the air out where a clear way
          // leads on, and goes on from the next material; else it writes
          // the air as it comes.
          if (StepOciToolsOff(run, false)) EmitOciEntry(run);
          ++run.NextGap;
          NextOciStop(run);
          if (run.Skipping && run.Index < run.SkipIndex) run.Watch = run.Index;
          if (beyond) EmitOciStep(run, p);
          return;
        }
        run.Stops = run.Stopped = true;
        return;
      }
    }
  }
  const Extended sampleZ = run.Backward ? p.x - run.TD : p.x + run.TD;
  const Extended margin = run.Margin;
  TOciSample here;
  SampleOci(run, sampleZ, here);
  // Both tools move straight from one step to the next. Where the sampled
  // contour bends in between (a corner, an arc) farther from the sampled
  // tool's straight move than the tolerance, steps are put in at its bends,
  // along the walked tool's own straight move: the sampled tool then
  // follows its contour too instead of cutting across a convex arc.
  auto moveTo = [&](const oMyPoint& to, Extended toZ, const TOciSample& at) {
    if (run.HasLast && run.LastSample.Fresh && at.Fresh) {
      const Extended fromZ = run.LastSampleZ;
      const Extended low = std::min(fromZ, toZ) + margin, high = std::max(fromZ, toZ) - margin;
      // Mostly the step begins where the last one ended: the first bend past
      // its start is the one found last, and no bend lies before its end.
      const std::vector<Extended>& bends = run.Bends;
      const size_t hint = run.BendHint, count = bends.size();
      const size_t loAt = hint <= count && (hint == 0 || !(low < bends[hint - 1])) && (hint == count || low < bends[hint])
                              ? hint
                              : PartitionFrom(bends, hint, [low](Extended b) { return !(low < b); });
      const size_t hiAt = loAt == count || !(bends[loAt] < high)
                              ? loAt
                              : PartitionFrom(bends, loAt, [high](Extended b) { return b < high; });
      run.BendHint = loAt;
      const auto lo = run.Bends.begin() + static_cast<std::ptrdiff_t>(loAt);
      const auto hi = run.Bends.begin() + static_cast<std::ptrdiff_t>(hiAt);
      const oMyPoint from = run.LastPoint;
      // The walked tool's point where the sampled one passes a bend at z.
      auto walkedAt = [&](Extended z) {
        const Extended t = (z - fromZ) / (toZ - fromZ);
        return oMyPoint{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
      };
      if (hi - lo == 1) {
        // One bend between the steps, as mostly: a step is put in there
        // where it lies farther from the straight move than the tolerance.
        TOciSample b;
        SampleOci(run, *lo, b);
        if (b.Fresh && FartherThan({*lo, b.Height}, {fromZ, run.LastSample.Height}, {toZ, at.Height},
                                   run.Tolerance * (1 + cUnitSlack)))
          EmitOciLine(run, walkedAt(*lo), *lo, b);
      } else if (lo < hi) {
        // The sampled tool's chain along its contour, in the order of travel.
        std::vector<oMyPoint>& chain = run.Scratch.Chain;
        std::vector<TOciSample>& samples = run.Scratch.Samples;
        std::vector<bool>& keep = run.Scratch.Keep;
        chain.assign(1, {fromZ, run.LastSample.Height});
        samples.clear();
        auto sampleAt = [&](Extended z) {
          TOciSample b;
          SampleOci(run, z, b);
          if (!b.Fresh) return;
          chain.push_back({z, b.Height});
          samples.push_back(b);
        };
        if (toZ < fromZ)
          for (auto z = hi; z != lo;) sampleAt(*--z);
        else
          for (auto z = lo; z != hi; ++z) sampleAt(*z);
        chain.push_back({toZ, at.Height});
        keep.assign(chain.size(), false);
        KeepBends(chain, run.Tolerance, keep, run.Scratch.Parts);
        for (size_t k = 1; k + 1 < chain.size(); ++k)
          if (keep[k]) EmitOciLine(run, walkedAt(chain[k].x), chain[k].x, samples[k - 1]);
      }
    }
    EmitOciLine(run, to, toZ, at);
  };
  // At the end of a layer that climbs away across the profile, the tool
  // comes to the climb's foot, and climbs from there apart, unless the run
  // stops at the foot: its material ends there, and the tools step off.
  auto arrive = [&](const oMyPoint& to, Extended toZ, const TOciSample& here) {
    if (!here.Fresh || !run.AtClimb(toZ)) return moveTo(to, toZ, here);
    TOciSample at = here;
    at.Height = run.Climb.Foot;
    moveTo(to, toZ, at);
    EmitOciClimb(run, to, toZ, at);
  };
  // Where the sampled Z passes an end of its layer, the sampled tool passes
  // that end: beyond it the tool's word drops out and the tool stays where
  // the layer ends, at its approach point, clear of the stock; it does not
  // go on at the height of its last step into the material beyond the
  // part's face.
  if (run.HasLast) {
    const bool leaving = run.LastSample.Fresh && run.Outside(sampleZ);
    const bool entering = here.Fresh && run.Outside(run.LastSampleZ);
    if (leaving || entering) {
      const Extended outZ = leaving ? sampleZ : run.LastSampleZ;
      const Extended inZ = leaving ? run.LastSampleZ : sampleZ;
      const Extended endZ = outZ > run.SampledTo ? run.SampledTo : run.SampledFrom;
      if (std::fabs(endZ - inZ) > margin) {
        TOciSample atEnd;
        SampleOci(run, endZ, atEnd);
        const oMyPoint from = run.LastPoint;
        const Extended t = (endZ - run.LastSampleZ) / (sampleZ - run.LastSampleZ);
        const oMyPoint to{from.x + t * (p.x - from.x), from.y + t * (p.y - from.y)};
        if (run.ClimbHere) arrive(to, endZ, atEnd); else moveTo(to, endZ, atEnd);
      }
    }
  }
  if (run.ClimbHere) arrive(p, sampleZ, here); else moveTo(p, sampleZ, here);
}

void TNCGenerator::EmitOciClimb(TOciRun& run, const oMyPoint& to, Extended toZ, TOciSample at) {
  if (run.AtStop) {
    if (run.Climb.Until > run.Climb.Foot + run.Margin) {
      at.Height = run.Climb.Until;
      EmitOciLine(run, to, toZ, at);
    }
    run.ClimbLeft = true;
    return;
  }
  at.Height = run.Climb.Top;
  EmitOciLine(run, to, toZ, at);
}

namespace {

// A value every step publishes: where the variable stands in the table is
// kept in its reference, so it is set in place; only a missing one goes
// the general way.
// The table holds doubles: the value is one when it is passed.
inline void PublishStepValue(TVariableRef& variable, Byte sizePred, Byte sizeZa, double value) {
  const Integer i = variable.Index();
  if (i < 0) return PublishVariable(variable, sizePred, sizeZa, value);
  CamData.Variables[static_cast<size_t>(i)].Value = value;
}

}  // namespace

void TNCGenerator::EmitOciLine(TOciRun& run, const oMyPoint& p, Extended sampleZ, const TOciSample& sample) {
  FListing.CountLine();
  const bool has = sample.Has;
  const Extended height = sample.Height;
  const bool first = !run.HasLast;
  run.HasLast = true;
  run.LastPoint = p;
  run.LastSampleZ = sampleZ;
  run.LastSample = sample;

  // Tool X stands at (walked Z, its height), tool A at the height EndA; a
  // face-turning drawing's Z is the machine's X and its height the Z.
  const Extended walkedZ = run.Backward ? p.x - run.TD : p.x;
  // A single tool's first step where the way has brought the tool already
  // (the layer's approach point) would be a feed of no length: the step
  // counts as taken, nothing is written.
  if (first && !FPlanner.TwoTools()) {
    const TWayPoint at = ToolInProfile();
    if (std::fabs(at.U - walkedZ) < 1e-5L && std::fabs(at.H - p.y) < 1e-5L) return;
  }
  TVariableRef& heightX = FDoor.Height(FVars.EndZ, FVars.EndX);
  TVariableRef& walkedAlong = FDoor.Along(FVars.EndZ, FVars.EndX);
  TVariableRef& walkedHeight = run.Backward ? FVars.EndA : heightX;
  TVariableRef& sampled = run.Backward ? heightX : FVars.EndA;
  // Tool A moves along the profile with tool X on every line, so every
  // line says where it goes: where its layer does not reach, it keeps the
  // height it stands at, told again. The address word of tool X without a
  // height drops out of the line (the control keeps its height), as does
  // tool A's where no line has placed it yet. Marked undefined rather than
  // deleted, the variable keeps the post-processor's number format for the
  // steps that follow.
  double sampledValue = has ? static_cast<double>(height) : cUndefinedValue;
  if (!has && !run.Backward) {
    const Extended stands = FPlanner.ToolAHeight();
    if (std::isfinite(static_cast<double>(stands))) sampledValue = static_cast<double>(stands);
  }
  // Where the five values stand in the table holds from step to step while
  // the table's names stay: looked up again only when they change.
  oVariables& table = CamData.Variables;
  TOciRun::TStepSlots& slots = run.Slots;
  if (slots.Generation != table.Generation() || slots.Size != table.size()) {
    slots.Generation = table.Generation();
    slots.Size = table.size();
    slots.Along = walkedAlong.Index();
    slots.Height = walkedHeight.Index();
    slots.Sampled = sampled.Index();
    slots.Speed = FVars.Speed.Index();
    slots.Feed = FVars.Feed.Index();
    slots.All = slots.Along >= 0 && slots.Height >= 0 && slots.Sampled >= 0 && slots.Speed >= 0 && slots.Feed >= 0;
  }
  if (slots.All) {
    table[static_cast<size_t>(slots.Along)].Value = static_cast<double>(walkedZ);
    table[static_cast<size_t>(slots.Height)].Value = static_cast<double>(p.y);
    table[static_cast<size_t>(slots.Sampled)].Value = sampledValue;
    table[static_cast<size_t>(slots.Speed)].Value = static_cast<double>(run.Speed);
    table[static_cast<size_t>(slots.Feed)].Value = static_cast<double>(run.Feed);
  } else {
    PublishStepValue(walkedAlong, 4, 3, static_cast<double>(walkedZ));
    PublishStepValue(walkedHeight, 4, 3, static_cast<double>(p.y));
    if (sampledValue != cUndefinedValue)
      PublishStepValue(sampled, 4, 3, sampledValue);
    else if (const Integer i = sampled.Index(); i >= 0)
      CamData.Variables[static_cast<size_t>(i)].Value = cUndefinedValue;
    PublishStepValue(FVars.Speed, 4, 0, static_cast<double>(run.Speed));
    PublishStepValue(FVars.Feed, 4, 0, static_cast<double>(run.Feed));
  }
  EmitMove(run.Macro->OCIStr, nullptr);
  if (FFeedback.OnProcessMessages) FFeedback.OnProcessMessages();
}

void TNCGenerator::StepOciSegment(TOciRun& run, const oLCObjectR& e, bool backward) {
  const oMyPoint& s = e.StartPoint;
  const oMyPoint& f = e.EndPoint;
  run.WatchClimbOn(e);
  if (e.ObjType == 0) {
    if (!HasZExtent(e, run.Slack)) return;
    const Extended n = LineStepCount(PointDistance(s, f), run.Step);
    if (n == 0) return;
    const Extended inc = (f.x - s.x) / n;
    // The last step lands on the far end exactly.
    for (Extended t = 0;; t += 1) {
      if (!backward) {
        const Extended z = t >= n ? f.x : s.x + t * inc;
        EmitOciStep(run, PointOnLineAtZ(s, f, z));
        if (!(z < f.x) || t >= n) break;
      } else {
        const Extended z = t >= n ? s.x : f.x - t * inc;
        EmitOciStep(run, PointOnLineAtZ(s, f, z));
        if (!(z > s.x) || t >= n) break;
      }
    }
    return;
  }

  // Every step turns by the same angle, and the last one lands on the far
  // end: near an end where the arc runs across Z, a stop by Z alone would
  // leave out the last part of the arc.
  const TOciRun::TArcSteps arc = run.ArcStepsOf(e);
  const Extended angle = arc.Angle, a = arc.Step;
  const Extended n = a > 0 ? std::round(angle / a) : 0;
  for (Extended t = 0; t <= n; t += 1) {
    if (!backward)
      EmitOciStep(run, t >= n ? f : Rotated(s, e.Center, t * a, e.Radius, &run.Turns));
    else
      EmitOciStep(run, t >= n ? s : Rotated(s, e.Center, angle - t * a, e.Radius, &run.Turns));
  }
}

void TNCGenerator::RunOci(const PosMacro& macro, bool backward) {
  Integer lx = LayerNumberOf(GetVariable(u"LayerX"));
  Integer la = LayerNumberOf(GetVariable(u"LayerA"));
  // A layer number out of range is the user's mistake, not a reason to cut
  // other layers.
  UsableLayer(lx, u"LayerX");
  UsableLayer(la, u"LayerA");
  if (!VariableExists(u"ToolDiferenc")) Fail(u" - " + machining::Word(machining::job::VariableMissing{.Name = u"ToolDiferenc"}));
  TOciRun run;
  run.Macro = &macro;
  run.TD = GetVariable(u"ToolDiferenc");
  run.Step = FSetup.OCIStep;
  run.Tolerance = FSetup.InUnit(cOciChordTolerance) / 2;
  run.Margin = run.Tolerance / 1000;
  run.Backward = backward;
  if (!std::isfinite(static_cast<double>(run.Step)) || !(run.Step > 0))
    Fail(u" - " + machining::Word(machining::job::OciStepNotPositive{}));
  ReadDefaultFeedAndSpeed();

  const oLCObject& layerX = UsableLayer(lx, u"LayerX");
  const oLCObject& layerA = UsableLayer(la, u"LayerA");
  run.Sampled = backward ? &layerX : &layerA;
  // The walked tool stops where the other would pass the axis, if what it
  // leaves of its layer there is open already.
  oLCObject kept, dropped;
  const bool stopsShort = FDoor.ProfileFromTheAxis() &&
                          WalkedClearOfTheAxis(backward ? layerA : layerX, backward ? -run.TD : run.TD,
                                               run.Step * cPlaceSlack, kept, dropped);
  if (stopsShort) KeepClearOfTheAxis(backward ? layerA : layerX, kept, dropped, backward ? la : lx, backward, run.TD);
  const oLCObject& walked = stopsShort ? kept : backward ? layerA : layerX;
  run.SetSampledRange(run.Sampled->front().StartPoint.x, run.Sampled->back().EndPoint.x, run.Step * cPlaceSlack);
  run.Cursor = std::make_unique<TLayerCursor>(*run.Sampled, run.Slack);
  // A single tool's pass samples no other tool's layer: it has no climb.
  if (FPlanner.TwoTools()) run.SetClimb(*run.Sampled);
  if (!LayerBends(*run.Sampled, run.Tolerance, run.Slack, run.Bends, run.Turns))
    Fail(u" - " + machining::Word(machining::job::ArcsTooLarge{.Layer = backward ? lx : la}));
  // The feed and speed the user gave layer A's first element, as drawn:
  // a layer drawn from the right is walked turned round, its elements each
  // keeping their own values.
  const oLCObjectR& firstA = DrawnLayer(static_cast<size_t>(la - 1)).front();
  run.Feed = ElementFeed(firstA);
  run.Speed = ElementSpeed(firstA);
  if (Trim(macro.OCIStr).empty()) Fail(u" - " + machining::Word(machining::job::NoOciTemplate{.Macro = macro.name}));
  PublishVariable(u"Speed", 4, 0, run.Speed);
  PublishVariable(u"Feed", 4, 0, run.Feed);
  CheckMoveValues(macro, macro.OCIStr);

  // Each tool finishes its own contour: the walked tool runs on beyond its
  // layer's ends as far as the other tool needs, clear of the stock, or
  // the run is refused.
  const TOciLeads leads = OciLeads(walked, *run.Sampled, backward, run.TD, run.Slack, FDoor);
  const Integer walkedLayer = backward ? la : lx, sampledLayer = backward ? lx : la;
  if (leads.PastAxis) {
    // A layer that begins at the axis leaves no tool distance above 0 that
    // works: only a start as far out as the distance does.
    const Extended axis = std::min<Extended>(leads.Near.x, 0);
    Fail(u" - " + machining::Word(machining::job::PastTheAxis{
                      .Backward = backward,
                      .SampledLayer = sampledLayer,
                      .Near = leads.Near.x,
                      .Far = leads.Far.x,
                      .AtAxis = run.Sampled->front().StartPoint.x - axis <= run.Slack,
                      .BeginAt = axis + std::fabs(run.TD)}));
  }
  if (leads.In) CheckOciLead(leads.InSegment, false, backward, walkedLayer, sampledLayer);
  if (leads.Out) CheckOciLead(leads.OutSegment, true, backward, walkedLayer, sampledLayer);

  // Count the steps first: a step too small for the contour is refused
  // before any line of it is written.
  run.Walked = &walked;
  run.ArcSteps.resize(walked.size());
  for (size_t k = 0; k < walked.size(); ++k) {
    const oLCObjectR& e = walked[k];
    if (e.ObjType == 0) continue;
    const Extended angle = ArcCentralAngle(e.StartPoint, e.EndPoint, e.Center);
    run.ArcSteps[k] = {angle, FineArcStepAngle(e, angle, run.Step, run.Tolerance * cWalkedShare, &run.Turns)};
  }
  auto stepsOf = [&run](const oLCObjectR& e) {
    const TOciRun::TArcSteps arc = e.ObjType != 0 ? run.ArcStepsOf(e) : TOciRun::TArcSteps();
    return SegmentStepCount(e, run.Step, arc.Angle, arc.Step);
  };
  Extended steps = 0;
  if (leads.In) steps += stepsOf(leads.InSegment);
  if (leads.Out) steps += stepsOf(leads.OutSegment);
  for (const oLCObjectR& e : walked) steps += stepsOf(e);
  // The bends of the sampled layer, and its two ends.
  steps += Extended(run.Bends.size()) + 2;
  if (steps + FListing.CountedLines() > cMaxGeneratedLines)
    Fail(u" - " + machining::Word(machining::job::OciStepTooSmall{.Step = run.Step}));

  FProgressMax += static_cast<Integer>(walked.size()) - 1;
  // The elements in the order the walked tool steps them.
  std::vector<const oLCObjectR*> order;
  order.reserve(walked.size() + 2);
  if (leads.In) order.push_back(&leads.InSegment);
  for (size_t k = 0; k < walked.size(); ++k) order.push_back(&walked[backward ? walked.size() - 1 - k : k]);
  if (leads.Out) order.push_back(&leads.OutSegment);
  auto isLead = [&](const oLCObjectR* e) { return e == &leads.InSegment || e == &leads.OutSegment; };
  // Both tools' feeds after their last material, farther than the way off
  // and a way in take, are left out: the run stops where its material
  // ends and steps off there.
  const bool twoToolsWatched = FEntering && FPlanner.TwoTools() && Model() && Model()->Active();
  FKeptHome.Has = false;
  if (twoToolsWatched) {
    FindOciTail(run, order);
    // Before the first material, both tools come beside the path where it
    // begins, where a clear way leads there; else the way in finds the
    // first feed near the material, as it comes.
    EnterOciHead(run);
    NextOciStop(run);
  }
  EmitHeldApproach();
  size_t k = 0;
  for (; k < order.size() && !run.Stopped; ++k) {
    if (!isLead(order[k])) ShowProgress();
    // No step before the way in's point: the elements wholly before it are
    // passed by; past its own, the skipping ends though that gave none.
    if (run.Skipping && k < run.SkipIndex) continue;
    if (k > run.SkipIndex) run.Skipping = false;
    run.Index = k;
    run.WatchNext();
    StepOciSegment(run, *order[k], backward);
  }
  if (run.Stopped) {
    if (StepOciToolsOff(run, true)) return;
    // No clear way off: the rest is written as it comes, from where the
    // run stopped on.
    run.Stopped = run.Stops = false;
    run.WatchNext();
    if (run.ClimbLeft) {
      // The climb the stop left out, written from the foot it stands at.
      run.ClimbLeft = false;
      TOciSample top = run.LastSample;
      top.Height = run.Climb.Top;
      EmitOciLine(run, run.LastPoint, run.LastSampleZ, top);
    }
    const oLCObjectR& e = *order[--k];
    if (e.ObjType == 0 && HasZExtent(e, run.Slack))
      StepOciSegment(run, backward ? StraightSegment(e, e.StartPoint, run.StopPoint)
                                   : StraightSegment(e, run.StopPoint, e.EndPoint),
                     backward);
    for (++k; k < order.size(); ++k) StepOciSegment(run, *order[k], backward);
  }
  EndOciRun(run, walked, leads.Out, backward);
}

void TNCGenerator::EnterOciHead(TOciRun& run) {
  // From the approach's level where its legs on are held, else (or where
  // no way leads there from the level) from the approach point.
  bool entered = run.Head.Has && PlanOciEntry(run, true, ToolInProfile(), FPlanner.ToolAHeight());
  if (!entered && FHeldApproach.Has) {
    EmitHeldApproach();
    entered = run.Head.Has && PlanOciEntry(run, true, ToolInProfile(), FPlanner.ToolAHeight());
  }
  FHeldApproach.Has = false;
  if (entered) EmitOciEntry(run);
}

void TNCGenerator::EndOciRun(TOciRun& run, const oLCObject& walked, bool leadOut, bool backward) {
  // A single tool's pass that ends in a corner, against the face of the bar
  // or of a hub beside the layer's drawn approach line across the profile,
  // climbs out along that line: no rapid leaves a corner keeping the
  // post's clearance.
  const oLCObjectR& last = backward ? walked.front() : walked.back();
  // Where the feeds after its last material were left out, the pass
  // stands where that material ends: its steps go on from there.
  // Whether the pass's material runs to its last step: nothing held after it.
  const bool toItsEnd = FAirWatch && FListing.Held().Empty();
  const bool leftAir = LeaveAir();
  if (leftAir) run.HasLast = false;
  if (!leftAir && !leadOut && !FPlanner.TwoTools() && Model() && Model()->Active() && last.ObjType == 0 && !HasZExtent(last, run.Slack)) {
    oMyPoint out = backward ? last.StartPoint : last.EndPoint;
    SettleHeld();
    const TWayPoint at = ToolInProfile();
    if (!FPlanner.InsideLayer(walked) && LeadsOutOfACorner({at.U, at.H}, out)) {
      // The climb runs along the face beside it, taking nothing: where it
      // would feed farther than the way off takes, the pass steps off the
      // surface it cut, away from the face too, and leaves from there.
      const double climb = std::hypot(double(out.x - at.U), double(out.y - at.H));
      if (toItsEnd && climb > AirWorthLeaving() && StepOffMaterial()) {
        run.HasLast = false;
        FWrittenAtKnown = false;
      } else {
        EmitOciStep(run, out);
      }
    }
  }
  if (!leadOut && FPlanner.TwoTools()) FollowOciLeadOut(run, walked, backward);
  // A pass that ends on a face (down to the axis, up a hub) feeds off it
  // before any rapid.
  if (oMyPoint end, off; EndsOnAFace(end, off)) {
    if (!FPlanner.TwoTools()) {
      EmitOciStep(run, off);
      return;
    }
    // Both tools step along the profile together, the other tool keeping
    // the height it stands at: past the end of its layer nothing says
    // where it would go, and going nowhere it cuts nothing.
    const Extended shift = off.x - end.x;
    TOciSample held = run.LastSample;
    held.Fresh = false;
    EmitOciLine(run, {run.LastPoint.x + shift, run.LastPoint.y}, run.LastSampleZ + shift, held);
  }
}

void TNCGenerator::KeepClearOfTheAxis(const oLCObject& walked, const oLCObject& kept, const oLCObject& dropped,
                                      Integer walkedLayer, bool backward, Extended td) {
  // What the walked tool leaves of its layer near the axis must be open
  // already (the stock taken there by an item before), else the layer is
  // left unfinished: the run is refused, naming the part left and the tool
  // distance that lets the other tool reach the layer's start.
  bool open = !kept.empty();
  if (open && Model() && Model()->Active()) {
    const machining::Model& material = ReadBeforeAsking().Material();
    const double within = static_cast<double>(FSetup.Digit);
    auto at = [](const oMyPoint& p) { return machining::UH{static_cast<double>(p.x), static_cast<double>(p.y)}; };
    for (const oLCObjectR& e : dropped) {
      // A line across the profile (a lead-in down to the layer) no step
      // takes. An arc by its chords, a sixteenth of it each.
      if (!HasZExtent(e, FSetup.OCIStep * cPlaceSlack)) continue;
      const int pieces = e.ObjType == 0 ? 1 : 16;
      oMyPoint from = e.StartPoint;
      for (int k = 1; k <= pieces && open; ++k) {
        const Extended z = e.StartPoint.x + (e.EndPoint.x - e.StartPoint.x) * k / pieces;
        const oMyPoint to = k == pieces ? e.EndPoint : oMyPoint{z, machining::Part::ArcHeightAtZ(e, z)};
        open = !(material.DepthAlong(at(from), at(to)) > within);
        from = to;
      }
      if (!open) break;
    }
  }
  if (open) return;
  Fail(u" - " + machining::Word(machining::job::AxisLeftUnfinished{.Backward = backward,
                                                                   .WalkedLayer = walkedLayer,
                                                                   .From = walked.front().StartPoint.x,
                                                                   .To = dropped.back().EndPoint.x,
                                                                   .Past = walked.front().StartPoint.x - std::fabs(td),
                                                                   .Distance = walked.front().StartPoint.x}));
}

void TNCGenerator::FollowOciLeadOut(TOciRun& run, const oLCObject& walked, bool backward) {
  // A layer that leaves across the profile at its far end (a lead-out drawn
  // up a face) ends in a line the steps along Z pass by: the walked tool
  // would stay at its foot, against the face it has just cut, while the
  // other tool goes on to its own layer's end. It follows its layer up to
  // its end as well, where the way after the run finds it clear.
  const oLCObjectR& last = backward ? walked.front() : walked.back();
  const oMyPoint& end = backward ? last.StartPoint : last.EndPoint;
  if (last.ObjType != 0 || HasZExtent(last, run.Slack) || !run.HasLast) return;
  if (std::fabs(run.LastPoint.x - end.x) <= run.Margin && std::fabs(run.LastPoint.y - end.y) <= run.Margin) return;
  EmitOciStep(run, end);
}

void TNCGenerator::CheckOciLead(const oLCObjectR& lead, bool after, bool backward, Integer walkedLayer,
                                Integer sampledLayer) {
  // In drawing terms: the lead runs along x at the height y of the walked
  // layer's end; the stock reaches along x from 0 to its length (its
  // radius in face turning) and up to its radius (its length), less what
  // the listing before has cut.
  const Extended stockAlong = FPlanner.StockAlong(), stockAway = FPlanner.StockAway();
  const Extended a = std::min(lead.StartPoint.x, lead.EndPoint.x), b = std::max(lead.StartPoint.x, lead.EndPoint.x);
  const Extended h = lead.StartPoint.y;
  const Extended room = FSetup.OCIStep * cPlaceSlack;
  if (!(b > room && a < stockAlong - room && stockAway > 0)) return;
  Extended top = stockAway;
  if (Model() && Model()->Active()) {
    top = ReadBeforeAsking().Material().HighestBetween(std::max<Extended>(a, room), std::min(b, stockAlong - room));
  }
  if (!(h < top - room)) return;
  // A drawing's point (along the profile, its height) as the machine's Z
  // and X.
  auto point = [door = FDoor](const oMyPoint& p) {
    machining::WayPlace at;
    door.Machine(p.x, p.y, at.Z, at.X);
    return at;
  };
  // The end at the walked layer, and the far end.
  const oMyPoint& near = after != backward ? lead.StartPoint : lead.EndPoint;
  const oMyPoint& far = after != backward ? lead.EndPoint : lead.StartPoint;
  Fail(u" - " + machining::Word(machining::job::ThroughTheStock{.Backward = backward,
                                                                .SampledLayer = sampledLayer,
                                                                .WalkedLayer = walkedLayer,
                                                                .Near = point(near),
                                                                .Far = point(far),
                                                                .Face = FDoor.FaceTurning(),
                                                                .StockAway = stockAway}));
}

void TNCGenerator::PublishOciStart(bool backward) {
  FOciFirstA = std::numeric_limits<Extended>::quiet_NaN();
  const Integer lx = LayerNumberOf(GetVariable(u"LayerX"));
  const Integer la = LayerNumberOf(GetVariable(u"LayerA"));
  // What the run cannot work with, it refuses itself.
  if (lx < 1 || lx > 10 || la < 1 || la > 10 || !VariableExists(u"ToolDiferenc")) return;
  const oLCObject& layerX = LayerAt(static_cast<size_t>(lx - 1));
  const oLCObject& layerA = LayerAt(static_cast<size_t>(la - 1));
  if (layerX.empty() || layerA.empty()) return;
  const Extended td = GetVariable(u"ToolDiferenc");
  const Extended step = FSetup.OCIStep;
  if (!std::isfinite(static_cast<double>(td)) || !std::isfinite(static_cast<double>(step)) || !(step > 0)) return;
  oLCObject kept, dropped;
  const bool stopsShort = FDoor.ProfileFromTheAxis() &&
                          WalkedClearOfTheAxis(backward ? layerA : layerX, backward ? -td : td, step * cPlaceSlack,
                                               kept, dropped) &&
                          !kept.empty();
  const oLCObject& walked = stopsShort ? kept : backward ? layerA : layerX;
  const TOciLeads leads =
      OciLeads(walked, backward ? layerX : layerA, backward, td, step * cPlaceSlack, FDoor);
  const oMyPoint first = FirstWalkedPoint(walked, backward, leads, step * cPlaceSlack);
  // Tool X at the run's first step; leading from the right, on its own
  // layer at the Z of tool A minus the distance (at the layer's end beyond
  // it, where the tool stays clear of the stock).
  oMyPoint toolX = first;
  if (!backward) {
    // Tool A on its own layer the distance on, where it stands within it.
    const Extended z = first.x + td;
    const Extended from = std::min(layerA.front().StartPoint.x, layerA.back().EndPoint.x),
                   upTo = std::max(layerA.front().StartPoint.x, layerA.back().EndPoint.x);
    const Extended slack = step * cPlaceSlack;
    TLayerCursor cursor(layerA, slack);
    oMyPoint q{std::clamp(z, from, upTo), 0};
    if (z >= from - slack && z <= upTo + slack && cursor.HeightAt(q)) FOciFirstA = q.y;
  } else {
    FOciFirstA = first.y;
  }
  if (backward) {
    toolX.x = first.x - td;
    TLayerCursor cursor(layerX, step * cPlaceSlack);
    oMyPoint q{std::clamp(toolX.x, layerX.front().StartPoint.x,
                          std::max(layerX.front().StartPoint.x, layerX.back().EndPoint.x)),
               0};
    if (cursor.HeightAt(q)) toolX.y = q.y;
  }
  PublishPoint(u"StartZ", u"StartX", toolX);
}

// A two-tool run's look for its material: where the tools stand along the
// elements walked, and whether they take material between two places,
// asked of the model as the lines written so far leave it. The material
// as the run finds it: what one tool takes ahead of the other counts as
// standing, so that no feed that may take some is left out.
struct TNCGenerator::TOciScan {
  struct TTools {
    machining::UH Walked, Sampled;
    bool Has = false;
  };
  // A piece of element K of the order walked, the J-th of its N, each no
  // longer than a millimetre.
  struct TPiece {
    size_t K = 0;
    int J = 0, N = 1;
  };

  TOciScan(TNCGenerator& g, TOciRun& run, const std::vector<const oLCObjectR*>& order)
      : Gen(g), Run(run), Order(order), Material(g.ReadBeforeAsking().Material()), Least(g.AirLeast(Material)),
        Piece(1 / g.Model()->Unit()), Cursor(*run.Sampled, run.Slack) {}

  // From the run's end back, where the material ends (the run's stop);
  // false where neither tool takes any.
  bool FindEnd();
  // Before the run's first material, the stretch of air farther than is
  // worth leaving (run.Head); where that material begins (First).
  void FindHead();
  // Between the run's first material and where it stops, the stretches
  // where neither tool takes any, farther than is worth leaving
  // (run.Gaps). Asked exactly only where a bound on both tools' paths
  // says they may run clear of the material: elsewhere, where they run
  // through it all along, it costs next to nothing.
  void FindGaps();

  // Where the tools stand with the walked one at p: the other on its own
  // layer, or beyond its ends, where it stands clear and takes nothing.
  TTools Tools(const oMyPoint& p) {
    TTools t;
    t.Walked = {double(p.x), double(p.y)};
    const Extended z = Run.Backward ? p.x - Run.TD : p.x + Run.TD;
    oMyPoint q{std::clamp(z, Run.SampledFrom, Run.SampledUpTo), 0};
    t.Has = !Run.Outside(z) && Cursor.HeightAt(q);
    // At a climb's foot, as the run's steps come there.
    if (t.Has && Run.AtClimb(z)) q.y = Run.Climb.Foot;
    t.Sampled = {double(z), double(q.y)};
    return t;
  }
  // A feed across the profile takes material where the material beside
  // it stands above its lower end; any other where it runs through it.
  // Beyond the part's ends over the stock and along the finished part the
  // model cannot tell what a feed leaves, and it is written. The part lies
  // within the material: a feed farther from the material than the part's
  // tolerance finishes none of it.
  // Each question answers the same asked in any order: the one that said
  // so of the tool last (`finishing`) is asked first, a piece mostly
  // taking what the one before it took.
  bool Cuts(const machining::UH& a, const machining::UH& b, bool& finishing) const {
    auto takes = [&] {
      return a.U == b.U ? Gen.LowerTopBeside(Material, a.U) > std::min(a.H, b.H) + Least
                        : Material.DepthAlong(a, b, Least) > Least;
    };
    // Whether it runs near the material at all is asked first: how far it
    // lies from the part costs more to find.
    auto finishes = [&] {
      return Material.PassesWithin(a, b, 2 * Gen.Model()->Grid()) && Gen.FinishesThePart(Material, a, b);
    };
    if (Gen.BesideThePartsEnds(Material, a, b)) return true;
    if (finishing ? finishes() : takes()) return true;
    if (!(finishing ? takes() : finishes())) return false;
    finishing = !finishing;
    return true;
  }
  // Either tool, the one that took last asked first.
  bool Takes(const TTools& a, const TTools& b) {
    const bool both = a.Has && b.Has;
    if (SampledFirst && both) {
      if (Cuts(a.Sampled, b.Sampled, Finishing[1])) return true;
      if (!Cuts(a.Walked, b.Walked, Finishing[0])) return false;
      SampledFirst = false;
      return true;
    }
    if (Cuts(a.Walked, b.Walked, Finishing[0])) return true;
    if (!both || !Cuts(a.Sampled, b.Sampled, Finishing[1])) return false;
    SampledFirst = true;
    return true;
  }
  // The point `t` of the way along element e as walked.
  oMyPoint PointOf(const oLCObjectR& e, double t) {
    if (Run.Backward) t = 1 - t;
    if (e.ObjType == 0)
      return oMyPoint{e.StartPoint.x + Extended(t) * (e.EndPoint.x - e.StartPoint.x),
                      e.StartPoint.y + Extended(t) * (e.EndPoint.y - e.StartPoint.y)};
    if (t <= 0) return e.StartPoint;
    if (t >= 1) return e.EndPoint;
    return Rotated(e.StartPoint, e.Center, ArcCentralAngle(e.StartPoint, e.EndPoint, e.Center) * Extended(t),
                   e.Radius, &Run.Turns);
  }
  static double ArcLength(const oLCObjectR& e) {
    return double(PointDistance(e.StartPoint, e.Center)) * double(ArcCentralAngle(e.StartPoint, e.EndPoint, e.Center)) *
           std::numbers::pi / 180;
  }
  // The way from a to b, each point first in the model's terms.
  static machining::UH Way(const oMyPoint& a, const oMyPoint& b) {
    const double au = double(a.x), ah = double(a.y), bu = double(b.x), bh = double(b.y);
    return machining::UH{bu - au, bh - ah};
  }
  bool Stepped(size_t k) const { return Order[k]->ObjType != 0 || HasZExtent(*Order[k], Run.Slack); }
  // The point `t` of element k in whole steps of the entry's place along
  // the profile (a diameter's in face turning), on the line: the same
  // point in either unit. `later`: rounded the way the run walks.
  oMyPoint PlacedOn(size_t k, double t, bool later);
  // Where the material ends on element k, found taking in the piece
  // [t0, t1] (the tools at t1: `after`); `tail` the air walked after it.
  bool EndIn(size_t k, double t0, double t1, double length, const TTools& after, double tail);
  // Whether either tool, from a to b, comes within `within` of the
  // material (before the run's first material).
  bool Near(const TTools& a, const TTools& b, double within) {
    return Material.PassesWithin(a.Walked, b.Walked, within) ||
           (a.Has && b.Has && Material.PassesWithin(a.Sampled, b.Sampled, within));
  }
  // The air from the run's start to the piece `taking` (on the element
  // that begins `begin` along the path, `length` long), the run's head
  // where it is worth leaving.
  void AddHead(const TPiece& taking, double begin, double length, double nearAt);
  // How many pieces element k is asked in by FindGaps, each no longer than
  // a millimetre as far as the element may run; the piece after p, up to
  // element `last`'s, and the piece before it (false: none).
  int PiecesIn(size_t k) const;
  // How far element k may run, no shorter than it does.
  double MostAlong(size_t k) const;
  // NextPiece sets Each to how far each piece of a new element may run.
  bool NextPiece(TPiece& p, size_t last);
  bool PreviousPiece(TPiece& p) const;
  // Whether the piece takes material, either tool.
  bool Takes(const TPiece& p) {
    const oLCObjectR& e = *Order[p.K];
    return Takes(Tools(PointOf(e, double(p.J) / p.N)), Tools(PointOf(e, double(p.J + 1) / p.N)));
  }
  // The air from the piece `first` to the piece `taking` where the
  // material begins again: a gap where it is worth leaving.
  void AddGap(const TPiece& first, const TPiece& taking);
  // Whether both tools at the start of the piece may stand in air (see
  // there): where either does not, no stretch of air worth leaving holds
  // the piece.
  bool MayRunClear(const TPiece& p);

  TNCGenerator& Gen;
  TOciRun& Run;
  const std::vector<const oLCObjectR*>& Order;
  const machining::Model& Material;
  const double Least, Piece;
  TLayerCursor Cursor;
  // Which tool took material at the piece asked last, and for each tool
  // (walked, other) whether it finished the part there.
  bool SampledFirst = false, Finishing[2] = {false, false};
  // The piece where the run's first material begins (HasFirst).
  bool HasFirst = false;
  TPiece First;
  // FindGaps': how far into the material a tool in air may stand, the
  // least height of the bar's skin, and how far each piece of the element
  // asked may run.
  double Slack = 0, Skin = 0, Each = 0;
};

bool TNCGenerator::TOciScan::FindEnd() {
  // From the run's end, where the other tool's Z lies at its layer's last
  // element walking forward, at its first walking back.
  Cursor.StartAt(!Run.Backward);
  double tail = 0;
  if (Run.Climb.Has) {
    // How far up the climb it takes material, or finishes the part: the
    // highest point from which the rest of it takes nothing.
    const double u = double(Run.Climb.Z), top = double(Run.Climb.Top);
    double lo = double(Run.Climb.Foot), hi = top;
    bool finishing = false;
    if (Cuts({u, lo}, {u, top}, finishing)) {
      for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        finishing = false;
        (Cuts({u, mid}, {u, top}, finishing) ? lo : hi) = mid;
      }
      if (top - hi <= 2 * Gen.Model()->Grid()) hi = top;
      Run.Climb.Until = Extended(hi);
    } else {
      Run.Climb.Until = Run.Climb.Foot;
    }
  }
  // Where the other tool's last step comes to the foot of its layer's
  // climb, the climb is the run's last stretch: air, as it mostly is, it
  // is part of the tail; up a face the run finishes, the run stops where
  // that face's material ends, and the air above is the tail.
  if (!Order.empty()) {
    const size_t k = Order.size() - 1;
    const TTools foot = Tools(PointOf(*Order[k], 1));
    if (foot.Has && Run.AtClimb(Extended(foot.Sampled.U))) {
      const machining::UH top{foot.Sampled.U, double(Run.Climb.Top)};
      if (Run.Climb.Until > Run.Climb.Foot) {
        // Up a face of the part it finishes: the run stops where the
        // climb's material ends, the air above it left out.
        const oLCObjectR& e = *Order[k];
        return EndIn(k, 1, 1, e.ObjType == 0 ? double(PointDistance(e.StartPoint, e.EndPoint)) : ArcLength(e), foot,
                     double(Run.Climb.Top - Run.Climb.Until));
      }
      tail += top.H - foot.Sampled.H;
    }
  }
  for (size_t k = Order.size(); k-- > 0;) {
    const oLCObjectR& e = *Order[k];
    const oMyPoint from = PointOf(e, 0), to = PointOf(e, 1);
    const double length = e.ObjType == 0 ? double(PointDistance(from, to)) : ArcLength(e);
    const int pieces = std::max(1, int(std::ceil(length / Piece)));
    TTools after = Tools(to);
    for (int j = pieces; j-- > 0;) {
      const double t0 = double(j) / pieces, t1 = double(j + 1) / pieces;
      const TTools before = Tools(PointOf(e, t0));
      if (Takes(before, after)) return EndIn(k, t0, t1, length, after, tail);
      tail += length / pieces;
      after = before;
    }
  }
  return false;
}

bool TNCGenerator::TOciScan::EndIn(size_t k, double t0, double t1, double length, const TTools& after, double tail) {
  const oLCObjectR& e = *Order[k];
  const oMyPoint to = PointOf(e, 1);
  // Where the material ends: along a line to a millionth of the piece; an
  // arc the run walks to its end, a line across the profile to the next
  // step.
  const bool within = e.ObjType == 0 && HasZExtent(e, Run.Slack);
  if (!within) {
    Run.StopPoint = to;
    Run.StopIndex = k;
    if (e.ObjType == 0) {
      // Reached by the first step of the next element walked.
      size_t m = k + 1;
      while (m < Order.size() && !HasZExtent(*Order[m], Run.Slack)) ++m;
      if (m >= Order.size() || PointDistance(PointOf(*Order[m], 0), to) > Run.Margin) return true;
      Run.StopIndex = m;
    }
  } else {
    // Within a step or two of the model's positions of an end of the
    // element, that end: the same point whichever way it was drawn. Where
    // the material runs that near to the element's end, nothing nearer
    // need be found.
    const double grid = 2 * Gen.Model()->Grid();
    double lo = t0, hi = t1;
    const double near = 1 - grid / length;
    if (t1 == 1 && near > t0 && Takes(Tools(PointOf(e, near)), after)) lo = hi = 1;
    for (int i = 0; i < 20 && lo < hi; ++i) {
      const double mid = (lo + hi) / 2;
      (Takes(Tools(PointOf(e, mid)), after) ? lo : hi) = mid;
    }
    if ((1 - hi) * length <= grid) hi = 1;
    if (hi * length <= grid) hi = 0;
    Run.StopPoint = PointOf(e, hi);
    // Between its ends, in whole steps of the entry's place along the
    // profile (a diameter's in face turning), on the element: the same
    // point in either unit. The step on, the way it walks: no sliver of
    // the material is left; past the end, that end.
    if (hi > 0 && hi < 1 && e.EndPoint.x != e.StartPoint.x) {
      const Extended place = Gen.EntryPlace(), twice = Gen.FDoor.FaceTurning() ? 2 : 1;
      const Extended q = Run.StopPoint.x * twice / place;
      const bool on = to.x > PointOf(e, 0).x;
      const Extended z = (on ? std::ceil(q - 1e-9L) : std::floor(q + 1e-9L)) * place / twice;
      Run.StopPoint = (on ? z < to.x : z > to.x) ? PointOnLineAtZ(e.StartPoint, e.EndPoint, z) : to;
    }
    // Where the other tool stands at its climb's foot there, it stops at
    // the foot itself: the climb is left out with the rest.
    if (Run.Climb.Has) {
      const Extended z = Run.Backward ? Run.Climb.Z + Run.TD : Run.Climb.Z - Run.TD;
      const Extended lo = std::min(e.StartPoint.x, e.EndPoint.x), hi = std::max(e.StartPoint.x, e.EndPoint.x);
      if (std::fabs(Run.StopPoint.x - z) <= Run.Slack && z >= lo && z <= hi)
        Run.StopPoint = PointOnLineAtZ(e.StartPoint, e.EndPoint, z);
    }
    Run.StopIndex = k;
    tail += (t1 - hi) * length;
  }
  Run.Stops = tail > Gen.AirWorthLeaving();
  // The surface the walked tool stands on there: the way it came the last
  // few steps of the model's stock to where the run stops (from the
  // element before, where it stops at this one's start).
  const double back = 4 * Gen.Model()->Grid();
  const oMyPoint& stop = Run.StopPoint;
  const double at = within ? (stop.x == to.x && stop.y == to.y ? 1 : 0) : 1;
  const double along = within ? double(PointDistance(PointOf(e, 0), stop)) : length;
  oMyPoint earlier = PointOf(e, 0);
  if (along > back)
    earlier = within ? oMyPoint{stop.x - Extended(back / along) * (stop.x - earlier.x),
                                stop.y - Extended(back / along) * (stop.y - earlier.y)}
                     : PointOf(e, at - back / length);
  else if (k > 0)
    earlier = PointOf(*Order[k - 1],
                      std::max(0.0, 1 - back / std::max(back, double(PointDistance(PointOf(*Order[k - 1], 0),
                                                                                   PointOf(*Order[k - 1], 1))))));
  Run.WalkedWay = Way(earlier, stop);
  return true;
}

oMyPoint TNCGenerator::TOciScan::PlacedOn(size_t k, double t, bool later) {
  const oLCObjectR& e = *Order[k];
  const oMyPoint from = PointOf(e, 0), to = PointOf(e, 1), p = PointOf(e, t);
  if (t <= 0 || t >= 1 || e.EndPoint.x == e.StartPoint.x) return p;
  const Extended place = Gen.EntryPlace(), twice = Gen.FDoor.FaceTurning() ? 2 : 1;
  const Extended q = p.x * twice / place;
  const bool on = to.x > from.x;
  const bool up = on == later;
  const Extended z = (up ? std::ceil(q - 1e-9L) : std::floor(q + 1e-9L)) * place / twice;
  if (on ? (z >= to.x || z <= from.x) : (z <= to.x || z >= from.x)) return up == on ? to : from;
  return PointOnLineAtZ(e.StartPoint, e.EndPoint, z);
}

void TNCGenerator::TOciScan::FindHead() {
  Cursor.StartAt(Run.Backward);
  const size_t lastK = std::min(Run.StopIndex, Order.size() - 1);
  const double within = static_cast<double>(Gen.FPlanner.Clearance()) + 2 * Gen.Model()->Grid() + Gen.EntryPlace();
  // From the run's start, in the same pieces, to where either tool first
  // takes material; the air before it from where a tool first comes
  // within the clearance of the material.
  double begin = 0, nearAt = std::numeric_limits<double>::quiet_NaN();
  // Led by tool X, the approach leaves it at the user's approach point,
  // which need not be where the run begins: a lead-in before the layer
  // (for tool A to reach the start of its own) begins elsewhere, and the
  // first step feeds there. Where the approach point stands near the
  // material, that feed is air before the run's first material too.
  const TWayPoint approached =
      Gen.FHeldApproach.Has && !Gen.FHeldApproach.Plan.Legs.empty() ? Gen.FHeldApproach.Plan.Legs.back().To
                                                                     : Gen.ToolInProfile();
  const oMyPoint start = PointOf(*Order[0], 0);
  const TTools first = Tools(start);
  const machining::UH toolX = Run.Backward ? first.Sampled : first.Walked;
  const double lead = Run.Backward && !first.Has ? 0 : std::hypot(toolX.U - double(approached.U), toolX.H - double(approached.H));
  const machining::UH from{double(approached.U), double(approached.H)};
  if (lead > Gen.Model()->Grid() && Material.PassesWithin(from, from, within)) nearAt = -lead;
  for (size_t k = 0; k <= lastK; ++k) {
    const oLCObjectR& e = *Order[k];
    const double length = e.ObjType == 0 ? double(PointDistance(e.StartPoint, e.EndPoint)) : ArcLength(e);
    const int n = std::max(1, int(std::ceil(length / Piece)));
    // Each piece's end is the next one's start: the tools there are found
    // once.
    TTools before = Tools(PointOf(e, 0));
    for (int j = 0; j < n; ++j) {
      const TTools after = Tools(PointOf(e, double(j + 1) / n));
      if (Takes(before, after)) {
        HasFirst = true;
        First = {k, j, n};
        if (k > 0 || j > 0 || nearAt < 0) AddHead({k, j, n}, begin, length, nearAt);
        return;
      }
      if (std::isnan(nearAt) && Near(before, after, within)) nearAt = begin + double(j) / n * length;
      before = after;
    }
    begin += length;
  }
}

void TNCGenerator::TOciScan::AddHead(const TPiece& taking, double begin, double length, double nearAt) {
  const size_t k = taking.K;
  const oLCObjectR& e = *Order[k];
  const double t0 = double(taking.J) / taking.N;
  // Where the air ends: the start of the piece that takes; before an arc
  // or a line across the profile, at its start.
  const oMyPoint to = Stepped(k) && e.ObjType == 0 ? PlacedOn(k, t0, false) : PointOf(e, 0);
  const double toAt = begin + (to == PointOf(e, 0) ? 0 : t0 * length);
  if (toAt - nearAt > Gen.AirWorthLeaving()) Run.Head = {true, k, to};
}

bool TNCGenerator::TOciScan::MayRunClear(const TPiece& p) {
  // A tool in air stands above the material, on the bar's own skin (which
  // no run finishes), or in a bore below it. One that runs along the
  // surface an earlier run left below the skin may finish the part there:
  // asked no further, it is written as it comes. The material's top at
  // the stock's position nearest the tool: a step of the model off at
  // most, where the tops beside a wall differ. The walked tool first: the
  // other is looked up on its layer only where that one may stand in air.
  const oMyPoint at = PointOf(*Order[p.K], double(p.J) / p.N);
  auto clear = [&](double u, double h) {
    double top = 0, inner = 0;
    if (!Material.NearestMaterial(u, top, inner) || !(inner < top)) return true;
    return h > top + Slack || h >= Skin || h <= inner;
  };
  if (!clear(double(at.x), double(at.y))) return false;
  const TTools t = Tools(at);
  return !t.Has || clear(t.Sampled.U, t.Sampled.H);
}

inline double TNCGenerator::TOciScan::MostAlong(size_t k) const {
  // An arc no farther than half a circle on its chord (the run walks none
  // longer).
  const oLCObjectR& e = *Order[k];
  const double dz = double(e.EndPoint.x - e.StartPoint.x), dh = double(e.EndPoint.y - e.StartPoint.y);
  const double chord = std::sqrt(dz * dz + dh * dh);
  return e.ObjType == 0 ? chord : chord * std::numbers::pi / 2;
}

int TNCGenerator::TOciScan::PiecesIn(size_t k) const {
  const double most = MostAlong(k);
  return most <= Piece ? 1 : int(std::ceil(most / Piece));
}

inline bool TNCGenerator::TOciScan::NextPiece(TPiece& p, size_t last) {
  if (p.J + 1 < p.N) {
    ++p.J;
    return true;
  }
  if (p.K >= last) return false;
  const double most = MostAlong(p.K + 1);
  const int n = most <= Piece ? 1 : int(std::ceil(most / Piece));
  p = {p.K + 1, 0, n};
  Each = most / n;
  return true;
}

bool TNCGenerator::TOciScan::PreviousPiece(TPiece& p) const {
  if (p.J > 0) {
    --p.J;
    return true;
  }
  if (p.K == 0) return false;
  const int n = PiecesIn(p.K - 1);
  p = {p.K - 1, n - 1, n};
  return true;
}

void TNCGenerator::TOciScan::FindGaps() {
  if (!HasFirst) return;
  const size_t lastK = std::min(Run.StopIndex, Order.size() - 1);
  Slack = Least + Material.Digit();
  Skin = double(Gen.FPlanner.StockAway()) - Slack;
  // A stretch of air worth leaving runs farther than `worth`, and both
  // tools stand clear of the material all along it: it holds one of the
  // places asked, no farther apart than that along the pieces (each as
  // long as it may run). Only where both may stand in air there are the
  // pieces asked one by one, back and on from it, to where the material
  // ends and begins again.
  const double apart = Gen.AirWorthLeaving() * (1 - 1e-6);
  // The piece where the first material begins, in these pieces; the last
  // piece known to take material.
  TPiece p{First.K, 0, PiecesIn(First.K)};
  p.J = std::min(p.N - 1, int(double(First.J) / First.N * p.N));
  TPiece from = p;
  auto after = [](const TPiece& a, const TPiece& b) { return a.K > b.K || (a.K == b.K && a.J > b.J); };
  Each = MostAlong(p.K) / p.N;
  double since = 0;
  while (NextPiece(p, lastK)) {
    if (since + Each < apart) {
      since += Each;
      continue;
    }
    since = 0;
    if (!MayRunClear(p) || Takes(p)) continue;
    // In air: back to where the material ends, on to where it begins
    // again (none: the run's air goes on to where it stops).
    TPiece first = p;
    for (TPiece q = p; PreviousPiece(q) && after(q, from) && !Takes(q);) first = q;
    TPiece taking = p;
    bool found = false;
    while (!found && NextPiece(taking, lastK)) found = Takes(taking);
    if (!found) return;
    AddGap(first, taking);
    from = p = taking;
    Each = MostAlong(p.K) / p.N;
  }
}

void TNCGenerator::TOciScan::AddGap(const TPiece& first, const TPiece& taking) {
  const size_t k = taking.K;
  const oLCObjectR& e = *Order[k];
  const double t0 = double(taking.J) / taking.N;
  TOciRun::TGap g;
  // Where the stretch ends: the start of the piece that takes; before an
  // arc or a line across the profile, at its start.
  g.In = {true, k, Stepped(k) && e.ObjType == 0 ? PlacedOn(k, t0, false) : PointOf(e, 0)};
  const double toT = g.In.To == PointOf(e, 0) ? 0 : t0;
  // Where it begins: the start of its first piece, on the line; at the end
  // of an arc, or at the start of the first element stepped after a line
  // across the profile.
  size_t m = first.K;
  double t = double(first.J) / first.N;
  if (Order[m]->ObjType != 0 && t > 0) t = 1;
  if (!Stepped(m)) {
    while (m < k && !Stepped(m)) ++m;
    t = 0;
    if (!Stepped(m)) return;
  }
  g.FromIndex = m;
  g.From = Order[m]->ObjType == 0 ? PlacedOn(m, t, true) : PointOf(*Order[m], t);
  const double fromT = g.From == PointOf(*Order[m], 0) ? 0 : t;
  if (m > k || (m == k && !(fromT < toT))) return;
  // How far the walked tool runs from one to the other.
  auto length = [&](size_t j) {
    const oLCObjectR& f = *Order[j];
    return f.ObjType == 0 ? double(PointDistance(f.StartPoint, f.EndPoint)) : ArcLength(f);
  };
  double air = (toT - fromT) * length(m);
  if (m < k) {
    air = (1 - fromT) * length(m) + toT * length(k);
    for (size_t j = m + 1; j < k; ++j) air += length(j);
  }
  // The way the walked tool came there, as to the run's end.
  const double back = 4 * Gen.Model()->Grid(), along = length(m);
  oMyPoint earlier = PointOf(*Order[m], 0);
  if (t * along > back)
    earlier = PointOf(*Order[m], t - back / along);
  else if (m > 0)
    earlier = PointOf(*Order[m - 1], std::max(0.0, 1 - back / std::max(back, length(m - 1))));
  g.WalkedWay = Way(earlier, g.From);
  if (air > Gen.AirWorthLeaving()) Run.Gaps.push_back(g);
}

void TNCGenerator::FindOciTail(TOciRun& run, const std::vector<const oLCObjectR*>& order) {
  TOciScan scan(*this, run, order);
  run.Head = {};
  run.Gaps.clear();
  run.NextGap = 0;
  if (scan.FindEnd()) {
    scan.FindHead();
    scan.FindGaps();
  }
  run.TailStops = run.Stops;
  run.TailIndex = run.StopIndex;
  run.TailPoint = run.StopPoint;
  run.TailWay = run.WalkedWay;
}

bool TNCGenerator::WayOnFrom(TOciRun& run, bool home, const TWayPoint& x, Extended aHeight) {
  if (!home) return PlanOciEntry(run, false, x, aHeight);
  // The way home, tool A where the step leaves it: planned once, kept for
  // the way that follows.
  const TWayPlanner& ways = ReadBeforeAsking();
  const double kept = FListing.ToolAHeight();
  FListing.SetToolAHeight(aHeight);
  std::vector<Extended> levels = HomeLevels(x.H);
  TWayPlan plan = ways.Clearest(x, FPlanner.Home(), levels);
  FListing.SetToolAHeight(kept);
  if (!ways.Clear(plan)) return false;
  FKeptHome = {true, x, aHeight, std::move(levels), std::move(plan)};
  return true;
}

void TNCGenerator::NextOciStop(TOciRun& run) {
  if (run.NextGap < run.Gaps.size()) {
    const TOciRun::TGap& g = run.Gaps[run.NextGap];
    run.Stops = true;
    run.StopIndex = g.FromIndex;
    run.StopPoint = g.From;
    run.WalkedWay = g.WalkedWay;
  } else {
    run.Stops = run.TailStops;
    run.StopIndex = run.TailIndex;
    run.StopPoint = run.TailPoint;
    run.WalkedWay = run.TailWay;
  }
  run.WatchNext();
}

bool TNCGenerator::StepOciToolsOff(TOciRun& run, bool home) {
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  const Extended aHeight = FPlanner.ToolAHeight();
  if (!std::isfinite(static_cast<double>(aHeight))) return false;
  const TWayPoint x = ToolInProfile();
  const machining::UH px{double(x.U), double(x.H)}, pa{double(x.U + run.TD), double(aHeight)};
  const bool back = run.Backward;
  // The walked tool and the other one.
  const machining::UH& pw = back ? pa : px;
  const machining::UH& ps = back ? px : pa;
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double off = StepOffLength();
  // The walked tool's surface along one axis, as a step off it reads it.
  const machining::UH& w = run.WalkedWay;
  const double length = std::hypot(w.U, w.H);
  const bool alongU = std::fabs(w.U) >= std::fabs(w.H) - 1e-3 * length;
  const double du = alongU ? (w.U > 0 ? 1.0 : -1.0) : 0, dh = alongU ? 0 : (w.H > 0 ? 1.0 : -1.0);
  // A tool's step from p by (su, sh): not past the axis onto the far side
  // of the part, clear of the material by the clearance, and no deeper
  // into it than it stands.
  auto clearStep = [&](const machining::UH& p, double su, double sh) {
    const machining::UH e{p.U + su, p.H + sh};
    if (FPlanner.Door().MachineX(TWayPoint{e.U, e.H}) < 0) return false;
    return !material.PassesWithin(e, e, clearance) &&
           !(material.DepthAlong(p, e) > material.DepthAlong(p, p) + material.Digit());
  };
  // Straight off the walked tool's surface, either side, else at 45
  // degrees back from where the material ended, else on.
  const double steps[][2] = {{-dh, du}, {dh, -du}, {-dh - du, du - dh}, {dh - du, -du - dh},
                             {-dh + du, du + dh}, {dh + du, -du + dh}};
  for (const auto& s : steps) {
    const double su = s[0] * off, sw = s[1] * off;
    if (!clearStep(pw, su, sw)) continue;
    // The other tool as far the same way, else straight off its own
    // surface either side, else along the profile alone: one word moves
    // both along it.
    for (double so : {sw, off, -off, 0.0}) {
      if (!clearStep(ps, su, so)) continue;
      double sx = back ? so : sw, sa = back ? sw : so;
      TWayPoint e{x.U + su, x.H + sx};
      double along = su, walkedBy = sw;
      if (!home) {
        // The way in beside the path after the air stands in whole steps of
        // the entry's place: so does the step that leads to it, and the way
        // meets it with no leg of a rounding's length.
        const machining::Door& door = FPlanner.Door();
        const Extended place = EntryPlace();
        auto placed = [&](const TWayPoint& p) {
          return door.InProfile<TWayPoint>(std::nearbyint(door.MachineZ(p) / place) * place,
                                           std::nearbyint(2 * door.MachineX(p) / place) * place / 2);
        };
        e = placed(e);
        along = double(e.U - x.U);
        sx = double(e.H - x.H);
        sa = double(placed({e.U, Extended(pa.H + sa)}).H) - pa.H;
        walkedBy = back ? sa : sx;
        so = back ? sx : sa;
        if (!clearStep(pw, along, walkedBy) || !clearStep(ps, along, so)) continue;
      }
      if (!WayOnFrom(run, home, e, Extended(pa.H + sa))) continue;
      TOciSample sample;
      sample.Has = true;
      sample.Height = ps.H + so;
      const oMyPoint walked{pw.U + along, pw.H + walkedBy};
      EmitOciLine(run, walked, back ? walked.x - run.TD : walked.x + run.TD, sample);
      return true;
    }
  }
  return false;
}

bool TNCGenerator::PlanOciEntry(TOciRun& run, bool head, const TWayPoint& x, Extended aHeight) {
  if (!std::isfinite(static_cast<double>(aHeight))) return false;
  const TOciRun::THead& g = head ? run.Head : run.Gaps[run.NextGap].In;
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  const machining::Door& door = FPlanner.Door();
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const bool back = run.Backward;
  const Extended td = run.TD;
  const Extended step = EntryPlace();
  const double grid = Model()->Grid();
  // Where the feed in takes each tool: the walked one to the head's end,
  // the other where its layer is there. Without one, it keeps the height
  // the way leaves it at, as every step of the run has it. The run's own
  // look-up answers: setting one up for the layer costs more than all this.
  TLayerCursor& cursor = *run.Cursor;
  const Extended sampleZ = back ? g.To.x - td : g.To.x + td;
  oMyPoint q{std::clamp(sampleZ, run.SampledFrom, run.SampledUpTo), 0};
  const bool has = !run.Outside(sampleZ) && cursor.HeightAt(q);
  auto uh = [](Extended u, Extended h) { return machining::UH{double(u), double(h)}; };
  // The walked tool's point and the other's, and each tool's own: tool A
  // stands the tools' distance on from tool X.
  const machining::UH walkedTo = uh(g.To.x, g.To.y), sampledTo = uh(sampleZ, q.y);
  // Where a tool's path begins at the foot of a face across the profile
  // (a diameter along from the bar's face or a shoulder), with less of the
  // material over it than the way in stands off, the tool comes to the
  // top of that corner and feeds down the face to its path, taking
  // nothing: beside the path itself it would stand within the clearance
  // of what the path takes. All of what stands over the path there is
  // stock: the part lies below it.
  const double dir = back ? -1 : 1;
  auto cornerTop = [&](const machining::UH& p) {
    double top = 0, inner = 0, floor = 0, ceiling = 0;
    const double ahead = p.U + dir * grid;
    if (material.FinishedPart().Empty()) return p;
    material.FinishedPart().Band(ahead, floor, ceiling);
    if (material.NearestMaterial(ahead, top, inner) && p.H >= ceiling - double(step) &&
        top > p.H + double(step) && material.DepthAlong({p.U, top}, p) <= double(step))
      return machining::UH{p.U, top};
    return p;
  };
  const Extended off = StepOffLength();
  auto placed = [&](const TWayPoint& p) {
    return door.InProfile<TWayPoint>(std::nearbyint(door.MachineZ(p) / step) * step,
                                     std::nearbyint(2 * door.MachineX(p) / step) * step / 2);
  };
  for (const bool corner : {false, true}) {
    machining::UH walkedAt = walkedTo, sampledAt = sampledTo;
    if (corner) {
      walkedAt = cornerTop(walkedTo);
      if (has) sampledAt = cornerTop(sampledTo);
      if (walkedAt.H == walkedTo.H && sampledAt.H == sampledTo.H) continue;
    }
    // The tools' points: tool X, tool A, and whether each has a height of
    // its own there.
    const machining::UH xr = back ? sampledAt : walkedAt, ar = back ? walkedAt : sampledAt;
    const bool xHas = back ? has : true, aHas = back ? true : has;
    // Beside the path, the post's clearance and a margin off it, in whole
    // steps of the entry's place: the same point in either unit.
    // A tool whose point there lies farther from the material than the
    // clearance comes to that point's own height: it feeds through no air
    // to it.
    const double within = clearance + 2 * grid + double(step);
    const bool xNear = material.PassesWithin(xr, xr, within), aNear = material.PassesWithin(ar, ar, within);
    // Straight over a point that stands clear above the material already
    // (a lead-in drawn over the bar's skin), a tool comes only as high as
    // keeps it the step off from the material: higher, its feed in would
    // run through air before it came within the clearance.
    const double xRise = xNear && xHas ? RiseOver(material, xr, off, 2 * grid + double(step)) : double(off);
    const double aRise = aNear && aHas ? RiseOver(material, ar, off, 2 * grid + double(step)) : double(off);
    // Straight over the point, else beside it on the side the run comes
    // from first, else on the other.
    for (const double side : {0.0, -dir, dir}) {
      TWayPoint xe = placed({xr.U + side * off, xr.H + (xNear || !xHas ? (side == 0 ? xRise : off) : 0)});
      Extended aeH = placed({xe.U, ar.H + (aNear || !aHas ? (side == 0 ? aRise : off) : 0)}).H;
      // Tool A comes down with tool X, as far as tool X, where that keeps it
      // clear above its own point.
      if (aHas && xe.H < aeH && !(xe.H < ar.H)) {
        const machining::UH with = uh(xe.U + td, xe.H);
        if (!material.PassesWithin(with, with, clearance)) aeH = xe.H;
      }
      // A tool beyond its layer's end keeps clear at the height it stands
      // at, where that is no lower than the other's.
      if (!aHas) aeH = std::max(aHeight, xe.H);
      // Both tools standing where that height rounds to stay there: the
      // rounding is no leg of a way.
      if (std::fabs(double(aeH - x.H)) <= double(step) / 2 && std::fabs(double(aHeight - x.H)) <= double(step) / 2)
        aeH = x.H;
      if (!xHas) xe.H = std::max(x.H, aeH);
      const machining::UH xb = uh(xe.U, xe.H), ab = uh(xe.U + td, aeH);
      // Neither tool beside the path past the axis, on the far side of the
      // part (a face's foot at the centre, in face turning).
      if (door.MachineX(TWayPoint{xe.U, xe.H}) < 0 || door.MachineX(TWayPoint{xe.U + td, aeH}) < 0 ||
          door.MachineX(TWayPoint{xe.U, aeH}) < 0)
        continue;
      const machining::UH xt = xHas ? xr : uh(xr.U, xe.H), at = aHas ? ar : uh(ar.U, aeH);
      if (material.PassesWithin(xb, xb, clearance) || material.PassesWithin(ab, ab, clearance)) continue;
      if (material.DepthAlong(xb, xt) > double(step) || material.DepthAlong(ab, at) > double(step)) continue;
      // Both come at tool A's height there, tool X then on alone to its own.
      const TWayPoint level{xe.U, aeH};
      const machining::UH lu = uh(level.U, level.H);
      if (level.H != xe.H && material.PassesWithin(lu, xb, clearance)) continue;
      const double kept = FListing.ToolAHeight();
      FListing.SetToolAHeight(aHeight);
      TWayPlan plan;
      const bool clear = WayToEntry(ways, x, level, plan, true);
      FListing.SetToolAHeight(kept);
      if (!clear) continue;
      // Tool A on the legs it rides along: clear of the material as tool X
      // is (the planner holds it to the fixtures alone). A tool A below the
      // way's level rides up to it.
      Extended a = aHeight;
      const bool aThere = a >= plan.Level;
      bool aClear = true;
      for (const TWayLeg& leg : plan.Legs) {
        const bool carries = leg.CarriesA || (leg.Kind == TWayLeg::Kind::Up && !aThere);
        if (!carries) continue;
        aClear = aClear && !material.PassesWithin(uh(leg.From.U + td, a), uh(leg.To.U + td, leg.To.H), clearance);
        a = leg.To.H;
      }
      // Where the legs leave tool A elsewhere, it comes to its height alone.
      const bool aToo = std::fabs(double(a - aeH)) > double(step) / 4;
      if (aToo) aClear = aClear && !material.PassesWithin(uh(level.U + td, a), ab, clearance);
      if (!aClear) continue;
      TOciRun::TEntry& entry = run.Entry;
      entry.In = g;
      entry.Plan = std::move(plan);
      entry.AToo = aToo;
      entry.XAlone = level.H != xe.H;
      entry.Level = level;
      entry.Beside = xe;
      entry.Corner = corner;
      entry.Walked = {Extended(walkedAt.U), Extended(walkedAt.H)};
      entry.Sample = TOciSample();
      if (has) {
        entry.Sample.Has = entry.Sample.Fresh = true;
        entry.Sample.Height = sampledAt.H;
      }
      return true;
    }
  }
  return false;
}

void TNCGenerator::EmitOciEntry(TOciRun& run) {
  const TOciRun::TEntry& entry = run.Entry;
  EmitWayLegs(entry.Plan);
  if (entry.AToo) EmitRapidLeg(entry.Level, false, true);
  if (entry.XAlone) EmitRapidLeg(entry.Beside, false, false);
  const TOciRun::THead& g = entry.In;
  // The feed in: both tools from beside the path to it, in one line of the
  // run (over the top of a corner, and down its face in another); the
  // run's steps before there are left out.
  FEntering = false;
  const Extended sampleZ = run.Backward ? g.To.x - run.TD : g.To.x + run.TD;
  TOciSample sample;
  SampleOci(run, sampleZ, sample);
  if (!sample.Fresh) sample = TOciSample();
  if (entry.Corner) EmitOciLine(run, entry.Walked, sampleZ, entry.Sample);
  EmitOciLine(run, g.To, sampleZ, sample);
  run.Skipping = true;
  run.SkipIndex = g.ToIndex;
  run.SkipTo = g.To;
  run.WatchNext();
  if (FListing.Checking()) FListing.Check().FeedLeftOut();
}
