// A feed the check finds too deep: the depth a refusal tells is the
// thickness of the layer the feed takes, measured from the run's path as
// the depth rule measures it, and what it tells the user to change names
// an item that takes that layer. Each advice is followed word for word
// (the item, the parameter or the outline it names changed as a user
// would change it) and the job compiled again: it compiles, and the
// interpreter reads the listing to its end.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaseDrawings.h"

using namespace nc_cases;

namespace {

// The number a refusal writes right after `words`; NaN where it has none.
double NumberAfter(const std::string& why, const std::string& words) {
  const size_t at = why.find(words);
  if (at == std::string::npos) return std::nan("");
  return std::atof(why.c_str() + at + words.size());
}

}  // namespace

// A semi-finish from a 1 mm face allowance and 0.3 mm on the diameter to
// 0.5 and 0.15, then the finish, with MaxDepth 0.5: no layer thicker than
// 0.5 stands before either run, and the corner of the allowance the run
// turns round (0.5 along the face, 0.15 above the diameter) is no deeper
// than the face's: the job compiles.
TEST(DeepCuts, ASemiFinishLeavesTheFinishNoLayerThickerThanTheBound) {
  TCamTempFolder folder;
  LoadShippedPost(folder, "0.5");
  const CaseDrawing job = OpenCase("semifinish-face-allowance.dw1", "Three-jaw chuck 160");
  ExpectCompilesAndReads(CompileCase(job), job.Home());
}

namespace {

// A job built in code, in millimetres, drawing terms (u along the profile,
// h its height).
struct Job {
  bool face = false;
  double length = 0, top = 0;    // the stock along the profile, and its height (a radius, or a thickness)
  oLCObjects layers;
  std::vector<oITMItem> program;
  Generated Compile() const {
    const oWHCad stock = face ? oWHCad{length, top} : oWHCad{length, 2 * top};
    // The reference point: in face turning the drawing's x is the radius
    // and its y the Z.
    const oMyPoint reference = face ? oMyPoint{length + 20, top + 20} : oMyPoint{length + 20, top + 15};
    return Generate(program, layers, u"/parts/job.dw1", u"1", {}, reference, TDrawingMode(false, face, stock));
  }
  machining::ZX Home() const {
    return face ? machining::ZX{top + 20, length + 20} : machining::ZX{length + 20, top + 15};
  }
};

}  // namespace

// A feed refused as too deep where it meets the stock left beyond the
// part's end is told to run the item from the other end (left to right)
// only where it comes from that end; one that already runs left to right
// is told to face that stock off, or to raise MaxDepth. An advice to run
// from the other end, followed word for word (the item changed to the
// other direction), compiles or is refused without that advice.
TEST(DeepCuts, OnlyAnItemFromTheOtherEndIsToldToRunFromTheOtherEnd) {
  using Program = std::vector<oITMItem>;
  LoadDefaultPost();
  auto passes = [](const char16_t* item, const char16_t* stock, double at, double depth, int count) {
    Program p{FromCatalogue(u"Program setup")};
    for (int n = 1; n <= count; ++n) p.push_back(FromCatalogue(item, {{stock, at}, {u"Pass", n}, {u"Depth", depth}}));
    return p;
  };
  const char16_t* const leftToRight = u"Contour left to right";
  const char16_t* const rightToLeft = u"Contour right to left";
  struct Case {
    const char* what;
    const char* maxDepth;   // none: as shipped (5)
    Job job;           // without its finish
  };
  // A 1 mm end-face allowance roughed on a bar, the stock ending at the
  // outline's end face; a near-net disc whose face stands 8 above the
  // part, a millimetre beyond its rim. Each refused either way.
  const Case cases[] = {
      {"an end-face allowance on a bar",
       "0.5",
       {false, 101, 20,
        Layers(Polyline({{0, 21}, {0, 17}, {100, 17}, {100, 0}, {103, 1}}),
               Polyline({{0, 21}, {0, 17.5}, {101, 17.5}, {101, 0}, {104, 1}})),
        passes(u"Roughing pass", u"StockD", 40, 0.5, 5)}},
      {"a near-net disc 8 above the part, face turning",
       nullptr,
       {true, 101, 20, Layers(Polyline({{0, 21}, {0, 12}, {100, 12}, {100, 0}, {103, 1}})), {}}},
  };
  int told = 0;
  for (const Case& c : cases)
    for (const char16_t* run : {leftToRight, rightToLeft}) {
      SCOPED_TRACE(std::string(c.what) + ", " + ToUtf8(run));
      TCamTempFolder folder;
      LoadShippedPost(folder, c.maxDepth);
      Job job = c.job;
      job.program.push_back(FromCatalogue(run, {{u"Tool", 2}}));
      const Generated g = job.Compile();
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      if (why.find("run the item from the other end (left to right)") == std::string::npos) {
        EXPECT_NE(why.find("MaxDepth"), std::string::npos) << why;
        continue;
      }
      EXPECT_EQ(ToUtf8(run), ToUtf8(rightToLeft)) << why;
      ++told;
      job.program.back() = FromCatalogue(leftToRight, {{u"Tool", 2}});
      const Generated followed = job.Compile();
      const std::string then = ToUtf8(followed.Result.ErrorText);
      if (followed.Result.Complete) ExpectCompilesAndReads(followed, job.Home());
      else EXPECT_EQ(then.find("from the other end"), std::string::npos) << then;
    }
  // Both items from the right come from the part's end through that stock.
  EXPECT_EQ(told, 2);
}

// A finish from the right on a near-net disc (Ø202 × 21, the part's face
// 8 lower, its rim at Ø200) leads in through the millimetre of stock
// beyond the rim, 20 high, and goes on to face the 8 mm layer off: the
// depth it is told is that layer's, as the run's path takes it, not the
// height of the ring the lead-in meets.
TEST(DeepCuts, TheDepthToldBeyondThePartsEndIsTheLayerTheRunTakes) {
  LoadDefaultPost();
  Job job{true, 101, 20, Layers(Polyline({{0, 21}, {0, 12}, {100, 12}, {100, 0}, {103, 1}})),
          {FromCatalogue(u"Contour right to left", {{u"Tool", 2}})}};
  const Generated g = job.Compile();
  ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
  const std::string why = ToUtf8(g.Result.ErrorText);
  EXPECT_NEAR(NumberAfter(why, "a feed move cuts "), 8, 2e-4) << why;
  EXPECT_NE(why.find("beyond the part's end at diameter 200, 20.0000 mm high there"), std::string::npos) << why;
}
