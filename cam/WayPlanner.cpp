#include "cam/WayPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>


namespace {

// A way closer to the material than this counts as touching it: the
// listing's digits and a drawing's values read back from the other unit
// differ in their last places. Ten of the check's touch of a fixture
// (machining::kFixtureTouch, beside which the touches are compared).
constexpr Extended kRoom = 1e-4;

// Where no material lies: far below any way.
constexpr Extended kNoMaterial = 99999;

// A refusal's words: its lengths in the listing's unit.
String Worded(const machining::WayFault& fault, const machining::Setup& setup) {
  return machining::Word(fault, setup.Words());
}

}  // namespace

void TWayPlanner::Begin(const TMaterialExtent& material) {
  FMaxAlong = FDoor.Along(material.MaxZ, material.MaxX);
  FStockAlong = FDoor.Along(material.StockZ, material.StockX);
  FStockAway = FDoor.Height(material.StockZ, material.StockX);
  FMaxAway = FDoor.Height(material.MaxZ, material.MaxX);
  FHome = FDoor.InProfile<TWayPoint>(FSetup.HomeZ, FSetup.HomeX);
  FTwoTools = false;
  FReader = nullptr;
  FToolChanges = false;
  FModel = nullptr;
}

Extended TWayPlanner::ToolAHeight() const {
  return FReader && FReader->ToolAPlaced() ? FReader->ToolAHeight() : std::numeric_limits<Extended>::quiet_NaN();
}

TWayPoint TWayPlanner::ToolAAt(const TWayPoint& p, Extended height) const {
  return machining::Door::ToolAAt(p, FReader ? FReader->ToolADistance() : 0, height);
}

bool TWayPlanner::ToolAStands(const TWayPoint& p, TWayPoint& a) const {
  if (!FReader || !FReader->ToolAPlaced()) return false;
  a = ToolAAt(p, FReader->ToolAHeight());
  return true;
}

Extended TWayPlanner::MaterialHeight(Extended lo, Extended hi) const {
  // The stock over its length (its radius in face turning) as the listing
  // so far has left it, the profiles of the layers (their approach
  // elements left out) where they run.
  Extended top = -kNoMaterial;
  // A span that reaches the stock and the part only at their far end face
  // (the callers widen it by the room a way keeps, the face's place may
  // differ by as much again) stands beside that face, not over it: a
  // lead-in may start on the face it touches.
  if (lo >= FMaxAlong - 2 * kRoom) return top;
  if (lo <= FStockAlong && hi >= 0 && FStockAway > 0) {
    if (Active()) {
      // The model keeps its heights at samples; the ones next to a narrow
      // range bound the material within it.
      const Extended grid = machining::GridStep(FSetup.Unit, double(FStockAlong));
      top = FModel->HighestBetween(std::max<Extended>(lo - grid, 0), std::min(hi + grid, FStockAlong));
    } else {
      top = FStockAway;
    }
  }
  // A layer drawn along the bar's own skin is the bar as it came, which the
  // stock as cut stands for already: kept as a height of its own it would
  // hold a single tool's way between two stretches of its material over
  // the whole bar, where the runs have long cut it away. Two tools come
  // down together where the first of them comes near its contour, found
  // from the layers' heights with it: for them it stays.
  if (FModel) top = FModel->LayersHighest(lo, hi, top, FTwoTools);
  return top;
}

Extended TWayPlanner::MaterialUnderWay(const TWayPoint& a, const TWayPoint& b) const {
  const Extended lo = std::min(a.U, b.U) - kRoom, hi = std::max(a.U, b.U) + kRoom;
  const Extended top = MaterialHeight(lo, hi);
  if (!FTwoTools) return top;
  // Tool A passes over the same span its distance further on.
  return std::max(top, MaterialHeight(ToolAAt({lo, 0}, 0).U, ToolAAt({hi, 0}, 0).U));
}

Extended TWayPlanner::LegRoom(const TWayPoint& a, const TWayPoint& b, bool aMayBeClose, bool bMayBeClose) const {
  if (!Active()) return kNoMaterial;
  const machining::UH ua = At(a), ub = At(b);
  const machining::Fixtures::Room room = FModel->RoomAlong(ua, ub);
  if (room.IntoBar) return -kNoMaterial;
  if (!std::isfinite(room.Distance)) return kNoMaterial;
  Extended need = FClearance;
  if (aMayBeClose) need = std::min<Extended>(need, FModel->RoomAlong(ua, ua).Distance);
  if (bMayBeClose) need = std::min<Extended>(need, FModel->RoomAlong(ub, ub).Distance);
  // A leg as close as an end that stands closer already is what the user
  // left no room for: it moves no nearer.
  if (need < FClearance && room.Distance >= need - kRoom) return kNoMaterial;
  return std::min<Extended>(room.Distance - need, kNoMaterial);
}

bool TWayPlanner::BoreMouth(const TWayPoint& p, TWayPoint& mouth, TWayPoint* inside) const {
  if (!FDoor.HeightsAreRadii() || !Active()) return false;
  // The stock as it stands above the tool on the side of the stock's end
  // (a layer's profile drawn above, a roughing outline, makes no bore): a
  // tool at a face or a shoulder of an outside profile has none there, or
  // cannot go along the axis through it.
  const Extended grid = machining::GridStep(FSetup.Unit);
  const Extended lo = p.U + kRoom, hi = p.U + kRoom + grid;
  if (lo > FStockAlong || FModel->HighestBetween(lo, std::min(hi, FStockAlong)) - p.H <= kRoom) return false;
  // In front of the stock's end (or the farthest a profile reaches) by
  // the post's clearance, at least a millimetre.
  mouth = {FMaxAlong + FaceStep(), p.H};
  // Along the axis at the tool's height; a way out keeps the post's
  // clearance below the wall over it (a run that ended at the wall steps
  // off it first), a way in comes to the point it is given.
  const bool open = FModel->DepthAlong(At(p), At(mouth)) <= kRoom;
  if (open && (!inside || WallClear(p, mouth.U, p.H, grid))) {
    if (inside) *inside = p;
    return true;
  }
  if (inside && HoleBelow(p, mouth, *inside, grid)) return true;
  // Where no lower height leaves clear, the tool's own still does.
  if (open && inside) *inside = p;
  return open;
}

bool TWayPlanner::WallClear(const TWayPoint& p, Extended out, Extended h, Extended ahead) const {
  // From just in front of the tool: behind it the model may keep the
  // floor or the face it stands at.
  const Extended wall = h + FClearance;
  return FModel->DepthAlong(At({p.U + ahead, wall}), At({out, wall})) <= kRoom;
}

bool TWayPlanner::HoleBelow(const TWayPoint& p, TWayPoint& mouth, TWayPoint& inside, Extended ahead) const {
  // A drill narrower than the floor the run ended on leaves its hole
  // below the tool, and the wall the run cut stands over it (or the tool
  // ended at the wall): the way goes down towards the axis and leaves
  // inside the hole, the post's clearance from its wall where the hole is
  // that wide, else on the axis, which the drill always opened.
  const Extended step = FaceStep() / 10;
  const Extended out = mouth.U;
  // The descent runs along the floor the run ended on, which the model
  // keeps at its samples on either side: it goes no deeper into them than
  // the tool stands already. A tool at the foot of a shoulder would go
  // down through the solid.
  const double standing = FModel->DepthAlong(At(p), At(p));
  for (int k = 1; p.H - (k - 1) * step > 0; ++k) {
    const Extended h = std::max<Extended>(p.H - k * step, 0);
    const TWayPoint down{p.U, h};
    if (FModel->DepthAlong(At(p), At(down)) > standing + kRoom) return false;
    if (FModel->DepthAlong(At(down), At({out, h})) > kRoom) continue;
    if (h > 0 && !WallClear(p, out, h, ahead)) continue;
    inside = down;
    mouth = {out, h};
    return true;
  }
  return false;
}

bool TWayPlanner::StepOffFloor(const TWayPoint& p, const TWayPoint& down, TWayPoint& step) const {
  // The way down runs along what stands beside it past its first half
  // millimetre: the floor behind the tool.
  if (!Rubs(p, down)) return false;
  step = {p.U + FaceStep(), p.H};
  const TWayPoint below{step.U, down.H};
  // Open along the axis at the tool's height (the bore the run cut), and
  // down from there clear of the floor.
  return FModel->DepthAlong(At(p), At(step)) <= kRoom &&
         FModel->DepthAlong(At(step), At(below)) <= kRoom && !Rubs(step, below);
}

bool TWayPlanner::StepAway(const TWayPoint& p, TWayPoint& step) const {
  if (FDoor.HeldBehindTheFront() || !Active() || p == FHome) return false;
  const machining::UH at = At(p);
  const machining::Fixtures::Room room = FModel->RoomAlong(at, at);
  if (!(room.Distance < FClearance - kRoom)) return false;
  // Away from the chuck to the right, from the tailstock to the left, at
  // the tool's own height, no farther than ten clearances.
  const Extended sign = room.Tailstock ? -1 : 1;
  // Straight off a face across the axis first, by what the clearance
  // lacks (and the room a way keeps beyond it); else in tenths of it.
  for (int k = 0; k <= 100; ++k) {
    step = {p.U + sign * (k == 0 ? FClearance + 2 * kRoom - room.Distance : FClearance * k / 10), p.H};
    const machining::UH there = At(step);
    if (FModel->RoomAlong(there, there).Distance < FClearance + kRoom) continue;
    return FModel->DepthAlong(at, there) <= kRoom && !FModel->RoomAlong(at, there).IntoBar;
  }
  return false;
}

bool TWayPlanner::BoreEntry(const TWayPoint& p, TWayPoint& entry) const {
  if (!FDoor.HeightsAreRadii() || !Active()) return false;
  const Extended grid = machining::GridStep(FSetup.Unit);
  const Extended out = FMaxAlong + FaceStep();
  // Down from the clearance below the wall in tenths of a step, until the
  // way in along the axis is open and keeps the clearance from the wall
  // over it (the drill's hole where the bore is not cut yet).
  const Extended top = p.H - FClearance, step = FaceStep() / 10;
  for (int k = 0; top - (k - 1) * step > 0; ++k) {
    const Extended h = std::max<Extended>(top - k * step, 0);
    if (FModel->DepthAlong(At({p.U, h}), At({out, h})) > kRoom) continue;
    if (h > 0 && !WallClear(p, out, h, grid)) continue;
    entry = {p.U, h};
    return true;
  }
  return false;
}

bool TWayPlanner::EntryBesideWall(const TWayPoint& p, TWayPoint& entry) const {
  if (!FDoor.HeightsAreRadii() || !Active()) return false;
  // Only where the way in along the axis at p's own height would run
  // closer to the wall over it than the post's clearance.
  const Extended grid = machining::GridStep(FSetup.Unit);
  TWayPoint mouth;
  if (!BoreMouth(p, mouth) || WallClear(p, mouth.U, p.H, grid)) return false;
  return BoreEntry(p, entry);
}

bool TWayPlanner::LeadOut(const TWayPoint& p, Extended back, Extended away, TWayPoint& out) const {
  if (!Active()) return false;
  // Only where a climb off p runs along a face: elsewhere the way steps
  // off as it does after any run.
  const Extended step = FaceStep();
  if (!Rubs(p, {p.U, p.H + away * 2 * step})) return false;
  out = {p.U + back * step, p.H + away * step};
  // Back over what the run cut, no deeper into the stock than the tool
  // stands (the model keeps the floor at its samples beside it), and
  // clear of everything at its end.
  const double standing = FModel->DepthAlong(At(p), At(p));
  if (FModel->DepthAlong(At(p), At(out)) > standing + kRoom) return false;
  return !FModel->PassesWithin(At(out), At(out), double(FClearance - 2 * kRoom));
}

Extended TWayPlanner::FaceStep() const {
  return std::max<Extended>(FClearance, FSetup.InUnit(1));
}

int TWayPlanner::FaceBeside(const TWayPoint& p, Extended level) const {
  if (!Active()) return 0;
  const machining::Part& part = FModel->FinishedPart();
  const double u = double(p.U), h = double(p.H);
  const double lo = std::min(h, double(level)), hi = std::max(h, double(level));
  if (part.Empty() || !(hi > lo)) return 0;
  // A face closer than a hundredth beside the leg is touched: the tool
  // stands where the listing's digits put it, a hair off the drawing. It
  // is a face where the part stands ten times as high there beside the
  // leg: a chamfer or a slope the tool leaves upwards falls away from it.
  const double hair = machining::GridStep(FSetup.Unit);
  int sides = 0;
  for (const int side : {-1, 1}) {
    const double at = u + side * hair;
    if (part.Height(at) == machining::kNone) continue;
    double floor = 0, ceiling = 0;
    part.Band(at, floor, ceiling);
    if (floor == machining::kNone) floor = -std::numeric_limits<double>::infinity();
    if (std::min(hi, ceiling) - std::max(lo, floor) > 10 * hair) sides |= side < 0 ? 1 : 2;
  }
  return sides == 3 ? 2 : sides == 1 ? -1 : sides == 2 ? 1 : 0;
}

bool TWayPlanner::LegAlongPart(const TWayPoint& a, const TWayPoint& b) const {
  if (!Active()) return false;
  if (a.U == b.U) return FaceBeside(a, b.H) != 0;
  if (a.H != b.H) return false;
  const machining::Part& part = FModel->FinishedPart();
  if (part.Empty()) return false;
  // Along the profile: the part's surface within a tenth of the leg's
  // height somewhere past its start (a rapid that close skims it).
  const double ua = double(a.U), ub = double(b.U), ha = double(a.H);
  const double hair = machining::GridStep(FSetup.Unit), near = 10 * hair;
  const double length = std::fabs(ub - ua), sign = ub > ua ? 1 : -1;
  std::vector<double> at;
  if (length > 2 * hair) at.push_back(ua + sign * 2 * hair);
  // And at eighths of it: a leg that skims the part does so along a
  // stretch of the profile, and the eighths find any that spans an eighth
  // of the leg. A shorter stretch is not looked for here: the check, which
  // measures every rapid along its whole length, refuses what this misses.
  for (int k = 1; k <= 8; ++k) at.push_back(ua + (ub - ua) * k / 8);
  for (const double u : at) {
    if (part.Height(u) == machining::kNone) continue;
    double floor = 0, ceiling = 0;
    part.Band(u, floor, ceiling);
    if ((floor == machining::kNone || ha >= floor - near) && ha <= ceiling + near) return true;
  }
  return false;
}

bool TWayPlanner::StepOffFace(const TWayPoint& p, Extended level, TWayPoint& step) const {
  // Both tools of a two-tool run would step: their ways stay as planned.
  if (FTwoTools) return false;
  const int side = FaceBeside(p, level);
  if (side != -1 && side != 1) return false;
  step = {p.U - side * FaceStep(), p.H};
  const TWayPoint rise{step.U, level};
  // A step that would run along the part too (the tool stands in an inner
  // corner) or leave the way along another face is no way off it.
  if (LegAlongPart(p, step) || LegAlongPart(step, rise)) return false;
  if (FModel->DepthAlong(At(p), At(step)) > kRoom) return false;
  return LegRoom(p, step, true, false) > 0;
}

bool TWayPlanner::Rubs(const TWayPoint& a, const TWayPoint& b) const {
  if (!Active()) return false;
  // The leg may leave its start along what it stood on for half the length
  // the check lets a rapid run near a surface; past that it keeps twice
  // the check's clearance, so that what is planned the check accepts.
  const Extended allow = FModel->RubLength() / 2, near = 2 * FModel->RubClearance();
  const Extended du = b.U - a.U, dh = b.H - a.H, length = std::hypot(du, dh);
  if (!(length > allow)) return false;
  const TWayPoint past{a.U + du * allow / length, a.H + dh * allow / length};
  return FModel->PassesWithin(At(past), At(b), double(near));
}

bool TWayPlanner::Skims(const TWayPoint& a, const TWayPoint& b, Extended skipA, Extended skipB, bool strict) const {
  if (!Active()) return false;
  const Extended du = b.U - a.U, dh = b.H - a.H, length = std::hypot(du, dh);
  if (!(length > skipA + skipB)) return false;
  const TWayPoint from{a.U + du * skipA / length, a.H + dh * skipA / length};
  const TWayPoint to{b.U - du * skipB / length, b.H - dh * skipB / length};
  // Found too close only where it comes nearer than the clearance, as the
  // check finds it; a way found for it keeps a hair more, for the digits
  // the listing writes its points with.
  const Extended near = strict ? FClearance + FSetup.InUnit(0.002L) : FClearance - 2 * kRoom;
  return FModel->PassesWithin(At(from), At(to), double(near));
}

Extended TWayPlanner::NearEnd() const { return FClearance + FModel->RubLength() / 2; }

bool TWayPlanner::StepOffWall(const TWayPoint& p, Extended level, TWayPoint& step) const {
  if (FTwoTools || !Active() || p == FHome || !(level > p.H)) return false;
  const Extended near = NearEnd();
  if (!Skims(p, {p.U, level}, near, 0)) return false;
  // The shortest step, a tenth of the clearance longer at a time, no
  // longer than a rapid may run near what it leaves.
  const double standing = FModel->DepthAlong(At(p), At(p));
  for (int k = 1; k * FClearance / 10 <= near; ++k)
    for (const Extended side : {1, -1}) {
      step = {p.U + side * k * FClearance / 10, p.H};
      if (FModel->DepthAlong(At(p), At(step)) > standing + kRoom || CutsPastItsStart(p, step)) continue;
      if (Rubs(p, step) || LegRoom(p, step, true, false) <= 0) continue;
      if (!Skims(step, {step.U, level}, near, 0, true)) return true;
    }
  return false;
}

bool TWayPlanner::StepInBesideWall(const TWayPoint& p, Extended level, TWayPoint& beside) const {
  if (FTwoTools || !Active() || p == FHome || !(level > p.H)) return false;
  const Extended near = NearEnd();
  if (!Skims({p.U, level}, p, 0, near)) return false;
  for (int k = 1; k * FClearance / 10 <= near; ++k)
    for (const Extended side : {1, -1}) {
      beside = {p.U + side * k * FClearance / 10, p.H};
      if (FModel->DepthAlong(At(beside), At(p)) > kRoom || LegRoom(beside, p, false, true) <= 0) continue;
      if (!Skims({beside.U, level}, beside, 0, near, true)) return true;
    }
  return false;
}

bool TWayPlanner::InCorner(const TWayPoint& p, Extended level) const {
  if (!Active() || !Rubs(p, {p.U, level})) return false;
  for (const Extended side : {1, -1}) {
    const TWayPoint step{p.U + side * FaceStep(), p.H};
    if (!Rubs(p, step) && FModel->DepthAlong(At(p), At(step)) <= kRoom) return false;
  }
  return true;
}

bool TWayPlanner::StepOffSurface(const TWayPoint& p, TWayPoint& off) const {
  if (!Active()) return false;
  if (FTwoTools) return StepToolsOffSurface(p, off);
  // A step away from the chuck or the tailstock along the surface the run
  // finished runs along it: a feed too.
  if (StepAway(p, off) && Rubs(p, off)) return true;
  if (!Rubs(p, {p.U, p.H + 2 * FaceStep()})) return false;
  // Cutting nothing the tool does not stand in already (the model keeps a
  // face at its samples on either side of it), ending clear of the
  // material and the fixtures by the post's clearance, no nearer a fixture.
  const Extended length = std::max<Extended>(FClearance, FSetup.InUnit(0.1L));
  const double standing = FModel->DepthAlong(At(p), At(p));
  for (const Extended side : {1, -1}) {
    off = {p.U + side * length, p.H};
    if (FModel->DepthAlong(At(p), At(off)) > standing + kRoom || CutsPastItsStart(p, off)) continue;
    if (FModel->PassesWithin(At(off), At(off), double(length - 2 * kRoom))) continue;
    if (LegRoom(p, off, true, false) > 0) return true;
  }
  // At the foot of a wall on the floor it rises from (a bore's foot in
  // face turning, a drill's hole beside it): along the floor, away from
  // the wall, to where the climb keeps the clearance from the wall. The
  // floor stays under the tool, which the climb leaves straight.
  for (const Extended side : {1, -1}) {
    off = {p.U + side * length, p.H};
    if (FModel->DepthAlong(At(p), At(off)) > standing + kRoom || CutsPastItsStart(p, off)) continue;
    const TWayPoint above{off.U, p.H + length};
    if (FModel->PassesWithin(At(above), At(above), double(length - 2 * kRoom))) continue;
    if (Rubs(off, {off.U, p.H + 2 * FaceStep()}) || LegRoom(p, off, true, false) <= 0) continue;
    return true;
  }
  // In a corner sharper than a right angle (a chamfer rising from the foot
  // of a face) the way's own steps off, a lift along the face and a step
  // along the profile, leave too little room between the two to climb
  // the post's clearance from the face: a feed leaves it at a slant.
  // Stock left lower beside the foot (the floor a facing pass left beyond
  // a rim) blocks every step that cuts nothing: a feed takes it.
  if (StepThroughStock(p, length, off)) return true;
  TWayPoint lift, step;
  if (StepOffCorner(p, p.H + 2 * FaceStep(), lift, step, false)) return false;
  return SlantOff(p, off);
}

bool TWayPlanner::StepThroughStock(const TWayPoint& p, Extended length, TWayPoint& off) const {
  // Stock standing beside the foot of the face, lower than the clearance
  // above where the tool stands (the floor a facing pass left beyond a
  // rim), leaves no step that cuts nothing. The step is a feed: it takes
  // that stock on its way off the face, no deeper than the post lets a
  // feed cut, nothing of the finished part, and ends the clearance from
  // it, along the profile or, where the climb from there would rub the
  // stock's edge it leaves beside it, rising a tenth of the step at a time
  // until the climb runs clear. What it cuts is measured past its first
  // samples, where the model counts the tool as standing in the face it
  // leaves.
  const Extended skip = 2 * machining::GridStep(FSetup.Unit, double(FStockAlong));
  const machining::Part& part = FModel->FinishedPart();
  for (const Extended side : {1, -1})
    for (int n = 0; n <= 10; ++n) {
      off = {p.U + side * length, p.H + n * length / 10};
      const Extended du = off.U - p.U, dh = off.H - p.H, reach = std::hypot(du, dh);
      const TWayPoint past{p.U + du * skip / reach, p.H + dh * skip / reach};
      const double cut = FModel->DepthAlong(At(past), At(off));
      if (cut <= kRoom || cut > FSetup.MaxDepth + kRoom || !LeavesThePart(p, off)) break;
      if (part.Distance(double(off.U), double(off.H), double(length)) < double(length - 2 * kRoom)) break;
      if (LegRoom(p, off, true, false) <= 0) break;
      if (!Rubs(off, {off.U, p.H + 2 * FaceStep()})) return true;
    }
  return false;
}

bool TWayPlanner::SlantOff(const TWayPoint& p, TWayPoint& off) const {
  // The shortest feed, a tenth of a step longer at a time, up to six
  // steps, at any slant between along the profile and straight up, that
  // cuts nothing the tool does not stand in already and ends clear of the
  // material and the fixtures by the post's clearance, no nearer a fixture.
  // The model keeps a face at its samples, up to one beside where it
  // stands: the clearance is kept from both.
  const double standing = FModel->DepthAlong(At(p), At(p));
  const double keep = double(FClearance) + machining::GridStep(FSetup.Unit, double(FStockAlong));
  const Extended tenth = FaceStep() / 10;
  for (int n = 10; n <= 60; ++n)
    for (int a = 1; a < 18; ++a)
      for (const Extended side : {1, -1}) {
        const Extended angle = a * std::numbers::pi_v<Extended> / 36;
        off = {p.U + side * n * tenth * std::cos(angle), p.H + n * tenth * std::sin(angle)};
        if (FModel->DepthAlong(At(p), At(off)) > standing + kRoom || CutsPastItsStart(p, off)) continue;
        if (FModel->PassesWithin(At(off), At(off), keep)) continue;
        if (LegRoom(p, off, true, false) > 0) return true;
      }
  return false;
}

bool TWayPlanner::StepToolsOffSurface(const TWayPoint& p, TWayPoint& off) const {
  // The post moves tool A only with tool X: both step the same way along
  // the profile, where either tool's climb would run along the face it
  // stands at.
  TWayPoint a;
  if (!ToolAStands(p, a)) return false;
  const Extended up = 2 * FaceStep();
  if (!Rubs(p, {p.U, p.H + up}) && !Rubs(a, {a.U, a.H + up})) return false;
  const Extended length = std::max<Extended>(FClearance, FSetup.InUnit(0.1L));
  // Neither tool goes deeper than it stands (the model keeps a face at its
  // samples on either side of it) nor nearer a fixture, and from where
  // they stand then neither climb rubs.
  auto clear = [&](const TWayPoint& t, Extended shift) {
    const TWayPoint there{t.U + shift, t.H};
    const double standing = FModel->DepthAlong(At(t), At(t));
    if (FModel->DepthAlong(At(t), At(there)) > standing + kRoom) return false;
    if (LegRoom(t, there, true, false) <= 0) return false;
    return !Rubs(there, {there.U, there.H + up});
  };
  for (const Extended side : {1, -1})
    if (clear(p, side * length) && clear(a, side * length)) {
      off = {p.U + side * length, p.H};
      return true;
    }
  return false;
}

bool TWayPlanner::StepOffCorner(const TWayPoint& p, Extended level, TWayPoint& lift, TWayPoint& step,
                                bool shortStep) const {
  if (FTwoTools || !Active() || !Rubs(p, {p.U, level})) return false;
  const Extended toward = level >= p.H ? 1 : -1;
  // Along the face no farther than the listing check lets a rapid run
  // along a surface, whatever the post's clearance.
  const Extended rise = std::min<Extended>(FaceStep() / 2, FSetup.InUnit(0.5L));
  lift = {p.U, p.H + toward * rise};
  // The model keeps a face at its samples on either side of it: a tool
  // standing at one already counts as in it there. The steps go no deeper
  // than the climb they replace and than where they start.
  const double climb = FModel->DepthAlong(At(p), At({p.U, level}));
  if (FModel->DepthAlong(At(p), At(lift)) > climb + kRoom || LegRoom(p, lift, true, false) <= 0) return false;
  const double standing = FModel->DepthAlong(At(lift), At(lift));
  // A step of the post's clearance, at least a millimetre, so that the
  // climb after it keeps the clearance from the face, where the surface
  // under the tool leaves room for it (it runs at the lift above that
  // surface, farther than the check lets a rapid skim one); where it
  // leaves less, a shorter one; in a corner sharper than a right angle (a
  // chamfer rising from the foot of a face) half the lift, which climbs no
  // closer to the face than the listing check allows.
  for (const Extended length : {FaceStep(), FSetup.InUnit(0.9L), rise / 2})
    for (const Extended side : {1, -1}) {
      if (!shortStep && length < FSetup.InUnit(0.9L)) return false;
      step = {p.U + side * length, lift.H};
      if (FModel->DepthAlong(At(lift), At(step)) > standing + kRoom || LegRoom(lift, step, false, false) <= 0)
        continue;
      if (CutsPastItsStart(lift, step)) continue;
      if (!Rubs(step, {step.U, level})) return true;
    }
  return false;
}

bool TWayPlanner::CutsPastItsStart(const TWayPoint& a, const TWayPoint& b) const {
  // The listing's digits put the tool a hair off where the drawing does:
  // an inch's fourth decimal a ten-thousandth of a millimetre inside the
  // face of uncut stock it stopped at, which the model then counts the
  // tool as standing in. A leg judged from there by what the tool stands
  // in would cross that stock at rapid; past its first samples it cuts
  // nothing at all.
  const Extended skip = 2 * machining::GridStep(FSetup.Unit, double(FStockAlong));
  const Extended du = b.U - a.U, dh = b.H - a.H, length = std::hypot(du, dh);
  if (!(length > skip)) return false;
  const TWayPoint past{a.U + du * skip / length, a.H + dh * skip / length};
  return FModel->DepthAlong(At(past), At(b)) > kRoom;
}

bool TWayPlanner::StepToolsOff(const TWayPoint& p, Extended level, TWayPoint& step) const {
  TWayPoint a;
  if (!FTwoTools || !Active() || !ToolAStands(p, a)) return false;
  // Tool A above the level stays where it is while tool X climbs.
  const bool aClimbs = level > a.H;
  const bool xRubs = Rubs(p, {p.U, level}), aRubs = aClimbs && Rubs(a, {a.U, level});
  if (!xRubs && !aRubs) return false;
  // A tool standing on the surface its last cut made runs along it for
  // the whole step: no farther than the listing check lets a rapid run
  // along one, whatever the post's clearance.
  const Extended length = std::min<Extended>(FaceStep(), FSetup.InUnit(0.9L));
  // Neither tool goes deeper than it stands (the model keeps a face at its
  // samples on either side of it) nor nearer a fixture, and from where
  // they stand then neither climb rubs.
  auto clear = [&](const TWayPoint& t, Extended shift, bool climbs) {
    const TWayPoint there{t.U + shift, t.H};
    const double standing = FModel->DepthAlong(At(t), At(t));
    if (FModel->DepthAlong(At(t), At(there)) > standing + kRoom) return false;
    if (LegRoom(t, there, true, false) <= 0) return false;
    return !climbs || !Rubs(there, {there.U, level});
  };
  for (const Extended side : {1, -1}) {
    const Extended shift = side * length;
    if (clear(p, shift, true) && clear(a, shift, aClimbs)) {
      step = {p.U + shift, p.H};
      return true;
    }
  }
  return false;
}

TWayPlan TWayPlanner::Plan(const TWayPoint& from, const TWayPoint& to, Extended level, bool fixtures) const {
  TWayPlan way;
  way.From = from;
  way.To = to;
  way.Level = level;
  way.Start = from;
  way.End = to;
  // Out of a bore along the axis first; a tool the listing left beside
  // the chuck or the tailstock steps away from it along the axis before it
  // climbs, and so does one standing at a face of the part, which a rapid
  // climbing along it would rub.
  TWayPoint mouth, inside;
  if (BoreMouth(from, mouth, &inside)) {
    // Down to the drill's hole first where the wall the run cut stands
    // over it.
    // A tool at the foot of the wall beside a floor steps off the floor
    // along the axis first, back along the wall it has just cut, and goes
    // down a step clear of the floor instead of along it.
    if (TWayPoint off; !(inside == from) && StepOffFloor(from, inside, off)) {
      way.Legs.push_back({TWayLeg::Kind::Off, from, off, true, false});
      inside.U = off.U;
      way.Legs.push_back({TWayLeg::Kind::Aside, off, inside, false, false});
    } else if (!(inside == from)) {
      way.Legs.push_back({TWayLeg::Kind::Aside, from, inside, true, false});
    }
    way.Legs.push_back({TWayLeg::Kind::Off, inside, mouth, inside == from, false});
    way.Start = mouth;
  } else if (StepToolsOff(from, level, mouth) || StepAway(from, mouth) || StepOffFace(from, level, mouth)) {
    way.Legs.push_back({TWayLeg::Kind::Off, from, mouth, true, false});
    way.Start = mouth;
  } else if (TWayPoint lift; StepOffCorner(from, level, lift, mouth)) {
    way.Legs.push_back({TWayLeg::Kind::Aside, from, lift, true, false});
    way.Legs.push_back({TWayLeg::Kind::Off, lift, mouth, false, false});
    way.Start = mouth;
  } else if (StepOffWall(from, level, mouth)) {
    way.Legs.push_back({TWayLeg::Kind::Off, from, mouth, true, false});
    way.Start = mouth;
  }
  // Into a bore along the axis last.
  const bool intoBore = BoreMouth(to, mouth);
  if (intoBore) way.End = mouth;
  // Where the way comes down beside a face to a point in a corner or on
  // the face, it comes down a step along the profile away from it and
  // steps in at a lift above the point, the way off a corner backwards.
  TWayPoint endLift;
  const bool intoCorner = !intoBore && !(from == to) && StepOffCorner(to, level, endLift, mouth);
  if (intoCorner) way.End = mouth;
  // Where it would come down beside a wall closer than the clearance to a
  // point placed near it, it comes down beside the point and steps in.
  const bool besideWall = !intoBore && !intoCorner && !(from == to) && StepInBesideWall(to, level, mouth);
  if (besideWall) way.End = mouth;
  // Away from the material to the level, along the profile, back to the
  // end's own height. Where the listing left the tool it may stand
  // closer to a fixture; the reference point the user gives keeps the
  // clearance.
  const TWayPoint up{way.Start.U, level}, over{way.End.U, level};
  way.Legs.push_back({TWayLeg::Kind::Up, way.Start, up, way.Start == from && !(from == FHome), false});
  way.Legs.push_back({TWayLeg::Kind::Over, up, over, false, false, FTwoTools});
  way.Legs.push_back({TWayLeg::Kind::Down, over, way.End, false, way.End == to && !(to == FHome)});
  if (intoBore || besideWall) way.Legs.push_back({TWayLeg::Kind::In, way.End, to, false, true});
  if (intoCorner) {
    way.Legs.push_back({TWayLeg::Kind::In, way.End, endLift, false, false});
    way.Legs.push_back({TWayLeg::Kind::Aside, endLift, to, false, true});
  }
  way.Clearance = Judge(way, fixtures);
  return way;
}

Extended TWayPlanner::Judge(const TWayPlan& way, bool fixtures) const {
  // Along at the level over both ends (the legs out and back lie above
  // the material where it stays clear of it over them), and the end
  // itself clear of the material below it. Material that ends within
  // kRoom of the way counts as under it: a tool standing at a face of the
  // part leaves it upwards, whichever digit its Z was rounded to.
  // Tool A comes along at the same level, its distance further on; it
  // stays at the level when tool X goes down.
  // The legs at the level keep the post's clearance from the part and
  // the material left: a rapid that skims a finished surface marks it, and
  // any offset error makes it a cut. A level just the clearance above them
  // (an approach point drawn there) keeps it.
  const TWayPoint& end = way.End;
  const Extended keep = std::max<Extended>(FClearance - 2 * kRoom, 0);
  Extended clearance = std::min(way.Level - MaterialUnderWay(way.Start, end) - keep,
                                end.H - MaterialHeight(end.U - kRoom, end.U + kRoom));
  // A way that goes nowhere moves nothing near the fixtures.
  if (fixtures && !(way.From == way.To)) {
    Extended room = kNoMaterial;
    for (const TWayLeg& leg : way.Legs) {
      room = std::min(room, LegRoom(leg.From, leg.To, leg.FromMayBeClose, leg.ToMayBeClose));
      if (leg.CarriesA)
        room = std::min(room, LegRoom(ToolAAt(leg.From, leg.From.H), ToolAAt(leg.To, leg.To.H), false, false));
    }
    clearance = std::min(clearance, room);
  }
  return std::isfinite(clearance) ? std::min(clearance, kNoMaterial) : -kNoMaterial;
}

bool TWayPlanner::Clear(const TWayPlan& way) const { return way.Clearance > kRoom; }

TWayPlan TWayPlanner::Clearest(const TWayPoint& from, const TWayPoint& to, std::vector<Extended> levels) const {
  // In longitudinal turning the way runs at the height of the farther of
  // its ends where that keeps clear. In face turning, and where that runs
  // through the material, as close to the material as it can while it
  // keeps clear of it: in front of a face the centre stands on the axis.
  // In face turning the jaws grip the disc behind its front: a way runs
  // across the axis no farther back than its higher end or the front of
  // the material, whichever is nearer the spindle.
  Extended lowest = -std::numeric_limits<Extended>::infinity();
  if (FDoor.HeldBehindTheFront()) {
    lowest = std::min(std::max(from.H, to.H), FMaxAway);
    std::erase_if(levels, [lowest](Extended level) { return level < lowest; });
    if (levels.empty()) levels.push_back(std::max(from.H, to.H));
  } else {
    TWayPlan way = Plan(from, to, std::max(from.H, to.H));
    if (Clear(way)) return way;
  }
  // Over the chuck or the tailstock, where they stand in the way, by the
  // post's clearance.
  if (Active()) {
    const machining::Fixtures& fixtures = FModel->HeldBy();
    const Extended a = std::min(from.U, to.U), b = std::max(from.U, to.U);
    Extended top = fixtures.Top(double(a), double(b));
    if (FTwoTools)
      top = std::max<Extended>(top, fixtures.Top(double(ToolAAt({a, 0}, 0).U), double(ToolAAt({b, 0}, 0).U)));
    if (std::isfinite(top) && top + FClearance + 2 * kRoom >= lowest) levels.push_back(top + FClearance + 2 * kRoom);
  }
  // The lowest of the levels offered with room to spare.
  std::sort(levels.begin(), levels.end());
  for (Extended level : levels) {
    TWayPlan way = Plan(from, to, level);
    if (Clear(way)) return way;
  }
  return Plan(from, to, levels.back());
}

machining::WayPlace TWayPlanner::Machine(const TWayPoint& p) const {
  return {FDoor.MachineZ(p), FDoor.MachineX(p)};
}

machining::WayFault TWayPlanner::WayAt(TWayLine way, const TWayPoint& from, const TWayPoint& to,
                                       machining::Named toName) const {
  machining::WayFault f;
  f.Home = way == TWayLine::Home;
  f.To = toName;
  f.From = Machine(from);
  f.At = Machine(to);
  f.Clearance = FClearance;
  return f;
}

String TWayPlanner::Blocked(TWayLine way, const TWayPoint& from, const TWayPoint& to, machining::Named toName,
                            bool atHomeLevel, const oLCObject* layer, machining::Named heightFrom) const {
  using machining::Says;
  using machining::Toward;
  machining::WayFault f = WayAt(way, from, to, toName);
  auto refuse = [&](Says what) {
    f.What = what;
    return Worded(f, FSetup);
  };
  // Clear of the material means above a diameter in longitudinal turning,
  // in front of a Z in face turning.
  auto beyond = [&](Extended height) {
    f.Where = FaceTurning() ? Toward::BeyondZ : Toward::AboveDiameter;
    f.WhereAt = height;
  };
  const Extended underTo = MaterialHeight(to.U - kRoom, to.U + kRoom);
  // A point moved as told keeps the post's clearance from the material (a
  // point on its surface is in it); the reference point, where the program
  // changes tools there, the tool-change clearance too.
  // The Points window takes the reference point's X as a radius and a
  // layer's drawing its heights so: the advice names the value as typed
  // there too, since a diameter typed into either doubles it.
  auto home = [&](Extended height) {
    if (FToolChanges && Active())
      if (const double change = FModel->ToolChangeHeight(At({FHome.U, height})); std::isfinite(change))
        height = std::max<Extended>(height, change);
    if (FaceTurning()) return beyond(height);
    f.Where = Toward::AboveInPoints;
    f.WhereAt = height;
  };
  auto drawnBeyond = [&](Extended height) {
    if (FaceTurning()) return beyond(height);
    f.Where = Toward::AboveInDrawing;
    f.WhereAt = height;
  };
  // A selection (and a two-tool run led from the right) comes along Z at
  // the reference point's diameter: there the reference point is in the way.
  if (atHomeLevel) {
    home(MaterialUnderWay(from, to) + FClearance);
    f.N = machining::WayFault::HomeLevel{.HomeRadius = FHome.H, .Z = to.U};
    return refuse(Says::AlongAtHomeLevel);
  }
  // A point within the room a way keeps of the surface lies on it: the
  // listing's digits may put it a hair inside.
  if (to.H - underTo <= kRoom) {
    // A point on the surface (as the drawing's digits put it) is not in
    // the material: it is too close to it, by the post's clearance.
    const bool onSurface = std::fabs(to.H - underTo) <= 10 * kRoom;
    if (way == TWayLine::Home) {
      home(std::max(underTo, MaterialUnderWay(from, to)) + FClearance);
      return refuse(onSurface ? Says::HomeOnSurface : Says::HomeInside);
    }
    // A cycle starts where its own lines say; one on the axis (a drill's)
    // comes to it along the axis, in front of the material's end. A height
    // of naught is the axis where heights are radii; in front of a disc it
    // is its back, and a start on the axis moves up like any other.
    if (way == TWayLine::To) {
      if (FDoor.HeightsAreRadii() && std::fabs(to.H) <= kRoom) {
        f.Where = Toward::BeyondZ;
        f.WhereAt = FMaxAlong + FClearance;
      } else {
        beyond(underTo + FClearance);
      }
      return refuse(onSurface ? Says::StartOnSurface : Says::StartInside);
    }
    // An inside contour (its part lies above its profile, its far approach
    // point in front of the stock's end, below its surface) is come into
    // along the axis: its lead-in starts where the bore is open at the
    // point's radius.
    if (way == TWayLine::Approach && Active() && layer && InsideLayer(*layer)) {
      const oMyPoint mouth = layer->back().EndPoint;
      if (mouth.x > FStockAlong + kRoom && mouth.y < FStockAway - kRoom) {
        Extended open = FModel->OpenFrom(At(to), At({FMaxAlong + 1, to.H}));
        // Solid up to the end: the stock's end face, not its last sample.
        if (open > FMaxAlong - FSetup.InUnit(0.02L)) open = FMaxAlong;
        // No hole at the point's radius at all: no lead-in moved along the
        // axis helps; a drill as deep as the point, wide enough that the
        // way comes in along the axis to it with the post's clearance,
        // does.
        if (open >= FMaxAlong && to.U < FMaxAlong) {
          f.N = machining::WayFault::InBore{.Along = to.U, .Height = to.H};
          return refuse(Says::BoreNotOpen);
        }
        // The model answers at its samples, a hundredth short of a drilled
        // hole's bottom: advise a place the user can type, a whole
        // millimetre (a twentieth of an inch) further in the open.
        const Extended step = FSetup.Inch ? 0.05L : 1;
        f.N = machining::WayFault::OpenAt{.Z = std::ceil(open / step - 1e-9) * step};
        return refuse(Says::InsideLeadIn);
      }
    }
    // Near the stock's far end a lead-in may as well start past it.
    if (to.U > FMaxAlong / 2) {
      f.Past = FaceTurning() ? Toward::OrOutsideDiameter : Toward::OrBeyondZ;
      f.PastAt = FMaxAlong;
    }
    drawnBeyond(underTo + FClearance);
    return refuse(onSurface ? Says::LeadInOnSurface : Says::LeadInInside);
  }
  // A way keeps the post's clearance from the material.
  const Extended top = MaterialUnderWay(from, to) + FClearance;
  // No level but the start's own leads down to it: the point it takes its
  // height from moves, by the clearance from what the way passes over. It
  // is a layer's approach point, whose height the drawing takes as a radius.
  if (heightFrom != machining::Named::Nothing) {
    f.Move = heightFrom;
    drawnBeyond(top);
    return refuse(Says::WayThrough);
  }
  // A way to a cycle's start runs at the height the tool stands at or the
  // start's own: the reference point's takes no part unless the tool
  // stands there. Moving it would change nothing; the start moved up
  // clears the way.
  if (way == TWayLine::To && !(from == FHome)) {
    f.Move = toName;
    beyond(top);
    return refuse(Says::WayThrough);
  }
  home(top);
  return refuse(Says::WayThroughHome);
}

String TWayPlanner::FixtureBlocked(TWayLine way, const TWayPoint& from, const TWayPoint& to, machining::Named toName,
                                   const std::vector<Extended>& levels) const {
  // What the way at its highest level meets: the bar, or the nearer of
  // the chuck and the tailstock.
  const Extended level = levels.empty() ? to.H : *std::max_element(levels.begin(), levels.end());
  const TWayPlan plan = Plan(from, to, level, false);
  bool bar = false, tailstock = false;
  double nearest = std::numeric_limits<double>::infinity();
  for (const TWayLeg& leg : plan.Legs) {
    const machining::Fixtures::Room room = FModel->RoomAlong(At(leg.From), At(leg.To));
    bar = bar || room.IntoBar;
    if (room.Distance < nearest) {
      nearest = room.Distance;
      tailstock = room.Tailstock;
    }
  }
  machining::WayFault f = WayAt(way, from, to, toName);
  f.What = machining::Says::WayMeetsFixture;
  f.On = bar ? machining::Surface::Bar : tailstock ? machining::Surface::Tailstock : machining::Surface::Chuck;
  return Worded(f, FSetup);
}

double TWayPlanner::DepthAlong(const TWayPoint& a, const TWayPoint& b) const {
  return FModel->DepthAlong(At(a), At(b));
}

machining::Fixtures::Room TWayPlanner::RoomAlong(const TWayPoint& a, const TWayPoint& b) const {
  return FModel->RoomAlong(At(a), At(b));
}

bool TWayPlanner::InsideLayer(const oLCObject& layer) const {
  return FDoor.HeightsAreRadii() && machining::Part::InsideLayer(layer);
}

bool TWayPlanner::ClearOfTheMaterial(const TWayPoint& from, const TWayPoint& to,
                                     const std::vector<Extended>& levels) const {
  for (const Extended level : levels)
    if (Clear(Plan(from, to, level, false))) return true;
  return false;
}

bool TWayPlanner::LeavesThePart(const TWayPoint& end, const TWayPoint& out) const {
  // At quarters of the leg: the model keeps the part's faces at its
  // samples, and a lead-out that leaves at a slant leaves them soon.
  const machining::Part& part = FModel->FinishedPart();
  for (const double t : {0.25, 0.5, 0.75, 1.0}) {
    const double u = double(end.U + (out.U - end.U) * t), h = double(end.H + (out.H - end.H) * t);
    if (part.Penetration(u, h) > 0) return false;
  }
  return true;
}

bool TWayPlanner::LeavesCornerOfThePart(const TWayPoint& end, const TWayPoint& out) const {
  if (!Active()) return false;
  // A face beside the way's first step up from the profile's end, and
  // another along the step off it.
  const Extended step = FaceStep();
  const int side = FaceBeside(end, end.H + step);
  if (side == 0) return false;
  if (side != 2 && !LegAlongPart(end, {end.U - side * step, end.H})) return false;
  return LeavesThePart(end, out);
}

bool TWayPlanner::AcrossTheProfile(const TWayPoint& end, const TWayPoint& out) const {
  const double touch = 1e-3 / FSetup.Unit;
  return !(std::fabs(double(out.U - end.U)) > touch) && std::fabs(double(out.H - end.H)) > touch;
}

bool TWayPlanner::LeavesCornerOfTheMaterial(const TWayPoint& end, const TWayPoint& out) const {
  if (!Active() || !AcrossTheProfile(end, out)) return false;
  const double touch = 1e-3 / FSetup.Unit;
  // The lead-out ends clear of the material, and comes no nearer the
  // chuck, the bar or the tailstock than the post's clearance, or than the
  // tool stands already.
  if (DepthAlong(out, out) > touch) return false;
  const machining::Fixtures::Room room = RoomAlong(end, out);
  const double standing = RoomAlong(end, end).Distance;
  if (room.IntoBar || room.Distance < std::min(double(FClearance), standing) - touch) return false;
  if (!InCorner(end, out.H)) return false;
  // It leaves the part, and cuts nothing on its way: it may run along the
  // face the tool stands against, no deeper than the tool stands (the
  // model keeps a face at its samples on either side of it), not into it.
  if (!LeavesThePart(end, out)) return false;
  return DepthAlong(end, out) <= DepthAlong(end, end) + touch;
}

bool TWayPlanner::AtBoresFoot(const oLCObject& layer, const TWayPoint& end) const {
  if (!Active() || !InsideLayer(layer)) return false;
  // The run ends on the wall (a run that ends on a floor steps off it
  // along the axis) ...
  const machining::Part wall(layer);
  const double hair = machining::GridStep(FSetup.Unit);
  const double at = wall.Height(double(end.U) + hair);
  if (at == machining::kNone || std::fabs(at - double(end.H)) > hair) return false;
  // ... and deeper in the material stands beside it.
  return DepthAlong(end, {end.U - FaceStep(), end.H}) > kRoom;
}

String TWayPlanner::LeadInFault(const TWayPoint& point, const TWayPoint& onPart, bool right) const {
  if (!Active()) return String();
  const double partRoom = RoomAlong(onPart, onPart).Distance;
  // The point itself keeps the clearance; its lead-in keeps it too, or
  // comes no closer than the part's own end where that stands closer.
  auto clear = [&](const TWayPoint& p) {
    if (RoomAlong(p, p).Distance < FClearance - kRoom) return false;
    const machining::Fixtures::Room room = RoomAlong(p, onPart);
    return !room.IntoBar && room.Distance >= std::min<Extended>(FClearance, partRoom) - kRoom;
  };
  if (clear(point)) return String();
  const machining::Fixtures::Room met = RoomAlong(point, onPart);
  const bool bar = met.IntoBar && !(RoomAlong(point, point).Distance < FClearance - kRoom);
  // The nearest value along the profile, towards the part, whose point
  // and lead-in keep clear; rounded away from the fixture to a whole
  // millimetre (a twentieth of an inch) where that keeps clear too.
  Extended found = std::numeric_limits<Extended>::quiet_NaN();
  // In 400 steps: a lead-in up to 40 mm long is searched a tenth of a
  // millimetre at a time, finer than the whole millimetre the value is
  // rounded to; a longer one's value may lie a step farther out than it
  // must, never closer than clear.
  constexpr int kSteps = 400;
  for (int k = 1; k <= kSteps && std::isnan(found); ++k) {
    const Extended u = point.U + (onPart.U - point.U) * k / kSteps;
    if (clear({u, point.H})) found = u;
  }
  machining::WayFault f;
  f.What = machining::Says::LeadInMeets;
  f.Move = right ? machining::Named::RightApproachPoint : machining::Named::LeftApproachPoint;
  f.At = Machine(point);
  f.Clearance = FClearance;
  f.On = bar ? machining::Surface::Bar : met.Tailstock ? machining::Surface::Tailstock : machining::Surface::Chuck;
  if (!std::isnan(found)) {
    const Extended step = FSetup.Inch ? 0.05L : 1;
    const Extended rounded = right ? std::floor(found / step + 1e-9) * step : std::ceil(found / step - 1e-9) * step;
    f.WhereAt = clear({rounded, point.H}) ? rounded : found;
    // In face turning the profile runs along X: the point moves along X,
    // told as a diameter.
    using machining::Toward;
    f.Where = FaceTurning() ? (right ? Toward::AtMostDiameter : Toward::AtLeastDiameter)
                            : (right ? Toward::AtMostZ : Toward::AtLeastZ);
  }
  return Worded(f, FSetup);
}
