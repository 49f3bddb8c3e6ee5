// Times the NC generator on a contour of many flat arcs (radius 5000, a
// 500 mm shaft at radius 15 on a Ø32 stock, the default post's contour run
// from right to left): the check reads every arc against the stock, and its
// cost must follow the arcs' own spans, not their circles. Writes the
// listing, so that a G-code interpreter can read the same listing.
//
//   arc_bench [arcs] [stock 1/0] [listing file]      (4000, 1, /tmp/arc_bench.ngc)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/NCGenerator.h"
#include "cam/PosFile.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"

namespace {

oITMItem FromCatalogue(const String& caption) {
  const Integer i = FindItmItem(CamData.Catalogue, caption);
  if (i < 0) {
    std::fprintf(stderr, "no catalogue item %s\n", ToUtf8(caption).c_str());
    std::exit(2);
  }
  oITMItem item;
  CopyItmItem(item, CamData.Catalogue[i]);
  return item;
}

oLCObjectR Element(oMyPoint from, oMyPoint to) {
  oLCObjectR e;
  e.Feed = -1;
  e.Speed = -1;
  e.StartPoint = from;
  e.EndPoint = to;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const int arcs = argc > 1 ? std::atoi(argv[1]) : 4000;
  const bool stock = argc > 2 ? std::atoi(argv[2]) != 0 : true;
  const std::string file = argc > 3 ? argv[3] : "/tmp/arc_bench.ngc";
  const std::filesystem::path post =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "Debug" / "ISOLathe";
  CamData = TCamData();
  LoadItmFile(FromUtf8((post / "ISOLathe.itm").string()));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8((post / "ISOLathe.pos").string()));
  ParsePostProcessor();

  const double length = 500, step = length / arcs, radius = 5000, height = 15;
  oLCObject layer;
  layer.push_back(Element({length + 5, 25}, {length, height}));
  for (int k = arcs - 1; k >= 0; --k) {
    const double z0 = (k + 1) * step, z1 = k * step;
    oLCObjectR e = Element({z0, height}, {z1, height});
    e.ObjType = 1;
    e.Center = {(z0 + z1) / 2, height - std::sqrt(radius * radius - step * step / 4)};
    e.Radius = radius;
    layer.push_back(e);
  }
  // Away up the stock's left face: left of it the bar goes on into the
  // spindle.
  layer.push_back(Element({0, height}, {0, 25}));
  oLCObjects layers;
  layers[0] = layer;
  CamData.UserProgram = {FromCatalogue(u"Program setup"), FromCatalogue(u"Tool change"),
                         FromCatalogue(u"Contour right to left")};
  const TDrawingMode mode(false, false, stock ? oWHCad{length, 32} : oWHCad{});

  TStringList out;
  const auto start = std::chrono::steady_clock::now();
  const TCompileResult result =
      CompileProgram(out, layers, u"/parts/arcs.dw1", u"1", {}, oMyPoint{length + 20, 60}, mode);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.Complete) {
    std::fprintf(stderr, "not complete: %s\n", ToUtf8(result.ErrorText).c_str());
    return 1;
  }
  std::string text;
  out.AppendUtf8Lines(text, "\n");
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  std::fprintf(stderr, "%d arcs%s: %d lines generated in %.3f s\n", arcs, stock ? "" : " (no stock)", out.Count(),
               seconds);
  return 0;
}
