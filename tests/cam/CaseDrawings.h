#pragma once
// Drawings saved by the program with their CAM program inside, opened as
// the programming centre opens them: the drawing and a program from the
// file (its values in the drawing's unit), the chuck chosen by its name in
// the preferences, the shipped post-processor (a copy with its depth of cut
// changed where asked), the setup built from the drawing and the post.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CamTestFiles.h"
#include "Interpreter.h"
#include "NCTestSupport.h"
#include "cam/Setup.h"
#include "cam/UserPrograms.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"

namespace nc_cases {

using namespace nc_test;

struct CaseDrawing {
  std::unique_ptr<TDrawSetup> setup = std::make_unique<TDrawSetup>();
  std::unique_ptr<TDrawCurve> dc;
  bool inch = false;
  // The program opened, as CamData.UserProgram held it when opened.
  std::vector<oITMItem> program;
  TDrawingMode Mode() const {
    TDrawingMode mode{inch, dc->CelniSoustruzeni, dc->WHCad};
    mode.Spindle = setup->Spindle.Vertices;
    mode.SpindleName = setup->Spindle.Name;
    mode.SpindleFault = setup->Spindle.Fault;
    return mode;
  }
  // The setup the programming centre builds once for the compilation and
  // the backplot.
  machining::Setup Setup() const { return machining::BuildSetup(Mode(), dc->ReferencniBod); }
  machining::ZX Home() const {
    const oMyPoint& p = dc->ReferencniBod;
    return dc->CelniSoustruzeni ? machining::ZX{double(p.y), double(p.x)} : machining::ZX{double(p.x), double(p.y)};
  }
};

// The shipped post-processor with its header's MaxDepth line (the only one
// changed) set to `maxDepth` (none: as shipped), written into `folder`.
inline void LoadShippedPost(const TCamTempFolder& folder, const char* maxDepth = nullptr) {
  LoadDefaultPost();
  if (!maxDepth) return;
  std::ifstream in(KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string pos = text.str();
  const size_t at = pos.find("\nMaxDepth ");
  EXPECT_NE(at, std::string::npos) << "the shipped post has no MaxDepth line";
  if (at == std::string::npos) return;
  const size_t end = pos.find_first_of("\r\n", at + 1);
  pos.replace(at + 1, end - at - 1, std::string("MaxDepth ") + maxDepth);
  LoadPostProcessorFile(folder.Write("ISOLathe.pos", pos));
  ParsePostProcessor();
  EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
}

// The drawing `file` of tests/fixtures/cam/cases with the program of that
// name (none: the file's first) made the one to compile, and the chuck of
// that name (none: null or empty). `toInch` turns a millimetre drawing
// into inches, as switching the drawing's unit over does; the program then
// follows the drawing's unit, as the programming centre has it follow.
inline CaseDrawing OpenCase(const char* file, const char* chuck, const char16_t* program, bool toInch = false) {
  CaseDrawing c;
  c.dc = std::make_unique<TDrawCurve>(c.setup.get(), nullptr, 100, 40, 800, 600, false, 0);
  const String path = FromUtf8(std::string(KESTRANE_FIXTURES "/cam/cases/") + file);
  c.dc->LoadFromFile(path, c.inch);
  LoadUserProgList(path);
  const Integer k = program ? FindUserProg(program) : 0;
  EXPECT_GE(k, 0) << file << " holds no program " << ToUtf8(program ? program : u"");
  if (k >= 0) LoadUserProg(k, path);
  const bool programInch = CamData.UserProgramUnit < 0 ? c.inch : CamData.UserProgramUnit != 0;
  if (toInch && !c.inch) {
    c.dc->MMToInch();
    c.inch = true;
  }
  ConvertParameterUnits(CamData.UserProgram, programInch, c.inch);
  CamData.UserProgramUnit = c.inch ? 1 : 0;
  c.program = CamData.UserProgram;
  c.setup->Inch = c.inch;
  if (chuck && *chuck) {
    LoadOutlineFile(c.setup->Spindle, FromUtf8(KESTRANE_SOURCE_DIR "/program/System/data/spindle.dat"));
    Integer index = -1;
    for (size_t n = 0; n < c.setup->Spindle.Objects.size(); ++n)
      if (ToUtf8(c.setup->Spindle.Objects[n].Name) == chuck) index = Integer(n);
    EXPECT_GE(index, 0) << "no chuck " << chuck;
    SelectOutline(c.setup->Spindle, index);
  }
  return c;
}

// The drawing `file` with its first program (see above).
inline CaseDrawing OpenCase(const char* file, const char* chuck) { return OpenCase(file, chuck, nullptr); }

// The program `items` compiled on the case's drawing as the programming
// centre compiles it.
inline Generated CompileCase(const CaseDrawing& c, const std::vector<oITMItem>& items) {
  CamData.UserProgram = items;
  TStringList out;
  Generated g;
  g.Result = CompileProgram(out, c.dc->LCObjects, FromUtf8(std::string("/parts/case.dw1")), u"1", {}, c.Setup());
  for (Integer i = 0; i < out.Count(); ++i) g.Lines.push_back(out.Strings(i));
  return g;
}

// The case's program, as CamData.UserProgram holds it now, compiled.
inline Generated CompileCase(const CaseDrawing& c) { return CompileCase(c, CamData.UserProgram); }

// The listing is complete and the interpreter reads it to its end from
// `home` (a case's: its Home()).
inline void ExpectCompilesAndReads(const Generated& g, machining::ZX home) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  if (interpreter::Program().empty()) return;
  const interpreter::Result read = interpreter::Run(g.Lines, home);
  EXPECT_TRUE(read.ok) << read.error;
}

}  // namespace nc_cases
