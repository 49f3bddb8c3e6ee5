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

}  // namespace
