#pragma once
// The generator reads its listing back as the control will, item by item
// while it grows, against a model of the material: the drawing's stock,
// less what each feed move removes, and the finished part. The lines are
// read once, by the listing's reader as it writes them; the check takes
// the moves read since it last looked. Both
// tools are followed: tool A from the listing's first A word on, beside
// tool X wherever it goes along the profile. A rapid move of either tool
// that runs through material, a feed move of a run that enters the
// finished part, a line the control would read otherwise than the check
// (or not at all), and a move along the profile before tool A has been
// placed in a two-tool run refuse the listing, naming the item. Neither
// tool may enter the chuck or the tailstock the drawing shows, nor, without
// a chuck, the bar left of the stock, where it runs on into the spindle. The
// chuck's jaws stand where they grip the stock; a collet holds no stock as
// thick as its face. While a centre holds the part's end no cut goes
// through to the axis, and the tool is changed no closer to the material,
// the chuck or the tailstock than the post's clearance, nor with tool A
// standing that close. A drill no narrower than the stock is refused. A run may not cut
// into material below what a later run of the program finishes; an item
// whose feed moves meet no material at all is told, not refused, and so is
// a feed of a macro other than a run (a groove, say) that cuts into the
// finished part, unless it cuts the bar through. The part is what is left
// of the material: a feed in open air cuts nothing of it. What the
// model holds is also what later items learn about the stock before them
// (the highest radius a thread's passes meet).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "cam/DrawingMode.h"
#include "cam/ModelParts.h"
#include "cam/Model.h"
#include "cam/Refusals.h"

class TStrings;

class TListingCheck {
public:
  // Judges the moves against the compilation's model, which it applies
  // them to; the model must outlive the check. Without a stock (a caller
  // that gives none) only the reading is checked: a line the control
  // would read otherwise than the check, or not at all, is refused all
  // the same; no rule of the material applies.
  // The setup is the model's.
  explicit TListingCheck(machining::Model& model);
  bool Active() const { return FModel.Active(); }
  // Whether the next read refuses whatever it reads: the chuck cannot hold
  // the stock, or the item's drill is too wide for it.
  bool Refusing() const { return !FNotHeld.Empty() || !FDrillTooWide.Empty(); }

  // Takes the moves read from the lines the output gained since the last
  // call, and the lines read as unknown (`read`, emptied; the lines are
  // those of `output`, by number). `run`: the lines come from a run, which
  // follows its layer and may not enter the finished part; other macros
  // cut where their parameters say (a groove, a part-off, a drilled hole).
  // Answers what is wrong with the first faulty move, or an empty text.
  // `twoTools`: the lines are a two-tool run's, whose tool A cuts beside
  // tool X (at whatever distance the reader places it, 0 too).
  // `more`: the run goes on past the lines read (the generator hands a
  // long run over a batch at a time). A feed's depth is measured from the
  // run's path on both sides of it: the feeds at the end whose path goes
  // on past what was read stay in `read`, judged with the lines that
  // follow, which find them before their own.
  String Read(const TStrings& output, machining::Program& read, bool run, bool twoTools = false, bool more = false);

  // The diameter of the drill the next item's drilling cycles feed along
  // the axis (0: none given; its hole is then the axis alone), in the
  // listing's unit. A drill no narrower than the stock leaves no wall
  // around its hole: the item's next read refuses it.
  void SetDrillDiameter(double diameter);
  // The Z the next item parts the work off at (NaN: it parts nothing off),
  // in the listing's unit: its plunge there is what the item is for, not a
  // cut into the part, whether it leaves a pip or not.
  void SetPartOffZ(double z) { FPartOffZ = z; }
  // The numbers of the layers the model's finished part is made of (the
  // deepest of those the runs follow): a notice of a cut into the part
  // names them, since the part the user drew may lie on another.
  void SetPartLayers(std::vector<Integer> layers) { FPartLayers = std::move(layers); }

  // The model's runs (machining::Model::AddRun) leave the deepest of their
  // layers finished (of two tools the one that trails finishes): a run's
  // feed may not cut into material below what a later run finishes, which
  // would then find nothing to finish there.
  // The item read from now on, by its place in the program (from 0): its
  // runs are judged against the runs after it, and whether its feed moves
  // meet any material is counted anew.
  void BeginItem(size_t item);
  // A feed of the item that the generator left out, as it ran through
  // air: the item had a feed move, which met no material.
  void FeedLeftOut() { FItemFeeds = true; }
  // What to tell the user of the item begun last: a feed of a macro other
  // than a run cut into the finished part (the deepest such cut), or its
  // feed moves met no material at all (an empty text where neither holds).
  String ItemNotice() const;

private:
  struct Judging;
  // Applies moves in order; answers the first fault.
  // The tool changes are those of `tools` before the line `upTo`, each
  // judged where it comes among the moves.
  machining::Fault Check(const machining::Move* first, const machining::Move* last, bool run, Judging& j,
                         const std::vector<machining::Program::ToolWord>& tools, size_t upTo);
  // What to change about a feed deeper than the bound (its last plunge,
  // or its deepest layer across its path), into `fault`'s advice
  // (`backward`: the feed runs towards the profile's start). Where the advice is to take the material down
  // (or, in a bore, out) to within the bound of the cut's bottom first,
  // `level` receives that bottom and `bore` whether it lies in a bore;
  // elsewhere `level` is kNone.
  void DeepCutAdvice(bool plunge, bool backward, const machining::Move& move, double digits, double& level,
                     bool& bore, machining::Fault& fault) const;
  // Where the deepest cut took an allowance left standing in front of a
  // face of the part (by a roughing outline, whose passes run along the
  // diameters and leave it), the advice that takes that layer, into
  // `fault`: a thinner allowance where `move` ran down the face, or where
  // the layer it took reaches farther than the bound from the face (and,
  // where the feed ran along into it and the run's path never comes down
  // that face, a selection from the face as well); a feed down the face
  // first where it ran along into an allowance no thicker than the bound;
  // an outline drawn into a groove it passes over (between two faces).
  // False where the layer is no such allowance.
  // In face turning, where the deepest cut went down into a bore of the
  // part near the axis (below the hole drilled there, or with none), the
  // advice to drill it as deep as its floor, into `fault`. False elsewhere.
  bool DrillDeeperAdvice(bool plunge, const machining::Move& move, double digits, machining::Fault& fault) const;
  // The top of the material a plunge left standing beside the span it
  // crossed: where it began in the material, which it may have started
  // above.
  double MaterialBeside(const machining::Move& move, double digits) const;
  bool FaceAllowanceAdvice(bool plunge, const machining::Move& move, double digits, machining::Fault& fault) const;
  // Whether the run's path the depth was last measured from (RunPath)
  // runs along the part's face at `face` along the profile.
  bool RunPathAlongFace(double face, double digits) const;
  // The layer the item being read follows, as the program window numbers
  // it: tool A's in a run of two layers (0: the item is no run that
  // follows a layer).
  Integer ItemLayer(bool toolA) const;
  // The advice to take the material to within the bound of `level` first.
  void LevelAdvice(double level, bool bore, machining::Fault& fault) const;
  // Applies a drilling cycle's move of the item's drill, and keeps the
  // hole it makes (see ApplyDrill): answers what the drill took.
  double Drill(const machining::Move& m);
  // Where a move was, for a refusal: its ends and its line.
  static void Place(const TStrings& output, const machining::Move& m, machining::Fault& fault);
  // Where a rapid through the material must start and end instead, into
  // `fault`'s advice (none where the material is nowhere over its span).
  void ClearOfRapid(const machining::Move& m, machining::Fault& fault) const;
  // Without a stock: only whether the listing has placed tool A is kept.
  void FollowToolA(const machining::Program& read);
  // The compilation's setup, and what of it the rules read most: held,
  // not copied.
  const machining::Setup& FSetup;
  const machining::Door& FDoor;
  const double& FUnit;                     // millimetres per listing unit
  const double& FMaxDepth;                 // the deepest a run's feed may cut, in the listing's unit
  const double& FDigit;                    // the listing's last digit of a run's coordinates
  double FDrillRadius = 0;
  // The deepest hole the drills have made along the axis so far: the Z it
  // ends at and its radius (0: none).
  double FHoleEnd = 0, FHoleRadius = 0;
  const double& FStockDiameter;            // the bar's, or the disc's, in the listing's unit
  const double& FStockTop;                 // the highest the material stands, as the stock was given
  machining::Fault FDrillTooWide;          // the refusal of the item's drill, or none
  // Tool A is placed once the listing has given an A word; the reader
  // says where it stands.
  bool FAPlaced = false;
  // Whether a move of either tool enters the chuck, the tailstock or the
  // bar held in the spindle: true where it does, the refusal and what to
  // change in `fault`. `who` is what the refusal says moved: a rapid or a
  // feed move of the first tool, or tool A.
  using Mover = machining::Mover;
  bool MeetsFixture(const machining::Move& m, Mover who, machining::Fault& fault) const;
  // How far a move's box may come to a solid's before MeetsFixture asks
  // the solid: the touch and a rounding error of the box's coordinates.
  static double FixtureSlack(double zLo, double zHi, double xLo, double xHi) {
    return 2 * machining::kFixtureTouch + 1e-9 * (std::fabs(zLo) + std::fabs(zHi) + std::fabs(xLo) + std::fabs(xHi));
  }
  // Whether a move keeps farther than `reach` from the solids on either
  // side of the stock's middle, with the slack MeetsFixture allows: most
  // moves do, and a rule of the fixtures that reaches no farther need not
  // ask them. Each rule gives its own reach (the touch, a clearance), so
  // that none is skipped beside a fixture it would find too close.
  bool BetweenFixtures(const machining::Move& m, double reach) const {
    if (m.motion > 1) return ArcBetweenFixtures(m, reach);
    const double zLo = std::min(m.from.z, m.to.z), zHi = std::max(m.from.z, m.to.z);
    const double slack = FixtureSlack(zLo, zHi, std::min(m.from.x, m.to.x), std::max(m.from.x, m.to.x)) + reach;
    return zLo - slack > FFreeLo && zHi + slack < FFreeHi;
  }
  // The same of an arc. It takes the short way between its ends
  // (ArcCentre), at most a half circle, no farther from its chord than half
  // the chord: it is judged by its ends' box widened by more than that (the
  // chord's run along Z and X together), its centre not found, the slack
  // grown with the box.
  bool ArcBetweenFixtures(const machining::Move& m, double reach) const;
  // Whether a rapid move of either tool runs along a surface of the part,
  // the material or a fixture closer than FRubClearance for longer than
  // FRubLength (its first `exempt` along its path not counted): true
  // where it does, the refusal and what to change in `fault`.
  bool RunsAlong(const machining::Move& m, Mover who, double exempt, machining::Fault& fault) const;
  // A tool's last move: a rapid back out along a straight feed that cut a
  // slit into the material (a groove's, a part-off's plunge) retraces the
  // way the feed cut, as far as that feed ran, and is not a rub there.
  struct LastMove {
    bool Feed = false;
    machining::ZX From, To;
  };
  LastMove FLastX, FLastA;
  double Retraced(const LastMove& last, const machining::Move& m) const;
  // RunsAlong of a tool's move, which becomes the tool's last move: its
  // refusal goes to `fault`. Asked of every move that does not stand still
  // (one that does leaves the tool's last move as it was): most are feeds,
  // answered here without a call and without a fault.
  void Rub(const machining::Move& m, Mover who, LastMove& last, machining::Fault& fault) const {
    // A canned cycle's rapids are the control's own (a drill's pecks back
    // out of its hole, a thread's returns along its drive line).
    if (m.motion != 0 || m.cycle) {
      Moved(last, m);
      return;
    }
    const double exempt = Retraced(last, m);
    Moved(last, m);
    if (RunsAlong(m, who, exempt, fault)) return;
    if (m.way)
      KeepsTheClearance(m, who, exempt, fault);
    else if (who == Mover::Rapid)
      SkimsThePart(m, exempt, fault);
  }
  // Whether a rapid move of tool X runs along the finished part, where no
  // stock covers it, closer than the post's clearance for longer than a
  // step off takes (the clearance) and FRubLength (its first `exempt` not
  // counted): a step off a surface takes the tool the clearance away from
  // it before the rapid runs on, so that a finished surface is never
  // passed at a fraction of it. True where it does, the refusal in
  // `fault`.
  bool SkimsThePart(const machining::Move& m, double exempt, machining::Fault& fault) const;
  // The same of a rapid of a way the generator planned, of either tool,
  // held farther: the post's clearance from the part, the material as the
  // lines before it left it, and the fixtures. False where it keeps it,
  // else the refusal in `fault`.
  bool KeepsTheClearance(const machining::Move& m, Mover who, double exempt, machining::Fault& fault) const;
  // One tool's move as the rules of the material judge it: what a refusal
  // says moved (a rapid or a feed of tool X, or tool A), whether it may not
  // enter the finished part (`part`), may cut no deeper than the post
  // allows (`bound`), and tells the item where it enters the part
  // (`tell`), and the tool's last move.
  struct ToolMove {
    const machining::Move* M;
    Mover Who;
    bool Part, Bound, Tell;
    LastMove* Last;
  };
  // What the rules share over one read: the part's tolerance, the
  // listing's last digit, and the deepest cut found too deep for the post
  // (its depth, and where the advice asks the material taken to first).
  struct Judging {
    const TStrings& Output;
    double Tolerance, Digits;
    // The rapids' clearance and the post's depth of cut, read from the
    // setup once a read.
    double RubClearance, MaxDepth;
    bool TwoTools;   // the lines are a two-tool run's
    // The lowest a tool of the lines may go (a two-tool run's: the axis,
    // less the listing's last digit; others anywhere).
    double Lowest;
    double DeepCut = 0, CutLevel = machining::kNone;
    bool CutInBore = false;
  };
  // How far a rule looks from a move: the touch of a fixture, the part's
  // tolerance, that and the listing's last digit, the rapids' clearance.
  enum class Reach : unsigned char { Touch, Tolerance, ToleranceAndDigit, RubClearance };
  // When a rule is asked, in the order a read asks them: once a read,
  // before its moves (`Read`, only with a stock); at each tool change, where
  // it comes among the moves (`Change`); at each move, before its tools'
  // rules (`Move`); at each tool's move (`Tool`), tool X's and then tool
  // A's, none of a tool that stands still; at each move that carries tool
  // A along, before tool A's rules (`CarriesA`); at the line the reader
  // refused, after the moves before it (`Line`, with a stock or without).
  enum class Scope : unsigned char { Read, Change, Move, Tool, CarriesA, Line };
  // A rule states when it is asked, its reach and the moves it leaves
  // alone: asked only where the move comes within its reach of a fixture
  // (`NearFixtures`), only of a move that may not enter the part while a
  // later run remains (`LaterRun`), only while a centre holds the part's
  // end (`Centre`). Its judgement (see Ask) answers the fault, and what to
  // change, or none.
  enum class RuleKind : unsigned char {
    NotHeld, DrillTooWide, ToolChange, Crest, PastAxis, Fixture, LaterRun, Centre, Cut, Rub, ToolAPlaced, Reading
  };
  struct Rule {
    Scope At;
    RuleKind Kind;
    Reach Of;
    bool NearFixtures, LaterRun, Centre;
  };
  // The rules in the order they are asked. A rule more is one entry more,
  // and its judgement one case of Ask.
  static constexpr Rule FRules[] = {
      // The chuck can hold the stock.
      {Scope::Read, RuleKind::NotHeld, Reach::Touch, false, false, false},
      // The item's drill leaves a wall around its hole.
      {Scope::Read, RuleKind::DrillTooWide, Reach::Touch, false, false, false},
      // The tool is changed clear of the material and the fixtures, and so
      // is tool A once placed.
      {Scope::Change, RuleKind::ToolChange, Reach::Touch, false, false, false},
      // A threading pass meets no material past the thread's crest.
      {Scope::Move, RuleKind::Crest, Reach::ToleranceAndDigit, false, false, false},
      // No tool of a two-tool run goes past the axis, onto the part's far side.
      {Scope::Tool, RuleKind::PastAxis, Reach::Touch, false, false, false},
      // No tool enters the chuck, the tailstock or the bar held in the spindle.
      {Scope::Tool, RuleKind::Fixture, Reach::Touch, true, false, false},
      // A run cuts no material below what a later run finishes.
      {Scope::Tool, RuleKind::LaterRun, Reach::ToleranceAndDigit, false, true, false},
      // Nothing cuts the bar through while a centre holds its end.
      {Scope::Tool, RuleKind::Centre, Reach::ToleranceAndDigit, false, false, true},
      // The material: no rapid through it, no feed into the part or too deep.
      {Scope::Tool, RuleKind::Cut, Reach::Tolerance, false, false, false},
      // No rapid runs along a surface closer than the clearance for long.
      {Scope::Tool, RuleKind::Rub, Reach::RubClearance, false, false, false},
      // A two-tool run's tool A moves along the profile only once placed.
      {Scope::CarriesA, RuleKind::ToolAPlaced, Reach::Touch, false, false, false},
      // The control reads each line as the check does.
      {Scope::Line, RuleKind::Reading, Reach::Touch, false, false, false},
  };
  // What a read asks its `Read` rules of.
  struct ReadBegins {};
  double ReachOf(Reach r, const Judging& j) const;
  // Asks the rules of one tool's move in turn; the first refusal goes to
  // `fault`. The list is known when the check is compiled: each rule's
  // exemptions and reach are folded into its one place in the check, not
  // looked up a move and a tool. Which tool is a type (`Tool::A` for tool
  // A), one of the check's own, known to it alone: each tool's copy then
  // has one caller and is inlined there; a copy other files could call
  // the compiler keeps apart, and calling it cost more than some of the
  // rules.
  template <class Tool>
  void Judge(const ToolMove& t, Judging& j, machining::Fault& fault) {
    const machining::Move& m = *t.M;
    if (m.from.z == m.to.z && m.from.x == m.to.x) return;
    AskAll<Scope::Tool, Tool>(t, j, fault);
  }
  // Asks the rules of one scope of what they judge there (`subject`: the
  // read, a tool change, a move, a tool's move, a line refused) in turn:
  // true where one refuses, its fault then in `fault`.
  template <Scope S, class Tool, class Subject>
  bool AskAll(const Subject& subject, Judging& j, machining::Fault& fault) {
    return AskEach<S, Tool>(subject, j, fault, std::make_index_sequence<std::size(FRules)>());
  }
  template <Scope S, class Tool, class Subject, size_t... I>
  bool AskEach(const Subject& subject, Judging& j, machining::Fault& fault, std::index_sequence<I...>) {
    return (AskIn<S, FRules[I], Tool>(subject, j, fault) || ...);
  }
  template <Scope S, Rule R, class Tool, class Subject>
  bool AskIn(const Subject& subject, Judging& j, machining::Fault& fault) {
    if constexpr (R.At != S)
      return false;
    else
      return Ask<R, Tool>(subject, j, fault);
  }
  // One rule: true where it refuses, its fault then in `fault` (none when
  // it is asked).
  template <Rule R, class Tool, class Subject>
  bool Ask(const Subject& subject, Judging& j, machining::Fault& fault);
  // One rule of a tool's move.
  template <Rule R, class Tool>
  bool AskOfTool(const ToolMove& t, Judging& j, machining::Fault& fault);
  // A fault found before (the chuck's, the drill's) into `fault`.
  static bool Found(const machining::Fault& found, machining::Fault& fault) {
    if (found.Empty()) return false;
    fault = found;
    return true;
  }
  // Whether a move takes a tool below `lowest` (Judging::Lowest): in a
  // two-tool run, past the axis by more than the listing's last digit. The
  // two tools work the part side by side from one side of it, and one past
  // the axis stands on the far side, whose turning runs into its back (a
  // single tool may work there, a disc being the same all round). True
  // where it does, the fault in `fault` (`who` the tool). Asked of every
  // move: a straight one that ends above `lowest` stays there (it began
  // where the last one ended), and so does an arc (at most a half circle,
  // no farther from its chord than half the chord) whose ends' box leaves
  // room; only the others are looked at closer.
  bool PastTheAxis(const machining::Move& m, Mover who, double lowest, machining::Fault& fault) const {
    if (!(m.to.x < lowest) &&
        (m.motion <= 1 ||
         !(std::min(m.from.x, m.to.x) - std::fabs(m.to.z - m.from.z) - std::fabs(m.to.x - m.from.x) < lowest)))
      return false;
    return PastTheAxisAt(m, who, lowest, fault);
  }
  bool PastTheAxisAt(const machining::Move& m, Mover who, double lowest, machining::Fault& fault) const;
  // Whether a threading pass meets material past its crest, on the side
  // the cycle cuts from, farther than `reach`.
  bool PastCrest(const machining::Move& m, double reach, machining::Fault& fault) const;
  // The move applied to the stock: a rapid may run into no material; a
  // feed, where the part is checked, into no part and no deeper than the
  // post allows. True where it refuses, the fault in `fault`.
  template <class Tool>
  bool CutRule(const ToolMove& t, double tolerance, Judging& j, machining::Fault& fault);
  // Only a straight feed's ends are asked of later.
  static void Moved(LastMove& last, const machining::Move& m) {
    last.Feed = m.motion == 1;
    if (!last.Feed) return;
    last.From = m.from;
    last.To = m.to;
  }
  // The rapids' clearance from every surface and the length they may run
  // closer, in the listing's unit.
  const double &FRubClearance, &FRubLength;
  // Whether a feed move cuts the stock through, down to the axis or its
  // bore, while the tailstock's centre holds the part's end: true where it
  // does, the fault in `fault`.
  bool PartsThroughBetweenCentres(const machining::Move& m, Mover who, double tolerance, machining::Fault& fault) const;
  // Whether the line `tool` changes the tool closer to the material, the
  // chuck or the tailstock than the post allows, or finds tool A, once
  // placed, standing that close beside it: true where it does, the fault in
  // `fault`.
  bool ToolChangeTooClose(const TStrings& output, const machining::Program::ToolWord& tool,
                          machining::Fault& fault) const;
  // How far a point stands from the nearest of the material and the
  // fixtures, and which that is.
  double ToolChangeRoom(const machining::ZX& p, machining::Surface& what) const;
  machining::Move FToolAMove;              // tool A's move beside the first tool's
  // The moves Check reads, the one tool A moves beside, and the path of
  // the run around a feed that its depth of cut is measured from (RunPath).
  const machining::Move *FReadFirst = nullptr, *FReadLast = nullptr, *FReadAt = nullptr;
  std::vector<machining::Move> FRunPath;
  // Of the moves [first, last) read inside a run that goes on: the first
  // of the feeds at the end whose path, `reach` along it past each, runs
  // on past `last` (`last`: none).
  const machining::Move* PathGoesOn(const machining::Move* first, const machining::Move* last, double reach,
                                    bool twoTools) const;
  // The feed `at` (one of the moves Check reads; of tool A, its move
  // beside it) and the feeds on either side of it without a rapid between,
  // as far as `reach` along the path from its ends: the surface the run
  // leaves around the feed.
  const std::vector<machining::Move>& RunPath(const machining::Move* at, bool toolA, double reach);
  // The model's depth of cut of the last feed measured from that path:
  // asked seldom, on a path marked unlikely, which keeps it out of the
  // loop that judges every move.
  double CutFromRunPath(const machining::Move* at, bool toolA, double reach);
  // The model the moves are applied to and the rules ask, and what no
  // move may enter.
  machining::Model& FModel;
  using FixtureKind = machining::FixtureKind;
  using Fixture = machining::Fixture;
  const machining::Fixtures& FFixtures;
  const std::vector<machining::Model::Run>& FRuns;   // in the program's order
  // Z strictly between these lies clear of every fixture's box.
  const double FFreeLo, FFreeHi;
  using Run = machining::Model::Run;
  size_t FItem = static_cast<size_t>(-1);  // none yet: the start code
  bool FItemFeeds = false, FItemCuts = false;
  // The deepest a plain macro's feed of the item cut into the part, and
  // what the item is told of it (none: none did).
  double FItemBelowPart = 0;
  machining::Fault FItemBelowPartNotice;
  std::vector<Integer> FPartLayers;
  // Whether a feed reaches the axis, or the bore below it, where it ends:
  // it cuts the bar through.
  bool CutsThrough(const machining::Move& m, double digits) const;
  // Whether a feed parts the work off: it cuts the bar through, or it
  // plunges across the profile at the Z the item parts off at, down to the
  // axis or to a pip left to break.
  bool PartsOff(const machining::Move& m, double digits) const {
    return CutsThrough(m, digits) || AtPartOffZ(m.from, m.to, digits);
  }
  // Whether a path from a to b runs across the profile within `slack` of
  // the Z the item parts a bar off at (a disc is parted off nowhere).
  bool AtPartOffZ(const machining::ZX& a, const machining::ZX& b, double slack) const {
    return !FDoor.FaceTurning() && !std::isnan(FPartOffZ) && std::fabs(a.z - FPartOffZ) <= slack &&
           std::fabs(b.z - FPartOffZ) <= slack;
  }
  double FPartOffZ = std::numeric_limits<double>::quiet_NaN();
  // A feed of the item being read (of tool A, or of the first tool) that
  // cuts into material below a later run's layer: true where it does, the
  // fault and what to change in `fault`.
  bool BelowLaterRun(const machining::Move& m, double clear, bool toolA, machining::Fault& fault) const;
  // An arc move's circle (its centre and radius) and the angle it starts
  // at and turns through.
  struct ArcPath {
    machining::ZX C;
    double R = 0, A0 = 0, Sweep = 0;
  };
  // BelowLaterRun's close look at one run over [from, to] of the move
  // (`path` its arc's, of an arc), point by point along it: true where the
  // move cuts below what the run finishes, the fault in `fault`.
  bool CutsBelowRun(const machining::Move& m, const ArcPath& path, const Run& run, double from, double to,
                    double clear, bool toolA, machining::Fault& fault) const;
  // Whether any run comes after the item being read (BelowLaterRun has
  // nothing to judge otherwise): found once a read, not for every move.
  bool LaterRunsRemain() const { return FLaterRunsRemain; }
  bool FLaterRunsRemain = false;
  // The runs after the item that BelowLaterRun judges its feeds against
  // (one of several that finish the same layers over the same span), and
  // the span their layers cover: found once an item, not for every move.
  // Of each of its layers that is an outside one without a gap, the span
  // it covers and the highest it reaches: a path wholly above one of them
  // lies deep in nothing the run finishes, and needs no closer look.
  struct Over {
    double From, To, Top;
  };
  struct LaterRun {
    const Run* Of;
    double First, Last;
    std::vector<Over> Overs;
  };
  const std::vector<LaterRun>& LaterRuns() const {
    return FLater.Item == FItem && FLater.Runs == FRuns.size() ? FLater.List : FindLaterRuns();
  }
  const std::vector<LaterRun>& FindLaterRuns() const;
  // Above: a height at or above which a path passes every later run on the
  // first look, wherever it lies along the profile (one of the run's
  // layers covers all it finishes, and no higher); found with the runs.
  mutable struct {
    size_t Item = static_cast<size_t>(-1) - 1, Runs = 0;
    std::vector<LaterRun> List;
    double Above = 0;
  } FLater;
  // Whether a straight move keeps that high all along: BelowLaterRun would
  // pass it, and need not be asked (most of a two-tool run's moves of the
  // tool that follows the higher layer).
  bool AboveLaterRuns(const machining::Move& m) const {
    return m.motion <= 1 && FDoor.LowestOf(m.from, m.to) >= (LaterRuns(), FLater.Above);
  }
  bool FCentre = false;                    // a tailstock holds the part's end
  const double& FLength;                   // the stock's, along the profile
  // Where the chuck cannot hold the stock, why: the first read refuses it.
  machining::Fault FNotHeld;
  // The post's tool-change clearance, in the listing's unit.
  const double& FToolChangeClearance;
};
