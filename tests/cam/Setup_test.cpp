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
