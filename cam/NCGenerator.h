#pragma once
// The state of one NC generation, shared by the frame and its runs. Only the
// generator's own units include this.
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "cam/CamData.h"
#include "cam/Listing.h"
#include "cam/Model.h"
#include "cam/Compilation.h"
#include "cam/Template.h"
#include "cam/WayPlanner.h"
#include "classlib/SysUtils.h"

class TStrings;

// Ends a generation after its error line has been emitted.
class EGenerationStop {
public:
  explicit EGenerationStop(String text) : Text(std::move(text)) {}
  String Text;
};

// The generator's way planner. What it knows besides the stock (the
// setup's door, the reference point, the tools, the layers and the
// fixtures) the generator asks of it here; its answers about the stock
// only of the planner Asked hands back, which first has the listing read
// the lines written so far into the model: no question finds the stock as
// an earlier line left it.
class TGeneratorWays {
public:
  TGeneratorWays(const machining::Setup& setup, TListing& listing) : FPlanner(setup), FListing(listing) {}
  const TWayPlanner& Asked() {
    if (FListing.Model() && FListing.Model()->Active()) FListing.ReadWaitingLines();
    return FPlanner;
  }
  // The same without reading the lines written since the check last read
  // them: the model answers as the listing stood then (a feed after them
  // may seem to take material they took). Asked of every feed of a run,
  // it leaves the check's batches as they are: a feed's depth is judged
  // from the run's path on both sides of it.
  const TWayPlanner& AskedAsLastRead() const { return FPlanner; }
  // Where tool A stands the listing's reader tells.
  void Begin(const TMaterialExtent& material) {
    FPlanner.Begin(material);
    FPlanner.SetReader(&FListing.Reader());
    FListing.SetTwoTools(false);
  }
  // The planner answers from the listing's model, once there is one.
  void UseTheListingsModel() { FPlanner.SetModel(&FListing.Model().Whole()); }
  // The lines from here on move tool A with tool X: the planner plans both
  // tools' ways, the listing's check reads both.
  void SetTools(bool twoTools) {
    FPlanner.SetTools(twoTools);
    FListing.SetTwoTools(twoTools);
  }
  void SetToolChanges(bool changes) { FPlanner.SetToolChanges(changes); }
  Extended ToolAHeight() const { return FPlanner.ToolAHeight(); }
  bool TwoTools() const { return FPlanner.TwoTools(); }
  const TWayPoint& Home() const { return FPlanner.Home(); }
  Extended Clearance() const { return FPlanner.Clearance(); }
  Extended StockAlong() const { return FPlanner.StockAlong(); }
  Extended StockAway() const { return FPlanner.StockAway(); }
  const machining::Door& Door() const { return FPlanner.Door(); }
  bool InsideLayer(const oLCObject& layer) const { return FPlanner.InsideLayer(layer); }
  bool AcrossTheProfile(const TWayPoint& end, const TWayPoint& out) const { return FPlanner.AcrossTheProfile(end, out); }
  bool LeavesCornerOfThePart(const TWayPoint& end, const TWayPoint& out) const {
    return FPlanner.LeavesCornerOfThePart(end, out);
  }
  String LeadInFault(const TWayPoint& point, const TWayPoint& onPart, bool right) const {
    return FPlanner.LeadInFault(point, onPart, right);
  }

private:
  TWayPlanner FPlanner;
  TListing& FListing;
};

// The generator writes its compilation's listing through TListing, which
// owns the model the lines are read into, and judged, before the generator
// (or its planner) asks the model about the stock.
class TNCGenerator {
public:
  // A compilation of `setup`, which must outlive the generator.
  TNCGenerator(TStrings& output, const TCompileFeedback& feedback, const machining::Setup& setup)
      : FListing(output, setup), FFeedback(feedback), FSetup(setup), FDoor(setup.Turning), FPlanner(setup, FListing) {}

  TCompileResult Compile(const oLCObjects& layers, const String& drawingPath, const String& programNumber);
  // What a reader of the listing needs beside its words (see TCompileResult).
  bool AssumesDiameters() const { return FAssumeDiameters; }
  const std::vector<TToolDistance>& ToolDistances() const { return FToolDistances; }
  // What the check tells of items that were written: feed moves that met
  // no material, each naming its item.
  const std::vector<String>& Notices() const { return FNotices; }

private:
  // ---- the frame -------------------------------------------------------
  String Message(Integer n) const;
  void ShowProgress();
  // Adds the line to the listing: the tool may stand elsewhere after it.
  void EmitProgramLine(std::u16string_view line) {
    FWrittenAtKnown = false;
    FListing.Write(line);
  }
  // The expanded line into `out`; a variable nothing publishes fails the
  // generation.
  void Expand(const String& line, String& out);
  // The same unless the line may refuse the program (false, nothing
  // expanded); `expanded` views the line until the next expansion (see
  // ExpandTemplateLineUnlessRefuses).
  bool ExpandUnlessRefuses(const String& line, String& out, std::u16string_view& expanded);
  [[noreturn]] void FailUnknownVariable(const String& line, const EUnknownVariable& e);
  void ExpandAndEmit(const String& line);
  // Expands a line and emits it; a line that expands to a refusal ('!')
  // ends the generation instead.
  void EmitExpanded(const String& line);
  // A refusal's reason (the expanded text after its '!', stored in
  // capitals, its parameter names marked) as a sentence in the user's
  // words, each parameter named by its caption.
  String RefusalInUserWords(const String& text) const;
  // The caption of the parameter of that variable name: of the item being
  // expanded, else of the program's or the catalogue's first that has it.
  String ParameterCaption(const String& name) const;
  void ExpandAndEmitLines(const TPosLines& lines);
  // Emits message 100 followed by the refusal, then ends the generation.
  // The error line carries no sequence number: it can never pass for an NC
  // line. `text` is the reason alone (a leading " - " is dropped): the
  // refusal names the item being written by its place and caption, "Item
  // 4, Roughing pass: ...", or the start or end code.
  [[noreturn]] void Fail(const String& text);
  // Fails where the planner finds no way for the item's lines: the
  // item's lines written so far go first, as the check's refusal leaves
  // them out.
  [[noreturn]] void RefuseWay(const String& why);
  // Takes back the lines the current item (or the end code) wrote so far.
  void DropItemLines();
  // The reason with the item (or the start or end code) it belongs to in
  // front, as the user reads it.
  String Refusal(const String& text) const;
  // Publishes a drawing point under the names of the machine's Z and X: in
  // face turning the drawing's x is the machine's X and its y the Z.
  void PublishPoint(const String& zName, const String& xName, const oMyPoint& p);
  // The same through references a run keeps for every line it writes.
  void PublishPoint(TVariableRef& z, TVariableRef& x, const oMyPoint& p);
  // The reference point, as HomeZ and HomeX.
  void PublishHome();
  // Expands a move template of a run after checking that it exists and that
  // the feed and speed it writes are real ones.
  // `from` is the point the move starts from (a drawing point), when the
  // run knows it.
  void ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind,
                         const oMyPoint* from = nullptr);
  // Where a move leaves the tool: EndZ, EndX and EndA as the variables held
  // them when it was written, which tells how their words wrote them.
  using TWrittenPosition = std::array<THeldValue, 3>;
  // The variable's value, or `value` in its format, as the listing writes
  // it, into `written`; no word when it has none.
  void WrittenValue(TVariableRef& variable, const Extended* value, TWrittenNumber& written) const;
  TWrittenNumber WrittenValue(TVariableRef& variable, const Extended* value = nullptr) const {
    TWrittenNumber written;
    WrittenValue(variable, value, written);
    return written;
  }
  // The variable's value, or `value` in its format, as it stands for its
  // word.
  THeldValue HeldValue(TVariableRef& variable, const Extended* value = nullptr) const {
    const Integer i = variable.Index();
    if (i < 0) return {};
    const oVariable& entry = CamData.Variables[static_cast<size_t>(i)];
    return {true, value ? static_cast<double>(*value) : entry.Value, entry.SizeZa};
  }
  void PublishedMoveEnd(TWrittenPosition& end) const {
    end[0] = HeldValue(FVars.EndZ);
    end[1] = HeldValue(FVars.EndX);
    end[2] = HeldValue(FVars.EndA);
  }
  // Emits the move of the published move variables, unless it ends where
  // the tool stands: at the last move's end, or (after any other line) at
  // `from` when given.
  void EmitMove(const String& moveTemplate, const oMyPoint* from);
  void CheckMoveValues(const PosMacro& macro, const String& moveTemplate);
  void BuildLayerCopies(const oLCObjects& layers);
  // Gives the check the layers the program's runs follow, item by item.
  void TellTheCheckTheRuns(const oITMItems& items);
  // Layer n (1..10) of the copies; a number outside or an empty layer fails.
  const oLCObject& UsableLayer(Integer n, const String& variable);
  void RunMacro(const PosMacro& macro);
  // Takes the items' parameters (`parameterNames`, in capitals) out of the
  // variable table: back to their value in `beforeItems` (the table before
  // any item was loaded), or gone where it had none.
  void ForgetParameters(const std::set<String>& parameterNames, const oVariables& beforeItems);

  // ---- the compilation's steps, in their order ---------------------------
  // Resets what a compilation keeps: the tool at the reference point, the
  // reader of the listing, the material's extent, the progress.
  void BeginCompilation(const oLCObjects& layers);
  // A definition file or catalogue that had malformed lines fails.
  void RefuseFaultyDefinitions();
  // Sequence numbers that would not grow fail; the counter starts.
  void StartSequenceNumbers();
  // A program item in the other unit, or a value outside its range or a
  // mandatory one left empty, fails naming the item.
  void CheckParameterValues(const oITMItems& items);
  // The drawing's unit and mode as the post reads them: Inch and Facing,
  // each 1 or 0.
  void PublishDrawingMode();
  // The drawing's mode, the thread infeed, the program number and file name.
  void PublishProgramValues(const String& drawingPath, const String& programNumber);
  // False where the post-processor has no start code.
  bool EmitStartCode();
  // The check over the part the runs follow, told the runs and the start
  // code's lines; answers the layers of that part.
  std::vector<const oLCObject*> StartTheCheck(const oITMItems& items);
  // The listing replaced by the refusal of an item whose macro is missing.
  TCompileResult RefuseMissingMacro(const oITMItem& item);
  // Writes one item with its macro and checks its lines.
  void CompileItem(const oITMItem& item, const PosMacro& macro, const TMaterialExtent& profiles);
  // What an item learns of the material the listing has left: its height,
  // between a thread's ends too, and the stock's size.
  void PublishMaterialLeft(const oITMItem& item, const TMaterialExtent& profiles);
  // Refuses a groove or a thread of the catalogue (which cut from outside)
  // given a diameter inside a bore, saying which run cuts it inside.
  void RefuseInsideCycle(const oITMItem& item);
  // Nothing where the post-processor has no end code.
  void EmitEndCode();

  // ---- where the tool stands -------------------------------------------
  // Where the approach point of the run's layer, or the lead-in from it
  // to the part, meets the bar held in the spindle or comes closer to the
  // chuck or the tailstock than the post's clearance: the refusal, naming
  // the point as the Points window does and a value that keeps clear;
  // else empty.
  String LeadInFault() const;
  // The levels of the approach points of the macro's layer.
  std::vector<Extended> ApproachLevels() const;
  // Which approach point of the run's layer a cycle start at `start` takes
  // its height from (the one of the two at that height, not the reference
  // point's): which of them it is; else Nothing.
  machining::Named StartHeightFrom(const TWayPoint& start) const;
  // The levels the way home from where the tool stands may run at: the
  // tool's, the reference point's, an approach point's and tool A's, none
  // nearer to the material than the tool.
  std::vector<Extended> HomeLevels() const;
  // The same with the tool at the height `toolAway`.
  std::vector<Extended> HomeLevels(Extended toolAway) const;
  // The way home from where the listing leaves the tools: the one a run's
  // step off planned from there, kept (FKeptHome), else planned now.
  TWayPlan WayHome(const TWayPlanner& ways);
  // Publishes ToolZ and ToolX, where the tool stands, AwayZ and AwayX, the
  // point its way to the reference point leaves the material to, and
  // HomeClear, that way's clearance.
  void PublishToolPosition();
  // Publishes ApproachZ and ApproachX, the point a run's way from the
  // reference point to the point it approaches first leaves to, and
  // ApproachClear, that way's clearance.
  void PublishApproach(const PosMacro& macro);
  // The point a run comes to first and the levels its way may run at.
  void PlanApproach(const TWayPlanner& ways, const PosMacro& macro, const TWayPoint& from, TWayPoint& target,
                    std::vector<Extended>& levels) const;
  // The height over `over` a run's first feed starts from: the post's
  // clearance above the material there and above `low`, where the feed
  // goes; no higher than `over` stands.
  Extended ClearAbove(const TWayPlanner& ways, const TWayPoint& over, Extended low) const;
  // Expands a way line of a macro into the legs the planner plans, or
  // refuses the item when no way keeps clear of the material.
  void EmitWay(TWayLine way, const String& line);
  // A run's way in: from its approach on, each straight feed the run writes
  // before it comes within the post's clearance of the material (as the
  // model knows it then) runs through air. Such a feed is left out; the
  // feed that comes within the clearance is reached at rapid, at the point
  // of its path where it does, and written from there: tool A of a
  // two-tool run at its own path's point there too, wherever a way keeps
  // both clear. False where the move is left out.
  bool EnterAtClearance(const String& moveTemplate);
  // The same for a move already expanded; `moveTemplate` null: none of its
  // feeds is held back (the held feeds written as they came).
  bool EnterAlong(const String& text, const String* moveTemplate);
  // The way to a point of the run's path, tool A with tool X: planned into
  // `plan`, and whether it keeps clear. With `everyLegDown`, tool A rides
  // down to a level below it and into a corner with tool X too.
  bool WayToEntry(const TWayPlanner& ways, const TWayPoint& tool, const TWayPoint& p, TWayPlan& plan,
                  bool everyLegDown) const;
  // Where a way goes past the feeds left out, or nowhere; true.
  bool EnterSkipped(const TWayPlanner& ways, const TWayPoint& tool);
  // The way in to the point `t` of the move from x0 to x1 (tool A's from a0
  // to a1), where the run first comes within the clearance: at rapid,
  // tool A with tool X where its way keeps clear.
  bool EnterAtEntry(const TWayPlanner& ways, const TWayPoint& tool, const machining::UH& x0, const machining::UH& x1,
                    const machining::UH& a0, const machining::UH& a1, double t);
  // Feeds of a single tool's way in that run along the material (within
  // the clearance) and take none of it are held back while the run goes
  // on along what it has cut before. Where the run's path then takes
  // material, and they ran farther than the clearance, they are left out:
  // the tool comes at rapid, by a clear way, to a point beside the path
  // at the clearance from the material, and feeds from there to where
  // the path first takes material. Else they are written as they came.
  // `before`: how far the path runs along the material up to x0.
  bool EnterOffPath(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                    const String& moveTemplate, double before, bool fromStart = false);
  // That way in from `tool`, unwritten: the way to the point beside the
  // path into `plan`, the feeds from it into `feeds`; false where none.
  // The first `fresh` of the feeds are new lines; any after them are held
  // feeds written again, which were counted when they were held.
  // `fromStart`: the move finishes the part from x0, where it is come to.
  bool FindOffPath(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                   const String& moveTemplate, double before, const TWayPoint& tool, TWayPlan& plan,
                   std::vector<String>& feeds, size_t& fresh, bool fromStart = false);
  // The feeds of a way in written after its way: the first `fresh` of them
  // counted as new lines.
  void EmitFeedsIn(const std::vector<String>& feeds, size_t fresh);
  // Whether a point beside `qu` on the path, on either side, `off` off it,
  // is come to by a clear way from `tool`: `plan` leads there.
  bool ClearBeside(const machining::Model& material, const TWayPlanner& ways, const machining::UH& qu, Extended off,
                   bool fromStart, const TWayPoint& tool, TWayPlan& plan);
  // Where `qu` lies in a concave corner of the material, whether a point
  // out along the corner's bisector, `off` off the material, is come to
  // by a clear way from `tool`: `plan` leads there.
  bool AlongTheBisector(const machining::Model& material, const TWayPlanner& ways, const machining::UH& qu,
                        Extended off, const TWayPoint& tool, TWayPlan& plan) const;
  // The clear way from `tool` to the point `e` beside the path, `off` off
  // it, into `plan`; false where none is.
  bool WayBeside(const TWayPlanner& ways, const TWayPoint& tool, const TWayPoint& e, Extended off,
                 TWayPlan& plan) const;
  void ReleaseHeld();
  // The run's feed to `p` in its own words, into `feed`: its template
  // expanded with the move's end there; false where the post names no
  // such end.
  bool FeedTo(const String& moveTemplate, const TWayPoint& p, String& feed);
  // How far from `p` a feed so written leaves the tool, as the control
  // reads it; infinite where it reads as no single straight feed.
  double MissedBy(const String& feed, const machining::UH& p);
  // A single tool's feed after its run has taken material: held back
  // where it takes none and finishes no surface of the part (true). A
  // feed that takes material after feeds so held, or finishes the part,
  // farther than the clearance, is come to beside the path as a way in is
  // (EnterOffPath); else the held feeds are written as they came. `from`:
  // where the move starts, as EmitMove has it.
  bool HoldAir(const String& moveTemplate, const oMyPoint* from);
  // HoldAir's straight feed.
  bool HoldFeed(const String& moveTemplate);
  // A feed from x0 to x1 that takes material after held feeds, or that
  // finishes the part (`fromStart`) after feeds along the bar's own skin:
  // where they come before the run's first material, the way in beside
  // the path (EnterOffPath); between two stretches of it, where they run
  // farther than AirWorthLeaving, a step off the material left (as at the
  // run's end) and from there that way in. Written, and the held feeds
  // left out (true); else nothing is written.
  // A straight feed from x0 to x1 (`text`, of `moveTemplate`) that takes
  // material and then runs on through air farther than AirWorthLeaving:
  // written to where its material ends, the rest held as a feed after its
  // material (true); else nothing is written.
  bool SplitAtMaterialsEnd(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                           const String& moveTemplate, const String& text, bool sampled);
  bool EnterAgain(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                  const String& moveTemplate, bool fromStart);
  // Whether the feed from x0 to x1 finishes the part: it runs along the
  // finished part's surface where that is not the bar's own skin.
  bool FinishesThePart(const machining::Model& material, const machining::UH& x0, const machining::UH& x1) const;
  // Whether the feed from x0 to x1 runs along an end element of the run's
  // layer (an approach line) that goes straight on from the finished
  // part's surface beside it, over the stock's length.
  bool AlongALayersEndElement(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                              double tolerance) const;
  void ReleaseAir();
  // At a run's end: feeds held since its last material that run farther
  // than AirWorthLeaving are left out where a way from that material
  // keeps clear (the run then steps off where its material ends), else
  // written as they came; no later feed of the run is held. Whether they
  // were left out: the run's drawn lead-out is then none of its path.
  bool LeaveAir();
  // The same where the run held every feed on its way in: none took
  // material or finished the part, and none is written where the way home
  // keeps clear (true).
  bool LeaveUntouched();
  // How far held feeds must run before they are left out: the clearance
  // on the way off and on the way in, and the model's step.
  double AirWorthLeaving() const;
  // The least depth a feed takes that counts as material: thinner is a
  // word's last digit or the scallop a sampled curve leaves.
  double AirLeast(const machining::Model& material) const;
  // The step a run's entry point is written in, in the drawing's unit: the
  // same point in either unit.
  double EntryPlace() const;
  // Where the feeds after a run's last material are left out: the tool
  // steps off the surface its last feed ran along, by the clearance, to a
  // point from which a way home keeps clear, in a feed of the run's own
  // words (written; true). False: no such step, the feeds are written.
  bool StepOffMaterial();
  // That step, unwritten: the first point off the surface from which
  // `clearFrom` finds a clear way, into `at`, and the feed to it into
  // `feed`; false where none.
  bool FindStepOff(const std::function<bool(const TWayPoint&)>& clearFrom, TWayPoint& at, String& feed);
  // Whether a run that ends at `at`, where its last cut ends, would leave
  // that surface badly: by `step` (the planner's step off) back along the
  // cut, or, without one, by a climb that comes within the clearance of
  // the finished part.
  bool LeavesAlongTheCut(const TWayPoint& at, const TWayPoint* step);
  // Where the last cut is an arc, its chord along the tangent where it
  // ends, into FAirStepFrom and FAirStepTo (once).
  void ChordAlongTheArc();
  // How far a run steps off where its material ends: the clearance and a
  // margin, in whole steps of the entry's place.
  double StepOffLength() const;
  // Where a run standing at `at` in a corner of the material climbs out
  // across the profile towards `out` (the drawn lead-out's end, a drawing
  // point in the profile's terms): the
  // lowest point of that climb clear of the material beside it by the
  // step off, from which a way home keeps clear; else `out`.
  oMyPoint ClimbOutOfCorner(const TWayPoint& at, const oMyPoint& out);
  // Whether a feed runs over the stock beyond the finished part's ends
  // (not outside the stock altogether): the model cannot tell there what
  // it takes, as it gives what stands in front of a feed to the feed
  // before it.
  bool BesideThePartsEnds(const machining::Model& material, const machining::UH& x0, const machining::UH& x1) const;
  // The material's top a grid step either side of position u, the lower
  // of the two: beside a wall, the top of what lies at its foot.
  double LowerTopBeside(const machining::Model& material, double u) const;
  // Holds back the feed `text`, `length` long, to x1: the listing's held
  // feeds; the move after it starts where it would leave the tool, should
  // the feeds be written.
  void Hold(const String& text, const machining::UH& x1, double length, bool entry);
  void SettleHeld() {
    if (FListing.Held().Empty()) return;
    if (FListing.Held().Entry)
      ReleaseHeld();
    else
      ReleaseAir();
  }
  // The point a "<WayTo>" line names, in the profile's terms: its Z and X
  // words (X a diameter) as the line expands; a line without both fails.
  TWayPoint WayToPoint(const String& line);
  // The way's legs, each through a rapid macro; a leg to where the listing
  // already has the tool is left out.
  void EmitWayLegs(const TWayPlan& way);
  // One leg to the point given, along the profile or away from it, tool A
  // with it when asked.
  void EmitRapidLeg(const TWayPoint& to, bool alongProfile, bool withA);
  // Whether a leg along the profile (or away from it) moves along X, the
  // word and the rapid macro it is written with: the profile runs along Z,
  // or along X in face turning.
  bool LegAlongX(bool alongProfile) const { return FDoor.AlongX(alongProfile); }
  // Whether a rapid from `from` to `at` and on to `to` is one straight
  // rapid split at `at`: along one axis, the same way on.
  // `back`: or the way back along it, the point turned at left out.
  bool CarriesOn(const TWayPoint& from, const TWayPoint& at, const TWayPoint& to, bool back) const;

  // ---- contour, 3-D and screw runs -------------------------------------
  void ReadDefaultFeedAndSpeed();
  Extended ElementFeed(const oLCObjectR& e) const { return e.Feed == -1 ? FDefaultFeed : e.Feed; }
  Extended ElementSpeed(const oLCObjectR& e) const { return e.Speed == -1 ? FDefaultSpeed : e.Speed; }
  const String& MoveTemplate(const PosMacro& macro, const oLCObjectR& e, bool forward) const;
  // Expands the template of e walked forward or backward.
  void EmitElementMove(const PosMacro& macro, const oLCObjectR& e, bool forward);
  // Publishes the move variables of e (target its end point when forward)
  // with the C angle, feed and speed given.
  void PublishMove(const oLCObjectR& e, bool forward, Extended cAngle, Extended feed, Extended speed);
  void SetMoveVarsForward(const oLCObjectR& e);
  void SetMoveVarsReverse(const oLCObjectR& e);
  void RunContour(const PosMacro& macro, bool forward);
  // Whether a run walking the layer that way ends in an inner corner of
  // the finished part, out of which the drawn lead-out (the approach
  // element at its far end, straight and clear of the part) leaves.
  bool EndsInACorner(const oLCObject& layer, bool forward) const;
  // The same in a corner of the material as the run leaves it (a face of
  // the stock or the bar beside the profile's end): no rapid leaves it
  // keeping the post's clearance, the drawn lead-out, straight and cutting
  // nothing, does.
  bool EndsInACornerOfTheMaterial(const oLCObject& layer, bool forward);
  // Whether the drawn lead-out (walking the layer that way) runs straight
  // down the end face the profile ends at, towards the axis (in face
  // turning, towards the disc's back): the face the drawing asks finished,
  // whatever stands beside it (a roughing outline's allowance, which the
  // run takes).
  bool LeadsDownItsEndFace(const oLCObject& layer, bool forward) const;
  // Whether the tool, standing at `end` in a corner of the material as the
  // listing has left it, leaves it along the straight lead-out to `out`,
  // which cuts nothing (drawing points, in the profile's terms).
  bool LeadsOutOfACorner(const oMyPoint& end, const oMyPoint& out);
  // The same, `out` brought down to where the climb out of the corner
  // leaves the material beside it clear (ClimbOutOfCorner).
  bool LeadsOutOfACorner(const oMyPoint& end, oMyPoint& out);
  // Whether a run walking an inside layer from its mouth in ends at the
  // foot of the bore's wall with material beside it, deeper along the
  // axis, out of which the drawn lead-out leaves towards the axis.
  bool EndsAtABoresFoot(const oLCObject& layer);
  // A pass (of a 3-D or screw run) that ends in such a corner leaves it
  // along the drawn lead-out, turning the angle it carries on by the
  // lead-out's own: the move to the next pass and the way home then start
  // clear of the faces.
  // Answers whether it did.
  bool LeaveCornerAlongLeadOut(const PosMacro& macro, const oLCObject& layer, bool forward, Extended& angle);
  // Where the run ends on a face that a way climbing off it would run
  // along: where it stands (`end`) and the point a feed off it reaches,
  // clear by the post's clearance (drawing points, in the profile's terms).
  bool EndsOnAFace(oMyPoint& end, oMyPoint& off);
  // A run's pass ends so: it feeds off that face before any rapid, at the
  // feed and speed of its last element `last`, the angle it carries kept.
  // `leftOut`: the lead-out drawn at that end, which the run did not
  // follow (none: it followed it, or there is none); a step off in its
  // place is told in the item's notices.
  void StepOffEnd(const PosMacro& macro, const oLCObjectR& last, Extended angle, const oLCObjectR* leftOut = nullptr);
  void TellLeadOutReplaced(const oLCObjectR& leadOut, const oMyPoint& end, const oMyPoint& off);
  Integer ScrewCount();
  void Run3D(const PosMacro& macro, bool left);
  void RunScrew(const PosMacro& macro, bool left);

  // ---- OCI runs ----------------------------------------------------------
  void RunOci(const PosMacro& macro, bool backward);
  // Publishes StartZ and StartX, where tool X stands at the run's first
  // step, before the start section that brings the tools there.
  void PublishOciStart(bool backward);
  // Where tool A's path begins at a two-tool run's first step (its height,
  // the profile's terms), found with StartZ and StartX; NaN where tool A
  // then stands beyond its layer's ends, or the run has no such start.
  Extended FOciFirstA = std::numeric_limits<Extended>::quiet_NaN();
  // Tool A's height on the approach's way down: its first height and the
  // clearance, no nearer the material than the clearance, in whole steps
  // of the entry's place; NaN where it has none or nothing keeps clear.
  Extended ToolAApproachHeight(const TWayPlanner& ways, const TWayPoint& over, Extended level) const;
  // A two-tool run's approach from its level on, kept back until the run
  // knows where its way in goes (Has): where that is beside its path, the
  // way goes there from the level, not by the approach point. Written
  // where the run finds no such way.
  struct THeldApproach {
    bool Has = false;
    TWayPlan Plan;
  } FHeldApproach;
  void EmitHeldApproach();
  struct TOciRun;
  // Before a two-tool run's first material, both tools come beside the
  // path where it begins, where a clear way leads there; the approach's
  // legs held back are written where none does.
  void EnterOciHead(TOciRun& run);
  // Where the walked tool's steps end: a single tool's climb out of a
  // corner, the walked tool up its layer's last line across the profile,
  // the feed off a face the run ends on. `leadOut`: the run has its own.
  void EndOciRun(TOciRun& run, const oLCObject& walked, bool leadOut, bool backward);
  // What sampling a layer at one Z found: a height of its own there (Fresh),
  // the last one kept (Has alone), or none.
  struct TOciSample {
    bool Has = false;
    bool Fresh = false;
    Extended Height = 0;
  };
  void StepOciSegment(TOciRun& run, const oLCObjectR& segment, bool backward);
  // Refuses a run whose walked tool would have to run on beyond its layer's
  // end (`lead`, in drawing terms, walked before the contour or `after` it)
  // through the stock for the other tool to finish its layer.
  void CheckOciLead(const oLCObjectR& lead, bool after, bool backward, Integer walkedLayer, Integer sampledLayer);
  void EmitOciStep(TOciRun& run, const oMyPoint& p);
  // From the foot of the other tool's climb (`at`), the climb, or as much
  // of it as the run's stop there writes.
  void EmitOciClimb(TOciRun& run, const oMyPoint& to, Extended toZ, TOciSample at);
  // The walked tool up the last line of its layer where that runs across
  // the profile (no lead-out of the run follows it).
  void FollowOciLeadOut(TOciRun& run, const oLCObject& walked, bool backward);
  // A face-turned two-tool run whose walked tool stops short of its layer's
  // start (`walked`, kept from the cut on in `kept`, `dropped` the rest),
  // where the other tool, `td` apart, would pass the axis: refused unless
  // what it leaves there is open already.
  void KeepClearOfTheAxis(const oLCObject& walked, const oLCObject& kept, const oLCObject& dropped,
                          Integer walkedLayer, bool backward, Extended td);
  void SampleOci(TOciRun& run, Extended sampleZ, TOciSample& sample);
  // Where a two-tool run's material ends (the walked tool's path the
  // elements `order`, as walked): from the run's end back, the last point
  // at which either tool takes material. The run stops there (run.Stops)
  // where what comes after runs farther than AirWorthLeaving. With it,
  // where neither tool takes material nor finishes the part before its
  // first material, farther than AirWorthLeaving from where a tool first
  // comes within the clearance: run.Head; and between two stretches of
  // it, farther than AirWorthLeaving: run.Gaps, in the order walked, each
  // a stop of the run before its tail's. Found once, before the run's
  // first step.
  void FindOciTail(TOciRun& run, const std::vector<const oLCObjectR*>& order);
  // The look FindOciTail makes along the run (OCIRun.cpp).
  struct TOciScan;
  // Where the run stops (its material ends): both tools step off the
  // surfaces they stand on by the clearance, in one line of the run, to
  // where a way on keeps clear (tool X there, tool A at the height the
  // step leaves it): the way home (`home`, kept in FKeptHome), else the
  // way in beside the path after the run's next gap (run.Entry) (true);
  // false where none does, nothing written.
  bool StepOciToolsOff(TOciRun& run, bool home);
  // That way on from x, tool A at aHeight, planned; whether it keeps clear.
  bool WayOnFrom(TOciRun& run, bool home, const TWayPoint& x, Extended aHeight);
  // The run's next stop: the start of its next gap, else its tail's.
  void NextOciStop(TOciRun& run);
  // Both tools at rapid from where they stand (tool X at `x`, tool A at
  // the height `aHeight`) beside the path where the run's head ends
  // (`head`), else where its next gap ends, and one feed of the run from
  // there to its point: planned into run.Entry (true), or false where no
  // clear way leads there.
  bool PlanOciEntry(TOciRun& run, bool head, const TWayPoint& x, Extended aHeight);
  // That way and feed, written; the run's steps up to the feed's point
  // are then left out.
  void EmitOciEntry(TOciRun& run);
  // Emits one line: the walked tool at p, the other layer as sampled at Z.
  void EmitOciLine(TOciRun& run, const oMyPoint& p, Extended sampleZ, const TOciSample& sample);

  // ---- selection runs ----------------------------------------------------
  void CheckSelection(Extended s, Extended e);
  Integer FindSelectionElement(Extended limit, bool isStart, bool forward) const;
  void RunSelection(const PosMacro& macro, Extended s, Extended e);
  // Publishes StartZ and StartX, the contour point at the selection's start.
  void PublishSelectionStart(Extended s, Extended e);
  void PublishSelectionMove(const oLCObjectR& working, bool toEnd);
  // Whether a single tool's selection from s to e, along straight
  // elements outside any bore, would take no material and finish no
  // surface of the part anywhere (the model knows the material and the
  // part): such a run has nothing to cut, and comes and goes nowhere.
  bool SelectionCutsNothing(Extended s, Extended e);
  // Whether every stretch of the arc is one `idle` says a feed takes
  // nothing along, nor finishes the part on.
  bool ArcIdle(const oLCObjectR& arc, double least,
               const std::function<bool(const machining::UH&, const machining::UH&)>& idle) const;
  // Feeds off the selection's end where the material beside it would
  // hem in the way home.
  void LeadOutOfSelection(const PosMacro& macro, const oLCObjectR& last, bool forward, bool inside);
  // Where an inside selection's start can be come to along the axis by
  // no way at all (the stock is closed in front of it), what to do first:
  // empty where a way exists or the selection is no inside one.
  String SelectionBoreFault(const TWayPlanner& ways) const;

  // Where the listing so far leaves the tool, in the profile's terms.
  TWayPoint ToolInProfile() const { return FPlanner.Door().InProfile<TWayPoint>(FListing.ToolZ(), FListing.ToolX()); }
  // Before the generator or its planner asks the model about the stock,
  // the lines written so far read into it, so that its answer is the stock
  // as the listing so far leaves it; answers the planner, the only one
  // that answers about the stock.
  // Without a stock the model has nothing to take them into: they are
  // judged with the item's end.
  const TWayPlanner& ReadBeforeAsking() { return FPlanner.Asked(); }

  // The listing: its lines, its reading, the feeds it holds, its model and
  // check.
  TListing FListing;
  const TCompileFeedback& FFeedback;
  // The listing's model, as the generator may ask it (what it is, not
  // what it knows of the stock).
  const TGeneratorModel& Model() const { return FListing.Model(); }

  // Where the last line left the tool, when it was a run's move
  // (FWrittenAtKnown): FEnds[FWrittenAt]. The move being written is written
  // into the other one and compared with it in place.
  bool FWrittenAtKnown = false;
  size_t FWrittenAt = 0;
  std::array<TWrittenPosition, 2> FEnds;
  // A run's way in (EnterAtClearance): from its approach to its first feed
  // written; where feeds through air were left out, where the last of
  // them would have left each tool (the profile's terms).
  bool FEntering = false;
  bool FEnterSkipped = false;
  // The last way leg EmitRapidLeg wrote (Written: a line was written):
  // which axis its word moves, whether tool A rode with it, where it
  // began; and the leg the listing keeps back, a single tool's last.
  struct TLegWritten {
    bool Written = false;
    bool AlongX = false, WithA = false;
    TWayPoint From;
    bool MayTurnBack = false;   // a leg back along it may be merged too
  } FLastLeg, FKeptLeg;
  machining::UH FEnterFrom, FEnterFromA;
  // A single tool's run holds feeds back in the listing (Hold): on its way
  // in, those along the material that take none of it (EnterAlong;
  // Entry), from where the first comes within the clearance; once it has
  // taken material, those since its last material that take none and
  // finish no surface of the part (HoldAir).
  // The way home a two-tool run's step off found clear, from where the
  // step leaves tool X (tool A at AHeight), at the levels given: the
  // listing leaves the tools there until a way moves them.
  struct TKeptHome {
    bool Has = false;
    TWayPoint From;
    Extended AHeight = 0;
    std::vector<Extended> Levels;
    TWayPlan Plan;
  } FKeptHome;
  // Whether the run's feeds are watched (a single tool's, in longitudinal
  // turning), whether it has taken material, and whether its feeds before
  // its first material are held (not where its drawn way in starts at the
  // stock and is kept).
  bool FAirWatch = false, FAirArmed = false, FAirBefore = true;
  // Whether the way in has just come in beside the path for the feed that
  // is next written because that feed takes material: the feed is then the
  // run's first material, however thin, whatever a later feed must take to
  // count as material.
  bool FAirEnteredFor = false;
  // The last feed that took material or finished the part: its template
  // (a straight feed's; none after an arc) and its ends, which tell the
  // way off the surface where the material ends.
  const String* FAirStep = nullptr;
  machining::UH FAirStepFrom, FAirStepTo;
  // Whether that feed stands for an arc: its ends a short chord along the
  // arc's tangent where it ends, written with the run's straight template;
  // the chord is worked out from the arc (FAirStepArcOf, walked forward or
  // back: FAirStepArcFrom, the end its move starts at) only where a step
  // off asks for it.
  bool FAirStepArc = false;
  const oLCObjectR* FAirStepArcOf = nullptr;
  const oMyPoint* FAirStepArcFrom = nullptr;
  // The element a contour writes last (an arc's move starts at one of its
  // ends, as the contour walks it).
  const oLCObjectR* FArcElement = nullptr;
  // The variables every move publishes or reads.
  struct TMoveVariables {
    TVariableRef EndZ{u"EndZ"}, EndX{u"EndX"}, EndA{u"EndA"}, EndC{u"EndC"};
    TVariableRef CtrI{u"CtrI"}, CtrJ{u"CtrJ"}, Rad{u"Rad"};
    TVariableRef Feed{u"Feed"}, Speed{u"Speed"};
  };
  mutable TMoveVariables FVars;
  String FExpanded;                 // the template line expanded, kept from line to line
  Extended FCAccumulator = 0;
  Extended FDefaultFeed = -1;
  Extended FDefaultSpeed = -1;
  // The layers the runs follow (from 0): the caller's, or where one has
  // gaps between its elements, a copy with the gaps closed. The caller's
  // layers outlive the compilation.
  const oLCObject& LayerAt(size_t index) const { return *FLayerOf[index]; }
  std::array<const oLCObject*, 10> FLayerOf{};
  oLCObjects FClosedLayers;
  // A two-tool run's layers drawn from right to left, turned round for the
  // run's item, and the layers they stand in for.
  oLCObjects FTurnedLayers;
  std::array<const oLCObject*, 10> FTurnedFrom{};
  void TurnLayersLeftToRight();
  // The layer as the user drew it, turned or not.
  const oLCObject& DrawnLayer(size_t index) const {
    return FLayerOf[index] == &FTurnedLayers[index] ? *FTurnedFrom[index] : *FLayerOf[index];
  }
  // Whether the move template checked last writes the feed and the speed.
  struct {
    const String* Template = nullptr;
    size_t Size = 0;
    bool Feed = false, Speed = false;
  } FTokensOf;
  Integer FMacroLayer = 1;
  bool FAssumeDiameters = false;
  std::vector<TToolDistance> FToolDistances;
  std::vector<String> FNotices;
  String FCurrentMacro;             // the definition file's macro being expanded
  const oITMItem* FCurrentItem = nullptr;   // its program item; none in start and end code
  // Outside the items, the message that names the start or the end code
  // (0: neither); read only when a refusal names it.
  static constexpr Integer kStartCodePart = 724, kEndCodePart = 725;
  Integer FCurrentPart = 0;
  // The compilation's setup, and its door between the drawing's points
  // (the profile's terms) and the machine's.
  const machining::Setup& FSetup;
  const machining::Door& FDoor;
  TMaterialExtent FMaterial;
  const PosMacro* FRunMacro = nullptr;      // the run macro being expanded
  // A two-tool run: its ways move tool A with tool X (from its approach
  // on, see FPlanner), where the listing's reader places it.
  bool FItemTwoTools = false;               // the item is a two-tool run
  // Plans every way against the model.
  TGeneratorWays FPlanner;
  Integer FProgressPosition = 0;
  Integer FProgressMax = 0;
  // The first element feed and speed of a selection run.
  Extended FFirstFeed = -1;
  Extended FFirstSpeed = -1;
  // The selection being compiled cuts nothing: its way in and its moves
  // are left out.
  bool FSelectionIdle = false;
};

// A layer number read from a variable, rounded; values far outside any
// layer give -1 without passing through an integer conversion.
Integer LayerNumberOf(Extended value);

// Publishes a numeric value: sets the variable when it exists, else adds it
// with the format given.
void PublishVariable(const String& name, Byte sizePred, Byte sizeZa, Extended value);
// The same through a reference that keeps where the variable stands: a
// run publishes several values for every line it writes.
void AddPublishedVariable(const TVariableRef& variable, Byte sizePred, Byte sizeZa, Extended value);
inline void PublishVariable(TVariableRef& variable, Byte sizePred, Byte sizeZa, Extended value) {
  const Integer i = variable.Index();
  if (i >= 0)
    CamData.Variables[static_cast<size_t>(i)].Value = static_cast<double>(value);
  else
    AddPublishedVariable(variable, sizePred, sizeZa, value);
}

inline void TNCGenerator::PublishPoint(TVariableRef& z, TVariableRef& x, const oMyPoint& p) {
  Extended machineZ = 0, machineX = 0;
  FDoor.Machine(p.x, p.y, machineZ, machineX);
  PublishVariable(z, 4, 3, machineZ);
  PublishVariable(x, 4, 3, machineX);
}
