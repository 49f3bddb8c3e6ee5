#pragma once
// The generator's ways: the way home, the approach of a run, the steps off
// a face, a jaw or out of a bore, the legs over the chuck and the
// tailstock. A way is planned once, as a list of legs in the profile's
// terms (u along the profile, h its height away from it: Z and the radius
// in longitudinal turning, the radius and Z in face turning), the same for
// both turning modes; it becomes machine coordinates only where a line is
// written or the model is asked. What a way keeps clear of, the lines
// written for it and the refusal that says what blocks it all read the
// same legs.
#include <array>
#include <limits>
#include <vector>

#include "cam/DrawingMode.h"
#include "cam/Model.h"
#include "cam/PosFile.h"
#include "cam/Refusals.h"
#include "cam/Setup.h"
#include "cam/WayPlan.h"

class TWayPlanner {
public:
  // The ways of a compilation of `setup` (its turning mode, the post's
  // clearance from the fixtures, the reference point), which must outlive
  // the planner.
  explicit TWayPlanner(const machining::Setup& setup)
      : FSetup(setup), FDoor(setup.Turning), FClearance(setup.FixtureClearance) {}
  // A compilation's start: the material's extent (machine terms).
  void Begin(const TMaterialExtent& material);
  // The model the ways are planned against, as the listing so far has left
  // it, with the profiles of the drawing's layers (none: nothing counts).
  void SetModel(const machining::Model* model) { FModel = model; }
  // The model's answers about the stock, as the planner asks them: the
  // lines written so far are read into it.
  const machining::Model& Material() const { return *FModel; }
  // The reader that reads the listing as it is written: tool A of a
  // two-tool run stands where it leaves it, its distance further along
  // the profile than tool X, at the height of the listing's last A word.
  void SetReader(const machining::ListingReader* reader) { FReader = reader; }
  // Both tools of a two-tool run come and go together.
  void SetTools(bool twoTools) { FTwoTools = twoTools; }
  // Tool A's height as the listing leaves it (NaN: nowhere the listing has
  // placed it yet).
  Extended ToolAHeight() const;
  // Whether the program changes tools at the reference point: a place
  // told for that point keeps the post's tool-change clearance too.
  void SetToolChanges(bool changes) { FToolChanges = changes; }
  bool TwoTools() const { return FTwoTools; }
  bool FaceTurning() const { return FDoor.FaceTurning(); }
  const TWayPoint& Home() const { return FHome; }
  // The post's clearance, in the drawing's unit.
  Extended Clearance() const { return FClearance; }
  // The stock's reach along the profile and away from it (its length and
  // radius, or its radius and length in face turning).
  Extended StockAlong() const { return FStockAlong; }
  Extended StockAway() const { return FStockAway; }

  // Between machine coordinates (Z, X a radius) and the profile's terms:
  // the model's door.
  const machining::Door& Door() const { return FDoor; }
  // A point as the model is asked it.
  static machining::UH At(const TWayPoint& p) { return {double(p.U), double(p.H)}; }

  // The way from `from` to `to` at `level`, its legs and its clearance
  // (judged against the fixtures too unless `fixtures` is false).
  TWayPlan Plan(const TWayPoint& from, const TWayPoint& to, Extended level, bool fixtures = true) const;
  // The way at the level it runs at: in longitudinal turning the farther
  // of its ends' heights where that keeps clear; else the lowest of the
  // levels (and the one over the fixtures in the way) that keeps clear;
  // the highest when none does. In face turning no level lies behind both
  // the front of the material and the higher end.
  TWayPlan Clearest(const TWayPoint& from, const TWayPoint& to, std::vector<Extended> levels) const;
  // Whether the way keeps clear of the material and the fixtures by more
  // than a rounding of the listing's digits: one that only touches them (a
  // point on the stock's surface, read back a hair above it from the other
  // unit) is blocked, as its lines, rounded, would be.
  bool Clear(const TWayPlan& way) const;

  // The highest the material reaches over the profile from lo to hi, as
  // the listing so far has left the stock, and the profiles of the layers.
  Extended MaterialHeight(Extended lo, Extended hi) const;
  // The same under a way between two points, and in a two-tool run under
  // tool A too; the span widened by the room a way keeps.
  Extended MaterialUnderWay(const TWayPoint& a, const TWayPoint& b) const;
  // In longitudinal turning, where p lies on the wall of a bore: the point
  // at p's place along the profile that a way along the axis from in front
  // of the stock's end reaches with the post's clearance from the wall
  // above it: that far below p, or lower, inside the drill's hole (at worst
  // on the axis). A run feeds from there to p. False where the stock is
  // closed along the axis below p.
  bool BoreEntry(const TWayPoint& p, TWayPoint& entry) const;
  // The same where the way in along the axis at p's own height would run
  // beside the wall over it closer than the post's clearance (a lead-in
  // starting on a drill hole's wall); false where it keeps the clearance.
  bool EntryBesideWall(const TWayPoint& p, TWayPoint& entry) const;
  // Where a run ends at p with material standing beside it, so that a way
  // leaving p would run up along that face: the point a feed reaches off p
  // at 45 degrees, a step `back` along the profile (-1, 1) and a step
  // `away` from the material (-1 towards the axis in a bore, else 1), clear
  // of the material and the fixtures by the post's clearance.
  bool LeadOut(const TWayPoint& p, Extended back, Extended away, TWayPoint& out) const;
  // Where a run ends at p on a face, so that a climb away from the
  // material would run along it (an end face cut down to the axis, the
  // wall of a bore in face turning): the point a feed reaches off p along
  // the profile, away from the face by the post's clearance, from where
  // the way keeps it; where the tool stands closer to the chuck or the
  // tailstock than that, the step away from it along the surface under it.
  // False where no step along the profile is clear (a corner, a slit): the
  // way's own steps are left to it. For two tools, the step that takes
  // both off together, as far.
  bool StepOffSurface(const TWayPoint& p, TWayPoint& off) const;

  // Whether the layer is an inside contour in longitudinal turning: the
  // part lies above its profile (a bore's wall), its tool comes up out of
  // the open bore below it, and its ways come and go along the axis. In
  // face turning every tool comes from in front of the disc.
  bool InsideLayer(const oLCObject& layer) const;
  // Whether the straight lead-out from `end` to `out` runs across the
  // profile, up the face beside the end: one that leaves at a slant is
  // left to the way, which steps off first.
  bool AcrossTheProfile(const TWayPoint& end, const TWayPoint& out) const;
  // Where a run ends at `end` in an inner corner of the finished part (a
  // face beside the way's first step up, another along the step off it):
  // whether the straight lead-out to `out` leaves the part, clear of it
  // past its start. No way along one axis leaves such a corner without
  // rubbing one of its faces; the drawn lead-out does.
  bool LeavesCornerOfThePart(const TWayPoint& end, const TWayPoint& out) const;
  // The same in a corner of the material as the listing has left it (the
  // bar behind the stock's face, a hub left standing, the face of uncut
  // stock): whether the lead-out across the profile to `out` ends clear
  // of the material, comes no nearer the chuck, the bar or the tailstock
  // than the post's clearance (or than the tool stands already) and cuts
  // nothing on its way: it may run along the face the tool stands
  // against, no deeper than the tool stands, not into it.
  bool LeavesCornerOfTheMaterial(const TWayPoint& end, const TWayPoint& out) const;
  // Whether a run along the inside layer that ends at `end`, on the wall
  // of its bore, has material deeper in beside it along the axis (a
  // floor, or the face a drill narrower than the bore left): no way along
  // one axis leaves that corner without running along the wall or the
  // face.
  bool AtBoresFoot(const oLCObject& layer, const TWayPoint& end) const;
  // Where a run's approach point (`point`, its lead-in running to
  // `onPart`; the right one or the left) meets the bar held in the
  // spindle or comes closer to the chuck or the tailstock than the post's
  // clearance: the refusal, naming the point as the Points window does and
  // the nearest value towards the part that keeps clear; else empty.
  String LeadInFault(const TWayPoint& point, const TWayPoint& onPart, bool right) const;
  // Whether the way from `from` to `to` keeps clear of the material, the
  // fixtures left aside, at one of the levels: where it is blocked, the
  // fixtures block it.
  bool ClearOfTheMaterial(const TWayPoint& from, const TWayPoint& to, const std::vector<Extended>& levels) const;

  // What to change where a way is blocked by the material: the reference
  // point or the run's first point (`toName`) lies in it, or the way
  // passes through it. `atHomeLevel`: the run comes along the profile at
  // the reference point's height; `layer`: the run's layer, whose far
  // approach point tells an inside contour; `heightFrom`: the user's point
  // a cycle's start takes its height from, to be moved instead of the
  // reference point (empty: none). A cycle's start the tool comes to from
  // elsewhere than the reference point is itself the point to move: that
  // way runs at no level of the reference point.
  String Blocked(TWayLine way, const TWayPoint& from, const TWayPoint& to, machining::Named toName, bool atHomeLevel,
                 const oLCObject* layer, machining::Named heightFrom = machining::Named::Nothing) const;
  // What to change where a way clear of the material is blocked by the
  // chuck, the tailstock or the bar at every level: read from the legs
  // of the way at the highest of them.
  String FixtureBlocked(TWayLine way, const TWayPoint& from, const TWayPoint& to, machining::Named toName,
                        const std::vector<Extended>& levels) const;

private:
  bool Active() const { return FModel && FModel->Active(); }
  // Where the tool stands at p the faces of the finished part that a leg
  // leaving p away from the material to `level` would run along: -1 on
  // the side of smaller u, 1 on the other side, 2 on both, 0 none.
  int FaceBeside(const TWayPoint& p, Extended level) const;
  // Whether a straight leg along one axis runs along a face of the
  // finished part, not only touching it at its start.
  bool LegAlongPart(const TWayPoint& a, const TWayPoint& b) const;
  // The length of a step off a face: the post's clearance, at least a
  // millimetre.
  Extended FaceStep() const;
  // Whether the tool at p stands in a corner of the material as the
  // listing has left it (the part, the stock, the bar behind its face):
  // a climb to `level` rubs a face, and a step along the profile either
  // way runs along or into what the tool stands on. No rapid leaves such a
  // corner and keeps the post's clearance within its first step.
  bool InCorner(const TWayPoint& p, Extended level) const;
  // Whether the straight leg from `end` to `out` stays out of the
  // finished part past its start.
  bool LeavesThePart(const TWayPoint& end, const TWayPoint& out) const;
  // A point in a refusal: its machine Z and X (a radius).
  machining::WayPlace Machine(const TWayPoint& p) const;
  // A refusal of the way from `from` to `to` (named `toName`), its kind
  // not yet given.
  machining::WayFault WayAt(TWayLine way, const TWayPoint& from, const TWayPoint& to, machining::Named toName) const;
  // What the model says of a straight leg from a to b: how deep it runs
  // into the material, and its room from the chuck, the tailstock and the
  // bar.
  double DepthAlong(const TWayPoint& a, const TWayPoint& b) const;
  machining::Fixtures::Room RoomAlong(const TWayPoint& a, const TWayPoint& b) const;
  // How much room the straight leg from a to b leaves beyond the post's
  // clearance from the chuck and the tailstock; -kNoMaterial where it
  // enters the bar. An end that stands closer already (where the listing
  // left the tool, a point the user gave) lets the leg come as close.
  Extended LegRoom(const TWayPoint& a, const TWayPoint& b, bool aMayBeClose, bool bMayBeClose) const;
  // In longitudinal turning, where p stands in a bore whose mouth is open
  // along the axis: the point in front of the stock's end at p's height.
  // Given `inside`, a way out: it keeps the post's clearance from the
  // bore's wall, and where the wall stands over the tool (a drill narrower
  // than the floor the run ended on, a run that ended at the wall) it
  // first goes down to where it leaves: `inside` (p where it leaves
  // straight along).
  bool BoreMouth(const TWayPoint& p, TWayPoint& mouth, TWayPoint* inside = nullptr) const;
  // Below p in a bore, the highest height at which a way leaves along the
  // axis inside the drill's hole, clear of its wall by the post's
  // clearance where the hole is that wide (else on the axis): `inside`
  // there and `mouth` (given in front of the stock's end) at its height.
  bool HoleBelow(const TWayPoint& p, TWayPoint& mouth, TWayPoint& inside, Extended ahead) const;
  // Where the way from p in a bore down to `down` would run along the
  // floor beside p: the point a step along the axis away from it, from
  // where the way goes down clear of the floor.
  bool StepOffFloor(const TWayPoint& p, const TWayPoint& down, TWayPoint& step) const;
  // Whether a way along the axis from in front of p (by `ahead`) to `out`
  // at height h keeps the post's clearance from the bore's wall above it.
  bool WallClear(const TWayPoint& p, Extended out, Extended h, Extended ahead) const;
  // In longitudinal turning, where the listing leaves the tool at p closer
  // to the chuck (the tailstock) than the post's clearance: the point
  // along the axis away from it that keeps the clearance.
  bool StepAway(const TWayPoint& p, TWayPoint& step) const;
  // Where a way leaving p to `level` would run along a face of the
  // finished part: the point a step along the profile away from it.
  bool StepOffFace(const TWayPoint& p, Extended level, TWayPoint& step) const;
  // Whether a leg from a to b comes closer to the material or a fixture
  // than the post's clearance anywhere between its first `skipA` and its
  // last `skipB` (`strict`: or than a hair more, for the digits the
  // listing writes a way with).
  bool Skims(const TWayPoint& a, const TWayPoint& b, Extended skipA, Extended skipB, bool strict = false) const;
  // How far a rapid may leave from, or come to, a surface within the
  // post's clearance of it: a step off takes the clearance, and the check
  // lets any rapid run along a surface half as far again as RubLength.
  Extended NearEnd() const;
  // Where the climb from p to `level` would run beside a wall (the
  // allowance a pass left standing beside where it ended) closer than the
  // post's clearance, past what a step off takes: a step along the
  // profile away from it, cutting nothing and rubbing nothing, from where
  // the climb keeps the clearance.
  bool StepOffWall(const TWayPoint& p, Extended level, TWayPoint& step) const;
  // The same of the way down from `level` to p (a point the user placed
  // near a face): the point a step beside p along the profile the way
  // comes down to, keeping the clearance, before it steps in to p.
  bool StepInBesideWall(const TWayPoint& p, Extended level, TWayPoint& beside) const;
  // Whether a leg from a to b runs along the material or a fixture past
  // its first half millimetre: a rapid that close rubs what it passes.
  bool Rubs(const TWayPoint& a, const TWayPoint& b) const;
  // Where the tool stands in a corner, a face beside it and a surface
  // under it, so that a climb to `level` would rub the face and a step
  // along the profile the surface: half a step up along the face first
  // (`lift`), then a step along the profile away from it (`step`), from
  // where the climb keeps clear.
  // Without `shortStep`, only a step that leaves the climb the post's
  // clearance (or near it) from the face: none in a corner sharper than a
  // right angle.
  bool StepOffCorner(const TWayPoint& p, Extended level, TWayPoint& lift, TWayPoint& step,
                     bool shortStep = true) const;
  // Where the tool stands in such a corner: the point a feed reaches off p
  // at a slant, clear of the material and the fixtures by the post's
  // clearance.
  bool SlantOff(const TWayPoint& p, TWayPoint& off) const;
  // Where no step off the face cuts nothing: the feed along the profile,
  // `length` away from the face, that takes the stock standing beside its
  // foot, no deeper than the post's depth of cut, nothing of the part.
  bool StepThroughStock(const TWayPoint& p, Extended length, TWayPoint& off) const;
  // Whether a rapid leg from a to b runs through material past its first
  // samples, wherever the tool at a counts as standing.
  bool CutsPastItsStart(const TWayPoint& a, const TWayPoint& b) const;
  // Where tool X stands at p and tool A beside it, and a climb of either
  // to `level` would rub what it stands at (the face tool A's last cut
  // ends at, the bar behind the stock's face): a step of both along the
  // profile, away from it, from where both climb clear. The post lifts
  // tool A only with tool X, to the same height: neither can step off
  // alone.
  bool StepToolsOff(const TWayPoint& p, Extended level, TWayPoint& step) const;
  // StepOffSurface for both tools of a two-tool run: tool X's point, tool
  // A standing the tools' distance further on, both shifted alike.
  bool StepToolsOffSurface(const TWayPoint& p, TWayPoint& off) const;
  // The way's clearance from what its legs pass.
  Extended Judge(const TWayPlan& way, bool fixtures) const;

  // Tool A beside tool X at p, at `height`, as the reader places it.
  TWayPoint ToolAAt(const TWayPoint& p, Extended height) const;
  // Where the listing left tool A, tool X at p: false where it has not
  // placed it yet.
  bool ToolAStands(const TWayPoint& p, TWayPoint& a) const;

  // The setup, and what of it the ways read most: held, not copied.
  const machining::Setup& FSetup;
  const machining::Door& FDoor;
  const Extended& FClearance;
  Extended FMaxAlong = 0, FMaxAway = 0, FStockAlong = 0, FStockAway = 0;
  TWayPoint FHome;
  bool FTwoTools = false;
  const machining::ListingReader* FReader = nullptr;
  bool FToolChanges = false;
  const machining::Model* FModel = nullptr;
};
