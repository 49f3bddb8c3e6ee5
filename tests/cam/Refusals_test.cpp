// A fault's words: its numbers in the listing's unit, rounded the way the
// advice needs them (a value to go beyond up, one to go to at most down),
// the move's place where it belongs, the drawing's names of its fixtures.
// Most texts are also read whole by the tests of the check and the ways;
// these are the roundings and places no compile there reaches.
#include <string>

#include <gtest/gtest.h>

#include "CamTestFiles.h"
#include "cam/Refusals.h"

namespace {

using machining::Fault;
using machining::Named;
using machining::Says;
using machining::Surface;
using machining::Toward;
using machining::WayFault;
using machining::Wording;

// The post-processor's definition file, as the program names it.
const Wording kMillimetres{false, 1, String(), String(), u"Lathe 7.pos"};
const Wording kInches{true, 25.4, String(), String(), u"Lathe 7.pos"};

TEST(Refusals, TheCheckSFaultsAreWorded) {
  struct Case {
    const char* name;
    Fault fault;
    Wording wording;
    std::string text;
  };
  auto fault = [](Says what, auto&& fill) {
    Fault f;
    f.What = what;
    fill(f);
    return f;
  };
  const Case cases[] = {
      {"tool A's cut too deep, in inches",
       fault(Says::TooDeep, [](Fault& f) {
         f.Who = machining::Mover::ToolA;
         f.N = Fault::DepthOfCut{.Depth = 0.125, .Bound = 0.1};
       }),
       kInches,
       "tool A: a feed move cuts 0.1250 in deep in one pass, deeper than the post-processor's maximum depth of cut "
       "of 0.1000 in (MaxDepth in its definition file Lathe 7.pos)"},
      // The advice's diameter rounded towards the material: down outside,
      // up in a bore.
      {"roughing first, rounded down",
       fault(Says::RapidThrough, [](Fault& f) {
         f.N = Fault::Depth{.Depth = 2};
         f.Advice = Says::RoughingPassFirst;
         f.A = Fault::Level{.Level = 10.00001};
       }),
       kMillimetres,
       "a rapid move runs 2.0000 mm deep through the material: add a roughing pass to Ø20 first, or raise MaxDepth in "
       "the post-processor's definition file Lathe 7.pos"},
      {"boring first, rounded up",
       fault(Says::RapidThrough, [](Fault& f) {
         f.N = Fault::Depth{.Depth = 2};
         f.Advice = Says::BoreOutFirst;
         f.A = Fault::Level{.Level = 4.00001};
       }),
       kMillimetres,
       "a rapid move runs 2.0000 mm deep through the material: bore the material out to Ø8.0001 first (a wider "
       "drill or a boring pass), or raise MaxDepth in the post-processor's definition file Lathe 7.pos"},
      // The place of the move goes after the fault and before the advice;
      // the drawing's name of its chuck is used.
      {"a fixture met, placed",
       fault(Says::MeetsFixture, [](Fault& f) {
         f.Who = machining::Mover::Feed;
         f.On = Surface::Chuck;
         f.N = Fault::Met{.At = {-5, 10}};
         f.Placed = true;
         f.From = {1, 2};
         f.To = {-5, 10};
         f.Line = u"G1 Z-5 X20";
         f.Advice = Says::ClearOfBar;
         f.A = Fault::Bar{.Diameter = 30};
       }),
       Wording{false, 1, u"Jaw 3", String(), String()},
       "a feed move meets the chuck \"Jaw 3\" at Z-5.0000 X20.0000 (from Z1.0000 X4.0000 to Z-5.0000 X20.0000, X as "
       "a diameter), in the line \"G1 Z-5 X20\": behind the stock's face at Z0 the bar runs on into the spindle at "
       "the stock's diameter of 30.0000 mm; keep the item's moves in front of that face or outside that diameter"},
      // The item's notice names the place inside its own words, once.
      // It names the layers the part is taken from: one, or several.
      {"the part cut into",
       fault(Says::BelowDrawnPart, [](Fault& f) {
         f.N = Fault::PartCut{.Depth = 0.25, .Layers = 1};
         f.Caption = u"2";
         f.Placed = true;
         f.From = {10, 5};
         f.To = {0, 5};
         f.Line = u"G1 Z0";
       }),
       kMillimetres,
       "a feed move cuts 0.2500 mm into the part as layer 2 draws it, the layer the program's runs finish (from "
       "Z10.0000 X10.0000 to Z0.0000 X10.0000, X as a diameter), in the line \"G1 Z0\": the item leaves the part "
       "smaller than that layer there; check its positions and diameters against it"},
      {"the part of two layers cut into",
       fault(Says::BelowDrawnPart, [](Fault& f) {
         f.N = Fault::PartCut{.Depth = 0.25, .Layers = 2};
         f.Caption = u"1, 3";
         f.Placed = true;
         f.From = {10, 5};
         f.To = {0, 5};
         f.Line = u"G1 Z0";
       }),
       kMillimetres,
       "a feed move cuts 0.2500 mm into the part as layers 1, 3 draw it, the deepest of the layers the program's "
       "runs finish (from Z10.0000 X10.0000 to Z0.0000 X10.0000, X as a diameter), in the line \"G1 Z0\": the "
       "item leaves the part smaller than those layers there; check its positions and diameters against them"},
      // A selection the advice adds follows the refused item's layer,
      // named by its number; an item that follows no layer of its own (a
      // pass over an outline) is told the layer it follows.
      {"a selection from the face, of an item with no layer of its own",
       fault(Says::TooDeep, [](Fault& f) {
         f.N = Fault::DepthOfCut{.Depth = 6, .Bound = 5};
         f.Advice = Says::FeedDownFaceFirst;
         f.A = Fault::FaceAllowance{.Face = 50, .Limit = 99};
       }),
       kMillimetres,
       "a feed move cuts 6.0000 mm deep in one pass, deeper than the post-processor's maximum depth of cut of "
       "5.0000 mm (MaxDepth in its definition file Lathe 7.pos): the move runs into the allowance left in front of the part's face at "
       "Z50, which roughing passes along the diameters leave standing: add a Contour between Z limits on the layer "
       "this item follows, Start 50 and End 99, before this item, whose lead-in comes down that face and takes it, "
       "or raise MaxDepth in the post-processor's definition file Lathe 7.pos"},
      // An inch listing's clearance is stated in millimetres, as the post's
      // header takes it; the point to go to rounded up.
      {"a tool change at the reference point, in inches",
       fault(Says::ToolChangeAtHomeAbove, [](Fault& f) {
         f.N = Fault::ToolChange{.At = {1, 2}, .Away = 0.5, .Clearance = 1, .WouldDo = {0, 2.00001}};
         f.On = Surface::Tailstock;
         f.Line = u"T0202 M06";
       }),
       kInches,
       "the tool is changed at the reference point Z1.0000 X4.0000, 0.5000 in from the tailstock, closer than the "
       "post-processor's tool-change clearance of 1.0000 in, in the line "
       "\"T0202 M06\": move the reference point in the Points window to X 2.0001 or above, a radius (diameter "
       "4.0001), or state a ToolChangeClearance of 12.7 or less (in millimetres) in the post-processor's "
       "definition file Lathe 7.pos"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(machining::Word(c.fault, c.wording)), c.text) << c.name;
}

// A tool change at the reference point too near a fixture names the
// post's ToolChangeClearance once, in its advice, whichever texts are in
// use: the program's own, the shipped English file's, or a translation
// whose text takes another count of values than the fault gives, which
// the program's own stands in for.
TEST(Refusals, ATooNearToolChangeNamesTheClearanceOnce) {
  const TMessagesFileKept kept;
  const TCamTempFolder folder;
  auto fault = [](Says what) {
    Fault f;
    f.What = what;
    f.N = Fault::ToolChange{.At = {100, 40}, .Away = 3, .Clearance = 5, .WouldDo = {110, 45}};
    f.On = Surface::Tailstock;
    f.Line = u"T0202 M06";
    return f;
  };
  // A translation of each with a value too few.
  const String translation = folder.Write("messages.msg",
                                          "[Messages]\nMessage720=Werkzeugwechsel bei Z%s X%s zu nah (%s)\n"
                                          "Message721=Werkzeugwechsel bei Z%s X%s zu nah (%s)\n"
                                          "Message722=Werkzeugwechsel bei Z%s X%s zu nah (%s)\n");
  const String shipped = FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg");
  for (const Says what : {Says::ToolChangeAtHome, Says::ToolChangeAtHomeFront, Says::ToolChangeAtHomeAbove}) {
    std::string own;
    for (const String& file : {String(), shipped, translation}) {
      SCOPED_TRACE(ToUtf8(file.empty() ? String(u"the program's own texts") : file));
      SetMessagesFile(file);
      const std::string text = ToUtf8(machining::Word(fault(what), kMillimetres));
      size_t named = 0;
      for (size_t at = text.find("ToolChangeClearance"); at != std::string::npos;
           at = text.find("ToolChangeClearance", at + 1))
        ++named;
      EXPECT_EQ(named, 1u) << text;
      EXPECT_NE(text.find("in the post-processor's definition file Lathe 7.pos"), std::string::npos) << text;
      if (file.empty()) own = text;
      else EXPECT_EQ(text, own);
    }
  }
}

TEST(Refusals, AWaySFaultsAreRoundedTheWayThatKeepsClear) {
  struct Case {
    const char* name;
    WayFault fault;
    std::string text;
  };
  auto lead = [](bool right, Toward where, Extended at) {
    WayFault f;
    f.What = Says::LeadInMeets;
    f.Move = right ? Named::RightApproachPoint : Named::LeftApproachPoint;
    f.At = {20, 5};
    f.On = Surface::Bar;
    f.Where = where;
    f.WhereAt = at;
    return f;
  };
  WayFault bore;
  bore.What = Says::BoreNotOpen;
  bore.To = Named::ApproachPoint;
  bore.N = WayFault::InBore{.Along = -10.00004L, .Height = 3};
  bore.Clearance = 0.5;
  WayFault selection;
  selection.What = Says::SelectionNotDrilled;
  selection.To = Named::SelectionStart;
  selection.At = {55, 8};
  selection.N = WayFault::DrillTo{.Z = 40.00006L, .LeastDiameter = 9.99994L};
  const Case cases[] = {
      {"at most a Z: down",
       lead(true, Toward::AtMostZ, 12.34567L),
       "the lead-in from the right approach point Z20 X10 (X as a diameter) runs into the bar held in the spindle: "
       "move the right approach point to Z \u2264 12.3456 in the Points window"},
      {"at least a diameter: up",
       lead(false, Toward::AtLeastDiameter, 3.00001L),
       "the lead-in from the left approach point Z20 X10 (X as a diameter) runs into the bar held in the spindle: "
       "move the left approach point to X \u2265 6.0001 in the Points window"},
      {"no value that keeps clear",
       lead(false, Toward::Nowhere, 0),
       "the lead-in from the left approach point Z20 X10 (X as a diameter) runs into the bar held in the spindle: "
       "move the left approach point in the Points window clear of it"},
      // Drilled at least as deep as the point (down), as wide as its
      // diameter and the clearance on both sides (up); the point shown to
      // the nearest.
      {"a bore not yet open", bore,
       "the approach point Z-10 X6 (X as a diameter) lies in a bore the stock is not yet open to along the axis: "
       "drill it first (the Drill item, to Z-10.0001 or deeper, its Drill diameter at least Ø7)"},
      // A selection's start: the drill's depth and diameter as the
      // selection reaches and the post's depth of cut allows.
      {"a selection's bore not yet drilled", selection,
       "the start of the selection Z55 X16 (X as a diameter) lies in a bore the stock is not yet open to along the "
       "axis: drill it first (the Drill item, to Z40 or deeper, its Drill diameter at least Ø10)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(machining::Word(c.fault, kMillimetres)), c.text) << c.name;
}


// The generator's and the runs' own refusals: which tool walks and which
// follows, X written as a diameter to four decimals at most, the stock's
// surface named as a Z in face turning and as a diameter and a radius
// otherwise.
TEST(Refusals, AJobSRefusalsAreWorded) {
  namespace job = machining::job;
  struct Case {
    const char* name;
    machining::JobFault fault;
    std::string text;
  };
  const Case cases[] = {
      {"past the axis, tool X walking",
       job::PastTheAxis{.Backward = false, .SampledLayer = 2, .Near = -0.5L, .Far = -3.25L, .AtAxis = false, .BeginAt = 0},
       "Tool A would leave layer 2 unfinished: to let it reach its start, tool X would have to run on from X-1 past "
       "the axis to X-6.5. Make the tool distance shorter, or let layer 2 begin further out."},
      {"past the axis from a layer that begins there, tool A walking",
       job::PastTheAxis{.Backward = true, .SampledLayer = 1, .Near = 0, .Far = -2.123456L, .AtAxis = true, .BeginAt = 2.5L},
       "Tool X would leave layer 1 unfinished: to let it reach its start, tool A would have to run on from X0 past "
       "the axis to X-4.2469. Layer 1 begins at the axis, where no tool distance lets it: let it begin at X5 or "
       "further out."},
      {"through the stock, facing",
       job::ThroughTheStock{.Backward = false, .SampledLayer = 2, .WalkedLayer = 1, .Near = {10, 5}, .Far = {12.5L, 5},
                            .Face = true, .StockAway = 20},
       "Tool A would leave layer 2 unfinished: to let it reach its end, tool X would have to run on beyond the end of "
       "layer 1 from Z10 X10 to Z12.5 X10, through the stock. Put the approach point of layer 1 clear of the stock "
       "(in front of Z20), or make the tool distance shorter."},
      {"through the stock, turning",
       job::ThroughTheStock{.Backward = true, .SampledLayer = 1, .WalkedLayer = 2, .Near = {-1, 7.5L}, .Far = {-4, 7.5L},
                            .Face = false, .StockAway = 15.00004L},
       "Tool X would leave layer 1 unfinished: to let it reach its end, tool A would have to run on beyond the end of "
       "layer 2 from Z-1 X15 to Z-4 X15, through the stock. Put the approach point of layer 2 clear of the stock "
       "(above diameter 30.0001, a height above 15 in the layer's drawing, a radius), or make the tool distance "
       "shorter."},
      {"a selection outside a disc's radii",
       job::SelectionOutside{.Face = true, .Start = 5, .End = 60, .First = 10, .Last = 50.5L},
       "Selection exceeds drawing: Start 5 and End 60 must lie within the radius 10..50.5."},
      {"a selection outside a shaft's Z",
       job::SelectionOutside{.Face = false, .Start = -1, .End = 20, .First = 0, .Last = 12},
       "Selection exceeds drawing: Start -1 and End 20 must lie within Z 0..12."},
      {"no element holds a limit", job::NoLimitElement{.Layer = 3, .Limit = 12.5L},
       "No element of layer 3 holds the selection limit 12.5."},
      {"a step too small", job::OciStepTooSmall{.Step = 0.001L},
       "The OCI step 0.001 is too small for this contour: the program would exceed 1000000 lines."},
      {"too many passes", job::ScrewTooLong{.Screw = 2000000},
       "Screw 2000000 makes the program longer than 1000000 lines."},
      {"a variable missing", job::VariableMissing{.Name = u"Screw"}, "The variable Screw is missing."},
      // The generator's own, where the post or the program item is at fault.
      {"a fixture not in its file",
       job::FixtureUnread{.Which = Surface::Tailstock, .Name = String(), .Fault = u"no tailstock \"T9\" in the file"},
       "the tailstock chosen in the application button's Preferences cannot be used: no tailstock \"T9\" in the file"},
      {"a fixture's outline unread",
       job::FixtureUnread{.Which = Surface::Chuck, .Name = u"Jaw 3", .Fault = u"line 2 is no point"},
       "the chuck \"Jaw 3\" chosen in the application button's Preferences cannot be used, its outline could not be read: line 2 is no "
       "point"},
      {"no rapid macro for a way", job::NoWayMacro{.Macro = u"RapidXA", .Item = u"Rough"},
       "The post-processor has no macro \"RapidXA\" to write the way of \"Rough\" with."},
      {"an approach outside a run", job::ApproachOutsideRun{.Macro = u"Drill"},
       "The macro \"Drill\" has an approach, which only a run can have."},
      {"too many lines", job::TooManyLines{}, "The program exceeds 1000000 lines."},
      {"a variable nothing publishes",
       job::UnknownVariable{.Macro = u"Groove", .Variable = u"GrW", .Line = u"G1 X<GrW>"},
       "The macro \"Groove\" of the definition file names the variable <GrW>, which nothing publishes, in the line "
       "\"G1 X<GrW>\"."},
      {"no start code", job::NoStartCode{}, "The postprocessor has no StartCode macro."},
      {"one error in the post", job::PostErrors{.First = u"line 4: no value", .More = false},
       "The post-processor has errors and cannot compile: line 4: no value"},
      {"more errors in the post", job::PostErrors{.First = u"line 4: no value", .More = true},
       "The post-processor has errors and cannot compile: line 4: no value (and more)"},
      {"sequence numbers", job::SequenceNumbers{.Start = -1, .Step = 0},
       "The sequence numbers must start at 0 or more and grow by 1 or more (start -1, step 0)."},
      {"millimetres asked of an inch drawing", job::UnitAsked{.DrawingInInches = true, .Parameter = u"Inch"},
       "Inch asks for millimetres, but the drawing is in inches: set it to 1."},
      {"inches asked of a millimetre drawing", job::UnitAsked{.DrawingInInches = false, .Parameter = u"Inch"},
       "Inch asks for inches, but the drawing is in millimetres: set it to 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(machining::Word(c.fault)), c.text) << c.name;
}

}  // namespace
