// Jobs as the program saved them: a drawing file with its CAM program
// "Job" inside, opened as the programming centre opens it (the drawing,
// that program, the chuck chosen in the preferences, the setup built from
// the drawing and the post), compiled, and the listing read by a real
// G-code interpreter.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaseDrawings.h"

using namespace nc_cases;

namespace {

// Whatever takes the stock beyond the part's end (a pass along an outline
// that ends past it, a feed down an outline's end face, a two-tool run's
// tool A as well as tool X) leaves the model holding it taken, in either
// unit, and the ways are planned against that same stock: a later run is
// not refused for a stub the passes took, nor sent by a way of its own
// through one the check still holds.
TEST(SavedJobs, TheStockBeyondThePartsEndIsWhatThePassesLeft) {
  struct Case {
    const char* file;
    const char* chuck;
    const char* maxDepth;   // the post's, where lifted
  };
  const Case cases[] = {
      // Roughed to an outline 1 mm over the part, then on one 0.5 mm over
      // it, then finished; the same drawn in inches.
      {"nested-semifinish.dw1", "Three-jaw chuck 160", nullptr},
      {"nested-semifinish-inch.dw1", "Three-jaw chuck 160", nullptr},
      // Roughed, then finished by two tools, either leading.
      {"two-tools-x-leading.dw1", "Three-jaw chuck 160", nullptr},
      {"two-tools-a-leading.dw1", "Three-jaw chuck 250", nullptr},
      // Finished left to right down the end face to the axis, grooved and
      // parted off, in inches.
      {"inch-shaft-left-to-right.dw1", "Three-jaw chuck 160", nullptr},
      // Finished left to right down the end face, then right to left.
      {"six-metre-shaft.dw1", nullptr, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TCamTempFolder dir;
    LoadShippedPost(dir, c.maxDepth);
    const CaseDrawing job = OpenCase(c.file, c.chuck, u"Job");
    ExpectCompilesAndReads(CompileCase(job), job.Home());
  }
}

// The number after `words` in a text, NaN where none follows.
double NumberAfter(const std::string& text, const std::string& words) {
  const size_t at = text.find(words);
  return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + words.size());
}

// A bar never roughed, finished by two tools with X leading: tool A, on
// the outline 0.2 mm over the part, cuts the whole bar down to it, and it
// is refused there. Its feed down its outline's end face takes the stub
// beyond the part's end, as tool X's takes it: the lead-out beside the
// axis after it finds nothing standing there.
TEST(SavedJobs, AnUnroughedBarIsRefusedWhereToolACutsNotBesideTheAxis) {
  TCamTempFolder dir;
  LoadShippedPost(dir);
  const CaseDrawing job = OpenCase("two-tools-x-leading.dw1", "Three-jaw chuck 160", u"Job");
  std::vector<oITMItem> unroughed;
  for (const oITMItem& item : job.program)
    if (item.Caption != u"Roughing pass") unroughed.push_back(item);
  ASSERT_EQ(unroughed.size() + 5, job.program.size());
  const Generated g = CompileCase(job, unroughed);
  ASSERT_FALSE(g.Result.Complete);
  const std::string why = ToUtf8(g.Result.ErrorText);
  EXPECT_NE(why.find("Two tools, X leading: tool A: a feed move cuts"), std::string::npos) << why;
  // The bar is Ø50; tool A's outline Ø24.4 along most of it, Ø20.2 at
  // its end face. Beside the axis the bar's whole radius stood.
  const size_t line = why.find("in the line \"");
  ASSERT_NE(line, std::string::npos) << why;
  const double depth = NumberAfter(why, "cuts "), a = NumberAfter(why.substr(line), " A");
  EXPECT_GT(depth, 5) << why;
  EXPECT_LT(depth, 15) << why;
  EXPECT_GT(a, 20) << why;
}

// The same job in either unit is planned the same: read by the
// interpreter, its moves and tool A's A words alike to the listing's last
// digit.
// - "Two tools, A leading" with tool A 8 mm behind, and the ways before
//   and after it.
// - A selection from Z84 to Z50 that ends at the foot of a face (MaxDepth
//   raised so that it compiles): in inches its End lies a rounding error
//   beside the face's Z, and it still stops at the foot, not up the face.
TEST(SavedJobs, AJobIsPlannedTheSameInEitherUnit) {
  if (interpreter::Program().empty()) return;
  struct Row {
    const char* file;
    const char* chuck;
    const char* maxDepth;
  };
  const Row rows[] = {
      {"two-tools-a-leading.dw1", "Three-jaw chuck 250", nullptr},
      {"two-tools-x-leading.dw1", "Three-jaw chuck 160", nullptr},
      {"selection-face-allowance.dw1", "Three-jaw chuck 160", "6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    TCamTempFolder dir;
    LoadShippedPost(dir, row.maxDepth);
    std::vector<machining::ZX> ends[2];
    std::vector<double> words[2];
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(inch ? "inches" : "millimetres");
      const CaseDrawing job = OpenCase(row.file, row.chuck, u"Job", inch);
      ASSERT_EQ(job.inch, inch);
      const Generated g = CompileCase(job);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const interpreter::Result r = interpreter::Run(g.Lines, job.Home());
      ASSERT_TRUE(r.ok) << r.error;
      // In millimetres; a move shorter than the listing's last digit (a
      // point written again in more digits) goes nowhere.
      const double k = inch ? 25.4 : 1;
      for (const machining::Move& m : r.moves)
        if (ends[inch].empty() || std::hypot(m.to.z * k - ends[inch].back().z, m.to.x * k - ends[inch].back().x) > 2e-3)
          ends[inch].push_back({m.to.z * k, m.to.x * k});
      // Tool A's diameters, as the A words write them.
      for (const String& line : g.Lines) {
        const std::string l = ToUtf8(line);
        const size_t at = l.find(" A");
        if (at != std::string::npos && l.find('(') == std::string::npos)
          words[inch].push_back(std::atof(l.c_str() + at + 2) * k);
      }
    }
    ASSERT_EQ(ends[0].size(), ends[1].size());
    int apart = 0;
    for (size_t i = 0; i < ends[0].size(); ++i)
      if (std::hypot(ends[0][i].z - ends[1][i].z, ends[0][i].x - ends[1][i].x) > 2e-3 && ++apart <= 5)
        ADD_FAILURE() << "move " << i << " ends at Z" << ends[0][i].z << " X" << ends[0][i].x << " in millimetres, Z"
                      << ends[1][i].z << " X" << ends[1][i].x << " in inches";
    ASSERT_EQ(words[0].size(), words[1].size());
    for (size_t i = 0; i < words[0].size(); ++i)
      if (std::fabs(words[0][i] - words[1][i]) > 4e-3 && ++apart <= 10)
        ADD_FAILURE() << "A word " << i << ": " << words[0][i] << " mm, " << words[1][i] << " mm in inches";
    EXPECT_EQ(apart, 0);
  }
}

// Two tools led by tool X, whose approach point (X51 at Z5) stands within
// the post's clearance (1 mm) of the Ø50 bar, 8 mm along from where the
// run begins (tool X at Z-3, tool A 8 mm on at the top of its outline's
// end face, 0.7 mm over the bar). Both come down at rapid beside where the
// run begins, tool A over its face at the clearance from the bar, so that
// the run's first feed takes it down by no more than that and through no
// air farther from the bar; in either unit. The moves as the interpreter
// reads them, tool A's height from its A words.
TEST(SavedJobs, ToolAComesDownOnTheWayToAnApproachPointNearTheBar) {
  if (interpreter::Program().empty()) return;
  const double clearance = 1;
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    TCamTempFolder dir;
    LoadShippedPost(dir);
    const CaseDrawing job = OpenCase("two-tools-x-leading.dw1", "Three-jaw chuck 160", u"Job", inch);
    const Generated g = CompileCase(job);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const interpreter::Result r = interpreter::Run(g.Lines, job.Home());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.a.size(), r.moves.size());
    const double k = inch ? 25.4 : 1;
    // The run's first feed: the first that moves tool A.
    size_t first = 0;
    while (first < r.moves.size() && !(r.moves[first].motion == 1 && first > 0 && r.a[first] != r.a[first - 1]))
      ++first;
    ASSERT_LT(first, r.moves.size());
    const double from = r.a[first - 1] / 2 * k, to = r.a[first] / 2 * k, bar = 25;
    EXPECT_LE(from - to, clearance + 0.05) << "tool A feeds down from radius " << from << " to " << to << " mm";
    EXPECT_GE(from - bar, clearance) << "tool A feeds down from radius " << from << " to " << to << " mm";
    EXPECT_LE(from - bar, clearance + 0.15) << "tool A feeds down from radius " << from << " to " << to << " mm";
    // It came there on a rapid of the way in, over its face at Z5, tool X
    // 8 mm behind it where the run begins, not at the approach point.
    const machining::Move& before = r.moves[first - 1];
    EXPECT_EQ(before.motion, 0);
    EXPECT_NEAR(before.to.z * k + 8, 5, 5e-3);
    EXPECT_NEAR(r.moves[first].to.z * k, -3, 2e-3);
  }
}

}  // namespace
