// A feed the check finds too deep: the depth a refusal tells is the
// thickness of the layer the feed takes, measured from the run's path as
// the depth rule measures it, and what it tells the user to change names
// an item that takes that layer. Each advice is followed word for word
// (the item, the parameter or the outline it names changed as a user
// would change it) and the job compiled again: it compiles, and the
// interpreter reads the listing to its end.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "NCTestSupport.h"
#include "cam/Setup.h"
#include "cam/UserPrograms.h"
#include "classlib/Lists.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"

using namespace nc_test;

namespace {

// The shipped post-processor, its header's MaxDepth given (0: as shipped):
// a copy of its definition file with only that line changed.
void LoadShippedPost(const TCamTempFolder& folder, double maxDepth) {
  const std::string dir = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/";
  if (maxDepth == 0) {
    LoadDefaultPost();
    return;
  }
  std::ifstream in(dir + "ISOLathe.pos", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::ostringstream line;
  line << "MaxDepth " << maxDepth;
  const std::string changed = std::regex_replace(text, std::regex("\nMaxDepth [^\r\n]*"), "\n" + line.str());
  ASSERT_NE(changed, text);
  CamData = TCamData();
  LoadItmFile(FromUtf8(dir + "ISOLathe.itm"));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(folder.Write("ISOLathe.pos", changed));
  ParsePostProcessor();
  ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
}

// A drawing of tests/fixtures/cam/cases/ opened as the programming centre
// opens it: the drawing and its first program from the file, the chuck
// chosen in the preferences, the setup built from the drawing and the post.
struct CaseFile {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc;
  String path;
  CaseFile(const std::string& file, const char* chuck) {
    path = FromUtf8(std::string(KESTRANE_FIXTURES) + "/cam/cases/" + file);
    LoadOutlineFile(setup.Spindle, FromUtf8(std::string(KESTRANE_SOURCE_DIR) + "/program/System/data/spindle.dat"));
    Integer chosen = -1;
    for (size_t i = 0; i < setup.Spindle.Objects.size(); ++i)
      if (ToUtf8(setup.Spindle.Objects[i].Name) == chuck) chosen = static_cast<Integer>(i);
    EXPECT_GE(chosen, 0) << "no chuck " << chuck;
    SelectOutline(setup.Spindle, chosen);
    dc = std::make_unique<TDrawCurve>(&setup, nullptr, 300, 100, 800, 600, false, 0);
    bool inch = false;
    dc->LoadFromFile(path, inch);
    setup.Inch = inch;
    LoadUserProgList(path);
    LoadUserProg(0, path);
  }
  Generated Compile() const {
    TDrawingMode mode(setup.Inch, dc->CelniSoustruzeni, dc->WHCad);
    mode.Spindle = setup.Spindle.Vertices;
    mode.SpindleName = setup.Spindle.Name;
    mode.SpindleFault = setup.Spindle.Fault;
    const machining::Setup built = machining::BuildSetup(mode, dc->ReferencniBod);
    TStringList out;
    Generated g;
    g.Result = CompileProgram(out, dc->LCObjects, path, u"1", {}, built);
    for (Integer i = 0; i < out.Count(); ++i) g.Lines.push_back(out.Strings(i));
    return g;
  }
  machining::ZX Home() const {
    const oMyPoint& r = dc->ReferencniBod;
    return dc->CelniSoustruzeni ? machining::ZX{double(r.y), double(r.x)} : machining::ZX{double(r.x), double(r.y)};
  }
};

// The number a refusal writes right after `words`; NaN where it has none.
double NumberAfter(const std::string& why, const std::string& words) {
  const size_t at = why.find(words);
  if (at == std::string::npos) return std::nan("");
  return std::atof(why.c_str() + at + words.size());
}

void ExpectCompilesAndReads(const Generated& g, machining::ZX home) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  if (interpreter::Program().empty()) return;
  const interpreter::Result read = interpreter::Run(g.Lines, home);
  EXPECT_TRUE(read.ok) << read.error;
}

}  // namespace

// A semi-finish from a 1 mm face allowance and 0.3 mm on the diameter to
// 0.5 and 0.15, then the finish, with MaxDepth 0.5: no layer thicker than
// 0.5 stands before either run, and the corner of the allowance the run
// turns round (0.5 along the face, 0.15 above the diameter) is no deeper
// than the face's: the job compiles.
TEST(DeepCuts, ASemiFinishLeavesTheFinishNoLayerThickerThanTheBound) {
  TCamTempFolder folder;
  LoadShippedPost(folder, 0.5);
  const CaseFile job("semifinish-face-allowance.dw1", "Three-jaw chuck 160");
  ExpectCompilesAndReads(job.Compile(), job.Home());
}

namespace {

// A polyline through points (u, h) in drawing terms, in millimetres.
oLCObject Polyline(const std::vector<std::pair<double, double>>& points) {
  oLCObject l;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    l.push_back(Line(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second));
  return l;
}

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
    double maxDepth;   // 0: as shipped (5)
    Job job;           // without its finish
  };
  // A 1 mm end-face allowance roughed on a bar, the stock ending at the
  // outline's end face; a near-net disc whose face stands 8 above the
  // part, a millimetre beyond its rim. Each refused either way.
  const Case cases[] = {
      {"an end-face allowance on a bar",
       0.5,
       {false, 101, 20,
        Layers(Polyline({{0, 21}, {0, 17}, {100, 17}, {100, 0}, {103, 1}}),
               Polyline({{0, 21}, {0, 17.5}, {101, 17.5}, {101, 0}, {104, 1}})),
        passes(u"Roughing pass", u"StockD", 40, 0.5, 5)}},
      {"a near-net disc 8 above the part, face turning",
       0,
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
