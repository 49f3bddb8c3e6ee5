#include "cam/ListingCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <type_traits>

#include "cam/Compilation.h"
#include "classlib/Lists.h"

namespace {

// A rapid move may touch the material (it leaves a surface a feed move has
// just cut), never enter it: deeper than machining::kMaterialTouch it runs
// through it.

using machining::Fault;
using machining::Says;
using machining::Surface;

// The tools the rules are asked for, as types of the check's own.
struct ToolX {
  static constexpr bool A = false;
};
struct ToolA {
  static constexpr bool A = true;
};

Surface SurfaceOf(machining::FixtureKind kind) {
  switch (kind) {
    case machining::FixtureKind::Chuck:
      return Surface::Chuck;
    case machining::FixtureKind::Bar:
      return Surface::Bar;
    case machining::FixtureKind::Tailstock:
      break;
  }
  return Surface::Tailstock;
}

}  // namespace

TListingCheck::TListingCheck(machining::Model& model)
    : FSetup(model.Setup()), FDoor(FSetup.Turning), FUnit(FSetup.Unit), FMaxDepth(FSetup.MaxDepth),
      FDigit(FSetup.Digit),
      FStockDiameter(FSetup.StockDiameter), FStockTop(FSetup.StockTop), FRubClearance(FSetup.RubClearance),
      FRubLength(FSetup.RubLength), FModel(model), FFixtures(model.HeldBy()), FRuns(model.Runs()), FFreeLo(model.HeldBy().FreeLo()),
      FFreeHi(model.HeldBy().FreeHi()), FLength(FSetup.StockLength),
      FToolChangeClearance(FSetup.ToolChangeClearance) {
  if (!FModel.Active()) return;
  if (!FFixtures.Holds()) {
    FNotHeld.What = Says::NotHeld;
    FNotHeld.N = Fault::NotHeldBy{.StockDiameter = FStockDiameter, .ColletFaceRadius = FFixtures.ColletFace()};
  }
  FCentre = FFixtures.HasCentre();
}

void TListingCheck::SetDrillDiameter(double diameter) {
  FDrillRadius = diameter > 0 ? diameter / 2 : 0;
  FDrillTooWide = Fault();
  if (FModel.Active() && diameter > 0 && diameter >= FStockDiameter - FDigit) {
    FDrillTooWide.What = Says::DrillTooWide;
    FDrillTooWide.N = Fault::Widths{.DrillDiameter = diameter, .StockDiameter = FStockDiameter};
  }
}

double TListingCheck::Drill(const machining::Move& m) {
  const double widened = FModel.ApplyDrill(m, FDrillRadius);
  // Along the axis from the stock's end (from the disc's face): the
  // deepest end is the lowest Z. A feed that took nothing (in air, or in
  // its own hole) made no hole deeper.
  if (widened > 0 && m.motion == 1 && m.from.x == 0 && m.to.x == 0) {
    const double end = std::min(m.from.z, m.to.z);
    if (FHoleRadius == 0 || end < FHoleEnd || (end == FHoleEnd && FDrillRadius > FHoleRadius)) {
      FHoleEnd = end;
      FHoleRadius = FDrillRadius;
    }
  }
  return widened;
}

bool TListingCheck::ArcBetweenFixtures(const machining::Move& m, double reach) const {
  const double wider = std::fabs(m.to.z - m.from.z) + std::fabs(m.to.x - m.from.x);
  const double zLo = std::min(m.from.z, m.to.z) - wider, zHi = std::max(m.from.z, m.to.z) + wider;
  const double xLo = std::min(m.from.x, m.to.x) - wider, xHi = std::max(m.from.x, m.to.x) + wider;
  // Each of the box's coordinates lies within `wider` of one of the arc's
  // box: the slack of the arc's own box is no larger than this.
  const double slack = FixtureSlack(zLo, zHi, xLo, xHi) + 4e-9 * wider + reach;
  return zLo - slack > FFreeLo && zHi + slack < FFreeHi;
}

bool TListingCheck::MeetsFixture(const machining::Move& m, Mover who, Fault& fault) const {
  // The listing's own digits decide where a solid begins, as they decide
  // where the material ends.
  const double touch = machining::kFixtureTouch;
  // The box the move keeps within: a line's ends; an arc that takes the
  // short way between its ends stays within its sagitta of its chord, any
  // other within its circle. A solid whose own box lies farther off than
  // the touch is not asked where the move meets it.
  double zLo = std::min(m.from.z, m.to.z), zHi = std::max(m.from.z, m.to.z);
  double xLo = std::min(m.from.x, m.to.x), xHi = std::max(m.from.x, m.to.x);
  if (m.motion > 1 && (m.from.z != m.to.z || m.from.x != m.to.x)) {
    const machining::ZX c = machining::ArcCentre(m);
    const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
    const double turn = (m.from.z - c.z) * (m.to.x - c.x) - (m.from.x - c.x) * (m.to.z - c.z);
    double reach = r;
    if ((m.motion == 3 ? turn : -turn) > 1e-6 * r * r) {
      const double half = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) / 2;
      reach = r - std::sqrt(std::max(0.0, r * r - half * half));
    } else {
      zLo = zHi = c.z;
      xLo = xHi = c.x;
    }
    zLo -= reach;
    zHi += reach;
    xLo -= reach;
    xHi += reach;
  }
  const double slack = FixtureSlack(zLo, zHi, xLo, xHi);
  // Most moves keep between the solids on either side of the stock's
  // middle, farther from each than any box test below would ask.
  if (zLo - slack > FFreeLo && zHi + slack < FFreeHi) return false;
  for (const Fixture& f : FFixtures) {
    if (zHi < f.ZLo - slack || zLo > f.ZHi + slack || xHi < -f.XHi - slack || xLo > f.XHi + slack) continue;
    machining::ZX at;
    if (!f.Solid.Meets(m, touch, at)) continue;
    fault.What = Says::MeetsFixture;
    fault.Who = who;
    fault.On = SurfaceOf(f.Kind);
    fault.N = Fault::Met{.At = at};
    switch (f.Kind) {
      case FixtureKind::Chuck:
        fault.Advice = Says::ClearOfChuck;
        break;
      case FixtureKind::Bar:
        fault.Advice = Says::ClearOfBar;
        fault.A = Fault::Bar{.Diameter = f.Diameter};
        break;
      case FixtureKind::Tailstock:
        fault.Advice = Says::ClearOfTailstock;
        break;
    }
    return true;
  }
  return false;
}

String TListingCheck::Read(const TStrings& output, machining::Program& read, bool run, bool twoTools, bool more) {
  const double tolerance = machining::kPartToleranceMm / FUnit;
  // Besides the straight steps along the part's arcs, the rounding to the
  // listing's last digit: in inches it may be coarser than the tolerance.
  const double digits = FDigit;
  // A line read as unknown moved nothing: the moves before it are judged
  // first, then the line itself, which the control reads otherwise than
  // the check, or not at all, and so could move the tool anywhere. That
  // needs no stock: only the material's rules do.
  const machining::RefusedLine* const refused = read.refused.empty() ? nullptr : &read.refused.front();
  const size_t unknown = refused ? refused->index : std::numeric_limits<size_t>::max();
  Judging j{output, tolerance, digits, FRubClearance, FMaxDepth, twoTools,
            twoTools ? -digits : -std::numeric_limits<double>::infinity()};
  Fault fault;
  size_t held = 0;   // the moves left to the next read
  if (!FModel.Active()) {
    FollowToolA(read);
  } else {
    const machining::Move* first = read.moves.data();
    const machining::Move* last = first;
    const machining::Move* end = first + read.moves.size();
    FLaterRunsRemain = FItem != static_cast<size_t>(-1) && !FRuns.empty() && FRuns.back().Item > FItem;
    while (last != end && last->index < unknown) ++last;
    // A run's depth of cut is measured along its path as far as twice the
    // post's depth, on both sides of a feed: the feeds at the end of a
    // batch wait for the path after them, and the next batch begins with
    // them, the path before its own first feeds.
    const double reach = 2 * FMaxDepth;
    const bool measured = run && std::isfinite(reach);
    const machining::Move* judged = more && measured && !refused ? PathGoesOn(first, last, reach, twoTools) : last;
    FReadFirst = first;
    FReadLast = last;
    if (!AskAll<Scope::Read, ToolX>(ReadBegins{}, j, fault))
      fault = Check(first, judged, run, j, read.toolWords, judged == last ? unknown : judged->index);
    held = static_cast<size_t>(last - judged);
  }
  if (fault.Empty() && refused) AskAll<Scope::Line, ToolX>(*refused, j, fault);
  if (held > 0 && fault.Empty()) {
    const size_t from = read.moves[read.moves.size() - held].index;
    read.moves.erase(read.moves.begin(), read.moves.end() - static_cast<std::ptrdiff_t>(held));
    std::erase_if(read.toolWords, [from](const machining::Program::ToolWord& t) { return t.index < from; });
  } else {
    read.moves.clear();
    read.toolWords.clear();
  }
  read.refused.clear();
  return fault.Empty() ? String() : machining::Word(fault, FSetup.Words());
}

void TListingCheck::FollowToolA(const machining::Program& read) {
  for (const machining::Move& m : read.moves) FAPlaced = FAPlaced || m.second;
}

namespace {

// A run's cuts too deep for the post, of both tools of a two-tool run:
// the deepest, which the refusal names, and one level to take the
// material to first that mends them all, not the first of several that
// each need their own: the lowest bottom of those outside, the highest of
// those in a bore.
struct TDeepCuts {
  double Deepest = 0;
  Fault Found;   // the deepest's, placed, with its own advice
  bool Leveled = false, InBore = false;
  double Lowest = machining::kNone, HighestInBore = machining::kNone;
  // `level`: the cut's bottom (kNone where its advice names none).
  void Add(double depth, const Fault& fault, double level, bool bore) {
    if (level != machining::kNone) {
      if (bore)
        HighestInBore = std::max(HighestInBore, level);
      else
        Lowest = Lowest == machining::kNone ? level : std::min(Lowest, level);
    }
    if (depth <= Deepest) return;
    Deepest = depth;
    Found = fault;
    Leveled = level != machining::kNone;
    InBore = bore;
  }
  double Level() const { return InBore ? HighestInBore : Lowest; }
};

}  // namespace

void TListingCheck::Place(const TStrings& output, const machining::Move& m, Fault& fault) {
  fault.Placed = true;
  fault.From = m.from;
  fault.To = m.to;
  fault.Line = Trim(output.Strings(static_cast<Integer>(m.index)));
}

double TListingCheck::ReachOf(Reach r, const Judging& j) const {
  switch (r) {
    case Reach::Touch:
      return machining::kFixtureTouch;
    case Reach::Tolerance:
      return j.Tolerance;
    case Reach::ToleranceAndDigit:
      return j.Tolerance + j.Digits;
    case Reach::RubClearance:
      break;
  }
  return j.RubClearance;
}

template <TListingCheck::Rule R, class Tool, class Subject>
bool TListingCheck::Ask(const Subject& subject, Judging& j, Fault& fault) {
  if constexpr (R.At == Scope::Tool) {
    return AskOfTool<R, Tool>(subject, j, fault);
  } else if constexpr (R.Kind == RuleKind::NotHeld) {
    return Found(FNotHeld, fault);
  } else if constexpr (R.Kind == RuleKind::DrillTooWide) {
    return Found(FDrillTooWide, fault);
  } else if constexpr (R.Kind == RuleKind::ToolChange) {
    return ToolChangeTooClose(j.Output, subject, fault);
  } else if constexpr (R.Kind == RuleKind::Crest) {
    return subject.thread && PastCrest(subject, ReachOf(R.Of, j), fault);
  } else if constexpr (R.Kind == RuleKind::ToolAPlaced) {
    // A two-tool run's lines that move along the profile before the
    // listing has given tool A a height leave where it cuts to where it
    // stood before the program. So does the line that gives it its first
    // height while it moves along the profile too: tool A goes along from
    // wherever it stood, not from where the reading starts it. A line
    // that gives it that height moving it across alone (the post's ways
    // send it above all the material first) places it.
    if (FAPlaced || !j.TwoTools) return false;
    if (subject.aFirst && FDoor.InProfile(subject.from).U == FDoor.InProfile(subject.to).U) return false;
    fault.What = subject.aFirst ? Says::ToolAPlacedAlong : Says::ToolAUnplaced;
    return true;
  } else {
    static_assert(R.Kind == RuleKind::Reading);
    fault.What = Says::LineRefused;
    fault.Reason = subject.reason;
    fault.Line = Trim(j.Output.Strings(static_cast<Integer>(subject.index)));
    return true;
  }
}

bool TListingCheck::PastCrest(const machining::Move& m, double reach, Fault& fault) const {
  // A threading pass cuts the flanks between the crest and its depth;
  // material past the crest, on the side the cycle cuts from, would all be
  // taken by the first pass. An outside thread cuts from above its crest,
  // an inside one from below, in either turning mode.
  const bool outside = m.from.x <= m.crest;
  const double past = FModel.PastCrest(m, outside, reach);
  if (!(past > reach)) return false;
  fault.What = outside ? Says::AboveCrest : Says::InsideCrest;
  fault.N = Fault::PastCrest{.Past = past};
  return true;
}

template <TListingCheck::Rule R, class Tool>
bool TListingCheck::AskOfTool(const ToolMove& t, Judging& j, Fault& fault) {
  if constexpr (R.Centre)
    if (!FCentre) return false;
  if constexpr (R.LaterRun)
    if (!(t.Part && LaterRunsRemain())) return false;
  const machining::Move& m = *t.M;
  const double reach = ReachOf(R.Of, j);
  if constexpr (R.NearFixtures)
    if (BetweenFixtures(m, reach)) return false;
  // A rule writes its fault straight into `fault`, which is none when it
  // is asked: most rules refuse nothing, and a fault of their own to make,
  // test and drop on every move and tool cost as much as some of the
  // rules.
  if constexpr (R.Kind == RuleKind::PastAxis)
    return j.TwoTools && PastTheAxis(m, t.Who, j.Lowest, fault);
  else if constexpr (R.Kind == RuleKind::Fixture)
    return MeetsFixture(m, t.Who, fault);
  else if constexpr (R.Kind == RuleKind::LaterRun)
    return !AboveLaterRuns(m) && BelowLaterRun(m, reach, Tool::A, fault);
  else if constexpr (R.Kind == RuleKind::Centre)
    return PartsThroughBetweenCentres(m, t.Who, reach, fault);
  else if constexpr (R.Kind == RuleKind::Cut)
    return CutRule<Tool>(t, reach, j, fault);
  else {
    Rub(m, Tool::A ? Mover::ToolA : Mover::Rapid, *t.Last, fault);
    return !fault.Empty();
  }
}

bool TListingCheck::PastTheAxisAt(const machining::Move& m, Mover who, double lowest, Fault& fault) const {
  // The move begins where the last one ended, judged then: its end tells,
  // and of an arc its lowest point.
  machining::ZX deepest = m.to;
  if (m.motion > 1) {
    const machining::ZX c = machining::ArcCentre(m);
    const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
    // Through the circle's lowest point where the arc turns past it.
    const double two = 2 * std::numbers::pi;
    auto norm = [two](double a) { return std::fmod(std::fmod(a, two) + two, two); };
    const double a0 = std::atan2(m.from.x - c.x, m.from.z - c.z), a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
    const double down = -std::numbers::pi / 2;
    const double sweep = m.motion == 3 ? norm(a1 - a0) : norm(a0 - a1);
    const double toDown = m.motion == 3 ? norm(down - a0) : norm(a0 - down);
    if (toDown <= sweep) deepest = {c.z, c.x - r};
    else if (m.from.x < deepest.x) deepest = m.from;
  }
  if (deepest.x >= lowest) return false;
  fault.What = Says::PastAxis;
  fault.Who = who;
  fault.N = Fault::PastAxis{.At = deepest};
  return true;
}

template <class Tool>
bool TListingCheck::CutRule(const ToolMove& t, double tolerance, Judging& j, Fault& fault) {
  const machining::Move& move = *t.M;
  constexpr bool toolA = Tool::A;
  const double digits = j.Digits;
  double into = 0;
  const double v =
      FModel.Apply(move, t.Part || t.Tell ? tolerance : std::numeric_limits<double>::infinity(), into);
  if (move.motion != 0) {
    FItemFeeds = true;
    FItemCuts = FItemCuts || v > digits;
  }
  const Mover who = toolA ? Mover::ToolA : Mover::Feed;
  if (move.motion == 0 && v > machining::kMaterialTouch) {
    fault.What = Says::RapidThrough;
    fault.Who = toolA ? Mover::ToolA : Mover::Rapid;
    fault.N = Fault::Depth{.Depth = v};
    if (!toolA) ClearOfRapid(move, fault);
  } else if (t.Part && into > tolerance + digits) {
    fault.What = Says::IntoPart;
    fault.Who = who;
    fault.N = Fault::Depth{.Depth = into};
  } else if (t.Bound && std::isfinite(j.MaxDepth)) {
    // Across its path, and where it plunges along it into solid material.
    double across = FModel.CutAcross();
    const double along = FModel.CutAlong(j.MaxDepth);
    double depth = std::max(across, along);
    // Most feeds stay within the bound: one comparison says so.
    if (depth > j.MaxDepth + digits) [[unlikely]] {
      // Across its path a run's own feed (not a cycle's pass) cuts as deep
      // as the material it took lies from the surface the run leaves.
      if (across > j.MaxDepth + digits && !move.cycle) {
        across = CutFromRunPath(toolA ? FReadAt : t.M, toolA, 2 * j.MaxDepth);
        depth = std::max(across, along);
      }
      if (depth > j.MaxDepth + digits) {
        // A feed that runs towards the profile's start (right to left, or
        // in towards the axis) came from the part's far end.
        const bool backward = FDoor.InProfile(move.to).U < FDoor.InProfile(move.from).U - digits;
        DeepCutAdvice(along > across, backward, move, digits, j.CutLevel, j.CutInBore, fault);
        // A selection the advice adds follows the layer this tool does.
        if (auto* allowance = std::get_if<Fault::FaceAllowance>(&fault.A)) allowance->Layer = ItemLayer(toolA);
        fault.What = Says::TooDeep;
        fault.Who = who;
        fault.N = Fault::DepthOfCut{.Depth = depth, .Bound = j.MaxDepth};
        j.DeepCut = depth;
      }
    }
  }
  if (fault.Empty() && t.Tell && into > tolerance + digits && into > FItemBelowPart) {
    FItemBelowPart = into;
    FItemBelowPartNotice.What = Says::BelowDrawnPart;
    FItemBelowPartNotice.N = Fault::PartCut{.Depth = into, .Layers = FPartLayers.size()};
    FItemBelowPartNotice.Caption.clear();
    for (const Integer layer : FPartLayers)
      FItemBelowPartNotice.Caption += (FItemBelowPartNotice.Caption.empty() ? u"" : u", ") + IntToStr(layer);
    Place(j.Output, move, FItemBelowPartNotice);
  }
  return !fault.Empty();
}

Fault TListingCheck::Check(const machining::Move* first, const machining::Move* last, bool run, Judging& j,
                           const std::vector<machining::Program::ToolWord>& tools, size_t upTo) {
  auto tool = tools.begin();
  // The door a value at hand through the loop, not read through the setup.
  const machining::Door door = FDoor;
  auto along = [door](const machining::ZX& p) { return door.InProfile(p).U; };
  const TStrings& output = j.Output;
  const double digits = j.Digits;
  const bool twoTools = j.TwoTools;
  // A run's feeds too deep, of both tools, are judged on to the end of
  // what was read: one change then mends them all.
  TDeepCuts deepCuts;
  auto deepest = [&] {
    Fault found = deepCuts.Found;
    if (deepCuts.Leveled) LevelAdvice(deepCuts.Level(), deepCuts.InBore, found);
    return found;
  };
  // A move's fault and what to change: kept from move to move rather than
  // made and dropped with each.
  Fault fault;
  for (; first != last; ++first) {
    const machining::Move& m = *first;
    // A tool changed on the line of a move is changed before it moves.
    for (; tool != tools.end() && tool->index <= m.index; ++tool)
      if (Fault change; AskAll<Scope::Change, ToolX>(*tool, j, change))
        return deepCuts.Found.Empty() ? change : deepest();
    const bool checkPart = run && m.motion != 0 && !m.cycle;
    // A threading cycle's passes are held to the post's depth of cut as a
    // run's feeds are; a drill's pecks make its hole, what it is for.
    const bool bound = m.motion != 0 && ((run && !m.cycle) || m.thread);
    // A plain macro's feed (a groove, say) that cuts into the part is told,
    // unless it parts the work off, what a part-off is for.
    const bool tell = !run && m.motion != 0 && !m.cycle && !PartsOff(m, digits);
    AskAll<Scope::Move, ToolX>(m, j, fault);
    // The first tool (a line that moves only the second leaves it
    // standing), then tool A, which moves with a line that writes its A
    // word and with every move along the profile. A two-tool run's tool A
    // follows its layer as tool X does.
    if (fault.Empty())
      Judge<ToolX>({&m, m.motion == 0 ? Mover::Rapid : Mover::Feed, checkPart, bound, tell, &FLastX}, j, fault);
    // A drilling cycle's feed leaves the drill's hole.
    if (fault.Empty() && m.cycle && !m.thread && FDrillRadius > 0 && Drill(m) > digits)
      FItemCuts = true;
    const bool aMoves = m.second || along(m.from) != along(m.to);
    if (fault.Empty() && aMoves) AskAll<Scope::CarriesA, ToolX>(m, j, fault);
    FAPlaced = FAPlaced || m.second;
    const bool judgeA = FAPlaced && aMoves;
    if (judgeA) {
      FReadAt = first;
      // Only its motion and ends count to the stock: the move is kept, not
      // copied with the first tool's text a move.
      machining::Move& a = FToolAMove;
      a.motion = m.motion > 1 ? 1 : m.motion;   // it moves straight beside the first tool's arc
      // A canned cycle's rapids move the slide, tool A with the first tool.
      a.cycle = m.cycle;
      a.way = m.way;
      a.from = m.aFrom;
      a.to = m.aTo;
      a.index = m.index;
    }
    if (fault.Empty() && judgeA)
      Judge<ToolA>({&FToolAMove, Mover::ToolA, checkPart && twoTools, checkPart && twoTools, false, &FLastA}, j,
                   fault);
    // The advice on a solid met follows where the move was.
    if (fault.Empty()) {
      fault.Advice = Says::Nothing;
      continue;
    }
    Place(output, m, fault);
    if (j.DeepCut > 0 && run) {
      deepCuts.Add(j.DeepCut, fault, j.CutLevel, j.CutInBore);
      j.DeepCut = 0;
      fault = Fault();
      continue;
    }
    if (!deepCuts.Found.Empty()) break;
    return fault;
  }
  if (!deepCuts.Found.Empty()) return deepest();
  for (; tool != tools.end() && tool->index < upTo; ++tool)
    if (Fault change; AskAll<Scope::Change, ToolX>(*tool, j, change)) return change;
  return Fault();
}

double TListingCheck::CutFromRunPath(const machining::Move* at, bool toolA, double reach) {
  return FModel.CutFromPath(RunPath(at, toolA, reach));
}

const std::vector<machining::Move>& TListingCheck::RunPath(const machining::Move* at, bool toolA, double reach) {
  FRunPath.clear();
  auto of = [&](const machining::Move& m) {
    if (!toolA) return m;
    // Tool A moves straight beside the first tool's arc.
    machining::Move a = m;
    a.motion = m.motion > 1 ? 1 : m.motion;
    a.from = m.aFrom;
    a.to = m.aTo;
    return a;
  };
  FRunPath.push_back(toolA ? FToolAMove : *at);
  // The feeds before it and after it, each side until a rapid or a cycle,
  // or until the path has run `reach` from the feed's end, and one feed
  // more: the corner where the path turns after the last is the path's too.
  const std::ptrdiff_t from = at - FReadFirst, count = FReadLast - FReadFirst;
  for (const std::ptrdiff_t step : {-1, 1}) {
    double run = 0;
    for (std::ptrdiff_t k = from + step, past = 0; k >= 0 && k < count && past < 2; k += step) {
      const machining::Move& p = FReadFirst[k];
      if (p.motion == 0 || p.cycle) break;
      const machining::Move m = of(p);
      FRunPath.push_back(m);
      run += std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
      if (run >= reach) ++past;
    }
  }
  return FRunPath;
}

namespace {

// How long a tool's path runs from a to b at least: no longer than RunPath
// measures it, so that no less of the path than it walks waits.
double PathLength(const machining::ZX& a, const machining::ZX& b) {
  return std::max(std::fabs(b.z - a.z), std::fabs(b.x - a.x));
}

}  // namespace

const machining::Move* TListingCheck::PathGoesOn(const machining::Move* first, const machining::Move* last,
                                                 double reach, bool twoTools) const {
  // From the end back: a feed with less than `reach` of the run's path
  // after it among the moves read, and one feed more (see RunPath), waits
  // for the rest. No more than half of what was read waits, so that each
  // read judges some of it.
  const std::ptrdiff_t most = (last - first) / 2;
  double x = 0, a = 0;
  const machining::Move* at = last;
  for (; at != first && last - at < most; --at) {
    const machining::Move& m = at[-1];
    if (m.motion == 0 || m.cycle || (x >= reach && (!twoTools || a >= reach))) break;
    if (at == last) continue;
    x += PathLength(m.from, m.to);
    a += PathLength(m.aFrom, m.aTo);
  }
  return at;
}

void TListingCheck::DeepCutAdvice(bool plunge, bool backward, const machining::Move& move, double digits,
                                  double& level, bool& bore, Fault& fault) const {
  const machining::Model::CutPlace& at = FModel.DeepestCut();
  const machining::Part& part = FModel.FinishedPart();
  level = machining::kNone;
  bore = false;
  // A move whose deepest cut lies at or beyond the part's far end (a
  // lead-in through the stub past the part's face on near-net stock) meets
  // that stub's whole height there (the depth it is told stays the layer
  // its run takes, as the depth rule measures it): coming from the other end
  // the tool leaves the part down that face instead. Only a move that comes
  // from that end is told so: one that already runs towards it is told to
  // face the stub off first.
  // (The deepest cut is found at the stock's positions: a grid step from
  // the part's end is at it.)
  if (!plunge && !at.Bore && !part.Empty() && at.U >= part.Last() - std::max(digits, FModel.Grid()) &&
      at.U > part.First()) {
    // The part's end is named as a diameter where it faces.
    fault.Across = FDoor.FaceTurning();
    fault.A = Fault::PartEnd{.End = part.Last(), .Height = at.Full};
    // Where the stock ends with the part there is no stub: what stands
    // there is the corner the part's end leaves (a chamfer, a step) that
    // nothing has roughed, whichever end the item starts from.
    fault.Advice = FLength <= part.Last() + digits ? Says::RoughEndCorner
                   : backward                      ? Says::FromOtherEnd
                                                   : Says::FaceStubFirst;
    return;
  }
  // A bore of the part cut from the solid bar (or beyond the end of the
  // hole drilled for it: up its floor from the axis, say): a roughing pass
  // outside cannot help; a drill's hole can.
  if (!at.Bore && !FDoor.FaceTurning() && part.AnyInside()) {
    double floor = machining::kNone, top = 0, inner = 0;
    // Where the cut was, and how high it reached: a plunge's place and
    // its upper end, with the bore the material had before it.
    double u = at.U, h = at.H;
    if (plunge) FModel.PlungePlace(u, h, inner);
    // The listing's last digit may put the cut's place just beyond the
    // bore's end; a plunge up the bore's floor runs along that end, where
    // the bore's wall is found a step beside it.
    const double grid = plunge ? FModel.Grid() : digits;
    for (double beside : {0.0, digits, -digits, grid, -grid}) {
      if (floor != machining::kNone && !(plunge && floor < h - digits)) break;
      double f = machining::kNone, c = 0;
      part.Band(u + beside, f, c);
      if (f != machining::kNone && (floor == machining::kNone || f > floor)) floor = f;
    }
    if (!plunge) FModel.MaterialAt(u, top, inner);
    // A feed along the axis leaves no hole a tool could come up from.
    const bool holeless = inner == machining::kNone || inner <= digits;
    if (floor != machining::kNone && holeless &&
        (plunge ? FModel.PlungeBottom() <= floor + digits : h <= floor + digits)) {
      // The drill goes as deep as the bore reaches below the cut, so that
      // the rest of the run finds the hole too.
      const double step = 0.01 / FUnit;
      double deepest = u;
      for (double f = floor, c = 0; deepest - step >= part.First(); deepest -= step) {
        part.Band(deepest - step, f, c);
        if (f == machining::kNone) break;
      }
      // The hole leaves no more than the bound to take up to the bore's
      // wall, where the run's other moves reach it too (up the floor, or
      // along the wall), not only up to this cut's top: a lead-in past the
      // hole's end runs low. A bore the bound reaches whole takes any
      // drill: half its width is one the Drill item takes.
      double least = std::max(h, floor) - FMaxDepth;
      if (!(least > 0)) least = floor / 2;
      fault.Advice = Says::DrillBoreFirst;
      fault.A = Fault::BoreToDrill{
          .BoreRadius = floor, .BoreZ = u, .DrillTo = deepest, .LeastRadius = least, .GreatestRadius = floor};
      // The hole a drill has made, not as deep: what is there.
      if (FHoleRadius > 0 && FHoleEnd > deepest + digits) {
        auto& drill = std::get<Fault::BoreToDrill>(fault.A);
        drill.HoleRadius = FHoleRadius;
        drill.HoleEnd = FHoleEnd;
      }
      return;
    }
  }
  if (FaceAllowanceAdvice(plunge, move, digits, fault) || DrillDeeperAdvice(plunge, move, digits, fault)) return;
  // What would leave no more than the bound for this move: the material
  // turned (faced, bored) to within it of the path first.
  level = plunge ? FModel.PlungeBottom() : at.H;
  bore = at.Bore && !plunge;
  LevelAdvice(level, bore, fault);
}

bool TListingCheck::FaceAllowanceAdvice(bool plunge, const machining::Move& move, double digits, Fault& fault) const {
  const machining::Part& part = FModel.FinishedPart();
  if (part.Empty() || !std::isfinite(FMaxDepth)) return false;
  // Where the layer was cut: its place, the path's height there (a
  // plunge's lower end) and the top of the material it met. One cut from
  // a bore outwards is no allowance on a face.
  const machining::UH a = FDoor.InProfile(move.from), b = FDoor.InProfile(move.to);
  double u = 0, bottom = 0, top = 0;
  if (plunge) {
    double inner = machining::kNone;
    FModel.PlungePlace(u, top, inner);
    bottom = FModel.PlungeBottom();
    if (inner != machining::kNone) return false;
    top = std::min(top, MaterialBeside(move, digits));
  } else {
    const machining::Model::CutPlace& at = FModel.DeepestCut();
    if (at.Bore) return false;
    u = at.U;
    bottom = at.H;
    top = at.H + at.Full;
  }
  // The part under the cut (where the cut lies on a face, the foot of it)
  // lies more than the bound below the material's top.
  double here = machining::kNone;
  for (const double beside : {0.0, -digits, digits}) {
    const double h = part.Height(u + beside);
    if (h != machining::kNone && (here == machining::kNone || h < here)) here = h;
  }
  if (here == machining::kNone || !(top > here + FMaxDepth + digits)) return false;
  // A face of the part on either side of the cut whose higher side the
  // material stands over by no more than the bound: the material is the
  // allowance a roughing outline leaves on that side, carried on in front
  // of the face, which its passes along the diameters (or, facing, along
  // the faces) never take. A face that rises above the material (the
  // stock's end, a groove's wall in bar never roughed) has none in front.
  const double grid = FModel.Grid(), reach = std::max(2 * FMaxDepth, top - bottom);
  double faces[2] = {machining::kNone, machining::kNone};
  for (int k = 0; k < 2; ++k) {
    const double s = k == 0 ? -1 : 1;
    for (double d = grid; d <= reach; d += grid) {
      const double h = part.Height(u + s * d);
      if (h == machining::kNone || h > top + digits) break;
      if (h < top - FMaxDepth - digits) continue;
      // The face lies between the last position below and this one.
      double lo = u + s * (d - grid), hi = u + s * d;
      while (std::fabs(hi - lo) > digits / 4) {
        const double mid = (lo + hi) / 2;
        const double m = part.Height(mid);
        (m != machining::kNone && m >= top - FMaxDepth - digits ? hi : lo) = mid;
      }
      // Its higher side stays under the material (a slanted wall that
      // rises out of it is no face with an allowance on it).
      bool under = true;
      for (double e = grid; e <= reach && under; e += grid) {
        const double beyond = part.Height(hi + s * e);
        under = beyond == machining::kNone || beyond <= top + digits;
      }
      // As the listing writes it: the part's faces are drawn on its digits.
      if (under) faces[k] = std::nearbyint(hi / digits) * digits;
      break;
    }
  }
  const bool below = faces[0] != machining::kNone, above = faces[1] != machining::kNone;
  if (!below && !above) return false;
  fault.Across = FDoor.FaceTurning();
  if (below && above) {
    // Between two faces: a groove the outline passes over. Drawn down
    // into it to within the bound of its floor, the passes take it.
    fault.Advice = Says::OutlineIntoGroove;
    fault.A = Fault::Groove{.From = faces[0], .To = faces[1], .Level = std::floor((bottom + FMaxDepth) * 1e4 + 1e-6) / 1e4};
    return true;
  }
  const double face = below ? faces[0] : faces[1], side = below ? -1 : 1;
  // Along the profile into the allowance, the layer the feed took thicker
  // than the bound may reach farther from the face than the bound: the
  // allowance is thicker than that, and a feed down the face, which takes
  // it across its path, would take too much as well (where the run came
  // down the face already, the depth told is measured from it).
  const bool thick = FModel.ThickReach(face, -side, 2 * grid) > FMaxDepth + digits;
  const bool down = std::fabs(b.H - a.H) > std::fabs(b.U - a.U);
  // Along the profile into the allowance: a selection that starts at the
  // face comes down it first and takes the allowance in front of it, out
  // to where the feed came from.
  const double end = -side * (a.U - face) > -side * (b.U - face) ? a.U : b.U;
  if (down || thick) {
    // Down (or up) the face the feed takes the whole allowance in front
    // of it: one no thicker than the bound leaves it no more. The limit
    // is written rounded towards the face.
    const double limit = face - side * FMaxDepth;
    fault.Advice = Says::ThinnerFaceAllowance;
    fault.A = Fault::FaceAllowance{
        .Face = face, .Limit = side < 0 ? std::floor(limit * 1e4 + 1e-6) / 1e4 : std::ceil(limit * 1e4 - 1e-6) / 1e4};
    // Along the profile into it, a run whose path never comes down that
    // face takes the thinner allowance at its whole height all the same
    // (the depth is measured from its path): a selection from the face
    // must take that first. (The run's path is the one the depth was
    // measured from: a feed across, not a plunge.)
    if (!down && !plunge && !move.cycle && -side * (end - face) > digits && !RunPathAlongFace(face, digits)) {
      fault.Advice = Says::ThinnerFaceAllowanceAndFeedDown;
      std::get<Fault::FaceAllowance>(fault.A).End = end;
    }
    return true;
  }
  if (!(-side * (end - face) > digits)) return false;
  fault.Advice = Says::FeedDownFaceFirst;
  fault.A = Fault::FaceAllowance{.Face = face, .Limit = end};
  return true;
}

bool TListingCheck::RunPathAlongFace(double face, double digits) const {
  for (const machining::Move& m : FRunPath) {
    const machining::UH a = FDoor.InProfile(m.from), b = FDoor.InProfile(m.to);
    if (std::fabs(a.U - face) <= digits && std::fabs(b.U - face) <= digits && std::fabs(b.H - a.H) > digits)
      return true;
  }
  return false;
}

Integer TListingCheck::ItemLayer(bool toolA) const {
  // A run of two layers names its tool X's first (see AddRun).
  for (const machining::Model::Run& run : FRuns)
    if (run.Item == FItem && !run.Layers.empty()) return toolA ? run.Layers.back() : run.Layers.front();
  return 0;
}

double TListingCheck::MaterialBeside(const machining::Move& move, double digits) const {
  // Just beyond each end of the span the move crossed: what it left
  // standing there.
  const double a = FDoor.InProfile(move.from).U, b = FDoor.InProfile(move.to).U;
  const double step = 3 * std::max(FModel.Grid(), digits);
  double highest = 0;
  for (const double t : {FModel.Highest(std::min(a, b) - step, std::min(a, b) - step / 3),
                         FModel.Highest(std::max(a, b) + step / 3, std::max(a, b) + step)})
    if (t != machining::kNone) highest = std::max(highest, t);
  return highest;
}

bool TListingCheck::DrillDeeperAdvice(bool plunge, const machining::Move& move, double digits, Fault& fault) const {
  // In face turning a bore of the part is a floor near the axis below a
  // wall that rises above the material: a drill along the axis opens it,
  // no facing pass, which stops at the outline's face over it.
  const machining::Part& part = FModel.FinishedPart();
  if (!FDoor.FaceTurning() || part.Empty() || !std::isfinite(FMaxDepth)) return false;
  const machining::Model::CutPlace& at = FModel.DeepestCut();
  double u = at.U, bottom = at.H, top = at.H + at.Full, inner = machining::kNone;
  if (plunge) {
    // A plunge may start above the material.
    FModel.PlungePlace(u, top, inner);
    bottom = FModel.PlungeBottom();
    top = std::min(top, MaterialBeside(move, digits));
  }
  // The floor under the cut (the listing's digit may put it a hair past
  // the profile's start at the axis).
  double floor = machining::kNone;
  for (const double beside : {0.0, digits, -digits}) {
    const double h = part.Height(u + beside);
    if (h != machining::kNone && (floor == machining::kNone || h < floor)) floor = h;
  }
  if (floor == machining::kNone || bottom > floor + digits) return false;
  // The floor runs in to the axis (to the profile's start within the
  // bound of it, where its lead-in comes down): what a drill opens.
  const double grid = FModel.Grid();
  if (part.First() > FMaxDepth + digits) return false;
  for (double d = grid; u - d > part.First() + grid; d += grid) {
    const double h = part.Height(u - d);
    if (h != machining::kNone && h > floor + digits) return false;
  }
  // The wall: the first place outwards where the part rises above where
  // the cut began, found to the listing's digit.
  double wall = machining::kNone;
  // (The profile's last place counts: its wall may end it.)
  for (double d = grid, was = u; wall == machining::kNone && was < part.Last(); d += grid) {
    const double next = std::min(u + d, part.Last());
    const double h = part.Height(next);
    if (h == machining::kNone || h <= top + digits) {
      if (h != machining::kNone && h > floor + digits) return false;   // the floor steps: no plain bore
      was = next;
      continue;
    }
    double lo = was, hi = next;
    while (hi - lo > digits / 4) {
      const double mid = (lo + hi) / 2;
      const double m = part.Height(mid);
      (m != machining::kNone && m > top + digits ? hi : lo) = mid;
    }
    wall = std::nearbyint(hi / digits) * digits;
  }
  if (wall == machining::kNone) return false;
  // The hole leaves no more than the bound to take out to the wall.
  double least = wall - FMaxDepth;
  if (!(least > 0)) least = wall / 2;
  fault.Advice = Says::DrillBoreFirst;
  fault.A = Fault::BoreToDrill{.BoreRadius = wall, .BoreZ = floor, .DrillTo = floor, .LeastRadius = least,
                               .GreatestRadius = wall};
  // The hole a drill has made, not as deep: what is there.
  if (FHoleRadius > 0 && FHoleEnd > floor + digits) {
    auto& drill = std::get<Fault::BoreToDrill>(fault.A);
    drill.HoleRadius = FHoleRadius;
    drill.HoleEnd = FHoleEnd;
  }
  return true;
}

void TListingCheck::LevelAdvice(double level, bool bore, Fault& fault) const {
  // The words round the value towards the material (a hair more taken
  // first), so that the cut after it keeps within the bound.
  if (bore) {
    fault.Advice = Says::BoreOutFirst;
    fault.A = Fault::Level{.Level = std::max(level - FMaxDepth, 0.0)};
  } else {
    fault.Advice = FDoor.FaceTurning() ? Says::FacingPassFirst : Says::RoughingPassFirst;
    fault.A = Fault::Level{.Level = level + FMaxDepth};
  }
}

double TListingCheck::Retraced(const LastMove& last, const machining::Move& m) const {
  if (!last.Feed) return 0;
  // It starts where the feed ended and runs back along the feed's line
  // (within the listing's last digit of it), towards where the feed began.
  const double fz = last.To.z - last.From.z, fx = last.To.x - last.From.x, feed = std::hypot(fz, fx);
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(feed > 0) || !(length > 0) || std::hypot(m.from.z - last.To.z, m.from.x - last.To.x) > FDigit) return 0;
  const double off = std::fabs(dz * (last.From.x - m.from.x) - dx * (last.From.z - m.from.z)) / length;
  if (!(off <= FDigit && dz * fz + dx * fx < 0) || !FModel.Active()) return 0;
  // Only out of a slit the feed cut into the material (a groove's or a
  // part-off's plunge): the material stands on both sides of it where it
  // ended, and no other way leads out. A feed along a surface it finished,
  // or down a face it has just cut, leaves one side open: the tool steps
  // off that way before a rapid leaves. A part-off's plunge at the Z the
  // item parts off at cut a slit too, though the part has fallen away
  // from one side of it since.
  if (AtPartOffZ(last.From, last.To, FDigit))
    return feed;
  const double uz = fz / feed, ux = fx / feed, beside = 2 * FRubClearance;
  const double back = std::min(feed / 2, beside);
  const machining::ZX at{last.To.z - uz * back, last.To.x - ux * back};
  // A feed down a face of the finished part with stock beside it on the
  // other side (a ring the feed did not take) cut no slit: the tool steps
  // off the face it finished, and the rapid keeps the clearance from it. A
  // groove's walls are the part on both sides.
  const machining::Part& part = FModel.FinishedPart();
  int finished = 0;
  for (const double side : {-1.0, 1.0}) {
    const machining::ZX p{at.z - side * ux * beside, at.x + side * uz * beside};
    if (FModel.ClearanceOf(p, FRubClearance) > FRubClearance / 2) return 0;
    const machining::UH q = FDoor.OnHalf(p);
    if (!part.Empty() && part.Penetration(q.U, q.H) > 0) ++finished;
  }
  return finished == 1 ? 0 : feed;
}

bool TListingCheck::RunsAlong(const machining::Move& m, Mover who, double exempt, Fault& fault) const {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(length - exempt > FRubLength)) return false;
  const double clear = FRubClearance;
  // The fixtures whose box comes that close to the move's.
  const double zLo = std::min(m.from.z, m.to.z), zHi = std::max(m.from.z, m.to.z);
  const double xLo = std::min(m.from.x, m.to.x), xHi = std::max(m.from.x, m.to.x);
  std::array<const Fixture*, 4> near{};
  size_t fixtures = 0;
  if (!BetweenFixtures(m, clear))
    for (const Fixture& f : FFixtures)
      if (fixtures < near.size() && !(zHi < f.ZLo - clear || zLo > f.ZHi + clear || xHi < -f.XHi - clear ||
                                      xLo > f.XHi + clear))
        near[fixtures++] = &f;
  // The material, where the move comes within the clearance of its top
  // over its span (a bore lies below its top).
  const machining::Door::Span span = FDoor.SpanOf(m.from, m.to);
  const double low = span.Low;
  // No cut raises the material above the stock's own top: a move that
  // keeps higher than that needs no walk over the span to know.
  const double top = low > FStockTop + clear + 1e-9 * (1 + FStockTop)
                         ? machining::kNone
                         : FModel.Highest(span.Lo - clear, span.Hi + clear);
  const bool material = top != machining::kNone && low <= top + clear;
  if (!material && fixtures == 0) return false;
  // Along the path a quarter of the clearance at a time, measuring how
  // near each point stands (as far as a few clearances): a point farther
  // than the clearance lets the walk skip what lies that much closer to
  // it, which cannot come nearer. How long it runs near each surface:
  // the part, the material, each fixture.
  const double step = clear / 4, reach = 4 * clear;
  // A move that climbs away from the material, no fixture near it, runs
  // along none of it once it stands higher above the material's highest
  // top than the clearance (and a hair for the points' rounding): the walk
  // ends there.
  double until = length;
  const double hFrom = FDoor.OnHalf(m.from).H, hTo = FDoor.OnHalf(m.to).H;
  if (fixtures == 0 && span.Even && hTo > hFrom) {
    const double level = top + clear + 1e-9 * (1 + std::fabs(top));
    if (level < hTo) until = std::max(0.0, length * (level - hFrom) / (hTo - hFrom));
  }
  std::array<double, 6> run{};
  std::array<machining::ZX, 6> first{};
  const machining::Part& part = FModel.FinishedPart();
  for (double s = exempt + step / 2; s < until;) {
    const machining::ZX p{m.from.z + dz * s / length, m.from.x + dx * s / length};
    double nearest = reach;
    size_t what = 1;
    if (material) nearest = FModel.ClearanceOf(p, reach);
    for (size_t j = 0; j < fixtures; ++j)
      if (const double d = near[j]->Solid.Clearance(p); d < nearest) {
        nearest = d;
        what = 2 + j;
      }
    if (nearest > clear) {
      s += std::max(step, nearest - clear);
      continue;
    }
    if (what == 1 && !part.Empty()) {
      const machining::UH q = FDoor.OnHalf(p);
      if (part.Distance(q.U, q.H, clear) < clear) what = 0;
    }
    if (run[what] == 0) first[what] = p;
    run[what] += step;
    s += step;
  }
  const size_t worst = static_cast<size_t>(std::max_element(run.begin(), run.end()) - run.begin());
  if (!(run[worst] > FRubLength)) return false;
  const Surface surface = worst == 0   ? Surface::Part
                          : worst == 1 ? Surface::Material
                                       : SurfaceOf(near[worst - 2]->Kind);
  fault.What = Says::RunsAlong;
  fault.Who = who;
  fault.On = surface;
  fault.N = Fault::Along{.Length = run[worst], .Clearance = clear, .From = first[worst]};
  fault.Advice = worst < 2 ? Says::StepOffSurface : Says::RapidsAwayFrom;
  fault.AdviceOn = surface;
  fault.A = Fault::Keep{.Clearance = clear};
  return true;
}

bool TListingCheck::SkimsThePart(const machining::Move& m, double exempt, Fault& fault) const {
  const double keep = FSetup.FixtureClearance;
  const machining::Part& part = FModel.FinishedPart();
  if (!(keep > FRubClearance) || part.Empty()) return false;
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(length - exempt > FRubLength)) return false;
  // Most rapids pass higher over the span than the material reaches (the
  // part lies within it) by more than the clearance.
  const machining::Door::Span span = FDoor.SpanOf(m.from, m.to);
  const double top = FModel.Highest(span.Lo - keep, span.Hi + keep);
  if (top == machining::kNone || span.Low > top + keep) return false;
  // A way the clearance off a surface keeps it, whichever digit its
  // coordinates were rounded to.
  const double within = keep - FDigit;
  const double step = keep / 8;
  double run = 0;
  machining::ZX first{};
  auto distance = [&](double s) {
    const machining::UH q = FDoor.OnHalf({m.from.z + dz * s / length, m.from.x + dx * s / length});
    return part.Distance(q.U, q.H, 4 * keep, true);
  };
  for (double s = exempt + step / 2; s < length;) {
    const double d = distance(s);
    if (d >= within) {
      s += std::max(step, d - within);
      continue;
    }
    // Along the surface, not away from it: a climb off a face or a corner
    // leaves it at once. And along the part as finished: where stock still
    // covers it (an allowance left for a later run) the rapid passes that
    // stock, which the rule of the material holds it to.
    const machining::ZX p{m.from.z + dz * s / length, m.from.x + dx * s / length};
    if (distance(std::min(s + step, length)) - d < step / 2 &&
        !(FModel.ClearanceOf(p, within) < d - FDigit)) {
      if (run == 0) first = p;
      run += step;
    }
    s += step;
  }
  // Past what a step off a surface takes (the clearance) and the length
  // any rapid may run along a surface.
  if (!(run > keep + FRubLength + step / 2)) return false;
  fault.What = Says::RunsAlong;
  fault.Who = Mover::Rapid;
  fault.On = Surface::Part;
  fault.N = Fault::Along{.Length = run, .Clearance = keep, .From = first};
  fault.Advice = Says::StepOffSurface;
  fault.AdviceOn = Surface::Part;
  fault.A = Fault::Keep{.Clearance = keep};
  return true;
}

bool TListingCheck::KeepsTheClearance(const machining::Move& m, Mover who, double exempt, Fault& fault) const {
  const double keep = FSetup.FixtureClearance;
  if (!(keep > FRubClearance)) return false;
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(length - exempt > FRubLength)) return false;
  // The fixtures whose box comes within the clearance of the move's.
  std::array<const Fixture*, 4> near{};
  size_t fixtures = 0;
  if (!BetweenFixtures(m, keep)) {
    const double zLo = std::min(m.from.z, m.to.z), zHi = std::max(m.from.z, m.to.z);
    const double xLo = std::min(m.from.x, m.to.x), xHi = std::max(m.from.x, m.to.x);
    for (const Fixture& f : FFixtures)
      if (fixtures < near.size() &&
          !(zHi < f.ZLo - keep || zLo > f.ZHi + keep || xHi < -f.XHi - keep || xLo > f.XHi + keep))
        near[fixtures++] = &f;
  }
  // A way the clearance off a surface keeps it, whichever digit its
  // coordinates were rounded to.
  const double within = keep - FDigit, step = keep / 8, reach = 2 * keep;
  // Most ways pass higher over their span than the material reaches by
  // the clearance (a way in ends that high over it), and far from every
  // fixture.
  const machining::Door::Span span = FDoor.SpanOf(m.from, m.to);
  const double top = FModel.Highest(span.Lo - keep, span.Hi + keep);
  const bool material = top != machining::kNone && span.Low - top < within;
  if (!material && fixtures == 0) return false;
  // How near a point of the path stands, and to what: 0 the material (the
  // part where it is finished), 1 on the fixtures.
  auto nearest = [&](double s, size_t& what) {
    const machining::ZX p{m.from.z + dz * s / length, m.from.x + dx * s / length};
    double d = reach;
    what = 0;
    if (material) d = FModel.ClearanceOf(p, reach);
    for (size_t k = 0; k < fixtures; ++k)
      if (const double c = near[k]->Solid.Clearance(p); c < d) {
        d = c;
        what = 1 + k;
      }
    return d;
  };
  std::array<double, 5> run{};
  std::array<machining::ZX, 5> first{};
  // Where a point is near, the next one along is measured too, to tell a
  // leg along the surface from one leaving it: the walk goes on from it.
  double ahead = 0;
  size_t aheadWhat = 0;
  bool measured = false;
  for (double s = exempt + step / 2; s < length;) {
    size_t what = 0;
    const double d = measured ? ahead : nearest(s, what);
    if (measured) what = aheadWhat;
    measured = false;
    if (d >= within) {
      s += std::max(step, d - within);
      continue;
    }
    // Along the surface, not away from it: a climb off a face or a corner
    // leaves it at once.
    const double next = s + step;
    ahead = nearest(std::min(next, length), aheadWhat);
    if (ahead - d < step / 2) {
      if (run[what] == 0) first[what] = {m.from.z + dz * s / length, m.from.x + dx * s / length};
      run[what] += step;
    }
    s = next;
    measured = true;
  }
  const size_t worst = static_cast<size_t>(std::max_element(run.begin(), run.end()) - run.begin());
  // Past what a step off a surface takes (the clearance) and the length
  // any rapid may run along a surface.
  if (!(run[worst] > keep + FRubLength + step / 2)) return false;
  // The material it ran along first is the finished part where it lies
  // within the clearance of it there.
  const machining::Part& part = FModel.FinishedPart();
  const machining::UH q = FDoor.OnHalf(first[worst]);
  const Surface surface = worst > 0 ? SurfaceOf(near[worst - 1]->Kind)
                          : !part.Empty() && part.Distance(q.U, q.H, keep, true) < within ? Surface::Part
                                                                                          : Surface::Material;
  fault.What = Says::RunsAlong;
  fault.Who = who;
  fault.On = surface;
  fault.N = Fault::Along{.Length = run[worst], .Clearance = keep, .From = first[worst]};
  fault.Advice = worst == 0 ? Says::StepOffSurface : Says::RapidsAwayFrom;
  fault.AdviceOn = surface;
  fault.A = Fault::Keep{.Clearance = keep};
  return true;
}

void TListingCheck::ClearOfRapid(const machining::Move& m, Fault& fault) const {
  // The material's highest over the rapid's span: both its ends must lie
  // beyond it for the straight move between them to clear it.
  const double top = FModel.Highest(m.from, m.to);
  if (top == machining::kNone) return;
  // Moved as told the rapid keeps the post's clearance: one that skims the
  // material is refused as well.
  const double keep = std::max(double(FSetup.FixtureClearance), 2 * FRubClearance);
  if (FDoor.FaceTurning()) {
    fault.Advice = Says::RapidInFront;
    fault.A = Fault::RapidTo{.Point = m.to, .Bound = top + keep};
  } else if (m.to.x == 0) {
    // A point on the axis (a drill's) stays there: it is reached along the
    // axis, in front of the stock's end.
    fault.Advice = Says::RapidOnAxis;
    fault.A = Fault::RapidTo{.Point = m.to, .Bound = FLength + keep};
  } else {
    fault.Advice = Says::RapidAbove;
    fault.A = Fault::RapidTo{.Point = m.to, .Bound = top + keep};
  }
}

bool TListingCheck::PartsThroughBetweenCentres(const machining::Move& m, Mover who, double tolerance,
                                               Fault& fault) const {
  if (!FCentre || m.motion == 0) return false;
  // The point of the path nearest the axis: where a line crosses it, else
  // the nearer end.
  machining::ZX p = std::fabs(m.to.x) <= std::fabs(m.from.x) ? m.to : m.from;
  if (m.motion == 1 && (m.from.x < 0) != (m.to.x < 0) && m.from.x != 0 && m.to.x != 0)
    p = {m.from.z + (m.to.z - m.from.z) * m.from.x / (m.from.x - m.to.x), 0};
  double top = 0, inner = 0;
  bool through = false;
  if (FDoor.FaceTurning()) {
    // A disc: at the axis, below the material the centre stands on.
    FModel.MaterialAt(0, top, inner);
    through = std::fabs(p.x) <= tolerance && top != machining::kNone && top > p.z + tolerance;
  } else {
    // A shaft: down to the axis, or to the bore, where the wall stood; its
    // right end face is where the centre stands, no place to cut through.
    FModel.MaterialAt(p, top, inner);
    const double floor = inner == machining::kNone ? 0 : std::max(inner, 0.0);
    through = top != machining::kNone && top > floor + tolerance && std::fabs(p.x) <= floor + tolerance &&
              p.z < FLength - tolerance;
  }
  if (!through) return false;
  fault.What = Says::CutsThroughHeld;
  fault.Who = who;
  fault.N = Fault::Through{.Z = p.z};
  return true;
}

double TListingCheck::ToolChangeRoom(const machining::ZX& p, Surface& what) const {
  const Fixture* nearest = nullptr;
  const double room = FModel.ToolChangeRoom(p, nearest);
  what = nearest ? SurfaceOf(nearest->Kind) : Surface::Material;
  return room;
}

bool TListingCheck::ToolChangeTooClose(const TStrings& output, const machining::Program::ToolWord& tool,
                                       Fault& fault) const {
  if (!tool.m6 && !FSetup.ToolChangeOnT) return false;
  Surface what = Surface::Material;
  const double first = ToolChangeRoom(tool.at, what);
  // Where it was changed, how far from what, the clearance it keeps from it.
  fault.N = Fault::ToolChange{.At = tool.at, .Away = first, .Clearance = FToolChangeClearance};
  fault.On = what;
  if (first <= 0 && FToolChangeClearance > FDigit)
    fault.What = Says::ToolChangeInside;
  else if (first < FToolChangeClearance - FDigit && std::fabs(tool.at.z - FSetup.HomeZ) <= FDigit &&
           std::fabs(tool.at.x - FSetup.HomeX) <= FDigit) {
    // Already at the reference point: that point, or the clearance, must
    // change.
    double d = first;
    const machining::ZX p = FModel.ToolChangeClear(tool.at, d);
    std::get<Fault::ToolChange>(fault.N).WouldDo = p;
    fault.What = d < FToolChangeClearance - FDigit / 10 ? Says::ToolChangeAtHome
                 : FDoor.FaceTurning()                                 ? Says::ToolChangeAtHomeFront
                                                         : Says::ToolChangeAtHomeAbove;
  } else if (first < FToolChangeClearance - FDigit) {
    fault.What = Says::ToolChangeTooClose;
  } else {
    // Tool A rides on the same slide: once placed it stands where the
    // reader says, beside the first tool, while the turret turns.
    if (!FAPlaced) return false;
    const machining::ZX a = tool.aAt;
    const double second = ToolChangeRoom(a, what);
    if (!(second < FToolChangeClearance - FDigit)) return false;
    fault.What = Says::ToolAAtToolChange;
    fault.N = Fault::ToolChange{.At = a, .Away = second, .Clearance = FToolChangeClearance};
    fault.On = what;
  }
  fault.Line = Trim(output.Strings(static_cast<Integer>(tool.index)));
  return true;
}

void TListingCheck::BeginItem(size_t item) {
  FItem = item;
  FItemFeeds = FItemCuts = false;
  FItemBelowPart = 0;
  FItemBelowPartNotice = Fault();
}

bool TListingCheck::CutsThrough(const machining::Move& m, double digits) const {
  if (FDoor.FaceTurning() || m.motion != 1) return false;
  // The point of the path nearest the axis: where it crosses it, else the
  // nearer end; through where it reaches the axis or the bore below it.
  machining::ZX p = std::fabs(m.to.x) <= std::fabs(m.from.x) ? m.to : m.from;
  if ((m.from.x < 0) != (m.to.x < 0) && m.from.x != 0 && m.to.x != 0) return true;
  double top = 0, inner = 0;
  FModel.MaterialAt(p, top, inner);
  const double floor = inner == machining::kNone ? 0 : std::max(inner, 0.0);
  return top != machining::kNone && std::fabs(p.x) <= floor + digits;
}

String TListingCheck::ItemNotice() const {
  if (!FItemBelowPartNotice.Empty()) return machining::Word(FItemBelowPartNotice, FSetup.Words());
  if (!FModel.Active() || !FItemFeeds || FItemCuts) return String();
  Fault none;
  none.What = Says::NoMaterial;
  return machining::Word(none, FSetup.Words());
}

const std::vector<TListingCheck::LaterRun>& TListingCheck::FindLaterRuns() const {
  FLater.Item = FItem;
  FLater.Runs = FRuns.size();
  FLater.List.clear();
  for (size_t k = 0; k < FRuns.size(); ++k) {
    const Run& run = FRuns[k];
    if (run.Item <= FItem) continue;
    // Layers several later runs finish are judged once, against the first.
    bool seen = false;
    for (size_t j = 0; j < k && !seen; ++j)
      seen = FRuns[j].Item > FItem && FRuns[j].Layers == run.Layers && FRuns[j].From == run.From && FRuns[j].To == run.To;
    if (seen || run.Profiles.empty()) continue;
    double first = run.Profiles.front()->First(), last = run.Profiles.front()->Last();
    for (const auto& p : run.Profiles) {
      first = std::min(first, p->First());
      last = std::max(last, p->Last());
    }
    std::vector<Over> overs;
    for (const auto& p : run.Profiles) {
      if (p->Inside()) continue;
      bool whole = true, any = false;
      double from = 0, covered = 0, top = machining::kNone;
      p->ForEach([&](double lo, double hi, const machining::Part::Element& e) {
        if (!any) from = covered = lo;
        any = true;
        whole = whole && lo <= covered;
        covered = std::max(covered, hi);
        top = std::max(top, e.Arc ? (e.Upper ? e.Ch + e.R : e.Ch) : std::max(e.Sh, e.Eh));
      });
      if (any && whole) overs.push_back({from, covered, top});
    }
    FLater.List.push_back({&run, first, last, std::move(overs)});
  }
  // A path passes a run on the first look (see BelowLaterRun) where one
  // of its layers covers the whole span the run finishes and the path
  // keeps above that layer's top; a run that finishes no span is passed
  // by all.
  FLater.Above = -std::numeric_limits<double>::infinity();
  for (const LaterRun& later : FLater.List) {
    const double from = std::max(later.First, later.Of->From), to = std::min(later.Last, later.Of->To);
    if (from > to) continue;
    double above = std::numeric_limits<double>::infinity();
    for (const Over& o : later.Overs)
      if (o.From <= from && o.To >= to) above = std::min(above, o.Top);
    FLater.Above = std::max(FLater.Above, above);
  }
  return FLater.List;
}

bool TListingCheck::BelowLaterRun(const machining::Move& m, double clear, bool toolA, Fault& fault) const {
  if (!LaterRunsRemain()) return false;
  // The move's points turned about the axis onto the stock's half: a feed
  // on the other side of the axis cuts what the runs finish there too.
  const machining::Door& door = FDoor;
  auto u = [&door](const machining::ZX& p) { return door.OnHalf(p).U; };
  auto h = [&door](const machining::ZX& p) { return door.OnHalf(p).H; };
  // The move's span along the profile and the lowest it may reach.
  const bool arc = m.motion > 1;
  ArcPath path;
  machining::ZX& c = path.C;
  double &r = path.R, &a0 = path.A0, &sweep = path.Sweep;
  const double u0 = u(m.from), u1 = u(m.to), h0 = h(m.from), h1 = h(m.to);
  const machining::Door::Span span = door.SpanOf(m.from, m.to);
  double lo = span.Lo, hi = span.Hi;
  double lowest = span.Low;
  if (arc) {
    c = machining::ArcCentre(m);
    r = std::hypot(m.from.z - c.z, m.from.x - c.x);
    const double two = 2 * std::numbers::pi;
    auto norm = [&](double a) { return std::fmod(std::fmod(a, two) + two, two); };
    a0 = std::atan2(m.from.x - c.x, m.from.z - c.z);
    const double a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
    sweep = m.motion == 3 ? norm(a1 - a0) : norm(a0 - a1);
    lo = std::min(lo, u(c) - r);
    hi = std::max(hi, u(c) + r);
    lowest = std::min(lowest, door.LowestOfCircle(c, r));
  }
  // A line that does not cross the axis: on the stock's half it stays a
  // straight line (across the axis it folds back).
  const bool straight = !arc && m.from.x * m.to.x > 0;
  for (const LaterRun& later : LaterRuns()) {
    const Run& run = *later.Of;
    double bound = machining::kNone;
    const double from = std::max({lo, later.First, run.From}), to = std::min({hi, later.Last, run.To});
    if (from > to) continue;
    if (std::any_of(later.Overs.begin(), later.Overs.end(),
                    [&](const Over& o) { return o.From <= from && o.To >= to && lowest >= o.Top; }))
      continue;
    // A straight path that keeps close above one of the layers (below a
    // bore's wall) wherever it passes cuts nothing another finishes there.
    if (straight && std::any_of(run.Profiles.begin(), run.Profiles.end(), [&](const auto& p) {
          return p->KeepsClearOf(u0, h0, u1, h1, from, to, clear);
        }))
      continue;
    // A path that keeps above every outside profile the run finishes is
    // clear of them; a bore's wall is looked for point by point.
    bool inside = false;
    for (const auto& p : run.Profiles) {
      bound = std::max(bound, p->BoundOver(from, to));
      inside = inside || p->Inside();
    }
    if (bound == machining::kNone || (!inside && lowest >= bound - clear)) continue;
    if (CutsBelowRun(m, path, run, from, to, clear, toolA, fault)) return true;
  }
  return false;
}

bool TListingCheck::CutsBelowRun(const machining::Move& m, const ArcPath& path, const Run& run, double from, double to,
                                 double clear, bool toolA, Fault& fault) const {
  const machining::Door& door = FDoor;
  auto u = [&door](const machining::ZX& p) { return door.OnHalf(p).U; };
  auto h = [&door](const machining::ZX& p) { return door.OnHalf(p).H; };
  const bool arc = m.motion > 1;
  const machining::ZX& c = path.C;
  const double r = path.R, a0 = path.A0, sweep = path.Sweep;
  // The path's points a grid step apart, and at its ends.
  const double length = arc ? r * sweep : std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
  const size_t steps = static_cast<size_t>(std::min(std::ceil(length / FModel.Grid()), machining::kMostPositions));
  auto point = [&](size_t i) {
    const double t = steps ? double(i) / double(steps) : 0;
    if (!arc) return machining::ZX{m.from.z + t * (m.to.z - m.from.z), m.from.x + t * (m.to.x - m.from.x)};
    const double a = a0 + (m.motion == 3 ? 1 : -1) * sweep * t;
    return machining::ZX{c.z + r * std::cos(a), c.x + r * std::sin(a)};
  };
  const machining::Part& part = FModel.FinishedPart();
  const bool bands = part.AnyInside();
  const size_t profiles = run.Profiles.size();
  std::array<machining::WallAlong, 10> along;
  for (size_t j = 0; j < std::min(profiles, along.size()); ++j) along[j].Start(*run.Profiles[j], from, to);
  auto wallAt = [&](size_t j, double pu) {
    return j < along.size() ? along[j].Height(pu) : run.Profiles[j]->Height(pu);
  };
  // The deepest point of the path below what the run finishes where it
  // meets material, and the layer that lies there.
  double worst = clear;
  Integer layer = 0;
  machining::ZX at;
  for (size_t i = 0; i <= steps; ++i) {
    const machining::ZX p = point(i);
    const double pu = u(p), ph = h(p);
    double top = 0, inner = 0;
    if (pu < from || pu > to || !FModel.NearestMaterial(pu, top, inner)) continue;
    if (top == machining::kNone || ph >= top || (inner != machining::kNone && ph <= inner)) continue;
    // Where the finished part has a bore, the material below an outside
    // profile ends at the bore's wall, and the material above a bore's
    // wall at the outside profile: beyond them lies what the other side
    // finishes, not this run.
    double floor = machining::kNone, ceiling = std::numeric_limits<double>::infinity();
    if (bands) {
      part.Band(pu, floor, ceiling);
      // The listing's last digit may put the point just beyond where a
      // profile of the part ends (an inch listing's rounded Z a hair short
      // of a lead-in's): the part there is the part beside it.
      for (const double beside : {FDigit, -FDigit}) {
        if (floor != machining::kNone && std::isfinite(ceiling)) break;
        double f = machining::kNone, c = std::numeric_limits<double>::infinity();
        part.Band(pu + beside, f, c);
        if (floor == machining::kNone) floor = f;
        if (!std::isfinite(ceiling)) ceiling = c;
      }
    }
    // A point lies no deeper in a layer than the layer's wall stands from
    // it (above it, or below it for a bore), nor than the layer's ends lie
    // beside it: one that cannot lie deeper in every layer there than the
    // worst found so far is not measured (most of a path runs clear of
    // what later runs finish).
    bool spanned = false, shallow = false;
    for (size_t j = 0; j < profiles && !shallow; ++j) {
      const machining::Part& profile = *run.Profiles[j];
      const double wall = wallAt(j, pu);
      if (wall == machining::kNone) continue;
      spanned = true;
      const double reach = profile.Inside() ? ph - wall : wall - ph;
      shallow = (bands && (profile.Inside() ? ph >= ceiling - clear : floor != machining::kNone && ph <= floor + clear)) ||
                std::min({reach, pu - profile.First(), profile.Last() - pu}) <= worst;
    }
    if (!spanned || shallow) continue;
    double below = std::numeric_limits<double>::infinity();
    Integer deepest = 0;
    // A layer the point lies no deeper in than the worst so far settles it.
    for (size_t j = 0; j < profiles && below > worst; ++j) {
      if (wallAt(j, pu) == machining::kNone) continue;
      const double d = run.Profiles[j]->Penetration(pu, ph);
      if (d < below) {
        below = d;
        deepest = run.Layers[j];
      }
    }
    if (std::isfinite(below) && below > worst) {
      worst = below;
      layer = deepest;
      at = p;
    }
  }
  if (worst <= clear) return false;
  fault.Advice = Says::LaterItemFinishes;
  // The part lies above a bore's wall: a cut past that layer goes up into it.
  const size_t j = static_cast<size_t>(std::find(run.Layers.begin(), run.Layers.end(), layer) - run.Layers.begin());
  fault.What = j < run.Profiles.size() && run.Profiles[j]->Inside() ? Says::AboveLaterBore : Says::BelowLaterRun;
  fault.Who = toolA ? Mover::ToolA : Mover::Feed;
  fault.N = Fault::LaterCut{.Depth = worst, .Layer = layer, .At = at, .Item = static_cast<Integer>(run.Item + 1)};
  fault.Caption = run.Caption;
  return true;
}
