#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <chrono>
#include <cmath>

#include "Interpreter.h"
#include "cam/Backplot.h"
#include "classlib/Lists.h"
#include "support/WorkTimer.h"

namespace {

// A listing of the given lines (the test's own, reused call to call).
const TStringList& Lines(std::initializer_list<const char16_t*> lines) {
  static TStringList l;
  l.Clear();
  for (auto s : lines) l.Add(s);
  return l;
}

void ExpectPoint(const oMyPoint& p, Extended x, Extended y, double tol = 1e-9) {
  EXPECT_NEAR(double(p.x), double(x), tol);
  EXPECT_NEAR(double(p.y), double(y), tol);
}

bool AllFinite(const oLCObject& layer) {
  for (const auto& e : layer)
    for (const oMyPoint& p : {e.StartPoint, e.EndPoint, e.Center})
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

}  // namespace

TEST(BackplotPaths, MovesBecomeElementsOfBothTools) {
  TSimulationInputs in;
  in.StartZ = 0;
  in.StartX = 0;
  in.XADistance = 100;
  TBackplot bp;

  // One move: X begins where the listing first stands, A stays on the
  // start X, the X-to-A distance along Z.
  SimulateProgram(bp, Lines({u"G01 X10 Z20 F1"}), in);
  ASSERT_EQ(bp.Paths[0].size(), 1u);
  ASSERT_EQ(bp.Paths[1].size(), 1u);
  ExpectPoint(bp.Paths[0][0].StartPoint, 20, 10);
  ExpectPoint(bp.Paths[0][0].EndPoint, 20, 10);
  ExpectPoint(bp.Paths[1][0].StartPoint, 120, 0);
  ExpectPoint(bp.Paths[1][0].EndPoint, 120, 0);

  // Every move the control makes is drawn: an X word alone moves in the
  // modal motion, words in any case, a move with a comment after it, an X
  // of -1; lines of no move (a dwell, G90, the spindle) draw nothing.
  SimulateProgram(bp,
                  Lines({u"G97 S500", u"G01 X5 F1", u"G00 Z10", u"G04 P1", u"G90", u"g01 z30 a7 F1", u"G01 Z40 (FINISH)",
                         u"X-1"}),
                  in);
  ASSERT_EQ(bp.Paths[0].size(), 5u);
  ASSERT_EQ(bp.Paths[1].size(), 5u);
  ExpectPoint(bp.Paths[0][0].EndPoint, 10, 5);  // the first Z and X the listing states
  ExpectPoint(bp.Paths[0][1].EndPoint, 10, 5);
  ExpectPoint(bp.Paths[0][2].EndPoint, 30, 5);
  ExpectPoint(bp.Paths[1][2].StartPoint, 110, 0);
  ExpectPoint(bp.Paths[1][2].EndPoint, 130, 7);
  ExpectPoint(bp.Paths[0][3].EndPoint, 40, 5);
  ExpectPoint(bp.Paths[1][3].EndPoint, 140, 7);
  ExpectPoint(bp.Paths[0][4].EndPoint, 40, -1);

  // The reference point replaces the start fields.
  in.UseRefPoint = true;
  in.ReferencePoint = {50, 30};
  SimulateProgram(bp, Lines({u"G00 Z40"}), in);
  ExpectPoint(bp.Paths[0][0].StartPoint, 50, 30);
  ExpectPoint(bp.Paths[0][0].EndPoint, 40, 30);
  // In face turning the drawing's x is the machine's X: the reference point
  // (X 30, Z 50) is where the tool starts, and tool A waits at its Z.
  in.Turning = machining::Door(true);
  in.ReferencePoint = {30, 50};
  SimulateProgram(bp, Lines({u"G00 Z40"}), in);
  ExpectPoint(bp.StartPoint, 50, 30);
  ExpectPoint(bp.Paths[0][0].StartPoint, 50, 30);
  ExpectPoint(bp.Paths[0][0].EndPoint, 40, 30);
  ExpectPoint(bp.Paths[1][0].EndPoint, 50, 130);
}

// Without the reference point as the start, where the tool stands before
// the program is unknown: the trace begins at the first Z and X the listing
// states (X read in the mode of that point), never with a move from the
// start fields' origin through the part.
TEST(BackplotPaths, TheTraceBeginsWhereTheListingFirstStands) {
  const struct {
    const char* what;
    std::initializer_list<const char16_t*> lines;
    Extended z, x;
  } cases[] = {
      {"a whole point", {u"%", u"(O1 PART)", u"G18 G21", u"G07", u"G00 X80 Z100", u"G00 Z5", u"G00 X22"}, 100, 40},
      {"Z first, then X", {u"G07", u"M03 S800", u"G00 Z5", u"G00 X22", u"G01 Z-20 F1"}, 5, 11},
      {"radius mode", {u"G00 Z5", u"G00 X22"}, 5, 22},
      {"a cycle's Z is no position", {u"G07", u"M03 S500", u"G76 P1.5 Z-20 I-2 J0.4 K1.84", u"G00 Z5 X30"}, 5, 15},
      {"no X stated: the start field's", {u"G00 Z5", u"G01 Z0 F1"}, 5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSimulationInputs in;
    in.StartZ = 0;
    in.StartX = 7;
    in.XADistance = 0;
    TBackplot bp;
    TStringList l;
    for (auto line : c.lines) l.Add(line);
    SimulateProgram(bp, l, in);
    ASSERT_FALSE(bp.Paths[0].empty());
    ExpectPoint(bp.Paths[0][0].StartPoint, c.z, c.x);
    ExpectPoint(bp.StartPoint, c.z, c.x);
  }
}

// The control stops at the first line it refuses, whether it cannot read
// it or cannot run it: the trace ends there, with the moves before it as
// the interpreter makes them, and says which line stopped it. Where the
// tool starts comes from the lines before it only.
TEST(BackplotPaths, TheTraceEndsAtTheFirstLineTheControlRefuses) {
  const struct {
    const char* what;
    std::initializer_list<const char16_t*> lines;
    Integer stoppedAt;      // -1: none
    size_t drawn;           // moves of tool X
    Extended z, x;          // where the trace begins
  } cases[] = {
      {"a line in the middle",
       {u"G18 G21 G90", u"G00 Z10", u"G01 Z5 F1", u"G01 X5 Q", u"G00 X40", u"G00 Z50", u"M30"}, 3, 2, 10, 7},
      {"a line the control reads and cannot run",
       {u"G18 G21 G90", u"G00 X20 Z10", u"G01 X5", u"G00 X30", u"M30"}, 2, 1, 10, 20},
      {"the first line", {u"G00 X20 Z10 Q", u"G00 X30 Z5", u"M30"}, 0, 0, 0, 7},
      {"the last line", {u"G18 G21 G90", u"G00 X20 Z10", u"G01 X10 F1", u"G01 X5 Z0 R"}, 3, 2, 10, 20},
      {"none", {u"G18 G21 G90", u"G00 X20 Z10", u"G01 X10 F1", u"G00 X30", u"M30"}, -1, 3, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSimulationInputs in;
    in.StartZ = 0;
    in.StartX = 7;
    in.XADistance = 0;
    TBackplot bp;
    SimulateProgram(bp, Lines(c.lines), in);
    EXPECT_EQ(bp.StoppedAt, c.stoppedAt);
    ExpectPoint(bp.StartPoint, c.z, c.x);
    const oLCObject& x = bp.Paths[0];
    EXPECT_EQ(x.size(), c.drawn);
    EXPECT_EQ(bp.Paths[1].size(), x.size());
    if (interpreter::Program().empty()) continue;
    std::vector<String> lines(c.lines.begin(), c.lines.end());
    const interpreter::Result r = interpreter::Run(lines, {double(c.z), double(c.x)});
    EXPECT_EQ(r.ok, c.stoppedAt < 0) << r.error;
    EXPECT_EQ(r.moves.size(), x.size()) << r.error;
    for (size_t k = 0; k < std::min(x.size(), r.moves.size()); ++k)
      ExpectPoint(x[k].EndPoint, r.moves[k].to.z, r.moves[k].to.x, 1e-4);
  }
}

TEST(BackplotPaths, ArcsByRadius) {
  TSimulationInputs in;
  in.XADistance = 0;
  const struct {
    const char16_t* move;
    Byte type;
    Extended radius, cz, cx;
  } cases[] = {
      // Right of the travel for G02, left for G03; the signed radius is
      // positive for an arc over its centre.
      {u"G02 X20 Z10 R10 F1", 1, 10, 10, 10},
      {u"G03 X20 Z10 R10 F1", 1, -10, 0, 20},
      {u"G03 X0 Z10 R10 F1", 1, -10, 10, 10},
      // A radius equal to half the chord gives the midpoint.
      {u"G02 X10 Z20 R10 F1", 1, 10, 10, 10},
      {u"G03 X10 Z20 R10 F1", 1, -10, 10, 10},
      // A half circle whose radius the listing rounded down is one still, as
      // the control reads it (a radius shorter than half the chord by more
      // the control refuses: the plot stops there, below).
      {u"G02 X10 Z20 R9.9995 F1", 1, 10, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.move));
    TBackplot bp;
    SimulateProgram(bp, Lines({u"G18 G01 X10 Z0 F1", c.move}), in);
    ASSERT_EQ(bp.Paths[0].size(), 2u);
    const oLCObjectR& e = bp.Paths[0][1];
    EXPECT_EQ(e.ObjType, c.type);
    EXPECT_NEAR(double(e.Radius), double(c.radius), 1e-9);
    ExpectPoint(e.Center, c.cz, c.cx, 1e-9);
    if (e.ObjType == 1) {  // the centre lies at the radius from both ends
      EXPECT_NEAR(double(std::hypot(e.StartPoint.x - e.Center.x, e.StartPoint.y - e.Center.y)),
                  std::fabs(double(c.radius)), 1e-9);
      EXPECT_NEAR(double(std::hypot(e.EndPoint.x - e.Center.x, e.EndPoint.y - e.Center.y)),
                  std::fabs(double(c.radius)), 1e-9);
    }
    // The A tool moves along a line in the same line.
    EXPECT_EQ(bp.Paths[1][1].ObjType, 0);
  }
}

TEST(BackplotPaths, DiameterWordsAfterG07) {
  // After G07 the X and A words are diameters; G08 returns to radii.
  TSimulationInputs in;
  in.XADistance = 0;
  TBackplot bp;
  SimulateProgram(bp, Lines({u"G01 X20 Z0 F1", u"G07", u"G01 X20 A8 Z5 F1", u"G08", u"G01 X20 Z9 F1"}), in);
  ASSERT_EQ(bp.Paths[0].size(), 3u);
  ExpectPoint(bp.Paths[0][0].EndPoint, 0, 20);
  ExpectPoint(bp.Paths[0][1].EndPoint, 5, 10);
  ExpectPoint(bp.Paths[1][1].EndPoint, 5, 4);
  ExpectPoint(bp.Paths[0][2].EndPoint, 9, 20);
}

TEST(BackplotPaths, DiameterModeComesFromTheControlsWordsOnly) {
  // A control reads X as a radius until a G07 word, wherever it stands on
  // its line and whatever comment follows it; a comment that says
  // "diameters" switches nothing, and G08 ends diameter mode.
  TSimulationInputs in;
  in.XADistance = 0;
  const struct {
    const char* what;
    std::initializer_list<const char16_t*> lines;
    Extended x1, a1, x2;
  } cases[] = {
      {"G07 line", {u"%", u"N20 G07", u"N30 G01 X40 A10 Z0 F1", u"N40 G01 X20 Z-5 F1"}, 20, 5, 10},
      {"G07 among other words", {u"N30 G18 G07 G90", u"N40 G01 X40 A10 Z0 F1", u"N50 G01 X20 Z-5 F1"}, 20, 5, 10},
      {"G07 with a comment", {u"N30 G07 (DIAMETERS)", u"N40 G01 X40 A10 Z0 F1", u"N50 G01 X20 Z-5 F1"}, 20, 5, 10},
      {"only a comment", {u"%", u"N20 (X WORDS ARE DIAMETERS)", u"N30 G01 X40 A10 Z0 F1", u"N40 G01 X20 Z-5 F1"}, 40, 10, 20},
      {"G07 inside a comment", {u"(SWITCH TO G07 FIRST)", u"G01 X40 A10 Z0 F1", u"G01 X20 Z-5 F1"}, 40, 10, 20},
      {"G07, then G08", {u"G07", u"G01 X40 A10 Z0 F1", u"G08", u"G01 X20 Z-5 F1"}, 20, 5, 20},
  };
  for (const auto& c : cases) {
    TStringList l;
    for (auto s : c.lines) l.Add(s);
    TBackplot bp;
    SimulateProgram(bp, l, in);
    ASSERT_EQ(bp.Paths[0].size(), 2u) << c.what;
    EXPECT_NEAR(double(bp.Paths[0][0].EndPoint.y), double(c.x1), 1e-9) << c.what;
    EXPECT_NEAR(double(bp.Paths[1][0].EndPoint.y), double(c.a1), 1e-9) << c.what;
    EXPECT_NEAR(double(bp.Paths[0][1].EndPoint.y), double(c.x2), 1e-9) << c.what;
  }
}

// Tool X follows its arc; tool A beside it moves straight from A word to A
// word, and an arc is one whatever tools the line moves.
TEST(BackplotPaths, ToolAMovesStraightBesideTheArcOfToolX) {
  TSimulationInputs in;
  in.XADistance = 0;
  TBackplot bp;
  SimulateProgram(bp, Lines({u"G18 G01 X10 A2 Z0 F1", u"G01 Z5 F1", u"G02 X10 A4 Z25 R10 F1"}), in);
  ASSERT_EQ(bp.Paths[0].size(), 3u);
  EXPECT_EQ(bp.Paths[0][2].ObjType, 1);
  EXPECT_EQ(bp.Paths[1][2].ObjType, 0);
  ExpectPoint(bp.Paths[1][1].EndPoint, 5, 2);
  ExpectPoint(bp.Paths[1][2].StartPoint, 5, 2);
  ExpectPoint(bp.Paths[1][2].EndPoint, 25, 4);
  // An arc whose ends both lie at the start's X is an arc too.
  in.UseRefPoint = true;
  SimulateProgram(bp, Lines({u"G18 G02 X0 Z20 R10 F1"}), in);
  EXPECT_EQ(bp.Paths[0][0].ObjType, 1);
}

namespace {

struct PathMove {
  double z0, x0, z1, x1;
};

std::vector<PathMove> MovesOf(const oLCObject& path) {
  std::vector<PathMove> v;
  for (const oLCObjectR& e : path)
    v.push_back({double(e.StartPoint.x), double(e.StartPoint.y), double(e.EndPoint.x), double(e.EndPoint.y)});
  return v;
}

// No element changes Z and X at once: every move a cycle makes runs along
// one axis.
void ExpectAxisParallel(const oLCObject& path) {
  for (const PathMove& m : MovesOf(path))
    EXPECT_TRUE(m.z0 == m.z1 || m.x0 == m.x1) << "a diagonal from " << m.z0 << "," << m.x0 << " to " << m.z1 << ","
                                              << m.x1;
}

}  // namespace

// The fixed cycles of the shipped post-processor are drawn as the moves they
// make: never as a move from their start to their Z word, and the tool ends
// where the control leaves it.
// The threading cycle as the control cuts it (its canonical moves for this
// cycle): each pass d deep in rapid, shifted along the flank by the infeed
// angle, along at feed, out in rapid; the tool stays at the end of the last
// pass on the drive line.
TEST(BackplotPaths, ThreadingCycleDrawsItsPassesAsTheControlCutsThem) {
  TSimulationInputs in;
  in.UseRefPoint = true;
  in.ReferencePoint = {150, 40};
  in.XADistance = 0;
  TBackplot bp;
  // Diameters; drive line at X 22 (radius 11) in front of the part at Z 5.
  // In diameter mode I, J and K are diameters too: I-2 J0.4 K1.84 are the
  // radial 1, 0.2 and 0.92: the peak 1 below the drive line, a first cut of
  // 0.2 and a full depth of 0.92 with a degression of 1.5 (passes 0.2,
  // 0.317, 0.416, 0.504, 0.585, 0.66, 0.732, 0.8, 0.864, then 0.92) and one
  // spring pass. A comment after the cycle does not hide it.
  SimulateProgram(bp,
                  Lines({u"G07", u"M03 S500", u"G00 Z5", u"G00 X22",
                         u"G76 P1.5 Z-20 I-2 J0.4 K1.84 R1.5 Q29.5 H1 (M16 X 1.5)", u"G00 X80", u"G00 Z150"}),
                  in);
  const std::vector<PathMove> moves = MovesOf(bp.Paths[0]);
  ASSERT_EQ(moves.size(), 2u + 11 * 4 + 2);
  const double slope = std::tan(29.5 * std::numbers::pi / 180);
  std::vector<double> roots;
  for (size_t k = 2; k + 2 < moves.size(); k += 4) {
    const PathMove to = moves[k], in0 = moves[k + 1], cut = moves[k + 2], out = moves[k + 3];
    const double d = 11 - 1 - in0.x1, rest = 0.92 - d;
    EXPECT_NEAR(to.z1, 5 - d * slope, 1e-9);
    EXPECT_NEAR(to.x1, 11 + rest, 1e-9);
    EXPECT_EQ(in0.z1, to.z1);
    EXPECT_NEAR(cut.z1, -20 + rest * slope, 1e-9);
    EXPECT_EQ(cut.x1, in0.x1);
    EXPECT_EQ(out.z1, cut.z1);
    EXPECT_EQ(out.x1, to.x1);
    roots.push_back(in0.x1);
  }
  ASSERT_EQ(roots.size(), 11u);
  // The first pass as the control makes it: in at Z 4.8868 from X 11.72.
  EXPECT_NEAR(moves[2].z1, 4.8868, 1e-4);
  EXPECT_NEAR(moves[2].x1, 11.72, 1e-9);
  EXPECT_NEAR(roots.front(), 11 - 1 - 0.2, 1e-9);
  EXPECT_NEAR(roots[1], 11 - 1 - 0.2 * std::pow(2.0, 1 / 1.5), 1e-9);
  for (size_t k = 1; k < roots.size(); ++k) EXPECT_LE(roots[k], roots[k - 1]);
  EXPECT_NEAR(roots[9], 11 - 1 - 0.92, 1e-9);
  EXPECT_NEAR(roots[10], roots[9], 1e-12);   // the spring pass
  // The retract leaves from the end of the cycle on the drive line.
  EXPECT_EQ(moves[moves.size() - 2].z0, -20);
  EXPECT_EQ(moves[moves.size() - 2].x0, 11);
  EXPECT_EQ(moves[moves.size() - 2].x1, 40);
  EXPECT_EQ(moves.back().z1, 150);
}

namespace {

const std::initializer_list<const char16_t*> kPeckDrilling = {
    u"G07", u"G00 Z105", u"G00 X0", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G80", u"G18", u"G00 X80", u"G00 Z150"};

}  // namespace

TEST(BackplotPaths, PeckDrillingCycleReachesItsDepthAndReturnsToItsStart) {
  TSimulationInputs in;
  in.StartZ = 150;
  in.StartX = 40;
  in.XADistance = 0;
  TBackplot bp;
  SimulateProgram(bp, Lines(kPeckDrilling), in);
  const oLCObject& x = bp.Paths[0];
  ExpectAxisParallel(x);
  double lowest = 1e9;
  for (const oLCObjectR& e : x) lowest = std::min(lowest, double(e.EndPoint.x));
  EXPECT_EQ(lowest, 97);
  // Back at Z 105 on the axis before the tool leaves along X.
  const std::vector<PathMove> moves = MovesOf(x);
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[moves.size() - 2].z0, 105);
  EXPECT_EQ(moves[moves.size() - 2].x0, 0);
  EXPECT_EQ(moves.back().z1, 150);
}

// The control pecks: to the plane R, pecks of Q at feed, each back to R
// in rapid and down again to just short of the depth reached; with G99 it
// stays at R.
TEST(BackplotPaths, PeckDrillingCycleDrawsItsPecks) {
  TSimulationInputs in;
  in.StartZ = 150;
  in.StartX = 40;
  in.XADistance = 0;
  TBackplot bp;
  // To the axis at Z 105, pecks of 3 down to Z 97 from the plane at 105:
  // 102, 99, 97, each back to 105 and down again to short of the depth
  // reached.
  SimulateProgram(bp, Lines(kPeckDrilling), in);
  const oLCObject& x = bp.Paths[0];
  std::vector<double> bottoms;
  for (const oLCObjectR& e : x)
    if (e.EndPoint.y == 0 && e.StartPoint.y == 0 && e.EndPoint.x < e.StartPoint.x &&
        (&e == &x.back() || (&e)[1].EndPoint.x > e.EndPoint.x))
      bottoms.push_back(double(e.EndPoint.x));
  EXPECT_EQ(bottoms, (std::vector<double>{102, 99, 97}));

  // With G99 the tool stays at the plane R; the cycle comes from Z 110.
  SimulateProgram(bp, Lines({u"G00 Z110", u"G00 X0", u"G99 G83 X0 Z100 R104 Q10 F0.1", u"G00 X40"}), in);
  const std::vector<PathMove> m2 = MovesOf(bp.Paths[0]);
  ASSERT_GE(m2.size(), 2u);
  EXPECT_EQ(m2.back().z0, 104);
  EXPECT_EQ(m2.back().z1, 104);
  ExpectAxisParallel(bp.Paths[0]);
}

TEST(BackplotPaths, ArcWithoutCentreStopsThePlot) {
  TSimulationInputs in;
  TBackplot bp;
  // Arcs the control refuses (no R, ends one point, R too short for the
  // chord): the plot stops before them, as the control does.
  for (const char16_t* arc : {u"G02 X10 Z10 R5 F1", u"G03 X10 Z10 F1", u"G02 X10 Z10 R0 F1",
                              u"G02 X10 Z30 R9.99 F1", u"G02 X10 Z30 R3 F1"}) {
    SCOPED_TRACE(ToUtf8(arc));
    SimulateProgram(bp, Lines({u"G18 G01 X10 Z10 F1", arc, u"G01 X12 Z20 F1"}), in);
    ASSERT_EQ(bp.Paths[0].size(), 1u);
    EXPECT_TRUE(AllFinite(bp.Paths[0]));
    EXPECT_TRUE(AllFinite(bp.Paths[1]));
    RasterisePaths(bp, 600, 400, false);
    for (const auto& p : bp.PointsX) EXPECT_LE(std::abs(p.x), 32767);
  }
  oMyPoint c{7, 7};
  EXPECT_FALSE(ArcCenterFromRadius({3, 3}, {3, 3}, 5, true, c));
  // A chord along X (same Z) is solved with the axes exchanged.
  ASSERT_TRUE(ArcCenterFromRadius({0, 0}, {0, 10}, 5, true, c));
  ExpectPoint(c, 0, 5);
}

namespace {

// Stock 100 x 20, picture 600 x 400: margin 20, 5.6 pixels per mm, axis at
// row 266.67. The tools start at the origin.
TBackplot Fitted(std::initializer_list<const char16_t*> program, Extended xa = 0) {
  TSimulationInputs in;
  in.UseRefPoint = true;
  in.ReferencePoint = {0, 0};
  in.XADistance = xa;
  TBackplot bp;
  SetBackplotStock(bp, oWHCad{100, 20}, machining::Door(false), false);
  SimulateProgram(bp, Lines(program), in);
  RasterisePaths(bp, 600, 400, false);
  return bp;
}

}  // namespace

TEST(BackplotRaster, LinesAndArcsStepOnePixel) {
  TBackplot bp = Fitted({u"G18 G01 X0 Z10 F1", u"G01 X10 Z20 F1", u"G02 X10 Z40 R10 F1"});
  EXPECT_EQ(bp.margin, 20);
  EXPECT_NEAR(double(bp.scale), 5.6, 1e-12);
  EXPECT_NEAR(double(bp.baseline), 400 - 400 / 3.0, 1e-9);
  // 56 + 56 + 112 points, A alongside, and the end of the last element.
  ASSERT_EQ(bp.PointsX.size(), 225u);
  ASSERT_EQ(bp.PointsA.size(), 225u);
  EXPECT_EQ(bp.N, 224);
  EXPECT_EQ(bp.PointsX.back(), UnitsToPixel(bp, {40, 10}));
  EXPECT_EQ(bp.PointsX[0], (oMousePoint{20, 267}));
  EXPECT_EQ(bp.PointsX[10], (oMousePoint{30, 267}));
  // The slope: 56 pixels along, 56 up.
  EXPECT_EQ(bp.PointsX[56 + 28], (oMousePoint{104, 267 - 28}));
  // The G02 arc over its centre (Z 30, X 10): its top at Z 30, 56 px up.
  EXPECT_EQ(bp.PointsX[112 + 56], (oMousePoint{188, 211 - 56}));
  // The A tool stays on the axis and moves along.
  EXPECT_EQ(bp.PointsA[112 + 56], (oMousePoint{188, 267}));

  // Drawing: the trace and its mirror image about the axis.
  bp.Current = -1;
  auto segs = DrawPathSegments(bp, 57, true, false);
  EXPECT_EQ(bp.Current, 56);
  ASSERT_EQ(segs.size(), 57u * 2);
  EXPECT_EQ(segs[0].from, segs[0].to);  // point 0 to itself
  const TBackplotSegment& last = segs[segs.size() - 2];
  const TBackplotSegment& mirror = segs.back();
  EXPECT_EQ(last.to, bp.PointsX[56]);
  EXPECT_EQ(mirror.to.x, bp.PointsX[56].x);
  EXPECT_EQ(mirror.to.y, Round(2 * bp.baseline - bp.PointsX[56].y));
  EXPECT_EQ(BackplotAxisRow(bp), 267);
  // With both tools shown each point gives four lines; no more past N.
  bp.Current = bp.N - 1;
  EXPECT_EQ(DrawPathSegments(bp, 30, true, true).size(), 4u);
  EXPECT_EQ(bp.Current, bp.N + 29);
}

TEST(BackplotRaster, HugeCoordinatesStayBounded) {
  const kestrane_test::WorkTimer t0;
  TBackplot bp = Fitted({u"G01 X10 Z10 F1", u"G01 X1000000000 Z1000000000 F1", u"G01 X10 Z-1000000000 F1",
                         u"G02 X20 Z30 R1000000000 F1", u"G01 X1E300 Z5 F1"});
  EXPECT_LT(t0.Elapsed(), std::chrono::seconds(5));
  EXPECT_LE(bp.PointsX.size(), 5u * cBackplotMaxSteps);
  ASSERT_EQ(bp.PointsX.size(), bp.PointsA.size());
  for (size_t i = 0; i < bp.PointsX.size(); ++i) {
    EXPECT_LE(std::abs(bp.PointsX[i].x), 32767);
    EXPECT_LE(std::abs(bp.PointsX[i].y), 32767);
  }
  // The visible start of the far line keeps its direction (45 degrees),
  // walked in steps of about four pixels (the cap).
  EXPECT_EQ(bp.PointsX[66].x - bp.PointsX[56].x, 40);
  EXPECT_EQ(bp.PointsX[56].y - bp.PointsX[66].y, 40);
}

TEST(BackplotZoom, InchLimitMultipliesByTheInch) {
  // Stock 4 x 1 inch: fitted at 140 pixels per inch. A rectangle of 50
  // pixels asks for 1680 pixels per unit: fine in inches (66 per mm), beyond
  // the limit in millimetres.
  for (bool inch : {true, false}) {
    SCOPED_TRACE(inch);
    TBackplot bp;
    SetBackplotStock(bp, oWHCad{4, 1}, machining::Door(false), inch);
    FitBackplotView(bp, 600, 400);
    EXPECT_NEAR(double(bp.scale), 140, 1e-9);
    EXPECT_EQ(BackplotZoomRefused(bp, {200, 100}, {150, 130}, false), !inch);
    bp.ZoomStart = {150, 100};
    bp.ZoomEnd = {200, 130};
    EXPECT_EQ(ZoomToRect(bp, true), inch);
    if (inch) {
      EXPECT_NEAR(double(bp.scale), 1680, 1e-9);
      EXPECT_EQ(bp.ZoomHistory.size(), 1u);
      // The rectangle's left edge is now the picture's.
      EXPECT_EQ(UnitsToPixel(bp, bp.ZoomHistory[0].zoomstart).x, 0);
    } else {
      EXPECT_NEAR(double(bp.scale), 140, 1e-9);
      EXPECT_TRUE(bp.ZoomHistory.empty());
    }
  }
}

TEST(BackplotZoom, MouseGestures) {
  TBackplot bp = Fitted({u"G01 X10 Z10 F1"});
  bp.Zoomed = true;
  // A drag is the rectangle, whichever way it went.
  BackplotMouseZoom(bp, {300, 250}, {100, 50}, false, true);
  EXPECT_EQ(bp.Gesture, bgRectangle);
  EXPECT_EQ(bp.ZoomStart, (oMousePoint{100, 50}));
  EXPECT_EQ(bp.ZoomEnd, (oMousePoint{300, 250}));
  // Under 20 x 20 pixels it is a click: half the picture around the pointer.
  BackplotMouseZoom(bp, {300, 200}, {310, 215}, false, true);
  EXPECT_EQ(bp.Gesture, bgClick);
  EXPECT_EQ(bp.ZoomStart, (oMousePoint{160, 115}));
  EXPECT_EQ(bp.ZoomEnd, (oMousePoint{460, 315}));
  // Ctrl with the left button: the picture widened by a tenth per side.
  BackplotMouseZoom(bp, {300, 200}, {300, 200}, true, true);
  EXPECT_EQ(bp.Gesture, bgCtrlClick);
  EXPECT_EQ(bp.ZoomStart, (oMousePoint{-60, -40}));
  EXPECT_EQ(bp.ZoomEnd, (oMousePoint{660, 440}));
  EXPECT_FALSE(BackplotZoomRefused(bp, bp.ZoomStart, bp.ZoomEnd, true));
}

TEST(BackplotZoom, ClickZoomsAndCtrlClickStepsBack) {
  TBackplot bp = Fitted({u"G01 X10 Z10 F1", u"G01 X10 Z90 F1"});
  const Extended fit = bp.scale;
  bp.Zoomed = true;
  BackplotMouseZoom(bp, {300, 200}, {300, 200}, false, true);
  EXPECT_EQ(bp.Gesture, bgClick);
  RasterisePaths(bp, 600, 400, true);
  EXPECT_NEAR(double(bp.scale), double(fit * 2), 1e-9);
  EXPECT_EQ(bp.ZoomHistory.size(), 1u);
  // The trace is cut to what the picture shows.
  for (const auto& p : {bp.PointsX.front(), bp.PointsX.back()}) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 600);
  }
  // Ctrl-click with one remembered zoom goes back to the fitted view.
  bp.Gesture = bgCtrlClick;
  RasterisePaths(bp, 600, 400, true);
  EXPECT_FALSE(bp.Zoomed);
  EXPECT_NEAR(double(bp.scale), double(fit), 1e-9);
  // From there Ctrl-click zooms out by a tenth per side.
  bp.Zoomed = true;
  RasterisePaths(bp, 600, 400, true);
  EXPECT_TRUE(bp.ZoomOutMode);
  EXPECT_NEAR(double(bp.scale), double(fit * 600 / 720), 1e-9);
}

TEST(BackplotTools, SymbolCornersTurnAboutTheTip) {
  const TToolSymbol s0 = ToolSymbolAt({100, 200}, 0, u'X');
  EXPECT_EQ(s0.corners[0], (oMousePoint{100, 200}));
  EXPECT_EQ(s0.corners[2], (oMousePoint{95, 150}));
  EXPECT_EQ(s0.captionCentre, (oMousePoint{101, 167}));
  const TToolSymbol s90 = ToolSymbolAt({100, 200}, 3.14159265358979323846L / 2, u'A');
  EXPECT_EQ(s90.corners[1], (oMousePoint{115, 195}));
  EXPECT_EQ(s90.corners[3], (oMousePoint{150, 205}));

  TBackplot bp = Fitted({u"G01 X10 Z10 F1"});
  auto tools = DrawTools(bp, 3, 0, true, true);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].corners[0], bp.PointsX[3]);
  EXPECT_EQ(tools[1].caption, u'A');
  EXPECT_EQ(DrawTools(bp, 3, 0, false, true).size(), 1u);
}

TEST(BackplotRaster, ArcPointsLieOnTheirCircle) {
  // Quarter arcs in every direction, steep ones walked with the axes
  // exchanged: every point within a pixel of the circle, on the arc's side.
  const struct {
    const char16_t* move;
    Extended cz, cx;
  } cases[] = {
      {u"G02 X20 Z10 R10 F1", 10, 10},
      {u"G03 X20 Z10 R10 F1", 0, 20},
      {u"G02 X0 Z10 R10 F1", 0, 0},
      {u"G03 X0 Z10 R10 F1", 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.move));
    TBackplot bp = Fitted({u"G18 G01 X10 Z0 F1", c.move});
    ASSERT_EQ(bp.Paths[0][1].ObjType, 1);
    ExpectPoint(bp.Paths[0][1].Center, c.cz, c.cx, 1e-9);
    const oMyPoint centre = UnitsToPixelReal(bp, bp.Paths[0][1].Center);
    const Extended r = 10 * bp.scale;
    ASSERT_GT(bp.PointsX.size(), 56u);
    for (size_t i = 56; i < bp.PointsX.size(); ++i) {
      const Extended d = std::hypot(bp.PointsX[i].x - centre.x, bp.PointsX[i].y - centre.y);
      EXPECT_NEAR(double(d), double(r), 1.0) << i;
    }
    // The walk starts where the line before ended.
    EXPECT_EQ(bp.PointsX[56], UnitsToPixel(bp, {0, 10}));
  }
}

// A profile of 5,000 elements over 1,000 mm, each much shorter than a
// pixel at the fitted view: the trace still passes every element's end
// point, at the fitted view and zoomed in.
TEST(BackplotRaster, ADenseProfileKeepsEveryElement) {
  TBackplot bp;
  SetBackplotStock(bp, oWHCad{1000, 40}, machining::Door(false), false);
  // Ten waves of 5 mm: every element well under half a pixel at the fit.
  auto height = [](int k) { return 10 + 5 * std::sin(2 * std::numbers::pi * k / 500); };
  oLCObject profile;
  for (int k = 0; k < 5000; ++k) {
    oLCObjectR e;
    e.StartPoint = {k * 0.2L, height(k)};
    e.EndPoint = {(k + 1) * 0.2L, height(k + 1)};
    profile.push_back(e);
  }
  bp.Paths[0] = profile;
  bp.Paths[1] = profile;
  for (Integer width : {600, 6000}) {
    SCOPED_TRACE(width);
    RasterisePaths(bp, width, 400, false);
    ASSERT_GT(bp.N, 0);
    for (size_t k = 0; k < profile.size(); k += 37) {
      const oMousePoint want = UnitsToPixel(bp, profile[k].EndPoint);
      bool near = false;
      for (const oMousePoint& p : bp.PointsX) near = near || (std::abs(p.x - want.x) <= 1 && std::abs(p.y - want.y) <= 1);
      ASSERT_TRUE(near) << "element " << k << " is missing from the trace";
    }
    // The waves show: the trace runs between both heights.
    Integer lo = bp.PointsX[0].y, hi = lo;
    for (const oMousePoint& p : bp.PointsX) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    EXPECT_NEAR(hi - lo, UnitsToPixel(bp, {0, 5}).y - UnitsToPixel(bp, {0, 15}).y, 1);
  }
}

// The fitted view shows everything the program moves through: a start point
// past the stock, retracts far above it, and the mirrored half below the
// axis; a program inside the stock keeps the stock's own fit.
TEST(BackplotRaster, TheFitShowsEveryMoveAndItsMirror) {
  struct Case {
    const char* name;
    oWHCad stock;
    std::vector<const char16_t*> program;
    Extended startZ, startX;
  } cases[] = {
      {"start past the stock", {100, 20}, {u"G00 X10 Z90", u"G01 X10 Z10 F1", u"G00 X30 Z10"}, 180, 35},
      {"tall stock", {100, 60}, {u"G01 X55 Z0 F1", u"G01 X55 Z100 F1"}, 0, 0},
      {"inside the stock", {100, 20}, {u"G01 X0 Z10 F1", u"G01 X10 Z20 F1"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSimulationInputs in;
    in.UseRefPoint = true;
    in.ReferencePoint = {c.startZ, c.startX};
    in.XADistance = 0;
    TBackplot bp;
    SetBackplotStock(bp, c.stock, machining::Door(false), false);
    TStringList program;
    for (const char16_t* l : c.program) program.Add(l);
    SimulateProgram(bp, program, in);
    RasterisePaths(bp, 600, 400, false);
    for (const oLCObjectR& e : bp.Paths[0])
      for (const oMyPoint& q : {e.StartPoint, e.EndPoint})
        for (const Extended y : {q.y, -q.y}) {
          const oMousePoint p = UnitsToPixel(bp, {q.x, y});
          EXPECT_TRUE(p.x >= 0 && p.x < 600 && p.y >= 0 && p.y < 400)
              << double(q.x) << "," << double(y) << " at " << p.x << "," << p.y;
        }
    if (std::string(c.name) == "inside the stock") {
      EXPECT_EQ(bp.margin, 20);
      EXPECT_NEAR(double(bp.baseline), 400 - 400 / 3.0, 1e-9);
    }
  }
}

// The picture spans the drawing's stock along the machine's axes: a bar's
// length along Z and its radius across; a disc's thickness along Z and its
// radius across.
TEST(BackplotRaster, TheStockSpansTheMachinesAxesInEitherMode) {
  for (const bool face : {false, true}) {
    SCOPED_TRACE(face ? "face turning" : "longitudinal turning");
    TBackplot bp;
    SetBackplotStock(bp, oWHCad{60, 20}, machining::Door(face), false);
    EXPECT_EQ(double(bp.rangeZ), face ? 20 : 60);
    EXPECT_EQ(double(bp.rangeX), face ? 60 : 20);
  }
}

// Only the tools drawn count for the fitted view: tool A standing far along
// Z, not drawn, leaves the stock's own fit; drawn, the view takes it in.
TEST(BackplotRaster, TheFitLeavesOutAToolThatIsNotDrawn) {
  for (const bool showA : {false, true}) {
    SCOPED_TRACE(showA ? "tool A drawn" : "tool A not drawn");
    TSimulationInputs in;
    in.UseRefPoint = true;
    in.ReferencePoint = {0, 0};
    in.XADistance = 500;
    TBackplot bp;
    bp.ShowA = showA;
    SetBackplotStock(bp, oWHCad{100, 20}, machining::Door(false), false);
    SimulateProgram(bp, Lines({u"G01 X0 Z10 F1", u"G01 X10 Z20 F1"}), in);
    RasterisePaths(bp, 600, 400, false);
    const oMousePoint far = UnitsToPixel(bp, bp.Paths[1].back().EndPoint);
    if (!showA) {
      EXPECT_EQ(bp.margin, 20);
      EXPECT_NEAR(double(bp.scale), 5.6, 1e-12);
      EXPECT_GT(far.x, 600);
    } else {
      EXPECT_LT(double(bp.scale), 1.2);
      EXPECT_LT(far.x, 600);
    }
  }
}

// Tool A stands where the listing puts it: its A word is its cross position
// (its Z in face turning), at the distance of the two-tool run the line
// belongs to; a listing without such a run takes the setup's distance, in
// millimetres whatever the drawing's unit.
TEST(BackplotPaths, ToolAStandsWhereTheListingPutsIt) {
  const struct Case {
    const char* what;
    bool face, inch;
    std::vector<TToolDistance> runs;
    double first, second;   // the distances of the two moves
  } cases[] = {
      {"the setup's distance", false, false, {}, 104, 104},
      {"the setup's distance in an inch drawing", false, true, {}, 104 / 25.4, 104 / 25.4},
      {"the run's distance", false, true, {{0, 5}}, 5, 5},
      {"face turning, the run's distance", true, false, {{0, 5}}, 5, 5},
      {"face turning, the setup's distance in inches", true, true, {}, 104 / 25.4, 104 / 25.4},
      {"before the first run its distance", false, false, {{1, 7}}, 7, 7},
      {"each line its run's", true, false, {{0, 5}, {1, -3}}, 5, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSimulationInputs in;
    in.UseRefPoint = true;
    in.ReferencePoint = {0, 0};
    in.XADistance = 104;
    in.Turning = machining::Door(c.face);
    in.Inch = c.inch;
    in.ToolDistances = c.runs;
    TBackplot bp;
    SimulateProgram(bp, Lines({u"G01 X10 A4 Z20 F0.1", u"G01 X12 A6 Z30 F1"}), in);
    ASSERT_EQ(bp.Paths[0].size(), 2u);
    ASSERT_EQ(bp.Paths[1].size(), 2u);
    const oLCObjectR &x = bp.Paths[0][1], &a = bp.Paths[1][1];
    ExpectPoint(x.StartPoint, 20, 10);
    ExpectPoint(x.EndPoint, 30, 12);
    if (c.face) {
      ExpectPoint(a.StartPoint, 4, 10 + c.second);
      ExpectPoint(a.EndPoint, 6, 12 + c.second);
      ExpectPoint(bp.Paths[1][0].EndPoint, 4, 10 + c.first);
    } else {
      ExpectPoint(a.StartPoint, 20 + c.second, 4);
      ExpectPoint(a.EndPoint, 30 + c.second, 6);
      ExpectPoint(bp.Paths[1][0].EndPoint, 20 + c.first, 4);
    }
  }
}
