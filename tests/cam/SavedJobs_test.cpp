// Jobs as the program saved them: a drawing file with its CAM program
// "Job" inside, opened as the programming centre opens it (the drawing, its
// first program, the chuck chosen in the preferences, the setup built from
// the drawing and the post), compiled, and the listing read by a real
// G-code interpreter.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "NCTestSupport.h"
#include "cam/UserPrograms.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"

using namespace nc_test;

namespace {

const std::string kCases = KESTRANE_FIXTURES "/cam/cases/";

// A saved job: the drawing, its program, and the compilation's inputs.
struct SavedJob {
  std::unique_ptr<TDrawSetup> setup = std::make_unique<TDrawSetup>();
  std::unique_ptr<TDrawCurve> dc;
  std::vector<oITMItem> program;
  TDrawingMode mode;
  bool inch = false;

  Generated Compile(const std::vector<oITMItem>& items) const {
    return Generate(items, dc->LCObjects, u"/parts/job.dw1", u"1", {}, dc->ReferencniBod, mode);
  }
  Generated Compile() const { return Compile(program); }
  machining::ZX Home() const { return {double(dc->ReferencniBod.x), double(dc->ReferencniBod.y)}; }
};

// The shipped post, or the shipped post with its header's MaxDepth line
// alone changed (written into `dir`), and its catalogue.
void LoadPost(const TCamTempFolder& dir, const char* maxDepth) {
  const std::string shipped = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/";
  if (!maxDepth) {
    LoadDefaultPost();
    return;
  }
  std::ifstream in(shipped + "ISOLathe.pos", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string pos = text.str();
  const size_t at = pos.find("\nMaxDepth ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = pos.find_first_of("\r\n", at + 1);
  pos.replace(at + 1, end - at - 1, std::string("MaxDepth ") + maxDepth);
  CamData = TCamData();
  LoadItmFile(FromUtf8(shipped + "ISOLathe.itm"));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(dir.Write("ISOLathe.pos", pos));
  ParsePostProcessor();
}

// Opens the case file with the post loaded and the chuck of that name
// chosen (none: nullptr). `toInch` turns a millimetre drawing and its
// program into inches, as the drawing's unit switched over would.
SavedJob Open(const char* file, const char16_t* chuck, bool toInch = false) {
  SavedJob job;
  const String path = FromUtf8(kCases + file);
  job.dc = std::make_unique<TDrawCurve>(job.setup.get(), nullptr, 100, 40, 800, 600, false, 0);
  bool inch = false;
  job.dc->LoadFromFile(path, inch);
  LoadUserProgList(path);
  const Integer k = FindUserProg(u"Job");
  EXPECT_GE(k, 0) << file;
  if (k < 0) return job;
  LoadUserProg(k, path);
  const bool programInch = CamData.UserProgramUnit < 0 ? inch : CamData.UserProgramUnit != 0;
  if (toInch && !inch) {
    job.dc->MMToInch();
    inch = true;
  }
  ConvertParameterUnits(CamData.UserProgram, programInch, inch);
  job.program = CamData.UserProgram;
  job.setup->Inch = job.inch = inch;
  job.mode = TDrawingMode(inch, job.dc->CelniSoustruzeni, job.dc->WHCad);
  if (chuck) {
    oSpindle set;
    LoadOutlineFile(set, FromUtf8(KESTRANE_SOURCE_DIR "/program/System/data/spindle.dat"));
    for (const oObject& o : set.Objects)
      if (o.Name == chuck) {
        job.mode.Spindle = o.vertices;
        job.mode.SpindleName = o.Name;
      }
    EXPECT_FALSE(job.mode.Spindle.empty()) << ToUtf8(chuck);
  }
  return job;
}

// The listing is complete and the interpreter reads it to its end.
void ExpectCompilesClean(const SavedJob& job, const Generated& g) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  if (interpreter::Program().empty()) return;
  const interpreter::Result r = interpreter::Run(g.Lines, job.Home());
  EXPECT_TRUE(r.ok) << r.error;
}

// Whatever takes the stock beyond the part's end (a pass along an outline
// that ends past it, a feed down an outline's end face, a two-tool run's
// tool A as well as tool X) leaves the model holding it taken, in either
// unit, and the ways are planned against that same stock: a later run is
// not refused for a stub the passes took, nor sent by a way of its own
// through one the check still holds.
TEST(SavedJobs, TheStockBeyondThePartsEndIsWhatThePassesLeft) {
  struct Case {
    const char* file;
    const char16_t* chuck;
    const char* maxDepth;   // the post's, where lifted
  };
  const Case cases[] = {
      // Roughed to an outline 1 mm over the part, then on one 0.5 mm over
      // it, then finished; the same drawn in inches.
      {"nested-semifinish.dw1", u"Three-jaw chuck 160", nullptr},
      {"nested-semifinish-inch.dw1", u"Three-jaw chuck 160", nullptr},
      // Roughed, then finished by two tools, either leading.
      {"two-tools-x-leading.dw1", u"Three-jaw chuck 160", nullptr},
      {"two-tools-a-leading.dw1", u"Three-jaw chuck 250", nullptr},
      // Finished left to right down the end face to the axis, grooved and
      // parted off, in inches.
      {"inch-shaft-left-to-right.dw1", u"Three-jaw chuck 160", nullptr},
      // Finished left to right down the end face, then right to left.
      {"six-metre-shaft.dw1", nullptr, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TCamTempFolder dir;
    LoadPost(dir, c.maxDepth);
    const SavedJob job = Open(c.file, c.chuck);
    ExpectCompilesClean(job, job.Compile());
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
  LoadPost(dir, nullptr);
  const SavedJob job = Open("two-tools-x-leading.dw1", u"Three-jaw chuck 160");
  std::vector<oITMItem> unroughed;
  for (const oITMItem& item : job.program)
    if (item.Caption != u"Roughing pass") unroughed.push_back(item);
  ASSERT_EQ(unroughed.size() + 5, job.program.size());
  const Generated g = job.Compile(unroughed);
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

// The same job in either unit is planned the same: "Two tools, A
// leading" with tool A 8 mm behind, and the ways before and after it,
// read by the interpreter, move alike to the listing's last digit.
TEST(SavedJobs, ATwoToolRunIsPlannedTheSameInEitherUnit) {
  if (interpreter::Program().empty()) return;
  TCamTempFolder dir;
  LoadPost(dir, nullptr);
  std::vector<machining::ZX> ends[2];
  std::vector<double> words[2];
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const SavedJob job = Open("two-tools-a-leading.dw1", u"Three-jaw chuck 250", inch);
    ASSERT_EQ(job.inch, inch);
    const Generated g = job.Compile();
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
      if (at != std::string::npos && l.find('(') == std::string::npos) words[inch].push_back(std::atof(l.c_str() + at + 2) * k);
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

}  // namespace
