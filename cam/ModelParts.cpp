#include "cam/ModelParts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>

namespace machining {

// ---- the finished part ----------------------------------------------------

double Part::Element::DistanceTo(double u, double h) const {
  double best = std::min(std::hypot(u - Su, h - Sh), std::hypot(u - Eu, h - Eh));
  if (!Arc) {
    const double du = Eu - Su, dh = Eh - Sh, len2 = du * du + dh * dh;
    const double t = len2 > 0 ? ((u - Su) * du + (h - Sh) * dh) / len2 : 0;
    if (t > 0 && t < 1) best = std::min(best, std::hypot(u - (Su + t * du), h - (Sh + t * dh)));
    return best;
  }
  const double d = std::hypot(u - Cu, h - Ch);
  if (d == 0) return best;
  // The nearest point of the circle lies on the arc when it lies in the
  // arc's u range on the side of the centre the arc takes.
  const double qu = Cu + R * (u - Cu) / d, qh = Ch + R * (h - Ch) / d;
  if (qu >= Lo && qu <= Hi && ((qh >= Ch) == Upper)) best = std::min(best, std::fabs(d - R));
  return best;
}

double Part::Element::FarthestAlong(double a, double ha, double b, double hb) const {
  const double none = std::numeric_limits<double>::infinity();
  if (!Arc) return none;
  // Where the circle's nearest point lies on the arc for both ends of a
  // path that keeps clear of the centre, it does for every point between
  // them: their angle about the centre turns one way along the line, by
  // less than half a turn. Each point then lies as far from the arc as
  // from the circle, which is farthest where the path comes nearest the
  // centre, or at an end.
  auto onArc = [&](double u, double h, double& d) {
    d = std::sqrt((u - Cu) * (u - Cu) + (h - Ch) * (h - Ch));
    if (!(d > R / 2)) return false;
    const double qu = Cu + R * (u - Cu) / d, qh = Ch + R * (h - Ch) / d;
    return qu >= Lo && qu <= Hi && (qh >= Ch) == Upper;
  };
  double da = 0, db = 0;
  if (!onArc(a, ha, da) || !onArc(b, hb, db)) return none;
  const double du = b - a, dh = hb - ha, length2 = du * du + dh * dh;
  const double t = length2 > 0 ? std::clamp(((Cu - a) * du + (Ch - ha) * dh) / length2, 0.0, 1.0) : 0;
  const double nu = a + t * du - Cu, nh = ha + t * dh - Ch, nearest = std::sqrt(nu * nu + nh * nh);
  if (!(nearest > R / 2)) return none;
  return std::max({R - nearest, da - R, db - R});
}

bool Part::InsideLayer(const oLCObject& layer) {
  // The side the approach elements come from: each from its free end (the
  // first element's start, the last one's end) to the profile.
  if (layer.size() < 3) return false;
  bool above = false, below = false;
  for (const auto& [from, to] : {std::pair{layer.front().StartPoint, layer.front().EndPoint},
                                 std::pair{layer.back().EndPoint, layer.back().StartPoint}}) {
    const double free = double(from.y), onProfile = double(to.y);
    if (!std::isfinite(free) || !std::isfinite(onProfile) || onProfile <= 0) continue;
    above = above || free > onProfile;
    below = below || free < onProfile;
  }
  return below && !above;
}

Part::Part(const oLCObject& layer, bool bores) : FLayer(&layer) {
  FInside = bores && InsideLayer(layer);
  FElements.reserve(layer.size());
  for (size_t k = 1; k + 1 < layer.size(); ++k) {
    const oLCObjectR& src = layer[k];
    Element e;
    e.Su = double(src.StartPoint.x);
    e.Sh = double(src.StartPoint.y);
    e.Eu = double(src.EndPoint.x);
    e.Eh = double(src.EndPoint.y);
    if (!std::isfinite(e.Su) || !std::isfinite(e.Sh) || !std::isfinite(e.Eu) || !std::isfinite(e.Eh)) continue;
    e.Lo = std::min(e.Su, e.Eu);
    e.Hi = std::max(e.Su, e.Eu);
    e.Arc = src.ObjType != 0;
    if (e.Arc) {
      e.Cu = double(src.Center.x);
      e.Ch = double(src.Center.y);
      e.R = std::hypot(e.Su - e.Cu, e.Sh - e.Ch);
      e.Upper = src.Radius >= 0;
      if (!std::isfinite(e.R)) continue;
    }
    FElements.push_back(e);
  }
  // Most layers are drawn along the axis, one way or the other: their
  // elements come in order already, which a stable sort would leave as
  // they are, or each begins before the one ahead of it, which it would
  // turn round.
  auto before = [](const Element& a, const Element& b) { return a.Lo < b.Lo; };
  if (std::adjacent_find(FElements.begin(), FElements.end(),
                         [&](const Element& a, const Element& b) { return !before(b, a); }) == FElements.end())
    std::reverse(FElements.begin(), FElements.end());
  else if (!std::is_sorted(FElements.begin(), FElements.end(), before))
    std::stable_sort(FElements.begin(), FElements.end(), before);
  double hi = kNone;
  FHiSoFar.reserve(FElements.size());
  for (const Element& e : FElements) FHiSoFar.push_back(hi = std::max(hi, e.Hi));
  if (!FElements.empty()) {
    FFirst = FElements.front().Lo;
    FLast = hi;
    const size_t steps = FElements.size();
    const double width = (FLast - FFirst) / static_cast<double>(steps);
    if (width > 0 && std::isfinite(width)) {
      FStepAt.resize(steps + 1);
      FStepFrom.resize(steps + 1);
      // The steps rise (none past the end): one sweep finds them all.
      size_t from = 0;
      for (size_t b = 0; b <= steps; ++b) {
        FStepAt[b] = b == steps ? FLast : std::min(FLast, FFirst + static_cast<double>(b) * width);
        while (from < FHiSoFar.size() && FHiSoFar[from] < FStepAt[b]) ++from;
        FStepFrom[b] = from;
      }
    }
  }
  // An end face is one in either turning mode: a bar's end face down to
  // the axis, a disc's rim or a hole's wall down towards its back. Where
  // heights are radii no foot lies below the axis.
  FRadii = bores;
  FindEndFaces(layer);
}

Extended Part::LineHeightAtZ(const oLCObjectR& element, Extended z) {
  const oMyPoint& s = element.StartPoint;
  const oMyPoint& e = element.EndPoint;
  if (e.x == s.x) return e.y;
  return s.y + (z - s.x) * (e.y - s.y) / (e.x - s.x);
}

Extended Part::ArcHeightAtZ(const oLCObjectR& element, Extended z) {
  const oMyPoint& s = element.StartPoint;
  const oMyPoint& c = element.Center;
  return ArcHeightAtZ(element, z, std::sqrt((s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y)));
}

Extended Part::ElementHeightWithin(const oLCObjectR& e, Extended lo, Extended hi, Extended none) {
  const Extended a = std::max(lo, std::min(e.StartPoint.x, e.EndPoint.x));
  const Extended b = std::min(hi, std::max(e.StartPoint.x, e.EndPoint.x));
  if (!(a <= b)) return none;
  if (e.StartPoint.x == e.EndPoint.x) return std::max(e.StartPoint.y, e.EndPoint.y);
  if (e.ObjType == 0) return std::max(LineHeightAtZ(e, a), LineHeightAtZ(e, b));
  // An arc is highest over its centre where that lies between the ends
  // asked (elements run left to right, one height over each Z).
  Extended top = std::max(ArcHeightAtZ(e, a), ArcHeightAtZ(e, b));
  if (a < e.Center.x && e.Center.x < b) top = std::max(top, ArcHeightAtZ(e, e.Center.x));
  return top;
}

bool Part::LayerHeightAtZ(const oLCObject& layer, oMyPoint& point) {
  for (const oLCObjectR& e : layer) {
    if (e.StartPoint.x <= point.x && point.x <= e.EndPoint.x) {
      point.y = e.ObjType == 0 ? LineHeightAtZ(e, point.x) : ArcHeightAtZ(e, point.x);
      return true;
    }
  }
  return false;
}

void Part::MakeRuns() const {
  FRunsMade = true;
  const oLCObject& layer = *FLayer;
  // Whole runs only: the elements behind the last one are asked one by one.
  for (size_t first = 1; first + kRun + 1 <= layer.size(); first += kRun) {
    Run run{std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
            -std::numeric_limits<Extended>::infinity()};
    for (size_t k = first; k < first + kRun; ++k) {
      const oLCObjectR& e = layer[k];
      const Extended a = std::min(e.StartPoint.x, e.EndPoint.x), b = std::max(e.StartPoint.x, e.EndPoint.x);
      run.Lo = std::min(run.Lo, a);
      run.Hi = std::max(run.Hi, b);
      // Wholly within the span asked, an element is asked over its own.
      run.Top = std::max(run.Top, ElementHeightWithin(e, a, b, run.Top));
    }
    FRuns.push_back(run);
  }
  FRunsRise = true;
  for (size_t r = 1; r < FRuns.size() && FRunsRise; ++r)
    FRunsRise = FRuns[r].Lo >= FRuns[r - 1].Lo && FRuns[r].Hi >= FRuns[r - 1].Hi;
}

Extended Part::Highest(Extended lo, Extended hi, Extended none) const {
  Extended top = none;
  for (const auto& profile : FProfiles) top = std::max(top, profile->Highest(lo, hi, top));
  if (!FProfiles.empty() || !FLayer) return top;
  if (!FRunsMade) MakeRuns();
  const oLCObject& layer = *FLayer;
  size_t k = 1;
  // Runs in order along Z: the first that reaches lo is searched for, and
  // the walk over the runs ends at the first that begins past hi. Those
  // passed over lie wholly outside [lo, hi], as the walk would find them.
  size_t runsEnd = FRuns.size();
  if (FRunsRise && lo <= hi) {
    const auto reaching = std::partition_point(FRuns.begin(), FRuns.end(), [&](const Run& r) { return r.Hi < lo; });
    runsEnd = static_cast<size_t>(std::partition_point(reaching, FRuns.end(), [&](const Run& r) { return !(r.Lo > hi); }) -
                                  FRuns.begin());
    k = 1 + static_cast<size_t>(reaching - FRuns.begin()) * kRun;
  }
  for (; k + 1 < layer.size(); ++k) {
    // Past the runs that may reach [lo, hi]: on to the elements behind the
    // last whole run.
    if ((k - 1) / kRun >= runsEnd && (k - 1) / kRun < FRuns.size()) k = 1 + FRuns.size() * kRun;
    if (k + 1 >= layer.size()) break;
    if ((k - 1) % kRun == 0 && (k - 1) / kRun < FRuns.size()) {
      const Run& run = FRuns[(k - 1) / kRun];
      const bool outside = !(lo <= hi) || run.Hi < lo || run.Lo > hi;
      if (outside || (lo <= run.Lo && run.Hi <= hi)) {
        if (!outside) top = std::max(top, run.Top);
        k += kRun - 1;
        continue;
      }
    }
    top = std::max(top, ElementHeightWithin(layer[k], lo, hi, top));
  }
  return top;
}

size_t Part::SearchReaching(double u) const {
  // Between two steps the answer lies between theirs: the search is that
  // long. Where the guessed step does not hold u (rounding, or u outside
  // the span), the whole list is searched.
  if (!FStepAt.empty() && u >= FFirst && u <= FLast) {
    const size_t steps = FStepAt.size() - 1;
    size_t b = static_cast<size_t>((u - FFirst) / (FLast - FFirst) * static_cast<double>(steps));
    if (b >= steps) b = steps - 1;
    if (FStepAt[b] <= u && u <= FStepAt[b + 1])
      return static_cast<size_t>(std::lower_bound(FHiSoFar.begin() + static_cast<std::ptrdiff_t>(FStepFrom[b]),
                                                  FHiSoFar.begin() + static_cast<std::ptrdiff_t>(FStepFrom[b + 1]), u) -
                                 FHiSoFar.begin());
  }
  return static_cast<size_t>(std::lower_bound(FHiSoFar.begin(), FHiSoFar.end(), u) - FHiSoFar.begin());
}

Part::Part(const std::vector<const oLCObject*>& layers, bool bores) {
  std::vector<std::shared_ptr<const Part>> profiles;
  for (const oLCObject* layer : layers)
    if (layer) profiles.push_back(std::make_shared<const Part>(*layer, bores));
  *this = Part(profiles);
}

Part::Part(const std::vector<std::shared_ptr<const Part>>& profiles) {
  for (const auto& profile : profiles)
    if (profile && !profile->Empty()) FProfiles.push_back(profile);
  if (FProfiles.size() == 1) {
    // One profile is the part itself: its elements are asked directly.
    const std::shared_ptr<const Part> only = FProfiles.front();
    *this = *only;
    // Its end face ends the part as it would among others: what stands
    // past it above the face's foot is stock, which a feed down that face
    // takes.
    if (FFootLast != kNone) {
      FClosedAbove = FLast;
      FCapAbove = std::max(0.0, FFootLast);
    }
    if (FFootFirst != kNone) {
      FClosedBelow = FFirst;
      FCapBelow = std::max(0.0, FFootFirst);
    }
    return;
  }
  if (FProfiles.empty()) return;
  FFirst = FProfiles.front()->FFirst;
  FLast = FProfiles.front()->FLast;
  for (const auto& p : FProfiles) {
    FFirst = std::min(FFirst, p->FFirst);
    FLast = std::max(FLast, p->FLast);
  }
  // An outside profile whose end face comes down from it ends the part
  // there, above that face's foot (see CapAt); so does one another stands
  // over all along them both, an outline an allowance off it, which goes
  // on past its end no farther than that allowance: what the outline draws
  // there is its allowance beyond the end face, and nothing of the part.
  // Of two such ends the nearer.
  for (const auto& p : FProfiles) {
    double lastFoot = p->FFootLast, firstFoot = p->FFootFirst;
    for (const auto& q : FProfiles) {
      if (q == p || p->FInside || q->FInside) continue;
      if (!(q->FLast > p->FLast) && !(q->FFirst < p->FFirst)) continue;
      const double allowance = StandsOver(*q, *p), touch = 1e-9 * (1 + std::fabs(q->FLast) + std::fabs(q->FFirst));
      if (q->FLast > p->FLast && q->FLast - p->FLast <= allowance + touch) lastFoot = 0;
      if (q->FFirst < p->FFirst && p->FFirst - q->FFirst <= allowance + touch) firstFoot = 0;
    }
    if (lastFoot != kNone && (p->FLast < FClosedAbove || (p->FLast == FClosedAbove && lastFoot < FCapAbove))) {
      FClosedAbove = p->FLast;
      FCapAbove = p->FRadii ? std::max(0.0, lastFoot) : lastFoot;
    }
    if (firstFoot != kNone && (p->FFirst > FClosedBelow || (p->FFirst == FClosedBelow && firstFoot < FCapBelow))) {
      FClosedBelow = p->FFirst;
      FCapBelow = p->FRadii ? std::max(0.0, firstFoot) : firstFoot;
    }
  }
  FFirst = std::max(FFirst, FClosedBelow);
  FLast = std::min(FLast, FClosedAbove);
}

const std::vector<std::vector<std::pair<double, double>>>& Part::Outlines() const {
  if (FOutlinesFound) return FOutline;
  FOutlinesFound = true;
  // Where an outside profile stands over another somewhere along the span
  // they share, and nowhere below it, it is an outline an allowance off it
  // there; beyond that span it may be the part's own surface. A bore's
  // allowance lies towards the axis: there the outline is the profile the
  // other stands over.
  FOutline.assign(FProfiles.size(), {});
  for (size_t a = 0; a < FProfiles.size(); ++a)
    for (size_t b = 0; b < FProfiles.size(); ++b) {
      const Part &q = *FProfiles[a], &p = *FProfiles[b];
      if (a == b || p.FInside != q.FInside) continue;
      const double over = q.FInside ? StandsOver(p, q) : StandsOver(q, p);
      if (over > 1e-9 * (1 + std::fabs(q.FLast) + std::fabs(q.FFirst)))
        FOutline[a].push_back({std::max(p.FFirst, q.FFirst), std::min(p.FLast, q.FLast)});
    }
  return FOutline;
}

double Part::StandsOver(const Part& q, const Part& p) {
  const double lo = std::max(p.FFirst, q.FFirst), hi = std::min(p.FLast, q.FLast);
  if (!(hi > lo)) return -1;
  // At the ends of both profiles' elements over the span they share and
  // half way along each: straight elements between them, and an
  // allowance's arcs beside arcs, keep their order there.
  const double touch = 1e-9 * (1 + std::fabs(hi) + std::fabs(lo));
  double widest = 0;
  // The asks come mostly in order of u, each near the one before: each
  // profile's height is found from where its last was, not searched for.
  size_t atP = 0, atQ = 0;
  const bool profiles = p.FProfiles.empty() && q.FProfiles.empty();
  auto gap = [&](double u) {
    const double hp = profiles ? p.HeightFrom(u, atP) : p.Height(u), hq = profiles ? q.HeightFrom(u, atQ) : q.Height(u);
    if (hp == kNone || hq == kNone || hq < hp - touch) return false;
    widest = std::max(widest, hq - hp);
    return true;
  };
  if (!gap(lo) || !gap(hi)) return -1;
  // Between the ends of straight elements the gap changes linearly; only
  // an arc bulges between its ends. An end shared with the next element
  // is asked once.
  for (const Part* r : {&p, &q}) {
    double asked = lo;
    for (const Element& e : r->FElements) {
      if (e.Hi <= lo) continue;
      if (e.Lo >= hi) break;
      auto ask = [&](double u) {
        if (u == asked || !(u > lo && u < hi)) return true;
        asked = u;
        return gap(u);
      };
      if (!ask(e.Lo) || (e.Arc && !ask((e.Lo + e.Hi) / 2)) || !ask(e.Hi)) return -1;
    }
  }
  return widest;
}

void Part::FindEndFaces(const oLCObject& layer) {
  if (FInside || FElements.empty() || !(FLast > FFirst)) return;
  const double touch = 1e-9 * (1 + std::fabs(FLast) + std::fabs(FFirst));
  // At each end: the profile's own elements ending there, and the approach
  // element from or to it where it runs along that end's face.
  for (const bool last : {false, true}) {
    const double u = last ? FLast : FFirst;
    auto at = [&](double v) { return std::fabs(v - u) <= touch; };
    double top = kNone, foot = kNone;
    bool face = false;
    auto take = [&](double su, double sh, double eu, double eh, bool approach) {
      for (const auto& [v, h] : {std::pair{su, sh}, std::pair{eu, eh}}) {
        if (!at(v) || !std::isfinite(h)) continue;
        if (!approach) top = top == kNone ? h : std::max(top, h);
        foot = foot == kNone ? h : std::min(foot, h);
      }
      face = face || (at(su) && at(eu));
    };
    // Only the elements at that end: from the first on while they begin
    // there, from the last back while the elements up to them reach it.
    const size_t n = FElements.size();
    for (size_t k = 0; !last && k < n && FElements[k].Lo <= u + touch; ++k) {
      const Element& e = FElements[k];
      take(e.Su, e.Sh, e.Eu, e.Eh, false);
    }
    for (size_t k = n; last && k-- > 0 && FHiSoFar[k] >= u - touch;) {
      const Element& e = FElements[k];
      take(e.Su, e.Sh, e.Eu, e.Eh, false);
    }
    for (const oLCObjectR* e : {&layer.front(), &layer.back()})
      if (e->ObjType == 0)
        take(double(e->StartPoint.x), double(e->StartPoint.y), double(e->EndPoint.x), double(e->EndPoint.y), true);
    if (face && top != kNone && foot < top - touch) (last ? FFootLast : FFootFirst) = foot;
  }
}

double Part::Height(double u) const {
  if (!FProfiles.empty()) {
    double lowest = kNone;
    for (const auto& profile : FProfiles) {
      const double h = profile->Height(u);
      if (h != kNone && (lowest == kNone || h < lowest)) lowest = h;
    }
    return lowest != kNone ? std::min(lowest, CapAt(u)) : lowest;
  }
  double best = kNone;
  if (HeightAlone(u, best)) return best;
  const size_t n = FElements.size();
  size_t spanning = 0, last = 0;
  // The elements that may span u: from the first whose range reaches u to
  // the last that begins at or before it.
  for (size_t k = FirstReaching(u); k < n && FElements[k].Lo <= u; ++k) {
    const Element& e = FElements[k];
    if (u < e.Lo || u > e.Hi) continue;
    ++spanning;
    last = k;
    const double h = e.HeightAt(u);
    if (best == kNone || (FInside ? h < best : h > best)) best = h;
  }
  if (spanning == 1) FLastAlone = last;
  return best;
}

double Part::Ceiling(double u) const {
  if (FProfiles.empty()) {
    const double h = Height(u);
    return h == kNone || !FInside ? h : std::numeric_limits<double>::infinity();
  }
  double lowest = kNone;
  for (const auto& profile : FProfiles) {
    double h = kNone;
    if (!profile->HeightAlone(u, h)) h = profile->Height(u);
    if (h == kNone) continue;
    if (profile->FInside) h = std::numeric_limits<double>::infinity();
    if (lowest == kNone || h < lowest) lowest = h;
  }
  return lowest != kNone ? std::min(lowest, CapAt(u)) : lowest;
}

bool Part::AnyInside() const {
  if (FProfiles.empty()) return FInside;
  for (const auto& p : FProfiles)
    if (p->FInside) return true;
  return false;
}

void Part::Band(double u, double& floor, double& ceiling) const {
  floor = kNone;
  ceiling = std::numeric_limits<double>::infinity();
  auto take = [&](const Part& p) {
    const double h = p.Height(u);
    if (h == kNone) return;
    if (p.FInside) floor = floor == kNone ? h : std::max(floor, h);
    else ceiling = std::min(ceiling, h);
  };
  if (FProfiles.empty()) take(*this);
  for (const auto& p : FProfiles) take(*p);
  if (floor != kNone || std::isfinite(ceiling)) ceiling = std::min(ceiling, CapAt(u));
}

double Part::Penetration(double u, double lo, double hi) const {
  if (!(hi > lo)) return Penetration(u, lo);
  if (FProfiles.empty()) return Penetration(u, FInside ? hi : lo);
  // The band at u: above the widest bore, below the deepest outside
  // profile. A span that crosses it lies deepest at its middle, or at one
  // of the span's ends.
  double floor = kNone, ceiling = 0;
  Band(u, floor, ceiling);
  double best = std::max(Penetration(u, lo), Penetration(u, hi));
  if (floor != kNone && std::isfinite(ceiling))
    best = std::max(best, Penetration(u, std::clamp((floor + ceiling) / 2, lo, hi)));
  return best;
}

double Part::Distance(double u, double h, double within, bool finished) const {
  double best = within;
  const std::vector<std::pair<double, double>> none;
  auto take = [&](const Part& p, const std::vector<std::pair<double, double>>& over = {}) {
    p.ForEachOver(u - within, u + within, [&](double, double, const Element& e) {
      for (const auto& [lo, hi] : over)
        if (e.Lo >= lo && e.Hi <= hi) return;
      // Of an element reaching past where the part ends, only what lies
      // within the part's span is its surface.
      if (e.Lo >= FFirst && e.Hi <= FLast) {
        best = std::min(best, e.DistanceTo(u, h));
        return;
      }
      const double lo = std::max(e.Lo, FFirst), hi = std::min(e.Hi, FLast);
      if (!(lo <= hi) || (e.Lo == e.Hi) != (lo == hi)) return;
      Element kept = e;
      const bool rising = e.Su <= e.Eu;
      kept.Lo = lo;
      kept.Hi = hi;
      kept.Su = rising ? lo : hi;
      kept.Eu = rising ? hi : lo;
      kept.Sh = e.HeightAt(kept.Su);
      kept.Eh = e.HeightAt(kept.Eu);
      best = std::min(best, kept.DistanceTo(u, h));
    });
  };
  if (FProfiles.empty()) take(*this);
  for (size_t k = 0; k < FProfiles.size(); ++k) take(*FProfiles[k], finished ? Outlines()[k] : none);
  return best;
}

double Part::Penetration(double u, double h) const {
  if (!FProfiles.empty()) {
    const double cap = CapAt(u);
    if (h >= cap) return 0;
    double least = std::numeric_limits<double>::infinity();
    for (const auto& p : FProfiles) {
      if (p->Height(u) == kNone) continue;
      least = std::min(least, p->Penetration(u, h));
    }
    if (!std::isfinite(least)) return 0;
    least = std::min(least, cap - h);
    // A bore's ends bound the part beside them too: a point past a blind
    // bore's bottom by the listing's last digit lies that close to the
    // part's surface, not as deep as the outside stands above it.
    for (const auto& p : FProfiles) {
      if (!p->FInside || least == 0 || p->Height(u) != kNone) continue;
      p->ForEachOver(u - least, u + least,
                    [&](double, double, const Element& e) { least = std::min(least, e.DistanceTo(u, h)); });
    }
    return least;
  }
  const double wall = Height(u);
  if (wall == kNone || (FInside ? h <= wall : h >= wall)) return 0;
  // The nearest point of the profile lies no farther than the wall stands
  // from the point: only the elements within that reach of u count. The
  // profile's ends are the part's end faces: a point on one (a lead-in
  // that comes down the face) touches the part.
  const double reach = FInside ? h - wall : wall - h;
  double best = std::min({reach, u - FFirst, FLast - u});
  for (size_t k = FirstReaching(u - reach); k < FElements.size() && FElements[k].Lo <= u + reach; ++k)
    best = std::min(best, FElements[k].DistanceTo(u, h));
  return best;
}

// ---- solids the tools keep out of ------------------------------------------

Solid::Solid(std::vector<ZX> outline) {
  // A corner repeated, or the first repeated at the end, is no edge.
  std::vector<ZX> corners;
  for (const ZX& p : outline) {
    if (!std::isfinite(p.z) || !std::isfinite(p.x)) continue;
    if (corners.empty() || corners.back().z != p.z || corners.back().x != p.x) corners.push_back(p);
  }
  while (corners.size() > 1 && corners.front().z == corners.back().z && corners.front().x == corners.back().x)
    corners.pop_back();
  if (corners.size() < 3) return;
  FZLo = FZHi = corners.front().z;
  FXHi = 0;
  for (const ZX& p : corners) {
    FZLo = std::min(FZLo, p.z);
    FZHi = std::max(FZHi, p.z);
    FXHi = std::max(FXHi, std::fabs(p.x));
  }
  FXLo = -FXHi;
  for (double side : {1.0, -1.0}) {
    if (side < 0) FHalf = FEdges.size();
    for (size_t k = 0; k < corners.size(); ++k) {
      const ZX& a = corners[k];
      const ZX& b = corners[(k + 1) % corners.size()];
      FEdges.push_back({{a.z, side * a.x}, {b.z, side * b.x}});
    }
  }
}

bool Solid::Inside(const ZX& p, size_t first, size_t last) const {
  bool in = false;
  for (size_t k = first; k < last; ++k) {
    const ZX& a = FEdges[k].a;
    const ZX& b = FEdges[k].b;
    if ((a.x > p.x) != (b.x > p.x) && p.z < a.z + (p.x - a.x) * (b.z - a.z) / (b.x - a.x)) in = !in;
  }
  return in;
}

double Solid::Distance(const ZX& p, size_t first, size_t last) const {
  double best = std::numeric_limits<double>::infinity();
  for (size_t k = first; k < last; ++k) {
    const ZX& a = FEdges[k].a;
    const ZX& b = FEdges[k].b;
    const double dz = b.z - a.z, dx = b.x - a.x, len2 = dz * dz + dx * dx;
    const double t = len2 > 0 ? std::clamp(((p.z - a.z) * dz + (p.x - a.x) * dx) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.z - (a.z + t * dz), p.x - (a.x + t * dx)));
  }
  return best;
}

double Solid::Depth(const ZX& p) const {
  double depth = 0;
  if (Empty() || p.z < FZLo || p.z > FZHi || p.x < FXLo || p.x > FXHi) return 0;
  for (const auto& [first, last] : {std::pair{size_t(0), FHalf}, std::pair{FHalf, FEdges.size()}})
    if (Inside(p, first, last)) depth = std::max(depth, Distance(p, first, last));
  return depth;
}

namespace {

double PointToSegment(const ZX& p, const ZX& a, const ZX& b) {
  const double dz = b.z - a.z, dx = b.x - a.x, len2 = dz * dz + dx * dx;
  const double t = len2 > 0 ? std::clamp(((p.z - a.z) * dz + (p.x - a.x) * dx) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.z - (a.z + t * dz), p.x - (a.x + t * dx));
}

// Which side of the line through a and b the point c lies on.
double Side(const ZX& a, const ZX& b, const ZX& c) { return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z); }

}  // namespace

double Solid::Clearance(const ZX& a, const ZX& b) const {
  if (Empty()) return std::numeric_limits<double>::infinity();
  // Entering it (deeper than the listing's digits) is less than touching.
  Move m;
  m.motion = 1;
  m.from = a;
  m.to = b;
  ZX where;
  if ((a.z != b.z || a.x != b.x) ? Meets(m, kFixtureTouch, where) : Depth(a) > kFixtureTouch) return -1;
  double best = std::numeric_limits<double>::infinity();
  for (const Edge& e : FEdges) {
    const double s1 = Side(a, b, e.a), s2 = Side(a, b, e.b), s3 = Side(e.a, e.b, a), s4 = Side(e.a, e.b, b);
    if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((s3 < 0 && s4 > 0) || (s3 > 0 && s4 < 0))) return 0;
    best = std::min({best, PointToSegment(a, e.a, e.b), PointToSegment(b, e.a, e.b), PointToSegment(e.a, a, b),
                     PointToSegment(e.b, a, b)});
  }
  return best;
}

double Solid::Highest(double lo, double hi, const Door& door) const {
  double top = kNone;
  for (size_t k = 0; k < FHalf; ++k) {
    const ZX& a = FEdges[k].a;
    const ZX& b = FEdges[k].b;
    const UH pa = door.InProfile(a), pb = door.InProfile(b);
    const double ua = pa.U, ub = pb.U, ha = pa.H, hb = pb.H;
    const double from = std::max(lo, std::min(ua, ub)), to = std::min(hi, std::max(ua, ub));
    if (!(from <= to)) continue;
    if (ua == ub) {
      top = std::max({top, ha, hb});
      continue;
    }
    for (double u : {from, to}) top = std::max(top, ha + (u - ua) * (hb - ha) / (ub - ua));
  }
  return top;
}

double Solid::Clearance(const ZX& p) const {
  if (Empty() || Inside(p, 0, FHalf) || Inside(p, FHalf, FEdges.size())) return 0;
  return Distance(p, 0, FEdges.size());
}

bool Solid::Meets(const Move& m, double touch, ZX& where) const {
  if (Empty()) return false;
  const bool arc = m.motion > 1 && (m.from.z != m.to.z || m.from.x != m.to.x);
  // The path as t runs from 0 to 1: a line, or the arc from its start
  // angle through its sweep (angles as atan2(x, z) about the centre).
  ZX c{};
  double r = 0, a0 = 0, sweep = 0;
  const double two = 2 * std::numbers::pi;
  auto norm = [&](double a) { return std::fmod(std::fmod(a, two) + two, two); };
  const bool ccw = m.motion == 3;
  auto apart = [&](double zLo, double zHi, double xLo, double xHi) {
    return zHi < FZLo - touch || zLo > FZHi + touch || xHi < FXLo - touch || xLo > FXHi + touch;
  };
  // Far from the solid's box the move cannot meet it: a line's box, an
  // arc's circle first (no angle measured), then the arc's own box, its
  // ends and the sides of its circle it passes.
  if (!arc && apart(std::min(m.from.z, m.to.z), std::max(m.from.z, m.to.z), std::min(m.from.x, m.to.x),
                    std::max(m.from.x, m.to.x)))
    return false;
  if (arc) {
    c = ArcCentre(m);
    r = std::hypot(m.from.z - c.z, m.from.x - c.x);
    if (apart(c.z - r, c.z + r, c.x - r, c.x + r)) return false;
    a0 = std::atan2(m.from.x - c.x, m.from.z - c.z);
    const double a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
    sweep = ccw ? norm(a1 - a0) : norm(a0 - a1);
    double zLo = std::min(m.from.z, m.to.z), zHi = std::max(m.from.z, m.to.z);
    double xLo = std::min(m.from.x, m.to.x), xHi = std::max(m.from.x, m.to.x);
    for (int side = 0; side < 4; ++side) {
      const double angle = side * std::numbers::pi / 2;
      const double t = ccw ? norm(angle - a0) : norm(a0 - angle);
      if (!(t <= sweep + 1e-12 || t >= two - 1e-12)) continue;
      if (side == 0) zHi = std::max(zHi, c.z + r);
      if (side == 1) xHi = std::max(xHi, c.x + r);
      if (side == 2) zLo = std::min(zLo, c.z - r);
      if (side == 3) xLo = std::min(xLo, c.x - r);
    }
    if (apart(zLo, zHi, xLo, xHi)) return false;
  }
  auto at = [&](double t) {
    if (!arc) return ZX{m.from.z + t * (m.to.z - m.from.z), m.from.x + t * (m.to.x - m.from.x)};
    const double a = ccw ? a0 + t * sweep : a0 - t * sweep;
    return ZX{c.z + r * std::cos(a), c.x + r * std::sin(a)};
  };
  // Where the path crosses an edge it may pass from outside to inside:
  // between two such places it lies wholly in or wholly out.
  std::vector<double> ts = {0, 1};
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x;
  const double e = 1e-12;
  for (const Edge& edge : FEdges) {
    const double ez = edge.b.z - edge.a.z, ex = edge.b.x - edge.a.x;
    if (!arc) {
      const double den = dz * ex - dx * ez;
      const double wz = edge.a.z - m.from.z, wx = edge.a.x - m.from.x;
      if (std::fabs(den) > e) {
        const double t = (wz * ex - wx * ez) / den, s = (wz * dx - wx * dz) / den;
        if (t > 0 && t < 1 && s >= -e && s <= 1 + e) ts.push_back(t);
        continue;
      }
      // Along the edge's line: its ends are where the path may leave it.
      const double len2 = dz * dz + dx * dx;
      if (len2 == 0) continue;
      for (const ZX& q : {edge.a, edge.b}) {
        const double t = ((q.z - m.from.z) * dz + (q.x - m.from.x) * dx) / len2;
        if (t > 0 && t < 1) ts.push_back(t);
      }
      continue;
    }
    // |a + s·e − c| = r
    const double fz = edge.a.z - c.z, fx = edge.a.x - c.x;
    const double qa = ez * ez + ex * ex, qb = 2 * (fz * ez + fx * ex), qc = fz * fz + fx * fx - r * r;
    if (qa == 0) continue;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) continue;
    for (double sign : {-1.0, 1.0}) {
      const double s = (-qb + sign * std::sqrt(disc)) / (2 * qa);
      if (s < -e || s > 1 + e) continue;
      const double a = std::atan2(fx + s * ex, fz + s * ez);
      const double t = (ccw ? norm(a - a0) : norm(a0 - a)) / sweep;
      if (t > 0 && t < 1) ts.push_back(t);
    }
  }
  std::sort(ts.begin(), ts.end());
  for (size_t k = 0; k + 1 < ts.size(); ++k) {
    const double t0 = ts[k], t1 = ts[k + 1];
    if (t1 - t0 <= e) continue;
    double depth = Depth(at((t0 + t1) / 2));
    // A move that ends (or starts) inside is as deep there as it goes.
    if (t0 == 0) depth = std::max(depth, Depth(at(0)));
    if (t1 == 1) depth = std::max(depth, Depth(at(1)));
    if (depth > touch) {
      where = at(t0);
      return true;
    }
  }
  return false;
}

// ---- what holds the stock ---------------------------------------------------

namespace {

// The chuck as it holds a bar of `radius`: behind its face, everything from
// the bar out to the outline's highest point over each Z, as one outline
// (its upper half). Jaws drawn with a bore close on a thinner bar and open
// for a thicker one, their outer diameter going out with them; an outline
// drawn closed to the axis at its face is a collet's nose, whose collet is
// not drawn: it holds only a bar thinner than that face (`holds`, `face`:
// the face's radius).
//
// The jaws are as long as the bore runs straight back from the face at its
// radius: there the outline turns towards the axis, at the chuck's body,
// which stays where it is drawn when the jaws open. An outline whose bore
// runs back otherwise (slanted, or not from the face's lowest corner)
// cannot tell its jaws from its body: all of it goes out with the jaws.
std::vector<ZX> Gripping(const std::vector<ZX>& outline, double radius, bool& holds,
                                    double& face) {
  holds = true;
  face = 0;
  struct Edge {
    ZX a, b;   // a.z < b.z, heights from the axis
  };
  std::vector<Edge> edges;
  for (size_t k = 0; k < outline.size(); ++k) {
    ZX a = outline[k], b = outline[(k + 1) % outline.size()];
    if ((a.x < 0) != (b.x < 0) && a.x != 0 && b.x != 0) {
      // Across the axis: each side on its own.
      const ZX c{a.z + (b.z - a.z) * a.x / (a.x - b.x), 0};
      for (const auto& [p, q] : {std::pair{a, c}, std::pair{c, b}}) {
        ZX u{p.z, std::fabs(p.x)}, v{q.z, std::fabs(q.x)};
        if (u.z != v.z) edges.push_back(u.z < v.z ? Edge{u, v} : Edge{v, u});
      }
      continue;
    }
    a.x = std::fabs(a.x);
    b.x = std::fabs(b.x);
    if (a.z != b.z) edges.push_back(a.z < b.z ? Edge{a, b} : Edge{b, a});
  }
  if (edges.empty()) return {};
  double zLo = edges.front().a.z, zFront = edges.front().b.z;
  for (const Edge& e : edges) {
    zLo = std::min(zLo, e.a.z);
    zFront = std::max(zFront, e.b.z);
  }
  // The face: the outline's corners at its front, the bore the lowest of
  // them, its outer diameter the highest.
  double bore = std::numeric_limits<double>::infinity();
  for (const ZX& p : outline)
    if (p.z == zFront) {
      bore = std::min(bore, std::fabs(p.x));
      face = std::max(face, std::fabs(p.x));
    }
  double shift = 0;
  if (bore <= 0) holds = radius < face;
  else shift = std::max(0.0, radius - bore);
  double jawsFrom = -std::numeric_limits<double>::infinity();
  if (shift > 0)
    for (size_t k = 0; k < outline.size(); ++k) {
      const ZX& p = outline[k];
      if (p.z != zFront || std::fabs(p.x) != bore) continue;
      for (const ZX& q : {outline[(k + 1) % outline.size()], outline[(k + outline.size() - 1) % outline.size()]})
        if (q.z < zFront && std::fabs(q.x) == bore) jawsFrom = std::max(jawsFrom, q.z);
    }
  // The highest point over each Z runs straight between the corners and
  // the places where two edges cross.
  std::vector<double> at;
  for (const Edge& e : edges) {
    at.push_back(e.a.z);
    at.push_back(e.b.z);
  }
  auto height = [](const Edge& e, double z) { return e.a.x + (z - e.a.z) * (e.b.x - e.a.x) / (e.b.z - e.a.z); };
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const double lo = std::max(edges[i].a.z, edges[j].a.z), hi = std::min(edges[i].b.z, edges[j].b.z);
      if (!(lo < hi)) continue;
      const double d0 = height(edges[i], lo) - height(edges[j], lo), d1 = height(edges[i], hi) - height(edges[j], hi);
      if ((d0 < 0) != (d1 < 0) && d0 != 0 && d1 != 0) at.push_back(lo + (hi - lo) * d0 / (d0 - d1));
    }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  std::vector<ZX> grip = {{zLo, radius}};
  for (size_t k = 0; k + 1 < at.size(); ++k) {
    const double z0 = at[k], z1 = at[k + 1], mid = (z0 + z1) / 2;
    const Edge* top = nullptr;
    for (const Edge& e : edges)
      if (e.a.z <= mid && e.b.z >= mid && (!top || height(e, mid) > height(*top, mid))) top = &e;
    const double moved = mid >= jawsFrom ? shift : 0;
    const double h0 = top ? height(*top, z0) + moved : 0, h1 = top ? height(*top, z1) + moved : 0;
    grip.push_back({z0, std::max(h0, radius)});
    grip.push_back({z1, std::max(h1, radius)});
  }
  grip.push_back({zFront, radius});
  return grip;
}

}  // namespace

Fixtures::Fixtures(const Door& door, double length, double top, const std::vector<ZX>& chuck,
                   const std::vector<ZX>& tailstock, double behind)
    : FDoor(door), FMiddle(door.MachineZ(UH{length, top}) / 2) {
  const double radius = door.MachineX(UH{length, top});
  if (!Solid(chuck).Empty()) {
    // The jaws stand where they grip, on the stock's diameter, not where
    // the outline draws them: what the outline draws beside that lies in
    // the bar held in the spindle.
    Add(Gripping(chuck, radius, FHolds, FColletFace), FixtureKind::Chuck, 0);
  }
  // The bar runs on into the spindle behind the stock's face, as thick as
  // the stock, whether a chuck is drawn or not: the chuck's bore holds it,
  // and no tool can reach in there.
  Add({{-behind, -radius}, {-behind, radius}, {0, radius}, {0, -radius}}, FixtureKind::Bar, 2 * radius);
  FCentre = Add(tailstock, FixtureKind::Tailstock, 0);
}

bool Fixtures::Add(std::vector<ZX> outline, FixtureKind kind, double diameter) {
  // The box the outline and its mirror image lie in, from the corners the
  // solid keeps.
  double zLo = std::numeric_limits<double>::infinity(), zHi = -zLo, xHi = 0;
  for (const ZX& p : outline) {
    if (!std::isfinite(p.z) || !std::isfinite(p.x)) continue;
    zLo = std::min(zLo, p.z);
    zHi = std::max(zHi, p.z);
    xHi = std::max(xHi, std::fabs(p.x));
  }
  Solid solid(std::move(outline));
  if (solid.Empty()) return false;
  FList.push_back({std::move(solid), kind, diameter, zLo, zHi, xHi});
  // The span of Z about the stock's middle that no solid's box reaches:
  // a solid whose box spans the middle leaves none.
  if (zHi <= FMiddle) FFreeLo = std::max(FFreeLo, zHi);
  if (zLo >= FMiddle) FFreeHi = std::min(FFreeHi, zLo);
  if (!(zHi <= FMiddle) && !(zLo >= FMiddle)) {
    FFreeLo = std::numeric_limits<double>::infinity();
    FFreeHi = -std::numeric_limits<double>::infinity();
  }
  return true;
}

Fixtures::Room Fixtures::RoomAlong(const ZX& a, const ZX& b) const {
  Room room;
  for (const Fixture& f : FList) {
    if (f.Kind == FixtureKind::Bar) {
      Move m;
      m.motion = 1;
      m.from = a;
      m.to = b;
      ZX at;
      // A way may run along the bar's face, as a move of the listing may.
      if ((a.z != b.z || a.x != b.x) ? f.Solid.Meets(m, kFixtureTouch, at) : f.Solid.Depth(a) > kFixtureTouch)
        room.IntoBar = true;
      continue;
    }
    const double d = f.Solid.Clearance(a, b);
    if (d < room.Distance) {
      room.Distance = d;
      room.Tailstock = f.Kind == FixtureKind::Tailstock;
    }
  }
  return room;
}

double Fixtures::Top(double lo, double hi) const {
  double top = kNone;
  for (const Fixture& f : FList)
    if (f.Kind != FixtureKind::Bar) top = std::max(top, f.Solid.Highest(lo, hi, FDoor));
  return top;
}

// ---- the stock ------------------------------------------------------------

Stock::Stock(const Door& door, double u0, double u1, double top, double grid, const std::vector<double>& extra)
    : FDoor(door), FU0(u0), FU1(u1), FStockTop(top) {
  if (extra.empty() && grid > 0 && u1 >= u0) {
    // The even grid alone: its positions are counted, not kept, where each
    // lies past the one before (u0 + k * grid, as the grid places them).
    bool rising = true;
    long count = 0;
    // The positions never fall as k grows: the count is the first k past
    // u1, found from the quotient and a step or two beside it. Where the
    // step is wider than the rounding of any position (a few units of its
    // last place), each position lies past the one before; only a step
    // that fine is counted position by position.
    const double span = (u1 - u0) / grid;
    const double widest = std::fabs(u0) + std::fabs(u1) + grid;
    if (std::isfinite(span) && span < 1e15 && grid > 8 * (std::nextafter(widest, 2 * widest) - widest)) {
      count = static_cast<long>(span);
      while (count > 0 && u0 + (count - 1) * grid > u1) --count;
      while (u0 + count * grid <= u1) ++count;
    } else {
      for (double last = kNone; u0 + count * grid <= u1; ++count) {
        rising = rising && u0 + count * grid > last;
        last = u0 + count * grid;
      }
    }
    if (rising) {
      FGrid = grid;
      FCount = static_cast<size_t>(count);
    }
  }
  if (FGrid == 0) {
    FU = extra;
    if (grid > 0 && u1 >= u0)
      for (long k = 0; u0 + k * grid <= u1; ++k) FU.push_back(u0 + k * grid);
    std::sort(FU.begin(), FU.end());
    FU.erase(std::unique(FU.begin(), FU.end()), FU.end());
    FCount = FU.size();
  }
  if (FCount > 0) {
    FFirstPos = P(0);
    FLastPos = P(FCount - 1);
  }
  FCol = Columns(FCount);
  FCells.Reset(FCount);
  const size_t blocks = (FCount + kBlock - 1) / kBlock;
  FBlockTop.assign(blocks, kNone);
  FBlockInner.assign(blocks, kNone);
  FStale.assign((blocks + 63) / 64, ~uint64_t(0));
}

Stock::Columns::Columns(size_t n)
    : Top(new double[n]), Inner(new double[n]), PartTop(new double[n]),
      Filled(((n + kBlock - 1) / kBlock + 63) / 64, 0), HasBore(Filled.size(), 0), Size(n) {}

Stock::Columns::Columns(const Columns& other) : Columns(other.Size) {
  // The blocks filled, and nothing of those that are not (never written).
  Filled = other.Filled;
  HasBore = other.HasBore;
  for (size_t b = 0; b * kBlock < Size; ++b) {
    if (!Has(b)) continue;
    const size_t from = b * kBlock, to = std::min(Size, from + kBlock);
    std::copy(other.Top.get() + from, other.Top.get() + to, Top.get() + from);
    std::copy(other.PartTop.get() + from, other.PartTop.get() + to, PartTop.get() + from);
    if (Bored(b)) std::copy(other.Inner.get() + from, other.Inner.get() + to, Inner.get() + from);
  }
}

Stock::Columns& Stock::Columns::operator=(const Columns& other) {
  if (this != &other) *this = Columns(other);
  return *this;
}

void Stock::FillBlock(size_t b) {
  FCol.Filled[b / 64] |= uint64_t(1) << (b % 64);
  const size_t from = b * kBlock, to = std::min(FCount, from + kBlock);
  double positions[kBlock];
  BlockPositions(b, positions);
  for (size_t k = from; k < to; ++k) {
    const double p = positions[k - from];
    FCol.Top[k] = p >= FU0 && p <= FU1 ? FStockTop : kNone;
  }
  FillPartTops(b, positions);
}

void Stock::BlockPositions(size_t b, double* positions) const {
  const size_t from = b * kBlock, to = std::min(FCount, from + kBlock);
  for (size_t k = from; k < to; ++k) positions[k - from] = P(k);
}

void Stock::Bore(size_t b) {
  FCol.HasBore[b / 64] |= uint64_t(1) << (b % 64);
  const size_t from = b * kBlock, to = std::min(FCount, from + kBlock);
  std::fill(FCol.Inner.get() + from, FCol.Inner.get() + to, kNone);
}

void Stock::FillPartTops(size_t b, const double* positions) {
  const size_t from = b * kBlock, to = std::min(FCount, from + kBlock), n = to - from;
  double* const tops = FCol.PartTop.get() + from;
  for (size_t j = 0; j < n; ++j) tops[j] = kNone;
  if (!FPart || n == 0) return;
  // Element by element over the block's positions: each position is met
  // by the few elements over it. The elements come in order of where they
  // begin, so the first position each reaches only moves on.
  // Above a bore's wall the part goes up without bound.
  auto heights = [&](const Part& profile, double* top) {
    if (profile.Inside()) {
      const double first = profile.First() - 1e-12;
      for (size_t j = 0; j < n && positions[j] <= profile.Last(); ++j)
        if (positions[j] >= first) top[j] = std::numeric_limits<double>::infinity();
      return;
    }
    size_t start = 0;
    profile.ForEachOver(positions[0], positions[n - 1] + 1e-12, [&](double lo, double hi, const Part::Element& e) {
      // The positions the element reaches, found by halving.
      start = static_cast<size_t>(std::lower_bound(positions + start, positions + n, lo - 1e-12) - positions);
      const size_t end = static_cast<size_t>(std::upper_bound(positions + start, positions + n, hi) - positions);
      e.RaiseTo(positions + start, end - start, lo, hi, top + start);
    });
  };
  if (FPart->Profiles().empty()) {
    heights(*FPart, tops);
    return;
  }
  // The first profile's tops are the block's as they stand (its tops
  // start at none); each further one lowers them where it lies lower.
  double top[kBlock];
  bool first = true;
  for (const auto& profile : FPart->Profiles()) {
    if (first) {
      heights(*profile, tops);
      first = false;
      continue;
    }
    std::fill(top, top + n, kNone);
    heights(*profile, top);
    for (size_t j = 0; j < n; ++j)
      if (top[j] != kNone && (tops[j] == kNone || top[j] < tops[j])) tops[j] = top[j];
  }
  if (positions[0] < FPart->First() || positions[n - 1] > FPart->Last())
    for (size_t j = 0; j < n; ++j)
      if (tops[j] != kNone) tops[j] = std::min(tops[j], FPart->CapAt(positions[j]));
}

const std::vector<double>& Stock::Positions() const {
  if (FU.size() != FCount) {
    FU.resize(FCount);
    for (size_t k = 0; k < FCount; ++k) FU[k] = P(k);
  }
  return FU;
}

size_t Stock::FirstFromSearched(double u) const {
  if (FGrid <= 0 || !std::isfinite(u))
    return FGrid <= 0 ? static_cast<size_t>(std::lower_bound(FU.begin(), FU.end(), u) - FU.begin())
                      : (u > 0 ? FCount : 0);
  size_t k = GridGuess(u);
  while (k > 0 && P(k - 1) >= u) --k;
  while (k < FCount && P(k) < u) ++k;
  return k;
}

size_t Stock::FirstPastSearched(double u) const {
  if (FGrid <= 0 || !std::isfinite(u))
    return FGrid <= 0 ? static_cast<size_t>(std::upper_bound(FU.begin(), FU.end(), u) - FU.begin())
                      : (std::isnan(u) || u > 0 ? FCount : 0);
  size_t k = GridGuess(u);
  while (k > 0 && P(k - 1) > u) --k;
  while (k < FCount && P(k) <= u) ++k;
  return k;
}

size_t Stock::GridGuess(double u) const {
  const double k = (u - FU0) / FGrid;
  if (!(k > 0)) return 0;
  return k >= static_cast<double>(FCount) ? FCount : static_cast<size_t>(k);
}

// On the even grid the index is computed and then corrected by the
// positions themselves, so that it is the one a search would find.
size_t Stock::Lower(double u) const { return FirstFrom(u - 1e-12); }

size_t Stock::Upper(double u) const { return FirstPast(u); }

template <class F> void Stock::ForSamples(double lo, double hi, F f) {
  ForSamples(lo, hi, [](size_t, double, double) { return false; }, f);
}

template <class Skip, class F> void Stock::ForSamples(double lo, double hi, Skip skip, F f) {
  // What the last move's walk left no longer holds once anything is handed
  // out again.
  FWalk.Valid = false;
  size_t k = Lower(lo);
  // Whatever is handed out may change: the blocks it lies in are summed
  // up anew when next asked.
  if (k > 0) Stale(k - 1);
  const double end = hi + 1e-12;
  // The samples of the cell being handed out: first those added before the
  // first grid position in range (of those only the ones in range), then
  // each grid position's own after it.
  Sample* cell = nullptr;
  Sample* cellEnd = nullptr;
  double cellFrom = lo - 1e-12;
  if (k > 0 && HasBetween(k - 1)) {
    const std::span<Sample> first = Between(k - 1);
    cell = first.data();
    cellEnd = cell + first.size();
  }
  if (k < FCount && P(k) <= end) Fill(k / kBlock);
  // Every sample is handed out from one place below, so that the compiler
  // takes f in there: a block without bores hands out a bore of its own
  // (none), and takes storage for them only where f leaves one.
  double scratch = kNone;
  for (;;) {
    double u;
    double *top, *inner, *part;
    size_t grid = FCount;
    if (cell != cellEnd) {
      Sample& s = *cell++;
      if (s.U > end || s.U < cellFrom) continue;
      u = s.U;
      top = &s.Top;
      inner = &s.Inner;
      part = &s.Part;
    } else {
      // The position is taken once a step: f may change anything of the
      // stock the compiler cannot see past.
      if (!(k < FCount && (u = P(k)) <= end)) break;
      if (k % kBlock == 0) {
        // A whole block in range that the caller can pass over from its
        // summary (its highest top and lowest bore, up to the next block's
        // first position) is not walked.
        const size_t next = k + kBlock;
        if (next < FCount && P(next) <= hi) {
          const size_t b = k / kBlock;
          Summed(b);
          if (skip(b, u, P(next))) {
            k = next;
            continue;
          }
        }
        Stale(k);
        Fill(k / kBlock);
      }
      grid = k;
      top = &FCol.Top[k];
      part = &FCol.PartTop[k];
      if (FCol.Bored(k / kBlock)) {
        inner = &FCol.Inner[k];
      } else {
        scratch = kNone;
        inner = &scratch;
      }
    }
    f(u, *top, *inner, *part);
    if (grid == FCount) continue;
    if (inner == &scratch && scratch != kNone) {
      Bore(grid / kBlock);
      FCol.Inner[grid] = scratch;
    }
    // The samples between this position and the next follow it.
    if (HasBetween(grid)) {
      const std::span<Sample> between = Between(grid);
      cell = between.data();
      cellEnd = cell + between.size();
      cellFrom = -std::numeric_limits<double>::infinity();
    }
    k = grid + 1;
  }
}

void Stock::Summed(size_t b) const {
  if (!((FStale[b / 64] >> (b % 64)) & 1)) return;
  FStale[b / 64] &= ~(uint64_t(1) << (b % 64));
  // The material's samples alone: a top with no bore below it, or a bore
  // below the top (a missing bore, kNone, lies below any).
  double top = kNone, inner = std::numeric_limits<double>::infinity();
  auto take = [&](double t, double i) {
    if (!(i < t)) return;
    top = std::max(top, t);
    inner = std::min(inner, i);
  };
  const size_t end = std::min(FCount, (b + 1) * kBlock);
  if (!FCol.Has(b)) {
    // As given: the stock's top wherever a position lies on it, no bore.
    for (size_t k = b * kBlock; k < end; ++k) take(GivenTop(k), kNone);
    FBlockTop[b] = top;
    FBlockInner[b] = inner;
    return;
  }
  if (FCol.Bored(b)) {
    for (size_t k = b * kBlock; k < end; ++k) take(FCol.Top[k], FCol.Inner[k]);
  } else {
    // No bore: every top with material (above kNone) counts, and the
    // lowest bore is the missing one.
    double highest = kNone;
    for (size_t k = b * kBlock; k < end; ++k) highest = FCol.Top[k] > highest ? FCol.Top[k] : highest;
    if (highest > kNone) {
      top = highest;
      inner = kNone;
    }
  }
  // The block's positions are one word of the cells' bits: its cells are
  // that word's list, read in a row.
  static_assert(kBlock == 64, "a block's cells are one word of bits");
  for (const Cell& c : FCells.Words[b])
    for (const Sample& s : std::span(FPool.data() + c.First, c.Count)) take(s.Top, s.Inner);
  FBlockTop[b] = top;
  FBlockInner[b] = inner;
}

void Stock::Stale(size_t k) { FStale[k / kBlock / 64] |= uint64_t(1) << (k / kBlock % 64); }

void Stock::EnsureSearched(double u) {
  if (!std::isfinite(u) || FCount == 0 || u <= FFirstPos || u >= FLastPos) return;
  // The positions on either side of u, each computed once: P(k) <= u <
  // P(k + 1).
  size_t k;
  double pk, pk1;
  if (FGrid > 0) {
    k = std::min(static_cast<size_t>((u - FU0) / FGrid), FCount - 2);
    pk = P(k);
    pk1 = P(k + 1);
    // The quotient may round to either side: the positions decide. Both
    // loops stop within the grid, for u lies strictly inside it.
    while (pk > u) {
      pk1 = pk;
      pk = P(--k);
    }
    while (pk1 <= u) {
      pk = pk1;
      pk1 = P(++k + 1);
    }
  } else {
    k = static_cast<size_t>(std::upper_bound(FU.begin(), FU.end(), u) - FU.begin()) - 1;
    pk = FU[k];
    pk1 = FU[k + 1];
  }
  if (std::fabs(pk - u) <= 1e-12 || std::fabs(pk1 - u) <= 1e-12) return;
  Fill(k / kBlock);
  Fill((k + 1) / kBlock);
  Cell* const existing = HasBetween(k) ? FCells.Find(k) : nullptr;
  Sample* const begin = existing ? FPool.data() + existing->First : FPool.data();
  Sample* const end = existing ? begin + existing->Count : begin;
  Sample* at = std::lower_bound(begin, end, u, [](const Sample& s, double v) { return s.U < v; });
  if (at != end && std::fabs(at->U - u) <= 1e-12) return;
  if (at != begin && std::fabs((at - 1)->U - u) <= 1e-12) return;
  // Between its neighbours the material runs straight from one to the other.
  const double u0 = at == begin ? pk : (at - 1)->U;
  const double t0 = at == begin ? FCol.Top[k] : (at - 1)->Top;
  const double i0 = at == begin ? Inner(k) : (at - 1)->Inner;
  const double u1 = at == end ? pk1 : at->U;
  const double t1 = at == end ? FCol.Top[k + 1] : at->Top;
  const double i1 = at == end ? Inner(k + 1) : at->Inner;
  double top = kNone, inner = kNone;
  if (u >= FU0 && u <= FU1) {
    // Where neither neighbour holds material a feed has taken it all (a
    // face down to the axis takes what stood beyond it): the sample holds
    // none either, as the planner, asking the positions alone, finds.
    if (t0 == kNone && t1 == kNone) top = kNone;
    else if (t0 == kNone) top = t1;
    else if (t1 == kNone) top = t0;
    else top = t0 + (u - u0) * (t1 - t0) / (u1 - u0);
    // A bore only where both neighbours have one: the narrower guess keeps
    // the material.
    if (i0 != kNone && i1 != kNone) inner = i0 + (u - u0) * (i1 - i0) / (u1 - u0);
  }
  const Sample sample{u, top, inner, FPart ? FPart->Ceiling(u) : kNone};
  // A walk over the span no longer saw every sample there.
  FWalk.Valid = false;
  Cell& cell = existing ? *existing : FCells.Add(k);
  size_t place = static_cast<size_t>(at - begin);
  if (cell.Count == cell.Room) {
    // Full: the run moves to the pool's end with twice the room. The pool
    // is made longer a chunk at a time, not for every run that moves.
    const uint32_t room = std::max<uint32_t>(2, cell.Room * 2);
    const size_t first = FPoolUsed;
    if (first + room > FPool.size()) FPool.resize(first + room + kPoolChunk);
    FPoolUsed = first + room;
    std::copy(FPool.begin() + cell.First, FPool.begin() + cell.First + cell.Count, FPool.begin() + first);
    cell.First = static_cast<uint32_t>(first);
    cell.Room = room;
  }
  Sample* const run = FPool.data() + cell.First;
  std::copy_backward(run + place, run + cell.Count, run + cell.Count + 1);
  run[place] = sample;
  ++cell.Count;
  Stale(k);
}

void Stock::SetPart(const Part* part) {
  FPart = part;
  FWalk.Valid = false;
  // The blocks filled so far; the others take the part's tops when they
  // are filled.
  double positions[kBlock];
  for (size_t b = 0; b * kBlock < FCount; ++b)
    if (FCol.Has(b)) {
      BlockPositions(b, positions);
      FillPartTops(b, positions);
    }
  for (size_t k = 0; k < FCount; ++k)
    if (HasBetween(k))
      for (Sample& s : std::span(CellBegin(k), CellEnd(k))) s.Part = part ? part->Ceiling(s.U) : kNone;
}

double Stock::Highest(double a, double b) const {
  // Asked of the whole part for each way between runs: the positions
  // straight from their arrays, the samples between them only in the
  // cells that hold any.
  const double lo = std::min(a, b) - 1e-12, hi = std::max(a, b) + 1e-12;
  double best = kNone;
  auto take = [&](double top, double inner) {
    // Where there is a top the missing bore (kNone) lies below it.
    if (inner < top) best = std::max(best, top);
  };
  const size_t first = Lower(std::min(a, b));
  if (first > 0 && HasBetween(first - 1))
    for (const Sample& s : std::span(CellBegin(first - 1), CellEnd(first - 1)))
      if (s.U >= lo && s.U <= hi) take(s.Top, s.Inner);
  const size_t end = std::max(first, Upper(hi));
  // The positions and the cells that hold any (from their bits, a word of
  // them at a time) of [from, to); a whole block whose cells all lie in
  // range from its summary.
  auto walk = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) take(Top(k), Inner(k));
    for (size_t word = from / 64; word * 64 < to; ++word) {
      uint64_t bits = FCells.Bits[word];
      if (word == from / 64) bits &= ~uint64_t(0) << (from % 64);
      while (bits != 0) {
        const size_t cell = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        bits &= bits - 1;
        if (cell >= to) break;
        for (const Sample& s : std::span(CellBegin(cell), CellEnd(cell)))
          if (s.U <= hi) take(s.Top, s.Inner);
      }
    }
  };
  size_t k = first;
  for (size_t b = (first + kBlock - 1) / kBlock; (b + 1) * kBlock < end; ++b) {
    walk(k, b * kBlock);
    Summed(b);
    best = std::max(best, FBlockTop[b]);
    k = (b + 1) * kBlock;
  }
  walk(k, end);
  return best;
}

double Stock::Clearance(const ZX& p, double within) const {
  // Each position's material is a span of heights: in longitudinal turning
  // radii from the bore (or the axis) to the top, on either side of the
  // axis; in face turning Z up to the top, at a radius on either side.
  const UH onHalf = FDoor.OnHalf(p);
  const double u = onHalf.U, h = onHalf.H;
  double best = within;
  if (FCount == 0) return best;
  // How far a span of heights from `inner` to `top` stands from h, across
  // the profile.
  auto across = [&](double top, double inner) {
    if (h > top) return h - top;
    if (FDoor.HeightsAreRadii() && inner != kNone && h < inner) return inner - h;
    return 0.0;
  };
  auto take = [&](double at, double top, double inner) {
    if (top == kNone || (inner != kNone && inner >= top)) return;
    // Asked of every sample near a way: a square root, not the library's
    // careful hypot (the lengths here are far from overflowing).
    const double du = u - at, dh = across(top, inner);
    best = std::min(best, std::sqrt(du * du + dh * dh));
  };
  // A position with the samples between it and the next.
  auto unit = [&](size_t k) {
    take(P(k), Top(k), Inner(k));
    if (HasBetween(k))
      for (const Sample& s : std::span(CellBegin(k), CellEnd(k))) take(s.U, s.Top, s.Inner);
  };
  // Asked along every rapid and every leg a way plans: the positions are
  // read outwards from u, so that the nearest material is found first and
  // the walk stops where the positions alone stand as far as it; a block
  // whose summary keeps every sample in it that far (none stands nearer
  // than the block's span along the profile, nor than its highest top and
  // lowest bore across it) is passed over whole. Nothing is changed: the
  // blocks stay as they are, and so does what the last move's walk saw.
  auto far = [&](size_t b) {
    Summed(b);
    if (FBlockTop[b] == kNone) return true;
    const size_t first = b * kBlock;
    const double from = P(first), to = P(std::min(first + kBlock, FCount - 1));
    const double along = u < from ? from - u : u > to ? u - to : 0;
    return std::max(along, across(FBlockTop[b], FBlockInner[b])) >= best;
  };
  // The unit u lies in (or the first), then those after it.
  const size_t past = FirstPast(u), start = past > 0 ? past - 1 : 0;
  for (size_t k = start; k < FCount;) {
    if (k > start && P(k) - u >= best) break;
    if ((k == start || k % kBlock == 0) && far(k / kBlock)) {
      k = (k / kBlock + 1) * kBlock;
      continue;
    }
    unit(k++);
  }
  // Those before it.
  for (size_t k = start; k-- > 0;) {
    if (u - P(k + 1) >= best) break;
    if ((k + 1 == start || k % kBlock == kBlock - 1) && far(k / kBlock)) {
      k = k / kBlock * kBlock;
      continue;
    }
    unit(k);
  }
  return best;
}

void Stock::Bounds(double u, double& top, double& inner) const {
  top = inner = kNone;
  const_cast<Stock*>(this)->ForSamples(u, u, [&](double, double& t, double& i, double&) {
    top = t;
    inner = i;
  });
}

double Stock::PastRadius(double za, double zb, double radius, bool outward, double clear) const {
  double worst = 0;
  Stock& self = const_cast<Stock&>(*this);
  if (FDoor.HeightsAreRadii()) {
    // Each position is a Z: its material lies between the bore (or the
    // axis) and the top.
    self.ForSamples(std::min(za, zb), std::max(za, zb), [&](double, double& top, double& inner, double&) {
      if (top == kNone) return;
      const double bottom = inner == kNone ? 0 : std::max(inner, 0.0);
      if (bottom >= top) return;
      worst = std::max(worst, outward ? top - radius : std::min(top, radius) - bottom);
    });
    return worst;
  }
  // Each position is a radius: its material reaches from below up to its top.
  if (FCount == 0) return 0;
  const double low = std::min(za, zb);
  self.ForSamples(P(0), P(FCount - 1), [&](double u, double& top, double&, double&) {
    if (top == kNone || top <= low + clear) return;
    worst = std::max(worst, outward ? u - radius : radius - u);
  });
  return worst;
}

double Stock::Drill(const Move& m, double radius) {
  if (!(radius > 0) || m.motion != 1 || m.from.x != 0 || m.to.x != 0) return 0;
  if (!FDoor.FaceTurning()) {
    // Along Z: the bore widens to the drill's radius over its length.
    const double a = std::min(m.from.z, m.to.z), b = std::max(m.from.z, m.to.z);
    Ensure(a);
    Ensure(b);
    double widest = 0;
    ForSamples(a, b, [&](double, double& top, double& inner, double&) {
      if (top == kNone) return;
      const double wall = inner == kNone ? 0 : std::max(inner, 0.0);
      if (wall < radius) widest = std::max(widest, std::min(radius, top) - wall);
      inner = inner == kNone ? radius : std::max(inner, radius);
    });
    return widest;
  }
  // In face turning each position within the drill's radius is drilled
  // down to the deepest Z the feed reaches.
  const double bottom = std::min(m.from.z, m.to.z);
  Ensure(radius);
  double deepest = 0;
  ForSamples(FU0, radius, [&](double, double& top, double&, double&) {
    if (top == kNone) return;
    deepest = std::max(deepest, top - bottom);
    top = std::min(top, bottom);
  });
  return deepest;
}

void Stock::TakeFront(double u, double low) {
  if (!(u < FU1) || !(FFrontReach > 0)) return;
  // Nothing above the height, or only a bore's air.
  auto stands = [](double top, double inner, double above) {
    return top != kNone && top > above && !(inner != kNone && inner >= top);
  };
  // Lower stock running on past the reach (the floor a facing pass left
  // beyond a rim) the tool's body met at its side: it takes what stands
  // above that floor in front of the face and leaves the floor, as long as
  // the floor lies within a depth of cut of the foot. Higher than that, or
  // past a gap, what stands in front is a piece the feed parted off, not
  // taken.
  const double reach = u + FFrontReach;
  double floor = low, next = low;
  bool first = true;
  ForSamples(reach, FU1, [&](double v, double& top, double& inner, double&) {
    if (!(v > reach)) return;
    const bool up = stands(top, inner, low);
    if (first) next = up ? top : low;
    first = false;
    if (up) floor = std::max(floor, top);
  });
  if (floor > low) {
    if (!(next > low) || next - low > FFrontReach) return;
    floor = next;
  }
  double farthest = u;
  ForSamples(u, reach, [&](double v, double& top, double& inner, double&) {
    if (stands(top, inner, floor)) farthest = v;
  });
  if (farthest == u) return;
  // Faced down to the axis or into the bore nothing is left there: no
  // surface of no height for a way stepping off the face to keep clear of.
  const bool left = floor > 0;
  ForSamples(u, farthest, [&](double, double& top, double& inner, double&) {
    if (stands(top, inner, floor)) top = left && !(inner != kNone && inner >= floor) ? floor : kNone;
  });
}

bool Stock::DownTheEndFace(double u, double low, double from) const {
  // The finished part ends at u and stands no higher than `low` past it:
  // what stands in front of a feed down that face (an allowance past the
  // end face) is the stock it faces, taken as a feed to the axis takes it.
  // So in face turning down a disc's rim: the ring of stock beyond it is
  // the allowance the feed takes, not a wall left standing beside the rim
  // just finished, which no way could leave without running along it.
  if (!FPart || !(FFaceTouch > 0) || u - FPart->Last() < -FFaceTouch) return false;
  if (std::isnan(from) ? u - FPart->Last() > FFaceTouch : from < FPart->Last() - FFaceTouch) return false;
  return FPart->CapAt(FPart->Last() + FFaceTouch) <= low + FFaceTouch;
}

void Stock::TakeTowardsTheAxis(double u, double low) {
  if (!(FFrontReach > 0) || !(u > FU0)) return;
  // Past the reach nothing may stand above the wall's foot: the summaries
  // of whole blocks answer that, not a walk to the axis.
  const double near = std::max(FU0, u - FFrontReach);
  if (near > FU0) {
    const double beyond = Highest(FU0, near);
    if (beyond != kNone && beyond > low) return;
  }
  // The ring stands around a hole: material standing on the axis is a pin
  // the tool passed beside, not a wall it widened.
  bool stands = false, part = false;
  ForSamples(near, u, [&](double v, double& top, double& inner, double& partTop) {
    if (v >= u || top == kNone || !(top > low) || (inner != kNone && inner >= top)) return;
    stands = true;
    part = part || partTop > low || v <= FU0;
  });
  if (!stands || part) return;
  ForSamples(near, u, [&](double v, double& top, double& inner, double&) {
    if (v < u && top != kNone && top > low && !(inner != kNone && inner >= top)) top = low;
  });
}

Stock::Plunge Stock::PlungeOf(double uLo, double uHi, double hLo, double hHi, bool valid, double weight) const {
  Plunge p;
  p.Valid = valid;
  p.ULo = uLo;
  p.UHi = uHi;
  p.Lo = hLo;
  p.Hi = hHi;
  p.Top = p.Inner = kNone;
  p.Weight = weight;
  // In longitudinal turning heights are radii, on either side of the axis.
  if (FDoor.HeightsAreRadii() && hLo < 0) {
    p.Hi = hHi > 0 ? std::max(-hLo, hHi) : -hLo;
    p.Lo = hHi > 0 ? 0 : -hHi;
  }
  return p;
}

double Stock::PlungeCutAlong(double width) const {
  const Plunge& p = FPlunge;
  // The solid on both sides: the lowest top and the highest bore within
  // `width` of the plunge's span, each side. Past an end face nothing
  // stands; in face turning the side towards the axis goes on past it at
  // the same radii.
  // The sides only lower the top and raise the bore: a plunge through no
  // more than `width` of material cannot cut deeper than that, and its
  // sides (2 x width of samples for every feed) are not read.
  const double floorBefore = FDoor.Floor(p.Inner);
  // Through none of it, it cut nothing along: its share is not measured.
  const double through = std::min(p.Hi, p.Top) - std::max(p.Lo, floorBefore);
  if (!(through > 0)) return 0;
  const double bound = through * p.Share();
  if (bound <= width) return bound;
  double top = p.Top, inner = p.Inner;
  bool open = false;
  // The highest the finished part stands on each side, and where.
  double partTop[2] = {kNone, kNone}, partAt[2] = {0, 0};
  Stock& self = const_cast<Stock&>(*this);
  auto side = [&](int k, double a, double b) {
    self.ForSamples(a, b, [&](double u, double& t, double& in, double& part) {
      if (u >= p.ULo - 1e-12 && u <= p.UHi + 1e-12) return;
      if (t == kNone) {
        open = true;
        return;
      }
      top = std::min(top, t);
      if (in != kNone) inner = inner == kNone ? in : std::max(inner, in);
      // The part's face the feed runs down lies beside it, not within the
      // listing's last digit of its own positions.
      const bool besideIt = u < p.ULo - FFaceTouch || u > p.UHi + FFaceTouch;
      if (besideIt && std::isfinite(part) && part > partTop[k]) {
        partTop[k] = part;
        partAt[k] = u;
      }
    });
  };
  const bool mirrored = StartsAtTheAxis();
  if (p.ULo - width >= FU0)
    side(0, p.ULo - width, p.ULo);
  else if (mirrored)
    side(0, FU0, std::max(p.ULo, width - p.ULo));
  else
    open = true;
  if (p.UHi + width <= FU1)
    side(1, p.UHi, p.UHi + width);
  else
    open = true;
  if (open) return 0;
  // Below the bore nothing stands; without one the material goes down to
  // the axis (in face turning, down through the disc).
  const double lo = std::max(p.Lo, FDoor.Floor(inner)), hi = std::min(p.Hi, top);
  // Down the finished part's face (a shoulder's, an end face), with the
  // part on one side alone, the feed takes what stands in front of it, a
  // layer across its path, however tall the face: the part is no solid
  // the tool is buried in. Only the material above the part there (and in
  // a bore below its wall) stands on both sides. Between two walls of the
  // part (a groove) the tool is buried in what it plunges through.
  const bool beside[2] = {partTop[0] > lo + FFaceTouch, partTop[1] > lo + FFaceTouch};
  if (!FPart || beside[0] == beside[1]) return std::max(0.0, hi - lo) * p.Share();
  const int k = beside[0] ? 0 : 1;
  // A groove wider than `width` has its other wall past the side's
  // samples. Where the material on the open side stands more than `width`
  // above the plunge's foot all the way out to that wall, no feed of the
  // run takes it as a layer in front of a face: the feed along the floor
  // goes through all its height before the feed up the other wall comes.
  // The tool is buried in it as between nearer walls. (Past twice `width`
  // its middle lies farther than that from both walls and the floor: the
  // depth measured from the run's path tells it.)
  double wallAt = kNone, dropAt = kNone;
  const double sign = k == 0 ? 1 : -1, edge = k == 0 ? p.UHi : p.ULo;
  self.ForSamples(k == 0 ? p.UHi : std::max(FU0, p.ULo - 2 * width), k == 0 ? std::min(FU1, p.UHi + 2 * width) : p.ULo,
                  [&](double u, double& t, double&, double& part) {
                    const double d = sign * (u - edge);
                    if (!(d > FFaceTouch)) return;
                    if (std::isfinite(part) && part > lo + FFaceTouch && (wallAt == kNone || d < wallAt)) wallAt = d;
                    if ((t == kNone || t <= lo + width + FFaceTouch) && (dropAt == kNone || d < dropAt)) dropAt = d;
                  });
  if (wallAt != kNone && (dropAt == kNone || wallAt < dropAt)) return std::max(0.0, hi - lo) * p.Share();
  double wall = kNone, ceiling = 0;
  FPart->Band(partAt[k], wall, ceiling);
  ceiling = std::isfinite(ceiling) ? std::max(ceiling, partTop[k]) : partTop[k];
  double buried = std::max(0.0, hi - std::max(lo, ceiling));
  if (wall != kNone) buried += std::max(0.0, std::min(hi, wall) - lo);
  return buried * p.Share();
}

double Stock::Apply(const Move& m) {
  double into = 0;
  return Apply(m, std::numeric_limits<double>::infinity(), into);
}

double Stock::ApplyFace(const Move& m, double tolerance, double& into) {
  // The stock is a solid of revolution: in face turning, where each
  // position is a radius, a move on the other side of the axis meets it
  // as its mirror image does. A move across the axis is taken on both
  // sides, each where its positions lie.
  double lowest = std::min(m.from.x, m.to.x);
  if (m.motion > 1) {
    const ZX c = ArcCentre(m);
    lowest = c.x - std::hypot(m.from.z - c.z, m.from.x - c.x);
  }
  if (!(lowest < 0)) return ApplySide(m, tolerance, into);
  FThick.clear();
  FKeepBothSides = true;
  double worst = 0, across = 0, deepest = 0;
  Plunge plunge;
  if (std::max(m.from.x, m.to.x) > 0 || m.motion > 1) {
    worst = ApplySide(m, tolerance, deepest);
    across = FAcross;
    plunge = FPlunge;
  }
  Move mirrored = m;
  mirrored.from.x = -m.from.x;
  mirrored.to.x = -m.to.x;
  if (m.motion > 1) mirrored.motion = 5 - m.motion;
  double other = 0;
  worst = std::max(worst, ApplySide(mirrored, tolerance, other));
  FKeepBothSides = false;
  FAcross = std::max(FAcross, across);
  // An arc whose circle reaches past the axis may plunge on this side
  // alone: the mirror that met no material does not undo that.
  if (plunge.Valid && plunge.Top != kNone && (!FPlunge.Valid || FPlunge.Top == kNone)) FPlunge = plunge;
  into = std::max(deepest, other);
  return worst;
}

// One move's pass over the samples, on one side of the axis: what it cut
// and how deep it went into the part.
struct Stock::Pass {
  Stock& S;
  const bool Rapid;
  // Without a part to keep out of no height is above an infinite reach; a
  // missing part top (kNone) lies below any height: one comparison a sample.
  const double Reach;
  // Both end faces of a bar, but only the outer one of a disc: its axis is
  // no face, and a rapid along it runs through the material like any other.
  const bool AxisIsFace;
  double& Into;
  double Worst = 0;
  // A move whose whole span lies at or past an end face (within the touch
  // the listing's digits leave) touches the face and cuts nothing there.
  bool FaceOnly = false;

  // What the walk left: the highest top and part top of the samples it
  // handed out (see Stock::Walked).
  double LeftTop = kNone, LeftPart = kNone;

  bool TouchesOnly(double lo, double hi) const {
    return lo >= S.FU1 - S.FFaceTouch || (AxisIsFace && hi <= S.FU0 + S.FFaceTouch);
  }

  // The tool meets the heights lo to hi at u (one height unless it moves
  // straight across the profile). `across()`: how much of a height the
  // path's normal takes (1 along the profile, 0 straight across it), so
  // that a plunge is no deep cut; asked only where the move cuts. What it
  // leaves there counts to what the walk left.
  template <class Across>
  void Visit(double u, double& top, double& inner, double partTop, double lo, double hi, const Across& across) {
    Judge(u, top, inner, partTop, lo, hi, across);
    LeftTop = std::max(LeftTop, top);
    LeftPart = std::max(LeftPart, partTop);
  }

  template <class Across>
  void Judge(double u, double& top, double& inner, double partTop, double lo, double hi, const Across& across) {
    if (top == kNone || FaceOnly) return;
    // A rapid move along an end face of the stock touches it and no more.
    if (Rapid && (u >= S.FU1 - S.FFaceTouch || (AxisIsFace && u <= S.FU0 + S.FFaceTouch))) return;
    // In longitudinal turning heights are radii: a tool beyond the axis
    // stands at the radius it reaches on the other side.
    double low = lo, high = hi;
    if (S.FDoor.HeightsAreRadii()) {
      if (lo < 0 && hi > 0) {
        high = std::max(-lo, hi);
        low = 0;
      } else if (hi <= 0) {
        low = -hi;
        high = -lo;
      }
    }
    // The material lies between the bore (none: down to the axis) and the
    // top. The part is what is left of it: where a move runs in open air
    // (above the material, or in a bore or a hole already open) it cuts
    // nothing of the part, whatever lies there in the drawing.
    if (low >= top || (inner != kNone && (high <= inner || inner >= top))) return;
    if (partTop - lo > Reach) Into = std::max(Into, S.PartDepth(u, lo, hi, Reach));
    Meet(u, top, inner, low, high, across);
  }

  // The span lo to hi at u reaches into the material: a rapid runs through
  // it, a feed cuts it. Apart from Visit, which every sample a move passes
  // asks: most are clear of the material, and with this part kept in it
  // the compiler no longer inlined Visit into the walks.
  template <class Across>
  void Meet(double u, double& top, double& inner, double lo, double hi, const Across& across) {
    if (Rapid) {
      // The deepest point of the span, measured from the nearer surface.
      const double peak = inner == kNone ? lo : std::clamp((top + inner) / 2, lo, hi);
      Worst = std::max(Worst, inner == kNone ? top - peak : std::min(top - peak, peak - inner));
      return;
    }
    // A feed removes the material between the span and the surface it came
    // from: the axis and the bore (a drill makes the bore; the bar outside
    // it stays), or the outside. Within the material it came from the
    // nearer one.
    const bool radii = S.FDoor.HeightsAreRadii();
    const bool fromAxis = radii && (lo <= 0 || (inner != kNone && lo <= inner));
    const bool fromOutside = hi >= top;
    const bool bore = fromAxis || (!fromOutside && radii && inner != kNone && lo - inner < top - hi);
    // The heights taken run from `from` to `to`. Until a layer thicker
    // than the depth bound is met, none is thicker than the thickest yet:
    // only that one is compared with the bound.
    auto deepest = [&](double cut, double h, bool fromBore, double from, double to) {
      const double layer = cut * across();
      if (layer > S.FAcross) {
        S.FAcross = layer;
        S.FDeepest = {u, h, fromBore, cut};
        if (layer > S.FDepthBound) [[unlikely]]
          S.KeepThick({u, from, to, layer, {u, h, fromBore, cut}});
      } else if (layer > S.FKeepAbove) [[unlikely]] {
        S.KeepThick({u, from, to, layer, {u, h, fromBore, cut}});
      }
    };
    if (bore && !fromOutside) {
      const double cut = hi - std::max(inner, 0.0);
      Worst = std::max(Worst, cut);
      deepest(cut, hi, true, std::max(inner, 0.0), hi);
      inner = inner == kNone ? hi : std::max(inner, hi);
      return;
    }
    Worst = std::max(Worst, top - lo);
    deepest(top - lo, lo, false, lo, top);
    top = lo;
    if (bore) inner = inner == kNone ? hi : std::max(inner, hi);
  }
};

namespace {

// Where a point lies beside an arc move: the arc's centre and radius, its
// way round, and whether the point's angle from the centre lies within
// the arc's sweep (its nearest place on the circle is then on the arc).
struct ArcPlace {
  ZX C;
  double R = 0;
  bool Ccw = false, Within = false;
};

ArcPlace PlaceBesideArc(const ZX& p, const Move& m) {
  const ZX c = ArcCentre(m);
  const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
  const double two = 2 * std::numbers::pi;
  auto norm = [&](double a) {
    a = std::fmod(a, two);
    return a < 0 ? a + two : a;
  };
  const double a0 = std::atan2(m.from.x - c.x, m.from.z - c.z), a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
  const double a = std::atan2(p.x - c.x, p.z - c.z);
  const bool ccw = m.motion == 3;
  const double sweep = ccw ? norm(a1 - a0) : norm(a0 - a1), t = ccw ? norm(a - a0) : norm(a0 - a);
  return {c, r, ccw, t <= sweep};
}

// How far machine point p stands from a move's path, a line or an arc.
double DistanceFromMove(const ZX& p, const Move& m) {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x;
  if (m.motion > 1 && (dz != 0 || dx != 0)) {
    const ArcPlace a = PlaceBesideArc(p, m);
    if (a.Within) return std::fabs(std::hypot(p.z - a.C.z, p.x - a.C.x) - a.R);
    return std::min(std::hypot(p.z - m.from.z, p.x - m.from.x), std::hypot(p.z - m.to.z, p.x - m.to.x));
  }
  const double length2 = dz * dz + dx * dx;
  const double t = length2 > 0 ? std::clamp(((p.z - m.from.z) * dz + (p.x - m.from.x) * dx) / length2, 0.0, 1.0) : 0;
  return std::hypot(p.z - m.from.z - t * dz, p.x - m.from.x - t * dx);
}

// Where the point's nearest place on a move is one of its ends (`End`: 0
// none, 1 its start, 2 its end), how far the point stands from the line
// that touches the move there, and the way into the move from that end.
struct EndPlace {
  int End = 0;
  double FromTangent = 0;
  ZX Into;
};

EndPlace NearestEnd(const ZX& p, const Move& m) {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x;
  if (dz == 0 && dx == 0) return {};
  EndPlace e;
  if (m.motion > 1) {
    const ArcPlace place = PlaceBesideArc(p, m);
    const ZX& c = place.C;
    const double r = place.R;
    const bool ccw = place.Ccw;
    if (place.Within || !(r > 0)) return {};
    const bool start = std::hypot(p.z - m.from.z, p.x - m.from.x) <= std::hypot(p.z - m.to.z, p.x - m.to.x);
    const ZX& at = start ? m.from : m.to;
    // The tangent there is square to the radius.
    e.End = start ? 1 : 2;
    e.FromTangent = std::fabs((at.z - c.z) * (p.z - at.z) + (at.x - c.x) * (p.x - at.x)) / r;
    const double turn = (ccw ? 1 : -1) * (start ? 1 : -1);
    e.Into = {-(at.x - c.x) / r * turn, (at.z - c.z) / r * turn};
    return e;
  }
  const double t = ((p.z - m.from.z) * dz + (p.x - m.from.x) * dx) / (dz * dz + dx * dx);
  if (t > 0 && t < 1) return {};
  const double length = std::hypot(dz, dx);
  e.End = t <= 0 ? 1 : 2;
  e.FromTangent = std::fabs(dz * (p.x - m.from.x) - dx * (p.z - m.from.z)) / length;
  e.Into = t <= 0 ? ZX{dz / length, dx / length} : ZX{-dz / length, -dx / length};
  return e;
}

// How far a point stands from a run's path. Beyond a corner the path
// turns round away from it (the wedge off the part's outer corner, where
// the point lies past the end of both moves that meet there, at a corner
// of a right angle or a wider one), the material there belongs to the
// layer along each move; it lies as deep as the deeper of the two lines
// the moves leave there, not as far as the corner itself (a layer 0.5
// thick on a face and 0.15 on the diameter is cut 0.5 deep at the corner,
// not 0.52). A sharper corner keeps the distance to it.
double DistanceFromPath(const ZX& p, const std::vector<Move>& path) {
  double d = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < path.size(); ++i) {
    const Move& m = path[i];
    double to = DistanceFromMove(p, m);
    if (to >= d) continue;
    const EndPlace e = NearestEnd(p, m);
    if (e.End != 0) {
      const ZX& corner = e.End == 1 ? m.from : m.to;
      for (size_t j = 0; j < path.size(); ++j) {
        const Move& n = path[j];
        if (j == i) continue;
        // The move that meets this one at the corner, the point past its
        // end there too.
        const int meets = n.from.z == corner.z && n.from.x == corner.x ? 1
                          : n.to.z == corner.z && n.to.x == corner.x   ? 2
                                                                       : 0;
        if (meets == 0) continue;
        const EndPlace f = NearestEnd(p, n);
        if (f.End == meets && e.Into.z * f.Into.z + e.Into.x * f.Into.x <= 1e-9)
          to = std::min(to, std::max(e.FromTangent, f.FromTangent));
      }
    }
    d = std::min(d, to);
  }
  return d;
}

}  // namespace

// No point of the straight span from a to b stands farther from a run's
// path than this. The distance from a line, and the depth past a corner
// of two lines the path turns round away from (see DistanceFromPath),
// grow from their least both ways along the span: each is no more than
// the larger of its values at the span's ends, where the span lies past
// that same end of both lines. The distance from an arc rises no faster
// than the span runs: no more than the mean of its ends' and half the
// span. The path's distance is no more than any of these.
double FarthestOnSpan(const ZX& a, const ZX& b, const std::vector<Move>& path) {
  const double w = std::hypot(b.z - a.z, b.x - a.x);
  double bound = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < path.size(); ++i) {
    const Move& m = path[i];
    const double da = DistanceFromMove(a, m), db = DistanceFromMove(b, m);
    const bool arc = m.motion > 1;
    double to = arc ? (da + db + w) / 2 : std::max(da, db);
    // A corner is worth asking only near enough to lower the bound.
    if (!arc && std::min(da, db) < bound) {
      const EndPlace ea = NearestEnd(a, m), eb = NearestEnd(b, m);
      if (ea.End != 0 && ea.End == eb.End) {
        const ZX& corner = ea.End == 1 ? m.from : m.to;
        for (size_t j = 0; j < path.size(); ++j) {
          const Move& n = path[j];
          if (j == i || n.motion > 1) continue;
          const int meets = n.from.z == corner.z && n.from.x == corner.x ? 1
                            : n.to.z == corner.z && n.to.x == corner.x   ? 2
                                                                         : 0;
          if (meets == 0) continue;
          const EndPlace fa = NearestEnd(a, n), fb = NearestEnd(b, n);
          if (fa.End == meets && fb.End == meets && ea.Into.z * fa.Into.z + ea.Into.x * fa.Into.x <= 1e-9)
            to = std::min(to, std::max({ea.FromTangent, fa.FromTangent, eb.FromTangent, fb.FromTangent}));
        }
      }
    }
    bound = std::min(bound, to);
  }
  return bound;
}

double Stock::FarthestFromPath(double u, double lo, double hi, const std::vector<Move>& path, double known) const {
  // The material is a solid of revolution: a point of it stands as near
  // the path as the nearer of its two images across the axis.
  auto from = [&](double h) {
    ZX p = At(u, h);
    double d = std::numeric_limits<double>::infinity();
    for (int side = 0; side < 2; ++side, p.x = -p.x) d = std::min(d, DistanceFromPath(p, path));
    return d;
  };
  // The distance changes no faster than the height: between two heights
  // w apart it rises no higher than the mean of theirs and w / 2. A span
  // is halved only where that could pass what is known already (the depth
  // bound, or a place found deeper): heights that all lie near the path
  // are done with after a few halvings.
  const double fLo = from(lo), fHi = from(hi);
  double best = std::max(fLo, fHi);
  const double slack = 1e-7 * (1 + std::fabs(lo) + std::fabs(hi) + std::fabs(u));
  struct Span {
    double A, FA, B, FB;
  };
  Span stack[64];
  size_t n = 0;
  stack[n++] = {lo, fLo, hi, fHi};
  for (int asked = 0; n > 0;) {
    const Span s = stack[--n];
    double bound = (s.FA + s.FB + (s.B - s.A)) / 2;
    if (bound <= std::max(best, known) + slack) continue;
    // Where the distance stays level along the span (material beside a
    // face the path runs down) that bound passes the level by half the
    // span however often it is halved: the path's own shape bounds it.
    ZX a = At(u, s.A), b = At(u, s.B);
    for (int side = 0; side < 2; ++side, a.x = -a.x, b.x = -b.x) bound = std::min(bound, FarthestOnSpan(a, b, path));
    if (bound <= std::max(best, known) + slack) continue;
    // Too many halvings (or too deep a stack) end in the bound itself: the
    // answer is then never less than the truth.
    if (++asked > 4000 || n + 2 > std::size(stack)) {
      best = std::max(best, bound);
      continue;
    }
    const double mid = (s.A + s.B) / 2, fMid = from(mid);
    best = std::max(best, fMid);
    stack[n++] = {s.A, s.FA, mid, fMid};
    stack[n++] = {mid, fMid, s.B, s.FB};
  }
  return best;
}

void Stock::KeepThick(const Thick& t) {
  // The first a move keeps replaces what an earlier move kept (on both
  // sides of the axis, a move across it keeps both sides'); from then on
  // every layer thicker than the bound is kept.
  if (FKeepAbove != FDepthBound && !FKeepBothSides) FThick.clear();
  FKeepAbove = FDepthBound;
  FThick.push_back(t);
}

double Stock::DepthFromPath(const std::vector<Move>& path) {
  if (FThick.empty()) return FAcross;
  // The positions not kept took no more than the bound, across the path:
  // the depth is the deepest of those kept, measured from the path, as
  // far as it passes the bound (at or below it the place does not count).
  double best = 0;
  const CutPlace* at = nullptr;
  for (const Thick& t : FThick) {
    if (t.Layer <= best) continue;
    const double d = std::min(t.Layer, FarthestFromPath(t.U, t.Lo, t.Hi, path, std::max(best, FDepthBound)));
    if (d > best) {
      best = d;
      at = &t.At;
    }
  }
  if (at) FDeepest = *at;
  FAcross = std::min(FAcross, best);
  return FAcross;
}

double Stock::ThickReach(double face, double toward, double gap) const {
  std::vector<double> d;
  for (const Thick& t : FThick)
    if (toward * (t.U - face) >= 0) d.push_back(toward * (t.U - face));
  std::sort(d.begin(), d.end());
  double reach = 0;
  for (const double e : d) {
    if (e - reach > gap) break;
    reach = e;
  }
  return reach;
}

double Stock::PartDepth(double u, double lo, double hi, double tolerance) const {
  double depth = FPart->Penetration(u, lo, hi);
  if (!(depth > tolerance)) return depth;
  // The listing writes its positions to its last digit: a point that
  // digit inside a face of the part (an inch listing's 0.19685 for 5 mm)
  // stands on it, and so does a move along that face.
  if (FFaceTouch > 0)
    depth = std::min({depth, FPart->Penetration(u - FFaceTouch, lo, hi), FPart->Penetration(u + FFaceTouch, lo, hi)});
  if (!(depth > tolerance) || !(hi > lo)) return depth;
  // A move across the profile that is in the part cuts as deep as it runs
  // across the part there, down from the surface it came in by (through a
  // bore's wall: the whole wall), not only as far as its deepest point
  // lies from the nearest face (the part's end a millimetre beside it).
  // In longitudinal turning heights are radii on either side of the axis.
  double low = lo, high = hi;
  if (FDoor.HeightsAreRadii() && lo < 0) {
    high = std::max(-lo, hi);
    low = hi > 0 ? 0 : -hi;
  }
  double floor = kNone, ceiling = 0;
  FPart->Band(u, floor, ceiling);
  return std::max(depth, std::min(high, ceiling) - std::max(low, floor));
}

double Stock::ApplySide(const Move& m, double tolerance, double& into) {
  into = 0;
  const bool part = FPart && std::isfinite(tolerance);
  Pass pass{*this, m.motion == 0, part ? tolerance : std::numeric_limits<double>::infinity(), !StartsAtTheAxis(),
            into};
  FAcross = 0;
  FKeepAbove = std::numeric_limits<double>::infinity();
  FPlunge.Valid = false;
  Ensure(U(m.from));
  Ensure(U(m.to));
  if (m.motion <= 1)
    PassLine(m, pass);
  else
    PassArc(m, pass);
  return pass.Worst;
}

bool Stock::PassesAboveWalk(double lo, double hi, double low, double high, const Pass& pass) const {
  // The move's ends are samples already (see ApplySide): a sample added
  // since the walk would have ended it.
  const Walk& w = FWalk;
  if (!w.Valid || w.Lo != lo || w.Hi != hi) return false;
  // Clear of the material and of the part by more than a rounding error of
  // the heights along the path. (A height beyond the axis stands as far
  // from it on this side: no nearer the material.)
  const double margin = 1e-9 * (1 + std::fabs(low) + std::fabs(high));
  return low - margin > w.Top && w.Part - (low - margin) <= pass.Reach;
}

inline void Stock::ToFaces(const Pass& pass, double& lo, double& hi) const {
  // The listing's digits decide where a face is: a feed that ends its last
  // digit short of an end face (an inch listing's 2.40157 for a face at
  // 61 mm) ends on it, and takes what stands between, as the same feed
  // written in a unit whose digits land on the face takes it. Else a skin
  // a rounding error thin stays on the face, and later moves find it.
  if (pass.Rapid || pass.FaceOnly || !(FFaceTouch > 0)) return;
  if (hi < FU1 && hi >= FU1 - FFaceTouch) hi = FU1;
  if (pass.AxisIsFace && lo > FU0 && lo <= FU0 + FFaceTouch) lo = FU0;
}

void Stock::Walked(double lo, double hi, const Pass& pass, bool whole) {
  FWalk = {whole, lo, hi, pass.LeftTop, pass.LeftPart};
}

void Stock::PassLine(const Move& m, Pass& pass) {
  const double ua = U(m.from), ub = U(m.to), ha = H(m.from), hb = H(m.to);
  const double lo = std::min(ua, ub), hi = std::max(ua, ub);
  pass.FaceOnly = pass.TouchesOnly(lo, hi);
  // The positions walked; the heights stay those of the move's own span.
  double wlo = lo, whi = hi;
  ToFaces(pass, wlo, whi);
  // The second tool often runs over the span the first has just walked,
  // above all it left: it meets nothing. A plunge there is still one (its
  // bottom is asked), through no material.
  if (PassesAboveWalk(wlo, whi, std::min(ha, hb), std::max(ha, hb), pass)) {
    const double du = ub - ua, dh = hb - ha;
    if (!pass.Rapid && !pass.FaceOnly && (ua == ub || std::fabs(dh) > std::fabs(du)))
      FPlunge = ua == ub ? PlungeOf(lo, hi, std::min(ha, hb), std::max(ha, hb), true, 1)
                         : StraightPlungeOf(lo, hi, std::min(ha, hb), std::max(ha, hb), du, dh);
    return;
  }
  if (ua == ub) {
    const double hLo = std::min(ha, hb), hHi = std::max(ha, hb);
    auto none = [] { return 0.0; };
    Plunge plunge = PlungeOf(lo, hi, hLo, hHi, !pass.Rapid && !pass.FaceOnly, 1);
    bool through = false;
    ForSamples(wlo, whi, [&](double u, double& top, double& inner, double& partTop) {
      plunge.Before(top, inner);
      pass.Visit(u, top, inner, partTop, hLo, hHi, none);
      // Down to the axis or into the bore; a disc goes on below its back
      // into the spindle, and a feed down to the back goes through it.
      through = FDoor.FaceTurning() ? hLo <= 0 : top == kNone || top <= std::max(inner, 0.0);
    });
    FPlunge = plunge;
    Walked(wlo, whi, pass, true);
    if (through && plunge.Valid) TakeFront(ua, plunge.Lo);
    else if (plunge.Valid && DownTheEndFace(ua, plunge.Lo)) TakeFront(ua, plunge.Lo);
    if (plunge.Valid && plunge.Top != kNone && StartsAtTheAxis()) TakeTowardsTheAxis(ua, plunge.Lo);
    return;
  }
  double across = -1;
  auto acrossLine = [&] {
    if (across < 0) {
      const double length = std::sqrt((ub - ua) * (ub - ua) + (hb - ha) * (hb - ha));
      across = length > 0 ? std::fabs(ub - ua) / length : 0;
    }
    return across;
  };
  const double dh = hb - ha, du = ub - ua;
  // A feed steeper across the profile than along it plunges too.
  if (!pass.Rapid && !pass.FaceOnly && std::fabs(dh) > std::fabs(du)) {
    Plunge plunge = StraightPlungeOf(lo, hi, std::min(ha, hb), std::max(ha, hb), du, dh);
    ForSamples(wlo, whi, [&](double u, double& top, double& inner, double& partTop) {
      plunge.Before(top, inner);
      const double h = ha + (std::clamp(u, lo, hi) - ua) * dh / du;
      pass.Visit(u, top, inner, partTop, h, h, acrossLine);
    });
    FPlunge = plunge;
    Walked(wlo, whi, pass, true);
    // A two-tool run's tool A crosses its layer's end face by a chord from
    // the face's top to its next step beside the axis: down the face
    // beyond the part's end, it takes what stands in front of its lower end
    // as a feed straight down that face does.
    const double uLow = ha < hb ? ua : ub;
    if (plunge.Valid && DownTheEndFace(uLow, plunge.Lo, lo)) TakeFront(uLow, plunge.Lo);
    return;
  }
  // A block the move passes above all the material of (as far from the
  // axis as its highest top) is not walked, unless the part is checked at
  // every sample.
  const bool skips = !std::isfinite(pass.Reach);
  bool skipped = false;
  auto above = [&](size_t b, double from, double to) {
    if (!skips) return false;
    const double h0 = ha + (std::clamp(from, lo, hi) - ua) * dh / du, h1 = ha + (std::clamp(to, lo, hi) - ua) * dh / du;
    double low = 0, high = 0;
    FDoor.BandOnHalf(h0, h1, low, high);
    skipped = skipped || low >= FBlockTop[b];
    return low >= FBlockTop[b];
  };
  // A feed from beyond the free end face down onto the axis (or into the
  // bore) within the front reach of that face comes onto the face the part
  // is faced from: it meets no more in front of it than the allowance it
  // runs through, however high the bar's face stands beside its path.
  double front = -1;
  if (!pass.Rapid && !pass.FaceOnly && FFrontReach > 0 && hi >= FU1 - FFaceTouch && lo < FU1 &&
      FU1 - lo <= FFrontReach) {
    double top = kNone, inner = kNone;
    Bounds(lo, top, inner);
    const double low = lo == ua ? ha : hb;
    if (top != kNone && low <= FDoor.Floor(inner) + FFaceTouch) front = FU1 - lo;
  }
  ForSamples(wlo, whi, above, [&](double u, double& top, double& inner, double& partTop) {
    const double h = ha + (std::clamp(u, lo, hi) - ua) * dh / du;
    pass.Visit(u, top, inner, partTop, h, h, acrossLine);
  });
  if (front >= 0) FAcross = std::min(FAcross, front);
  // A block passed over by its summary was not seen sample by sample.
  Walked(wlo, whi, pass, !skipped);
}

void Stock::PassArc(const Move& m, Pass& pass) {
  const double ua = U(m.from), ub = U(m.to), ha = H(m.from), hb = H(m.to);
  const ZX c = ArcCentre(m);
  const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
  const double cu = U(c), ch = H(c);
  const bool ccw = m.motion == 3;
  // Most arcs of a contour keep to one half of their circle, above or below
  // its centre, and take the short way between their ends: such an arc
  // passes neither side of its circle (where its height is the centre's)
  // and meets each position between its ends once, on that half. Where
  // both ends stand clear of the centre's height and the turn from one to
  // the other says the short way, that is known from products alone: no
  // angle is measured, at the ends or anywhere along it.
  const double sa = ha - ch, sb = hb - ch;
  const double turn = (m.from.z - c.z) * (m.to.x - c.x) - (m.from.x - c.x) * (m.to.z - c.z);
  if (r > 0 && std::fabs(sa) > 1e-3 * r && std::fabs(sb) > 1e-3 * r && (sa > 0) == (sb > 0) &&
      (ccw ? turn : -turn) > 1e-9 * r * r) {
    const double lo = std::min(ua, ub), hi = std::max(ua, ub), side = sa > 0 ? 1.0 : -1.0;
    pass.FaceOnly = pass.TouchesOnly(lo, hi);
    // Its highest (or lowest) point is its circle's where the centre lies
    // between its ends; its length, from the chord, for the share of it
    // that runs across the profile.
    Plunge plunge;
    if (!pass.Rapid && !pass.FaceOnly) {
      double hLo = std::min(ha, hb), hHi = std::max(ha, hb);
      if (cu >= lo && cu <= hi) (side < 0 ? hLo : hHi) = ch + side * r;
      if (hHi - hLo > hi - lo) {
        const double chord = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
        const double length = 2 * r * std::asin(std::min(1.0, chord / (2 * r)));
        plunge = PlungeOf(lo, hi, hLo, hHi, true, length > 0 ? std::min(1.0, (hHi - hLo) / length) : 1);
      }
    }
    // A sample a rounding error past an end stands at that end.
    double wlo = lo, whi = hi;
    ToFaces(pass, wlo, whi);
    ForSamples(wlo, whi, [&](double u, double& top, double& inner, double& partTop) {
      plunge.Before(top, inner);
      const double v = std::clamp(u, lo, hi) - cu;
      const double h = ch + side * std::sqrt(std::max(0.0, r * r - v * v));
      pass.Visit(u, top, inner, partTop, h, h, [&] { return std::fabs(h - ch) / r; });
    });
    FPlunge = plunge;
    Walked(wlo, whi, pass, true);
    return;
  }
  // Any other arc: the angles about the centre (atan2(x, z)) say where it
  // runs. The differences of two angles lie within a turn either way: one
  // turn added or taken brings them into [0, a turn), as exactly as fmod.
  const double two = 2 * std::numbers::pi;
  auto norm = [&](double a) {
    if (a < 0) a += two;
    return a >= two ? a - two : a;
  };
  const double a0 = std::atan2(m.from.x - c.x, m.from.z - c.z);
  const double a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
  const double sweep = ccw ? norm(a1 - a0) : norm(a0 - a1);
  auto onArc = [&](const ZX& p) {
    const double a = std::atan2(p.x - c.x, p.z - c.z);
    const double t = ccw ? norm(a - a0) : norm(a0 - a);
    return t <= sweep + 1e-12 || t >= two - 1e-12;
  };
  // The arc's own span along the profile: its ends, widened to a side of
  // its circle only where the arc passes that side. A flat arc of a huge
  // circle visits no more samples than a line would.
  double lo = std::min(ua, ub), hi = std::max(ua, ub);
  for (double side : {-1.0, 1.0}) {
    const ZX extreme = At(cu + side * r, ch);
    if (onArc(extreme)) (side < 0 ? lo : hi) = cu + side * r;
  }
  pass.FaceOnly = pass.TouchesOnly(lo, hi);
  // A feed that runs further across the profile than along it plunges, as
  // a straight one does: between the arc's lowest and highest points, by
  // the share of its length that runs across.
  Plunge plunge;
  if (!pass.Rapid && !pass.FaceOnly) {
    double hLo = std::min(ha, hb), hHi = std::max(ha, hb);
    for (double side : {-1.0, 1.0}) {
      const ZX extreme = At(cu, ch + side * r);
      if (onArc(extreme)) (side < 0 ? hLo : hHi) = ch + side * r;
    }
    if (hHi - hLo > hi - lo) plunge = PlungeOf(lo, hi, hLo, hHi, true, std::min(1.0, (hHi - hLo) / (r * sweep)));
  }
  // Where the arc passes neither side of its circle and its ends lie well
  // away from both, it keeps to one half of the circle (above or below the
  // centre) and meets each position between its ends once, on that half:
  // away from the ends no angle needs to be measured to know so.
  const double half = ha - ch;
  const bool oneHalf = lo == std::min(ua, ub) && hi == std::max(ua, ub) && r > 0 &&
                       std::fabs(ha - ch) > 1e-6 * r && std::fabs(hb - ch) > 1e-6 * r && (hb - ch > 0) == (half > 0);
  const double margin = 1e-9 * r;
  // Past its span (to a face it ends short of) it stands where it ends on
  // that side: an end, or its circle's side.
  double wlo = lo, whi = hi;
  ToFaces(pass, wlo, whi);
  const double hLoEnd = lo != std::min(ua, ub) ? ch : ua <= ub ? ha : hb;
  const double hHiEnd = hi != std::max(ua, ub) ? ch : ua <= ub ? hb : ha;
  ForSamples(wlo, whi, [&](double u, double& top, double& inner, double& partTop) {
    plunge.Before(top, inner);
    if (u < lo || u > hi) {
      const double h = u < lo ? hLoEnd : hHiEnd;
      pass.Visit(u, top, inner, partTop, h, h, [&] { return r > 0 ? std::fabs(h - ch) / r : 0; });
      return;
    }
    const double w = std::sqrt(std::max(0.0, r * r - (u - cu) * (u - cu)));
    if (oneHalf && u > lo + margin && u < hi - margin) {
      const double h = half > 0 ? ch + w : ch - w;
      pass.Visit(u, top, inner, partTop, h, h, [&] { return std::fabs(h - ch) / r; });
      return;
    }
    bool met = false;
    // The arc may pass a position twice: each passage is a point of its own.
    for (double h : {ch + w, ch - w}) {
      const ZX p = At(u, h);
      if (!onArc(p) || (met && w == 0)) continue;
      met = true;
      pass.Visit(u, top, inner, partTop, h, h, [&] { return r > 0 ? std::fabs(h - ch) / r : 0; });
    }
    // An end the arc reaches a rounding error outside its circle.
    if (!met && (std::fabs(u - ua) <= 1e-12 || std::fabs(u - ub) <= 1e-12)) {
      const double h = std::fabs(u - ua) <= 1e-12 ? ha : hb;
      pass.Visit(u, top, inner, partTop, h, h, [&] { return r > 0 ? std::fabs(h - ch) / r : 0; });
    }
  });
  FPlunge = plunge;
}

double Part::BoundOver(double lo, double hi) const {
  double best = kNone;
  ForEachOver(lo, hi, [&](double, double, const Element& e) {
    best = std::max({best, e.Sh, e.Eh});
    if (e.Arc && e.Upper) best = std::max(best, e.Ch + e.R);
  });
  return best;
}

}  // namespace machining
