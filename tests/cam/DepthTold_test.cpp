// The depth a refusal tells is the thickness of the layer the feed takes,
// measured as the depth rule measures it (from the run's path), not the
// height of a face the feed runs down or of the wall it meets. Each job's
// layer is worked out here from the drawing and the passes before it: the
// allowance the roughing left standing, as thick as the outline draws it.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CaseDrawings.h"
#include "NCTestSupport.h"

using namespace nc_test;

namespace {

// The depth a refusal tells, in millimetres (an inch listing's depth
// times 25.4); NaN where it tells none.
double DepthTold(const std::string& why, bool inch) {
  const std::string words = "a feed move cuts ";
  const size_t at = why.find(words);
  if (at == std::string::npos) return std::nan("");
  char* end = nullptr;
  const double depth = std::strtod(why.c_str() + at + words.size(), &end);
  const std::string unit = inch ? " in deep" : " mm deep";
  if (std::string(end).rfind(unit, 0) != 0) return std::nan("");
  return inch ? depth * 25.4 : depth;
}

}  // namespace

// Jobs built in code, each roughed along its outline and then finished:
// the finish meets an allowance the roughing left, and is refused with
// that allowance's thickness, in either unit, from either end.
TEST(DepthTold, IsTheLayerTheFeedTakesNotTheHeightOfTheFace) {
  struct Row {
    const char* what;
    bool face;
    double length, top;   // the stock along the profile and its height (a radius, or a thickness)
    std::vector<std::pair<double, double>> part, outline;
    double roughing;       // the roughing passes' depth
    const char* maxDepth;  // the post's (none: as shipped, 5)
    double layer;          // the layer the finish takes, in millimetres
  };
  const Row rows[] = {
      // A shoulder from Ø36 down to Ø24 at Z60, 5.5 mm of face allowance in
      // front of it (0.5 on the diameters): the finish down the face, or
      // along Ø24 into it, takes the allowance, 5.5 thick, not the face's
      // 6 mm.
      {"a 5.5 mm face allowance on a shoulder",
       false, 100, 20,
       {{5, 21}, {5, 18}, {60, 18}, {60, 12}, {100, 12}, {103, 14}},
       {{5, 21}, {5, 18.5}, {65.5, 18.5}, {65.5, 12.5}, {100, 12.5}, {103, 14.5}},
       2.5, nullptr, 5.5},
      // A Ø34 bar's end face with 1 mm in front of it (0.5 on the diameter)
      // and a depth of cut of 0.5: the finish takes the millimetre, not
      // the end face's 17 mm.
      {"a 1 mm end-face allowance, Ø34",
       false, 101, 20,
       {{0, 21}, {0, 17}, {100, 17}, {100, 0}, {103, 1}},
       {{0, 21}, {0, 17.5}, {101, 17.5}, {101, 0}, {104, 1}},
       0.5, "0.5", 1},
      {"a 1 mm end-face allowance, Ø17",
       false, 101, 10,
       {{0, 11}, {0, 8.5}, {100, 8.5}, {100, 0}, {103, 1}},
       {{0, 11}, {0, 9}, {101, 9}, {101, 0}, {104, 1}},
       0.5, "0.5", 1},
      // Face turning: a disc's rim at radius 100, 10 high, with 2 mm beyond
      // it (0.5 on the face), and a depth of cut of 1: the finish takes
      // the 2 mm ring, not the rim's 10.
      {"a 2 mm rim allowance, face turning",
       true, 105, 20,
       {{0, 21}, {0, 10}, {100, 10}, {100, 0}, {103, 1}},
       {{0, 21}, {0, 10.5}, {102, 10.5}, {102, 0}, {105, 1}},
       1, "1", 2},
  };
  for (const Row& r : rows)
    for (const char16_t* run : {u"Contour left to right", u"Contour right to left"})
      for (const bool inch : {false, true}) {
        SCOPED_TRACE(std::string(r.what) + ", " + ToUtf8(run) + (inch ? ", inches" : ""));
        TCamTempFolder folder;
        nc_cases::LoadShippedPost(folder, r.maxDepth);
        const double k = inch ? 1 / 25.4 : 1;
        const oLCObject outline = Scaled(Polyline(r.outline), k);
        std::vector<oITMItem> program{FromCatalogue(u"Program setup")};
        for (const oITMItem& pass : RoughingPasses(outline, r.top * k, r.roughing * k, r.face)) program.push_back(pass);
        program.push_back(FromCatalogue(run, {{u"Tool", 2}}));
        const oWHCad stock = r.face ? oWHCad{r.length * k, r.top * k} : oWHCad{r.length * k, 2 * r.top * k};
        const oMyPoint reference{(r.length + 20) * k, (r.top + (r.face ? 20 : 15)) * k};
        const Generated g = Generate(program, Layers(Scaled(Polyline(r.part), k), outline), u"/parts/job.dw1", u"1",
                                     {}, reference, TDrawingMode(inch, r.face, stock));
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        // To the model's grid (a hundredth of a millimetre) and the
        // listing's last digit.
        EXPECT_NEAR(DepthTold(why, inch), r.layer, 0.012) << why;
      }
}

// Saved jobs, opened as the programming centre opens them, in their own
// unit and turned into inches (the program with the drawing), where the
// depth is told in inches: to the listing's last digit, half a
// ten-thousandth of an inch.
// - A selection from Z84 to Z50 after roughing to an outline 0.5 mm over
//   the part: it ends at the face from Ø46 down to Ø36, under the face's
//   allowance, which stands from Ø36 up to the outline's Ø47 (5.5 above
//   the path's end) and no higher: 5.5 mm.
// - The same bar never roughed, finished by two tools with X leading: tool
//   A's outline lies at Ø24.4 along most of the part, under the Ø50 bar:
//   12.8 mm.
TEST(DepthTold, ASavedJobIsToldTheLayerItsFeedTakes) {
  struct Row {
    const char* file;
    const char* chuck;
    bool unroughed;   // the job's roughing passes taken out
    double layer;
  };
  const Row rows[] = {
      {"selection-face-allowance.dw1", "Three-jaw chuck 160", false, 5.5},
      {"two-tools-x-leading.dw1", "Three-jaw chuck 160", true, 12.8},
  };
  for (const Row& r : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(r.file) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const nc_cases::CaseDrawing job = nc_cases::OpenCase(r.file, r.chuck, nullptr, inch);
      ASSERT_EQ(job.inch, inch);
      if (r.unroughed)
        std::erase_if(CamData.UserProgram, [](const oITMItem& item) { return item.Caption == u"Roughing pass"; });
      const Generated g = nc_cases::CompileCase(job);
      ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_NEAR(DepthTold(why, inch), r.layer, inch ? 0.00005 * 25.4 + 1e-9 : 1e-4) << why;
    }
}
