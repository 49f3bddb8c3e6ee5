// Listings a machinist can trust: face turning, units, the sense of arcs,
// diameters, the C axis, failures that must not pass for programs, and the
// cycles of the default post-processor. The listings are read back as a
// lathe reads them (ModelParts.h) and compared with the drawing.
#include <algorithm>
#include <cmath>

#include "ModelParts.h"
#include "NCTestSupport.h"
#include "core/TextNum.h"

using namespace nc_test;
using machining::Move;
using machining::ZX;

namespace {

const std::string kPostDir = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/";

void LoadDefaultPost() {
  CamData = TCamData();
  LoadItmFile(FromUtf8(kPostDir + "ISOLathe.itm"));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8(kPostDir + "ISOLathe.pos"));
  ParsePostProcessor();
}

oITMItem FromCatalogue(const String& caption, std::initializer_list<std::pair<const char16_t*, Extended>> values = {}) {
  const Integer i = FindItmItem(CamData.Catalogue, caption);
  EXPECT_GE(i, 0) << ToUtf8(caption);
  oITMItem item;
  if (i < 0) return item;
  CopyItmItem(item, CamData.Catalogue[i]);
  for (const auto& [name, value] : values) {
    bool found = false;
    for (oCLine& p : item.CL)
      if (p.Name == name) {
        p.Value = value;
        p.IsEmpty = false;
        found = true;
      }
    EXPECT_TRUE(found) << ToUtf8(name);
  }
  return item;
}

bool Near(const ZX& a, const ZX& b) { return std::fabs(a.z - b.z) < 1e-4 && std::fabs(a.x - b.x) < 1e-4; }

std::string Text(const ZX& p) { return "(Z " + std::to_string(p.z) + ", X " + std::to_string(p.x) + ")"; }

// A faced part in drawing coordinates: x the distance from the axis, y the
// position along it. An approach line from the bore, a chamfer, the face, a
// rounded step down, a lower face and the approach line out.
const oLCObject kFaced = {Line(5, 35, 10, 26),  Line(10, 26, 12, 28),        Line(12, 28, 40, 28),
                          Arc(40, 28, 42, 26, 42, 28, -2), Line(42, 26, 60, 26), Line(60, 26, 65, 35)};

TEST(NCFaults, FaceTurningPutsTheDrawingsXOnTheMachinesX) {
  // Beside the part within its thickness, as a new face-turning drawing
  // places it: the moves to and from it must go round the part.
  const oMyPoint reference{85, 21};
  struct {
    const char* name;
    bool face;
    std::vector<oITMItem> program;
    std::vector<oMyPoint> targets;   // drawing points the feed moves reach, in order
  } cases[] = {
      {"forward", true, {}, {{10, 26}, {12, 28}, {40, 28}, {42, 26}, {60, 26}}},
      {"backward", true, {}, {{60, 26}, {42, 26}, {40, 28}, {12, 28}, {10, 26}}},
      {"selection forward", true, {}, {{11, 27}, {12, 28}, {40, 28}, {42, 26}, {50, 26}}},
      {"selection backward", true, {}, {{50, 26}, {42, 26}, {40, 28}, {12, 28}, {11, 27}}},
      {"longitudinal forward", false, {}, {{10, 26}, {12, 28}, {40, 28}, {42, 26}, {60, 26}}},
  };
  LoadDefaultPost();
  cases[0].program = {FromCatalogue(u"Contour left to right")};
  cases[1].program = {FromCatalogue(u"Contour right to left")};
  cases[2].program = {FromCatalogue(u"Contour between Z limits", {{u"Start", 11}, {u"End", 50}})};
  cases[3].program = {FromCatalogue(u"Contour between Z limits", {{u"Start", 50}, {u"End", 11}})};
  cases[4].program = cases[0].program;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto machine = [&](const oMyPoint& p) {
      return c.face ? ZX{double(p.y), double(p.x)} : ZX{double(p.x), double(p.y)};
    };
    const Generated g = Generate(c.program, Layers(kFaced), u"/p/disc.dw1", u"1", {}, reference, {false, c.face});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const machining::Program p = machining::ReadListing(g.Lines, machine(reference));
    std::vector<ZX> reached;
    for (const Move& m : p.moves) {
      if (m.motion == 0) continue;
      reached.push_back(m.to);
      // The one arc keeps its centre, so it turns the way the drawing does.
      if (m.motion >= 2) {
        EXPECT_TRUE(Near(machining::ArcCentre(m), machine({42, 28}))) << m.line;
      }
    }
    ASSERT_EQ(reached.size(), c.targets.size()) << Listing(g.Lines);
    for (size_t k = 0; k < reached.size(); ++k)
      EXPECT_TRUE(Near(reached[k], machine(c.targets[k]))) << Text(reached[k]) << "\n" << Listing(g.Lines);
    // Every rapid move stays in front of the part's faces (beyond its
    // radius and in its bore anywhere); the program ends at the reference
    // point.
    for (const Move& m : p.moves)
      for (int k = 0; m.motion == 0 && c.face && k <= 100; ++k) {
        const ZX q{m.from.z + (m.to.z - m.from.z) * k / 100, m.from.x + (m.to.x - m.from.x) * k / 100};
        oMyPoint h{q.x, 0};
        const bool onPart = q.x >= 10 && q.x <= 60 && machining::Part::LayerHeightAtZ(kFaced, h);
        EXPECT_TRUE(!onPart || q.z >= double(h.y) - 1e-9) << m.line << " passes " << Text(q);
      }
    EXPECT_TRUE(Near(p.moves.back().to, machine(reference))) << p.moves.back().line;
  }
}

// A two-tool run on a faced part steps along the radius: tool X at the
// drawing's (x, y) as (X, Z), tool A (the same layer here) at the same Z.
TEST(NCFaults, FaceTurningTwoToolRunsStepAlongTheRadius) {
  LoadDefaultPost();
  const Generated g = Generate({FromCatalogue(u"Two tools, X leading", {{u"LayerA", 1}})}, Layers(kFaced),
                               u"/p/disc.dw1", u"1", {}, {100, 50}, {false, true});
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  int steps = 0;
  for (const Move& m : machining::ReadListing(g.Lines, {50, 100}).moves) {
    if (m.motion != 1) continue;
    ++steps;
    oMyPoint q{m.to.x, 0};
    ASSERT_TRUE(machining::Part::LayerHeightAtZ(kFaced, q)) << m.line;
    EXPECT_NEAR(double(q.y), m.to.z, 2e-3) << m.line;
    const size_t a = m.line.find(" A");
    ASSERT_NE(a, std::string::npos) << m.line;
    EXPECT_NEAR(std::stod(m.line.substr(a + 2)), m.to.z, 1e-5) << m.line;
  }
  EXPECT_GT(steps, 100);
}

TEST(NCFaults, TheListingIsWrittenInTheDrawingsUnit) {
  struct {
    const char* name;
    bool inch;
    int itemUnit;   // -1: no item names a unit
    const char16_t* word;   // empty: an error
  } cases[] = {
      {"mm drawing", false, -1, u"G21"},
      {"inch drawing", true, -1, u"G20"},
      {"mm drawing, item says mm", false, 0, u"G21"},
      {"inch drawing, item says inch", true, 1, u"G20"},
      {"mm drawing, item says inch", false, 1, nullptr},
      {"inch drawing, item says mm", true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDefaultPost();
    std::vector<oITMItem> program = {FromCatalogue(u"Contour left to right")};
    if (c.itemUnit >= 0) program.insert(program.begin(), Item(u"Setup", {{u"Inch", Extended(c.itemUnit), true}}));
    const Generated g = Generate(program, Layers(kFaced), u"/p/a.dw1", u"1", {}, {100, 50}, {c.inch, false});
    if (c.word) {
      EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      ASSERT_GT(g.Lines.size(), 4u);
      EXPECT_EQ(g.Lines[4], String(u"N40 ") + c.word);
      EXPECT_EQ(std::count_if(g.Lines.begin(), g.Lines.end(),
                              [](const String& l) { return l.ends_with(u"G20") || l.ends_with(u"G21"); }),
                1);
      // The setup item leaves DiaWord undefined: its condition holds not,
      // and nothing of it reaches the listing.
      for (const String& l : g.Lines) EXPECT_EQ(l.find_first_of(u"#;{}"), String::npos) << ToUtf8(l);
    } else {
      EXPECT_FALSE(g.Result.Complete);
      EXPECT_NE(g.Result.ErrorText.find(u"the drawing is in"), String::npos) << ToUtf8(g.Result.ErrorText);
      // Nothing of the frame goes out in the wrong unit.
      for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G2"), String::npos) << ToUtf8(l);
    }
  }
}

// The sense of an arc follows from its ends, its centre and the radius sign
// (the side of the centre it lies on), in the direction the run walks it;
// the runs name a counter-clockwise turn with Z right and X up "Cw".
TEST(NCFaults, ArcsTurnTheWayTheRunWalksThem) {
  const std::string post =
      "Number N\nBeginMacro\nStartCode\n(START)\nEnd\n"
      "BeginMacro\nFwd RUN\n<line>\n(L)\n<Cw>\n(CW)\n<Ccw>\n(CCW)\nEnd\n"
      "BeginMacro\nBack RUN LEFT\n<line>\n(L)\n<Cw>\n(CW)\n<Ccw>\n(CCW)\nEnd\n";
  auto around = [](const oLCObjectR& arc) {
    return oLCObject{Line(-5, 30, -1, 30), arc, Line(20, 30, 25, 30)};
  };
  struct {
    const char* name;
    oLCObjectR arc;
    bool face;
    const char16_t* forward;    // template of a forward run
    const char16_t* backward;   // of a backward run
  } cases[] = {
      // Over the upper side, left to right: clockwise with Z right, X up.
      {"upper quarter", Arc(0, 10, 5, 15, 5, 10, 5), false, u"(CCW)", u"(CW)"},
      {"lower quarter", Arc(5, 15, 10, 20, 5, 20, -5), false, u"(CW)", u"(CCW)"},
      // The same quarters stored from right to left.
      {"upper quarter stored backwards", Arc(5, 15, 0, 10, 5, 10, 5), false, u"(CW)", u"(CCW)"},
      {"lower quarter stored backwards", Arc(10, 20, 5, 15, 5, 20, -5), false, u"(CCW)", u"(CW)"},
      // Half circles: the ends alone cannot tell, the radius sign does.
      {"upper half", Arc(0, 10, 10, 10, 5, 10, 5), false, u"(CCW)", u"(CW)"},
      {"lower half", Arc(0, 10, 10, 10, 5, 10, -5), false, u"(CW)", u"(CCW)"},
      {"upper half stored backwards", Arc(10, 10, 0, 10, 5, 10, 5), false, u"(CW)", u"(CCW)"},
      // Face turning swaps the axes, and so the sense.
      {"upper quarter, face turning", Arc(0, 10, 5, 15, 5, 10, 5), true, u"(CW)", u"(CCW)"},
      {"lower quarter, face turning", Arc(5, 15, 10, 20, 5, 20, -5), true, u"(CCW)", u"(CW)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPos(post);
    Generated g = Generate({Item(u"Fwd RUN", {{u"Feed", 1}})}, Layers(around(c.arc)), u"/p/a.dw1", u"1", {},
                           {100, 40}, {false, c.face});
    // Straight moves close the gaps to the approach lines.
    EXPECT_EQ(g.Lines, Lines({u"(START)", u"(L)", c.forward, u"(L)"})) << Listing(g.Lines);
    g = Generate({Item(u"Back RUN LEFT", {{u"Feed", 1}})}, Layers(around(c.arc)), u"/p/a.dw1", u"1", {}, {100, 40},
                 {false, c.face});
    EXPECT_EQ(g.Lines, Lines({u"(START)", u"(L)", c.backward, u"(L)"})) << Listing(g.Lines);
  }

  // Read as a lathe reads the default post-processor's listing, a selection
  // run through the fillet in both directions cuts the drawing's arc.
  const oLCObject part = {Line(-5, 30, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 25, 15, 20, 15, -5),
                          Line(25, 15, 40, 15), Line(40, 15, 45, 30)};
  for (auto [s, e] : {std::pair{10.0, 30.0}, std::pair{30.0, 10.0}, std::pair{22.0, 24.0}, std::pair{24.0, 22.0}}) {
    LoadDefaultPost();
    const Generated g = Generate({FromCatalogue(u"Contour between Z limits", {{u"Start", s}, {u"End", e}})},
                                 Layers(part));
    ASSERT_TRUE(g.Result.Complete);
    int arcs = 0;
    for (const Move& m : machining::ReadListing(g.Lines, {100, 40}).moves)
      if (m.motion >= 2) {
        ++arcs;
        EXPECT_TRUE(Near(machining::ArcCentre(m), {20, 15})) << m.line << " from Z" << s << " to Z" << e;
      }
    EXPECT_EQ(arcs, 1);
  }
}

// Every run of the catalogue, read with X as a diameter, moves on the
// drawing: a control in diameter mode cuts the part, not half of it.
TEST(NCFaults, XWordsAreDiameters) {
  const oLCObject part = {Line(-5, 30, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 25, 15, 20, 15, -5),
                          Line(25, 15, 40, 15), Line(40, 15, 45, 30)};
  // Within 1e-4 of an element: near a steep flank the height at one Z
  // would magnify the listing's last digit of Z.
  auto onPart = [&](const ZX& p) {
    for (const oLCObjectR& e : part) {
      const double a = double(e.StartPoint.x), b = double(e.EndPoint.x);
      if (p.z < a - 1e-9 || p.z > b + 1e-9) continue;
      const double sx = a, sy = double(e.StartPoint.y), dx = b - a, dy = double(e.EndPoint.y) - sy;
      double d;
      if (e.ObjType == 0) {
        const double t = std::clamp(((p.z - sx) * dx + (p.x - sy) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        d = std::hypot(p.z - sx - t * dx, p.x - sy - t * dy);
      } else {
        const double cz = double(e.Center.x), cx = double(e.Center.y);
        // On the side of the centre the radius sign names.
        if ((p.x >= cx) != (e.Radius >= 0) && std::fabs(p.x - cx) > 1e-4) continue;
        d = std::fabs(std::hypot(p.z - cz, p.x - cx) - std::hypot(sx - cz, sy - cx));
      }
      if (d < 1e-4) return true;
    }
    return false;
  };
  LoadDefaultPost();
  for (const char16_t* caption : {u"Contour left to right", u"Contour right to left", u"Contour between Z limits",
                                  u"Two tools, X leading", u"3-D contour", u"Screw"}) {
    SCOPED_TRACE(ToUtf8(caption));
    std::vector<oITMItem> program = {FromCatalogue(u"Program setup", {{u"DiaWord", 1}})};
    if (String(caption).starts_with(u"Two"))
      program.push_back(FromCatalogue(caption, {{u"LayerA", 1}}));
    else if (String(caption).ends_with(u"limits"))
      program.push_back(FromCatalogue(caption, {{u"Start", 5}, {u"End", 30}}));
    else
      program.push_back(FromCatalogue(caption));
    // The 3-D and screw runs turn the C axis with the part's screw travel.
    oLCObjects layers = Layers(part);
    for (oLCObjectR& e : layers[0]) e.ThreeD = 5;
    const Generated g = Generate(program, layers);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    // The start code says so, in a comment and with the mode word.
    EXPECT_EQ(g.Lines[2], u"N20 (X WORDS ARE DIAMETERS)");
    EXPECT_EQ(g.Lines[5], u"N50 G07");
    int feeds = 0;
    for (const Move& m : machining::ReadListing(g.Lines, {100, 40}).moves) {
      if (m.motion == 0) continue;
      ++feeds;
      EXPECT_TRUE(onPart(m.to)) << m.line;
      // Tool A's word is a diameter too.
      const size_t a = m.line.find(" A");
      if (a != std::string::npos) {
        EXPECT_TRUE(onPart({m.to.z, std::stod(m.line.substr(a + 2)) / 2})) << m.line;
      }
    }
    EXPECT_GT(feeds, 3);
    // The program ends at the reference point (100, 40), a diameter of 80.
    const std::vector<Move> moves = machining::ReadListing(g.Lines, {100, 40}).moves;
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.back().to.z, 100, 1e-9) << Listing(g.Lines);
    EXPECT_NEAR(moves.back().to.x, 40, 1e-9) << Listing(g.Lines);
  }
}

// The C axis is the spindle in position mode: while it stands a feed per
// revolution would move nothing, so the moves feed per minute (the feed
// per revolution times the speed) and the listing returns to feed per
// revolution before the spindle turns again.
TEST(NCFaults, TheCAxisMovesOnlyWithTheSpindleStopped) {
  // The check finds a feed per revolution with the spindle stopped, and
  // takes one per minute; it finds a C word while the spindle turns, and
  // takes one while it stands (a comment's C is none).
  EXPECT_EQ(ReadSpindleFaults(Lines({u"G95 S500", u"M05", u"G01 X10 Z5 F0.2"}), {0, 10}).feedWithSpindleStopped.size(), 1u);
  EXPECT_TRUE(ReadSpindleFaults(Lines({u"M05", u"G94", u"G01 X10 Z5 F40", u"G95", u"M03 S500", u"G01 X12 F0.2"}), {0, 10})
                  .feedWithSpindleStopped.empty());
  EXPECT_EQ(ReadSpindleFaults(Lines({u"M03 S500", u"G00 C10"}), {0, 10}).cWhileTurning.size(), 1u);
  EXPECT_TRUE(ReadSpindleFaults(Lines({u"M03 S500 (C AXIS)", u"M05", u"G00 C10", u"M19 C0"}), {0, 10})
                  .cWhileTurning.empty());

  oLCObject thread = {Line(-5, 30, 0, 15), Line(0, 15, 40, 15), Line(40, 15, 45, 30)};
  thread[1].ThreeD = 2;
  for (const char16_t* caption : {u"3-D contour", u"3-D contour from the right", u"Screw", u"Screw from the right"}) {
    SCOPED_TRACE(ToUtf8(caption));
    LoadDefaultPost();
    // The spindle turns before the macro, from a tool change; a contour
    // follows it.
    const Generated g = Generate({FromCatalogue(u"Tool change"), FromCatalogue(caption, {{u"Screw", 3}}),
                                  FromCatalogue(u"Contour left to right")},
                                 Layers(thread));
    ASSERT_TRUE(g.Result.Complete);
    const machining::Program p = machining::ReadListing(g.Lines, {100, 40});
    const SpindleFaults spindle = ReadSpindleFaults(g.Lines, {100, 40});
    EXPECT_TRUE(spindle.cWhileTurning.empty()) << spindle.cWhileTurning.front();
    EXPECT_TRUE(p.refused.empty()) << p.refused.front().line;
    EXPECT_TRUE(spindle.feedWithSpindleStopped.empty()) << spindle.feedWithSpindleStopped.front();
    // Per minute while C moves: 0.2 mm per revolution at the macro's speed;
    // per revolution again for the contour after it.
    const double perMinute = String(caption).starts_with(u"Screw") ? 0.2 * 200 : 0.2 * 800;
    int cMoves = 0, after = 0;
    for (const Move& m : p.moves) {
      if (m.motion == 0) continue;
      const bool c = m.line.find(" C") != std::string::npos;
      EXPECT_EQ(m.perMinute, c) << m.line;
      const size_t f = m.line.find(" F");
      ASSERT_NE(f, std::string::npos) << m.line;
      EXPECT_DOUBLE_EQ(std::stod(m.line.substr(f + 2)), c ? perMinute : 0.2) << m.line;
      (c ? cMoves : after) += 1;
    }
    EXPECT_GT(cMoves, 3);
    EXPECT_GT(after, 1);
    // C moves at all, and the spindle turns again after its last move.
    size_t lastC = 0, restart = 0;
    for (size_t k = 0; k < g.Lines.size(); ++k) {
      if (g.Lines[k].find(u" C") != String::npos) lastC = k;
      if (g.Lines[k].ends_with(u"M03")) restart = k;
    }
    EXPECT_GT(lastC, 0u);
    EXPECT_GT(restart, lastC) << Listing(g.Lines);
  }
}

TEST(NCFaults, FailuresAreErrorsAndNeverNCLines) {
  const oLCObject part = {Line(-5, 30, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 25, 15, 20, 15, -5),
                          Line(25, 15, 40, 15), Line(40, 15, 45, 30)};
  struct {
    const char* name;
    std::function<std::vector<oITMItem>()> program;
    std::function<void()> prepare;
    const char16_t* error;   // part of the error text
  } cases[] = {
      // A template keyword on the macro block's last line leaves its
      // template empty; the fillet needs it.
      {"template keyword on the last line", [] { return std::vector<oITMItem>{Item(u"Cut RUN", {{u"Feed", 1}})}; },
       [] { LoadPos("Number Y\nBeginMacro\nStartCode\n(START)\nEnd\nBeginMacro\nCut RUN\n<line>\n(L X<EndX>)\n"
                    "<Ccw>\n(CCW X<EndX>)\n<Cw>\nEnd\n"); },
       u"has no <Cw> template"},
      {"empty feed", [] { return std::vector<oITMItem>{FromCatalogue(u"Contour left to right")}; },
       [] {
         LoadDefaultPost();
         for (oCLine& p : CamData.Catalogue[FindItmItem(CamData.Catalogue, u"Contour left to right")].CL)
           if (p.Name == u"Feed") p.IsEmpty = true;
       },
       u"Feed of the macro"},
      {"feed 0", [] { return std::vector<oITMItem>{FromCatalogue(u"Contour left to right", {{u"Feed", 0}})}; },
       LoadDefaultPost, u"Feed of the macro"},
      {"feed below the format's last digit",
       [] { return std::vector<oITMItem>{FromCatalogue(u"Contour right to left", {{u"Feed", 0.000000004}})}; },
       LoadDefaultPost, u"(0.00000000)"},
      {"OCI feed 0", [] { return std::vector<oITMItem>{FromCatalogue(u"Two tools, X leading", {{u"Feed", 0}})}; },
       LoadDefaultPost, u"Feed of the macro"},
      {"sequence step 0", [] { return std::vector<oITMItem>{FromCatalogue(u"Contour left to right")}; },
       [] {
         LoadDefaultPost();
         CamData.Setup.SequenceStep = 0;
       },
       u"sequence numbers"},
      {"negative sequence step", [] { return std::vector<oITMItem>{FromCatalogue(u"Contour left to right")}; },
       [] {
         LoadDefaultPost();
         CamData.Setup.SequenceStep = -10;
       },
       u"sequence numbers"},
      {"OCI layer X out of range",
       [] { return std::vector<oITMItem>{FromCatalogue(u"Two tools, X leading", {{u"LayerX", 11}})}; },
       LoadDefaultPost, u" 11 is no layer: choose one of the layers 1 to 10"},
      {"OCI layer A out of range",
       [] { return std::vector<oITMItem>{FromCatalogue(u"Two tools, A leading", {{u"LayerA", 0}})}; },
       LoadDefaultPost, u" 0 is no layer: choose one of the layers 1 to 10"},
      {"roughing layer out of range",
       [] { return std::vector<oITMItem>{FromCatalogue(u"Roughing pass", {{u"LayerA", 12}})}; }, LoadDefaultPost,
       u" 12 is no layer: choose one of the layers 1 to 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // As a catalogue without ranges gives them: the generator's own checks
    // hold behind the range check.
    std::vector<oITMItem> program = c.program();
    for (oITMItem& item : program)
      for (oCLine& p : item.CL) {
        p.Min = p.Max = 0;
        p.MustBe = false;
      }
    const Generated g = Generate(program, Layers(part));
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(g.Result.ErrorText.find(c.error), String::npos) << ToUtf8(g.Result.ErrorText);
    ASSERT_FALSE(g.Lines.empty());
    // The error line has no sequence number and no line before it writes a
    // value that is none.
    EXPECT_TRUE(g.Lines.back().starts_with(u"Compilation error - ")) << ToUtf8(g.Lines.back());
    for (const String& l : g.Lines) {
      EXPECT_EQ(l.find(u"F-"), String::npos) << ToUtf8(l);
      EXPECT_EQ(l.find(u"F0 "), String::npos) << ToUtf8(l);
      EXPECT_FALSE(l.starts_with(u"N-")) << ToUtf8(l);
      EXPECT_FALSE(l.starts_with(u"%") && l.size() > 1) << ToUtf8(l);
    }
  }

  // A file name with parentheses would end the comment early: they become
  // brackets, and the program is complete.
  LoadDefaultPost();
  const Generated g = Generate({FromCatalogue(u"Contour left to right")}, Layers(part), u"/parts/shaft (old).dw1");
  EXPECT_TRUE(g.Result.Complete);
  EXPECT_EQ(g.Lines[1], u"N10 (O7 shaft [old])");
}

// A refusal of the post-processor (a '!' line, stored in capitals) reads as
// a sentence in the user's words. A parameter the line names by its
// variable name just before its value ("PosX <PosX>") is named by the
// caption the programming centre shows, and the words before the name that
// the caption says already give way to it; axis letters and words with a
// number stay as they stand. A line that does not refuse is written as it
// was.
TEST(NCFaults, ARefusalNamesItsParametersByTheirCaptions) {
  const oLCObject part = {Line(-5, 30, 0, 10), Line(0, 10, 40, 10), Line(40, 10, 45, 30)};
  const struct {
    const char* line;
    const char16_t* reason;    // the refusal, or
    const char16_t* written;   // the line written
  } cases[] = {
      {"! THE DIAMETER PosX <PosX> MUST LIE ABOVE DIAMETER <Lim>*<2> AND BEYOND Z<Lim>, NO G07",
       u"the X (diameter) 40 must lie above diameter 60 and beyond Z30, no G07", nullptr},
      {"#( <PosX> ;>; 5 ){! THE CREST DIAMETER ThD <ThD> AND THE FIRST CUT ThFirst <ThFirst> CLASH}ELSE{G00 X<ThD>}",
       u"the crest diameter 30 and the first cut (radial) 0.2 clash", nullptr},
      {"#( 5 ;>=; <PosX> ){! THE CREST DIAMETER ThD <ThD> CLASH}ELSE{G00 X<ThD> (THD <ThD>)}", nullptr,
       u"G00 X30 (THD 30)"},
      // A name the line does not write before its value stays a word.
      {"!  A LIMIT OF <Lim> FOR THE LIMIT Z Lim", u"a limit of 30 for the limit Z lim", nullptr},
      // Named in the start code, the parameter of the program's item.
      {nullptr, u"the limit Z 30 is set", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "start code");
    LoadPos(std::string("Number N\nBeginVar\nLim>4.3\nEnd\nBeginMacro\nStartCode\n") +
            (c.line ? "%" : "! THE LIMIT Lim <Lim> IS SET") + "\nEnd\nBeginMacro\nCheck\n" +
            (c.line ? c.line : "M00") + "\nEnd\n");
    oITMItem item = Item(u"Check", {{u"PosX", 40}, {u"ThD", 30}, {u"ThFirst", 0.2}, {u"Lim", 30}});
    for (oCLine& p : item.CL)
      p.Caption = p.Name == u"PosX"      ? u"X (diameter)"
                  : p.Name == u"ThD"     ? u"Crest diameter"
                  : p.Name == u"ThFirst" ? u"First cut (radial)"
                                         : u"Limit Z";
    const Generated g = Generate({item}, Layers(part));
    if (c.reason) {
      EXPECT_FALSE(g.Result.Complete);
      EXPECT_EQ(g.Result.ErrorText, String(c.line ? u"Item 1, Check: " : u"Start code: ") + c.reason);
    } else {
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      EXPECT_EQ(g.Lines, Lines({u"%", c.written})) << Listing(g.Lines);
    }
  }
}

// A word that drops out while a tool stands beyond its layer comes back with
// the post-processor's number format, not a default one.
TEST(NCFaults, OciWordsKeepTheirFormatAfterDroppingOut) {
  LoadPos("Number N\nDefOCI 0.5\nBeginVar\nEndZ>4.5\nEndX>4.5\nEndA>4.5\nEnd\n"
          "BeginMacro\nStartCode\n(START)\nEnd\nBeginMacro\nPair OCI RUN LEFT\n<OCI>\n(O Z<EndZ> X<EndX> A<EndA>)\nEnd\n");
  // Tool X trails 1 mm behind tool A: at the start it stands beyond layer 1.
  const oLCObject x = {Line(0, 1, 3, 2)};
  const oLCObject a = {Line(0, 5, 6, 5)};
  const Generated g = Generate(
      {Item(u"Pair OCI RUN LEFT", {{u"LayerX", 1, true}, {u"LayerA", 2, true}, {u"ToolDiferenc", 1}})},
      Layers(x, a));
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  ASSERT_GT(g.Lines.size(), 6u);
  EXPECT_EQ(g.Lines[1], u"(O Z5  A5)");
  EXPECT_EQ(g.Lines[5], u"(O Z3 X2 A5)");
  // Z 2.5 on the slope from (0, 1) to (3, 2): X 1.83333.
  EXPECT_EQ(g.Lines[6], u"(O Z2.5 X1.83333 A5)") << Listing(g.Lines);
}

// An inch listing writes a pitch to within 0.0002 mm of its value and every
// other length to within half of a 0.0001 in step, also where a template
// adds lengths or multiplies a depth by the pass number.
TEST(NCFaults, InchListingsKeepPitchesAndLengths) {
  const Extended in = 25.4L;
  const oLCObject part = {Line(-5 / in, 30 / in, 0, 10 / in), Line(0, 10 / in, 40 / in, 10 / in),
                          Line(40 / in, 10 / in, 45 / in, 30 / in)};
  LoadDefaultPost();
  // Typed in millimetres, converted as the programming centre converts a
  // program for an inch drawing.
  std::vector<oITMItem> program = {
      FromCatalogue(u"Thread", {{u"ThZ1", 50}, {u"ThZ2", 5}, {u"ThD", 20}, {u"ThClear", 1.3L}, {u"Pitch", 1.5L},
                                {u"ThDepth", 0.92L}, {u"ThFirst", 0.2L}}),
      FromCatalogue(u"Roughing pass", {{u"StockD", 50}, {u"Pass", 25}, {u"Depth", 0.5L}}),
      FromCatalogue(u"Groove", {{u"GrZ", 20.3L}, {u"GrD", 17.7L}, {u"GrClearD", 60.1L}}),
      FromCatalogue(u"Rapid to point", {{u"PosZ", 150.7L}, {u"PosX", 80.9L}}),
  };
  ConvertParameterUnits(program, false, true);
  const Generated g = Generate(program, Layers(part), u"/p/a.dw1", u"1", {}, {100 / in, 40 / in}, {true, false});
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  // The word of that letter nearest to the exact value, in inches.
  auto nearest = [&](char letter, double exact) {
    double best = 1e300;
    for (const String& l : g.Lines)
      for (const String& w : SplitString(l, u" "))
        if (w.size() > 1 && w[0] == letter && w[1] != u'(') {
          const double v = double(TextToFloat(w.substr(1)));
          if (std::fabs(v - exact) < std::fabs(best - exact)) best = v;
        }
    return best;
  };
  const double half = 0.00005 + 1e-12;   // half of a 0.0001 in step
  // The thread's pitch, its end and its drive line (the crest diameter and
  // twice the clearance).
  EXPECT_NEAR(nearest('P', 1.5 / 25.4) * 25.4, 1.5, 0.0002);
  EXPECT_NEAR(nearest('Z', 5 / 25.4), 5 / 25.4, half);
  EXPECT_NEAR(nearest('X', (20 + 2 * 1.3) / 25.4), (20 + 2 * 1.3) / 25.4, half);
  // Pass 25 of 0.5 mm from 50 mm: the level of 25 mm.
  EXPECT_NEAR(nearest('X', 25 / 25.4), 25 / 25.4, half);
  // The groove and the rapid as they are given.
  for (const auto& [letter, mm] :
       std::initializer_list<std::pair<char, double>>{{'Z', 20.3}, {'X', 17.7}, {'X', 60.1}, {'Z', 150.7}, {'X', 80.9}})
    EXPECT_NEAR(nearest(letter, mm / 25.4), mm / 25.4, half) << letter << mm;
}

// The cycles of the default post-processor write what the control's cycles
// expect, with the catalogue's defaults.
TEST(NCFaults, CycleMacrosOfTheDefaultPostProcessor) {
  const oLCObject part = {Line(-5, 30, 0, 10), Line(0, 10, 40, 10), Line(40, 10, 45, 30)};
  struct {
    const char16_t* caption;
    std::vector<const char16_t*> lines;   // in this order, other lines between
  } cases[] = {
      // Along Z over the part to the cycle's Z, only there down to the
      // clear diameter.
      {u"Groove", {u"G97 S500 M03", u"G00 Z20", u"G00 X60", u"G01 X20 F0.05", u"G04 P0.5", u"G00 X60"}},
      {u"Part off", {u"G97 S500 M03", u"G00 Z0", u"G00 X60", u"G01 X0 F0.05", u"G00 X60"}},
      // Along Z above the part to the start in front of it, only there
      // down to the drive line, and out the same way; I, J and K are
      // diameters like X (the catalogue's radial 1, 0.2 and 0.92).
      {u"Thread",
       {u"G97 S400 M03", u"G00 Z505", u"G00 X52", u"G76 P1.5 Z480 I-2 J0.4 K1.84 R1.5 Q29.5 H1",
        u"G00 X80", u"G00 Z100"}},
      {u"Drill",
       {u"G97 S800 M03", u"G00 Z505", u"G00 X0", u"G17", u"G98 G83 X0 Z480 R505 Q3 F0.1", u"G80", u"G18", u"G00 X80",
        u"G00 Z100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.caption));
    LoadDefaultPost();
    const Generated g = Generate({FromCatalogue(c.caption)}, Layers(part));
    ASSERT_TRUE(g.Result.Complete);
    size_t at = 0;
    for (const char16_t* want : c.lines) {
      while (at < g.Lines.size() && !g.Lines[at].ends_with(String(u" ") + want)) ++at;
      EXPECT_LT(at, g.Lines.size()) << ToUtf8(want) << "\n" << Listing(g.Lines);
    }
  }
}

}  // namespace

// A stored program may carry a value its catalogue does not allow: the
// compilation names the macro and the parameter and writes no line of it.
TEST(NCFaults, ParametersOutsideTheirRangeAreRefused) {
  struct Case {
    const char* name;
    Extended value;
    bool empty, mustBe;
    const char* type;
    const char* message;   // empty: the program compiles
  } cases[] = {
      {"inside", 50, false, true, "N", ""},
      {"at the low end", 1, false, true, "N", ""},
      {"at the high end", 99, false, true, "N", ""},
      {"too high", 150, false, true, "N", "Item 1, Cut: Tool number: 150 is outside 1..99."},
      {"too low", 0.5, false, true, "R", "Item 1, Cut: Tool number: 0.5 is outside 1..99."},
      {"a fraction of an integer", 2.5, false, true, "N", "Item 1, Cut: Tool number: 2.5 is not a whole number."},
      {"a fraction of a real", 2.5, false, true, "R", ""},
      {"empty and mandatory", 0, true, true, "N", "Item 1, Cut: Tool number: a value is required."},
      {"empty and optional", 0, true, false, "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPos("BeginMacro\nStartCode\n%\nEnd\nBeginMacro\nCut\nT<Tool> M06\nEnd\n");
    oITMItem item = Item(u"Cut");
    oCLine p;
    p.Caption = u"Tool number";
    p.Name = u"Tool";
    p.Value = c.value;
    p.IsEmpty = c.empty;
    p.MustBe = c.mustBe;
    p.Min = 1;
    p.Max = 99;
    p.NumberType = String(c.type, c.type + 1);
    item.CL.push_back(p);
    const Generated g = Generate({item}, Layers({Line(0, 10, 10, 10)}));
    if (*c.message == 0) {
      EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      continue;
    }
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(ToUtf8(g.Result.ErrorText).find(c.message), std::string::npos) << ToUtf8(g.Result.ErrorText);
    for (const String& l : g.Lines) EXPECT_EQ(l.find(u"M06"), String::npos) << ToUtf8(l);
  }
}

// A post-processor with malformed lines compiles nothing, and a variable no
// one publishes is an error naming the macro and the line, never text.
TEST(NCFaults, AFaultyPostProcessorDoesNotCompile) {
  LoadPos("BeginVar\nEndZ>abc\nEnd\nBeginMacro\nStartCode\n%\nEnd\nBeginMacro\nCut\nT1 M06\nEnd\n");
  Generated g = Generate({Item(u"Cut")}, Layers({Line(0, 10, 10, 10)}));
  EXPECT_FALSE(g.Result.Complete);
  EXPECT_NE(g.Result.ErrorText.find(u"t.pos, line 2: the format \"abc\""), String::npos) << ToUtf8(g.Result.ErrorText);
  for (const String& l : g.Lines) EXPECT_EQ(l.find(u"M06"), String::npos) << ToUtf8(l);

  LoadPos("BeginMacro\nStartCode\n%\nEnd\nBeginMacro\nCut\nT<Tool> M06 <Nope>\nEnd\n");
  g = Generate({Item(u"Cut", {{u"Tool", 3}})}, Layers({Line(0, 10, 10, 10)}));
  EXPECT_FALSE(g.Result.Complete);
  EXPECT_NE(g.Result.ErrorText.find(u"Item 1, Cut: the macro \"Cut\" of the definition file names the variable <NOPE>"),
            String::npos)
      << ToUtf8(g.Result.ErrorText);
  EXPECT_NE(g.Result.ErrorText.find(u"T<TOOL> M06 <NOPE>"), String::npos);
  EXPECT_TRUE(g.Lines.back().starts_with(u"Compilation error")) << Listing(g.Lines);

  // A parameter left empty still only drops its word.
  g = Generate({Item(u"Cut", {{u"Tool", 0, false, true}})}, Layers({Line(0, 10, 10, 10)}));
  EXPECT_FALSE(g.Result.Complete) << "<Nope> is still unknown";
  LoadPos("BeginMacro\nStartCode\n%\nEnd\nBeginMacro\nCut\nT<Tool> M06\nEnd\n");
  g = Generate({Item(u"Cut", {{u"Tool", 0, false, true}})}, Layers({Line(0, 10, 10, 10)}));
  EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  EXPECT_EQ(g.Lines.back(), u"M06") << Listing(g.Lines);
}

// Every refusal names where in the program it arose: the item by its place
// and caption (two items may share a caption), or the start or end code,
// whatever refused it (the material check, a template's '!' line, a value
// that cannot be computed, a missing macro, a layer that does not exist).
// In both turning modes and both units.
TEST(NCFaults, ARefusalNamesTheItemByItsPlaceAndCaption) {
  const std::string post =
      "Number N\n"
      "BeginMacro\nStartCode\n%\n#(<Inch>;=;1){G20}ELSE{G21}\nG08\nEnd\n"
      "BeginMacro\nEndCode\n#(<Stop>;=;1){! THE END IS REFUSED}\nM30\nEnd\n"
      "BeginMacro\nRapid\nG00 X<PosX> Z<PosZ>\nEnd\n"
      "BeginMacro\nStop\n(STOP)\nEnd\n"
      "BeginMacro\nDivide\nG00 X<PosX>/<Zero>\nEnd\n"
      "BeginMacro\nFollow RUN\n<line>\nG01 X<EndX> Z<EndZ> F0.1\nEnd\n";
  struct Case {
    const char* name;
    std::vector<oITMItem> program;
    const char16_t* subject;   // what the refusal begins with
    const char16_t* reason;    // a part of what it says after that
  };
  auto rapid = [](const char16_t* caption, Extended z, Extended x) {
    oITMItem item = Item(u"Rapid", {{u"PosZ", z}, {u"PosX", x}});
    item.Caption = caption;
    return item;
  };
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      const Case cases[] = {
          {"the check, the second of two items of one caption",
           {rapid(u"Over", 50, 25), rapid(u"Over", 50, 18)}, u"Item 2, Over: ", u"rapid"},
          {"a template's refusal in the end code", {rapid(u"Over", 50, 25), Item(u"Stop", {{u"Stop", 1, true}})},
           u"End code: ", u"the end is refused"},
          {"a value that cannot be computed",
           {rapid(u"Over", 50, 25), Item(u"Divide", {{u"PosX", 30}, {u"Zero", 0}})}, u"Item 2, Divide: ", u""},
          {"a missing macro", {rapid(u"Over", 50, 25), rapid(u"Over", 50, 30), Item(u"Nowhere")},
           u"Item 3, Nowhere: ", u"Nowhere"},
          {"a layer that does not exist",
           {rapid(u"Over", 50, 25), Item(u"Follow RUN", {{u"Layer", 12, true}})}, u"Item 2, Follow RUN: ",
           u"Layer 12 is no layer: choose one of the layers 1 to 10."},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos(post);
        // The stock: 100 long and 40 across, or 100 in radius and 20 thick;
        std::vector<oITMItem> program = c.program;
        // the positions are given along the profile and above it.
        for (oITMItem& item : program) {
          if (!face || item.Name != u"Rapid") continue;
          std::swap(item.CL[0].Value, item.CL[1].Value);
        }
        const Generated g = Generate(program, Layers({Line(-5, 25, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 105, 25)}),
                                     u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                     {inch, face, face ? oWHCad{100, 20} : oWHCad{100, 40}});
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const String& why = g.Result.ErrorText;
        EXPECT_TRUE(why.starts_with(c.subject)) << ToUtf8(why);
        EXPECT_NE(why.find(c.reason), String::npos) << ToUtf8(why);
        ASSERT_FALSE(g.Lines.empty());
        if (String(c.subject) != u"Item 3, Nowhere: ") {
          EXPECT_EQ(g.Lines.back(), u"Compilation error - " + why) << Listing(g.Lines);
        }
      }
    }
  }
}

// A drill no narrower than the stock is the item's own fault, whatever its
// macro writes: it is refused before any line of the item is written or
// read, ahead of a fault of a line the macro would meet first (a way line
// that names no point, a variable nothing publishes) and whether or not the
// macro asks the material anything before its end.
TEST(NCFaults, ADrillTooWideIsRefusedBeforeAnyLineOfItsItem) {
  const std::string post =
      "Number N\nBeginVar\nWayZ>4.5\nWayX>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%\n#(<Inch>;=;1){G20}ELSE{G21}\nG18 G90 G95 G08\nEnd\n"
      "BeginMacro\nEndCode\nM30\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n";
  const struct Case {
    const char* what;
    const char* body;   // after the item's first line, "(WIDE DRILL)"
  } cases[] = {
      {"a way line that names no point", "<WayTo> Z<DrR>\nG00 X0\n"},
      {"a variable nothing publishes", "G00 Z<Nowhere>\n"},
      {"the way home", "<WayHome>\n"},
      {"plain lines", "G00 Z<DrR>\nG00 X0\nG98 G83 X0 Z<DrZ> R<DrR> Q3 F0.1\nG80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos(post + "BeginMacro\nDrill\n(WIDE DRILL)\n" + c.body + "End\n");
    oITMItem drill = Item(u"Drill", {{u"DrR", 105}, {u"DrZ", 50}, {u"DrD", 50}});
    drill.Caption = u"Wide drill";
    const Generated g = Generate({drill}, Layers(Flat(15)), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                 {false, false, oWHCad{100, 40}});
    ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
    EXPECT_EQ(ToUtf8(g.Result.ErrorText),
              "Item 1, Wide drill: the drill's diameter of 50.0000 mm is not smaller than the stock's diameter of "
              "40.0000 mm: it would leave no wall around its hole; give the item a narrower drill (Drill diameter) "
              "or the drawing a thicker stock.");
    EXPECT_EQ(g.Lines, (std::vector<String>{u"%", u"G21", u"G18 G90 G95 G08", u"Compilation error - " + g.Result.ErrorText}))
        << Listing(g.Lines);
  }
}
