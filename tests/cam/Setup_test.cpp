// The setup a compilation and the backplot of its listing share: the post's
// header read once, in the listing's unit, and the reference point in
// machine terms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NCTestSupport.h"
#include "cam/Setup.h"

namespace {

using nc_test::LoadPos;

const std::string kVariables = "BeginVar\nEndZ>4.3\nEndX>4.4\nEnd\n";

TEST(Setup, ReadsThePostOnceInTheListingsUnit) {
  struct Case {
    const char* what;
    std::string header;     // before the variables and the macros
    std::string change;     // the ToolChange macro's lines ("": none)
    bool inch, face;
    double maxDepth, toolChange, fixtures, digit;
    bool onT;
  };
  const double none = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"millimetres, a change with M06 on the T word's line", "MaxDepth 2\nToolChangeClearance 8\nFixtureClearance 3\n",
       "M05\nT<Tool> M06\n", false, false, 2, 8, 3, 1e-3, false},
      {"inches, in front of a disc, a change on the T word", "MaxDepth 2.54\nToolChangeClearance 12.7\nFixtureClearance 25.4\n",
       "M05\nT<Tool>\n", true, true, 0.1, 0.5, 1, 1e-3, true},
      {"no depth bound; M06 on a line of its own", "", "T0202\nM6\n", false, false, none, 5, 1, 1e-3, false},
      {"M006 is M6", "", "T2 M006\n", false, false, none, 5, 1, 1e-3, false},
      {"M61 is not M6, a word glued to it is no T word", "", "T2 M61\nXT3\n", false, false, none, 5, 1, 1e-3, true},
      {"a T word glued to its neighbour is none", "", "M05T2\n", false, false, none, 5, 1, 1e-3, false},
      {"M6 right after the T word's number", "", "T2M06\n", false, false, none, 5, 1, 1e-3, false},
      {"no tool change at all", "", "", true, false, none, 5 / 25.4, 1 / 25.4, 1e-3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos("name P\n" + c.header + kVariables + "BeginMacro\nStartCode\n%\nEnd\n" +
            (c.change.empty() ? "" : "BeginMacro\nToolChange\n" + c.change + "End\n"));
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const machining::Setup s = machining::BuildSetup(TDrawingMode(c.inch, c.face, oWHCad{100, 40}), oMyPoint{30, 70});
    EXPECT_EQ(s.Unit, c.inch ? 25.4 : 1);
    EXPECT_EQ(s.MaxDepth, c.maxDepth);
    EXPECT_NEAR(s.ToolChangeClearance, c.toolChange, 1e-12);
    EXPECT_NEAR(double(s.FixtureClearance), c.fixtures, 1e-12);
    // The fewest decimals of EndX and EndZ.
    EXPECT_DOUBLE_EQ(s.Digit, c.digit);
    EXPECT_EQ(s.ToolChangeOnT, c.onT);
    EXPECT_EQ(s.RubClearance, c.inch ? 0.002 : 0.05);
    EXPECT_NEAR(s.RubLength, c.inch ? 1 / 25.4 : 1, 1e-12);
    // The drawing's point in machine terms: in face turning its x is the
    // machine's X.
    EXPECT_EQ(double(s.HomeZ), c.face ? 70 : 30);
    EXPECT_EQ(double(s.HomeX), c.face ? 30 : 70);
    // The stock as the model takes it: a bar's radius, a disc's thickness.
    EXPECT_EQ(s.StockLength, 100);
    EXPECT_EQ(s.StockTop, c.face ? 40 : 20);
    EXPECT_EQ(s.StockDiameter, c.face ? 200 : 40);
  }
}

// The header values the generator and its runs take from the setup, not
// from the post: the line numbers as stated, the thread's infeed angle,
// and the OCI step, a length in millimetres, turned into the listing's
// unit once (an inch drawing steps the same length, not 25.4 times more).
TEST(Setup, CarriesTheNumbersTheThreadAndTheOciStep) {
  struct Case {
    const char* what;
    std::string header;
    bool inch;
    bool numbered, first, last;
    const char16_t* letter;
    Integer start, step;
    double infeed, ociStep;
  };
  const Case cases[] = {
      {"the defaults, in millimetres", "", false, true, false, false, u"N", 10, 5, -1, 0.001},
      {"all stated, in inches",
       "Number N\nFirst#? Y\nLast#? Y\nLetter n\nSequence_N 100 10\nThreadInfeed 29.5\nDefOCI 2.54\n", true, false,
       true, true, u"n", 100, 10, 29.5, 0.1},
      {"the same step in millimetres", "DefOCI 2.54\nThreadInfeed 0\n", false, true, false, false, u"N", 10, 5, 0, 2.54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos("name P\n" + c.header + kVariables + "BeginMacro\nStartCode\n%\nEnd\n");
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const machining::Setup s = machining::BuildSetup(TDrawingMode(c.inch, false, oWHCad{100, 40}), oMyPoint{});
    EXPECT_EQ(s.Numbered, c.numbered);
    EXPECT_EQ(s.NumberFirst, c.first);
    EXPECT_EQ(s.NumberLast, c.last);
    EXPECT_EQ(s.NumberLetter, String(c.letter));
    EXPECT_EQ(s.NumberStart, c.start);
    EXPECT_EQ(s.NumberStep, c.step);
    EXPECT_EQ(s.ThreadInfeed, c.infeed);
    EXPECT_NEAR(s.OCIStep, c.ociStep, 1e-15);
    // A length in millimetres in the listing's unit, and a refusal's words
    // in it.
    EXPECT_NEAR(double(s.InUnit(2.54L)), c.inch ? 0.1 : 2.54, 1e-15);
    EXPECT_EQ(s.Words().Inch, c.inch);
    EXPECT_EQ(s.Words().Unit, s.Unit);
  }
}

// A post that declares neither coordinate writes five decimals; a drawing
// with no stock to model leaves its top at nothing.
TEST(Setup, FallsBackWhereThePostOrTheDrawingSaysNothing) {
  LoadPos("name P\nBeginMacro\nStartCode\n%\nEnd\n");
  for (const oWHCad& stock : {oWHCad{0, 40}, oWHCad{100, 0}}) {
    const machining::Setup s = machining::BuildSetup(TDrawingMode(false, false, stock), oMyPoint{});
    EXPECT_DOUBLE_EQ(s.Digit, 1e-5);
    EXPECT_EQ(s.StockTop, 0);
  }
}

}  // namespace
