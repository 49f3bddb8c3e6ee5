// The check reads a listing as the control does and holds the material as
// the lathe does: a bar from which a drill takes only its hole, both tools
// of a two-tool run, and no line it cannot read. In both turning modes and
// both units; what compiles also passes the interpreter.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "ModelParts.h"
#include "NCTestSupport.h"
#include "cam/Backplot.h"
#include "cam/ListingCheck.h"
#include "cam/SendListing.h"
#include "core/Language.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"

using namespace nc_test;
using machining::Move;
using machining::ZX;

namespace {

// Plain moves in radii at a point given in machine terms, a feed of the
// same, a run along a layer, a line written without blanks, one with a
// word the control refuses, and a two-tool run that places tool A (or
// not) before it moves along the profile.
const std::string kPost =
    "name Plain\nNumber N\nDefOCI 1\nBeginVar\nEndZ>4.5\nEndX>4.5\nEndA>4.5\nBeginZ>4.5\nBeginX>4.5\nEnd\n"
    "BeginMacro\nStartCode\n%\nG18 G40 G80 G90 G95 G97\n#(<Inch>;=;1){G20}ELSE{G21}\nG08\nT1 M06\nG97 S500 M03\nEnd\n"
    "BeginMacro\nEndCode\nM05\nM30\n%\nEnd\n"
    "BeginMacro\nRapid\nG00 X<PosX> Z<PosZ>\nEnd\n"
    "BeginMacro\nCut\nG01 X<PosX> Z<PosZ> F0.1\nEnd\n"
    "BeginMacro\nTight\nG00Z<PosZ>\nEnd\n"
    "BeginMacro\nTightX\nG00X<PosX>\nEnd\n"
    "BeginMacro\nTimes\nG00 X<PosX>*2 Z<PosZ>\nEnd\n"
    "BeginMacro\nToolA\nG00 A<PosX>\nEnd\n"
    "BeginMacro\nThread\nG00 X<PosX> Z<PosZ>\n"
    "G76 P1.5 Z0 I-<1>-<Inch>*<0.96063> J<0.2>-<Inch>*<0.19213> K<0.92>-<Inch>*<0.88378> R1.5 Q29.5 H1\nEnd\n"
    "BeginMacro\nThreadAt\nG00 X<PosX> Z<PosZ>\nG76 P1.5 Z<ThEnd> I<ThI> J<ThJ> K<ThK> R1.5 Q29.5 H1\nEnd\n"
    "BeginMacro\nFollow RUN\n<StartSection>\nG00 Z<BeginZ>\nG00 X<BeginX>\n<EndOfStartSection>\n"
    "<line>\nG01 X<EndX> Z<EndZ> F0.1\n<Cw>\nG03 X<EndX> Z<EndZ> R<Rad> F0.1\n<Ccw>\nG02 X<EndX> Z<EndZ> R<Rad> F0.1\n"
    "<FinalizeSection>\n#(<Facing>;=;1){G00 Z<HomeZ> }ELSE{G00 X<HomeX> }\n#(<Facing>;=;1){G00 X<HomeX> }ELSE{G00 Z<HomeZ> }\n"
    "<EndOfFinalize>\nEnd\n"
    "BeginMacro\nPlaced OCI RUN\n<StartSection>\nG00 A<HomeX>\nG00 Z<BeginZ> A<HomeX>\nG00 X<BeginX> A<BeginX>\n"
    "<EndOfStartSection>\n<OCI>\nG01 X<EndX> Z<EndZ> A<EndA> F0.1\n<FinalizeSection>\nG00 X<HomeX> A<HomeX>\n"
    "G00 Z<HomeZ>\n<EndOfFinalize>\nEnd\n"
    "BeginMacro\nUnplaced OCI RUN\n<StartSection>\nG00 Z<BeginZ>\nG00 X<BeginX> A<BeginX>\n"
    "<EndOfStartSection>\n<OCI>\nG01 X<EndX> Z<EndZ> A<EndA> F0.1\n<FinalizeSection>\nG00 X<HomeX> A<HomeX>\n"
    "G00 Z<HomeZ>\n<EndOfFinalize>\nEnd\n"
    "BeginMacro\nPlacedAlong OCI RUN\n<StartSection>\nG00 Z<BeginZ> A<HomeX>\nG00 X<BeginX> A<BeginX>\n"
    "<EndOfStartSection>\n<OCI>\nG01 X<EndX> Z<EndZ> A<EndA> F0.1\n<FinalizeSection>\nG00 X<HomeX> A<HomeX>\n"
    "G00 Z<HomeZ>\n<EndOfFinalize>\nEnd\n";

struct Step {
  const char16_t* macro;
  double z, x;   // machine Z and radius (in face turning too), in millimetres
  const char16_t* caption;
};

// Compiles the steps on the stock (100 long and 40 across, or 100 in radius
// and 20 thick), the reference point Z130 X30 (face turning: Z30 X130).
// The chuck and the tailstock the drawing shows (whole millimetres, both
// halves; none: empty).
struct Outlines {
  Outlines(std::vector<TPoint> s = {}, std::vector<TPoint> t = {}) : spindle(std::move(s)), tailstock(std::move(t)) {}
  std::vector<TPoint> spindle, tailstock;
  String spindleName, tailstockName;   // as the preferences list them
};

Generated Compile(const std::vector<Step>& steps, bool face, bool inch, double offset = 0, double layer1 = 15,
                  const Outlines& outlines = {}) {
  const double unit = inch ? 25.4 : 1;
  std::vector<oITMItem> program;
  for (const Step& s : steps) {
    oITMItem item = String(s.macro).ends_with(u"OCI RUN")
                        ? Item(s.macro, {{u"LayerX", 1, true}, {u"LayerA", 2, true}, {u"ToolDiferenc", offset / unit}})
                    : String(s.macro).ends_with(u"RUN") ? Item(s.macro, {{u"Layer", 1, true}})
                                                        : Item(s.macro, {{u"PosZ", s.z / unit}, {u"PosX", s.x / unit}});
    item.Caption = s.caption;
    program.push_back(item);
  }
  const oWHCad stock = face ? oWHCad{100 / unit, 20 / unit} : oWHCad{100 / unit, 40 / unit};
  TDrawingMode mode{inch, face, stock};
  mode.Spindle = outlines.spindle;
  mode.Tailstock = outlines.tailstock;
  mode.SpindleName = outlines.spindleName;
  mode.TailstockName = outlines.tailstockName;
  return Generate(program, Layers(Flat(layer1 / unit), Flat(16 / unit)), u"/parts/p.dw1", u"1", {}, oMyPoint{130 / unit, 30 / unit},
                  mode);
}

// The refusal names the item's caption and says `why`, and nothing of the
// listing goes out; what compiles passes the interpreter and cuts what the
// model cuts.
void ExpectOutcome(const Generated& g, bool face, bool inch, const std::string& refused, const std::string& why) {
  if (!refused.empty()) {
    EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
    const std::string text = ToUtf8(g.Result.ErrorText);
    EXPECT_NE(text.find(", " + refused + ": "), std::string::npos) << text;
    EXPECT_NE(text.find(why), std::string::npos) << text;
    // Depths in the listing's unit, beside its coordinates.
    if (why.find("runs") != std::string::npos) {
      EXPECT_NE(text.find(inch ? " in deep" : " mm deep"), std::string::npos) << text;
    }
    return;
  }
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
  const double unit = inch ? 25.4 : 1;
  const ZX start = face ? ZX{30 / unit, 130 / unit} : ZX{130 / unit, 30 / unit};
  const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
  ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
  const double top = (face ? 20 : 20) / unit;
  interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100 / unit, top, 0.01 / unit), start, face,
                                inch ? 5e-4 : 3e-4);
}

}  // namespace

// A drill on the axis takes its hole and nothing outside it: the tool may
// come back through the hole, never through the bar beside it. On a disc
// the axis is no end face: a rapid along it runs through the material
// like any other, and after a drill it runs through the hole only.
TEST(ListingCheck, ADrillTakesOnlyItsHole) {
  struct Case {
    const char* what;
    bool face;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      {"back out of the drilled hole", false,
       {{u"Rapid", 120, 0, u"Axis"}, {u"Cut", 50, 0, u"Drill"}, {u"Rapid", 120, 0, u"Back"}}, "", ""},
      {"along the bar beside the hole", false,
       {{u"Rapid", 120, 0, u"Axis"}, {u"Cut", 50, 0, u"Drill"}, {u"Rapid", 120, 0, u"Back"},
        {u"Rapid", 120, 19, u"Beside"}, {u"Rapid", 60, 19, u"Along"}},
       "Along", "rapid move runs"},
      {"down through the bar over the hole", false,
       {{u"Rapid", 120, 0, u"Axis"}, {u"Cut", 50, 0, u"Drill"}, {u"Rapid", 120, 0, u"Back"},
        {u"Rapid", 120, 25, u"Up"}, {u"Rapid", 70, 25, u"Over"}, {u"Rapid", 70, 10, u"Down"}},
       "Down", "rapid move runs"},
      {"along the axis into the bar", false, {{u"Rapid", 120, 0, u"Axis"}, {u"Rapid", 60, 0, u"In"}}, "In",
       "rapid move runs"},
      {"a hair off the axis of a drilled bar", false,
       {{u"Rapid", 120, 0, u"Axis"}, {u"Cut", 50, 0, u"Drill"}, {u"Rapid", 120, 0, u"Back"},
        {u"Rapid", 120, 0.02, u"Off"}, {u"Rapid", 60, 0.02, u"In"}},
       "In", "rapid move runs"},
      {"down the axis of a disc", true, {{u"Rapid", 25, 0, u"Axis"}, {u"Rapid", 5, 0, u"Down"}}, "Down",
       "rapid move runs"},
      {"a hair off the axis of a disc", true, {{u"Rapid", 25, 0.02, u"Axis"}, {u"Rapid", 5, 0.02, u"Down"}}, "Down",
       "rapid move runs"},
      {"back out of a disc's drilled hole", true,
       {{u"Rapid", 25, 0, u"Axis"}, {u"Cut", 5, 0, u"Drill"}, {u"Rapid", 25, 0, u"Back"}}, "", ""},
      {"beside a disc's drilled hole", true,
       {{u"Rapid", 25, 0, u"Axis"}, {u"Cut", 5, 0, u"Drill"}, {u"Rapid", 25, 0, u"Back"},
        {u"Rapid", 25, 10, u"Beside"}, {u"Rapid", 10, 10, u"Down"}},
       "Down", "rapid move runs"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      std::vector<Step> steps = c.steps;
      // In face turning the disc's face is at Z 20 and the radius is X.
      ExpectOutcome(Compile(steps, c.face, inch), c.face, inch, c.refused, c.why);
    }
}

// The drill of the default post on a Ø40 bar (Z 0 to 101), then a thread
// at crest Ø20 over the drilled length: the bar outside the hole stands
// 10 above the crest, so the thread is refused, as it is without the
// drill.
TEST(ListingCheck, AThreadOverADrilledHoleStillMeetsTheBar) {
  const oLCObject shaft = {Line(-5, 25, 0, 20), Line(0, 20, 101, 20), Line(101, 20, 106, 30)};
  for (bool inch : {false, true})
    for (bool drill : {false, true}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + (drill ? ", drilled" : ""));
      // The same numbers in either unit: the catalogue's ranges are the same.
      const double unit = 1;
      LoadDefaultPost();
      auto catalogue = FromCatalogue;
      std::vector<oITMItem> program = {catalogue(u"Tool change", {})};
      if (drill) {
        program.push_back(catalogue(u"Drill", {{u"DrR", 105 / unit}, {u"DrZ", 70 / unit}, {u"Peck", 3 / unit}}));
        program.push_back(catalogue(u"Tool change", {}));
      }
      program.push_back(catalogue(
          u"Thread", {{u"ThZ1", 104 / unit}, {u"ThZ2", 78.5 / unit}, {u"ThD", 20 / unit}, {u"Pitch", 1.5 / unit}}));
      oLCObjects layers = Layers(shaft);
      for (oLCObject& l : layers)
        for (oLCObjectR& e : l) {
          e.StartPoint = {e.StartPoint.x / unit, e.StartPoint.y / unit};
          e.EndPoint = {e.EndPoint.x / unit, e.EndPoint.y / unit};
        }
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, oMyPoint{120 / unit, 30 / unit},
                                   {inch, false, oWHCad{101 / unit, 40 / unit}});
      EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(why.find(", Thread: "), std::string::npos) << why;
      EXPECT_NE(ToUtf8(UpperCase(g.Result.ErrorText)).find("CREST DIAMETER"), std::string::npos) << why;
    }
}

// A line the check cannot read refuses the listing, naming the item and
// the line: written without blanks it is read (and runs into the stock),
// with a word the control refuses it goes nowhere.
TEST(ListingCheck, ALineTheCheckCannotReadRefusesTheListing) {
  for (bool face : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
      LoadPos(kPost);
      // Beside the stock at a height within it, then along into it.
      const double inside = face ? 10 : 15;
      const Step beside = face ? Step{u"Rapid", inside, 120, u"Beside"} : Step{u"Rapid", 120, inside, u"Beside"};
      const Step into = face ? Step{u"TightX", inside, 50, u"Glued"} : Step{u"Tight", 50, inside, u"Glued"};
      ExpectOutcome(Compile({beside, into}, face, inch), face, inch, "Glued", "rapid move runs");
      const Step over = face ? Step{u"Times", 30, 50, u"Doubled"} : Step{u"Times", 50, 30, u"Doubled"};
      const Generated g = Compile({over}, face, inch);
      ExpectOutcome(g, face, inch, "Doubled", "cannot be read");
      EXPECT_NE(ToUtf8(g.Result.ErrorText).find("*2"), std::string::npos) << ToUtf8(g.Result.ErrorText);
    }
}

// Tool A is followed wherever it goes: a line with an A word alone moves
// it; it goes along the profile with tool X at the height of its last A
// word, the run's offset further on; and a run that moves along the
// profile before it has placed tool A, or while it gives it its first
// height, is refused (where tool A stood is left to chance).
TEST(ListingCheck, ToolAIsCheckedOnEveryMove) {
  struct Case {
    const char* what;
    std::vector<Step> steps;   // a two-tool run first, then these
    const char16_t* run;
    double offset;             // tool A's distance along the profile, in millimetres
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      {"placed first", {}, u"Placed OCI RUN", -5, "", ""},
      {"moved along before it is placed", {}, u"Unplaced OCI RUN", -5, "Pair", "before the listing has placed it"},
      // Its first word alone does not place it where that line also moves
      // along the profile: it goes along from wherever it stood.
      {"moved along by the line that places it", {}, u"PlacedAlong OCI RUN", -5, "Pair",
       "the line that gives tool A its first A word also moves along the profile"},
      {"sent down into the stock by its word alone", {{u"Rapid", 50, 30, u"Over"}, {u"ToolA", 0, 12, u"Down"}}, u"Placed OCI RUN", -5, "Down",
       "tool A runs"},
      {"taken along at a height within the stock",
       {{u"Rapid", 130, 30, u"Home"}, {u"ToolA", 0, 10, u"Low"}, {u"Rapid", 110, 30, u"Along"}}, u"Placed OCI RUN", -20,
       "Along", "tool A runs"},
      {"taken along beside the stock", {{u"Rapid", 130, 30, u"Home"}, {u"ToolA", 0, 10, u"Low"},
                                        {u"Rapid", 125, 30, u"Along"}}, u"Placed OCI RUN", -20, "", ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      std::vector<Step> steps = {{c.run, 0, 0, u"Pair"}};
      steps.insert(steps.end(), c.steps.begin(), c.steps.end());
      ExpectOutcome(Compile(steps, false, inch, c.offset), false, inch, c.refused, c.why);
    }
}

// Tool A of a two-tool run follows its layer as tool X does, at any
// distance from it, 0 too: a run whose tool A feeds down through the
// finished part (the Ø30 shaft) is refused for it, as a listing from
// layers drawn right to left once did (tool A from A30 at Z100 to A0 at
// Z0 while tool X kept to the shaft). The same lines of a plain macro,
// whose tool A follows no layer, are no run's cut into the part.
TEST(ListingCheck, ATwoToolRunsToolAFeedsIntoThePartAtNoDistance) {
  const struct Case {
    double distance;
    bool twoTools;
    const char* refused;   // empty: the listing passes
  } cases[] = {
      {0, true, "the second tool's feed move cuts "},
      {10, true, "the second tool's feed move cuts "},
      {0, false, ""},
  };
  LoadPos(kPost);
  const oLCObject shaft = Flat(15);
  for (const Case& c : cases) {
    SCOPED_TRACE("tool A " + std::to_string(c.distance) + " further" + (c.twoTools ? ", a two-tool run" : ""));
    const TDrawingMode checkMode(false, false, oWHCad{100, 40});
    const machining::Setup checkSetup = machining::BuildSetup(checkMode, {});
    machining::Model checkModel(checkSetup, {&shaft});
    TListingCheck check(checkModel);
    TStringList listing;
    std::vector<String> lines;
    for (const char* line : {"G18 G90 G95 G21 G08", "S500 M03", "G00 X25 A25", "G00 Z110", "G01 X15 Z100 A15 F0.2",
                             "G01 Z0 A0"}) {
      listing.Add(FromUtf8(line));
      lines.push_back(FromUtf8(line));
    }
    machining::Program read = machining::ReadListing(lines, ZX{130, 30}, machining::Door(false), c.distance);
    const std::string fault = ToUtf8(check.Read(listing, read, c.twoTools, c.twoTools));
    if (*c.refused == 0) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_EQ(fault.find(c.refused), 0u) << fault;
      EXPECT_NE(fault.find(" into the finished part (from Z100.0000 X30.0000 to Z0.0000 X30.0000, X as a diameter), in the line \"G01 Z0 A0\""), std::string::npos) << fault;
    }
  }
}

// The listing's first A word moves tool A from where it stood at the
// start, at the start's height (its Z in face turning), as the control
// moves its A axis from where it stood: it does not appear there. The
// check and the backplot read tool A's place alike: the backplot draws the
// move from that place to the word's, and the check holds the move to the
// material (a rapid down into the Ø40 bar, or the disc 20 thick, is
// refused as deep as it goes). Tool A stands the distance further along
// the profile; the lines before the word are tool X's alone.
TEST(ListingCheck, TheFirstAWordMovesToolAFromWhereItStood) {
  const struct Case {
    const char* what;
    bool face;
    double distance;
    std::vector<const char*> lines;   // the first A word on the last
    ZX before, after;                  // tool A's place (machine Z and radius) around that line
    double deep;                       // how deep the check finds it runs (0: clear)
  } cases[] = {
      {"down into the bar", false, 0, {"G00 Z50", "G00 A10"}, {50, 30}, {50, 10}, 10},
      {"down to above the bar", false, 0, {"G00 Z50", "G00 A25"}, {50, 30}, {50, 25}, 0},
      {"with tool X, 20 behind it", false, -20, {"G00 Z70", "G00 X25 A12"}, {50, 30}, {50, 12}, 8},
      {"down into the disc", true, 0, {"G00 X50", "G00 A10"}, {30, 50}, {10, 50}, 10},
      {"down to the disc, 20 beyond tool X", true, 20, {"G00 X50", "G00 A20"}, {30, 70}, {20, 70}, 0},
  };
  LoadPos(kPost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZX start = c.face ? ZX{30, 130} : ZX{130, 30};
    TStringList listing;
    std::vector<String> lines;
    for (const char* line : c.lines) {
      listing.Add(FromUtf8(line));
      lines.push_back(FromUtf8(line));
    }
    // The backplot, from the reference point, tool A at the run's distance.
    TSimulationInputs in;
    in.UseRefPoint = true;
    in.ReferencePoint = c.face ? oMyPoint{start.x, start.z} : oMyPoint{start.z, start.x};
    in.Turning = machining::Door(c.face);
    in.ToolDistances = {{0, c.distance}};
    TBackplot bp;
    SimulateProgram(bp, listing, in);
    ASSERT_EQ(bp.Paths[1].size(), lines.size());
    const oLCObjectR& a = bp.Paths[1].back();
    EXPECT_NEAR(double(a.StartPoint.x), c.before.z, 1e-9);
    EXPECT_NEAR(double(a.StartPoint.y), c.before.x, 1e-9);
    EXPECT_NEAR(double(a.EndPoint.x), c.after.z, 1e-9);
    EXPECT_NEAR(double(a.EndPoint.y), c.after.x, 1e-9);
    // The check, reading the same lines from the same start.
    const TDrawingMode checkMode(false, c.face, c.face ? oWHCad{100, 20} : oWHCad{100, 40});
    const machining::Setup checkSetup = machining::BuildSetup(checkMode, {});
    machining::Model checkModel(checkSetup, {});
    TListingCheck check(checkModel);
    machining::Program read = machining::ReadListing(lines, start, machining::Door(c.face), c.distance);
    const std::string fault = ToUtf8(check.Read(listing, read, false));
    if (c.deep == 0) {
      EXPECT_EQ(fault, "");
    } else {
      char runs[96];
      std::snprintf(runs, sizeof runs, "a rapid move of tool A runs %.4f mm deep through the material", c.deep);
      EXPECT_EQ(fault.find(runs), 0u) << fault;
      EXPECT_NE(fault.find(std::string("\"") + c.lines.back() + "\""), std::string::npos) << fault;
    }
  }
}

// The lines of one item read by the check alone, after the stock's and the
// spindle's words, from `start`: `run` says whether they are a run's,
// whose feeds are held to what a later run finishes (`later`, item 2,
// "Later", over the whole of its layer); `twoTools` whether they are a
// two-tool run's.
std::string CheckAlone(bool face, const std::vector<const char*>& body, ZX start, double toolADistance, bool run,
                       const oLCObject* later = nullptr, bool twoTools = false) {
  const TDrawingMode mode(false, face, face ? oWHCad{100, 20} : oWHCad{100, 40});
  const machining::Setup setup = machining::BuildSetup(mode, {});
  machining::Model model(setup, {});
  if (later) model.AddRun(1, *later, 1, 0, 100, u"Later");
  TListingCheck check(model);
  check.BeginItem(0);
  TStringList listing;
  std::vector<String> lines;
  std::vector<const char*> all = {"G18 G90 G95 G21 G08", "S500 M03"};
  all.insert(all.end(), body.begin(), body.end());
  for (const char* line : all) {
    listing.Add(FromUtf8(line));
    lines.push_back(FromUtf8(line));
  }
  machining::Program read = machining::ReadListing(lines, start, machining::Door(face), toolADistance);
  return ToUtf8(check.Read(listing, read, run, twoTools));
}

// A run's feed is held to what a later run finishes on either side of the
// axis: in face turning a feed behind the axis (at a negative radius) cuts
// the disc's face as deep as one in front of it, and one across the axis
// cuts deepest where it is lowest, on whichever side. The later run
// finishes the face at Z12 out to Ø200; each feed reaches Z10 somewhere.
TEST(ListingCheck, AFeedOnEitherSideOfTheAxisIsHeldToALaterRun) {
  const struct Case {
    const char* what;
    std::vector<const char*> lines;
    const char* at;   // where the refusal says it cuts 2 below the layer
  } cases[] = {
      {"in front of the axis", {"G00 X60 Z21", "G01 Z10 F0.2"}, "Z10.0000 X120.0000"},
      {"behind the axis", {"G00 X-60 Z21", "G01 Z10 F0.2"}, "Z10.0000 X120.0000"},
      {"across the axis, lowest behind it", {"G00 X-60 Z21", "G01 Z10 F0.2", "G01 X60 Z13"}, "Z10.0000 X120.0000"},
      {"across the axis, lowest in front", {"G00 X-60 Z21", "G01 Z13 F0.2", "G01 X60 Z10"}, "Z10.0000 X120.0000"},
  };
  LoadPos(kPost);
  const oLCObject face = Flat(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault = CheckAlone(true, c.lines, ZX{30, 130}, 0, true, &face);
    EXPECT_EQ(fault.find(std::string("a feed move cuts 2.0000 mm below layer 1 at ") + c.at +
                         ", which item 2, Later, finishes later"),
              0u)
        << fault;
  }
}

// Neither tool of a two-tool run may go past the axis, by a straight move
// or an arc that dips below it between ends above it, in either turning
// mode: tool X by its X word, tool A by its A word along a shaft or, in
// face turning, by standing the tool distance nearer the axis than tool X.
// A move to the axis itself (a face cut to the centre) is no fault, and a
// single tool may work beyond it (a disc is the same all round). (The
// listing's X and A words are radii here.)
TEST(ListingCheck, NeitherToolOfATwoToolRunGoesPastTheAxis) {
  const struct Case {
    const char* what;
    bool face;
    double distance;   // tool A's along the profile
    std::vector<const char*> lines;
    const char* refusal;   // its start; empty: none
    const char* line;      // the line it names
    bool twoTools = true;
  } cases[] = {
      {"a feed to the axis", false, 0, {"G00 X50 Z110", "G01 X0 F0.2"}, "", ""},
      {"a feed past it", false, 0, {"G00 X50 Z110", "G01 X-0.5 F0.2"},
       "a feed move takes tool X past the axis, to Z110.0000 X-1.0000 (X as a diameter)", "G01 X-0.5 F0.2"},
      {"a single tool's feed past it", false, 0, {"G00 X50 Z110", "G01 X-0.5 F0.2"}, "", "", false},
      {"an arc dipping below it", false, 0, {"G00 X0.5 Z110", "G02 X0.5 Z104 R5 F0.2"},
       "a feed move takes tool X past the axis, to Z107.0000 X-1.0000 (X as a diameter)", "G02 X0.5 Z104 R5 F0.2"},
      {"an arc staying above it", false, 0, {"G00 X0.5 Z110", "G03 X0.5 Z104 R5 F0.2"}, "", ""},
      {"tool A to the axis", false, 20, {"G00 X50 Z110", "G00 A0", "G01 Z109 F0.2"}, "", ""},
      {"tool A past it", false, 20, {"G00 X50 Z110", "G00 A-2", "G01 Z109 F0.2"},
       "the move takes tool A past the axis, to Z130.0000 X-4.0000 (X as a diameter)", "G00 A-2"},
      {"a face cut to the centre", true, 0, {"G00 X10 Z110", "G01 X0 F0.2"}, "", ""},
      {"a face cut past it", true, 0, {"G00 X10 Z110", "G01 X-2 F0.2"},
       "a feed move takes tool X past the axis, to Z110.0000 X-4.0000 (X as a diameter)", "G01 X-2 F0.2"},
      {"tool A nearer the axis than tool X", true, -3, {"G00 X20 Z110", "G00 A110", "G01 X2 F0.2"},
       "the move takes tool A past the axis, to Z110.0000 X-2.0000 (X as a diameter)", "G01 X2 F0.2"},
  };
  LoadPos(kPost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Tool A placed first, clear of the stock, as a two-tool run places it.
    std::vector<const char*> lines = {c.face ? "G00 A130" : "G00 A60"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const std::string fault =
        CheckAlone(c.face, lines, c.face ? ZX{30, 130} : ZX{130, 30}, c.distance, false, nullptr, c.twoTools);
    if (!*c.refusal) {
      EXPECT_EQ(fault, "");
      continue;
    }
    EXPECT_EQ(fault.find(c.refusal), 0u) << fault;
    EXPECT_NE(fault.find(std::string("in the line \"") + c.line + "\""), std::string::npos) << fault;
  }
}

// A canned cycle's rapids are the control's own, made by the whole slide:
// the drill's pecks back out and in again, and tool A beside it. Neither
// tool's is held to the rule of rapids along a surface, while the same
// rapid written by the listing is. Tool A stands 20 behind the drill, 0.03
// above the Ø40 bar, while the drill pecks in front of the bar's end.
TEST(ListingCheck, ACannedCyclesRapidsAreNoRubForEitherTool) {
  const struct Case {
    const char* what;
    std::vector<const char*> lines;
    const char* refused;   // the refusal's start; empty: it passes
  } cases[] = {
      {"pecking", {"G17", "G98 G83 X0 Z104 R108 Q2 F0.2", "G80", "G18"}, ""},
      {"written", {"G00 Z104"}, "a rapid move of tool A runs 6.0000 mm along the material, closer than 0.0500 mm"},
  };
  LoadPos(kPost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const char*> lines = {"G00 X0 Z110", "G00 A20.03"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const std::string fault = CheckAlone(false, lines, ZX{130, 30}, -20, false);
    if (*c.refused == 0)
      EXPECT_EQ(fault, "");
    else
      EXPECT_EQ(fault.find(c.refused), 0u) << fault;
  }
}

// The finished part is the deepest profile the program's runs follow: a
// finished contour drawn on layer 2 below the roughing outline on layer 1,
// roughed along layer 1 and finished along layer 2, compiles (the contour
// cut 0.5 below layer 1 is what the user drew it for). In both turning
// modes and both units, through the interpreter.
TEST(ListingCheck, TheFinishedPartIsTheDeepestProfileTheRunsFollow) {
  for (bool face : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
      LoadDefaultPost();
      // Stock Ø40 x 100 (a disc of radius 100, 20 thick); the outline 0.5
      // above the finished profile at 15. The heights and depths in inches
      // are the same millimetres: passes of 2 mm, not of 2 in.
      const double unit = inch ? 25.4 : 1;
      const oLCObject outline = Flat(15.5 / unit), finished = Flat(15 / unit);
      std::vector<oITMItem> program;
      for (int k = 1; k <= 3; ++k)
        program.push_back(face ? FromCatalogue(u"Facing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockZ", 20 / unit},
                                                                {u"Pass", k}, {u"Depth", 2 / unit}})
                               : FromCatalogue(u"Roughing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockD", 40 / unit},
                                                                  {u"Pass", k}, {u"Depth", 2 / unit}}));
      program.push_back(FromCatalogue(u"Contour right to left", {{u"Layer", 2}}));
      const oWHCad stock = face ? oWHCad{100, 20 / unit} : oWHCad{100, 40 / unit};
      const Generated g =
          Generate(program, Layers(outline, finished), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30 / unit}, {inch, face, stock});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const ZX start = face ? ZX{30 / unit, 130} : ZX{130, 30 / unit};
      const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100, 20 / unit, 0.01), start, face,
                                    inch ? 5e-4 : 3e-4);
    }
}

// A run may not cut below the layer a later run of the program finishes:
// that run would find nothing there, and the part is cut to the wrong
// size. A shaft with a Ø24 and a Ø30 seat (a disc with faces at Z12 and
// Z15 in face turning) on layer 1, its roughing outline on layer 2 copied
// from it 0.5 away, roughed in as many passes as reach it, then the
// contour on layer 1. Copied outwards, it compiles. Copied inwards (a slip
// of sign), the third pass turns the Ø30 seat to Ø29 and is refused,
// naming itself, the later contour, the layer and where; before a contour
// between limits over the Ø24 seat only it is the fifth, which turns that
// seat to Ø23. A roughing pass finishes no layer: the first pass once more
// after the contour is no fault of the contour (it is told as cutting
// nothing). In both turning modes and both units, the heights in inches
// the same millimetres.
TEST(ListingCheck, ARunCutsNoDeeperThanALayerALaterRunFinishes) {
  for (const double shift : {0.5, -0.5})
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(shift > 0 ? "copied outwards" : "copied inwards") +
                     (face ? ", face turning" : ", longitudinal") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const double unit = inch ? 25.4 : 1;
        auto shaft = [&](double d) {
          return oLCObject{Line(0, 25 / unit, 0, (12 + d) / unit), Line(0, (12 + d) / unit, 40, (12 + d) / unit),
                           Line(40, (12 + d) / unit, 40, (15 + d) / unit), Line(40, (15 + d) / unit, 100, (15 + d) / unit),
                           Line(100, (15 + d) / unit, 105, 25 / unit)};
        };
        // As many passes as reach the outline: four, or five for the one
        // copied inwards.
        std::vector<oITMItem> program;
        for (int k = 1; k <= (shift > 0 ? 4 : 5); ++k)
          program.push_back(face ? FromCatalogue(u"Facing pass", {{u"LayerX", 2}, {u"LayerA", 2}, {u"StockZ", 20 / unit},
                                                                  {u"Pass", k}, {u"Depth", 2 / unit}})
                                 : FromCatalogue(u"Roughing pass", {{u"LayerX", 2}, {u"LayerA", 2}, {u"StockD", 40 / unit},
                                                                    {u"Pass", k}, {u"Depth", 2 / unit}}));
        program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", 1}}));
        const oWHCad stock = face ? oWHCad{100, 20 / unit} : oWHCad{100, 40 / unit};
        const Generated g = Generate(program, Layers(shaft(0), shaft(shift)), u"/parts/p.dw1", u"1", {},
                                     oMyPoint{130, 30 / unit}, {inch, face, stock});
        if (shift < 0) {
          ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string text = ToUtf8(g.Result.ErrorText);
          const std::string pass = face ? "Facing pass" : "Roughing pass";
          EXPECT_EQ(text.rfind("Item 3, " + pass + ": a feed move cuts " + (inch ? "0.0197 in" : "0.5000 mm") +
                                   " below layer 1 at Z", 0), 0u) << text;
          EXPECT_NE(text.find("which item 6, Contour left to right, finishes later"), std::string::npos) << text;
          EXPECT_EQ(g.Lines.back(), u"Compilation error - " + g.Result.ErrorText);
          // Where: on the Ø30 seat, or the face at Z15.
          const std::string at = face ? (inch ? "Z0.5709" : "Z14.5000") : (inch ? "X1.1417" : "X29.0000");
          EXPECT_NE(text.find(at), std::string::npos) << text;
          // A later contour between limits finishes its layer there only:
          // over the Ø24 seat (the face at Z12) it is the fifth pass that
          // cuts below it.
          std::vector<oITMItem> limited = program;
          limited.back() = FromCatalogue(u"Contour between Z limits", {{u"Layer", 1}, {u"Start", 0}, {u"End", 40}});
          const Generated l = Generate(limited, Layers(shaft(0), shaft(shift)), u"/parts/p.dw1", u"1", {},
                                       oMyPoint{130, 30 / unit}, {inch, face, stock});
          ASSERT_FALSE(l.Result.Complete) << Listing(l.Lines);
          const std::string seat = ToUtf8(l.Result.ErrorText);
          EXPECT_EQ(seat.rfind("Item 5, " + pass + ": a feed move cuts", 0), 0u) << seat;
          EXPECT_NE(seat.find("which item 6, Contour between Z limits, finishes later"), std::string::npos) << seat;
          const std::string on = face ? (inch ? "Z0.4528" : "Z11.5000") : (inch ? "X0.9055" : "X23.0000");
          EXPECT_NE(seat.find(on), std::string::npos) << seat;
          continue;
        }
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        EXPECT_TRUE(g.Result.Warnings.empty()) << ToUtf8(g.Result.Warnings.front());
        {
          std::vector<oITMItem> after = program;
          after.push_back(program.front());
          const Generated late = Generate(after, Layers(shaft(0), shaft(shift)), u"/parts/p.dw1", u"1", {},
                                          oMyPoint{130, 30 / unit}, {inch, face, stock});
          EXPECT_TRUE(late.Result.Complete) << ToUtf8(late.Result.ErrorText);
          ASSERT_EQ(late.Result.Warnings.size(), 1u);
          EXPECT_EQ(ToUtf8(late.Result.Warnings[0]).rfind("Item 6, ", 0), 0u) << ToUtf8(late.Result.Warnings[0]);
        }
        const ZX start = face ? ZX{30 / unit, 130} : ZX{130, 30 / unit};
        const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100, 20 / unit, 0.01), start, face,
                                      inch ? 5e-4 : 3e-4);
      }
}

// A straight feed of a run is judged along its whole span against what a
// later run finishes, not only where it passes the ends of that layer's
// elements: a run along a flat layer 2 passes 4.1421 under an arc of
// layer 1, and a plunge of it through the arc's top goes as deep; a short
// chord under the arc's top, as close as the listing's digits allow, cuts
// nothing the later run finishes. In both turning modes.
TEST(ListingCheck, AStraightFeedIsJudgedAlongItsWholeSpan) {
  // Layer 1: a shaft of radius 12 (in face turning a face at Z 12) with a
  // bump between 40 and 60 of radius 14.1421 about (50, 2), up to 16.1421.
  const double r = std::sqrt(200.0);
  const oLCObject bump{Line(0, 25, 0, 12), Line(0, 12, 40, 12), Arc(40, 12, 60, 12, 50, 2, r), Line(60, 12, 100, 12),
                       Line(100, 12, 105, 25)};
  auto top = [&](double u) { return 2 + std::sqrt(r * r - (u - 50) * (u - 50)); };
  const struct {
    const char* what;
    oLCObject early;     // layer 2, followed first
    const char* at;      // where it cuts deepest below layer 1, longitudinal and face turning; empty: it compiles
    const char* atFace;
  } cases[] = {
      {"a chord under the arc", Flat(12), "Z50.0000 X24.0000", "Z12.0000 X100.0000"},
      {"a plunge through the arc's top", {Line(50, 25, 50, 12), Line(50, 12, 100, 12), Line(100, 12, 105, 25)},
       "Z50.0000 X24.0000", "Z12.0000 X100.0000"},
      // It leaves the chord up and out of the stock, not up the wall of the
      // slit it cut.
      {"a short chord under the top",
       {Line(49.9, 25, 49.9, top(49.9)), Line(49.9, top(49.9), 50.1, top(50.1)), Line(50.1, top(50.1), 52, 21),
        Line(52, 21, 55, 25)},
       "", ""},
  };
  for (const auto& c : cases)
    for (bool face : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : ", longitudinal"));
      LoadPos(kPost);
      oITMItem early = Item(u"Follow RUN", {{u"Layer", 2, true}}), later = Item(u"Follow RUN", {{u"Layer", 1, true}});
      early.Caption = u"Early";
      later.Caption = u"Turn";
      const oWHCad stock = face ? oWHCad{100, 20} : oWHCad{100, 40};
      const Generated g = Generate({early, later}, Layers(bump, c.early), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                   {false, face, stock});
      if (!*c.at) {
        EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
        continue;
      }
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      EXPECT_EQ(ToUtf8(g.Result.ErrorText).rfind(std::string("Item 1, Early: a feed move cuts 4.1421 mm below layer 1 at ") +
                                                     (face ? c.atFace : c.at) + ", which item 2, Turn, finishes later",
                                                 0),
                0u)
          << ToUtf8(g.Result.ErrorText);
    }
}

// Runs along different layers are each judged against their own: a
// contour along the deeper of two layers refuses the item when a later
// contour finishes the shallower one, and compiles before it; runs along
// one layer twice compile.
TEST(ListingCheck, EachRunIsJudgedAgainstItsOwnLayer) {
  auto shaft = [](double d) {
    return oLCObject{Line(0, 25, 0, 12 + d), Line(0, 12 + d, 40, 12 + d), Line(40, 12 + d, 40, 15 + d),
                     Line(40, 15 + d, 100, 15 + d), Line(100, 15 + d, 105, 25)};
  };
  const struct {
    std::vector<int> layers;   // of the contours, in the program's order
    const char* refused;       // the start of the refusal; empty: it compiles
  } cases[] = {
      {{2, 1}, "Item 1, Contour left to right: a feed move cuts 0.5000 mm below layer 1 at Z"},
      {{1, 2}, ""},
      {{1, 1}, ""},
      {{1, 2, 1}, "Item 2, Contour left to right: a feed move cuts 0.5000 mm below layer 1 at Z"},
  };
  for (const auto& c : cases) {
    std::string order;
    for (int n : c.layers) order += std::to_string(n) + " ";
    SCOPED_TRACE("layers " + order);
    LoadDefaultPost();
    std::vector<oITMItem> program;
    for (int n : c.layers) program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", n}}));
    // A bar of radius 16 over the shaft of radius 12 and 15 (layer 2:
    // 11.5 and 14.5): no feed deeper than the post allows.
    const Generated g = Generate(program, Layers(shaft(0), shaft(-0.5)), u"/parts/p.dw1", u"1", {},
                                 oMyPoint{130, 30}, {false, false, oWHCad{100, 32}});
    if (!*c.refused) {
      EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      continue;
    }
    ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
    const std::string text = ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(text.rfind(c.refused, 0), 0u) << text;
    const std::string later = "which item " + std::to_string(c.layers.size()) + ", Contour left to right, finishes later";
    EXPECT_NE(text.find(later), std::string::npos) << text;
  }
}

// An item whose feed moves meet no material at all is told beside the
// listing, which compiles: the default thread (from Z505) on a part 120
// long, a roughing pass from Ø46 over a Ø25 bar (a facing pass from Z30
// over a disc 20 thick). A pass that cuts is not told. In both units, and
// in face turning where the item serves it.
TEST(ListingCheck, AnItemWhoseFeedsMeetNoMaterialIsTold) {
  const struct {
    const char* what;
    bool face;
    std::function<oITMItem(double unit)> item;
    const char* told;   // the item's caption; empty: nothing told
  } cases[] = {
      {"the default thread", false,
       [](double unit) {
         return FromCatalogue(u"Thread", {{u"ThZ1", 505 / unit}, {u"ThZ2", 480 / unit}, {u"ThD", 50 / unit}});
       },
       "Item 1, Thread: "},
      {"a roughing from Ã" "46", false,
       [](double unit) {
         return FromCatalogue(u"Roughing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockD", 46 / unit}, {u"Pass", 1},
                                                 {u"Depth", 2 / unit}});
       },
       "Item 1, Roughing pass: "},
      {"a roughing from the bar's Ã" "25", false,
       [](double unit) {
         return FromCatalogue(u"Roughing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockD", 25 / unit}, {u"Pass", 1},
                                                 {u"Depth", 2 / unit}});
       },
       ""},
      {"a facing from Z30", true,
       [](double unit) {
         return FromCatalogue(u"Facing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockZ", 30 / unit}, {u"Pass", 1},
                                               {u"Depth", 2 / unit}});
       },
       "Item 1, Facing pass: "},
      {"a facing from the disc's face", true,
       [](double unit) {
         return FromCatalogue(u"Facing pass", {{u"LayerX", 1}, {u"LayerA", 1}, {u"StockZ", 20 / unit}, {u"Pass", 1},
                                               {u"Depth", 2 / unit}});
       },
       ""},
  };
  for (const auto& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double unit = inch ? 25.4 : 1;
      // The bar Ø25 x 120 (the disc of radius 120, 20 thick), the part
      // inside it.
      const oWHCad stock = c.face ? oWHCad{120 / unit, 20 / unit} : oWHCad{120 / unit, 25 / unit};
      const oLCObject part = Scaled({Line(0, 30, 0, 10), Line(0, 10, 120, 10), Line(120, 10, 125, 30)}, 1 / unit);
      const Generated g = Generate({c.item(unit)}, Layers(part), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{560 / unit, 40 / unit}, {inch, c.face, stock});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
      if (!*c.told) {
        EXPECT_TRUE(g.Result.Warnings.empty()) << ToUtf8(g.Result.Warnings.front());
      } else {
        ASSERT_EQ(g.Result.Warnings.size(), 1u);
        EXPECT_EQ(ToUtf8(g.Result.Warnings[0]), std::string(c.told) +
                      "its feed moves meet no material: it cuts nothing where it stands; check its positions and "
                      "diameters against the stock");
      }
      const ZX start = c.face ? ZX{40 / unit, 560 / unit} : ZX{560 / unit, 40 / unit};
      const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(c.face));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      interpreter::ExpectTheSameCut(g.Lines, p,
                                    machining::Stock(machining::Door(c.face), 0, 120 / unit, (c.face ? 20 : 12.5) / unit, 0.01 / unit),
                                    start, c.face, inch ? 5e-4 : 3e-4);
    }
}

// A threading pass meets no material above the thread's crest, whatever
// guard its macro has: the G76 of a thread at crest radius 15 (drive line
// 16) from Z120 to Z0 is refused on the bar of radius 20, and compiles
// once a run has turned the bar down to 15. Threads are cut in
// longitudinal turning only. In both units.
TEST(ListingCheck, AThreadingPassMeetsNoMaterialAboveTheCrest) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"on the bar", {{u"Thread", 120, 16, u"Thread"}}, "Thread"},
      {"crest at the bar's radius", {{u"Thread", 120, 21, u"Thread"}}, ""},
      {"after the bar is turned down", {{u"Follow RUN", 0, 0, u"Turn"}, {u"Thread", 120, 16, u"Thread"}}, ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      const Generated g = Compile(c.steps, false, inch);
      if (!c.refused.empty()) {
        ExpectOutcome(g, false, inch, c.refused, "above the thread's crest");
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
    }
}

// The same holds for a thread cut from inside (I positive: the crest below
// the drive line, material between the axis or the bore and the crest in
// the way) and in face turning (a thread along Z on the disc: what stands
// past the crest radius between the pass's Z ends). The bar of radius 20
// (Z0..100) and the disc of radius 100 (up to Z20), the run on layer 1
// turning them down to 15; the crest 1 from the drive line. Material past
// the crest away from the thread's ends is refused too, where the passes
// and the cycle's rapid moves meet none of it: a collar left in a bore
// (drilled, bored to 4.5 and to 6 beside the collar at Z90 to Z95), the
// disc's rim left standing beyond the face turned down, a pin left on the
// disc's axis.
TEST(ListingCheck, AThreadingPassMeetsNoMaterialPastTheCrestInsideOrInFaceTurning) {
  struct Case {
    const char* what;
    bool face, inside, turned;
    double z1, z2, drive;
    bool refused;
    std::vector<Step> shape = {};   // moves that shape the stock first
  };
  const Case cases[] = {
      // Out of the pocket a tenth inside the bore's wall: a rapid may not
      // run along the wall itself, nor back along the feed that bored it.
      {"inside, a collar left in the bore", false, true, false, 120, 70, 4, true,
       {{u"Rapid", 120, 0, u"Shape"}, {u"Cut", 50, 0, u"Shape"}, {u"Rapid", 120, 0, u"Shape"},
        {u"Rapid", 120, 4.5, u"Shape"}, {u"Cut", 60, 4.5, u"Shape"}, {u"Cut", 60, 6, u"Shape"},
        {u"Cut", 85, 6, u"Shape"}, {u"Cut", 85, 4.4, u"Shape"}, {u"Rapid", 120, 4.4, u"Shape"},
        {u"Rapid", 120, 6, u"Shape"}, {u"Cut", 90, 6, u"Shape"}, {u"Cut", 90.1, 5.9, u"Shape"},
        {u"Rapid", 120, 5.9, u"Shape"}}},
      {"inside, the bore without a collar", false, true, false, 120, 70, 4, false,
       {{u"Rapid", 120, 0, u"Shape"}, {u"Cut", 50, 0, u"Shape"}, {u"Rapid", 120, 0, u"Shape"},
        {u"Rapid", 120, 4.5, u"Shape"}, {u"Cut", 60, 4.5, u"Shape"}, {u"Cut", 60, 6, u"Shape"},
        {u"Cut", 100, 6, u"Shape"}, {u"Rapid", 120, 6, u"Shape"}}},
      {"outside, the disc's rim left standing", true, false, false, 30, 16, 60, true,
       {{u"Rapid", 30, 80, u"Shape"}, {u"Cut", 15, 80, u"Shape"}, {u"Cut", 15, 0, u"Shape"},
        {u"Rapid", 30, 0, u"Shape"}}},
      {"inside, a pin left on the disc's axis", true, true, false, 30, 16, 4, true,
       {{u"Rapid", 30, 80, u"Shape"}, {u"Cut", 15, 80, u"Shape"}, {u"Cut", 15, 3, u"Shape"},
        {u"Cut", 20, 3, u"Shape"}, {u"Rapid", 30, 3, u"Shape"}}},
      {"inside, the disc's face turned down to the axis", true, true, false, 30, 16, 4, false,
       {{u"Rapid", 30, 80, u"Shape"}, {u"Cut", 15, 80, u"Shape"}, {u"Cut", 15, 0, u"Shape"},
        {u"Rapid", 30, 0, u"Shape"}}},
      {"inside, in the solid bar", false, true, false, 120, 0, 4, true},
      {"inside, beyond the bar's end", false, true, false, 130, 101, 4, false},
      {"outside, on the bar", false, false, false, 120, 0, 16, true},
      {"outside, on the disc's rim", true, false, false, 30, 0, 96, true},
      {"outside, over the disc's face", true, false, false, 30, 16, 60, true},
      {"outside, over the face turned down", true, false, true, 30, 16, 60, false},
      {"inside, near the disc's axis", true, true, false, 30, 16, 4, true},
      {"inside, over the face turned down", true, true, true, 30, 16, 4, false},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      const double unit = inch ? 25.4 : 1;
      std::vector<oITMItem> program;
      if (c.turned) program.push_back(Item(u"Follow RUN", {{u"Layer", 1, true}}));
      for (const Step& s : c.shape) program.push_back(Item(s.macro, {{u"PosZ", s.z / unit}, {u"PosX", s.x / unit}}));
      oITMItem thread = Item(u"ThreadAt", {{u"PosZ", c.z1 / unit}, {u"PosX", c.drive / unit}, {u"ThEnd", c.z2 / unit},
                                           {u"ThI", (c.inside ? 1 : -1) / unit}, {u"ThJ", 0.2 / unit},
                                           {u"ThK", 0.92 / unit}});
      thread.Caption = u"Thread";
      program.push_back(thread);
      const oWHCad stock = c.face ? oWHCad{100 / unit, 20 / unit} : oWHCad{100 / unit, 40 / unit};
      const Generated g = Generate(program, Layers(Flat(15 / unit), Flat(16 / unit)), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130 / unit, 30 / unit}, {inch, c.face, stock});
      ExpectOutcome(g, c.face, inch, c.refused ? "Thread" : "",
                    c.inside ? "inside the thread's crest" : "above the thread's crest");
    }
}

// A line of spindle words moves nothing: constant surface speed (G96, with
// its highest speed D or without) and back (G97), and the work offset the
// control starts in (G54), compile in a listing with a stock. A line that
// sends the tool to a place the control keeps (its home position, another
// work offset) is refused, naming the line; so is a D word without G96,
// which the control refuses. In both turning modes and both units.
TEST(ListingCheck, SpindleWordsMoveNothingAndPlacesTheControlKeepsAreRefused) {
  const struct {
    const char* line;
    const char* refused;   // what the refusal says; empty: compiles
  } cases[] = {
      {"G96 D2000 S200 M03", ""},
      {"G96 S150", ""},
      {"G97 S500 M03", ""},
      {"G54", ""},
      {"G28", "a place the control keeps"},
      {"G28 X50 Z30", "a place the control keeps"},
      {"G55", "a place the control keeps"},
      {"G97 D2000 S500", "cannot be read as the control reads it"},
  };
  for (const auto& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(c.line) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos(kPost + "BeginMacro\nWords\n" + c.line + "\nEnd\n");
        const Generated g =
            Compile({{u"Rapid", 120, 25, u"Clear"}, {u"Words", 0, 0, u"Words"}, {u"Rapid", 130, 30, u"Back"}}, face, inch);
        ExpectOutcome(g, face, inch, *c.refused ? "Words" : "", c.refused);
        if (*c.refused) {
          EXPECT_NE(ToUtf8(g.Result.ErrorText).find(std::string("\"") + c.line + "\""), std::string::npos)
              << ToUtf8(g.Result.ErrorText);
        }
      }
}

// M codes move nothing only where the check knows them: stops and ends,
// the spindle, the tool change and the coolant compile; a subprogram's
// call or return, a jump and codes of a machine's own are refused as an
// unknown G code is, naming the line. A post writing the nose-radius
// compensation is told that the check does not model it. The reader
// refuses the same lines on its own. In both turning modes and both units.
TEST(ListingCheck, OnlyTheMCodesTheCheckKnowsPassAndCompensationIsNotModelled) {
  const char* const cannot = "cannot be read as the control reads it";
  const char* const compensation = "radius compensation (G41 or G42), which the check does not model";
  const struct {
    const char* line;
    const char* refused;   // what the refusal says; empty: compiles
  } cases[] = {
      {"M00", ""},
      {"M01", ""},
      {"M03 S500", ""},
      {"M04 S500", ""},
      {"M05", ""},
      {"T2 M06", ""},
      {"M07", ""},
      {"M08", ""},
      {"M09", ""},
      {"M19", ""},
      {"M98 P100", cannot},
      {"M99", cannot},
      {"M97 P20", cannot},
      {"M13", cannot},
      {"M100", cannot},
      {"M3.5", cannot},
      {"G41 D1", compensation},
      {"G42", compensation},
      {"G41.1 D0.4", compensation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const machining::Program read =
        machining::ReadListing({u"G18 G21 G90 G08", FromUtf8(c.line), u"G00 X20 Z30", u"M30"}, {100, 50});
    EXPECT_EQ(read.refused.empty(), !*c.refused);
    EXPECT_EQ(std::none_of(read.refused.begin(), read.refused.end(),
                           [](const machining::RefusedLine& r) { return r.reason == machining::Refusal::Compensation; }),
              c.refused != compensation);
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
        LoadPos(kPost + "BeginMacro\nWords\n" + c.line + "\nEnd\n");
        const Generated g =
            Compile({{u"Rapid", 120, 25, u"Clear"}, {u"Words", 0, 0, u"Words"}, {u"Rapid", 130, 30, u"Back"}}, face, inch);
        ExpectOutcome(g, face, inch, *c.refused ? "Words" : "", c.refused);
        if (*c.refused) {
          EXPECT_NE(ToUtf8(g.Result.ErrorText).find(std::string("\"") + c.line + "\""), std::string::npos)
              << ToUtf8(g.Result.ErrorText);
        }
      }
  }
}

// What the check cannot model it refuses whether the drawing has a stock or
// not: the reading needs none, only the material's rules do. A line it
// reads compiles either way.
TEST(ListingCheck, WordsTheCheckCannotModelAreRefusedWithOrWithoutAStock) {
  const struct {
    const char* line;
    const char* refused;   // what the refusal says; empty: compiles
  } cases[] = {
      {"G00 X30 Z110", ""},
      {"G91 G00 X30", "cannot be read as the control reads it"},
      {"M98 P100", "cannot be read as the control reads it"},
      {"G00 X30 Z110 Y5", "cannot be read as the control reads it"},
      {"G28", "a place the control keeps"},
      {"G42", "radius compensation (G41 or G42)"},
  };
  for (const auto& c : cases)
    for (const bool stock : {true, false}) {
      SCOPED_TRACE(std::string(c.line) + (stock ? ", with a stock" : ", without a stock"));
      LoadPos("Number N\nBeginMacro\nStartCode\nG18 G21 G90 G95 G08\nEnd\nBeginMacro\nWords\n" + std::string(c.line) +
              "\nEnd\nBeginMacro\nEndCode\nM30\nEnd\n");
      const TDrawingMode mode(false, false, stock ? oWHCad{100, 40} : oWHCad{});
      const Generated g = Generate({Item(u"Words")}, Layers(Flat(10)), u"/p/p.dw1", u"1", {}, {120, 30}, mode);
      EXPECT_EQ(g.Result.Complete, !*c.refused) << ToUtf8(g.Result.ErrorText);
      if (*c.refused) {
        EXPECT_NE(ToUtf8(g.Result.ErrorText).find(c.refused), std::string::npos) << ToUtf8(g.Result.ErrorText);
        EXPECT_NE(ToUtf8(g.Result.ErrorText).find(std::string("\"") + c.line + "\""), std::string::npos)
            << ToUtf8(g.Result.ErrorText);
      }
    }
}

// The control cuts no thread while the spindle stands: before any M03 or
// M04, after an M05 or an M19, or with an M05 on the cycle's own line (the
// spindle words of a line come before its motion). The check refuses those
// listings with or without a stock, saying so and naming the line, and
// compiles the same cycle once the spindle turns. The drilling cycle the
// control feeds all the same, as it does a line: so does the check. What
// the check refuses the interpreter refuses, and what it reads the
// interpreter reads.
TEST(ListingCheck, ACycleTheControlRefusesOnAStandingSpindleIsRefused) {
  const char* const thread = "G76 P1.5 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1";
  const char* const stopped = "while the spindle is not turning";
  const std::string threadAndStop = std::string(thread) + " M05";
  const struct {
    const char* what;
    std::vector<std::string> lines;   // after the tool stands at Z105 X21
    const char* refused;              // the line refused; empty: compiles
  } cases[] = {
      {"no spindle word before it", {thread}, thread},
      {"after M03", {"M03 S500", thread}, ""},
      {"after M04", {"M04 S500", thread}, ""},
      {"M03 on the cycle's line", {std::string("M03 S500 ") + thread}, ""},
      {"after M05", {"M03 S500", "M05", thread}, thread},
      {"after M19", {"M03 S500", "M19", thread}, thread},
      {"M05 on the cycle's line", {"M03 S500", std::string(thread) + " M05"}, threadAndStop.c_str()},
      {"M03 again after M05", {"M03 S500", "M05", "M04 S300", thread}, ""},
      {"drilling with no spindle word", {"G17 G98 G83 X0 Z90 R106 Q3 F0.1", "G80", "G18"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> lines = {u"G18 G21 G90 G95 G08", u"G00 X21 Z105"};
    std::string body;
    for (const std::string& l : c.lines) {
      lines.push_back(FromUtf8(l));
      body += l + "\n";
    }
    lines.push_back(u"M30");
    const machining::Program read = machining::ReadListing(lines, {130, 30});
    ASSERT_EQ(read.refused.size(), *c.refused ? 1u : 0u);
    if (*c.refused) {
      EXPECT_EQ(read.refused.front().line, c.refused);
      EXPECT_EQ(read.refused.front().reason, machining::Refusal::SpindleStopped);
    }
    if (!interpreter::Program().empty()) {
      const interpreter::Result r = interpreter::Run(lines, {130, 30});
      EXPECT_EQ(r.ok, !*c.refused) << r.error;
    }
    for (const bool stock : {true, false}) {
      SCOPED_TRACE(stock ? "with a stock" : "without a stock");
      LoadPos("Number N\nBeginMacro\nStartCode\nG18 G21 G90 G95 G08\nEnd\nBeginMacro\nWords\nG00 X21 Z105\n" + body +
              "End\nBeginMacro\nEndCode\nM30\nEnd\n");
      const TDrawingMode mode(false, false, stock ? oWHCad{100, 40} : oWHCad{});
      const Generated g = Generate({Item(u"Words")}, Layers(Flat(10)), u"/p/p.dw1", u"1", {}, {130, 30}, mode);
      EXPECT_EQ(g.Result.Complete, !*c.refused) << ToUtf8(g.Result.ErrorText);
      if (*c.refused) {
        const std::string text = ToUtf8(g.Result.ErrorText);
        EXPECT_NE(text.find(std::string("\"") + c.refused + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(stopped), std::string::npos) << text;
        EXPECT_NE(text.find("M03 or M04"), std::string::npos) << text;
      }
    }
  }
}

// A run's coordinates are rounded to the listing's last digit. A post that
// writes three decimals in inches (0.001 in, 0.0254 mm: coarser than the
// tolerance of the straight steps along arcs) gives a correct listing that
// lies up to half its last digit inside the profile: it compiles, and so
// does the same in millimetres, where the digit is finer than the
// tolerance. In both turning modes.
TEST(ListingCheck, ARunMayLieInsideThePartByTheListingsLastDigit) {
  std::string post = kPost;
  const std::string fine = "EndZ>4.5\nEndX>4.5\n";
  ASSERT_NE(post.find(fine), std::string::npos);
  post.replace(post.find(fine), fine.size(), "EndZ>4.3\nEndX>4.3\n");
  for (bool face : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
      LoadPos(post);
      // The profile a hair less than half a digit above the listing's
      // grid: the run is written that much inside it.
      const double unit = inch ? 25.4 : 1;
      const double height = inch ? 0.5904999 : 15.0004999;
      const Generated g = Compile({{u"Follow RUN", 0, 0, u"Turn"}}, face, inch, 0, height * unit);
      ExpectOutcome(g, face, inch, "", "");
      EXPECT_NE(Listing(g.Lines).find(std::string(face ? " Z" : " X") + (inch ? "0.59 " : "15 ")), std::string::npos)
          << Listing(g.Lines);
    }
}

// A post that bounds the depth of cut (MaxDepth in its header, in
// millimetres in either unit) refuses a run's feed deeper than that,
// naming the item, the depth in the listing's unit and the bound; a plunge
// straight across the profile is no deep cut. Without the bound anything
// goes. In both turning modes and both units.
TEST(ListingCheck, ARunCutsNoDeeperThanThePostAllows) {
  struct Case {
    const char* what;
    const char* header;
    double layer;   // the run's layer height: the stock stands at 20
    std::string refused;
  };
  const Case cases[] = {
      {"5 deep, 5 allowed", "MaxDepth 5\n", 15, ""},
      {"5.1 deep, 5 allowed", "MaxDepth 5\n", 14.9, "Turn"},
      {"8 deep, 10 allowed", "MaxDepth 10\n", 12, ""},
      {"8 deep, no bound", "", 12, ""},
  };
  for (const Case& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos(c.header + kPost);
        const Generated g = Compile({{u"Follow RUN", 0, 0, u"Turn"}}, face, inch, 0, c.layer);
        if (c.refused.empty()) {
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          continue;
        }
        ExpectOutcome(g, face, inch, c.refused, "maximum depth of cut");
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_NE(why.find(inch ? " in deep in one pass" : "5.1000 mm deep in one pass"), std::string::npos) << why;
      }
}

// A run long enough that its moves are judged in several batches while it
// is written is judged as one: a feed too deep for the post, early in the
// run, on either side of a thousand moves and of four thousand (where
// batches end) or near the run's end, refuses the item there and takes all
// of the item's lines out of the listing, those judged in earlier batches
// too. Without the fault the listing compiles.
TEST(ListingCheck, ALongRunIsJudgedAsOneWhateverItsLength) {
  // A shaft of radius 10 in 6000 steps of 0.1 from Z0, under a bar of
  // radius 11; a groove down to radius 4 (7 deep, the post allows 5) ten
  // steps wide where the case puts it. The run plunges into it through
  // solid material on both sides: the groove's material lies within half a
  // millimetre of its walls, and it is the plunge that cuts too deep. Early
  // in the run and near its end mean more than the post's depth from the
  // bar's faces: a wall thinner than that beside the plunge is a layer it
  // cuts.
  constexpr int kSteps = 6000;
  auto shaft = [](int notch) {
    oLCObject layer{Line(0, 16, 0, 10)};
    for (int k = 0; k < kSteps; ++k) {
      const double z = k * 0.1;
      const bool in = k >= notch && k < notch + 10;
      if (k == notch)
        layer.push_back(Line(z, 10, z + 0.1, 4));
      else if (k == notch + 9)
        layer.push_back(Line(z, 4, z + 0.1, 10));
      else
        layer.push_back(Line(z, in ? 4 : 10, z + 0.1, in ? 4 : 10));
    }
    layer.push_back(Line(kSteps * 0.1, 10, kSteps * 0.1 + 5, 16));
    return layer;
  };
  for (const int notch : {-10, 60, 1015, 1025, 4090, 4100, 5900}) {
    SCOPED_TRACE("notch at step " + std::to_string(notch));
    LoadDefaultPost();
    const Generated g = Generate({FromCatalogue(u"Contour left to right", {{u"Layer", 1}})}, Layers(shaft(notch)),
                                 u"/parts/p.dw1", u"1", {}, oMyPoint{kSteps * 0.1 + 30, 40},
                                 {false, false, oWHCad{kSteps * 0.1, 22}});
    if (notch < 0) {
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      EXPECT_GT(g.Lines.size(), size_t(kSteps));
      continue;
    }
    ASSERT_FALSE(g.Result.Complete);
    const std::string text = ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(text.rfind("Item 1, Contour left to right: ", 0), 0u) << text;
    EXPECT_NE(text.find("deep in one pass"), std::string::npos) << text;
    // A move into the groove or along its bottom.
    const size_t from = text.find("(from Z");
    ASSERT_NE(from, std::string::npos) << text;
    const double z = std::atof(text.c_str() + from + 7);
    EXPECT_GE(z, notch * 0.1 - 1e-6) << text;
    EXPECT_LE(z, (notch + 9) * 0.1 + 1e-6) << text;
    // Nothing of the item is left: no feed move, whichever batch it was
    // judged in; the refusal ends the listing.
    for (size_t k = 0; k + 1 < g.Lines.size(); ++k)
      EXPECT_EQ(g.Lines[k].find(u"G01"), String::npos) << ToUtf8(g.Lines[k]);
    EXPECT_EQ(g.Lines.back(), u"Compilation error - " + g.Result.ErrorText);
  }
}

namespace {

// An outline as the outline file gives it: its upper half, completed by
// its mirror image below the axis.
std::vector<TPoint> Outline(const std::vector<TPoint>& upper) {
  std::vector<TPoint> all = upper;
  for (size_t k = upper.size() - 2; k >= 1; --k) all.push_back(Point(upper[k].x, -upper[k].y));
  return all;
}

// A chuck: its body from Z-50 to Z-10 up to radius 35, its jaws from Z-10
// to the stock's face at radius 25 to 35 (the bar passes between them). A
// centre: its point at the stock's right end (the disc's face), radius 5
// at 10 from it, 10 from 20 to 60.
const Outlines kChuck = {Outline({Point(-50, 0), Point(-50, 35), Point(0, 35), Point(0, 25), Point(-10, 25), Point(-10, 0)}), {}};
const Outlines kCentre = {{}, Outline({Point(0, 0), Point(20, 10), Point(60, 10), Point(60, 0)})};
// A tailstock whose body stands 80 past the shaft's end and reaches back
// over it, from radius 40 to 50, past its middle to Z30.
const Outlines kOverhang = {
    {}, Outline({Point(90, 0), Point(90, 50), Point(-70, 50), Point(-70, 40), Point(80, 40), Point(80, 0)})};

}  // namespace

// Neither tool may enter the chuck or the tailstock the drawing shows,
// feed or rapid; the bar goes on into the spindle (the chuck's bore) behind
// the stock's face (left of a shaft, below a disc) as thick as the stock,
// and without a tailstock the other side is free. The outlines are in
// millimetres: placed for a drawing in inches they shrink with it, and in
// face turning they stand along Z. The refusal names the item, what it
// meets and where, and what to change; what compiles passes the
// interpreter. In both turning modes and both units.
TEST(ListingCheck, NoToolEntersTheChuckOrTheTailstock) {
  struct Case {
    const char* what;
    bool face;
    Outlines outlines;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      // The shaft: Ø40, from Z0 to Z100.
      {"over the bar left of the shaft", false, {}, {{u"Rapid", -30, 20.5, u"Left"}}, "", ""},
      {"down into the bar left of the shaft", false, {}, {{u"Rapid", -30, 25, u"Left"}, {u"Rapid", -30, 15, u"Down"}},
       "Down", "rapid move meets the bar held in the spindle at Z-30.0000 X40.0000"},
      {"feeding into the bar left of the shaft", false, {}, {{u"Rapid", -5, 25, u"Left"}, {u"Cut", -5, 15, u"Down"}},
       "Down", "feed move meets the bar held in the spindle"},
      {"parting off down the shaft's face", false, {}, {{u"Rapid", 0, 25, u"Face"}, {u"Cut", 0, 0, u"Part"}}, "", ""},
      {"into the chuck shown over the bar", false, kChuck, {{u"Rapid", -30, 20.5, u"Left"}}, "Left",
       "rapid move meets the chuck"},
      {"into the jaws", false, kChuck, {{u"Rapid", -5, 30, u"Jaws"}}, "Jaws", "rapid move meets the chuck at Z0.0000 X60.0000"},
      {"over the jaws", false, kChuck, {{u"Rapid", -5, 40, u"Over"}}, "", ""},
      // The jaws close on the bar: between it and the bore they are drawn
      // with there is no room.
      {"into the jaws closed on the bar", false, kChuck,
       {{u"Rapid", 0, 24, u"Face"}, {u"Rapid", -5, 24, u"Bore"}}, "Bore",
       "rapid move meets the chuck at Z0.0000 X48.0000"},
      // Without a chuck the bar is there all the same.
      {"into the bar held in the spindle", false, {},
       {{u"Rapid", 0, 24, u"Face"}, {u"Rapid", -5, 24, u"Left"}, {u"Cut", -5, 15, u"Down"}}, "Down",
       "feed move meets the bar held in the spindle at Z-5.0000 X40.0000"},
      {"beside the shaft's end without a tailstock", false, {}, {{u"Rapid", 110, 3, u"Right"}}, "", ""},
      {"into the centre", false, kCentre, {{u"Rapid", 110, 3, u"Right"}}, "Right", "rapid move meets the tailstock"},
      {"beside the centre's point", false, kCentre, {{u"Rapid", 110, 8, u"Right"}}, "", ""},
      {"under a tailstock over the shaft's middle", false, kOverhang, {{u"Rapid", 50, 35, u"Under"}}, "", ""},
      {"into a tailstock over the shaft's middle", false, kOverhang,
       {{u"Rapid", 50, 35, u"Under"}, {u"Rapid", 50, 45, u"Up"}}, "Up", "rapid move meets the tailstock"},
      // The disc: radius 100, from Z0 to Z20.
      {"beside the bar below the disc", true, {}, {{u"Rapid", -5, 130, u"Below"}}, "", ""},
      {"feeding into the bar below the disc", true, {}, {{u"Rapid", -5, 130, u"Below"}, {u"Cut", -5, 50, u"In"}},
       "In", "feed move meets the bar held in the spindle at Z-5.0000 X200.0000"},
      {"along the disc's back", true, {}, {{u"Rapid", 0, 130, u"Back"}, {u"Cut", 0, 50, u"Along"}}, "", ""},
      // The jaws open to the disc's rim and grip it there.
      {"feeding into the jaws below the disc", true, kChuck, {{u"Rapid", -5, 130, u"Below"}, {u"Cut", -5, 30, u"In"}},
       "In", "feed move meets the chuck at Z-5.0000 X220.0000"},
      {"in front of the disc without a tailstock", true, {}, {{u"Rapid", 30, 3, u"Front"}}, "", ""},
      {"into the centre in front of the disc", true, kCentre, {{u"Rapid", 30, 3, u"Front"}}, "Front",
       "rapid move meets the tailstock"},
      {"beside the centre in front of the disc", true, kCentre, {{u"Rapid", 30, 8, u"Front"}}, "", ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      // Where the refusal says the tool met the solid is in the listing's
      // unit: the millimetres of the cases are looked for only there.
      std::string why = c.why;
      if (inch && why.find(" at Z") != std::string::npos) why = why.substr(0, why.find(" at Z"));
      const Generated g = Compile(c.steps, c.face, inch, 0, 15, c.outlines);
      ExpectOutcome(g, c.face, inch, c.refused, why);
      if (c.refused.empty()) continue;
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(text.find(c.face ? " (from Z" : " (from Z"), std::string::npos) << text;
      EXPECT_NE(text.find("keep the item's moves"), std::string::npos) << text;
    }
}

// An arc meets a solid where it bulges into it, its ends clear of it: from
// Z110 X14 to Z130 X14 on a radius of 10.5 over the axis side it dips to
// X6.7 at Z120, into the centre (radius 10 there); over the other side it
// keeps clear, and so does an arc over the bar far from the chuck. The
// arc's own span is what is measured, not its chord.
TEST(ListingCheck, AnArcMeetsASolidWhereItBulgesIntoIt) {
  struct Case {
    const char* what;
    const char16_t* arc;   // the macro of the arc from the point the rapid leaves the tool at
    Outlines outlines;
    double z0, x0, z1, x1;
    std::string refused;
  };
  const Case cases[] = {
      {"dipping into the centre", u"Dip", kCentre, 110, 14, 130, 14, "Arc"},
      {"rising over the centre", u"Rise", kCentre, 110, 14, 130, 14, ""},
      {"rising over the bar, clear of the chuck", u"Rise", kChuck, 20, 21, 40, 21, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos(kPost + "BeginMacro\nDip\nG03 X<PosX> Z<PosZ> R10.5 F0.1\nEnd\n"
                    "BeginMacro\nRise\nG02 X<PosX> Z<PosZ> R10.5 F0.1\nEnd\n");
    const Generated g = Compile({{u"Rapid", c.z0, c.x0, u"Over"}, {c.arc, c.z1, c.x1, u"Arc"}}, false, false, 0, 15,
                                c.outlines);
    ExpectOutcome(g, false, false, c.refused, "feed move meets the tailstock");
  }
}

// A user's post may write its arcs the long way round (a negative R) or by
// their centre (I and K from the start): from Z118 X25 to Z122 X25 round
// the centre Z120 X16 both go down to X6.8, into the centre (radius 10
// there), and are refused; read as the short arc or as a half circle they
// kept above X22. An arc the control stops on is refused for that.
TEST(ListingCheck, AnArcWrittenTheLongWayOrByItsCentreIsJudgedAsCut) {
  struct Case {
    const char* what;
    const char* arc;
    std::string why;
  };
  const Case cases[] = {
      {"a negative R", "G03 X<PosX> Z<PosZ> R-9.22 F0.1", "feed move meets the tailstock"},
      {"its centre", "G03 X<PosX> Z<PosZ> I-9 K2 F0.1", "feed move meets the tailstock"},
      {"a radius too short", "G03 X<PosX> Z<PosZ> R1.9 F0.1", "moves on an arc the control refuses: give its radius R"},
      {"a whole circle by R", "G03 X<PosX> Z118 R5 F0.1", "a whole circle, which the control refuses with a radius R"},
      {"a J word", "G03 X<PosX> Z<PosZ> I-9 J0 K2 F0.1", "J is the centre's offset along Y, no axis of the ZX plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos(kPost + "BeginMacro\nUser\n" + c.arc + "\nEnd\n");
    const Generated g =
        Compile({{u"Rapid", 118, 25, u"Over"}, {u"User", 122, 25, u"Arc"}}, false, false, 0, 15, kCentre);
    ExpectOutcome(g, false, false, "Arc", c.why);
  }
}

// An arc across the profile bulges along it, past both its ends: from Z1
// X18 down to Z1 X2 on a radius of 10.5 it reaches Z-2.7, into the bar
// held in the spindle, though both its ends stand in front of the stock's
// face; the other way round it bulges into the stock only.
TEST(ListingCheck, AnArcBulgesPastItsEndsIntoTheBar) {
  for (const bool dip : {true, false}) {
    SCOPED_TRACE(dip ? "towards the spindle" : "into the stock");
    LoadPos(kPost + "BeginMacro\nDip\nG03 X<PosX> Z<PosZ> R10.5 F0.1\nEnd\n"
                    "BeginMacro\nRise\nG02 X<PosX> Z<PosZ> R10.5 F0.1\nEnd\n");
    const Generated g =
        Compile({{u"Rapid", 1, 25, u"Over"}, {u"Cut", 1, 18, u"Down"}, {dip ? u"Dip" : u"Rise", 1, 2, u"Arc"}}, false,
                false);
    ExpectOutcome(g, false, false, dip ? "Arc" : "", "feed move meets the bar held in the spindle");
  }
}

// Tool A keeps out of them as tool X does: a line with its A word alone
// that takes it down beside tool X into the jaws, or without a chuck into
// the bar left of the shaft, is refused.
TEST(ListingCheck, ToolAKeepsOutOfTheChuck) {
  // The chuck of the other cases set back 10 from the stock's face: tool X,
  // 5 left of tool A, starts the run over the bar in front of its jaws.
  const Outlines setBack = {
      Outline({Point(-60, 0), Point(-60, 35), Point(-10, 35), Point(-10, 25), Point(-20, 25), Point(-20, 0)}), {}};
  for (bool chuck : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(chuck ? "the chuck" : "no chuck") + (inch ? ", inches" : ""));
      LoadPos(kPost);
      // Tool A stands 5 right of tool X: at Z-15 beside tool X at Z-20,
      // both high above the jaws, then down to radius 30 (into the jaws) or
      // 15 (into the bar).
      const std::vector<Step> steps = {{u"Placed OCI RUN", 0, 0, u"Pair"}, {u"Rapid", 130, 40, u"Home"},
                                       {u"ToolA", 0, 40, u"High"},          {u"Rapid", -20, 40, u"Left"},
                                       {u"ToolA", 0, chuck ? 30.0 : 15.0, u"Down"}};
      ExpectOutcome(Compile(steps, false, inch, 5, 15, chuck ? setBack : Outlines{}), false, inch, "Down",
                    chuck ? "tool A meets the chuck" : "tool A meets the bar held in the spindle");
      std::vector<Step> clear = steps;
      clear.pop_back();
      ExpectOutcome(Compile(clear, false, inch, 5, 15, chuck ? setBack : Outlines{}), false, inch, "", "");
    }
}

// The shipped outlines by name, as the preferences select them.
Outlines Shipped(const char16_t* spindle, const char16_t* tailstock) {
  Outlines o;
  for (const auto& [file, name, points, named] :
       {std::tuple{"spindle.dat", spindle, &o.spindle, &o.spindleName},
        std::tuple{"tailstock.dat", tailstock, &o.tailstock, &o.tailstockName}}) {
    if (!name) continue;
    oSpindle set;
    LoadOutlineFile(set, FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/System/data/") + file));
    for (const oObject& object : set.Objects)
      if (object.Name == name) {
        *points = object.vertices;
        *named = object.Name;
      }
    EXPECT_FALSE(points->empty()) << ToUtf8(name);
  }
  return o;
}

// The jaws stand where they grip: closed on the stock's diameter (or open
// to a disc's rim), and everything behind the stock's face from there out
// to their outer diameter is solid, whatever bore the outline draws them
// with. A collet (an outline drawn closed to the axis at its face) holds
// no bar as thick as its face. The shaft is Ø40, the disc Ø200; in both
// turning modes and both units.
TEST(ListingCheck, TheJawsGripTheStock) {
  const std::string chuck160 = "the chuck \"Three-jaw chuck 160\"", chuck250 = "the chuck \"Three-jaw chuck 250\"";
  // A collet whose nose is Ø50 at the stock's face.
  const Outlines collet = {Outline({Point(-40, 0), Point(-40, 30), Point(0, 25), Point(0, 0)}), {}};
  struct Case {
    const char* what;
    bool face;
    Outlines outlines;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      // The shipped jaws stand 10 mm behind the stock's face. On the bore chuck
      // 160 is drawn with, 8 mm inside the one of 250.
      {"feeding in behind the face", false, Shipped(u"Three-jaw chuck 160", nullptr),
       {{u"Rapid", 10, 22, u"Above"}, {u"Cut", -12.7, 22, u"Behind"}}, "Behind",
       "feed move meets " + chuck160 + " at Z-10.0000 X44.0000"},
      {"feeding in behind the face, chuck 250", false, Shipped(u"Three-jaw chuck 250", nullptr),
       {{u"Rapid", 10, 22, u"Above"}, {u"Cut", -12.7, 22, u"Behind"}}, "Behind",
       "feed move meets " + chuck250 + " at Z-10.0000 X44.0000"},
      {"a rapid to Z-15 X50 beside the jaws", false, Shipped(u"Three-jaw chuck 250", nullptr),
       {{u"Rapid", -15, 25, u"Point"}}, "Point", "rapid move meets " + chuck250},
      {"a rapid over the jaws", false, Shipped(u"Three-jaw chuck 250", nullptr), {{u"Rapid", -15, 53, u"Over"}}, "", ""},
      {"a rapid over the jaws of chuck 160", false, Shipped(u"Three-jaw chuck 160", nullptr),
       {{u"Rapid", -15, 37, u"Over"}}, "", ""},
      {"a Ø40 bar in the collet chuck", false, Shipped(u"Collet chuck ER32", nullptr), {{u"Rapid", 50, 30, u"Over"}},
       "Start code", "the stock, 40.0000 mm across, cannot be held in the chuck \"Collet chuck ER32\""},
      {"a collet that holds the bar", false, collet, {{u"Rapid", -5, 30, u"Over"}}, "", ""},
      {"into the collet's nose", false, collet, {{u"Rapid", -5, 22, u"Nose"}}, "Nose", "rapid move meets the chuck"},
      // The disc, gripped at its rim.
      {"feeding in behind the disc", true, Shipped(u"Three-jaw chuck 160", nullptr),
       {{u"Rapid", 10, 102, u"Beside"}, {u"Cut", -12.7, 102, u"Behind"}}, "Behind",
       "feed move meets " + chuck160 + " at Z-10.0000 X204.0000"},
      {"feeding in behind the disc, chuck 250", true, Shipped(u"Three-jaw chuck 250", nullptr),
       {{u"Rapid", 10, 102, u"Beside"}, {u"Cut", -12.7, 102, u"Behind"}}, "Behind",
       "feed move meets " + chuck250 + " at Z-10.0000 X204.0000"},
      {"a rapid beside the disc's jaws", true, Shipped(u"Three-jaw chuck 250", nullptr),
       {{u"Rapid", -15, 105, u"Point"}}, "Point", "rapid move meets " + chuck250},
      {"a rapid over the disc's jaws", true, Shipped(u"Three-jaw chuck 250", nullptr),
       {{u"Rapid", -15, 125, u"Over"}}, "", ""},
      {"a disc in the collet", true, collet, {{u"Rapid", 50, 130, u"Over"}}, "Start code",
       "the stock, 200.0000 mm across, cannot be held in the chuck"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      std::string why = c.why;
      if (inch && why.find(" at Z") != std::string::npos) why = why.substr(0, why.find(" at Z"));
      if (inch && why.find(" mm across") != std::string::npos) why = why.substr(why.find(" across"));
      const Generated g = Compile(c.steps, c.face, inch, 0, 15, c.outlines);
      if (c.refused == "Start code") {
        EXPECT_FALSE(g.Result.Complete);
        EXPECT_NE(ToUtf8(g.Result.ErrorText).find(why), std::string::npos) << ToUtf8(g.Result.ErrorText);
        // Before any item: the chuck is chosen for the whole program.
        EXPECT_EQ(ToUtf8(g.Result.ErrorText).rfind("Start code: ", 0), 0u) << ToUtf8(g.Result.ErrorText);
        continue;
      }
      ExpectOutcome(g, c.face, inch, c.refused, why);
      // The advice says where the jaws stand: where they grip, not where
      // the outline draws them.
      if (why.find("meets the chuck") != std::string::npos || why.find("meets " + chuck160) != std::string::npos ||
          why.find("meets " + chuck250) != std::string::npos) {
        EXPECT_NE(ToUtf8(g.Result.ErrorText).find(": keep the item's moves clear of the chuck chosen in the application button's Preferences, "
                                                  "whose jaws stand where they grip the stock (closed or opened to its "
                                                  "diameter), not always where the drawing shows them."),
                  std::string::npos)
            << ToUtf8(g.Result.ErrorText);
      }
    }
}

// Jaws opened for a stock thicker than their bore go out by the difference;
// the chuck's body behind them, where the bore ends and the outline turns
// to the axis, stays where it is drawn. A chuck of bore Ø20 with jaws from
// Z-40 to Z-10 up to radius 30 and its body behind them up to radius 60:
// on the Ø40 bar its jaws reach radius 40, on the disc (radius 100) 120,
// and its body stays at 60 (the disc's own radius of 100 behind it). The
// shipped chucks' jaws open for a stock thicker than their bore the same
// way: "Three-jaw chuck 160" on the disc, jaws to radius 136 (58 + 78), its
// body behind Z-40 as drawn.
TEST(ListingCheck, OnlyTheJawsOpenForAThickStock) {
  const Outlines chuck = {Outline({Point(-100, 0), Point(-100, 60), Point(-40, 60), Point(-40, 30), Point(-10, 30),
                                   Point(-10, 10), Point(-40, 10), Point(-40, 0)}),
                          {}};
  struct Case {
    const char* what;
    bool face;
    Outlines outlines;
    std::vector<Step> steps;   // rapids, in machine Z and radius
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"over the body behind the jaws", false, chuck,
       {{u"Rapid", 130, 80, u"Up"}, {u"Rapid", -60, 80, u"Back"}, {u"Rapid", -60, 65, u"Body"}}, ""},
      {"into the opened jaws", false, chuck,
       {{u"Rapid", 130, 80, u"Up"}, {u"Rapid", -20, 80, u"Back"}, {u"Rapid", -20, 38, u"Jaws"}}, "Jaws"},
      {"over the disc's body behind the jaws", true, chuck,
       {{u"Rapid", 30, 200, u"Up"}, {u"Rapid", -60, 200, u"Back"}, {u"Rapid", -60, 130, u"Body"}}, ""},
      {"into the disc's opened jaws", true, chuck,
       {{u"Rapid", 30, 200, u"Up"}, {u"Rapid", -20, 200, u"Back"}, {u"Rapid", -20, 118, u"Jaws"}}, "Jaws"},
      {"over the body of chuck 160 behind the disc's jaws", true, Shipped(u"Three-jaw chuck 160", nullptr),
       {{u"Rapid", 30, 200, u"Up"}, {u"Rapid", -60, 200, u"Back"}, {u"Rapid", -60, 140, u"Body"}}, ""},
      {"into the opened jaws of chuck 160", true, Shipped(u"Three-jaw chuck 160", nullptr),
       {{u"Rapid", 30, 200, u"Up"}, {u"Rapid", -30, 200, u"Back"}, {u"Rapid", -30, 134, u"Jaws"}}, "Jaws"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      ExpectOutcome(Compile(c.steps, c.face, inch, 0, 15, c.outlines), c.face, inch, c.refused,
                    c.refused.empty() ? "" : "rapid move meets the chuck");
    }
}

// The shipped post's "Rapid to point" behind the jaws' face (10 mm behind
// the stock's) of a Ø40 bar, at X50 beside the jaws of chuck 250 (in the bore they are drawn with) and
// at X110 over them: the first is refused, the second compiles.
TEST(ListingCheck, ARapidToPointBehindTheFaceKeepsOverTheJaws) {
  for (bool inch : {false, true}) {
    const double k = inch ? 1 / 25.4 : 1;
    const oLCObject part = {Line(0, 21 * k, 0, 15 * k), Line(0, 15 * k, 100 * k, 15 * k),
                            Line(100 * k, 15 * k, 105 * k, 21 * k)};
    TDrawingMode mode{inch, false, oWHCad{100 * k, 40 * k}};
    const Outlines chuck = Shipped(u"Three-jaw chuck 250", nullptr);
    mode.Spindle = chuck.spindle;
    mode.SpindleName = chuck.spindleName;
    for (double x : {50.0, 110.0}) {
      SCOPED_TRACE("X" + std::to_string(x) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const Generated g = Generate({FromCatalogue(u"Rapid to point", {{u"PosZ", -15 * k}, {u"PosX", x * k}})},
                                   Layers(part, part), u"/parts/p.dw1", u"1", {}, oMyPoint{130 * k, 30 * k}, mode);
      if (x > 100) {
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        const ZX start{130 * k, 30 * k};
        interpreter::ExpectTheSameCut(g.Lines, machining::ReadListing(g.Lines, start),
                                      machining::Stock(machining::Door(false), 0, 100 * k, 20 * k, 0.01 * k), start, false,
                                      inch ? 5e-4 : 3e-4);
        continue;
      }
      EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
      EXPECT_EQ(ToUtf8(g.Result.ErrorText)
                    .rfind("Item 1, Rapid to point: a rapid move meets the chuck \"Three-jaw chuck 250\" at Z" +
                               std::string(inch ? "-0.3937 X1.9685" : "-10.0000 X50.0000"),
                           0),
                0u)
          << ToUtf8(g.Result.ErrorText);
    }
  }
}

// A chuck or a tailstock chosen whose outline could not be read is never
// left out of the check: the compilation is refused, naming it and why,
// and writes nothing.
TEST(ListingCheck, AnOutlineThatCouldNotBeReadRefusesTheCompilation) {
  const oLCObject part = {Line(0, 21, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 105, 21)};
  const String fault = u"/sys/data/spindle.dat, line 4: in the point \"-130|4O\", \"4O\" is not a number";
  const struct {
    bool tailstock;
    const char* refusal;
  } cases[] = {
      {false, "the chuck \"Jaws\" chosen in the application button's Preferences cannot be used, its outline could not be read: "},
      {true, "the tailstock \"Jaws\" chosen in the application button's Preferences cannot be used, its outline could not be read: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    TDrawingMode mode{false, false, oWHCad{100, 40}};
    (c.tailstock ? mode.TailstockName : mode.SpindleName) = u"Jaws";
    (c.tailstock ? mode.TailstockFault : mode.SpindleFault) = fault;
    LoadDefaultPost();
    const Generated g = Generate({FromCatalogue(u"Rapid to point", {{u"PosZ", 150}, {u"PosX", 50}})},
                                 Layers(part, part), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30}, mode);
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_EQ(ToUtf8(g.Result.ErrorText), c.refusal + ToUtf8(fault));
    EXPECT_TRUE(g.Lines.empty()) << Listing(g.Lines);
  }
  // Without the fault the same program compiles.
  LoadDefaultPost();
  const Generated g = Generate({FromCatalogue(u"Rapid to point", {{u"PosZ", 150}, {u"PosX", 50}})},
                               Layers(part, part), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                               TDrawingMode{false, false, oWHCad{100, 40}});
  EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
}

// "Rapid to point" after roughing passes have turned a Ø40 bar (Z0 to
// 100) down to Ø32 is held to the material as cut and to the part the runs
// follow, not to the layers no item follows (drawn at the stock's top, as
// a new drawing leaves them): Z60 Ø37 compiles and its way passes the
// interpreter; Ø31 lies in the material and its rapid is refused, naming
// the diameter the material reaches and the post's clearance (1 mm) above
// it. In face turning the disc (radius 100, 20 thick) faced down to Z16:
// Z18 is clear, Z15 is refused. In both units.
TEST(ListingCheck, ARapidToPointAfterRoughingIsHeldToTheMaterialAsCut) {
  struct Case {
    bool face;
    double z, x;   // PosZ, PosX (a diameter), in millimetres
    std::string refusal, inches;
  };
  const Case cases[] = {
      {false, 60, 37, "", ""},
      {false, 60, 31, "move the point Z60 X31 the rapid goes to, and the tool before it, above diameter 34,",
       "move the point Z2.3622 X1.2205 the rapid goes to, and the tool before it, above diameter 1.3386,"},
      {true, 18, 150, "", ""},
      {true, 15, 150, "move the point Z15 X150 the rapid goes to, and the tool before it, in front of Z17,",
       "move the point Z0.5906 X5.9055 the rapid goes to, and the tool before it, in front of Z0.6693,"},
  };
  for (const Case& c : cases)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.face ? "face turning, Z" : "Z") + std::to_string(c.z) + " X" + std::to_string(c.x) +
                   (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      const TDrawingMode mode{inch, c.face, c.face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k}};
      const oMyPoint home{130 * k, 30 * k};
      oLCObjects layers = Layers(Scaled(Flat(15), k), Scaled(Flat(16), k));
      for (size_t n = 2; n < layers.size(); ++n) layers[n] = Scaled(Flat(20), k);
      LoadDefaultPost();
      std::vector<oITMItem> program = RoughingPasses(layers[1], 20 * k, 2 * k, c.face);
      program.push_back(FromCatalogue(u"Rapid to point", {{u"PosZ", c.z * k}, {u"PosX", c.x * k}}));
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, home, mode);
      if (!c.refusal.empty()) {
        EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_EQ(why.rfind("Item 3, Rapid to point: a rapid move runs ", 0), 0u) << why;
        EXPECT_NE(why.find(inch ? c.inches : c.refusal), std::string::npos) << why;
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const ZX start = c.face ? ZX{double(home.y), double(home.x)} : ZX{double(home.x), double(home.y)};
      interpreter::ExpectTheSameCut(g.Lines, machining::ReadListing(g.Lines, start, machining::Door(c.face)),
                                    machining::Stock(machining::Door(c.face), 0, 100 * k, 20 * k, 0.01 * k), start, c.face,
                                    inch ? 5e-4 : 3e-4);
    }
}

// A part-off through to the axis (or a cut to the axis of a disc's face)
// while a centre holds the part's end would leave the part hanging on the
// centre: refused, naming the centre; a part-off that leaves a stub, or
// one without a tailstock, is not. The start code changes no tool: the
// reference point stands beside the live centre's shoulder.
TEST(ListingCheck, NoPartOffThroughWhileACentreHoldsThePart) {
  std::string post = kPost;
  post.replace(post.find("T1 M06\n"), 7, "");
  struct Case {
    const char* what;
    bool face;
    Outlines outlines;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const Outlines live = Shipped(nullptr, u"Live centre MK4"), dead = Shipped(nullptr, u"Dead centre MK3");
  const std::vector<Case> cases = {
      {"to the axis", false, live, {{u"Rapid", 40, 25, u"Above"}, {u"Cut", 40, 0, u"Part off"}}, "Part off",
       "feed move cuts the stock through at Z40.0000 while the tailstock's centre \"Live centre MK4\" holds its end"},
      {"to the axis in two steps", false, dead,
       {{u"Rapid", 40, 25, u"Above"}, {u"Cut", 40, 10, u"Groove"}, {u"Cut", 40, 0, u"Part off"}}, "Part off",
       "while the tailstock's centre \"Dead centre MK3\" holds its end"},
      {"past the axis", false, dead, {{u"Rapid", 40, 25, u"Above"}, {u"Cut", 40, -1, u"Part off"}}, "Part off",
       "cuts the stock through at Z40.0000"},
      {"at the chuck's face", false, live, {{u"Rapid", 0, 25, u"Face"}, {u"Cut", 0, 0, u"Part off"}}, "Part off",
       "cuts the stock through at Z0.0000"},
      {"leaving a stub", false, live, {{u"Rapid", 40, 25, u"Above"}, {u"Cut", 40, 1, u"Part off"}}, "", ""},
      {"without a tailstock", false, {}, {{u"Rapid", 40, 25, u"Above"}, {u"Cut", 40, 0, u"Part off"}}, "", ""},
      // The disc: across its face to the axis below the centre's point.
      {"a disc to the axis", true, live, {{u"Rapid", 10, 110, u"Beside"}, {u"Cut", 10, 0, u"Part off"}}, "Part off",
       "feed move cuts the stock through at Z10.0000 while the tailstock's centre \"Live centre MK4\" holds its end"},
      {"a disc leaving a stub", true, dead, {{u"Rapid", 10, 110, u"Beside"}, {u"Cut", 10, 1, u"Part off"}}, "", ""},
      {"a disc without a tailstock", true, {}, {{u"Rapid", 10, 110, u"Beside"}, {u"Cut", 10, 0, u"Part off"}}, "", ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(post);
      std::string why = c.why;
      if (inch && why.find(" at Z") != std::string::npos)
        why = why.find(" while") != std::string::npos ? why.substr(why.find(" while")) : why.substr(0, why.find(" at Z"));
      ExpectOutcome(Compile(c.steps, c.face, inch, 0, 15, c.outlines), c.face, inch, c.refused, why);
    }
}

// The shipped post's "Part off" to diameter 0 between the chuck and a
// shipped centre is refused, naming the centre; one that leaves a pip of
// Ø2 compiles.
TEST(ListingCheck, TheShippedPartOffLeavesAPipBetweenCentres) {
  for (const char16_t* centre : {u"Live centre MK4", u"Dead centre MK3"})
    for (bool inch : {false, true}) {
      const double k = inch ? 1 / 25.4 : 1;
      const oLCObject part = {Line(0, 21 * k, 0, 15 * k), Line(0, 15 * k, 100 * k, 15 * k),
                              Line(100 * k, 15 * k, 105 * k, 21 * k)};
      TDrawingMode mode{inch, false, oWHCad{100 * k, 40 * k}};
      const Outlines tailstock = Shipped(nullptr, centre);
      mode.Tailstock = tailstock.tailstock;
      mode.TailstockName = tailstock.tailstockName;
      for (double pip : {0.0, 2.0}) {
        SCOPED_TRACE(ToUtf8(centre) + ", Ø" + std::to_string(pip) + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const Generated g =
            Generate({FromCatalogue(u"Part off", {{u"PtZ", 40 * k}, {u"PtD", pip * k}, {u"PtClearD", 60 * k}})},
                     Layers(part, part), u"/parts/p.dw1", u"1", {}, oMyPoint{150 * k, 60 * k}, mode);
        if (pip > 0) {
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          const ZX start{150 * k, 60 * k};
          interpreter::ExpectTheSameCut(g.Lines, machining::ReadListing(g.Lines, start),
                                        machining::Stock(machining::Door(false), 0, 100 * k, 20 * k, 0.01 * k), start, false,
                                        inch ? 5e-4 : 3e-4);
          continue;
        }
        EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
        EXPECT_EQ(ToUtf8(g.Result.ErrorText)
                      .rfind("Item 1, Part off: a feed move cuts the stock through at Z" +
                                 std::string(inch ? "1.5748" : "40.0000") + " while the tailstock's centre \"" +
                                 ToUtf8(centre) + "\" holds its end",
                             0),
                  0u)
            << ToUtf8(g.Result.ErrorText);
      }
    }
}

// The tool is changed clear of the material, the chuck and the tailstock
// by the post's clearance (5 mm where its file states none): a post of
// one's own whose tool change writes no way home changes it where the
// listing left the tool. A tool change is a T word with M06, or, where
// the post's tool change writes a T word without one, a T word.
TEST(ListingCheck, ToolsAreChangedClearOfThePart) {
  const std::string withM6 = kPost + "BeginMacro\nToolChange\nM05\nT2 M06\nG97 S500 M03\nEnd\n"
                                     "BeginMacro\nPreselect\nT3\nEnd\n";
  const std::string tAlone = kPost + "BeginMacro\nToolChange\nM05\nT2\nG97 S500 M03\nEnd\n";
  struct Case {
    const char* what;
    bool face;
    std::string post;
    Outlines outlines;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      {"1 mm above the bar", false, withM6, {}, {{u"Rapid", 50, 21, u"Above"}, {u"ToolChange", 0, 0, u"Change"}},
       "Change", "the tool is changed at Z50.0000 X42.0000, 1.0000 mm from the material, closer than the "
                 "post-processor's tool-change clearance of 5.0000 mm"},
      {"15 mm above the bar", false, withM6, {}, {{u"Rapid", 50, 35, u"Above"}, {u"ToolChange", 0, 0, u"Change"}}, "",
       ""},
      {"beside the jaws", false, withM6, kChuck, {{u"Rapid", -5, 38, u"Over"}, {u"ToolChange", 0, 0, u"Change"}},
       "Change", "3.0000 mm from the chuck"},
      {"beside the centre", false, withM6, kCentre, {{u"Rapid", 130, 13, u"Over"}, {u"ToolChange", 0, 0, u"Change"}},
       "Change", "3.0000 mm from the tailstock"},
      {"a T word alone of a post that changes with M06", false, withM6, {},
       {{u"Rapid", 50, 21, u"Above"}, {u"Preselect", 0, 0, u"Preselect"}}, "", ""},
      {"a post that changes on the T word", false, tAlone, {},
       {{u"Rapid", 50, 21, u"Above"}, {u"ToolChange", 0, 0, u"Change"}}, "Change", "1.0000 mm from the material"},
      {"a stated clearance", false, "ToolChangeClearance 0.5\n" + withM6, {},
       {{u"Rapid", 50, 21, u"Above"}, {u"ToolChange", 0, 0, u"Change"}}, "", ""},
      // The disc: in front of its face, beside the jaws at its rim, beside
      // the centre on its face.
      {"1 mm in front of the disc", true, withM6, {}, {{u"Rapid", 21, 50, u"Front"}, {u"ToolChange", 0, 0, u"Change"}},
       "Change", "the tool is changed at Z21.0000 X100.0000, 1.0000 mm from the material"},
      {"1 mm in front of the disc beyond the axis", true, withM6, {},
       {{u"Rapid", 21, -50, u"Front"}, {u"ToolChange", 0, 0, u"Change"}}, "Change", "1.0000 mm from the material"},
      {"15 mm in front of the disc", true, withM6, {}, {{u"Rapid", 35, 50, u"Front"}, {u"ToolChange", 0, 0, u"Change"}},
       "", ""},
      {"beside the disc's jaws", true, withM6, kChuck, {{u"Rapid", -5, 113, u"Below"}, {u"ToolChange", 0, 0, u"Change"}},
       "Change", "3.0000 mm from the chuck"},
      {"beside the centre on the disc", true, withM6, kCentre,
       {{u"Rapid", 50, 13, u"Front"}, {u"ToolChange", 0, 0, u"Change"}}, "Change", "3.0000 mm from the tailstock"},
      // Tool A rides along: the first tool well clear, tool A left by its
      // own word beside the material (in face turning its word is a Z).
      {"tool A left 1 mm above the bar", false, withM6, {},
       {{u"Rapid", 50, 35, u"Above"}, {u"ToolA", 0, 21, u"Down"}, {u"ToolChange", 0, 0, u"Change"}}, "Change",
       "tool A stands at Z50.0000 X42.0000 when the tool is changed, 1.0000 mm from the material, closer than the "
       "post-processor's tool-change clearance of 5.0000 mm"},
      {"tool A taken 15 mm above the bar", false, withM6, {},
       {{u"Rapid", 50, 35, u"Above"}, {u"ToolA", 0, 35, u"Up"}, {u"ToolChange", 0, 0, u"Change"}}, "", ""},
      {"tool A left 1 mm in front of the disc", true, withM6, {},
       {{u"Rapid", 35, 50, u"Front"}, {u"ToolA", 0, 21, u"Down"}, {u"ToolChange", 0, 0, u"Change"}}, "Change",
       "tool A stands at Z21.0000 X100.0000 when the tool is changed, 1.0000 mm from the material"},
      {"tool A taken 15 mm in front of the disc", true, withM6, {},
       {{u"Rapid", 35, 50, u"Front"}, {u"ToolA", 0, 35, u"Up"}, {u"ToolChange", 0, 0, u"Change"}}, "", ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(c.post);
      std::string why = c.why;
      if (inch && why.find(" mm") != std::string::npos) why = why.substr(why.find(" from "));
      if (inch && why.find(" mm") != std::string::npos) why = why.substr(0, why.find(", closer"));
      ExpectOutcome(Compile(c.steps, c.face, inch, 0, 15, c.outlines), c.face, inch, c.refused, why);
    }
}

// A tool changed at the reference point too close to the material is not
// told to go to the reference point, where it stands: it names that point
// (the Points window) and the post's ToolChangeClearance, each with a
// value that works, the clearance with the definition file it is stated in. A tiny bar (Ø10 x 20) with the reference point 1 mm
// above it and 4 beyond its end: to X 8 (a radius, Ø16), or a clearance of 4.1231 mm;
// a tiny disc (radius 10, 4 thick) with it 1 in front of the face and 2
// beyond the rim: to Z8.5826, or 2.236 mm. Done either way, the job
// compiles (the clearance lowered in a copy of the file named, by that
// name). In both units (the clearance in millimetres in either).
TEST(ListingCheck, AToolChangedAtTheReferencePointNamesThatPointAndTheClearance) {
  struct Case {
    bool face;
    oWHCad stock;
    oLCObject part;
    oMyPoint home;                  // in drawing terms
    std::string pointMark;          // the text before the point's value
    double point;                   // X as the Points window takes it (a radius), or Z, in millimetres
    double clearance;               // in millimetres
  };
  const Case cases[] = {
      {false, {20, 10}, {Line(0, 7, 0, 4), Line(0, 4, 20, 4), Line(20, 4, 22, 7)}, {24, 6}, "to X ", 8, 4.1231},
      {true, {10, 4}, {Line(0, 6, 0, 3), Line(0, 3, 10, 3), Line(10, 3, 12, 6)}, {12, 5}, "to Z", 8.5826, 2.236},
  };
  std::ifstream in(KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", std::ios::binary);
  const std::string pos(std::istreambuf_iterator<char>(in), {});
  const size_t stated = pos.find("\nToolChangeClearance 5");
  ASSERT_NE(stated, std::string::npos);
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.face ? "the disc" : "the bar") + (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      const TDrawingMode mode{inch, c.face, oWHCad{c.stock.width * k, c.stock.height * k}};
      auto compile = [&](const oMyPoint& home) {
        return Generate({FromCatalogue(u"Tool change")}, Layers(Scaled(c.part, k)), u"/parts/p.dw1", u"1", {}, home,
                        mode);
      };
      const oMyPoint home{c.home.x * k, c.home.y * k};
      LoadDefaultPost();
      const Generated g = compile(home);
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_EQ(why.rfind("Item 1, Tool change: the tool is changed at the reference point", 0), 0u) << why;
      const size_t pointAt = why.find("reference point in the Points window " + c.pointMark);
      ASSERT_NE(pointAt, std::string::npos) << why;
      const double point = std::atof(why.c_str() + pointAt + 37 + c.pointMark.size());
      // In inches the model's grid (a hundredth of a millimetre) shows.
      EXPECT_NEAR(point / k, c.point, inch ? 0.03 : 1e-4) << why;
      const std::string clearanceMark = "state a ToolChangeClearance of ";
      const size_t clearanceAt = why.find(clearanceMark);
      ASSERT_NE(clearanceAt, std::string::npos) << why;
      const size_t from = clearanceAt + clearanceMark.size();
      const std::string clearance = why.substr(from, why.find(" or less", from) - from);
      EXPECT_NEAR(std::atof(clearance.c_str()), c.clearance, inch ? 0.02 : 1e-4) << why;
      // Where to state it: the definition file the post was loaded from, by
      // its name, at the refusal's end.
      const std::string fileMark = " or less (in millimetres) in the post-processor's definition file ";
      const size_t fileAt = why.find(fileMark, from);
      ASSERT_NE(fileAt, std::string::npos) << why;
      std::string named = why.substr(fileAt + fileMark.size());
      if (!named.empty() && named.back() == '.') named.pop_back();
      EXPECT_EQ(named, "ISOLathe.pos") << why;
      // The point moved as told, the value typed as written: X as a radius,
      // as the Points window takes it; in face turning the drawing's y is Z.
      oMyPoint moved = home;
      moved.y = point;
      if (!c.face) { EXPECT_NE(why.find(" or above, a radius (diameter "), std::string::npos) << why; }
      LoadDefaultPost();
      const Generated there = compile(moved);
      EXPECT_TRUE(there.Result.Complete) << ToUtf8(there.Result.ErrorText);
      // Or the clearance lowered as told, in the file named.
      TCamTempFolder dir;
      std::string lowered = pos;
      lowered.replace(stated, 22, "\nToolChangeClearance " + clearance);
      LoadDefaultPost();
      LoadPostProcessorFile(dir.Write(named, lowered));
      ParsePostProcessor();
      ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      const Generated closer = compile(home);
      EXPECT_TRUE(closer.Result.Complete) << ToUtf8(closer.Result.ErrorText);
    }
}

// The disc is a solid of revolution as the shaft is: a move beyond the
// axis meets it as its mirror image does, a rapid as a feed.
TEST(ListingCheck, TheDiscLiesOnBothSidesOfTheAxis) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      {"a rapid through the disc", {{u"Rapid", 30, 50, u"Front"}, {u"Rapid", 10, 50, u"Through"}}, "Through",
       "rapid move runs 10.0000 mm deep"},
      {"the same beyond the axis", {{u"Rapid", 30, -50, u"Front"}, {u"Rapid", 10, -50, u"Through"}}, "Through",
       "rapid move runs 10.0000 mm deep"},
      {"a rapid across the axis", {{u"Rapid", 15, 110, u"Beside"}, {u"Rapid", 15, -110, u"Across"}}, "Across",
       "rapid move runs 5.0000 mm deep"},
      // A feed beyond the axis takes what it takes on this side too.
      {"back over a face cut beyond the axis",
       {{u"Rapid", 30, -110, u"Front"}, {u"Rapid", 10, -110, u"Beside"}, {u"Cut", 10, 0, u"Face"},
        {u"Rapid", 15, 0, u"Up"}, {u"Rapid", 15, 40, u"Over"}},
       "", ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      std::string why = c.why;
      if (inch) why = why.substr(0, why.find(" runs") + 5);
      ExpectOutcome(Compile(c.steps, true, inch, 0, 15), true, inch, c.refused, why);
    }
}

// A new drawing's contour runs the stock's length at its radius (in face
// turning across its face), approached from above the stock: with no
// chuck chosen its contour runs, either way, pass beside the bar in the
// spindle and compile, and the interpreter reads them. The sizes the new
// drawing offers, in both units.
TEST(ListingCheck, ANewDrawingsContourCompilesBesideTheBar) {
  struct Case {
    bool face, inch;
    double w, h, gap;   // as the new drawing's dialog hands them on
  };
  const Case cases[] = {{false, false, 500, 50, 0}, {false, true, 20, 2, 0}, {true, false, 50, 200, 10},
                        {true, true, 1.9685, 7.874, 0.3937}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face ? "face turning" : "longitudinal") + (c.inch ? ", inches" : ""));
    TDrawSetup setup;
    setup.Inch = c.inch;
    TDrawCurve dc(&setup, nullptr, c.w, c.h, 800, 600, c.face, c.gap);
    for (const char16_t* run : {u"Contour left to right", u"Contour right to left"}) {
      SCOPED_TRACE(ToUtf8(run));
      LoadDefaultPost();
      const Generated g = Generate({FromCatalogue(run)}, dc.LCObjects, u"/parts/new.dw1", u"1", {}, dc.ReferencniBod,
                                   {c.inch, c.face, dc.WHCad});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const ZX start = c.face ? ZX{double(dc.ReferencniBod.y), double(dc.ReferencniBod.x)}
                              : ZX{double(dc.ReferencniBod.x), double(dc.ReferencniBod.y)};
      const interpreter::Result r = interpreter::Run(g.Lines, start);
      EXPECT_TRUE(r.ok) << r.error << Listing(g.Lines);
    }
  }
}

// The generator's own words around a refusal are the language's too: the
// item it names, the start code, a parameter outside its range or not
// whole, a division by zero in a template. A translated messages file
// leaves no English word of the program's in them (what is left is the
// catalogue's captions, the post's own texts and the lines).
TEST(ListingCheck, TheGeneratorsOwnWordsComeFromTheMessagesFile) {
  TCamTempFolder tmp;
  const TMessagesFileKept kept;
  const std::string post = kPost + "BeginMacro\nDivide\nG00 X<PosX>/<PosZ>\nEnd\n";
  const std::string startRefused = [&] {
    std::string p = post;
    p.replace(p.find("G08\n"), 4, "#(<Inch>;=;0){! THE START REFUSES}\n");
    return p;
  }();
  auto compile = [](const std::string& text, const std::vector<oITMItem>& program) {
    LoadPos(text);
    const Generated g = Generate(program, Layers(Flat(15)), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                 {false, false, oWHCad{100, 40}});
    EXPECT_FALSE(g.Result.Complete);
    return ToUtf8(g.Result.ErrorText);
  };
  auto divide = [] {
    oITMItem item = Item(u"Divide", {{u"PosZ", 0}, {u"PosX", 30}});
    item.Caption = u"Halve";
    return item;
  };
  auto tool = [](double number) {
    oITMItem item = Item(u"Rapid", {{u"PosZ", 120}, {u"PosX", 50}, {u"Tool", number}});
    item.Caption = u"Rapid";
    for (oCLine& p : item.CL)
      if (p.Name == u"Tool") {
        p.Caption = u"Tool number";
        p.NumberType = u"N";
        p.Min = 1;
        p.Max = 99;
      }
    return item;
  };
  const struct {
    const char* what;
    std::function<std::string()> refusal;
    const char* english;
    const char* translated;
  } cases[] = {
      {"a parameter outside its range", [&] { return compile(post, {tool(200)}); },
       "Item 1, Rapid: Tool number: 200 is outside 1..99.", "Posten 1, Rapid: Tool number: 200 liegt nicht in 1..99."},
      {"a parameter not whole", [&] { return compile(post, {tool(2.5)}); },
       "Item 1, Rapid: Tool number: 2.5 is not a whole number.", "Posten 1, Rapid: Tool number: 2.5 ist nicht ganz."},
      {"a division by zero", [&] { return compile(post, {divide()}); },
       "Item 1, Halve: Division by zero in \"<POSX>/<POSZ>\" in the line \"G00 X<POSX>/<POSZ>\"",
       "Posten 1, Halve: Division durch null: \"<POSX>/<POSZ>\", Zeile \"G00 X<POSX>/<POSZ>\""},
      {"the start code", [&] { return compile(startRefused, {divide()}); }, "Start code: the start refuses",
       "Startcode: the start refuses"},
  };
  for (bool translated : {false, true}) {
    SetMessagesFile(translated ? tmp.Write("messages.msg",
                                           "[Messages]\n"
                                           "Message723=Posten %d, %s\n"
                                           "Message724=Startcode\n"
                                           "Message733=%s ist nicht ganz\n"
                                           "Message734=%s liegt nicht in %s\n"
                                           "Message736=Division durch null: \"%s\"\n"
                                           "Message737=%s, Zeile \"%s\"\n")
                               : String());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (translated ? ", translated" : ""));
      EXPECT_EQ(c.refusal(), translated ? c.translated : c.english);
    }
  }
}

// After the item's name a reason's first word is written small only where
// the language's messages file lists it, in the form it gives: a language
// may keep its capitals, and a capital beyond ASCII takes the small form the
// file gives.
TEST(ListingCheck, AReasonsFirstWordTakesTheFormTheMessagesFileGives) {
  TCamTempFolder tmp;
  const TMessagesFileKept kept;
  const std::string post = kPost + "BeginMacro\nDivide\nG00 X<PosX>/<PosZ>\nEnd\n";
  oITMItem divide = Item(u"Divide", {{u"PosZ", 0}, {u"PosX", 30}});
  divide.Caption = u"Halve";
  const struct {
    const char* what;
    const char* list;  // nullptr: the file has no list
    const char* reason;
    const char* said;
  } cases[] = {
      {"no list: the capital stays", nullptr, "No se divide por cero: \"%s\"", "No se divide por cero"},
      {"listed", "Die/die", "Die Division durch null: \"%s\"", "die Division durch null"},
      {"a capital beyond ASCII", "Die/die \xc3\x9c" "ber/\xc3\xbc" "ber", "\xc3\x9c" "ber null geteilt: \"%s\"",
       "\xc3\xbc" "ber null geteilt"},
      {"only a whole word", "Die/die", "Dieses Teilen durch null: \"%s\"", "Dieses Teilen durch null"},
      {"a malformed pair changes nothing", "Die/ /die Die", "Die Division durch null: \"%s\"",
       "Die Division durch null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMessagesFile(tmp.Write("messages.msg", std::string("[Messages]\nMessage723=Posten %d, %s\n") +
                                                  (c.list ? std::string("Message719=") + c.list + "\n" : "") +
                                                  "Message736=" + c.reason + "\n"));
    LoadPos(post);
    const Generated g = Generate({divide}, Layers(Flat(15)), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                 {false, false, oWHCad{100, 40}});
    ASSERT_FALSE(g.Result.Complete);
    const std::string text = ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(text.rfind(std::string("Posten 1, Halve: ") + c.said + ": \"<POSX>/<POSZ>\"", 0), 0u) << text;
  }
}

// The refusals are the language's: a translated messages file gives each
// refusal its words, the names of the mover, the solid and the unit, where
// the move was and what to change; the same for refusing to save or send
// the listing.
TEST(ListingCheck, TheRefusalsTextsComeFromTheMessagesFile) {
  TCamTempFolder tmp;
  const TMessagesFileKept kept;
  SetMessagesFile(tmp.Write("messages.msg",
                            "[Messages]\n"
                            "Message276=Das NC-Programm ist unvollst\xc3\xa4ndig.\n"
                            "Message277=Pfad \"%s\" oder \"%s\" mit Anf\xc3\xbchrungszeichen\n"
                            "Message285=Millimeter\n"
                            "Message286=Zoll\n"
                            "Message288=die Stange\n"
                            "Message291=bleiben Sie \xc3\xbc" "ber %s\n"
                            "Message293=ein Eilgang\n"
                            "Message296=%s trifft %s bei Z%s X%s\n"
                            "Message297=(von Z%s X%s nach Z%s X%s) in der Zeile \"%s\"\n"
                            "Message299=die Zeile \"%s\" ist unlesbar\n"
                            "Message302=ein Eilgang f\xc3\xa4hrt %s tief durchs Material\n"
                            "Message304=ein Schnitt %s tief, h\xc3\xb6" "chstens %s (MaxDepth in %s)\n"));

  auto refusal = [](const std::string& post, const std::vector<Step>& steps, bool inch, double layer = 15) {
    LoadPos(post);
    const Generated g = Compile(steps, false, inch, 0, layer);
    EXPECT_FALSE(g.Result.Complete);
    return g.Result.ErrorText;
  };
  const std::vector<Step> glued = {{u"Rapid", 120, 15, u"Beside"}, {u"Tight", 50, 15, u"Glued"}};
  const struct {
    const char* what;
    std::function<String()> text;
    String said;
  } cases[] = {
      {"a rapid through the material", [&] { return refusal(kPost, glued, false); },
       u"Glued: ein Eilgang f\u00e4hrt 5.0000 Millimeter tief durchs Material (von Z120.0000 X30.0000 nach Z50.0000 "
       u"X30.0000) in der Zeile \"G00Z50\": move the point Z50 X30 the rapid goes to, and the tool before it, above "
       u"diameter 42, clear of the material the rapid passes, or feed there."},
      {"in inches", [&] { return refusal(kPost, glued, true); },
       u"Glued: ein Eilgang f\u00e4hrt 0.1968 Zoll tief durchs Material (von Z4.7244 X1.1812 nach Z1.9685 X1.1812) in "
       u"der Zeile \"G00Z1.9685\": move the point Z1.9685 X1.1812 the rapid goes to"},
      {"into the bar, with what to change",
       [&] { return refusal(kPost, {{u"Rapid", -30, 25, u"Left"}, {u"Rapid", -30, 15, u"Down"}}, false); },
       u"Down: ein Eilgang trifft die Stange bei Z-30.0000 X40.0000 (von Z-30.0000 X50.0000 nach Z-30.0000 X30.0000) "
       u"in der Zeile \"G00 X15 Z-30\": bleiben Sie \u00fcber 40.0000 Millimeter."},
      {"a line the control cannot read", [&] { return refusal(kPost, {{u"Times", 50, 30, u"Doubled"}}, false); },
       u"Doubled: die Zeile \"G00 X30*2 Z50\" ist unlesbar."},
      {"deeper than the post allows",
       [&] { return refusal("MaxDepth 5\n" + kPost, {{u"Follow RUN", 0, 0, u"Turn"}}, false, 14.9); },
       u"Turn: ein Schnitt 5.1000 Millimeter tief, h\u00f6chstens 5.0000 Millimeter (MaxDepth in t.pos) (von Z0.0000 X29.8000 nach "
       u"Z100.0000 X29.8000) in der Zeile \"G01 X14.9 Z100 F0.1\": add a roughing pass to Ø39.8 first, or raise "
       u"MaxDepth in the post-processor's definition file t.pos."},
      {"an incomplete listing", [] { return ListingRefusal({false, u"Error: feed missing"}); },
       u"Das NC-Programm ist unvollst\u00e4ndig.\rError: feed missing"},
      {"a path holding a double quote",
       [&] {
         const std::string folder = ToUtf8(tmp.Path("P/P"));
         std::filesystem::create_directories(folder);
         tmp.Write("P/P/run\".sh", "#!/bin/sh\n");
         TStringList listing;
         listing.Add(u"M30");
         try {
           SendListing(listing, {true, String()}, tmp.Path(""), u"P", u"program.cnc", u"run\".sh");
         } catch (const EListingRefused& e) {
           return e.Message();
         }
         return String(u"sent");
       },
       u"Pfad \"" + tmp.Path("P/P/run\".sh") + u"\" oder \"" + tmp.Path("P/P/program.cnc") +
           u"\" mit Anf\u00fchrungszeichen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const String text = c.text();
    EXPECT_NE(text.find(c.said), String::npos) << ToUtf8(text);
  }
}

namespace {

// A job of the default post on a drawing of its own: the layers drawn in
// millimetres (drawing x along the profile, y across it) and scaled to the
// drawing's unit, the stock `length` long and `top` high (a radius, or the
// disc's thickness in face turning), the reference point at 130, 30.
struct Job {
  std::vector<oITMItem> program;
  oLCObject layer1, layer2;
  double length, top;
};

Generated CompileJob(const Job& job, bool face, bool inch) {
  const double k = inch ? 1 / 25.4 : 1;
  const oWHCad stock = face ? oWHCad{job.length * k, job.top * k} : oWHCad{job.length * k, 2 * job.top * k};
  return Generate(job.program, Layers(Scaled(job.layer1, k), job.layer2.empty() ? oLCObject{} : Scaled(job.layer2, k)),
                  u"/parts/job.dw1", u"1", {}, oMyPoint{130 * k, 30 * k}, {inch, face, stock});
}

// What compiled passes the interpreter and cuts what the model cuts.
void ExpectCompiledJob(const Generated& g, const Job& job, bool face, bool inch) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
  const double k = inch ? 1 / 25.4 : 1;
  const ZX start = face ? ZX{30 * k, 130 * k} : ZX{130 * k, 30 * k};
  const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
  ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
  // A facing feed takes what stands in front of it as deep as the post
  // lets a cut be.
  machining::Stock stock(machining::Door(face), 0, job.length * k, job.top * k, 0.01 * k);
  stock.SetFrontReach(CamData.Setup.MaxDepth * k);
  interpreter::ExpectTheSameCut(g.Lines, p, stock, start, face, inch ? 5e-4 : 3e-4);
}

}  // namespace

// A move that reaches the stock only at its end face touches it and cuts
// nothing: a lead-in that ends on the face of a Ø40 × 60 stock (from Z63 X22
// to Z60 X20) is no 9.5 mm cut; the slender pin (Ø8.4 × 61) approached on
// its face at Z61 X2 is no approach point inside the stock; tool A of a
// two-tool run led in the same way onto the face of the shaft it turns
// (tool X, 10 behind it, turns a shorter one) is no deep cut either.
// The lead-ins come from below the layers, which go up the face and along
// them within the post's depth of cut. In both turning modes and both units
// (the end face of a disc is its rim), through the interpreter.
TEST(ListingCheck, TouchingTheStocksEndFaceIsNoCut) {
  LoadDefaultPost();
  const std::vector<std::pair<const char*, Job>> jobs = {
      {"a lead-in onto the face",
       {{FromCatalogue(u"Contour right to left")},
        {Line(0, 22, 0, 16), Line(0, 16, 60, 16), Line(60, 16, 60, 10), Line(60, 10, 63, 11)},
        {},
        60,
        20}},
      {"the slender pin approached on its face",
       {{FromCatalogue(u"Contour right to left")},
        {Line(5, 4, 10, 2.5), Line(10, 2.5, 61, 2.5), Line(61, 2.5, 61, 1)},
        {},
        61,
        4.2}},
      {"two tools, A leading onto the face",
       {{FromCatalogue(u"Two tools, A leading", {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", 10}})},
        {Line(0, 25, 0, 16), Line(0, 16, 90, 16), Line(90, 16, 93, 17)},
        {Line(0, 25, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 100, 12.5), Line(100, 12.5, 103, 13.5)},
        100,
        20}},
  };
  for (const auto& [what, job] : jobs)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(what) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        Job scaled = job;
        if (inch)
          for (oITMItem& item : scaled.program)
            for (oCLine& p : item.CL)
              if (p.Name == u"ToolDiferenc") p.Value = p.Value / 25.4;
        // In face turning tool X, 10 nearer the axis than tool A, would pass
        // it where the layers begin at the axis: they begin 10 out there.
        if (face && !scaled.layer2.empty())
          for (oLCObject* layer : {&scaled.layer1, &scaled.layer2})
            for (oLCObjectR& e : *layer) {
              if (e.StartPoint.x == 0) e.StartPoint.x = 10;
              if (e.EndPoint.x == 0) e.EndPoint.x = 10;
            }
        ExpectCompiledJob(CompileJob(scaled, face, inch), scaled, face, inch);
      }
}

namespace {

// A two-tool run on a Ø40 × 100 bar (a disc of radius 100, 20 thick, in
// face turning) beside a face of the stock left standing: tool X finishes
// its layer 15.5 high, tool A the same outline half a millimetre above it,
// both from a drawn lead-in to a lead-out that leaves across the profile
// up the face (at 30 led by tool A from the right, at 70 led by tool X).
// `low`: the walked tool's layer ends 1 above its contour, at the foot of
// the face, 3 below the stock's top.
struct TwoToolFace {
  const char16_t* run;
  bool xLeads;
  bool low;
};

Job TwoToolFaceJob(const TwoToolFace& c) {
  const double end = c.low ? 17 : 25;
  Job job;
  job.length = 100;
  job.top = 20;
  job.program = {FromCatalogue(c.run, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", 0}})};
  if (c.xLeads) {
    job.layer1 = {Line(5, 25, 10, 15.5), Line(10, 15.5, 70, 15.5), Line(70, 15.5, 70, c.low ? end - 0.5 : end)};
    job.layer2 = {Line(5, 25, 10, 16), Line(10, 16, 70, 16), Line(70, 16, 70, 25)};
  } else {
    job.layer1 = {Line(30, 25, 30, 15.5), Line(30, 15.5, 90, 15.5), Line(90, 15.5, 95, 25)};
    job.layer2 = {Line(30, end, 30, 16), Line(30, 16, 90, 16), Line(90, 16, 95, 25)};
  }
  return job;
}

// Where tool X stands along the profile and across it, and tool A's
// height after an interpreted move (drawing terms, the listing's unit):
// tool A moves along the profile with tool X, at the height of its A word
// (a diameter in longitudinal turning, its Z in face turning).
struct TwoToolPlace {
  double xU, xH, aH;
};

TwoToolPlace PlaceAfter(const machining::Move& m, bool face) {
  const std::vector<double> a = interpreter::Arguments(m.line);
  const double aWord = a.size() > 3 ? a[3] : std::numeric_limits<double>::quiet_NaN();
  return face ? TwoToolPlace{m.to.x, m.to.z, aWord} : TwoToolPlace{m.to.z, m.to.x, aWord / 2};
}

}  // namespace

// Each tool of a two-tool run finishes its own layer: where the layer the
// leading tool walks ends across the profile (a lead-out drawn up the
// face the run ends at), that tool follows it to its end too, as the
// other tool follows its own, instead of stopping at the foot of the face
// and leaving the way home to climb along it. Read through the
// interpreter, the run's last feed leaves both tools at their layers' ends;
// the listing cuts what the model cuts. Led by tool A from the right and
// by tool X from the left, in both turning modes and both units.
TEST(ListingCheck, EachToolOfATwoToolRunEndsAtItsLayersEnd) {
  const TwoToolFace cases[] = {{u"Two tools, A leading", false, false}, {u"Two tools, X leading", true, false}};
  for (const TwoToolFace& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(ToUtf8(c.run) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const double k = inch ? 1 / 25.4 : 1;
        const Job job = TwoToolFaceJob(c);
        const Generated g = CompileJob(job, face, inch);
        ExpectCompiledJob(g, job, face, inch);
        if (HasFatalFailure()) return;
        const interpreter::Result r =
            interpreter::Run(g.Lines, face ? machining::ZX{30 * k, 130 * k} : machining::ZX{130 * k, 30 * k});
        if (interpreter::Program().empty()) continue;
        ASSERT_TRUE(r.ok) << r.error;
        const auto last = std::find_if(r.moves.rbegin(), r.moves.rend(), [](const machining::Move& m) { return m.motion == 1; });
        ASSERT_NE(last, r.moves.rend());
        const TwoToolPlace at = PlaceAfter(*last, face);
        EXPECT_NEAR(at.xU, (c.xLeads ? 70 : 30) * k, 1e-3) << last->line;
        EXPECT_NEAR(at.xH, 25 * k, 1e-3) << last->line;
        EXPECT_NEAR(at.aH, 25 * k, 1e-3) << last->line;
      }
}

// Where a two-tool run leaves one of its tools at the foot of a face (the
// walked layer's lead-out ends there, 3 below the top of the stock beside
// it), the way after it steps both tools along the profile away from the
// face before they rise together: the post lifts tool A only with tool X,
// to the same height, so neither can step off alone. Read through the
// interpreter, no rapid of either tool runs along the face closer than the
// listing check's 0.05 mm for more than a millimetre, nor into the stock
// beside it. Led by tool A (which ends at the face) and by tool X (the
// same), in both turning modes and both units.
TEST(ListingCheck, ATwoToolWayStepsBothToolsOffTheFaceTheyEndAt) {
  const TwoToolFace cases[] = {{u"Two tools, A leading", false, true}, {u"Two tools, X leading", true, true}};
  for (const TwoToolFace& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(ToUtf8(c.run) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const double k = inch ? 1 / 25.4 : 1;
        const Job job = TwoToolFaceJob(c);
        const Generated g = CompileJob(job, face, inch);
        ExpectCompiledJob(g, job, face, inch);
        if (HasFatalFailure()) return;
        const interpreter::Result r =
            interpreter::Run(g.Lines, face ? machining::ZX{30 * k, 130 * k} : machining::ZX{130 * k, 30 * k});
        if (interpreter::Program().empty()) continue;
        ASSERT_TRUE(r.ok) << r.error;
        // The face and the stock standing beyond it, in the listing's unit.
        const double faceU = (c.xLeads ? 70 : 30) * k, top = 20 * k, side = c.xLeads ? 1 : -1;
        const double close = 0.05 * k, along = 1 * k, step = 0.005 * k;
        // The ways after the run's first feed: by then its lines have
        // placed tool A.
        bool placed = false;
        double aH = 0;
        for (const machining::Move& m : r.moves) {
          const TwoToolPlace to = PlaceAfter(m, face);
          const double aFrom = aH;
          aH = to.aH;
          placed = placed || m.motion == 1;
          if (m.motion != 0 || !placed) continue;
          const TwoToolPlace from{face ? m.from.x : m.from.z, face ? m.from.z : m.from.x, aFrom};
          // Each tool's path along the rapid, in steps.
          for (const bool toolA : {false, true}) {
            const double h0 = toolA ? aFrom : from.xH, h1 = toolA ? aH : to.xH;
            if (std::isnan(h0) || std::isnan(h1)) continue;
            const double length = std::hypot(to.xU - from.xU, h1 - h0);
            double near = 0;
            for (double s = 0; s <= length; s += step) {
              const double t = length > 0 ? s / length : 0;
              const double u = from.xU + t * (to.xU - from.xU), h = h0 + t * (h1 - h0);
              // (The interpreter prints four decimals.)
              EXPECT_FALSE(side * (u - faceU) > 2e-4 && h < top - 2e-4)
                  << (toolA ? "tool A" : "tool X") << " rapids into the stock beside the face in " << m.line;
              const double d = std::hypot(u - faceU, std::max(0.0, h - top));
              if (d < close) near += step;
            }
            EXPECT_LE(near, along) << (toolA ? "tool A" : "tool X") << " rapids along the face in " << m.line << "\n"
                                   << Listing(g.Lines);
          }
        }
      }
}

// The bound holds for the material a feed engages along its path too: a
// run that plunges straight across the profile into the solid bar (at Z50,
// radially, or along Z into the disc at radius 50) takes what stands ahead
// of it, 12 deep where 5 are allowed, and is refused with that depth; 4
// deep it compiles. So is a plunge on a steep slant (0.5 along the profile
// on the way down), by the share of its path across the profile. A plunge
// beside a layer no wider than the bound (3 from the stock's end face) cuts
// that layer across its path and compiles. In both turning modes and both
// units; what compiles passes the interpreter.
TEST(ListingCheck, APlungeIntoSolidMaterialIsBoundedToo) {
  struct Case {
    const char* what;
    double at, bottom;   // where the plunge goes down, and how far (the stock stands at 20)
    double slant;        // how far along the profile it goes on the way down
    std::string refused, depth;
  };
  const Case cases[] = {
      {"12 deep into the solid", 50, 8, 0, "Plunge", "12.0000 mm deep"},
      {"4 deep into the solid", 50, 16, 0, "", ""},
      {"12 deep on a slant", 50, 8, 0.5, "Plunge", "11.9924 mm deep"},
      {"12 deep beside the end face", 97, 8, 0, "", ""},
  };
  for (const Case& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos("MaxDepth 5\n" + kPost);
        const double k = inch ? 1 / 25.4 : 1;
        const double back = c.at + c.slant;
        const oLCObject groove = {Line(c.at, 25, c.at, 22), Line(c.at, 22, back, c.bottom),
                                  Line(back, c.bottom, back, 22), Line(back, 22, back, 25)};
        oITMItem item = Item(u"Follow RUN", {{u"Layer", 1, true}});
        item.Caption = u"Plunge";
        const Generated g = Generate({item}, Layers(Scaled(groove, k)), u"/parts/p.dw1", u"1", {},
                                     oMyPoint{130 * k, 30 * k},
                                     {inch, face, face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k}});
        ExpectOutcome(g, face, inch, c.refused, "maximum depth of cut");
        if (c.refused.empty()) continue;
        const std::string why = ToUtf8(g.Result.ErrorText);
        if (!inch) {
          EXPECT_NE(why.find(c.depth + " in one pass"), std::string::npos) << why;
        }
        EXPECT_NE(why.find(face ? "add a facing pass to Z" : "add a roughing pass to Ø"), std::string::npos) << why;
      }
}

// Arcs are held to the same bound: an arc that comes down steeply into
// the solid bar (from 22 to 8 over 0.5 along the profile, on a circle
// centred on the axis far to the left) buries the tool 12 deep where 5 are
// allowed and is refused with the depth it runs across; the same arc 4
// deep, or 3 from the stock's end face, compiles, and so does a quarter
// circle that takes 5 along the profile. An arc that comes down to its
// circle's side (from 60° to 0° about a centre at 8, radius 12) meets each
// position once and takes no more than 3 across its path anywhere, but
// plunges 10.4 through the solid at 83 % of its length: 8.6 deep. Each arc climbs back out
// straight. In both turning modes and both units; what compiles passes
// the interpreter.
TEST(ListingCheck, AnArcPlungingIntoSolidMaterialIsBoundedToo) {
  // A steep arc from (at, 22) down to (at + 0.5, bottom) on a circle about
  // a point of the axis, and straight back up.
  auto steep = [](double at, double bottom) {
    const double back = at + 0.5, centre = at - (483.75 - bottom * bottom);
    return oLCObject{Line(at, 25, at, 22), Arc(at, 22, back, bottom, centre, 0, std::hypot(at - centre, 22.0)),
                     Line(back, bottom, back, 22), Line(back, 22, back, 25)};
  };
  struct Case {
    const char* what;
    oLCObject layer;
    std::string refused, depth, advice;
  };
  const Case cases[] = {
      {"12 deep into the solid", steep(50, 8), "Plunge", "11.9918 mm deep", "add a roughing pass to Ø26 first"},
      {"4 deep into the solid", steep(50, 16), "", "", ""},
      {"12 deep beside the end face", steep(97, 8), "", "", ""},
      // Down to its circle's side (the centre's height): the arc meets
      // each position once, less steeply than the plunge across its path.
      {"an arc down to its circle's side",
       {Line(50, 25, 50, 8 + 6 * std::sqrt(3.0)), Arc(50, 8 + 6 * std::sqrt(3.0), 56, 8, 44, 8, 12),
        Line(56, 8, 56, 22), Line(56, 22, 56, 25)},
       "Plunge",
       "8.5944 mm deep",
       "add a roughing pass to Ø26 first"},
      {"a quarter circle 5 deep along the profile",
       {Line(45, 25, 45, 20), Arc(45, 20, 50, 15, 50, 20, -5), Line(50, 15, 50, 22), Line(50, 22, 50, 25)},
       "",
       "",
       ""},
  };
  for (const Case& c : cases)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos("MaxDepth 5\n" + kPost);
        const double k = inch ? 1 / 25.4 : 1;
        oITMItem item = Item(u"Follow RUN", {{u"Layer", 1, true}});
        item.Caption = u"Plunge";
        const Generated g = Generate({item}, Layers(Scaled(c.layer, k)), u"/parts/p.dw1", u"1", {},
                                     oMyPoint{130 * k, 30 * k},
                                     {inch, face, face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k}});
        ExpectOutcome(g, face, inch, c.refused, "maximum depth of cut");
        if (c.refused.empty()) continue;
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_NE(why.find(face ? "\"G03 X" : "\"G02 X"), std::string::npos) << why;
        if (!inch) {
          EXPECT_NE(why.find(c.depth + " in one pass"), std::string::npos) << why;
          EXPECT_NE(why.find(face ? "add a facing pass to Z13 first" : c.advice), std::string::npos) << why;
        }
      }
}

// A drill leaves a hole as wide as the item's drill (DrD): a bore to
// radius 9 from Z100 to Z70 after a Ø14 drill to Z50 takes 2 around the
// hole and compiles where the post allows 5; after a drill given no
// diameter the bore is measured from the axis, 9 deep, and is refused. In
// face turning a run that plunges at radius 6 down to Z8 goes into the
// Ø14 hole drilled to Z5, and into solid material without the diameter.
// The runs leave along the axis (Z in longitudinal turning, out of the
// hole). In both units; what compiles passes the interpreter.
TEST(ListingCheck, ADrillLeavesAHoleAsWideAsItsDiameter) {
  const std::string post =
      "MaxDepth 5\n" + kPost +
      "BeginMacro\nDrill\nG00 Z<DrR>\nG00 X0\nG17\nG98 G83 X0 Z<DrZ> R<DrR> Q3 F0.1\nG80\nG18\nG00 Z<HomeZ>\n"
      "G00 X<HomeX>\nEnd\n"
      "BeginMacro\nInside RUN\n<StartSection>\nG00 Z<BeginZ>\nG00 X<BeginX>\n<EndOfStartSection>\n<line>\n"
      "G01 X<EndX> Z<EndZ> F0.1\n<FinalizeSection>\n#(<Facing>;=;1){G00 X<HomeX> }ELSE{G00 Z<HomeZ> }\n"
      "#(<Facing>;=;1){G00 Z<HomeZ> }ELSE{G00 X<HomeX> }\n<EndOfFinalize>\nEnd\n";
  for (bool face : {false, true})
    for (bool inch : {false, true})
      for (bool diameter : {true, false}) {
        SCOPED_TRACE(std::string(diameter ? "Ø14 drill" : "no diameter") + (face ? ", face turning" : "") +
                     (inch ? ", inches" : ""));
        LoadPos(post);
        const double k = inch ? 1 / 25.4 : 1;
        // Longitudinal: in along the hole's axis at radius 3 to the bore's
        // face, along it at radius 9, down into the hole at Z70. Face
        // turning: down at radius 6 from Z22 to Z8 and back.
        const oLCObject layer =
            face ? oLCObject{Line(6, 25, 6, 22), Line(6, 22, 6, 8), Line(6, 8, 6, 22), Line(6, 22, 6, 25)}
                 : oLCObject{Line(103, 3, 100, 9), Line(100, 9, 70, 9), Line(70, 9, 70, 3)};
        oITMItem drill = Item(u"Drill", {{u"DrR", (face ? 25 : 105) * k}, {u"DrZ", (face ? 5 : 50) * k}});
        if (diameter) drill.CL.push_back(Item(u"", {{u"DrD", 14 * k}}).CL.front());
        drill.Caption = u"Drill";
        oITMItem run = Item(u"Inside RUN", {{u"Layer", 1, true}});
        run.Caption = u"Inside";
        const Generated g =
            Generate({drill, run}, Layers(Scaled(layer, k)), u"/parts/p.dw1", u"1", {}, oMyPoint{130 * k, 30 * k},
                     {inch, face, face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k}});
        ExpectOutcome(g, face, inch, diameter ? "" : "Inside", "maximum depth of cut");
        // What to change: the hole bored out to within the bound of the
        // bore (radius 9), or the disc faced down to within it of the
        // plunge's bottom (Z8).
        if (!diameter && !inch) {
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_NE(why.find(face ? "add a facing pass to Z13 first, or raise MaxDepth"
                                  : "bore the material out to Ø8 first (a wider drill or a boring pass), or raise MaxDepth"),
                    std::string::npos)
              << why;
        }
      }
  // The shipped catalogue's drill has its diameter, and its help says so.
  LoadDefaultPost();
  const oITMItem drill = FromCatalogue(u"Drill");
  const auto d = std::find_if(drill.CL.begin(), drill.CL.end(), [](const oCLine& p) { return p.Name == u"DrD"; });
  ASSERT_NE(d, drill.CL.end());
  EXPECT_GT(d->Value, 0);
  EXPECT_EQ(d->Caption, u"Drill diameter");
  String help;
  for (const String& line : drill.Help) help += line + u" ";
  EXPECT_NE(help.find(u"drill's diameter"), String::npos) << ToUtf8(help);
}

// Jobs a machinist runs every day, with the shipped post: a shaft (Ø50 x
// 60) turned to Ø48 on layer 1, drilled Ø10 and bored Ø20 to Z30 on layer
// 2, the boring run walked either way, its lead-in or lead-out in the
// drilled hole; and a disc (radius 50, 20 thick) drilled Ø10 at its centre
// and given a pocket of radius 20 at Z12, faced out in passes along layer 2
// and finished along layer 1. Each compiles, passes the interpreter, and
// leaves what the drawing shows: the bore's wall and the shaft's outside,
// the pocket's floor and the face around it. In both units.
TEST(ListingCheck, ABoreAndAPocketAreCutFromWhereTheyAreOpen) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)};
  const oLCObject pocket = {Line(0, 22, 0, 12), Line(0, 12, 20, 12), Line(20, 12, 20, 20), Line(20, 20, 25, 23)};
  const oLCObject roughed = {Line(0, 22, 0, 12.5), Line(0, 12.5, 20, 12.5), Line(20, 12.5, 20, 20), Line(20, 20, 25, 23)};
  struct Case {
    const char* what;
    bool face;
    const char16_t* boring;   // the run along layer 2 of the shaft
    // Where the material's top and bore (kNone: none) must end up, in
    // millimetres along the profile.
    std::vector<std::array<double, 3>> left;
  };
  const std::vector<Case> cases = {
      {"the bore walked out from its bottom", false, u"Contour left to right", {{45, 24, 10}, {15, 24, machining::kNone}}},
      {"the bore walked in from its mouth", false, u"Contour right to left", {{45, 24, 10}, {15, 24, machining::kNone}}},
      {"the pocket", true, nullptr, {{10, 12, machining::kNone}, {30, 20, machining::kNone}}},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      std::vector<oITMItem> program;
      oLCObjects layers;
      oMyPoint reference;
      oWHCad stock;
      if (!c.face) {
        layers = Layers(Scaled(outer, k), Scaled(bore, k));
        program = {FromCatalogue(u"Contour right to left", {{u"Layer", 1}}),
                   FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}}),
                   FromCatalogue(c.boring, {{u"Layer", 2}})};
        reference = {100 * k, 40 * k};
        stock = {60 * k, 50 * k};
      } else {
        layers = Layers(Scaled(pocket, k), Scaled(roughed, k));
        program = {FromCatalogue(u"Drill", {{u"DrR", 25 * k}, {u"DrZ", 5 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}})};
        for (oITMItem& pass : RoughingPasses(Scaled(roughed, k), 20 * k, 4 * k, true)) program.push_back(pass);
        program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", 1}}));
        reference = {60 * k, 40 * k};
        stock = {50 * k, 20 * k};
      }
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, reference, {inch, c.face, stock});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const ZX home = c.face ? ZX{double(reference.y), double(reference.x)} : ZX{double(reference.x), double(reference.y)};
      const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(c.face));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      const double top = c.face ? double(stock.height) : double(stock.height) / 2;
      // The drill's hole, which a plain reading leaves to the axis alone.
      machining::Stock start(machining::Door(c.face), 0, double(stock.width), top, 0.01 * k);
      Move drill;
      drill.motion = 1;
      drill.from = c.face ? ZX{25 * k, 0} : ZX{62 * k, 0};
      drill.to = c.face ? ZX{5 * k, 0} : ZX{30 * k, 0};
      start.Drill(drill, 5 * k);
      interpreter::ExpectTheSameCut(g.Lines, p, start, home, c.face, inch ? 5e-4 : 3e-4);
      machining::Stock model = start;
      for (const Move& m : p.moves) model.Apply(m);
      for (const auto& [u, wantTop, wantInner] : c.left) {
        double t = 0, in = 0;
        model.Bounds(u * k, t, in);
        EXPECT_NEAR(t, wantTop * k, 1e-4) << "at " << u;
        if (wantInner == machining::kNone) EXPECT_EQ(in, machining::kNone) << "at " << u;
        else EXPECT_NEAR(in, wantInner * k, 1e-4) << "at " << u;
      }
    }
}

// A run copied from a later run's layer the wrong way cuts into what that
// run finishes: below an outside layer (the shaft's Ø48 copied in to Ø47,
// turned first), and above a bore's wall (the Ø20 bore copied out to Ø21,
// bored first), where the part lies above the layer. Each refusal says
// which side of the layer the cut lies on. In both units.
TEST(ListingCheck, ACutPastALaterRunsLayerSaysWhichSideOfItItLies) {
  auto outer = [](double r) { return oLCObject{Line(0, 30, 0, r), Line(0, r, 60, r), Line(60, r, 65, 30)}; };
  auto bore = [](double r) {
    return oLCObject{Line(33, 3, 30, 0), Line(30, 0, 30, r), Line(30, r, 60, r), Line(60, r, 62, 3)};
  };
  const struct {
    bool outside;                // the slip is the outside's (turned first), else the bore's (bored first)
    oLCObject slip;              // layer 3
    const char* refused;         // the refusal's start, before the depth
    const char* said;            // after the depth
    const char* later;           // the later run it names
    const char* where[2];        // the diameter it names, in millimetres and in inches
  } cases[] = {
      {true, outer(23.5), "Item 1, Contour right to left: a feed move cuts ", " below layer 1 at Z",
       "which item 4, Contour right to left, finishes later", {"X47.0000", "X1.8504"}},
      {false, bore(10.5), "Item 3, Contour left to right: a feed move cuts ", " above layer 2, a bore's wall, at Z",
       "which item 4, Contour left to right, finishes later", {"X21.0000", "X0.8268"}},
  };
  for (const auto& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.outside ? "outside" : "bore") + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      oLCObjects layers = Layers(Scaled(outer(24), k), Scaled(bore(10), k));
      layers[2] = Scaled(c.slip, k);
      const std::vector<oITMItem> program = {
          FromCatalogue(u"Contour right to left", {{u"Layer", c.outside ? 3 : 1}}),
          FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 12 * k}}),
          FromCatalogue(u"Contour left to right", {{u"Layer", c.outside ? 2 : 3}}),
          FromCatalogue(c.outside ? u"Contour right to left" : u"Contour left to right", {{u"Layer", c.outside ? 1 : 2}})};
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, oMyPoint{100 * k, 40 * k},
                                   {inch, false, oWHCad{60 * k, 50 * k}});
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_EQ(text.rfind(std::string(c.refused) + (inch ? "0.0197 in" : "0.5000 mm") + c.said, 0), 0u) << text;
      EXPECT_NE(text.find(c.later), std::string::npos) << text;
      EXPECT_NE(text.find(c.where[inch]), std::string::npos) << text;
      EXPECT_EQ(text.find(c.outside ? "above" : "below"), std::string::npos) << text;
    }
}

// A drill no narrower than the stock would leave no wall around its hole:
// the drill item is refused, naming both diameters; a narrower one
// compiles. The bar is 40 across, the disc 200.
TEST(ListingCheck, ADrillNoNarrowerThanTheStockIsRefused) {
  const std::string post =
      kPost + "BeginMacro\nDrill\nG00 Z<DrR>\nG00 X0\nG17\nG98 G83 X0 Z<DrZ> R<DrR> Q3 F0.1\nG80\nG18\nG00 Z<HomeZ>\n"
              "G00 X<HomeX>\nEnd\n";
  struct Case {
    bool face;
    double diameter;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {false, 50, "the drill's diameter of 50.0000 mm is not smaller than the stock's diameter of 40.0000 mm"},
      {false, 40, "the drill's diameter of 40.0000 mm is not smaller than the stock's diameter of 40.0000 mm"},
      {false, 39, ""},
      {true, 250, "the drill's diameter of 250.0000 mm is not smaller than the stock's diameter of 200.0000 mm"},
      {true, 14, ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::to_string(c.diameter) + (c.face ? ", face turning" : "") + (inch ? ", inches" : ""));
      LoadPos(post);
      const double k = inch ? 1 / 25.4 : 1;
      oITMItem drill = Item(u"Drill", {{u"DrR", (c.face ? 25 : 105) * k}, {u"DrZ", (c.face ? 5 : 50) * k},
                                       {u"DrD", c.diameter * k}});
      drill.Caption = u"Wide drill";
      const Generated g = Generate({drill}, Layers(Scaled(Flat(15), k)), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130 * k, 30 * k},
                                   {inch, c.face, c.face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k}});
      const std::string why = inch && !c.refused.empty() ? "is not smaller than the stock's diameter of" : c.refused;
      ExpectOutcome(g, c.face, inch, c.refused.empty() ? "" : "Wide drill", why);
      if (!c.refused.empty() && !inch) {
        EXPECT_EQ(ToUtf8(g.Result.ErrorText), "Item 1, Wide drill: " + c.refused +
                                                  ": it would leave no wall around its hole; give the item a narrower "
                                                  "drill (Drill diameter) or the drawing a thicker stock.");
      }
    }
}

// A cut deeper than the post allows says how deep and what to do: a
// contour at Ø26 on a Ø40 bar (7 deep, 5 allowed) wants a roughing pass
// to Ø36 first (in face turning, at Z13 on a disc 20 thick, a facing pass
// to Z18). A one-pass finish on near-net stock (Ø31 × 101, the part Ø30 ×
// 100) run right to left leads in onto the axis through the 1 mm of stock
// beyond the part's face, which it then faces from the axis out: it meets
// that millimetre in front of it, not the bar's face beside its path, and
// compiles. On the near-net disc (Ø202 × 15.5, the part's rim at Ø200) the
// lead-in ends at the rim's foot, where the disc goes on into the spindle,
// under all of the rim allowance's height: the refusal gives that height,
// not the layer across the lead-in's slant, and says to run the item left
// to right, which compiles. In both turning modes and both units (the
// values in the listing's unit).
TEST(ListingCheck, ADeepCutSaysHowDeepAndWhatToChange) {
  struct Case {
    const char* what;
    const char16_t* run;
    Job job;
    bool face;
    double depth;          // in millimetres; 0: compiles
    std::string advice;    // in millimetres, the listing's digits
  };
  const oLCObject nearNet = {Line(0, 18, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 100, 0), Line(100, 0, 103, 1)};
  const oLCObject deep = {Line(0, 25, 0, 13), Line(0, 13, 100, 13), Line(100, 13, 105, 25)};
  LoadDefaultPost();
  const std::vector<Case> cases = {
      {"7 deep", u"Contour left to right", {{}, deep, {}, 100, 20}, false, 7, "add a roughing pass to Ø36 first, or raise MaxDepth"},
      {"7 deep", u"Contour left to right", {{}, deep, {}, 100, 20}, true, 7, "add a facing pass to Z18 first, or raise MaxDepth"},
      {"near-net, right to left", u"Contour right to left", {{}, nearNet, {}, 101, 15.5}, false, 0, ""},
      // The disc stands a millimetre beyond the part's rim: the lead-in
      // runs in under that ring and the run climbs the rim beside it, which
      // takes it a millimetre thick, as the bar's stub past its end face is
      // taken from the axis.
      {"near-net, right to left", u"Contour right to left", {{}, nearNet, {}, 101, 15.5}, true, 0, ""},
      {"near-net, left to right", u"Contour left to right", {{}, nearNet, {}, 101, 15.5}, false, 0, ""},
      {"near-net, left to right", u"Contour left to right", {{}, nearNet, {}, 101, 15.5}, true, 0, ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (c.face ? ", face turning" : "") + (inch ? ", inches" : ""));
      LoadDefaultPost();
      Job job = c.job;
      job.program = {FromCatalogue(c.run)};
      const Generated g = CompileJob(job, c.face, inch);
      if (c.depth == 0) {
        ExpectCompiledJob(g, job, c.face, inch);
        continue;
      }
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      const double unit = inch ? 25.4 : 1;
      const std::string depth = ToUtf8(FloatToStrF(c.depth / unit, ffFixed, 15, 4));
      EXPECT_NE(why.find("a feed move cuts " + depth + (inch ? " in" : " mm") + " deep in one pass"), std::string::npos)
          << why;
      if (!inch) {
        EXPECT_NE(why.find(c.advice), std::string::npos) << why;
      }
      const bool stub = c.advice.find("beyond the part's end") != std::string::npos;
      EXPECT_NE(why.find(stub ? "run the item from the other end (left to right)"
                              : (c.face ? "add a facing pass to Z" : "add a roughing pass to Ø")),
                std::string::npos)
          << why;
    }
}

// A rapid through the material names the point it goes to and where to
// move it: above the stock's diameter along a shaft, in front of a disc's
// face, by the post's clearance (1 mm), so that the rapid moved there does
// not skim it. In both units (the values in the listing's).
TEST(ListingCheck, ARapidThroughTheMaterialSaysWhereToMoveItsPoint) {
  struct Case {
    bool face;
    std::vector<Step> steps;
    std::string advice;   // in millimetres
  };
  const Case cases[] = {
      {false, {{u"Rapid", 120, 15, u"Beside"}, {u"Rapid", 50, 15, u"Along"}},
       "move the point Z50 X30 the rapid goes to, and the tool before it, above diameter 42, clear of the material "
       "the rapid passes, or feed there"},
      {true, {{u"Rapid", 25, 10, u"Over"}, {u"Rapid", 5, 10, u"Along"}},
       "move the point Z5 X20 the rapid goes to, and the tool before it, in front of Z21, clear of the material the "
       "rapid passes, or feed there"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
      LoadPos(kPost);
      const Generated g = Compile(c.steps, c.face, inch);
      ExpectOutcome(g, c.face, inch, "Along", "rapid move runs");
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(why.find(inch ? "the rapid goes to, and the tool before it, " : c.advice), std::string::npos) << why;
    }
}

// Of several later runs that finish the same layer, a cut below it is
// told against the first that comes after the item, whichever items came
// before: a contour finishes layer 1, a roughing pass then cuts 0.5 below
// it, and a second contour would find nothing to finish there. In both
// turning modes.
TEST(ListingCheck, ACutBelowALayerNamesTheNextRunThatFinishesIt) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face turning" : "longitudinal");
    LoadDefaultPost();
    auto shaft = [&](double d) {
      return oLCObject{Line(0, 25, 0, 12 + d), Line(0, 12 + d, 40, 12 + d), Line(40, 12 + d, 40, 15 + d),
                       Line(40, 15 + d, 100, 15 + d), Line(100, 15 + d, 105, 25)};
    };
    auto pass = [&](int k) {
      return face ? FromCatalogue(u"Facing pass", {{u"LayerX", 2}, {u"LayerA", 2}, {u"StockZ", 20}, {u"Pass", k},
                                                  {u"Depth", 2}})
                  : FromCatalogue(u"Roughing pass", {{u"LayerX", 2}, {u"LayerA", 2}, {u"StockD", 40}, {u"Pass", k},
                                                     {u"Depth", 2}});
    };
    const oITMItem contour = FromCatalogue(u"Contour left to right", {{u"Layer", 1}});
    const std::vector<oITMItem> program = {pass(1), pass(2), contour, pass(3), contour};
    const oWHCad stock = face ? oWHCad{100, 20} : oWHCad{100, 40};
    const Generated g = Generate(program, Layers(shaft(0), shaft(-0.5)), u"/parts/p.dw1", u"1", {},
                                 oMyPoint{130, 30}, {false, face, stock});
    ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
    const std::string text = ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(text.rfind(std::string("Item 4, ") + (face ? "Facing pass" : "Roughing pass") +
                             ": a feed move cuts 0.5000 mm below layer 1 at Z", 0), 0u) << text;
    EXPECT_NE(text.find("which item 5, Contour left to right, finishes later"), std::string::npos) << text;
  }
}

namespace {

// Compiles a job of the default post on a bar (`length` long, Ø`diameter`)
// whose drill, where it has one, is `drill` across and ends at `drillZ`
// (from Z62): what compiled passes the interpreter and cuts what the
// model cuts from the drilled bar.
Generated CompileDrilledJob(const std::vector<oITMItem>& program, const oLCObject& layer1, const oLCObject& layer2,
                            double length, double diameter, bool inch, double drill = 0, double drillZ = 0,
                            double drillFrom = 62) {
  const double k = inch ? 1 / 25.4 : 1;
  const Generated g =
      Generate(program, Layers(Scaled(layer1, k), layer2.empty() ? oLCObject{} : Scaled(layer2, k)), u"/parts/p.dw1",
               u"1", {}, oMyPoint{130 * k, 30 * k}, {inch, false, oWHCad{length * k, diameter * k}});
  if (!g.Result.Complete) return g;
  const ZX home{130 * k, 30 * k};
  const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(false));
  EXPECT_TRUE(p.refused.empty()) << p.refused.front().line;
  machining::Stock start(machining::Door(false), 0, length * k, diameter / 2 * k, 0.01 * k);
  // The interpreter prints four decimals: a move along the bar's end face
  // may come that much inside it.
  start.SetFaceTouch(1e-4);
  if (drill > 0) {
    Move hole;
    hole.motion = 1;
    hole.from = {drillFrom * k, 0};
    hole.to = {drillZ * k, 0};
    start.Drill(hole, drill / 2 * k);
  }
  interpreter::ExpectTheSameCut(g.Lines, p, start, home, false, inch ? 5e-4 : 3e-4);
  return g;
}

oITMItem DrillTo(double z, double diameter, double k, double from = 62) {
  return FromCatalogue(u"Drill", {{u"DrR", from * k}, {u"DrZ", z * k}, {u"DrD", diameter * k}, {u"Peck", 3 * k}});
}

}  // namespace

// The finished part is judged as the cuts before a feed leave the stock,
// and where the listing's digits put a point. A lead-in up the bottom face
// of a Ø26 bore at Z5, from Ø18 inside the Ø20 hole drilled to Z2, stands
// on that face: in inches Z5 is written 0.19685, a digit's fraction inside
// the face, and is no cut 2 mm into the part. A finish whose lead-in runs
// from Z31 to Z30 at Ø8 inside the Ø16 hole drilled to Z28 runs in open air
// and cuts nothing of the part, stopped at Z30.2 too, or in a Ø8 hole
// after a bore roughed to Ø16 down to Z29. In both units; what compiles
// passes the interpreter.
TEST(ListingCheck, AFeedInOpenAirOrOnAFaceOfThePartCutsNothingOfIt) {
  const oLCObject outer = {Line(0, 25, 0, 18), Line(0, 18, 60, 18), Line(60, 18, 65, 25)};
  const oLCObject boreFromItsBottom = {Line(5, 9, 5, 11), Line(5, 11, 5, 13), Line(5, 13, 60, 13),
                                       Line(60, 13, 63, 8)};
  auto finish = [](double leadIn) {
    return oLCObject{Line(leadIn, 4, 30, 4), Line(30, 4, 30, 12), Line(30, 12, 60, 12), Line(60, 12, 62, 25)};
  };
  const oLCObject roughBore = {Line(62, 6, 60, 8), Line(60, 8, 29, 8), Line(29, 8, 29, 6)};
  struct Case {
    const char* what;
    std::function<std::vector<oITMItem>(double k)> program;
    oLCObject layer1, layer2;
    double drill, drillZ;
  };
  const Case cases[] = {
      {"a lead-in up the bore's bottom face",
       [](double k) {
         return std::vector<oITMItem>{FromCatalogue(u"Contour right to left", {{u"Layer", 1}}), DrillTo(2, 20, k),
                                      FromCatalogue(u"Contour left to right", {{u"Layer", 2}})};
       },
       outer, boreFromItsBottom, 20, 2},
      {"a lead-in in the drilled hole",
       [](double k) { return std::vector<oITMItem>{DrillTo(28, 16, k), FromCatalogue(u"Contour left to right")}; },
       finish(31), {}, 16, 28},
      {"a lead-in stopped at Z30.2 in the drilled hole",
       [](double k) { return std::vector<oITMItem>{DrillTo(28, 16, k), FromCatalogue(u"Contour left to right")}; },
       finish(30.2), {}, 16, 28},
      {"a lead-in in the hole after a roughed bore",
       [](double k) {
         return std::vector<oITMItem>{DrillTo(28, 8, k), FromCatalogue(u"Contour left to right", {{u"Layer", 2}}),
                                      FromCatalogue(u"Contour left to right", {{u"Layer", 1}})};
       },
       finish(31), roughBore, 8, 28},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      const Generated g = CompileDrilledJob(c.program(k), c.layer1, c.layer2, 60, 40, inch, c.drill, c.drillZ);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
      // Told at most that the finish steps off its end at the mouth
      // instead of following the lead-out drawn up the end face.
      for (const String& told : g.Result.Warnings)
        EXPECT_NE(ToUtf8(told).find("by a step off the surface it ends on"), std::string::npos) << ToUtf8(told);
    }
}

// A run that ends on a face of the part steps off it rather than follow
// the lead-out drawn there: a Ø24 bore finished out to its mouth at Z60
// (a Ø16 hole drilled to Z28), its lead-out drawn up over the end face to
// Z62 X50, steps 1 mm out of the mouth instead, and the item is told so,
// naming both points; the listing holds that step. A shaft finished down
// its end face along the lead-out drawn there follows it and is told
// nothing. In both units.
TEST(ListingCheck, AStepOffInPlaceOfTheDrawnLeadOutIsTold) {
  const oLCObject bore = {Line(31, 4, 30, 4), Line(30, 4, 30, 12), Line(30, 12, 60, 12), Line(60, 12, 62, 25)};
  const oLCObject shaft = {Line(0, 25, 0, 18), Line(0, 18, 60, 18), Line(60, 18, 60, 0.5)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    LoadDefaultPost();
    const Generated g =
        CompileDrilledJob({DrillTo(28, 16, k), FromCatalogue(u"Contour left to right")}, bore, {}, 60, 40, inch, 16, 28);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    ASSERT_EQ(g.Result.Warnings.size(), 1u) << Listing(g.Lines);
    EXPECT_EQ(ToUtf8(g.Result.Warnings[0]),
              std::string("Item 2, Contour left to right: the run leaves the end of layer 1 by a step off the surface "
                          "it ends on, to ") +
                  (inch ? "Z2.4016 X0.9449" : "Z61 X24") +
                  " (X as a diameter), instead of along the lead-out drawn in the layer to " +
                  (inch ? "Z2.4409 X1.9685" : "Z62 X50") + ": its way leaves from there");
    const machining::Program read = machining::ReadListing(g.Lines, {130 * k, 30 * k}, machining::Door(false));
    EXPECT_TRUE(std::any_of(read.moves.begin(), read.moves.end(), [k](const Move& m) {
      return m.motion == 1 && std::fabs(m.from.z - 60 * k) < 1e-4 && std::fabs(m.to.z - 61 * k) < 1e-4 &&
             std::fabs(m.to.x - 12 * k) < 1e-4;
    })) << Listing(g.Lines);
    LoadDefaultPost();
    const Generated down = CompileDrilledJob({FromCatalogue(u"Contour left to right")}, shaft, {}, 60, 40, inch);
    ASSERT_TRUE(down.Result.Complete) << ToUtf8(down.Result.ErrorText);
    EXPECT_TRUE(down.Result.Warnings.empty()) << ToUtf8(down.Result.Warnings.front());
  }
}

// A macro other than a run cuts where its parameters say; where that is
// into the drawn part, the item is told how deep and where, and the
// listing goes out. On the Ø40 bar turned to the part's Ø30: a groove to
// Ø10 at Z50 (10 into the part), and a plain feed of a post of one's own to
// Z50 X12, are told; a groove to Ø30 before the bar is turned, a part-off
// at Z50, through or leaving a Ø4 pip (what it is for), and a drill's hole
// are not. The drill meets the bar and is not told
// it cuts nothing either. In both units; what compiles passes the
// interpreter.
TEST(ListingCheck, AGrooveOrAPlainMacroBelowThePartIsTold) {
  const oLCObject part = {Line(0, 25, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 105, 25)};
  struct Case {
    const char* what;
    bool ownPost;
    std::function<oITMItem(double k)> item;
    std::string told;   // in millimetres; empty: nothing told
    bool turnedFirst = true;
  };
  const Case cases[] = {
      {"a groove to Ø10", false,
       [](double k) { return FromCatalogue(u"Groove", {{u"GrZ", 50 * k}, {u"GrD", 10 * k}}); },
       "Item 2, Groove: a feed move cuts 10.0000 mm into the part as layer 1 draws it, the layer the program's runs "
       "finish (from Z50.0000 X60.0000 to Z50.0000 X10.0000, X as a diameter), in the line \"N200 G01 X10 F0.05\": "
       "the item leaves the part smaller than that layer there; check its positions and diameters against it"},
      {"a groove to Ø30 on the bar", false,
       [](double k) { return FromCatalogue(u"Groove", {{u"GrZ", 50 * k}, {u"GrD", 30 * k}}); }, "", false},
      {"a part-off through", false,
       [](double k) { return FromCatalogue(u"Part off", {{u"PtZ", 50 * k}, {u"PtD", 0}}); }, ""},
      {"a part-off leaving a pip", false,
       [](double k) { return FromCatalogue(u"Part off", {{u"PtZ", 50 * k}, {u"PtD", 4 * k}}); }, ""},
      {"a drill", false, [](double k) { return DrillTo(30, 10, k, 102); }, ""},
      {"a plain feed of a post of one's own", true,
       [](double k) {
         oITMItem cut = Item(u"Cut", {{u"PosZ", 50 * k}, {u"PosX", 6 * k}});
         cut.Caption = u"Cut";
         return cut;
       },
       "Item 2, Cut: a feed move cuts 9.0000 mm into the part as layer 1 draws it"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      if (c.ownPost) LoadPos(kPost);
      else LoadDefaultPost();
      oITMItem turn = c.ownPost ? Item(u"Follow RUN", {{u"Layer", 1, true}})
                                : FromCatalogue(u"Contour left to right", {{u"Layer", 1}});
      const bool drill = std::string(c.what) == "a drill";
      const std::vector<oITMItem> program =
          c.turnedFirst ? std::vector<oITMItem>{turn, c.item(k)} : std::vector<oITMItem>{c.item(k), turn};
      const Generated g = CompileDrilledJob(program, part, {}, 100, 40, inch, drill ? 10 : 0, 30, 102);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
      if (c.told.empty()) {
        EXPECT_TRUE(g.Result.Warnings.empty()) << ToUtf8(g.Result.Warnings.front());
        continue;
      }
      ASSERT_EQ(g.Result.Warnings.size(), 1u);
      const std::string told = ToUtf8(g.Result.Warnings[0]);
      if (inch) {
        EXPECT_EQ(told.rfind(c.told.substr(0, c.told.find(" mm")).substr(0, c.told.find("cuts ") + 5), 0), 0u) << told;
        EXPECT_NE(told.find(" in into the part as layer 1 draws it"), std::string::npos) << told;
      } else {
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
      }
    }
}

// The part the check keeps a groove out of is the layer the runs finish,
// which need not be the layer the part is drawn on: on a Ø50 bar whose
// part (layer 1, Ø45 with a groove to Ø20 at Z18..22) is turned along the
// stock's outline on layer 2 alone, a groove to Ø20 at Z20 lies on the
// drawn part and 12.5 mm below layer 2. The notice names layer 2, the
// one it measures against. In both units.
TEST(ListingCheck, AGrooveIsToldTheLayerItCutsInto) {
  const oLCObject part = {Line(0, 30, 0, 22.5), Line(0, 22.5, 18, 22.5), Line(18, 22.5, 18, 10), Line(18, 10, 22, 10),
                          Line(22, 10, 22, 22.5), Line(22, 22.5, 100, 22.5), Line(100, 22.5, 105, 30)};
  const oLCObject outline = {Line(0, 30, 0, 22.5), Line(0, 22.5, 100, 22.5), Line(100, 22.5, 105, 30)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    LoadDefaultPost();
    const Generated g = CompileDrilledJob({FromCatalogue(u"Contour left to right", {{u"Layer", 2}}),
                                           FromCatalogue(u"Groove", {{u"GrZ", 20 * k}, {u"GrD", 20 * k}})},
                                          part, outline, 100, 50, inch);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
    ASSERT_EQ(g.Result.Warnings.size(), 1u);
    const std::string told = ToUtf8(g.Result.Warnings[0]);
    EXPECT_EQ(told.rfind(std::string("Item 2, Groove: a feed move cuts ") + (inch ? "0.4921 in" : "12.5000 mm") +
                             " into the part as layer 2 draws it, the layer the program's runs finish (from Z",
                         0),
              0u)
        << told;
  }
}

// A threading cycle's passes are held to the post's depth of cut as a
// run's feeds are: a first cut (J) of 6 where the post allows 5 is
// refused, one of 0.2 compiles. On the bar turned to the crest.
TEST(ListingCheck, AThreadingPassCutsNoDeeperThanThePostAllows) {
  for (const auto& [first, depth] : {std::pair{6.0, 8.0}, std::pair{0.2, 0.92}})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::to_string(first) + (inch ? ", inches" : ""));
      LoadPos("MaxDepth 5\n" + kPost);
      const double unit = inch ? 25.4 : 1;
      oITMItem thread = Item(u"ThreadAt", {{u"PosZ", 120 / unit}, {u"PosX", 16 / unit}, {u"ThEnd", 0},
                                           {u"ThI", -1 / unit}, {u"ThJ", first / unit}, {u"ThK", depth / unit}});
      thread.Caption = u"Thread";
      const Generated g = Generate({Item(u"Follow RUN", {{u"Layer", 1, true}}), thread},
                                   Layers(Flat(15 / unit), Flat(16 / unit)), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130 / unit, 30 / unit}, {inch, false, oWHCad{100 / unit, 40 / unit}});
      ExpectOutcome(g, false, inch, first > 5 ? "Thread" : "", "maximum depth of cut");
    }
}

// The groove and the thread of the catalogue cut from outside. Given a
// diameter inside the bore of a bored part (Ø48 outside, a Ø26 bore to Z30
// over a Ø20 hole drilled to Z20), the item is refused saying that it cuts
// outside only and which run cuts inside, not that the diameter must lie
// above the part's 48; an outside thread at the part's diameter compiles.
// In both units (the values in the listing's).
TEST(ListingCheck, AnOutsideCycleGivenADiameterInsideABoreSaysWhichRunCutsInside) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 13), Line(30, 13, 60, 13), Line(60, 13, 62, 3)};
  struct Case {
    const char* what;
    std::function<oITMItem(double k)> item;
    std::string refused;   // in millimetres; empty: compiles
  };
  const Case cases[] = {
      {"an inside thread",
       [](double k) { return FromCatalogue(u"Thread", {{u"ThZ1", 65 * k}, {u"ThZ2", 35 * k}, {u"ThD", 28 * k}, {u"ThClear", k < 1 ? 0.04 : 1},
                                            {u"Pitch", k < 1 ? 0.1 : 1.5}, {u"ThDepth", k < 1 ? 0.04 : 0.92}, {u"ThFirst", k < 1 ? 0.01 : 0.2}}); },
       "Item 4, Thread: the item \"Thread\" cuts outside threads only, coming in from above the stock (see its help), "
       "and its crest diameter 28 lies inside the bore between Z65 and Z35: cut an inside thread with a \"Screw\" run "
       "along a layer drawn in the bore"},
      {"an inside groove",
       [](double k) { return FromCatalogue(u"Groove", {{u"GrZ", 45 * k}, {u"GrD", 30 * k}, {u"GrClearD", 20 * k}}); },
       "Item 4, Groove: the item \"Groove\" cuts outside grooves only, coming in from above the stock (see its help), "
       "and its clear diameter 20 lies inside the bore at Z45: cut an inside groove with a contour run"},
      {"an outside thread",
       [](double k) { return FromCatalogue(u"Thread", {{u"ThZ1", 65 * k}, {u"ThZ2", 35 * k}, {u"ThD", 48 * k}, {u"ThClear", k < 1 ? 0.04 : 1},
                                            {u"Pitch", k < 1 ? 0.1 : 1.5}, {u"ThDepth", k < 1 ? 0.04 : 0.92}, {u"ThFirst", k < 1 ? 0.01 : 0.2}}); },
       ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      const std::vector<oITMItem> program = {FromCatalogue(u"Contour right to left", {{u"Layer", 1}}),
                                             DrillTo(20, 20, k),
                                             FromCatalogue(u"Contour left to right", {{u"Layer", 2}}), c.item(k)};
      const Generated g = CompileDrilledJob(program, outer, bore, 60, 50, inch, 20, 20);
      if (c.refused.empty()) {
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
        continue;
      }
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string text = ToUtf8(g.Result.ErrorText);
      if (!inch) {
        EXPECT_EQ(text.rfind(c.refused, 0), 0u) << text;
      } else {
        EXPECT_EQ(text.rfind(c.refused.substr(0, c.refused.find(" lies")).substr(0, c.refused.find("diameter ")), 0),
                  0u)
            << text;
      }
      EXPECT_EQ(text.find("must lie"), std::string::npos) << text;
    }
}

// A tool changed inside the tailstock is told it stands inside it, not
// 0 mm from it: the start code changes the tool at the reference point
// Z130 X60, inside a tailstock drawn from Z120 to Z160 up to radius 40. The
// reference point moved clear of it, as the refusal says, the job
// compiles. In both units.
TEST(ListingCheck, AToolChangedInsideTheTailstockIsToldSo) {
  const Outlines block = {{}, Outline({Point(20, 0), Point(20, 40), Point(60, 40), Point(60, 0)})};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    for (const double referenceX : {30.0, 50.0}) {
      LoadPos("ToolChangeClearance 5\n" + kPost);
      TDrawingMode mode{inch, false, oWHCad{100 * k, 40 * k}};
      mode.Tailstock = block.tailstock;
      const Generated g = Generate({Item(u"Follow RUN", {{u"Layer", 1, true}})}, Layers(Scaled(Flat(15), k)),
                                   u"/parts/p.dw1", u"1", {}, oMyPoint{130 * k, referenceX * k}, mode);
      if (referenceX > 40) {
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
        continue;
      }
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(text.find(inch ? "X2.3622, inside the tailstock, in the line \"T1 M06\""
                               : "the tool is changed at Z130.0000 X60.0000, inside the tailstock, in the line \"T1 M06\""),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("move that point (the Points window) clear of it"), std::string::npos) << text;
      EXPECT_EQ(text.find(" from the tailstock"), std::string::npos) << text;
    }
  }
}

// A bore run into the solid bar is too deep for one pass, and a roughing
// pass outside would not help: the refusal says to drill first, with the
// Drill item, as deep as the bore reaches and a drill diameter that leaves
// no more than the post allows. Drilled as it says (Ø10 for the Ø20 bore, 5 allowed), the job
// compiles. In both units.
TEST(ListingCheck, ABoreWithoutADrillSaysToDrillFirst) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject bore = {Line(63, 3, 60, 10), Line(60, 10, 30, 10), Line(30, 10, 30, 3), Line(30, 3, 33, 3)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    LoadDefaultPost();
    const oITMItem turn = FromCatalogue(u"Contour right to left", {{u"Layer", 1}});
    const oITMItem boring = FromCatalogue(u"Contour left to right", {{u"Layer", 2}});
    const Generated refused = CompileDrilledJob({turn, boring}, outer, bore, 60, 50, inch);
    ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
    const std::string text = ToUtf8(refused.Result.ErrorText);
    EXPECT_NE(text.find("and the stock none yet: drill it first (the Drill item, to Z" + std::string(inch ? "1.1811" : "30") +
                        " or deeper, its Drill diameter at least Ø"),
              std::string::npos)
        << text;
    if (!inch) {
      EXPECT_NE(text.find("the part has a bore there, Ø20 at Z30, and the stock none yet: drill it first (the Drill "
                          "item, to Z30 or deeper, its Drill diameter at least Ø10 and below Ø20), or raise MaxDepth"),
                std::string::npos)
          << text;
    }
    EXPECT_EQ(text.find("roughing pass"), std::string::npos) << text;
    LoadDefaultPost();
    const Generated drilled = CompileDrilledJob({turn, DrillTo(30, 10, k), boring}, outer, bore, 60, 50, inch, 10, 30);
    ASSERT_TRUE(drilled.Result.Complete) << ToUtf8(drilled.Result.ErrorText) << "\n" << Listing(drilled.Lines);
  }
}

// A blind Ø24 bore whose floor (Z37, faced to the axis) lies 8 mm beyond
// the Ø16 drill's hole (to Z45), finished from the floor out: from the
// hole along the axis, up the floor and along the wall to the mouth, or
// from the mouth down to the floor, or from a lead-in that starts in the
// hole and runs past its end, at a slant to the floor's centre or along
// r4. Each meets solid bar past the hole's end, which no roughing pass
// outside can open: the refusal names the hole the stock has (as the drill
// left it, whatever the refused feed opened past it) and says to drill as
// deep as the floor, wide enough for the floor and the lead-in, and
// drilled so, as written, the job compiles. In both units.
TEST(ListingCheck, ABoreBeyondItsDrillsHoleSaysToDrillDeeper) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject fromFloor = {Line(46, 0, 37, 0), Line(37, 0, 37, 12), Line(37, 12, 60, 12), Line(60, 12, 63, 10)};
  const oLCObject fromMouth = {Line(63, 6, 60, 12), Line(60, 12, 37, 12), Line(37, 12, 37, 0), Line(37, 0, 40, 1)};
  const oLCObject slanted = {Line(46, 4, 37, 0), Line(37, 0, 37, 12), Line(37, 12, 60, 12), Line(60, 12, 63, 10)};
  const oLCObject atR4 = {Line(46, 4, 37, 4), Line(37, 4, 37, 12), Line(37, 12, 60, 12), Line(60, 12, 63, 10)};
  for (const auto& [what, bore] : {std::pair{"up the floor", fromFloor}, std::pair{"down to the floor", fromMouth},
                                   std::pair{"slanted", slanted}, std::pair{"r4", atR4}})
  for (bool inch : {false, true}) {
    SCOPED_TRACE(std::string(what) + (inch ? ", inches" : ""));
    const double k = inch ? 1 / 25.4 : 1;
    LoadDefaultPost();
    const oITMItem turn = FromCatalogue(u"Contour right to left", {{u"Layer", 1}});
    const oITMItem boring = FromCatalogue(u"Contour left to right", {{u"Layer", 2}});
    const Generated refused = CompileDrilledJob({turn, DrillTo(45, 16, k), boring}, outer, bore, 60, 50, inch, 16, 45);
    ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
    const std::string text = ToUtf8(refused.Result.ErrorText);
    EXPECT_NE(text.find(inch ? "and the stock's hole, \u00d80.6299, ends at Z1.7716: drill it deeper"
                             : "and the stock's hole, \u00d816, ends at Z45: drill it deeper"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("none yet"), std::string::npos) << text;
    const std::string drill = "drill it deeper (the Drill item, to Z";
    ASSERT_NE(text.find(drill), std::string::npos) << text;
    EXPECT_NE(text.find(drill + (inch ? "1.4566" : "37") + " or deeper"), std::string::npos) << text;
    EXPECT_EQ(text.find("roughing pass"), std::string::npos) << text;
    // The drill as the refusal gives it, in place of the one too short:
    // its depth, and the least diameter it names.
    const size_t at = text.find(drill) + drill.size();
    const double z = std::stod(text.substr(at));
    const std::string least = "its Drill diameter at least \u00d8";
    ASSERT_NE(text.find(least, at), std::string::npos) << text;
    const double diameter = std::stod(text.substr(text.find(least, at) + least.size()));
    LoadDefaultPost();
    const Generated drilled =
        CompileDrilledJob({turn, FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", z}, {u"DrD", diameter}, {u"Peck", 3 * k}}),
                           boring},
                          outer, bore, 60, 50, inch, diameter / k, z / k);
    ASSERT_TRUE(drilled.Result.Complete) << ToUtf8(drilled.Result.ErrorText) << "\n" << Listing(drilled.Lines);
  }
}

// On a Ø40 × 100 bar whose part (Ø38) ends at the bar's end in a 15 × 15
// chamfer, a single contour cuts that unroughed corner 16 high in
// one pass from either end: the refusal says so instead of sending the
// item to the other end, where it meets the same corner. Roughed down to
// the profile first, 5 a pass as the refusal says, the contour compiles.
// In both units.
TEST(ListingCheck, AnUnroughedCornerAtThePartsEndIsNamedAsSuch) {
  const oLCObject chamfered = {Line(0, 25, 0, 19), Line(0, 19, 85, 19), Line(85, 19, 100, 4), Line(100, 4, 105, 4)};
  for (bool inch : {false, true})
    for (const char16_t* run : {u"Contour right to left", u"Contour left to right"}) {
      SCOPED_TRACE(ToUtf8(run) + (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      LoadDefaultPost();
      Job job{{FromCatalogue(run)}, chamfered, {}, 100, 20};
      const Generated refused = CompileJob(job, false, inch);
      ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
      const std::string text = ToUtf8(refused.Result.ErrorText);
      EXPECT_NE(text.find(inch ? "the move cuts the corner the part's profile leaves at its end at Z3.937, 0.62"
                               : "the move cuts the corner the part's profile leaves at its end at Z100, 16.0000 mm high"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find("from the other end"), std::string::npos) << text;
      LoadDefaultPost();
      job.program = RoughingPasses(Scaled(chamfered, k), 20 * k, 5 * k, false);
      job.program.push_back(FromCatalogue(run));
      ExpectCompiledJob(CompileJob(job, false, inch), job, false, inch);
    }
}

// A two-tool run too deep for the post is told one level to rough the
// bar to first that mends the cuts of both tools, whichever cuts first:
// on the Ø40 bar, tool X along Ø17 and tool A along Ø18 (or the other way
// round, or 28 and 17, where tool A trailing tool X cuts below it), 10 mm
// apart either way, 5 allowed. Done as the refusal says (roughing passes
// along a layer at that diameter), the job compiles and passes the
// interpreter. In both units.
TEST(ListingCheck, ATwoToolRunTooDeepIsToldOneLevelForBothTools) {
  struct Case {
    const char16_t* run;
    double x, a, distance;   // the tools' diameters and the distance between them, in millimetres
    double level;            // the diameter the refusal asks for
  };
  // Where tool A runs ahead along Ø18, tool X comes down behind it and
  // takes half a millimetre beside its own way down, then along: no cut of
  // its is too deep, and tool A's level alone is asked.
  const Case cases[] = {
      {u"Two tools, X leading", 17, 18, 10, 28},
      {u"Two tools, X leading", 18, 17, -10, 28},
      {u"Two tools, X leading", 28, 17, -10, 27},
      {u"Two tools, A leading", 17, 18, 10, 27},
      {u"Two tools, A leading", 18, 17, -10, 27},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(ToUtf8(c.run) + " X" + std::to_string(c.x) + " A" + std::to_string(c.a) + " " +
                   std::to_string(c.distance) + (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      oLCObjects layers = Layers(Scaled(Flat(c.x / 2), k), Scaled(Flat(c.a / 2), k));
      LoadDefaultPost();
      const oITMItem twoTools =
          FromCatalogue(c.run, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", c.distance * k}});
      double level = 0;
      for (const bool roughed : {false, true}) {
        LoadDefaultPost();
        std::vector<oITMItem> program;
        if (roughed) {
          layers[2] = Scaled(Flat(level / 2), k);
          program = RoughingPasses(layers[2], 20 * k, 5 * k, false);
          for (oITMItem& pass : program)
            for (oCLine& p : pass.CL)
              if (p.Name == u"LayerX" || p.Name == u"LayerA") p.Value = 3;
        }
        program.push_back(twoTools);
        const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, oMyPoint{130 * k, 30 * k},
                                     {inch, false, oWHCad{100 * k, 40 * k}});
        if (roughed) {
          ExpectOutcome(g, false, inch, "", "");
          continue;
        }
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        const std::string asked = "add a roughing pass to \u00d8";
        const size_t at = why.find(asked);
        ASSERT_NE(at, std::string::npos) << why;
        level = std::atof(why.c_str() + at + asked.size()) / k;
        EXPECT_NEAR(level, c.level, 3e-3) << why;   // four decimals of an inch
      }
    }
}

// A run too deep in several places names its deepest cut, whose advice
// mends the others too: along the Ø40 bar a run to Ø28 over Z0..50 (6
// deep) and then to Ø24 (8 deep), 5 allowed, is refused for the 8 and
// asks for a roughing pass to Ø34, not to Ø38, after which the Ø24 would
// be refused in turn. A run to Ø34 first, as the refusal says, and the job
// compiles. In both units.
TEST(ListingCheck, ARunTooDeepInSeveralPlacesNamesItsDeepestCut) {
  const oLCObject stepped = {Line(0, 25, 0, 14), Line(0, 14, 50, 14), Line(50, 14, 50, 12), Line(50, 12, 100, 12),
                             Line(100, 12, 105, 25)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    oITMItem finish = Item(u"Follow RUN", {{u"Layer", 1, true}});
    finish.Caption = u"Finish";
    oITMItem rough = Item(u"Follow RUN", {{u"Layer", 2, true}});
    rough.Caption = u"Rough";
    for (const bool roughed : {false, true}) {
      LoadPos("MaxDepth 5\n" + kPost);
      const Generated g = Generate(roughed ? std::vector<oITMItem>{rough, finish} : std::vector<oITMItem>{finish},
                                   Layers(Scaled(stepped, k), Scaled(Flat(17), k)), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130 * k, 30 * k}, {inch, false, oWHCad{100 * k, 40 * k}});
      if (roughed) {
        ExpectOutcome(g, false, inch, "", "");
        continue;
      }
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(text.find(inch ? "cuts 0.3150 in deep in one pass" : "cuts 8.0000 mm deep in one pass"), std::string::npos)
          << text;
      if (!inch) {
        EXPECT_NE(text.find("add a roughing pass to Ø34 first"), std::string::npos) << text;
      }
    }
  }
}

// A rapid of tool X may run along a finished surface closer than the
// post's clearance (a millimetre here) only for as long as a step off it
// takes, the clearance, and the millimetre any rapid may run along a
// surface: one that steps off less and runs back along the diameter it
// finished, or along a disc's face just cut, is refused, whatever the unit; stepped off by the clearance as the refusal
// advises it (0.0394 in, rounded up: 1.001 mm), it compiles.
TEST(ListingCheck, ARapidKeepsThePostsClearanceAlongTheFinishedPart) {
  struct Case {
    const char* what;
    bool face;
    std::vector<Step> steps;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"back along the finished diameter a tenth off", false,
       {{u"Rapid", 110, 15, u"In"}, {u"Cut", 0.5, 15, u"Turn"}, {u"Cut", 0.5, 15.1, u"Off"}, {u"Rapid", 110, 15.1, u"Out"}},
       "Out"},
      {"back along the finished diameter the clearance off", false,
       {{u"Rapid", 110, 15, u"In"}, {u"Cut", 0.5, 15, u"Turn"}, {u"Cut", 0.5, 16.001, u"Off"}, {u"Rapid", 110, 16.001, u"Out"}},
       ""},
      {"back along a faced disc a quarter off", true,
       {{u"Rapid", 25, 110, u"In"}, {u"Cut", 15, 110, u"Down"}, {u"Cut", 15, 0.5, u"Face"}, {u"Cut", 15.25, 0.5, u"Off"},
        {u"Rapid", 15.25, 110, u"Out"}},
       "Out"},
      {"back along a faced disc the clearance off", true,
       {{u"Rapid", 25, 110, u"In"}, {u"Cut", 15, 110, u"Down"}, {u"Cut", 15, 0.5, u"Face"}, {u"Cut", 16.001, 0.5, u"Off"},
        {u"Rapid", 16.001, 110, u"Out"}},
       ""},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      const Generated g = Compile(c.steps, c.face, inch);
      ExpectOutcome(g, c.face, inch, c.refused, "along the finished part, closer than");
      if (c.refused.empty()) continue;
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(text.find(inch ? "closer than 0.0394 in" : "closer than 1.0000 mm"), std::string::npos) << text;
      EXPECT_NE(text.find(inch ? "step off the surface by at least 0.0394 in" : "step off the surface by at least 1.0000 mm"),
                std::string::npos)
          << text;
    }
}

// A rapid straight back out along a feed is exempt where the feed cut a
// slit with material on both sides, not where one side is the finished
// part and the other stock the feed left standing beside it: there the
// tool steps off the face it finished first. The part has a shoulder at
// Z50 (Ø20 to its left, Ø30 to its right) on the Ø40 bar; a plunge at
// Z50 down the shoulder's face to Ø20, the bar standing to its left, and
// a rapid back up is refused; a groove's plunge at Z70 into the Ø30
// (the part on both sides) is not.
TEST(ListingCheck, ARapidOutOfAFeedDownAFinishedFaceWithStockBesideItKeepsTheClearance) {
  struct Case {
    const char* what;
    double z;
    std::string refused;
  };
  const Case cases[] = {
      {"up the shoulder's face, the bar beside it", 50, "Out"},
      {"out of a groove in the part", 70, ""},
  };
  const oLCObject part = {Line(0, 25, 0, 10), Line(0, 10, 50, 10), Line(50, 10, 50, 15), Line(50, 15, 100, 15),
                          Line(100, 15, 105, 25)};
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      LoadPos(kPost);
      auto step = [k](const char16_t* macro, double z, double x, const char16_t* caption) {
        oITMItem item = Item(macro, {{u"PosZ", z * k}, {u"PosX", x * k}});
        item.Caption = caption;
        return item;
      };
      const std::vector<oITMItem> program{step(u"Rapid", c.z, 25, u"In"), step(u"Cut", c.z, 10, u"Down"),
                                          step(u"Rapid", c.z, 25, u"Out")};
      const Generated g = Generate(program, Layers(Scaled(part, k), oLCObject{}), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130 * k, 30 * k}, {inch, false, oWHCad{100 * k, 40 * k}});
      ExpectOutcome(g, false, inch, c.refused, "along the finished part, closer than");
    }
}

// A roughing outline (layer 2, Ø32 over the Ø30 part of layer 1) is stock
// for a run to take, not a finished surface: after the run on it and
// before the finish on layer 1, a rapid back along it 0.6 mm off passes
// the material as cut and lies 1.6 mm off the part, and compiles. The same
// rapid 0.6 mm off the finished part, once the finish has cut it, is
// refused; so it is where a run on layer 3 finishes a Ø28 neck from Z40 to
// Z60 below layer 1, which stands over it there and is the part's surface
// everywhere else.
TEST(ListingCheck, ARapidBesideARoughingOutlineRunsAlongNoFinishedSurface) {
  struct Case {
    const char* what;
    bool finishFirst, neck;
    double x;   // the rapid's radius, millimetres
    std::string refused;
  };
  const std::vector<Case> cases = {
      {"beside the roughing outline, before the finish", false, false, 16.6, ""},
      {"beside the finished part", true, false, 15.6, "Back"},
      {"beside the finished part, a neck finished below it", true, true, 15.6, "Back"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      const double unit = inch ? 25.4 : 1;
      LoadPos(kPost);
      auto rapid = [unit](double z, double x, const char16_t* caption) {
        oITMItem item = Item(u"Rapid", {{u"PosZ", z / unit}, {u"PosX", x / unit}});
        item.Caption = caption;
        return item;
      };
      std::vector<oITMItem> program{Item(u"Follow RUN", {{u"Layer", 2, true}})};
      if (c.finishFirst) program.push_back(Item(u"Follow RUN", {{u"Layer", 1, true}}));
      if (c.neck) program.push_back(Item(u"Follow RUN", {{u"Layer", 3, true}}));
      program.push_back(rapid(110, c.x, u"In"));
      program.push_back(rapid(c.neck ? 70 : 5, c.x, u"Back"));
      program.push_back(rapid(5, 30, u"Out"));
      if (!c.finishFirst) program.push_back(Item(u"Follow RUN", {{u"Layer", 1, true}}));
      oLCObjects layers = Layers(Flat(15 / unit), Flat(16 / unit));
      layers[2] = {Line(40 / unit, 25 / unit, 40 / unit, 14 / unit), Line(40 / unit, 14 / unit, 60 / unit, 14 / unit),
                   Line(60 / unit, 14 / unit, 60 / unit, 25 / unit)};
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, oMyPoint{130 / unit, 30 / unit},
                                   {inch, false, oWHCad{100 / unit, 40 / unit}});
      ExpectOutcome(g, false, inch, c.refused, "along the finished part, closer than");
    }
}

// TListingCheck::RunsAlong: a rapid of either tool may run along a surface
// of the finished part, the material or a fixture closer than 0.05 mm
// (0.002 in) for a millimetre, no longer: it may start or end on one, and
// it may go back out along the straight feed it just made into the
// material, as far as that feed ran, not along a surface a feed finished
// or a face it cut. The shaft (Ø40 × 100, the part Ø30) and the disc (Ø200 × 20).
// The chuck's jaws stand at Z0, beside the middle of the stock, where the
// shortcut past the fixtures must reach as far as the clearance.
TEST(ListingCheck, ARapidRunsAlongNoSurface) {
  struct Case {
    const char* what;
    bool face;
    Outlines outlines;
    std::vector<Step> steps;
    std::string refused, why;
  };
  const std::vector<Case> cases = {
      {"along the bar 0.03 above it", false, {}, {{u"Rapid", 110, 20.03, u"In"}, {u"Rapid", 50, 20.03, u"Along"}},
       "Along", "along the material, closer than"},
      {"along the bar 0.06 above it", false, {}, {{u"Rapid", 110, 20.06, u"In"}, {u"Rapid", 50, 20.06, u"Along"}}, "",
       ""},
      // Within the clearance from Z100.04 on: 0.94 and 1.14 along the bar.
      {"0.94 along the bar", false, {}, {{u"Rapid", 110, 20.03, u"In"}, {u"Rapid", 99.1, 20.03, u"Along"}}, "", ""},
      {"1.14 along the bar", false, {}, {{u"Rapid", 110, 20.03, u"In"}, {u"Rapid", 98.9, 20.03, u"Along"}}, "Along",
       "along the material, closer than"},
      {"down the bar's end face", false, {}, {{u"Rapid", 100.03, 25, u"In"}, {u"Rapid", 100.03, 5, u"Down"}}, "Down",
       "along the material, closer than"},
      // Up the end face and past its corner: near it up to 0.04 above the
      // bar, 1.02 and 0.94 in all.
      {"up the bar's end face past its corner", false, {},
       {{u"Rapid", 110, 19.02, u"In"}, {u"Rapid", 100.03, 19.02, u"Face"}, {u"Rapid", 100.03, 25, u"Up"}}, "Up",
       "along the material, closer than"},
      {"up less of the bar's end face", false, {},
       {{u"Rapid", 110, 19.1, u"In"}, {u"Rapid", 100.03, 19.1, u"Face"}, {u"Rapid", 100.03, 25, u"Up"}}, "", ""},
      {"from just above the bar away from it", false, {},
       {{u"Rapid", 50, 25, u"In"}, {u"Cut", 50, 20.03, u"Onto"}, {u"Rapid", 60, 30, u"Off"}}, "", ""},
      // The part once a feed has turned the bar down to it.
      {"along the part", false, {},
       {{u"Rapid", 110, 15, u"In"}, {u"Cut", 0.5, 15, u"Turn"}, {u"Rapid", 0.5, 15.02, u"Up"}, {u"Rapid", 110, 15.02, u"Back"}},
       "Back", "along the finished part, closer than"},
      // Back along the feed that finished the part, or down the face a
      // feed has just cut: the rapid runs on what the feed left, and the
      // tool steps off it first (by the post's clearance, a millimetre:
      // see ARapidKeepsThePostsClearanceAlongTheFinishedPart).
      {"back out along the feed", false, {}, {{u"Rapid", 110, 15, u"In"}, {u"Cut", 0.5, 15, u"Turn"}, {u"Rapid", 110, 15, u"Out"}},
       "Out", "along the finished part, closer than"},
      {"back along the feed, stepped off first", false, {},
       {{u"Rapid", 110, 15, u"In"}, {u"Cut", 0.5, 15, u"Turn"}, {u"Cut", 0.5, 16.1, u"Off"}, {u"Rapid", 110, 16.1, u"Out"}},
       "", ""},
      {"back up the face just cut", false, {},
       {{u"Rapid", 100, 25, u"In"}, {u"Cut", 100, 16, u"Face"}, {u"Rapid", 100, 25, u"Out"}}, "Out",
       "along the material, closer than"},
      // A groove's slit: out along the plunge, not beside it.
      {"out of a groove", false, {}, {{u"Rapid", 50, 25, u"In"}, {u"Cut", 50, 10, u"Groove"}, {u"Rapid", 50, 25, u"Out"}},
       "", ""},
      {"beside a groove", false, {},
       {{u"Rapid", 50, 25, u"In"}, {u"Cut", 50, 10, u"Groove"}, {u"Cut", 50.02, 10, u"Step"}, {u"Rapid", 50.02, 25, u"Out"}},
       "Out", "along the material, closer than"},
      // Past the feed's start it counts again: a plunge down the groove
      // from partway up it, then out: 0.55 and 1.55 past the feed's start
      // along the groove's walls.
      {"on past a short feed", false, {},
       {{u"Rapid", 50, 25, u"In"}, {u"Cut", 50, 10, u"Groove"}, {u"Rapid", 50, 19.5, u"Back"}, {u"Cut", 50, 10, u"Down"},
        {u"Rapid", 50, 25, u"Out"}},
       "", ""},
      {"on past a feed further", false, {},
       {{u"Rapid", 50, 25, u"In"}, {u"Cut", 50, 10, u"Groove"}, {u"Rapid", 50, 18.5, u"Back"}, {u"Cut", 50, 10, u"Down"},
        {u"Rapid", 50, 25, u"Out"}},
       "Out", "along the material, closer than"},
      {"up the jaws", false, kChuck, {{u"Rapid", 0.03, 34, u"In"}, {u"Rapid", 0.03, 22, u"Down"}}, "Down",
       "along the chuck, closer than"},
      {"up the jaws 0.06 off", false, kChuck, {{u"Rapid", 0.06, 34, u"In"}, {u"Rapid", 0.06, 22, u"Down"}}, "", ""},
      {"tool A down the bar's end face", false, {},
       {{u"Rapid", 100.03, 25, u"In"}, {u"ToolA", 0, 25, u"Place"}, {u"ToolA", 0, 5, u"Down"}}, "Down",
       "a rapid move of tool A"},
      {"along the disc's face", true, {}, {{u"Rapid", 20.03, 110, u"In"}, {u"Rapid", 20.03, 50, u"Along"}}, "Along",
       "along the material, closer than"},
      {"0.94 along the disc's face", true, {}, {{u"Rapid", 20.03, 110, u"In"}, {u"Rapid", 20.03, 99.1, u"Along"}}, "",
       ""},
      {"1.14 along the disc's face", true, {}, {{u"Rapid", 20.03, 110, u"In"}, {u"Rapid", 20.03, 98.9, u"Along"}},
       "Along", "along the material, closer than"},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadPos(kPost);
      const Generated g = Compile(c.steps, c.face, inch, 0, 15, c.outlines);
      ExpectOutcome(g, c.face, inch, c.refused, c.why);
      if (c.refused.empty()) continue;
      const std::string text = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(text.find(inch ? "closer than 0.0020 in" : "closer than 0.0500 mm"), std::string::npos) << text;
      EXPECT_NE(text.find(" (from Z"), std::string::npos) << text;
      EXPECT_NE(text.find(c.outlines.spindle.empty() ? "let the tool step off the surface" : "keep rapid moves at least"),
                std::string::npos)
          << text;
    }
}

// A rapid of a way the generator planned keeps the post's clearance (a
// millimetre) from the material as the lines before it left it, from the
// finished part and from the fixtures, for either tool: past what a step
// off takes, it runs along none of them closer. The post's own rapids are
// held to the rub rule alone. A planned leg that leaves a surface (a climb
// straight off a floor) keeps it at once. The bar Ø40 × 100 turned to
// Ø30 from Z50 on (a shoulder from radius 15 to 20 at Z50), the chuck's
// jaws at Z0 from radius 25 out; the disc Ø200 × 20 faced to Z15 outside
// radius 50, and drilled on the axis where a row says. Radii; machine Z
// and X.
TEST(ListingCheck, APlannedWaysRapidKeepsThePostsClearance) {
  struct Case {
    const char* what;
    bool face;
    std::vector<const char*> rapids;   // from where the cut leaves the tool
    bool planned;                      // the last rapid is a planned way's
    std::string refused;               // what the refusal says, empty where none
    double drill = 0;                  // the diameter of a hole drilled on the axis to Z5 first
  };
  const std::vector<Case> cases = {
      {"up the shoulder 0.5 off it", false, {"G00 X30 Z50.5", "G00 X15.5"}, true, "along the material, closer than 1.0000 mm"},
      {"up the shoulder 0.5 off it, the post's own", false, {"G00 X30 Z50.5", "G00 X15.5"}, false, ""},
      {"up the shoulder 1.1 off it", false, {"G00 X30 Z51.1", "G00 X15.5"}, true, ""},
      {"straight up off the turned diameter", false, {"G00 X15.05 Z70", "G00 X30"}, true, ""},
      {"back along the turned diameter 0.5 over it", false, {"G00 X15.5 Z95", "G00 Z60"}, true,
       "along the material, closer than 1.0000 mm"},
      {"back along the turned diameter 1.1 over it", false, {"G00 X16.1 Z95", "G00 Z60"}, true, ""},
      {"down the jaws 0.5 off them", false, {"G00 X34 Z0.5", "G00 X22"}, true, "along the chuck, closer than 1.0000 mm"},
      {"down the jaws 0.5 off them, the post's own", false, {"G00 X34 Z0.5", "G00 X22"}, false, ""},
      {"tool A down the shoulder 0.5 off it", false, {"G00 X30 Z50.5", "G00 A30", "G00 A15.5"}, true,
       "a rapid move of tool A runs"},
      {"up the disc's step 0.5 off it", true, {"G00 Z30 X50.5", "G00 Z15.5"}, true,
       "along the material, closer than 1.0000 mm"},
      {"up the disc's step 0.5 off it, the post's own", true, {"G00 Z30 X50.5", "G00 Z15.5"}, false, ""},
      {"up the disc's step 1.1 off it", true, {"G00 Z30 X51.1", "G00 Z15.5"}, true, ""},
      // Down the axis into a hole the check knows from its drill alone.
      {"down a Ø1.6 hole drilled in the disc", true, {"G00 Z30 X0", "G00 Z8"}, true,
       "along the material, closer than 1.0000 mm", 1.6},
      {"down a Ø1.6 hole, the post's own", true, {"G00 Z30 X0", "G00 Z8"}, false, "", 1.6},
      {"down a Ø6 hole drilled in the disc", true, {"G00 Z30 X0", "G00 Z8"}, true, "", 6},
  };
  LoadPos(kPost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawingMode mode(false, c.face, c.face ? oWHCad{100, 20} : oWHCad{100, 40});
    if (!c.face) mode.Spindle = kChuck.spindle;
    const machining::Setup setup = machining::BuildSetup(mode, {});
    ASSERT_EQ(setup.FixtureClearance, 1);
    machining::Model model(setup, {});
    TListingCheck check(model);
    TStringList listing;
    std::vector<String> lines;
    std::vector<const char*> text = c.face ? std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X110 Z15",
                                                                      "G01 X50 F0.2", "G01 Z30"}
                                           : std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X15 Z105",
                                                                      "G01 Z50 F0.2", "G01 X25"};
    if (c.drill > 0) {
      check.SetDrillDiameter(c.drill);
      text.insert(text.end(), {"G00 X0 Z25", "G17", "G98 G83 X0 Z5 R22 Q3 F0.1", "G80", "G18"});
    }
    text.insert(text.end(), c.rapids.begin(), c.rapids.end());
    for (const char* line : text) {
      listing.Add(FromUtf8(line));
      lines.push_back(FromUtf8(line));
    }
    machining::Program read = machining::ReadListing(lines, c.face ? ZX{30, 110} : ZX{110, 30}, machining::Door(c.face));
    ASSERT_TRUE(read.refused.empty());
    for (Move& m : read.moves)
      if (m.index + 1 == lines.size()) m.way = c.planned;
    const std::string said = ToUtf8(check.Read(listing, read, false));
    if (c.refused.empty()) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_NE(said.find(c.refused), std::string::npos) << said;
    EXPECT_NE(said.find(c.rapids.back()), std::string::npos) << said;
  }
}

// machining::Model::PassesWithin: a straight path comes closer than a given
// distance to the stock as the listing leaves it where any point of it
// does, and not where all of it keeps farther: a climb beside the face of
// a step and a leg along the material a hair either side of 0.1 mm, a leg
// well clear over the material, a leg in face turning across the axis
// whose ends stand well clear and whose middle does not.
// The bar Ø40 × 100 turned to Ø36 from Z50 on; the disc Ø200 × 20 faced
// to Z18 outside Ø100.
TEST(ListingCheck, APathPassesWithinADistanceOfTheStockWhereAnyPointOfItDoes) {
  struct Leg {
    const char* what;
    bool face;
    ZX a, b;
    bool within;
  };
  const Leg legs[] = {
      {"up beside the step's face", false, {50.05, 18.5}, {50.05, 30}, true},
      {"up off the step's face", false, {50.15, 18.5}, {50.15, 30}, false},
      {"along the turned bar", false, {95, 18.09}, {60, 18.09}, true},
      {"along the turned bar, off it", false, {95, 18.11}, {60, 18.11}, false},
      {"over the step's corner", false, {70, 20.09}, {40, 20.09}, true},
      {"over the step's corner, off it", false, {70, 20.11}, {40, 20.11}, false},
      {"a short leg over the step's corner", false, {50.5, 20.09}, {49.5, 20.09}, true},
      {"down to the corner from afar", false, {80, 40}, {50.05, 20.05}, true},
      {"well over the bar", false, {110, 30}, {-10, 30}, false},
      {"up beside the disc's step", true, {18.5, 50.05}, {30, 50.05}, true},
      {"up off the disc's step", true, {18.5, 50.15}, {30, 50.15}, false},
      {"across the axis over the disc's middle", true, {20.09, -80}, {20.09, 80}, true},
      {"across the axis, off the disc's middle", true, {20.11, -80}, {20.11, 80}, false},
      {"across the axis beyond the step", true, {18.09, -120}, {18.09, -60}, true},
      {"well in front of the disc", true, {30, 120}, {30, -120}, false},
  };
  LoadPos(kPost);
  for (bool face : {false, true}) {
    const TDrawingMode mode(false, face, face ? oWHCad{100, 20} : oWHCad{100, 40});
    const machining::Setup setup = machining::BuildSetup(mode, {});
    machining::Model model(setup, {});
    TListingCheck check(model);
    TStringList listing;
    std::vector<String> lines;
    for (const char* line : face ? std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X110 Z18", "G01 X50 F0.2", "G01 Z30"}
                                 : std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X18 Z105", "G01 Z50 F0.2", "G01 X25"}) {
      listing.Add(FromUtf8(line));
      lines.push_back(FromUtf8(line));
    }
    machining::Program read = machining::ReadListing(lines, face ? ZX{30, 110} : ZX{110, 30}, machining::Door(face));
    ASSERT_EQ(ToUtf8(check.Read(listing, read, false)), "");
    for (const Leg& leg : legs) {
      if (leg.face != face) continue;
      for (bool backwards : {false, true}) {
        const machining::UH a = model.InProfile(leg.a), b = model.InProfile(leg.b);
        EXPECT_EQ(model.PassesWithin(backwards ? b : a, backwards ? a : b, 0.1), leg.within)
            << leg.what << (backwards ? ", backwards" : "");
      }
    }
  }
}

// A layer is drawn from its left approach point to its right one; a
// two-tool run given layers drawn the other way takes them turned round
// and writes the listing it writes for them drawn left to right. Before,
// the layer sampled stepped nowhere (its word dropped out of every line)
// and the layer walked took one step an element: led by tool A, tool X
// never cut, and tool A went along the part in two moves. A bump of less
// than a half circle in tool X's layer keeps its shape when turned. Read
// through the interpreter, tool X stands on its layer (radius 15, the bump
// up to 19.14 at Z50) and tool A on its own (Ø32) along the flat. Led
// by tool A and by tool X, at the distance 0 (in both turning modes) and
// 10, in both units.
TEST(ListingCheck, ATwoToolRunOnLayersDrawnRightToLeftCutsAsDrawnLeftToRight) {
  const oLCObject layerX = {Line(0, 25, 0, 15), Line(0, 15, 40, 15), Arc(40, 15, 60, 15, 50, 5, std::sqrt(200.0)),
                            Line(60, 15, 100, 15), Line(100, 15, 105, 25)};
  const oLCObject layerA = Flat(16);
  auto turned = [](const oLCObject& layer) {
    oLCObject t(layer.rbegin(), layer.rend());
    for (oLCObjectR& e : t) {
      std::swap(e.StartPoint, e.EndPoint);
      e.Radius = -e.Radius;
    }
    return t;
  };
  for (const char16_t* run : {u"Two tools, A leading", u"Two tools, X leading"})
    for (double distance : {0.0, 10.0})
      for (bool face : {false, true})
        for (bool inch : {false, true}) {
          // A face-turning layer that begins at the axis leaves tool A no
          // room beyond it.
          if (face && distance != 0) continue;
          SCOPED_TRACE(ToUtf8(run) + " at " + std::to_string(distance) + (face ? ", face turning" : "") +
                       (inch ? ", inches" : ""));
          const double k = inch ? 1 / 25.4 : 1;
          Job job;
          job.length = 100;
          job.top = 20;
          std::vector<String> listings[2];
          for (bool rightToLeft : {false, true}) {
            LoadDefaultPost();
            job.program = {FromCatalogue(run, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", distance * k}})};
            job.layer1 = rightToLeft ? turned(layerX) : layerX;
            job.layer2 = rightToLeft ? turned(layerA) : layerA;
            const Generated g = CompileJob(job, face, inch);
            ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
            if (rightToLeft) ExpectCompiledJob(g, job, face, inch);
            if (HasFatalFailure()) return;
            listings[rightToLeft] = g.Lines;
          }
          EXPECT_EQ(Listing(listings[1]), Listing(listings[0]));
          const interpreter::Result r =
              interpreter::Run(listings[1], face ? machining::ZX{30 * k, 130 * k} : machining::ZX{130 * k, 30 * k});
          if (interpreter::Program().empty()) continue;
          ASSERT_TRUE(r.ok) << r.error;
          // The interpreter's four decimals, of an inch too.
          const double digits = inch ? 4e-3 : 2e-3;
          int along = 0;
          // The run's last feed steps both tools off where their material
          // ends, off the profile.
          const machining::Move* stepOff = nullptr;
          for (const machining::Move& m : r.moves)
            if (m.motion == 1) stepOff = &m;
          for (const machining::Move& m : r.moves) {
            if (m.motion != 1 || &m == stepOff) continue;
            const TwoToolPlace at = PlaceAfter(m, face);
            const double z = at.xU / k, xH = at.xH / k, aZ = z + distance;
            if (z < 1 || z > 99) continue;
            ++along;
            const double bump = std::fabs(z - 50) < 10 ? 5 + std::sqrt(200 - (z - 50) * (z - 50)) : 15;
            EXPECT_NEAR(xH, bump, digits) << m.line;
            if (aZ > 1 && aZ < 99) {
              EXPECT_NEAR(at.aH / k, 16, digits) << m.line;
            }
          }
          EXPECT_GT(along, 100);
        }
}

// machining::Model is asked in the profile's terms, the same question in
// either turning mode, and answers about the stock as the moves the check
// has read into it leave it: lines written and not read yet change no
// answer, and asking reads nothing (the generator reads them before it
// asks). The bar Ø40 × 100 turned to Ø36 from Z50 on; the disc Ø200 × 20
// faced to Z18 outside Ø100 (as above).
TEST(Model, TheStockIsAnsweredAsTheMovesReadIntoItLeaveIt) {
  LoadPos(kPost);
  for (bool face : {false, true}) {
    const TDrawingMode mode(false, face, face ? oWHCad{100, 20} : oWHCad{100, 40});
    const machining::Setup setup = machining::BuildSetup(mode, {});
    machining::Model model(setup, {});
    TListingCheck check(model);
    TStringList listing;
    std::vector<String> lines;
    for (const char* line : face ? std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X110 Z18", "G01 X50 F0.2", "G01 Z30"}
                                 : std::vector<const char*>{"G18 G90 G95 G21 G08", "S500 M03", "G00 X18 Z105", "G01 Z50 F0.2", "G01 X25"}) {
      listing.Add(FromUtf8(line));
      lines.push_back(FromUtf8(line));
    }
    const char* mode_ = face ? "face turning" : "longitudinal turning";
    machining::Program read = machining::ReadListing(lines, face ? ZX{30, 110} : ZX{110, 30}, machining::Door(face));
    // Written, not read into the model: the stock stands as given, however
    // often it is asked. A path at height 19 runs a millimetre deep in it.
    for (int asked = 0; asked < 2; ++asked) {
      EXPECT_EQ(model.HighestBetween(60, 90), 20) << mode_;
      EXPECT_NEAR(model.DepthAlong({60, 19}, {90, 19}), 1, 1e-9) << mode_;
    }
    EXPECT_EQ(read.moves.size(), 3u) << mode_;
    EXPECT_EQ(ToUtf8(check.Read(listing, read, false)), "") << mode_;
    EXPECT_TRUE(read.moves.empty()) << mode_;
    // Read: over the cut part clear, over the uncut part a millimetre deep.
    EXPECT_EQ(model.HighestBetween(60, 90), 18) << mode_;
    EXPECT_EQ(model.DepthAlong({60, 19}, {90, 19}), 0) << mode_;
    EXPECT_NEAR(model.DepthAlong({30, 19}, {45, 19}), 1, 1e-9) << mode_;
    // The check's questions, in the same terms in either mode: the material
    // at a position and at the one nearest, its highest, how far a point
    // stands from it.
    double top = 0, inner = 0;
    model.MaterialAt(70, top, inner);
    EXPECT_EQ(top, 18) << mode_;
    EXPECT_EQ(inner, machining::kNone) << mode_;
    EXPECT_TRUE(model.NearestMaterial(30.2, top, inner)) << mode_;
    EXPECT_EQ(top, 20) << mode_;
    EXPECT_FALSE(model.NearestMaterial(101, top, inner)) << mode_;
    EXPECT_EQ(model.Highest(60, 90), 18) << mode_;
    EXPECT_EQ(model.Highest(30, 90), 20) << mode_;
    EXPECT_NEAR(model.Clearance({70, 25}, 100), 7, 1e-9) << mode_;
    EXPECT_NEAR(model.Clearance({30, 25}, 100), 5, 1e-9) << mode_;
    EXPECT_NEAR(model.Clearance({30, 25}, 2), 2, 1e-9) << mode_;
    // A thread's crest below the turned top: the pass meets a millimetre
    // of material past it.
    if (!face) { EXPECT_NEAR(model.PastCrest({60, 17}, {90, 17}, 17, true, 0), 1, 1e-9); }
  }
}

// The model's door: a machine point and the profile's terms, and the span
// a straight path covers on the stock's half of the axis.
TEST(Model, MachinePointsAreTurnedIntoTheProfilesTerms) {
  struct Case {
    bool face;
    ZX a, b;
    double lo, hi, low;
    bool even;
  };
  const Case cases[] = {
      {false, {10, 5}, {20, 3}, 10, 20, 3, true},
      {false, {20, 5}, {10, -3}, 10, 20, 0, false},      // across the axis: it reaches the axis
      {false, {10, 0}, {20, -3}, 10, 20, 0, true},       // from the axis on one side
      {true, {4, 30}, {6, 10}, 10, 30, 4, true},
      {true, {4, -30}, {6, 10}, 0, 30, 4, true},         // across the disc's axis
  };
  for (const Case& c : cases) {
    const machining::Setup setup = machining::BuildSetup(TDrawingMode(false, c.face, oWHCad{100, 40}), {});
    machining::Model model(setup, {});
    const machining::Door::Span span = model.Door().SpanOf(c.a, c.b);
    const std::string what = std::string(c.face ? "face" : "longitudinal") + " from Z" + std::to_string(c.a.z) +
                             " X" + std::to_string(c.a.x);
    EXPECT_EQ(span.Lo, c.lo) << what;
    EXPECT_EQ(span.Hi, c.hi) << what;
    EXPECT_EQ(span.Low, c.low) << what;
    EXPECT_EQ(span.Even, c.even) << what;
    const machining::UH p = model.InProfile(c.a);
    EXPECT_EQ(p.U, c.face ? c.a.x : c.a.z) << what;
    EXPECT_EQ(model.Machine(p).z, c.a.z) << what;
    EXPECT_EQ(model.Machine(p).x, c.a.x) << what;
    EXPECT_EQ(model.Door().OnHalf(c.b).H, c.face ? c.b.z : std::fabs(c.b.x)) << what;
  }
}

// A run is judged by the material it meets, not by material its own cut
// has taken or that stands beside its path. In face turning a bore's wall
// fed down beside a drilled hole takes the ring between the hole and the
// wall, so the run's step off the wall's foot, in towards the hole, cuts
// nothing: a blind Ø16 bore to Z15 after the catalogue's Ø10 drill to Z15
// (a 60 × 30 disc), and a Ø30 bore down to Z3 after a Ø24 drill through,
// finished from the rim in (a 60 × 20 disc in the Three-jaw chuck 250). In
// longitudinal turning a lead-in from beyond the bar's end onto the axis
// at the part's end face meets the 1 mm face allowance in front of it, not
// the bar's face standing 25 mm beside its path (a Ø50 × 61 bar in the
// Three-jaw chuck 160, the part's end at Z60, finished from the right up
// the face from the axis out). In both units each compiles, passes the
// interpreter, and the model knows the ring taken.
TEST(ListingCheck, ARunIsJudgedByTheMaterialItMeets) {
  struct Case {
    const char* what;
    bool face;
    const char16_t* chuck;
    oWHCad stock;   // millimetres
    oLCObject layer, other;   // the run's layer (3 where another is given, else 1)
    double drillZ, drillD, clearZ;   // no drill: drillD 0
    const char16_t* run;
    double ringU, ringTop;   // where the ring stood and how high it is left; ringU 0: no ring
  };
  const Case cases[] = {
      {"a blind Ø16 bore after a Ø10 drill", true, nullptr, oWHCad{60, 30},
       {Line(6, 33, 8, 30), Line(8, 30, 8, 15), Line(8, 15, 0, 15)},
       {Line(0, 33, 0, 30), Line(0, 30, 60, 30), Line(60, 30, 62, 31)}, 15, 10, 32, u"Contour left to right", 6.5, 15},
      {"a Ø30 bore after a Ø24 drill through", true, u"Three-jaw chuck 250", oWHCad{60, 20},
       {Line(12, 3, 15, 3), Line(15, 3, 15, 20), Line(15, 20, 60, 20), Line(60, 20, 62, 21)}, {}, 0, 24, 22,
       u"Contour right to left", 13.5, 3},
      {"a face allowance taken from the axis out", false, u"Three-jaw chuck 160", oWHCad{61, 50},
       {Line(0, 30, 3, 25), Line(3, 25, 3, 24), Line(3, 24, 58, 24), Line(58, 24, 60, 22), Line(60, 22, 60, 0),
        Line(60, 0, 63, 1)},
       {}, 0, 0, 0, u"Contour right to left", 0, 0},
  };
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      oLCObjects layers = Layers(Scaled(c.other.empty() ? c.layer : c.other, k));
      const Integer layer = c.other.empty() ? 1 : 3;
      layers[static_cast<size_t>(layer - 1)] = Scaled(c.layer, k);
      TDrawingMode mode{inch, c.face, oWHCad{c.stock.width * k, c.stock.height * k}};
      if (c.chuck) {
        const Outlines o = Shipped(c.chuck, nullptr);
        mode.Spindle = o.spindle;
        mode.SpindleName = o.spindleName;
      }
      std::vector<oITMItem> program;
      if (c.drillD > 0)
        program.push_back(FromCatalogue(u"Drill", {{u"DrR", c.clearZ * k}, {u"DrZ", c.drillZ * k}, {u"DrD", c.drillD * k}}));
      program.push_back(FromCatalogue(c.run, {{u"Layer", layer}}));
      const oMyPoint reference = c.face ? oMyPoint{70 * k, 40 * k} : oMyPoint{100 * k, 40 * k};
      const Generated g = Generate(program, layers, u"/parts/p.dw1", u"1", {}, reference, mode);
      EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
      if (!g.Result.Complete) continue;
      const ZX home = c.face ? ZX{40 * k, 70 * k} : ZX{100 * k, 40 * k};
      const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(c.face));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      if (!interpreter::Program().empty()) {
        const interpreter::Result r = interpreter::Run(g.Lines, home);
        EXPECT_TRUE(r.ok) << r.error << "\n" << Listing(g.Lines);
      }
      if (c.ringU == 0) continue;
      // The model as the check leaves it: the ring is gone down to the
      // wall's foot.
      const machining::Setup setup = machining::BuildSetup(mode, {});
      machining::Model model(setup, {&layers[static_cast<size_t>(layer - 1)]});
      for (const Move& m : p.moves) {
        double into = 0;
        model.Apply(m, std::numeric_limits<double>::infinity(), into);
        if (m.cycle && m.motion == 1) model.ApplyDrill(m, c.drillD / 2 * k);
      }
      double top = 0, inner = 0;
      model.MaterialAt(c.ringU * k, top, inner);
      EXPECT_NEAR(top, c.ringTop * k, 1e-5) << Listing(g.Lines);   // the listing's last digit
    }
}
