#pragma once
// Drawings saved by the program with their CAM program inside, opened as
// the programming centre opens them: the drawing and its first program from
// the file, the chuck chosen by its name in the preferences, the shipped
// post-processor (a copy with its depth of cut changed where asked), the
// setup built from the drawing and the post.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CamTestFiles.h"
#include "NCTestSupport.h"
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
  TDrawingMode Mode() const {
    TDrawingMode mode{inch, dc->CelniSoustruzeni, dc->WHCad};
    mode.Spindle = setup->Spindle.Vertices;
    mode.SpindleName = setup->Spindle.Name;
    mode.SpindleFault = setup->Spindle.Fault;
    return mode;
  }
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
}

// The drawing `file` of tests/fixtures/cam/cases with its first program
// made the one to compile, and the chuck of that name (none: empty).
inline CaseDrawing OpenCase(const char* file, const char* chuck) {
  CaseDrawing c;
  c.dc = std::make_unique<TDrawCurve>(c.setup.get(), nullptr, 100, 40, 800, 600, false, 0);
  const String path = FromUtf8(std::string(KESTRANE_FIXTURES "/cam/cases/") + file);
  c.dc->LoadFromFile(path, c.inch);
  c.setup->Inch = c.inch;
  LoadUserProgList(path);
  LoadUserProg(0, path);
  if (*chuck) {
    LoadOutlineFile(c.setup->Spindle, FromUtf8(KESTRANE_SOURCE_DIR "/program/System/data/spindle.dat"));
    Integer index = -1;
    for (size_t k = 0; k < c.setup->Spindle.Objects.size(); ++k)
      if (ToUtf8(c.setup->Spindle.Objects[k].Name) == chuck) index = Integer(k);
    EXPECT_GE(index, 0) << "no chuck " << chuck;
    SelectOutline(c.setup->Spindle, index);
  }
  return c;
}

// The case's program compiled as the programming centre compiles it.
inline Generated CompileCase(const CaseDrawing& c) {
  return Generate(CamData.UserProgram, c.dc->LCObjects, FromUtf8(std::string("/parts/case.dw1")), u"1", {},
                  c.dc->ReferencniBod, c.Mode());
}

}  // namespace nc_cases
