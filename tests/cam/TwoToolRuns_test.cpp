// The lines of the two-tool runs: what each line tells of both tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "NCTestSupport.h"
#include "cam/ListingReader.h"

using namespace nc_test;
using machining::Move;
using machining::ZX;

namespace {

// Tool A moves along the profile with tool X on every line of a two-tool
// run, so every feed of the run says where tool A goes, also where its
// layer does not reach (it keeps its height there, told again): no feed
// drops the A word. Tool X's layer runs from Z0,
// tool A's from Z20, so that the tool A samples stands off its layer at
// one end of the run with the distance either way round, and either tool
// may walk. Read by the listing reader (each feed carries an A word) and
// by the interpreter (tool A stands where the reader puts it), in both
// units.
TEST(TwoToolRuns, EveryFeedSaysWhereToolAGoes) {
  for (const char16_t* caption : {u"Two tools, X leading", u"Two tools, A leading"})
    for (const double td : {10.0, -10.0})
      for (const bool inch : {false, true}) {
        SCOPED_TRACE(ToUtf8(caption) + ", tool distance " + std::to_string(td) + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const double k = inch ? 1 / 25.4 : 1;
        const oLCObject layerX = Polyline({{0, 25}, {0, 13}, {100, 13}, {105, 25}});
        const oLCObject layerA = Polyline({{20, 25}, {20, 15}, {100, 15}, {105, 25}});
        const Generated g =
            Generate({FromCatalogue(caption, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", td * k}})},
                     Layers(Scaled(layerX, k), Scaled(layerA, k)), u"/parts/p.dw1", u"1", {}, {130 * k, 30 * k},
                     {inch, false, oWHCad{100 * k, 36 * k}});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        const ZX start{130 * k, 30 * k};
        const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(false), td * k);
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        size_t feeds = 0;
        for (const Move& m : p.moves)
          if (m.motion != 0) {
            ++feeds;
            EXPECT_TRUE(m.second) << "no A word: " << m.line << "\n" << Listing(g.Lines);
          }
        EXPECT_GT(feeds, 100u);
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, start);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.moves.size(), p.moves.size()) << Listing(g.Lines);
        // The A word is a diameter, as X.
        for (size_t i = 0; i < p.moves.size(); ++i)
          if (p.moves[i].motion != 0) {
            EXPECT_NEAR(r.a[i], 2 * p.moves[i].aTo.x, 1e-4) << p.moves[i].line;
          }
      }
}

// Where the other tool's layer ends, in the order the run meets it, with a
// line climbing away across the profile (up the bar's face), that tool
// finishes the diameter beside the line to its foot, and climbs from
// there or steps off: a step from its last point on the diameter straight
// to the line's top would cut across the corner and leave the diameter's
// end unfinished. Tool X's layer a Ø26 journal from the face at Z0, tool
// A's a Ø30 one up to the face at Z100; the tools 10 apart either way,
// either tool walking, so that the run ends with the walked tool on past
// its layer's end or with the other tool passing out of its layer, in both
// units. The interpreter tells where each tool goes.
TEST(TwoToolRuns, TheOtherToolFinishesItsLayerToTheFootOfItsLastFace) {
  const struct Case {
    const char16_t* caption;
    double td;
    bool toolA;       // the other tool, whose layer ends in the climb
    double z, r;      // the climb's foot
  } cases[] = {
      {u"Two tools, A leading", -10, false, 0, 13},
      {u"Two tools, A leading", 10, false, 0, 13},
      {u"Two tools, X leading", -10, true, 100, 15},
      {u"Two tools, X leading", 10, true, 100, 15},
  };
  for (const Case& c : cases)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(ToUtf8(c.caption) + ", tool distance " + std::to_string(c.td) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      const oLCObject layerX = Polyline({{0, 25}, {0, 13}, {100, 13}, {105, 25}});
      const oLCObject layerA = Polyline({{0, 25}, {0, 15}, {100, 15}, {100, 25}});
      const Generated g =
          Generate({FromCatalogue(c.caption, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", c.td * k}})},
                   Layers(Scaled(layerX, k), Scaled(layerA, k)), u"/parts/p.dw1", u"1", {}, {130 * k, 30 * k},
                   {inch, false, oWHCad{100 * k, 36 * k}});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, {130 * k, 30 * k});
      ASSERT_TRUE(r.ok) << r.error;
      // The feed that brings the tool to the foot along the diameter, from
      // farther along it.
      bool reached = false;
      for (size_t i = 1; i < r.moves.size(); ++i) {
        const Move& m = r.moves[i];
        if (m.motion == 0) continue;
        auto at = [&](size_t j) {
          const Move& n = r.moves[j];
          return c.toolA ? ZX{n.to.z + c.td * k, r.a[j] / 2} : n.to;
        };
        const ZX from = at(i - 1), to = at(i);
        if (std::fabs(to.z - c.z * k) < 1e-3 * k && std::fabs(to.x - c.r * k) < 1e-3 * k &&
            std::fabs(from.x - c.r * k) < 1e-3 * k && std::fabs(from.z - c.z * k) > 1e-2 * k)
          reached = true;
      }
      EXPECT_TRUE(reached) << Listing(g.Lines);
    }
}

// The README's first part finished by two tools, X leading, after two
// roughing passes from the right: a Ø50 bar 100 long, the part a Ø40 step
// from Z70 to its right end, drawn from its approach point at Z-5 (X100).
// Over the bar's skin up to Z70 neither tool takes anything, so the run
// comes in beside the step: its way from the tool change goes there along
// Z from the reference point (Z120), not first to the approach point and
// back 75 mm. Its rapids before the first feed travel along Z no farther
// than from where the tools stood to where they feed from; in both units,
// as the interpreter reads them.
TEST(TwoToolRuns, TheWayInGoesWhereTheRunBeginsNotByTheApproachPoint) {
  if (interpreter::Program().empty()) return;
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    LoadDefaultPost();
    const double k = inch ? 1 / 25.4 : 1;
    const oLCObject part = Polyline({{-5, 50}, {0, 25}, {70, 25}, {70, 20}, {100, 20}, {105, 50}});
    const oLCObject outline = Polyline({{-5, 50}, {0, 25}, {70.5, 25}, {70.5, 20.5}, {100, 20.5}, {105, 50}});
    std::vector<oITMItem> program = RoughingPasses(Scaled(outline, k), 25 * k, 2 * k, false, true);
    program.push_back(FromCatalogue(u"Two tools, X leading", {{u"LayerX", 1}, {u"LayerA", 1}}));
    const ZX home{120 * k, std::sqrt(2 * 25.0 * 25.0) * k};
    const Generated g = Generate(program, Layers(Scaled(part, k), Scaled(outline, k)), u"/parts/p.dw1", u"1", {},
                                 {home.z, home.x}, {inch, false, oWHCad{100 * k, 50 * k}});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const interpreter::Result r = interpreter::Run(g.Lines, home);
    ASSERT_TRUE(r.ok) << r.error;
    // The two-tool run's first feed (the first that moves tool A), and the
    // rapids to it from the reference point's Z, where the tools are
    // changed.
    size_t first = 1;
    while (first < r.moves.size() && !(r.moves[first].motion != 0 && r.a[first] != r.a[first - 1])) ++first;
    ASSERT_LT(first, r.moves.size()) << Listing(g.Lines);
    size_t way = first;
    while (way > 0 && r.moves[way - 1].motion == 0 && std::fabs(r.moves[way - 1].to.z - home.z) > 1e-3 * k) --way;
    ASSERT_TRUE(way > 0 && way < first);
    double along = 0;
    for (size_t i = way; i < first; ++i) along += std::fabs(r.moves[i].to.z - r.moves[i].from.z);
    const double from = r.moves[way].from.z, to = r.moves[first].from.z;
    EXPECT_NEAR(to / k, 70, 0.1) << Listing(g.Lines);
    EXPECT_LE(along, std::fabs(to - from) + 1e-3 * k)
        << "from Z" << from / k << " to Z" << to / k << " along " << along / k << " mm\n" << Listing(g.Lines);
  }
}

}  // namespace

namespace {

// A face-turned two-tool run keeps both tools on their side of the axis.
// The tools stand the distance apart along the radius: the walked tool,
// following its layer in to where it begins (radius 5), would take the
// other tool, 5.3 nearer the axis, past it. It stops where the other
// reaches the axis instead, where what it leaves of its layer is taken
// already (facing passes along the outline went first): the listing has
// no X word below 0 and keeps tool A off the far side too, read by the
// interpreter. Where that part of the layer still stands under the stock,
// the run is refused, naming it and a tool distance that works. In both
// units.
TEST(TwoToolRuns, AFaceTurnedRunStopsWhereTheOtherToolReachesTheAxis) {
  const struct Case {
    const char16_t* caption;
    int layerX, layerA;
    double td;
    bool faced;           // facing passes along the outline (layer 2) first
    const char* refusal;  // its start; empty: compiles
  } cases[] = {
      {u"Two tools, A leading", 1, 2, 5.3, true, ""},
      {u"Two tools, X leading", 2, 1, -5.3, true, ""},
      {u"Two tools, A leading", 1, 2, 5.3, false,
       "Tool A would leave layer 2 unfinished between X10 and X10.6: there tool X, the tool distance nearer the axis, "
       "would run past the axis, to X-0.6, and cut the far side of the part. Make the tool distance 5 or shorter"},
      {u"Two tools, X leading", 2, 1, -5.3, false,
       "Tool X would leave layer 2 unfinished between X10 and X10.6: there tool A, the tool distance nearer the axis, "
       "would run past the axis, to X-0.6, and cut the far side of the part. Make the tool distance 5 or shorter"},
  };
  for (const Case& c : cases)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(ToUtf8(c.caption) + (c.faced ? ", faced first" : ", from the stock") + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      // The part's face at Z15 and the outline 1 above it, both from radius 5.
      const oLCObject part = Scaled(Polyline({{5, 25}, {5, 15}, {100, 15}, {105, 25}}), k);
      const oLCObject outline = Scaled(Polyline({{5, 25}, {5, 16}, {100, 16}, {105, 25}}), k);
      std::vector<oITMItem> program;
      if (c.faced) program = RoughingPasses(outline, 18 * k, 2 * k, true);
      program.push_back(FromCatalogue(c.caption, {{u"LayerX", c.layerX}, {u"LayerA", c.layerA}, {u"ToolDiferenc", c.td * k}}));
      const Generated g = Generate(program, Layers(part, outline), u"/parts/p.dw1", u"1", {}, {130 * k, 30 * k},
                                   {inch, true, oWHCad{100 * k, 18 * k}});
      if (*c.refusal) {
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        if (!inch) {
          EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
        EXPECT_NE(why.find(" would run past the axis, to X-"), std::string::npos) << why;
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      for (const String& l : g.Lines) EXPECT_EQ(l.find(u"X-"), String::npos) << ToUtf8(l);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, {30 * k, 130 * k});
      ASSERT_TRUE(r.ok) << r.error;
      // In the run (from its heading's sequence number on, as the
      // interpreter names each move's line) tool A stands the distance
      // further out along the radius than tool X.
      auto number = [](const std::string& l) {
        const size_t n = l.find('N');
        return n == std::string::npos ? -1 : std::atoi(l.c_str() + n + 1);
      };
      int heading = -1;
      for (const String& l : g.Lines)
        if (l.find(u"(TOOL ") != String::npos) heading = number(ToUtf8(l));
      ASSERT_GT(heading, 0);
      for (const Move& m : r.moves) {
        EXPECT_GE(m.to.x, -1e-4) << m.line;
        if (number(m.line) > heading) {
          EXPECT_GE(m.to.x + c.td * k, -1e-4) << "tool A: " << m.line;
        }
      }
    }
}

}  // namespace
