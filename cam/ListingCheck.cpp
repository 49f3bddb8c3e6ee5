#include "cam/ListingCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <type_traits>

#include "cam/CamData.h"
#include "cam/NCGenerator.h"
#include "classlib/Lists.h"
#include "core/Language.h"

namespace {

// A rapid move may touch the material (it leaves a surface a feed move has
// just cut), never enter it: deeper than machining::kMaterialTouch it runs
// through it.

// A value that rounds to nothing is written without a sign: a point found
// a rounding error behind Z0 stands at Z0.0000, not Z-0.0000.
String Number(double v) { return FloatToStrF(std::fabs(v) < 0.00005 ? 0.0 : v, ffFixed, 15, 4); }

// A value the user is told to enter: as Number without its trailing zeros.
String Value(double v) {
  String text = Number(v);
  while (text.find(u'.') != String::npos && (text.back() == u'0' || text.back() == u'.')) {
    const bool point = text.back() == u'.';
    text.pop_back();
    if (point) break;
  }
  return text == u"-0" ? String(u"0") : text;
}

// A value the user is told to enter, written with four decimals, rounded
// down or up: towards the side where it works.
double RoundedDown(double v) { return std::floor(v * 1e4 + 1e-6) / 1e4; }
double RoundedUp(double v) { return std::ceil(v * 1e4 - 1e-6) / 1e4; }

}  // namespace

TListingCheck::TListingCheck(const TDrawingMode& mode, machining::Model& model)
    : FFace(mode.FaceTurning), FUnit(model.Unit()), FMaxDepth(model.MaxDepth()), FDigit(model.Digit()),
      FInch(mode.Inch), FStockDiameter(model.StockDiameter()), FStockTop(model.StockTop()),
      FRubClearance(model.RubClearance()), FRubLength(model.RubLength()), FModel(model), FStock(model.Cut()),
      FPart(model.FinishedPart()), FFixtures(model.HeldBy()), FRuns(model.Runs()),
      FFreeLo(model.HeldBy().FreeLo()), FFreeHi(model.HeldBy().FreeHi()), FSpindleName(mode.SpindleName),
      FTailstockName(mode.TailstockName), FLength(model.Length()),
      FToolChangeClearance(model.ToolChangeClearance()) {
  if (!FStock) return;
  if (!FFixtures.Holds())
    FNotHeld = FormatMessageOr(411, u"the stock, %s across, cannot be held in %s: its face is drawn closed to the axis (a collet's nose, its collet inside) and is only %s across; choose a chuck whose jaws grip the stock in the preferences, or a thinner stock",
                               {Length(FStockDiameter), FixtureName(int(FixtureKind::Chuck)),
                                Length(2 * FFixtures.ColletFace())});
  FCentre = FFixtures.HasCentre();
  // A post whose tool change writes a T word without an M06 speaks to a
  // control that changes the tool on the T word alone.
  const Integer change = FindPosMacro(u"ToolChange");
  if (change >= 0) {
    bool tWord = false, m6 = false;
    for (const String& line : CamData.Macros[static_cast<size_t>(change)].body) {
      const String upper = UpperCase(line);
      for (size_t k = 0; k < upper.size(); ++k) {
        if (k > 0 && upper[k - 1] != u' ') continue;
        const char16_t next = k + 1 < upper.size() ? upper[k + 1] : u' ';
        if (upper[k] == u'T' && (next == u'<' || (next >= u'0' && next <= u'9'))) tWord = true;
        if (upper[k] == u'M') {
          size_t j = k + 1;
          while (j < upper.size() && upper[j] == u'0') ++j;
          if (j < upper.size() && upper[j] == u'6' && (j + 1 == upper.size() || upper[j + 1] == u' ')) m6 = true;
        }
      }
    }
    FToolChangeByT = tWord && !m6;
  }
}

void TListingCheck::SetDrillDiameter(double diameter) {
  FDrillRadius = diameter > 0 ? diameter / 2 : 0;
  FDrillTooWide.clear();
  if (FStock && diameter > 0 && diameter >= FStockDiameter - FDigit)
    FDrillTooWide = FormatMessageOr(541, u"the drill's diameter of %s is not smaller than the stock's diameter of %s: it would leave no wall around its hole; give the item a narrower drill (Drill diameter) or the drawing a thicker stock",
                                    {Length(diameter), Length(FStockDiameter)});
}

String TListingCheck::FixtureName(int kind) const {
  switch (FixtureKind(kind)) {
    case FixtureKind::Chuck:
      return FSpindleName.empty() ? MessageOr(287, u"the chuck") : FormatMessageOr(412, u"the chuck \"%s\"", {FSpindleName});
    case FixtureKind::Bar:
      return MessageOr(288, u"the bar held in the spindle");
    case FixtureKind::Tailstock:
      return FTailstockName.empty() ? MessageOr(289, u"the tailstock")
                                    : FormatMessageOr(413, u"the tailstock's centre \"%s\"", {FTailstockName});
  }
  return String();
}

String TListingCheck::Length(double v) const {
  return Number(v) + u" " + (FInch ? MessageOr(286, u"in") : MessageOr(285, u"mm"));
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

String TListingCheck::MeetsFixture(const machining::Move& m, Mover who, String& advice) const {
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
  if (zLo - slack > FFreeLo && zHi + slack < FFreeHi) return String();
  for (const Fixture& f : FFixtures) {
    if (zHi < f.ZLo - slack || zLo > f.ZHi + slack || xHi < -f.XHi - slack || xLo > f.XHi + slack) continue;
    machining::ZX at;
    if (!f.Solid.Meets(m, touch, at)) continue;
    String name;
    switch (f.Kind) {
      case FixtureKind::Chuck:
        name = FixtureName(int(f.Kind));
        advice = MessageOr(290, u"keep the item's moves clear of the chuck chosen in the preferences, whose jaws stand where they grip the stock (closed or opened to its diameter), not always where the drawing shows them");
        break;
      case FixtureKind::Bar:
        name = MessageOr(288, u"the bar held in the spindle");
        advice = FormatMessageOr(291, u"behind the stock's face at Z0 the bar runs on into the spindle at the stock's diameter of %s; keep the item's moves in front of that face or outside that diameter",
                        {Length(f.Diameter)});
        break;
      case FixtureKind::Tailstock:
        name = FixtureName(int(f.Kind));
        advice = MessageOr(292, u"keep the item's moves clear of the tailstock the drawing shows (the tailstock chosen in the preferences)");
        break;
    }
    const String mover = who == Mover::Rapid  ? MessageOr(293, u"a rapid move")
                         : who == Mover::Feed ? MessageOr(294, u"a feed move")
                                              : MessageOr(295, u"tool A");
    return FormatMessageOr(296, u"%s meets %s at Z%s X%s", {mover, name, Number(at.z), Number(2 * at.x)});
  }
  return String();
}

String TListingCheck::Read(const TStrings& output, machining::Program& read, bool run, bool twoTools) {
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
  String fault;
  if (!FStock) {
    FollowToolA(read);
  } else {
    const machining::Move* first = read.moves.data();
    const machining::Move* last = first;
    const machining::Move* end = first + read.moves.size();
    FLaterRunsRemain = FItem != static_cast<size_t>(-1) && !FRuns.empty() && FRuns.back().Item > FItem;
    while (last != end && last->index < unknown) ++last;
    fault = FNotHeld;
    if (fault.empty()) fault = FDrillTooWide;
    if (fault.empty()) fault = Check(output, first, last, run, twoTools, tolerance, digits, read.toolWords, unknown);
  }
  if (fault.empty() && refused) {
    const String line = Trim(output.Strings(static_cast<Integer>(unknown)));
    switch (refused->reason) {
      case machining::Refusal::Elsewhere:
        fault = FormatMessageOr(298, u"the line \"%s\" sends the tool to a place the control keeps (a home position, machine coordinates, another work offset or a shifted zero) that the listing does not give: move to points of the drawing instead",
                       {line});
        break;
      case machining::Refusal::Compensation:
        fault = FormatMessageOr(430, u"the line \"%s\" turns on the tool nose's radius compensation (G41 or G42), which the check does not model: let the post-processor write the path the tool's point follows, without G41 or G42",
                       {line});
        break;
      case machining::Refusal::SpindleStopped:
        fault = FormatMessageOr(550, u"the line \"%s\" cuts a thread (G76) while the spindle is not turning, which the control refuses: start the spindle with M03 or M04 before the cycle",
                       {line});
        break;
      case machining::Refusal::NoSpeed:
        fault = FormatMessageOr(590, u"the line \"%s\" feeds per revolution (G95) while the spindle speed is zero, which the control refuses: give a speed above zero with an S word before it, or feed per minute (G94)",
                       {line});
        break;
      case machining::Refusal::NoFeed:
        fault = FormatMessageOr(591, u"the line \"%s\" feeds at a feed of zero, which the control refuses: give a feed above zero with an F word before it or on the line (the control sets the feed to zero at every G94 and G95)",
                       {line});
        break;
      case machining::Refusal::Arc:
        fault = FormatMessageOr(594, u"the line \"%s\" moves on an arc the control refuses: give its radius R (at least half the distance between its ends) or its centre's offsets I and K from its start (as far from both ends), one of them, not both",
                       {line});
        break;
      case machining::Refusal::ArcWholeByR:
        fault = FormatMessageOr(953, u"the line \"%s\" moves on an arc that ends where it begins, a whole circle, which the control refuses with a radius R (R cannot tell where its centre lies): give its centre's offsets I and K from its start, or cut it in two arcs",
                       {line});
        break;
      case machining::Refusal::ArcJWord:
        fault = FormatMessageOr(954, u"the line \"%s\" moves on an arc with a J word, which the control refuses: J is the centre's offset along Y, no axis of the ZX plane; give the centre's offsets as I (along X) and K (along Z), or its radius R",
                       {line});
        break;
      case machining::Refusal::ArcAcross:
        fault = FormatMessageOr(928, u"the line \"%s\" moves on an arc in the G17 plane, across X and Y, which a lathe turning in Z and X cannot cut: give G18 before it",
                       {line});
        break;
      case machining::Refusal::Unreadable:
        fault = FormatMessageOr(299, u"the line \"%s\" cannot be read as the control reads it", {line});
        break;
    }
  }
  read.moves.clear();
  read.refused.clear();
  read.toolWords.clear();
  return fault;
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
  String Fault, Advice;
  bool Leveled = false, InBore = false;
  double Lowest = machining::kNone, HighestInBore = machining::kNone;
  // `level`: the cut's bottom (kNone where its advice names none).
  void Add(double depth, String fault, const String& advice, double level, bool bore) {
    if (level != machining::kNone) {
      if (bore)
        HighestInBore = std::max(HighestInBore, level);
      else
        Lowest = Lowest == machining::kNone ? level : std::min(Lowest, level);
    }
    if (depth <= Deepest) return;
    Deepest = depth;
    Fault = std::move(fault);
    Advice = advice;
    Leveled = level != machining::kNone;
    InBore = bore;
  }
  double Level() const { return InBore ? HighestInBore : Lowest; }
};

}  // namespace

String TListingCheck::Where(const TStrings& output, const machining::Move& m) const {
  return u" " + FormatMessageOr(297, u"(from Z%s X%s to Z%s X%s, X as a diameter), in the line \"%s\"",
                                {Number(m.from.z), Number(2 * m.from.x), Number(m.to.z), Number(2 * m.to.x),
                                 Trim(output.Strings(static_cast<Integer>(m.index)))});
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
  return FRubClearance;
}

namespace {

// The tools the rules are asked for, as types of the check's own.
struct ToolX {
  static constexpr bool A = false;
};
struct ToolA {
  static constexpr bool A = true;
};

}  // namespace

template <TListingCheck::Rule R, class Tool>
bool TListingCheck::Ask(const ToolMove& t, Judging& j, String& fault, String& advice) {
  if constexpr (R.Centre)
    if (!FCentre) return false;
  if constexpr (R.LaterRun)
    if (!(t.Part && LaterRunsRemain())) return false;
  const machining::Move& m = *t.M;
  const double reach = ReachOf(R.Of, j);
  if constexpr (R.NearFixtures)
    if (BetweenFixtures(m, reach)) return false;
  // A rule writes its refusal straight into `fault`, which is empty when
  // it is asked: most rules refuse nothing, and a text of their own to
  // build, test and drop on every move and tool cost as much as some of
  // the rules.
  if constexpr (R.Kind == RuleKind::Fixture)
    return Refuses(MeetsFixture(m, t.Who, advice), fault);
  else if constexpr (R.Kind == RuleKind::LaterRun)
    return !AboveLaterRuns(m) && BelowLaterRun(m, reach, Tool::A, fault, advice);
  else if constexpr (R.Kind == RuleKind::Centre)
    return Refuses(PartsThroughBetweenCentres(m, t.Who, reach), fault);
  else if constexpr (R.Kind == RuleKind::Cut)
    return CutRule<Tool>(t, reach, j, fault, advice);
  else {
    Rub(m, Tool::A ? Mover::ToolA : Mover::Rapid, *t.Last, fault, advice);
    return !fault.empty();
  }
}

template <class Tool>
bool TListingCheck::CutRule(const ToolMove& t, double tolerance, Judging& j, String& fault, String& advice) {
  const machining::Move& move = *t.M;
  constexpr bool toolA = Tool::A;
  const double digits = j.Digits;
  double into = 0;
  const double v =
      FStock->Apply(move, t.Part || t.Tell ? tolerance : std::numeric_limits<double>::infinity(), into);
  if (move.motion != 0) {
    FItemFeeds = true;
    FItemCuts = FItemCuts || v > digits;
  }
  if (move.motion == 0 && v > machining::kMaterialTouch) {
    fault = toolA ? FormatMessageOr(306, u"a rapid move of tool A runs %s deep through the material", {Length(v)})
                  : FormatMessageOr(302, u"a rapid move runs %s deep through the material", {Length(v)});
    if (!toolA) advice = ClearOfRapid(move);
  } else if (t.Part && into > tolerance + digits)
    fault = toolA ? FormatMessageOr(307, u"the second tool's feed move cuts %s into the finished part", {Length(into)})
                  : FormatMessageOr(303, u"a feed move cuts %s into the finished part", {Length(into)});
  else if (t.Bound && std::isfinite(FMaxDepth)) {
    // Across its path, and where it plunges along it into solid material.
    const double across = FStock->CutAcross(), along = FStock->CutAlong(FMaxDepth);
    double depth = std::max(across, along);
    if (depth > FMaxDepth + digits) {
      advice = DeepCutAdvice(along > across, depth, digits, j.CutLevel, j.CutInBore);
      fault = toolA ? FormatMessageOr(308, u"tool A: %s", {DeeperThanAllowed(depth)}) : DeeperThanAllowed(depth);
      j.DeepCut = depth;
    }
  }
  if (fault.empty() && t.Tell && into > tolerance + digits && into > FItemBelowPart) {
    FItemBelowPart = into;
    FItemBelowPartText = FormatMessageOr(640, u"a feed move cuts %s into the drawn part%s: the item leaves the part smaller than drawn there; check its positions and diameters against the part",
                                         {Length(into), Where(j.Output, move)});
  }
  return !fault.empty();
}

String TListingCheck::Check(const TStrings& output, const machining::Move* first, const machining::Move* last,
                            bool run, bool twoTools, double tolerance, double digits,
                            const std::vector<machining::Program::ToolWord>& tools, size_t upTo) {
  auto tool = tools.begin();
  const machining::Door door = FModel;
  auto along = [door](const machining::ZX& p) { return door.InProfile(p).U; };
  // A run's feeds too deep, of both tools, are judged on to the end of
  // what was read: one change then mends them all.
  Judging j{output, tolerance, digits};
  TDeepCuts deepCuts;
  auto deepest = [&] {
    const String advice = deepCuts.Leveled ? LevelAdvice(deepCuts.Level(), deepCuts.InBore) : deepCuts.Advice;
    return advice.empty() ? deepCuts.Fault : deepCuts.Fault + u": " + advice;
  };
  // A move's refusal and what to change: kept empty from move to move
  // rather than made and dropped with each.
  String fault, advice;
  for (; first != last; ++first) {
    const machining::Move& m = *first;
    // A tool changed on the line of a move is changed before it moves.
    for (; tool != tools.end() && tool->index <= m.index; ++tool)
      if (String change = ToolChangeTooClose(output, *tool); !change.empty())
        return deepCuts.Fault.empty() ? change : deepest();
    const bool checkPart = run && m.motion != 0 && !m.cycle;
    // A threading cycle's passes are held to the post's depth of cut as a
    // run's feeds are; a drill's pecks make its hole, what it is for.
    const bool bound = m.motion != 0 && ((run && !m.cycle) || m.thread);
    // A plain macro's feed (a groove, say) that cuts into the part is told,
    // unless it parts the work off, what a part-off is for.
    const bool tell = !run && m.motion != 0 && !m.cycle && !PartsOff(m, digits);
    // A threading pass cuts the flanks between the crest and its depth;
    // material past the crest, on the side the cycle cuts from, would all be
    // taken by the first pass. An outside thread cuts from above its crest,
    // an inside one from below, in either turning mode.
    if (m.thread) {
      const bool outside = m.from.x <= m.crest;
      const double past = FStock->PastRadius(m.from.z, m.to.z, m.crest, outside, tolerance + digits);
      if (past > tolerance + digits)
        fault = outside ? FormatMessageOr(300, u"a threading pass meets material %s above the thread's crest: turn the stock down to the crest first",
                                          {Length(past)})
                        : FormatMessageOr(301, u"a threading pass meets material %s inside the thread's crest: bore the stock out to the crest first",
                                          {Length(past)});
    }
    // The first tool (a line that moves only the second leaves it
    // standing), then tool A, which moves with a line that writes its A
    // word and with every move along the profile. A two-tool run's lines
    // that move along the profile before the listing has given tool A a
    // height leave where it cuts to where it stood before the program.
    // A two-tool run's tool A follows its layer as tool X does.
    if (fault.empty())
      Judge<ToolX>({&m, m.motion == 0 ? Mover::Rapid : Mover::Feed, checkPart, bound, tell, &FLastX}, j, fault, advice);
    // A drilling cycle's feed leaves the drill's hole.
    if (fault.empty() && m.cycle && !m.thread && FDrillRadius > 0 && FStock->Drill(m, FDrillRadius) > digits)
      FItemCuts = true;
    const bool aMoves = m.second || along(m.from) != along(m.to);
    if (fault.empty() && !FAPlaced && !m.second && aMoves && twoTools)
      fault = MessageOr(305, u"tool A moves along the profile before the listing has placed it");
    FAPlaced = FAPlaced || m.second;
    const bool judgeA = FAPlaced && aMoves;
    if (judgeA) {
      // Only its motion and ends count to the stock: the move is kept, not
      // copied with the first tool's text a move.
      machining::Move& a = FToolAMove;
      a.motion = m.motion > 1 ? 1 : m.motion;   // it moves straight beside the first tool's arc
      // A canned cycle's rapids move the slide, tool A with the first tool.
      a.cycle = m.cycle;
      a.from = m.aFrom;
      a.to = m.aTo;
      a.index = m.index;
    }
    if (fault.empty() && judgeA)
      Judge<ToolA>({&FToolAMove, Mover::ToolA, checkPart && twoTools, checkPart && twoTools, false, &FLastA}, j, fault,
                  advice);
    // The advice on a solid met follows where the move was.
    if (fault.empty()) {
      advice.clear();
      continue;
    }
    if (j.DeepCut > 0 && run) {
      deepCuts.Add(j.DeepCut, fault + Where(output, m), advice, j.CutLevel, j.CutInBore);
      j.DeepCut = 0;
      fault.clear();
      advice.clear();
      continue;
    }
    if (!deepCuts.Fault.empty()) break;
    return advice.empty() ? fault + Where(output, m) : fault + Where(output, m) + u": " + advice;
  }
  if (!deepCuts.Fault.empty()) return deepest();
  for (; tool != tools.end() && tool->index < upTo; ++tool)
    if (String fault = ToolChangeTooClose(output, *tool); !fault.empty()) return fault;
  return String();
}

String TListingCheck::DeepCutAdvice(bool plunge, double& depth, double digits, double& level, bool& bore) const {
  const machining::Stock::CutPlace& at = FStock->DeepestCut();
  level = machining::kNone;
  bore = false;
  // A move whose deepest cut lies at or beyond the part's far end (a
  // lead-in through the stub past the part's face on near-net stock) takes
  // that stub's whole height where it meets it: coming from the other end
  // the tool leaves the part down that face instead.
  // (The deepest cut is found at the stock's positions: a grid step from
  // the part's end is at it.)
  if (!plunge && !at.Bore && !FPart.Empty() && at.U >= FPart.Last() - std::max(digits, FModel.Grid()) &&
      at.U > FPart.First()) {
    depth = at.Full;
    const String end = FFace ? MessageOr(383, u"diameter") + u" " + Value(2 * FPart.Last())
                             : u"Z" + Value(FPart.Last());
    // Where the stock ends with the part there is no stub: what stands
    // there is the corner the part's end leaves (a chamfer, a step) that
    // nothing has roughed, whichever end the item starts from.
    if (FLength <= FPart.Last() + digits)
      return FormatMessageOr(645, u"the move cuts the corner the part's profile leaves at its end at %s, %s high there, which nothing has roughed: rough the part down to its profile first (roughing or facing passes, each no deeper than MaxDepth), or raise MaxDepth",
                             {end, Length(at.Full)});
    return FormatMessageOr(384, u"the move runs into the stock left beyond the part's end at %s, %s high there; run the item from the other end (left to right), which leaves the part down that face, or face the stock off to the part's end first",
                           {end, Length(at.Full)});
  }
  // A bore of the part cut from the solid bar: a roughing pass outside
  // cannot help; a drill's hole can.
  if (!plunge && !at.Bore && !FFace && FPart.AnyInside()) {
    double floor = machining::kNone, ceiling = 0, top = 0, inner = 0;
    // The listing's last digit may put the cut's place just beyond the
    // bore's end.
    for (double u : {at.U, at.U + digits, at.U - digits})
      if (floor == machining::kNone) FPart.Band(u, floor, ceiling);
    FStock->Bounds(at.U, top, inner);
    if (floor != machining::kNone && inner == machining::kNone && at.H <= floor + digits) {
      // The drill goes as deep as the bore reaches below the cut, so that
      // the rest of the run finds the hole too.
      const double step = 0.01 / FUnit;
      double deepest = at.U;
      for (double f = floor, c = 0; deepest - step >= FPart.First(); deepest -= step) {
        FPart.Band(deepest - step, f, c);
        if (f == machining::kNone) break;
      }
      return FormatMessageOr(644, u"the part has a bore there, Ø%s at Z%s, and the stock none yet: drill it first (the Drill item, to Z%s or deeper, its drill diameter DrD at least Ø%s and below Ø%s), or raise MaxDepth",
                             {Value(2 * floor), Value(at.U), Value(RoundedDown(deepest)),
                              Value(2 * std::max(at.H - FMaxDepth, 0.0)), Value(2 * floor)});
    }
  }
  // What would leave no more than the bound for this move: the material
  // turned (faced, bored) to within it of the path first.
  level = plunge ? FStock->PlungeBottom() : at.H;
  bore = at.Bore && !plunge;
  return LevelAdvice(level, bore);
}

String TListingCheck::LevelAdvice(double level, bool bore) const {
  // The value is written with four decimals, rounded towards the material
  // (a hair more taken first), so that the cut after it keeps within the
  // bound in inches too, where a rounded diameter is a larger step.
  if (bore)
    return FormatMessageOr(382, u"bore the material out to Ø%s first (a wider drill or a boring pass), or raise MaxDepth",
                           {Value(RoundedUp(2 * std::max(level - FMaxDepth, 0.0)))});
  if (FFace)
    return FormatMessageOr(381, u"add a facing pass to Z%s first, or raise MaxDepth",
                           {Value(RoundedDown(level + FMaxDepth))});
  return FormatMessageOr(380, u"add a roughing pass to Ø%s first, or raise MaxDepth",
                         {Value(RoundedDown(2 * (level + FMaxDepth)))});
}

double TListingCheck::Retraced(const LastMove& last, const machining::Move& m) const {
  if (!last.Feed) return 0;
  // It starts where the feed ended and runs back along the feed's line
  // (within the listing's last digit of it), towards where the feed began.
  const double fz = last.To.z - last.From.z, fx = last.To.x - last.From.x, feed = std::hypot(fz, fx);
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(feed > 0) || !(length > 0) || std::hypot(m.from.z - last.To.z, m.from.x - last.To.x) > FDigit) return 0;
  const double off = std::fabs(dz * (last.From.x - m.from.x) - dx * (last.From.z - m.from.z)) / length;
  if (!(off <= FDigit && dz * fz + dx * fx < 0) || !FStock) return 0;
  // Only out of a slit the feed cut into the material (a groove's or a
  // part-off's plunge): the material stands on both sides of it where it
  // ended, and no other way leads out. A feed along a surface it finished,
  // or down a face it has just cut, leaves one side open: the tool steps
  // off that way before a rapid leaves. A part-off's plunge at the Z the
  // item parts off at cut a slit too, though the part has fallen away
  // from one side of it since.
  if (!FFace && !std::isnan(FPartOffZ) && std::fabs(last.From.z - FPartOffZ) <= FDigit &&
      std::fabs(last.To.z - FPartOffZ) <= FDigit)
    return feed;
  const double uz = fz / feed, ux = fx / feed, beside = 2 * FRubClearance;
  const double back = std::min(feed / 2, beside);
  const machining::ZX at{last.To.z - uz * back, last.To.x - ux * back};
  for (const double side : {-1.0, 1.0})
    if (FStock->Clearance({at.z - side * ux * beside, at.x + side * uz * beside}, FRubClearance) > FRubClearance / 2)
      return 0;
  return feed;
}

String TListingCheck::RunsAlong(const machining::Move& m, Mover who, double exempt, String& advice) const {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x, length = std::hypot(dz, dx);
  if (!(length - exempt > FRubLength)) return String();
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
  const machining::Door::Span span = FModel.SpanOf(m.from, m.to);
  const double low = span.Low;
  // No cut raises the material above the stock's own top: a move that
  // keeps higher than that needs no walk over the span to know.
  const double top = low > FStockTop + clear + 1e-9 * (1 + FStockTop)
                         ? machining::kNone
                         : FStock->Highest(span.Lo - clear, span.Hi + clear);
  const bool material = top != machining::kNone && low <= top + clear;
  if (!material && fixtures == 0) return String();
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
  const double hFrom = FModel.OnHalf(m.from).H, hTo = FModel.OnHalf(m.to).H;
  if (fixtures == 0 && span.Even && hTo > hFrom) {
    const double level = top + clear + 1e-9 * (1 + std::fabs(top));
    if (level < hTo) until = std::max(0.0, length * (level - hFrom) / (hTo - hFrom));
  }
  std::array<double, 6> run{};
  std::array<machining::ZX, 6> first{};
  for (double s = exempt + step / 2; s < until;) {
    const machining::ZX p{m.from.z + dz * s / length, m.from.x + dx * s / length};
    double nearest = reach;
    size_t what = 1;
    if (material) nearest = FStock->Clearance(p, reach);
    for (size_t j = 0; j < fixtures; ++j)
      if (const double d = near[j]->Solid.Clearance(p); d < nearest) {
        nearest = d;
        what = 2 + j;
      }
    if (nearest > clear) {
      s += std::max(step, nearest - clear);
      continue;
    }
    if (what == 1 && !FPart.Empty()) {
      const machining::UH q = FModel.OnHalf(p);
      if (FPart.Distance(q.U, q.H, clear) < clear) what = 0;
    }
    if (run[what] == 0) first[what] = p;
    run[what] += step;
    s += step;
  }
  const size_t worst = static_cast<size_t>(std::max_element(run.begin(), run.end()) - run.begin());
  if (!(run[worst] > FRubLength)) return String();
  const String surface = worst == 0   ? MessageOr(701, u"the finished part")
                         : worst == 1 ? MessageOr(415, u"the material")
                                      : FixtureName(int(near[worst - 2]->Kind));
  advice = worst < 2
               ? FormatMessageOr(702, u"with the insert that close an offset error makes the rapid a cut: let the tool step off the surface by at least %s before it runs along it (a lead-out drawn in the layer, a retract in the post-processor's macro), or feed there",
                                 {Length(clear)})
               : FormatMessageOr(703, u"keep rapid moves at least %s away from %s (a way over it, or the reference point moved clear of it), or feed there",
                                 {Length(clear), surface});
  const String mover = who == Mover::ToolA ? MessageOr(704, u"a rapid move of tool A") : MessageOr(293, u"a rapid move");
  return FormatMessageOr(700, u"%s runs %s along %s, closer than %s, from Z%s X%s on",
                         {mover, Length(run[worst]), surface, Length(clear), Number(first[worst].z),
                          Number(2 * first[worst].x)});
}

String TListingCheck::ClearOfRapid(const machining::Move& m) const {
  // The material's highest over the rapid's span: both its ends must lie
  // beyond it for the straight move between them to clear it.
  const double top = FStock->Highest(FModel.InProfile(m.from).U, FModel.InProfile(m.to).U);
  if (top == machining::kNone) return String();
  // Moved as told the rapid keeps the post's clearance: one that skims the
  // material is refused as well.
  const double keep = std::max(CamData.Setup.FixtureClearance / FUnit, 2 * FRubClearance);
  if (FFace)
    return FormatMessageOr(386, u"move the point Z%s X%s the rapid goes to, and the tool before it, in front of Z%s, clear of the material the rapid passes, or feed there",
                           {Value(m.to.z), Value(2 * m.to.x), Value(RoundedUp(top + keep))});
  // A point on the axis (a drill's) stays there: it is reached along the
  // axis, in front of the stock's end.
  if (m.to.x == 0)
    return FormatMessageOr(396, u"move the point Z%s X%s the rapid goes to, on the axis, to Z%s or beyond, clear of the stock's end, or feed there",
                           {Value(m.to.z), Value(2 * m.to.x), Value(RoundedUp(FLength + keep))});
  return FormatMessageOr(385, u"move the point Z%s X%s the rapid goes to, and the tool before it, above diameter %s, clear of the material the rapid passes, or feed there",
                         {Value(m.to.z), Value(2 * m.to.x), Value(RoundedUp(2 * (top + keep)))});
}

String TListingCheck::PartsThroughBetweenCentres(const machining::Move& m, Mover who, double tolerance) const {
  if (!FCentre || m.motion == 0) return String();
  // The point of the path nearest the axis: where a line crosses it, else
  // the nearer end.
  machining::ZX p = std::fabs(m.to.x) <= std::fabs(m.from.x) ? m.to : m.from;
  if (m.motion == 1 && (m.from.x < 0) != (m.to.x < 0) && m.from.x != 0 && m.to.x != 0)
    p = {m.from.z + (m.to.z - m.from.z) * m.from.x / (m.from.x - m.to.x), 0};
  double top = 0, inner = 0;
  bool through = false;
  if (FFace) {
    // A disc: at the axis, below the material the centre stands on.
    FStock->Bounds(0, top, inner);
    through = std::fabs(p.x) <= tolerance && top != machining::kNone && top > p.z + tolerance;
  } else {
    // A shaft: down to the axis, or to the bore, where the wall stood; its
    // right end face is where the centre stands, no place to cut through.
    FStock->Bounds(p.z, top, inner);
    const double floor = inner == machining::kNone ? 0 : std::max(inner, 0.0);
    through = top != machining::kNone && top > floor + tolerance && std::fabs(p.x) <= floor + tolerance &&
              p.z < FLength - tolerance;
  }
  if (!through) return String();
  const String mover = who == Mover::ToolA ? MessageOr(295, u"tool A") : MessageOr(294, u"a feed move");
  return FormatMessageOr(414, u"%s cuts the stock through at Z%s while %s holds its end: the part would come free between the chuck and the centre; stop the cut above the axis (a part-off diameter above 0), or part off without the tailstock",
                         {mover, Number(p.z), FixtureName(int(FixtureKind::Tailstock))});
}

double TListingCheck::ToolChangeRoom(const machining::ZX& p, String& what) const {
  const Fixture* nearest = nullptr;
  const double room = FModel.ToolChangeRoom(p, nearest);
  what = nearest ? FixtureName(int(nearest->Kind)) : MessageOr(415, u"the material");
  return room;
}

String TListingCheck::ToolChangeTooClose(const TStrings& output, const machining::Program::ToolWord& tool) const {
  if (!tool.m6 && !FToolChangeByT) return String();
  const String line = Trim(output.Strings(static_cast<Integer>(tool.index)));
  String what;
  const double first = ToolChangeRoom(tool.at, what);
  if (first <= 0 && FToolChangeClearance > FDigit)
    return FormatMessageOr(643, u"the tool is changed at Z%s X%s, inside %s, in the line \"%s\": take the tool out of it, at least the post-processor's tool-change clearance of %s (ToolChangeClearance in its header) away, before the change; where it stands at the reference point, move that point (the Points window) clear of it",
                           {Number(tool.at.z), Number(2 * tool.at.x), what, line, Length(FToolChangeClearance)});
  if (first < FToolChangeClearance - FDigit && FHasHome && std::fabs(tool.at.z - FHome.z) <= FDigit &&
      std::fabs(tool.at.x - FHome.x) <= FDigit) {
    // Already at the reference point: that point, or the clearance, must
    // change.
    double d = first;
    const machining::ZX p = FModel.ToolChangeClear(tool.at, d);
    const String clearance = Value(RoundedDown(first * FUnit));
    const String z = Number(tool.at.z), x = Number(2 * tool.at.x), away = Length(first),
                 bound = Length(FToolChangeClearance);
    if (d < FToolChangeClearance - FDigit / 10)
      return FormatMessageOr(722, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": move the reference point in the Points window farther from it, or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's header",
                             {z, x, away, what, bound, line, clearance});
    if (FFace)
      return FormatMessageOr(721, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": move the reference point in the Points window to Z%s or further in front, or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's header",
                             {z, x, away, what, bound, line, Value(RoundedUp(p.z)), clearance});
    return FormatMessageOr(720, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": move the reference point in the Points window to X %s or above, a radius (diameter %s), or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's header",
                           {z, x, away, what, bound, line, Value(RoundedUp(std::fabs(p.x))), Value(RoundedUp(2 * std::fabs(p.x))), clearance});
  }
  if (first < FToolChangeClearance - FDigit)
    return FormatMessageOr(416, u"the tool is changed at Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": take the tool to the reference point or further away first",
                           {Number(tool.at.z), Number(2 * tool.at.x), Length(first), what, Length(FToolChangeClearance), line});
  // Tool A rides on the same slide: once placed it stands where the
  // reader says, beside the first tool, while the turret turns.
  if (!FAPlaced) return String();
  const machining::ZX a = tool.aAt;
  const double second = ToolChangeRoom(a, what);
  if (!(second < FToolChangeClearance - FDigit)) return String();
  return FormatMessageOr(540, u"tool A stands at Z%s X%s when the tool is changed, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": take both tools to the reference point or further away first",
                         {Number(a.z), Number(2 * a.x), Length(second), what, Length(FToolChangeClearance), line});
}

String TListingCheck::DeeperThanAllowed(double depth) const {
  return FormatMessageOr(304, u"a feed move cuts %s deep in one pass, deeper than the post-processor's maximum depth of cut of %s (MaxDepth in its header)",
                {Length(depth), Length(FMaxDepth)});
}

void TListingCheck::BeginItem(size_t item) {
  FItem = item;
  FItemFeeds = FItemCuts = false;
  FItemBelowPart = 0;
  FItemBelowPartText.clear();
}

bool TListingCheck::CutsThrough(const machining::Move& m, double digits) const {
  if (FFace || m.motion != 1) return false;
  // The point of the path nearest the axis: where it crosses it, else the
  // nearer end; through where it reaches the axis or the bore below it.
  machining::ZX p = std::fabs(m.to.x) <= std::fabs(m.from.x) ? m.to : m.from;
  if ((m.from.x < 0) != (m.to.x < 0) && m.from.x != 0 && m.to.x != 0) return true;
  double top = 0, inner = 0;
  FStock->Bounds(p.z, top, inner);
  const double floor = inner == machining::kNone ? 0 : std::max(inner, 0.0);
  return top != machining::kNone && std::fabs(p.x) <= floor + digits;
}

String TListingCheck::ItemNotice() const {
  if (!FItemBelowPartText.empty()) return FItemBelowPartText;
  if (!FStock || !FItemFeeds || FItemCuts) return String();
  return MessageOr(433, u"its feed moves meet no material: it cuts nothing where it stands; check its positions and diameters against the stock");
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

bool TListingCheck::BelowLaterRun(const machining::Move& m, double clear, bool toolA, String& fault,
                                  String& advice) const {
  if (!LaterRunsRemain()) return false;
  const machining::Stock& stock = *FStock;
  const size_t count = stock.Count();
  if (count == 0) return false;
  // The move's points turned about the axis onto the stock's half: a feed
  // on the other side of the axis cuts what the runs finish there too.
  const machining::Door door = FModel;
  auto u = [door](const machining::ZX& p) { return door.OnHalf(p).U; };
  auto h = [door](const machining::ZX& p) { return door.OnHalf(p).H; };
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
    if (CutsBelowRun(m, path, run, from, to, clear, toolA, fault, advice)) return true;
  }
  return false;
}

bool TListingCheck::CutsBelowRun(const machining::Move& m, const ArcPath& path, const Run& run, double from, double to,
                                 double clear, bool toolA, String& fault, String& advice) const {
  const machining::Stock& stock = *FStock;
  const size_t count = stock.Count();
  const machining::Door door = FModel;
  auto u = [door](const machining::ZX& p) { return door.OnHalf(p).U; };
  auto h = [door](const machining::ZX& p) { return door.OnHalf(p).H; };
  const bool arc = m.motion > 1;
  const machining::ZX& c = path.C;
  const double r = path.R, a0 = path.A0, sweep = path.Sweep;
  const double firstPosition = stock.Position(0), lastPosition = stock.Position(count - 1);
  // The path's points a grid step apart, and at its ends.
  const double length = arc ? r * sweep : std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
  const size_t steps = static_cast<size_t>(std::min(std::ceil(length / FModel.Grid()), machining::kMostPositions));
  auto point = [&](size_t i) {
    const double t = steps ? double(i) / double(steps) : 0;
    if (!arc) return machining::ZX{m.from.z + t * (m.to.z - m.from.z), m.from.x + t * (m.to.x - m.from.x)};
    const double a = a0 + (m.motion == 3 ? 1 : -1) * sweep * t;
    return machining::ZX{c.z + r * std::cos(a), c.x + r * std::sin(a)};
  };
  const bool bands = FPart.AnyInside();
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
    if (pu < from || pu > to || pu < firstPosition || pu > lastPosition) continue;
    size_t n = stock.FirstFrom(pu);
    if (n == count || (n > 0 && pu - stock.Position(n - 1) < stock.Position(n) - pu)) --n;
    const double top = stock.Top(n), inner = stock.Inner(n);
    if (top == machining::kNone || ph >= top || (inner != machining::kNone && ph <= inner)) continue;
    // Where the finished part has a bore, the material below an outside
    // profile ends at the bore's wall, and the material above a bore's
    // wall at the outside profile: beyond them lies what the other side
    // finishes, not this run.
    double floor = machining::kNone, ceiling = std::numeric_limits<double>::infinity();
    if (bands) FPart.Band(pu, floor, ceiling);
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
  advice = MessageOr(432, u"that item would find nothing to finish there: check the layer this item follows (a copy shifted the wrong way, say), or let the later item come first");
  const String mover = toolA ? MessageOr(295, u"tool A") : MessageOr(294, u"a feed move");
  // The part lies above a bore's wall: a cut past that layer goes up into it.
  const size_t j = static_cast<size_t>(std::find(run.Layers.begin(), run.Layers.end(), layer) - run.Layers.begin());
  const String depth = Length(worst), number = IntToStr(layer), z = Number(at.z), x = Number(2 * std::fabs(at.x)),
               item = IntToStr(static_cast<Integer>(run.Item) + 1);
  if (j < run.Profiles.size() && run.Profiles[j]->Inside())
    fault = FormatMessageOr(551, u"%s cuts %s above layer %s, a bore's wall, at Z%s X%s, which item %s, %s, finishes later",
                            {mover, depth, number, z, x, item, run.Caption});
  else
    fault = FormatMessageOr(431, u"%s cuts %s below layer %s at Z%s X%s, which item %s, %s, finishes later",
                            {mover, depth, number, z, x, item, run.Caption});
  return true;
}
