// Contour runs: one move per element of the macro's layer, forward or
// backward; 3-D runs, repeated traversals with a C-axis angle that grows with
// the Z travel; screw runs, the same angle rule with every pass in one
// direction.
#include <cmath>
#include <utility>

#include "cam/CamData.h"
#include "cam/NCGenerator.h"
#include "cam/Variables.h"
#include "core/Language.h"

namespace {

// The C-axis turn of one element: its Z travel over the travel per turn.
Extended TurnAngle(const oLCObjectR& e) {
  if (e.ThreeD == 0) return 0;
  return std::fabs(e.EndPoint.x - e.StartPoint.x) / e.ThreeD * 360;
}

const TPosLines& SectionLines(const std::optional<TPosLines>& section) {
  static const TPosLines none;
  return section ? *section : none;
}

}  // namespace

bool IsClockwise(Extended radius) { return radius <= 0; }

Extended PointDistance(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

void CopyContourElement(oLCObjectR& target, const oLCObjectR& source) { target = source; }

bool ArcWalksCounterClockwise(const oLCObjectR& arc, const oMyPoint& from, const oMyPoint& to) {
  const oMyPoint& c = arc.Center;
  const Extended r = PointDistance(arc.StartPoint, c);
  const Extended cross = (from.x - c.x) * (to.y - c.y) - (from.y - c.y) * (to.x - c.x);
  // An arc of the drawing is never more than a half circle: the turn from
  // one end to the other tells its sense, unless the ends lie opposite.
  if (std::fabs(cross) > 1e-9L * r * r) return cross > 0;
  // A half circle lies on the side of its centre the radius sign names.
  if (from.y == to.y || std::fabs(from.y - to.y) <= 1e-9L * r) {
    const oMyPoint mid{c.x, arc.Radius >= 0 ? c.y + r : c.y - r};
    return (from.x - c.x) * (mid.y - c.y) - (from.y - c.y) * (mid.x - c.x) > 0;
  }
  // Ends one above the other: the contour runs along y here, the radius
  // sign alone is all the drawing tells.
  const bool forward = from == arc.StartPoint;
  return IsClockwise(arc.Radius) == forward;
}

const String& TNCGenerator::MoveTemplate(const PosMacro& macro, const oLCObjectR& e, bool forward) const {
  if (e.ObjType == 0) return macro.LineStr;
  // The sense of the arc as the run walks it, on the machine: turning the
  // drawing for face turning swaps its axes and so the sense. The runs name
  // a counter-clockwise turn (Z right, X up) "Cw", as seen on the screen
  // where X grows downwards.
  const bool ccw = forward ? ArcWalksCounterClockwise(e, e.StartPoint, e.EndPoint)
                           : ArcWalksCounterClockwise(e, e.EndPoint, e.StartPoint);
  return ccw != FDoor.TurnsArcsOver() ? macro.CwStr : macro.CcwStr;
}

void TNCGenerator::EmitElementMove(const PosMacro& macro, const oLCObjectR& e, bool forward) {
  const String& t = MoveTemplate(macro, e, forward);
  // An arc tells the way off its surface where the run leaves it (HoldAir
  // takes it from here, for the arc templates alone).
  FArcElement = &e;
  ExpandAndEmitMove(macro, t, e.ObjType == 0 ? u"<line>" : &t == &macro.CwStr ? u"<Cw>" : u"<Ccw>",
                    forward ? &e.StartPoint : &e.EndPoint);
}

void TNCGenerator::ChordAlongTheArc() {
  if (!FAirStepArc || !FAirStepArcOf) return;
  const oLCObjectR& e = *FAirStepArcOf;
  FAirStepArcOf = nullptr;
  // Where the run leaves the arc, its way along it: square to the radius
  // there, turned as the run walks it (drawing points are in the profile's
  // terms).
  const bool forward = FAirStepArcFrom != &e.EndPoint;
  const oMyPoint& from = forward ? e.StartPoint : e.EndPoint;
  const oMyPoint& to = forward ? e.EndPoint : e.StartPoint;
  const double ru = double(to.x - e.Center.x), rh = double(to.y - e.Center.y), r = std::hypot(ru, rh);
  FAirStepTo = {double(to.x), double(to.y)};
  FAirStepFrom = FAirStepTo;
  if (!(r > 0)) return;
  const double sense = ArcWalksCounterClockwise(e, from, to) ? 1 : -1;
  FAirStepFrom = {FAirStepTo.U + sense * rh / r, FAirStepTo.H - sense * ru / r};
}

void TNCGenerator::PublishMove(const oLCObjectR& e, bool forward, Extended cAngle, Extended feed, Extended speed) {
  const oMyPoint& target = forward ? e.EndPoint : e.StartPoint;
  PublishPoint(FVars.EndZ, FVars.EndX, target);
  PublishPoint(FVars.CtrI, FVars.CtrJ, e.Center);
  PublishVariable(FVars.EndC, 4, 3, cAngle);
  PublishVariable(FVars.Rad, 4, 3, PointDistance(e.StartPoint, e.Center));
  PublishVariable(FVars.Speed, 4, 0, speed);
  PublishVariable(FVars.Feed, 4, 0, feed);
}

void TNCGenerator::SetMoveVarsForward(const oLCObjectR& e) {
  PublishMove(e, true, FCAccumulator, ElementFeed(e), ElementSpeed(e));
}

void TNCGenerator::SetMoveVarsReverse(const oLCObjectR& e) {
  PublishMove(e, false, FCAccumulator, ElementFeed(e), ElementSpeed(e));
}

void TNCGenerator::RunContour(const PosMacro& macro, bool forward) {
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const size_t count = layer.size();
  // The approach element at the far end is left out: the way that follows
  // leaves from the profile's end. Out of a bore, though, the profile ends
  // at its mouth, in the end face, and a way rising from there would run
  // along the face: a run out to the mouth goes on along the lead-out the
  // drawing gives, clear of the face.
  // So does a run that ends in an inner corner of the part (at the foot of
  // a shoulder): no way along one axis leaves it without rubbing one of
  // its faces, the drawn lead-out does.
  bool leadOut = false;
  if (forward) {
    leadOut =
        count >= 3 && (FPlanner.InsideLayer(layer) || EndsInACorner(layer, true) || LeadsDownItsEndFace(layer, true));
    for (size_t k = 0; k + (leadOut ? 0 : 1) < count; ++k) {
      SetMoveVarsForward(layer[k]);
      EmitElementMove(macro, layer[k], true);
    }
  } else {
    for (size_t k = count; k-- > 1;) {
      SetMoveVarsReverse(layer[k]);
      EmitElementMove(macro, layer[k], false);
    }
    leadOut = count >= 3 && (EndsInACorner(layer, false) || EndsAtABoresFoot(layer) ||
                             LeadsDownItsEndFace(layer, false) || EndsInACornerOfTheMaterial(layer, false));
    if (leadOut) {
      SetMoveVarsReverse(layer[0]);
      EmitElementMove(macro, layer[0], false);
    }
  }
  if (count >= 2)
    StepOffEnd(macro, forward ? layer[count - 2] : layer[1], FCAccumulator,
               leadOut ? nullptr : forward ? &layer.back() : &layer.front());
}

bool TNCGenerator::EndsOnAFace(oMyPoint& end, oMyPoint& off) {
  if (!Model() || !Model()->Active()) return false;
  LeaveAir();
  SettleHeld();
  const TWayPoint at = ToolInProfile();
  TWayPoint to;
  bool steps = ReadBeforeAsking().StepOffSurface(at, to);
  // The way off the surface the run has just cut leaves it: straight off
  // or at 45 degrees, as after feeds left out, where that step finds a
  // clear way home; else as the planner leaves it.
  if (LeavesAlongTheCut(at, steps ? &to : nullptr)) {
    TWayPoint e;
    String feed;
    auto homeClear = [&](const TWayPoint& p) {
      const TWayPlanner& ways = ReadBeforeAsking();
      return ways.Clear(ways.Clearest(p, FPlanner.Home(), HomeLevels()));
    };
    if (FindStepOff(homeClear, e, feed)) {
      to = e;
      steps = true;
    }
  }
  if (!steps) return false;
  end = {at.U, at.H};
  off = {to.U, to.H};
  return true;
}

void TNCGenerator::StepOffEnd(const PosMacro& macro, const oLCObjectR& last, Extended angle,
                              const oLCObjectR* leftOut) {
  oMyPoint end, off;
  if (!EndsOnAFace(end, off)) return;
  oLCObjectR step = last;
  step.ObjType = 0;
  step.StartPoint = end;
  step.EndPoint = off;
  PublishMove(step, true, angle, ElementFeed(last), ElementSpeed(last));
  EmitElementMove(macro, step, true);
  if (leftOut) TellLeadOutReplaced(*leftOut, end, off);
}

void TNCGenerator::TellLeadOutReplaced(const oLCObjectR& leadOut, const oMyPoint& end, const oMyPoint& off) {
  // The lead-out's end away from the profile: the farther from where the
  // run ended. Drawing points are in the profile's terms.
  const oMyPoint& a = leadOut.StartPoint;
  const oMyPoint& b = leadOut.EndPoint;
  const oMyPoint& far = PointDistance(a, end) > PointDistance(b, end) ? a : b;
  const machining::ZX drawn = FDoor.Machine({double(far.x), double(far.y)});
  const machining::ZX to = FDoor.Machine({double(off.x), double(off.y)});
  machining::Fault told;
  told.What = machining::Says::LeadOutReplaced;
  told.N = machining::Fault::LeadOut{.Layer = FMacroLayer, .Drawn = drawn, .StepOff = to};
  const String notice = Refusal(machining::Word(told, FSetup.Words()));
  // A run of several passes is told once.
  if (std::find(FNotices.begin(), FNotices.end(), notice) == FNotices.end()) FNotices.push_back(notice);
}

bool TNCGenerator::EndsInACornerOfTheMaterial(const oLCObject& layer, bool forward) {
  if (layer.size() < 3) return false;
  const oLCObjectR& lead = forward ? layer.back() : layer.front();
  if (lead.ObjType != 0) return false;
  const oMyPoint& end = forward ? lead.StartPoint : lead.EndPoint;
  const oMyPoint& out = forward ? lead.EndPoint : lead.StartPoint;
  // Out of a bore the way leaves along the axis.
  return LeadsOutOfACorner(end, out) && !FPlanner.InsideLayer(layer);
}

bool TNCGenerator::LeadsOutOfACorner(const oMyPoint& end, oMyPoint& out) {
  if (!LeadsOutOfACorner(end, std::as_const(out))) return false;
  out = ClimbOutOfCorner({end.x, end.y}, out);
  return true;
}

bool TNCGenerator::LeadsOutOfACorner(const oMyPoint& end, const oMyPoint& out) {
  // Drawing points are in the profile's terms.
  const TWayPoint from{end.x, end.y}, to{out.x, out.y};
  if (!Model() || !Model()->Active() || !FPlanner.AcrossTheProfile(from, to)) return false;
  // Against the material as the run has just left it: the bar behind the
  // stock's face, a hub left standing, the face of uncut stock.
  return ReadBeforeAsking().LeavesCornerOfTheMaterial(from, to);
}

bool TNCGenerator::LeadsDownItsEndFace(const oLCObject& layer, bool forward) const {
  if (layer.size() < 3 || !Model() || Model()->Door().FaceTurning() || FPlanner.InsideLayer(layer)) return false;
  const oLCObjectR& lead = forward ? layer.back() : layer.front();
  if (lead.ObjType != 0) return false;
  const oMyPoint& end = forward ? lead.StartPoint : lead.EndPoint;
  const oMyPoint& out = forward ? lead.EndPoint : lead.StartPoint;
  return FPlanner.AcrossTheProfile({end.x, end.y}, {out.x, out.y}) && out.y < end.y;
}

bool TNCGenerator::EndsInACorner(const oLCObject& layer, bool forward) const {
  const oLCObjectR& lead = forward ? layer.back() : layer.front();
  // The lead-out leaves the part straight.
  if (lead.ObjType != 0) return false;
  const oMyPoint& end = forward ? lead.StartPoint : lead.EndPoint;
  const oMyPoint& out = forward ? lead.EndPoint : lead.StartPoint;
  return FPlanner.LeavesCornerOfThePart({end.x, end.y}, {out.x, out.y});
}

bool TNCGenerator::LeaveCornerAlongLeadOut(const PosMacro& macro, const oLCObject& layer, bool forward,
                                           Extended& angle) {
  if (layer.size() < 3 || !(EndsInACorner(layer, forward) || EndsInACornerOfTheMaterial(layer, forward))) return false;
  const oLCObjectR& lead = forward ? layer.back() : layer.front();
  angle += forward ? TurnAngle(lead) : -TurnAngle(lead);
  PublishMove(lead, forward, angle, ElementFeed(lead), ElementSpeed(lead));
  EmitElementMove(macro, lead, forward);
  return true;
}

bool TNCGenerator::EndsAtABoresFoot(const oLCObject& layer) {
  if (layer.size() < 3) return false;
  // The drawn lead-out leaves the wall's foot straight towards the axis.
  const oLCObjectR& lead = layer.front();
  const oMyPoint& end = lead.EndPoint;
  if (lead.ObjType != 0 || !(lead.StartPoint.y < end.y)) return false;
  return ReadBeforeAsking().AtBoresFoot(layer, {end.x, end.y});
}

Integer TNCGenerator::ScrewCount() {
  if (!VariableExists(u"Screw")) Fail(u" - " + machining::Word(machining::job::VariableMissing{.Name = u"Screw"}));
  const Extended v = GetVariable(u"Screw");
  // Rounded to a whole count (halves to even): 0.5 would make no pass at all.
  if (!(v >= 0.5) || Round(v) < 1) Fail(u" - " + machining::Word(machining::job::ScrewTooFew{}));
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  // Every pass walks the whole layer: refuse before walking what no
  // listing can hold.
  if (v * Extended(layer.size()) > cMaxGeneratedLines)
    Fail(u" - " + machining::Word(machining::job::ScrewTooLong{.Screw = v}));
  return static_cast<Integer>(Round(v));
}

void TNCGenerator::Run3D(const PosMacro& macro, bool left) {
  const Integer passes = ScrewCount();
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const size_t count = layer.size();
  const Extended step = Extended(360) / passes;
  FCAccumulator = 0;
  for (Integer k = 0; k < passes; ++k) {
    if (k > 0) FCAccumulator += step;
    PublishVariable(u"EndC", 4, 3, FCAccumulator);
    const bool even = k % 2 == 0;
    const bool forward = left ? !even : even;
    ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr2 : macro.TurningStr));
    if (forward) {
      for (size_t i = 0; i + 1 < count; ++i) {
        FCAccumulator += TurnAngle(layer[i]);
        SetMoveVarsForward(layer[i]);
        EmitElementMove(macro, layer[i], true);
      }
    } else {
      for (size_t i = count - 1; i >= 1; --i) {
        FCAccumulator -= TurnAngle(layer[i]);
        SetMoveVarsReverse(layer[i]);
        EmitElementMove(macro, layer[i], false);
      }
    }
    // A pass that ends in a corner leaves it along the drawn lead-out, as
    // a contour run does: the move to the next pass and the way home start
    // clear of the faces.
    const bool leadOut = LeaveCornerAlongLeadOut(macro, layer, forward, FCAccumulator);
    if (count >= 2)
      StepOffEnd(macro, forward ? layer[count - 2] : layer[1], FCAccumulator,
                 leadOut ? nullptr : forward ? &layer.back() : &layer.front());
  }
}

void TNCGenerator::RunScrew(const PosMacro& macro, bool left) {
  const Integer passes = ScrewCount();
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const size_t count = layer.size();
  const oLCObjectR& first = layer.front();
  const Extended step = Extended(360) / passes;
  const bool forward = !left;
  ReadDefaultFeedAndSpeed();
  PublishVariable(u"Feed", 4, 0, first.Feed);
  PublishVariable(u"Speed", 4, 0, first.Speed);

  Extended angle = 0;
  for (Integer s = 0; s < passes; ++s) {
    angle = s * step;
    PublishVariable(u"EndC", 4, 3, angle);
    ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr2 : macro.TurningStr));
    if (forward) {
      for (size_t i = 0; i + 1 < count; ++i) {
        angle += TurnAngle(layer[i]);
        PublishMove(layer[i], true, angle, ElementFeed(layer[i]), ElementSpeed(layer[i]));
        EmitElementMove(macro, layer[i], true);
      }
    } else {
      for (size_t i = count - 1; i >= 1; --i) {
        angle -= TurnAngle(layer[i]);
        PublishMove(layer[i], false, angle, ElementFeed(first), ElementSpeed(first));
        EmitElementMove(macro, layer[i], false);
      }
    }
    // A pass from the right ends where the part begins, at the foot of the
    // bar's face or of a hub: it leaves along the drawn lead-out, as a 3-D
    // pass does, so that the way to the next pass and the way home start
    // clear of the faces.
    const bool leadOut = LeaveCornerAlongLeadOut(macro, layer, forward, angle);
    if (count >= 2)
      StepOffEnd(macro, forward ? layer[count - 2] : first, angle,
                 leadOut ? nullptr : forward ? &layer.back() : &layer.front());
    if (s + 1 < passes) {
      if (s > 0) angle += step;
      PublishVariable(u"EndC", 4, 3, angle);
      ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr : macro.TurningStr2));
    }
  }
}
