// The runs of the NC generator: contour, 3-D and screw runs, selection runs
// between two Z limits and two-tool OCI runs, with their geometry and with
// input that must end in an error line instead of a wrong or endless
// program.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "NCTestSupport.h"
#include "cam/ItmCatalogue.h"
#include "cam/ModelParts.h"

#include "cam/Variables.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "support/WorkTimer.h"

using namespace nc_test;

namespace {

const std::string kStart = "Number N\nBeginMacro\nStartCode\n(START)\nEnd\n";

std::string RunMacro(const std::string& header, const std::string& sections = "") {
  return "BeginMacro\n" + header + "\n" + sections +
         "<line>\n(L Z<EndZ> X<EndX> C<EndC> F<Feed> S<Speed>)\n"
         "<Cw>\n(CW Z<EndZ> X<EndX> R<Rad>)\n<Ccw>\n(CCW Z<EndZ> X<EndX> R<Rad>)\nEnd\n";
}

// (Z, X) of the contour: an approach line, an arc over the upper side of its
// circle, one over the lower side, the far approach line.
const oLCObject kTwoArcs = {Line(-5, 20, 0, 10, 100), Arc(0, 10, 5, 15, 5, 10, 5), Arc(5, 15, 10, 20, 5, 20, -5),
                            Line(10, 20, 15, 30)};

TEST(NCRuns, ContourRunsForwardAndBackward) {
  LoadPos(kStart + RunMacro("Fwd RUN") + RunMacro("Back RUN LEFT"));
  const Generated fwd = Generate({Item(u"Fwd RUN", {{u"Feed", 300}, {u"Speed", 900}})}, Layers(kTwoArcs));
  // The far approach line is left out; an arc over the upper side turns
  // counter-clockwise in the run's sense, one over the lower side clockwise.
  EXPECT_EQ(fwd.Lines, Lines({u"(START)", u"(L Z0 X10 C0 F100 S900)", u"(CCW Z5 X15 R5)", u"(CW Z10 X20 R5)"}))
      << Listing(fwd.Lines);

  // Backward: targets are start points and the arcs swap their templates; an
  // element without a feed takes the one the macro started with.
  const Generated back = Generate({Item(u"Back RUN LEFT", {{u"Feed", 300}, {u"Speed", 900}})}, Layers(kTwoArcs));
  EXPECT_EQ(back.Lines, Lines({u"(START)", u"(L Z10 X20 C0 F300 S900)", u"(CCW Z5 X15 R5)", u"(CW Z0 X10 R5)"}))
      << Listing(back.Lines);
  EXPECT_TRUE(back.Result.Complete);
}

// Three elements of 4 mm Z travel at a pitch of 2 mm: 720 degrees each.
const oLCObject kPitched = [] {
  oLCObject l = {Line(0, 10, 4, 10), Line(4, 10, 8, 10), Line(8, 10, 9, 20)};
  l[0].ThreeD = l[1].ThreeD = 2;
  return l;
}();
const std::string kSections = "<TurningBegin>\n(B C<EndC>)\n<EndOfTurningBegin>\n<TurningFinish>\n(E C<EndC>)\n<EndOfTurningFinish>\n";

std::string ShortRun(const std::string& header, const std::string& sections = "") {
  return "BeginMacro\n" + header + "\n" + sections + "<line>\n(L Z<EndZ> C<EndC> F<Feed>)\nEnd\n";
}

TEST(NCRuns, ThreeDRunsAlternateAndTurnTheCAxis) {
  LoadPos(kStart + ShortRun("Spin 3D RUN", kSections) + ShortRun("Fwd RUN"));
  const Generated g =
      Generate({Item(u"Spin 3D RUN", {{u"Screw", 3, true}, {u"Feed", 5}}), Item(u"Fwd RUN")}, Layers(kPitched));
  // Traversal 0 forward from C 0, 1 backward from its end angle + 120,
  // 2 forward again; a contour run afterwards keeps the last angle.
  EXPECT_EQ(g.Lines, Lines({u"(START)", u"(B C0)", u"(L Z4 C720 F5)", u"(L Z8 C1440 F5)",          //
                            u"(E C1560)", u"(L Z8 C1560 F5)", u"(L Z4 C840 F5)",                   //
                            u"(B C960)", u"(L Z4 C1680 F5)", u"(L Z8 C2400 F5)",                   //
                            u"(L Z4 C2400 F5)", u"(L Z8 C2400 F5)"}))
      << Listing(g.Lines);
}

TEST(NCRuns, ScrewRunsMakeEveryPassInOneDirection) {
  oLCObject layer = kPitched;
  layer[0].Feed = 7;
  LoadPos(kStart + ShortRun("Thread 3D ONLY RUN", kSections) + ShortRun("Thread 3D ONLY RUN LEFT", kSections));
  Generated g = Generate({Item(u"Thread 3D ONLY RUN", {{u"Screw", 2, true}, {u"Feed", 50}})}, Layers(layer));
  // Passes start at C 0 and 180; each element keeps its own feed.
  EXPECT_EQ(g.Lines, Lines({u"(START)", u"(B C0)", u"(L Z4 C720 F7)", u"(L Z8 C1440 F50)", u"(E C1440)",  //
                            u"(B C180)", u"(L Z4 C900 F7)", u"(L Z8 C1620 F50)"}))
      << Listing(g.Lines);

  // Backward every move takes the first element's feed.
  g = Generate({Item(u"Thread 3D ONLY RUN LEFT", {{u"Screw", 2, true}, {u"Feed", 50}})}, Layers(layer));
  EXPECT_EQ(g.Lines, Lines({u"(START)", u"(E C0)", u"(L Z8 C0 F7)", u"(L Z4 C-720 F7)", u"(B C-720)",  //
                            u"(E C180)", u"(L Z8 C180 F7)", u"(L Z4 C-540 F7)"}))
      << Listing(g.Lines);

  // A missing or too small Screw, or one no program could hold, is an error.
  struct {
    const char* name;
    std::vector<oITMItem> program;
  } bad[] = {
      {"missing", {Item(u"Thread 3D ONLY RUN")}},
      {"zero", {Item(u"Thread 3D ONLY RUN", {{u"Screw", 0, true}})}},
      // Rounds (halves to even) to no pass at all.
      {"a half", {Item(u"Thread 3D ONLY RUN", {{u"Screw", 0.5}})}},
      {"huge", {Item(u"Thread 3D ONLY RUN", {{u"Screw", 1e12, true}})}},
  };
  for (const auto& b : bad) {
    LoadPos(kStart + ShortRun("Thread 3D ONLY RUN", kSections));
    const kestrane_test::WorkTimer t0;
    g = Generate(b.program, Layers(layer));
    EXPECT_LT(t0.Elapsed(), std::chrono::seconds(2)) << b.name;
    EXPECT_FALSE(g.Result.Complete) << b.name;
    ASSERT_EQ(g.Lines.size(), 2u) << b.name << "\n" << Listing(g.Lines);
    EXPECT_NE(g.Lines[1].find(u"Screw"), String::npos) << b.name;
  }
}

// ---- selection runs ---------------------------------------------------------

const std::string kSelect = kStart +
                            "BeginMacro\nCut SELECT RUN\n<StartSection>\n(GO)\n<EndOfStartSection>\n"
                            "<FinalizeSection>\n(DONE)\n<EndOfFinalize>\n"
                            "<line>\n(L Z<EndZ> X<EndX> F<Feed> S<Speed> C<EndC>)\n"
                            "<Cw>\n(CW Z<EndZ> X<EndX> R<Rad>)\n<Ccw>\n(CCW Z<EndZ> X<EndX> R<Rad>)\nEnd\n"
                            "BeginMacro\nWhole RUN\n<line>\n(W Z<EndZ> X<EndX>)\nEnd\n"
                            "BeginMacro\nEndCode\nM30\nEnd\n";

const oLCObject kSlope = {Line(0, 10, 10, 10, 100, 1000), Line(10, 10, 20, 5, 200, 2000)};
// The lower half of the circle about (5, 10) with radius 5.
const oLCObject kBowl = {Arc(0, 10, 10, 10, 5, 10, -5)};

oITMItem Cut(Extended s, Extended e) {
  return Item(u"Cut SELECT RUN", {{u"Start", s}, {u"End", e}, {u"Feed", 50}, {u"Speed", 500}});
}

TEST(NCRuns, SelectionRunsBetweenTwoLimits) {
  struct {
    const char* name;
    const oLCObject* layer;
    Extended s, e;
    std::vector<String> moves;   // between GO and DONE
  } cases[] = {
      {"forward over two elements", &kSlope, 5, 15,
       Lines({u"(L Z5 X10 F100 S1000 C0)", u"(L Z10 X10 F100 S1000 C0)", u"(L Z15 X7.5 F200 S2000 C0)"})},
      // Backward the approach takes the element's own values, the moves
      // towards start points the first element's.
      {"backward over two elements", &kSlope, 15, 5,
       Lines({u"(L Z15 X7.5 F200 S2000 C0)", u"(L Z10 X10 F100 S1000 C0)", u"(L Z5 X10 F100 S1000 C0)"})},
      {"inside one element", &kSlope, 2, 8, Lines({u"(L Z2 X10 F100 S1000 C0)", u"(L Z8 X10 F100 S1000 C0)"})},
      {"inside one element backward", &kSlope, 8, 2, Lines({u"(L Z8 X10 F100 S1000 C0)", u"(L Z2 X10 F100 S1000 C0)"})},
      {"from the last Z backward", &kSlope, 20, 5,
       Lines({u"(L Z20 X5 F200 S2000 C0)", u"(L Z10 X10 F100 S1000 C0)", u"(L Z5 X10 F100 S1000 C0)"})},
      // A limit on the joint of two elements starts in the element the run
      // leaves it by: no empty move.
      {"backward from a joint", &kSlope, 10, 2, Lines({u"(L Z10 X10 F100 S1000 C0)", u"(L Z2 X10 F100 S1000 C0)"})},
      {"arc forward", &kBowl, 1, 9, Lines({u"(L Z1 X7 F50 S500 C0)", u"(CW Z9 X7 R5)"})},
      {"arc backward", &kBowl, 9, 1, Lines({u"(L Z9 X7 F50 S500 C0)", u"(CCW Z1 X7 R5)"})},
  };
  for (const auto& c : cases) {
    LoadPos(kSelect);
    const Generated g = Generate({Cut(c.s, c.e), Item(u"Whole RUN")}, Layers(*c.layer));
    std::vector<String> expected = Lines({u"(START)", u"(GO)"});
    expected.insert(expected.end(), c.moves.begin(), c.moves.end());
    expected.push_back(u"(DONE)");
    // The layer copy is whole again for the next macro.
    for (size_t k = 0; k + 1 < c.layer->size(); ++k) {
      const oMyPoint& p = (*c.layer)[k].EndPoint;
      expected.push_back(u"(W Z" + FromUtf8(std::to_string(int(p.x))) + u" X" + FromUtf8(std::to_string(int(p.y))) +
                         u")");
    }
    expected.push_back(u"M30");
    EXPECT_EQ(g.Lines, expected) << c.name << "\n" << Listing(g.Lines);
    EXPECT_TRUE(g.Result.Complete) << c.name;
  }
}

// The item with its two limits shown under other captions.
oITMItem Captioned(oITMItem item, const String& start, const String& end) {
  item.CL[0].Caption = start;
  item.CL[1].Caption = end;
  return item;
}

TEST(NCRuns, SelectionLimitsAreChecked) {
  TCompileFeedback texts;
  texts.MessageText = [](Integer n) { return n == 100 ? String(u"ERROR") : String(); };
  struct {
    const char* name;
    std::vector<oITMItem> program;
    const char16_t* error;
  } cases[] = {
      // Equal limits are named by the captions the program window shows
      // for them, the macro's variable names only where there is none.
      {"equal limits", {Cut(5, 5)},
       u"ERROR - Item 1, Cut SELECT RUN: Start and End must not be the same."},
      {"equal limits under captions of their own", {Captioned(Cut(-2.5, -2.5), u" From Z ", u"To Z")},
       u"ERROR - Item 1, Cut SELECT RUN: From Z and To Z must not be the same."},
      {"both missing", {Item(u"Cut SELECT RUN")},
       u"ERROR - Item 1, Cut SELECT RUN: Start and End must not be the same."},
      // The message names the macro and the limits to mend.
      {"end beyond the contour", {Cut(5, 21)},
       u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 5 and End 21 must lie within Z 0..20."},
      {"start before the contour", {Cut(-1, 5)},
       u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start -1 and End 5 must lie within Z 0..20."},
      {"backward start beyond", {Cut(21, 5)},
       u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 21 and End 5 must lie within Z 0..20."},
      {"backward end before", {Cut(5, -0.5)},
       u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 5 and End -0.5 must lie within Z 0..20."},
  };
  for (const auto& c : cases) {
    LoadPos(kSelect);
    const Generated g = Generate(c.program, Layers(kSlope), u"/p/a.dw1", u"1", texts);
    // The limits are checked before the start section moves the tool to the
    // point at Start; nothing follows the error line.
    EXPECT_EQ(g.Lines, Lines({u"(START)", c.error})) << c.name << "\n" << Listing(g.Lines);
    EXPECT_FALSE(g.Result.Complete) << c.name;
  }
}

// A layer as the editor draws it leads in from the left approach point and
// out to the right one: the limits lie on the contour between the two
// approach lines, and in face turning they are radii.
TEST(NCRuns, SelectionLimitsLieOnTheContourBetweenTheApproachLines) {
  TCompileFeedback texts;
  texts.MessageText = [](Integer n) { return n == 100 ? String(u"ERROR") : String(); };
  const oLCObject drawn = {Line(-5, 30, 0, 10), Line(0, 10, 20, 10), Line(20, 10, 25, 30)};
  struct {
    Extended s, e;
    bool face;
    const char16_t* error;   // empty: the run is made
  } cases[] = {
      {0, 20, false, u""},
      {20, 0, true, u""},
      {-3, 10, false, u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start -3 and End 10 must lie within Z 0..20."},
      {10, 24, false, u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 10 and End 24 must lie within Z 0..20."},
      {24, 10, true, u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 24 and End 10 must lie within the radius 0..20."},
      {5, -1, true, u"ERROR - Item 1, Cut SELECT RUN: Selection exceeds drawing: Start 5 and End -1 must lie within the radius 0..20."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << " to " << c.e << (c.face ? " in face turning" : ""));
    LoadPos(kSelect);
    const Generated g =
        Generate({Cut(c.s, c.e)}, Layers(drawn), u"/p/a.dw1", u"1", texts, {100, 40}, {false, c.face});
    if (*c.error == 0) {
      EXPECT_TRUE(g.Result.Complete) << Listing(g.Lines);
    } else {
      EXPECT_EQ(g.Lines, Lines({u"(START)", c.error})) << Listing(g.Lines);
      EXPECT_FALSE(g.Result.Complete);
    }
  }
}

// Limits typed on the contour's first and last Z, in millimetres and
// turned into inches with the drawing, as switching the drawing's unit
// over turns both: each unit rounds the quotient its own way (Z3 and Z22
// land a few 1e-16 in apart, on opposite sides), and the run is made in
// either unit, forward and backward.
TEST(NCRuns, SelectionLimitsOnTheContoursEndsHoldInEitherUnit) {
  TCompileFeedback texts;
  texts.MessageText = [](Integer n) { return n == 100 ? String(u"ERROR") : String(); };
  const oLCObject drawn = {Line(-5, 30, 3, 10), Line(3, 10, 22, 10), Line(22, 10, 28, 30)};
  struct {
    Extended s, e;
    bool face;
  } cases[] = {{3, 22, false}, {22, 3, false}, {3, 22, true}, {22, 3, true}, {3, 10, false}, {10, 22, true}};
  for (const auto& c : cases)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.s << " to " << c.e << (c.face ? " in face turning" : "")
                                      << (inch ? ", in inches" : ""));
      LoadPos(kSelect);
      oLCObject layer = drawn;
      std::vector<oITMItem> program = {Cut(c.s, c.e)};
      for (oCLine& p : program[0].CL)
        if (p.Name == u"Start" || p.Name == u"End") p.Unit = puLength;
      if (inch) {
        ConvertElementUnits(layer, true);
        ConvertParameterUnits(program, false, true);
      }
      const Generated g = Generate(program, Layers(layer), u"/p/a.dw1", u"1", texts, {100, 40}, {inch, c.face});
      EXPECT_TRUE(g.Result.Complete) << Listing(g.Lines);
      // The approach to the point at Start and the one element the limits
      // lie on: no sliver of an approach line beyond either end.
      const auto at = std::find(g.Lines.begin(), g.Lines.end(), String(u"(GO)"));
      if (at == g.Lines.end()) continue;
      EXPECT_EQ(std::count_if(at, g.Lines.end(), [](const String& l) { return l.rfind(u"(L ", 0) == 0; }), 2)
          << Listing(g.Lines);
    }
}

// ---- OCI runs -----------------------------------------------------------------

std::string OciPos(const std::string& step, const std::string& flags = "") {
  return kStart + "DefOCI " + step +
         "\nBeginMacro\nPair OCI RUN" + flags + "\n<OCI>\n(O Z<EndZ> X<EndX> A<EndA> F<Feed> S<Speed>)\nEnd\n";
}

oITMItem Pair(Extended td, bool backward = false, Extended lx = 1, Extended la = 2) {
  return Item(backward ? u"Pair OCI RUN LEFT" : u"Pair OCI RUN",
              {{u"LayerX", lx, true}, {u"LayerA", la, true}, {u"ToolDiferenc", td}, {u"Feed", 20}, {u"Speed", 600}});
}

TEST(NCRuns, OciRunsStepTwoLayersTogether) {
  const oLCObject x = {Line(0, 5, 1, 5)};
  oLCObject a = {Line(0, 2, 0.5L, 3)};
  a[0].Speed = 500;
  LoadPos(OciPos("0.3"));
  Generated g = Generate({Pair(0)}, Layers(x, a));
  // 1 / 0.3 = 3.33 gives 4 steps; tool A has no height beyond Z 0.5, so its
  // word drops out. Feed and speed come from layer A's first element.
  EXPECT_EQ(g.Lines, Lines({u"(START)", u"(O Z0 X5 A2 F20 S500)", u"(O Z0.25 X5 A2.5 F20 S500)", u"(O Z0.5 X5 A3 F20 S500)",
                            u"(O Z0.75 X5  F20 S500)", u"(O Z1 X5  F20 S500)"}))
      << Listing(g.Lines);

  for (const auto& [step, count] : {std::pair{"0.25", 5}, std::pair{"0.15", 9}}) {
    LoadPos(OciPos(step));
    EXPECT_EQ(Generate({Pair(0)}, Layers(x, a)).Lines.size(), size_t(count) + 1) << step;
  }
  // A quotient whole in millimetres stays whole in inches, where the step
  // is 0.5 mm as well: 23 / 0.5 gives 46 steps either way (47 points), and
  // 23.25 / 0.5 rounds 46.5 up to 47 the same way, plus one (49 points).
  for (const Extended length : {23.0L, 23.25L}) {
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::to_string(double(length)) + (inch ? " mm in inches" : " mm"));
      const Extended f = inch ? 25.4L : 1;
      const oLCObject straight = {Line(0, 5 / f, length / f, 5 / f)};
      LoadPos(OciPos("0.5"));
      g = Generate({Pair(0)}, Layers(straight), u"/parts/part.dw1", u"7", {}, {100 / f, 40 / f}, {inch});
      EXPECT_EQ(g.Lines.size(), length == 23 ? 48u : 50u);
    }
  }

  // A positive tool distance leads tool A in from before the contour; tool
  // X starts early and runs on beyond its layer's end at its height until
  // tool A has cut its whole layer, from Z -1 to Z 2.
  LoadPos(OciPos("0.5"));
  const oLCObject wide = {Line(-1, 2, 2, 4)};
  g = Generate({Pair(0.5)}, Layers(x, wide));
  EXPECT_EQ(g.Lines, Lines({u"(START)", u"(O Z-1.5 X5 A2 F20 S600)", u"(O Z-1 X5 A2.333 F20 S600)",
                            u"(O Z-0.5 X5 A2.667 F20 S600)", u"(O Z0 X5 A3 F20 S600)", u"(O Z0.5 X5 A3.333 F20 S600)",
                            u"(O Z1 X5 A3.667 F20 S600)", u"(O Z1.5 X5 A4 F20 S600)"}))
      << Listing(g.Lines);

  // Backward: layer A is walked from its end, layer X sampled behind it.
  LoadPos(OciPos("0.5", " LEFT"));
  g = Generate({Pair(0.5, true)}, Layers(x, wide));
  EXPECT_EQ(g.Lines.front(), u"(START)");
  // Tool X stands at Z 2 - 0.5, beyond its layer, enters it where it ends
  // (Z 1) and stands beyond it again at the end.
  EXPECT_EQ(g.Lines[1], u"(O Z1.5  A4 F20 S600)");
  EXPECT_EQ(g.Lines[3], u"(O Z1 X5 A3.667 F20 S600)");
  EXPECT_EQ(g.Lines[4], u"(O Z0.75 X5 A3.5 F20 S600)");
  EXPECT_EQ(g.Lines.back(), u"(O Z-1.5  A2 F20 S600)");
  EXPECT_TRUE(g.Result.Complete);
}

// A two-tool run walks a layer drawn from the right turned round, but it
// cuts with the feed and speed the user gave the layer's first element as
// drawn: the same layers drawn either way, each element with the same
// values in the order drawn, give the same listing, forward and backward.
TEST(NCRuns, OciRunsCutAtTheFirstDrawnElementsFeedWhicheverWayALayerIsDrawn) {
  auto drawnFromTheRight = [](oLCObject layer) {
    std::reverse(layer.begin(), layer.end());
    for (oLCObjectR& e : layer) std::swap(e.StartPoint, e.EndPoint);
    // The values stay with the place in the drawing order.
    for (size_t k = 0; k < layer.size(); ++k) {
      layer[k].Feed = 21 + Extended(k);
      layer[k].Speed = 221 + Extended(k);
    }
    return layer;
  };
  const oLCObject x = {Line(0, 5, 1, 5, 11, 111), Line(1, 5, 2, 6, 12, 112)};
  const oLCObject a = {Line(0, 2, 1, 3, 21, 221), Line(1, 3, 2, 3, 22, 222)};
  for (const bool backward : {false, true}) {
    LoadPos(OciPos("0.5", backward ? " LEFT" : ""));
    const Generated drawn = Generate({Pair(0, backward)}, Layers(x, a));
    ASSERT_TRUE(drawn.Result.Complete) << Listing(drawn.Lines);
    for (size_t k = 1; k < drawn.Lines.size(); ++k)
      EXPECT_NE(drawn.Lines[k].find(u" F21 S221)"), String::npos) << Listing(drawn.Lines);
    for (const bool turnX : {false, true}) {
      SCOPED_TRACE(std::string(backward ? "backward" : "forward") + (turnX ? ", both layers" : ", layer A") +
                   " drawn from the right");
      const Generated turned = Generate({Pair(0, backward)}, Layers(turnX ? drawnFromTheRight(x) : x, drawnFromTheRight(a)));
      EXPECT_EQ(turned.Lines, drawn.Lines) << Listing(turned.Lines);
    }
  }
}

TEST(NCRuns, OciStepsFollowArcs) {
  // A quarter circle over the upper side and one over the lower side.
  const oLCObject x = {Arc(0, 10, 5, 15, 5, 10, 5), Arc(5, 15, 10, 20, 5, 20, -5)};
  LoadPos(OciPos("0.5"));
  const Generated g = Generate({Pair(0)}, Layers(x, x));
  ASSERT_GT(g.Lines.size(), 10u);
  oMyPoint last{-1, 10};
  for (size_t i = 1; i < g.Lines.size(); ++i) {
    const std::vector<String> w = SplitString(g.Lines[i], u" ");
    const oMyPoint p{TextToFloat(w[1].substr(1)), TextToFloat(w[2].substr(1))};
    const oMyPoint c = p.x <= 5 && p.y <= 15 ? oMyPoint{5, 10} : oMyPoint{5, 20};
    EXPECT_NEAR(double(PointDistance(p, c)), 5, 0.002) << ToUtf8(g.Lines[i]);
    EXPECT_GE(p.x, last.x - 1e-9) << ToUtf8(g.Lines[i]);
    if (i > 1) {
      EXPECT_LE(double(PointDistance(p, last)), 0.5 + 0.002) << ToUtf8(g.Lines[i]);
    }
    EXPECT_EQ(w[3], u"A" + w[2].substr(1)) << "tool A on the same contour";
    last = p;
  }
  EXPECT_EQ(g.Lines.back(), u"(O Z10 X20 A20 F20 S600)");
}

// How deep (z, h) lies under a contour of lines and arcs over the upper
// side of their circles: its distance from the contour where it lies below
// the highest element over z, else 0.
double DepthUnder(const oLCObject& layer, double z, double h) {
  double top = -1e300;
  for (const oLCObjectR& e : layer)
    if (double(e.StartPoint.x) <= z && z <= double(e.EndPoint.x))
      top = std::max(top, e.ObjType == 0 ? double(machining::Part::LineHeightAtZ(e, z))
                                           : double(machining::Part::ArcHeightAtZ(e, z)));
  if (top == -1e300 || h >= top) return 0;
  double best = 1e300;
  for (const oLCObjectR& e : layer) {
    const double sx = double(e.StartPoint.x), sy = double(e.StartPoint.y);
    const double ex = double(e.EndPoint.x), ey = double(e.EndPoint.y);
    best = std::min({best, std::hypot(z - sx, h - sy), std::hypot(z - ex, h - ey)});
    if (e.ObjType == 0) {
      const double dx = ex - sx, dy = ey - sy, t = ((z - sx) * dx + (h - sy) * dy) / (dx * dx + dy * dy);
      if (t > 0 && t < 1) best = std::min(best, std::hypot(z - sx - t * dx, h - sy - t * dy));
    } else {
      const double cx = double(e.Center.x), cy = double(e.Center.y);
      const double r = std::hypot(sx - cx, sy - cy), d = std::hypot(z - cx, h - cy);
      if (d > 0 && cx + r * (z - cx) / d >= sx && cx + r * (z - cx) / d <= ex) best = std::min(best, std::fabs(d - r));
    }
  }
  return best;
}

// Both tools move straight from one line to the next. The walked tool's
// steps along an arc, and the sampled tool's moves over an arc or a corner
// of its own contour, keep to within 0.002 mm of the contour, as the
// contour runs do: a chord of a convex arc lies inside the part.
TEST(NCRuns, OciStepsKeepBothToolsOnTheirContours) {
  // Tool X: a convex quarter of radius 3, a flat, a peak; tool A: a flat.
  const oLCObject x = {Arc(0, 7, 3, 10, 3, 7, 3), Line(3, 10, 5, 10), Line(5, 10, 6, 11), Line(6, 11, 8.3L, 10)};
  const oLCObject a = {Line(0, 5, 8.3L, 5)};
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "tool A leading" : "tool X leading");
    LoadPos(kStart + "DefOCI 0.5\nBeginVar\nEndZ>4.6\nEndX>4.6\nEndA>4.6\nEnd\nBeginMacro\nPair OCI RUN" +
            (backward ? " LEFT" : "") + "\n<OCI>\n(O Z<EndZ> X<EndX> A<EndA>)\nEnd\n");
    const Generated g = Generate({Pair(0, backward)}, Layers(x, a));
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    ASSERT_GT(g.Lines.size(), 20u);
    EXPECT_LT(g.Lines.size(), 300u);
    double worst = 0;
    for (size_t i = 2; i < g.Lines.size(); ++i) {
      // The words inside the line's parentheses.
      auto words = [](const String& l) { return SplitString(l.substr(1, l.size() - 2), u" "); };
      const std::vector<String> w0 = words(g.Lines[i - 1]), w1 = words(g.Lines[i]);
      ASSERT_EQ(w1.size(), 4u) << ToUtf8(g.Lines[i]);
      const double z0 = double(TextToFloat(w0[1].substr(1))), z1 = double(TextToFloat(w1[1].substr(1)));
      const double x0 = double(TextToFloat(w0[2].substr(1))), x1 = double(TextToFloat(w1[2].substr(1)));
      const double a0 = double(TextToFloat(w0[3].substr(1))), a1 = double(TextToFloat(w1[3].substr(1)));
      for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0, z = z0 + t * (z1 - z0);
        worst = std::max({worst, DepthUnder(x, z, x0 + t * (x1 - x0)), DepthUnder(a, z, a0 + t * (a1 - a0))});
      }
    }
    EXPECT_LE(worst, 0.002 + 1e-6);
    EXPECT_GT(worst, 0) << "the steps are chords";
    // The peak is reached.
    bool peak = false;
    for (const String& l : g.Lines) peak |= l.starts_with(u"(O Z6 X11 ");
    EXPECT_TRUE(peak) << Listing(g.Lines);
  }
}

TEST(NCRuns, OciRunsRefuseWhatCannotEnd) {
  const oLCObject x = {Line(0, 5, 100, 5)};
  TCompileFeedback texts;
  texts.MessageText = [](Integer n) { return n == 100 ? String(u"ERROR") : String(); };

  Generated g;

  struct {
    const char* name;
    double step;
    std::vector<oITMItem> program;
  } bad[] = {
      {"no tool distance", 0.5, {Item(u"Pair OCI RUN", {{u"LayerX", 1, true}, {u"LayerA", 2, true}})}},
      // A layer out of range is never replaced by other layers.
      {"LayerX out of range", 0.5, {Pair(0, false, 11, 2)}},
      {"LayerA out of range", 0.5, {Pair(0, false, 1, 0)}},
      {"zero step", 0, {Pair(0)}},
      {"negative step", -0.5, {Pair(0)}},
      {"no number", std::numeric_limits<double>::quiet_NaN(), {Pair(0)}},
      {"step too small for the contour", 1e-9, {Pair(0)}},
  };
  for (const auto& b : bad) {
    LoadPos(OciPos("0.5"));
    CamData.Setup.OCIStep = b.step;
    const kestrane_test::WorkTimer t0;
    g = Generate(b.program, Layers(x, x), u"/p/a.dw1", u"1", texts);
    EXPECT_LT(t0.Elapsed(), std::chrono::seconds(2)) << b.name;
    ASSERT_EQ(g.Lines.size(), 2u) << b.name << "\n" << Listing(g.Lines);
    EXPECT_TRUE(g.Lines[1].starts_with(u"ERROR - ")) << b.name;
    EXPECT_FALSE(g.Result.Complete) << b.name;
  }
}

// Drawings no editor would make and values no catalogue allows still end,
// quickly, in a complete program or an error line.
TEST(NCRuns, HostileDrawingsAndValuesEndInBoundedTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string post = OciPos("0.5") + RunMacro("Fwd RUN") + ShortRun("Spin 3D RUN", kSections) +
                           "BeginMacro\nCut SELECT RUN\n<line>\n(L Z<EndZ> X<EndX>)\nEnd\n";
  struct {
    const char* name;
    oLCObject layer;
    std::vector<oITMItem> program;
  } cases[] = {
      {"layer number far out of range", kSlope, {Item(u"Fwd RUN", {{u"Layer", 1e300, true}})}},
      {"OCI over a huge element", {Line(0, 5, 1e300, 5)}, {Pair(0)}},
      {"OCI over a broken element", {Line(0, 5, nan, 5), Arc(nan, 5, 2, 5, nan, nan, 1)}, {Pair(0)}},
      {"OCI with a huge tool distance", kSlope, {Pair(1e300)}},
      {"selection on a broken contour", {Line(nan, 10, 10, 10), Line(10, 10, 20, nan)}, {Cut(5, 15)}},
      {"3-D run with a broken pitch", {Line(0, 10, 4, 10), Line(4, 10, 8, 10)},
       {Item(u"Spin 3D RUN", {{u"Screw", 3, true}, {u"Layer", 1, true}})}},
  };
  cases[5].layer[0].ThreeD = nan;
  for (const auto& c : cases) {
    LoadPos(post);
    const kestrane_test::WorkTimer t0;
    const Generated g = Generate(c.program, Layers(c.layer, c.layer));
    EXPECT_LT(t0.Elapsed(), std::chrono::seconds(2)) << c.name;
    EXPECT_LT(g.Lines.size(), 1000u) << c.name;
    if (!g.Result.Complete) {
      EXPECT_NE(g.Lines.back().find(u" - "), String::npos) << c.name << "\n" << Listing(g.Lines);
    }
  }
}

// ---- geometry -----------------------------------------------------------------

TEST(NCGeometry, AnglesRotationAndRounding) {
  const oLCObjectR upper = Arc(0, 10, 10, 10, 5, 10, 5);
  const oLCObjectR slope = Line(0, 10, 10, 20);
  EXPECT_EQ(ArcCentralAngle({0, 10}, {10, 10}, {5, 10}), 180);
  EXPECT_NEAR(double(ArcCentralAngle({0, 10}, {5, 15}, {5, 10})), 90, 1e-12);

  // Radius 0 or more turns clockwise (over the top towards larger Z).
  oMyPoint p = RotatePointAboutCentre({0, 10}, {5, 10}, 90, 5);
  EXPECT_NEAR(double(p.x), 5, 1e-12);
  EXPECT_NEAR(double(p.y), 15, 1e-12);
  p = RotatePointAboutCentre({0, 10}, {5, 10}, 90, -5);
  EXPECT_NEAR(double(p.y), 5, 1e-12);

  EXPECT_EQ(PointOnLineAtZ({0, 10}, {10, 20}, 2.5), (oMyPoint{2.5, 12.5}));

  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(0.49999999999999994), 0);   // not 0.5 rounded up by the addition
  EXPECT_EQ(RoundHalfAway(-7.5000000001), -8);
  EXPECT_TRUE(IsClockwise(0));
  EXPECT_FALSE(IsClockwise(0.1L));

  const oLCObjectR clipped = ClipArcAtZ(upper, cpEndPoint, 1);
  EXPECT_EQ(clipped.StartPoint, upper.StartPoint);
  EXPECT_NEAR(double(clipped.EndPoint.y), 13, 1e-12);
  EXPECT_EQ(clipped.Center, upper.Center);
  EXPECT_EQ(ClipLineAtZ(slope, cpStartPoint, 4).StartPoint, (oMyPoint{4, 14}));
}

}  // namespace
