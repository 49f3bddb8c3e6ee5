// Selection runs: only the part of the macro's layer between the Z limits
// Start and End is machined, from the point at Start along the contour to
// the point at End, the first and last element clipped at the limits.
#include <cmath>
#include <functional>
#include <numbers>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/NCGenerator.h"
#include "cam/Variables.h"
#include "core/Language.h"
#include "core/TextNum.h"

oLCObjectR ClipLineAtZ(const oLCObjectR& element, TClipPoint which, Extended z) {
  oLCObjectR e = element;
  const oMyPoint p{z, machining::Part::LineHeightAtZ(element, z)};
  (which == cpStartPoint ? e.StartPoint : e.EndPoint) = p;
  return e;
}

oLCObjectR ClipArcAtZ(const oLCObjectR& element, TClipPoint which, Extended z) {
  oLCObjectR e = element;
  const oMyPoint p{z, machining::Part::ArcHeightAtZ(element, z)};
  (which == cpStartPoint ? e.StartPoint : e.EndPoint) = p;
  return e;
}

namespace {

oLCObjectR ClipAtZ(const oLCObjectR& element, TClipPoint which, Extended z) {
  return element.ObjType == 0 ? ClipLineAtZ(element, which, z) : ClipArcAtZ(element, which, z);
}

// A limit a rounding error beside a joint of the layer is at the joint: a
// drawing and its program turned into inches each round the quotient their
// own way (a limit of 50 mm and a face at Z50 land 4e-15 in apart).
bool AtJoint(Extended limit, Extended joint) { return std::fabs(limit - joint) <= 1e-12L * (1 + std::fabs(joint)); }

}  // namespace

void TNCGenerator::CheckSelection(Extended s, Extended e) {
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  // A layer the editor draws leads from the left approach point to the
  // contour and from it to the right one: the limits lie on the contour,
  // between the two approach lines. A layer of one or two elements has none.
  const bool approachLines = layer.size() >= 3;
  const Extended first = approachLines ? layer.front().EndPoint.x : layer.front().StartPoint.x;
  const Extended last = approachLines ? layer.back().StartPoint.x : layer.back().EndPoint.x;
  // The refusal names the item; the limits are its Start and End.
  if (s == e) {
    // Named as the program window shows them, not by the macro's variables.
    const auto shown = [this](const String& name) {
      const String caption = Trim(ParameterCaption(name));
      return caption.empty() ? name : caption;
    };
    Fail(u" - " + machining::Word(machining::job::StartIsEnd{.Start = shown(u"Start"), .End = shown(u"End")}));
  }
  // The user sees which macro and which limits to mend; in face turning the
  // limits are radii.
  // A limit on the contour's first or last Z is on it, however the unit's
  // turning rounded the two.
  const auto below = [first](Extended z) { return z < first && !AtJoint(z, first); };
  const auto above = [last](Extended z) { return z > last && !AtJoint(z, last); };
  if ((e > s && (below(s) || above(e))) || (e < s && (above(s) || below(e))))
    Fail(u" - " + machining::Word(machining::job::SelectionOutside{
                      .Face = FDoor.FaceTurning(), .Start = s, .End = e, .First = first, .Last = last}));
}

// The element that holds a limit. The run leaves the start element towards
// End and enters the end element coming from Start, so a limit on the joint
// of two elements belongs to the element on the run's side of it: a
// backward run from the contour's last Z starts in the last element and
// does not begin with an empty move.
Integer TNCGenerator::FindSelectionElement(Extended limit, bool isStart, bool forward) const {
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  // A limit at a joint is taken as the joint itself: a run that ends at a
  // face would otherwise go on up it.
  for (const oLCObjectR& element : layer)
    for (const Extended joint : {element.StartPoint.x, element.EndPoint.x})
      if (AtJoint(limit, joint)) limit = joint;
  const bool closedBelow = isStart == forward;
  for (size_t k = 0; k < layer.size(); ++k) {
    const Extended a = layer[k].StartPoint.x;
    const Extended b = layer[k].EndPoint.x;
    if (closedBelow ? (a <= limit && limit < b) : (a < limit && limit <= b)) return static_cast<Integer>(k);
  }
  return -1;
}

void TNCGenerator::PublishSelectionMove(const oLCObjectR& working, bool toEnd) {
  const oMyPoint& target = toEnd ? working.EndPoint : working.StartPoint;
  const Extended feed = toEnd ? working.Feed : FFirstFeed;
  const Extended speed = toEnd ? working.Speed : FFirstSpeed;
  PublishPoint(FVars.EndZ, FVars.EndX, target);
  PublishPoint(FVars.CtrI, FVars.CtrJ, working.Center);
  PublishVariable(FVars.EndC, 4, 3, 0);
  PublishVariable(FVars.Rad, 4, 3, PointDistance(working.StartPoint, working.Center));
  PublishVariable(FVars.Speed, 4, 0, speed == -1 ? FDefaultSpeed : speed);
  PublishVariable(FVars.Feed, 4, 0, feed == -1 ? FDefaultFeed : feed);
}

void TNCGenerator::PublishSelectionStart(Extended s, Extended e) {
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const Integer si = FindSelectionElement(s, true, e > s);
  if (si < 0) return;   // the run itself says so
  const oLCObjectR start = ClipAtZ(layer[si], e > s ? cpStartPoint : cpEndPoint, s);
  PublishPoint(u"StartZ", u"StartX", e > s ? start.StartPoint : start.EndPoint);
}

bool TNCGenerator::SelectionCutsNothing(Extended s, Extended e) {
  if (!Model() || !Model()->Active()) return false;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const bool forward = e > s;
  const Integer si = FindSelectionElement(s, true, forward);
  const Integer ei = FindSelectionElement(e, false, forward);
  if (si < 0 || ei < 0 || (forward ? ei < si : ei > si)) return false;
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  // Where the model knows no finished part, the feeds are written as drawn.
  if (material.FinishedPart().Empty()) return false;
  const double least = AirLeast(material);
  // As a feed after the run's material is judged: across the profile by
  // the material beside it, else by what it runs through.
  auto idle = [&](const machining::UH& x0, const machining::UH& x1) {
    const bool takes = x0.U == x1.U ? LowerTopBeside(material, x0.U) > std::min(x0.H, x1.H) + least
                                    : material.DepthAlong(x0, x1) > least;
    return !takes && !BesideThePartsEnds(material, x0, x1) && !FinishesThePart(material, x0, x1);
  };
  for (Integer k = si;; k += forward ? 1 : -1) {
    oLCObjectR piece = layer[static_cast<size_t>(k)];
    if (k == si) piece = ClipAtZ(piece, forward ? cpStartPoint : cpEndPoint, s);
    if (k == ei) piece = ClipAtZ(piece, forward ? cpEndPoint : cpStartPoint, e);
    if (!(piece.ObjType == 0 ? idle({double(piece.StartPoint.x), double(piece.StartPoint.y)},
                                    {double(piece.EndPoint.x), double(piece.EndPoint.y)})
                             : ArcIdle(piece, least, idle)))
      return false;
    if (k == ei) return true;
  }
}

bool TNCGenerator::ArcIdle(const oLCObjectR& arc, double least,
                           const std::function<bool(const machining::UH&, const machining::UH&)>& idle) const {
  // Followed in chords that stray from it by no more than a quarter of the
  // least layer a feed takes, each judged as a straight feed would be.
  const Extended angle = ArcCentralAngle(arc.StartPoint, arc.EndPoint, arc.Center);
  const double r = double(PointDistance(arc.StartPoint, arc.Center));
  if (!(r > 0) || !(angle > 0)) return false;
  const double sag = std::min(least / 4, r);
  const double chord = 2 * std::acos(1 - sag / r) * 180 / std::numbers::pi;
  const int n = std::max(1, static_cast<int>(std::ceil(double(angle) / chord)));
  // An arc whose turn does not bring its start to its end (one drawn
  // longer than half a circle) is left to the run.
  const oMyPoint end = RotatePointAboutCentre(arc.StartPoint, arc.Center, angle, arc.Radius);
  if (PointDistance(end, arc.EndPoint) > least) return false;
  oMyPoint a = arc.StartPoint;
  for (int i = 1; i <= n; ++i) {
    const oMyPoint b = i == n ? arc.EndPoint : RotatePointAboutCentre(arc.StartPoint, arc.Center, angle * i / n, arc.Radius);
    if (!idle({double(a.x), double(a.y)}, {double(b.x), double(b.y)})) return false;
    a = b;
  }
  return true;
}

void TNCGenerator::RunSelection(const PosMacro& macro, Extended s, Extended e) {
  if (FSelectionIdle) {
    // Its feeds meet no material: the item says so.
    FSelectionIdle = false;
    if (FListing.Checking()) FListing.Check().FeedLeftOut();
    return;
  }
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const bool forward = e > s;
  ReadDefaultFeedAndSpeed();
  FFirstFeed = layer.front().Feed;
  FFirstSpeed = layer.front().Speed;
  PublishVariable(u"Feed", 4, 0, FFirstFeed);
  PublishVariable(u"Speed", 4, 0, FFirstSpeed);

  const Integer si = FindSelectionElement(s, true, forward);
  const Integer ei = FindSelectionElement(e, false, forward);
  if (si < 0 || ei < 0)
    Fail(u" - " + machining::Word(machining::job::NoLimitElement{.Layer = FMacroLayer, .Limit = si < 0 ? s : e}));

  const TClipPoint near = forward ? cpStartPoint : cpEndPoint;
  const TClipPoint far = forward ? cpEndPoint : cpStartPoint;
  oLCObjectR working = ClipAtZ(layer[si], near, s);
  if (si == ei) working = ClipAtZ(working, far, e);

  // Approach in a straight line to the point at Start; into a bore the
  // way has brought the tool there along the axis already.
  const oMyPoint start = forward ? working.StartPoint : working.EndPoint;
  const bool inside = FPlanner.InsideLayer(layer);
  // Where the way stopped below the bore's wall, the run feeds out to it.
  TWayPoint entry;
  const TWayPlanner& ways = ReadBeforeAsking();
  const bool below = inside && ways.BoreEntry({start.x, start.y}, entry) && !(entry == TWayPoint{start.x, start.y});
  PublishSelectionMove(working, !forward);
  ExpandAndEmitMove(macro, macro.LineStr, u"<line>", inside && !below ? &start : nullptr);
  PublishSelectionMove(working, forward);
  EmitElementMove(macro, working, forward);
  if (si == ei) return LeadOutOfSelection(macro, working, forward, inside);

  if (forward) {
    for (Integer k = si + 1; k < ei; ++k) {
      PublishSelectionMove(layer[k], true);
      EmitElementMove(macro, layer[k], true);
    }
  } else {
    for (Integer k = si - 1; k > ei; --k) {
      PublishSelectionMove(layer[k], false);
      EmitElementMove(macro, layer[k], false);
    }
  }
  working = ClipAtZ(layer[ei], far, e);
  PublishSelectionMove(working, forward);
  EmitElementMove(macro, working, forward);
  LeadOutOfSelection(macro, working, forward, inside);
}

void TNCGenerator::LeadOutOfSelection(const PosMacro& macro, const oLCObjectR& last, bool forward, bool inside) {
  // A selection stops where the contour goes on: the stock it has not cut
  // (or a shoulder of the part) stands beside its end, and a way up from
  // there would rub that face with the tool a hair from the floor it has
  // just finished. The run feeds off at 45 degrees, back over its cut and
  // away from the material, to where the way home keeps the post's
  // clearance from both.
  const oMyPoint end = forward ? last.EndPoint : last.StartPoint;
  TWayPoint out;
  oLCObjectR lead = last;
  lead.ObjType = 0;
  lead.StartPoint = end;
  if (ReadBeforeAsking().LeadOut({end.x, end.y}, forward ? -1 : 1, inside ? -1 : 1, out))
    lead.EndPoint = {out.U, out.H};
  // Elsewhere a selection that ends on a face feeds off it, as any run
  // does.
  else if (!EndsOnAFace(lead.StartPoint, lead.EndPoint))
    return;
  PublishSelectionMove(lead, true);
  EmitElementMove(macro, lead, true);
}

String TNCGenerator::SelectionBoreFault(const TWayPlanner& ways) const {
  if (!FRunMacro || !FRunMacro->SelectionRun() || FMacroLayer < 1 || FMacroLayer > 10) return {};
  if (!FPlanner.InsideLayer(LayerAt(static_cast<size_t>(FMacroLayer - 1)))) return {};
  const TWayPoint start{GetVariable(u"StartZ"), GetVariable(u"StartX")};
  if (TWayPoint entry; ways.BoreEntry(start, entry)) return {};
  // No reference point mends it: the tool comes along the axis into a
  // hole that is not there yet. A drill as deep as the selection reaches,
  // wide enough that the feed out to the wall cuts no deeper than the
  // post allows.
  machining::WayFault fault;
  fault.What = machining::Says::SelectionNotDrilled;
  fault.To = machining::Named::SelectionStart;
  fault.At = {.Z = start.U, .X = start.H};
  const Extended deepest = std::min(GetVariable(u"Start"), GetVariable(u"End"));
  fault.N = machining::WayFault::DrillTo{
      .Z = deepest,
      .LeastDiameter = std::isfinite(FSetup.MaxDepth) ? std::max<Extended>(2 * (start.H - FSetup.MaxDepth), 0) : 0};
  return machining::Word(fault, FSetup.Words());
}
